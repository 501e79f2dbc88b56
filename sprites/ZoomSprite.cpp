/*
 * Draws a private copy of a picture at separate horizontal and vertical zooms. Setters that affect
 * the pixels only mark the zoomed picture dirty and take a new paint id; the stretching waits
 * until GetPicture is called by painting, hit testing or a caller. Several changes in a row
 * therefore cost one rebuild.
 */
#include "sprites/ZoomSprite.h"

#include "graphics/Y_DrawZoom.h"
#include "graphics/Y_Filter.h"
#include "sprites/graphicFactoryInter.h"

VZoomSprite::VZoomSprite(AbstractSurface& source, uint8_t sampleMode) : SampleMode(sampleMode) {
  SetSource(source);
}

VZoomSprite::~VZoomSprite() = default;

void VZoomSprite::changed() {
  Dirty = true;
  NewPaintId();
}

void VZoomSprite::SetSource(AbstractSurface& source) {
  std::unique_ptr<AbstractSurface> copy = CreateTransparentSurface();
  copy->Assign(source);
  // Set after Assign, so the flag is on whatever Assign takes over from the source.
  copy->SetTransparent(true);
  Copy = std::move(copy);
  Zoomed = CreateTransparentSurface();
  changed();
}

void VZoomSprite::SetZoom(double zoom) {
  SetZoomX(zoom);
  SetZoomY(zoom);
}

void VZoomSprite::SetZoomX(double zoom) {
  if (zoom == ZoomX) return;
  ZoomX = zoom;
  changed();
}

void VZoomSprite::SetZoomY(double zoom) {
  if (zoom == ZoomY) return;
  ZoomY = zoom;
  changed();
}

void VZoomSprite::SetSampleMode(uint8_t mode) {
  if (mode == SampleMode) return;
  SampleMode = mode;
  changed();
}

void VZoomSprite::SetAutoZoom(bool autoZoom) {
  if (autoZoom == AutoZoom) return;
  AutoZoom = autoZoom;
  changed();
}

void VZoomSprite::SetAlpha(uint8_t alpha) {
  if (alpha == Alpha) return;
  Alpha = alpha;
  // Alpha is applied while drawing, so the zoomed pixels stay valid and only the paint id changes.
  NewPaintId();
}

void VZoomSprite::FitToSurface() {
  SetWidth(RoundToInt32(Copy->GetWidth() * ZoomX));
  SetHeight(RoundToInt32(Copy->GetHeight() * ZoomY));
}

void VZoomSprite::SizeChanged() {
  AbstractSprite::SizeChanged();
  // An empty picture has no ratio to follow: its zooms stay, and nothing is drawn.
  if (!AutoZoom || Copy->IsEmpty()) return;
  // The cast keeps the fraction: a width of 150 over a copy 100 wide gives 1.5, not 1.
  SetZoomX(static_cast<double>(GetWidth()) / Copy->GetWidth());
  SetZoomY(static_cast<double>(GetHeight()) / Copy->GetHeight());
}

void VZoomSprite::rebuild() {
  if (!Dirty) return;
  Dirty = false;
  // At zoom 1 GetPicture answers the copy, so Zoomed may keep old pixels; any later zoom change
  // marks it dirty again.
  if (ZoomX == 1.0 && ZoomY == 1.0) return;
  const int32_t w = RoundToInt32(Copy->GetWidth() * ZoomX);
  const int32_t h = RoundToInt32(Copy->GetHeight() * ZoomY);
  // Dropping the height to 0 first avoids passing through a picture of the new width and the old
  // height.
  Zoomed->SetHeight(0);
  Zoomed->SetWidth(w);
  Zoomed->SetHeight(h);
  if (Zoomed->IsEmpty() || Copy->IsEmpty()) return;
  const int filter = SampleMode > kFilterBicubic ? kFilterBicubic : SampleMode;
  StretchDrawFiltered(SurfacePixels(*Zoomed), 0, 0, w, h, SurfacePixels(*Copy), filter);
}

AbstractSurface& VZoomSprite::GetPicture() {
  rebuild();
  return ZoomX != 1.0 || ZoomY != 1.0 ? *Zoomed : *Copy;
}

void VZoomSprite::Paint(AbstractSurface& surface) {
  AbstractSurface& picture = GetPicture();
  // The zoomed picture can be empty although the copy is not: 10 pixels at zoom 0.01 round to 0.
  if (Copy->IsEmpty() || picture.IsEmpty()) return;
  const TPoint at = GetAbsolutePos();
  surface.GetCanvas().DrawSurface(picture, at.X, at.Y, Alpha);
}

bool VZoomSprite::HitTest(int x, int y) {
  if (!AbstractSprite::HitTest(x, y)) return false;
  // Tests the picture as drawn, at its zoomed size, so a point inside the sprite's bounds can
  // still miss on a see-through pixel.
  return GetPicture().IsOpaqueAt(x, y, 127);
}
