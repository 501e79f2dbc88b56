/*
 * Bounds surface sizes ahead of allocation and implements the text calls that pixel surfaces
 * share. Each drawing call asks the concrete surface for its current buffer and hands it to one
 * text drawer, which also takes the font.
 */
#include "graphics/Y_AbstractPixelsBuf.h"

#include <string>

#include "graphics/PictureCodecs.h"

// Works on the caller's own variables, so -5 x 20 goes on as 0 x 20. Clamping comes first, so the
// limit check and the message see the clamped sides.
void CheckSurfaceSize(int32_t& width, int32_t& height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (!PictureSizeAllowed(width, height))
    throw ESurfaceSizeError("surface too large: " + std::to_string(width) + " x " + std::to_string(height));
}

TAbstractPixelsSurface::TAbstractPixelsSurface() = default;
TAbstractPixelsSurface::~TAbstractPixelsSurface() = default;

TDrawText& TAbstractPixelsSurface::drawText() {
  if (!drawText_) drawText_ = std::make_unique<TDrawText>();
  return *drawText_;
}

TYFont& TAbstractPixelsSurface::GetFont() { return drawText().GetFont(); }

void TAbstractPixelsSurface::SetFont(const TYFont& font) { drawText().SetFont(font); }

void TAbstractPixelsSurface::TextOutClipped(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                                            int32_t bottom, std::string_view text, bool replace) {
  // Fetched anew on each call, so a resize between two calls leaves no stale pixel pointer here.
  TPixelsBuf buf;
  GetPixelsBuf(buf);
  drawText().TextOutClipped(buf, x, y, left, top, right, bottom, text, replace);
}

void TAbstractPixelsSurface::TextOut(int32_t x, int32_t y, std::string_view text, bool replace) {
  TPixelsBuf buf;
  GetPixelsBuf(buf);
  drawText().TextOut(buf, x, y, text, replace);
}

void TAbstractPixelsSurface::TextRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t flags,
                                      std::string_view text, bool replace) {
  TPixelsBuf buf;
  GetPixelsBuf(buf);
  drawText().TextRect(buf, left, top, right, bottom, flags, text, replace);
}

void TAbstractPixelsSurface::TextExtent(std::string_view text, int32_t& width, int32_t& height) {
  drawText().TextExtent(text, width, height);
}
