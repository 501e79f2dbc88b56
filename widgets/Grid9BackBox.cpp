#include "widgets/Grid9BackBox.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "sprites/graphicFactoryInter.h"

namespace {

// The edges and the centre zoom to their size; the corners stay as drawn.
bool cellZooms(int i) { return i == 1 || i == 3 || i == 4 || i == 5 || i == 7; }

bool hasCells(VBitmapClip* clip) { return clip && clip->CellCount() > 0; }

// Cell i of the clip; a clip without that cell gives an empty picture, drawn as nothing.
void withCellPicture(VBitmapClip* clip, int i, const std::function<void(AbstractSurface&)>& use) {
  if (hasCells(clip) && i < clip->CellCount()) {
    use(*clip->GetCellSurface(i));
    return;
  }
  std::unique_ptr<AbstractSurface> empty = GraphicFactory().CreateSurface();
  use(*empty);
}

}  // namespace

VGrid9BackBoxBitmapSprite::VGrid9BackBoxBitmapSprite(VBitmapClip* clip, uint8_t sampleMode)
    : VBaseSpriteWithBitmapClip(clip), SampleMode(sampleMode) {
  for (int i = 0; i < 9; ++i) {
    withCellPicture(clip, i, [&](AbstractSurface& picture) {
      auto cell = std::make_unique<VZoomSprite>(picture, sampleMode);
      cell->SetEnabled(false);
      cell->FitToSurface();
      cell->SetAutoZoom(cellZooms(i));
      Cells[static_cast<size_t>(i)] = AddChild(std::move(cell));
    });
  }
  layoutCells();
}

VGrid9BackBoxBitmapSprite::~VGrid9BackBoxBitmapSprite() = default;

void VGrid9BackBoxBitmapSprite::SetClip(VBitmapClip* clip) {
  VBaseSpriteWithBitmapClip::SetClip(clip);
  if (!Cells[0]) return;
  for (int i = 0; i < 9; ++i) {
    VZoomSprite* cell = Cells[static_cast<size_t>(i)];
    withCellPicture(clip, i, [&](AbstractSurface& picture) { cell->SetSource(picture); });
    cell->FitToSurface();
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
  const int a = hasCells(clip) ? clip->GetCellWidth() : 0;
  const int b = hasCells(clip) ? clip->GetCellHeight() : 0;
  // Smaller than two cells, the box is laid out as two cells: edges and centre get 0.
  const int w = std::max(GetWidth(), 2 * a);
  const int h = std::max(GetHeight(), 2 * b);
  const int xs[3] = {0, a, w - a};
  const int ys[3] = {0, b, h - b};
  const int ws[3] = {a, w - 2 * a, a};
  const int hs[3] = {b, h - 2 * b, b};
  for (int i = 0; i < 9; ++i) {
    VZoomSprite* cell = Cells[static_cast<size_t>(i)];
    const int col = i % 3, row = i / 3;
    cell->SetPos(xs[col], ys[row]);
    cell->SetWidth(ws[col]);
    cell->SetHeight(hs[row]);
  }
}
