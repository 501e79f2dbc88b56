/*
 * Computes the colour of a pixel buffer at a fractional position and fills spans with such
 * samples. A filtered sampler splits a 16.16 position into a whole pixel and an 8-bit fraction,
 * gathers the neighbourhood through a checked or an unchecked read, and hands it to a blending
 * kernel given as a template argument. The finished samplers sit in two constant tables;
 * SamplerRoutines holds the one in use, and the bilinear and bicubic span functions look their
 * sampler up there on each call. The bicubic kernels also depend on the weight tables, which are
 * filled during static initialisation.
 */
#include "graphics/Y_Filter.h"

#include <algorithm>
#include <cmath>

#include "graphics/CPUInf.h"

int32_t BicubicWeights[kBicubicTableSize];
uint32_t BicubicWeights16x2[kBicubicTableSize];
uint64_t BicubicWeights16x4[kBicubicTableSize];

namespace {

// Both branches give 0 at distance 1, and the second returns to 0 at 2, so the curve has no jumps.
// Between 1 and 2 it is negative: 0.5 gives 0.625 and 1.5 gives -0.125, so the four taps at a half
// position add up to 1.
double bicubicKernel(double x) {
  x = std::fabs(x);
  if (x < 1) return x * x * x - 2 * x * x + 1;
  if (x < 2) return -x * x * x + 5 * x * x - 8 * x + 4;
  return 0;
}

bool fillWeights() {
  for (int i = 0; i < kBicubicTableSize; ++i) {
    const double k = bicubicKernel(i / 256.0);
    BicubicWeights[i] = static_cast<int32_t>(std::nearbyint(k * 1024));
    // Going through int32_t keeps the conversion of negative weights defined: -0.125 becomes -2048
    // and is stored as 0xF800.
    const uint16_t w16 = static_cast<uint16_t>(static_cast<int32_t>(std::nearbyint(k * 16384)));
    BicubicWeights16x2[i] = uint32_t(w16) << 16 | w16;
    BicubicWeights16x4[i] = uint64_t(BicubicWeights16x2[i]) << 32 | BicubicWeights16x2[i];
  }
  return true;
}

// Exists for its side effect. A bicubic sample taken by a static initialiser of another file could
// run before it and would find zero weights.
const bool weightsFilled = fillWeights();

inline uint32_t chan(TARGBColor32 c, int i) { return (c >> (8 * i)) & 0xFF; }
inline int32_t frac8(int64_t v) { return static_cast<int32_t>((v >> 8) & 0xFF); }
// The shift floors, so -0.5 gives pixel -1 with fraction 128, which keeps the blend continuous
// across zero.
inline int32_t whole(int64_t v) { return static_cast<int32_t>(v >> 16); }

// The neighbourhood of a sampler as four pixels or sixteen, whatever buffer it came from.
TARGBColor32 bilinearPlain(TARGBColor32 p00, TARGBColor32 p10, TARGBColor32 p01, TARGBColor32 p11,
                           uint32_t fx, uint32_t fy) {
  // The four weights add up to exactly 256, so a uniform neighbourhood keeps its colour. At fx =
  // fy = 255 they are w11 = 254, w10 = w01 = 1 and w00 = 0; none can go negative.
  const uint32_t w11 = fx * fy >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - w10 - w01 - w11;
  TARGBColor32 r = 0;
  for (int i = 0; i < 4; ++i)
    r |= ((chan(p00, i) * w00 + chan(p10, i) * w10 + chan(p01, i) * w01 + chan(p11, i) * w11) >> 8) << (8 * i);
  return r;
}

// Floors after each axis, so it can fall below the plain form. Channel values 1, 0 over 3, 0 at
// fractions 128, 128 give rows 0 and 1 and then 0, where the plain form gives 1.
TARGBColor32 bilinearVector(TARGBColor32 p00, TARGBColor32 p10, TARGBColor32 p01, TARGBColor32 p11,
                            uint32_t fx, uint32_t fy) {
  TARGBColor32 r = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t top = (chan(p00, i) * (256 - fx) + chan(p10, i) * fx) >> 8;
    const uint32_t bottom = (chan(p01, i) * (256 - fx) + chan(p11, i) * fx) >> 8;
    r |= ((top * (256 - fy) + bottom * fy) >> 8) << (8 * i);
  }
  return r;
}

