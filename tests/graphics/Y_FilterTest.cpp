/*
 * Compares the nearest, bilinear and bicubic samplers with slow per-channel formulas that repeat
 * their exact rounding. Positions are 16.16 fixed point, of which the formulas use the whole part
 * and the top eight fraction bits. Interior forms get positions whose neighbours all lie in the
 * picture, while edge forms also get positions outside it and are checked against clamped pixels
 * with alpha 0. Plain and vector forms round differently, so each has its own reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/Y_Filter.h"

namespace {

using Px = TARGBColor32;
// Channel 0 is the lowest byte and channel 3 is alpha.
uint32_t ch(Px c, int i) { return (c >> (8 * i)) & 0xFF; }

struct Image {
  int w, h;
  std::vector<Px> px;
  // px is sized from w and h, which works because they are declared before it; members are
  // initialised in declaration order.
  Image(int width, int height, uint32_t seed) : w(width), h(height), px(size_t(w) * h) {
    std::mt19937 rng(seed);
    for (Px& p : px) p = rng();
  }
  TPixelsBuf buf() { return TPixelsBuf{px.data(), w * 4, w, h}; }
  Px at(int x, int y) const { return px[size_t(y) * w + x]; }
  // Outside: the nearest edge pixel with alpha 0.
  Px clamped(int x, int y) const {
    const int cx = std::clamp(x, 0, w - 1), cy = std::clamp(y, 0, h - 1);
    return (cx != x || cy != y) ? at(cx, cy) & 0xFFFFFF : at(cx, cy);
  }
};

TEST(BicubicWeights, TableEntries) {
  // The index is the distance in 1/256 pixel and 1024 stands for a weight of 1, so entries 256 and
  // 512 are whole pixels away and weigh nothing.
  EXPECT_EQ(BicubicWeights[0], 1024);
  EXPECT_EQ(BicubicWeights[256], 0);
  EXPECT_EQ(BicubicWeights[512], 0);
  EXPECT_LT(BicubicWeights[384], 0);
  EXPECT_EQ(BicubicWeights16x2[0], 0x40004000u);
  EXPECT_EQ(BicubicWeights16x2[8] & 0xFFFF, 16352u);  // 16352.5 to the even neighbour
  EXPECT_EQ(BicubicWeights16x4[8], 0x3FE03FE03FE03FE0ull);
  // k(1.5) = -0.125: -2048 in 16 bits, in every lane.
  EXPECT_EQ(BicubicWeights16x4[384], 0xF800F800F800F800ull);
}

// The samplers' formulas written out per channel.
Px bilinearPlainRef(Px p00, Px p10, Px p01, Px p11, uint32_t fx, uint32_t fy) {
  // Only w11 is truncated; the rest follow by subtraction, so the four add up to 256 and a flat
  // colour is kept. With fx = 128 and fy = 64 they are 96, 96, 32 and 32 for w00, w10, w01 and
  // w11.
  const uint32_t w11 = fx * fy / 256, w10 = fx - w11, w01 = fy - w11, w00 = 256 - w10 - w01 - w11;
  Px r = 0;
  for (int i = 0; i < 4; ++i)
    r |= ((ch(p00, i) * w00 + ch(p10, i) * w10 + ch(p01, i) * w01 + ch(p11, i) * w11) / 256) << (8 * i);
  return r;
}

// Rounds down after the horizontal step and again after the vertical one. For channel values 0, 1,
// 2, 1 with both fractions 128, t = 0 and b = 1 give 0, where the plain form gives 1.
Px bilinearVectorRef(Px p00, Px p10, Px p01, Px p11, uint32_t fx, uint32_t fy) {
  Px r = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t t = (ch(p00, i) * (256 - fx) + ch(p10, i) * fx) / 256;
    const uint32_t b = (ch(p01, i) * (256 - fx) + ch(p11, i) * fx) / 256;
    r |= ((t * (256 - fy) + b * fy) / 256) << (8 * i);
  }
  return r;
}

double kernel(double x) {
  x = std::abs(x);
  return x < 1 ? x * x * x - 2 * x * x + 1 : x < 2 ? -x * x * x + 5 * x * x - 8 * x + 4 : 0;
}

template <class Get>
Px bicubicPlainRef(Get get, uint32_t fx, uint32_t fy) {
  // At f = 128 the weights are -128, 640, 640, -128, which add up to 1024.
  auto w = [](uint32_t f, int k) {  // offsets -1, 0, 1, 2
    return static_cast<int64_t>(std::nearbyint(kernel((k - 1) - f / 256.0) * 1024));
  };
  Px r = 0;
  for (int i = 0; i < 4; ++i) {
    int64_t total = 0;
    for (int row = 0; row < 4; ++row) {
      int64_t sum = 0;
      for (int k = 0; k < 4; ++k) sum += int64_t(ch(get(k, row), i)) * w(fx, k);
      total += sum * w(fy, row);
    }
    // Two weights of scale 1024 multiply to 2^20, which the shift removes. The clamp is needed
    // because negative weights can push the sum below 0 or above 255.
    r |= uint32_t(std::clamp<int64_t>(total >> 20, 0, 255)) << (8 * i);
  }
  return r;
}

template <class Get>
Px bicubicVectorRef(Get get, uint32_t fx, uint32_t fy) {
  auto w = [](uint32_t f, int k) { return static_cast<int32_t>(std::nearbyint(kernel((k - 1) - f / 256.0) * 16384)); };
  auto s16 = [](int32_t v) { return std::clamp(v, -32768, 32767); };
  Px r = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t total = 0;
    for (int row = 0; row < 4; ++row) {
      int32_t sum = 0;
      // Each product is shifted before it is added, and each sum saturates at 16 bits, so neither
      // the shift nor the clamp can move out of the loop. A channel of 255 at full weight gives
      // 255 * 128 * 16384 >> 16 = 8160 here, 2040 after the vertical pass and 255 after the final
      // shift by 3.
      for (int k = 0; k < 4; ++k) sum = s16(sum + ((int32_t(ch(get(k, row), i)) * 128 * w(fx, k)) >> 16));
      total = s16(total + ((sum * w(fy, row)) >> 16));
    }
    r |= uint32_t(std::clamp(total >> 3, 0, 255)) << (8 * i);
  }
  return r;
}

TEST(Samplers, InteriorAndEdgeFormsMatchTheirFormulas) {
  Image img(9, 7, 5);
  const TPixelsBuf buf = img.buf();
  std::mt19937 rng(11);
  for (int n = 0; n < 3000; ++n) {
    // Interior positions for the interior forms, anywhere near the picture for the edge forms.
    const int64_t x = 65536 + int64_t(rng() % (5 * 65536)), y = 65536 + int64_t(rng() % (3 * 65536));
    const int xi = int(x >> 16), yi = int(y >> 16);
    const uint32_t fx = (x >> 8) & 0xFF, fy = (y >> 8) & 0xFF;
    // Index 1 is the pixel the position falls in, so bilinear uses 1 and 2 and bicubic 0 to 3.
    // With xi from 1 to 5 and yi from 1 to 3, the furthest reads are column 7 of 9 and row 5 of 7.
    auto in = [&](int k, int row) { return img.at(xi - 1 + k, yi - 1 + row); };
    ASSERT_EQ(SampleBilinearPlain(buf, x, y), bilinearPlainRef(in(1, 1), in(2, 1), in(1, 2), in(2, 2), fx, fy));
    ASSERT_EQ(SampleBilinearVector(buf, x, y), bilinearVectorRef(in(1, 1), in(2, 1), in(1, 2), in(2, 2), fx, fy));
    ASSERT_EQ(SampleBicubicPlain(buf, x, y), bicubicPlainRef(in, fx, fy));
    ASSERT_EQ(SampleBicubicVector(buf, x, y), bicubicVectorRef(in, fx, fy));
    EXPECT_EQ(SampleNearest(buf, x, y), img.at(xi, yi));

    const int64_t ex = int64_t(rng() % (13 * 65536)) - 2 * 65536, ey = int64_t(rng() % (11 * 65536)) - 2 * 65536;
    const int exi = int(ex >> 16), eyi = int(ey >> 16);
    const uint32_t efx = (ex >> 8) & 0xFF, efy = (ey >> 8) & 0xFF;
    auto out = [&](int k, int row) { return img.clamped(exi - 1 + k, eyi - 1 + row); };
    // Both tables are tested directly, whichever one SamplerRoutines currently holds.
    for (const TSamplerRoutines* t : {&PlainSamplerRoutines(), &VectorSamplerRoutines()}) {
      const bool vec = t == &VectorSamplerRoutines();
      const Px wantBilinear = vec ? bilinearVectorRef(out(1, 1), out(2, 1), out(1, 2), out(2, 2), efx, efy)
                                  : bilinearPlainRef(out(1, 1), out(2, 1), out(1, 2), out(2, 2), efx, efy);
      ASSERT_EQ(t->Edge(kFilterBilinear)(buf, ex, ey), wantBilinear);
      ASSERT_EQ(t->Edge(kFilterBicubic)(buf, ex, ey), vec ? bicubicVectorRef(out, efx, efy) : bicubicPlainRef(out, efx, efy));
      ASSERT_EQ(t->Interior(kFilterBilinear)(buf, x, y), vec ? SampleBilinearVector(buf, x, y) : SampleBilinearPlain(buf, x, y));
    }
    // Negative coordinates count as column or row 0 and keep their alpha; only positions past the
    // right or bottom edge lose it.
    EXPECT_EQ(SampleNearestEdge(buf, ex, ey), img.clamped(ex < 0 ? 0 : exi, ey < 0 ? 0 : eyi));
  }
}

// The plain form's truncated weights and the vector form's two floors: up to three units
// apart (more than the one unit the forms were said to differ by).
TEST(Samplers, BilinearFormsDifferByAtMostThreeUnits) {
  Image img(8, 8, 9);
  const TPixelsBuf buf = img.buf();
  std::mt19937 rng(3);
  for (int n = 0; n < 3000; ++n) {
    const int64_t x = 2 * 65536 + int64_t(rng() % (3 * 65536)), y = 2 * 65536 + int64_t(rng() % (3 * 65536));
    const Px a = SampleBilinearPlain(buf, x, y), b = SampleBilinearVector(buf, x, y);
    // The casts to int matter: ch is unsigned, and a negative difference would wrap.
    for (int i = 0; i < 4; ++i) ASSERT_LE(std::abs(int(ch(a, i)) - int(ch(b, i))), 3);
  }
}

TEST(Samplers, ClampCoordGivesTheClampedPixelsMask) {
  struct Case { int v, max, out; uint32_t mask; };
  for (const Case& c : {Case{-3, 9, 0, 0x00FFFFFF}, Case{0, 9, 0, 0xFFFFFFFF}, Case{9, 9, 9, 0xFFFFFFFF},
                        Case{10, 9, 9, 0x00FFFFFF}}) {
    // Cleared for each case, so a mask that was not written can't pass on the value left by the
    // case before.
    uint32_t mask = 0;
    EXPECT_EQ(ClampCoord(c.v, c.max, mask), c.out);
    EXPECT_EQ(mask, c.mask);
  }
}

TEST(Samplers, SampledSpansStepAlongTheRow) {
  Image img(6, 4, 2);
  const TPixelsBuf buf = img.buf();
  Px out[5];
  // The span takes y before x, while the samplers take x first.
  BilinearSampledSpan(out, buf, 5, 65536 + 300, 65536, 40000);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], SamplerRoutines.Interior(kFilterBilinear)(buf, 65536 + i * 40000, 65536 + 300));
  // Starts in column -2 and ends at 290000, in column 4, where bicubic reads up to column 6 of a
  // picture that ends at 5.
  BicubicEdgeSampledSpan(out, buf, 5, -70000, -70000, 90000);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], SamplerRoutines.Edge(kFilterBicubic)(buf, -70000 + i * 90000, -70000));
}

}  // namespace
