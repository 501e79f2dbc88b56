#include "graphics/Y_BlendVector.h"

#include <cstring>

#include "graphics/CPUInf.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// The vector forms. Each keeps the formula stated for it in Y_Blend.h and finishes the
// pixels its wide steps leave with the same formula in scalar form.

#define AVX2_FN __attribute__((target("avx2")))

namespace {

// ---- Scalar forms of the vector formulas (the tails) ------------------------------------

// (Cd*256 + (Cs-Cd)*a) / 256, i.e. (Cs*a + Cd*(256-a)) / 256, per channel.
inline TARGBColor32 lerpPixel(TARGBColor32 d, TARGBColor32 s, uint32_t a) {
  TARGBColor32 r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const uint32_t cd = (d >> sh) & 0xFF, cs = (s >> sh) & 0xFF;
    r |= ((cs * a + cd * (256 - a)) >> 8) << sh;
  }
  return r;
}

inline void alphaBlendPixel(TARGBColor32& d, TARGBColor32 s) {
  const uint32_t a = s >> 24;
  if (a == 0) return;
  d = a == 255 ? s : lerpPixel(d, s, a);
}

inline void blendPixelWeighted(TARGBColor32& d, TARGBColor32 s, uint32_t alpha) {
  const uint32_t w = ((s >> 24) * alpha) >> 8;
  if (w != 0) d = lerpPixel(d, s, w);
}

inline TARGBColor32 addSaturated(TARGBColor32 d, TARGBColor32 s) {
  TARGBColor32 r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const uint32_t v = ((d >> sh) & 0xFF) + ((s >> sh) & 0xFF);
    r |= (v > 255 ? 255 : v) << sh;
  }
  return r;
}

inline TARGBColor32 blendColourPixel(TARGBColor32 d, TARGBColor32 c, uint32_t a) {
  TARGBColor32 r = 0;
  for (int sh = 0; sh < 32; sh += 8)
    r |= ((((d >> sh) & 0xFF) * (255 - a) + ((c >> sh) & 0xFF) * a) >> 8) << sh;
  return r;
}

inline TARGBColor32 modulatePixel(TARGBColor32 s, TARGBColor32 c) {
  TARGBColor32 r = 0;
  for (int sh = 0; sh < 32; sh += 8) r |= ((((s >> sh) & 0xFF) * ((c >> sh) & 0xFF)) >> 8) << sh;
  return r;
}

// ---- Single pixels (no wide step to take) -----------------------------------------------

void vecBlendPixel(TARGBColor32* p, TARGBColor32 c) {
  const uint32_t a = c >> 24;
  if (a == 0) return;
  *p = a == 255 ? c : lerpPixel(*p, c, a);
}

void vecBlendPixelAlways(TARGBColor32* p, TARGBColor32 c) { *p = lerpPixel(*p, c, c >> 24); }

// ---- SSE2 ---------------------------------------------------------------------------------

inline __m128i load(const TARGBColor32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(TARGBColor32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i splatAlpha(__m128i px16) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// (d*256 + (s-d)*a) >> 8 in 16-bit lanes: exact modulo 2^16, since the true value is at
// most 65280.
inline __m128i lerp16(__m128i s, __m128i d, __m128i a) {
  const __m128i sum = _mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(s, d), a));
  return _mm_srli_epi16(sum, 8);
}

inline TARGBColor32* rowAt(TARGBColor32* dst, int32_t pitch, int32_t r) {
  return reinterpret_cast<TARGBColor32*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(r) * pitch);
}

inline const TARGBColor32* rowAt(const TARGBColor32* src, int32_t pitch, int32_t r) {
  return reinterpret_cast<const TARGBColor32*>(reinterpret_cast<const uint8_t*>(src) + ptrdiff_t(r) * pitch);
}