// p[row][column] of the 4x4 neighbourhood.
using Block4 = TARGBColor32[4][4];

// The taps lie at distances 1+f, f, 1-f and 2-f, hence the four indices; at fraction 0 the last is
// 512, the final table entry. Weights are scaled by 1024 on each axis, so the total carries 20
// extra bits. The negative outer weights can push it outside 0..255, which is why it is clamped.
TARGBColor32 bicubicPlain(const Block4& p, uint32_t fx, uint32_t fy) {
  const int32_t wx[4] = {BicubicWeights[256 + fx], BicubicWeights[fx], BicubicWeights[256 - fx],
                         BicubicWeights[512 - fx]};
  const int32_t wy[4] = {BicubicWeights[256 + fy], BicubicWeights[fy], BicubicWeights[256 - fy],
                         BicubicWeights[512 - fy]};
  TARGBColor32 r = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t total = 0;
    for (int row = 0; row < 4; ++row) {
      int32_t sum = 0;
      for (int k = 0; k < 4; ++k) sum += int32_t(chan(p[row][k], i)) * wx[k];
      total += sum * wy[row];
    }
    r |= uint32_t(ClampByte(total >> 20)) << (8 * i);
  }
  return r;
}

inline int32_t sat16(int32_t v) { return std::clamp(v, -32768, 32767); }
inline int32_t weight16(uint32_t index) { return int16_t(BicubicWeights16x2[index] & 0xFFFF); }

// Follows 16-bit lane arithmetic, so the order of shifts and saturations affects the result. A
// channel of 255 at fraction 0 becomes 255*128*16384 >> 16 = 8160, then 2040 after the row weight,
// and >> 3 brings back 255.
TARGBColor32 bicubicVector(const Block4& p, uint32_t fx, uint32_t fy) {
  const int32_t wx[4] = {weight16(256 + fx), weight16(fx), weight16(256 - fx), weight16(512 - fx)};
  const int32_t wy[4] = {weight16(256 + fy), weight16(fy), weight16(256 - fy), weight16(512 - fy)};
  TARGBColor32 r = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t total = 0;
    for (int row = 0; row < 4; ++row) {
      int32_t sum = 0;
      for (int k = 0; k < 4; ++k) sum = sat16(sum + ((int32_t(chan(p[row][k], i)) * 128 * wx[k]) >> 16));
      total = sat16(total + ((sum * wy[row]) >> 16));
    }
    r |= uint32_t(std::clamp(total >> 3, 0, 255)) << (8 * i);
  }
  return r;
}

// The sampled pixel lands at p[1][1], with one row and column before it and two after, matching
// the order of the weights in the kernels.
template <bool edge>
void readBlock4(const TPixelsBuf& buf, int32_t x, int32_t y, Block4& p) {
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 4; ++k)
      p[row][k] = edge ? GetPixelClamped(buf, x - 1 + k, y - 1 + row) : PixelsBufGetPixel(buf, x - 1 + k, y - 1 + row);
}

template <TARGBColor32 (*Kernel)(TARGBColor32, TARGBColor32, TARGBColor32, TARGBColor32, uint32_t, uint32_t), bool edge>
TARGBColor32 sampleBilinear(const TPixelsBuf& buf, int64_t x, int64_t y) {
  const int32_t xi = whole(x), yi = whole(y);
  auto at = [&](int32_t px, int32_t py) {
    return edge ? GetPixelClamped(buf, px, py) : PixelsBufGetPixel(buf, px, py);
  };
  return Kernel(at(xi, yi), at(xi + 1, yi), at(xi, yi + 1), at(xi + 1, yi + 1), frac8(x), frac8(y));
}

template <TARGBColor32 (*Kernel)(const Block4&, uint32_t, uint32_t), bool edge>
TARGBColor32 sampleBicubic(const TPixelsBuf& buf, int64_t x, int64_t y) {
  Block4 p;
  readBlock4<edge>(buf, whole(x), whole(y), p);
  return Kernel(p, frac8(x), frac8(y));
}

// The order must match the offsets in TSamplerRoutines: Interior adds 2 to the filter index and
// Edge adds 5.
constexpr TSamplerRoutines kPlainSamplers = {{
    sampleBilinear<bilinearPlain, false>,
    sampleBicubic<bicubicPlain, false>,
    SampleNearest,
    sampleBilinear<bilinearPlain, false>,
    sampleBicubic<bicubicPlain, false>,
    SampleNearestEdge,
    sampleBilinear<bilinearPlain, true>,
    sampleBicubic<bicubicPlain, true>,
}};

