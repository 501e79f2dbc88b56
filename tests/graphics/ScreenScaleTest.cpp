/*
 * Checks the screen scale factor and the functions that apply it to sizes, fonts and grid
 * pictures. The factor is shared by the whole process, so the fixture resets it to 1 around each
 * test. Tests set it directly, as a ratio or through FitScale, and read it back as
 * ScaleFloat(1.0L), which returns the factor unrounded.
 */
#include <gtest/gtest.h>

#include "graphics/ScreenScale.h"

#include <algorithm>

#include "tests/support/TestSurface.h"

namespace {

// Every case starts from the start-up factor and leaves it behind.
class ScreenScaleTest : public ::testing::Test {
 protected:
  void SetUp() override { SetScreenScale(1.0L); }
  void TearDown() override { SetScreenScale(1.0L); }
};

TEST_F(ScreenScaleTest, StartsUnscaled) {
  EXPECT_FALSE(IsScreenScaled());
  for (int32_t n : {-7, 0, 1, 5, 1023}) EXPECT_EQ(ScaleSize(n), n);
  EXPECT_EQ(ScaleFloat(11.0L), 11.0L);
}

TEST_F(ScreenScaleTest, FitScaleLetsTheNarrowerSideDecide) {
  struct Case { int32_t boxW, boxH; long double factor; int32_t w, h; };
  // The factor is the smaller of box width / 1024 and box height / 768. For 1000 x 500 these are
  // about 0.977 and 0.651, so the height decides and the width becomes 1024 * 500 / 768 = 666.7,
  // rounded to 667.
  const Case cases[] = {
      {800, 600, 0.78125L, 800, 600},
      {1280, 768, 1.0L, 1024, 768},   // wider box: the height decides
      {1024, 1000, 1.0L, 1024, 768},  // taller box: the width decides
      {1024 * 2, 768 * 2, 2.0L, 2048, 1536},  // a tie goes to the width
      {1366, 768, 1.0L, 1024, 768},
      {1000, 500, 500.0L / 768.0L, 667, 500},
  };
  for (const Case& c : cases) {
    // Starting at -1 makes an output that was never written show up.
    int32_t w = -1, h = -1;
    FitScale(1024, 768, c.boxW, c.boxH, w, h);
    EXPECT_EQ(ScaleFloat(1.0L), c.factor) << c.boxW << "x" << c.boxH;
    EXPECT_EQ(w, c.w) << c.boxW << "x" << c.boxH;
    EXPECT_EQ(h, c.h) << c.boxW << "x" << c.boxH;
  }
}

TEST_F(ScreenScaleTest, RoundingTakesHalvesToEvenOrDown) {
  struct Case { long double factor; int32_t v, size, halfDown; };
  // Only exact halves differ: 0.5 * 7 = 3.5 gives 4 to even and 3 half down, while 0.75 * 33 =
  // 24.75 gives 25 both ways.
  const Case cases[] = {
      {0.5L, 5, 2, 2},  {0.5L, 7, 4, 3},  {0.5L, 3, 2, 1}, {0.5L, 1, 0, 0},
      {0.5L, -5, -2, -2}, {0.5L, -3, -2, -1},  // toward zero, also below 0
      {1.5L, 3, 4, 4},  {1.5L, 5, 8, 7},  {0.75L, 10, 8, 7}, {0.75L, 33, 25, 25},
      {0.78125L, 64, 50, 50}, {0.78125L, 100, 78, 78},
  };
  for (const Case& c : cases) {
    SetScreenScale(c.factor);
    EXPECT_TRUE(IsScreenScaled());
    EXPECT_EQ(ScaleSize(c.v), c.size) << double(c.factor) << " x " << c.v;
    EXPECT_EQ(ScaleSizeHalfDown(c.v), c.halfDown) << double(c.factor) << " x " << c.v;
  }
}

TEST_F(ScreenScaleTest, FontSizesAreNotRounded) {
  SetScreenScale(0.8L);
  EXPECT_EQ(ScaleFloat(11.0L), 11.0L * 0.8L);
  // The ratio is base first, target second: 3 to 2 means a factor of 2/3.
  SetScreenScaleRatio(3, 2);
  EXPECT_EQ(ScaleFloat(3.0L), 2.0L);
}

TEST_F(ScreenScaleTest, EmptyBaseAreaKeepsTheFactor) {
  SetScreenScale(0.5L);
  int32_t w = -1, h = -1;
  // With a base width of 0 no factor can be derived, so 0.5 stays and the outputs are the base
  // sides times it: 0 and 384.
  FitScale(0, 768, 800, 600, w, h);
  EXPECT_EQ(ScaleFloat(1.0L), 0.5L);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 384);
}

TEST_F(ScreenScaleTest, EmptyBoxKeepsTheFactor) {
  for (const auto& [boxW, boxH] : {std::pair{0, 0}, std::pair{0, 600}, std::pair{800, 0}, std::pair{-5, 600}}) {
    // Set again for each box, so one case cannot hide a change made by another.
    SetScreenScale(0.5L);
    int32_t w = -1, h = -1;
    FitScale(1024, 768, boxW, boxH, w, h);
    EXPECT_EQ(ScaleFloat(1.0L), 0.5L) << boxW << "x" << boxH;
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 384);
  }
}

TEST_F(ScreenScaleTest, GridPicturesScaleToWholeEqualCells) {
  struct Case {
    long double factor;
    int32_t w, h, rows, cols, outW, outH;
  };
  // In the first case 60 * 0.75 = 45 does not split into two equal rows, so the height drops to 2
  // * 22 = 44.
  const Case cases[] = {
      {0.75L, 100, 60, 2, 3, 75, 44},  // cells of 25 x 22
      {1.0L, 4, 1, 1, 4, 4, 1},
      {0.5L, 10, 10, 0, -1, 5, 5},     // no grid: one cell
  };
  for (const Case& c : cases) {
    SetScreenScale(c.factor);
    TTestSurface src, dst;
    src.SetSize(c.w, c.h);
    std::fill(src.Pixels.begin(), src.Pixels.end(), 0xFF336699u);
    ScaleGridSurface(dst, src, c.rows, c.cols);
    EXPECT_EQ(dst.Width, c.outW) << double(c.factor);
    EXPECT_EQ(dst.Height, c.outH) << double(c.factor);
    // The zoom's fixed-point weights may round a flat colour by one step.
    const TARGBColor32 mid = dst.At(dst.Width / 2, dst.Height / 2);
    // The four bytes are compared one by one, so the tolerance of 1 holds for each channel.
    for (int shift : {24, 16, 8, 0}) {
      EXPECT_NEAR(static_cast<int>((mid >> shift) & 0xFF), (0xFF336699u >> shift) & 0xFF, 1);
    }
  }
}

}  // namespace
