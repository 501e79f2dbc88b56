#pragma once
// Capabilities that animations look for on a sprite. A sprite answers those it supports by
// deriving from them; an animation asks with SpriteCapability and leaves a sprite that does
// not answer unchanged.

#include <cstdint>

#include "sprites/Sprites.h"

class ISpriteAlpha {
 public:
  virtual ~ISpriteAlpha() = default;
  virtual void SetAlpha(uint8_t alpha) = 0;
};

class ISpriteZoom {
 public:
  virtual ~ISpriteZoom() = default;
  virtual void SetZoom(double zoom) = 0;
  virtual double GetZoom() = 0;
};

class ISpriteFrameIndex {
 public:
  virtual ~ISpriteFrameIndex() = default;
  virtual void SetFrameIndex(int index) = 0;
  virtual int GetFrameIndex() = 0;
};

// Angles in radians.
class ISpriteRotation {
 public:
  virtual ~ISpriteRotation() = default;
  virtual void SetAngle(double angle) = 0;
  virtual double GetAngle() = 0;
};

// Told after every value a described animation applies to the sprite; it may change the
// running total of the time played.
class IAnimationListener {
 public:
  virtual ~IAnimationListener() = default;
  virtual void AnimationStep(AbstractAnimation* animation, int32_t& elapsedTotal) = 0;
};

// Null for a null sprite or one without the capability.
template <typename Capability>
Capability* SpriteCapability(AbstractSprite* sprite) {
  return dynamic_cast<Capability*>(sprite);
}
