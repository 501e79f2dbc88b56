#pragma once
// "SwitchShowing": the value "1" shows the sprite, any other text hides it.

#include "sprites/AnimationExt.h"

class VSwitchShowingSpriteAnimation : public VAnimationExt {
 public:
  explicit VSwitchShowingSpriteAnimation(std::string_view text) : VAnimationExt(text) {}
  void Apply(AbstractSprite* sprite, const std::string& value) override {
    if (sprite) sprite->SetVisible(value == "1");
  }
};
