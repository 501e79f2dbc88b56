#pragma once
// A picture warped into a trapezoid with horizontal top and bottom edges: the map sprite
// with a mapping from each target pixel back into the bordered source. Rows are spread
// evenly between the top and the bottom edge, columns evenly between the row's left and
// right edge; what falls outside reads the transparent border.

#include <cstdint>
#include <memory>

#include "sprites/MapSprite.h"

// Six values in 1/256 pixel, in this order.
struct TProjectionQuad {
  int32_t TopLeftX = 0;
  int32_t TopRightX = 0;
  int32_t BottomLeftX = 0;
  int32_t BottomRightX = 0;
  int32_t TopY = 0;
  int32_t BottomY = 0;

  bool operator==(const TProjectionQuad&) const = default;
  // (0, width, 0, width, 0, height) in 1/256 pixel: the picture unchanged.
  static TProjectionQuad OfSize(int32_t width, int32_t height);
};

class ISpriteProjection {
 public:
  virtual void SetQuad(const TProjectionQuad& quad) = 0;
  virtual void GetQuad(TProjectionQuad& quad) = 0;

 protected:
  ~ISpriteProjection() = default;
};

class VProjecSprite : public VMapSprite, public ISpriteProjection {
 public:
  // The picture is copied inside the map sprite's transparent border.
  VProjecSprite(AbstractSurface& picture, const TProjectionQuad& quad, uint8_t sampleMode);
  static std::unique_ptr<VProjecSprite> CreateCopy(const VProjecSprite& other);

  void SetQuad(const TProjectionQuad& quad) override;
  void GetQuad(TProjectionQuad& quad) override { quad = Quad; }

  // The coefficients follow the quad before the picture is mapped again.
  void Rebuild() override;
  // The quad's bounding box in whole pixels plus the border on each side; a quad without
  // height or width leaves nothing inside the border.
  void GetTargetLayout(int32_t& width, int32_t& height, TRect& rect) override;
  void MapPoint(int32_t x, int32_t y, int64_t& sourceX, int64_t& sourceY) override;
  // The picture plus one border pixel round it, placed so that the quad lands where its
  // coordinates say relative to the sprite.
  void GetDrawOffset(int32_t& dx, int32_t& dy, TRect& rect) override;

 private:
  VProjecSprite(const VProjecSprite& other);
  void computeCoefficients();

  TProjectionQuad Quad;
  // Derived from the quad by computeCoefficients.
  int32_t MinX = 0;
  int32_t MaxX = 0;
  int64_t Height256 = 0;  // bottom y - top y
};
