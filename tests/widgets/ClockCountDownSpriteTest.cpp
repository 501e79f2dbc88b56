/*
 * Tests the countdown clock by starting it, feeding it milliseconds and then reading its counters,
 * its events and the digits it paints. ClockFixture turns painted cells back into text, so a test
 * can compare what a viewer would see. Start's arguments are the warning value, the milliseconds
 * per step and the total time in milliseconds; the total sets the first count in whole seconds,
 * and the step length sets how fast it falls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/sprites/ClipTestKit.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/ClockCountDownSprite.h"

namespace {

// Digits 0-9 and the colon (cell 10), 4 x 4 each; the clock stands at (8, 0), so two cell
// positions left of its own are visible too.
struct ClockFixture {
  ClockFixture() { clock.SetX(8); }
  // The cells drawn at positions -2..7: a digit, ':' or ' ' for nothing.
  std::string shown() {
    // Room for the two positions left of the clock and for eight cells, enough for "01:02:05".
    auto target = MakeSurface(8 + 8 * 4, 8, 0);
    clock.Paint(*target);
    std::string text;
    for (int p = -2; p < 8; ++p) {
      const TARGBColor32 c = PixelAt(*target, 8 + p * 4 + 1, 1);
      char ch = ' ';
      for (int i = 0; i <= 10; ++i) {
        if (c == cellColour(i)) ch = i == 10 ? ':' : static_cast<char>('0' + i);
      }
      text += ch;
    }
    // Blanks are cut from the end only. The leading ones stay, which is why a clock without
    // overflow reads "  01:30" and a clock that draws nothing reads "".
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }
  void tick(int ms, int times) {
    for (int i = 0; i < times; ++i) clock.Update(ms);
  }
  // Must stand before the clock, which holds a pointer to this clip: members are built in this
  // order and destroyed in reverse.
  ClipFixture digits{1, 11, 4, 4};
  VClockCountDownSprite clock{&digits.clip, 0};
};

TEST(ClockCountDownSprite, ShowsTheRemainingTimeInItsMode) {
  // A part that is switched off is dropped, not carried over: 90 s without minutes shows 90 - 60 =
  // 30. The largest part shown takes the overflow, so 6000 s in minutes mode is 100:00, and its
  // third digit takes one of the two places on the left.
  const struct {
    bool hours, minutes;
    int64_t ms;
    std::string shown;
  } cases[] = {
      {false, true, 90000, "  01:30"},
      {false, false, 90000, "  30"},
      {false, false, 5000, "  05"},
      {true, false, 3725000, "  01:02:05"},
      {true, true, 3725000, "  01:02:05"},
      {true, false, 363599000, " 100:59:59"},  // more digits continue to the left
      {false, true, 6000000, " 100:00"},
      {false, true, 999, ""},  // 0 s: nothing is drawn
  };
  for (const auto& c : cases) {
    ClockFixture f;
    f.clock.SetShowHours(c.hours);
    f.clock.SetShowMinutes(c.minutes);
    f.clock.Start(0, 1000, c.ms);
    EXPECT_EQ(f.shown(), c.shown) << c.ms;
  }
}

TEST(ClockCountDownSprite, CountsDownOneStepPerTick) {
  ClockFixture f;
  f.clock.SetShowMinutes(true);
  f.clock.Start(0, 1000, 90000);
  EXPECT_EQ(f.clock.GetWidth(), 5 * 4);
  EXPECT_EQ(f.clock.GetHeight(), 4);
  f.tick(100, 300);  // 30 s of frames
  EXPECT_EQ(f.clock.GetRemaining(), 60);
  EXPECT_EQ(f.shown(), "  01:00");
  // One large tick moves straight to the value it stands for.
  f.tick(59500, 1);
  EXPECT_EQ(f.clock.GetRemaining(), 1);
}

TEST(ClockCountDownSprite, WarningAndTimeOutFireOnceEach) {
  ClockFixture f;
  std::vector<std::string> events;
  f.clock.OnWarning = [&](VClockCountDownSprite* s) {
    events.push_back("warning " + std::to_string(s->GetRemaining()));
  };
  f.clock.OnTimeOut = [&](VClockCountDownSprite*) { events.push_back("time-out"); };
  f.clock.Start(2, 1000, 4000);
  // Ten seconds on a count of four: the clock runs far past zero, yet each event comes once.
  // Elapsed time goes on to 10000 while the remaining count stops at 0.
  f.tick(250, 40);
  EXPECT_EQ(events, (std::vector<std::string>{"warning 2", "time-out"}));
  EXPECT_EQ(f.clock.GetRemaining(), 0);
  EXPECT_EQ(f.clock.GetElapsed(), 10000);
  EXPECT_EQ(f.shown(), "");
}

TEST(ClockCountDownSprite, StartBelowASecond) {
  int timeOuts = 0;
  ClockFixture fresh;
  fresh.clock.OnTimeOut = [&](VClockCountDownSprite*) { ++timeOuts; };
  fresh.clock.OnWarning = [&](VClockCountDownSprite*) { ++timeOuts; };
  fresh.clock.Start(0, 1000, 500);
  EXPECT_EQ(fresh.clock.GetStartSeconds(), 0);
  EXPECT_EQ(timeOuts, 0) << "a new clock already shows 0";
  EXPECT_EQ(fresh.shown(), "");

  ClockFixture running;
  // The handler is attached after this call, so only the second Start can raise the count. The
  // time-out belongs to the change to 0: 17 to 0 fires it, while 0 to 0 on the fresh clock does
  // not.
  running.clock.Start(-1, 1000, 17000);
  running.clock.OnTimeOut = [&](VClockCountDownSprite*) { ++timeOuts; };
  running.clock.Start(-1, 1000, 500);
  EXPECT_EQ(timeOuts, 1) << "a clock showing 17 goes to 0";
}

TEST(ClockCountDownSprite, OnTickGetsThePartsWithoutChangingTheCount) {
  ClockFixture f;
  f.clock.SetShowHours(true);
  std::vector<std::vector<int64_t>> ticks;
  f.clock.OnTick = [&](VClockCountDownSprite* s) {
    ticks.push_back({s->GetHours(), s->GetMinutes(), s->GetSeconds()});
  };
  f.clock.Start(0, 1000, 3725000);
  f.tick(1000, 1);
  // Start itself reports the first value, so one step gives two entries.
  EXPECT_EQ(ticks, (std::vector<std::vector<int64_t>>{{1, 2, 5}, {1, 2, 4}}));
  EXPECT_EQ(f.clock.GetRemaining(), 3724);

  ClockFixture m;
  m.clock.SetShowMinutes(true);
  m.clock.OnTick = [&](VClockCountDownSprite* s) {
    ticks = {{s->GetHours(), s->GetMinutes(), s->GetSeconds()}};
  };
  m.clock.Start(0, 1000, 3725000);
  // With hours off, the minutes take them in: 3725 s is 62 * 60 + 5, and the hours read 0.
  EXPECT_EQ(ticks, (std::vector<std::vector<int64_t>>{{0, 62, 5}}));
}

TEST(ClockCountDownSprite, StepsOfHalfASecondAndOfNothing) {
  ClockFixture half;
  half.clock.Start(0, 500, 10000);
  // The count starts at 10 whatever the step length. One second holds two steps of 500 ms, so 10 -
  // 2 = 8.
  half.tick(1000, 1);
  EXPECT_EQ(half.clock.GetRemaining(), 8) << "two units per second";

  // A step of 0 ms counts as one millisecond instead of dividing by zero.
  ClockFixture none;
  none.clock.Start(0, 0, 10000);
  none.tick(3, 1);
  EXPECT_EQ(none.clock.GetRemaining(), 7);
  // Far more steps than remain: the count stops at 0 and does not go negative.
  none.tick(100, 1);
  EXPECT_EQ(none.clock.GetRemaining(), 0);
}

TEST(ClockCountDownSprite, ServerTimesBeyond32Bits) {
  ClockFixture f;
  // The product is 5,000,000,000, above the 4,294,967,295 that 32 bits can hold, so the
  // multiplication itself has to be done in int64_t.
  const int64_t ms = int64_t{5000000} * 1000;  // about 58 days
  f.clock.Start(0, 1000, ms);
  EXPECT_EQ(f.clock.GetRemaining(), 5000000);
  f.tick(1000, 2);
  EXPECT_EQ(f.clock.GetRemaining(), 4999998);
}

TEST(ClockCountDownSprite, StopAndAFreeingHandler) {
  ClockFixture f;
  int events = 0;
  f.clock.OnTimeOut = [&](VClockCountDownSprite*) { ++events; };
  f.clock.Start(5, 1000, 9000);
  f.clock.Stop();
  EXPECT_EQ(f.clock.GetRemaining(), 0);
  EXPECT_EQ(events, 0);
  // Stop also clears the handler, so it has to be attached again before the clock is reused.
  EXPECT_FALSE(f.clock.OnTimeOut);

  // A time-out handler that frees the clock inside the tick.
  VSpriteEngine engine(0);
  ClipFixture digits(1, 11, 4, 4);
  auto* clock = engine.AddSprite(std::make_unique<VClockCountDownSprite>(&digits.clip, 0));
  // After this handler the clock no longer exists. The tick must not touch its members or call
  // OnTick afterwards, and the pointer held by the test is dead as well.
  clock->OnTimeOut = [&](VClockCountDownSprite* s) { engine.GetRoot().DeleteChild(s); };
  clock->OnTick = [&](VClockCountDownSprite*) { ++events; };
  clock->Start(0, 1000, 1000);
  engine.Tick(1000);
  EXPECT_EQ(engine.GetSprites().Count(), 0);
  EXPECT_EQ(events, 1) << "only the start's tick; none after the clock went";
}

TEST(ClockCountDownSprite, ColonsSitAtTheirOffset) {
  ClipFixture digits(1, 11, 4, 4);
  VClockCountDownSprite clock(&digits.clip, 3);
  clock.SetShowMinutes(true);
  clock.Start(0, 1000, 61000);
  auto target = MakeSurface(20, 8, 0);
  clock.Paint(*target);
  // With offset 3 the colon cell covers rows 3 to 6, so row 2 is still empty. The digits are not
  // shifted and begin at row 0.
  EXPECT_EQ(PixelAt(*target, 8 + 1, 2), 0u);
  EXPECT_EQ(PixelAt(*target, 8 + 1, 3), cellColour(10));
  EXPECT_EQ(PixelAt(*target, 8 + 1, 6), cellColour(10));
  EXPECT_EQ(PixelAt(*target, 4 + 1, 0), cellColour(1));
}

}  // namespace
