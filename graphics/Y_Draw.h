#pragma once
// Quarter turns of whole buffers, lines, frames and bevels, drawn straight into pixel
// buffers. Every routine clips to its target: coordinates may lie anywhere.

#include <cstdint>

#include "graphics/Y_Types.h"

// Dst(i, r) := Src(r, Src.Height - 1 - i) over min(Dst.Width, Src.Height) x
// min(Dst.Height, Src.Width), from Dst's top-left; other pixels are left alone.
void RotatePixelsBufCW(const TPixelsBuf& dst, const TPixelsBuf& src);
// Dst(i, r) := Src(Src.Width - 1 - i, Src.Height - 1 - r).
void RotatePixelsBuf180(const TPixelsBuf& dst, const TPixelsBuf& src);
// Dst(i, r) := Src(Src.Width - 1 - r, i).
void RotatePixelsBufCCW(const TPixelsBuf& dst, const TPixelsBuf& src);

// X1..X2 inclusive of row Y (ends in either order); alpha 255 fills, other alphas blend.
void DrawHLine(const TPixelsBuf& buf, int32_t x1, int32_t x2, int32_t y, TARGBColor32 colour);
// Y1..Y2 inclusive of column X.
void DrawVLine(const TPixelsBuf& buf, int32_t x, int32_t y1, int32_t y2, TARGBColor32 colour);
// Bresenham from (X1, Y1) toward (X2, Y2), the end point excluded, colour written as is.
void DrawLineOpaque(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour);
// A one-pixel outline: white and black at alpha |Depth| & 0xFF, raised (Depth > 0: light
// top and left) or sunken.
void DrawBevelFrame(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t depth);
