#include "graphics/Y_DrawZoom.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/CPUInf.h"
#include "graphics/Y_Blend.h"
#include "graphics/Y_Filter.h"
#include "graphics/Y_Graphic.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVATH_SSE2 1
#define AVX2_FN __attribute__((target("avx2")))
#endif

namespace {

bool sameSize(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t srcX1, int32_t srcY1, int32_t srcX2,
              int32_t srcY2) {
  return int64_t(x2) - x1 == int64_t(srcX2) - srcX1 && int64_t(y2) - y1 == int64_t(srcY2) - srcY1;
}

// The first index of 0..count whose sample (start + i*step) >> 16 reaches lo, and one
// past the last whose sample stays at or below hi (step > 0), found by walking in.
void interiorRange(int64_t start, int64_t step, int32_t count, int64_t lo, int64_t hi, int32_t& first,
                   int32_t& last) {
  first = 0;
  while (first < count && ((start + first * step) >> 16) < lo) ++first;
  last = count;
  while (last > first && ((start + (last - 1) * step) >> 16) > hi) --last;
}

#ifdef KORVATH_SSE2
// Eight columns a step: the block's source pixels are two loads of eight from its first
// column on, and each column's left and right pixel is picked out of them by index.
struct alignas(32) TBilinearBlock {
  int32_t Index[8];      // each column's left pixel, from the block's first column
  int16_t WeightLo[16];  // f of columns 0, 1 | 4, 5, in each of their four channels
  int16_t WeightHi[16];  // f of columns 2, 3 | 6, 7
};

// (a*256 + (b-a)*f) >> 8 in 16-bit lanes, exact modulo 2^16 as the true value is at most
// 65280: the same as (a*(256-f) + b*f) >> 8.
AVX2_FN inline __m256i lerpWide(__m256i a, __m256i b, __m256i f) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f)), 8);
}

// The pixels at index 0..15 of lo followed by hi.
AVX2_FN inline __m256i pickWide(__m256i lo, __m256i hi, __m256i index, __m256i seven) {
  return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, index), _mm256_permutevar8x32_epi32(hi, index),
                            _mm256_cmpgt_epi32(index, seven));
}

// Columns [0, 8*count) of one source row along x; first[k] is block k's first column. The
// same columns of the row next names are asked for on the way.
AVX2_FN void horizontalWide(const TARGBColor32* row, const char* next, const int32_t* first,
                            const TBilinearBlock* blocks, int32_t count, TARGBColor32* out) {
  const __m256i one = _mm256_set1_epi32(1), seven = _mm256_set1_epi32(7), zero = _mm256_setzero_si256();
  for (int32_t k = 0; k < count; ++k) {
    const TARGBColor32* p = row + first[k];
    _mm_prefetch(next + ptrdiff_t(first[k]) * 4, _MM_HINT_T0);
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8));
    const __m256i left = _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks[k].Index));
    const __m256i right = _mm256_add_epi32(left, one);
    const __m256i a = pickWide(lo, hi, left, seven), b = pickWide(lo, hi, right, seven);
    const __m256i fLo = _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks[k].WeightLo));
    const __m256i fHi = _mm256_load_si256(reinterpret_cast<const __m256i*>(blocks[k].WeightHi));
    const __m256i rLo = lerpWide(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), fLo);
    const __m256i rHi = lerpWide(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), fHi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), _mm256_packus_epi16(rLo, rHi));
  }
  _mm256_zeroupper();
}

// Pixels [0, count & ~7) of two rows mixed along y with weight fy.
AVX2_FN int32_t verticalWide(const TARGBColor32* top, const TARGBColor32* bottom, uint32_t fy, int32_t count,
                             TARGBColor32* out) {
  const __m256i zero = _mm256_setzero_si256(), f = _mm256_set1_epi16(static_cast<short>(fy));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
    const __m256i lo = lerpWide(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero), f);
    const __m256i hi = lerpWide(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero), f);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  _mm256_zeroupper();
  return i;
}
#endif

