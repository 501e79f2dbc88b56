/*
 * Checks a box that is put together from the nine cells of a 3 by 3 clip, numbered row by row. The
 * corners keep their natural size, while the edges and the centre stretch to fill what the box
 * size leaves. Setting a size or a clip lays the cells out again, which is compared first as
 * rectangles and then as painted pixels, in both sample modes. Missing clips must draw nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/sprites/ClipTestKit.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/Grid9BackBox.h"

namespace {

struct CellRect {
  int x, y, w, h;
  bool operator==(const CellRect&) const = default;
};

// Rectangles are relative to the box, so comparing them needs no drawing and does not depend on
// where the box stands.
std::array<CellRect, 9> cellRects(const VGrid9BackBoxBitmapSprite& box) {
  std::array<CellRect, 9> r{};
  for (int i = 0; i < 9; ++i) {
    const VZoomSprite* c = box.GetCell(i);
    r[static_cast<size_t>(i)] = {c->GetX(), c->GetY(), c->GetWidth(), c->GetHeight()};
  }
  return r;
}

TEST(Grid9BackBox, CellsLaidOutByTheBoxSize) {
  ClipFixture f(3, 3, 4, 4);
  const struct {
    int w, h;
    std::array<CellRect, 9> cells;
  } cases[] = {
      {20, 12, {{{0, 0, 4, 4}, {4, 0, 12, 4}, {16, 0, 4, 4},
                 {0, 4, 4, 4}, {4, 4, 12, 4}, {16, 4, 4, 4},
                 {0, 8, 4, 4}, {4, 8, 12, 4}, {16, 8, 4, 4}}}},
      // Smaller than two cells each way: laid out as two cells, edges and centre empty.
      {6, 3, {{{0, 0, 4, 4}, {4, 0, 0, 4}, {4, 0, 4, 4},
               {0, 4, 4, 0}, {4, 4, 0, 0}, {4, 4, 4, 0},
               {0, 4, 4, 4}, {4, 4, 0, 4}, {4, 4, 4, 4}}}},
      {8, 30, {{{0, 0, 4, 4}, {4, 0, 0, 4}, {4, 0, 4, 4},
                {0, 4, 4, 22}, {4, 4, 0, 22}, {4, 4, 4, 22},
                {0, 26, 4, 4}, {4, 26, 0, 4}, {4, 26, 4, 4}}}},
  };
  // The middle column gets the width less two corners, 20 - 2 * 4 = 12, and never less than 0: at
  // width 6 the right corners stay at x 4 and reach beyond the box.
  for (const auto& c : cases) {
    VGrid9BackBoxBitmapSprite box(&f.clip, 0);
    box.SetWidth(c.w);
    box.SetHeight(c.h);
    EXPECT_EQ(cellRects(box), c.cells) << c.w << " x " << c.h;
    for (int i = 0; i < 9; ++i) {
      EXPECT_FALSE(box.GetCell(i)->GetEnabled()) << "cells take no input";
      // Exactly the four edges and the centre stretch; the corners are 0, 2, 6 and 8.
      const bool zooms = i == 1 || i == 3 || i == 4 || i == 5 || i == 7;
      EXPECT_EQ(box.GetCell(i)->GetAutoZoom(), zooms) << i;
    }
  }
}

TEST(Grid9BackBox, CornersKeepTheirPicturesEdgesAndCentreStretch) {
  for (uint8_t mode : {0, 1}) {
    // Box pictures carry alpha; drawn over a cleared target they give their own pixels.
    ClipFixture f(3, 3, 4, 4, true);
    // Corner 2 gets a marker at its bottom-left pixel; edge 1 a right half of its own.
    constexpr TARGBColor32 marker = 0xFFFF0000u, rightHalf = 0xFF00FF00u;
    // The picture is 12 by 12, so cell 2 covers x 8 to 11 and y 0 to 3, and cell 1 covers x 4 to
    // 7. Both are marked before the box is built, so the marks are there whenever the cells take
    // their pixels.
    SetPixel(*f.picture, 8, 3, marker);
    f.picture->GetCanvas().FillRect({6, 0, 8, 4}, rightHalf, false);

    VGrid9BackBoxBitmapSprite box(&f.clip, mode);
    box.SetPos(2, 1);
    box.SetWidth(20);
    box.SetHeight(12);
    auto target = MakeSurface(24, 14, 0);
    // The box stands at (2, 1), which is why the pixel positions below add 2 and 1.
    box.PaintTo(*target, {}, 0, 0);

    EXPECT_EQ(PixelAt(*target, 2 + 16, 1 + 3), marker) << "corner drawn at natural size";
    EXPECT_EQ(PixelAt(*target, 2 + 17, 1 + 3), cellColour(2));
    const std::array<CellRect, 9> rects = cellRects(box);
    for (int cell = 0; cell < 9; ++cell) {
      if (cell == 1) continue;  // its own pattern, below
      const CellRect& r = rects[static_cast<size_t>(cell)];
      // Cell 1 is skipped above, so it is not in this list of stretched cells.
      const bool zooms = cell == 3 || cell == 4 || cell == 5 || cell == 7;
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
          if (cell == 2 && x == 16 && y == 3) continue;
          // The bilinear zoom may soften the outermost pixels of a stretched cell.
          const bool border = x == r.x || y == r.y || x == r.x + r.w - 1 || y == r.y + r.h - 1;
          // Mode 0 has to match at the borders as well; the exception is for the other mode and
          // for stretched cells alone.
          if (mode != 0 && zooms && border) continue;
          EXPECT_EQ(PixelAt(*target, 2 + x, 1 + y), cellColour(cell))
              << "mode " << int(mode) << " cell " << cell << " at " << x << "," << y;
        }
      }
    }
    if (mode == 0) {
      // Edge 1, 4 pixels wide with its right half green, stretched to 12: 6 and 6.
      EXPECT_EQ(RowOf(*target, 1 + 1, rightHalf), std::string(2 + 4 + 6, '.') +
                                                      std::string(6, '#') + std::string(6, '.'));
    }
  }
}

TEST(Grid9BackBox, ANewClipGivesEveryCellItsPictureAndALayout) {
  ClipFixture small(3, 3, 4, 4);
  ClipFixture wide(3, 3, 2, 3);
  VGrid9BackBoxBitmapSprite box(&small.clip, 1);
  box.SetWidth(10);
  box.SetHeight(10);
  // The size is not set again, so the new layout has to come from SetClip itself.
  box.SetClip(&wide.clip);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(box.GetCell(i)->GetCopy().GetWidth(), 2);
    EXPECT_EQ(box.GetCell(i)->GetCopy().GetHeight(), 3);
    EXPECT_EQ(box.GetCell(i)->GetSampleMode(), 1);
  }
  // Cells are now 2 by 3: the centre is 10 - 2 * 2 = 6 wide and 10 - 2 * 3 = 4 high, and the last
  // corner starts at (8, 7).
  EXPECT_EQ(cellRects(box)[4], (CellRect{2, 3, 6, 4}));
  EXPECT_EQ(cellRects(box)[8], (CellRect{8, 7, 2, 3}));

  auto target = MakeSurface(10, 10, 0);
  box.PaintTo(*target, {}, 0, 0);
  EXPECT_EQ(PixelAt(*target, 5, 5), cellColour(4));
  EXPECT_EQ(PixelAt(*target, 9, 9), cellColour(8));
}

TEST(Grid9BackBox, WithoutACellGridNothingIsDrawn) {
  VBitmapClip empty;
  VGrid9BackBoxBitmapSprite box(&empty, 0);
  box.SetWidth(10);
  box.SetHeight(10);
  auto target = MakeSurface(10, 10, 0);
  box.PaintTo(*target, {}, 0, 0);
  // All ten pixels still have the cleared value 0.
  EXPECT_EQ(RowOf(*target, 5, 0), std::string(10, '#'));
  VGrid9BackBoxBitmapSprite none(nullptr, 0);
  none.SetWidth(4);
  // No clip at all: the check is that building, sizing and painting the box get through without
  // one.
  none.PaintTo(*target, {}, 0, 0);
}

}  // namespace
