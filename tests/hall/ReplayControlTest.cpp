// The playback bar on the kit's table replay list: its layout, the buttons through the
// reader's running, paused and ended states, exit with the live lines put back, the copy
// of the share text through a clipboard of the test into an importing file, and the
// caption's roll over a whole cycle.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hall/ReplayControlSprite.h"
#include "platform/Clipboard.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/MMTimer.h"
#include "tests/hall/ReplayTestKit.h"
#include "tests/support/MemoryClipboard.h"
#include "widgets/MemoSprite.h"
#include "widgets/MessageBox.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

// A box timer the test fires itself.
class TBoxTimer : public TAbstractTimer {
 public:
  static inline TBoxTimer* last = nullptr;
  TBoxTimer() { last = this; }
  ~TBoxTimer() override {
    if (last == this) last = nullptr;
  }
  void StartTimer() override {}
  void StopTimer() override {}
};

class ReplayControlTest : public ReplayKitTest {
 protected:
  void SetUp() override {
    ReplayKitTest::SetUp();
    ReplayServer()->SetOnPlayEnd([this](int32_t) { ++playEnds; });
    ReplayServer()->Player().SetOnMessage([this](const std::string& text) { sink.push_back(text); });
  }

  VReplayControlSprite* addBar(VGameBase& g) {
    return g.GetEngine().AddSprite(std::make_unique<VReplayControlSprite>(g));
  }
  // Game 4 loaded and started, as the replay list starts it.
  void startGame(TReplayRecordHeader game = ReplayGame(4)) {
    writeGames({game});
    TReplayReadFileEx& player = ReplayServer()->Player();
    player.SetCheckHeader(true);
    player.Refresh();
    ASSERT_TRUE(player.LoadGame(game));
    ASSERT_TRUE(player.CanPlay());
    player.Play();
    ASSERT_EQ(player.State(), TReplayState::Playing);
  }

  std::vector<std::string> sink;
  int playEnds = 0;
};

