#pragma once
// The classic grey scroll bar of the forms: the scroll bar sprite on clips drawn here in
// the system colours, so a form's text box needs no resource list.

#include <cstdint>
#include <memory>

#include "sprites/BitmapClip.h"
#include "widgets/ScrollBarSprite.h"

inline constexpr int32_t kFormScrollBarSize = 16;

// The four parts' clips (each the four button states, normal first) of one orientation;
// they must outlive the bars made on them.
class TFormScrollBarClips {
 public:
  explicit TFormScrollBarClips(uint8_t orientation);
  TFormScrollBarClips(const TFormScrollBarClips&) = delete;
  TFormScrollBarClips& operator=(const TFormScrollBarClips&) = delete;

  // A bar of the clips' orientation over [0, 0]; its track stretches along the bar.
  std::unique_ptr<VScrollBarSprite> CreateBar();

 private:
  uint8_t Orientation;
  VBitmapClip Track, Up, Down, Thumb;
};
