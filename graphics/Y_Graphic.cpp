/*
 * Draws on 32-bit pixel buffers: fills, blits, nearest-neighbour stretches, 8-bit masks, colour
 * adjustments and rotated or scaled images. The rectangle operations share one path: clip first,
 * settle the trivial alpha or colour cases, then hand rows or whole blocks to span routines, many
 * of them taken from the switchable SpanRoutines table. Stretched draws fall back to their
 * unstretched counterpart when both rectangles have the same size. DrawTransformed works the other
 * way round, walking the destination pixels and mapping each back into the source, where a sampler
 * from SamplerRoutines supplies the colour.
 */
#include "graphics/Y_Graphic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/CPUInf.h"
#include "graphics/Y_Blend.h"
#include "graphics/Y_Filter.h"
#include "graphics/Y_StretchSetup.h"

namespace {

// Clips a source rectangle to a destination point and runs row(dst, src, count) per row.
template <class Row>
void blitRows(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
              int32_t srcY1, int32_t srcX2, int32_t srcY2, Row row) {
  // Clipping moves the destination point and the source rectangle together, so the count and the
  // row pointers below must be taken after it. A false result means that nothing is left to draw.
  if (!ClipBlitRect(dst.Width, dst.Height, x, y, src.Width, src.Height, srcX1, srcY1, srcX2, srcY2)) return;
  const int32_t count = srcX2 - srcX1;
  for (int32_t r = 0; r < srcY2 - srcY1; ++r)
    row(GetPixelPtr(dst, x, y + r), GetPixelPtr(src, srcX1, srcY1 + r), count);
}

// Runs row(pixels, count) on every row of a buffer.
template <class Row>
void everyRow(const TPixelsBuf& buf, Row row) {
  // An empty buffer, such as a rectangle clipped away entirely, has no first pixel to point at, so
  // it is dropped before GetPixelPtr.
  if (buf.Width <= 0 || buf.Height <= 0) return;
  for (int32_t r = 0; r < buf.Height; ++r) row(GetPixelPtr(buf, 0, r), buf.Width);
}

// Runs row on the part of the rectangle that lies inside buf. The sub-buffer is a view of the same
// pixels, so whatever row writes lands in buf.
template <class Row>
void rectRows(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Row row) {
  TPixelsBuf sub;
  GetSubPixelsBufClipped(buf, x1, y1, x2, y2, sub);
  everyRow(sub, row);
}

// Compares the extents in 64 bits, because the difference of two far-apart 32-bit corners may not
// fit in 32.
bool sameSize(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t srcX1, int32_t srcY1, int32_t srcX2,
              int32_t srcY2) {
  return int64_t(x2) - x1 == int64_t(srcX2) - srcX1 && int64_t(y2) - y1 == int64_t(srcY2) - srcY1;
}

// Maps the box onto the source rectangle once in StretchSetup, then lets NearestStretchRows call
// span for the rows. A failed setup draws nothing.
template <class Span>
void stretchNearest(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TPixelsBuf& src,
                    int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2, Span span) {
  TStretchSetup s;
  if (StretchSetup(dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2, s)) NearestStretchRows(dst, src, s, span);
}

// A box of the source rectangle's size runs the unstretched twin; others the scaled span.
template <class Twin, class Span>
void stretchOrTwin(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TPixelsBuf& src,
                   int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2, Twin twin, Span span) {
  // The twin receives the unclipped corners and does its own clipping, so both branches accept
  // boxes that reach outside dst.
  if (sameSize(x1, y1, x2, y2, srcX1, srcY1, srcX2, srcY2))
    twin();
  else
    stretchNearest(dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2, span);
}

// Converts to 16.16 with saturation: 0.5 gives 32768, and 40000 gives the largest int32_t. The
// comparisons are negated so that a NaN fails the first one and returns the minimum instead of
// reaching an undefined cast.
int32_t toFixed(double v) {
  const double f = std::nearbyint(v * 65536);
  if (!(f > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(f < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}

}  // namespace

void CopyRect(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
              int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  // The routine is read once, so all rows of one copy use the same implementation even if the
  // table changes meanwhile.
  const auto copy = SpanRoutines.CopySpan;
  blitRows(dst, x, y, src, srcX1, srcY1, srcX2, srcY2,
           [copy](TARGBColor32* d, const TARGBColor32* s, int32_t n) { copy(d, s, n); });
}

void CopyWhole(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src) {
  CopyRect(dst, x, y, src, 0, 0, src.Width, src.Height);
}

void FillColor(const TPixelsBuf& buf, TARGBColor32 colour) {
  // The block routine takes the address of the first pixel, so an empty buffer has to be stopped
  // here; callers passing a clipped sub-buffer rely on this.
  if (buf.Width > 0 && buf.Height > 0) SpanRoutines.FillRows(GetPixelPtr(buf, 0, 0), buf.Pitch, colour, buf.Width, buf.Height);
}

void FillRectColor(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) {
  TPixelsBuf sub;
  GetSubPixelsBufClipped(buf, x1, y1, x2, y2, sub);
  FillColor(sub, colour);
}

// Splits by the alpha of the colour: 0 leaves the buffer alone, 255 is a plain fill that stores
// the colour as it is, and only 1..254 pays for reading and blending the pixels.
void BlendFill(const TPixelsBuf& buf, TARGBColor32 colour) {
  const uint32_t a = colour >> 24;
  if (a == 0) return;
  if (a == 255) {
    FillColor(buf, colour);
    return;
  }
  if (buf.Width > 0 && buf.Height > 0)
    SpanRoutines.BlendColorRows(GetPixelPtr(buf, 0, 0), buf.Pitch, colour, buf.Width, buf.Height);
}

void BlendFillRect(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) {
  TPixelsBuf sub;
  GetSubPixelsBufClipped(buf, x1, y1, x2, y2, sub);
  BlendFill(sub, colour);
}

void SetAlphaRect(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t alpha) {
  rectRows(buf, x1, y1, x2, y2, [&](TARGBColor32* d, int32_t n) { SetAlphaSpan(d, alpha, n); });
}

void ColorKeyAlpha(const TPixelsBuf& buf, TARGBColor32 key) {
  everyRow(buf, [&](TARGBColor32* d, int32_t n) { ColorKeySpan(d, key, n); });
}

// White leaves the pixels unchanged and returns at once; ClearColor32 zeroes them, alpha included,
// without reading them. Other colours are multiplied in place, so the span routine must accept the
// same pointer as source and destination.
void ModulateColor(const TPixelsBuf& buf, TARGBColor32 colour) {
  if (colour == WhiteColor32) return;
  if (colour == ClearColor32) {
    FillColor(buf, 0);
    return;
  }
  const auto modulate = SpanRoutines.ModulateSpan;
  everyRow(buf, [&](TARGBColor32* d, int32_t n) { modulate(d, d, colour, n); });
}

void AlphaDraw(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
               int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  if (!ClipBlitRect(dst.Width, dst.Height, x, y, src.Width, src.Height, srcX1, srcY1, srcX2, srcY2)) return;
  // The rows routine walks both buffers itself using their pitches, so the clipped rectangle goes
  // over in one call instead of through blitRows.
  SpanRoutines.AlphaBlendRows(GetPixelPtr(dst, x, y), dst.Pitch, GetPixelPtr(src, srcX1, srcY1), src.Pitch,
                              srcX2 - srcX1, srcY2 - srcY1);
}

// Source-over with an extra overall alpha. 0 draws nothing and 255 or more is AlphaDraw, so the
// span routine sees only 1..254.
void BlendDraw(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
               int32_t srcY1, int32_t srcX2, int32_t srcY2, uint32_t alpha) {
  if (alpha == 0) return;
  if (alpha >= 255) {
    AlphaDraw(dst, x, y, src, srcX1, srcY1, srcX2, srcY2);
    return;
  }
  const auto blend = SpanRoutines.BlendSpan;
  blitRows(dst, x, y, src, srcX1, srcY1, srcX2, srcY2,
           [&](TARGBColor32* d, const TARGBColor32* s, int32_t n) { blend(d, s, alpha, n); });
}

// Differs from BlendDraw at full strength: 255 or more is a copy, which replaces the destination
// whatever the source's own alpha is.
void FadeDraw(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
              int32_t srcY1, int32_t srcX2, int32_t srcY2, uint32_t alpha) {
  if (alpha == 0) return;
  if (alpha >= 255) {
    CopyRect(dst, x, y, src, srcX1, srcY1, srcX2, srcY2);
    return;
  }
  blitRows(dst, x, y, src, srcX1, srcY1, srcX2, srcY2,
           [&](TARGBColor32* d, const TARGBColor32* s, int32_t n) { FadeSpan(d, s, alpha, n); });
}

void BlendDrawTinted(const TPixelsBuf& dst, int32_t x, int32_t y, TARGBColor32 colour, const TPixelsBuf& src,
                     int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2, bool withAlpha) {
  // White can take the untinted path only without withAlpha; with it, even white must go through
  // TintBlendSpan, which receives the flag.
  if (colour == WhiteColor32 && !withAlpha) {
    AlphaDraw(dst, x, y, src, srcX1, srcY1, srcX2, srcY2);
    return;
  }
  if (colour == ClearColor32) return;
  blitRows(dst, x, y, src, srcX1, srcY1, srcX2, srcY2,
           [&](TARGBColor32* d, const TARGBColor32* s, int32_t n) { TintBlendSpan(d, s, colour, n, withAlpha); });
}

void BlendDrawTintedWhole(const TPixelsBuf& dst, int32_t x, int32_t y, TARGBColor32 colour,
                          const TPixelsBuf& src, bool withAlpha) {
  BlendDrawTinted(dst, x, y, colour, src, 0, 0, src.Width, src.Height, withAlpha);
}

void AddDrawFull(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
                 int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  const auto add = SpanRoutines.AddSpan;
  blitRows(dst, x, y, src, srcX1, srcY1, srcX2, srcY2,
           [add](TARGBColor32* d, const TARGBColor32* s, int32_t n) { add(d, s, n); });
}

// Alpha of 255 or more takes the unscaled add. Unlike BlendDraw there is no early exit for 0,
// which goes through the span like the other values.
void AddDraw(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
             int32_t srcY1, int32_t srcX2, int32_t srcY2, uint32_t alpha) {
  if (alpha >= 255) {
    AddDrawFull(dst, x, y, src, srcX1, srcY1, srcX2, srcY2);
    return;
  }
  blitRows(dst, x, y, src, srcX1, srcY1, srcX2, srcY2,
           [&](TARGBColor32* d, const TARGBColor32* s, int32_t n) { AddSpanWithAlpha(d, s, alpha, n); });
}

void AddDrawByAlphaFull(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
                        int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  // Called directly rather than through SpanRoutines, so the choice of table does not affect this
  // draw.
  blitRows(dst, x, y, src, srcX1, srcY1, srcX2, srcY2,
           [](TARGBColor32* d, const TARGBColor32* s, int32_t n) { AddByAlphaSpan(d, s, n); });
}

void AddDrawByAlpha(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
                    int32_t srcY1, int32_t srcX2, int32_t srcY2, uint32_t alpha) {
  if (alpha >= 255) {
    AddDrawByAlphaFull(dst, x, y, src, srcX1, srcY1, srcX2, srcY2);
    return;
  }
  blitRows(dst, x, y, src, srcX1, srcY1, srcX2, srcY2,
           [&](TARGBColor32* d, const TARGBColor32* s, int32_t n) { AddByAlphaSpanWithAlpha(d, s, alpha, n); });
}

void AddDrawWhole(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, uint32_t alpha) {
  AddDraw(dst, x, y, src, 0, 0, src.Width, src.Height, alpha);
}

void AddDrawByAlphaWhole(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, uint32_t alpha) {
  AddDrawByAlpha(dst, x, y, src, 0, 0, src.Width, src.Height, alpha);
}

// Nearest-neighbour stretch of the source-over draw. The scaled span gets a 16.16 start and step,
// while a box of equal size goes to AlphaDraw and so to the block routine.
void StretchAlphaDraw(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2) {
  stretchOrTwin(
      dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2,
      [&] { AlphaDraw(dst, x1, y1, src, srcX1, srcY1, srcX2, srcY2); }, AlphaBlendScaledSpan);
}

// The shortcuts of BlendDraw for alpha 0 and 255 apply only to a box of equal size; the scaled
// span receives alpha exactly as passed.
void StretchBlendDraw(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2,
                      uint32_t alpha) {
  stretchOrTwin(
      dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2,
      [&] { BlendDraw(dst, x1, y1, src, srcX1, srcY1, srcX2, srcY2, alpha); },
      [&](TARGBColor32* d, const TARGBColor32* s, int32_t n, int64_t x, int64_t step) { BlendScaledSpan(d, s, alpha, n, x, step); });
}

// As with StretchBlendDraw, alpha reaches the scaled span unchanged, and a box of equal size
// follows the rules of FadeDraw, including the plain copy at 255.
void StretchFadeDraw(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2,
                     uint32_t alpha) {
  stretchOrTwin(
      dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2,
      [&] { FadeDraw(dst, x1, y1, src, srcX1, srcY1, srcX2, srcY2, alpha); },
      [&](TARGBColor32* d, const TARGBColor32* s, int32_t n, int64_t x, int64_t step) { FadeScaledSpan(d, s, alpha, n, x, step); });
}

void StretchAddDraw(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2,
                    uint32_t alpha) {
  stretchOrTwin(
      dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2,
      [&] { AddDraw(dst, x1, y1, src, srcX1, srcY1, srcX2, srcY2, alpha); },
      [&](TARGBColor32* d, const TARGBColor32* s, int32_t n, int64_t x, int64_t step) { AddScaledSpan(d, s, alpha, n, x, step); });
}

void StretchAddDrawByAlpha(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2,
                           int32_t srcY2, uint32_t alpha) {
  stretchOrTwin(
      dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2,
      [&] { AddDrawByAlpha(dst, x1, y1, src, srcX1, srcY1, srcX2, srcY2, alpha); },
      [&](TARGBColor32* d, const TARGBColor32* s, int32_t n, int64_t x, int64_t step) {
        AddByAlphaScaledSpan(d, s, alpha, n, x, step);
      });
}

void StretchBlendDrawTinted(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            TARGBColor32 colour, const TPixelsBuf& src, int32_t srcX1, int32_t srcY1,
                            int32_t srcX2, int32_t srcY2, bool withAlpha) {
  const bool white = colour == WhiteColor32;
  // With equal sizes the call goes on to BlendDrawTinted, which makes its own decision for this
  // colour; only a real stretch has to stop here.
  if (!white && colour == ClearColor32 && !sameSize(x1, y1, x2, y2, srcX1, srcY1, srcX2, srcY2)) return;
  stretchOrTwin(
      dst, x1, y1, x2, y2, src, srcX1, srcY1, srcX2, srcY2,
      [&] { BlendDrawTinted(dst, x1, y1, colour, src, srcX1, srcY1, srcX2, srcY2, withAlpha); },
      [&](TARGBColor32* d, const TARGBColor32* s, int32_t n, int64_t x, int64_t step) {
        // White is the stretched alpha draw (WithAlpha is not consulted); other tints
        // always blend the alpha.
        if (white)
          AlphaBlendScaledSpan(d, s, n, x, step);
        else
          TintBlendScaledSpan(d, s, colour, n, x, step);
      });
}

// Paints colour through an 8-bit coverage mask, either blended over dst or written in place of it.
// The mask is used whole and clipped to dst.
void DrawMask(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBufRef& mask, TARGBColor32 colour,
              bool replace) {
  // Blending with alpha 0 would change nothing. Replacing still has to run, since it writes the
  // pixels even for a transparent colour.
  if (!replace && (colour >> 24) == 0) return;
  // The routines below read one byte per mask pixel, so other depths are refused, as is a mask
  // without bits.
  if (mask.BitsPerPixel != 8 || mask.Bits == nullptr) return;
  int32_t sx1 = 0, sy1 = 0, sx2 = mask.Width, sy2 = mask.Height;
  if (!ClipBlitRect(dst.Width, dst.Height, x, y, mask.Width, mask.Height, sx1, sy1, sx2, sy2)) return;
  const int32_t count = sx2 - sx1;
  if (!replace) {
    SpanRoutines.BlendMaskRows(GetPixelPtr(dst, x, y), dst.Pitch, GetPixelPtrRef(mask, sx1, sy1), mask.Pitch, count,
                               sy2 - sy1, colour);
    return;
  }
  // Replacement has no block routine here, so it goes row by row; both pointers start from the
  // clipped origin.
  for (int32_t r = 0; r < sy2 - sy1; ++r)
    ReplaceMaskSpan(GetPixelPtr(dst, x, y + r), GetPixelPtrRef(mask, sx1, sy1 + r), count, colour);
}

void DrawMaskBlend(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBufRef& mask, TARGBColor32 colour) {
  DrawMask(dst, x, y, mask, colour, false);
}

void DrawMaskReplace(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBufRef& mask, TARGBColor32 colour) {
  DrawMask(dst, x, y, mask, colour, true);
}

void MapChannelsRect(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* tableR,
                     const uint8_t* tableG, const uint8_t* tableB) {
  rectRows(buf, x1, y1, x2, y2, [&](TARGBColor32* d, int32_t n) { MapChannelsSpan(d, n, tableR, tableG, tableB); });
}

// Shifts are given as reals and rounded to 16.16, so 1.0 becomes 65536; values too large for 32
// bits are held at the limits by toFixed.
void ShiftHSLRect(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double hue,
                  double light, double sat) {
  ShiftHSLRectFixed(buf, x1, y1, x2, y2, toFixed(hue), toFixed(light), toFixed(sat));
}

void ShiftHSLRectFixed(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dHue,
                       int32_t dLight, int32_t dSat) {
  // Each pixel is converted on its own from the same three shifts, in place, so repeated calls add
  // up and can accumulate rounding.
  rectRows(buf, x1, y1, x2, y2, [&](TARGBColor32* d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) d[i] = ShiftHSL(d[i], dHue, dLight, dSat);
  });
}

// ---- Transformed drawing ----------------------------------------------------------------

namespace {

// A real to 16.16, or false when it does not fit comfortably in 64 bits.
bool fixed64(long double v, int64_t& out) {
  const long double f = std::nearbyint(v * 65536.0L);
  // The bound applies to the scaled value, so v itself must stay below 2^36. Written as a negated
  // comparison it also rejects NaN.
  if (!(std::fabs(f) < 0x1p52L)) return false;
  out = static_cast<int64_t>(f);
  return true;
}

}  // namespace

// Rotates src about its centre, then scales along the destination axes; (x, y) is where the
// top-left pixel would lie without either. With rows counted downwards, a positive angle turns
// counter-clockwise. The destination box is found by mapping the corners forward, and its pixels
// are then mapped back to 16.16 source positions, so enlarging leaves no holes. A zero scale, an
// empty buffer, an unknown filter or a non-finite number draws nothing.
void DrawTransformed(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, double angle,
                     double scaleX, double scaleY, int filter, bool blend) {
  if (scaleX == 0 || scaleY == 0 || src.Width <= 0 || src.Height <= 0 || dst.Width <= 0 || dst.Height <= 0)
    return;
  if (filter < kFilterNearest || filter > kFilterBicubic) return;
  if (!std::isfinite(angle) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) return;
  const long double pi = std::numbers::pi_v<long double>;
  long double a = angle, sx = scaleX, sy = scaleY;
  TPixelsBuf view = src;
  // Makes view start at the last row and step backwards, which flips the image without copying
  // pixels. Width and height stay valid, so the samplers need no special case.
  auto upsideDown = [&] {
    view.Bits = GetPixelPtr(src, 0, src.Height - 1);
    view.Pitch = -src.Pitch;
  };
  // Brings both scales to positive values. Two negative scales equal a half turn. A negative
  // scaleY flips the source vertically before rotation, and a negative scaleX is that same flip
  // plus a half turn, which together mirror left to right.
  if (sx < 0 && sy < 0) {
    a += pi;
    sx = -sx;
    sy = -sy;
  } else if (sy < 0) {
    upsideDown();
    sy = -sy;
  } else if (sx < 0) {
    upsideDown();
    a += pi;
    sx = -sx;
  }
  // Reduces the angle to one turn. trunc keeps the sign, so a negative remainder needs another
  // full turn: -pi/2 becomes 3*pi/2.
  a -= std::trunc(a / (2 * pi)) * 2 * pi;
  if (a < 0) a += 2 * pi;

  // The centre is measured between pixel positions 0 and size-1, so a 5-pixel row turns about
  // pixel 2 and a 4-pixel row about 1.5.
  const long double cx = (src.Width - 1) / 2.0L, cy = (src.Height - 1) / 2.0L;
  const long double c = std::cos(a), s = std::sin(a);
  // Destination box: the source corners mapped forward.
  long double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const auto& [u, v] : {std::pair<long double, long double>{0, 0}, {src.Width, 0}, {0, src.Height},
                             {src.Width, src.Height}}) {
    const long double du = u - cx, dv = v - cy;
    const long double px = x + cx + sx * (du * c + dv * s);
    const long double py = y + cy + sy * (-du * s + dv * c);
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  // Compared as long double before any conversion, since a large scale can put the box beyond the
  // range of int32_t.
  if (std::trunc(minX) >= dst.Width || std::trunc(minY) >= dst.Height || std::ceil(maxX) < 0 ||
      std::ceil(maxY) < 0)
    return;
  // Clamped to the buffer before the cast for the same reason. The ends are exclusive, hence the +
  // 1: a maxX of 10.2 gives an end of 12, so column 11 is still examined.
  const int32_t boxX0 = static_cast<int32_t>(std::max<long double>(0, std::trunc(minX)));
  const int32_t boxX1 = static_cast<int32_t>(std::min<long double>(dst.Width, std::ceil(maxX) + 1));
  const int32_t boxY0 = static_cast<int32_t>(std::max<long double>(0, std::trunc(minY)));
  const int32_t boxY1 = static_cast<int32_t>(std::min<long double>(dst.Height, std::ceil(maxY) + 1));

  // Source position of destination (0, 0) and the per-column and per-row steps, 16.16.
  const long double dx0 = -(x + cx), dy0 = -(y + cy);
  int64_t sx0, sy0, ax, bx, ay, by;
  // This is the inverse of the forward mapping above: divide by the scales, then rotate back. At
  // angle 0 and scale 2, ax and by are 32768 and the cross terms are 0, so one column advances
  // half a source pixel. Scales so small that a step does not fit draw nothing.
  if (!fixed64(cx + (dx0 * c) / sx - (dy0 * s) / sy, sx0) || !fixed64(cy + (dx0 * s) / sx + (dy0 * c) / sy, sy0) ||
      !fixed64(c / sx, ax) || !fixed64(-s / sy, bx) || !fixed64(s / sx, ay) || !fixed64(c / sy, by))
    return;

  const TSampler interior = SamplerRoutines.Interior(filter);
  const TSampler edge = SamplerRoutines.Edge(filter);
  const auto blendPixel = SpanRoutines.BlendPixel;
  const int64_t w = src.Width, h = src.Height;
  // Valid areas, half-open, in whole source pixels.
  const int64_t outerLo = filter == kFilterNearest ? 0 : -1;
  // The inner limits follow from what the interior samplers read. With a width of 10, bicubic may
  // start at columns 1..7, since it reads from one before to two after; bilinear may start at
  // 0..8. A source too small for this has no inner area and is sampled with the edge form
  // throughout.
  const int64_t innerLo = filter == kFilterBicubic ? 1 : 0;
  const int64_t innerCut = filter == kFilterBicubic ? 2 : 1;
  auto inArea = [](int64_t px, int64_t py, int64_t lo, int64_t hiX, int64_t hiY) {
    // The shift floors, so a position of -0.5 belongs to pixel -1. The filtered modes accept that
    // pixel because their neighbourhood still touches column or row 0.
    return (px >> 16) >= lo && (px >> 16) < hiX && (py >> 16) >= lo && (py >> 16) < hiY;
  };
  for (int32_t row = boxY0; row < boxY1; ++row) {
    TARGBColor32* d = GetPixelPtr(dst, 0, row);
    // Row starts are computed from the origin rather than accumulated, so a clipped first row
    // needs no separate adjustment. Rounding error in the steps still grows with the distance from
    // the origin.
    const int64_t rowX = sx0 + row * bx, rowY = sy0 + row * by;
    auto posX = [&](int32_t col) { return rowX + col * ax; };
    auto posY = [&](int32_t col) { return rowY + col * ay; };
    // The run of valid columns: the positions move linearly along the row, so it is one run.
    int32_t runA = boxX1, runB = boxX1, innerA = boxX1, innerB = boxX1;
    for (int32_t col = boxX0; col < boxX1; ++col) {
      // boxX1 doubles as the "none found" mark. The first hit sets the start, and later hits move
      // the exclusive end.
      if (inArea(posX(col), posY(col), outerLo, w, h)) {
        if (runA == boxX1) runA = col;
        runB = col + 1;
      }
      if (filter != kFilterNearest && inArea(posX(col), posY(col), innerLo, w - innerCut, h - innerCut)) {
        if (innerA == boxX1) innerA = col;
        innerB = col + 1;
      }
    }
    if (runA >= runB) continue;
    // Without blend the sample is stored with its alpha, so partly transparent edge samples
    // replace the destination pixel instead of mixing with it.
    auto put = [&](int32_t col, TARGBColor32 sample) {
      if (blend)
        blendPixel(&d[col], sample);
      else
        d[col] = sample;
    };
    if (filter == kFilterNearest) {
      // The run lies wholly inside 0..w-1 and 0..h-1, so the unchecked nearest read is enough.
      for (int32_t col = runA; col < runB; ++col) put(col, SampleNearest(view, posX(col), posY(col)));
      continue;
    }
    // Widened by one column on each side, whose samples fall just outside the source.
    runA = std::max(boxX0, runA - 1);
    runB = std::min(boxX1, runB + 1);
    for (int32_t col = runA; col < runB; ++col) {
      // The inner run was not widened, so the added columns use the edge sampler. Mixing the two
      // up would let the interior form read outside the source.
      const bool inner = col >= innerA && col < innerB;
      put(col, (inner ? interior : edge)(view, posX(col), posY(col)));
    }
  }
  // Runs once after all rows; the early returns above leave before any sampler has been called.
  EndMMX();
}
