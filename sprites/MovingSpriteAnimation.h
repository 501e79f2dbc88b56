#pragma once
// "Moving": each value "dx,dy" places the sprite at AbsPoint plus the offset, in layout
// units passed through the screen scale. With Shaking the base is where the sprite stands
// when the first value comes, and the scaled offsets are added to it.

#include "sprites/AnimationExt.h"

class VMovingSpriteAnimation : public VAnimationExt {
 public:
  explicit VMovingSpriteAnimation(std::string_view text);
  void Apply(AbstractSprite* sprite, const std::string& value) override;

 private:
  bool Shaking = false;
  TPoint Base;
  bool BaseOnScreen = false;  // captured from the sprite: already in screen pixels
};
