#pragma once
// Builds the described animation a text names.

#include <memory>
#include <string_view>

#include "sprites/AnimationExt.h"

class VAnimationFactory {
 public:
  // The animation of the kind named before the first "|" (any case), built from the whole
  // text; null when there is no "|" after the first character or the kind is unknown.
  // A missing or non-numeric FrameTime or TotalLoops raises EConvertError.
  static std::unique_ptr<VAnimationExt> CreateAnimation(std::string_view text);
};