// From four pixels on, the last step ends at the row's end over pixels already done:
// short rows (the edges of rectangles cut by others) take no pixel-by-pixel tail.
inline void sse2FillRow(TARGBColor32* dst, __m128i c, TARGBColor32 colour, int32_t count) {
  if (count < 4) {
    for (int32_t i = 0; i < count; ++i) dst[i] = colour;
    return;
  }
  int32_t i = 0;
  if (count >= 32 && (reinterpret_cast<uintptr_t>(dst) & 3) == 0) {
    // One unaligned store covers the start; aligned stores run from the next boundary.
    store(dst, c);
    i = static_cast<int32_t>((16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15) / 4;
    for (; i + 16 <= count; i += 16) {
      auto* p = reinterpret_cast<__m128i*>(dst + i);
      _mm_store_si128(p, c);
      _mm_store_si128(p + 1, c);
      _mm_store_si128(p + 2, c);
      _mm_store_si128(p + 3, c);
    }
  }
  for (; i + 8 <= count; i += 8) {
    store(dst + i, c);
    store(dst + i + 4, c);
  }
  if (i + 4 <= count) {
    store(dst + i, c);
    i += 4;
  }
  if (i < count) store(dst + count - 4, c);
}

void sse2FillSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count) {
  sse2FillRow(dst, _mm_set1_epi32(static_cast<int>(colour)), colour, count);
}

void sse2FillRows(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows) {
  const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
  for (int32_t r = 0; r < rows; ++r) sse2FillRow(rowAt(dst, pitch, r), c, colour, count);
}

// (Cd*(255-Ac) + Cs*Ac) >> 8 on four pixels; csa holds Cs*Ac, inv 255-Ac.
struct TColourMix {
  __m128i zero, csa, inv;
  explicit TColourMix(TARGBColor32 colour) : zero(_mm_setzero_si128()) {
    const uint32_t a = colour >> 24;
    csa = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero),
                          _mm_set1_epi16(static_cast<short>(a)));
    inv = _mm_set1_epi16(static_cast<short>(255 - a));
  }
  __m128i operator()(__m128i d) const {
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv), csa), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv), csa), 8);
    return _mm_packus_epi16(lo, hi);
  }
};

// The last four are mixed from the pixels as they were before the steps overwrite some of
// them, and stored last: every pixel gets its one mix.
inline void sse2BlendColorRow(TARGBColor32* dst, const TColourMix& mix, TARGBColor32 colour, int32_t count) {
  if (count < 4) {
    for (int32_t i = 0; i < count; ++i) dst[i] = blendColourPixel(dst[i], colour, colour >> 24);
    return;
  }
  const bool ragged = (count & 3) != 0;
  const __m128i last = ragged ? mix(load(dst + count - 4)) : _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) store(dst + i, mix(load(dst + i)));
  if (ragged) store(dst + count - 4, last);
}

void sse2BlendColorSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count) {
  sse2BlendColorRow(dst, TColourMix(colour), colour, count);
}

void sse2BlendColorRows(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows) {
  const TColourMix mix(colour);
  for (int32_t r = 0; r < rows; ++r) sse2BlendColorRow(rowAt(dst, pitch, r), mix, colour, count);
}

// (Cd*(255-a) + Cs*a) / 256 in 16-bit lanes is exact: the sum is at most 65025.
void sse2FadeSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  alpha &= 0xFF;
  const __m128i zero = _mm_setzero_si128();
  const __m128i a16 = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - alpha));
  auto mix = [&](__m128i d, __m128i s, auto unpack) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(unpack(d, zero), inv), _mm_mullo_epi16(unpack(s, zero), a16)), 8);
  };
  auto lo = [](__m128i v, __m128i z) { return _mm_unpacklo_epi8(v, z); };
  auto hi = [](__m128i v, __m128i z) { return _mm_unpackhi_epi8(v, z); };
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i d = load(dst + i), s = load(src + i);
    store(dst + i, _mm_packus_epi16(mix(d, s, lo), mix(d, s, hi)));
  }
  for (; i < count; ++i) dst[i] = blendColourPixel(dst[i], src[i], alpha);
}