// Bilinear samples of the vector form, separably: each source row is interpolated along
// x once for all destination columns (and kept for the next destination row), then two
// such rows are mixed along y. Each step is floor((a*(256-f) + b*f) / 256), x before y,
// exactly as the per-pixel vector sampler does. The columns' neighbourhoods must lie
// inside the source.
class SeparableBilinear {
 public:
  SeparableBilinear(const TPixelsBuf& src, int64_t x0, int64_t stepX, int32_t count)
      : src_(src), count_(count), column_(count), fraction_(count) {
    for (int32_t i = 0; i < count; ++i) {
      const int64_t x = x0 + i * stepX;
      column_[i] = static_cast<int32_t>(x >> 16);
      fraction_[i] = static_cast<uint16_t>((x >> 8) & 0xFF);
    }
#ifdef KORVATH_SSE2
    weights_.resize(count);
    for (int32_t i = 0; i < count; ++i) {
      const int16_t f = static_cast<int16_t>(fraction_[i]), g = static_cast<int16_t>(256 - fraction_[i]);
      weights_[i] = Weights{{g, g, g, g, f, f, f, f}};
    }
    if (PixelSwitches().UseAVX2) buildBlocks();
#endif
    for (auto& rows : rows_) rows.resize(size_t(count) + 1);
  }

  void Row(int64_t y, TARGBColor32* out) {
    const int32_t yi = static_cast<int32_t>(y >> 16);
    const uint32_t fy = static_cast<uint32_t>((y >> 8) & 0xFF);
    const TARGBColor32* top = horizontal(yi, yi + 1);
    const TARGBColor32* bottom = horizontal(yi + 1, yi);
    int32_t i = 0;
#ifdef KORVATH_SSE2
    if (wide_) i = verticalWide(top, bottom, fy, count_, out);
    const __m128i zero = _mm_setzero_si128();
    const __m128i f = _mm_set1_epi16(static_cast<short>(fy));
    auto lerp = [&](__m128i a, __m128i b) {  // (a*256 + (b-a)*f) >> 8, exact mod 2^16
      return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), f)), 8);
    };
    for (; i + 4 <= count_; i += 4) {
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
      const __m128i lo = lerp(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
      const __m128i hi = lerp(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count_; ++i) out[i] = mix(top[i], bottom[i], fy);
  }

 private:
  static TARGBColor32 mix(TARGBColor32 a, TARGBColor32 b, uint32_t f) {
    TARGBColor32 r = 0;
    for (int sh = 0; sh < 32; sh += 8)
      r |= ((((a >> sh) & 0xFF) * (256 - f) + ((b >> sh) & 0xFF) * f) >> 8) << sh;
    return r;
  }

  // The row interpolated along x, kept with one more; keep names the row the caller
  // still holds, which is never replaced (rows only go down, so the older one goes).
  const TARGBColor32* horizontal(int32_t srcRow, int32_t keep) {
    for (int k = 0; k < 2; ++k)
      if (tag_[k] == srcRow) return rows_[k].data();
    const int k = tag_[0] == keep ? 1 : tag_[1] == keep ? 0 : (tag_[0] < tag_[1] ? 0 : 1);
    tag_[k] = srcRow;
    TARGBColor32* out = rows_[k].data();
    const TARGBColor32* row = GetPixelPtr(src_, 0, srcRow);
    int32_t i = 0;
#ifdef KORVATH_SSE2
    // Locals: stores through out could otherwise alias the members and reload them.
    const int32_t* column = column_.data();
    const __m128i* weights = reinterpret_cast<const __m128i*>(weights_.data());
    const __m128i zero = _mm_setzero_si128();
    const int32_t count = count_;
    // The next rows down are read soon: ask for them while this one is mixed.
    const int32_t ahead = std::min(srcRow + 2, src_.Height - 1);
    const char* next = reinterpret_cast<const char*>(GetPixelPtr(src_, 0, ahead));
    if (!first_.empty()) {
      const int32_t blocks = static_cast<int32_t>(first_.size());
      horizontalWide(row, next, first_.data(), blocks_.data(), blocks, out);
      i = 8 * blocks;
    }
    auto pair = [&](int32_t j) {  // pixels j and j+1, 16-bit lanes
      const __m128i a = _mm_mullo_epi16(
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + column[j])), zero), weights[j]);
      const __m128i b = _mm_mullo_epi16(
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + column[j + 1])), zero),
          weights[j + 1]);
      return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
    };
    for (; i + 4 <= count; i += 4) {
      _mm_prefetch(next + ptrdiff_t(column[i]) * 4, _MM_HINT_T0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(pair(i), pair(i + 2)));
    }
    for (; i + 2 <= count; i += 2) {
      const __m128i sum = pair(i);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(sum, sum));
    }
