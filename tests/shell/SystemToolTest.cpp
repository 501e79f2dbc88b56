/*
 * Drives the game's tool bar through the sprite engine with made-up mouse events and ticks, and
 * checks what reaches the main form, the host window, the sound backend and the cookie file. The
 * fixture sets up a scratch program folder and the global services, then make() builds a game base
 * holding one bar and frees the bar before it. Some state is global and outlives a bar, such as
 * the saved fade state, the sound-off flag and the cookie, and several tests depend on the next
 * bar picking it up. The flare animation tests at the end need none of this and step the animation
 * by hand on bare bitmap sprites.
 */
#include "shell/SystemTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/GamePublic.h"
#include "foundation/LocalCfg.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "model/SoundCfg.h"
#include "model/SoundManager.h"
#include "model/UnitSystemFunc.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "shell/AlphaFlareAnimation.h"
#include "shell/MainFormControl.h"
#include "sprites/Animations.h"
#include "sprites/MotiveFrame.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempFolder.h"
#include "tools/kit/KitManifest.h"
#include "tools/kit/KitWriter.h"
#include "widgets/ControlSprite.h"
#include "widgets/HintSprite.h"

namespace {

// Compared as an exact string with the manifest's file names, so the backslashes and letter case
// must match the manifest's spelling.
constexpr const char* kToolList = "pic\\SystemTool\\SystemTool.xml";

class FakeMainForm : public IMainFormControl {
 public:
  void MinimizeForm() override { ++Minimized; }
  // Only records the request and leaves Type alone, so a test can tell the bar's own idea of the
  // screen type from the form's.
  void ChangeScreenType(uint8_t type) override { Changes.push_back(type); }
  uint8_t GetScreenTypeSet() override { return TypeSet; }
  uint8_t GetScreenType() override { return Type; }
  void ToCloseForm() override {}

  // With 61 the bar offers the window-size button; the tests set 51 to get the full-screen and
  // restore buttons instead.
  uint8_t TypeSet = 61;
  uint8_t Type = 3;
  int Minimized = 0;
  std::vector<uint8_t> Changes;
};

// The desktop as the fake window sees it; it outlives the bar that owns the window.
struct FakeDesktop {
  int32_t PointerX = 0, PointerY = 0;
  // Against the bounds below, the window's corner can go from 0 to 1280 - 1024 = 256 across and
  // from 0 to 1000 - 768 = 232 down.
  int32_t Left = 100, Top = 50, Width = 1024, Height = 768;
  TRegionRect Bounds{0, 0, 1280, 1000};
  bool HasBounds = true;
  bool Fixed = false;
  // Counts the calls of SetPosition, even one that sets the same place again, which comparing Left
  // and Top would miss.
  int Moves = 0;
};

class FakeWindow : public IToolBarWindow {
 public:
  explicit FakeWindow(FakeDesktop& d) : d_(d) {}
  // The pointer on the desktop is independent of the coordinates given to the engine's MouseMove.
  // A window that follows the mouse keeps the pointer at the same place inside itself, so the drag
  // tests change only this one.
  bool GetPointer(int32_t& x, int32_t& y) override {
    x = d_.PointerX;
    y = d_.PointerY;
    return true;
  }
  void GetPosition(int32_t& x, int32_t& y) override {
    x = d_.Left;
    y = d_.Top;
  }
  void SetPosition(int32_t x, int32_t y) override {
    d_.Left = x;
    d_.Top = y;
    ++d_.Moves;
  }
  int32_t GetWidth() override { return d_.Width; }
  int32_t GetHeight() override { return d_.Height; }
  bool GetUsableBounds(TRegionRect& bounds) override {
    bounds = d_.Bounds;
    return d_.HasBounds;
  }
  bool IsFixed() override { return d_.Fixed; }

