/*
 * Advances sprite animations by the milliseconds passed to Step. The interpolating ones compute
 * each value from the total time elapsed, not from the previous value, so rounding errors do not
 * add up. A null sprite is tolerated: time still counts, but nothing is drawn on. Step returns
 * true when the animation is over; the plain flare and the layer fade always return false and go
 * on until something else removes them.
 */
#include "sprites/Animations.h"

#include <algorithm>
#include <cmath>

#include "sprites/AnimationInterfaces.h"

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Depth first in child-list order; a sprite without the capability still has its children
// visited.
void setAlphaTree(AbstractSprite* sprite, uint8_t alpha, bool withChildren) {
  if (ISpriteAlpha* a = SpriteCapability<ISpriteAlpha>(sprite)) a->SetAlpha(alpha);
  if (!withChildren) return;
  VSpriteList& children = sprite->GetChildren();
  for (int i = 0; i < children.Count(); ++i) setAlphaTree(children.GetItem(i), alpha, true);
}

// The share of a fade that has passed; a fade of no length is over at once.
double fraction(int64_t elapsed, int time) {
  return time > 0 ? static_cast<double>(elapsed) / time : 1.0;
}

}  // namespace

double VTimeCalculate::Progress() const {
  // A zero duration counts as finished, which also avoids dividing by zero.
  if (duration_ == 0 || elapsed_ >= duration_) return 1.0;
  return static_cast<double>(elapsed_) / duration_;
}

TRect VRectCalculate::GetRect() const {
  const double p = time_.Progress();
  // The end returns the target itself, so rounding cannot leave the rectangle a pixel off. Before
  // that, an edge going from 10 to 21 is at 10 + 6 = 16 halfway.
  if (p >= 1.0) return to_;
  auto edge = [p](int32_t from, int32_t to) {
    return from + roundEven(p * (static_cast<double>(to) - from));
  };
  return {edge(from_.Left, to_.Left), edge(from_.Top, to_.Top), edge(from_.Right, to_.Right),
          edge(from_.Bottom, to_.Bottom)};
}

std::unique_ptr<VSimpleMoveAnimation> VSimpleMoveAnimation::CreateOffset(const TRect& rect, int dx,
                                                                        int dy, int duration) {
  // All four edges shift by the same amounts, and equal shifts round equally, so the size stays
  // constant during the move.
  const TRect to{rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy};
  return std::make_unique<VSimpleMoveAnimation>(rect, to, duration);
}

void VSimpleMoveAnimation::PlaceSprite(AbstractSprite* sprite, const TRect& r) {
  if (!sprite) return;
  sprite->SetX(r.Left);
  sprite->SetY(r.Top);
  sprite->SetWidth(r.Width());
  sprite->SetHeight(r.Height());
}

bool VSimpleMoveAnimation::Step(AbstractSprite* sprite, int ms) {
  rect_.Advance(ms);
  PlaceSprite(sprite, rect_.GetRect());
  return rect_.IsDone();
}

bool VFlareAnimation::Step(AbstractSprite* sprite, int ms) {
  acc_ += ms;
  // The comparison is strict and the excess is dropped: with an interval of 100 and steps of 50
  // ms, the sprite toggles on every third step.
  if (acc_ > interval_) {
    acc_ = 0;
    if (sprite) sprite->SetVisible(!sprite->GetVisible());
  }
  return false;
}

// Swings the sprite from the midpoint of two points to the first, back, to the second and back, a
// quarter of the period each. The step that ends the shake sets no position.
bool VShakeAnimation::Step(AbstractSprite* sprite, int ms) {
  elapsed_ += ms;
  if (elapsed_ > duration_) return true;
  // Without a period there is no path to follow: the sprite stays put until the end.
  if (period_ <= 0 || !sprite) return false;
  const double p = period_;
  const double phase = static_cast<double>(elapsed_ % period_);
  const double cx = (static_cast<double>(x1_) + x2_) / 2;
  const double cy = (static_cast<double>(y1_) + y2_) / 2;
  double x = 0;
  double y = 0;
  // t is the time within the current quarter, so 4 * t / p runs from 0 to 1. With x values 0 and
  // 20 and a period of 400, phase 50 gives 10 - 5 = 5, and phase 350 gives 20 - 5 = 15.
  auto lerp = [p](double sx, double sy, double tx, double ty, double t, double& ox, double& oy) {
    ox = sx + 4 * t * (tx - sx) / p;
    oy = sy + 4 * t * (ty - sy) / p;
  };
  if (phase <= p / 4) {
    lerp(cx, cy, x1_, y1_, phase, x, y);
  } else if (phase <= p / 2) {
    lerp(x1_, y1_, cx, cy, phase - p / 4, x, y);
  } else if (phase <= 3 * p / 4) {
    lerp(cx, cy, x2_, y2_, phase - p / 2, x, y);
  } else {
    lerp(x2_, y2_, cx, cy, phase - 3 * p / 4, x, y);
  }
  sprite->SetX(roundEven(x));
  sprite->SetY(roundEven(y));
  return false;
}

bool VAlphaAnimation::Step(AbstractSprite* sprite, int ms) {
  time_.Advance(ms);
  const double p = std::clamp(time_.Progress(), 0.0, 1.0);
  // Fading from 255 to 0, halfway gives 255 - 128 = 127, since -127.5 rounds to the even -128.
  const int a = from_ + roundEven((static_cast<double>(to_) - from_) * p);
  if (sprite) setAlphaTree(sprite, static_cast<uint8_t>(a & 0xFF), withChildren_);
  return time_.Progress() >= 1.0;
}

