#pragma once
// The stock animations controllers put on sprites, directly or as steps of action chains:
// moves, blinking, shaking, fades, waits and the hover fade of panels. Each is stepped by
// the sprite engine with the sprite that owns it and the milliseconds since the last frame.
// Values computed as reals and applied as integers round half to even.

#include <cstdint>
#include <memory>

#include "sprites/Sprites.h"

// Linear progress over a duration; also used directly by the game table.
class VTimeCalculate {
 public:
  explicit VTimeCalculate(int duration) : duration_(duration) {}
  void Advance(int ms) { elapsed_ += ms; }
  // Elapsed / Duration while the duration is not over; exactly 1.0 from then on and for a
  // zero duration.
  double Progress() const;
  int GetDuration() const { return duration_; }
  int64_t GetElapsed() const { return elapsed_; }

 private:
  int duration_;
  int64_t elapsed_ = 0;  // 64-bit: a caller may keep advancing a finished timer
};

class VRectCalculate {
 public:
  VRectCalculate(const TRect& fromRect, const TRect& toRect, int duration)
      : from_(fromRect), to_(toRect), time_(duration) {}
  void Advance(int ms) { time_.Advance(ms); }
  // The edges moved by the progress; exactly ToRect once it is done.
  TRect GetRect() const;
  bool IsDone() const { return time_.Progress() >= 1.0; }
  double Progress() const { return time_.Progress(); }
  const TRect& GetFromRect() const { return from_; }
  const TRect& GetToRect() const { return to_; }

 private:
  TRect from_, to_;
  VTimeCalculate time_;
};

// Position and size from FromRect to ToRect; the last step lands exactly on ToRect.
class VSimpleMoveAnimation : public AbstractAnimation {
 public:
  VSimpleMoveAnimation(const TRect& fromRect, const TRect& toRect, int duration)
      : rect_(fromRect, toRect, duration) {}
  // ToRect is rect moved by (dx, dy).
  static std::unique_ptr<VSimpleMoveAnimation> CreateOffset(const TRect& rect, int dx, int dy,
                                                            int duration);
  bool Step(AbstractSprite* sprite, int ms) override;
  void MoveToStart(AbstractSprite* sprite) const { PlaceSprite(sprite, rect_.GetFromRect()); }
  void MoveToEnd(AbstractSprite* sprite) const { PlaceSprite(sprite, rect_.GetToRect()); }
  const VRectCalculate& GetRectCalculate() const { return rect_; }
  // Position and size at once; nothing for a null sprite.
  static void PlaceSprite(AbstractSprite* sprite, const TRect& r);

 private:
  VRectCalculate rect_;
};

// Toggles the visibility each time more than Interval ms have gathered; never ends.
class VFlareAnimation : public AbstractAnimation {
 public:
  explicit VFlareAnimation(int interval) : interval_(interval) {}
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  int interval_;
  int64_t acc_ = 0;
};

// Shakes the sprite centre -> (X1, Y1) -> centre -> (X2, Y2) -> centre once per Period,
// until Duration is over; the sprite stays where the last move put it.
class VShakeAnimation : public AbstractAnimation {
 public:
  VShakeAnimation(int period, int x1, int y1, int x2, int y2, int duration)
      : period_(period), x1_(x1), y1_(y1), x2_(x2), y2_(y2), duration_(duration) {}
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  int period_, x1_, y1_, x2_, y2_, duration_;
  int64_t elapsed_ = 0;
};

// Fades the alpha byte of sprites that answer ISpriteAlpha; with children, the whole
// subtree, visiting the children of sprites that do not answer.
class VAlphaAnimation : public AbstractAnimation {
 public:
  VAlphaAnimation(int fromAlpha, int toAlpha, int duration, bool withChildren)
      : from_(fromAlpha), to_(toAlpha), time_(duration), withChildren_(withChildren) {}
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  int from_, to_;
  VTimeCalculate time_;
  bool withChildren_;
};

// Fades the sprite's own opacity between two factors in 0..1.
class VAlphaExAnimation : public AbstractAnimation {
 public:
  VAlphaExAnimation(int duration, double fromAlpha, double toAlpha)
      : time_(duration), from_(fromAlpha), to_(toAlpha) {}
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  VTimeCalculate time_;
  double from_, to_;
};

// Changes nothing: the wait and the carrier of an OnFinish in action chains.
class VSleepAnimation : public AbstractAnimation {
 public:
  explicit VSleepAnimation(int duration) : duration_(duration) {}
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  int duration_;
  int64_t acc_ = 0;
};

// Blinks OnTime shown and OffTime hidden for Duration, then shows or hides for good.
class VFlareExAnimation : public AbstractAnimation {
 public:
  VFlareExAnimation(int duration, int onTime, int offTime, bool finalVisible)
      : duration_(duration), onTime_(onTime), offTime_(offTime), finalVisible_(finalVisible) {}
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  int duration_, onTime_, offTime_;
  bool finalVisible_;
  int64_t acc_ = 0;
};

// The hover fade of panels: shown at MaxAlpha, faded to MinAlpha a hold time after FadeOut,
// back on FadeIn. It never ends; it stays on its sprite until the sprite is freed.
class VLayerAlphaAnimation : public AbstractAnimation {
 public:
  enum : int { StateFadeIn = 0, StateHold = 1, StateFadeOut = 2 };
  using FadedOutEvent = AbstractSprite::NotifyEvent;

  VLayerAlphaAnimation(int fadeInTime, int holdTime, int fadeOutTime, double maxAlpha,
                       double minAlpha, bool applyToSelf);
  bool Step(AbstractSprite* sprite, int ms) override;

  void FadeOut();
  void FadeIn();
  // 2 starts faded out (the next step ends the fade-out); anything else shows the sprite
  // and asks for a fade-out.
  void SetState(int state);
  int GetState() const { return state_; }
  bool IsIdle() const { return idle_; }
  double GetCurrentAlpha() const { return currentAlpha_; }
  // Called with no sender when a fade-out ends.
  void SetOnFadedOut(FadedOutEvent e) { onFadedOut_ = std::move(e); }

 private:
  int fadeInTime_, holdTime_, fadeOutTime_;
  double maxAlpha_, minAlpha_;
  bool applyToSelf_;
  int state_ = StateFadeIn;
  int64_t elapsed_ = 0;
  bool idle_ = true;
  bool fadeOutRequested_ = false;
  double currentAlpha_;
  FadedOutEvent onFadedOut_;
};