 private:
  FakeDesktop& d_;
};

// A program folder one below a scratch folder (the cookie file lives above it) with the
// kit's tool bar list and pictures, three music files and the local settings; the fake
// main form is the one the bar talks to.
class SystemToolTest : public ::testing::Test {
 protected:
  // The order matters: the old folder is remembered before it is replaced, the new one is set
  // before anything is loaded, and each configuration file is written before its load.
  void SetUp() override {
    savedFolder_ = ProgramFolder();
    game_ = dir_.Path() / "game";
    std::filesystem::create_directories(game_ / "Sound");
    SetProgramFolder(game_);
    // Fixed at 1 so that the pixel positions and sizes expected in the tests hold.
    SetScreenScale(1.0L);
    dir_.Write("game/LocalCfg.vol", "[general]\r\nGuideURL=http://127.0.0.1/guide.html\r\n");
    LoadLocalCfg();
    // The three entries give each scene kind its own music: hall1 for kind 0, hall2 for kind 1 and
    // wait for kind 2.
    dir_.Write("game/SoundCfg.vol",
               "[general]\r\nSound=Sound\\\r\nDaTing1=hall1\r\nDaTing2=hall2\r\nwaiting=wait\r\n");
    for (const char* name : {"hall1", "hall2", "wait"}) dir_.Write(std::string("game/Sound/") + name + ".wav", "w");
    LoadSoundConfig();
    writeToolKit();
    // The state is static, so a bar from an earlier test would leave its own behind. Zero makes
    // the next bar count as the first one, with the opaque start.
    VSystemTool::SetSavedFadeState(0);
    MainFormControl = &form;
  }
  void TearDown() override {
    // The bar goes first, while the form, sounds and configurations it uses are still there.
    // Freeing it also saves its fade state, so the reset to 0 below has to come later.
    base.reset();
    MainFormControl = nullptr;
    // The opener set by a test captures that test's local variables, so it must not outlive the
    // test.
    SetHelpPageOpener({});
    VSystemTool::SetSavedFadeState(0);
    FreeSoundManager();
    FreeSoundManager2();
    FreeSoundManager3();
    FreeSoundConfig();
    CloseLocalCfg();
    FinalizeVFS();
    SetProgramFolder(savedFolder_);
  }

  // Only the tool bar's list of the kit, with its pictures in a package.
  void writeToolKit() {
    TKitManifest kit;
    for (const auto& list : KitManifest().Lists) {
      if (list.File == kToolList) kit.Lists.push_back(list);
    }
    for (const auto& picture : KitManifest().Pictures) {
      if (picture.List == kToolList) kit.Pictures.push_back(picture);
    }
    // Guards kit.Lists[0] below. A failure here returns from this helper only; SetUp runs on, and
    // gtest then skips the test body.
    ASSERT_EQ(kit.Lists.size(), 1u);
    const std::vector<std::string> names = KitPictureFileNames(kit);
    WriteFileReplacing(KitPath(game_, kToolList), KitListText(kit, kit.Lists[0], names));
    const std::filesystem::path package = game_ / kKitPackageName;
    // The package is built from the same filtered kit as the list text, and it has to be on disk
    // before the virtual file system is given its path.
    WriteFileReplacing(package, BuildPackage(KitPackageEntries(kit)).Bytes);
    InitializeVFS({package});
  }

  // Kind 0 is the server list, 1 the hall and 2 a game table. References to the previous bar and
  // its parts are dead after this call.
  VSystemTool& make(uint8_t kind, const std::string& user = "bob") {
    // Without this the assignment below would build the new base while the old one still lived.
    // The old bar must be gone first, because its destruction saves the fade state the new one
    // starts from.
    base.reset();
    base = std::make_unique<VGameBase>(GraphicFactory(), nullptr, 1);
    base->LoadXml(kToolList);
    bar = base->GetEngine().AddSprite(std::make_unique<VSystemTool>(*base, nullptr, user, kind));
    return *bar;
  }
  // Removes the bar but keeps the engine, so a test can go on sending it mouse events and ticks
  // afterwards.
  void freeBar() {
    base->GetEngine().GetSprites().DeleteSprite(bar);
    bar = nullptr;
  }

