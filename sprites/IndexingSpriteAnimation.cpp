/*
 * Parses the value text into a frame index; unparsable text, or a sprite without
 * ISpriteFrameIndex, changes nothing.
 */
#include "sprites/IndexingSpriteAnimation.h"

#include <optional>

#include "foundation/NumberText.h"
#include "sprites/AnimationInterfaces.h"

void VIndexingSpriteAnimation::Apply(AbstractSprite* sprite, const std::string& value) {
  const std::optional<int32_t> index = ParseInt32(value);
  if (!index) return;
  if (ISpriteFrameIndex* target = SpriteCapability<ISpriteFrameIndex>(sprite)) target->SetFrameIndex(*index);
}
