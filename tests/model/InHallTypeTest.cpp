/*
 * Checks the hall's in-memory lists of users, rooms, friends and chat lines, the delay tester, and
 * the object that holds the hall's data. The user, room and friend lists report changes through a
 * handler, and many tests count those events beside the contents. The friend list keeps a
 * reference to a user list and asks it who is online, so the user list has to outlive it. Chat
 * lines take their time from a replaceable clock, and the delay tester takes its timer from its
 * constructor or from an installed factory, so tests can control both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/InHallType.h"
#include "platform/MessageLoop.h"
#include "platform/Tick.h"
#include "platform/LocalTime.h"
#include "platform/TextCodec.h"
#include "sprites/MMTimer.h"
#include "tests/support/FakeIntervalTimer.h"

namespace {

TtagUser makeUser(std::string name, uint8_t sex = kSexMan, int64_t money = 0) {
  TtagUser u;
  u.Name = std::move(name);
  u.Sex = sex;
  u.Money = money;
  return u;
}

std::vector<std::string> userNames(const TUserList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.GetUser(i)->user.Name);
  return names;
}

std::vector<std::string> roomNames(const TRoomList& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.GetRoom(i)->room.Name);
  return names;
}

// The names of one of the friend list's lists, in its order, read through its info getter.
std::vector<std::string> listNames(const TFriendList& list, int32_t count,
                                   bool (TFriendList::*info)(int32_t, TFriendInfo&) const) {
  std::vector<std::string> names;
  TFriendInfo entry;
  // The getter's result is dropped because i stays below count. The caller must pass the count
  // that belongs to the same list as the getter.
  for (int32_t i = 0; i < count; ++i) {
    (list.*info)(i, entry);
    names.push_back(entry.Name);
  }
  return names;
}

std::vector<std::string> friendNames(const TFriendList& list) {
  return listNames(list, list.FriendCount(), &TFriendList::GetFriendInfo);
}

std::vector<std::string> blackNames(const TFriendList& list) {
  return listNames(list, list.BlackManCount(), &TFriendList::GetBlackManInfo);
}

using Names = std::vector<std::string>;

// ---- users ----

TEST(TUserList, ArrivalOrderAndUpdatesInPlaceWithOneEventEach) {
  TUserList users;
  int events = 0;
  users.SetOnChange([&](VObject* sender) {
    EXPECT_EQ(sender, &users);
    ++events;
  });
  users.AddOrUpdate(makeUser("c", kSexMan, 1), false);
  users.AddOrUpdate(makeUser("a", kSexMan, 2), false);
  users.AddOrUpdate(makeUser("b", kSexMan, 3), false);
  // The second "a" replaces the stored record where it stands, between "c" and "b". It still
  // counts as a change, so four calls make four events.
  users.AddOrUpdate(makeUser("a", kSexWoman, 9), false);
  EXPECT_EQ(userNames(users), (Names{"c", "a", "b"}));
  EXPECT_EQ(users.FindByName("a")->user.Money, 9);
  EXPECT_EQ(users.FindByName("a")->user.Sex, kSexWoman);
  EXPECT_EQ(events, 4);

  users.Remove("missing");
  EXPECT_EQ(events, 4);
  users.Remove("a");
  EXPECT_EQ(userNames(users), (Names{"c", "b"}));
  EXPECT_EQ(events, 5);

  users.Clear();
  EXPECT_EQ(users.Count(), 0);
  EXPECT_EQ(events, 6);
  users.Clear();  // already empty: no event
  EXPECT_EQ(events, 6);
}

// Names here are compared byte for byte, so "Bob" and "bob" are two users and "BOB" is neither.
// The friend list follows another rule and ignores ASCII case.
TEST(TUserList, NamesMatchExactly) {
  TUserList users;
  users.AddOrUpdate(makeUser("Bob"), false);
  users.AddOrUpdate(makeUser("bob"), false);
  EXPECT_EQ(users.Count(), 2);
  EXPECT_EQ(users.FindByName("BOB"), nullptr);
  EXPECT_EQ(users.FindByName("bob")->user.Name, "bob");
  users.Remove("BOB");
  EXPECT_EQ(users.Count(), 2);
}

TEST(TUserList, TheNameIndexFollowsEveryChange) {
  TUserList users;
  users.SetSortKey(kUserSortByMoney);
  users.SetDescending(true);
  for (int i = 0; i < 50; ++i) users.AddOrUpdate(makeUser("u" + std::to_string(i)), false);
  // The other users have money 0, so in descending order this update moves "u7" from index 7 to
  // index 0. A name index that still held the old position would then return another user.
  TtagUser rich = makeUser("u7");
  rich.Money = 1000000;
  users.AddOrUpdate(rich, false);
  EXPECT_EQ(users.GetUser(0)->user.Name, "u7") << "sorted first";
  EXPECT_EQ(users.FindByName("u7"), users.GetUser(0));
  users.Remove("u3");
  EXPECT_EQ(users.FindByName("u3"), nullptr);
  EXPECT_EQ(users.Count(), 49);
  // Comparing pointers, not names, shows that the lookup and the position lead to the same entry
  // after the removal has shifted the rest.
  for (int i = 0; i < users.Count(); ++i) EXPECT_EQ(users.FindByName(users.GetUser(i)->user.Name), users.GetUser(i));
  users.AddOrUpdate(makeUser("u3"), false);
  EXPECT_EQ(users.FindByName("u3")->user.Name, "u3");
  users.Clear();
  EXPECT_EQ(users.FindByName("u7"), nullptr);
  // A name used before Clear has to be found at its new position, not through a leftover index
  // entry.
  users.AddOrUpdate(makeUser("u7"), false);
  EXPECT_EQ(users.FindByName("u7"), users.GetUser(0));
}

TEST(TUserList, IndexesOutsideTheListGiveNoUser) {
  TUserList users;
  users.AddOrUpdate(makeUser("a"), false);
  // With one user, 1 is the first index past the end. The two extremes would expose a check that
  // does arithmetic on the index before comparing it.
  for (int32_t index : {-1, 1, 2, INT32_MIN, INT32_MAX}) EXPECT_EQ(users.GetUser(index), nullptr) << index;
  EXPECT_NE(users.GetUser(0), nullptr);
}

TEST(TUserList, KeepGuildKeepsTheGuildRecordAndTheThreeFieldsAfterIt) {
  TtagUser first = makeUser("me", kSexMan, 100);
  first.Consortia = TConsortiaInfo{"Guild", 3, 7, true, true, 5};
  first.IsAssociator = true;
  first.ExtraText = "extra";
  first.ExtraValue = 42;
  first.BindText = "old bind";

  // The update leaves the guild record, IsAssociator, ExtraText and ExtraValue at their defaults.
  // With keepGuild the stored values survive; without it the defaults overwrite them. Money, Grade
  // and BindText come from the update in both cases, and the amount is too large for 32 bits, so a
  // narrowed copy would show.
  TtagUser update = makeUser("me", kSexMan, 6'000'000'000);
  update.Grade.Grade = 12;
  update.Grade.Diamonds = {1, 2};
  update.BindText = "new bind";

  struct Case { bool keepGuild; TConsortiaInfo guild; bool associator; std::string extraText; int32_t extraValue; };
  for (const Case& c : {Case{true, first.Consortia, true, "extra", 42}, Case{false, TConsortiaInfo{}, false, "", 0}}) {
    TUserList users;
    users.AddOrUpdate(first, false);
    users.AddOrUpdate(update, c.keepGuild);
    const TtagUser& stored = users.FindByName("me")->user;
    EXPECT_EQ(stored.Money, 6'000'000'000) << c.keepGuild;
    EXPECT_EQ(stored.Grade, update.Grade) << c.keepGuild;
    EXPECT_EQ(stored.BindText, "new bind") << c.keepGuild;
    EXPECT_EQ(stored.Consortia, c.guild) << c.keepGuild;
    EXPECT_EQ(stored.IsAssociator, c.associator) << c.keepGuild;
    EXPECT_EQ(stored.ExtraText, c.extraText) << c.keepGuild;
    EXPECT_EQ(stored.ExtraValue, c.extraValue) << c.keepGuild;
  }
}

TEST(TUserList, SortsAfterEveryChangeAndKeepsArrivalOrderOfEqualKeys) {
  // Arrival order: name, sex, money. Ties in every key show that equal keys keep their order.
  struct Arrival { const char* name; uint8_t sex; int64_t money; };
  // "d2" arrives twice with the same values. The second arrival is an update, so six arrivals
  // leave five users and "d2" keeps its third place.
  const std::vector<Arrival> arrivals = {
      {"d1", kSexMan, 5'000'000'000},  {"b", kSexWoman, -5'000'000'000}, {"d2", kSexClearedSeat, 7},
      {"a", kSexMan, 7},               {"c", kSexWoman, 5'000'000'000},  {"d2", kSexClearedSeat, 7},
  };
  // Descending order is not the ascending list reversed. By money, "d2" and "a" tie at 7 and stand
  // in that order both ways; "d1" and "c" tie at 5'000'000'000 and do the same. Swapping the
  // comparison keeps this, reversing the sorted list would not.
  struct Case { uint8_t key; bool descending; Names order; };
  const Case cases[] = {
      {kUserSortNone, false, {"d1", "b", "d2", "a", "c"}},
      {kUserSortNone, true, {"d1", "b", "d2", "a", "c"}},
      {kUserSortByName, false, {"a", "b", "c", "d1", "d2"}},
      {kUserSortByName, true, {"d2", "d1", "c", "b", "a"}},
      // Sex as a signed byte: the cleared seat (255) is -1 and sorts first.
      {kUserSortBySex, false, {"d2", "b", "c", "d1", "a"}},
      {kUserSortBySex, true, {"d1", "a", "b", "c", "d2"}},
      // Money as signed 64-bit values beyond 32 bits; ties keep arrival order.
      {kUserSortByMoney, false, {"b", "d2", "a", "d1", "c"}},
      {kUserSortByMoney, true, {"d1", "c", "d2", "a", "b"}},
      {7, false, {"d1", "b", "d2", "a", "c"}},  // an unknown key sorts nothing
  };
  for (const Case& c : cases) {
    TUserList users;
    users.SetSortKey(c.key);
    users.SetDescending(c.descending);
    for (const Arrival& a : arrivals) users.AddOrUpdate(makeUser(a.name, a.sex, a.money), false);
    // The key is a uint8_t, which a stream would print as a character; the cast prints its number.
    EXPECT_EQ(userNames(users), c.order) << int(c.key) << " " << c.descending;
  }
}

TEST(TUserList, SortSettingsTakeEffectAtTheNextChange) {
  TUserList users;
  users.AddOrUpdate(makeUser("b"), false);
  users.AddOrUpdate(makeUser("a"), false);
  // Setting the key only stores it. The list stays "b", "a" until Changed() sorts it, with no user
  // added or removed.
  users.SetSortKey(kUserSortByName);
  EXPECT_EQ(userNames(users), (Names{"b", "a"}));
  users.Changed();
  EXPECT_EQ(userNames(users), (Names{"a", "b"}));
  users.SetDescending(true);
  users.Remove("missing");  // no change, no sort
  EXPECT_EQ(userNames(users), (Names{"a", "b"}));
  // This is the first real change since descending was set, so the new order appears only now,
  // with "c" already in it.
  users.AddOrUpdate(makeUser("c"), false);
  EXPECT_EQ(userNames(users), (Names{"c", "b", "a"}));
}

// ---- tables ----

TEST(TRoomList, KeptSortedByNameBytes) {
  TRoomList rooms;
  int events = 0;
  rooms.SetOnChange([&](VObject* sender) {
    EXPECT_EQ(sender, &rooms);
    ++events;
  });
  rooms.Clear();
  EXPECT_EQ(events, 0);  // already empty: no event

  const std::string gbkName = Gbk("桌");  // lead byte above every ASCII byte
  for (const std::string& name : {std::string("b10"), std::string("B2"), gbkName, std::string("b2"),
                                  std::string("a")}) {
    rooms.AddOrUpdate(TtagRoom{name, false, false, 1, 0, 0});
  }
  // Plain byte order: "B" (0x42) comes before "a" (0x61), and "b10" before "b2" because "1" is
  // less than "2". Digits are not read as numbers.
  EXPECT_EQ(roomNames(rooms), (Names{"B2", "a", "b10", "b2", gbkName}));
  EXPECT_EQ(events, 5);

  // A known name replaces the whole record and adds no row: the count stays 5 while the events go
  // from 5 to 6.
  rooms.AddOrUpdate(TtagRoom{"b10", true, true, 4, 9, 0});
  EXPECT_EQ(rooms.Count(), 5);
  EXPECT_EQ(rooms.FindByName("b10")->room, (TtagRoom{"b10", true, true, 4, 9, 0}));
  EXPECT_EQ(rooms.FindByName("A"), nullptr);
  EXPECT_EQ(rooms.GetRoom(5), nullptr);
  EXPECT_EQ(rooms.GetRoom(-1), nullptr);
  EXPECT_EQ(events, 6);

  rooms.Clear();
  EXPECT_EQ(rooms.Count(), 0);
  EXPECT_EQ(events, 7);
}

// ---- friends ----

struct FriendFixture {
  // Declared before friends, which refers to it: members are built in this order and destroyed in
  // reverse. The handler captures this, so a copied or moved fixture would leave it pointing at
  // the old object.
  TUserList users;
  TFriendList friends{users};
  int events = 0;
  FriendFixture() {
    friends.SetOnChange([this](VObject* sender) {
      EXPECT_EQ(sender, &friends);
      ++events;
    });
  }
};

TEST(TFriendList, NamesMatchWithoutAsciiCaseButNeverFoldSecondBytes) {
  // "\x81\x41" and "\x81\x61" are two different GBK characters whose second bytes are the
  // ASCII "A" and "a"; the same holds for 0x5A/0x7A.
  struct Case { std::string stored; std::string asked; bool same; };
  const Case cases[] = {
      {"Alice", "alice", true},
      {"ALICE", "aLiCe", true},
      {"alice", "alice ", false},
      {"\x81\x41", "\x81\x61", false},
      {"\x81\x5A" "bc", "\x81\x7A" "bc", false},
      {"\x81\x41" "x", "\x81\x41" "X", true},
      {Gbk("张三") + "Z", Gbk("张三") + "z", true},
      {"\x81\x5C", "\x81\x5C", true},
  };
  // The lead byte 0x81 claims the byte after it, so 0x41 and 0x61 are compared unchanged and
  // differ. In "\x81\x41" "x" the pair is complete, so the "x" after it is ordinary ASCII and
  // matches "X".
  for (const Case& c : cases) {
    FriendFixture f;
    f.friends.AddFriend(c.stored);
    // The prefix makes the blacklisted name differ from the friend's. The same name would be taken
    // off the friend list, and the next check would find nothing.
    f.friends.AddBlackMan("other" + c.stored);
    EXPECT_EQ(f.friends.FriendIndexOf(c.asked) == 0, c.same) << c.asked;
    EXPECT_EQ(f.friends.IsBlackMan("other" + c.asked), c.same) << c.asked;
    f.friends.AddFriend(c.asked);  // a name already there (in any case) is not added twice
    EXPECT_EQ(f.friends.FriendCount(), c.same ? 1 : 2) << c.asked;
  }
}

TEST(TFriendList, FriendAndBlacklistExcludeEachOther) {
  FriendFixture f;
  f.friends.AddBlackMan("Bob");
  EXPECT_EQ(f.events, 1);
  f.friends.AddFriend("bob");  // removes the other spelling from the blacklist
  EXPECT_EQ(friendNames(f.friends), (Names{"bob"}));
  EXPECT_EQ(f.friends.BlackManCount(), 0);
  EXPECT_EQ(f.events, 3);  // the add, then the blacklist removal

  f.friends.AddFriend("BOB");  // already a friend: nothing
  EXPECT_EQ(f.events, 3);

  // The friend is stored as "bob", yet "Bob" removes it. The events go from 3 to 5, one for the
  // blacklist and one for the friend list.
  f.friends.AddBlackMan("Bob");
  EXPECT_EQ(blackNames(f.friends), (Names{"Bob"}));
  EXPECT_EQ(f.friends.FriendCount(), 0);
  EXPECT_EQ(f.events, 5);

  f.friends.RemoveBlackMan("nobody");
  f.friends.RemoveFriend("nobody");
  EXPECT_EQ(f.events, 5);
  f.friends.RemoveBlackMan("BOB");
  EXPECT_EQ(f.friends.BlackManCount(), 0);
  EXPECT_EQ(f.events, 6);
}

TEST(TFriendList, ManagersStayFriends) {
  FriendFixture f;
  // The second argument names the managers. "Boss" is given only there and still shows up among
  // the friends, at index 1 of the sorted list.
  f.friends.SetFriends({"carl", "Alice"}, {"Boss"});
  EXPECT_EQ(f.events, 1);
  EXPECT_EQ(friendNames(f.friends), (Names{"Alice", "Boss", "carl"}));  // sorted, any case
  EXPECT_TRUE(f.friends.IsManager("boss"));

  f.friends.RemoveFriend("BOSS");  // kept, but the event fires
  EXPECT_EQ(f.friends.FriendIndexOf("Boss"), 1);
  EXPECT_EQ(f.events, 2);

  // Blacklisting brings two events, as it does for an ordinary friend, although the manager stays
  // on the friend list. A manager is thus the one kind of name found in both lists.
  f.friends.AddBlackMan("Boss");  // blacklisted and still a friend
  EXPECT_TRUE(f.friends.IsBlackMan("Boss"));
  EXPECT_EQ(f.friends.FriendIndexOf("Boss"), 1);
  EXPECT_EQ(f.events, 4);

  TFriendInfo info;
  // GetInfo returns whether the name is in the group, not whether it was found. It returns false
  // here and still fills the record.
  EXPECT_FALSE(f.friends.GetInfo("boss", info));
  EXPECT_TRUE(info.IsManager);
  EXPECT_TRUE(info.IsFriend);
  EXPECT_TRUE(info.IsBlackMan);
}

TEST(TFriendList, BulkOperationsFireOnceAtTheEnd) {
  struct Case { const char* what; std::function<void(TFriendList&)> run; int events; };
  // Each case starts with "f" as a friend, "x" blacklisted and an empty group, which is why
  // ClearGroup has nothing to report.
  const Case cases[] = {
      {"SetFriends empty", [](TFriendList& l) { l.SetFriends({}, {}); }, 0},
      // "x" leaves the blacklist (one event of its own), then the one closing event.
      {"SetFriends", [](TFriendList& l) { l.SetFriends({"x", "new"}, {}); }, 2},
      {"SetFriends managers only", [](TFriendList& l) { l.SetFriends({}, {"m"}); }, 1},
      {"AddBlackMans empty", [](TFriendList& l) { l.AddBlackMans({}); }, 0},
      // "f" leaves the friends (one event of its own), then the closing event.
      {"AddBlackMans", [](TFriendList& l) { l.AddBlackMans({"f", "x", "y"}); }, 2},
      {"AddGroupMembers empty", [](TFriendList& l) { l.AddGroupMembers({}); }, 0},
      {"AddGroupMembers", [](TFriendList& l) { l.AddGroupMembers({"g", "G", "h"}); }, 1},
      {"ClearGroup", [](TFriendList& l) { l.ClearGroup(); }, 0},
  };
  for (const Case& c : cases) {
    FriendFixture f;
    f.friends.AddFriend("f");
    f.friends.AddBlackMan("x");
    // The two calls above fired events of their own, so the count starts again here.
    f.events = 0;
    c.run(f.friends);
    EXPECT_EQ(f.events, c.events) << c.what;
    for (int32_t i = 0; i < f.friends.FriendCount(); ++i) {
      TFriendInfo info;
      f.friends.GetFriendInfo(i, info);
      // The rule that must hold after any of these operations: a friend is blacklisted only if he
      // is a manager.
      EXPECT_FALSE(info.IsBlackMan && !info.IsManager) << c.what << " " << info.Name;
    }
  }
  FriendFixture f;
  // "G" repeats "g" in another case, so three names give two members and one event. Removing "H"
  // takes out "h" with a second event, and the later "h" finds nothing and fires none.
  f.friends.AddGroupMembers({"g", "G", "h"});
  EXPECT_EQ(f.friends.GroupCount(), 2);
  f.friends.RemoveGroupMember("H");
  EXPECT_EQ(f.friends.GroupCount(), 1);
  EXPECT_EQ(f.events, 2);
  f.friends.RemoveGroupMember("h");
  EXPECT_EQ(f.events, 2);
}

TEST(TFriendList, InfoOfEveryList) {
  FriendFixture f;
  f.users.AddOrUpdate(makeUser("Online"), false);
  f.friends.SetFriends({"Online", "offline"}, {});
  f.friends.AddBlackMan("enemy");
  // "online" puts the user "Online" in the group as well, since group names ignore case like the
  // friend list's.
  f.friends.AddGroupMembers({"online", "enemy"});

  struct Case { std::string name; bool manager, isFriend, online, black, group; };
  const Case cases[] = {
      {"Online", false, true, true, false, true},
      {"online", false, true, false, false, true},  // the user list matches exactly
      {"offline", false, true, false, false, false},
      {"ENEMY", false, false, false, true, true},
      {"stranger", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    TFriendInfo info;
    EXPECT_EQ(f.friends.GetInfo(c.name, info), c.group) << c.name;
    // The record carries the name as it was asked for, not the stored spelling: "ENEMY" comes back
    // although "enemy" is on the list.
    EXPECT_EQ(info.Name, c.name);
    EXPECT_EQ(info.IsManager, c.manager) << c.name;
    EXPECT_EQ(info.IsFriend, c.isFriend) << c.name;
    EXPECT_EQ(info.Online, c.online) << c.name;
    EXPECT_EQ(info.IsBlackMan, c.black) << c.name;
    EXPECT_EQ(info.InGroup, c.group) << c.name;
  }

  TFriendInfo info;
  // "enemy" was added second and stands at index 1, so the group keeps the order of adding, while
  // friends are sorted.
  EXPECT_TRUE(f.friends.GetGroupMemberInfo(1, info));
  EXPECT_EQ(info.Name, "enemy");
  EXPECT_TRUE(info.IsBlackMan);
  for (int32_t index : {-1, 2, INT32_MAX}) {
    // Filled beforehand to show that a failed read clears the record and does not leave the
    // previous entry in it.
    info.Name = "left";
    info.IsFriend = true;
    EXPECT_FALSE(f.friends.GetFriendInfo(index, info)) << index;
    EXPECT_TRUE(info.Name.empty());
    EXPECT_FALSE(info.IsFriend);
    EXPECT_FALSE(f.friends.GetBlackManInfo(index, info)) << index;
    EXPECT_FALSE(f.friends.GetGroupMemberInfo(index, info)) << index;
  }
}

TEST(TFriendList, GroupHasOthers) {
  struct Case { Names group; bool others; };
  // The own name is matched without case, so a group of just "ME" holds no others. An empty group
  // holds none either.
  const Case cases[] = {
      {{}, false}, {{"me"}, false}, {{"ME"}, false}, {{"you"}, true}, {{"me", "you"}, true}, {{"a", "b"}, true},
  };
  for (const Case& c : cases) {
    FriendFixture f;
    f.friends.AddGroupMembers(c.group);
    EXPECT_EQ(f.friends.GroupHasOthers("me"), c.others) << c.group.size();
  }
}

TEST(TFriendList, GroupFormedNamesTheList) {
  FriendFixture f;
  f.friends.DoGroupFormed();  // no handler: nothing
  VObject* sender = nullptr;
  // This handler is separate from the change handler, whose count stays 0 below.
  f.friends.SetOnGroupFormed([&](VObject* s) { sender = s; });
  f.friends.DoGroupFormed();
  EXPECT_EQ(sender, &f.friends);
  EXPECT_EQ(f.events, 0);
}

// ---- chat ----

std::vector<std::string> chatTexts(const TChatList& chat) {
  std::vector<std::string> texts;
  TChatInfo info;
  for (int32_t i = 0; i < chat.Count(); ++i) {
    chat.GetLine(i, info);
    texts.push_back(info.Text);
  }
  return texts;
}

// Both ends are included; a from above to gives an empty list.
Names numbered(int from, int to) {
  Names names;
  for (int i = from; i <= to; ++i) names.push_back(std::to_string(i));
  return names;
}

TEST(TChatList, GrowsToTwiceTheLimitThenKeepsTheNewest) {
  struct Case { int32_t limit; int lines; Names kept; };
  const Case cases[] = {
      {50, 100, numbered(1, 100)},
      {50, 101, numbered(52, 101)},  // the 101st line cuts back to lines 52-101
      {50, 150, numbered(52, 150)},
      {50, 151, numbered(52, 151)},
      {50, 152, numbered(103, 152)},
      {-1, 300, numbered(1, 300)},
      {0, 3, {}},
      {1, 3, {"3"}},
  };
  for (const Case& c : cases) {
    TChatList chat;
    chat.SetMaxCount(c.limit);
    for (int i = 1; i <= c.lines; ++i) chat.AddLine("from", "to", std::to_string(i), 0, 0);
    EXPECT_EQ(chatTexts(chat), c.kept) << c.limit << " " << c.lines;
  }
}

TEST(TChatList, NewLimitTrimsAtOnce) {
  struct Case { int lines; int32_t limit; int count; };
  // The lines go in before the limit, so the cut is the work of SetMaxCount. It follows the same
  // rule as adding: 120 lines are more than twice 50 and drop to 50, while exactly 100 stay.
  for (const Case& c : {Case{120, 50, 50}, Case{100, 50, 100}, Case{120, -1, 120}, Case{120, 0, 0}}) {
    TChatList chat;
    for (int i = 1; i <= c.lines; ++i) chat.AddLine("", "", std::to_string(i), 0, 0);
    chat.SetMaxCount(c.limit);
    EXPECT_EQ(chat.Count(), c.count) << c.lines << " " << c.limit;
    if (c.count > 0) {
      EXPECT_EQ(chatTexts(chat).back(), std::to_string(c.lines));
    }
  }
  TChatList chat;
  // Twice this limit does not fit in 32 bits. A doubling that wrapped to a negative number would
  // cut the list on the first line.
  chat.SetMaxCount(INT32_MAX);
  for (int i = 0; i < 5; ++i) chat.AddLine("", "", "x", 0, 0);
  EXPECT_EQ(chat.Count(), 5);
}

TEST(TChatList, LineRecordsWhatWasSaidAndWhen) {
  // The clock is replaced for each line and put back after the last, since later tests would
  // otherwise read the fixed time.
  SetLocalTimeSource([] { return LocalDateTime{2000, 1, 1, 18, 0, 0}; });
  TChatList chat;
  chat.AddLine("a", "b", "hello", 3, 1);
  SetLocalTimeSource([] { return LocalDateTime{1899, 12, 30, 6, 0, 0}; });
  chat.AddLine("", "", "early", 0, 0);
  SetLocalTimeSource([] { return LocalDateTime{2026, 12, 19, 0, 0, 1}; });
  chat.AddLine("", "", "late", 0, 0);
  SetLocalTimeSource(nullptr);

  TChatInfo info;
  ASSERT_TRUE(chat.GetLine(0, info));
  EXPECT_EQ(info.Sender, "a");
  EXPECT_EQ(info.Target, "b");
  EXPECT_EQ(info.Text, "hello");
  EXPECT_EQ(info.Kind, 3);
  EXPECT_EQ(info.Flag, 1);
  // Time counts days from 30 December 1899, with the time of day as the fraction: 1 January 2000
  // is day 36526, and 18:00 is 0.75.
  EXPECT_DOUBLE_EQ(info.Time, 36526.75);
  EXPECT_TRUE(info.Text1.empty() && info.Text2.empty() && info.Text3.empty());
  ASSERT_TRUE(chat.GetLine(1, info));
  EXPECT_DOUBLE_EQ(info.Time, 0.25);
  ASSERT_TRUE(chat.GetLine(2, info));
  // One second is 1/86400 of a day, so the fraction must survive next to a five-digit day number.
  EXPECT_DOUBLE_EQ(info.Time, 46375 + 1.0 / 86400);

  // A failed GetLine leaves the caller's record alone, unlike the friend list's getters, which
  // clear it.
  info.Text = "kept";
  EXPECT_FALSE(chat.GetLine(3, info));
  EXPECT_FALSE(chat.GetLine(-1, info));
  EXPECT_EQ(info.Text, "kept");
  chat.Clear();
  EXPECT_EQ(chat.Count(), 0);
}

// ---- delay tester ----

using FakeTimer = FakeIntervalTimer;

struct CountingListener : IDelayListener {
  int calls = 0;
  void OnDelayTimer() override { ++calls; }
};

TEST(TTestDelay, CallsTheListenerOnEveryTickWhileTheIntervalIsAboveZero) {
  FakeTimer::State state;
  CountingListener listener;
  auto timer = std::make_unique<FakeTimer>(state);
  // The tester takes ownership of the timer, so this plain pointer is the way to tick it by hand.
  // It is valid only while delay lives; state stands outside and can be read throughout.
  FakeTimer* fake = timer.get();
  {
    TTestDelay delay(&listener, std::move(timer));
    EXPECT_FALSE(state.running);  // interval 0 at creation
    EXPECT_EQ(delay.GetInterval(), 0);

    delay.SetInterval(3000);
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.interval, 3000u);
    EXPECT_LT(delay.Elapsed(), 1000u);  // just restarted
    fake->tick();
    fake->tick();
    EXPECT_EQ(listener.calls, 2);

    delay.Restart();  // restarts the timer with the same interval
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.starts, 2);

    // Each round starts the timer again so that there is something to stop. The tick is then
    // forced, and the listener's count must stay 2 even though the timer object itself still
    // fires.
    for (int32_t off : {0, -1, INT32_MIN}) {
      delay.SetInterval(3000);
      delay.SetInterval(off);
      EXPECT_FALSE(state.running) << off;
      fake->tick();
      EXPECT_EQ(listener.calls, 2) << off;
    }
    // The timer is running when delay goes out of scope, so the stop has to come from the tester's
    // destructor.
    delay.SetInterval(5000);
  }
  // The fake's destructor checks that the tester stopped it first.
}

TEST(TTestDelay, WindowTimerTicksReachTheListenerOnTheMessageLoop) {
  // What start-up installs: the window timer behind the one interval-timer seam.
  SetIntervalTimerFactory(CreateWindowIntervalTimer);
  // Removes the factory on any way out of the test. It is declared before delay and so destroyed
  // after it, when the tester has already given up its timer.
  struct Uninstall {
    ~Uninstall() { SetIntervalTimerFactory(nullptr); }
  } uninstall;
  CountingListener listener;
  TTestDelay delay(&listener);
  delay.SetInterval(10);
  // Bounded wait for the ticks; nothing here depends on how fast they come.
  const uint32_t start = GetTickCount32();
  // The wait ends after two ticks or ten seconds. Waking at least every 100 ms lets the loop test
  // the time even when no message arrives.
  while (listener.calls < 2 && TickElapsed(GetTickCount32(), start) < 10000) {
    if (WaitForMessage(100)) DispatchMessages();
  }
  EXPECT_GE(listener.calls, 2);

  delay.SetInterval(0);
  DispatchMessages();  // a tick queued before the stop may still arrive
  // The count is taken after the queue has been emptied. The loop below then watches for 100 ms,
  // ten times the old interval, and a timer still running would raise it.
  const int stopped = listener.calls;
  const uint32_t quiet = GetTickCount32();
  while (TickElapsed(GetTickCount32(), quiet) < 100) {
    if (WaitForMessage(20)) DispatchMessages();
  }
  EXPECT_EQ(listener.calls, stopped);
}

// ---- the hall data ----

TEST(THallData, HoldsTheHallsListsReadyForUse) {
  auto hall = std::make_unique<THallData>();
  EXPECT_EQ(hall->LotteryText, Gbk("桌面彩票系统，投币后拿到获奖牌型按牌桌写明的规则兑奖。"));
  EXPECT_EQ(hall->Chat().GetMaxCount(), 50);
  for (int i = 1; i <= 101; ++i) hall->Chat().AddLine("a", "b", std::to_string(i), 0, 0);
  EXPECT_EQ(chatTexts(hall->Chat()), numbered(52, 101));

  hall->Users().AddOrUpdate(makeUser("pal"), false);
  hall->Friends().AddFriend("pal");
  TFriendInfo info;
  // The result is ignored because it tells group membership, and "pal" is in no group.
  hall->Friends().GetInfo("pal", info);
  EXPECT_TRUE(info.Online);  // the friend list looks into the hall's own user list

  EXPECT_EQ(hall->Rooms().Count(), 0);
  EXPECT_TRUE(hall->NameList().empty());
  EXPECT_EQ(hall->TaskProps().GetLeagueList().Count(), 0);
  EXPECT_EQ(hall->MissionData().Block1, (std::array<int32_t, 9>{}));
  EXPECT_EQ(hall->MissionData().Block2, (std::array<int32_t, 5>{}));
  EXPECT_EQ(hall->MissionData().Block3, (std::array<int32_t, 3>{}));
  EXPECT_EQ(hall->SavedMoney, 0);
  EXPECT_EQ(hall->CipherState, (std::array<uint8_t, 16>{}));

  // A view still set on the lists when the hall closes gets no event from the freeing.
  int events = 0;
  hall->Users().SetOnChange([&](VObject*) { ++events; });
  hall->Friends().SetOnChange([&](VObject*) { ++events; });
  hall.reset();
  EXPECT_EQ(events, 0);
}

}  // namespace
