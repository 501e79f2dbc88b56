/*
 * Draws into raw pixel buffers: turned copies, straight and slanted lines, and a bevel built from
 * four straight lines. Straight lines put their ends in order, turn them into a half-open
 * rectangle for ClipRect, and hand the surviving run to a fill or blend routine. Slanted lines and
 * rotations write pixel by pixel. Nothing is buffered, so a rotation needs a source that shares no
 * pixels with its target.
 */
#include "graphics/Y_Draw.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "graphics/Y_Blend.h"

namespace {

// Runs put(i, r) over the rotated area, which lies inside both buffers.
template <class Put>
void rotate(int32_t width, int32_t height, Put put) {
  if (width <= 0 || height <= 0) return;
  for (int32_t r = 0; r < height; ++r)
    for (int32_t i = 0; i < width; ++i) put(i, r);
}

}  // namespace

void RotatePixelsBufCW(const TPixelsBuf& dst, const TPixelsBuf& src) {
  // The area swaps the source's sides, which keeps r below src.Width and i below src.Height.
  // Target (0, 0) takes the source's bottom-left pixel.
  rotate(std::min(dst.Width, src.Height), std::min(dst.Height, src.Width), [&](int32_t i, int32_t r) {
    PixelsBufSetPixel(dst, i, r, PixelsBufGetPixel(src, r, src.Height - 1 - i));
  });
}

void RotatePixelsBuf180(const TPixelsBuf& dst, const TPixelsBuf& src) {
  rotate(std::min(dst.Width, src.Width), std::min(dst.Height, src.Height), [&](int32_t i, int32_t r) {
    PixelsBufSetPixel(dst, i, r, PixelsBufGetPixel(src, src.Width - 1 - i, src.Height - 1 - r));
  });
}

void RotatePixelsBufCCW(const TPixelsBuf& dst, const TPixelsBuf& src) {
  // Target (0, 0) takes the source's top-right pixel.
  rotate(std::min(dst.Width, src.Height), std::min(dst.Height, src.Width), [&](int32_t i, int32_t r) {
    PixelsBufSetPixel(dst, i, r, PixelsBufGetPixel(src, src.Width - 1 - r, i));
  });
}

void DrawHLine(const TPixelsBuf& buf, int32_t x1, int32_t x2, int32_t y, TARGBColor32 colour) {
  if (x1 > x2) std::swap(x1, x2);
  // The inclusive end as a half-open bound, kept from wrapping.
  int32_t right = x2 == INT32_MAX ? x2 : x2 + 1, bottom = y == INT32_MAX ? y : y + 1;
  if (!ClipRect(buf.Width, buf.Height, x1, y, right, bottom)) return;
  TARGBColor32* d = GetPixelPtr(buf, x1, y);
  if ((colour >> 24) == 255)
    SpanRoutines.FillSpan(d, colour, right - x1);
  else
    SpanRoutines.BlendColorSpan(d, colour, right - x1);
}

void DrawVLine(const TPixelsBuf& buf, int32_t x, int32_t y1, int32_t y2, TARGBColor32 colour) {
  if (y1 > y2) std::swap(y1, y2);
  int32_t right = x == INT32_MAX ? x : x + 1, bottom = y2 == INT32_MAX ? y2 : y2 + 1;
  if (!ClipRect(buf.Width, buf.Height, x, y1, right, bottom)) return;
  TARGBColor32* d = GetPixelPtr(buf, x, y1);
  if ((colour >> 24) == 255)
    FillColumn(d, colour, bottom - y1, buf.Pitch);
  else
    SpanRoutines.BlendColorColumn(d, colour, bottom - y1, buf.Pitch);
}

void DrawLineOpaque(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) {
  if (!ClipLine(x1, y1, x2, y2, 0, 0, buf.Width, buf.Height)) return;
  int32_t dx = x2 - x1, dy = y2 - y1;
  // Steps are signed byte counts, so one pointer serves every direction.
  const ptrdiff_t stepX = dx < 0 ? -4 : 4;
  const ptrdiff_t stepY = dy < 0 ? -ptrdiff_t(buf.Pitch) : ptrdiff_t(buf.Pitch);
  dx = std::abs(dx);
  dy = std::abs(dy);
  auto* p = reinterpret_cast<uint8_t*>(GetPixelPtr(buf, x1, y1));
  auto put = [&] { *reinterpret_cast<TARGBColor32*>(p) = colour; };
  if (dy < dx) {
    // With dx = 4 and dy = 1, err is -2, 0, -6, -4 at the four tests, so y steps once, after the
    // second pixel.
    int32_t err = 2 * dy - dx;
    for (int32_t i = 0; i < dx; ++i) {
      put();
      if (err >= 0) {
        p += stepY;
        err -= 2 * dx;
      }
      err += 2 * dy;
      p += stepX;
    }
  } else {
    // Also taken when dy equals dx, where every step is diagonal, and when both are 0, where
    // nothing is drawn.
    int32_t err = 2 * dx - dy;
    for (int32_t i = 0; i < dy; ++i) {
      put();
      if (err >= 0) {
        p += stepX;
        err -= 2 * dy;
      }
      err += 2 * dx;
      p += stepY;
    }
  }
}

void DrawBevelFrame(const TPixelsBuf& buf, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t depth) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Negating in unsigned arithmetic keeps INT32_MIN defined. The mask wraps: depth -80 gives alpha
  // 80, 256 gives 0.
  const uint32_t alpha = (depth < 0 ? 0u - uint32_t(depth) : uint32_t(depth)) & 0xFF;
  const TARGBColor32 light = alpha << 24 | 0xFFFFFF, dark = alpha << 24;
  const TARGBColor32 a = depth > 0 ? light : dark, b = depth > 0 ? dark : light;
  // Order decides the corners: the left and top lines come last, so they lie over the others at
  // top right and bottom left. Below alpha 255 each corner is blended twice.
  DrawHLine(buf, x1, x2, y2, b);
  DrawVLine(buf, x2, y1, y2, b);
  DrawVLine(buf, x1, y1, y2, a);
  DrawHLine(buf, x1, x2, y1, a);
}
