#pragma once
// The span routines every pixel drawing ends in. A span is Count pixels of one row (a
// column for the two column routines); nothing here knows of rectangles or clipping:
// callers clip first. Every routine does nothing when Count <= 0. Colours are not
// premultiplied; the arithmetic of each routine, rounding included, is its own and is
// kept bit for bit.

#include <cstdint>

#include "graphics/Y_Types.h"

// The most used spans, filled at start-up with their plain or vector forms. Where the two
// forms round differently, both are described.
struct TSpanRoutines {
  // Ac 0: nothing; 255: store; else per channel Cs*Ac/256 + Cd*(255-Ac)/256 (each
  // floored). Vector: (Cs*Ac + Cd*(256-Ac)) / 256 between the same shortcuts.
  void (*BlendPixel)(TARGBColor32* pixel, TARGBColor32 colour);
  // BlendPixel's formula for every Ac, without shortcuts.
  void (*BlendPixelAlways)(TARGBColor32* pixel, TARGBColor32 colour);
  // Per channel min(Cs + Cd*Ac/256, 255).
  void (*MulAddPixel)(TARGBColor32* pixel, TARGBColor32 colour);
  void (*FillSpan)(TARGBColor32* dst, TARGBColor32 colour, int32_t count);
  // Per channel (Cd*(255-Ac) + Cs*Ac) / 256 for every Ac, 0 too.
  void (*BlendColorSpan)(TARGBColor32* dst, TARGBColor32 colour, int32_t count);
  // BlendColorSpan on Count pixels strideBytes apart.
  void (*BlendColorColumn)(TARGBColor32* dst, TARGBColor32 colour, int32_t count, int32_t strideBytes);
  // Per channel Cs*Cc/256.
  void (*ModulateSpan)(TARGBColor32* dst, const TARGBColor32* src, TARGBColor32 colour, int32_t count);
  // Plain: colour channels min(Cd + Cs, 255), alpha kept. Vector: all four bytes.
  void (*AddSpan)(TARGBColor32* dst, const TARGBColor32* src, int32_t count);
  // As 0: nothing; 255: copy; else BlendPixel's formula of each form with As.
  void (*AlphaBlendSpan)(TARGBColor32* dst, const TARGBColor32* src, int32_t count);
  // k = As*Alpha. Plain: k 0 nothing, 65025 copy, else (Cd*(65025-k) + Cs*k) / 65536.
  // Vector: w = k/256; (Cs*w + Cd*(256-w)) / 256, no copy shortcut.
  void (*BlendSpan)(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count);
  // Front to back.
  void (*CopySpan)(TARGBColor32* dst, const TARGBColor32* src, int32_t count);
  // Dst[i] per channel: the 2x2 block at 2i of the two rows, summed, / 4.
  void (*Downsample2x2Span)(const TARGBColor32* row0, const TARGBColor32* row1, int32_t count,
                            TARGBColor32* dst);
  // Dst[i] per channel (A + B) / 2.
  void (*AverageRowsSpan)(const TARGBColor32* rowA, const TARGBColor32* rowB, int32_t count,
                          TARGBColor32* dst);
  // Dst[i] per channel (Src[2i] + Src[2i+1]) / 2.
  void (*HalveSpan)(const TARGBColor32* src, TARGBColor32* dst, int32_t count);
  // Count blocks side by side: each 4x4 block of src (rows srcPitch bytes apart) becomes
  // 3x3 pixels of dst (rows dstPitch bytes apart), colour channels only, dst's alpha kept.
  // A corner is (9 x its nearest source pixel + 3 x each of that one's two neighbours +
  // the diagonal one) / 16, an edge (6 x each of the two nearest + 2 x each of the next
  // two) / 16, the centre the mean of the middle 2x2; each floored.
  void (*Downsample4To3Span)(const TARGBColor32* src, TARGBColor32* dst, int32_t count, int32_t srcPitch,
                             int32_t dstPitch);
  // One coverage byte m per pixel. Ac 0: nothing. Ac < 255: m != 0 gets BlendPixelAlways
  // (of the same form) with alpha Ac*m/256. Ac 255: m 255 stores the colour, other m != 0
  // blend with alpha m. Rows spans of count pixels, the next one dstPitch bytes and
  // maskPitch bytes on: a glyph's rows in one call.
  void (*BlendMaskRows)(TARGBColor32* dst, int32_t dstPitch, const uint8_t* mask, int32_t maskPitch, int32_t count,
                        int32_t rows, TARGBColor32 colour);
  // Per channel (Cd*(255-Alpha) + Cs*Alpha) / 256; the source alpha is ignored. Both
  // forms alike.
  void (*FadeSpan)(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count);
  // FillSpan and BlendColorSpan on rows spans of count pixels, each pitch bytes after the
  // one before: a rectangle in one call.
  void (*FillRows)(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows);
  void (*BlendColorRows)(TARGBColor32* dst, int32_t pitch, TARGBColor32 colour, int32_t count, int32_t rows);
  // AlphaBlendSpan on rows spans, the next one dstPitch and srcPitch bytes on: a picture
  // drawn in one call.
  void (*AlphaBlendRows)(TARGBColor32* dst, int32_t dstPitch, const TARGBColor32* src, int32_t srcPitch,
                         int32_t count, int32_t rows);
};