  VSpriteEngine& engine() { return base->GetEngine(); }
  void moveTo(int x, int y) { engine().MouseMove(0, x, y); }
  // The move comes first, as with a real mouse, so the engine knows what is under the pointer
  // before the press.
  void click(int x, int y) {
    engine().MouseMove(0, x, y);
    engine().MouseDown(TMouseButton::mbLeft, 0, x, y);
    engine().MouseUp(TMouseButton::mbLeft, 0, x, y);
  }
  // The middle of a sprite on the screen.
  void clickOn(AbstractSprite* s) {
    const TRect r = s->GetAbsoluteRect();
    click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Cuts the time into ticks of step ms, the last one shorter so that the sum is exact: tick(399)
  // gives seven ticks of 50 and one of 49.
  void tick(int ms, int step = 50) {
    for (int done = 0; done < ms; done += step) engine().Tick(static_cast<uint32_t>(std::min(step, ms - done)));
  }
  // The default of -1 tells a cookie that was never written from a stored 0. The user must be the
  // one given to make().
  int32_t screenIsSetted(const std::string& user = "bob") {
    return ReadCookieInt(user, "KRT", "_ScreenIsSetted", -1);
  }
  SoundLog& sounds() { return backend_.Log(); }

  FakeMainForm form;
  std::unique_ptr<VGameBase> base;
  VSystemTool* bar = nullptr;

 private:
  TTempFolder dir_;
  std::filesystem::path game_;
  std::filesystem::path savedFolder_;
  // Built with the fixture, before SetUp, so the music a bar starts on creation is already
  // recorded.
  RecordingSoundBackendScope backend_;
};

// Reads the first paragraph only and turns its GBK text into UTF-8, so it can be compared with the
// literals in this source.
std::string hintText(VHintSprite* hint) {
  const auto& paragraphs = hint->GetMemo()->GetDocument().Paragraphs;
  return paragraphs.empty() ? std::string() : GbkToUtf8(paragraphs[0]->Text);
}

TEST_F(SystemToolTest, LayoutFollowsTheSceneKind) {
  struct Case {
    uint8_t kind;
    bool info, desk;
    // The number label moves right, from 85 to 106, only in the kind that shows the info
    // background without the desk label.
    int numberX;
  } cases[] = {{0, false, false, 85}, {1, true, false, 106}, {2, true, true, 85}};
  for (const Case& c : cases) {
    VSystemTool& b = make(c.kind);
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(b.GetWidth(), b.GetBackground()->GetWidth());
    EXPECT_EQ(b.GetHeight(), b.GetBackground()->GetHeight() - 9);
    EXPECT_EQ(b.GetVersionLabel()->GetCaption(), "1.26");
    EXPECT_EQ(b.GetInfoBackground()->GetVisible(), c.info);
    EXPECT_EQ(b.GetDeskLabel()->GetVisible(), c.desk);
    EXPECT_EQ(b.GetNumberLabel()->GetX(), c.numberX);
    EXPECT_EQ(b.GetSizeHighlight() != nullptr, c.kind == 0) << "the highlight is the server list's";
    for (VButtonHintSprite* button : {b.GetReturnButton(), b.GetHelpButton(), b.GetSoundButton(),
                                      b.GetMinimizeButton(), b.GetExitButton()}) {
      EXPECT_GT(button->GetWidth(), 0);
      EXPECT_EQ(button->GetFrameStep(), 8);
    }
    EXPECT_EQ(b.GetSizeButton()->GetFirstFrame(), 7);
    EXPECT_EQ(b.GetExitButton()->GetFirstFrame(), 6);
  }
  VSystemTool& table = make(2);
  table.SetCaption("A");
  // Does not fit in 32 bits, so a narrower number anywhere on the way to the label would show up
  // here.
  table.SetNumber(9000000000LL);
  // Only the digits are passed in; the bar adds the word for table itself, in GBK.
  table.SetDeskNumber("12");
  EXPECT_EQ(table.GetNumberLabel()->GetCaption(), "9000000000");
  EXPECT_EQ(GbkToUtf8(table.GetDeskLabel()->GetCaption()), "12桌");
}

// The type set and the current type decide which button is visible, and the kind decides only
// whether it is enabled. Set 61 gives the size button for every type tried; set 51 gives restore
// at type 0, full screen at type 1 and nothing at type 3.
TEST_F(SystemToolTest, WindowModeButtonsByKindTypeSetAndCurrentType) {
  struct Row {
    uint8_t set, type;
    bool full, restore, size;
  } rows[] = {
      {61, 0, false, false, true}, {61, 1, false, false, true}, {61, 3, false, false, true},
      {51, 0, false, true, false}, {51, 1, true, false, false}, {51, 3, false, false, false},
  };
  for (uint8_t kind : {0, 1, 2}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " set " << int(r.set) << " type " << int(r.type));
      // Set before make(), since the checks look at the buttons right after the bar is built.
      form.TypeSet = r.set;
      form.Type = r.type;
      form.Changes.clear();
      VSystemTool& b = make(kind);
      EXPECT_EQ(b.GetFullScreenButton()->GetVisible(), r.full);
      EXPECT_EQ(b.GetRestoreButton()->GetVisible(), r.restore);
      EXPECT_EQ(b.GetSizeButton()->GetVisible(), r.size);
      // Enabling does not depend on visibility: in the server list the hidden buttons are enabled
      // as well.
      for (VButtonHintSprite* w : {b.GetFullScreenButton(), b.GetRestoreButton(), b.GetSizeButton()}) {
        EXPECT_EQ(w->GetEnabled(), kind == 0);
      }
      // Over the window-mode place: the hint shows where no button takes the mouse.
      const bool buttonThere = kind == 0 && (r.full || r.restore || r.size);
      // A disabled button leaves the mouse to the hint area behind it, so kinds 1 and 2 show the
      // hint in every row. In kind 0 only set 51 with type 3 leaves the place empty.
      moveTo(940, 12);
      EXPECT_EQ(b.GetHint()->GetVisible(), !buttonThere);
      if (!buttonThere) {
        EXPECT_EQ(hintText(b.GetHint()), "只能在服务器大厅选择游戏窗口大小");
        EXPECT_GT(b.GetHint()->GetY(), b.GetHintArea()->GetHeight()) << "below the area";
      }
      // In kind 0 this click may well reach a button and change the form's record, which is why
      // Changes is cleared for each row.
      click(940, 12);
      if (kind != 0) {
        EXPECT_TRUE(form.Changes.empty()) << "outside the server list they refuse the click";
      }
      moveTo(500, 400);
      EXPECT_FALSE(b.GetHint()->GetVisible());
    }
  }
}

