#include "sprites/AnimationExt.h"

#include <limits>

#include "sprites/AnimationInterfaces.h"

VAnimationExt::VAnimationExt(std::string_view text)
    : Description(std::make_unique<VAnimationDescription>(text)),
      TotalLoops(Description->GetTotalLoops()),
      ValueCount(Description->GetValueCount()),
      FrameTime(Description->GetFrameTime()) {
  SetName(Description->GetObjectName());
}

VAnimationExt::~VAnimationExt() {
  if (Ended) return;
  Ended = true;
  FireOnFinish();
}

void VAnimationExt::Report(AbstractSprite* sprite) {
  if (IAnimationListener* listener = SpriteCapability<IAnimationListener>(sprite))
    listener->AnimationStep(this, ElapsedTotal);
}

bool VAnimationExt::Step(AbstractSprite* sprite, int ms) {
  Acc += ms;
  if (Acc < FrameTime) return false;
  // The time beyond the frame is dropped: values follow each other in whole frames.
  const int64_t passed = Acc;
  Acc = 0;
  if (LoopIndex >= TotalLoops) {
    Ended = true;
    return true;
  }
  Apply(sprite, Description->GetValue(ValueIndex));
  const int64_t total = int64_t{ElapsedTotal} + passed;
  ElapsedTotal = total > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                              : static_cast<int32_t>(total);
  Ended = LoopIndex >= TotalLoops || (LoopIndex + 1 == TotalLoops && ValueIndex + 1 >= ValueCount);
  Report(sprite);
  if (Ended) {
    // At once, so the chained animation and OnFinish follow this very value; the engine
    // finishes it a second time when it takes the animation off.
    Finish();
    return true;
  }
  // At or past the count (an empty value list too) the next loop starts.
  if (++ValueIndex >= ValueCount) {
    ValueIndex = 0;
    ++LoopIndex;
  }
  return false;
}

bool VAnimationExt::Process(AbstractSprite* sprite, int ms) {
  // The sprite that runs the animation is the one the chained animation goes to.
  SetSprite(sprite);
  if (!IsStopped()) return Step(sprite, ms);
  if (!Ended) {
    Ended = true;
    Report(sprite);
  }
  return true;
}
