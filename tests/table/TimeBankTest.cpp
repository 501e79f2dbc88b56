/*
 * Checks the time bank clock: its ball store, its count-down with bar and digits, and the push
 * that turns balls into playing time. The fixture tests load the table's resources, put one clock
 * into the engine and step time by hand, mostly in 10 ms ticks. The last two tests step single
 * motions directly and need no resources. Throughout, one ball stands for 5000 ms of bank time,
 * and part of a ball does not count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "sprites/ActionHelper.h"
#include "sprites/MotiveFrame.h"
#include "table/TimeBank.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// Times in ms since tracing began; -1 means it was not seen.
struct PushTrace {
  int firstBallShownAt = -1, secondBallShownAt = -1, barFullAt = -1;
};

class TimeBankTest : public TableKitTest {
 protected:
  // Looks after each 10 ms tick and keeps the first time each thing is seen, so the times are
  // exact only to one tick.
  PushTrace TracePush(VTimeBankCountDownSprite& clock, int32_t value, int total) {
    PushTrace trace;
    for (int t = 10; t <= total; t += 10) {
      Run(10);
      if (trace.firstBallShownAt < 0 && clock.GetFlyingBall(0)->GetVisible()) trace.firstBallShownAt = t;
      if (trace.secondBallShownAt < 0 && clock.GetFlyingBall(1)->GetVisible()) trace.secondBallShownAt = t;
      // Exact equality works because the filling ends precisely on the target value.
      if (trace.barFullAt < 0 && clock.GetBar()->GetPosition() == value) trace.barFullAt = t;
    }
    return trace;
  }

  // The engine owns the clock; the reference is good only as long as the engine keeps that sprite.
  VTimeBankCountDownSprite& MakeClock(int32_t viewSeat) {
    LoadGame();
    auto clock = std::make_unique<VTimeBankCountDownSprite>(*game, viewSeat);
    return *game->GetEngine().AddSprite(std::move(clock));
  }
};

// View seat 0 shows the real count: 12000 ms gives 2 balls, 4999 none, 5000 one. The other seats
// show three whatever the bank holds. Huge times stop at twelve and negative ones at zero.
TEST_F(TimeBankTest, BallsFromBankTimeByViewSeat) {
  struct Case {
    int32_t seat;
    int64_t bankMs;
    int32_t balls;
  } cases[] = {{0, 12000, 2}, {0, 4999, 0}, {0, 5000, 1}, {0, 0, 0}, {1, 12000, 3}, {2, 0, 3}, {3, 60000, 3},
               // Server times far beyond the twelve balls the container has.
               {0, 1'000'000'000'000, 12}, {0, -7000, 0}};
  for (const Case& c : cases) {
    VTimeBankCountDownSprite& clock = MakeClock(c.seat);
    clock.SetBallCapacity(60000);
    clock.SetBankTime(c.bankMs);
    EXPECT_EQ(clock.GetBalls()->GetCount(), c.balls) << c.seat << " " << c.bankMs;
    EXPECT_EQ(clock.GetBalls()->VisibleBalls(), c.balls) << c.seat << " " << c.bankMs;
  }
}

TEST_F(TimeBankTest, SmallContainerShowsATriangleOfThree) {
  VTimeBankCountDownSprite& clock = MakeClock(2);
  // Seat 2 shows its three balls even with an empty bank.
  clock.SetBankTime(0);
  VBallContainer& balls = *clock.GetBalls();
  EXPECT_FALSE(balls.IsBig());
  EXPECT_EQ(balls.GetBall(0)->GetX(), 10);
  EXPECT_EQ(balls.GetBall(1)->GetY(), 4);
  EXPECT_EQ(balls.GetBall(2)->GetX(), 5);
  EXPECT_EQ(balls.GetBall(3)->GetX(), 31 - 20);
}

TEST_F(TimeBankTest, ContainerStaysWithinItsTwelveBalls) {
  VTimeBankCountDownSprite& clock = MakeClock(0);
  VBallContainer& balls = *clock.GetBalls();
  clock.SetBallCapacity(1'000'000'000);
  EXPECT_EQ(balls.GetCapacity(), 12);
  // 20000 / 5000 = 4 balls, the limit for the steps below: 1 + 10 is cut to 4, 4 - 9 to 0, and
  // adding -3 leaves 0.
  clock.SetBallCapacity(20000);
  EXPECT_EQ(balls.GetCapacity(), 4);
  balls.SetCount(1);
  balls.AddBalls(10);
  EXPECT_EQ(balls.GetCount(), 4);
  balls.RemoveBalls(9);
  EXPECT_EQ(balls.GetCount(), 0);
  EXPECT_EQ(balls.VisibleBalls(), 0);
  balls.AddBalls(-3);
  EXPECT_EQ(balls.GetCount(), 0);
}

TEST_F(TimeBankTest, StartAndStop) {
  VTimeBankCountDownSprite& clock = MakeClock(1);
  EXPECT_FALSE(clock.GetVisible());
  clock.Start(15, 3, 2, 1000);
  EXPECT_TRUE(clock.GetVisible());
  EXPECT_EQ(clock.GetBar()->GetMax(), 15000);
  EXPECT_EQ(clock.GetBar()->GetPosition(), 15000);
  EXPECT_EQ(clock.GetDigits()->GetDigitSpacing(), 14);
  Run(2500);
  // 12.5 s are left; the digits round up to 13 while the bar shows the exact time.
  EXPECT_EQ(clock.GetDigits()->GetValue(), 13);
  EXPECT_NEAR(clock.GetBar()->GetPosition(), 12500, 20);
  clock.Stop();
  EXPECT_FALSE(clock.GetVisible());
  // Stopping also drops the digits' callbacks, so no late warning or tick can arrive.
  EXPECT_FALSE(clock.GetDigits()->OnWarning);
  EXPECT_FALSE(clock.GetDigits()->OnTick);
}

TEST_F(TimeBankTest, DigitsJiggleFromTheWarningAndRestAtTheEnd) {
  VTimeBankCountDownSprite& clock = MakeClock(0);
  int warnings = 0;
  clock.SetOnWarning([&](VCountDownSprite*) { ++warnings; });
  // Five seconds with the warning at 3 s left puts the change at 2000 ms: the check at 1900 ms
  // comes before it, the one at 2100 ms after.
  clock.Start(5, 3, 2, 1000);
  const TPoint rest = clock.DigitsRest();
  Run(1900);
  EXPECT_FALSE(clock.IsJiggling());
  Run(200);  // 3 s left
  EXPECT_TRUE(clock.IsJiggling());
  EXPECT_EQ(warnings, 1);
  bool movedLeft = false, movedRight = false;
  for (int i = 0; i < 100; ++i) {
    Run(10);
    const int x = clock.GetDigits()->GetX();
    movedLeft |= x == rest.X - 2;
    movedRight |= x == rest.X + 2;
    // Whenever the digits are off their rest to the side, they are also 2 pixels up.
    if (x != rest.X) {
      EXPECT_EQ(clock.GetDigits()->GetY(), rest.Y - 2);
    }
  }
  EXPECT_TRUE(movedLeft);
  EXPECT_TRUE(movedRight);
  // 6300 ms in all, well past the end, so the digits must be back at rest and the warning must not
  // have come twice.
  Run(3200);
  EXPECT_EQ(clock.GetBar()->GetPosition(), 0);
  EXPECT_FALSE(clock.IsJiggling());
  EXPECT_EQ(clock.GetDigits()->GetX(), rest.X);
  EXPECT_EQ(clock.GetDigits()->GetY(), rest.Y);
  EXPECT_EQ(warnings, 1);
}

TEST_F(TimeBankTest, SevenSecondsUseOneBall) {
  VTimeBankCountDownSprite& clock = MakeClock(0);
  clock.SetBallCapacity(30000);
  clock.SetBankTime(15000);
  ASSERT_EQ(clock.GetBalls()->GetCount(), 3);
  // 7 s pay for one whole ball, 7000 / 5000 = 1, so two of the three remain. The bar is emptied at
  // once and refills while the ball flies.
  clock.PushBankTime(7, 3, 2, 1000, true);
  EXPECT_EQ(clock.GetBar()->GetPosition(), 0);
  const PushTrace trace = TracePush(clock, 7000, 700);
  EXPECT_GT(trace.firstBallShownAt, 0);
  EXPECT_EQ(trace.secondBallShownAt, -1);
  EXPECT_GE(trace.barFullAt, 400);
  EXPECT_LE(trace.barFullAt, 450);
  EXPECT_EQ(clock.GetBalls()->GetCount(), 2);
  EXPECT_TRUE(clock.GetVisible());
  EXPECT_TRUE(clock.GetDigits()->GetVisible());
  // The count-down begins once the bar is full, after about 400 of the 700 ms; some 6.7 s are
  // left, which the digits round up to 7.
  EXPECT_EQ(clock.GetDigits()->GetValue(), 7);
  EXPECT_EQ(clock.GetBar()->GetMax(), 7000);
}

TEST_F(TimeBankTest, TwelveSecondsUseTwoBallsTheSecondLater) {
  VTimeBankCountDownSprite& clock = MakeClock(0);
  clock.SetBallCapacity(30000);
  clock.SetBankTime(30000);
  clock.PushBankTime(12, 3, 2, 1000, true);
  const PushTrace trace = TracePush(clock, 12000, 700);
  ASSERT_GT(trace.firstBallShownAt, 0);
  ASSERT_GT(trace.secondBallShownAt, 0);
  // The second ball sets off 100 ms after the first; the tolerance covers the 10 ms sampling of
  // both times.
  EXPECT_NEAR(trace.secondBallShownAt - trace.firstBallShownAt, 100, 20);
  // 30000 ms give six balls, and 12 s use two of them.
  EXPECT_EQ(clock.GetBalls()->GetCount(), 4);
  EXPECT_EQ(clock.GetDigits()->GetValue(), 12);
}

TEST_F(TimeBankTest, APushDuringAPushEndsTheFirstAtOnce) {
  VTimeBankCountDownSprite& clock = MakeClock(0);
  clock.SetBallCapacity(60000);
  clock.SetBankTime(60000);
  clock.PushBankTime(12, 3, 2, 1000, true);
  // Far too short for the first push to finish by itself, so the second one has to cut it off.
  Run(100);
  VBitmapSprite* oldBall = clock.GetFlyingBall(0);
  clock.PushBankTime(7, 3, 2, 1000, true);
  // The first push's calls ran: two balls gone and its count-down started, then this push
  // emptied the bar again.
  EXPECT_EQ(clock.GetBalls()->GetCount(), 10);
  EXPECT_NE(clock.GetFlyingBall(0), oldBall);
  EXPECT_EQ(clock.GetBar()->GetPosition(), 0);
  Run(700);
  // The second push takes its own ball only as it plays: 12 - 2 = 10 at once, then 9.
  EXPECT_EQ(clock.GetBalls()->GetCount(), 9);
  EXPECT_EQ(clock.GetDigits()->GetValue(), 7);
}

TEST_F(TimeBankTest, DisabledPushDoesNothing) {
  VTimeBankCountDownSprite& clock = MakeClock(0);
  clock.SetBankTime(20000);
  clock.PushBankTime(7, 3, 2, 1000, false);
  EXPECT_EQ(clock.GetPushChain(), nullptr);
  EXPECT_FALSE(clock.GetVisible());
  Run(700);
  EXPECT_EQ(clock.GetBalls()->GetCount(), 4);
}

TEST_F(TimeBankTest, BallGainPopsBallsInUpToTheCapacity) {
  VTimeBankCountDownSprite& clock = MakeClock(0);
  clock.SetBallCapacity(20000);
  clock.SetBankTime(5000);
  // Only builds the chain and places the strip; nothing plays and no ball is added until Invoke().
  std::unique_ptr<TAbstractAction> chain = clock.BuildBallGain(20000);
  VStrMotiveFrame* strip = clock.GetPushBallStrip();
  ASSERT_NE(strip, nullptr);
  // One ball held plus four gained would be five, but the capacity is four, so the strip stands at
  // the fourth ball, index 3.
  EXPECT_EQ(strip->GetX(), kTimeBankBallX[3] - 24);
  EXPECT_EQ(strip->GetY(), kTimeBankBallY[3] - 28);
  chain->Invoke();
  Run(30);
  EXPECT_EQ(strip->GetState(), VMotiveFrame::StatePlaying);
  // The count rises only when the strip has played out, so it is still 1 here and 4 after the next
  // 250 ms.
  EXPECT_EQ(clock.GetBalls()->GetCount(), 1);
  Run(250);
  EXPECT_EQ(strip->GetState(), VMotiveFrame::StateStopped);
  EXPECT_EQ(clock.GetBalls()->GetCount(), 4);
  // A gain beyond the tables keeps its strip on the last ball.
  std::unique_ptr<TAbstractAction> big = clock.BuildBallGain(999'999'999);
  EXPECT_EQ(clock.GetPushBallStrip()->GetX(), kTimeBankBallX[11] - 24);
  FreeActionChain(big);
  FreeActionChain(chain);
}

TEST(TimeBankMotion, PushFillsLinearlyAndEndsExactly) {
  VProgressBarSprite bar(nullptr, 3, 7000, 0, 0);
  VPushTimeAction push(7000, 400);
  EXPECT_FALSE(push.Step(&bar, 100));
  // A quarter of the 400 ms fills a quarter of the bar: 7000 * 100 / 400 = 1750.
  EXPECT_EQ(bar.GetPosition(), 1750);
  EXPECT_FALSE(push.Step(&bar, 299));
  // 100 + 299 + 1 = 400 ms, so this step is the first to report the end; later steps go on
  // reporting it without passing 7000.
  EXPECT_TRUE(push.Step(&bar, 1));
  EXPECT_EQ(bar.GetPosition(), 7000);
  EXPECT_TRUE(push.Step(&bar, 10));
}

TEST(TimeBankMotion, ShiftMoveFallsBouncesAndReportsAfterTheFirstBounce) {
  VShiftMove move(43, 53, 200);
  // g = 2 * 53 / 200^2; the first bounce at energy 0.2 flies 2 * sqrt(0.2) * 200 ms.
  EXPECT_DOUBLE_EQ(move.Segment(0), 200);
  EXPECT_NEAR(move.Segment(1), 2 * std::sqrt(0.2) * 200, 1e-9);
  // The fall is accelerated, so half the time covers a quarter of the 53 pixels.
  EXPECT_NEAR(move.OffsetAt(100), 53.0 / 4, 1e-9);
  EXPECT_NEAR(move.OffsetAt(200), 53, 1e-9);
  EXPECT_NEAR(move.OffsetAt(200 + move.Segment(1)), 53, 1e-9);
  // With 0.2 of the energy the bounce rises 0.2 * 53 = 10.6 pixels, so halfway through it the
  // offset is at most about 42.4.
  EXPECT_LT(move.OffsetAt(200 + move.Segment(1) / 2), 53 - 53 * 0.2 + 1e-6);
  VBitmapSprite ball(nullptr);
  int finished = 0;
  move.SetOnFinish([&] { ++finished; });
  bool done = false;
  int t = 0;
  // The 2000 ms limit keeps a move that never ends from hanging the test.
  while (!done && t < 2000) {
    done = move.Step(&ball, 10);
    t += 10;
    // The first bounce ends at about 200 + 178.9 = 378.9 ms, and the callback must not run before
    // that.
    if (t < 200 + move.Segment(1)) {
      EXPECT_EQ(finished, 0) << t;
    }
  }
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(done);
  // Steps of 10 ms may pass the exact total, but the ball must still rest exactly at 43 + 53 = 96.
  EXPECT_GE(t, move.GetTotal());
  EXPECT_EQ(ball.GetY(), 43 + 53);
}

}  // namespace