// Type 0 stands for full screen and type 1 for the restored window.
TEST_F(SystemToolTest, FullScreenRestoreAndMinimiseGoToTheMainForm) {
  form.TypeSet = 51;
  form.Type = 1;
  VSystemTool& b = make(0);
  clickOn(b.GetFullScreenButton());
  EXPECT_EQ(form.Changes, std::vector<uint8_t>{0});
  EXPECT_EQ(screenIsSetted(), 1);
  // The form's Type is still 1 here, so the 0 comes from the bar's own record, which also swaps
  // the two buttons.
  EXPECT_EQ(b.GetCurrentScreenType(), 0);
  EXPECT_FALSE(b.GetFullScreenButton()->GetVisible());
  // The next click is aimed at this button, so going on without it would test nothing.
  ASSERT_TRUE(b.GetRestoreButton()->GetVisible());
  clickOn(b.GetRestoreButton());
  EXPECT_EQ(form.Changes, (std::vector<uint8_t>{0, 1}));
  clickOn(b.GetMinimizeButton());
  EXPECT_EQ(form.Minimized, 1);
}

TEST_F(SystemToolTest, ReturnExitAndHelp) {
  VSystemTool& b = make(1);
  std::vector<std::string> fired;
  // The handlers are called with a null sender, not with the button; code that hooks them can't
  // use the argument.
  b.SetOnReturn([&](AbstractSprite* sender) { fired.push_back(sender == nullptr ? "return" : "?"); });
  b.SetOnExit([&](AbstractSprite* sender) { fired.push_back(sender == nullptr ? "exit" : "?"); });
  std::string opened;
  SetHelpPageOpener([&](const std::string& url, int32_t w, int32_t h) {
    opened = url + " " + std::to_string(w) + "x" + std::to_string(h);
  });
  clickOn(b.GetReturnButton());
  clickOn(b.GetExitButton());
  clickOn(b.GetHelpButton());
  EXPECT_EQ(fired, (std::vector<std::string>{"return", "exit"}));
  // The address is the GuideURL that SetUp wrote to LocalCfg.vol.
  EXPECT_EQ(opened, "http://127.0.0.1/guide.html 1024x768");

  b.SetReturnEnabled(false);
  clickOn(b.GetReturnButton());
  EXPECT_EQ(fired.size(), 2u);
}

// The handler deletes the bar while the exit button's own click is still being handled, so nothing
// after the callback may touch the bar or its buttons.
TEST_F(SystemToolTest, ExitMayFreeTheBar) {
  VSystemTool& b = make(2);
  b.SetOnExit([&](AbstractSprite*) { freeBar(); });
  const TRect r = b.GetExitButton()->GetAbsoluteRect();
  click(r.Left + 5, r.Top + 5);
  EXPECT_EQ(bar, nullptr);
  // A further move and tick would reach a freed sprite if the engine still remembered one as
  // hovered or pressed.
  moveTo(10, 10);
  engine().Tick(16);
}

