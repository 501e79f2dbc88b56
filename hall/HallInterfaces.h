#pragma once
// The two sides of the hall screen: the hall document drives the screen's controller
// through IHallProcess, and the controller and the hall's panels reach the document
// through IHallListener. The controller never sends anything itself; user actions leave it
// through the events set with the IHallProcess setters or through the listener.
//
// The operations are declared in the order the hall's callers number them; add new ones
// only at the end of each interface.

#include <cstdint>
#include <functional>
#include <string>

#include "net/ProcessCtrl.h"
#include "protocol/ServerRecords.h"

class THallData;

// A table asked for: (table name, own name, third text). OnJoinRoom carries the clicked
// table's name, OnCreateRoom an empty one; the third text is empty from the grid.
using THallRoomEvent =
    std::function<void(const std::string& RoomName, const std::string& UserName, const std::string& Third)>;
// A friend or blacklist action on one name: the name as typed, or the selected one
// (empty when nothing is selected).
using THallNameEvent = std::function<void(const std::string& Name)>;
// Join (1) or leave (0) the automatic table queue.
using THallQueueEvent = std::function<void(uint8_t Join)>;
// A chat line to send: (sender context, target, text); the second and third are what is
// sent.
using THallChatEvent =
    std::function<void(const std::string& SelfName, const std::string& Target, const std::string& Text)>;
// A line for a numbered channel: (sender context, text, channel).
using THallChannelChatEvent =
    std::function<void(const std::string& SelfName, const std::string& Text, uint8_t Channel)>;
// An event without arguments (auto join, exit, back to the server list).
using THallNotifyEvent = std::function<void()>;
// The controller's end, as every document and controller reports it.
using THallFinishEvent = TProcessCtrl::TFinishEvent;

// The hall document as the controller and the hall's panels use it. Borrowed by the
// controller; the document outlives it.
class IHallListener {
 public:
  virtual void JoinRoom(const std::string& RoomName, const std::string& UserName, const std::string& Third) = 0;
  virtual void ExitHall() = 0;
  virtual void BackToServerList() = 0;
  virtual void Chat(const std::string& Ignored, const std::string& Target, const std::string& Text) = 0;
  virtual void ChannelChat(const std::string& A, const std::string& Text, uint8_t Channel) = 0;
  // The four friend and blacklist actions check the name and may ask first; true when the
  // command went out.
  virtual bool AddFriend(const std::string& Name) = 0;
  virtual bool DeleteFriend(const std::string& Name) = 0;
  virtual bool AddBadMan(const std::string& Name) = 0;
  virtual bool DeleteBadMan(const std::string& Name) = 0;
  virtual void AutoJoin() = 0;
  virtual void CreateRoom(const std::string& RoomName, const std::string& UserName, const std::string& Third) = 0;
  // 1 joins the queue, 0 leaves it.
  virtual void Queue(uint8_t Join) = 0;
  virtual void RequestGroupUserList() = 0;
  virtual void GroupQueue(uint8_t Flag) = 0;
  virtual void GroupInvite(const std::string& Name) = 0;
  // Accepted: 1 accepted, 0 refused.
  virtual void GroupInviteResult(const std::string& Inviter, int32_t Accepted) = 0;
  virtual void GroupBreak() = 0;
  // The grid's page changed (Prior or Next).
  virtual void RoomPageChanged(int32_t Page) = 0;
  virtual void ConsortiaInvite(const std::string& Name, const std::string& Guild, const std::string& Invitee) = 0;
  // The own guild's member list is asked for.
  virtual void ConsortiaLeaguer(const std::string& Name, const std::string& Guild) = 0;
  virtual void ConsortiaReplyInvite(const std::string& Inviter, const std::string& Guild, const std::string& Invitee,
                                    bool Accepted) = 0;
  virtual int32_t GetHallVariant() = 0;
  virtual bool IsInitFinished() = 0;
  virtual int32_t GetServerValue() = 0;
  virtual void UpdatePlayerMoney(const std::string& Name) = 0;
  virtual void UpdatePlayerGrade(const std::string& Name) = 0;

