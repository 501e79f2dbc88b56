#pragma once
// Pixel samplers for stretched and transformed drawing: nearest, bilinear and bicubic,
// each with an edge form that may read outside the source (pixels outside count with
// alpha 0). Positions are 16.16 fixed point; the samplers use the top 8 bits of the
// fraction.

#include <cstdint>

#include "graphics/Y_Types.h"

// The bicubic kernel (a = -1) at x = i / 256, 0 <= x <= 2: scaled by 1024 for the plain
// sampler, by 16384 (16-bit two's complement, repeated in each lane) for the vector one.
inline constexpr int kBicubicTableSize = 513;
extern int32_t BicubicWeights[kBicubicTableSize];
extern uint32_t BicubicWeights16x2[kBicubicTableSize];
extern uint64_t BicubicWeights16x4[kBicubicTableSize];

// A sampler: the colour of Buf at (X, Y), both 16.16 (64-bit, so wide sources fit).
using TSampler = TARGBColor32 (*)(const TPixelsBuf& buf, int64_t x, int64_t y);

// Filters by index: 0 nearest, 1 bilinear, 2 bicubic.
inline constexpr int kFilterNearest = 0;
inline constexpr int kFilterBilinear = 1;
inline constexpr int kFilterBicubic = 2;

// The sampler table: 0 bilinear, 1 bicubic, 2..4 the interior samplers by filter, 5..7
// the edge samplers by filter. Bilinear and bicubic take their vector form (its own
// rounding, up to one unit from the plain form) when the switches allow.
struct TSamplerRoutines {
  TSampler Entries[8];
  TSampler Interior(int filter) const { return Entries[2 + filter]; }
  TSampler Edge(int filter) const { return Entries[5 + filter]; }
};
extern TSamplerRoutines SamplerRoutines;
const TSamplerRoutines& PlainSamplerRoutines();
const TSamplerRoutines& VectorSamplerRoutines();

// The interior forms read the 2x2 (bilinear: x..x+1) or 4x4 (bicubic: x-1..x+2)
// neighbourhood unchecked; callers keep it inside the buffer.
TARGBColor32 SampleNearest(const TPixelsBuf& buf, int64_t x, int64_t y);
TARGBColor32 SampleNearestEdge(const TPixelsBuf& buf, int64_t x, int64_t y);
// Plain: w11 = fx*fy/256, w10 = fx-w11, w01 = fy-w11, w00 = 256-w10-w01-w11, one floor.
TARGBColor32 SampleBilinearPlain(const TPixelsBuf& buf, int64_t x, int64_t y);
// Vector: along x, then along y, each step floor((a*(256-f) + b*f) / 256).
TARGBColor32 SampleBilinearVector(const TPixelsBuf& buf, int64_t x, int64_t y);
TARGBColor32 SampleBicubicPlain(const TPixelsBuf& buf, int64_t x, int64_t y);
// Vector: 16-bit weights, per tap (P*128*w) >> 16 with 16-bit saturating sums, rows
// (s*wy) >> 16, the total >> 3 saturated to 0..255.
TARGBColor32 SampleBicubicVector(const TPixelsBuf& buf, int64_t x, int64_t y);

// V < 0: 0, V > Max: Max, each with Mask 0x00FFFFFF (alpha cleared); else V, 0xFFFFFFFF.
int32_t ClampCoord(int32_t v, int32_t max, uint32_t& mask);

// Sampled spans: Dst[i] := sampler(Src, X + i*StepX, Y), through the current table.
void SampledSpan(TSampler sampler, TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y,
                 int64_t x, int64_t stepX);
void BilinearSampledSpan(TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y, int64_t x,
                         int64_t stepX);
void BicubicSampledSpan(TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y, int64_t x,
                        int64_t stepX);
void BilinearEdgeSampledSpan(TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y,
                             int64_t x, int64_t stepX);
void BicubicEdgeSampledSpan(TARGBColor32* dst, const TPixelsBuf& src, int32_t count, int64_t y,
                            int64_t x, int64_t stepX);
