/*
 * Blends, adds, fills, averages and resamples runs of 32-bit pixels in integer arithmetic, channel
 * by channel. Small per-pixel helpers carry the formulas; the plain routines loop over them and
 * make up kPlainTable, the initial content of SpanRoutines. fillSpanTable replaces that content as
 * a whole with the vector or the plain set, according to the pixel switches, while the direct and
 * scaled spans further down have one form and are called by name. Weights are divided by shifts,
 * so results round down and the formulas differ by a level or two: swapping one for another
 * changes pixels.
 */
#include "graphics/Y_Blend.h"

#include <cstring>

#include "graphics/CPUInf.h"
#include "graphics/Y_BlendVector.h"

namespace {

// Applies f to the four channels (B, G, R, A) of a destination and a source value.
template <class F>
inline TARGBColor32 fourChannels(TARGBColor32 d, TARGBColor32 s, F f) {
  // f has to return 0 to 255: the results are shifted into place without a mask, so a larger value
  // from B would spill into G.
  return uint32_t(f(d & 0xFF, s & 0xFF)) | uint32_t(f((d >> 8) & 0xFF, (s >> 8) & 0xFF)) << 8 |
         uint32_t(f((d >> 16) & 0xFF, (s >> 16) & 0xFF)) << 16 | uint32_t(f(d >> 24, s >> 24)) << 24;
}

// Applies f to B, G and R; the destination's alpha byte stays.
template <class F>
inline TARGBColor32 colourChannels(TARGBColor32 d, TARGBColor32 s, F f) {
  return uint32_t(f(d & 0xFF, s & 0xFF)) | uint32_t(f((d >> 8) & 0xFF, (s >> 8) & 0xFF)) << 8 |
         uint32_t(f((d >> 16) & 0xFF, (s >> 16) & 0xFF)) << 16 | (d & 0xFF000000);
}

// Checks the upper end only; the sums passed in are unsigned additions and cannot fall below 0.
inline uint32_t sat(uint32_t v) { return v > 255 ? 255 : v; }

// The split form: each term floored on its own.
inline TARGBColor32 splitBlend(TARGBColor32 d, TARGBColor32 s, uint32_t a) {
  // Two floors can lose two levels: white over white at a = 128 gives 127 + 126 = 253. Even at a =
  // 255 white comes out as 254, so callers that want an exact copy test for 255 first.
  return fourChannels(d, s, [a](uint32_t cd, uint32_t cs) { return (cs * a >> 8) + (cd * (255 - a) >> 8); });
}

// The joint form: one floor over the sum.
inline TARGBColor32 jointBlend(TARGBColor32 d, TARGBColor32 s, uint32_t a) {
  // White over white at a = 128 gives (32385 + 32640) >> 8 = 254, one more than splitBlend.
  return fourChannels(d, s, [a](uint32_t cd, uint32_t cs) { return (cd * (255 - a) + cs * a) >> 8; });
}

// k is a product of two values from 0 to 255, so full weight is 255 * 255 = 65025, while the shift
// divides by 65536. A k above 65025 would wrap the unsigned subtraction.
inline TARGBColor32 blend65025(TARGBColor32 d, TARGBColor32 s, uint32_t k) {
  return fourChannels(d, s, [k](uint32_t cd, uint32_t cs) { return (cd * (65025 - k) + cs * k) >> 16; });
}

inline void blendPixel65025(TARGBColor32& d, TARGBColor32 s, uint32_t alpha) {
  const uint32_t k = (s >> 24) * alpha;
  if (k == 0) return;
  // Full weight copies the source, alpha included; blend65025 would turn its 255 into 253.
  d = k == 65025 ? s : blend65025(d, s, k);
}

// The source's own alpha is not consulted. At alpha 255 a channel of 255 adds 254.
inline void addWithAlpha(TARGBColor32& d, TARGBColor32 s, uint32_t alpha) {
  d = colourChannels(d, s, [alpha](uint32_t cd, uint32_t cs) { return sat(cd + (cs * alpha >> 8)); });
}

inline void addByAlphaWithAlpha(TARGBColor32& d, TARGBColor32 s, uint32_t alpha) {
  const uint32_t as = s >> 24;
  if (as == 0) return;
  // The product of two alphas needs a shift by 16 instead of 8: as = 128 and alpha = 128 give k =
  // 16384, a quarter, so a channel of 200 adds 50.
  const uint32_t k = as * alpha;
  d = colourChannels(d, s, [k](uint32_t cd, uint32_t cs) { return sat(cd + (cs * k >> 16)); });
}

inline void tintBlend(TARGBColor32& d, TARGBColor32 s, TARGBColor32 colour, bool withAlpha) {
  const uint32_t k = (s >> 24) * (colour >> 24);
  // w is k brought down by 256, which puts w * cs * cc on the same scale as cd * inv, so both
  // share one shift by 16. At full weight k is 65025 and w is 254, and white tinted white gives
  // 254 * 65025 >> 16 = 252.
  const uint32_t w = k >> 8, inv = 65025 - k;
  // Starts as a copy of d, so the destination's alpha survives unless withAlpha is set.
  TARGBColor32 r = colourChannels(d, s, [](uint32_t cd, uint32_t) { return cd; });
  for (int sh = 0; sh < 24; sh += 8) {
    const uint32_t cs = (s >> sh) & 0xFF, cc = (colour >> sh) & 0xFF, cd = (d >> sh) & 0xFF;
    r = (r & ~(0xFFu << sh)) | ((w * cs * cc + cd * inv) >> 16) << sh;
  }
  // k, the product of the two alphas, stands where cs * cc stood for the colours.
  if (withAlpha) r = (r & 0x00FFFFFF) | ((w * k + (d >> 24) * inv) >> 16) << 24;
  d = r;
}

// ---- Plain table entries ----------------------------------------------------------------

void plainBlendPixel(TARGBColor32* p, TARGBColor32 c) {
  const uint32_t a = c >> 24;
  if (a == 0) return;
  *p = a == 255 ? c : splitBlend(*p, c, a);
}

// Uses the formula at both ends too: with alpha 255, white is stored as 254, where plainBlendPixel
// stores c exactly.
void plainBlendPixelAlways(TARGBColor32* p, TARGBColor32 c) { *p = splitBlend(*p, c, c >> 24); }

// Alpha is the share of the destination that stays, and c is added unscaled: cd 200, cs 50 and a
// 128 give 50 + 100 = 150. With a = 0 the pixel becomes c.
void plainMulAddPixel(TARGBColor32* p, TARGBColor32 c) {
  const uint32_t a = c >> 24;
  *p = fourChannels(*p, c, [a](uint32_t cd, uint32_t cs) { return sat(cs + (cd * a >> 8)); });
}

void plainFillSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = colour;
}

void plainBlendColorSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count) {
  const uint32_t a = colour >> 24;
  for (int32_t i = 0; i < count; ++i) dst[i] = jointBlend(dst[i], colour, a);
}

void plainBlendColorColumn(TARGBColor32* dst, TARGBColor32 colour, int32_t count, int32_t stride) {
  const uint32_t a = colour >> 24;
  // stride counts bytes, not pixels, so the pointer advances as bytes; a negative stride walks
  // backwards through memory.
  auto* p = reinterpret_cast<uint8_t*>(dst);
  for (int32_t i = 0; i < count; ++i, p += stride) {
    auto* px = reinterpret_cast<TARGBColor32*>(p);
    *px = jointBlend(*px, colour, a);
  }
}

// dst is written without being read. The alphas are multiplied too, and a white colour is not
// quite neutral: 255 * 255 >> 8 = 254.
void plainModulateSpan(TARGBColor32* dst, const TARGBColor32* src, TARGBColor32 colour, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    dst[i] = fourChannels(colour, src[i], [](uint32_t cc, uint32_t cs) { return cs * cc >> 8; });
}

void plainAddSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    dst[i] = colourChannels(dst[i], src[i], [](uint32_t cd, uint32_t cs) { return sat(cd + cs); });
}

void plainAlphaBlendSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const TARGBColor32 s = src[i];
    const uint32_t a = s >> 24;
    // Both ends bypass the formula: at a = 0 splitBlend would still lower a destination channel of
    // 255 to 254.
    if (a == 0) continue;
    dst[i] = a == 255 ? s : splitBlend(dst[i], s, a);
  }
}

void plainBlendSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  for (int32_t i = 0; i < count; ++i) blendPixel65025(dst[i], src[i], alpha);
}

void plainCopySpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
}

void plainDownsample2x2Span(const TARGBColor32* row0, const TARGBColor32* row1, int32_t count,
                            TARGBColor32* dst) {
  for (int32_t i = 0; i < count; ++i) {
    // Takes 2 * count pixels from each row. All four are loaded before dst[i] is written and the
    // next reads start at 2 * i + 2, so in this form dst may be row0 itself.
    const TARGBColor32 a = row0[2 * i], b = row0[2 * i + 1], c = row1[2 * i], d = row1[2 * i + 1];
    TARGBColor32 r = 0;
    for (int sh = 0; sh < 32; sh += 8)
      r |= ((((a >> sh) & 0xFF) + ((b >> sh) & 0xFF) + ((c >> sh) & 0xFF) + ((d >> sh) & 0xFF)) >> 2) << sh;
    dst[i] = r;
  }
}

void plainAverageRowsSpan(const TARGBColor32* rowA, const TARGBColor32* rowB, int32_t count,
                          TARGBColor32* dst) {
  for (int32_t i = 0; i < count; ++i)
    dst[i] = fourChannels(rowA[i], rowB[i], [](uint32_t a, uint32_t b) { return (a + b) >> 1; });
}

// Reads 2 * count pixels; each pair is floored, so 255 and 254 give 254.
void plainHalveSpan(const TARGBColor32* src, TARGBColor32* dst, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    dst[i] = fourChannels(src[2 * i], src[2 * i + 1], [](uint32_t a, uint32_t b) { return (a + b) >> 1; });
}

// count is in blocks: each turns 4 x 4 source pixels into 3 x 3, so four rows of 4 * count pixels
// are read and three rows of 3 * count are written. Both pitches are in bytes.
void plainDownsample4To3Span(const TARGBColor32* src, TARGBColor32* dst, int32_t count, int32_t srcPitch,
                             int32_t dstPitch) {
  // Each output pixel's weights are the product of one weight row along x and one along y
  // (3 1 0 0, 0 2 2 0, 0 0 1 3): that gives the corner, edge and centre sums exactly.
  static constexpr uint32_t kWeights[3][4] = {{3, 1, 0, 0}, {0, 2, 2, 0}, {0, 0, 1, 3}};
  const auto srcRow = [&](int32_t y) {
    return reinterpret_cast<const TARGBColor32*>(reinterpret_cast<const uint8_t*>(src) + ptrdiff_t(y) * srcPitch);
  };
  for (int32_t block = 0; block < count; ++block) {
    for (int32_t oy = 0; oy < 3; ++oy) {
      TARGBColor32* out =
          reinterpret_cast<TARGBColor32*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(oy) * dstPitch) + 3 * block;
      for (int32_t ox = 0; ox < 3; ++ox) {
        // Each weight row adds up to 4, so the weights of one output pixel add up to 16, which the
        // shift by 4 divides out. A corner pixel weighs its sources 9, 3, 3 and 1; the centre
        // takes 4 from each of the middle four.
        uint32_t sums[3] = {0, 0, 0};
        for (int32_t y = 0; y < 4; ++y) {
          const uint32_t wy = kWeights[oy][y];
          if (wy == 0) continue;
          const TARGBColor32* row = srcRow(y) + 4 * block;
          for (int32_t x = 0; x < 4; ++x) {
            const uint32_t w = wy * kWeights[ox][x];
            for (int c = 0; c < 3; ++c) sums[c] += w * ((row[x] >> (8 * c)) & 0xFF);
          }
        }
        // The largest sum, 16 * 255 = 4080, shifts down to exactly 255, so no clamp is needed. The
        // output keeps the alpha it already had.
        out[ox] = (out[ox] & 0xFF000000) | (sums[2] >> 4) << 16 | (sums[1] >> 4) << 8 | (sums[0] >> 4);
      }
    }
  }
}

