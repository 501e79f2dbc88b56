/*
 * Frame animation is driven by elapsed time: Update turns the time into a frame index, and Paint
 * hands that index to DrawFrame. The base class holds the play state and leaves the frame source
 * to subclasses, which draw either a clip's cells or separately added pictures, at their own size
 * or zoomed. Setters take a new paint id only when a value really changes. When play ends, the
 * state settles first and the end handler runs last.
 */
#include "sprites/MotiveFrame.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <string>

#include "graphics/Y_DrawZoom.h"
#include "platform/DebugOutput.h"

namespace {

// A modulo that is never negative, whatever the signs of a start frame or a time.
int64_t floorMod(int64_t a, int64_t b) {
  // The remainder takes the sign of a, so -1 and 4 give -1, corrected to 3. The divisor must be
  // positive; Update calls this only when a pass has a length.
  const int64_t r = a % b;
  return r < 0 ? r + b : r;
}

}  // namespace

// ---- VMotiveFrame ------------------------------------------------------------------------

VMotiveFrame::VMotiveFrame() { VMotiveFrame::Init(); }

// Playback fields are reset directly, so no state handler runs. FrameTime and PlayTime keep their
// values.
void VMotiveFrame::Init() {
  StartFrame = 0;
  StopFrame = -1;
  Reverse = false;
  HoldLast = false;
  ShowWhenStopped = false;
  Elapsed = 0;
  CurrentFrame = 0;
  State = StateStopped;
  Reserved = 1;
}

// The handler runs after the new state is stored, and setting the current state again does not
// raise it.
void VMotiveFrame::setState(uint8_t state) {
  if (state == State) return;
  State = state;
  NewPaintId();
  if (OnStateChange) OnStateChange(this);
}

// On a sprite that is already playing this rewinds without a state change, so OnStateChange stays
// silent.
void VMotiveFrame::Restart() {
  Elapsed = 0;
  SetFrame(StartFrame);
  setState(StatePlaying);
}

// A time below 1 sets no limit; play then ends only at StopFrame or when there is no pass to play.
void VMotiveFrame::PlayFor(int32_t ms) {
  PlayTime = ms;
  Restart();
}

// The current frame is kept, so a sprite shown while stopped stays on the picture it had reached.
void VMotiveFrame::Stop() {
  Elapsed = 0;
  setState(StateStopped);
}

void VMotiveFrame::Pause() { setState(StatePaused); }

void VMotiveFrame::SetFrame(int32_t index) {
  if (index == CurrentFrame) return;
  CurrentFrame = index;
  NewPaintId();
}

void VMotiveFrame::SetFrameTime(int32_t ms) {
  if (ms == FrameTime) return;
  FrameTime = ms;
  NewPaintId();
}

void VMotiveFrame::SetPlayTime(int32_t ms) {
  if (ms == PlayTime) return;
  PlayTime = ms;
  NewPaintId();
}

void VMotiveFrame::SetHoldLast(bool hold) {
  if (hold == HoldLast) return;
  HoldLast = hold;
  NewPaintId();
}

void VMotiveFrame::SetReserved(int32_t value) {
  if (value == Reserved) return;
  Reserved = value;
  NewPaintId();
}

void VMotiveFrame::Update(int ms) {
  AbstractSprite::Update(ms);
  if (State != StatePlaying) return;
  Elapsed += ms;
  const int64_t count = FrameCount();
  // A negative frame time counts as none: the strip has no pass to play.
  const int64_t pass = FrameTime > 0 ? count * FrameTime : 0;
  // The stop frame is compared with the frame set before this tick, so play ends on the tick after
  // StopFrame came up, not on the same one.
  const bool playing = (PlayTime < 1 || Elapsed < PlayTime) && pass != 0 &&
                       (StopFrame == -1 || CurrentFrame != StopFrame);
  if (playing) {
    // With 8 frames of 50 ms a pass is 400 ms. At 930 ms the time into the pass is 130, so g is 2;
    // from StartFrame 3 that shows frame 5 forwards or frame 1 in reverse.
    const int64_t g = count * floorMod(Elapsed, pass) / pass;
    const int64_t frame = Reverse ? floorMod(count + StartFrame - g, count) : floorMod(StartFrame + g, count);
    SetFrame(static_cast<int32_t>(frame));
    return;
  }
  if (HoldLast) {
    setState(StatePaused);
    // A tick may jump past the last frame, so it is set explicitly: with PlayTime 400 for those 8
    // frames, ticks at 340 and 410 would otherwise hold frame 6. When StopFrame ended play early,
    // that frame is already current.
    if (Elapsed >= PlayTime && count > 0)
      SetFrame(StopFrame == -1 ? static_cast<int32_t>(count - 1) : StopFrame);
  } else {
    Elapsed = 0;
    setState(StateStopped);
  }
  // The handler gets a null sender and must not read it. Nothing follows the call, so a handler
  // may restart the sprite without its new state being overwritten.
  if (OnEnd) OnEnd(nullptr);
}