TEST_F(ReplayControlTest, TheBarIsBuiltRunning) {
  VGameBase& g = LoadReplayGame(true);
  VReplayControlSprite* bar = addBar(g);
  AbstractSurface* base = g.GetSurfaces().GetSurface("ReplayDt_MB", 1, 1, true);
  AbstractSurface* ground = g.GetSurfaces().GetSurface("ReplayControlBG", 1, 1, true);
  AbstractSurface* sign = g.GetSurfaces().GetSurface("ReplaySign", 1, 1, true);
  EXPECT_EQ(bar->GetBoundsRect(), (TRect{0, 0, base->GetWidth(), base->GetHeight()}));
  EXPECT_EQ(bar->GetBackgroundBar()->GetBitmapAlpha(), 127);
  EXPECT_EQ(bar->GetBackgroundBar()->GetY() + ground->GetHeight(), base->GetHeight());
  EXPECT_EQ(bar->GetCaption()->GetParent(), bar->GetBackgroundBar());
  EXPECT_EQ(bar->GetCaption()->GetMax(), sign->GetWidth());
  EXPECT_EQ(bar->GetCaption()->GetDirection(), 1);
  EXPECT_EQ(bar->GetCaption()->GetX(), -sign->GetWidth());
  EXPECT_EQ(bar->AnimationCount(), 1);
  const struct {
    VButtonSprite* button;
    TPoint at;
    bool enabled;
  } buttons[] = {{bar->GetPlayButton(), {70, 4}, false},
                 {bar->GetPauseButton(), {10, 4}, true},
                 {bar->GetSaveButton(), {774, 4}, true},
                 {bar->GetExitButton(), {898, 4}, true}};
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->GetParent(), bar->GetBackgroundBar());
    EXPECT_EQ(b.button->GetX(), b.at.X);
    EXPECT_EQ(b.button->GetY(), b.at.Y);
    EXPECT_EQ(b.button->GetButtonEnabled(), b.enabled);
  }
  const std::filesystem::path shot = WriteScreenshot(g.GetEngine(), "replay-bar-unit", 1024, 96);
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(ReplayControlTest, PauseThenPlayFiresOneThenZeroAndMovesThePlayer) {
  VGameBase& g = LoadReplayGame(true);
  VReplayControlSprite* bar = addBar(g);
  std::vector<int> changes;
  bar->SetOnPauseChanged([&](uint8_t paused) { changes.push_back(paused); });
  startGame();
  TReplayReadFileEx& player = ReplayServer()->Player();

  ClickSpriteCentre(g.GetEngine(), bar->GetPauseButton());
  EXPECT_EQ(player.State(), TReplayState::Paused);
  EXPECT_TRUE(bar->GetPlayButton()->GetButtonEnabled());
  EXPECT_FALSE(bar->GetPauseButton()->GetButtonEnabled());
  ClickSpriteCentre(g.GetEngine(), bar->GetPlayButton());
  EXPECT_EQ(player.State(), TReplayState::Playing);
  EXPECT_FALSE(bar->GetPlayButton()->GetButtonEnabled());
  EXPECT_TRUE(bar->GetPauseButton()->GetButtonEnabled());
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));

  // The end of the playback leaves neither button active; play no longer acts.
  bar->DisablePlayPause();
  EXPECT_FALSE(bar->GetPlayButton()->GetButtonEnabled());
  EXPECT_FALSE(bar->GetPauseButton()->GetButtonEnabled());
  bar->GetPlayButton()->SetButtonEnabled(true);
  ClickSpriteCentre(g.GetEngine(), bar->GetPlayButton());
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ReplayControlTest, ExitStopsWithTheLiveLinesPutBackAndEndsThePlayback) {
  VGameBase& g = LoadReplayGame(true);
  VReplayControlSprite* bar = addBar(g);
  startGame();
  ReplayServer()->Player().SetRestoreOnStop(false);  // exit restores all the same
  ClickSpriteCentre(g.GetEngine(), bar->GetExitButton());
  EXPECT_FALSE(bar->GetExitButton()->GetButtonEnabled());
  EXPECT_EQ(ReplayServer()->Player().State(), TReplayState::Stopped);
  EXPECT_EQ(playEnds, 1);
  ASSERT_FALSE(sink.empty());
  EXPECT_EQ(sink.front(), "003D[sg_Qiju_PlayerOut]T17\r1");
}

TEST_F(ReplayControlTest, WithoutAReplayServerTheButtonsOnlyChangeThemselves) {
  VGameBase& g = LoadReplayGame(true);
  VReplayControlSprite* bar = addBar(g);
  FreeReplayServer();
  std::vector<int> changes;
  bar->SetOnPauseChanged([&](uint8_t paused) { changes.push_back(paused); });
  bar->PauseClicked();
  bar->PlayClicked();
  bar->ExitClicked();
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
  EXPECT_FALSE(bar->GetExitButton()->GetButtonEnabled());
}

class ReplayCopyTest : public ReplayControlTest {
 protected:
  void SetUp() override {
    ReplayControlTest::SetUp();
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    TfrmMessageBox::SetTimerFactory([] { return std::make_unique<TBoxTimer>(); });
  }
  void TearDown() override {
    TfrmMessageBox::SetTimerFactory(nullptr);
    StopWindowSystem();
    ReplayControlTest::TearDown();
  }
  // Copies through the bar, closing the box by its own timer; what the box said.
  std::string copy(VReplayControlSprite& bar) {
    std::string shown;
    uint32_t interval = 0;
    PostCallTo(0, [&] {
      TfrmMessageBox* box = TfrmMessageBox::Active();
      if (box == nullptr || TBoxTimer::last == nullptr) return;
      shown = MemoShownText(*box->GetBox().GetMemo());
      interval = TBoxTimer::last->GetInterval();
      TBoxTimer::last->DoTimer();
    });
    bar.CopyClicked();
    EXPECT_EQ(interval, kReplayCopiedShowMs);
    return shown;
  }

