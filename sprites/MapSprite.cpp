/*
 * The source picture is copied into a bordered buffer, and a result buffer is computed from it by
 * asking MapPoint for a source position per target pixel. The work is lazy: Invalidate marks the
 * result stale, and drawing, hit testing or fetching the surface rebuilds it first. Subclasses
 * change the mapping by overriding the layout, point and offset methods, which must agree on one
 * coordinate system.
 */
#include "sprites/MapSprite.h"

#include <algorithm>

#include "graphics/Y_Filter.h"
#include "graphics/Y_Graphic.h"
#include "sprites/graphicFactoryInter.h"

namespace {

void resize(AbstractSurface& s, int32_t width, int32_t height) {
  if (s.GetWidth() == width && s.GetHeight() == height) return;
  // The height drops to 0 first, so the surface never takes the new width together with the old
  // height.
  s.SetHeight(0);
  s.SetWidth(width);
  s.SetHeight(height);
}

int filterOf(uint8_t sampleMode) {
  // The result also indexes kTaps, so the filter constants and that table must keep the same
  // order.
  return sampleMode == 0 ? kFilterNearest : sampleMode == 1 ? kFilterBilinear : kFilterBicubic;
}

// The taps of each filter around the whole part of a position: nearest reads x, bilinear
// x..x+1, bicubic x-1..x+2.
struct TTaps {
  int32_t before, after;
};
constexpr TTaps kTaps[3] = {{0, 0}, {0, 1}, {1, 2}};

// The colour at the 16.16 position: the interior sampler where every tap lies inside the
// buffer, else the edge sampler, which sees the nearest edge pixel with alpha 0 for taps
// outside. Far positions are brought near first, keeping their fraction, so no tap
// coordinate can overflow.
TARGBColor32 sampleAt(const TPixelsBuf& src, int filter, int64_t x, int64_t y) {
  // The shift rounds down for negative positions too: -1 has whole part -1 and fraction 0xFFFF,
  // which matches the mask used below.
  const int64_t ix = x >> 16, iy = y >> 16;
  const TTaps t = kTaps[filter];
  // For bicubic on a width of 10 this admits whole parts 1 to 7, whose taps span 0 to 9.
  if (ix - t.before >= 0 && ix + t.after < src.Width && iy - t.before >= 0 && iy + t.after < src.Height)
    return SamplerRoutines.Interior(filter)(src, x, y);
  auto near = [](int64_t v, int64_t whole, int32_t size) {
    // Four pixels outside, even the widest filter has all its taps beyond the edge, so moving a
    // farther position here does not change which edge pixel it sees.
    const int64_t w = std::clamp<int64_t>(whole, -4, int64_t{size} + 4);
    return w * 65536 + (v & 0xFFFF);
  };
  return SamplerRoutines.Edge(filter)(src, near(x, ix, src.Width), near(y, iy, src.Height));
}

}  // namespace

VMapSprite::VMapSprite(AbstractSurface& source, uint8_t sampleMode)
    : SourceCopy(CreateTransparentSurface()),
      Result(CreateTransparentSurface()),
      SampleMode(sampleMode),
      SourceWidth(source.GetWidth()),
      SourceHeight(source.GetHeight()) {
  CopySource(source);
}

// The sprite base is default-constructed, so its state is not taken from other. Without
// copyPictures both surfaces stay empty although Dirty is copied, and the subclass has to fill
// them.
VMapSprite::VMapSprite(const VMapSprite& other, bool copyPictures)
    : AbstractSprite(),
      Dirty(other.Dirty),
      SourceCopy(CreateTransparentSurface()),
      Result(CreateTransparentSurface()),
      SampleMode(other.SampleMode),
      SourceWidth(other.SourceWidth),
      SourceHeight(other.SourceHeight) {
  if (!copyPictures) return;
  SourceCopy->Assign(*other.SourceCopy);
  SourceCopy->SetTransparent(true);
  Result->Assign(*other.Result);
  Result->SetTransparent(true);
}

std::unique_ptr<VMapSprite> VMapSprite::CreateCopy(const VMapSprite& other) {
  return std::unique_ptr<VMapSprite>(new VMapSprite(other, true));
}

VMapSprite::~VMapSprite() = default;

void VMapSprite::CopySource(AbstractSurface& source) {
  SourceWidth = source.GetWidth();
  SourceHeight = source.GetHeight();
  int32_t width = 0, height = 0, originX = 0, originY = 0;
  GetSourceLayout(width, height, originX, originY);
  SourceCopy->SetWidth(0);
  SourceCopy->SetWidth(width);
  SourceCopy->SetHeight(height);
  const TPixelsBuf copy = SurfacePixels(*SourceCopy);
  // Only the border needs clearing, since the copy below overwrites the inside.
  ClearBorders(copy, {originX, originY, originX + SourceWidth, originY + SourceHeight});
  const TPixelsBuf src = SurfacePixels(source);
  if (src.Width > 0 && src.Height > 0) CopyWhole(copy, originX, originY, src);
  Invalidate();
}

