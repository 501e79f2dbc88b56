#pragma once
// A resizable box cut from a 3 x 3 clip: the corners keep their natural size, the edges
// stretch along their length and the centre both ways, so one small picture frames a
// panel, a bubble or a tool bar of any size.

#include <array>
#include <cstdint>

#include "sprites/BitmapClip.h"
#include "sprites/ZoomSprite.h"
#include "widgets/ControlSprite.h"

class VGrid9BackBoxBitmapSprite : public VBaseSpriteWithBitmapClip {
 public:
  // The clip is borrowed; it holds the nine cells row by row. The sample mode is the
  // cells' zoom filter (0 nearest, 1 bilinear, 2 bicubic).
  VGrid9BackBoxBitmapSprite(VBitmapClip* clip, uint8_t sampleMode);
  ~VGrid9BackBoxBitmapSprite() override;

  uint8_t GetSampleMode() const { return SampleMode; }
  // Row-major: 0 1 2 on top, 3 4 5 in the middle, 6 7 8 at the bottom.
  VZoomSprite* GetCell(int i) const { return Cells.at(static_cast<size_t>(i)); }

  // Every cell takes the new clip's cell picture and the box is laid out again.
  void SetClip(VBitmapClip* clip) override;
  void DoResize() override;

 private:
  void layoutCells();

  uint8_t SampleMode;
  std::array<VZoomSprite*, 9> Cells{};  // children of the box
};
