/*
 * Tests the hall screen from outside: the room grid and its paging, the own card and queue, guild
 * requests, the friend panel with its boxes, and the controller's lifetime. Each test fills hall
 * data, starts the screen and compares sprites or recorded calls with expected values. Data
 * changed after the start shows once a refresh or a tab change reads it. The protocol container is
 * shared by the process, so the test that uses it clears it around each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "foundation/Errors.h"
#include "graphics/ScreenScale.h"
#include "hall/HallViews.h"
#include "hall/PlayerInfoSprite.h"
#include "platform/TextCodec.h"
#include "protocol/ProtoDataContain.h"
#include "shell/ServerListSprite.h"
#include "shell/SystemTool.h"
#include "tests/hall/HallScreenFixture.h"
#include "tests/hall/HallTestKit.h"
#include "widgets/MemoSprite.h"
#include "widgets/ScrollBarSprite.h"

namespace {

// Unscaled cell offsets in cell order: four on top, one at each side, four at the bottom.
// (180,180) and (360,180) are absent, which is the empty middle.
const std::vector<TPoint> kRing = {{0, 0},   {180, 0},   {360, 0},   {540, 0},   {0, 180},
                                   {540, 180}, {0, 360}, {180, 360}, {360, 360}, {540, 360}};

// The index counts within the shown page, 0 to 9. There is no grid before Start, so call it
// afterwards.
VRoomListCellSprite& cell(THallScreenFixture& f, int32_t i) { return *f.hall->RoomGrid()->Cell(i); }

std::vector<std::string> listed(VFriendListSprite& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.GetString(i));
  return names;
}

TEST(HallScreen, TheRingOfTenCellsLeavesTheMiddleEmptyAtBothScales) {
  for (long double scale : {1.0L, 0.78125L}) {
    THallScreenFixture f;
    // The scale must be set before Start, where the sprites get their positions. 0.78125 is 800 /
    // 1024.
    SetScreenScale(scale);
    f.Start();
    VRoomListSprite& grid = *f.hall->RoomGrid();
    EXPECT_EQ(grid.GetX(), ScaleSize(284));
    EXPECT_EQ(grid.GetY(), ScaleSize(96));
    EXPECT_EQ(grid.CellsPerPage(), 10);
    AbstractSprite& mask = *f.hall->MaskLayer();
    ASSERT_EQ(mask.GetChildren().Count(), 10);
    EXPECT_FALSE(mask.GetVisible());
    EXPECT_EQ(mask.GetX(), grid.GetX());
    for (int32_t i = 0; i < 10; ++i) {
      // Dividing by 180 gives the column and row, which are multiplied by the scaled pitch.
      // Scaling the whole offset can differ: at 0.78125 the pitch is 140.625 and 540 becomes
      // 421.875, so three rounded pitches need not equal one rounded offset.
      const TPoint expected{kRing[static_cast<size_t>(i)].X / 180 * ScaleSize(180),
                            kRing[static_cast<size_t>(i)].Y / 180 * ScaleSize(180)};
      EXPECT_EQ((TPoint{cell(f, i).GetX(), cell(f, i).GetY()}), expected) << i;
      // The mask has one child per cell, in the same order and place, so a change to the cell
      // layout must reach both.
      AbstractSprite* m = mask.GetChildren().GetItem(i);
      EXPECT_EQ((TPoint{m->GetX(), m->GetY()}), expected) << i;
    }
    EXPECT_EQ(f.hall->PriorButton()->GetX(), ScaleSize(730));
    EXPECT_EQ(f.hall->NextButton()->GetX(), ScaleSize(832));
    EXPECT_EQ(f.hall->NextButton()->GetY(), f.hall->PriorButton()->GetY());
    EXPECT_EQ(f.hall->ToolBar()->GetSceneKind(), kToolBarHall);
  }
}

TEST(HallScreen, SevenTablesFillSevenCellsAndClicksJoinOrCreate) {
  THallScreenFixture f;
  f.AddRooms(NumberedRooms(7));
  f.Start();
  for (int32_t i = 0; i < 10; ++i) {
    auto* value = dynamic_cast<VRoomListCellValue*>(cell(f, i).Data());
    // Cells 7 to 9 stay on the page without data or icons; they are not removed.
    EXPECT_EQ(value != nullptr, i < 7) << i;
    EXPECT_EQ(cell(f, i).Icons().size(), i < 7 ? 2u : 0u) << i;
  }
  // Cell 2 holds the third table, so its click joins "003". Cell 8 is empty, so its click asks for
  // a new table and passes no table name.
  f.Click(cell(f, 2).Button());
  f.Click(cell(f, 8).Button());
  EXPECT_EQ(f.events, (std::vector<std::string>{"OnJoinRoom(003|me|)", "OnCreateRoom(|me|)"}));
  // The grid asks nothing of the listener for a click.
  EXPECT_TRUE(f.listener.Calls.empty());
}

TEST(HallScreen, TheFreeTablesFilterDropsFullAndPlayingTables) {
  THallScreenFixture f;
  // One table for each reason: 001 is full with four players, 002 is being played, 003 and 004
  // have free seats. The nameless one is both full and playing, yet the filter keeps it.
  f.AddRooms({HallRoom("", 4, true), HallRoom("001", 4), HallRoom("002", 1, true), HallRoom("003", 3),
              HallRoom("004", 0)});
  f.Start();
  // Reads the grid's whole cell document and not the shown page, and fetches it again at each
  // call, so it sees the list after the filter changed.
  auto names = [&f] {
    std::vector<std::string> out;
    VCellDocument& doc = f.hall->RoomGrid()->CellDocument();
    for (int32_t i = 0; i < doc.Count(); ++i) out.push_back(static_cast<VRoomListCellValue*>(doc.Items(i))->Name);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"", "001", "002", "003", "004"}));
  // The first digit switches the free tables filter on, the second is the page: "10" means
  // filtered, page 0.
  f.hall->SetRoomListState("10");
  EXPECT_TRUE(f.hall->FreeTablesOnly());
  EXPECT_EQ(names(), (std::vector<std::string>{"", "003", "004"}));
  f.hall->ShowAllRooms();
  EXPECT_EQ(names().size(), 5u);
}

TEST(HallScreen, RoomListStateRoundTripsAndClampsToTheLastPage) {
  struct Case {
    int32_t tables;
    std::string set, expected;
  };
  // With ten cells a page, 40 and 31 tables both have a page 3, so "13" stays. 25 tables end at
  // page 2, so "13" becomes "12" with the filter kept. Without tables the page falls to 0.
  for (const Case& c : {Case{40, "13", "13"}, Case{31, "13", "13"}, Case{25, "13", "12"}, Case{25, "02", "02"},
                        Case{0, "05", "00"}}) {
    THallScreenFixture f;
    f.AddRooms(NumberedRooms(c.tables));
    f.Start();
    EXPECT_EQ(f.hall->GetRoomListState(), "00");
    f.hall->SetRoomListState(c.set);
    EXPECT_EQ(f.hall->GetRoomListState(), c.expected) << c.tables << " tables, " << c.set;
    // An empty state is ignored; it resets neither the filter nor the page.
    f.hall->SetRoomListState("");
    EXPECT_EQ(f.hall->GetRoomListState(), c.expected);
  }
  THallScreenFixture f;
  EXPECT_EQ(f.hall->GetRoomListState(), "") << "no grid before the start";
  // Accepted without a grid, while the same call after the start parses its digits and throws on
  // "x1".
  f.hall->SetRoomListState("13");
  f.Start();
  EXPECT_THROW(f.hall->SetRoomListState("x1"), EConvertError);
}

TEST(HallScreen, PriorAndNextReachTheListenerWithTheNewPage) {
  THallScreenFixture f;
  f.AddRooms(NumberedRooms(25));
  f.Start();
  f.Click(f.hall->NextButton());
  f.Click(f.hall->NextButton());
  f.Click(f.hall->PriorButton());
  // 25 tables make pages 0 to 2, so two steps forward and one back are all real moves, and each
  // reports the page it arrives at.
  EXPECT_EQ(f.listener.Calls,
            (std::vector<std::string>{"RoomPageChanged(1)", "RoomPageChanged(2)", "RoomPageChanged(1)"}));
  // Page 1 begins with the eleventh table.
  EXPECT_EQ(static_cast<VRoomListCellValue*>(cell(f, 0).Data())->Name, "011");
  // The document's page call moves the grid without a report.
  f.hall->SetRoomPage(0);
  EXPECT_EQ(f.hall->RoomGrid()->PageIndex(), 0);
  EXPECT_EQ(f.listener.Calls.size(), 3u);
}

TEST(HallScreen, RefreshRoomsKeepsThePage) {
  THallScreenFixture f;
  f.AddRooms(NumberedRooms(25));
  f.Start();
  f.hall->SetRoomPage(2);
  // Page 2 holds tables 021 to 025 in cells 0 to 4, so the added one lands in cell 5 without a
  // page change.
  f.data.Rooms().AddOrUpdate(HallRoom("026", 4, true));
  f.hall->RefreshRooms();
  EXPECT_EQ(f.hall->RoomGrid()->PageIndex(), 2);
  EXPECT_EQ(static_cast<VRoomListCellValue*>(cell(f, 5).Data())->Name, "026");
  EXPECT_EQ(cell(f, 5).ShownState(), kRoomPlaying);
}

// ---- Own card, queue and refresh ---------------------------------------------------------

TEST(HallScreen, RefreshAllShowsTheOwnUserTheServerAndTheQueue) {
  THallScreenFixture f;
  TtagUser own = HallUser("me", 123456);
  own.Consortia.Name = "Guild";
  own.Consortia.CanInvite = true;
  // Replaces the fixture's own record, which has the same name. This must come before Start, as
  // the start already refreshes the card and asks for the guild members.
  f.data.Users().AddOrUpdate(own, false);
  f.data.QueueCount = 12;
  f.data.OwnQueued = 1;
  f.Start();
  EXPECT_EQ(f.hall->OwnCard()->GetPlayerName(), "me");
  EXPECT_EQ(f.hall->OwnCard()->GetMoney(), 123456);
  EXPECT_TRUE(f.hall->InviteButton()->GetVisible());
  EXPECT_EQ(f.hall->Queue()->Count()->GetValue(), 12);
  EXPECT_TRUE(f.hall->Queue()->CancelButton()->GetVisible());
  EXPECT_TRUE(f.hall->MaskLayer()->GetVisible());
  // The first refresh with a guild asked for its members, once.
  EXPECT_EQ(f.listener.Calls, (std::vector<std::string>{"ConsortiaLeaguer(me|Guild)"}));

  f.data.OwnQueued = 0;
  TtagUser noInvite = own;
  noInvite.Consortia.CanInvite = false;
  f.data.Users().AddOrUpdate(noInvite, false);
  // Goes well past the one minute limit, so that the missing second request can be put down to the
  // once per controller rule and not to the waiting time.
  f.tick += 100000;
  f.hall->RefreshAll();
  EXPECT_FALSE(f.hall->InviteButton()->GetVisible());
  EXPECT_FALSE(f.hall->MaskLayer()->GetVisible());
  EXPECT_TRUE(f.hall->Queue()->QueueButton()->GetVisible());
  EXPECT_EQ(f.listener.Calls.size(), 1u) << "the member request of a refresh is made once per controller";
}

TEST(HallScreen, RefreshAllWithoutTheOwnUserLeavesTheCardAsItIs) {
  THallScreenFixture f;
  f.Start();
  // With the own record gone, the card keeps its name and the 5000 from the start, while the queue
  // count still follows the data.
  f.data.Users().Remove("me");
  f.data.QueueCount = 3;
  f.hall->RefreshAll();
  EXPECT_EQ(f.hall->OwnCard()->GetPlayerName(), "me");
  EXPECT_EQ(f.hall->OwnCard()->GetMoney(), 5000);
  EXPECT_EQ(f.hall->Queue()->Count()->GetValue(), 3) << "the rest of the screen is still refreshed";
  f.hall->SetInviteLetterCount(4);  // nobody to store it on: nothing happens
}

TEST(HallScreen, InviteLetterCountGoesToTheOwnRecord) {
  THallScreenFixture f;
  f.Start();
  f.hall->SetInviteLetterCount(4);
  // The count is written into the hall data itself, so a later reader of the record finds it
  // there.
  EXPECT_EQ(f.data.Users().FindByName("me")->user.Consortia.InviteValue, 4);
}

TEST(HallScreen, TheQueueButtonsFireJoinAndLeave) {
  THallScreenFixture f;
  f.Start();
  VQueueSprite& queue = *f.hall->Queue();
  f.Click(queue.QueueButton());
  // Switches the sprite by hand, because the data still says not queued. The cancel button has to
  // be showing before it can be clicked.
  queue.SetQueued(true);
  f.Click(queue.CancelButton());
  EXPECT_EQ(f.events, (std::vector<std::string>{"OnQueue(1)", "OnQueue(0)"}));
}

TEST(HallScreen, GuildMembersAreAskedForAtMostOncePerMinuteAcrossTheWrap) {
  THallScreenFixture f;
  TtagUser own = HallUser("me");
  own.Consortia.Name = "Guild";
  f.data.Users().AddOrUpdate(own, false);
  // 65536 ms before the tick wraps to 0, so the steps below cross the wrap. The start itself makes
  // the first request.
  f.tick = 0xFFFF0000u;
  f.Start();
  ASSERT_EQ(f.listener.Calls.size(), 1u);
  struct Step {
    uint32_t advance;
    size_t calls;
  };
  // 0xFFFF0000 + 60000 and one more wraps past 0.
  for (const Step& s : {Step{60000, 1}, Step{1, 2}, Step{59999, 2}, Step{2, 3}}) {
    f.tick += s.advance;
    f.hall->RequestGuildMembers();
    EXPECT_EQ(f.listener.Calls.size(), s.calls) << "tick " << f.tick;
  }
  // Without a listener the time is still taken.
  f.hall->SetListener(nullptr);
  // This call sends nothing but records its time. The next one comes 1000 ms later and is refused;
  // had the time not been taken, 61001 ms would have passed and a fourth call would appear.
  f.tick += 60001;
  f.hall->RequestGuildMembers();
  f.hall->SetListener(&f.listener);
  f.tick += 1000;
  f.hall->RequestGuildMembers();
  EXPECT_EQ(f.listener.Calls.size(), 3u);
  // No guild: no request.
  f.data.Users().AddOrUpdate(HallUser("me"), false);
  // Long enough for another request, so the missing guild is the one thing that holds it back.
  f.tick += 100000;
  f.hall->RequestGuildMembers();
  EXPECT_EQ(f.listener.Calls.size(), 3u);
}

TEST(HallScreen, PlayerMoneyBusinessSetsTheCardOnlyForItsNameAndANumber) {
  struct Case {
    std::vector<std::string> lines;
    bool handled;
    int64_t money;
  };
  const std::string name = "[s_Player_Money]";
  // The lines are the message name, the player and the amount. A message for another player, a
  // short one or an amount that is no number still counts as handled, but the card keeps its 5000.
  // The last case is the largest value the money type holds.
  for (const Case& c : {Case{{name, "me", "777"}, true, 777}, Case{{name, "other", "777"}, true, 5000},
                        Case{{name, "me"}, true, 5000}, Case{{name}, true, 5000},
                        Case{{name, "me", "12x"}, true, 5000}, Case{{name, "me", ""}, true, 5000},
                        Case{{name, "me", "9223372036854775807"}, true, std::numeric_limits<int64_t>::max()}}) {
    THallScreenFixture f;
    EXPECT_FALSE(f.hall->HandlePlayerBusiness(name)) << "no card yet";
    f.Start();
    // Empties the container after the start, so the next call finds a card but no message and
    // returns false.
    GetProtoDataContain().Clear();
    EXPECT_FALSE(f.hall->HandlePlayerBusiness(name)) << "no stored message";
    GetProtoDataContain().PutLines(name, c.lines, 1);
    EXPECT_EQ(f.hall->HandlePlayerBusiness(name), c.handled);
    EXPECT_EQ(f.hall->OwnCard()->GetMoney(), c.money) << c.lines.size();
    EXPECT_FALSE(f.hall->HandlePlayerBusiness("[s_Player_Grade]"));
    EXPECT_TRUE(f.hall->HandleBusiness(name)) << "the base routes Player business here";
    // The container outlives the fixture; without this the next case would begin with the lines of
    // this one.
    GetProtoDataContain().Clear();
  }
}

TEST(HallScreen, DocumentCallsBeforeTheStartChangeNothing) {
  THallScreenFixture f;
  f.hall->AskConsortiaInvite("Boss", "Guild", "me", "Chief");
  // Start loads the resources again, so this also covers a second load. The call before it runs
  // with no resources loaded.
  f.hall->LoadResources(f.data);
  f.hall->RefreshAll();
  f.hall->RefreshRooms();
  f.hall->RefreshFriendPanel();
  f.hall->SetRoomPage(2);
  f.hall->AddChatLine("a", "b", "c", 0, false);
  EXPECT_EQ(f.hall->OwnCard(), nullptr);
  EXPECT_TRUE(f.shown.empty());
  f.Start();
  EXPECT_EQ(f.hall->OwnCard()->GetPlayerName(), "me");
}

TEST(HallScreen, TheBlockerIsMadeOnceOverTheWholeScreen) {
  THallScreenFixture f;
  f.Start();
  f.hall->ShowBlocker();
  AbstractSprite* blocker = f.hall->Blocker();
  ASSERT_NE(blocker, nullptr);
  // A second call must keep the same sprite; a new one would leave earlier pointers to it stale.
  f.hall->ShowBlocker();
  EXPECT_EQ(f.hall->Blocker(), blocker);
  EXPECT_EQ(blocker->GetWidth(), 1024);
  EXPECT_EQ(blocker->GetHeight(), 768);
}

// ---- Friend panel ----------------------------------------------------------------------

struct TFriendFixture : THallScreenFixture {
  // Runs after the base constructor and before Start, so the first refresh already sees these
  // lists. A name is online when it is among the users.
  TFriendFixture() {
    for (const char* online : {"Bob", "Adm", "Zed"}) data.Users().AddOrUpdate(HallUser(online), false);
    // Adm is manager and friend; Off2 an offline manager; me is a friend of myself.
    data.Friends().SetFriends({"Zed", "Adm", "Off1", "Bob", "me"}, {"Adm", "Off2"});
    data.Friends().AddBlackMan("Black1");
    // Added after Black1 but online, so a list in insertion order would fail the online first
    // check.
    data.Friends().AddBlackMan("Bob2");
    data.Users().AddOrUpdate(HallUser("Bob2"), false);
    // Holds a repeated name, the own name and a friend. The contacts drop these and keep Chat1 and
    // Chat2.
    data.NameList() = {"Chat1", "me", "Bob", "Chat1", "Chat2"};
  }
};

TEST(HallFriendPanel, PassesListEachNameOnceInItsColourOwnNameFirst) {
  TFriendFixture f;
  f.Start();
  VFriendListSprite& list = *f.hall->FriendList();
  const std::vector<std::string> names = listed(list);
  // Five friends and two managers make seven names; Adm is in both groups, which leaves six.
  ASSERT_EQ(names.size(), 6u) << "a manager who is a friend is listed once";
  EXPECT_EQ(names[0], "me");
  const std::vector<TARGBColor32>& colours = list.GetColors();
  // Colours and names are parallel lists, so an entry must be added to or moved in both together.
  // Off1 and Off2 take the last branch.
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    const TARGBColor32 expected = n == "Adm"                           ? kOnlineManagerColor
                                  : n == "me" || n == "Bob" || n == "Zed" ? kOnlineColor
                                                                         : kOfflineColor;
    EXPECT_EQ(colours[i], expected) << n;
  }
  // Online managers, then online friends, then offline managers and friends.
  EXPECT_EQ(names[1], "Adm");
  // Positions 2 and 3 hold Bob and Zed, whose order is left open here. The offline manager comes
  // before the offline friend.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 4, names.end()), (std::vector<std::string>{"Off2", "Off1"}));
  EXPECT_EQ(f.hall->Contacts(), (TStringArray{"Chat1", "Chat2"}));
}

TEST(HallFriendPanel, TheTabsStackTheAccordionAndListTheirNames) {
  for (long double scale : {1.0L, 0.78125L}) {
    TFriendFixture f;
    SetScreenScale(scale);
    f.Start();
    THallProcess& hall = *f.hall;
    const int32_t button = hall.FriendsTabButton()->GetHeight();
    const int32_t list = hall.FriendList()->GetHeight();
    EXPECT_EQ(list, ScaleSize(140));
    EXPECT_EQ(hall.FriendsTabButton()->GetY(), 0);
    EXPECT_EQ(hall.FriendList()->GetY(), button);
    // The open tab's list lies between the two buttons, so the second button is pushed down by the
    // list's height.
    EXPECT_EQ(hall.BlacklistTabButton()->GetY(), button + list);
    EXPECT_EQ(hall.FriendScrollBar()->GetY(), hall.FriendList()->GetY());
    // The bar overlaps the list's right edge by one pixel.
    EXPECT_EQ(hall.FriendScrollBar()->GetX(), hall.FriendList()->GetX() + hall.FriendList()->GetWidth() - 1);

    f.Click(hall.BlacklistTabButton());
    EXPECT_EQ(hall.FriendTab(), kBlacklistTab);
    EXPECT_EQ(hall.BlacklistTabButton()->GetY(), button);
    // With the blacklist open both buttons stand above the list. The doubled height relies on the
    // two being equally high.
    EXPECT_EQ(hall.FriendList()->GetY(), 2 * button);
    EXPECT_EQ(hall.FriendScrollBar()->GetY(), 2 * button);
    EXPECT_EQ(listed(*hall.FriendList()), (std::vector<std::string>{"Bob2", "Black1"})) << "online first";
    EXPECT_EQ(hall.FriendList()->GetColors(), (std::vector<TARGBColor32>{kOnlineColor, kOfflineColor}));
    // Contacts change only on the friends tab.
    f.data.NameList() = {"New"};
    hall.RefreshContacts();
    EXPECT_EQ(hall.Contacts(), (TStringArray{"Chat1", "Chat2"}));

    f.Click(hall.FriendsTabButton());
    EXPECT_EQ(hall.FriendList()->GetY(), button);
    EXPECT_EQ(listed(*hall.FriendList()).front(), "me");
    EXPECT_EQ(hall.Contacts(), (TStringArray{"New"}));
  }
}

TEST(HallFriendPanel, TheSelectionIsKeptAcrossARefresh) {
  TFriendFixture f;
  f.Start();
  VFriendListSprite& list = *f.hall->FriendList();
  // The selection is an index, and the refresh reorders the list: Zed leaves the online friends
  // for the offline ones. The selection therefore has to be found again by its text.
  list.SetSelected(list.IndexOfText("Zed"));
  // Zed goes offline and moves down the list.
  f.data.Users().Remove("Zed");
  f.hall->RefreshAll();
  // An ASSERT, because a lost selection of -1 would be used as an index in the lines below.
  ASSERT_GE(list.GetSelected(), 0);
  EXPECT_EQ(list.GetString(list.GetSelected()), "Zed");
  EXPECT_EQ(list.GetColors()[static_cast<size_t>(list.GetSelected())], kOfflineColor);
}

TEST(HallFriendPanel, AddAndDeleteGoThroughTheBoxesOfTheOpenTab) {
  TFriendFixture f;
  f.Start();
  // Two answers for three clicks: the empty one is an OK, and the third click finds none and
  // cancels, so it fires no event.
  f.inputs = {"Neo", ""};
  f.Click(f.hall->AddButton());  // OK with a name
  f.Click(f.hall->AddButton());  // OK with nothing typed: the document checks
  f.Click(f.hall->AddButton());  // Cancel
  f.hall->FriendList()->SetSelected(f.hall->FriendList()->IndexOfText("Bob"));
  // Deleting opens no box; it passes on the selected name at once.
  f.Click(f.hall->DeleteButton());
  f.Click(f.hall->BlacklistTabButton());
  f.inputs = {"Bad"};
  f.Click(f.hall->AddButton());
  f.Click(f.hall->DeleteButton());  // nothing selected
  EXPECT_EQ(f.events, (std::vector<std::string>{"OnAddFriend(Neo)", "OnAddFriend()", "OnDeleteFriend(Bob)",
                                                "OnAddBadMan(Bad)", "OnDeleteBadMan()"}));
  // Three boxes from the friends tab and one from the blacklist, which is why the blacklist prompt
  // is the last entry.
  ASSERT_EQ(f.shown.size(), 4u);
  EXPECT_EQ(f.shown[0], "input:" + Gbk("请输入您要加为好友的玩家名字："));
  EXPECT_EQ(f.shown[3], "input:" + Gbk("请输入您要拉入黑名单的玩家名字："));
}

TEST(HallFriendPanel, InviteAsksForANameShownLiterally) {
  TFriendFixture f;
  TtagUser own = HallUser("me");
  own.Consortia.Name = "Guild";
  own.Consortia.CanInvite = true;
  f.data.Users().AddOrUpdate(own, false);
  f.Start();
  // The start asked for the guild members; dropping that call leaves just the invitations to
  // compare.
  f.listener.Calls.clear();
  const std::string hostile = "x{\\\\anchor=evil;cmd}y";
  f.inputs = {"   ", hostile, hostile, "Pal"};
  // Three answers are enough for five clicks: the blank name stops at a message and the last click
  // at Cancel, so neither reaches the question.
  f.confirms = {false, true, true};
  f.Click(f.hall->InviteButton());  // blanks only
  f.Click(f.hall->InviteButton());  // hostile, refused
  f.Click(f.hall->InviteButton());  // hostile, confirmed
  f.Click(f.hall->InviteButton());  // Pal, confirmed
  f.Click(f.hall->InviteButton());  // Cancel
  // The listener gets the name exactly as typed. The escaping belongs to the question's text
  // alone.
  EXPECT_EQ(f.listener.Calls, (std::vector<std::string>{"ConsortiaInvite(me|Guild|" + hostile + ")",
                                                        "ConsortiaInvite(me|Guild|Pal)"}));
  // Two boxes for each of the first four clicks, an input followed by a message or a question, and
  // one for the cancelled fifth. The first question is therefore entry 3.
  ASSERT_EQ(f.shown.size(), 9u);
  EXPECT_EQ(f.shown[0], "input:" + Gbk("邀请加入公会的人的用户名:"));
  EXPECT_EQ(f.shown[1], "message:" + Gbk("被邀请的玩家名称不能为空。"));
  const std::string& question = f.shown[3];
  EXPECT_EQ(question, "invite:{\\\\style=\\c$D3D5E1}" + Gbk("决定邀请") + "{\\\\style=\\c$7C89ED}" +
                          MemoLiteral(hostile) + "{\\\\style=\\c$D3D5E1}" + Gbk("加入公会？"));
  // Makes sure that escaping changes this name; otherwise the comparison above would also pass
  // with the raw text.
  EXPECT_NE(MemoLiteral(hostile), hostile);
}

TEST(HallFriendPanel, AGuildInvitationIsAskedOnlyOfItsInviteeAndAnswered) {
  THallScreenFixture f;
  f.Start();
  f.confirms = {true, false};
  // Addressed to someone else: no box, no reply and no answer used up, so the two below still
  // belong to the next calls.
  f.hall->AskConsortiaInvite("Boss", "Guild", "other", "Chief");
  EXPECT_TRUE(f.shown.empty());
  // Blanks around the invitee's name do not stop the match, yet the reply carries the name back
  // with them. The guild name too is returned raw and escaped in the box.
  f.hall->AskConsortiaInvite("Boss", "Gu{\\\\style=\\c$0000FF}ild", " me ", "Ti}tle");
  f.hall->AskConsortiaInvite("Boss", "Guild", "me", "Chief");
  EXPECT_EQ(f.listener.Calls,
            (std::vector<std::string>{"ConsortiaReplyInvite(Boss|Gu{\\\\style=\\c$0000FF}ild| me |1)",
                                      "ConsortiaReplyInvite(Boss|Guild|me|0)"}));
  ASSERT_EQ(f.shown.size(), 2u);
  EXPECT_NE(f.shown[0].find(MemoLiteral("Gu{\\\\style=\\c$0000FF}ild")), std::string::npos);
  EXPECT_NE(f.shown[0].find(MemoLiteral("Ti}tle")), std::string::npos);
}

TEST(HallFriendPanel, InviteResultsShowTimedBoxesForTheirKinds) {
  THallScreenFixture f;
  f.Start();
  for (int32_t kind : {-1, 0, 1, 2, 3}) f.hall->ShowInviteResult(kind);
  // Kinds 0, 1 and 2 each show a box; -1 and 3 show none. Entry 1 therefore belongs to kind 1.
  ASSERT_EQ(f.shown.size(), 3u);
  EXPECT_EQ(f.shown[1], "timed:20000:cancel:{\\\\style=\\c$D3D5E1}" + Gbk("您输入的邀请人的用户名不存在！"));
}

TEST(HallFriendPanel, AControllerFreedWhileItsBoxIsOpenIsNotTouchedAfterwards) {
  TFriendFixture f;
  f.Start();
  f.inputs = {"Neo"};
  // The hall ends while the box is open: the document lets its controller go.
  f.onInput = [&f] { f.hall.reset(); };
  // The button is fetched before the click because the fixture's pointer is null afterwards.
  // Click, too, takes the engine before it sends its events, so the controller has to last until
  // they are through.
  THallProcess* raw = f.hall.get();
  AbstractSprite* add = raw->AddButton();
  f.Click(add);
  EXPECT_EQ(f.hall, nullptr);
  EXPECT_TRUE(f.events.empty()) << "no event after a box once the controller is to go";
  // Freed from the loop, after the click's dispatch has returned (ASan sees any later use).
  DispatchMessages();
}

TEST(HallFriendPanel, AControllerFreedOutsideAnyBoxGoesAtOnce) {
  THallScreenFixture f;
  f.Start();
  f.hall.reset();
  // Zero messages run shows that nothing was left to the loop: the release is put off just when a
  // box is open.
  EXPECT_EQ(DispatchMessages(), 0u);
}

// ---- Screenshot -----------------------------------------------------------------------

TEST(HallScreen, WritesTheHallScreenShot) {
  TFriendFixture f;
  std::vector<TtagRoom> rooms = NumberedRooms(25);
  // Mixes the cells' looks: player counts run from 0 to 4 and start over, and tables 0, 3, 6 and
  // so on are playing.
  for (size_t i = 0; i < rooms.size(); ++i) {
    rooms[i].PlayerCount = static_cast<int32_t>(i % 5);
    rooms[i].IsPlaying = i % 3 == 0;
  }
  f.AddRooms(rooms);
  TtagUser own = HallUser("me", 88888);
  own.Consortia.Name = "Guild";
  own.Consortia.CanInvite = true;
  f.data.Users().AddOrUpdate(own, false);
  f.data.QueueCount = 17;
  // Queued, so the picture includes the mask over the cells and the cancel button.
  f.data.OwnQueued = 1;
  f.Start();
  f.hall->Engine().Tick(100);
  // Checks that the file was written, not its pixels; a wrong layout has to be seen in the
  // picture.
  EXPECT_TRUE(std::filesystem::exists(WriteScreenshot(f.hall->Engine(), "hall-screen", 1024, 768)));
}

}  // namespace
