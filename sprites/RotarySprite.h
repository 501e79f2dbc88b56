#pragma once
// A picture turned and zoomed into a square surface of its own that holds it at any angle,
// rebuilt only after the source, the angle or a zoom changed: the table's turned and
// zoomed cards.

#include <cstdint>
#include <memory>

#include "graphics/GraphicInter.h"
#include "sprites/Sprites.h"

class VRotarySprite : public AbstractSprite {
 public:
  // The source is borrowed; Smooth is the filter (0 nearest, 1 bilinear, above bicubic).
  VRotarySprite(AbstractSurface* source, uint8_t smooth);
  // Renders other when it is dirty, then takes over its source, picture, filter, angle and
  // zooms.
  static std::unique_ptr<VRotarySprite> CreateCopy(VRotarySprite& other);

  double GetZoomX() const { return ZoomX; }
  double GetZoomY() const { return ZoomY; }
  void SetZoomX(double zoom);
  void SetZoomY(double zoom);
  double GetAngle() const { return Angle; }
  // Radians.
  void SetAngle(double angle);
  AbstractSurface* GetSource() const { return Source; }
  void SetSource(AbstractSurface* source);
  bool IsDirty() const { return Dirty; }
  int32_t GetOffsetX() const { return OffsetX; }
  int32_t GetOffsetY() const { return OffsetY; }

  // The rendered square, rebuilt when dirty.
  AbstractSurface& GetRotatedSurface();
  // The picture with the source's top-left at (x, y); a tint other than white is blended in.
  virtual void DrawTo(AbstractSurface& surface, int32_t x, int32_t y, TARGBColor32 tint, bool withAlpha);

  void Paint(AbstractSurface& surface) override;
  // Where the rendered pixel's alpha is above 127.
  bool HitTest(int x, int y) override;

 private:
  void render();

  AbstractSurface* Source = nullptr;
  double Angle = 0.0;
  uint8_t Smooth = 0;
  double ZoomX = 1.0;
  double ZoomY = 1.0;
  bool Dirty = true;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  std::unique_ptr<AbstractSurface> Rendered;
};