constexpr TSamplerRoutines kVectorSamplers = {{
    sampleBilinear<bilinearVector, false>,
    sampleBicubic<bicubicVector, false>,
    SampleNearest,
    sampleBilinear<bilinearVector, false>,
    sampleBicubic<bicubicVector, false>,
    SampleNearestEdge,
    sampleBilinear<bilinearVector, true>,
    sampleBicubic<bicubicVector, true>,
}};

void fillSamplerTable() {
  SamplerRoutines = PixelSwitches().UseMMXSamplers ? kVectorSamplers : kPlainSamplers;
}

const bool samplerTableRegistered = RegisterRoutineTable(fillSamplerTable);

}  // namespace

// Constant-initialised, so it already holds usable samplers before any dynamic initialiser runs,
// and this definition cannot overwrite a later choice made by fillSamplerTable.
TSamplerRoutines SamplerRoutines = kPlainSamplers;

const TSamplerRoutines& PlainSamplerRoutines() { return kPlainSamplers; }
const TSamplerRoutines& VectorSamplerRoutines() { return kVectorSamplers; }

TARGBColor32 SampleNearest(const TPixelsBuf& buf, int64_t x, int64_t y) {
  return PixelsBufGetPixel(buf, whole(x), whole(y));
}

TARGBColor32 SampleNearestEdge(const TPixelsBuf& buf, int64_t x, int64_t y) {
  // A negative position is set to 0 rather than floored, so -0.5 reads column 0 instead of asking
  // for column -1.
  return GetPixelClamped(buf, x < 0 ? 0 : whole(x), y < 0 ? 0 : whole(y));
}

TARGBColor32 SampleBilinearPlain(const TPixelsBuf& buf, int64_t x, int64_t y) {
  return sampleBilinear<bilinearPlain, false>(buf, x, y);
}
TARGBColor32 SampleBilinearVector(const TPixelsBuf& buf, int64_t x, int64_t y) {
  return sampleBilinear<bilinearVector, false>(buf, x, y);
}
TARGBColor32 SampleBicubicPlain(const TPixelsBuf& buf, int64_t x, int64_t y) {
  return sampleBicubic<bicubicPlain, false>(buf, x, y);
}
TARGBColor32 SampleBicubicVector(const TPixelsBuf& buf, int64_t x, int64_t y) {
  return sampleBicubic<bicubicVector, false>(buf, x, y);
}

// max is the last valid index, not the size. ANDing a pixel with the mask clears its alpha but
// keeps its colour.
int32_t ClampCoord(int32_t v, int32_t max, uint32_t& mask) {
  if (v < 0) {
    mask = 0x00FFFFFF;
    return 0;
  }
  if (v > max) {
    mask = 0x00FFFFFF;
    return max;
  }
  mask = 0xFFFFFFFF;
  return v;
}

void SampledSpan(TSampler sampler, TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y,
                 int64_t x, int64_t stepX) {
  // x is advanced in 16.16 without rounding, so a step of 0x8000 visits each source pixel twice. A
  // count of zero or less writes nothing.
  for (int32_t i = 0; i < count; ++i, x += stepX) dst[i] = sampler(src, x, y);
  EndMMX();
}

void BilinearSampledSpan(TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y, int64_t x,
                         int64_t stepX) {
  SampledSpan(SamplerRoutines.Interior(kFilterBilinear), dst, src, count, y, x, stepX);
}
void BicubicSampledSpan(TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y, int64_t x,
                        int64_t stepX) {
  SampledSpan(SamplerRoutines.Interior(kFilterBicubic), dst, src, count, y, x, stepX);
}
void BilinearEdgeSampledSpan(TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y,
                             int64_t x, int64_t stepX) {
  // The edge entry allows positions whose neighbourhood leaves the source, at the price of checked
  // reads.
  SampledSpan(SamplerRoutines.Edge(kFilterBilinear), dst, src, count, y, x, stepX);
}
void BicubicEdgeSampledSpan(TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y,
                            int64_t x, int64_t stepX) {
  SampledSpan(SamplerRoutines.Edge(kFilterBicubic), dst, src, count, y, x, stepX);
}
