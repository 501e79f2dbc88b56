#pragma once
// The stepping base of described animations: every FrameTime ms it applies the next value
// of its description to the sprite, TotalLoops times over the value list, and tells the
// sprite after each value when it listens (IAnimationListener).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sprites/AnimationDescription.h"
#include "sprites/Sprites.h"

class VAnimationExt : public AbstractAnimation {
 public:
  // Parses text; a missing or non-numeric FrameTime or TotalLoops raises EConvertError.
  explicit VAnimationExt(std::string_view text);
  // An animation freed before it ended still fires its OnFinish; its Next is not handed to
  // the sprite, which may be going as well.
  ~VAnimationExt() override;

  bool Step(AbstractSprite* sprite, int ms) override;
  bool Process(AbstractSprite* sprite, int ms) override;
  // Offers the step report to the sprite.
  virtual void Report(AbstractSprite* sprite);
  // Applies one value; the base applies nothing.
  virtual void Apply(AbstractSprite* /*sprite*/, const std::string& /*value*/) {}

  const VAnimationDescription& GetDescription() const { return *Description; }
  int32_t GetTotalLoops() const { return TotalLoops; }
  int32_t GetValueCount() const { return ValueCount; }
  int32_t GetFrameTime() const { return FrameTime; }
  int32_t GetLoopIndex() const { return LoopIndex; }
  int32_t GetValueIndex() const { return ValueIndex; }
  int32_t GetElapsedTotal() const { return ElapsedTotal; }
  bool IsEnded() const { return Ended; }

 protected:
  std::unique_ptr<VAnimationDescription> Description;
  int32_t TotalLoops = 0;
  int32_t ValueCount = 0;
  int32_t FrameTime = 0;
  int32_t LoopIndex = 0;
  int32_t ValueIndex = 0;
  int64_t Acc = 0;
  int32_t ElapsedTotal = 0;
  bool Ended = false;
};
