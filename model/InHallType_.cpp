/*
 * Holds the working state of one hall visit: users, tables, friend names, chat lines and a link
 * timer. The user, table and friend lists share one pattern: a call edits the stored records, then
 * the change step sorts and fires the event, so a handler sees the new order. Users are found
 * through a map, tables by a scan and friend names through a folded set. The friend list asks the
 * user list who is present, while the chat list and the timer work alone.
 */
#include "model/InHallType_.h"

#include <algorithm>

#include "platform/LocalTime.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"

namespace {

using NameList = TFriendNameList;

template <typename Item, typename Key>
Item* findByName(const std::vector<std::unique_ptr<Item>>& items, std::string_view name, Key key) {
  for (const std::unique_ptr<Item>& item : items) {
    if (key(*item) == name) return item.get();
  }
  return nullptr;
}

template <typename Item>
Item* itemAt(const std::vector<std::unique_ptr<Item>>& items, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  return items[static_cast<size_t>(index)].get();
}

bool contains(const NameList& list, std::string_view name) { return list.Folded.count(GbkLowerAscii(name)) != 0; }

int32_t indexOfName(const NameList& list, std::string_view name) {
  if (!contains(list, name)) return -1;
  for (size_t i = 0; i < list.Names.size(); ++i) {
    if (GbkEqualsNoCase(list.Names[i], name)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Appends Name when the list does not hold it yet; true when it was added.
bool addName(NameList& list, std::string_view name) {
  // The set's insert is test and entry in one. Names and Folded must change together, or contains
  // and indexOfName would disagree.
  if (!list.Folded.insert(GbkLowerAscii(name)).second) return false;
  list.Names.emplace_back(name);
  return true;
}

bool deleteName(NameList& list, std::string_view name) {
  int32_t index = indexOfName(list, name);
  if (index < 0) return false;
  list.Names.erase(list.Names.begin() + index);
  list.Folded.erase(GbkLowerAscii(name));
  return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day
  // last. 1970-01-01 becomes y 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080
  // - 719468 = 0.
  y -= m <= 2;
  // Integer division truncates toward zero, so 399 is taken off first to make negative years round
  // down and keep yoe in 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The date-time number the chat lines carry: days since 1899-12-30, the time of day as the
// fraction.
double chatTimeOf(const LocalDateTime& t) {
  constexpr int64_t kDaysTo1970 = 25569;
  const int64_t days = daysFromCivil(t.year, t.month, t.day) + kDaysTo1970;
  const int64_t seconds = int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
  return static_cast<double>(days) + static_cast<double>(seconds) / 86400.0;
}

}  // namespace

// ---- TUserList ----

void TUserList::AddOrUpdate(const TtagUser& User, bool KeepGuild) {
  TUser* known = FindByName(User.Name);
  if (!known) {
    items_.push_back(std::make_unique<TUser>(User));
    // The map points at the TUser itself, not at its slot in items_, so sorting or growing the
    // vector leaves the pointer valid.
    byName_.emplace(User.Name, items_.back().get());
  } else if (!KeepGuild) {
    known->user = User;
  } else {
    TtagUser updated = User;
    updated.Consortia = known->user.Consortia;
    updated.IsAssociator = known->user.IsAssociator;
    updated.ExtraText = known->user.ExtraText;
    updated.ExtraValue = known->user.ExtraValue;
    known->user = std::move(updated);
  }
  Changed();
}

void TUserList::Remove(std::string_view Name) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const std::unique_ptr<TUser>& u) { return u->user.Name == Name; });
  if (it == items_.end()) return;
  // The map entry goes first, as its key is read from the record that the next line frees.
  byName_.erase((*it)->user.Name);
  items_.erase(it);
  Changed();
}

void TUserList::Clear() {
  if (items_.empty()) return;
  byName_.clear();
  items_.clear();
  Changed();
}

TUser* TUserList::FindByName(std::string_view Name) const {
  const auto it = byName_.find(std::string(Name));
  return it == byName_.end() ? nullptr : it->second;
}

TUser* TUserList::GetUser(int32_t Index) const { return itemAt(items_, Index); }

void TUserList::Changed() {
  sort();
  if (OnChange) OnChange(this);
}

void TUserList::sort() {
  auto less = [this](const std::unique_ptr<TUser>& a, const std::unique_ptr<TUser>& b) {
    // Descending swaps the operands instead of negating the result: a negated less would call
    // equal keys less both ways, which std::stable_sort does not allow. Equal keys thus keep their
    // order in both directions.
    const TtagUser& x = (descending_ ? b : a)->user;
    const TtagUser& y = (descending_ ? a : b)->user;
    switch (sortKey_) {
      case kUserSortByName: return x.Name < y.Name;
      // As signed bytes: a cleared seat (255) sorts first.
      case kUserSortBySex: return static_cast<int8_t>(x.Sex) < static_cast<int8_t>(y.Sex);
      case kUserSortByMoney: return x.Money < y.Money;
      default: return false;
    }
  };
  if (sortKey_ < kUserSortByName || sortKey_ > kUserSortByMoney) return;
  std::stable_sort(items_.begin(), items_.end(), less);
}

// ---- TRoomList ----

void TRoomList::AddOrUpdate(const TtagRoom& Room) {
  if (TRoom* known = FindByName(Room.Name)) {
    known->room = Room;
  } else {
    items_.push_back(std::make_unique<TRoom>(Room));
  }
  changed();
}

void TRoomList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  changed();
}

