#pragma once
// Fixtures for the card tests: a card clip drawn in code (each cell one flat colour that
// names its index), a 3 x 3 shadow clip, hands of plain cards, and the resource kit with
// the table's list loaded for tests that compare against the kit's own pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Y_PixelsBuf.h"
#include "sprites/BitmapClip.h"
#include "sprites/GameBase.h"
#include "sprites/graphicFactoryInter.h"
#include "table/CardSprite.h"
#include "table/HandCard.h"
#include "tests/support/KitGameTest.h"
#include "tests/support/NullScreen.h"

// The flat colour of cell i of a code-drawn clip: opaque and different for every cell.
inline TARGBColor32 CellColour(int32_t i) {
  return 0xFF000000u | (static_cast<uint32_t>(i * 37 % 256) << 16) | (static_cast<uint32_t>(i * 11 % 256) << 8) |
         static_cast<uint32_t>(200 - i);
}

// cols x rows cells of width x height, cell i filled with CellColour(i); owned by the clip.
inline std::unique_ptr<VBitmapClip> MakeFlatClip(int32_t cols, int32_t rows, int32_t width, int32_t height) {
  std::unique_ptr<AbstractSurface> surface = GraphicFactory().CreateSurface();
  surface->SetWidth(cols * width);
  surface->SetHeight(rows * height);
  for (int32_t i = 0; i < cols * rows; ++i)
    surface->GetCanvas().FillRect(TRect::FromSize((i % cols) * width, (i / cols) * height, width, height),
                                  CellColour(i), false);
  auto clip = std::make_unique<VBitmapClip>();
  clip->SetSurface(rows, cols, surface.get(), true);
  return clip;
}

// A 55-cell card clip of 20 x 30 cells, the kit's grid of 11 x 5.
inline std::unique_ptr<VBitmapClip> MakeCardClip() { return MakeFlatClip(11, 5, 20, 30); }

inline TARGBColor32 PixelAt(AbstractSurface& surface, int32_t x, int32_t y) {
  return PixelsBufGetPixel(SurfacePixels(surface), x, y);
}

// A surface of the size, cleared to transparent black.
inline std::unique_ptr<AbstractSurface> MakeTarget(int32_t width, int32_t height) {
  std::unique_ptr<AbstractSurface> surface = CreateTransparentSurface();
  surface->SetWidth(width);
  surface->SetHeight(height);
  surface->GetCanvas().Clear(ClearColor32, false);
  return surface;
}

// The kit in a fresh program folder with its package mounted and the table's list loaded.
class CardKitTest : public KitGameTest {
 protected:
  void SetUp() override { LoadGame({"PaiRoom.xml"}); }

  VBitmapClip* Clip(const std::string& name) { return game->GetClips().GetClip(name); }
};
