/*
 * Paints known colours on small surfaces, applies a brightness map or an overlay sprite to them,
 * and reads single pixels back. Darkening is checked against one modulation colour, brightening
 * against the tables held for the colour channels. The overlay tests build a floor sprite and then
 * the overlay in an engine, paint the root and sample points inside and outside the overlay.
 * Change notices are counted too, because the overlay's paint id has to move when its map does.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/GraphicInter.h"
#include "graphics/Y_Graphic.h"
#include "graphics/Y_Types.h"
#include "sprites/Sprites.h"
#include "sprites/graphicFactoryInter.h"
#include "table/ColorAdjust.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// The cast drops whatever lies above the wanted byte: 0x80C86432 shifted by 16 is 0x80C8, and the
// low byte C8 gives red 200. Alpha is the top byte and blue the lowest.
uint8_t red(TARGBColor32 c) { return static_cast<uint8_t>(c >> 16); }
uint8_t green(TARGBColor32 c) { return static_cast<uint8_t>(c >> 8); }
uint8_t blue(TARGBColor32 c) { return static_cast<uint8_t>(c); }
uint8_t alpha(TARGBColor32 c) { return static_cast<uint8_t>(c >> 24); }

TEST(ColorMaps, HalfDarkensByOneModulationWithAlphaKept) {
  TBrightRGB map(0.5);
  // 127.5 goes to the even neighbour.
  EXPECT_EQ(map.ModulateColour(), 0xFF808080u);
  auto surface = TableSurface(4, 2, MakeARGBColor32(200, 100, 50, 128));
  map.Apply(SurfacePixels(*surface));
  // The far corner of the 4 x 2 surface, so a map that stopped short of the last row or column
  // would fail here.
  const TARGBColor32 p = PixelAt(*surface, 3, 1);
  // 200 * 128 / 255 is 100.4, so the tolerance of 1 leaves the rounding of the modulation open.
  EXPECT_NEAR(red(p), 100, 1);
  EXPECT_NEAR(green(p), 50, 1);
  EXPECT_NEAR(blue(p), 25, 1);
  EXPECT_EQ(alpha(p), 128);
}

TEST(ColorMaps, AboveOneBrightensThroughTablesClippedAt255) {
  TBrightRGB map(1.5);
  // 200 * 1.5 is 300, which would wrap in a byte if it were not clipped.
  EXPECT_EQ(map.RedTable()[200], 255);
  EXPECT_EQ(map.GreenTable()[100], 150);
  EXPECT_EQ(map.BlueTable()[1], 2);  // 1.5 to the even neighbour
  auto surface = TableSurface(2, 2, MakeARGBColor32(200, 100, 3, 77));
  map.Apply(SurfacePixels(*surface));
  // Blue 3 * 1.5 is 4.5 and goes to the even 4, where rounding half up would give 5.
  EXPECT_EQ(PixelAt(*surface, 1, 1), MakeARGBColor32(255, 150, 4, 77));
}

TEST(ColorMaps, FactorOneAndZero) {
  auto surface = TableSurface(2, 2, MakeARGBColor32(10, 20, 30, 255));
  TBrightRGB one(1.0);
  one.Apply(SurfacePixels(*surface));
  EXPECT_EQ(PixelAt(*surface, 0, 0), MakeARGBColor32(10, 20, 30, 255));
  TBrightRGB zero(0.0);
  zero.Apply(SurfacePixels(*surface));
  // The mask takes alpha out of the comparison, so only the colour channels have to be black.
  EXPECT_EQ(PixelAt(*surface, 0, 0) & 0x00FFFFFFu, 0u);
}

TEST(ColorMaps, SameFactorRebuildsNothingAndTellsNobody) {
  TBrightRGB map(0.5);
  int changes = 0;
  // The handler is set after construction, so the first build of the tables is not counted.
  map.SetOnChange([&](TColorAdjust*) { ++changes; });
  map.SetFactor(0.5);
  EXPECT_EQ(changes, 0);
  map.SetFactor(0.6);
  EXPECT_EQ(changes, 1);
  // The table follows the new factor even below one: 100 * 0.6 is 60.
  EXPECT_EQ(map.RedTable()[100], 60);
}

TEST(ColorMaps, OverlayRepaintsOnAChangedMapOnly) {
  auto map = std::make_unique<TBrightRGB>(0.5);
  // The overlay takes ownership in the next step, so this pointer is valid only as long as the
  // overlay lives.
  TBrightRGB* raw = map.get();
  VColorAdjustSprite overlay(std::move(map));
  const TPaintId before = overlay.GetPaintId();
  raw->SetFactor(0.5);
  EXPECT_EQ(overlay.GetPaintId(), before);
  raw->SetFactor(0.4);
  EXPECT_NE(overlay.GetPaintId(), before);
}

// What lies under the overlay is darkened, its own children are drawn on top unchanged,
// and nothing outside its rectangle changes.
TEST(ColorMaps, OverlayDarkensWhatLiesUnderItOnly) {
  VSpriteEngine engine(0);
  auto floor = std::make_unique<VBitmapSprite>(nullptr);
  floor->SetWidth(20);
  floor->SetHeight(10);
  floor->SetFillColor(MakeARGBColor32(200, 200, 200, 255));
  // Added before the overlay, so it is painted first and lies under it.
  engine.AddSprite(std::move(floor));
  auto overlay = MakeBrightnessOverlay(0.5, 10, 10);
  auto child = std::make_unique<VBitmapSprite>(nullptr);
  child->SetWidth(2);
  child->SetHeight(2);
  child->SetFillColor(MakeARGBColor32(10, 20, 30, 255));
  overlay->AddChild(std::move(child));
  engine.AddSprite(std::move(overlay));
  auto surface = TableSurface(20, 10, 0xFF000000);
  engine.GetRoot().PaintTo(*surface, {}, 0, 0);
  // Inside the 10 x 10 overlay but clear of the 2 x 2 child: 200 halves to 100. The next two
  // points lie right of the overlay and on the child.
  EXPECT_NEAR(red(PixelAt(*surface, 5, 5)), 100, 1);
  EXPECT_EQ(PixelAt(*surface, 15, 5), MakeARGBColor32(200, 200, 200, 255));
  EXPECT_EQ(PixelAt(*surface, 1, 1), MakeARGBColor32(10, 20, 30, 255));
}

TEST(ColorMaps, AnOverlayOfNoSizeChangesNothing) {
  VSpriteEngine engine(0);
  auto floor = std::make_unique<VBitmapSprite>(nullptr);
  floor->SetWidth(8);
  floor->SetHeight(8);
  floor->SetFillColor(MakeARGBColor32(90, 90, 90, 255));
  engine.AddSprite(std::move(floor));
  engine.AddSprite(MakeBrightnessOverlay(0.5, 0, 0));
  auto surface = TableSurface(8, 8, 0xFF000000);
  engine.GetRoot().PaintTo(*surface, {}, 0, 0);
  // A darkened pixel would read about 45.
  EXPECT_EQ(PixelAt(*surface, 0, 0), MakeARGBColor32(90, 90, 90, 255));
}

}  // namespace

namespace {

// The darkening gives the modulation's colour channels and leaves alpha as it was.
TEST(ColorMaps, DarkeningMatchesTheModulationWithAlphaKept) {
  for (double factor : {0.45, 0.5, 0.6}) {
    TBrightRGB map(factor);
    auto ours = TableSurface(16, 16, 0);
    auto reference = TableSurface(16, 16, 0);
    for (int32_t i = 0; i < 256; ++i) {
      // Each channel meets all 256 values once, since 7 is odd and i * 7 modulo 256 repeats none.
      // For i = 40, blue is 280 & 0xFF = 24.
      const TARGBColor32 p = MakeARGBColor32(i, 255 - i, (i * 7) & 0xFF, 255);
      // One pixel per value, row by row: i = 37 fills column 5 of row 2.
      ours->GetCanvas().FillRect({i % 16, i / 16, i % 16 + 1, i / 16 + 1}, p, false);
      reference->GetCanvas().FillRect({i % 16, i / 16, i % 16 + 1, i / 16 + 1}, p, false);
    }
    map.Apply(SurfacePixels(*ours));
    ModulateColor(SurfacePixels(*reference), map.ModulateColour());
    for (int32_t i = 0; i < 256; ++i) {
      const TARGBColor32 a = PixelAt(*ours, i % 16, i / 16), b = PixelAt(*reference, i % 16, i / 16);
      // Colour has to match exactly, without a tolerance. Alpha is masked out here and checked
      // only on our side.
      EXPECT_EQ(a & 0x00FFFFFFu, b & 0x00FFFFFFu) << factor << " " << i;
      EXPECT_EQ(alpha(a), 255) << factor << " " << i;
    }
  }
}

}  // namespace
