/*
 * Turns frame time into a whole-number count-down and draws it with clip cells. Start sets the
 * base values, Update derives the remaining units from the total elapsed time, and both go through
 * setRemaining, which stores the value and fires the events. Paint splits the same value for
 * display. A Remaining of 0 means idle: Update leaves it alone and Paint draws no digits.
 */
#include "widgets/ClockCountDownSprite.h"

#include <memory>

namespace {

constexpr int32_t kColonCell = 10;

}  // namespace

VClockCountDownSprite::VClockCountDownSprite(VBitmapClip* clip, int32_t colonOffsetY)
    : VBaseSpriteWithBitmapClip(clip), ColonOffsetY(colonOffsetY) {
  if (clip && clip->CellCount() > 0) DigitWidth = clip->GetCellWidth();
}

void VClockCountDownSprite::Start(int64_t warning, int32_t step, int64_t timeMs) {
  Warning = warning;
  StartSeconds = timeMs / 1000;
  VBitmapClip* clip = GetClip();
  if (clip && clip->CellCount() > 0) {
    SetWidth(5 * clip->GetCellWidth());
    SetHeight(clip->GetCellHeight());
  }
  Elapsed = 0;
  Step = step;
  setRemaining(StartSeconds);
  NewPaintId();
}

void VClockCountDownSprite::Stop() {
  OnTimeOut = nullptr;
  OnWarning = nullptr;
  // Set directly, not through setRemaining, so no event fires.
  Remaining = 0;
  NewPaintId();
}

void VClockCountDownSprite::setRemaining(int64_t r) {
  if (r < 0) r = 0;
  // An unchanged value fires nothing, so frames within one step stay silent.
  if (r == Remaining) return;
  Remaining = r;
  Changed();
  // A handler may free the clock.
  const std::weak_ptr<const void> life = GetLifeToken();
  if (Remaining == Warning && OnWarning) {
    OnWarning(this);
    if (life.expired()) return;
  }
  if (Remaining == 0 && OnTimeOut) {
    OnTimeOut(this);
    if (life.expired()) return;
  }
  if (!OnTick) return;
  // 3725 gives 1, 2 and 5 with hours shown, 62 and 5 with minutes only, and just 5 with neither.
  Hours = ShowHours ? Remaining / 3600 : 0;
  Minutes = ShowHours ? Remaining % 3600 / 60 : ShowMinutes ? Remaining / 60 : 0;
  Seconds = Remaining % 60;
  OnTick(this);
}

void VClockCountDownSprite::Update(int ms) {
  VBaseSpriteWithBitmapClip::Update(ms);
  Elapsed += ms;
  // One step per tick: once at 0 the clock stays there. A step of 0 ms or less would
  // divide by zero: it counts as one millisecond.
  if (Remaining == 0) return;
  const int64_t step = Step > 0 ? Step : 1;
  // Worked from the total, so no fraction is lost between frames: start 5, step 1000 and 1500 ms
  // elapsed give 5 - 1 = 4.
  setRemaining(StartSeconds - Elapsed / step);
}

void VClockCountDownSprite::drawNumber(AbstractSurface& surface, int64_t value, int last,
                                       int32_t x, int32_t y) {
  VBitmapClip* clip = GetClip();
  int position = last;
  int digits = 0;
  // Runs at least twice, so 7 is drawn as 07; 125 with last at 1 puts its leading 1 at position
  // -1.
  do {
    clip->DrawCell(surface, static_cast<int32_t>(value % 10),
                   x + static_cast<int32_t>(position) * DigitWidth, y, 255);
    value /= 10;
    --position;
    ++digits;
  } while (value > 0 || digits < 2);
}

void VClockCountDownSprite::Paint(AbstractSurface& surface) {
  VBaseSpriteWithBitmapClip::Paint(surface);
  VBitmapClip* clip = GetClip();
  if (Remaining == 0 || !clip || clip->CellCount() == 0) return;
  const TPoint at = GetAbsolutePos();
  const int32_t colonY = at.Y + ColonOffsetY;
  if (ShowHours) {
    // Hours take cells 0-1, minutes 3-4 and seconds 6-7, with the colons at 2 and 5.
    drawNumber(surface, Remaining / 3600, 1, at.X, at.Y);
    clip->DrawCell(surface, kColonCell, at.X + 2 * DigitWidth, colonY, 255);
    drawNumber(surface, Remaining % 3600 / 60, 4, at.X, at.Y);
    clip->DrawCell(surface, kColonCell, at.X + 5 * DigitWidth, colonY, 255);
    drawNumber(surface, Remaining % 60, 7, at.X, at.Y);
  } else if (ShowMinutes) {
    drawNumber(surface, Remaining / 60, 1, at.X, at.Y);
    clip->DrawCell(surface, kColonCell, at.X + 2 * DigitWidth, colonY, 255);
    drawNumber(surface, Remaining % 60, 4, at.X, at.Y);
  } else {
    drawNumber(surface, Remaining % 60, 1, at.X, at.Y);
  }
}
