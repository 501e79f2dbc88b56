#pragma once
// Shows 32-bit pixels (A<<24 | R<<16 | G<<8 | B, bytes B, G, R, A in memory) in an SDL
// window. The window's surface may have another pixel format (16-bit, BGR order, ...):
// the rows are converted on the way.

#include <cstdint>
#include <vector>

struct SDL_Surface;
struct SDL_Window;

// Half-open: X1 <= x < X2, Y1 <= y < Y2.
struct TPresentRect {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// Copies the rectangles of the pixels (rows pitch bytes apart, negative for bottom-up) to
// the same place of the surface, clipped to both, converting to the surface's format.
// False when the surface cannot take them (no pixels, a format SDL cannot convert to).
bool CopyPixelsToSurface(SDL_Surface* surface, const void* bits, int32_t pitch, int32_t width, int32_t height,
                         const std::vector<TPresentRect>& rects);

// CopyPixelsToSurface onto the window's surface, then shows just those rectangles.
bool PresentPixels(SDL_Window* window, const void* bits, int32_t pitch, int32_t width, int32_t height,
                   const std::vector<TPresentRect>& rects);
