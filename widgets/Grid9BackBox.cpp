#include "widgets/Grid9BackBox.h"

#include <algorithm>

#include "graphics/Y_DrawZoom.h"
#include "sprites/graphicFactoryInter.h"

namespace {

// The edges and the centre zoom to their size; the corners stay as drawn.
bool cellZooms(int i) { return i == 1 || i == 3 || i == 4 || i == 5 || i == 7; }

TPixelsBuf pixelsOf(AbstractSurface& surface) {
  TPixelsBuf buf;
  surface.GetCanvas().GetPixelsBuf(buf);
  return buf;
}

}  // namespace

// ---- VGrid9CellSprite ------------------------------------------------------------------------

VGrid9CellSprite::VGrid9CellSprite(VBitmapClip* clip, int32_t cell, uint8_t sampleMode,
                                   bool autoZoom)
    : VBaseSpriteWithBitmapClip(clip), Cell(cell), SampleMode(sampleMode), AutoZoom(autoZoom) {}

VGrid9CellSprite::~VGrid9CellSprite() = default;

void VGrid9CellSprite::SetSampleMode(uint8_t mode) {
  if (mode == SampleMode) return;
  SampleMode = mode;
  Changed();
}

void VGrid9CellSprite::Changed() {
  ZoomDirty = true;
  VBaseSpriteWithBitmapClip::Changed();
}

void VGrid9CellSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  AbstractSurface* cell = cellSurface(Cell);
  if (!cell) return;
  const TRect r = GetAbsoluteRect();
  const uint8_t alpha = GetClipAlpha();
  const bool natural = GetWidth() == cell->GetWidth() && GetHeight() == cell->GetHeight();
  if (!AutoZoom || natural) {
    surface.GetCanvas().DrawSurface(*cell, r.Left, r.Top, alpha);
    return;
  }
  if (GetWidth() <= 0 || GetHeight() <= 0) return;
  if (SampleMode == 0) {
    GetClip()->DrawCellInto(surface, Cell, r, alpha);
    return;
  }
  if (ZoomDirty || !Zoomed) {
    ZoomDirty = false;
    if (!Zoomed) {
      Zoomed = GraphicFactory().CreateSurface();
      Zoomed->SetTransparent(true);
    }
    Zoomed->SetHeight(0);
    Zoomed->SetWidth(GetWidth());
    Zoomed->SetHeight(GetHeight());
    const TPixelsBuf dst = pixelsOf(*Zoomed);
    // Filters beyond bicubic do not exist; the highest one stands in for them.
    StretchDrawFiltered(dst, 0, 0, dst.Width, dst.Height, pixelsOf(*cell), std::min<int>(SampleMode, 2));
  }
  surface.GetCanvas().DrawSurface(*Zoomed, r.Left, r.Top, alpha);
}

// ---- VGrid9BackBoxBitmapSprite ---------------------------------------------------------------

VGrid9BackBoxBitmapSprite::VGrid9BackBoxBitmapSprite(VBitmapClip* clip, uint8_t sampleMode)
    : VBaseSpriteWithBitmapClip(clip), SampleMode(sampleMode) {
  for (int i = 0; i < 9; ++i) {
    auto cell = std::make_unique<VGrid9CellSprite>(clip, i, sampleMode, cellZooms(i));
    cell->SetEnabled(false);
    cell->FitToClip();
    Cells[static_cast<size_t>(i)] = AddChild(std::move(cell));
  }
  layoutCells();
}

VGrid9BackBoxBitmapSprite::~VGrid9BackBoxBitmapSprite() = default;

void VGrid9BackBoxBitmapSprite::SetClip(VBitmapClip* clip) {
  VBaseSpriteWithBitmapClip::SetClip(clip);
  if (!Cells[0]) return;
  for (VGrid9CellSprite* cell : Cells) {
    cell->SetClip(clip);
    cell->FitToClip();
    cell->SetSampleMode(SampleMode);
  }
  layoutCells();
}

void VGrid9BackBoxBitmapSprite::DoResize() {
  VBaseSpriteWithBitmapClip::DoResize();
  layoutCells();
}

void VGrid9BackBoxBitmapSprite::layoutCells() {
  if (!Cells[0]) return;
  VBitmapClip* clip = GetClip();
  const bool hasCells = clip && clip->CellCount() > 0;
  const int a = hasCells ? clip->GetCellWidth() : 0;
  const int b = hasCells ? clip->GetCellHeight() : 0;
  // Smaller than two cells, the box is laid out as two cells: edges and centre get 0.
  const int w = std::max(GetWidth(), 2 * a);
  const int h = std::max(GetHeight(), 2 * b);
  const int xs[3] = {0, a, w - a};
  const int ys[3] = {0, b, h - b};
  const int ws[3] = {a, w - 2 * a, a};
  const int hs[3] = {b, h - 2 * b, b};
  for (int i = 0; i < 9; ++i) {
    VGrid9CellSprite* cell = Cells[static_cast<size_t>(i)];
    const int col = i % 3, row = i / 3;
    cell->SetPos(xs[col], ys[row]);
    cell->SetWidth(ws[col]);
    cell->SetHeight(hs[row]);
  }
}