// The table in use: the processor's choice, or the plain forms when forced (CPUInf.h).
extern TSpanRoutines SpanRoutines;

// The two forms side by side, for tests and benchmarks. The vector table with avx2 false
// holds the SSE2 forms only; entries without a vector form hold the plain one.
const TSpanRoutines& PlainSpanRoutines();
const TSpanRoutines& VectorSpanRoutines(bool avx2);

// ---- Spans with one form, called directly -----------------------------------------------

void SetAlphaSpan(TARGBColor32* dst, uint32_t alpha, int32_t count);
// Alpha 0 where the low 24 bits equal the key's, else 255.
void ColorKeySpan(TARGBColor32* dst, TARGBColor32 key, int32_t count);
void FillColumn(TARGBColor32* dst, TARGBColor32 colour, int32_t count, int32_t strideBytes);
// As 0: nothing; 255: colour channels min(Cd + Cs, 255); else min(Cd + Cs*As/256, 255).
void AddByAlphaSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count);
// Colour channels min(Cd + Cs*Alpha/256, 255).
void AddSpanWithAlpha(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count);
// As 0: nothing; else k = As*Alpha, colour channels min(Cd + Cs*k/65536, 255).
void AddByAlphaSpanWithAlpha(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count);
// SpanRoutines.FadeSpan.
inline void FadeSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count) {
  SpanRoutines.FadeSpan(dst, src, alpha, count);
}
// k = As*Ac, w = k/256, inv = 65025-k: colour channels (w*Cs*Cc + Cd*inv) / 65536; with
// withAlpha the alpha too as (w*k + Ad*inv) / 65536. No shortcut for k = 0.
void TintBlendSpan(TARGBColor32* dst, const TARGBColor32* src, TARGBColor32 colour, int32_t count,
                   bool withAlpha);
// Each colour channel through its 256-byte table; alpha kept.
void MapChannelsSpan(TARGBColor32* dst, int32_t count, const uint8_t* tableR, const uint8_t* tableG,
                     const uint8_t* tableB);
// One row of SpanRoutines.BlendMaskRows.
inline void BlendMaskSpan(TARGBColor32* dst, const uint8_t* mask, int32_t count, TARGBColor32 colour) {
  SpanRoutines.BlendMaskRows(dst, 0, mask, 0, count, 1, colour);
}
// Ac 0: every pixel 0. Else m 0 gives 0, other m the colour's RGB with alpha Ac*m/256
// (Ac < 255) or m (Ac 255).
void ReplaceMaskSpan(TARGBColor32* dst, const uint8_t* mask, int32_t count, TARGBColor32 colour);

// ---- Scaled spans (nearest sampling) ----------------------------------------------------
// For i = 0..count-1 the source pixel is src[x >> 16], then x += step (16.16 fixed point,
// held in 64 bits so wide sources cannot wrap). Callers keep every sample inside src.

void NearestScaledSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count, int64_t x, int64_t step);
// As 0: nothing; 255: copy; else per channel (Cd*(255-As) + Cs*As) / 256.
void AlphaBlendScaledSpan(TARGBColor32* dst, const TARGBColor32* src, int32_t count, int64_t x,
                          int64_t step);
// The plain BlendSpan per pixel.
void BlendScaledSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count,
                     int64_t x, int64_t step);
// AddSpanWithAlpha per pixel.
void AddScaledSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count,
                   int64_t x, int64_t step);
// AddByAlphaSpanWithAlpha per pixel.
void AddByAlphaScaledSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count,
                          int64_t x, int64_t step);
// FadeSpan per pixel.
void FadeScaledSpan(TARGBColor32* dst, const TARGBColor32* src, uint32_t alpha, int32_t count,
                    int64_t x, int64_t step);
// TintBlendSpan per pixel with the alpha always blended.
void TintBlendScaledSpan(TARGBColor32* dst, const TARGBColor32* src, TARGBColor32 colour,
                         int32_t count, int64_t x, int64_t step);