#endif
    for (; i < count_; ++i) out[i] = mix(row[column_[i]], row[column_[i] + 1], fraction_[i]);
    return out;
  }

#ifdef KORVATH_SSE2
  // The leading columns whose blocks' sixteen source pixels lie inside the source and
  // hold both pixels of every column in the block.
  void buildBlocks() {
    wide_ = true;
    for (int32_t k = 0; 8 * k + 8 <= count_; ++k) {
      const int32_t base = column_[8 * k];
      if (int64_t(base) + 16 > src_.Width) break;
      TBilinearBlock b{};
      bool fits = true;
      for (int c = 0; c < 8; ++c) {
        const int32_t i = 8 * k + c;
        b.Index[c] = column_[i] - base;
        fits = fits && b.Index[c] >= 0 && b.Index[c] + 1 < 16;
        int16_t* lane = (c & 2) ? b.WeightHi : b.WeightLo;
        const int slot = (c & 1) * 4 + (c >> 2) * 8;
        for (int ch = 0; ch < 4; ++ch) lane[slot + ch] = static_cast<int16_t>(fraction_[i]);
      }
      if (!fits) break;
      first_.push_back(base);
      blocks_.push_back(b);
    }
  }
  std::vector<int32_t> first_;
  std::vector<TBilinearBlock> blocks_;
  bool wide_ = false;
#endif
  const TPixelsBuf& src_;
  int32_t count_;
  std::vector<int32_t> column_;
  std::vector<uint16_t> fraction_;
#ifdef KORVATH_SSE2
  // Per column: 256 - f for the left pixel's four channels, f for the right one's.
  struct alignas(16) Weights {
    int16_t lane[8];
  };
  std::vector<Weights> weights_;
#endif
  std::vector<TARGBColor32> rows_[2];
  int32_t tag_[2] = {INT32_MIN, INT32_MIN};
};

// The vector path applies where the interior bilinear sampler is the vector form.
bool separableBilinearApplies() {
  return PixelSwitches().UseSSE2 &&
         SamplerRoutines.Interior(kFilterBilinear) == VectorSamplerRoutines().Interior(kFilterBilinear);
}

void zoomFiltered(int filter, bool vectorPath, const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  if (sameSize(x1, y1, x2, y2, srcX1, srcY1, srcX2, srcY2)) {
    CopyRect(dst, x1, y1, src, srcX1, srcY1, srcX2, srcY2);
    return;
  }
  TStretchSetup s;
  if (!StretchSetup(dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2, s)) return;
  // Samples at destination pixel centres.
  const int64_t startX = s.StartX + (s.StepX >> 1) - 32768;
  const int64_t startY = s.StartY + (s.StepY >> 1) - 32768;
  const int32_t width = s.X2 - s.X1, height = s.Y2 - s.Y1;
  const int32_t reach = filter == kFilterBicubic ? 2 : 1;  // interior: reach <= xi <= W-1-reach
  int32_t colA, colB, rowA, rowB;
  interiorRange(startX, s.StepX, width, reach, int64_t(src.Width) - 1 - reach, colA, colB);
  interiorRange(startY, s.StepY, height, reach, int64_t(src.Height) - 1 - reach, rowA, rowB);
  const TSampler interior = SamplerRoutines.Interior(filter);
  const TSampler edge = SamplerRoutines.Edge(filter);
  const bool separable = vectorPath && filter == kFilterBilinear && colA < colB;
  std::unique_ptr<SeparableBilinear> rows;
  if (separable) rows = std::make_unique<SeparableBilinear>(src, startX + colA * s.StepX, s.StepX, colB - colA);
  for (int32_t j = 0; j < height; ++j) {
    TARGBColor32* d = GetPixelPtr(dst, s.X1, s.Y1 + j);
    const int64_t y = startY + j * s.StepY;
    if (j < rowA || j >= rowB) {
      SampledSpan(edge, d, src, width, y, startX, s.StepX);
      continue;
    }
    SampledSpan(edge, d, src, colA, y, startX, s.StepX);
    if (separable)
      rows->Row(y, d + colA);
    else
      SampledSpan(interior, d + colA, src, colB - colA, y, startX + colA * s.StepX, s.StepX);
    SampledSpan(edge, d + colB, src, width - colB, y, startX + colB * s.StepX, s.StepX);
  }
  EndMMX();
}

}  // namespace

