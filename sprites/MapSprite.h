#pragma once
// A picture remapped pixel by pixel: every target pixel takes the colour of the source
// position MapPoint gives (16.16 fixed point), read with the nearest, bilinear or bicubic
// sampler. The base mapping is the identity; the table's projected cards supply their own.
// The source is kept with a transparent border, so the filters fade out at its edges.

#include <cstdint>
#include <memory>

#include "graphics/GraphicInter.h"
#include "sprites/Sprites.h"

class VMapSprite : public AbstractSprite {
 public:
  // SampleMode: 0 nearest, 1 bilinear, any other value bicubic. The source is copied.
  VMapSprite(AbstractSurface& source, uint8_t sampleMode);
  // The pictures, sample mode, source size and dirty flag of other.
  static std::unique_ptr<VMapSprite> CreateCopy(const VMapSprite& other);
  ~VMapSprite() override;

  static constexpr int32_t BorderSize() { return 3; }

  // Rebuilds Result when dirty.
  virtual void Rebuild();
  // Fills the four strips of buffer outside rect with transparent black.
  virtual void ClearBorders(const TPixelsBuf& buffer, const TRect& rect);
  // The size of SourceCopy and where the source's top-left lies in it.
  virtual void GetSourceLayout(int32_t& width, int32_t& height, int32_t& originX, int32_t& originY);
  // The size of Result and the pixels to compute.
  virtual void GetTargetLayout(int32_t& width, int32_t& height, TRect& rect);
  // The 16.16 position in SourceCopy whose colour target pixel (x, y) takes.
  virtual void MapPoint(int32_t x, int32_t y, int64_t& sourceX, int64_t& sourceY);
  // Where the shown part of Result (rect) is drawn, relative to the sprite.
  virtual void GetDrawOffset(int32_t& dx, int32_t& dy, TRect& rect);

  void Invalidate();
  bool IsDirty() const { return Dirty; }
  AbstractSurface& GetMappedSurface();
  AbstractSurface& GetSourceCopy() { return *SourceCopy; }
  uint8_t GetSampleMode() const { return SampleMode; }
  int32_t GetSourceWidth() const { return SourceWidth; }
  int32_t GetSourceHeight() const { return SourceHeight; }
  void DrawAt(AbstractSurface& surface, int32_t x, int32_t y, uint8_t alpha);

  void Paint(AbstractSurface& surface) override;
  bool HitTest(int x, int y) override;

 protected:
  // For copies made by subclasses.
  VMapSprite(const VMapSprite& other, bool copyPictures);
  // Lays source into SourceCopy by GetSourceLayout and marks the sprite dirty. The base
  // constructor runs it with the base layout; a subclass with a layout of its own runs it
  // again from its constructor.
  void CopySource(AbstractSurface& source);

 private:

  bool Dirty = true;
  std::unique_ptr<AbstractSurface> SourceCopy;
  std::unique_ptr<AbstractSurface> Result;
  uint8_t SampleMode = 0;
  int32_t SourceWidth = 0;
  int32_t SourceHeight = 0;
};
