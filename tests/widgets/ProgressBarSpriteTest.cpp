/*
 * Checks a bar that shows a share of itself, either as a flat colour or as part of a picture. The
 * share is the position's place between min and max, and the direction picks the edge it grows
 * from. Tests paint onto a small black surface and compare it pixel by pixel, including the pixels
 * around the bar, which must stay untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/WidgetTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

constexpr TARGBColor32 kBack = 0xFF000000u;
constexpr TARGBColor32 kFill = 0xFF00FF00u;

TEST(ProgressBarSprite, BoundsKeepMinBelowMaxAndClampThePosition) {
  // The arguments after the direction are max, min and position, in that order.
  VProgressBarSprite bar(nullptr, 0, 10, 0, 15);
  EXPECT_EQ(bar.GetPosition(), 10);  // clamped on the way in
  bar.SetMax(5);
  EXPECT_EQ(bar.GetPosition(), 10);  // bounds never move the position
  // The bound being set wins and pushes the other along: min 10 lifts max from 5 to 10, and
  // further down max 1 pulls min from 3 to 1.
  bar.SetMin(10);
  EXPECT_EQ(bar.GetMax(), 10);
  bar.SetMin(3);
  bar.SetMax(1);
  EXPECT_EQ(bar.GetMin(), 1);
  bar.SetPosition(-4);
  EXPECT_EQ(bar.GetPosition(), 1);

  // Setting what is already there must not change the paint ID; a real change, the direction
  // below, must.
  const TPaintId id = bar.GetPaintId();
  bar.SetPosition(1);
  bar.SetMin(1);
  bar.SetMax(1);
  bar.SetDirection(0);
  bar.SetAlpha(uint8_t{255});
  EXPECT_EQ(bar.GetPaintId(), id);
  bar.SetDirection(3);
  EXPECT_NE(bar.GetPaintId(), id);
}

// An 8 x 4 bar at (1, 1) of a 10 x 6 target, filled with a colour.
TEST(ProgressBarSprite, FillsThePartThePositionStandsFor) {
  // Direction 0 fills from the left, 1 from the right, 2 from the top and 3 from the bottom; 9
  // acts like 3. Halves round to the even number.
  const struct {
    uint8_t direction;
    int32_t min, max, position;
    std::vector<std::string> rows;  // rows 1..4 of the target
  } cases[] = {
      {0, 0, 8, 3, {".###......", ".###......", ".###......", ".###......"}},
      {1, 0, 8, 3, {"......###.", "......###.", "......###.", "......###."}},
      {2, 0, 4, 1, {".########.", "..........", "..........", ".........."}},
      {3, 0, 4, 1, {"..........", "..........", "..........", ".########."}},
      {9, 0, 4, 3, {"..........", ".########.", ".########.", ".########."}},
      // 8 x 5 / 16 = 2.5 rounds to 2; 8 x 7 / 16 = 3.5 rounds to 4.
      {0, 0, 16, 5, {".##.......", ".##.......", ".##.......", ".##......."}},
      {0, 0, 16, 7, {".####.....", ".####.....", ".####.....", ".####....."}},
      {1, 0, 16, 7, {".....####.", ".....####.", ".....####.", ".....####."}},
      // Min = Max draws full.
      {0, 5, 5, 5, {".########.", ".########.", ".########.", ".########."}},
      {0, -10, 10, 10, {".########.", ".########.", ".########.", ".########."}},
      {0, 0, 8, 0, {"..........", "..........", "..........", ".........."}},
  };
  for (const auto& c : cases) {
    VProgressBarSprite bar(nullptr, c.direction, c.max, c.min, c.position);
    bar.SetFillColor(kFill);
    bar.SetPos(1, 1);
    bar.SetWidth(8);
    bar.SetHeight(4);
    auto target = MakeSurface(10, 6, kBack);
    bar.Paint(*target);
    EXPECT_EQ(RowOf(*target, 0, kFill), "..........");
    for (int y = 0; y < 4; ++y) {
      EXPECT_EQ(RowOf(*target, y + 1, kFill), c.rows[static_cast<size_t>(y)])
          << int(c.direction) << " " << c.position << "/" << c.max << " row " << y;
    }
    EXPECT_EQ(RowOf(*target, 5, kFill), "..........");
  }
}

// The position stays at 2 under a min of 5, so the share would be negative and must come out as
// empty.
TEST(ProgressBarSprite, PositionBelowARaisedMinDrawsNothing) {
  VProgressBarSprite bar(nullptr, 0, 10, 0, 2);
  bar.SetFillColor(kFill);
  bar.SetWidth(8);
  bar.SetHeight(2);
  bar.SetMin(5);
  EXPECT_EQ(bar.GetPosition(), 2);
  auto target = MakeSurface(8, 2, kBack);
  bar.Paint(*target);
  EXPECT_EQ(RowOf(*target, 0, kBack), "########");
}

TEST(ProgressBarSprite, RevealsTheSamePartOfItsPicture) {
  // Each column of the picture has its own colour.
  auto picture = MakeSurface(6, 2, 0);
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 2; ++y) SetPixel(*picture, x, y, 0xFF000010u * static_cast<uint32_t>(x + 1));
  VProgressBarSprite bar(picture.get(), 1, 6, 0, 2);
  bar.FitToSurface();
  EXPECT_EQ(bar.GetWidth(), 6);
  EXPECT_EQ(bar.GetHeight(), 2);
  bar.SetPos(2, 0);
  auto target = MakeSurface(9, 2, kBack);
  bar.Paint(*target);
  for (int x = 0; x < 9; ++x) {
    // At 2 of 6 from the right, only target columns 6 and 7 are painted. They show picture columns
    // 4 and 5 in place: the picture is uncovered, not squeezed into the filled part.
    const TARGBColor32 want = (x >= 6 && x < 8) ? 0xFF000010u * static_cast<uint32_t>(x - 2 + 1) : kBack;
    EXPECT_EQ(PixelAt(*target, x, 1), want) << x;
  }
  VProgressBarSprite none(nullptr, 0, 1, 0, 1);
  none.FitToSurface();
  EXPECT_EQ(none.GetWidth(), 0);
}

}  // namespace
