#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/CPUInf.h"
#include "graphics/Y_Blend.h"
#include "graphics/Y_DrawZoom.h"
#include "graphics/Y_Filter.h"
#include "graphics/Y_Graphic.h"
#include "tests/graphics/TestImage.h"

namespace {

using Px = TARGBColor32;

// The filtered zoom by the book, per destination pixel of the unclipped box: samples at
// pixel centres, the interior sampler where the whole neighbourhood lies inside the
// source in both axes, the edge sampler elsewhere.
void referenceZoom(int filter, TestImage& dst, int x1, int y1, int x2, int y2, TestImage& src, int sx1, int sy1,
                   int sx2, int sy2) {
  if (x2 - x1 == sx2 - sx1 && y2 - y1 == sy2 - sy1) {
    CopyRect(dst.buf(), x1, y1, src.buf(), sx1, sy1, sx2, sy2);
    return;
  }
  if (x2 == x1 || y2 == y1 || sx1 >= sx2 || sy1 >= sy2 || sx1 < 0 || sx2 > src.w || sy1 < 0 || sy2 > src.h) return;
  const int64_t stepX = int64_t(sx2 - sx1) * 65536 / (x2 - x1) + 1, stepY = int64_t(sy2 - sy1) * 65536 / (y2 - y1) + 1;
  const int64_t startX = int64_t(sx1) * 65536 + (stepX >> 1) - 32768;
  const int64_t startY = int64_t(sy1) * 65536 + (stepY >> 1) - 32768;
  const int reach = filter == kFilterBicubic ? 2 : 1;
  const TPixelsBuf s = src.buf();
  for (int j = 0; j < y2 - y1; ++j)
    for (int i = 0; i < x2 - x1; ++i) {
      if (!dst.inside(x1 + i, y1 + j)) continue;
      const int64_t px = startX + i * stepX, py = startY + j * stepY;
      const bool inner = (px >> 16) >= reach && (px >> 16) <= src.w - 1 - reach && (py >> 16) >= reach &&
                         (py >> 16) <= src.h - 1 - reach;
      dst.at(x1 + i, y1 + j) = (inner ? SamplerRoutines.Interior(filter) : SamplerRoutines.Edge(filter))(s, px, py);
    }
}

TEST(Zoom, FourByFourToSixBySixBilinear) {
  TestImage src(4, 4, 1);
  TestImage dst(6, 6, 2), want = dst;
  ZoomBilinear(dst.buf(), 0, 0, 6, 6, src.buf(), 0, 0, 4, 4);
  referenceZoom(kFilterBilinear, want, 0, 0, 6, 6, src, 0, 0, 4, 4);
  EXPECT_EQ(dst.px, want.px);
  // StepX = 4 * 65536 / 6 + 1 = 43691; column 2 samples at 43691 * 2.5 - 32768 = 76459.5
  // (xi 1, f 42), row 3 at 120150 (yi 1, f 213): all four neighbours inside.
  const Px p00 = src.at(1, 1), p10 = src.at(2, 1), p01 = src.at(1, 2), p11 = src.at(2, 2);
  Px expected = 0;
  for (int c = 0; c < 4; ++c) {
    auto ch = [c](Px v) { return (v >> (8 * c)) & 0xFF; };
    const uint32_t fx = (76459 >> 8) & 0xFF, fy = (120150 >> 8) & 0xFF;
    uint32_t v;
    if (SamplerRoutines.Interior(kFilterBilinear) == PlainSamplerRoutines().Interior(kFilterBilinear)) {
      const uint32_t w11 = fx * fy / 256, w10 = fx - w11, w01 = fy - w11, w00 = 256 - w10 - w01 - w11;
      v = (ch(p00) * w00 + ch(p10) * w10 + ch(p01) * w01 + ch(p11) * w11) / 256;
    } else {
      const uint32_t t = (ch(p00) * (256 - fx) + ch(p10) * fx) / 256, b = (ch(p01) * (256 - fx) + ch(p11) * fx) / 256;
      v = (t * (256 - fy) + b * fy) / 256;
    }
    expected |= v << (8 * c);
  }
  EXPECT_EQ(dst.at(2, 3), expected);
}

TEST(Zoom, FilteredZoomsMatchTheReferenceForRandomRectangles) {
  std::mt19937 rng(41);
  for (int filter : {kFilterBilinear, kFilterBicubic}) {
    for (int n = 0; n < 300; ++n) {
      TestImage src(1 + int(rng() % 12), 1 + int(rng() % 10), rng(), rng() % 2);
      TestImage dst(int(rng() % 20), int(rng() % 16), rng(), rng() % 2);
      TestImage want = dst;
      const int x1 = int(rng() % 30) - 8, y1 = int(rng() % 26) - 8;
      const int x2 = x1 + int(rng() % 40) - 4, y2 = y1 + int(rng() % 36) - 4;
      const int sx1 = int(rng() % (src.w + 2)) - 1, sx2 = int(rng() % (src.w + 2)) - 1;
      const int sy1 = int(rng() % (src.h + 2)) - 1, sy2 = int(rng() % (src.h + 2)) - 1;
      referenceZoom(filter, want, x1, y1, x2, y2, src, sx1, sy1, sx2, sy2);
      ZoomRoutines[filter](dst.buf(), x1, y1, x2, y2, src.buf(), sx1, sy1, sx2, sy2);
      ASSERT_EQ(dst.px, want.px) << filter << " box " << x1 << "," << y1 << "-" << x2 << "," << y2 << " src " << sx1
                                 << "," << sy1 << "-" << sx2 << "," << sy2;
    }
  }
}

// The vector path (separable, the vector sampler's rounding) against the plain path on
// larger pictures: the same pixels as the plain path with the vector sampler, and within
// the two samplers' three units of the plain one.
TEST(Zoom, VectorPathMatchesThePlainPath) {
  if (!PixelSwitches().UseSSE2) GTEST_SKIP() << "plain routines only";
  // Random sizes, then wide rows at the scales where eight columns are taken a step (a
  // source of 16 pixels or more, steps under two) with every leftover width, each with the
  // AVX2 forms on and off.
  struct Size {
    int srcW, srcH, w, h;
  };
  std::vector<Size> sizes;
  std::mt19937 rng(8);
  for (int n = 0; n < 40; ++n)
    sizes.push_back({2 + int(rng() % 70), 2 + int(rng() % 40), 1 + int(rng() % 150), 1 + int(rng() % 90)});
  for (int extra = 0; extra < 8; ++extra)
    for (const Size scale : {Size{4, 4, 3, 3}, Size{2, 2, 3, 3}, Size{1, 1, 2, 2}, Size{1, 1, 3, 3}, Size{1, 1, 1, 1}})
      sizes.push_back({scale.srcW * (24 + extra) + 1, 9, scale.w * (24 + extra) + extra, 7});
  for (const bool noAvx2 : {false, true}) {
    ForceNoAVX2Routines(noAvx2);
    for (size_t n = 0; n < sizes.size(); ++n) {
      const Size& z = sizes[n];
      TestImage src(z.srcW, z.srcH, static_cast<uint32_t>(rng()));
      TestImage vec(z.w, z.h, 1), plain(z.w, z.h, 1);
      const int x1 = int(rng() % 20) - 10, y1 = int(rng() % 20) - 10;
      ZoomBilinear(vec.buf(), x1, y1, x1 + z.w, y1 + z.h + 3, src.buf(), 0, 0, src.w, src.h);
      ZoomFilteredPlain(kFilterBilinear, plain.buf(), x1, y1, x1 + z.w, y1 + z.h + 3, src.buf(), 0, 0, src.w, src.h);
      ASSERT_EQ(vec.px, plain.px) << n << (noAvx2 ? " without AVX2" : "");
    }
  }
  ForceNoAVX2Routines(false);
  const TSamplerRoutines saved = SamplerRoutines;
  SamplerRoutines = PlainSamplerRoutines();
  TestImage src(33, 21, 4), vec(77, 50, 1), plain(77, 50, 1);
  SamplerRoutines = saved;
  ZoomBilinear(vec.buf(), 0, 0, 77, 50, src.buf(), 0, 0, 33, 21);
  SamplerRoutines = PlainSamplerRoutines();
  ZoomFilteredPlain(kFilterBilinear, plain.buf(), 0, 0, 77, 50, src.buf(), 0, 0, 33, 21);
  SamplerRoutines = saved;
  for (size_t i = 0; i < vec.px.size(); ++i)
    for (int c = 0; c < 4; ++c)
      ASSERT_LE(std::abs(int((vec.px[i] >> 8 * c) & 0xFF) - int((plain.px[i] >> 8 * c) & 0xFF)), 3) << i;
}

TEST(Zoom, EdgeCases) {
  TestImage src(2, 2, 3);
  for (Px& p : src.px) p |= 0xFF000000;
  // Equal sizes: a plain copy, alpha included.
  TestImage same(2, 2, 1);
  ZoomBicubic(same.buf(), 0, 0, 2, 2, src.buf(), 0, 0, 2, 2);
  EXPECT_EQ(same.px, src.px);
  // A source rectangle one beyond the source draws nothing.
  TestImage dst(4, 4, 1), before = dst;
  ZoomBilinear(dst.buf(), 0, 0, 4, 4, src.buf(), 0, 0, 3, 2);
  ZoomNearest(dst.buf(), 0, 0, 4, 4, src.buf(), 0, 0, 2, 3);
  EXPECT_EQ(dst.px, before.px);
  // Doubling with the bilinear zoom: the outer pixels come from the edge samplers.
  ZoomBilinear(dst.buf(), 0, 0, 4, 4, src.buf(), 0, 0, 2, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_LT(dst.at(i, 0) >> 24, 255u);
    EXPECT_LT(dst.at(0, i) >> 24, 255u);
  }
}

TEST(Zoom, ClippedDrawUsesTheUnclippedSamples) {
  TestImage src(7, 5, 6);
  TestImage full(30, 20, 1), part(12, 9, 1);
  StretchDrawFiltered(full.buf(), 0, 0, 30, 20, src.buf(), kFilterBilinear);
  StretchDrawFiltered(part.buf(), -9, -6, 21, 14, src.buf(), kFilterBilinear);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(part.at(x, y), full.at(x + 9, y + 6)) << x << "," << y;
  TestImage copied(10, 10, 2), want(10, 10, 2);
  StretchDrawFiltered(copied.buf(), 1, 2, 8, 7, src.buf(), kFilterBicubic);
  CopyRect(want.buf(), 1, 2, src.buf(), 0, 0, 7, 5);
  EXPECT_EQ(copied.px, want.px);
}

// StretchBlendBilinear by the book: columns and rows whose neighbourhood would leave the
// source are skipped; the drawn ones sample a quarter pixel back and blend with BlendPixel.
void referenceStretchBlend(TestImage& dst, int x1, int y1, int x2, int y2, TestImage& src) {
  const int64_t stepX = int64_t(src.w) * 65536 / (x2 - x1) + 1, stepY = int64_t(src.h) * 65536 / (y2 - y1) + 1;
  const int64_t startX = (stepX >> 1) - 32768, startY = (stepY >> 1) - 32768;
  const TPixelsBuf s = src.buf();
  for (int j = 0; j < y2 - y1; ++j)
    for (int i = 0; i < x2 - x1; ++i) {
      const int64_t px = startX + i * stepX, py = startY + j * stepY;
      if ((px >> 16) < 1 || (px >> 16) > src.w - 2 || (py >> 16) < 1 || (py >> 16) > src.h - 2) continue;
      if (!dst.inside(x1 + i, y1 + j)) continue;
      SpanRoutines.BlendPixel(&dst.at(x1 + i, y1 + j), SamplerRoutines.Interior(kFilterBilinear)(s, px - 0x4000, py - 0x4000));
    }
}

TEST(Zoom, StretchBlendBilinear) {
  std::mt19937 rng(13);
  for (int n = 0; n < 200; ++n) {
    TestImage src(1 + int(rng() % 16), 1 + int(rng() % 12), rng(), rng() % 2);
    TestImage dst(int(rng() % 30), int(rng() % 24), rng());
    TestImage want = dst;
    const int x1 = int(rng() % 30) - 10, y1 = int(rng() % 30) - 10;
    const int x2 = x1 + 1 + int(rng() % 40), y2 = y1 + 1 + int(rng() % 40);
    if (x2 - x1 == src.w && y2 - y1 == src.h) continue;
    referenceStretchBlend(want, x1, y1, x2, y2, src);
    StretchBlendBilinear(dst.buf(), x1, y1, x2, y2, src.buf());
    ASSERT_EQ(dst.px, want.px) << n;
  }
  TestImage src(5, 4, 2), a(9, 9, 3), b(9, 9, 3);
  StretchBlendBilinear(a.buf(), 2, 3, 7, 7, src.buf());
  AlphaDraw(b.buf(), 2, 3, src.buf(), 0, 0, 5, 4);
  EXPECT_EQ(a.px, b.px);
}

}  // namespace
