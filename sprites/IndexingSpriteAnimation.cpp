#include "sprites/IndexingSpriteAnimation.h"

#include "sprites/AnimationInterfaces.h"

void VIndexingSpriteAnimation::Apply(AbstractSprite* sprite, const std::string& value) {
  int32_t index = 0;
  if (!TryTextToInt32(value, index)) return;
  if (ISpriteFrameIndex* target = SpriteCapability<ISpriteFrameIndex>(sprite)) target->SetFrameIndex(index);
}