void sse2ModulateSpan(TARGBColor32* dst, const TARGBColor32* src, TARGBColor32 colour, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i s = load(src + i);
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), c16), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), c16), 8);
    store(dst + i, _mm_packus_epi16(lo, hi));
  }
  for (; i < count; ++i) dst[i] = modulatePixel(src[i], colour);
}

void sse2AddSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  int32_t i = 0;
  // Sixteen pixels a step, every load before the stores.
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_adds_epu8(load(dst + i), load(src + i));
    const __m128i b = _mm_adds_epu8(load(dst + i + 4), load(src + i + 4));
    const __m128i c = _mm_adds_epu8(load(dst + i + 8), load(src + i + 8));
    const __m128i d = _mm_adds_epu8(load(dst + i + 12), load(src + i + 12));
    store(dst + i, a);
    store(dst + i + 4, b);
    store(dst + i + 8, c);
    store(dst + i + 12, d);
  }
  for (; i + 4 <= count; i += 4) store(dst + i, _mm_adds_epu8(load(dst + i), load(src + i)));
  for (; i < count; ++i) dst[i] = addSaturated(dst[i], src[i]);
}

// Four pixels: stored as they are when all are opaque, kept when all are clear, else
// mixed. The mix takes each pixel's blue and red bytes in one register and its green and
// alpha bytes in another, so one spread of the alphas serves both; alpha 0 leaves the mix
// at Cd exactly, and alpha 255 counted as 256 makes it give Cs exactly, as a copy must.
inline __m128i alphaBlend4(__m128i s, __m128i d) {
  const __m128i low = _mm_set1_epi16(0x00FF), high = _mm_set1_epi16(static_cast<short>(0xFF00));
  const __m128i sOdd = _mm_srli_epi16(s, 8);
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sOdd, 0xF5), 0xF5);
  const __m128i opaque = _mm_cmpeq_epi16(a, low);
  if (_mm_movemask_epi8(opaque) == 0xFFFF) return s;
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, _mm_setzero_si128())) == 0xFFFF) return d;
  const __m128i w = _mm_sub_epi16(a, opaque);
  // Cd*256 + (Cs-Cd)*w, exact modulo 2^16 as the true value is at most 65280.
  const __m128i even = _mm_add_epi16(_mm_slli_epi16(d, 8),
                                     _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(s, low), _mm_and_si128(d, low)), w));
  const __m128i odd = _mm_add_epi16(_mm_and_si128(d, high), _mm_mullo_epi16(_mm_sub_epi16(sOdd, _mm_srli_epi16(d, 8)), w));
  return _mm_or_si128(_mm_srli_epi16(even, 8), _mm_and_si128(odd, high));
}

inline void sse2AlphaBlendRow(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  int32_t i = 0;
  // Eight pixels a step, both loads before the stores.
  for (; i + 8 <= count; i += 8) {
    const __m128i a = alphaBlend4(load(src + i), load(dst + i));
    const __m128i b = alphaBlend4(load(src + i + 4), load(dst + i + 4));
    store(dst + i, a);
    store(dst + i + 4, b);
  }
  for (; i + 4 <= count; i += 4) store(dst + i, alphaBlend4(load(src + i), load(dst + i)));
  for (; i < count; ++i) alphaBlendPixel(dst[i], src[i]);
}

void sse2AlphaBlendSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  sse2AlphaBlendRow(dst, src, count);
}

void sse2AlphaBlendRows(TARGBColor32* dst, int32_t dstPitch, const TARGBColor32* src, int32_t srcPitch,
                        int32_t count, int32_t rows) {
  for (int32_t r = 0; r < rows; ++r)
    sse2AlphaBlendRow(rowAt(dst, dstPitch, r), rowAt(src, srcPitch, r), count);
}