 protected:
  ~IHallListener() = default;
};

// The hall screen's controller as the hall document drives it. The document creates it
// on entering the hall and owns it; it calls LoadResources, SetListener, SetOnFinish,
// Start and SetRoomListState, then the event setters. Operations marked "nothing" exist
// for the callers and change nothing.
class IHallProcess {
 public:
  virtual ~IHallProcess() = default;

  // Keeps the reference (never owned; it must outlive the controller) and reads the
  // hall's resource lists.
  virtual void LoadResources(THallData& HallData) = 0;
  // Builds the screen and shows the hall data.
  virtual void Start() = 0;
  virtual void RefreshAll() = 0;
  // The friend or blacklist tab, whichever is open.
  virtual void RefreshFriendPanel() = 0;
  virtual void RefreshRooms() = 0;
  virtual void RefreshContacts() = 0;
  virtual void SetJackpotMoney(int64_t Money) = 0;                        // nothing
  virtual void SetJackpotText(int32_t Kind, const std::string& Text) = 0;  // nothing
  virtual void SetLotteryText(const std::string& Text) = 0;               // nothing
  // Borrowed; may be null.
  virtual void SetListener(IHallListener* Listener) = 0;
  virtual void AddChatLine(const std::string& From, const std::string& To, const std::string& Text, uint8_t Kind,
                           bool Directed) = 0;
  virtual const THallFinishEvent& GetOnFinish() const = 0;
  virtual void SetOnFinish(THallFinishEvent Event) = 0;
  virtual void NotifyNotEnoughMoney() = 0;  // nothing
  virtual void InitFinished() = 0;          // nothing
  // "1" or "0" (free-tables filter) followed by the grid's decimal page index; empty
  // before the grid exists.
  virtual std::string GetRoomListState() = 0;
  // Takes only texts GetRoomListState made; empty, or before the grid exists: ignored.
  // A character that is not a digit raises EConvertError.
  virtual void SetRoomListState(const std::string& State) = 0;
  virtual void ShowGroupUserList(const TStringArray& Names) = 0;                // nothing
  virtual void AskGroupInvite(const std::string& Inviter, int32_t Value) = 0;  // nothing
  virtual void OwnGroupJoined() = 0;                                            // nothing
  virtual void SetRoomPage(int32_t Page) = 0;
  virtual void ShowConsortiaAffiche(const std::string& Text) = 0;
  // Asks the own user (only when Invitee is the own name) and answers through the
  // listener's ConsortiaReplyInvite.
  virtual void AskConsortiaInvite(const std::string& Inviter, const std::string& Guild, const std::string& Invitee,
                                  const std::string& Title) = 0;
  virtual void RefreshLeagueList(int32_t Value, int32_t Ignored) = 0;
  // Kind 0 grade too low, 1 no such invitee, 2 no invitation letter left; others nothing.
  virtual void ShowInviteResult(int32_t Kind) = 0;
  virtual void SetInviteLetterCount(int32_t Count) = 0;
  virtual void SetOnJoinRoom(THallRoomEvent Event) = 0;
  virtual void SetOnExit(THallNotifyEvent Event) = 0;
  virtual void SetOnBack(THallNotifyEvent Event) = 0;
  virtual void SetOnChat(THallChatEvent Event) = 0;
  virtual void SetOnConsortiaChat(THallChatEvent Event) = 0;
  virtual void SetOnGroupChat(THallChatEvent Event) = 0;             // nothing
  virtual void SetOnChannelChat(THallChannelChatEvent Event) = 0;    // nothing
  virtual void SetOnAddFriend(THallNameEvent Event) = 0;
  virtual void SetOnDeleteFriend(THallNameEvent Event) = 0;
  virtual void SetOnAddBadMan(THallNameEvent Event) = 0;
  virtual void SetOnDeleteBadMan(THallNameEvent Event) = 0;
  // Stored; never fired.
  virtual void SetOnAutoJoin(THallNotifyEvent Event) = 0;
  virtual void SetOnCreateRoom(THallRoomEvent Event) = 0;
  virtual void SetOnQueue(THallQueueEvent Event) = 0;
};