void plainBlendMaskRows(TARGBColor32* dst, int32_t dstPitch, const uint8_t* mask, int32_t maskPitch, int32_t count,
                        int32_t rows, TARGBColor32 colour) {
  const uint32_t ac = colour >> 24;
  if (ac == 0) return;
  const uint32_t rgb = colour & 0x00FFFFFF;
  for (int32_t r = 0; r < rows; ++r) {
    TARGBColor32* d = reinterpret_cast<TARGBColor32*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(r) * dstPitch);
    const uint8_t* mr = mask + ptrdiff_t(r) * maskPitch;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t m = mr[i];
      if (m == 0) continue;
      // A translucent colour has its alpha scaled by the mask: ac 128 and m 128 give 64. An opaque
      // one uses m as it is, since 255 * m >> 8 would turn 200 into 199, and full coverage stores
      // the colour exactly.
      if (ac < 255)
        plainBlendPixelAlways(&d[i], rgb | (ac * m >> 8) << 24);
      else if (m == 255)
        d[i] = colour;
      else
        plainBlendPixelAlways(&d[i], rgb | m << 24);
    }
  }
}

// alpha is the sole weight; the source's own alpha byte is mixed like a fourth colour channel.
void plainFadeSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = jointBlend(dst[i], src[i], alpha);
}

// pitch is in bytes and may be negative. Widening r before the multiplication keeps large offsets
// from overflowing 32 bits on a 64-bit build.
TARGBColor32* rowAt(TARGBColor32* dst, int32_t pitch, int32_t r) {
  return reinterpret_cast<TARGBColor32*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(r) * pitch);
}

const TARGBColor32* rowAt(const TARGBColor32* src, int32_t pitch, int32_t r) {
  return reinterpret_cast<const TARGBColor32*>(reinterpret_cast<const uint8_t*>(src) + ptrdiff_t(r) * pitch);
}

void plainFillRows(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows) {
  for (int32_t r = 0; r < rows; ++r) plainFillSpan(rowAt(dst, pitch, r), colour, count);
}

void plainBlendColorRows(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows) {
  for (int32_t r = 0; r < rows; ++r) plainBlendColorSpan(rowAt(dst, pitch, r), colour, count);
}

void plainAlphaBlendRows(TARGBColor32* dst, int32_t dstPitch, const TARGBColor32* src, int32_t srcPitch,
                         int32_t count, int32_t rows) {
  for (int32_t r = 0; r < rows; ++r)
    plainAlphaBlendSpan(rowAt(dst, dstPitch, r), rowAt(src, srcPitch, r), count);
}

// Filled by position, so the order has to follow the fields of TSpanRoutines. Several entries
// share a signature, and swapping two of those would still compile.
constexpr TSpanRoutines kPlainTable = {
    plainBlendPixel,     plainBlendPixelAlways,  plainMulAddPixel,       plainFillSpan,
    plainBlendColorSpan, plainBlendColorColumn,  plainModulateSpan,      plainAddSpan,
    plainAlphaBlendSpan, plainBlendSpan,         plainCopySpan,          plainDownsample2x2Span,
    plainAverageRowsSpan, plainHalveSpan,        plainDownsample4To3Span, plainBlendMaskRows,
    plainFadeSpan,        plainFillRows,         plainBlendColorRows,    plainAlphaBlendRows,
};

