/*
 * Places a sprite by adding each value's offset to a base point that the earlier offsets never
 * change, so offsets do not pile up from one value to the next.
 */
#include "sprites/MovingSpriteAnimation.h"

#include <vector>

#include "foundation/NumberText.h"
#include "graphics/ScreenScale.h"

namespace {

// "x,y"; a missing or non-numeric part counts as 0.
TPoint pointOf(const std::string& text) {
  const std::vector<std::string> parts = SplitDelimitedText(text, ',');
  TPoint p;
  if (!parts.empty()) p.X = ParseInt32(parts[0]).value_or(0);
  if (parts.size() > 1) p.Y = ParseInt32(parts[1]).value_or(0);
  return p;
}

int32_t saturatedSum(int32_t a, int32_t b) {
  const int64_t s = int64_t{a} + b;
  return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s);
}

}  // namespace

VMovingSpriteAnimation::VMovingSpriteAnimation(std::string_view text)
    : VAnimationExt(text),
      Shaking(ParseBool(Description->GetParam("Shaking")).value_or(false)),
      Base(pointOf(Description->GetParam("AbsPoint"))) {}

void VMovingSpriteAnimation::Apply(AbstractSprite* sprite, const std::string& value) {
  if (!sprite) return;
  // The first value of the first loop takes the sprite's own position as the base; later loops
  // keep it.
  if (Shaking && LoopIndex == 0 && ValueIndex == 0) {
    Base = {sprite->GetX(), sprite->GetY()};
    BaseOnScreen = true;
  }
  const TPoint d = pointOf(value);
  if (BaseOnScreen) {
    // This base is already in pixels, so only the offset is scaled: base 100 and offset 10 at
    // scale 2 give 120, not 220.
    sprite->SetPos(saturatedSum(Base.X, ScaleSize(d.X)), saturatedSum(Base.Y, ScaleSize(d.Y)));
  } else {
    sprite->SetPos(ScaleSize(saturatedSum(Base.X, d.X)), ScaleSize(saturatedSum(Base.Y, d.Y)));
  }
}
