/*
 * Keeps a turned and zoomed rendering of a borrowed source picture and redraws it lazily. Setters
 * only mark it dirty and take a new paint id; painting, hit testing, copying or asking for the
 * surface then renders it first. The offsets link the two coordinate systems: drawing subtracts
 * them from the source's top-left, hit testing adds them.
 */
#include "sprites/RotarySprite.h"

#include <cmath>

#include "graphics/Y_Filter.h"
#include "graphics/Y_Graphic.h"
#include "sprites/graphicFactoryInter.h"

VRotarySprite::VRotarySprite(AbstractSurface* source, uint8_t smooth)
    : Source(source), Smooth(smooth), Rendered(CreateTransparentSurface()) {}

std::unique_ptr<VRotarySprite> VRotarySprite::CreateCopy(VRotarySprite& other) {
  // Rendering first lets the copy start with a finished picture and matching offsets; the copy has
  // its own surface but shares the borrowed source.
  if (other.Dirty) other.render();
  auto copy = std::make_unique<VRotarySprite>(other.Source, other.Smooth);
  copy->Rendered->Assign(*other.Rendered);
  copy->Rendered->SetTransparent(true);
  copy->Angle = other.Angle;
  copy->ZoomX = other.ZoomX;
  copy->ZoomY = other.ZoomY;
  copy->OffsetX = other.OffsetX;
  copy->OffsetY = other.OffsetY;
  copy->Dirty = other.Dirty;
  return copy;
}

void VRotarySprite::SetZoomX(double zoom) {
  if (zoom == ZoomX) return;
  ZoomX = zoom;
  Dirty = true;
  NewPaintId();
}

void VRotarySprite::SetZoomY(double zoom) {
  if (zoom == ZoomY) return;
  ZoomY = zoom;
  Dirty = true;
  NewPaintId();
}

void VRotarySprite::SetAngle(double angle) {
  if (angle == Angle) return;
  Angle = angle;
  Dirty = true;
  NewPaintId();
}

void VRotarySprite::SetSource(AbstractSurface* source) {
  // There is no test for an unchanged pointer, so setting the same source again forces a new
  // rendering, for instance after its pixels changed.
  Source = source;
  Dirty = true;
  NewPaintId();
}

void VRotarySprite::render() {
  const int32_t w = Source ? Source->GetWidth() : 0;
  const int32_t h = Source ? Source->GetHeight() : 0;
  const double zw = w * ZoomX, zh = h * ZoomY;
  // One spare pixel on each side of the picture's diagonal: it fits at any angle.
  const int32_t side = RoundToInt32(std::sqrt(zw * zw + zh * zh) + 2);
  if (Rendered->GetWidth() != side || Rendered->GetHeight() != side) {
    Rendered->SetHeight(0);
    Rendered->SetWidth(side);
    Rendered->SetHeight(side);
  }
  // The surface is reused when its size stays the same, so the previous angle's pixels must be
  // wiped.
  Rendered->GetCanvas().Clear(ClearColor32, false);
  // A 30 by 40 source at zoom 1 has diagonal 50, so side is 52 and the offsets are 11 and 6. They
  // use the unzoomed size, which keeps the picture centred on the source's place.
  OffsetX = (side - w) / 2;
  OffsetY = (side - h) / 2;
  if (Source && w > 0 && h > 0) {
    const int filter = Smooth > kFilterBicubic ? kFilterBicubic : Smooth;
    DrawTransformed(SurfacePixels(*Rendered), OffsetX, OffsetY, SurfacePixels(*Source), Angle, ZoomX, ZoomY, filter,
                    false);
  }
  Dirty = false;
  NewPaintId();
}

AbstractSurface& VRotarySprite::GetRotatedSurface() {
  if (Dirty) render();
  return *Rendered;
}

void VRotarySprite::DrawTo(AbstractSurface& surface, int32_t x, int32_t y, TARGBColor32 tint, bool withAlpha) {
  if (Dirty) render();
  if (Rendered->IsEmpty()) return;
  if (tint == WhiteColor32) {
    surface.GetCanvas().DrawSurface(*Rendered, x - OffsetX, y - OffsetY, 255);
  } else {
    surface.GetCanvas().DrawSurfaceTinted(*Rendered, x - OffsetX, y - OffsetY, tint, withAlpha);
  }
}

void VRotarySprite::Paint(AbstractSurface& surface) {
  const TPoint at = GetAbsolutePos();
  DrawTo(surface, at.X, at.Y, WhiteColor32, true);
}

bool VRotarySprite::HitTest(int x, int y) {
  if (Dirty) render();
  return Rendered->IsOpaqueAt(x + OffsetX, y + OffsetY, 127);
}
