/*
 * Chooses the animation class from the text before the first bar, then gives that class the whole
 * text to parse for itself. A new kind needs a case here as well as its entry in the name table.
 */
#include "sprites/AnimationFactory.h"

#include "sprites/AnimationSelectHelper.h"
#include "sprites/IndexingSpriteAnimation.h"
#include "sprites/MovingSpriteAnimation.h"
#include "sprites/PropertyChangingSpriteAnimation.h"
#include "sprites/RotaryingSpriteAnimation.h"
#include "sprites/SwitchShowingSpriteAnimation.h"
#include "sprites/ZoomingSpriteAnimation.h"

std::unique_ptr<VAnimationExt> VAnimationFactory::CreateAnimation(std::string_view text) {
  // The search starts at the second character, so the kind is never empty. In
  // "Indexing|FrameTime=33;TotalLoops=1:0;1;2" the bar is at 8 and the first eight characters
  // select the class.
  const size_t bar = text.find('|', 1);
  if (bar == std::string_view::npos) return nullptr;
  switch (AnimationKindOf(text.substr(0, bar))) {
    case TAnimationKind::Moving: return std::make_unique<VMovingSpriteAnimation>(text);
    case TAnimationKind::Zooming: return std::make_unique<VZoomingSpriteAnimation>(text);
    case TAnimationKind::Indexing: return std::make_unique<VIndexingSpriteAnimation>(text);
    case TAnimationKind::Rotarying: return std::make_unique<VRotaryingSpriteAnimation>(text);
    case TAnimationKind::SwitchShowing: return std::make_unique<VSwitchShowingSpriteAnimation>(text);
    case TAnimationKind::PropertyChanging: return std::make_unique<VPropertyChangingSpriteAnimation>(text);
    case TAnimationKind::None: break;
  }
  return nullptr;
}
