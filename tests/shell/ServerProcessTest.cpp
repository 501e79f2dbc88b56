/*
 * Starts the whole server scene and checks its layout, its buttons and the result code that each
 * way out leaves behind. The fixture passes in the server data and a finish handler, starts the
 * scene and runs the queued messages; tests then click through the engine or call an action
 * directly. A choice ends in the finish handler, after which the result code and the server data
 * tell what happened. Settings, clock, screen scale, message boxes and page opener are shared by
 * the process, so they have to be set before the step that reads them.
 */
#include "shell/ServerProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/LocalCfg.h"
#include "platform/LocalTime.h"
#include "graphics/ScreenScale.h"
#include "net/ProcessCtrl.h"
#include "platform/MessageLoop.h"
#include "shell/ServerListSprite.h"
#include "shell/SystemTool.h"
#include "widgets/HintSprite.h"
#include "sprites/ColorFlash.h"
#include "sprites/MotiveFrame.h"
#include "tests/support/KitFolder.h"
#include "tests/support/MemoryClipboard.h"
#include "widgets/MemoSprite.h"

namespace {

// Online counts run 1, 2, 3 and so on, so three servers have 6 players in total. Bets rise in
// tens, which makes S0 the cheapest.
TtagMainServerData Data(int servers) {
  TtagMainServerData d;
  d.UserName = "me";
  d.Password = "secret";
  d.IsPlainPassword = true;
  for (int i = 0; i < servers; ++i) {
    TServerInfo s;
    s.Name = "S" + std::to_string(i);
    s.BetNumber = 10 * (i + 1);
    s.Capacity = 100;
    s.OnlineCount = i + 1;
    d.Servers.push_back(s);
  }
  return d;
}

struct SceneFixture {
  explicit SceneFixture(int servers, long double scale = 1.0L) {
    // The scene object already exists when this body runs, but its sprites are placed from Start
    // on, so the scale must be set before that. Each fixture sets it again, which keeps a smaller
    // scale from reaching the next one.
    SetScreenScale(scale);
    scene.SetMainServerData(Data(servers));
    scene.SetOnFinish([this](TProcessCtrl&) { ++finishes; });
    scene.Start();
    // Runs what Start has queued, so tests see the scene in its settled state.
    DispatchMessages();
  }
  VServerListCellSprite* cell(int n) {
    return static_cast<VServerListCellSprite*>(scene.ServerList()->Page().Line(0)->Cell(n));
  }
  TPoint cellPos(int n) { return {cell(n)->GetX(), cell(n)->GetY()}; }
  // Clicks the centre through the engine's own mouse path, so the sprite must be visible, enabled
  // and not covered by another one.
  void click(AbstractSprite* sprite) {
    const TRect r = sprite->GetAbsoluteRect();
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    VSpriteEngine& engine = scene.Engine();
    engine.MouseMove(0, x, y);
    engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
    engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
  }