void sse2BlendSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(alpha & 0xFF));
  alpha &= 0xFF;
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i s = load(src + i), d = load(dst + i);
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    // w = As*Alpha/256 (w 0 leaves the lerp at Cd exactly).
    const __m128i wlo = _mm_srli_epi16(_mm_mullo_epi16(splatAlpha(slo), alpha16), 8);
    const __m128i whi = _mm_srli_epi16(_mm_mullo_epi16(splatAlpha(shi), alpha16), 8);
    const __m128i lo = lerp16(slo, _mm_unpacklo_epi8(d, zero), wlo);
    const __m128i hi = lerp16(shi, _mm_unpackhi_epi8(d, zero), whi);
    store(dst + i, _mm_packus_epi16(lo, hi));
  }
  for (; i < count; ++i) blendPixelWeighted(dst[i], src[i], alpha);
}

// Four pixels a step: each coverage byte spread over its pixel's four 16-bit lanes gives
// the weight a (Ac*m/256, or m for an opaque colour), and the source is the colour with
// a in its alpha lane. m 0 leaves the lerp at Cd exactly; m 255 of an opaque colour must
// store it. An opaque colour over coverage of only 0 and 255 (unsmoothed text) is a
// choice between the colour and the pixel.
void sse2BlendMaskRows(TARGBColor32* dst, int32_t dstPitch, const uint8_t* mask, int32_t maskPitch, int32_t count,
                       int32_t rows, TARGBColor32 colour) {
  const uint32_t ac = colour >> 24;
  if (ac == 0 || count <= 0) return;
  const bool opaque = ac == 255;
  const uint32_t rgb = colour & 0x00FFFFFF;
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi32(static_cast<int>(colour));
  const __m128i rgb16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rgb)), zero);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i ac16 = _mm_set1_epi16(static_cast<short>(ac));
  const __m128i ones = _mm_set1_epi8(-1);
  for (int32_t row = 0; row < rows; ++row) {
    auto* d = reinterpret_cast<TARGBColor32*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(row) * dstPitch);
    const uint8_t* mr = mask + ptrdiff_t(row) * maskPitch;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
      uint32_t m4;
      std::memcpy(&m4, mr + i, 4);
      if (m4 == 0) continue;
      if (opaque && m4 == 0xFFFFFFFFu) {
        store(d + i, full);
        continue;
      }
      __m128i m = _mm_cvtsi32_si128(static_cast<int>(m4));
      m = _mm_unpacklo_epi8(m, m);
      m = _mm_unpacklo_epi16(m, m);  // each byte four times, a pixel's bytes side by side
      const __m128i px = load(d + i);
      if (opaque) {
        const __m128i covered = _mm_cmpeq_epi8(m, ones);
        if (_mm_movemask_epi8(_mm_or_si128(covered, _mm_cmpeq_epi8(m, zero))) == 0xFFFF) {
          store(d + i, _mm_or_si128(_mm_and_si128(covered, full), _mm_andnot_si128(covered, px)));
          continue;
        }
      }
      __m128i alo = _mm_unpacklo_epi8(m, zero), ahi = _mm_unpackhi_epi8(m, zero);
      if (!opaque) {
        alo = _mm_srli_epi16(_mm_mullo_epi16(alo, ac16), 8);
        ahi = _mm_srli_epi16(_mm_mullo_epi16(ahi, ac16), 8);
      }
      const __m128i slo = _mm_or_si128(rgb16, _mm_and_si128(alo, alphaLanes));
      const __m128i shi = _mm_or_si128(rgb16, _mm_and_si128(ahi, alphaLanes));
      __m128i r = _mm_packus_epi16(lerp16(slo, _mm_unpacklo_epi8(px, zero), alo),
                                   lerp16(shi, _mm_unpackhi_epi8(px, zero), ahi));
      if (opaque) {
        const __m128i covered = _mm_cmpeq_epi8(m, ones);
        r = _mm_or_si128(_mm_and_si128(covered, full), _mm_andnot_si128(covered, r));
      }
      store(d + i, r);
    }
    for (; i < count; ++i) {
      const uint32_t m = mr[i];
      if (m == 0) continue;
      if (!opaque) {
        const uint32_t a = ac * m >> 8;
        d[i] = lerpPixel(d[i], rgb | a << 24, a);
      } else {
        d[i] = m == 255 ? colour : lerpPixel(d[i], rgb | m << 24, m);
      }
    }
  }
}

