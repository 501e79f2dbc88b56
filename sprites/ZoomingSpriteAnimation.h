#pragma once
// "Zooming": each value is a zoom factor (0 when it is not a real number) for sprites that
// answer ISpriteZoom. With Keep=Center the sprite is moved so that its centre stays put.

#include "sprites/AnimationExt.h"

class VZoomingSpriteAnimation : public VAnimationExt {
 public:
  explicit VZoomingSpriteAnimation(std::string_view text);
  void Apply(AbstractSprite* sprite, const std::string& value) override;

 private:
  bool KeepCenter = false;
};