  // Declared before the scene, so the kit files are there for as long as the scene lives.
  TKitFolder kit;
  TServerProcess scene{nullptr, nullptr};
  int finishes = 0;
};

TEST(ServerScene, PageButtonsOnlyAboveEightServers) {
  {
    SceneFixture f(8);
    EXPECT_EQ(f.scene.PriorButton(), nullptr);
    EXPECT_EQ(f.scene.NextButton(), nullptr);
    EXPECT_EQ(f.scene.TwinkleCount(), 10);
  }
  SceneFixture f(9);
  ASSERT_NE(f.scene.NextButton(), nullptr);
  EXPECT_EQ(f.scene.NextButton()->GetX(), 830);
  EXPECT_EQ(f.scene.PriorButton()->GetX(), 746);
  EXPECT_TRUE(f.scene.NextButton()->GetVisible());
  EXPECT_FALSE(f.scene.PriorButton()->GetEnabled());
  f.click(f.scene.NextButton());
  EXPECT_EQ(f.scene.ServerList()->PageIndex(), 1);
  EXPECT_TRUE(f.cell(0)->GetVisible());
  // Nine servers leave a single one, S8, for the second page.
  EXPECT_EQ(f.cell(0)->Title()->Name()->GetCaption(), "S8");
  EXPECT_FALSE(f.cell(1)->GetVisible());
  // A lone server on the first page would be centred at (260, 105). On a later page the cells keep
  // the plain grid.
  EXPECT_EQ(f.cellPos(0), (TPoint{0, 0})) << "only a partly filled first page is laid out anew";
  EXPECT_FALSE(f.scene.NextButton()->GetEnabled());
  f.click(f.scene.PriorButton());
  EXPECT_EQ(f.scene.ServerList()->PageIndex(), 0);
  // Cell 7 is in the last column of the second row: 3 x 180 = 540 and 1 x 210 = 210.
  EXPECT_EQ(f.cellPos(7), (TPoint{540, 210}));
}

TEST(ServerScene, LayoutCellsPlacesEveryCountAtBothScales) {
  // Indexed by the number of servers. The last entry is empty because eight servers use the plain
  // grid, and the first is never used since the loop starts at 1.
  const std::vector<std::vector<TPoint>> expected = {
      {},
      {{260, 105}},
      {{140, 105}, {380, 105}},
      {{260, 0}, {140, 210}, {380, 210}},
      {{140, 0}, {380, 0}, {140, 210}, {380, 210}},
      {{60, 0}, {260, 0}, {460, 0}, {140, 210}, {380, 210}},
      {{60, 0}, {260, 0}, {460, 0}, {60, 210}, {260, 210}, {460, 210}},
      {{0, 0}, {180, 0}, {360, 0}, {540, 0}, {60, 210}, {260, 210}, {460, 210}},
      {},
  };
  // The second scale is 800 / 1024, that of an 800 x 600 screen.
  for (long double scale : {1.0L, 0.78125L}) {
    for (int servers = 1; servers <= 8; ++servers) {
      SceneFixture f(servers, scale);
      for (int n = 0; n < 8; ++n) {
        // Cells beyond the server count are hidden but stay on the grid: with three servers, cell
        // 5 is at (180, 210).
        TPoint base = n < static_cast<int>(expected[static_cast<size_t>(servers)].size())
                          ? expected[static_cast<size_t>(servers)][static_cast<size_t>(n)]
                          : TPoint{n % 4 * 180, n / 4 * 210};
        EXPECT_EQ(f.cellPos(n), (TPoint{ScaleSize(base.X), ScaleSize(base.Y)}))
            << servers << " servers, cell " << n << ", scale " << static_cast<double>(scale);
        EXPECT_EQ(f.cell(n)->GetVisible(), n < servers) << servers << " " << n;
      }
      // Counts outside 0..8 change nothing.
      f.scene.LayoutCells(9);
      f.scene.LayoutCells(-1);
      // Eight is handled apart because its table entry is empty and has no first point.
      EXPECT_EQ(f.cellPos(0).X, ScaleSize(servers == 8 ? 0 : expected[static_cast<size_t>(servers)][0].X));
      EXPECT_EQ(f.scene.ServerList()->GetX(), ScaleSize(280));
      EXPECT_EQ(f.scene.ServerList()->GetWidth(), ScaleSize(720));
    }
  }
}

TEST(ServerScene, LeftColumnByTheLeague) {
  struct Case {
    bool league;
    TPoint store, consortia, beauty;
  };
  for (long double scale : {1.0L, 0.78125L}) {
    SceneFixture f(3, scale);
    // Makes sure that the hint exists, since its position is checked along with the buttons.
    f.scene.ShowStoreHint("x", false);
    // Both layouts run on the same scene, so the second has to undo all that the first one moved.
    for (const Case& c : {Case{true, {35, 497}, {68, 590}, {116, 674}}, Case{false, {42, 452}, {68, 560}, {120, 660}}}) {
      f.scene.LayOutLeft(c.league);
      EXPECT_EQ(f.scene.LeagueButton()->GetVisible(), c.league);
      if (c.league) {
        EXPECT_EQ(f.scene.LeagueButton()->GetY(), ScaleSize(388));
      }
      auto at = [](AbstractSprite* s) { return TPoint{s->GetX(), s->GetY()}; };
      auto scaled = [](TPoint p) { return TPoint{ScaleSize(p.X), ScaleSize(p.Y)}; };
      EXPECT_EQ(at(f.scene.StoreButton()), scaled(c.store)) << c.league;
      EXPECT_EQ(at(f.scene.ConsortiaButton()), scaled(c.consortia)) << c.league;
      EXPECT_EQ(at(f.scene.BeautyParlorButton()), scaled(c.beauty)) << c.league;
      // The hint follows the store button at a fixed offset, added before scaling: (35, 497) gives
      // (162, 375).
      EXPECT_EQ(at(f.scene.StoreHint()), scaled({c.store.X + 127, c.store.Y - 122})) << c.league;
    }
    EXPECT_EQ(f.scene.StoreButton()->GetWidth(), ScaleSize(230));
    EXPECT_EQ(f.scene.StoreButton()->Strip()->GetX(), ScaleSize(-50));
  }
}

TEST(ServerScene, ACellClickEndsWithCodeFourAndTheMovedIndex) {
  TKitFolder kit;
  // Settings and clock must be ready before Start, which orders the servers, so this test does
  // without the fixture.
  LocalCfg.UserName = LocalCfg.LastLoginServerUserName = "me";
  LocalCfg.LastLoginServerName = "S10";
  LocalCfg.LastLoginServerDelayTime = 300;
  LocalCfg.LastLeaveServerDateTime = "2026-12-19 12:00:00";
  SetLocalTimeSource([] { return LocalDateTime{2026, 12, 19, 12, 1, 0}; });
  TServerProcess scene(nullptr, nullptr);
  int finishes = 0;
  scene.SetOnFinish([&](TProcessCtrl&) { ++finishes; });
  scene.SetMainServerData(Data(12));
  scene.Start();
  // S10 of twelve servers is on the second page and moves to its front, index 8. S8 and S9 each
  // slip back by one.
  scene.ServerList()->NextPage();
  auto* first = static_cast<VServerListCellSprite*>(scene.ServerList()->Page().Line(0)->Cell(0));
  EXPECT_EQ(first->Title()->Name()->GetCaption(), "S10");
  EXPECT_EQ(first->TitleAnimation()->GetState(), VMotiveFrame::StatePlaying) << "the recently left title plays";
  auto* second = static_cast<VServerListCellSprite*>(scene.ServerList()->Page().Line(0)->Cell(1));
  const TRect r = second->Back()->GetAbsoluteRect();
  scene.Engine().MouseMove(0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  scene.Engine().MouseDown(TMouseButton::mbLeft, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  scene.Engine().MouseUp(TMouseButton::mbLeft, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(scene.ResultCode(), kServerListEnterHall);
  const TtagMainServerData& d = scene.GetMainServerData();
  // Cell 1 of page 1 is 8 + 1 = 9 in the reordered list, which the scene hands back in place of
  // the original order.
  EXPECT_EQ(d.ChosenServerIndex, 9);
  EXPECT_EQ(d.Servers[9].Name, "S8") << "the index refers to the moved order";
  scene.ChooseServer("S1");
  EXPECT_EQ(finishes, 1) << "a second choice is not heard";
  scene.ChooseServer("nowhere");
  // Removes the fixed time so that later tests do not run at this hour.
  SetLocalTimeSource(nullptr);
}

TEST(ServerScene, ExitAsksAndReturnGoesBackToTheLogin) {
  struct Case {
    bool confirm;
    int code;
  };
  // Refusing the question leaves the code at 0 and the scene running; agreeing finishes it exactly
  // once.
  for (const Case c : {Case{true, kServerListQuit}, Case{false, 0}}) {
    SceneFixture f(2);
    std::vector<std::string> asked;
    SetProcessMessageBoxes({nullptr, [&](std::string_view text) {
                              asked.emplace_back(text);
                              return c.confirm;
                            }});
    f.scene.ExitAction();
    // The handler refers to locals of this loop, so it is taken out before they go away.
    SetProcessMessageBoxes({});
    EXPECT_EQ(asked, std::vector<std::string>{ConfirmLeaveGameText()});
    EXPECT_EQ(f.scene.ResultCode(), c.code);
    EXPECT_EQ(f.finishes, c.confirm ? 1 : 0);
  }
  SceneFixture f(2);
  // Going back to the login asks no question and finishes at once.
  f.scene.ReturnAction();
  EXPECT_EQ(f.scene.ResultCode(), kServerListBackToLogin);
  EXPECT_EQ(f.finishes, 1);
}

TEST(ServerScene, TheToolBarExitsReturnsAndKeepsTheSizeChoiceWhilePagesCover) {
  {
    SceneFixture f(2);
    VSystemTool* bar = f.scene.ToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetSceneKind(), kToolBarServerList);
    EXPECT_EQ(bar->GetUserName(), "me");
    // The bar hangs on the engine's root rather than on a sprite of the scene.
    EXPECT_EQ(bar->GetParent(), &f.scene.Engine().GetRoot());
    SetProcessMessageBoxes({nullptr, [](std::string_view) { return true; }});
    f.click(bar->GetExitButton());
    SetProcessMessageBoxes({});
    EXPECT_EQ(f.scene.ResultCode(), kServerListQuit);
    EXPECT_EQ(f.finishes, 1);
  }
  {
    SceneFixture f(2);
    f.click(f.scene.ToolBar()->GetReturnButton());
    EXPECT_EQ(f.scene.ResultCode(), kServerListBackToLogin);
  }
  // Both starting states are tried, because restoring must bring back the earlier highlight and
  // not simply switch it on.
  for (bool shown : {true, false}) {
    SceneFixture f(2);
    VSystemTool* bar = f.scene.ToolBar();
    bar->ShowSizeHighlight(shown);
    f.scene.SaveSizeChoice();
    // While the choice is saved, the highlight is hidden and the size button takes no input.
    EXPECT_FALSE(bar->IsSizeHighlightVisible());
    EXPECT_FALSE(bar->GetSizeButton()->GetEnabled());
    f.scene.RestoreSizeChoice();
    EXPECT_EQ(bar->IsSizeHighlightVisible(), shown);
    EXPECT_TRUE(bar->GetSizeButton()->GetEnabled());
  }
}

TEST(ServerScene, StoreOpensItsPageAndRenewsTheLink) {
  SceneFixture f(2);
  // Set after the scene has started, which shows that the address is read when the button is
  // clicked.
  LocalCfg.BankURL = "https://bank.example/";
  std::vector<std::string> opened;
  SetSignedPageOpener([&](int32_t kind, const std::string& url, const std::string& user, const std::string& digest) {
    // Only the length of the digest is kept, so the test depends on its 32 characters and not on
    // its value.
    opened.push_back(std::to_string(kind) + " " + url + " " + user + " " + std::to_string(digest.size()));
  });
  f.click(f.scene.StoreButton());
  // The opener writes to a local list, so it is removed here. That also sets up the last step,
  // which runs without an opener.
  SetSignedPageOpener(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"0 https://bank.example/ me 32"});
  EXPECT_EQ(f.scene.ResultCode(), kServerListRenewLink);
  EXPECT_EQ(f.finishes, 1);
  f.scene.StoreAction();  // without a browser the code comes all the same
  EXPECT_EQ(f.finishes, 2);
}

TEST(ServerScene, StoreHintRules) {
  TKitFolder kit;
  LoadLocalCfg();
  LocalCfg.PropCityHint = true;
  TtagMainServerData d = Data(2);
  // Bank text with markup in it, to show that it reaches the memo in escaped form.
  d.BankMoney = "{\\\\style=\\c$0000FF}12";
  TServerProcess scene(nullptr, nullptr);
  scene.SetMainServerData(d);
  scene.Start();
  VStoreHintSprite* hint = scene.StoreHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->GetVisible());
  // Both the setting and the bank text call for a hint. The bank text wins, so the hint is the
  // forced one.
  EXPECT_EQ(hint->Forced(), 1) << "the store hint does not cover the forced bank text";
  const std::string& text = hint->Memo()->GetDocument().Paragraphs.at(0)->Text;
  EXPECT_NE(text.find(MemoLiteral(d.BankMoney)), std::string::npos);

  // Closing the hint also clears the setting, so that it does not come up again at the next start.
  hint->Button()->Click();
  EXPECT_FALSE(hint->GetVisible());
  EXPECT_FALSE(LocalCfg.PropCityHint);
  scene.ShowStoreHint(StoreHintText(), false);
  EXPECT_TRUE(hint->GetVisible());
  EXPECT_EQ(hint->Forced(), 0);
  const std::filesystem::path settings = SettingsFilePath("LocalCfg.vol");
  // Closing writes the settings to disk, so the file can be read only after this call.
  CloseLocalCfg();
  std::ifstream in(settings, std::ios::binary);
  // The braces keep this from being parsed as a function declaration, and the empty pair stands
  // for the end of the stream.
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(file.find("PropCityHint=0"), std::string::npos) << file;
}

TEST(ServerScene, CtrlCPutsThePlayersOnlineIntoTheCaptionList) {
  TMemoryClipboard clipboard;
  SceneFixture f(3);
  uint16_t key = 'C';
  f.scene.Engine().KeyDown(key, ssCtrl);
  ASSERT_TRUE(clipboard.text.has_value());
  // The total is 1 + 2 + 3 = 6 from the online counts of the three servers.
  EXPECT_NE(clipboard.text->find("Korvath=6"), std::string::npos) << *clipboard.text;
}

TEST(ServerScene, TwinklesJumpAtEachLoopStart) {
  SceneFixture f(1);
  std::vector<VColorFlash*> twinkles;
  // The background has other children too, so the flashes are picked by type.
  for (int i = 0; i < f.scene.Background()->GetChildren().Count(); ++i)
    if (auto* flash = dynamic_cast<VColorFlash*>(f.scene.Background()->GetChildren().GetItem(i))) twinkles.push_back(flash);
  ASSERT_EQ(twinkles.size(), 10u);
  // Fifty ticks of 100 give the flashes time to start new loops. Checking after every tick catches
  // a position that is out of range only for a moment.
  for (int step = 0; step < 50; ++step) {
    f.scene.Engine().Tick(100);
    for (VColorFlash* t : twinkles) {
      EXPECT_GE(t->GetX(), 200);
      EXPECT_LE(t->GetX(), 999);
      EXPECT_GE(t->GetY(), 40);
      EXPECT_LE(t->GetY(), 499);
    }
  }
}

TEST(ServerScene, DemoDataListsNineServers) {
  const TtagMainServerData d = TServerProcess::DemoServerData();
  EXPECT_EQ(d.UserName, "ClientUserName");
  EXPECT_EQ(d.MainServer.Name, "HuaLouJie");
  // One server more than a page holds, so the demo data also brings up the page buttons. The size
  // must be right before index 8 is read.
  ASSERT_EQ(d.Servers.size(), 9u);
  EXPECT_EQ(d.Servers[8].BetNumber, 6000);
  EXPECT_EQ(d.Servers[8].Capacity, 2000);
  EXPECT_EQ(d.OwnUser.Money, 1234567);
}

}  // namespace