// Spans from this many pixels on are copied by our own loop: the library's memmove turns
// to a string move there, which runs many times slower on some processors when the
// destination lies a few bytes past a 4096-byte multiple from the source.
constexpr int32_t kOwnCopyFrom = 512;

// Front to back, as the plain form: a destination that starts inside the source (where
// the plain loop repeats pixels) takes the plain loop; any other overlap is a forward
// copy, which loading every group before storing it keeps exact.
inline bool copyRepeats(const TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  return dst > src && dst < src + count;
}

void sse2CopySpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  if (count <= 0) return;
  if (copyRepeats(dst, src, count)) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
    return;
  }
  if (count < kOwnCopyFrom) {
    std::memmove(dst, src, size_t(count) * 4);
    return;
  }
  int32_t i = 0;
  for (; (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0; ++i) dst[i] = src[i];
  for (; i + 16 <= count; i += 16) {
    const __m128i a = load(src + i), b = load(src + i + 4), c = load(src + i + 8), d = load(src + i + 12);
    auto* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_store_si128(p, a);
    _mm_store_si128(p + 1, b);
    _mm_store_si128(p + 2, c);
    _mm_store_si128(p + 3, d);
  }
  for (; i + 4 <= count; i += 4) store(dst + i, load(src + i));
  for (; i < count; ++i) dst[i] = src[i];
}

// ---- Block moves -------------------------------------------------------------------------

// The processor's block move, where it has fast ones: it writes whole cache lines without
// reading them first, about a tenth faster than any loop on rows that leave the cache.
// Destinations 1 to 63 bytes past the source modulo 4096 fall back to a slow mode inside
// the move (on some processors many times slower), so those rows keep the loop.
inline bool stringCopyFits(const TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  const uintptr_t apart = (reinterpret_cast<uintptr_t>(dst) - reinterpret_cast<uintptr_t>(src)) & 4095;
  return count >= kOwnCopyFrom && (apart == 0 || apart >= 64) && !copyRepeats(dst, src, count);
}

inline void stringCopy(TARGBColor32* dst, const TARGBColor32* src, size_t count) {
  void* d = dst;
  const void* s = src;
  size_t bytes = count * 4;
  // Front to back (the direction flag is clear at every call), as the plain form copies.
  asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(bytes) : : "memory");
}

inline void stringFill(TARGBColor32* dst, TARGBColor32 colour, size_t count) {
  void* d = dst;
  asm volatile("rep stosl" : "+D"(d), "+c"(count) : "a"(colour) : "memory");
}

template <void (*Loop)(TARGBColor32*, const TARGBColor32*, int32_t)>
void stringOrLoopCopySpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  if (stringCopyFits(dst, src, count)) {
    stringCopy(dst, src, size_t(count));
    return;
  }
  Loop(dst, src, count);
}

// Rows that follow one another without a gap are one span, and from this many pixels on
// the block store fills it faster than a loop (a whole screen in about three quarters of
// the time); shorter runs lose more to its start than they gain.
constexpr int64_t kStringFillFrom = 8192;

template <void (*Rows)(TARGBColor32*, int32_t, TARGBColor32, int32_t, int32_t)>
void stringOrLoopFillRows(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows) {
  const int64_t pixels = int64_t{count} * rows;
  if (count > 0 && rows > 0 && int64_t{pitch} == int64_t{count} * 4 && pixels >= kStringFillFrom) {
    stringFill(dst, colour, static_cast<size_t>(pixels));
    return;
  }
  Rows(dst, pitch, colour, count, rows);
}