bool VAlphaExAnimation::Step(AbstractSprite* sprite, int ms) {
  time_.Advance(ms);
  const double p = std::clamp(time_.Progress(), 0.0, 1.0);
  // This sets the sprite's own fractional alpha without rounding, and does not go through
  // ISpriteAlpha or visit the children.
  if (sprite) sprite->SetAlpha(static_cast<float>(from_ + (to_ - from_) * p));
  return time_.Progress() >= 1.0;
}

bool VSleepAnimation::Step(AbstractSprite*, int ms) {
  acc_ += ms;
  return acc_ >= duration_;
}

bool VFlareExAnimation::Step(AbstractSprite* sprite, int ms) {
  acc_ += ms;
  // The end is tested before the blink phase, so the final visibility wins wherever the cycle
  // stands.
  if (acc_ >= duration_) {
    if (sprite) sprite->SetVisible(finalVisible_);
    return true;
  }
  // A cycle of no length has no phase to show: the visibility is left until the end.
  const int64_t cycle = static_cast<int64_t>(onTime_) + offTime_;
  // With 100 ms on and 200 ms off, the sprite shows for remainders 0 to 100 and hides for 101 to
  // 299.
  if (sprite && cycle > 0) sprite->SetVisible(acc_ % cycle <= onTime_);
  return false;
}

VLayerAlphaAnimation::VLayerAlphaAnimation(int fadeInTime, int holdTime, int fadeOutTime,
                                           double maxAlpha, double minAlpha, bool applyToSelf)
    : fadeInTime_(fadeInTime),
      holdTime_(holdTime),
      fadeOutTime_(fadeOutTime),
      maxAlpha_(maxAlpha),
      minAlpha_(minAlpha),
      applyToSelf_(applyToSelf),
      currentAlpha_(maxAlpha) {}

// Runs fade-in, hold and fade-out as states. A finished fade-in goes idle unless a fade-out was
// requested meanwhile; a finished fade-out goes idle too. While idle no time accumulates, until
// FadeOut, FadeIn or SetState wakes it.
bool VLayerAlphaAnimation::Step(AbstractSprite* sprite, int ms) {
  if (idle_) return false;
  elapsed_ += ms;
  switch (state_) {
    case StateFadeIn: {
      // Capping the time makes a long step land exactly on the maximum: 250 ms into a 200 ms fade
      // counts as 200.
      elapsed_ = std::min<int64_t>(elapsed_, fadeInTime_);
      const double alpha = minAlpha_ + (maxAlpha_ - minAlpha_) * fraction(elapsed_, fadeInTime_);
      currentAlpha_ = alpha;
      // Without applyToSelf_ the sprite stays opaque and the computed alpha is kept only in
      // currentAlpha_.
      if (sprite) sprite->SetAlpha(static_cast<float>(applyToSelf_ ? alpha : 1.0));
      if (elapsed_ >= fadeInTime_) {
        if (fadeOutRequested_) {
          elapsed_ = 0;
          state_ = StateHold;
        } else {
          idle_ = true;
        }
      }
      break;
    }
    case StateHold:
      if (elapsed_ >= holdTime_) {
        // Time beyond the hold is dropped, so the fade-out starts from zero on the next step.
        elapsed_ = 0;
        state_ = StateFadeOut;
      }
      break;
    case StateFadeOut: {
      elapsed_ = std::min<int64_t>(elapsed_, fadeOutTime_);
      const double left =
          fadeOutTime_ > 0 ? static_cast<double>(fadeOutTime_ - elapsed_) / fadeOutTime_ : 0.0;
      const double alpha = minAlpha_ + (maxAlpha_ - minAlpha_) * left;
      currentAlpha_ = applyToSelf_ ? alpha : 1.0;
      if (sprite) sprite->SetAlpha(static_cast<float>(currentAlpha_));
      if (elapsed_ >= fadeOutTime_) {
        // Set before the handler runs, so that a FadeIn called from it can clear the flag and have
        // that last.
        idle_ = true;
        // Last, and through a copy: the handler may replace itself or take the panel, and
        // this animation with it, away.
        if (FadedOutEvent handler = onFadedOut_) handler(nullptr);
      }
      break;
    }
    default:
      break;
  }
  return false;
}

// A fully shown layer starts its hold now; one still fading in only records the request, which
// Step honours when the fade-in ends. During hold or fade-out the call changes nothing.
void VLayerAlphaAnimation::FadeOut() {
  if (state_ != StateFadeIn) return;
  if (idle_) {
    elapsed_ = 0;
    state_ = StateHold;
    idle_ = false;
  } else {
    fadeOutRequested_ = true;
  }
}

void VLayerAlphaAnimation::FadeIn() {
  // An interrupted fade-out restarts the fade-in from the minimum alpha, not from the alpha
  // reached so far.
  if (state_ == StateFadeOut) {
    elapsed_ = 0;
    state_ = StateFadeIn;
    idle_ = false;
  } else if (state_ == StateHold) {
    elapsed_ = 0;
    state_ = StateFadeIn;
    // During the hold the layer is already fully shown, so it goes idle without fading in again.
    idle_ = true;
  }
  // This also withdraws a fade-out requested during the fade-in, so the layer stays shown.
  fadeOutRequested_ = false;
}

void VLayerAlphaAnimation::SetState(int state) {
  if (state == StateFadeOut) {
    state_ = StateFadeOut;
    // One millisecond is left, so the next step of at least 1 ms completes the fade-out and calls
    // the handler.
    elapsed_ = static_cast<int64_t>(fadeOutTime_) - 1;
    idle_ = false;
    return;
  }
  // FadeOut acts only in this state. An idle layer therefore goes straight to the hold, while a
  // running one first finishes its fade-in.
  state_ = StateFadeIn;
  FadeOut();
}
