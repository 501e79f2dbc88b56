/*
 * Keeps users in a map keyed by name and one pointer to a receiver of room-player updates, and
 * gives the remaining callbacks empty bodies. The object is its own user lookup: GetUserList
 * returns the same object, so a FindUser made through it reads the map that AddUser fills. The
 * fields are public, so a test can seed them, or check which receiver is registered, without going
 * through the interface.
 */
#pragma once
// A hall document that does nothing but keep the hall's users and the table's update
// receiver: what the table's disposers and documents need of the hall in tests.
#include <map>
#include <string>

#include "protocol/HallDisposer.h"

class TNullHallDoc : public IHallDisposerDoc, public IHallUserLookup {
 public:
  // The transparent std::less<> lets FindUser search with a string_view, without building a
  // std::string for each lookup.
  std::map<std::string, TtagUser, std::less<>> Users;
  // Not owned: nothing here deletes it, so whoever registers a receiver must release it before
  // destroying it.
  IUpdateRoomPlayerInfo* RoomPlayerInfo = nullptr;
  // Counts release calls whether or not the receiver matched, so a test can tell a release that
  // was asked for from one that took effect.
  int ReleaseCalls = 0;

  // A second user of the same name overwrites the first in place, so a pointer FindUser gave out
  // earlier then shows the new data.
  void AddUser(const TtagUser& user) { Users[user.Name] = user; }

  // Names match byte for byte, case included. The pointer leads into the map and stays good while
  // that entry exists; an unknown name gives null.
  const TtagUser* FindUser(std::string_view name) const override {
    auto it = Users.find(name);
    return it == Users.end() ? nullptr : &it->second;
  }
  const IHallUserLookup& GetUserList() const override { return *this; }
  void SetRoomPlayerInfo(IUpdateRoomPlayerInfo* receiver) override { RoomPlayerInfo = receiver; }
  // Only the current receiver can clear the slot. If A registers, then B, a late release from A
  // raises the count but leaves B in place.
  void ReleaseRoomPlayerInfo(IUpdateRoomPlayerInfo* receiver) override {
    ++ReleaseCalls;
    if (RoomPlayerInfo == receiver) RoomPlayerInfo = nullptr;
  }

  // Because of override, a callback whose signature changes in the interface stops compiling here
  // until its line is changed to match.
  void ShowMessage(std::string_view, int32_t) override {}
  void LogonResult(std::string_view, int32_t, int32_t, std::string_view) override {}
  void UserInfo(const TtagUser&) override {}
  void RoomInfo(const TtagRoom&) override {}
  void InitFinish() override {}
  void UserLeave(std::string_view) override {}
  void QijuDestroy(std::string_view) override {}
  void Chat(std::string_view, std::string_view, std::string_view, int32_t) override {}
  void QijuJoinSelf(std::string_view, std::string_view, int32_t, bool) override {}
  void NotEnoughMoney(std::string_view) override {}
  void PresentationQualification(std::string_view, std::string_view, bool) override {}
  void ServerInfoRefresh(std::string_view, int32_t) override {}
  void FriendsAdd(const TStringArray&) override {}
  void FriendsDelete(const TStringArray&) override {}
  void BadMansAdd(const TStringArray&) override {}
  void BadMansDelete(const TStringArray&) override {}
  void UIClear() override {}
  void DIClear() override {}
  void UINames(const TStringArray&) override {}
  void DINames(bool, int32_t, const TStringArray&) override {}
  void Queue(int32_t) override {}
  void QueueSelf(bool) override {}
  void QueueOk() override {}
  void JackpotMoney(int32_t) override {}
  void JackpotText(int32_t, std::string_view) override {}
  void JackpotGodWinnerText(std::string_view) override {}
  void DIGroupNames(bool, const TStringArray&) override {}
  void UIGroupNames(bool, const TStringArray&) override {}
  void GroupUserList(const TStringArray&) override {}
  void GroupInvite(std::string_view, int32_t) override {}
  void GroupMember(const TStringArray&) override {}
  void GroupBreak(const TStringArray&) override {}
  void GroupQueue(int32_t) override {}
  void GroupQueueSelf(bool) override {}
  void GroupQueueOk() override {}
  void RoomPage(int32_t, bool, bool) override {}
  void PaiJuSvMoney(int64_t) override {}
  void Delay() override {}
  void AssociatorInfo(std::string_view, bool) override {}
  void DisableFlag(std::string_view, bool) override {}
  void ConsortiaAffiche(std::string_view) override {}
  void ConsortiaInvite(std::string_view, std::string_view, std::string_view, std::string_view) override {}
  void ConsortiaLeaguer(std::string_view, std::string_view) override {}
  void ConsortiaAutoReplyInvite(std::string_view, std::string_view, std::string_view, int32_t) override {}
  void ConsortiaSucceedSendInvite(std::string_view, std::string_view, int32_t) override {}
  void ConsortiaInfo(std::string_view, int32_t, int64_t, std::string_view) override {}
  void ConsortiaCanInvite(std::string_view, bool, int32_t) override {}
  void TimeBankTotal(int32_t) override {}
  void TimeBankCur(int32_t) override {}
  void LogonValidate(std::string_view, std::string_view) override {}
  void UpdatePlayerMoney(std::string_view, int64_t) override {}
  void UpdatePlayerGrade(std::string_view, const TGradeInfo&) override {}
};