// ---- AVX2 ---------------------------------------------------------------------------------

// Clears the upper halves of the wide registers before the SSE2 tails: the compiler
// leaves them dirty on a tail call, and every SSE2 loop that runs after (ours and the
// libraries') then pays the processor's penalty for mixing the two encodings.
AVX2_FN inline void leaveWide() { _mm256_zeroupper(); }

AVX2_FN inline __m256i load8(const TARGBColor32* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
AVX2_FN inline void store8(TARGBColor32* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
AVX2_FN inline __m256i splatAlpha8(__m256i px16) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}
AVX2_FN inline __m256i lerp16x(__m256i s, __m256i d, __m256i a) {
  const __m256i sum = _mm256_add_epi16(_mm256_slli_epi16(d, 8), _mm256_mullo_epi16(_mm256_sub_epi16(s, d), a));
  return _mm256_srli_epi16(sum, 8);
}

AVX2_FN void avx2CopySpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  // Rows 16 bytes apart modulo 32 would split every other wide load over two cache lines;
  // the SSE2 loop keeps both sides aligned there.
  const bool halfApart = ((reinterpret_cast<uintptr_t>(src) - reinterpret_cast<uintptr_t>(dst)) & 31) == 16;
  if (count < kOwnCopyFrom || halfApart || copyRepeats(dst, src, count)) {
    sse2CopySpan(dst, src, count);
    return;
  }
  int32_t i = 0;
  for (; (reinterpret_cast<uintptr_t>(dst + i) & 31) != 0; ++i) dst[i] = src[i];
  for (; i + 32 <= count; i += 32) {
    const __m256i a = load8(src + i), b = load8(src + i + 8), c = load8(src + i + 16), d = load8(src + i + 24);
    auto* p = reinterpret_cast<__m256i*>(dst + i);
    _mm256_store_si256(p, a);
    _mm256_store_si256(p + 1, b);
    _mm256_store_si256(p + 2, c);
    _mm256_store_si256(p + 3, d);
  }
  for (; i + 8 <= count; i += 8) store8(dst + i, load8(src + i));
  for (; i < count; ++i) dst[i] = src[i];
}

AVX2_FN inline void avx2FillRow(TARGBColor32* dst, __m256i c, TARGBColor32 colour, int32_t count) {
  if (count < 8) {
    sse2FillRow(dst, _mm256_castsi256_si128(c), colour, count);
    return;
  }
  int32_t i = 0;
  if (count >= 16 && (reinterpret_cast<uintptr_t>(dst) & 3) == 0) {
    // One unaligned store covers the start; aligned stores run from the next boundary.
    store8(dst, c);
    i = static_cast<int32_t>((32 - (reinterpret_cast<uintptr_t>(dst) & 31)) & 31) / 4;
    for (; i + 32 <= count; i += 32) {
      auto* p = reinterpret_cast<__m256i*>(dst + i);
      _mm256_store_si256(p, c);
      _mm256_store_si256(p + 1, c);
      _mm256_store_si256(p + 2, c);
      _mm256_store_si256(p + 3, c);
    }
  }
  for (; i + 8 <= count; i += 8) store8(dst + i, c);
  if (i < count) store8(dst + count - 8, c);
}

AVX2_FN void avx2FillSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count) {
  avx2FillRow(dst, _mm256_set1_epi32(static_cast<int>(colour)), colour, count);
}

AVX2_FN void avx2FillRows(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows) {
  const __m256i c = _mm256_set1_epi32(static_cast<int>(colour));
  for (int32_t r = 0; r < rows; ++r) avx2FillRow(rowAt(dst, pitch, r), c, colour, count);
}