// Kinds 0 and 1 play their music whether or not a game runs. Kind 2 plays the waiting music only
// while no game runs, and switching the sound off silences every kind.
TEST_F(SystemToolTest, SoundOffAndOnByKindAndGame) {
  struct Case {
    uint8_t kind;
    bool running, off;
    std::string music;  // "" none
  } cases[] = {
      {0, false, false, "hall1"}, {0, true, false, "hall1"}, {1, false, false, "hall2"},
      {1, true, false, "hall2"},  {2, false, false, "wait"},  {2, true, false, ""},
      {0, false, true, ""},       {1, false, true, ""},       {2, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " running " << c.running << " off " << c.off);
    // The flag is global and the last cases leave it on; a bar built then would start silent.
    SetVoiceIsClose(0);
    VSystemTool& b = make(c.kind);
    b.SetGameRunning(c.running);
    // Building the bar has already started music, so the log is emptied just before the call under
    // test.
    sounds().Stops.clear();
    sounds().Plays.clear();
    // Called even where the sound is already on: setting the same state again still stops
    // everything and starts the music afresh.
    b.SetSoundOff(c.off);
    ASSERT_EQ(sounds().Stops.size(), 3u) << "every manager stops";
    // Three different groups, not one manager stopped three times.
    EXPECT_EQ(std::set<int>(sounds().Stops.begin(), sounds().Stops.end()).size(), 3u);
    EXPECT_EQ(GetVoiceIsClose(), c.off);
    EXPECT_EQ(b.GetStopSign()->GetVisible(), c.off);
    EXPECT_EQ(hintText(b.GetSoundButton()->GetHint()), c.off ? "音效关" : "音效开");
    if (c.music.empty()) {
      EXPECT_TRUE(sounds().Plays.empty());
    } else {
      ASSERT_EQ(sounds().Plays.size(), 1u);
      EXPECT_NE(sounds().Plays[0].Name.find(c.music), std::string::npos) << sounds().Plays[0].Name;
      EXPECT_EQ(sounds().Plays[0].Repeat, SoundRepeat::Loop);
      // Relies on the order of the stops: the music manager is the second one stopped.
      EXPECT_EQ(sounds().Plays[0].Group, sounds().Stops[1]) << "on the music manager";
    }
  }
}

TEST_F(SystemToolTest, ABarStartsItsMusicAndTheSoundButtonToggles) {
  // SetUp does not reset this flag, so the test sets it itself rather than depend on what ran
  // before.
  SetVoiceIsClose(0);
  VSystemTool& b = make(0);
  ASSERT_EQ(sounds().Plays.size(), 1u);
  EXPECT_NE(sounds().Plays[0].Name.find("hall1"), std::string::npos);
  clickOn(b.GetSoundButton());
  EXPECT_TRUE(b.GetSoundOff());
  EXPECT_TRUE(GetVoiceIsClose());
  // A bar made while the sound is off stays silent and shows the stop sign.
  sounds().Plays.clear();
  // The new bar is told nothing; it takes the silence from the global flag that the click on the
  // old one set.
  VSystemTool& again = make(1);
  EXPECT_TRUE(again.GetSoundOff());
  EXPECT_TRUE(again.GetStopSign()->GetVisible());
  EXPECT_TRUE(sounds().Plays.empty());
}

// A first bar is held opaque for 8000 ms, then holds for 2000 ms more and fades from 1.0 to 0.4 in
// 800 ms once the mouse is away.
TEST_F(SystemToolTest, TheFirstBarStaysOpaqueThenFadesAndTheNextTakesTheStateAtOnce) {
  VSystemTool& first = make(1);
  // Whatever the mouse does during the first seconds, the bar stays opaque.
  for (int i = 0; i < 10; ++i) {
    moveTo(500, 10);
    tick(400);
    moveTo(500, 500);
    // Each round lasts 400 + 399 = 799 ms, so ten rounds make 7990, just short of the 8000 at
    // which fading is enabled.
    tick(399);
    EXPECT_FLOAT_EQ(first.GetAlpha(), 1.0f);
  }
  EXPECT_FALSE(first.GetFadeEnabled());
  tick(10);  // 8000 ms have passed
  EXPECT_TRUE(first.GetFadeEnabled());
  tick(2000);  // the hold
  EXPECT_FLOAT_EQ(first.GetAlpha(), 1.0f);
  // Half of 800 ms covers half of the way from 1.0 to 0.4, which gives 0.7.
  tick(400);  // half the fade-out
  EXPECT_NEAR(first.GetAlpha(), 0.7f, 0.02f);
  tick(400);
  EXPECT_NEAR(first.GetAlpha(), 0.4f, 1e-4f);
  tick(5000);
  EXPECT_NEAR(first.GetAlpha(), 0.4f, 1e-4f) << "never below the lower bound";
  EXPECT_EQ(first.GetFade()->GetState(), VLayerAlphaAnimation::StateFadeOut);

  freeBar();
  EXPECT_EQ(VSystemTool::SavedFadeState(), VLayerAlphaAnimation::StateFadeOut);
  VSystemTool& second = make(1);
  EXPECT_TRUE(second.GetFadeEnabled()) << "no opaque start for a later bar";
  // One short tick is enough: the bar takes the faded value at once instead of running through the
  // fade again.
  engine().Tick(16);
  EXPECT_NEAR(second.GetAlpha(), 0.4f, 1e-4f);
  // The mouse brings it back in 200 ms, and no higher than opaque.
  moveTo(500, 10);
  // Smaller ticks, because the fade-in takes only 200 ms; after 100 of them the alpha is 0.4 + 0.3
  // = 0.7.
  tick(100, 10);
  EXPECT_NEAR(second.GetAlpha(), 0.7f, 0.02f);
  tick(1000, 10);
  EXPECT_FLOAT_EQ(second.GetAlpha(), 1.0f);
}

