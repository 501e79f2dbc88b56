#pragma once
// A clip sprite whose cell an "Indexing" animation drives; frame -1 shows nothing.

#include <cstdint>

#include "sprites/AnimationInterfaces.h"
#include "widgets/ControlSprite.h"

class VFrameSwitchSprite : public VSpriteWithBitmapClip, public ISpriteFrameIndex {
 public:
  VFrameSwitchSprite(VBitmapClip* clip, int32_t frameIndex) : VSpriteWithBitmapClip(clip, frameIndex) {}

  void SetFrameIndex(int index) override { SetFrame(index); }
  int GetFrameIndex() override { return VSpriteWithBitmapClip::GetFrameIndex(); }
};