struct TColourMix8 {
  __m256i zero, csa, inv;
  AVX2_FN explicit TColourMix8(TARGBColor32 colour) : zero(_mm256_setzero_si256()) {
    const uint32_t a = colour >> 24;
    csa = _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero),
                             _mm256_set1_epi16(static_cast<short>(a)));
    inv = _mm256_set1_epi16(static_cast<short>(255 - a));
  }
  AVX2_FN __m256i operator()(__m256i d) const {
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv), csa), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv), csa), 8);
    return _mm256_packus_epi16(lo, hi);
  }
};

// As sse2BlendColorRow, eight pixels a step.
AVX2_FN inline void avx2BlendColorRow(TARGBColor32* dst, const TColourMix8& mix, const TColourMix& mix4,
                                      TARGBColor32 colour, int32_t count) {
  if (count < 8) {
    sse2BlendColorRow(dst, mix4, colour, count);
    return;
  }
  const bool ragged = (count & 7) != 0;
  const __m256i last = ragged ? mix(load8(dst + count - 8)) : _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) store8(dst + i, mix(load8(dst + i)));
  if (ragged) store8(dst + count - 8, last);
}

AVX2_FN void avx2BlendColorSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count) {
  avx2BlendColorRow(dst, TColourMix8(colour), TColourMix(colour), colour, count);
}

AVX2_FN void avx2BlendColorRows(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows) {
  const TColourMix8 mix(colour);
  const TColourMix mix4(colour);
  for (int32_t r = 0; r < rows; ++r) avx2BlendColorRow(rowAt(dst, pitch, r), mix, mix4, colour, count);
}

AVX2_FN void avx2ModulateSpan(TARGBColor32* dst, const TARGBColor32* src, TARGBColor32 colour, int32_t count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = load8(src + i);
    const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), c16), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), c16), 8);
    store8(dst + i, _mm256_packus_epi16(lo, hi));
  }
  leaveWide();
  sse2ModulateSpan(dst + i, src + i, colour, count - i);
}

AVX2_FN void avx2FadeSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  alpha &= 0xFF;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i a16 = _mm256_set1_epi16(static_cast<short>(alpha));
  const __m256i inv = _mm256_set1_epi16(static_cast<short>(255 - alpha));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i d = load8(dst + i), s = load8(src + i);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), a16)), 8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), a16)), 8);
    store8(dst + i, _mm256_packus_epi16(lo, hi));
  }
  leaveWide();
  sse2FadeSpan(dst + i, src + i, alpha, count - i);
}

AVX2_FN void avx2AddSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) store8(dst + i, _mm256_adds_epu8(load8(dst + i), load8(src + i)));
  leaveWide();
  sse2AddSpan(dst + i, src + i, count - i);
}

AVX2_FN inline void avx2AlphaBlendRow(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = load8(src + i);
    const __m256i sa = _mm256_and_si256(s, alphaMask);
    const __m256i opaque = _mm256_cmpeq_epi32(sa, alphaMask);
    if (_mm256_movemask_epi8(opaque) == -1) {
      store8(dst + i, s);
      continue;
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero)) == -1) continue;
    const __m256i d = load8(dst + i);
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i lo = lerp16x(slo, _mm256_unpacklo_epi8(d, zero), splatAlpha8(slo));
    const __m256i hi = lerp16x(shi, _mm256_unpackhi_epi8(d, zero), splatAlpha8(shi));
    store8(dst + i, _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), s, opaque));
  }
  if (i < count) sse2AlphaBlendRow(dst + i, src + i, count - i);
}

AVX2_FN void avx2AlphaBlendSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  avx2AlphaBlendRow(dst, src, count);
}

AVX2_FN void avx2AlphaBlendRows(TARGBColor32* dst, int32_t dstPitch, const TARGBColor32* src, int32_t srcPitch,
                                int32_t count, int32_t rows) {
  for (int32_t r = 0; r < rows; ++r)
    avx2AlphaBlendRow(rowAt(dst, dstPitch, r), rowAt(src, srcPitch, r), count);
}

