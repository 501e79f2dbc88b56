/*
 * Checks rotation, line and bevel drawing on images of a few pixels. Expected positions are worked
 * out by hand, while blended colours come from running SpanRoutines.BlendColorSpan on a single
 * pixel, so they follow whichever blend routine is installed. One helper compares an image with a
 * copy taken before drawing, the other draws into a zeroed buffer and lists the pixels hit.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "graphics/Y_Blend.h"
#include "graphics/Y_Draw.h"
#include "tests/graphics/TestImage.h"

namespace {

using Px = TARGBColor32;

TEST(Rotations, ThreeByTwo) {
  TestImage src(3, 2, 1);
  TestImage cw(2, 3, 2);
  // Here destination (x, y) takes source (y, 1 - x), so (0, 2) reads (2, 1).
  RotatePixelsBufCW(cw.buf(), src.buf());
  EXPECT_EQ(cw.at(0, 0), src.at(0, 1));
  EXPECT_EQ(cw.at(1, 0), src.at(0, 0));
  EXPECT_EQ(cw.at(0, 2), src.at(2, 1));
  TestImage ccw(2, 3, 2);
  // The opposite turn takes source (2 - y, x), so (1, 2) reads (0, 1).
  RotatePixelsBufCCW(ccw.buf(), src.buf());
  EXPECT_EQ(ccw.at(0, 0), src.at(2, 0));
  EXPECT_EQ(ccw.at(1, 2), src.at(0, 1));
  TestImage half(3, 2, 2, true);
  RotatePixelsBuf180(half.buf(), src.buf());
  EXPECT_EQ(half.at(0, 0), src.at(2, 1));
  EXPECT_EQ(half.at(2, 1), src.at(0, 0));
  // A smaller destination gets the turned bottom-right part; the rest stays.
  TestImage small(2, 3, 4), before = small;
  RotatePixelsBuf180(small.buf(), src.buf());
  // Destination (1, 1) reads source (3 - 1 - 1, 2 - 1 - 1) = (1, 0); row 2 has no source row.
  EXPECT_EQ(small.at(1, 1), src.at(1, 0));
  EXPECT_EQ(small.at(0, 2), before.at(0, 2));
  TestImage empty(0, 0, 1);
  RotatePixelsBufCW(small.buf(), empty.buf());
}

std::set<std::pair<int, int>> changed(TestImage& a, TestImage& b) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.at(x, y) != b.at(x, y)) out.insert({x, y});
  return out;
}

TEST(Lines, HorizontalAndVertical) {
  TestImage img(8, 12, 1), before = img;
  // The ends may come in either order, and both are drawn.
  DrawHLine(img.buf(), 5, 2, 0, 0xFF010203);
  EXPECT_EQ(changed(img, before), (std::set<std::pair<int, int>>{{2, 0}, {3, 0}, {4, 0}, {5, 0}}));
  TestImage v(8, 12, 1), vBefore = v;
  DrawVLine(v.buf(), 4, 10, 3, 0xFF010203);
  std::set<std::pair<int, int>> rows;
  for (int y = 3; y <= 10; ++y) rows.insert({4, y});
  EXPECT_EQ(changed(v, vBefore), rows);
  // Blended with alpha below 255; far-off and overflowing ends are clipped.
  TestImage b(8, 12, 1, true);
  const Px old = b.at(0, 7);
  // The length of this span doesn't fit in 32 bits, so the ends can't be subtracted as plain ints
  // before clipping.
  DrawHLine(b.buf(), INT32_MIN, INT32_MAX, 7, 0x40FFFFFF);
  Px want = old;
  SpanRoutines.BlendColorSpan(&want, 0x40FFFFFF, 1);
  EXPECT_EQ(b.at(0, 7), want);
  DrawVLine(b.buf(), INT32_MAX, 0, 5, 0xFF000000);
  DrawVLine(b.buf(), -1, 0, 5, 0xFF000000);
}

// Colour 1 stands out from the zero fill. The result is in scan order, by row and then column,
// whatever way the line was drawn.
std::vector<std::pair<int, int>> written(int w, int h, int x1, int y1, int x2, int y2) {
  std::vector<Px> px(size_t(w) * h, 0);
  DrawLineOpaque(TPixelsBuf{px.data(), w * 4, w, h}, x1, y1, x2, y2, 1);
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[size_t(y) * w + x]) out.push_back({x, y});
  return out;
}

TEST(Lines, Bresenham) {
  using P = std::vector<std::pair<int, int>>;
  // The end point (4, 2) is left out, and a half step rounds up: x = 1 gives y = 0.5, drawn in row
  // 1.
  EXPECT_EQ(written(6, 4, 0, 0, 4, 2), (P{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
  P row;
  for (int x = 0; x <= 18; ++x) row.push_back({x, 5});
  // Column 19 is inside the buffer but stays empty: the clipped line ends there, and its end is
  // left out too.
  EXPECT_EQ(written(20, 10, -10, 5, 100, 5), row);
  EXPECT_EQ(written(5, 5, 2, 2, 2, 2), P{});
  EXPECT_EQ(written(5, 5, 1, 4, 1, 0), (P{{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
  // A line clipped at each edge writes only inside.
  for (auto [x1, y1, x2, y2] : std::vector<std::tuple<int, int, int, int>>{
           {-5, 2, 3, 2}, {3, -6, 3, 4}, {2, 2, 40, 9}, {1, 1, 4, 60}, {-1, -10, 20, 30}, {INT32_MIN, 0, INT32_MAX, 9}})
    for (auto [x, y] : written(10, 10, x1, y1, x2, y2)) {
      EXPECT_TRUE(x >= 0 && x < 10 && y >= 0 && y < 10);
    }
}

TEST(Lines, BevelFrame) {
  TestImage a(6, 6, 1), b(6, 6, 1);
  for (TestImage* img : {&a, &b})
    for (Px& p : img->px) p = 0xFF808080;
  // A negative strength darkens top and left and lightens bottom and right, with its size as
  // alpha: -128 gives 0x80. A positive one swaps the sides. Corner order doesn't matter.
  DrawBevelFrame(a.buf(), 1, 1, 4, 4, -128);
  DrawBevelFrame(b.buf(), 4, 4, 1, 1, -128);
  EXPECT_EQ(a.px, b.px);
  auto blended = [](Px c) {
    Px p = 0xFF808080;
    SpanRoutines.BlendColorSpan(&p, c, 1);
    return p;
  };
  EXPECT_EQ(a.at(2, 1), blended(0x80000000));  // top: dark
  EXPECT_EQ(a.at(1, 2), blended(0x80000000));  // left: dark
  EXPECT_EQ(a.at(2, 4), blended(0x80FFFFFF));  // bottom: light
  EXPECT_EQ(a.at(4, 2), blended(0x80FFFFFF));  // right: light
  EXPECT_EQ(a.at(2, 2), 0xFF808080u);
  TestImage raised(6, 6, 1);
  DrawBevelFrame(raised.buf(), 0, 0, 5, 5, 255);
  EXPECT_EQ(raised.at(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(raised.at(2, 5), 0xFF000000u);
}

}  // namespace