TSpanRoutines makeVectorTable(bool avx2) {
  // Starting from the plain set keeps a working routine in each entry that the vector fill leaves
  // alone.
  TSpanRoutines t = kPlainTable;
  FillVectorSpanRoutines(t, avx2);
  return t;
}

void fillSpanTable() {
  const TPixelSwitches& sw = PixelSwitches();
  // UseAVX2 counts only while UseMMX is on. The table is copied by value, so a later change of the
  // switches has no effect until this runs again.
  SpanRoutines = sw.UseMMX ? VectorSpanRoutines(sw.UseAVX2) : kPlainTable;
}

// Initialising this constant is what makes the registration call, during static initialisation.
const bool spanTableRegistered = RegisterRoutineTable(fillSpanTable);

}  // namespace

// Constant-initialised to the plain forms, so even code running before the start-up
// choice finds complete routines.
TSpanRoutines SpanRoutines = kPlainTable;

const TSpanRoutines& PlainSpanRoutines() { return kPlainTable; }

const TSpanRoutines& VectorSpanRoutines(bool avx2) {
  // Both tables are built once, on the first call, and the returned references stay valid until
  // the program ends.
  static const TSpanRoutines sse2 = makeVectorTable(false);
  static const TSpanRoutines wide = makeVectorTable(true);
  // A request for AVX2 on a processor without it gets the other vector table.
  return avx2 && CPUFeatures().HasAVX2 ? wide : sse2;
}

// ---- Direct spans -------------------------------------------------------------------------

void SetAlphaSpan(TARGBColor32* dst, uint32_t alpha, int32_t count) {
  // Just the low byte counts, so an alpha of 256 acts as 0.
  const uint32_t a = (alpha & 0xFF) << 24;
  for (int32_t i = 0; i < count; ++i) dst[i] = (dst[i] & 0x00FFFFFF) | a;
}

// The key's alpha is ignored. Matching pixels keep their colour with alpha 0, and the others
// become opaque whatever alpha they had.
void ColorKeySpan(TARGBColor32* dst, TARGBColor32 key, int32_t count) {
  const uint32_t k = key & 0x00FFFFFF;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t rgb = dst[i] & 0x00FFFFFF;
    dst[i] = rgb == k ? rgb : rgb | 0xFF000000;
  }
}

void FillColumn(TARGBColor32* dst, TARGBColor32 colour, int32_t count, int32_t stride) {
  auto* p = reinterpret_cast<uint8_t*>(dst);
  for (int32_t i = 0; i < count; ++i, p += stride) *reinterpret_cast<TARGBColor32*>(p) = colour;
}

void AddByAlphaSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const TARGBColor32 s = src[i];
    const uint32_t a = s >> 24;
    if (a == 0) continue;
    // Full alpha adds the whole channel; addWithAlpha would add 254 for 255.
    if (a == 255)
      dst[i] = colourChannels(dst[i], s, [](uint32_t cd, uint32_t cs) { return sat(cd + cs); });
    else
      addWithAlpha(dst[i], s, a);
  }
}

void AddSpanWithAlpha(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  for (int32_t i = 0; i < count; ++i) addWithAlpha(dst[i], src[i], alpha);
}

void AddByAlphaSpanWithAlpha(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  for (int32_t i = 0; i < count; ++i) addByAlphaWithAlpha(dst[i], src[i], alpha);
}


void TintBlendSpan(TARGBColor32* dst, const TARGBColor32* src, TARGBColor32 colour, int32_t count,
                   bool withAlpha) {
  for (int32_t i = 0; i < count; ++i) tintBlend(dst[i], src[i], colour, withAlpha);
}

