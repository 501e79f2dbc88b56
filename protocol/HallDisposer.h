#pragma once
// The incoming side of the hall link: every message of the game server's hall is read and
// handed to the hall document through IHallDisposerDoc, one call per message. A table
// opened from the hall registers on the same dispatcher and takes over some of these
// names; the hall takes them back with Reregister when it gets its scene back.

#include <cstdint>
#include <string_view>

#include "protocol/DisposerBase.h"

// The table's side of money and grade updates: the hall document stores an update in its
// own user list first, then tells the table through this when one is open.
class IUpdateRoomPlayerInfo {
 public:
  virtual void UpdatePlayerMoney(std::string_view userName, int64_t money) = 0;
  virtual void UpdatePlayerGrade(std::string_view userName, const TGradeInfo& grade) = 0;

 protected:
  ~IUpdateRoomPlayerInfo() = default;
};

// The hall's users by name, as the table's disposer looks them up.
class IHallUserLookup {
 public:
  // The user of exactly that name, or nullptr; valid until the hall's user list changes.
  virtual const TtagUser* FindUser(std::string_view name) const = 0;

 protected:
  ~IHallUserLookup() = default;
};

// Chat channels as the hall document receives them.
inline constexpr int32_t kChatChannelHall = 0;
inline constexpr int32_t kChatChannelConsortia = 2;
inline constexpr int32_t kChatChannelGroup = 3;

class IHallDisposerDoc {
 public:
  virtual void ShowMessage(std::string_view text, int32_t kind) = 0;
  virtual void LogonResult(std::string_view userName, int32_t value1, int32_t value2, std::string_view text) = 0;
  virtual void UserInfo(const TtagUser& user) = 0;
  virtual void RoomInfo(const TtagRoom& room) = 0;
  // The hall's initial lists are complete.
  virtual void InitFinish() = 0;
  // When userName is the own name, the own user has left the hall.
  virtual void UserLeave(std::string_view userName) = 0;
  // The table has become empty.
  virtual void QijuDestroy(std::string_view tableName) = 0;
  virtual void Chat(std::string_view sender, std::string_view receiver, std::string_view text, int32_t channel) = 0;
  virtual void QijuJoinSelf(std::string_view tableName, std::string_view userName, int32_t seat, bool flag) = 0;
  virtual void NotEnoughMoney(std::string_view text) = 0;
  virtual void PresentationQualification(std::string_view text0, std::string_view text1, bool flag) = 0;
  virtual void ServerInfoRefresh(std::string_view text, int32_t value) = 0;
  virtual void FriendsAdd(const TStringArray& names) = 0;
  virtual void FriendsDelete(const TStringArray& names) = 0;
  virtual void BadMansAdd(const TStringArray& names) = 0;
  virtual void BadMansDelete(const TStringArray& names) = 0;
  // The user list is emptied; the own user stays.
  virtual void UIClear() = 0;
  virtual void DIClear() = 0;
  virtual void UINames(const TStringArray& names) = 0;
  virtual void DINames(bool flag, int32_t value, const TStringArray& names) = 0;
  virtual void Queue(int32_t value) = 0;
  virtual void QueueSelf(bool flag) = 0;
  virtual void QueueOk() = 0;
  virtual void JackpotMoney(int32_t money) = 0;
  virtual void JackpotText(int32_t value, std::string_view text) = 0;
  // A line the hall shows in its jackpot text: other players' words.
  virtual void JackpotGodWinnerText(std::string_view text) = 0;
  virtual void DIGroupNames(bool flag, const TStringArray& names) = 0;
  virtual void UIGroupNames(bool flag, const TStringArray& names) = 0;
  virtual void GroupUserList(const TStringArray& names) = 0;
  virtual void GroupInvite(std::string_view userName, int32_t value) = 0;
  virtual void GroupMember(const TStringArray& names) = 0;
  virtual void GroupBreak(const TStringArray& names) = 0;
  virtual void GroupQueue(int32_t value) = 0;
  virtual void GroupQueueSelf(bool flag) = 0;
  virtual void GroupQueueOk() = 0;
  virtual void RoomPage(int32_t value, bool flag1, bool flag2) = 0;
  virtual void PaiJuSvMoney(int64_t money) = 0;
  // The answer to the delay probe.
  virtual void Delay() = 0;
  // No message: the table's game disposer looks the hall's users up here.
  virtual const IHallUserLookup& GetUserList() const = 0;
  virtual void AssociatorInfo(std::string_view userName, bool isAssociator) = 0;
  virtual void DisableFlag(std::string_view userName, bool disabled) = 0;
  virtual void ConsortiaAffiche(std::string_view text) = 0;
  virtual void ConsortiaInvite(std::string_view text0, std::string_view text1, std::string_view text2,
                               std::string_view text3) = 0;
  virtual void ConsortiaLeaguer(std::string_view text0, std::string_view text2) = 0;
  virtual void ConsortiaAutoReplyInvite(std::string_view text0, std::string_view text1, std::string_view text2,
                                        int32_t value) = 0;
  virtual void ConsortiaSucceedSendInvite(std::string_view text0, std::string_view text1, int32_t value) = 0;
  virtual void ConsortiaInfo(std::string_view consortiaName, int32_t grade, int64_t value,
                             std::string_view userName) = 0;
  virtual void ConsortiaCanInvite(std::string_view userName, bool canInvite, int32_t value) = 0;
  virtual void TimeBankTotal(int32_t value) = 0;
  virtual void TimeBankCur(int32_t value) = 0;
  // keyList is the secret key material of the logon: never logged or shown.
  virtual void LogonValidate(std::string_view text0, std::string_view keyList) = 0;
  virtual void UpdatePlayerMoney(std::string_view userName, int64_t money) = 0;
  virtual void UpdatePlayerGrade(std::string_view userName, const TGradeInfo& grade) = 0;
  // No message: the open table's receiver of money and grade updates, or nullptr when the
  // table's disposer goes.
  virtual void SetRoomPlayerInfo(IUpdateRoomPlayerInfo* receiver) = 0;
  // No message: the table's disposer goes. The receiver is forgotten only while it is still
  // the one held: a newer table's disposer may have replaced it.
  virtual void ReleaseRoomPlayerInfo(IUpdateRoomPlayerInfo* receiver) = 0;

 protected:
  ~IHallDisposerDoc() = default;
};

class THallDisposer : public TDisposerBase {
 public:
  // Made through CreateDisposer; doc is borrowed and must outlive the disposer.
  THallDisposer(IMsgRegister& dispatcher, IHallDisposerDoc& doc) : TDisposerBase(dispatcher), doc_(doc) {}

 protected:
  void RegisterHandlers() override;

 private:
  IHallDisposerDoc& doc_;
};