TEST_F(SystemToolTest, DraggingFollowsThePointerOutsideFullScreen) {
  FakeDesktop d;
  form.Type = 3;
  VSystemTool& b = make(0);
  b.SetHostWindow(std::make_unique<FakeWindow>(d));
  d.PointerX = 600;
  d.PointerY = 60;
  // The engine gets the same point, 500 and 10, for the whole drag. The movement is read from the
  // host window's pointer alone.
  engine().MouseMove(0, 500, 10);
  engine().MouseDown(TMouseButton::mbLeft, 0, 500, 10);
  ASSERT_TRUE(b.GetDragging());
  struct Step {
    int dx, dy, left, top;
  } steps[] = {
      {10, -5, 110, 45},
      {-30, 20, 80, 65},
      {-500, -500, 0, 0},     // kept inside the usable bounds
      {400, 0, 256, 0},       // 1280 - 1024
      {-100, 400, 156, 232},  // 1000 - 768
  };
  // Each move counts from the previous pointer position, and what the bounds cut off is forgotten.
  // After the step of -500 the window stands at 0, so +400 takes it to the limit of 256; had the
  // 420 lost pixels been kept, it would still be at 0.
  for (const Step& s : steps) {
    d.PointerX += s.dx;
    d.PointerY += s.dy;
    engine().MouseMove(0, 500, 10);
    EXPECT_EQ(d.Left, s.left);
    EXPECT_EQ(d.Top, s.top);
  }
  // Minimised meanwhile: nothing moves, and the way is not made up later.
  d.Fixed = true;
  d.PointerX -= 50;
  engine().MouseMove(0, 500, 10);
  EXPECT_EQ(d.Left, 156);
  d.Fixed = false;
  // Only these 10 pixels count, 156 - 10 = 146; making up the earlier 50 would give 96.
  d.PointerX -= 10;
  engine().MouseMove(0, 500, 10);
  EXPECT_EQ(d.Left, 146);
  // Switched to full screen meanwhile: the window stays.
  b.SetCurrentScreenType(0);
  d.PointerX += 20;
  engine().MouseMove(0, 500, 10);
  EXPECT_EQ(d.Left, 146);
  b.SetCurrentScreenType(3);
  engine().MouseUp(TMouseButton::mbLeft, 0, 500, 10);
  EXPECT_FALSE(b.GetDragging());
  const int moves = d.Moves;
  d.PointerX += 20;
  engine().MouseMove(0, 500, 10);
  EXPECT_EQ(d.Moves, moves) << "the drag is over";
}

TEST_F(SystemToolTest, NoDragInFullScreenNorAfterTheBarIsGone) {
  FakeDesktop d;
  form.Type = 0;
  VSystemTool& full = make(0);
  full.SetHostWindow(std::make_unique<FakeWindow>(d));
  engine().MouseMove(0, 500, 10);
  engine().MouseDown(TMouseButton::mbLeft, 0, 500, 10);
  EXPECT_FALSE(full.GetDragging());
  d.PointerX += 40;
  engine().MouseMove(0, 500, 10);
  EXPECT_EQ(d.Moves, 0);
  // Ends the press, so the second half starts with no button held.
  engine().MouseUp(TMouseButton::mbLeft, 0, 500, 10);

  form.Type = 3;
  VSystemTool& windowed = make(1);
  windowed.SetHostWindow(std::make_unique<FakeWindow>(d));
  engine().MouseMove(0, 500, 10);
  engine().MouseDown(TMouseButton::mbLeft, 0, 500, 10);
  ASSERT_TRUE(windowed.GetDragging());
  // Frees the bar in the middle of its drag, and the host window with it. The move and the release
  // that follow must find no drag left to continue.
  freeBar();
  d.PointerX += 40;
  engine().MouseMove(0, 500, 10);
  engine().MouseUp(TMouseButton::mbLeft, 0, 500, 10);
  EXPECT_EQ(d.Moves, 0);
}

