/*
 * Keeps a Position within a range and turns clicks and drags on four buttons into changes of it.
 * Arrow and track releases go through changeBy, drags through thumbMoved; both set Direction,
 * store the value with SetPosition and then call OnScroll. Changes made by the program through the
 * setters do not call OnScroll, so the caller has to update whatever follows the bar. All of them
 * rely on layout, which clamps Position, places the parts and enables or disables them.
 */
#include "widgets/ScrollBarSprite.h"

#include <algorithm>
#include <limits>

namespace {

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::unique_ptr<VScrollBarSprite> VScrollBarSprite::CreateWithClips(
    VBitmapClip* trackClip, VBitmapClip* upClip, VBitmapClip* downClip, VBitmapClip* thumbClip,
    uint8_t orientation, int32_t position, int32_t min, int32_t max) {
  // The constructor is private and std::make_unique cannot reach it, hence the plain new.
  return std::unique_ptr<VScrollBarSprite>(new VScrollBarSprite(
      std::make_unique<VButtonSprite>(trackClip, 0, 1), std::make_unique<VButtonSprite>(upClip, 0, 1),
      std::make_unique<VButtonSprite>(downClip, 0, 1),
      std::make_unique<VButtonSprite>(thumbClip, 0, 1), orientation, position, min, max));
}

std::unique_ptr<VScrollBarSprite> VScrollBarSprite::Create(
    VBitmapClip* trackClip, VBitmapClip* buttonClip, int32_t upFirstFrame, int32_t downFirstFrame,
    int32_t thumbFirstFrame, int32_t frameStep, uint8_t orientation, int32_t position,
    int32_t min, int32_t max) {
  return std::unique_ptr<VScrollBarSprite>(new VScrollBarSprite(
      std::make_unique<VButtonSprite>(trackClip, 0, 1),
      std::make_unique<VButtonSprite>(buttonClip, upFirstFrame, frameStep),
      std::make_unique<VButtonSprite>(buttonClip, downFirstFrame, frameStep),
      std::make_unique<VButtonSprite>(buttonClip, thumbFirstFrame, frameStep), orientation,
      position, min, max));
}

VScrollBarSprite::VScrollBarSprite(std::unique_ptr<VButtonSprite> track,
                                   std::unique_ptr<VButtonSprite> up,
                                   std::unique_ptr<VButtonSprite> down,
                                   std::unique_ptr<VButtonSprite> thumb, uint8_t orientation,
                                   int32_t position, int32_t min, int32_t max)
    : Orientation(orientation), Min(min), Max(max), Position(position) {
  // The track is hit anywhere in its rectangle and lies behind the other parts.
  track->SetHitAlphaThreshold(0);
  Track = AddChild(std::move(track));
  Up = AddChild(std::move(up));
  Down = AddChild(std::move(down));
  Thumb = AddChild(std::move(thumb));

  Up->SetOnMouseUp([this](AbstractSprite*, TMouseButton, TShiftState, int, int) {
    if (Up->GetButtonEnabled()) changeBy(-static_cast<int64_t>(ArrowStep), -1, Up);
  });
  Down->SetOnMouseUp([this](AbstractSprite*, TMouseButton, TShiftState, int, int) {
    if (Down->GetButtonEnabled()) changeBy(ArrowStep, 1, Down);
  });
  Track->SetOnMouseUp([this](AbstractSprite*, TMouseButton, TShiftState, int x, int y) {
    if (Track->GetButtonEnabled()) trackReleased(x, y);
  });
  Thumb->SetOnMouseDown(
      [this](AbstractSprite*, TMouseButton, TShiftState, int x, int y) { thumbPressed(x, y); });
  Thumb->SetOnMouseMove([this](AbstractSprite*, TShiftState, int x, int y) { thumbMoved(x, y); });
  // Ending a drag does not lay out: the thumb stays where it was dropped until the next layout.
  Thumb->SetOnMouseUp(
      [this](AbstractSprite*, TMouseButton, TShiftState, int, int) { Dragging = false; });
  layout();
}

VScrollBarSprite::~VScrollBarSprite() = default;

void VScrollBarSprite::SetRange(int32_t position, int32_t min, int32_t max) {
  if (position == Position && min == Min && max == Max) return;
  Position = position;
  Min = min;
  Max = max;
  layout();
}

void VScrollBarSprite::SetPosition(int32_t position) {
  if (position == Position) return;
  Position = position;
  layout();
}

void VScrollBarSprite::SetMax(int32_t max) {
  if (max == Max) return;
  Max = max;
  layout();
}

int VScrollBarSprite::ButtonDirection(const AbstractSprite* button) const {
  if (button == Up) return -1;
  if (button == Down) return 1;
  return 0;
}

void VScrollBarSprite::DoResize() {
  AbstractSprite::DoResize();
  layout();
}

void VScrollBarSprite::layout() {
  // Thumb is assigned last in the constructor, so while it is null the parts are not all there.
  if (!Thumb) return;
  // Max is applied before Min, so if Max is below Min the position ends at Min.
  if (Position > Max) Position = Max;
  if (Position < Min) Position = Min;
  // The parts are fitted first because the lengths below are read from them.
  for (VButtonSprite* part : {Track, Up, Down, Thumb}) part->FitToClip();
  Up->SetPos(0, 0);
  const int length = vertical() ? GetHeight() : GetWidth();
  TrackLength = length - lengthOf(Up) - lengthOf(Down);
  int32_t thumbAt = lengthOf(Up);
  // Equal bounds would divide by zero, so the thumb then stays right behind the up arrow.
  // Otherwise, a bar of 200 with arrows and thumb of 20 each has a track of 160 and room of 140,
  // and position 5 in 0..10 puts the thumb at 20 + 140 * 5 / 10 = 90.
  if (Max != Min) {
    const int64_t room = static_cast<int64_t>(TrackLength) - lengthOf(Thumb);
    thumbAt = clampToInt32(lengthOf(Up) + room * (static_cast<int64_t>(Position) - Min) /
                                              (static_cast<int64_t>(Max) - Min));
  }
  if (vertical()) {
    Track->SetX(0);
    Down->SetX(0);
    Thumb->SetX(0);
    Down->SetY(length - Down->GetHeight());
    // During a drag the cursor places the thumb; placing it from the whole-number position would
    // make it jump.
    if (!Dragging) Thumb->SetY(thumbAt);
    Track->SetY(Up->GetHeight());
    Track->SetHeight(TrackLength);
  } else {
    Track->SetY(0);
    Down->SetY(0);
    Thumb->SetY(0);
    Down->SetX(length - Down->GetWidth());
    if (!Dragging) Thumb->SetX(thumbAt);
    Track->SetX(Up->GetWidth());
    Track->SetWidth(TrackLength);
  }
  Up->SetButtonEnabled(Min < Position);
  Down->SetButtonEnabled(Position < Max);
  // With the position clamped, this is true just when Max is above Min, so a bar with nothing to
  // scroll hides its thumb and ignores track clicks.
  Track->SetButtonEnabled(Up->GetButtonEnabled() || Down->GetButtonEnabled());
  Thumb->SetVisible(Track->GetButtonEnabled());
}

void VScrollBarSprite::changeBy(int64_t delta, int direction, AbstractSprite* sender) {
  // Set before the handler runs, so that it can read the new direction. The sum is formed in 64
  // bits, so a huge step cannot overflow, and layout then cuts it to the range. OnScroll is called
  // even if the position did not change.
  Direction = direction;
  SetPosition(clampToInt32(Position + delta));
  if (OnScroll) OnScroll(sender);
}

void VScrollBarSprite::trackReleased(int x, int y) {
  // The release point in bar coordinates against the thumb's centre along the bar.
  const int at = vertical() ? y + Track->GetY() : x + Track->GetX();
  const int centre = along(Thumb) + lengthOf(Thumb) / 2;
  // A thumb at 90 that is 20 long has its centre at 100, so a release at 150 pages forward. A
  // release exactly on the centre moves by 0.
  const int direction = at < centre ? -1 : at > centre ? 1 : 0;
  changeBy(static_cast<int64_t>(direction) * PageStep, direction, Track);
}

void VScrollBarSprite::thumbPressed(int x, int y) {
  const TPoint p = Thumb->GetAbsolutePos();
  // Kept in screen coordinates because x and y are relative to the thumb, which itself moves
  // during the drag.
  DragCursor = {p.X + x, p.Y + y};
  DragThumb = along(Thumb);
  Dragging = true;
}

void VScrollBarSprite::thumbMoved(int x, int y) {
  if (!Dragging) return;
  const TPoint p = Thumb->GetAbsolutePos();
  const int moved = vertical() ? p.Y + y - DragCursor.Y : p.X + x - DragCursor.X;
  const int length = vertical() ? GetHeight() : GetWidth();
  // Measured from the press, not from the last move, so rounding does not add up. The lower limit
  // is applied last and wins in a bar too short for its parts.
  int at = std::min(DragThumb + moved, length - lengthOf(Down) - lengthOf(Thumb));
  at = std::max(at, lengthOf(Up));
  if (vertical()) {
    Thumb->SetY(at);
  } else {
    Thumb->SetX(at);
  }
  // A track no longer than its thumb has no value to give: the position stays.
  const int64_t room = static_cast<int64_t>(TrackLength) - lengthOf(Thumb);
  if (room <= 0) return;
  // The reverse of the placement in layout, cut to a whole number: with room of 140 and range
  // 0..10, a thumb dragged to 125 gives (125 - 20) * 10 / 140 = 7.
  const int32_t value = clampToInt32(
      Min + (static_cast<int64_t>(at) - lengthOf(Up)) * (static_cast<int64_t>(Max) - Min) / room);
  Direction = value > Position ? 1 : -1;
  SetPosition(value);
  if (OnScroll) OnScroll(Thumb);
}
