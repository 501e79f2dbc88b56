#pragma once
// "Indexing": each integer value becomes the frame index of a sprite that answers
// ISpriteFrameIndex; a value that is no integer is skipped.

#include "sprites/AnimationExt.h"

class VIndexingSpriteAnimation : public VAnimationExt {
 public:
  explicit VIndexingSpriteAnimation(std::string_view text) : VAnimationExt(text) {}
  void Apply(AbstractSprite* sprite, const std::string& value) override;
};
