#pragma once
// "Rotarying": each real value becomes the angle of a sprite that answers ISpriteRotation,
// in degrees unless AngleType=radian, added to the current angle when Increase=true.

#include "sprites/AnimationExt.h"

class VRotaryingSpriteAnimation : public VAnimationExt {
 public:
  explicit VRotaryingSpriteAnimation(std::string_view text);
  void Apply(AbstractSprite* sprite, const std::string& value) override;

 private:
  bool Radians = false;
  bool Increase = false;
};
