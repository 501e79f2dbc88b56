#pragma once
// A zoomed copy of a picture, rebuilt only after the picture, a zoom or the filter changed.
// With AutoZoom the zooms follow the sprite's size. The flash effects and the nine-grid
// box draw through it.

#include <cstdint>
#include <memory>

#include "graphics/GraphicInter.h"
#include "sprites/Sprites.h"

class VZoomSprite : public AbstractSprite {
 public:
  // SampleMode: 0 nearest, 1 bilinear, 2 (or above) bicubic. The source is copied.
  VZoomSprite(AbstractSurface& source, uint8_t sampleMode);
  ~VZoomSprite() override;

  // Copies source; the zoomed picture is rebuilt on its next use.
  void SetSource(AbstractSurface& source);
  void SetZoom(double zoom);
  void SetZoomX(double zoom);
  void SetZoomY(double zoom);
  void SetSampleMode(uint8_t mode);
  void SetAutoZoom(bool autoZoom);
  // The byte alpha of this sprite's own drawing; the sprite's opacity stays SetAlpha(float).
  using AbstractSprite::SetAlpha;
  void SetAlpha(uint8_t alpha);
  double GetZoomX() const { return ZoomX; }
  double GetZoomY() const { return ZoomY; }
  uint8_t GetSampleMode() const { return SampleMode; }
  bool GetAutoZoom() const { return AutoZoom; }
  uint8_t GetZoomAlpha() const { return Alpha; }
  bool IsDirty() const { return Dirty; }
  // The sprite takes the zoomed picture's size.
  void FitToSurface();

  // The zoomed picture, or the copy itself at zoom 1.
  AbstractSurface& GetPicture();
  AbstractSurface& GetCopy() { return *Copy; }
  AbstractSurface& GetZoomed() { return *Zoomed; }

  void SizeChanged() override;
  void Paint(AbstractSurface& surface) override;
  bool HitTest(int x, int y) override;

 private:
  void rebuild();
  void changed();

  std::unique_ptr<AbstractSurface> Copy;
  std::unique_ptr<AbstractSurface> Zoomed;
  uint8_t SampleMode = 0;
  double ZoomX = 1.0;
  double ZoomY = 1.0;
  bool AutoZoom = false;
  bool Dirty = true;
  uint8_t Alpha = 255;
};
