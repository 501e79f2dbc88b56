#pragma once
// The lists of one hall visit: the users present, the tables, the friend, manager,
// blacklist and group names, the chat history, and the delay tester of the hall link.
// GUI thread only; every change event fires after the change is complete.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/IntervalTimer.h"
#include "foundation/unitInter.h"
#include "protocol/ServerRecords.h"

// The table-lottery sentence of the hall and of every table (UTF-8 source; Gbk() it).
inline constexpr std::string_view kLotteryTextUtf8 = "桌面彩票系统，投币后拿到获奖牌型按牌桌写明的规则兑奖。";

// A change event: Sender is the list that changed.
using TNotifyEvent = std::function<void(VObject* Sender)>;

class TUser : public VObject {
 public:
  explicit TUser(const TtagUser& User) : user(User) {}

  int32_t tag = 0;  // spare, for the views
  TtagUser user;
};

inline constexpr uint8_t kUserSortNone = 0;
inline constexpr uint8_t kUserSortByName = 1;
inline constexpr uint8_t kUserSortBySex = 2;
inline constexpr uint8_t kUserSortByMoney = 3;

// The users in arrival order, or sorted after every change when a sort key is set. Names
// are matched exactly, byte for byte; a record's name is its key and is never changed
// through the record.
class TUserList : public VObject {
 public:
  TUserList() = default;

  // Appends a new user, or replaces the record of the user of that name (keeping its place).
  // keepGuild keeps the stored guild record and the three fields after it, which "[sh_UI]"
  // does not carry.
  void AddOrUpdate(const TtagUser& user, bool keepGuild);
  void Remove(std::string_view name);
  // No event when the list is already empty.
  void Clear();
  TUser* FindByName(std::string_view name) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // nullptr for an index outside the list.
  TUser* GetUser(int32_t index) const;

  // Both take effect at the next change. Equal keys keep their arrival order.
  void SetDescending(bool flag) { descending_ = flag; }
  void SetSortKey(uint8_t key) { sortKey_ = key; }
  bool GetDescending() const { return descending_; }
  uint8_t GetSortKey() const { return sortKey_; }

  void SetOnChange(TNotifyEvent handler) { OnChange = std::move(handler); }
  void Changed();

 private:
  void sort();

  std::vector<std::unique_ptr<TUser>> items_;
  // The users by name, kept with every change: the friend views ask about every friend.
  std::unordered_map<std::string, TUser*> byName_;
  TNotifyEvent OnChange;
  bool descending_ = false;
  uint8_t sortKey_ = kUserSortNone;
};

class TRoom : public VObject {
 public:
  explicit TRoom(const TtagRoom& Room) : room(Room) {}

  TtagRoom room;
};

// The tables of the hall, always sorted by name (byte strings, smaller first).
class TRoomList : public VObject {
 public:
  void AddOrUpdate(const TtagRoom& room);
  // No event when the list is already empty.
  void Clear();
  TRoom* FindByName(std::string_view name) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // nullptr for an index outside the list.
  TRoom* GetRoom(int32_t index) const;

  void SetOnChange(TNotifyEvent handler) { OnChange = std::move(handler); }

 private:
  void changed();

  std::vector<std::unique_ptr<TRoom>> items_;
  TNotifyEvent OnChange;
};

// What a view shows of one name.
struct TFriendInfo {
  std::string Name;
  bool IsManager = false;
  bool IsFriend = false;
  bool Online = false;  // the name is in the hall's user list
  bool IsBlackMan = false;
  bool InGroup = false;
};

// Names held once each (compared without regard to ASCII case) in the list's order, with
// their folded forms beside them for the look-ups.
struct TFriendNameList {
  std::vector<std::string> Names;
  std::unordered_set<std::string> Folded;
  size_t size() const { return Names.size(); }
  void clear() {
    Names.clear();
    Folded.clear();
  }
};

// The friend, manager, blacklist and group names. Names compare without regard to ASCII
// case (second bytes of GBK characters are never folded); each list holds a name once.
// Kept true by the operations: a name is never friend and blacklisted at once, except a
// manager, who is always a friend and stays one even when blacklisted.
class TFriendList : public VObject {
 public:
  // Users is borrowed for the online flag and must outlive the list.
  explicit TFriendList(const TUserList& Users) : users_(Users) {}

