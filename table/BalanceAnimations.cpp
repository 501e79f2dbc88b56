#include "table/BalanceAnimations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "widgets/ControlSprite.h"

namespace {

constexpr int32_t kSwingSteps = 21;
constexpr int32_t kSwingHeight = 70;

// Nearest, halves to even.
int64_t nearest(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

}  // namespace

double VChangeMoneyAnimation::CountDuration(int64_t change, int64_t unit) {
  if (unit <= 0 || change == 0) return 0;
  const double ratio = std::fabs(static_cast<double>(change) / static_cast<double>(unit));
  return std::min(kMaxMoneyCountMs, 500.0 * std::pow(ratio, std::log10(5.0)));
}

VChangeMoneyAnimation::VChangeMoneyAnimation(VBmpNumberSprite* number, VBmpNumberSprite* second, int64_t change,
                                             int64_t unit)
    : Number(number), Second(second), Change(change), Duration(CountDuration(change, unit)) {}

bool VChangeMoneyAnimation::Step(AbstractSprite*, int ms) {
  Elapsed += ms;
  int64_t delta = Change - Shown;
  if (Elapsed < Duration) {
    // In 64 bits all the way: the counted figure is exact beyond 2^31.
    const double share = Elapsed / Duration;
    const int64_t c = nearest(static_cast<double>(Change) * (1.0 - std::sqrt(1.0 - share * share)));
    if (std::llabs(c) <= std::llabs(Change)) delta = c - Shown;
  }
  Shown += delta;
  if (Number) Number->SetValue(Shown);
  if (Second && delta != 0) Second->SetValue(Second->GetValue() + delta);
  return Shown == Change;
}

VSwitchEffectAnimation::VSwitchEffectAnimation(const TRect& target, int durationMs)
    : Target(target), Duration(durationMs) {}

bool VSwitchEffectAnimation::Step(AbstractSprite* sprite, int ms) {
  Elapsed += ms;
  const double p = Duration <= 0 ? 1.0 : std::clamp(static_cast<double>(Elapsed) / Duration, 0.0, 1.0);
  const double a = p * std::numbers::pi;
  const int32_t width = Target.Right - Target.Left;
  const int32_t height = Target.Bottom - Target.Top;
  const int32_t cx = Target.Left + width / 2;
  const int32_t cy = Target.Top + height / 2;
  const auto k = static_cast<int32_t>(nearest((1.0 - std::cos(a)) * kSwingSteps));
  const auto h = static_cast<int32_t>(nearest(std::sin(a) * kSwingHeight));
  const int32_t w = 1 + (width - 1) * k / (2 * kSwingSteps);
  const int32_t hh = 1 + (height - 1) * k / (2 * kSwingSteps);
  if (sprite) {
    sprite->SetX(cx - 2 * kSwingSteps + k - w / 2);
    sprite->SetWidth(w);
    sprite->SetY(cy - h - hh / 2);
    sprite->SetHeight(hh);
    if (p < 0.5) sprite->SendToBack();
    else sprite->BringToFront();
  }
  return p >= 1.0;
}
