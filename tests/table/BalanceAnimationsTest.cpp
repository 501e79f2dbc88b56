/*
 * Checks the two balance animations by calling Step with chosen times, so no engine or real clock
 * is involved. The money tests follow number sprites through a count, and Step returns true on the
 * step that reaches the final value. The switch effect test compares a sprite's bounds and its
 * place among its siblings at the start, middle and end of the swing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "table/BalanceAnimations.h"
#include "widgets/ControlSprite.h"

namespace {

// One unit of change takes 500 ms and ten units take 2500 ms, so time grows more slowly than the
// change. The sign does not matter, and a zero change or a unit of zero or less gives no duration.
TEST(ChangeMoney, DurationGrowsWithTheChangeAndIsCapped) {
  struct Case {
    int64_t change, unit;
    double ms;
  } cases[] = {
      {10, 10, 500},    {-10, 10, 500}, {50, 5, 2500},  {-50, 5, 2500}, {100, 1, kMaxMoneyCountMs},
      {3000000000, 1, kMaxMoneyCountMs}, {0, 1, 0},     {5, 0, 0},      {5, -3, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(VChangeMoneyAnimation::CountDuration(c.change, c.unit), c.ms, 1e-6) << c.change << " " << c.unit;
}

TEST(ChangeMoney, CountsBeyondThirtyTwoBitsExactly) {
  VBmpNumberSprite number(nullptr, 0);
  VBmpNumberSprite second(nullptr, 100);
  // Above 2147483647, so a count held in a signed 32-bit integer could not reach it.
  const int64_t change = 3000000000;
  VChangeMoneyAnimation counting(&number, &second, change, 1);
  int64_t last = 0;
  int elapsed = 0;
  bool done = false;
  // The limit on elapsed keeps the test from hanging if Step never returns true.
  while (!done && elapsed < 10000) {
    done = counting.Step(nullptr, 10);
    elapsed += 10;
    EXPECT_GE(number.GetValue(), last);
    EXPECT_LE(number.GetValue(), change);
    // The second sprite moves from its own start of 100 by the same amount at every step.
    EXPECT_EQ(second.GetValue(), 100 + number.GetValue());
    last = number.GetValue();
  }
  EXPECT_TRUE(done);
  EXPECT_LE(elapsed, static_cast<int>(kMaxMoneyCountMs));
  EXPECT_EQ(number.GetValue(), change);
  EXPECT_EQ(second.GetValue(), 100 + change);
}

TEST(ChangeMoney, NoUnitOrNoChangeEndsAtOnce) {
  for (int64_t change : {int64_t{0}, int64_t{-1234}, int64_t{987654321012}}) {
    VBmpNumberSprite number(nullptr, 7);
    VChangeMoneyAnimation counting(&number, nullptr, change, 0);
    EXPECT_TRUE(counting.Step(nullptr, 10)) << change;
    // The first sprite ends on the change itself: its earlier 7 is replaced, not added to.
    EXPECT_EQ(number.GetValue(), change);
  }
}

TEST(ChangeMoney, ALossCountsDown) {
  VBmpNumberSprite number(nullptr, 0);
  VChangeMoneyAnimation counting(&number, nullptr, -1234, 10);
  // A quarter of the 4000 ms: 1234 * (1 - sqrt(1 - 0.0625)) = 39.
  EXPECT_FALSE(counting.Step(nullptr, 1000));
  EXPECT_EQ(number.GetValue(), -39);
  EXPECT_GT(number.GetValue(), -1234);
  while (!counting.Step(nullptr, 100)) {
  }
  EXPECT_EQ(number.GetValue(), -1234);
}

TEST(SwitchEffect, SwingsFromAPointBehindToTheTargetInFront) {
  AbstractSprite parent;
  AbstractSprite* banner = parent.AddChild(std::make_unique<AbstractSprite>());
  AbstractSprite* other = parent.AddChild(std::make_unique<AbstractSprite>());
  const TRect target = TRect::FromSize(300, 420, 200, 100);  // centre (400, 470)
  VSwitchEffectAnimation swing(target, 500);
  EXPECT_FALSE(swing.Step(banner, 0));
  // The start is one pixel in size, 42 left of the target's centre: 400 - 42 = 358, at the
  // centre's y of 470.
  EXPECT_EQ(banner->GetBoundsRect(), (TRect{358, 470, 359, 471}));
  EXPECT_EQ(parent.GetChildren().IndexOf(banner), 0);
  // Half way: k 21, h 70; 1 + 199 * 21 / 42 = 100 wide, 1 + 99 * 21 / 42 = 50 high.
  EXPECT_FALSE(swing.Step(banner, 250));
  // The centre is now (400 - 21, 470 - 70) = (379, 400), so a size of 100 x 50 spans 329 to 429
  // and 375 to 425.
  EXPECT_EQ(banner->GetBoundsRect(), (TRect{329, 375, 429, 425}));
  EXPECT_EQ(parent.GetChildren().IndexOf(banner), 1);
  EXPECT_TRUE(swing.Step(banner, 250));
  EXPECT_EQ(banner->GetBoundsRect(), target);
  (void)other;
}

}  // namespace