  TMemoryClipboard clipboard;
};

TEST_F(ReplayCopyTest, TheCopiedShareTextOfAGbkRecorderImportsElsewhere) {
  VGameBase& g = LoadReplayGame(true);
  VReplayControlSprite* bar = addBar(g);
  TReplayRecordHeader game = ReplayGame(4);
  game.RecorderName = Gbk("张三丰");
  startGame(game);
  clipboard.text = "what was there";
  EXPECT_EQ(copy(*bar), Gbk(kReplayCopiedText));
  const std::optional<std::string> copied = GetClipboardText();
  ASSERT_TRUE(copied.has_value());
  std::string expected;
  ReplayServer()->Player().GetShareText(false, expected);
  EXPECT_EQ(*copied, expected);
  EXPECT_NE(copied->find(Gbk("张三丰")), std::string::npos);

  // Another player's client stores the pasted text with the header check, into a file of
  // its own, and finds the same game there.
  const std::filesystem::path other = kit.Path() / "other" / "KRTReplay.rpy";
  std::filesystem::create_directories(other.parent_path());
  TReplayReadFile importer(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept, other);
  ASSERT_TRUE(importer.AddSharedText(*copied, true));
  importer.Refresh();
  ASSERT_EQ(importer.Count(), 1);
  ASSERT_TRUE(importer.LoadGame(game));
  EXPECT_EQ(importer.GameText(), ReplayGameText(4));
}

TEST_F(ReplayCopyTest, WithoutAReplayServerTheClipboardIsEmptiedAndTheBoxStillShows) {
  VGameBase& g = LoadReplayGame(true);
  VReplayControlSprite* bar = addBar(g);
  FreeReplayServer();
  clipboard.text = "what was there";
  EXPECT_EQ(copy(*bar), Gbk(kReplayCopiedText));
  EXPECT_EQ(GetClipboardText(), std::nullopt);
}

// ---- Caption roll ----------------------------------------------------------------------

TEST(CaptionRoll, AHundredPixelCaptionOverAWholeCycle) {
  // Window from 140 to 760 (the right end 860 minus the caption's 100 pixels).
  VProgressBarSprite caption(nullptr, 1, 100, 0, 0);
  caption.SetWidth(100);
  TCaptionRollAnimation roll(&caption, 140, 860);
  EXPECT_EQ(caption.GetX(), -100);
  roll.Step(nullptr, 99);
  EXPECT_EQ(roll.GetOffset(), 0);
  EXPECT_EQ(caption.GetX(), -100);

  const struct {
    int step;  // steps of 100 ms so far
    int32_t offset, x, position;
    uint8_t direction;
  } rows[] = {
      {1, 2, 42, 2, 1},         // entering: its right 2 pixels at the window's left side
      {49, 98, 138, 98, 1},     //
      {50, 100, 140, 100, 1},   // crossing, whole
      {310, 620, 660, 100, 1},  // the last crossing step: its right side at 760
      {311, 622, 662, 98, 0},   // leaving: its left part ends at 760
      {359, 718, 758, 2, 0},    //
      {360, -2, 40, 0, 0},      // gone: back before the window
      {361, 0, 40, 0, 1},       // entering again
      {362, 2, 42, 2, 1},
  };
  EXPECT_FALSE(roll.Step(nullptr, 1));  // 100 ms: the first step
  int done = 1;
  for (const auto& r : rows) {
    // A step is 100 ms of frame time, however it is cut.
    for (; done < r.step; ++done) {
      EXPECT_FALSE(roll.Step(nullptr, 60));
      EXPECT_FALSE(roll.Step(nullptr, 40));
    }
    EXPECT_EQ(roll.GetOffset(), r.offset) << r.step;
    EXPECT_EQ(caption.GetX(), r.x) << r.step;
    EXPECT_EQ(caption.GetPosition(), r.position) << r.step;
    EXPECT_EQ(caption.GetDirection(), r.direction) << r.step;
  }
}

}  // namespace
