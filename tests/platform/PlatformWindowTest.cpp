/*
 * Drives real SDL windows with synthetic events and checks what reaches the client's event
 * interface, what is drawn, and how modal loops filter input. The fixture starts the window
 * system, attaches a recorder to a small window and clears its log; a test then pushes events,
 * pumps with ProcessWindowEvents and compares the log lines. Key and text conversion is tested
 * without a window, and the timer test runs apart from the fixture.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/PeriodicTimer.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"

namespace {

TEST(WindowInput, VirtualKeysOfTheKeysTheClientNames) {
  // Letters and digits expect their upper-case ASCII codes, so SDLK_a (97) becomes 65. Both Enter
  // keys give 13, while the keypad digits have numbers of their own, 96 to 105. A key without a
  // number gives 0.
  struct Case {
    int32_t sdl;
    uint16_t vk;
  } cases[] = {
      {SDLK_a, 'A'},     {SDLK_r, 'R'},      {SDLK_z, 'Z'},       {SDLK_0, '0'},     {SDLK_9, '9'},
      {SDLK_F1, 112},    {SDLK_F12, 123},    {SDLK_LEFT, 37},     {SDLK_UP, 38},     {SDLK_RIGHT, 39},
      {SDLK_DOWN, 40},   {SDLK_TAB, 9},      {SDLK_RETURN, 13},   {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8},
      {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},   {SDLK_DELETE, 46},   {SDLK_HOME, 36},   {SDLK_KP_0, 96},
      {SDLK_KP_9, 105},  {SDLK_LCTRL, 17},   {SDLK_RSHIFT, 16},   {SDLK_F13, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOfSdlKey(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

TEST(WindowInput, TheCharacterAfterTheKeysTextInputNeverCarries) {
  // Return, Backspace, Tab and Escape yield their own code as a character; Shift leaves Tab's as
  // it is, but Ctrl with Return or Alt with Tab gives 0. 'A' gives 0 because its character comes
  // through text input and would otherwise arrive twice.
  struct Case {
    uint16_t vk, shift, ch;
  } cases[] = {
      {13, 0, 13}, {8, 0, 8}, {9, 0, 9}, {27, 0, 27}, {9, kInputShift, 9},
      {13, kInputCtrl, 0}, {9, kInputAlt, 0}, {'A', 0, 0}, {37, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CharAfterKeyDown(c.vk, c.shift), c.ch) << c.vk << "/" << c.shift;
}

TEST(WindowInput, TextInputBecomesGbkCharacterCodes) {
  EXPECT_EQ(GbkCharCodes("a1"), (std::vector<uint16_t>{'a', '1'}));
  const std::string zhong = Gbk("中");  // D6 D0
  ASSERT_EQ(zhong.size(), 2u);
  // A two-byte character becomes one code with its first byte high: D6 and D0 give 0xD6D0. ASCII
  // keeps its single byte.
  EXPECT_EQ(GbkCharCodes("中x"), (std::vector<uint16_t>{0xD6D0, 'x'}));
  EXPECT_EQ(GbkCharCodes(""), std::vector<uint16_t>{});
}

// Turns each callback into one text line of name, button or key, shift state, x and y, with 0 for
// what the event lacks. A resize puts width and height in the x and y places, so a whole sequence
// can be compared as a list of strings.
class RecordingEvents : public IWindowEvents {
 public:
  void WindowMouseDown(TInputButton b, uint16_t s, int32_t x, int32_t y) override { log("down", b, s, x, y); }
  void WindowMouseUp(TInputButton b, uint16_t s, int32_t x, int32_t y) override { log("up", b, s, x, y); }
  void WindowMouseMove(uint16_t s, int32_t x, int32_t y) override { log("move", 0, s, x, y); }
  void WindowMouseEnter() override { log("enter", 0, 0, 0, 0); }
  void WindowMouseLeave() override { log("leave", 0, 0, 0, 0); }
  void WindowKeyDown(uint16_t k, uint16_t s) override { log("keydown", k, s, 0, 0); }
  void WindowKeyUp(uint16_t k, uint16_t s) override { log("keyup", k, s, 0, 0); }
  void WindowChar(uint16_t c) override { log("char", c, 0, 0, 0); }
  void WindowPaint() override { log("paint", 0, 0, 0, 0); }
  void WindowResized(int32_t w, int32_t h) override { log("resize", 0, 0, w, h); }

  std::vector<std::string> Log;

 private:
  void log(const char* what, int a, int s, int x, int y) {
    Log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(s) + " " +
                  std::to_string(x) + " " + std::to_string(y));
  }
};

class WindowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    window = PlatformWindow::Create("test", 0, 0, 40, 30, false, error);
    ASSERT_NE(window, nullptr) << error;
    window->SetEvents(&events);
    // Opening a window can queue events of its own. They are handled and then forgotten here, so a
    // test's log starts empty.
    ProcessWindowEvents();
    events.Log.clear();
  }
  void TearDown() override {
    // The window must be destroyed while the window system is still running.
    window.reset();
    StopWindowSystem();
  }
  // A failed ASSERT here leaves push but not the calling test, which goes on with the event
  // missing.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  RecordingEvents events;
  std::unique_ptr<PlatformWindow> window;
};

TEST_F(WindowSystemTest, UsableBoundsOfTheWindowsDisplayAndTheGlobalPointer) {
  TRegionRect bounds;
  ASSERT_TRUE(window->GetUsableBounds(bounds));
  EXPECT_LT(bounds.X1, bounds.X2);
  EXPECT_LT(bounds.Y1, bounds.Y2);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(GetDesktopSize(w, h));
  // The rectangle is half-open, so X2 - X1 is the width without adding 1.
  EXPECT_EQ(bounds.X2 - bounds.X1, w) << "the windows open on the first display";
  EXPECT_EQ(bounds.Y2 - bounds.Y1, h);
  int32_t x = -1, y = -1;
  EXPECT_TRUE(GetGlobalPointer(x, y));
  EXPECT_FALSE(window->IsFullScreen());
}

TEST_F(WindowSystemTest, SdlEventsReachTheWindowAsClientEvents) {
  const uint32_t id = SDL_GetWindowID(window->Handle());
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.clicks = 1;
  e.button.x = 5;
  e.button.y = 6;
  push(e);
  // The release reuses the press's button and position. The log shows shift state 16 for the press
  // and 0 for the release.
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  // SDL_Event is a union, so it is cleared before another member is filled; bytes of the mouse
  // event would otherwise show up as key fields.
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = id;
  // Return produces two log lines, the key and its character 13, because no text input event
  // brings that character.
  e.key.keysym.sym = SDLK_RETURN;
  push(e);
  e.key.keysym.sym = SDLK_F13;  // no number: nothing
  push(e);
  e = {};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = id;
  SDL_strlcpy(e.text.text, "中", sizeof e.text.text);
  push(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id + 100;  // another window's event is not ours
  push(e);
  ProcessWindowEvents();
  // The text input is logged as one code: 0xD6D0 is 214 * 256 + 208 = 54992. F13 and the motion
  // event for the other window leave no line.
  EXPECT_EQ(events.Log, (std::vector<std::string>{"down 1 16 5 6", "up 1 0 5 6", "keydown 13 0 0 0",
                                                   "char 13 0 0 0", "char 54992 0 0 0"}));
}

TEST_F(WindowSystemTest, InvalidatingAsksForOnePaintOfTheUnitedRegion) {
  window->Invalidate(TRegionRect{0, 0, 4, 4});
  window->Invalidate(TRegionRect{10, 10, 99, 99});  // clipped to the client area
  EXPECT_TRUE(IsWindowEventWaiting());
  // The client area is 40 by 30, so {10, 10, 99, 99} is cut to {10, 10, 40, 30}. The two
  // rectangles stay separate in the region and still cause one paint.
  EXPECT_EQ(window->InvalidRegion().Rects(), (std::vector<TRegionRect>{{0, 0, 4, 4}, {10, 10, 40, 30}}));
  ProcessWindowEvents();
  EXPECT_EQ(events.Log, std::vector<std::string>{"paint 0 0 0 0"});
  // WindowPaint does nothing in the recorder, so the region is emptied by the event processing and
  // not by the handler.
  EXPECT_TRUE(window->InvalidRegion().IsEmpty());
  EXPECT_FALSE(IsWindowEventWaiting());
}

TEST_F(WindowSystemTest, PostedMessagesRunInTheLoopButAreNotWindowEvents) {
  bool ran = false;
  ASSERT_TRUE(PostCallTo(0, [&] { ran = true; }));
  EXPECT_FALSE(IsWindowEventWaiting()) << "the wake-up is not an event of its own";
  EXPECT_TRUE(IsMessageWaiting());
  WaitAndProcessWindowEvents(1000);
  EXPECT_TRUE(ran);
}

TEST_F(WindowSystemTest, PixelsArePresentedAtTheControlsPlace) {
  std::vector<uint32_t> pixels(4 * 4, 0xFF102030);
  // The 16 is the length of a source row in bytes, 4 pixels of 4 bytes. The image goes to (30,
  // 25), so it covers x 30 to 33 and y 25 to 28.
  ASSERT_TRUE(window->Present(pixels.data(), 16, 4, 4, 30, 25, {{0, 0, 4, 4}})) << SDL_GetError();
  SDL_Surface* s = SDL_GetWindowSurface(window->Handle());
  auto at = [&](int x, int y) {
    uint8_t r = 0, g = 0, b = 0;
    // The pitch counts bytes and may exceed width * 4, so the offset is added to a byte pointer
    // before the cast. Reading a uint32_t needs 4-byte pixels, which is asserted before the first
    // call.
    SDL_GetRGB(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4),
               s->format, &r, &g, &b);
    return (r << 16) | (g << 8) | b;
  };
  ASSERT_EQ(s->format->BytesPerPixel, 4);
  EXPECT_EQ(at(30, 25), 0x102030);
  EXPECT_EQ(at(33, 28), 0x102030);
  EXPECT_NE(at(29, 25), 0x102030);
  // Partly left of and above the window: the rest still lands at its place.
  ASSERT_TRUE(window->Present(pixels.data(), 16, 4, 4, -2, -2, {{0, 0, 4, 4}}));
  // With the image at (-2, -2), its last pixel (3, 3) lands at (1, 1), and (2, 2) is already
  // outside it.
  EXPECT_EQ(at(1, 1), 0x102030);
  EXPECT_NE(at(2, 2), 0x102030);
}

TEST_F(WindowSystemTest, AModalLoopTakesInputOnlyForItsWindowAndNests) {
  std::string error;
  auto box = PlatformWindow::Create("box", 0, 0, 20, 20, false, error);
  ASSERT_NE(box, nullptr) << error;
  RecordingEvents boxEvents;
  box->SetEvents(&boxEvents);
  ProcessWindowEvents();
  boxEvents.Log.clear();
  const auto key = [&](PlatformWindow& w, SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(w.Handle());
    e.key.keysym.sym = k;
    push(e);
  };
  EXPECT_EQ(ModalLoopDepth(), 0);
  std::vector<std::string> order;
  // No modal loop is running, so the call is made immediately and stands first in the order.
  RunOutsideModalLoops([&] { order.push_back("outside at once"); });
  int step = 0, innerDepth = 0;
  // The callback runs on each pass, and returning true ends the loop. Step 0 queues work, step 1
  // sees it handled and nests a second loop, and the pass after that ends the outer one.
  RunModalLoop(*box, [&] {
    switch (step++) {
      case 0:
        key(*window, SDLK_a);  // under the box: dropped
        key(*box, SDLK_b);
        window->Invalidate(TRegionRect{0, 0, 4, 4});  // paints go on
        PostCallTo(0, [&] { order.push_back("posted"); });
        // Held back while any modal loop runs, unlike the posted call above, which is handled
        // inside the loop.
        RunOutsideModalLoops([&] { order.push_back("after the boxes"); });
        return false;
      case 1:
        RunModalLoop(*window, [&] {
          // The outer loop counts as 1 and this one as 2.
          innerDepth = ModalLoopDepth();
          return true;
        });
        return false;
      default: return true;
    }
  });
  EXPECT_EQ(innerDepth, 2);
  EXPECT_EQ(ModalLoopDepth(), 0);
  EXPECT_EQ(events.Log, std::vector<std::string>{"paint 0 0 0 0"});
  EXPECT_EQ(boxEvents.Log, (std::vector<std::string>{"keydown 66 0 0 0"}));
  // The depth is back to 0, yet the held call has not run: it waits for the next
  // ProcessWindowEvents.
  EXPECT_EQ(order, (std::vector<std::string>{"outside at once", "posted"}));
  ProcessWindowEvents();
  EXPECT_EQ(order.back(), "after the boxes");
  key(*window, SDLK_c);  // the box is gone: input reaches the window again
  ProcessWindowEvents();
  EXPECT_EQ(events.Log.back(), "keydown 67 0 0 0");
}

TEST(PeriodicTimer, CallsBackUntilStoppedAndNeverAfter) {
  std::atomic<int> calls{0};
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(1, [&] { ++calls; }));
  while (calls.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  timer.Stop();
  // The count is read after Stop returns. The 10 ms sleep spans about ten periods of the 1 ms
  // timer, so a timer still running would change it.
  const int stopped = calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(calls.load(), stopped);
  EXPECT_FALSE(timer.IsRunning());
  timer.Stop();  // twice is fine
}

}  // namespace
