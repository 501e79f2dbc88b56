/*
 * Recolours pixels through 256-entry lookup tables, one per colour channel. A brightness factor
 * fills two sets of tables, one for darkening and one for brightening, and Apply picks between
 * them. The sprite paints by running its map over the pixels below it, and a changed map gives the
 * sprite a new paint id.
 */
#include "table/ColorAdjust.h"

#include <algorithm>
#include <cmath>

#include "graphics/Y_Graphic.h"

TMapRGB::TMapRGB() {
  for (int v = 0; v < 256; ++v) Red[v] = Green[v] = Blue[v] = static_cast<uint8_t>(v);
}

void TMapRGB::Apply(const TPixelsBuf& buf) {
  MapChannelsRect(buf, 0, 0, buf.Width, buf.Height, Red.data(), Green.data(), Blue.data());
}

void TMapRGB::Rebuild() {
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<uint8_t>(v);
    Red[v] = MapRed(b);
    Green[v] = MapGreen(b);
    Blue[v] = MapBlue(b);
  }
  Changed();
}

// Rounds in the current floating-point mode, by default half to even: 255 * 0.5 = 127.5 gives 128.
// The cap at 255 comes before the cast, because converting a larger double to uint8_t is
// undefined.
uint8_t ScaleChannel(uint8_t v, double factor) {
  const double scaled = std::nearbyint(v * factor);
  if (!(scaled > 0)) return 0;  // also NaN and negative factors
  return static_cast<uint8_t>(std::min(255.0, scaled));
}

TBrightRGB::TBrightRGB(double factor) { SetFactor(factor); }

void TBrightRGB::SetFactor(double factor) {
  if (BlueFactor == factor && GreenFactor == factor && RedFactor == factor) return;
  // The factors are stored first because both ModulateColour and the Map operations called by
  // Rebuild read them.
  BlueFactor = GreenFactor = RedFactor = factor;
  const TARGBColor32 colour = ModulateColour();
  const uint32_t r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
  for (uint32_t v = 0; v < 256; ++v) {
    // Factor 0.5 gives the channel colour 128, so 200 becomes 200 * 128 >> 8 = 100.
    DarkRed[v] = static_cast<uint8_t>(v * r >> 8);
    DarkGreen[v] = static_cast<uint8_t>(v * g >> 8);
    DarkBlue[v] = static_cast<uint8_t>(v * b >> 8);
  }
  // Comes last: it fires the change event, and by then both sets of tables must be finished.
  Rebuild();
}

TARGBColor32 TBrightRGB::ModulateColour() const {
  const auto channel = [](double f) { return static_cast<uint32_t>(ScaleChannel(255, f)); };
  return 0xFF000000u | channel(RedFactor) << 16 | channel(GreenFactor) << 8 | channel(BlueFactor);
}

void TBrightRGB::Apply(const TPixelsBuf& buf) {
  if (RedFactor == 1 && GreenFactor == 1 && BlueFactor == 1) return;
  if (RedFactor <= 1 && GreenFactor <= 1 && BlueFactor <= 1) {
    MapChannelsRect(buf, 0, 0, buf.Width, buf.Height, DarkRed.data(), DarkGreen.data(), DarkBlue.data());
    return;
  }
  TMapRGB::Apply(buf);
}

VColorAdjustSprite::VColorAdjustSprite(TColorAdjust* map) : Map(map) {
  if (Map) Map->SetOnChange([this](TColorAdjust*) { NewPaintId(); });
}

VColorAdjustSprite::VColorAdjustSprite(std::unique_ptr<TColorAdjust> map) : VColorAdjustSprite(map.get()) {
  Owned = std::move(map);
}

VColorAdjustSprite::~VColorAdjustSprite() {
  // A borrowed map outlives the sprite, so the handler holding this sprite's pointer has to be
  // removed.
  if (Map && !Owned) Map->SetOnChange(nullptr);
}

void VColorAdjustSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  if (!Map) return;
  TPixelsBuf buf;
  // The recording canvas reports the rectangle here, as it does for every pixel request.
  surface.GetCanvas().GetSubPixelsBuf(GetAbsoluteRect(), buf);
  if (buf.Bits == nullptr || buf.Width <= 0 || buf.Height <= 0) return;
  Map->Apply(buf);
}

std::unique_ptr<VColorAdjustSprite> MakeBrightnessOverlay(double factor, int32_t width, int32_t height) {
  auto overlay = std::make_unique<VColorAdjustSprite>(std::make_unique<TBrightRGB>(factor));
  overlay->SetWidth(width);
  overlay->SetHeight(height);
  return overlay;
}