void ZoomNearest(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TPixelsBuf& src,
                 int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  if (sameSize(x1, y1, x2, y2, srcX1, srcY1, srcX2, srcY2)) {
    CopyRect(dst, x1, y1, src, srcX1, srcY1, srcX2, srcY2);
    return;
  }
  TStretchSetup s;
  if (!StretchSetup(dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2, s)) return;
  const int32_t count = s.X2 - s.X1;
  const int32_t inside = NearestColumnsInside(s, count);
  int32_t previous = -1;
  for (int32_t row = 0; row < s.Y2 - s.Y1; ++row) {
    TARGBColor32* d = GetPixelPtr(dst, s.X1, s.Y1 + row);
    const int32_t sy = NearestSourceRow(s, row);
    // An enlarged row repeats the one above it: copy that instead of sampling again.
    if (sy == previous) {
      SpanRoutines.CopySpan(d, GetPixelPtr(dst, s.X1, s.Y1 + row - 1), count);
      continue;
    }
    previous = sy;
    const TARGBColor32* srcRow = GetPixelPtr(src, 0, sy);
    NearestScaledSpan(d, srcRow, inside, s.StartX, s.StepX);
    if (inside < count) NearestScaledSpan(d + inside, srcRow, count - inside, int64_t(s.SrcX2 - 1) << 16, 0);
  }
}

void ZoomBilinear(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TPixelsBuf& src,
                  int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  zoomFiltered(kFilterBilinear, separableBilinearApplies(), dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2);
}

void ZoomBicubic(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TPixelsBuf& src,
                 int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  zoomFiltered(kFilterBicubic, false, dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2);
}

void ZoomFilteredPlain(int filter, const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  zoomFiltered(filter, false, dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2);
}

const TZoomRoutine ZoomRoutines[3] = {ZoomNearest, ZoomBilinear, ZoomBicubic};

void StretchDrawFiltered(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         const TPixelsBuf& src, int filter) {
  if (filter < 0 || filter > 2) return;
  if (sameSize(x1, y1, x2, y2, 0, 0, src.Width, src.Height)) {
    CopyRect(dst, x1, y1, src, 0, 0, src.Width, src.Height);
    return;
  }
  ZoomRoutines[filter](dst, x1, y1, x2, y2, src, 0, 0, src.Width, src.Height);
}

void StretchBlendBilinear(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          const TPixelsBuf& src) {
  if (sameSize(x1, y1, x2, y2, 0, 0, src.Width, src.Height)) {
    AlphaDraw(dst, x1, y1, src, 0, 0, src.Width, src.Height);
    return;
  }
  TStretchSetup s;
  if (!StretchSetup(dst, x1, y1, x2, y2, src, 0, 0, src.Width, src.Height, s)) return;
  const int64_t startX = s.StartX + (s.StepX >> 1) - 32768;
  const int64_t startY = s.StartY + (s.StepY >> 1) - 32768;
  const int32_t width = s.X2 - s.X1, height = s.Y2 - s.Y1;
  // Columns and rows whose neighbourhood would leave the source are skipped.
  int32_t colA, colB, rowA, rowB;
  interiorRange(startX, s.StepX, width, 1, int64_t(src.Width) - 2, colA, colB);
  interiorRange(startY, s.StepY, height, 1, int64_t(src.Height) - 2, rowA, rowB);
  if (colA >= colB || rowA >= rowB) return;
  // The first drawn column and row start a quarter pixel back.
  const int64_t x0 = startX + colA * s.StepX - 0x4000;
  const int64_t y0 = startY + rowA * s.StepY - 0x4000;
  const int32_t count = colB - colA;
  std::vector<TARGBColor32> samples(count);
  std::unique_ptr<SeparableBilinear> rows;
  if (separableBilinearApplies()) rows = std::make_unique<SeparableBilinear>(src, x0, s.StepX, count);
  const auto blend = SpanRoutines.AlphaBlendSpan;  // BlendPixel's formula, span by span
  for (int32_t j = rowA; j < rowB; ++j) {
    const int64_t y = y0 + (j - rowA) * s.StepY;
    if (rows)
      rows->Row(y, samples.data());
    else
      BilinearSampledSpan(samples.data(), src, count, y, x0, s.StepX);
    blend(GetPixelPtr(dst, s.X1 + colA, s.Y1 + j), samples.data(), count);
  }
  EndMMX();
}