TRoom* TRoomList::FindByName(std::string_view Name) const {
  return findByName(items_, Name, [](const TRoom& r) -> const std::string& { return r.room.Name; });
}

TRoom* TRoomList::GetRoom(int32_t Index) const { return itemAt(items_, Index); }

void TRoomList::changed() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const std::unique_ptr<TRoom>& a, const std::unique_ptr<TRoom>& b) {
                     return a->room.Name < b->room.Name;
                   });
  if (OnChange) OnChange(this);
}

// ---- TFriendList ----

void TFriendList::AddFriend(std::string_view Name) {
  if (!addName(friends_, Name)) return;
  Changed();
  // The name leaves the blacklist after it has become a friend, and doing so fires a second event.
  // AddBlackMan mirrors this through RemoveFriend.
  RemoveBlackMan(Name);
}

void TFriendList::RemoveFriend(std::string_view Name) {
  int32_t index = indexOfName(friends_, Name);
  if (index < 0) return;
  if (!IsManager(Name)) deleteName(friends_, Name);
  Changed();
}

void TFriendList::AddBlackMan(std::string_view Name) {
  if (!addName(blackMans_, Name)) return;
  Changed();
  RemoveFriend(Name);
}

// Unlike in AddBlackMan, names already blacklisted are still taken off the friends. RemoveFriend
// fires for each one found there, then one closing event follows for a non-empty input, even if
// nothing changed.
void TFriendList::AddBlackMans(const TStringArray& Names) {
  for (const std::string& name : Names) {
    addName(blackMans_, name);
    RemoveFriend(name);
  }
  if (!Names.empty()) Changed();
}

void TFriendList::RemoveBlackMan(std::string_view Name) {
  if (deleteName(blackMans_, Name)) Changed();
}

// Merges into the lists, keeping the friends and managers already held. The second loop enters
// managers as friends too, which upholds the rule that a manager is always a friend, and leaves
// the blacklist alone.
void TFriendList::SetFriends(const TStringArray& Friends, const TStringArray& Managers) {
  for (const std::string& name : Friends) {
    addName(friends_, name);
    RemoveBlackMan(name);
  }
  for (const std::string& name : Managers) {
    addName(managers_, name);
    addName(friends_, name);
  }
  if (!Friends.empty() || !Managers.empty()) Changed();
}

int32_t TFriendList::FriendIndexOf(std::string_view Name) const { return indexOfName(friends_, Name); }

bool TFriendList::IsBlackMan(std::string_view Name) const { return contains(blackMans_, Name); }

bool TFriendList::IsManager(std::string_view Name) const { return contains(managers_, Name); }

bool TFriendList::GetInfo(std::string_view Name, TFriendInfo& Info) const {
  Info.Name = Name;
  Info.IsManager = IsManager(Name);
  Info.IsFriend = contains(friends_, Name);
  Info.Online = users_.FindByName(Name) != nullptr;
  Info.IsBlackMan = IsBlackMan(Name);
  Info.InGroup = contains(group_, Name);
  return Info.InGroup;
}

// The result is the in-group flag, so it is false for a listed name outside the group as well as
// for a bad index. A bad index also empties Info, so no earlier name lingers in it.
bool TFriendList::infoAt(const NameList& List, int32_t Index, TFriendInfo& Info) const {
  if (Index < 0 || static_cast<size_t>(Index) >= List.size()) {
    Info = TFriendInfo{};
    return false;
  }
  return GetInfo(List.Names[static_cast<size_t>(Index)], Info);
}

