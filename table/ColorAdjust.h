#pragma once
// Colour maps that recolour a pixel buffer channel by channel, and the invisible sprite that
// recolours whatever lies already drawn under its rectangle: the table's dimming overlays.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/Y_Types.h"
#include "sprites/Sprites.h"

class TColorAdjust {
 public:
  using ChangeEvent = std::function<void(TColorAdjust* map)>;

  TColorAdjust() = default;
  virtual ~TColorAdjust() = default;
  TColorAdjust(const TColorAdjust&) = delete;
  TColorAdjust& operator=(const TColorAdjust&) = delete;

  // Recolours every pixel of the buffer; the base changes nothing.
  virtual void Apply(const TPixelsBuf& /*buf*/) {}
  void SetOnChange(ChangeEvent e) { OnChange = std::move(e); }

 protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }

 private:
  ChangeEvent OnChange;
};

// One 256-entry table per channel, identity until rebuilt from the Map operations.
class TMapRGB : public TColorAdjust {
 public:
  TMapRGB();

  // Every pixel's red, green and blue through the tables; alpha unchanged.
  void Apply(const TPixelsBuf& buf) override;
  virtual uint8_t MapRed(uint8_t v) { return v; }
  virtual uint8_t MapGreen(uint8_t v) { return v; }
  virtual uint8_t MapBlue(uint8_t v) { return v; }
  // The tables from the Map operations, then the change event.
  void Rebuild();

  const std::array<uint8_t, 256>& RedTable() const { return Red; }
  const std::array<uint8_t, 256>& GreenTable() const { return Green; }
  const std::array<uint8_t, 256>& BlueTable() const { return Blue; }

 private:
  std::array<uint8_t, 256> Red{}, Green{}, Blue{};
};

// min(255, v * factor rounded half to even).
uint8_t ScaleChannel(uint8_t v, double factor);

// Brightness: below 1 darkens as a multiply by the colour of the factor (v * c >> 8 per
// channel, as ModulateColor does, alpha kept), above 1 brightens through the tables.
class TBrightRGB : public TMapRGB {
 public:
  explicit TBrightRGB(double factor);

  // A factor different from any of the three sets all three and rebuilds; the same factor
  // changes nothing (no rebuild, no change event).
  void SetFactor(double factor);
  double GetFactor() const { return RedFactor; }
  // The colour the darkening path multiplies by (alpha 255).
  TARGBColor32 ModulateColour() const;

  void Apply(const TPixelsBuf& buf) override;
  uint8_t MapRed(uint8_t v) override { return ScaleChannel(v, RedFactor); }
  uint8_t MapGreen(uint8_t v) override { return ScaleChannel(v, GreenFactor); }
  uint8_t MapBlue(uint8_t v) override { return ScaleChannel(v, BlueFactor); }

 private:
  double BlueFactor = 0, GreenFactor = 0, RedFactor = 0;
  // The darkening multiply as tables: the modulation's colour channels without touching
  // alpha (the modulation itself would take an opaque 255 down to 254).
  std::array<uint8_t, 256> DarkRed{}, DarkGreen{}, DarkBlue{};
};

// Draws nothing itself: its paint recolours the pixels already drawn under its absolute
// rectangle (only the part of it the surface being painted holds, so a partial repaint
// recolours exactly what it repainted), and its children are drawn on top unchanged.
class VColorAdjustSprite : public AbstractSprite {
 public:
  // Borrows the map, which must outlive the sprite.
  explicit VColorAdjustSprite(TColorAdjust* map);
  // Owns it.
  explicit VColorAdjustSprite(std::unique_ptr<TColorAdjust> map);
  ~VColorAdjustSprite() override;

  TColorAdjust* GetMap() const { return Map; }
  void Paint(AbstractSurface& surface) override;

 private:
  TColorAdjust* Map;
  std::unique_ptr<TColorAdjust> Owned;
};

// A full-size overlay with its own brightness map.
std::unique_ptr<VColorAdjustSprite> MakeBrightnessOverlay(double factor, int32_t width, int32_t height);
