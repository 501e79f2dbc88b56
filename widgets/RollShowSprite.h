#pragma once
// Rolls a text too long for its label through a window of a few characters: it enters
// from the right, moves one character per step, leaves to the left, and two empty moves
// separate the passes. A text that fits is shown whole and never moves.

#include <cstdint>
#include <string>

#include "sprites/Sprites.h"

class VRollShowSprite : public AbstractAnimation {
 public:
  // The text is GBK; it rolls by characters, never by bytes.
  VRollShowSprite(int32_t window, const std::string& text, int32_t stepMs);

  // Never done. Acts on the label it runs on; on any other sprite it does nothing.
  bool Step(AbstractSprite* sprite, int ms) override;

  int32_t GetWindow() const { return Window; }
  int32_t GetStepMs() const { return StepMs; }
  int32_t GetIndex() const { return Index; }

 private:
  std::u16string Text;
  int32_t Window;
  int32_t StepMs;
  int32_t Index = 0;
  int64_t Acc = 0;
};