// Each table is indexed by a channel byte and so needs 256 entries. Alpha passes through
// unchanged.
void MapChannelsSpan(TARGBColor32* dst, int32_t count, const uint8_t* tableR, const uint8_t* tableG,
                     const uint8_t* tableB) {
  for (int32_t i = 0; i < count; ++i) {
    const TARGBColor32 d = dst[i];
    dst[i] = (d & 0xFF000000) | uint32_t(tableR[(d >> 16) & 0xFF]) << 16 |
             uint32_t(tableG[(d >> 8) & 0xFF]) << 8 | tableB[d & 0xFF];
  }
}

void ReplaceMaskSpan(TARGBColor32* dst, const uint8_t* mask, int32_t count, TARGBColor32 colour) {
  const uint32_t ac = colour >> 24;
  const uint32_t rgb = colour & 0x00FFFFFF;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t m = mask[i];
    // The old pixel is discarded, not blended. Uncovered pixels become 0 in colour as well as
    // alpha; elsewhere the mask goes into alpha alone, so ac 128 and m 64 store alpha 32.
    if (ac == 0 || m == 0)
      dst[i] = 0;
    else
      dst[i] = rgb | (ac < 255 ? ac * m >> 8 : m) << 24;
  }
}

// ---- Scaled spans -------------------------------------------------------------------------

void NearestScaledSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count, int64_t x, int64_t step) {
  int32_t i = 0;
  // Four samples a step, each position computed on its own, so the loads do not wait on
  // one another.
  for (; i + 4 <= count; i += 4, x += 4 * step) {
    const TARGBColor32 a = src[x >> 16], b = src[(x + step) >> 16], c = src[(x + 2 * step) >> 16],
                       d = src[(x + 3 * step) >> 16];
    dst[i] = a;
    dst[i + 1] = b;
    dst[i + 2] = c;
    dst[i + 3] = d;
  }
  // Takes the last zero to three pixels; x already stands at the first of them.
  for (; i < count; ++i, x += step) dst[i] = src[x >> 16];
}

void AlphaBlendScaledSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count, int64_t x,
                          int64_t step) {
  for (int32_t i = 0; i < count; ++i, x += step) {
    const TARGBColor32 s = src[x >> 16];
    const uint32_t a = s >> 24;
    if (a == 0) continue;
    // Partial alpha goes through jointBlend, while plainAlphaBlendSpan uses splitBlend, so even at
    // a step of 65536 the two can differ by one level: white over white at alpha 128 gives 254
    // here and 253 there.
    dst[i] = a == 255 ? s : jointBlend(dst[i], s, a);
  }
}

void BlendScaledSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count,
                     int64_t x, int64_t step) {
  for (int32_t i = 0; i < count; ++i, x += step) blendPixel65025(dst[i], src[x >> 16], alpha);
}

void AddScaledSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count,
                   int64_t x, int64_t step) {
  for (int32_t i = 0; i < count; ++i, x += step) addWithAlpha(dst[i], src[x >> 16], alpha);
}

void AddByAlphaScaledSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count,
                          int64_t x, int64_t step) {
  for (int32_t i = 0; i < count; ++i, x += step) addByAlphaWithAlpha(dst[i], src[x >> 16], alpha);
}

// A step of 65536 from x = 0 gives the same pixels as plainFadeSpan.
void FadeScaledSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count,
                    int64_t x, int64_t step) {
  for (int32_t i = 0; i < count; ++i, x += step) dst[i] = jointBlend(dst[i], src[x >> 16], alpha);
}

// Always blends the destination's alpha too, a choice that TintBlendSpan leaves to its caller.
void TintBlendScaledSpan(TARGBColor32* dst, const TARGBColor32* src, TARGBColor32 colour,
                         int32_t count, int64_t x, int64_t step) {
  for (int32_t i = 0; i < count; ++i, x += step) tintBlend(dst[i], src[x >> 16], colour, true);
}