TEST_F(SystemToolTest, SizeHighlightShowsUntilAWindowSizeWasChosen) {
  // A user of its own, with no cookie written yet, so the highlight starts visible.
  VSystemTool& fresh = make(0, "ann");
  EXPECT_TRUE(fresh.IsSizeHighlightVisible());
  EXPECT_TRUE(fresh.GetHighlightMotive()->GetVisible());
  EXPECT_EQ(fresh.GetHighlightMotive()->GetState(), VMotiveFrame::StatePlaying);
  ASSERT_NE(fresh.GetHighlightPulse(), nullptr);
  EXPECT_FALSE(fresh.GetHighlightPulse()->IsFlareStopped());
  // In milliseconds, which makes 100 minutes; no tick has run yet, so all of it is left.
  EXPECT_EQ(fresh.GetHighlightPulse()->GetTimeLeft(), 6000000);
  fresh.HideSizeHighlight();
  EXPECT_FALSE(fresh.IsSizeHighlightVisible());
  EXPECT_FALSE(fresh.GetHighlightMotive()->GetVisible());
  fresh.ShowSizeHighlight(true);
  EXPECT_TRUE(fresh.GetHighlightMotive()->GetVisible());

  // Writes what choosing a window size would write. The bar looks at it when it is built, hence
  // the new one below.
  WriteCookieInt("ann", "KRT", "_ScreenIsSetted", 1);
  VSystemTool& chosen = make(0, "ann");
  EXPECT_FALSE(chosen.IsSizeHighlightVisible());
  EXPECT_FALSE(chosen.GetHighlightMotive()->GetVisible());
  VSystemTool& hall = make(1, "ann");
  EXPECT_FALSE(hall.IsSizeHighlightVisible());
  hall.ShowSizeHighlight(true);  // the hall has none
  EXPECT_FALSE(hall.IsSizeHighlightVisible());
}

TEST_F(SystemToolTest, ChooserRowsChoiceAndFreeArea) {
  form.TypeSet = 61;
  form.Type = 3;
  VSystemTool& b = make(0);
  VScreenSelectSprite* chooser = b.GetChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_FALSE(chooser->GetVisible());
  EXPECT_EQ(chooser->GetY(), 42);
  EXPECT_EQ(chooser->GetWidth(), 1024);
  // Starting at 42, the chooser reaches down to 42 + 726 = 768, the bottom of the window.
  EXPECT_EQ(chooser->GetHeight(), 726);
  for (int i = 0; i < VScreenSelectSprite::kEntries; ++i) {
    // The index is the screen type. Type 1 has no entry, so GetEntry returns null for it.
    EXPECT_EQ(chooser->GetEntry(i) != nullptr, i == 0 || i == 2 || i == 3) << i;
  }
  struct Row {
    // The rows are not in the order of the types: 0, 3 and 2 stand from top to bottom, at 5, 26
    // and 47.
    int index, row;
  } rows[] = {{0, 0}, {3, 1}, {2, 2}};
  for (const Row& r : rows) {
    EXPECT_EQ(chooser->GetEntry(r.index)->GetY(), r.row * 21 + 5) << r.index;
    EXPECT_EQ(chooser->GetEntry(r.index)->GetFirstFrame(), r.row);
    EXPECT_EQ(chooser->GetEntry(r.index)->GetFrameStep(), 3);
  }
  EXPECT_EQ(chooser->GetCurrent(), 3) << "the main form's type";
  EXPECT_TRUE(chooser->GetCheck(3)->GetVisible());
  EXPECT_FALSE(chooser->GetCheck(0)->GetVisible());

  // The window-size button opens and closes it; a choice closes it too.
  clickOn(b.GetSizeButton());
  ASSERT_TRUE(chooser->GetVisible());
  clickOn(b.GetSizeButton());
  EXPECT_FALSE(chooser->GetVisible());
  clickOn(b.GetSizeButton());
  clickOn(chooser->GetEntry(2));
  EXPECT_FALSE(chooser->GetVisible());
  EXPECT_EQ(chooser->GetCurrent(), 2);
  EXPECT_TRUE(chooser->GetCheck(2)->GetVisible());
  EXPECT_FALSE(chooser->GetCheck(3)->GetVisible());
  EXPECT_EQ(form.Changes, std::vector<uint8_t>{2});
  EXPECT_EQ(screenIsSetted(), 1);

  // The current type again: still written and still switched.
  std::filesystem::remove(CookieFilePath());
  clickOn(b.GetSizeButton());
  clickOn(chooser->GetEntry(2));
  EXPECT_EQ(form.Changes, (std::vector<uint8_t>{2, 2}));
  EXPECT_EQ(screenIsSetted(), 1);

  // Its free area closes it without a choice.
  clickOn(b.GetSizeButton());
  ASSERT_TRUE(chooser->GetVisible());
  // Well below the last row, which starts at 42 + 47 = 89 on the screen, but still inside the
  // chooser.
  click(100, 400);
  EXPECT_FALSE(chooser->GetVisible());
  EXPECT_EQ(form.Changes.size(), 2u);

  freeBar();
  engine().Tick(16);
  // The pointer may be dead by now, so it serves only as a value to look for in the engine's list.
  EXPECT_EQ(engine().GetSprites().IndexOf(chooser), -1) << "the chooser goes with its bar";
}

