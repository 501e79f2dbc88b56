/*
 * Checks how a screen turns timer ticks into frames and how the timers deliver those ticks. Most
 * FrameClock tests replace the clock with a variable and call the tick by hand, so that each due
 * frame gives the engine an exact number of milliseconds and repaints once. The timer tests run
 * real timers, whose ticks arrive as queued messages and fire only when the test dispatches them.
 * Those tests loop or wait with generous limits, and most switch the timer off and drain the queue
 * before their local variables go away.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <stdexcept>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "sprites/ScreenInter.h"
#include "tests/support/NullScreen.h"

namespace {

// Records what each engine tick carried.
class TickSprite : public AbstractSprite {
 public:
  // The engine owns the sprite, so the ticks go into a vector outside it that the test can still
  // read.
  explicit TickSprite(std::vector<int>& ticks) : ticks_(ticks) {}
  void Update(int ms) override { ticks_.push_back(ms); }

 private:
  std::vector<int>& ticks_;
};

// A screen without a host: counts repaints.
class CountingScreen : public NullScreen {
 public:
  void Repaint() override {
    // Counted before the hook runs, so a repaint that throws or ticks again is still in the count.
    ++Repaints;
    if (OnRepaint) OnRepaint();
  }

  int Repaints = 0;
  std::function<void()> OnRepaint;
};

// The clock lambda holds this, so a fixture must not be copied or moved. Setting the clock also
// fixes the time the first frame is measured from: a fixture started at 200 reports 1001 ms at
// 1201.
struct ClockFixture {
  explicit ClockFixture(uint32_t start) : now(start) {
    screen.SetClock([this] { return now; });
    engine.AddSprite(std::make_unique<TickSprite>(ticks));
  }
  uint32_t now;
  CountingScreen screen;
  VSpriteEngine engine{0};
  std::vector<int> ticks;
};

// A frame is due when elapsed times rate is at least 1000: 17 x 60 = 1020 is, 16 x 60 = 960 is
// not. The largest 32-bit elapsed time must count as a long wait and not as -1.
TEST(FrameClock, AFrameIsDueOnceElapsedTimesRateReachesASecond) {
  struct Case {
    uint32_t elapsed;
    int32_t rate;
    bool due;
  } cases[] = {
      {17, 60, true},  {16, 60, false}, {31, 33, true}, {30, 33, false},
      {1, 1000, true}, {0, 1000, false}, {0xFFFFFFFFu, 1, true}, {999, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsFrameDue(c.elapsed, c.rate), c.due) << c.elapsed << " ms at " << c.rate;
}

// Elapsed time is an unsigned 32-bit difference, so it survives the wrap: from 0xFFFFFFF8 to 8 is
// 16 ms, not yet due, and to 9 is 17 ms. A tick that is not due leaves the start point alone; a
// due one moves it to the current time. After the late frame at 5100 the next comes at 5117, with
// no catching up.
TEST(FrameClock, TicksCarryTheTrueElapsedTimeAlsoAcrossTheTickWrap) {
  struct Case {
    const char* what;
    uint32_t start;
    std::vector<uint32_t> tickTimes;
    std::vector<int> engineTicks;
  } cases[] = {
      {"every millisecond at 60 fps", 1000, {1001, 1016, 1017, 1018, 1033, 1034}, {17, 17}},
      {"a late tick carries all of it", 5000, {5100, 5101, 5117}, {100, 17}},
      {"across the wrap", 0xFFFFFFF8u, {0xFFFFFFFFu, 0x00000008u, 0x00000009u, 0x0000001Au}, {17, 17}},
      {"a wrap to exactly 0", 0xFFFFFFEFu, {0x00000000u, 0x00000011u}, {17, 17}},
  };
  for (const Case& c : cases) {
    ClockFixture f(c.start);
    f.screen.SetFrameRate(60);
    f.screen.SetEngine(&f.engine);
    for (uint32_t t : c.tickTimes) {
      f.now = t;
      f.screen.OnTimerTick();
    }
    EXPECT_EQ(f.ticks, c.engineTicks) << c.what;
    EXPECT_EQ(f.screen.Repaints, static_cast<int>(c.engineTicks.size())) << c.what;
  }
}

TEST(FrameClock, WithoutAnEngineNothingRepaintsAndTheFirstFrameGetsAllTheTime) {
  ClockFixture f(200);
  // This tick would be due but there is no engine, and it must not move the start point. The frame
  // at 1201 therefore carries 1201 - 200 = 1001 ms and not 1.
  f.now = 1200;
  f.screen.OnTimerTick();
  EXPECT_EQ(f.screen.Repaints, 0);
  f.screen.SetEngine(&f.engine);
  f.now = 1201;
  f.screen.OnTimerTick();
  EXPECT_EQ(f.ticks, std::vector<int>{1001});
  f.screen.SetEngine(nullptr);
  f.now = 2000;
  f.screen.OnTimerTick();
  EXPECT_EQ(f.screen.Repaints, 1);
}

TEST(FrameClock, FrameRateSetterIgnoresNonPositiveRatesAndCapsAtTheTimerRate) {
  ClockFixture f(0);
  EXPECT_EQ(f.screen.GetFrameRate(), 33);
  EXPECT_EQ(f.screen.GetMeasuredFps(), 33.0);
  // The cases run in order on one screen: 0 and -5 expect the 60 set just before them. A new rate
  // also replaces the measured one at once.
  struct Case {
    int32_t set, rate;
  } cases[] = {{60, 60}, {0, 60}, {-5, 60}, {5000, 1000}, {1000, 1000}, {1, 1}};
  for (const Case& c : cases) {
    f.screen.SetFrameRate(c.set);
    EXPECT_EQ(f.screen.GetFrameRate(), c.rate) << c.set;
    EXPECT_EQ(f.screen.GetMeasuredFps(), c.rate) << c.set;
  }
}

TEST(FrameClock, TheRateIsMeasuredEveryFifteenFrames) {
  ClockFixture f(1000);
  f.screen.SetFrameRate(50);
  f.screen.SetEngine(&f.engine);
  // 20 ms at 50 frames a second is exactly due, so each of these ticks makes a frame.
  for (int i = 1; i <= 14; ++i) {
    f.now = 1000 + 20 * i;
    f.screen.OnTimerTick();
  }
  EXPECT_EQ(f.screen.GetMeasuredFps(), 50.0) << "not measured before the 15th frame";
  f.now = 1000 + 25 * 15;  // the 15th frame comes late: 375 ms for 15 frames
  f.screen.OnTimerTick();
  EXPECT_EQ(f.screen.GetMeasuredFps(), 40.0);
}

TEST(FrameClock, AThrowingFrameIsReportedAndTheNextTickRunsNormally) {
  ClockFixture f(0);
  f.screen.SetEngine(&f.engine);
  std::vector<std::string> lines;
  SetDebugOutputHook([&](std::string_view line) { lines.emplace_back(line); });
  f.screen.OnRepaint = [] { throw std::runtime_error("paint failed"); };
  f.now = 100;
  // Goes in through the timer, and the exception must not leave DoTimer, or the test would fail
  // here.
  f.screen.GetTimer().DoTimer();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("paint failed"), std::string::npos);
  f.screen.OnRepaint = nullptr;
  f.now = 200;
  f.screen.GetTimer().DoTimer();
  // The second repaint shows that the throw left no mark saying a frame is still running, which
  // would block every later one.
  EXPECT_EQ(f.screen.Repaints, 2);
  // The hook refers to the local lines, so it has to go before they do.
  SetDebugOutputHook(nullptr);
}

TEST(FrameClock, AFrameNeverNestsInsideItself) {
  ClockFixture f(0);
  f.screen.SetEngine(&f.engine);
  f.screen.OnRepaint = [&] {
    // A further 1000 ms makes the inner tick due by time, so only the rule against nesting can
    // stop it. Without that rule the repaint would call itself without end.
    f.now += 1000;
    f.screen.OnTimerTick();
  };
  f.now = 100;
  f.screen.OnTimerTick();
  EXPECT_EQ(f.screen.Repaints, 1);
}

class OtherTarget : public IMessageTarget {
 public:
  void HandleMessage(uint32_t, WParam, LParam) override { ++Handled; }
  int Handled = 0;
};

TEST(FrameTimer, OneTickIsQueuedAtATimeAndItIsDroppedWhileOtherMessagesWait) {
  TMMTimer timer;
  int fired = 0;
  timer.SetOnTimer([&](TAbstractTimer*) { ++fired; });
  timer.SetEnabled(true);
  ASSERT_TRUE(WaitForMessage(5000));
  // However long the GUI thread is away, the timer thread posts no second tick.
  for (int i = 0; i < 20 && !timer.IsReady(); ++i) WaitForMessage(1);
  EXPECT_FALSE(timer.IsReady());

  OtherTarget other;
  const MessageTargetHandle handle = RegisterMessageTarget(other);
  ASSERT_TRUE(PostMessageTo(handle, 1, 0, 0));
  ASSERT_TRUE(DispatchOneMessage());  // the tick, with another message waiting behind it
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer.IsReady() || IsMessageWaiting()) << "ready again after the dropped tick";
  ASSERT_TRUE(DispatchOneMessage());
  EXPECT_EQ(other.Handled, 1);

  // Nothing else waits now: the next tick fires.
  while (fired == 0) {
    ASSERT_TRUE(WaitForMessage(5000));
    DispatchOneMessage();
  }
  EXPECT_EQ(fired, 1);
  // Switching off does not take back a tick already queued. Draining the queue here handles it
  // while fired and the timer still exist.
  timer.SetEnabled(false);
  DispatchMessages();
  UnregisterMessageTarget(handle);
}

TEST(FrameTimer, SettersRestartOnlyOnChangeAndZeroBecomesOne) {
  TMMTimer timer;
  timer.SetInterval(0);
  EXPECT_EQ(timer.GetInterval(), 1u);
  timer.SetResolution(0);
  EXPECT_EQ(timer.GetResolution(), 1u);
  timer.SetEnabled(true);
  EXPECT_FALSE(timer.IsReady()) << "no handler: the timer does not run";
  // The timer was enabled without a handler and did not run; setting the handler is enough to
  // start it, with no second SetEnabled.
  timer.SetOnTimer([](TAbstractTimer*) {});
  ASSERT_TRUE(WaitForMessage(5000));
  timer.SetEnabled(false);
}

}  // namespace

namespace {

TEST(FrameTimer, AWaitingWindowEventDropsTheTick) {
  std::string error;
  ASSERT_TRUE(StartWindowSystem(error)) << error;
  TMMTimer timer;
  int fired = 0;
  timer.SetOnTimer([&](TAbstractTimer*) { ++fired; });
  timer.SetEnabled(true);
  ASSERT_TRUE(WaitForMessage(5000));
  SDL_Event e{};
  e.type = SDL_KEYDOWN;  // input for no window of ours: it waits all the same
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  ASSERT_TRUE(IsWindowEventWaiting());
  ASSERT_TRUE(DispatchOneMessage());
  EXPECT_EQ(fired, 0);
  // While the key event waits, each tick is dropped, so without the flush the loop below would
  // never see one fire.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  while (fired == 0) {
    ASSERT_TRUE(WaitForMessage(5000));
    DispatchOneMessage();
  }
  timer.SetEnabled(false);
  DispatchMessages();
  StopWindowSystem();
}

TEST(WindowTimer, TicksCoalesceUntilHandled) {
  TWinTimer timer;
  int fired = 0;
  timer.SetInterval(1);
  timer.SetOnTimer([&](TAbstractTimer*) { ++fired; });
  timer.SetEnabled(true);
  ASSERT_TRUE(WaitForMessage(5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Many intervals passed; a marker posted now comes right after the one queued tick.
  OtherTarget marker;
  const MessageTargetHandle handle = RegisterMessageTarget(marker);
  ASSERT_TRUE(PostMessageTo(handle, 1, 0, 0));
  ASSERT_TRUE(DispatchOneMessage());
  // Unlike the TMMTimer above, this timer fires although another message is waiting behind its
  // tick.
  EXPECT_EQ(fired, 1);
  ASSERT_TRUE(DispatchOneMessage());
  EXPECT_EQ(marker.Handled, 1) << "no second tick was queued before it";
  UnregisterMessageTarget(handle);
  ASSERT_TRUE(WaitForMessage(5000));
  DispatchMessages();
  // Handling the first tick lets the timer queue the next one.
  EXPECT_EQ(fired, 2);
  timer.SetEnabled(false);
  DispatchMessages();
}

TEST(FrameTimer, AScreenOnItsOwnTimerTicksItsEngineAndRepaints) {
  CountingScreen screen;
  screen.SetFrameRate(1000);
  std::vector<int> ticks;
  VSpriteEngine engine(0);
  engine.AddSprite(std::make_unique<TickSprite>(ticks));
  screen.SetEngine(&engine);
  // Real timer and real clock: the loop is bounded so that a dead timer fails the test and does
  // not hang it.
  for (int i = 0; i < 10000 && screen.Repaints < 3; ++i) WaitAndProcessWindowEvents(100);
  EXPECT_GE(screen.Repaints, 3);
  EXPECT_EQ(ticks.size(), static_cast<size_t>(screen.Repaints));
  for (int ms : ticks) EXPECT_GE(ms, 1);
  // The engine is declared after the screen and is destroyed first, so the screen has to let go of
  // it here.
  screen.SetEngine(nullptr);
}

}  // namespace
