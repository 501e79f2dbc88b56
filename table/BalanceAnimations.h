#pragma once
// The settlement screen's two animations: money counted up to a player's change, fast at
// first and slowing towards the end, and a banner swung in on an arc that grows it from a
// point.

#include <cstdint>

#include "graphics/Y_Types.h"
#include "sprites/Sprites.h"

class VBmpNumberSprite;

// The counting never takes longer than this, so the "Money" loop that follows it stays short
// too, whatever the change.
inline constexpr double kMaxMoneyCountMs = 4000;

class VChangeMoneyAnimation : public AbstractAnimation {
 public:
  // The numbers are borrowed (children of the sprite the animation runs on); the second may
  // be null. A unit of 0 or less counts nothing: the first step shows the change.
  VChangeMoneyAnimation(VBmpNumberSprite* number, VBmpNumberSprite* second, int64_t change, int64_t unit);

  // 500 * |change / unit| ^ log10(5) ms, at most kMaxMoneyCountMs; 0 without a unit.
  static double CountDuration(int64_t change, int64_t unit);
  double GetDuration() const { return Duration; }
  int64_t GetShown() const { return Shown; }
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  VBmpNumberSprite* Number;
  VBmpNumberSprite* Second;
  int64_t Change;
  double Duration;
  double Elapsed = 0;
  int64_t Shown = 0;
};

class VSwitchEffectAnimation : public AbstractAnimation {
 public:
  VSwitchEffectAnimation(const TRect& target, int durationMs);

  // Places the sprite on the arc at the elapsed share of the duration: behind its siblings
  // on the way up, in front of them from half way on; done at the end.
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  TRect Target;
  int Duration;
  int Elapsed = 0;
};
