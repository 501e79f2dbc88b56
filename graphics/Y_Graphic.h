#pragma once
// Drawing operations on pixel buffers: each clips once, then runs one span routine per
// row. A source rectangle (SrcX1, SrcY1)-(SrcX2, SrcY2) must lie inside Src or nothing is
// drawn; it goes to the destination point (X, Y) with the destination side clipped.
// Destination rectangles are half-open and clipped. Rows advance by each buffer's own
// Pitch, so either row order works. Alphas are 0..255.

#include <cstdint>

#include "graphics/Y_Types.h"

// ---- Copies, fills and alpha ----------------------------------------------------------

void CopyRect(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
              int32_t srcY1, int32_t srcX2, int32_t srcY2);
void CopyWhole(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src);
void FillColor(const TPixelsBuf& buf, TARGBColor32 colour);
void FillRectColor(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour);
// Alpha 255 fills, 1..254 blends, 0 leaves the buffer alone.
void BlendFill(const TPixelsBuf& buf, TARGBColor32 colour);
void BlendFillRect(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour);
void SetAlphaRect(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t alpha);
void ColorKeyAlpha(const TPixelsBuf& buf, TARGBColor32 key);
// White: nothing; clear: filled with 0; else modulated in place.
void ModulateColor(const TPixelsBuf& buf, TARGBColor32 colour);
// Source-over with the source alpha.
void AlphaDraw(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
               int32_t srcY1, int32_t srcX2, int32_t srcY2);
void BlendDraw(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
               int32_t srcY1, int32_t srcX2, int32_t srcY2, uint32_t alpha);
// A cross-fade that ignores the source alpha.
void FadeDraw(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
              int32_t srcY1, int32_t srcX2, int32_t srcY2, uint32_t alpha);
void BlendDrawTinted(const TPixelsBuf& dst, int32_t x, int32_t y, TARGBColor32 colour, const TPixelsBuf& src,
                     int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2, bool withAlpha);
void BlendDrawTintedWhole(const TPixelsBuf& dst, int32_t x, int32_t y, TARGBColor32 colour,
                          const TPixelsBuf& src, bool withAlpha);

// ---- Additive -------------------------------------------------------------------------

void AddDraw(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
             int32_t srcY1, int32_t srcX2, int32_t srcY2, uint32_t alpha);
void AddDrawFull(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
                 int32_t srcY1, int32_t srcX2, int32_t srcY2);
void AddDrawByAlpha(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
                    int32_t srcY1, int32_t srcX2, int32_t srcY2, uint32_t alpha);
void AddDrawByAlphaFull(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, int32_t srcX1,
                        int32_t srcY1, int32_t srcX2, int32_t srcY2);
void AddDrawWhole(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, uint32_t alpha);
void AddDrawByAlphaWhole(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, uint32_t alpha);

// ---- Stretched (nearest sampling; a box of the source rectangle's size uses the twin) --

void StretchAlphaDraw(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2);
void StretchBlendDraw(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2,
                      uint32_t alpha);
void StretchFadeDraw(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2,
                     uint32_t alpha);
void StretchAddDraw(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2,
                    uint32_t alpha);
void StretchAddDrawByAlpha(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2,
                           int32_t srcY2, uint32_t alpha);
// White: StretchAlphaDraw; clear: nothing; else the tint span, which always blends alpha.
void StretchBlendDrawTinted(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            TARGBColor32 colour, const TPixelsBuf& src, int32_t srcX1, int32_t srcY1,
                            int32_t srcX2, int32_t srcY2, bool withAlpha);

// ---- Masks, channels and colours ------------------------------------------------------

// Mask: 8 bits per pixel, one coverage byte each, placed with its top-left at (X, Y).
// Replace false with a colour of alpha 0 draws nothing. Another depth draws nothing.
void DrawMask(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBufRef& mask, TARGBColor32 colour,
              bool replace);
void DrawMaskBlend(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBufRef& mask, TARGBColor32 colour);
void DrawMaskReplace(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBufRef& mask, TARGBColor32 colour);
void MapChannelsRect(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* tableR,
                     const uint8_t* tableG, const uint8_t* tableB);
// Shifts as fractions (1.0 = a full turn or the full range).
void ShiftHSLRect(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double hue,
                  double light, double sat);
void ShiftHSLRectFixed(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dHue,
                       int32_t dLight, int32_t dSat);

// Src turned by angle (radians; positive turns anticlockwise on the screen) about its
// centre, which lands on (X + (W-1)/2, Y + (H-1)/2), and scaled along the destination
// axes; negative scales mirror. Filter 0 nearest, 1 bilinear, 2 bicubic; blend draws
// with BlendPixel, else samples replace the destination.
void DrawTransformed(const TPixelsBuf& dst, int32_t x, int32_t y, const TPixelsBuf& src, double angle,
                     double scaleX, double scaleY, int filter, bool blend);