void VMotiveFrame::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  // Only the stopped state hides the frame; a paused sprite, such as one holding its last frame,
  // is still drawn.
  if (State == StateStopped && !ShowWhenStopped) return;
  DrawFrame(surface, CurrentFrame);
}

// ---- VStrMotiveFrame ---------------------------------------------------------------------

VStrMotiveFrame::VStrMotiveFrame(VBitmapClip* clip, int32_t frameTime, int32_t reserved)
    : Clip(clip) {
  FrameTime = frameTime;
  Reserved = reserved;
  // The default is one full pass, 400 ms for 8 cells of 50 ms. No clip gives 0, which plays
  // without a time limit. SetClip and AddFrame do not recompute it.
  PlayTime = static_cast<int32_t>(static_cast<int64_t>(frameTime) * (clip ? clip->CellCount() : 0));
}

std::unique_ptr<VStrMotiveFrame> VStrMotiveFrame::CreateEmpty(int32_t frameTime, int32_t reserved) {
  return std::make_unique<VStrMotiveFrame>(nullptr, frameTime, reserved);
}

VStrMotiveFrame::~VStrMotiveFrame() { releaseFrames(); }

void VStrMotiveFrame::releaseFrames() {
  Frames.clear();
  FrameLoadTried.clear();
  // A borrowed clip pointer survives, while one to the owned clip is cleared before that clip is
  // destroyed. The clip then goes before the picture that was handed over with it.
  if (OwnedClip && Clip == OwnedClip.get()) Clip = nullptr;
  OwnedClip.reset();
  OwnedPicture.reset();
}

void VStrMotiveFrame::SetClip(VBitmapClip* clip) {
  releaseFrames();
  Clip = clip;
  NewPaintId();
}

void VStrMotiveFrame::SetOwnedClip(std::unique_ptr<VBitmapClip> clip,
                                   std::unique_ptr<AbstractSurface> picture) {
  releaseFrames();
  OwnedClip = std::move(clip);
  OwnedPicture = std::move(picture);
  Clip = OwnedClip.get();
  NewPaintId();
}

void VStrMotiveFrame::AddFrame(std::unique_ptr<AbstractSurface> frame) {
  if (!frame) return;
  Frames.push_back(std::move(frame));
  // The two lists run in parallel, one load flag per frame, and must grow and clear together.
  FrameLoadTried.push_back(false);
}

void VStrMotiveFrame::SetAlpha(uint8_t alpha) {
  if (alpha == Alpha) return;
  Alpha = alpha;
  Changed();
  NewPaintId();
}

// Added frames take precedence over the clip: adding one picture to a sprite with an 8-cell clip
// makes the count 1.
int32_t VStrMotiveFrame::FrameCount() {
  if (!Frames.empty()) return static_cast<int32_t>(Frames.size());
  return Clip ? Clip->CellCount() : 0;
}

AbstractSurface* VStrMotiveFrame::framePicture(int32_t index) {
  // An index from a description or a frame list that lies past the frames draws nothing.
  if (index < 0 || index >= FrameCount()) return nullptr;
  // The range check has passed, so with no added frames the count came from Clip and the pointer
  // cannot be null.
  if (Frames.empty()) return Clip->GetCellSurface(index);
  const auto i = static_cast<size_t>(index);
  AbstractSurface* frame = Frames[i].get();
  if (frame->IsEmpty() && !frame->GetFileName().empty() && !FrameLoadTried[i]) {
    // Tried once: a picture that fails to load is reported, not retried on every frame.
    FrameLoadTried[i] = true;
    try {
      frame->LoadForGrid(1, 1);
    } catch (const std::exception& e) {
      DebugOutput("Frame picture " + frame->GetFileName() + " not loaded: " + e.what());
    }
  }
  // After a failed load this may still be an empty picture, so callers check IsEmpty before
  // drawing it.
  return frame;
}

