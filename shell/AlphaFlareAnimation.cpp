/*
 * Turns elapsed milliseconds into a triangle wave of alpha on the glow sprite. Start sets the
 * remaining time and the phase, and each Step advances both until the time is used up.
 */
#include "shell/AlphaFlareAnimation.h"

#include <algorithm>

#include "sprites/AnimationInterfaces.h"

// The floor of 1 ms keeps the ramp's division in Step from dividing by zero.
TAlphaFlareAnimation::TAlphaFlareAnimation(AbstractSprite* base, AbstractSprite* glow, int64_t halfPeriodMs)
    : Base(base), Glow(glow), HalfPeriod(std::max<int64_t>(halfPeriodMs, 1)) {
  if (Base) BaseLife = Base->GetLifeToken();
  if (Glow) GlowLife = Glow->GetLifeToken();
}

void TAlphaFlareAnimation::setGlowAlpha(uint8_t alpha) {
  GlowAlpha = alpha;
  if (Glow == nullptr || GlowLife.expired()) return;
  if (auto* a = dynamic_cast<ISpriteAlpha*>(Glow)) a->SetAlpha(alpha);
}

void TAlphaFlareAnimation::Start(int64_t ms) {
  if (ms <= 0) return;
  if (Base && !BaseLife.expired()) Base->SetVisible(true);
  TimeLeft = ms;
  PhaseElapsed = 0;
  Rising = true;
  FlareStopped = false;
  setGlowAlpha(0);
}

bool TAlphaFlareAnimation::Step(AbstractSprite*, int ms) {
  if (FlareStopped) return false;
  // A tick never runs time backwards.
  const int64_t e = std::max(ms, 0);
  PhaseElapsed = std::min(PhaseElapsed + e, HalfPeriod);
  // With a half period of 200 ms, 50 ms gives 50 * 255 / 200 = 63: alpha 63 when rising, 192 when
  // falling.
  const auto ramp = static_cast<uint8_t>(PhaseElapsed * 255 / HalfPeriod);
  setGlowAlpha(Rising ? ramp : static_cast<uint8_t>(255 - ramp));
  // Time beyond the half period is dropped, so one long tick turns the direction only once.
  if (PhaseElapsed >= HalfPeriod) {
    PhaseElapsed = 0;
    Rising = !Rising;
  }
  TimeLeft -= e;
  if (TimeLeft <= 0) {
    setGlowAlpha(0);
    if (Base && !BaseLife.expired()) Base->SetVisible(false);
    FlareStopped = true;
  }
  return false;
}