// A 100 by 60 source gives a 106 by 66 buffer with the picture starting at (3, 3).
void VMapSprite::GetSourceLayout(int32_t& width, int32_t& height, int32_t& originX, int32_t& originY) {
  width = SourceWidth + 2 * BorderSize();
  height = SourceHeight + 2 * BorderSize();
  originX = BorderSize();
  originY = BorderSize();
}

void VMapSprite::GetTargetLayout(int32_t& width, int32_t& height, TRect& rect) {
  width = SourceWidth + 2 * BorderSize();
  height = SourceHeight + 2 * BorderSize();
  rect = {BorderSize(), BorderSize(), BorderSize() + SourceWidth, BorderSize() + SourceHeight};
}

// Source and target layouts are equal in the base, so the same coordinates serve both. Widening
// before the multiplication matters, as 32 bits would overflow from x = 32768.
void VMapSprite::MapPoint(int32_t x, int32_t y, int64_t& sourceX, int64_t& sourceY) {
  sourceX = int64_t{x} * 65536;
  sourceY = int64_t{y} * 65536;
}

// The border is left out of the shown part, so the source's top-left pixel lands exactly on the
// sprite's position.
void VMapSprite::GetDrawOffset(int32_t& dx, int32_t& dy, TRect& rect) {
  dx = 0;
  dy = 0;
  rect = {BorderSize(), BorderSize(), Result->GetWidth() - BorderSize(), Result->GetHeight() - BorderSize()};
}

void VMapSprite::ClearBorders(const TPixelsBuf& buffer, const TRect& rect) {
  const int32_t w = buffer.Width, h = buffer.Height;
  // The top and bottom strips take the full width and the side strips only the rows between them,
  // so no corner is filled twice.
  FillRectColor(buffer, 0, 0, w, rect.Top, ClearColor32);
  FillRectColor(buffer, 0, rect.Bottom, w, h, ClearColor32);
  FillRectColor(buffer, 0, rect.Top, rect.Left, rect.Bottom, ClearColor32);
  FillRectColor(buffer, rect.Right, rect.Top, w, rect.Bottom, ClearColor32);
}

void VMapSprite::Rebuild() {
  if (!Dirty) return;
  int32_t width = 0, height = 0;
  TRect rect;
  GetTargetLayout(width, height, rect);
  resize(*Result, width, height);
  const TPixelsBuf dst = SurfacePixels(*Result);
  const TPixelsBuf src = SurfacePixels(*SourceCopy);
  ClearBorders(dst, rect);
  // Only the part of the target rectangle that lies in Result is computed.
  const TRect area = rect.Intersected({0, 0, dst.Width, dst.Height});
  if (src.Width > 0 && src.Height > 0) {
    const int filter = filterOf(SampleMode);
    for (int32_t y = area.Top; y < area.Bottom; ++y) {
      for (int32_t x = area.Left; x < area.Right; ++x) {
        int64_t sx = 0, sy = 0;
        MapPoint(x, y, sx, sy);
        PixelsBufSetPixel(dst, x, y, sampleAt(src, filter, sx, sy));
      }
    }
  } else {
    // With no source pixels there is nothing to sample, so the area is cleared instead of keeping
    // old contents.
    FillRectColor(dst, area.Left, area.Top, area.Right, area.Bottom, ClearColor32);
  }
  // Cleared last, so an exception on the way leaves the sprite dirty and the next use tries again.
  Dirty = false;
}

// Nothing is computed here; several changes in a row cost one rebuild at the next use.
void VMapSprite::Invalidate() {
  Dirty = true;
  NewPaintId();
}

AbstractSurface& VMapSprite::GetMappedSurface() {
  Rebuild();
  return *Result;
}

void VMapSprite::DrawAt(AbstractSurface& surface, int32_t x, int32_t y, uint8_t alpha) {
  // The rebuild must precede GetDrawOffset, which reads the size of Result.
  Rebuild();
  int32_t dx = 0, dy = 0;
  TRect shown;
  GetDrawOffset(dx, dy, shown);
  shown = shown.Intersected({0, 0, Result->GetWidth(), Result->GetHeight()});
  if (shown.IsEmpty()) return;
  // The destination has the size of the shown part, so the stretch call draws without scaling.
  const TRect dest = TRect::FromSize(x + dx, y + dy, shown.Width(), shown.Height());
  surface.GetCanvas().StretchDrawSurface(*Result, shown, dest, alpha);
}

void VMapSprite::Paint(AbstractSurface& surface) {
  const TPoint at = GetAbsolutePos();
  DrawAt(surface, at.X, at.Y, 255);
}

bool VMapSprite::HitTest(int x, int y) {
  if (GetWidth() <= 0 || GetHeight() <= 0) return false;
  Rebuild();
  int32_t dx = 0, dy = 0;
  TRect shown;
  GetDrawOffset(dx, dy, shown);
  // This undoes the offset of DrawAt: in the base layout the sprite point (10, 4) tests Result at
  // (13, 7). The 64-bit sums keep extreme coordinates from wrapping before the range check.
  const int64_t px = int64_t{x} + shown.Left - dx, py = int64_t{y} + shown.Top - dy;
  if (px < 0 || py < 0 || px >= Result->GetWidth() || py >= Result->GetHeight()) return false;
  return Result->IsOpaqueAt(static_cast<int32_t>(px), static_cast<int32_t>(py), 127);
}
