/*
 * Plays the cells of a clip over time and adds them to the target in a tint. Update turns gathered
 * milliseconds into a frame and counts off passes, while Paint draws that frame from a private
 * tinted copy of the clip's picture, rebuilt when marked dirty. The random variant attaches an
 * animation that watches the passes left and, once they run out, waits and starts another pass
 * with a new period and direction.
 */
#include "sprites/ColorFlash.h"

#include <algorithm>
#include <cstdint>

#include "graphics/Y_Filter.h"
#include "graphics/Y_Graphic.h"
#include "sprites/ZoomSprite.h"
#include "sprites/graphicFactoryInter.h"

// ---- VColorFlash -------------------------------------------------------------------------

VColorFlash::VColorFlash(VBitmapClip* clip, int32_t period, int32_t loopCount, TARGBColor32 colour,
                         double zoom)
    : Clip(clip),
      Period(period),
      LoopsLeft(loopCount),
      Colour(colour),
      Zoom(zoom),
      Picture(GraphicFactory().CreateSurface()) {}

VColorFlash::~VColorFlash() = default;

void VColorFlash::Reset() {
  Elapsed = 0;
  LoopsLeft = 0;
  Frame = -1;
  LoopStarted = false;
}

void VColorFlash::Play(int32_t loops) {
  // Reset zeroes LoopsLeft, so the count has to be set after it.
  Reset();
  LoopsLeft = loops;
}

// Unlike Play, this leaves the elapsed time and the frame, so a pass in progress goes on.
void VColorFlash::SetLoops(int32_t loops) { LoopsLeft = loops; }

void VColorFlash::SetColor(TARGBColor32 colour) {
  if (colour == Colour) return;
  Colour = colour;
  PictureDirty = true;
}

void VColorFlash::SetPeriod(int32_t period) {
  if (period == Period) return;
  // Keeps the pass's phase; a pass without a period had none to keep.
  Elapsed = Period > 0 ? int64_t{period} * Elapsed / Period : 0;
  Period = period;
}

void VColorFlash::Assign(const VColorFlash& other) {
  Elapsed = other.Elapsed;
  LoopsLeft = other.LoopsLeft;
  Clip = other.Clip;
  Colour = other.Colour;
  Zoom = other.Zoom;
  Frame = other.Frame;
  LoopStarted = other.LoopStarted;
  Reverse = other.Reverse;
  OnLoopStart = other.OnLoopStart;
  OnEnd = other.OnEnd;
  // Clip, colour and zoom may all differ now, so the picture is rebuilt on next use.
  PictureDirty = true;
}

int32_t VColorFlash::FrameCount() const { return Clip ? Clip->CellCount() : 0; }

int32_t VColorFlash::CurrentFrame() const {
  const int32_t count = FrameCount();
  if (count <= 0 || Frame < 0) return -1;
  // The remainder keeps the result within the grid if the clip has fewer cells than at the last
  // Update. Reversed, frame 3 of 10 gives 6.
  const int32_t f = Frame % count;
  return Reverse ? count - 1 - f : f;
}

// DoLoopStart and OnLoopStart run once per pass, on the first step of that pass. One call counts
// off at most one pass, however large ms is.
void VColorFlash::Update(int ms) {
  AbstractSprite::Update(ms);
  NewPaintId();
  if (LoopsLeft <= 0) {
    Frame = -1;
    LoopStarted = false;
    Elapsed = 0;
    return;
  }
  if (!LoopStarted) {
    DoLoopStart();
    if (OnLoopStart) {
      // The handler may free the flash.
      const std::weak_ptr<const void> alive = GetLifeToken();
      OnLoopStart(this);
      if (alive.expired()) return;
    }
    LoopStarted = true;
  }
  Elapsed += ms;
  const int64_t count = FrameCount();
  // Without cells or a period the pass has nothing to show: it ends at once.
  const int64_t frame = Period > 0 ? count * Elapsed / Period : count;
  Frame = static_cast<int32_t>(std::min<int64_t>(frame, INT32_MAX));
  if (frame < count) return;
  if (LoopsLeft-- == 1) {
    // The flash is at rest before the callbacks run, and nothing is changed after them, so a
    // handler may call Play.
    Frame = -1;
    LoopStarted = false;
    Elapsed = 0;
    DoFinish();
    if (OnEnd) OnEnd(this);
    return;
  }
  LoopStarted = false;
  // The overshoot carries into the next pass: with 8 cells and a period of 400, 450 ms is frame 9,
  // which leaves 50 ms and frame 1.
  Elapsed = Period > 0 ? Elapsed % Period : 0;
  Frame = count > 0 ? static_cast<int32_t>(frame % count) : -1;
}

