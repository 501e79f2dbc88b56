/*
 * Drives modal message boxes through real SDL events. A test posts a step and then calls a Show
 * function, which stays in its modal loop until the box closes; the loop runs the step, and the
 * step checks the box, queues clicks, keys or text, or fires the timer. The step has to be posted
 * before the call, because nothing after the call runs while the box is up. The fixture supplies
 * pictures and a resource list from a temporary program folder, and the last test checks the
 * window shape on a bare surface.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/TempFolder.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/MessageBox.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

// A picture of w x h in one colour; with corner, a transparent square of that size in the
// top-left corner.
std::string picture(uint32_t w, uint32_t h, uint8_t red, uint32_t corner = 0) {
  TPngFixture png;
  png.Width = w;
  png.Height = h;
  png.ColorType = PNG_COLOR_TYPE_RGBA;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      png.Rows.insert(png.Rows.end(), {red, 0x40, 0x80});
      // Alpha is 0 only where both coordinates are below corner: 4 clears a 4 x 4 square, and the
      // default 0 clears nothing, since no unsigned value is below 0.
      png.Rows.push_back(x < corner && y < corner ? 0 : 255);
    }
  return WritePng(png);
}

// A timer the test fires itself.
class TestTimer : public TAbstractTimer {
 public:
  // Lets a step reach the timer that the box got from the factory, which the test never holds
  // itself.
  static inline TestTimer* last = nullptr;
  TestTimer() { last = this; }
  ~TestTimer() override {
    // Guards against an older timer dying after a newer one was made, which must not lose the
    // newer one.
    if (last == this) last = nullptr;
  }
  void StartTimer() override { running = true; }
  void StopTimer() override { running = false; }
  bool running = false;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder is shared by the whole process, so the old one is kept for TearDown to
    // put back.
    saved_ = ProgramFolder();
    SetProgramFolder(folder.Path());
    // The sizes matter to the layout test: 313 x 144 becomes the client size, and 400 x 30 cut
    // into 4 columns gives buttons of 100 x 30.
    folder.Write("MessageBG.png", picture(313, 144, 0x20, 4));
    folder.Write("EditBG.png", picture(250, 24, 0x10));
    for (const char* b : {"BtnOk", "BtnCancel", "BtnInvite"}) folder.Write(std::string(b) + ".png", picture(400, 30, 0x90));
    folder.Write("MessageBox.xml", R"(<MessageBox><surfacelist>
        <surface name="MessageBG" filename="MessageBG.png" transparent="1"/>
        <surface name="EditBG" filename="EditBG.png" transparent="0"/>
        <surface name="BtnOk" filename="BtnOk.png" transparent="0"/>
        <surface name="BtnCancel" filename="BtnCancel.png" transparent="0"/>
        <surface name="BtnInvite" filename="BtnInvite.png" transparent="0"/>
      </surfacelist><bitmapcliplist>
        <clip name="BtnOk" rows="1" cols="4" surface="BtnOk"/>
        <clip name="BtnCancel" rows="1" cols="4" surface="BtnCancel"/>
        <clip name="BtnInvite" rows="1" cols="4" surface="BtnInvite"/>
      </bitmapcliplist></MessageBox>)");
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    // A TestTimer fires only when a step calls DoTimer, so timed boxes are tested without waiting.
    TfrmMessageBox::SetTimerFactory([] { return std::make_unique<TestTimer>(); });
  }
  void TearDown() override {
    TfrmMessageBox::SetTimerFactory(nullptr);
    StopWindowSystem();
    SetProgramFolder(saved_);
  }

  // Looked up anew on each call, because the active box changes when boxes nest. Throws rather
  // than forming a reference from null when a step runs with no box up.
  static TfrmMessageBox& box() {
    TfrmMessageBox* b = TfrmMessageBox::Active();
    if (!b) throw std::runtime_error("no box is shown");
    return *b;
  }
  static uint32_t boxWindow() { return SDL_GetWindowID(box().GetWindow().Handle()); }
  static void push(SDL_Event e) { SDL_PushEvent(&e); }
  static void clickAt(uint32_t window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    push(e);
    // Only the type changes, so the release carries the same window, button and position as the
    // press.
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
  }
  static void click(AbstractSprite* sprite) {
    ASSERT_NE(sprite, nullptr);
    // The middle of the sprite is clicked: an absolute rectangle of {40, 106, 140, 136} gives (90,
    // 121).
    const TRect r = sprite->GetAbsoluteRect();
    clickAt(boxWindow(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  static void key(uint32_t window, SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.keysym.sym = k;
    push(e);
  }
  static void typeText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = boxWindow();
    // The event holds a fixed-size buffer; SDL_strlcpy cuts longer text to fit and still ends it
    // with a zero.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    push(e);
  }
  // Runs inside the next box's modal loop.
  static void whenShown(std::function<void()> step) { PostCallTo(0, std::move(step)); }

  TTempFolder folder;

 private:
  std::filesystem::path saved_;
};

TEST_F(MessageBoxTest, OkCancelAndEnterGiveTheirResults) {
  const struct {
    const char* name;
    std::function<void()> step;
    bool result;
  } cases[] = {
      {"OK", [] { click(box().GetBox().GetOkButton()); }, true},
      {"Cancel", [] { click(box().GetBox().GetCancelButton()); }, false},
      {"Enter", [] { key(boxWindow(), SDLK_RETURN); }, true},
  };
  for (const auto& c : cases) {
    whenShown(c.step);
    EXPECT_EQ(ShowOkCancelBox("Sure?"), c.result) << c.name;
    // Box and loop must both be gone before the next case, whose step would otherwise reach the
    // old box.
    EXPECT_EQ(TfrmMessageBox::Active(), nullptr);
    EXPECT_EQ(ModalLoopDepth(), 0);
  }
  // No result is compared here; that the call returns at all shows OK ended the loop.
  whenShown([] { click(box().GetBox().GetOkButton()); });
  ShowMessageBoxDefault("Notice", 1, 2, 3);
}

TEST_F(MessageBoxTest, TheBoxTakesItsBackgroundsSizeAndLayout) {
  whenShown([] {
    VMessageBox& b = box().GetBox();
    EXPECT_EQ(box().GetWindow().ClientWidth(), 313);
    EXPECT_EQ(box().GetWindow().ClientHeight(), 144);
    EXPECT_EQ(b.GetOkButton()->GetBoundsRect(), (TRect{40, 106, 140, 136}));
    EXPECT_EQ(b.GetCancelButton()->GetBoundsRect(), (TRect{170, 106, 270, 136}));
    EXPECT_EQ(b.GetMemo()->GetBoundsRect(), (TRect{20, 30, 256, 100}));
    // With true as the second argument of ShowConfirmBox, OK is expected to wear the BtnInvite
    // clip instead of BtnOk.
    EXPECT_EQ(b.GetOkButton()->GetClip(), b.GetGameBase().GetClips().GetClip("BtnInvite"));
    click(b.GetCancelButton());
  });
  EXPECT_FALSE(ShowConfirmBox("Join?", true));
  whenShown([] {
    // A lone button is centred: (313 - 100) / 2 = 106 in whole pixels.
    EXPECT_EQ(box().GetBox().GetOkButton()->GetBoundsRect(), (TRect{106, 106, 206, 136}));
    EXPECT_EQ(box().GetBox().GetCancelButton(), nullptr);
    key(boxWindow(), SDLK_RETURN);
  });
  ShowMessageBoxDefault("one button");
}

TEST_F(MessageBoxTest, TimedBoxesCloseWithTheirAnswer) {
  const struct {
    const char* name;
    std::function<bool()> show;
    uint32_t interval;
    bool result;
  } cases[] = {
      {"info", [] { ShowInfoBox("bye", 3000); return true; }, 3000, true},
      {"timed ok, answer yes", [] { return ShowTimedOkBox("t", 500, true); }, 500, true},
      {"timed ok, answer no", [] { return ShowTimedOkBox("t", 500, false); }, 500, false},
      {"confirm, answer no", [] { return ShowConfirmBoxEx("c", 1000, false); }, 1000, false},
      {"confirm, answer yes", [] { return ShowConfirmBoxEx("c", 1000, true); }, 1000, true},
  };
  for (const auto& c : cases) {
    uint32_t interval = 0;
    // Capturing by reference holds because the step runs inside c.show(), while interval and c are
    // still alive.
    whenShown([&] {
      ASSERT_NE(TestTimer::last, nullptr);
      EXPECT_TRUE(TestTimer::last->running);
      interval = TestTimer::last->GetInterval();
      // Stands for the interval running out; the box must then close with the answer passed to the
      // call.
      TestTimer::last->DoTimer();
    });
    EXPECT_EQ(c.show(), c.result) << c.name;
    EXPECT_EQ(interval, c.interval) << c.name;
  }
  // Pressing OK before the time closes at once.
  whenShown([] { click(box().GetBox().GetOkButton()); });
  ShowInfoBox("early", 3000);
  // Cancel has to give false although running out of time would have answered true.
  whenShown([] { click(box().GetBox().GetCancelButton()); });
  EXPECT_FALSE(ShowConfirmBoxEx("early", 3000, true));
}

TEST_F(MessageBoxTest, TheWindowTimerTicksInsideTheModalLoop) {
  TfrmMessageBox::SetTimerFactory(nullptr);  // the real window timer, at its shortest
  // No step is posted, so only the timer can end this loop; a timer that did not tick inside it
  // would leave the test hanging.
  EXPECT_FALSE(ShowConfirmBoxEx("soon", 1, false));
}

TEST_F(MessageBoxTest, AnAutoCloseOfZeroNeverFires) {
  whenShown([] {
    EXPECT_FALSE(box().IsAutoCloseRunning());
    click(box().GetBox().GetOkButton());
  });
  ShowInfoBox("stays", 0);
  // Cancel again goes against the answer true, so the false below can only come from the click.
  whenShown([] {
    EXPECT_FALSE(box().IsAutoCloseRunning());
    click(box().GetBox().GetCancelButton());
  });
  EXPECT_FALSE(ShowConfirmBoxEx("stays", 0, true));
}

TEST_F(MessageBoxTest, TheInputBox) {
  std::string text = "ab";
  whenShown([] {
    VMessageBox& b = box().GetBox();
    // An empty prompt is replaced by this default caption; the next box shows that a given prompt
    // is kept.
    EXPECT_EQ(b.GetPrompt()->GetCaption(), Gbk("请输入值："));
    EXPECT_EQ(b.GetEdit()->GetText(), "ab");
    EXPECT_EQ(b.GetEdit()->GetBoundsRect(), (TRect{33, 65, 33 + 248, 65 + 22}));
    typeText("c中");
    // The Enter key is queued by a further posted call, after the text event, so the typed text
    // reaches the edit before the box closes.
    PostCallTo(0, [] { key(boxWindow(), SDLK_RETURN); });
  });
  // The string goes both ways: "ab" fills the edit, the typed characters are added at its end, and
  // OK writes the whole back.
  EXPECT_TRUE(ShowInputBox("", text));
  EXPECT_EQ(text, "abc" + Gbk("中"));

  whenShown([] {
    EXPECT_EQ(box().GetBox().GetPrompt()->GetCaption(), "Name?");
    typeText("zz");
    PostCallTo(0, [] { click(box().GetBox().GetCancelButton()); });
  });
  // Cancel drops the typed "zz" and leaves the caller's string as it was.
  EXPECT_FALSE(ShowInputBox("Name?", text));
  EXPECT_EQ(text, "abc" + Gbk("中"));

  // OK by its button hands the text over too.
  whenShown([] {
    typeText("!");
    PostCallTo(0, [] { click(box().GetBox().GetOkButton()); });
  });
  EXPECT_TRUE(ShowInputBox("Name?", text));
  EXPECT_EQ(text, "abc" + Gbk("中") + "!");
}

TEST_F(MessageBoxTest, TheTextIsWhiteUnlessItsOwnMarkupSaysOtherwise) {
  whenShown([] {
    VMemoSprite& memo = *box().GetBox().GetMemo();
    auto surface = MakeSurface(8, 8, 0);
    // Measuring builds the lines and their runs, so they can be read without waiting for a paint;
    // the small surface is only there to measure on.
    memo.MeasureLines(*surface);
    ASSERT_GE(memo.GetDocument().GetLineCount(), 1);
    const auto& runs = memo.GetDocument().LineAt(0)->Sections;
    // One run before the tag and one after it; the count is asserted because both are indexed
    // next.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->Attribute->GetFont().GetColor(), ColorToARGBColor32(0xFFFFFF));
    EXPECT_EQ(runs[1]->Attribute->GetFont().GetColor(), ColorToARGBColor32(0x0000FF));
    key(boxWindow(), SDLK_RETURN);
  });
  ShowMessageBoxDefault("white {\\\\style=\\c$0000FF}red");
}

TEST_F(MessageBoxTest, InputToTheWindowsBelowIsBlockedWhilePostedMessagesRun) {
  std::string error;
  auto below = PlatformWindow::Create("below", 0, 0, 50, 50, false, error);
  ASSERT_NE(below, nullptr) << error;
  int belowKeys = 0, posted = 0;
  // Counts key presses and mouse presses together. Releases and moves are left out, so one key
  // press adds exactly 1.
  struct Counter : IWindowEvents {
    int& keys;
    explicit Counter(int& k) : keys(k) {}
    void WindowMouseDown(TInputButton, uint16_t, int32_t, int32_t) override { ++keys; }
    void WindowMouseUp(TInputButton, uint16_t, int32_t, int32_t) override {}
    void WindowMouseMove(uint16_t, int32_t, int32_t) override {}
    void WindowMouseEnter() override {}
    void WindowMouseLeave() override {}
    void WindowKeyDown(uint16_t, uint16_t) override { ++keys; }
    void WindowKeyUp(uint16_t, uint16_t) override {}
    void WindowChar(uint16_t) override {}
    void WindowPaint() override {}
    void WindowResized(int32_t, int32_t) override {}
  } counter(belowKeys);
  below->SetEvents(&counter);
  const uint32_t belowId = SDL_GetWindowID(below->Handle());
  whenShown([&] {
    key(belowId, SDLK_a);
    clickAt(belowId, 5, 5);
    // Posted after the blocked input was queued, so the Enter that closes the box comes behind it.
    // It also shows that posted calls still run while the box is up.
    PostCallTo(0, [&] {
      ++posted;
      key(boxWindow(), SDLK_RETURN);
    });
  });
  EXPECT_TRUE(ShowOkCancelBox("modal"));
  EXPECT_EQ(belowKeys, 0);
  EXPECT_EQ(posted, 1);
  // The same key must arrive once the box is gone, which proves that the 0 above came from
  // blocking and not from a wrong window ID.
  key(belowId, SDLK_a);
  ProcessWindowEvents();
  EXPECT_EQ(belowKeys, 1);
}

TEST_F(MessageBoxTest, BoxesNestAndTheOuterOneKeepsItsInput) {
  int innerDepth = 0;
  bool inner = false;
  whenShown([&] {
    TfrmMessageBox* outer = TfrmMessageBox::Active();
    // Posted from inside the outer box's step, so it waits until the inner box's loop picks it up.
    whenShown([&] {
      innerDepth = ModalLoopDepth();
      EXPECT_NE(TfrmMessageBox::Active(), outer);
      key(boxWindow(), SDLK_RETURN);
    });
    // Runs a second loop on top of the outer one, hence the depth of 2; the outer step goes on
    // only after the inner box has closed.
    inner = ShowOkCancelBox("inner");
    EXPECT_EQ(TfrmMessageBox::Active(), outer);
    // The two boxes are closed with opposite answers, so results handed to the wrong call would
    // show.
    click(box().GetBox().GetCancelButton());
  });
  EXPECT_FALSE(ShowOkCancelBox("outer"));
  EXPECT_TRUE(inner);
  EXPECT_EQ(innerDepth, 2);
}

TEST_F(MessageBoxTest, DraggingTheBackgroundMovesTheWindow) {
  whenShown([] {
    PlatformWindow& w = box().GetWindow();
    w.SetPosition(100, 100);
    int32_t x0 = 0, y0 = 0;
    // The start is read back rather than taken as 100, because the window system may place the
    // window elsewhere.
    w.GetPosition(x0, y0);
    box().FormMouseDown(true, 10, 10);
    box().FormMouseMove(30, 15);  // the cursor 20 right and 5 down of where it was pressed
    int32_t x1 = 0, y1 = 0;
    w.GetPosition(x1, y1);
    EXPECT_EQ(x1 - x0, 20);
    EXPECT_EQ(y1 - y0, 5);
    box().FormMouseMove(10, 10);  // the cursor at the same place of the moved window: no more
    w.GetPosition(x1, y1);
    EXPECT_EQ(x1 - x0, 20);
    EXPECT_EQ(y1 - y0, 5);
    box().FormMouseUp();
    // After the release, a cursor 40 away from the pressed point must no longer move the window.
    box().FormMouseMove(50, 50);
    w.GetPosition(x1, y1);
    EXPECT_EQ(x1 - x0, 20);
    key(boxWindow(), SDLK_RETURN);
  });
  ShowMessageBoxDefault("drag me");
}

TEST_F(MessageBoxTest, WithoutItsResourceListTheBoxStillAnswers) {
  // Only the list goes; the pictures stay in the folder. The box must still come up 313 wide and
  // answer Enter.
  std::filesystem::remove(folder.Path() / "MessageBox.xml");
  whenShown([] {
    EXPECT_EQ(box().GetWindow().ClientWidth(), 313);
    key(boxWindow(), SDLK_RETURN);
  });
  EXPECT_TRUE(ShowOkCancelBox("plain"));
}

TEST(MessageBoxShape, OpaqueRunsOfEachRowMakeTheRegion) {
  auto s = MakeSurface(6, 3, 0xFF000000u, true);
  for (int x = 0; x < 6; ++x) SetPixel(*s, x, 0, 0x00000000u);  // row 0 fully clear
  SetPixel(*s, 2, 1, 0x7F000000u);                               // just below the cut-off
  SetPixel(*s, 5, 2, 0x80000000u);                               // at it
  // An alpha of 0x80 counts as opaque and 0x7F does not, so row 1 splits into two runs, columns 0
  // to 1 and 3 to 5.
  const TRegion region = AlphaShapeRegion(*s);
  EXPECT_FALSE(region.Contains(0, 0));
  EXPECT_TRUE(region.Contains(1, 1));
  EXPECT_FALSE(region.Contains(2, 1));
  EXPECT_TRUE(region.Contains(3, 1));
  EXPECT_TRUE(region.Contains(5, 2));
  // Right and bottom are exclusive: column 5 gives 6 and row 2 gives 3. The top is 1 because row 0
  // is clear.
  EXPECT_EQ(region.Bounds(), (TRegionRect{0, 1, 6, 3}));
}

}  // namespace