bool TFriendList::GetFriendInfo(int32_t Index, TFriendInfo& Info) const { return infoAt(friends_, Index, Info); }

bool TFriendList::GetBlackManInfo(int32_t Index, TFriendInfo& Info) const {
  return infoAt(blackMans_, Index, Info);
}

bool TFriendList::GetGroupMemberInfo(int32_t Index, TFriendInfo& Info) const {
  return infoAt(group_, Index, Info);
}

void TFriendList::AddGroupMembers(const TStringArray& Names) {
  for (const std::string& name : Names) addName(group_, name);
  if (!Names.empty()) Changed();
}

void TFriendList::RemoveGroupMember(std::string_view Name) {
  if (deleteName(group_, Name)) Changed();
}

bool TFriendList::GroupHasOthers(std::string_view OwnName) const {
  return group_.size() > 1 || (group_.size() == 1 && !GbkEqualsNoCase(group_.Names[0], OwnName));
}

void TFriendList::DoGroupFormed() {
  if (OnGroupFormed) OnGroupFormed(this);
}

void TFriendList::Changed() {
  // Case-insensitive order, as the names compare; equal spellings keep their order.
  std::stable_sort(friends_.Names.begin(), friends_.Names.end(), [](const std::string& a, const std::string& b) {
    return GbkLowerAscii(a) < GbkLowerAscii(b);
  });
  if (OnChange) OnChange(this);
}

// ---- TChatList ----

void TChatList::AddLine(std::string_view Sender, std::string_view Target, std::string_view Text, uint8_t Kind,
                        uint8_t Flag) {
  TChatInfo line;
  line.Sender = Sender;
  line.Target = Target;
  line.Text = Text;
  line.Kind = Kind;
  line.Flag = Flag;
  line.Time = chatTimeOf(CurrentLocalTime());
  lines_.push_back(std::move(line));
  trim();
}

bool TChatList::GetLine(int32_t Index, TChatInfo& Info) const {
  if (Index < 0 || static_cast<size_t>(Index) >= lines_.size()) return false;
  Info = lines_[static_cast<size_t>(Index)];
  return true;
}

// Trimming follows the doubled threshold: setting 50 with 80 lines stored removes nothing, since
// 80 is not above 100.
void TChatList::SetMaxCount(int32_t Limit) {
  if (Limit == maxCount_) return;
  maxCount_ = Limit;
  trim();
}

void TChatList::trim() {
  if (maxCount_ < 0) return;
  const size_t keep = static_cast<size_t>(maxCount_);
  // 64-bit: twice a limit near INT32_MAX must not wrap.
  if (static_cast<uint64_t>(lines_.size()) <= 2 * static_cast<uint64_t>(keep)) return;
  // With a limit of 50, the 101st line cuts the list to the newest 50, so the shift of the whole
  // vector happens once in 51 lines rather than on each. A limit of 0 keeps none.
  lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(keep));
}

// ---- TTestDelay ----

TTestDelay::TTestDelay(IDelayListener* Listener) : TTestDelay(Listener, CreateIntervalTimer()) {}

TTestDelay::TTestDelay(IDelayListener* Listener, std::unique_ptr<IIntervalTimer> Timer)
    : listener_(Listener), timer_(std::move(Timer)) {
  // The interval is still 0 here, so this sets the start tick and arms nothing; ticks begin with a
  // positive SetInterval.
  Restart();
}

TTestDelay::~TTestDelay() {
  // Before the timer goes: no tick may reach a tester that is being freed.
  if (timer_) timer_->Stop();
}

void TTestDelay::Restart() {
  // Set before the timer check, so Elapsed works without a timer.
  startTick_ = GetTickCount32();
  if (!timer_) return;
  // The old run is stopped first, so a full interval passes from now; restarts closer together
  // than the interval hold the tick back.
  timer_->Stop();
  if (interval_ <= 0) return;
  timer_->Start(static_cast<uint32_t>(interval_), [this] {
    if (listener_) listener_->OnDelayTimer();
  });
}

void TTestDelay::SetInterval(int32_t Milliseconds) {
  interval_ = Milliseconds;
  Restart();
}

// Unsigned 32-bit millisecond ticks wrap after about 49.7 days; a start of 0xFFFFFFF0 and a
// current tick of 0x10 give 32.
uint32_t TTestDelay::Elapsed() const { return TickElapsed(GetTickCount32(), startTick_); }