void VStrMotiveFrame::DrawFrame(AbstractSurface& surface, int32_t index) {
  AbstractSurface* picture = framePicture(index);
  if (!picture) return;
  const TPoint at = GetAbsolutePos();
  int32_t x = at.X, y = at.Y;
  if (!Frames.empty()) {
    AdjustFrameRect(x, y, picture->GetWidth(), picture->GetHeight());
    if (!picture->IsEmpty()) surface.GetCanvas().DrawSurface(*picture, x, y, Alpha);
    return;
  }
  // On this path the cell picture served only to validate the index; position and drawing go by
  // the clip's cell size.
  AdjustFrameRect(x, y, Clip->GetCellWidth(), Clip->GetCellHeight());
  Clip->DrawCell(surface, index, x, y, Alpha);
}

// ---- VZoomBilInearMotiveFrame ------------------------------------------------------------

VZoomBilInearMotiveFrame::VZoomBilInearMotiveFrame(VBitmapClip* clip, int32_t frameTime,
                                                   int32_t reserved)
    : VStrMotiveFrame(clip, frameTime, reserved) {}

void VZoomBilInearMotiveFrame::Init() {
  VStrMotiveFrame::Init();
  ZoomX = 1.0;
  ZoomY = 1.0;
}

void VZoomBilInearMotiveFrame::SetZoom(double zoom) {
  SetZoomX(zoom);
  SetZoomY(zoom);
}

void VZoomBilInearMotiveFrame::SetZoomX(double zoom) {
  if (zoom == ZoomX) return;
  ZoomX = zoom;
  NewPaintId();
}

void VZoomBilInearMotiveFrame::SetZoomY(double zoom) {
  if (zoom == ZoomY) return;
  ZoomY = zoom;
  NewPaintId();
}

int32_t VZoomBilInearMotiveFrame::GetZoomedHeight() {
  if (!Clip || Clip->CellCount() == 0) return 0;
  return RoundToInt32(Clip->GetCellHeight() * ZoomY);
}

void VZoomBilInearMotiveFrame::DrawFrame(AbstractSurface& surface, int32_t index) {
  AbstractSurface* picture = framePicture(index);
  if (!picture || picture->IsEmpty()) return;
  const int32_t w = picture->GetWidth(), h = picture->GetHeight();
  const TPoint at = GetAbsolutePos();
  int32_t x = at.X, y = at.Y;
  // The adjustment sees the unzoomed size, and the zoom then extends the box right and down from
  // the adjusted corner.
  AdjustFrameRect(x, y, w, h);
  const int64_t x2 = int64_t{x} + RoundToInt32(w * ZoomX);
  const int64_t y2 = int64_t{y} + RoundToInt32(h * ZoomY);
  // Only the part of the box inside the target is asked for, so a recording pass reports
  // just that part.
  int32_t cx1 = x, cy1 = y;
  int32_t cx2 = static_cast<int32_t>(std::min<int64_t>(x2, INT32_MAX));
  int32_t cy2 = static_cast<int32_t>(std::min<int64_t>(y2, INT32_MAX));
  // Narrows the corners to the target and ends here when no part of the box is left.
  if (!ClipRect(surface.GetWidth(), surface.GetHeight(), cx1, cy1, cx2, cy2)) return;
  TPixelsBuf dst, src;
  surface.GetCanvas().GetSubPixelsBuf({cx1, cy1, cx2, cy2}, dst);
  picture->GetCanvas().GetPixelsBuf(src);
  if (dst.Width <= 0 || dst.Height <= 0 || src.Width <= 0 || src.Height <= 0) return;
  // The whole box is passed relative to the clipped buffer, so clipping does not alter the scale.
  // A picture 100 wide at x = -20 and zoom 1.5 ends at 130; on a target 100 wide the buffer covers
  // 0 to 100 while the box stays -20 to 130.
  const int64_t bx1 = int64_t{x} - cx1, by1 = int64_t{y} - cy1;
  const int64_t bx2 = x2 - cx1, by2 = y2 - cy1;
  // A box that does not fit 32 bits is not drawn, since the casts below would change its corners.
  if (bx1 < INT32_MIN || by1 < INT32_MIN || bx2 > INT32_MAX || by2 > INT32_MAX) return;
  StretchBlendBilinear(dst, static_cast<int32_t>(bx1), static_cast<int32_t>(by1),
                       static_cast<int32_t>(bx2), static_cast<int32_t>(by2), src);
}
