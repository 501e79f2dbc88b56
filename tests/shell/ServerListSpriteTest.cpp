/*
 * Checks the server list, its cells, the flash button and the store hint on sprites built from
 * Server.xml. The fixture puts the list into an engine and lays out eight cells as two rows of
 * four. Fill takes an array of servers, may reorder it in place and gives the document one value
 * per server, from which the cells of the current page draw. Which server counts as recently left
 * depends on LocalCfg and the local clock, both shared by the process, so tests set them before
 * they call Fill.
 */
#include "shell/ServerListSprite.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "platform/LocalTime.h"
#include "sprites/GameBase.h"
#include "sprites/MotiveFrame.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/support/KitFolder.h"
#include "widgets/MemoSprite.h"

namespace {

TServerInfo Server(std::string name, int32_t bet, int32_t capacity = 100, int32_t online = 10) {
  TServerInfo s;
  s.Name = std::move(name);
  s.BetNumber = bet;
  s.Capacity = capacity;
  s.OnlineCount = online;
  return s;
}

// Names follow the index and bets rise from 100, so a test can tell from a name where a server
// started.
TServerArray Servers(int count) {
  TServerArray out;
  for (int i = 0; i < count; ++i) out.push_back(Server("S" + std::to_string(i), 100 + i));
  return out;
}

// A clock held at one local time for the test's life.
struct TFixedClock {
  // The process has a single time source, so two of these must not overlap: the first one
  // destroyed takes the clock away from both.
  explicit TFixedClock(LocalDateTime t) { SetLocalTimeSource([t] { return t; }); }
  ~TFixedClock() { SetLocalTimeSource(nullptr); }
};

// The user "me" left "S10" at 12:00:00 with the default delay of 300 s.
void LeftAt(std::string_view server, std::string_view when = "2026-12-19 12:00:00") {
  // Both user names must agree, or the leave time would not count. The settings are not put back
  // here; a test that needs the old ones saves them itself.
  LocalCfg.UserName = "me";
  LocalCfg.LastLoginServerUserName = "me";
  LocalCfg.LastLoginServerName = server;
  LocalCfg.LastLeaveServerDateTime = when;
  LocalCfg.LastLoginServerDelayTime = 300;
}

struct ListFixture {
  ListFixture() {
    base.LoadXml("Server.xml");
    // The engine owns the sprite, and the plain pointer is good only as long as base lives.
    list = base.GetEngine().AddSprite(std::make_unique<VServerListSprite>(base));
    list->SetPos(280, 80);
    list->SetWidth(720);
    list->SetHeight(420);
    std::vector<TPoint> places;
    // Index 5 lands at (180, 210): second column, second row. Four cells of 180 and two of 210
    // fill the 720 x 420 of the list.
    for (int i = 0; i < 8; ++i) places.push_back({i % 4 * 180, i / 4 * 210});
    list->Page().AddLine(8, 180, 210, 720, 420, places);
  }
  VServerListCellSprite* cell(int n) { return static_cast<VServerListCellSprite*>(list->Page().Line(0)->Cell(n)); }
  // Null for a cell beyond the last server of the page.
  VServerListCellValue* value(int n) { return static_cast<VServerListCellValue*>(cell(n)->Data()); }

