/*
 * Puts 32-bit pixels on an SDL window through its window surface. PresentPixels fetches the
 * surface, lets CopyPixelsToSurface copy or convert the clipped rectangles, and then asks SDL to
 * show those same rectangles.
 */
#include "platform/WindowPresent.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// The rectangle inside both the pixels and the surface; false when nothing is left.
bool clip(TPresentRect& r, int32_t width, int32_t height, const SDL_Surface* surface) {
  // With 40x30 pixels and a 32x24 surface, {-5, 0, 50, 20} becomes {0, 0, 32, 20}. A rectangle
  // starting at X1 = 60 ends up with X2 = 32 and is dropped.
  r.X1 = std::max(r.X1, 0);
  r.Y1 = std::max(r.Y1, 0);
  r.X2 = std::min({r.X2, width, surface->w});
  r.Y2 = std::min({r.Y2, height, surface->h});
  return r.X1 < r.X2 && r.Y1 < r.Y2;
}

}  // namespace

bool CopyPixelsToSurface(SDL_Surface* surface, const void* bits, int32_t pitch, int32_t width, int32_t height,
                         const std::vector<TPresentRect>& rects) {
  if (surface == nullptr || surface->pixels == nullptr || bits == nullptr) return false;
  const Uint32 format = surface->format->format;
  // Our layout itself: the alpha byte is ignored by an XRGB window.
  const bool same = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
  const int bytesPerPixel = surface->format->BytesPerPixel;
  // Some surfaces may be written only while locked. After this point no path returns before the
  // unlock below.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  bool ok = true;
  for (TPresentRect r : rects) {
    if (!clip(r, width, height, surface)) continue;
    const int32_t w = r.X2 - r.X1;
    // With a negative pitch, bits must point to the top row: at -400, row 2 is read 800 bytes
    // before it. A failed conversion ends the copying, but earlier rows stay written.
    for (int32_t y = r.Y1; y < r.Y2 && ok; ++y) {
      // Row by row: SDL's converter takes no negative pitch.
      const auto* src = static_cast<const uint8_t*>(bits) + static_cast<ptrdiff_t>(y) * pitch + ptrdiff_t(r.X1) * 4;
      auto* dst = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch +
                  ptrdiff_t(r.X1) * bytesPerPixel;
      if (same)
        std::memcpy(dst, src, size_t(w) * 4);
      else
        ok = SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_ARGB8888, src, w * 4, format, dst, surface->pitch) == 0;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return ok;
}

bool PresentPixels(SDL_Window* window, const void* bits, int32_t pitch, int32_t width, int32_t height,
                   const std::vector<TPresentRect>& rects) {
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  // A null surface is turned away here, before clip reads its size.
  if (!CopyPixelsToSurface(surface, bits, pitch, width, height, rects)) return false;
  std::vector<SDL_Rect> shown;
  for (TPresentRect r : rects)
    if (clip(r, width, height, surface)) shown.push_back({r.X1, r.Y1, r.X2 - r.X1, r.Y2 - r.Y1});
  // Nothing visible to update counts as success.
  if (shown.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(window, shown.data(), static_cast<int>(shown.size())) == 0;
}
