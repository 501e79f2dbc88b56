#pragma once
// A glow that pulses over its base picture for a while: the glow's alpha climbs from 0 to
// 255 over one half period, falls back over the next, and so on; when the time is up the
// glow goes clear and the base is hidden. Banners and the tool bar's size highlight use it.

#include <cstdint>
#include <memory>

#include "sprites/Sprites.h"

class TAlphaFlareAnimation : public AbstractAnimation {
 public:
  // base and glow are borrowed and may be one sprite; the glow's alpha is set only when it
  // has a byte alpha (ISpriteAlpha). A half period below 1 ms counts as 1 ms.
  TAlphaFlareAnimation(AbstractSprite* base, AbstractSprite* glow, int64_t halfPeriodMs);

  // Shows the base and pulses for ms, rising from alpha 0; ms <= 0 changes nothing.
  void Start(int64_t ms);
  // Persistent: it never ends by itself, it only stops pulsing.
  bool Step(AbstractSprite* sprite, int ms) override;

  // Not pulsing (before Start and once the time is up).
  bool IsFlareStopped() const { return FlareStopped; }
  bool IsRising() const { return Rising; }
  int64_t GetTimeLeft() const { return TimeLeft; }
  int64_t GetHalfPeriod() const { return HalfPeriod; }
  // The alpha last given to the glow.
  uint8_t GetGlowAlpha() const { return GlowAlpha; }

 private:
  void setGlowAlpha(uint8_t alpha);

  AbstractSprite* Base;
  AbstractSprite* Glow;
  // Either sprite may be freed before the animation's owner.
  std::weak_ptr<const void> BaseLife, GlowLife;
  int64_t TimeLeft = 0;
  int64_t HalfPeriod;
  bool Rising = true;
  int64_t PhaseElapsed = 0;
  bool FlareStopped = true;
  uint8_t GlowAlpha = 0;
};
