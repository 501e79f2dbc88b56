/*
 * Runs each pixel drawing function beside a slow reference that handles one pixel at a time, both
 * starting from the same image, and compares the complete results. Tables pair a drawing call with
 * its expected effect on a single pixel; the reference loops decide which pixels are hit and apply
 * that effect. Sizes and coordinates come from generators with fixed seeds, and the coordinates
 * include values close to the limits of int. The remaining tests pin exact values for edge cases
 * that random input would seldom reach, then cover rotated, mirrored and filtered drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "graphics/Y_Blend.h"
#include "graphics/Y_Draw.h"
#include "graphics/Y_DrawZoom.h"
#include "graphics/Y_Graphic.h"
#include "tests/graphics/TestImage.h"

namespace {

using Px = TARGBColor32;

// The effect on one pixel, through the span with a count of 1 (the spans' arithmetic is
// checked on its own).
using PixelOp = std::function<void(Px& d, const Px& s)>;

// Joins one drawing call to its single-pixel meaning. The source rectangle is half-open: column
// sx2 and row sy2 are not drawn.
struct BlitCase {
  const char* name;
  std::function<void(const TPixelsBuf& dst, int x, int y, const TPixelsBuf& src, int sx1, int sy1, int sx2, int sy2)> run;
  PixelOp pixel;  // empty: nothing drawn at all
};

// Values at the ends of the range have entries of their own because they must match a different
// operation. With 255, BlendDraw has to equal the plain alpha blend and FadeDraw a copy; BlendDraw
// with 0 and a clear tint must leave the destination alone.
std::vector<BlitCase> blitCases() {
  // Alpha C0 with red 40, green 7F and blue FF: four different values, so channels that get
  // swapped show up as a mismatch.
  const Px tint = 0xC0407FFF;
  return {
      {"CopyRect", CopyRect, [](Px& d, const Px& s) { d = s; }},
      {"AlphaDraw", AlphaDraw, [](Px& d, const Px& s) { SpanRoutines.AlphaBlendSpan(&d, &s, 1); }},
      {"BlendDraw 128", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { BlendDraw(d, x, y, s, a, b, c, e, 128); },
       [](Px& d, const Px& s) { SpanRoutines.BlendSpan(&d, &s, 128, 1); }},
      {"BlendDraw 255", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { BlendDraw(d, x, y, s, a, b, c, e, 255); },
       [](Px& d, const Px& s) { SpanRoutines.AlphaBlendSpan(&d, &s, 1); }},
      {"BlendDraw 0", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { BlendDraw(d, x, y, s, a, b, c, e, 0); },
       nullptr},
      {"FadeDraw 77", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { FadeDraw(d, x, y, s, a, b, c, e, 77); },
       [](Px& d, const Px& s) { FadeSpan(&d, &s, 77, 1); }},
      {"FadeDraw 255", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { FadeDraw(d, x, y, s, a, b, c, e, 255); },
       [](Px& d, const Px& s) { d = s; }},
      {"BlendDrawTinted", [=](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { BlendDrawTinted(d, x, y, tint, s, a, b, c, e, false); },
       [=](Px& d, const Px& s) { TintBlendSpan(&d, &s, tint, 1, false); }},
      {"BlendDrawTinted white", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { BlendDrawTinted(d, x, y, WhiteColor32, s, a, b, c, e, false); },
       [](Px& d, const Px& s) { SpanRoutines.AlphaBlendSpan(&d, &s, 1); }},
      {"BlendDrawTinted white alpha", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { BlendDrawTinted(d, x, y, WhiteColor32, s, a, b, c, e, true); },
       [](Px& d, const Px& s) { TintBlendSpan(&d, &s, WhiteColor32, 1, true); }},
      {"BlendDrawTinted clear", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { BlendDrawTinted(d, x, y, ClearColor32, s, a, b, c, e, true); },
       nullptr},
      {"AddDraw 255", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { AddDraw(d, x, y, s, a, b, c, e, 255); },
       [](Px& d, const Px& s) { SpanRoutines.AddSpan(&d, &s, 1); }},
      {"AddDraw 90", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { AddDraw(d, x, y, s, a, b, c, e, 90); },
       [](Px& d, const Px& s) { AddSpanWithAlpha(&d, &s, 90, 1); }},
      {"AddDrawByAlpha 255", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { AddDrawByAlpha(d, x, y, s, a, b, c, e, 255); },
       [](Px& d, const Px& s) { AddByAlphaSpan(&d, &s, 1); }},
      {"AddDrawByAlpha 90", [](auto& d, int x, int y, auto& s, int a, int b, int c, int e) { AddDrawByAlpha(d, x, y, s, a, b, c, e, 90); },
       [](Px& d, const Px& s) { AddByAlphaSpanWithAlpha(&d, &s, 90, 1); }},
  };
}

// The reference: every pixel of the source rectangle, when that lies inside the source,
// goes to its destination pixel if that exists.
void referenceBlit(TestImage& dst, int x, int y, TestImage& src, int sx1, int sy1, int sx2, int sy2, const PixelOp& op) {
  // A source rectangle that reaches outside the source is refused whole, not trimmed: with a
  // source 10 wide, sx2 = 11 draws nothing. A reversed or empty rectangle passes this test, but
  // then the loops below have no rounds.
  if (!op || sx1 < 0 || sy1 < 0 || sx2 > src.w || sy2 > src.h) return;
  for (int sy = sy1; sy < sy2; ++sy)
    for (int sx = sx1; sx < sx2; ++sx) {
      // Worked out in 64 bits because x can be 2147483647, where adding even one column would
      // overflow an int.
      const int64_t dx = int64_t(x) + sx - sx1, dy = int64_t(y) + sy - sy1;
      // The narrowing back to int is sound only after inside() has accepted the position.
      if (dst.inside(dx, dy)) op(dst.at(int(dx), int(dy)), src.at(sx, sy));
    }
}

// Coordinates inside, at the edges, outside, and far enough out to overflow.
int randomCoord(std::mt19937& rng, int size) {
  // Half of the draws land in or just around the image; the other four kinds each get one draw in
  // eight. Case 3 gives size - 2 to size + 2, where off-by-one errors in clipping show.
  switch (rng() % 8) {
    case 0: return INT32_MIN + int(rng() % 3);
    case 1: return INT32_MAX - int(rng() % 3);
    case 2: return -int(rng() % 40);
    case 3: return size + int(rng() % 5) - 2;
    // Adding 8 keeps the divisor above zero for an image of size 0, which then gets -4 to 3.
    default: return int(rng() % (size + 8)) - 4;
  }
}

TEST(SurfaceDrawing, BlitsMatchTheReferenceForRandomRectangles) {
  std::mt19937 rng(77);
  for (const BlitCase& c : blitCases()) {
    for (int n = 0; n < 400; ++n) {
      // Widths and heights start at 0, so empty sources and empty destinations are part of the
      // run.
      TestImage src(int(rng() % 12), int(rng() % 9), rng(), rng() % 2);
      TestImage dst(int(rng() % 14), int(rng() % 10), rng(), rng() % 2);
      // Copied before anything is drawn, so pixels that neither side touches stay equal and a
      // stray write shows as a difference.
      TestImage want = dst;
      const int x = randomCoord(rng, dst.w), y = randomCoord(rng, dst.h);
      int sx1 = randomCoord(rng, src.w), sy1 = randomCoord(rng, src.h), sx2 = randomCoord(rng, src.w), sy2 = randomCoord(rng, src.h);
      // Independent coordinates seldom form a valid source rectangle, so every third round builds
      // one. With src.w = 6 and sx1 = 4, sx2 becomes 4, 5 or 6. The + 1 in each divisor avoids a
      // division by zero for an empty source and also lets empty rectangles occur.
      if (n % 3 == 0) {  // mostly a source rectangle that lies inside
        sx1 = int(rng() % (src.w + 1));
        sx2 = sx1 + int(rng() % (src.w - sx1 + 1));
        sy1 = int(rng() % (src.h + 1));
        sy2 = sy1 + int(rng() % (src.h - sy1 + 1));
      }
      referenceBlit(want, x, y, src, sx1, sy1, sx2, sy2, c.pixel);
      c.run(dst.buf(), x, y, src.buf(), sx1, sy1, sx2, sy2);
      // ASSERT ends the test at the first mismatch, so the message holds the one set of
      // coordinates needed to reproduce it and later rounds add no noise.
      ASSERT_EQ(dst.px, want.px) << c.name << " at " << x << "," << y << " from " << sx1 << "," << sy1 << "-" << sx2 << "," << sy2;
    }
  }
}

// Like BlitCase, but for operations that change a rectangle in place and so have no source pixel.
struct RectCase {
  const char* name;
  std::function<void(const TPixelsBuf& buf, int x1, int y1, int x2, int y2)> run;
  std::function<void(Px& p)> pixel;  // empty: nothing drawn
};

TEST(SurfaceDrawing, RectangleOperationsMatchTheReference) {
  // Static storage lets the capture-less lambdas below read the tables; ordinary local arrays
  // would have to be captured.
  static uint8_t tr[256], tg[256], tb[256];
  // Each channel gets a different mapping, so using the wrong table is noticed: input 0 becomes
  // 0x55 in red, 255 in green and 0 in blue.
  for (int i = 0; i < 256; ++i) {
    tr[i] = uint8_t(i ^ 0x55);
    tg[i] = uint8_t(255 - i);
    tb[i] = uint8_t(i / 3);
  }
  // The alpha of BlendFillRect sits in the top byte of the colour: 0x64 is the 100 of the case
  // name. FF must store the colour as it is, and 00 must change nothing even though the colour
  // part is white.
  const RectCase cases[] = {
      {"FillRectColor", [](auto& b, int x1, int y1, int x2, int y2) { FillRectColor(b, x1, y1, x2, y2, 0x12345678); },
       [](Px& p) { p = 0x12345678; }},
      {"BlendFillRect 100", [](auto& b, int x1, int y1, int x2, int y2) { BlendFillRect(b, x1, y1, x2, y2, 0x64FF0000); },
       [](Px& p) { SpanRoutines.BlendColorSpan(&p, 0x64FF0000, 1); }},
      {"BlendFillRect 255", [](auto& b, int x1, int y1, int x2, int y2) { BlendFillRect(b, x1, y1, x2, y2, 0xFF00FF00); },
       [](Px& p) { p = 0xFF00FF00; }},
      {"BlendFillRect 0", [](auto& b, int x1, int y1, int x2, int y2) { BlendFillRect(b, x1, y1, x2, y2, 0x00FFFFFF); }, nullptr},
      {"SetAlphaRect", [](auto& b, int x1, int y1, int x2, int y2) { SetAlphaRect(b, x1, y1, x2, y2, 9); },
       [](Px& p) { p = (p & 0xFFFFFF) | 0x09000000; }},
      {"MapChannelsRect", [](auto& b, int x1, int y1, int x2, int y2) { MapChannelsRect(b, x1, y1, x2, y2, tr, tg, tb); },
       [](Px& p) { MapChannelsSpan(&p, 1, tr, tg, tb); }},
      {"ShiftHSLRectFixed", [](auto& b, int x1, int y1, int x2, int y2) { ShiftHSLRectFixed(b, x1, y1, x2, y2, 1000, -300, 50); },
       [](Px& p) { p = ShiftHSL(p, 1000, -300, 50); }},
  };
  std::mt19937 rng(5);
  for (const RectCase& c : cases) {
    for (int n = 0; n < 400; ++n) {
      TestImage img(int(rng() % 14), int(rng() % 10), rng(), rng() % 2);
      TestImage want = img;
      const int x1 = randomCoord(rng, img.w), y1 = randomCoord(rng, img.h);
      const int x2 = randomCoord(rng, img.w), y2 = randomCoord(rng, img.h);
      // Tests every pixel of the image against the rectangle instead of clipping the rectangle. No
      // arithmetic is done on the coordinates, so extreme values cannot overflow here, and a
      // reversed rectangle simply matches no pixel.
      if (c.pixel)
        for (int y = 0; y < img.h; ++y)
          for (int x = 0; x < img.w; ++x)
            if (x >= x1 && x < x2 && y >= y1 && y < y2) c.pixel(want.at(x, y));
      c.run(img.buf(), x1, y1, x2, y2);
      ASSERT_EQ(img.px, want.px) << c.name << " " << x1 << "," << y1 << "-" << x2 << "," << y2;
    }
  }
}

TEST(SurfaceDrawing, WholeBufferOperations) {
  TestImage img(5, 3, 1);
  const TestImage original = img;
  BlendFill(img.buf(), 0x00FFFFFF);  // alpha 0: untouched, unlike the span itself
  EXPECT_EQ(img.px, original.px);
  // White is the neutral factor: every channel, alpha included, must come back without a rounding
  // loss.
  ModulateColor(img.buf(), WhiteColor32);
  EXPECT_EQ(img.px, original.px);
  ModulateColor(img.buf(), 0x80FF8040);
  for (size_t i = 0; i < img.px.size(); ++i) {
    // The span reads the saved original and writes to a separate pixel, since the image itself has
    // already been modulated.
    Px want = 0;
    SpanRoutines.ModulateSpan(&want, &original.px[i], 0x80FF8040, 1);
    EXPECT_EQ(img.px[i], want);
  }
  // Modulating by the clear colour zeroes alpha as well as colour; the 15 is the 5 x 3 pixels of
  // the image.
  ModulateColor(img.buf(), ClearColor32);
  EXPECT_EQ(img.px, std::vector<Px>(15, 0));
  // The key is compared without its alpha: 12ABCDEF matches FFABCDEF and gets alpha 0. The
  // neighbour differs by one in blue, so it becomes opaque. Both keep their colour bits.
  img.at(1, 1) = 0x12ABCDEF;
  img.at(2, 1) = 0x12ABCDEE;
  ColorKeyAlpha(img.buf(), 0xFFABCDEF);
  EXPECT_EQ(img.at(1, 1), 0x00ABCDEFu);
  EXPECT_EQ(img.at(2, 1), 0xFFABCDEEu);
  FillColor(img.buf(), 7);
  EXPECT_EQ(img.px, std::vector<Px>(15, 7));
  TestImage empty(0, 4, 1);
  FillColor(empty.buf(), 7);  // nothing to touch
}

TEST(SurfaceDrawing, BlitEdgeCases) {
  TestImage src(10, 10, 3), dst(10, 10, 4);
  TestImage copy = dst;
  BlendDraw(dst.buf(), 0, 0, src.buf(), 0, 0, 10, 10, 128);
  // A skipped row would still equal the copy taken before the draw, so one changed pixel per row
  // is enough evidence.
  for (int y = 0; y < 10; ++y)  // every row is drawn
    EXPECT_NE(std::vector<Px>(&dst.at(0, y), &dst.at(0, y) + 10), std::vector<Px>(&copy.at(0, y), &copy.at(0, y) + 10));
  TestImage a(10, 10, 4), b(10, 10, 4);
  // Drawing at 1,2 pushes one column and two rows off the destination, so the two functions are
  // compared while clipping, too.
  BlendDraw(a.buf(), 1, 2, src.buf(), 0, 0, 10, 10, 255);
  AlphaDraw(b.buf(), 1, 2, src.buf(), 0, 0, 10, 10);
  EXPECT_EQ(a.px, b.px);
  TestImage c(10, 10, 4), before = c;
  CopyRect(c.buf(), 0, 0, src.buf(), 0, 0, 11, 1);  // one beyond the source
  EXPECT_EQ(c.px, before.px);
  // Clipping on the destination side drops source columns 0 to 2: columns 3 to 9 land on 0 to 6,
  // and column 7 must keep its old value.
  CopyRect(c.buf(), -3, 0, src.buf(), 0, 0, 10, 1);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(c.at(x, 0), src.at(x + 3, 0));
  EXPECT_EQ(c.at(7, 0), before.at(7, 0));
}

TEST(SurfaceDrawing, Masks) {
  std::vector<uint8_t> coverage = {0, 255, 128, 10, 255, 0};
  // Two rows of three coverage values: 0, 255, 128 and then 10, 255, 0. The first 3 is the
  // distance between rows in bytes.
  const TPixelsBufRef mask{coverage.data(), 3, 3, 2, 8, 8, {}};
  TestImage img(4, 4, 8), before = img;
  DrawMaskBlend(img.buf(), 0, 0, mask, 0x00FF0000);
  EXPECT_EQ(img.px, before.px);  // alpha 0 blends nothing
  // At 2,3 only the first two values of the first row fit. Both pixels become 0 in full, colour
  // bits included, because replacing does not keep what was there, in contrast to the blend above.
  DrawMaskReplace(img.buf(), 2, 3, mask, 0x00FF0000);  // clipped to one pixel... then two
  EXPECT_EQ(img.at(2, 3), 0u);
  EXPECT_EQ(img.at(3, 3), 0u);
  EXPECT_EQ(img.at(1, 3), before.at(1, 3));
  TestImage rep(4, 4, 8);
  // With x = -1 the first mask column is cut off, so 255 and 128 land on row 1, and 255 and 0 on
  // row 2. Coverage becomes the alpha of an opaque colour: 128 gives 80102030, while coverage 0
  // gives a pixel of plain 0.
  DrawMaskReplace(rep.buf(), -1, 1, mask, 0xFF102030);
  EXPECT_EQ(rep.at(0, 1), 0xFF102030u);
  EXPECT_EQ(rep.at(1, 1), 0x80102030u);
  EXPECT_EQ(rep.at(0, 2), 0xFF102030u);
  EXPECT_EQ(rep.at(1, 2), 0u);
  // Same data with 32 in place of 8 as the fifth value; a mask of that depth must be refused
  // without drawing.
  const TPixelsBufRef wrongDepth{coverage.data(), 3, 3, 2, 32, 8, {}};
  TestImage same(4, 4, 8), sameBefore = same;
  DrawMaskReplace(same.buf(), 0, 0, wrongDepth, 0xFF102030);
  EXPECT_EQ(same.px, sameBefore.px);
}

TEST(SurfaceDrawing, ShiftHslRect) {
  // The expected values include the rounding of the trip to HSL and back: with no shift at all, FF
  // still becomes FE and 33 becomes 32. Skipping the conversion for a zero shift would therefore
  // change the results.
  struct Case { Px in; double hue; Px out; };
  for (const Case& c : {Case{0xFFFF0000, 0.5, 0xFF00FEFE}, Case{0xFFFF0000, 0, 0xFFFE0000},
                        Case{0xFF336699, 0, 0xFF326599}}) {
    Px p = c.in;
    ShiftHSLRect(TPixelsBuf{&p, 4, 1, 1}, 0, 0, 1, 1, c.hue, 0, 0);
    EXPECT_EQ(p, c.out) << std::hex << c.in;
  }
}

// ---- Stretched nearest ----------------------------------------------------------------

struct StretchCase {
  const char* name;
  // Both rectangles are given by their corners, destination box first; the box size follows from
  // the differences.
  std::function<void(const TPixelsBuf& d, int x1, int y1, int x2, int y2, const TPixelsBuf& s, int a, int b, int c, int e)> run;
  PixelOp pixel;
};

// The stretch set-up by the book, per destination pixel of the unclipped box, with the
// sample kept on the source rectangle's last column and row.
void referenceStretch(TestImage& dst, int x1, int y1, int x2, int y2, TestImage& src, int sx1, int sy1, int sx2,
                      int sy2, const PixelOp& op) {
  // Equal corners would make the step computation below divide by zero. A mirrored box, x2 < x1,
  // gets past this line but gives the loops no rounds, so it draws nothing.
  if (x2 == x1 || y2 == y1 || sx1 >= sx2 || sy1 >= sy2) return;
  if (sx1 < 0 || sx2 > src.w || sy1 < 0 || sy2 > src.h) return;
  // Source distance per destination pixel with 16 fractional bits. The + 1 makes up for the
  // truncated division: 2 columns on 6 pixels give 21845, and 3 x 21845 = 65535 would still read
  // column 0, while 3 x 21846 = 65538 reads column 1.
  const int64_t stepX = int64_t(sx2 - sx1) * 65536 / (int64_t(x2) - x1) + 1;
  const int64_t stepY = int64_t(sy2 - sy1) * 65536 / (int64_t(y2) - y1) + 1;
  for (int64_t j = 0; j < int64_t(y2) - y1; ++j)
    for (int64_t i = 0; i < int64_t(x2) - x1; ++i) {
      // Positions are skipped, not clipped away, so i keeps counting from the box's true left edge
      // and the visible part samples the same columns as an unclipped draw.
      if (!dst.inside(x1 + i, y1 + j)) continue;
      // The rounded-up step can run past the end in a wide box, hence the limit to the last column
      // of the rectangle, which may lie before the last column of the source.
      const int64_t sx = std::min<int64_t>((int64_t(sx1) * 65536 + i * stepX) >> 16, sx2 - 1);
      const int64_t sy = std::min<int64_t>((int64_t(sy1) * 65536 + j * stepY) >> 16, sy2 - 1);
      op(dst.at(int(x1 + i), int(y1 + j)), src.at(int(sx), int(sy)));
    }
}

TEST(SurfaceDrawing, StretchedDrawsMatchTheReference) {
  const Px tint = 0x90FF4020;
  const StretchCase cases[] = {
      {"ZoomNearest", ZoomNearest, [](Px& d, const Px& s) { d = s; }},
      {"StretchAlphaDraw", StretchAlphaDraw,
       [](Px& d, const Px& s) { AlphaBlendScaledSpan(&d, &s, 1, 0, 0); }},
      {"StretchBlendDraw", [](auto& d, int a, int b, int c, int e, auto& s, int f, int g, int h, int i) { StretchBlendDraw(d, a, b, c, e, s, f, g, h, i, 99); },
       [](Px& d, const Px& s) { BlendScaledSpan(&d, &s, 99, 1, 0, 0); }},
      {"StretchFadeDraw", [](auto& d, int a, int b, int c, int e, auto& s, int f, int g, int h, int i) { StretchFadeDraw(d, a, b, c, e, s, f, g, h, i, 99); },
       [](Px& d, const Px& s) { FadeSpan(&d, &s, 99, 1); }},
      {"StretchAddDraw", [](auto& d, int a, int b, int c, int e, auto& s, int f, int g, int h, int i) { StretchAddDraw(d, a, b, c, e, s, f, g, h, i, 99); },
       [](Px& d, const Px& s) { AddSpanWithAlpha(&d, &s, 99, 1); }},
      {"StretchAddDrawByAlpha", [](auto& d, int a, int b, int c, int e, auto& s, int f, int g, int h, int i) { StretchAddDrawByAlpha(d, a, b, c, e, s, f, g, h, i, 99); },
       [](Px& d, const Px& s) { AddByAlphaSpanWithAlpha(&d, &s, 99, 1); }},
      {"StretchBlendDrawTinted", [=](auto& d, int a, int b, int c, int e, auto& s, int f, int g, int h, int i) { StretchBlendDrawTinted(d, a, b, c, e, tint, s, f, g, h, i, false); },
       [=](Px& d, const Px& s) { TintBlendSpan(&d, &s, tint, 1, true); }},  // alpha blended even without WithAlpha
  };
  std::mt19937 rng(21);
  for (const StretchCase& c : cases) {
    for (int n = 0; n < 400; ++n) {
      // Sources hold at least one pixel here, while destinations may still be empty.
      TestImage src(1 + int(rng() % 9), 1 + int(rng() % 7), rng(), rng() % 2);
      TestImage dst(int(rng() % 16), int(rng() % 12), rng(), rng() % 2);
      TestImage want = dst;
      const int x1 = randomCoord(rng, dst.w), y1 = randomCoord(rng, dst.h);
      // Puts the second corner 3 before to 26 after the first, so most boxes have a drawable size.
      // The sum is formed in 64 bits and clamped, because v may already sit at the limit of int.
      auto near = [&](int v) { return int(std::clamp<int64_t>(int64_t(v) + int(rng() % 30) - 3, INT32_MIN, INT32_MAX)); };
      int x2 = near(x1), y2 = near(y1);
      if (rng() % 4 == 0) x2 = randomCoord(rng, dst.w);
      // Gives -1 to src.w, so rectangles that start outside the source, are empty or are reversed
      // come up regularly beside valid ones.
      int sx1 = int(rng() % (src.w + 2)) - 1, sx2 = int(rng() % (src.w + 2)) - 1;
      int sy1 = int(rng() % (src.h + 2)) - 1, sy2 = int(rng() % (src.h + 2)) - 1;
      if (int64_t(x2) - x1 == int64_t(sx2) - sx1 && int64_t(y2) - y1 == int64_t(sy2) - sy1) continue;  // the twin's case
      // The reference visits every pixel of the unclipped box, so gigantic boxes would take far
      // too long; HugeBoxesStayInsideTheBuffers draws those without it.
      if (std::abs(int64_t(x2) - x1) > 100000 || std::abs(int64_t(y2) - y1) > 100000) continue;
      referenceStretch(want, x1, y1, x2, y2, src, sx1, sy1, sx2, sy2, c.pixel);
      c.run(dst.buf(), x1, y1, x2, y2, src.buf(), sx1, sy1, sx2, sy2);
      ASSERT_EQ(dst.px, want.px) << c.name << " box " << x1 << "," << y1 << "-" << x2 << "," << y2 << " src " << sx1 << ","
                                 << sy1 << "-" << sx2 << "," << sy2;
    }
  }
}

TEST(SurfaceDrawing, StretchMendsAndEqualSizes) {
  // A 1-pixel source drawn 300 wide: the last samples stay on the source's only column.
  TestImage one(1, 1, 1), wide(300, 1, 2);
  ZoomNearest(wide.buf(), 0, 0, 300, 1, one.buf(), 0, 0, 1, 1);
  EXPECT_EQ(wide.px, std::vector<Px>(300, one.px[0]));
  TestImage two(2, 1, 1), wider(381, 1, 2);
  // The step is 131072 / 381 + 1 = 345, and the last pixel samples 380 x 345 = 131100, which is
  // column 2 of a source with columns 0 and 1. Only the limit brings it back to column 1.
  ZoomNearest(wider.buf(), 0, 0, 381, 1, two.buf(), 0, 0, 2, 1);
  EXPECT_EQ(wider.at(380, 0), two.at(1, 0));
  EXPECT_EQ(wider.at(0, 0), two.at(0, 0));
  // A reversed source rectangle draws nothing.
  TestImage src(4, 4, 3), dst(8, 8, 4), before = dst;
  // The first call has its source columns reversed, 4 to 2, and the second its rows, 4 to 1.
  ZoomNearest(dst.buf(), 0, 0, 8, 8, src.buf(), 4, 0, 2, 4);
  StretchAlphaDraw(dst.buf(), 0, 0, 8, 8, src.buf(), 0, 4, 4, 1);
  EXPECT_EQ(dst.px, before.px);
  // Steps of wide sources need 64 bits.
  TestImage long1(40000, 1, 5), half(20000, 1, 6);
  // 40000 x 65536 is 2621440000, more than an int holds. The step comes to 131073, so pixel i
  // reads column 2i: the extra 1 per pixel adds less than 65536 over the whole row.
  ZoomNearest(half.buf(), 0, 0, 20000, 1, long1.buf(), 0, 0, 40000, 1);
  for (int i = 0; i < 20000; i += 997) EXPECT_EQ(half.at(i, 0), long1.at(2 * i, 0)) << i;
  // Equal sizes use the unstretched twin.
  TestImage a(8, 8, 4), b(8, 8, 4);
  StretchBlendDrawTinted(a.buf(), 1, 1, 5, 5, WhiteColor32, src.buf(), 0, 0, 4, 4, true);
  BlendDrawTinted(b.buf(), 1, 1, WhiteColor32, src.buf(), 0, 0, 4, 4, true);
  EXPECT_EQ(a.px, b.px);
}

TEST(SurfaceDrawing, HugeBoxesStayInsideTheBuffers) {
  TestImage src(4, 3, 1), dst(6, 5, 2);
  // The first box is 4294967295 pixels wide, too much for an int. The calls in the loop have no
  // expected pixels; they exercise the clipping and stepping at such sizes, where a wrong result
  // would reach outside a buffer.
  const int boxes[][4] = {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, 0, 3, 3}, {-5, -5, INT32_MAX, 4},
                          {2, 2, 3, INT32_MAX}, {INT32_MAX - 1, 0, INT32_MAX, 5}};
  for (const auto& b : boxes) {
    for (int filter = 0; filter < 3; ++filter) StretchDrawFiltered(dst.buf(), b[0], b[1], b[2], b[3], src.buf(), filter);
    StretchAlphaDraw(dst.buf(), b[0], b[1], b[2], b[3], src.buf(), 0, 0, 4, 3);
    StretchBlendBilinear(dst.buf(), b[0], b[1], b[2], b[3], src.buf());
    StretchBlendDrawTinted(dst.buf(), b[0], b[1], b[2], b[3], 0x80FFFFFF, src.buf(), 1, 1, 3, 2, false);
  }
  // Far beyond the box, the samples stay on the source's last column and row.
  TestImage one(3, 3, 5), small(2, 2, 6);
  // The step shrinks to 1 here. Pixel 1 lies 2147483649 into the box, so its sample position is
  // 32768, which has to be held at column 2 and row 2.
  ZoomNearest(small.buf(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, one.buf(), 0, 0, 3, 3);
  EXPECT_EQ(small.at(1, 1), one.at(2, 2));
}

// ---- Transformed drawing ----------------------------------------------------------------

TEST(TransformedDrawing, IdentityMirrorAndQuarterTurn) {
  TestImage src(5, 5, 7);
  // Opaque pixels make a blended draw equal to a copy, which the exact comparisons below depend
  // on.
  for (Px& p : src.px) p |= 0xFF000000;
  TestImage dst(12, 12, 8), want = dst;
  DrawTransformed(dst.buf(), 3, 4, src.buf(), 0, 1, 1, 0, false);
  CopyRect(want.buf(), 3, 4, src.buf(), 0, 0, 5, 5);
  EXPECT_EQ(dst.px, want.px);

  TestImage mirrored(12, 12, 8), mirrorWant(12, 12, 8);
  // A scale of -1 mirrors within the same box: destination columns 3 to 7 stay in use and read
  // source columns 4 down to 0.
  DrawTransformed(mirrored.buf(), 3, 4, src.buf(), 0, -1, 1, 0, false);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) mirrorWant.at(3 + x, 4 + y) = src.at(4 - x, y);
  EXPECT_EQ(mirrored.px, mirrorWant.px);

  TestImage turned(5, 5, 9), turnWant(5, 5, 9);
  // A square source turned by a quarter fills the same 5 x 5 box, so all of the destination can be
  // compared.
  DrawTransformed(turned.buf(), 0, 0, src.buf(), std::numbers::pi / 2, 1, 1, 0, false);
  RotatePixelsBufCCW(turnWant.buf(), src.buf());  // anticlockwise on the screen
  EXPECT_EQ(turned.px, turnWant.px);
}

TEST(TransformedDrawing, StaysInsideBothBuffersForRandomTransforms) {
  std::mt19937 rng(31);
  // Angles in radians beyond a full turn either way, and scales that mirror as well as shrink and
  // enlarge.
  std::uniform_real_distribution<double> angle(-10, 10), scale(-3, 3);
  for (int n = 0; n < 600; ++n) {
    TestImage src(1 + int(rng() % 9), 1 + int(rng() % 9), rng(), rng() % 2);
    TestImage dst(1 + int(rng() % 20), 1 + int(rng() % 20), rng(), rng() % 2);
    const int x = int(rng() % 40) - 20, y = int(rng() % 40) - 20;
    DrawTransformed(dst.buf(), x, y, src.buf(), angle(rng), scale(rng), scale(rng), int(rng() % 3), rng() % 2);
  }
  TestImage src(4, 4, 1), dst(4, 4, 2), before = dst;
  // Four calls that must draw nothing: a zero scale, an angle that is no number, a position right
  // of the destination, and a scale of 1e-300. The last is not zero, but its inverse is 1e300,
  // which no integer coordinate can hold.
  DrawTransformed(dst.buf(), 0, 0, src.buf(), 0, 0, 1, 1, false);
  DrawTransformed(dst.buf(), 0, 0, src.buf(), NAN, 1, 1, 1, false);
  DrawTransformed(dst.buf(), 1000, 0, src.buf(), 0, 1, 1, 1, false);
  DrawTransformed(dst.buf(), 0, 0, src.buf(), 0, 1e-300, 1, 1, false);
  EXPECT_EQ(dst.px, before.px);
}

TEST(TransformedDrawing, FilteredEdgesFadeOut) {
  TestImage src(4, 4, 7);
  for (Px& p : src.px) p |= 0xFF000000;
  TestImage dst(10, 10, 8);
  // An opaque background makes the fading measurable: alpha can drop below 255 in column 6 only if
  // the draw wrote there. The source covers columns 2 to 5.
  FillColor(dst.buf(), 0xFF000000);
  DrawTransformed(dst.buf(), 2, 2, src.buf(), 0, 1, 1, 1, false);
  // Inside the source exactly; the widened column right of it samples outside.
  EXPECT_EQ(dst.at(3, 3), src.at(1, 1));
  EXPECT_LT(dst.at(6, 3) >> 24, 255u);
}

}  // namespace
