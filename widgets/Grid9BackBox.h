#pragma once
// A resizable box cut from a 3 x 3 clip: the corners keep their natural size, the edges
// stretch along their length and the centre both ways, so one small picture frames a
// panel, a bubble or a tool bar of any size.

#include <array>
#include <cstdint>
#include <memory>

#include "sprites/BitmapClip.h"
#include "widgets/ControlSprite.h"

// One cell of the box: its clip cell at natural size, or, when it zooms, stretched into
// the sprite with the sample mode (0 nearest, 1 bilinear, 2 bicubic). A filtered zoom is
// kept in a surface of its own until the size, clip or mode changes.
class VGrid9CellSprite : public VBaseSpriteWithBitmapClip {
 public:
  VGrid9CellSprite(VBitmapClip* clip, int32_t cell, uint8_t sampleMode, bool autoZoom);
  ~VGrid9CellSprite() override;

  int GetFrameIndex() override { return Cell; }
  bool GetAutoZoom() const { return AutoZoom; }
  uint8_t GetSampleMode() const { return SampleMode; }
  void SetSampleMode(uint8_t mode);

  void Paint(AbstractSurface& surface) override;
  void Changed() override;

 private:
  int32_t Cell;
  uint8_t SampleMode;
  bool AutoZoom;
  bool ZoomDirty = true;
  std::unique_ptr<AbstractSurface> Zoomed;
};

class VGrid9BackBoxBitmapSprite : public VBaseSpriteWithBitmapClip {
 public:
  // The clip is borrowed; it holds the nine cells row by row.
  VGrid9BackBoxBitmapSprite(VBitmapClip* clip, uint8_t sampleMode);
  ~VGrid9BackBoxBitmapSprite() override;

  uint8_t GetSampleMode() const { return SampleMode; }
  // Row-major: 0 1 2 on top, 3 4 5 in the middle, 6 7 8 at the bottom.
  VGrid9CellSprite* GetCell(int i) const { return Cells.at(static_cast<size_t>(i)); }

  void SetClip(VBitmapClip* clip) override;
  void DoResize() override;

 private:
  void layoutCells();

  uint8_t SampleMode;
  std::array<VGrid9CellSprite*, 9> Cells{};  // children of the box
};