  // The kit folder is declared first, so it exists before base loads its XML and goes away after
  // it.
  TKitFolder kit;
  VGameBase base{GraphicFactory(), nullptr, 1};
  VServerListSprite* list = nullptr;
};

// A server is recently left when user and server match, the leave time can be read, and the
// seconds since then are above 0 and below the delay. So 299 of 300 counts, while 300, 0 and a
// negative time do not. Across midnight, 23:59 to 00:01 gives 120 seconds.
TEST(ServerList, IsRecentlyLeftByTheSettingsAndTheClock) {
  struct Case {
    const char* what;
    const char* user;
    const char* lastUser;
    const char* lastServer;
    const char* when;
    int delay;
    LocalDateTime now;
    bool recent;
  };
  const LocalDateTime noon5 = {2026, 12, 19, 12, 5, 0};
  const Case cases[] = {
      {"left 299 s ago", "me", "me", "S10", "2026-12-19 12:00:01", 300, noon5, true},
      {"left 300 s ago", "me", "me", "S10", "2026-12-19 12:00:00", 300, noon5, false},
      {"left this second", "me", "me", "S10", "2026-12-19 12:05:00", 300, noon5, false},
      {"the clock set back", "me", "me", "S10", "2026-12-19 12:06:00", 300, noon5, false},
      {"another user left it", "me", "you", "S10", "2026-12-19 12:04:00", 300, noon5, false},
      {"another server", "me", "me", "S11", "2026-12-19 12:04:00", 300, noon5, false},
      {"no leave time", "me", "me", "S10", "", 300, noon5, false},
      {"unreadable leave time", "me", "me", "S10", "yesterday", 300, noon5, false},
      {"out of range", "me", "me", "S10", "2026-13-45 12:04:00", 300, noon5, false},
      {"across midnight", "me", "me", "S10", "2026-12-31 23:59:00", 300, {2027, 1, 1, 0, 1, 0}, true},
      {"a longer delay", "me", "me", "S10", "2026-12-19 11:00:00", 7200, noon5, true},
  };
  const TLocalCfg saved = LocalCfg;
  for (const Case& c : cases) {
    TFixedClock clock(c.now);
    // LeftAt writes both user names and the delay, so the values of the case must be set after it.
    LeftAt(c.lastServer, c.when);
    LocalCfg.UserName = c.user;
    LocalCfg.LastLoginServerUserName = c.lastUser;
    LocalCfg.LastLoginServerDelayTime = c.delay;
    EXPECT_EQ(VServerListBaseSprite::IsRecentlyLeft("S10"), c.recent) << c.what;
  }
  LocalCfg.LastLeaveServerDateTime = "2026-13-45 12:04:00";
  // An unreadable time gives 0 seconds, which the rule above treats as not recent.
  EXPECT_EQ(VServerListBaseSprite::SecondsSinceLeave(), 0);
  LocalCfg = saved;
}

TEST(ServerList, FillMovesTheRecentlyLeftServerToTheFirstCellOfItsPage) {
  ListFixture f;
  // One minute after the default leave time, well inside the 300 seconds.
  TFixedClock clock({2026, 12, 19, 12, 1, 0});
  struct Case {
    int recent;
    int lands;
  };
  // With eight cells to a page, S10 and S15 move to index 8, the start of the second page. A
  // server on the first page stays where it is, as S5 does.
  for (const Case c : {Case{10, 8}, Case{5, 5}, Case{8, 8}, Case{15, 8}, Case{0, 0}}) {
    LeftAt("S" + std::to_string(c.recent));
    // Built anew for each case, since Fill changes the order of the array it is given.
    TServerArray servers = Servers(16);
    f.list->Fill(servers);
    EXPECT_EQ(servers[static_cast<size_t>(c.lands)].Name, "S" + std::to_string(c.recent)) << c.recent;
    // The others keep their order around it.
    std::vector<std::string> rest;
    for (size_t i = 0; i < servers.size(); ++i)
      if (static_cast<int>(i) != c.lands) rest.push_back(servers[i].Name);
    std::vector<std::string> expected;
    for (int i = 0; i < 16; ++i)
      if (i != c.recent) expected.push_back("S" + std::to_string(i));
    EXPECT_EQ(rest, expected) << c.recent;
    ASSERT_EQ(f.list->Document()->Count(), 16);
    // The document has to follow the new order as well, or cells and array indexes would disagree.
    auto* moved = static_cast<VServerListCellValue*>(f.list->Document()->Items(c.lands));
    EXPECT_TRUE(moved->RecentlyLeft) << c.recent;
  }
}

TEST(ServerList, CellsShowTheirValuesAndHideWithout) {
  ListFixture f;
  // The servers are picked for the edges of the bar: B has no capacity, C holds 25 of 10 and D has
  // a negative count. B and C also share the lowest bet of 5.
  TServerArray servers = {Server("A", 50, 100, 80), Server("B", 5, 0, 3), Server("C", 5, 10, 25),
                          Server("D", 900, 200, -4), Server("E", 60)};
  servers[0].MinBetMultiple = 7;
  f.list->FirstPage();
  f.list->Fill(servers);
  struct Case {
    int cell;
    bool green;
    int barMax, barPos;
  };
  // Two servers share the lowest bet; a capacity of 0 and counts outside the capacity keep the bar in range.
  for (const Case c : {Case{0, false, 100, 80}, Case{1, true, 1, 0}, Case{2, true, 10, 10}, Case{3, false, 200, 0}}) {
    VServerTitleSprite* title = f.cell(c.cell)->Title();
    EXPECT_EQ(title->Name()->GetFont().GetColor(), c.green ? kLowestBetNameColor : kServerNameColor) << c.cell;
    // The maximum never drops below 1 and the position is held between 0 and the capacity: 25 of
    // 10 shows 10, -4 shows 0, and a capacity of 0 shows 0 of 1.
    EXPECT_EQ(title->Bar()->GetMax(), c.barMax) << c.cell;
    EXPECT_EQ(title->Bar()->GetPosition(), c.barPos) << c.cell;
  }
  EXPECT_TRUE(f.value(3)->IsHighestBet);
  EXPECT_EQ(f.cell(0)->Title()->Name()->GetCaption(), "A");
  EXPECT_EQ(f.cell(0)->BetDigits()->GetValue(), 50);
  EXPECT_EQ(f.cell(0)->Badge()->Digits()->GetValue(), 7);
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(f.cell(n)->GetVisible()) << n;
  for (int n = 5; n < 8; ++n) {
    EXPECT_FALSE(f.cell(n)->GetVisible()) << "a cell without a value hides: " << n;
    EXPECT_EQ(f.cell(n)->Data(), nullptr);
  }
  // A refill that drops the lowest bet turns the reused cell's name back.
  TServerArray fewer = {Server("A", 50), Server("C", 70)};
  // Cell 1 was green for B. Cells are reused, so the plain colour has to be set explicitly when
  // the new server is not the cheapest.
  f.list->Fill(fewer);
  EXPECT_EQ(f.cell(1)->Title()->Name()->GetFont().GetColor(), kServerNameColor);
  TServerArray none;
  f.list->Fill(none);
  EXPECT_FALSE(f.cell(0)->GetVisible());
}

TEST(ServerList, HoverAndClickThroughTheEngine) {
  ListFixture f;
  TServerArray servers = Servers(8);
  f.list->Fill(servers);
  std::vector<std::string> clicked;
  f.list->SetOnCellClick([&](const std::string& name) { clicked.push_back(name); });
  VSpriteEngine& engine = f.base.GetEngine();
  // Cell 2 may lack a hover animation, cell 4 must have one, and cell 7 also moves its title.
  for (int n : {2, 4, 7}) {
    VServerListCellSprite* cell = f.cell(n);
    const TRect back = cell->Back()->GetAbsoluteRect();
    const int x = (back.Left + back.Right) / 2, y = (back.Top + back.Bottom) / 2;
    const int shadeY = cell->Shade()->GetY();
    engine.MouseMove(0, x, y);
    // The remaining checks mean nothing unless the engine finds the back sprite under the pointer.
    ASSERT_EQ(engine.GetHoverSprite(), cell->Back()) << n;
    EXPECT_EQ(cell->Shade()->GetY(), shadeY + 2) << n;
    EXPECT_TRUE(cell->Badge()->GetVisible()) << n;
    if (VStrMotiveFrame* hover = cell->HoverAnimation()) {
      // The clip name ends in the cell number, for example MouseEnterAction4.
      EXPECT_EQ(hover->GetClip(), f.base.GetClips().GetClip("MouseEnterAction" + std::to_string(n))) << n;
      EXPECT_EQ(hover->GetState(), VMotiveFrame::StatePlaying) << n;
      // Pressing stops the hover animation and releasing starts it again while the pointer is
      // still over the cell.
      engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
      EXPECT_EQ(hover->GetState(), VMotiveFrame::StateStopped) << n;
      engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
      EXPECT_EQ(hover->GetState(), VMotiveFrame::StatePlaying) << n;
    } else {
      EXPECT_LT(n, 3) << "cells 3..7 have a hover animation";
      engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
      engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
    }
    if (n == 7) {
      EXPECT_EQ(cell->Title()->GetY(), 45);
    }
    // The point (2, 2) lies outside the list, which starts at (280, 80), so the cell loses the
    // hover and its shade returns.
    engine.MouseMove(0, 2, 2);
    EXPECT_EQ(cell->Shade()->GetY(), shadeY) << n;
    EXPECT_FALSE(cell->Badge()->GetVisible()) << n;
    if (n == 7) {
      EXPECT_EQ(cell->Title()->GetY(), 55);
      // Cell 7 keeps an animation running without the pointer: it goes back to DefaultAction
      // instead of stopping.
      EXPECT_EQ(cell->HoverAnimation()->GetClip(), f.base.GetClips().GetClip("DefaultAction"));
      EXPECT_EQ(cell->HoverAnimation()->GetState(), VMotiveFrame::StatePlaying);
    }
  }
  EXPECT_EQ(clicked, (std::vector<std::string>{"S2", "S4", "S7"}));
}

TEST(ServerList, FlashButtonShowsItsStateClipAndClicksOnRelease) {
  TKitFolder kit;
  VGameBase base{GraphicFactory(), nullptr, 1};
  base.LoadXml("Server.xml");
  VFlashButton* button = base.GetEngine().AddSprite(std::make_unique<VFlashButton>(base, 70, "PropCity"));
  button->SetPos(100, 100);
  button->SetAnimationPos(-50, -58);
  int clicks = 0;
  button->SetOnClick([&](AbstractSprite*) { ++clicks; });
  VStrMotiveFrame* strip = button->Strip();
  // The clip name is the prefix plus the state number: 1 at rest, 2 under the pointer, 3 pressed.
  // The strip must also be playing at the frame time given to the constructor.
  auto shows = [&](int state) {
    return strip->GetClip() == base.GetClips().GetClip("PropCity" + std::to_string(state)) &&
           strip->GetState() == VMotiveFrame::StatePlaying && strip->GetFrameTime() == 70 && button->State() == state;
  };
  EXPECT_TRUE(shows(1));
  EXPECT_EQ(strip->GetX(), -50);
  EXPECT_EQ(button->GetWidth(), strip->GetWidth());
  VSpriteEngine& engine = base.GetEngine();
  engine.MouseMove(0, 110, 110);
  EXPECT_TRUE(shows(2));
  // Lets the strip run for a while, so the zero elapsed time after the press can only come from a
  // restart.
  base.GetEngine().Tick(500);
  engine.MouseDown(TMouseButton::mbLeft, 0, 110, 110);
  EXPECT_TRUE(shows(3));
  EXPECT_EQ(strip->GetElapsed(), 0) << "a running strip is stopped before it switches";
  engine.MouseUp(TMouseButton::mbLeft, 0, 110, 110);
  // After the release the button shows state 1 although the pointer is still over it, and moving
  // away changes nothing more.
  EXPECT_TRUE(shows(1));
  EXPECT_EQ(clicks, 1);
  engine.MouseMove(0, 400, 400);
  EXPECT_TRUE(shows(1));
}

TEST(ServerList, StoreHintShowsOutsideTextAsItIs) {
  TKitFolder kit;
  VGameBase base{GraphicFactory(), nullptr, 1};
  base.LoadXml("Server.xml");
  VStoreHintSprite* hint = base.GetEngine().AddSprite(std::make_unique<VStoreHintSprite>(base));
  // The text carries colour and link markup that the memo would normally obey; here it has to
  // appear character for character.
  const std::string bank = "{\\c$0000FF}{#http://x/}{//}100";
  hint->SetText(bank);
  VDocument& doc = hint->Memo()->GetDocument();
  ASSERT_EQ(doc.Paragraphs.size(), 1u);
  std::string shown;
  // The parser may split the text into several sections, so they are joined before comparing. None
  // may hold a link, and each must be white.
  for (const auto& section : VParseText::Parse(doc.Paragraphs[0]->Text, *doc.DefaultAttribute)) {
    shown += section->Text;
    EXPECT_TRUE(section->Attribute->GetAnchor().empty());
    // Compares only the 24 colour bits and ignores those above them.
    EXPECT_EQ(section->Attribute->GetFont().GetColor() & 0xFFFFFF, 0xFFFFFFu);
  }
  EXPECT_EQ(shown, bank);

  int closes = 0;
  hint->SetOnClose([&] { ++closes; });
  hint->SetForced(1);
  EXPECT_EQ(hint->Forced(), 1);
  hint->Button()->Click();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(hint->GetVisible());
}

}  // namespace