// The glow rises and falls between 0 and 255, one half period each way, while a separate count of
// the whole time runs down. A tick that passes a turning point is cut off there and its rest is
// lost to the pulse, but not to the total.
TEST(AlphaFlareAnimation, PulsesOverUnevenTicksThenStops) {
  VBitmapSprite base(nullptr), glow(nullptr);
  base.SetVisible(false);
  TAlphaFlareAnimation flare(&base, &glow, 500);
  flare.Start(1300);
  EXPECT_TRUE(base.GetVisible());
  EXPECT_EQ(glow.GetBitmapAlpha(), 0);
  struct Step {
    int ms;
    uint8_t alpha;
    bool rising, stopped;
  } steps[] = {
      {300, 153, true, false},   // 300 x 255 / 500
      {300, 255, false, false},  // capped at the half period, then down
      {100, 204, false, false},
      {450, 0, true, false},     // capped again, then up
      {0, 0, true, false},
      {200, 0, true, true},      // time up: clear, base hidden
      {300, 0, true, true},
  };
  // After the cap at 500, 100 ms down leaves 400 x 255 / 500 = 204. The first four steps use up
  // 1150 of the 1300 ms, so the step of 200 ends the pulse.
  for (const Step& s : steps) {
    flare.Step(nullptr, s.ms);
    SCOPED_TRACE(s.ms);
    EXPECT_EQ(glow.GetBitmapAlpha(), s.alpha);
    EXPECT_EQ(flare.IsRising(), s.rising);
    EXPECT_EQ(flare.IsFlareStopped(), s.stopped);
  }
  EXPECT_FALSE(base.GetVisible());
}

TEST(AlphaFlareAnimation, EdgeTimes) {
  VBitmapSprite sprite(nullptr);
  {
    TAlphaFlareAnimation flare(&sprite, &sprite, 0);  // counts as 1 ms
    // The glow is worked out by dividing by the half period, so it must not stay 0.
    EXPECT_EQ(flare.GetHalfPeriod(), 1);
    flare.Start(0);
    EXPECT_TRUE(flare.IsFlareStopped()) << "nothing to pulse";
    flare.Start(-5);
    EXPECT_TRUE(flare.IsFlareStopped());
    flare.Start(10);
    // With a half period of 1 ms, a single millisecond goes all the way up and turns the pulse
    // round.
    flare.Step(nullptr, 1);
    EXPECT_EQ(flare.GetGlowAlpha(), 255);
    EXPECT_FALSE(flare.IsRising());
  }
  {
    // A pulse longer than 32 bits of milliseconds counts down without wrapping.
    TAlphaFlareAnimation flare(&sprite, &sprite, 500);
    // Cut to 32 bits this would be 1705032704, and the first step of 2000000000 would already end
    // the pulse.
    flare.Start(6000000000LL);
    for (int i = 0; i < 2; ++i) flare.Step(nullptr, 2000000000);
    EXPECT_FALSE(flare.IsFlareStopped());
    EXPECT_EQ(flare.GetTimeLeft(), 2000000000LL);
    flare.Step(nullptr, 2000000000);
    EXPECT_TRUE(flare.IsFlareStopped());
  }
}

TEST(AlphaFlareAnimation, AGlowFreedFirstIsLeftAlone) {
  VBitmapSprite base(nullptr);
  auto glow = std::make_unique<VBitmapSprite>(nullptr);
  TAlphaFlareAnimation flare(&base, glow.get(), 100);
  flare.Start(250);
  // The flare has to notice that its glow is gone, yet still count the time down and hide the base
  // at the end: 50 + 300 is past 250.
  glow.reset();
  flare.Step(nullptr, 50);
  flare.Step(nullptr, 300);
  EXPECT_TRUE(flare.IsFlareStopped());
  EXPECT_FALSE(base.GetVisible());
}

}  // namespace