  void AddFriend(std::string_view name);
  // A manager is kept, but the event still fires.
  void RemoveFriend(std::string_view name);
  void AddBlackMan(std::string_view name);
  void AddBlackMans(const TStringArray& names);
  void RemoveBlackMan(std::string_view name);
  void SetFriends(const TStringArray& friends, const TStringArray& managers);

  int32_t FriendCount() const { return static_cast<int32_t>(friends_.size()); }
  int32_t BlackManCount() const { return static_cast<int32_t>(blackMans_.size()); }
  int32_t GroupCount() const { return static_cast<int32_t>(group_.size()); }
  int32_t FriendIndexOf(std::string_view name) const;
  bool IsBlackMan(std::string_view name) const;
  bool IsManager(std::string_view name) const;

  // info of name; returns the in-group flag.
  bool GetInfo(std::string_view name, TFriendInfo& info) const;
  // info of the name at index of each list; an index outside the list gives an empty info
  // and false.
  bool GetFriendInfo(int32_t index, TFriendInfo& info) const;
  bool GetBlackManInfo(int32_t index, TFriendInfo& info) const;
  bool GetGroupMemberInfo(int32_t index, TFriendInfo& info) const;

  void AddGroupMembers(const TStringArray& names);
  void RemoveGroupMember(std::string_view name);
  // Without an event.
  void ClearGroup() { group_.clear(); }
  // True when the group holds more than one name, or one name that is not ownName.
  bool GroupHasOthers(std::string_view ownName) const;

  void SetOnChange(TNotifyEvent handler) { OnChange = std::move(handler); }
  void SetOnGroupFormed(TNotifyEvent handler) { OnGroupFormed = std::move(handler); }
  void DoGroupFormed();
  // Sorts the friends, then fires OnChange.
  void Changed();

 private:
  using NameList = TFriendNameList;
  bool infoAt(const NameList& list, int32_t index, TFriendInfo& info) const;

  const TUserList& users_;
  NameList friends_;    // sorted by Changed
  NameList managers_;   // arrival order
  NameList blackMans_;  // arrival order
  NameList group_;      // arrival order
  TNotifyEvent OnChange;
  TNotifyEvent OnGroupFormed;
};

struct TChatInfo {
  std::string Sender;
  std::string Target;
  std::string Text;
  uint8_t Kind = 0;
  uint8_t Flag = 0;   // a line between two different named users
  double Time = 0;    // local date and time: days since 1899-12-30, the time as the fraction
  std::string Text1;  // the three texts AddLine leaves empty
  std::string Text2;
  std::string Text3;
};

// The chat history. With a limit of N >= 0 it grows to 2N lines and is cut back to the
// newest N when one more arrives; a negative limit keeps every line.
class TChatList : public VObject {
 public:
  void AddLine(std::string_view sender, std::string_view target, std::string_view text, uint8_t kind,
               uint8_t flag);
  void Clear() { lines_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
  // False (and info left alone) for an index outside the list.
  bool GetLine(int32_t index, TChatInfo& info) const;
  // Trims at once when the limit changes.
  void SetMaxCount(int32_t limit);
  int32_t GetMaxCount() const { return maxCount_; }

 private:
  void trim();

  std::vector<TChatInfo> lines_;
  int32_t maxCount_ = -1;
};

class IDelayListener {
 public:
  // Called on every tick of the delay tester's timer: the hall sends its delay probe.
  virtual void OnDelayTimer() = 0;

 protected:
  ~IDelayListener() = default;
};

// Times the hall link: Elapsed is the time since the last Restart (the hall restarts it on
// every received message), and the listener is called every interval while it is above 0.
class TTestDelay : public VObject {
 public:
  // listener is borrowed and must outlive the tester. The first form runs on a timer of
  // the installed factory (the window timer: ticks on the GUI thread's message loop); the
  // second owns the given timer.
  explicit TTestDelay(IDelayListener* listener);
  TTestDelay(IDelayListener* listener, std::unique_ptr<IIntervalTimer> timer);
  ~TTestDelay() override;

  void Restart();
  void SetInterval(int32_t milliseconds);
  int32_t GetInterval() const { return interval_; }
  // Milliseconds since the last restart, across the tick's wrap.
  uint32_t Elapsed() const;

 private:
  IDelayListener* listener_;
  int32_t interval_ = 0;
  uint32_t startTick_ = 0;
  std::unique_ptr<IIntervalTimer> timer_;
};