void VColorFlash::rebuildPicture() {
  // Cleared first, so an empty result is also kept until something marks the picture dirty again.
  PictureDirty = false;
  NewPaintId();
  Picture->Clear();
  // An empty grid has to leave here, because GetCellWidth would raise EDivByZero.
  if (!Clip || Clip->CellCount() == 0) return;
  const int32_t cellW = Clip->GetCellWidth(), cellH = Clip->GetCellHeight();  // loads the picture
  AbstractSurface* whole = Clip->GetSurface();
  if (!whole || whole->IsEmpty()) return;
  if (Zoom != 1.0) {
    VZoomSprite zoomed(*whole, kFilterBicubic);
    zoomed.SetZoom(Zoom);
    AbstractSurface& z = zoomed.GetPicture();
    // Each cell is rounded before multiplying, so Paint gets whole cells back by division: 4
    // columns of 33 at zoom 1.1 make 4 * 36 = 144.
    const int32_t w = Clip->GetCols() * RoundToInt32(cellW * Zoom);
    const int32_t h = Clip->GetRows() * RoundToInt32(cellH * Zoom);
    Picture->SetTransparent(whole->GetTransparent());
    Picture->SetWidth(w);
    Picture->SetHeight(h);
    if (Picture->IsEmpty() || z.IsEmpty()) return;
    // The part of the zoomed picture centred on the cell grid.
    const int32_t ox = (z.GetWidth() - w) / 2, oy = (z.GetHeight() - h) / 2;
    TPixelsBuf src = SurfacePixels(z);
    TPixelsBuf part;
    GetSubPixelsBufClipped(src, ox, oy, ox + w, oy + h, part);
    const TPixelsBuf dst = SurfacePixels(*Picture);
    FillColor(dst, ClearColor32);
    // A negative offset means the zoomed picture is smaller than the grid; the part is then placed
    // that far in, and the cleared margin shows around it.
    if (part.Width > 0 && part.Height > 0) CopyWhole(dst, ox < 0 ? -ox : 0, oy < 0 ? -oy : 0, part);
  } else {
    Picture->Assign(*whole);
  }
  // The tint goes into the flash's own copy, so the clip's picture keeps its colours for other
  // users.
  if (!Picture->IsEmpty()) ModulateColor(SurfacePixels(*Picture), Colour);
}

AbstractSurface& VColorFlash::GetPicture() {
  if (PictureDirty) rebuildPicture();
  return *Picture;
}

void VColorFlash::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  if (LoopsLeft < 1) return;
  const int32_t count = FrameCount();
  // A cell past the clip's grid draws nothing.
  if (Frame < 0 || Frame >= count) return;
  AbstractSurface& picture = GetPicture();
  if (picture.IsEmpty()) return;
  const int32_t cols = Clip->GetCols(), rows = Clip->GetRows();
  // Measured on the zoomed picture, not the clip. The frame test above ensures that cols and rows
  // are not 0.
  const int32_t cellW = picture.GetWidth() / cols, cellH = picture.GetHeight() / rows;
  const int32_t col = Frame % cols, row = Frame / cols;
  const TRect cell = TRect::FromSize(col * cellW, row * cellH, cellW, cellH);
  const TRect r = GetAbsoluteRect();
  // Centred on the sprite: a cell 36 wide in a sprite 100 wide starts 32 pixels in.
  const TRect dest = TRect::FromSize(r.Left + (r.Width() - cellW) / 2, r.Top + (r.Height() - cellH) / 2, cellW, cellH);
  surface.GetCanvas().StretchAddDrawSurface(picture, cell, dest, 255);
}

// ---- VRandomFlashAnimation -----------------------------------------------------------------

VRandomFlashAnimation::VRandomFlashAnimation(VColorFlash& flash, int32_t maxPause, TRandomGenerator& random)
    : Flash(flash), BasePeriod(flash.GetPeriod()), MaxPause(maxPause), Random(random) {}

void VRandomFlashAnimation::newPause() { Pause = RoundToInt32(Random.RandomReal() * MaxPause); }

bool VRandomFlashAnimation::Step(AbstractSprite*, int ms) {
  // Time spent playing does not count towards the pause.
  if (Flash.GetLoopsLeft() > 0) return false;
  Acc += ms;
  if (Acc <= Pause) return false;
  if (Random.RandomReal() < 0.3) {
    Replay();
  } else {
    // A failed draw starts a whole new pause, so the next check comes after that one.
    Acc = 0;
    newPause();
  }
  return false;
}

void VRandomFlashAnimation::Replay() {
  Flash.Reset();
  newPause();
  // Taken from BasePeriod, not the current period, so repeated replays do not drift. A base of 400
  // gives 200 to 599.
  Flash.SetPeriod(Random.Random(BasePeriod) + BasePeriod / 2);
  Flash.SetReverse(Random.RandomReal() < 0.5);
  Flash.Play(1);
}

void VRandomFlashAnimation::ReplayForward() {
  Replay();
  // Set after Replay, which picks a random direction, and before the next Update shows a cell.
  Flash.SetReverse(false);
}

// ---- VRandomFlash ----------------------------------------------------------------------------

VRandomFlash::VRandomFlash(VBitmapClip* clip, int32_t period, int32_t maxPause, TARGBColor32 colour,
                           double zoom, TRandomGenerator* random)
    : VColorFlash(clip, period, 0, colour, zoom) {
  auto animation =
      std::make_unique<VRandomFlashAnimation>(*this, maxPause, random ? *random : DefaultRandomGenerator());
  // The plain pointer is taken before ownership moves to the animation list.
  Animation = animation.get();
  AddAnimation(std::move(animation));
}