AVX2_FN void avx2BlendSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha16 = _mm256_set1_epi16(static_cast<short>(alpha & 0xFF));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = load8(src + i), d = load8(dst + i);
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i wlo = _mm256_srli_epi16(_mm256_mullo_epi16(splatAlpha8(slo), alpha16), 8);
    const __m256i whi = _mm256_srli_epi16(_mm256_mullo_epi16(splatAlpha8(shi), alpha16), 8);
    const __m256i lo = lerp16x(slo, _mm256_unpacklo_epi8(d, zero), wlo);
    const __m256i hi = lerp16x(shi, _mm256_unpackhi_epi8(d, zero), whi);
    store8(dst + i, _mm256_packus_epi16(lo, hi));
  }
  leaveWide();
  sse2BlendSpan(dst + i, src + i, alpha, count - i);
}

}  // namespace

void FillVectorSpanRoutines(TSpanRoutines& t, bool avx2) {
  t.BlendPixel = vecBlendPixel;
  t.BlendPixelAlways = vecBlendPixelAlways;
  t.FillSpan = avx2 ? avx2FillSpan : sse2FillSpan;
  t.BlendColorSpan = avx2 ? avx2BlendColorSpan : sse2BlendColorSpan;
  t.ModulateSpan = avx2 ? avx2ModulateSpan : sse2ModulateSpan;
  t.AddSpan = avx2 ? avx2AddSpan : sse2AddSpan;
  t.AlphaBlendSpan = avx2 ? avx2AlphaBlendSpan : sse2AlphaBlendSpan;
  t.BlendSpan = avx2 ? avx2BlendSpan : sse2BlendSpan;
  if (CPUFeatures().HasERMS) {
    t.CopySpan = avx2 ? stringOrLoopCopySpan<avx2CopySpan> : stringOrLoopCopySpan<sse2CopySpan>;
  } else {
    t.CopySpan = avx2 ? avx2CopySpan : sse2CopySpan;
  }
  // Glyph rows are short: four pixels a step serve both tables.
  t.BlendMaskRows = sse2BlendMaskRows;
  t.FadeSpan = avx2 ? avx2FadeSpan : sse2FadeSpan;
  if (CPUFeatures().HasERMS) {
    t.FillRows = avx2 ? stringOrLoopFillRows<avx2FillRows> : stringOrLoopFillRows<sse2FillRows>;
  } else {
    t.FillRows = avx2 ? avx2FillRows : sse2FillRows;
  }
  t.BlendColorRows = avx2 ? avx2BlendColorRows : sse2BlendColorRows;
  t.AlphaBlendRows = avx2 ? avx2AlphaBlendRows : sse2AlphaBlendRows;
}

void StreamFillSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count) {
  int32_t i = 0;
  for (; i < count && (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0; ++i) dst[i] = colour;
  const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 16 <= count; i += 16) {
    auto* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_stream_si128(p, c);
    _mm_stream_si128(p + 1, c);
    _mm_stream_si128(p + 2, c);
    _mm_stream_si128(p + 3, c);
  }
  _mm_sfence();
  for (; i < count; ++i) dst[i] = colour;
}

void StreamCopySpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  if (count <= 0) return;
  if (dst > src && dst < src + count) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
    return;
  }
  int32_t i = 0;
  for (; i < count && (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0; ++i) dst[i] = src[i];
  for (; i + 16 <= count; i += 16) {
    auto* p = reinterpret_cast<__m128i*>(dst + i);
    _mm_stream_si128(p, load(src + i));
    _mm_stream_si128(p + 1, load(src + i + 4));
    _mm_stream_si128(p + 2, load(src + i + 8));
    _mm_stream_si128(p + 3, load(src + i + 12));
  }
  _mm_sfence();
  for (; i < count; ++i) dst[i] = src[i];
}

#else

void FillVectorSpanRoutines(TSpanRoutines&, bool) {}
void StreamFillSpan(TARGBColor32* dst, TARGBColor32 colour, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = colour;
}
void StreamCopySpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
}

#endif
