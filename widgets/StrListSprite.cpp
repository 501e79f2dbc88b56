/*
 * Shows a window of a longer string list in a fixed set of reused cells. The document holds the
 * strings, the optional scroll bar holds the top index, and Refresh joins the two by giving each
 * cell an item index, or -1 for an empty row, through UpdateCell. Edits, clicks, font changes and
 * bar scrolling all lead to Refresh, which does nothing between BeginUpdate and EndUpdate.
 * Settings are kept in the list and copied into the cells on each update. The coloured list adds a
 * parallel vector of colours, which has to change before the base class refreshes.
 */
#include "widgets/StrListSprite.h"

#include <algorithm>

#include "platform/TextCodec.h"

// ---- VStrListSpriteDoc -------------------------------------------------------------------------

void VStrListSpriteDoc::Insert(int index, const std::string& text) {
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) throw std::out_of_range("List index out of bounds");
  Items.insert(Items.begin() + index, text);
  Folded.insert(GbkLowerAscii(text));
}

void VStrListSpriteDoc::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  // Erasing by iterator removes one entry; erasing by key would also drop those of equal items,
  // and with "Ab" and "AB" stored IndexOf would then miss the one that remains. The key comes from
  // the item, so this goes before the item is erased.
  Folded.erase(Folded.find(GbkLowerAscii(Items[static_cast<size_t>(index)])));
  Items.erase(Items.begin() + index);
}

int VStrListSpriteDoc::IndexOf(const std::string& text) const {
  // The folded set can only tell that an equal text exists; the walk below finds the first index.
  if (Folded.find(GbkLowerAscii(text)) == Folded.end()) return -1;
  for (int i = 0; i < Count(); ++i) {
    if (GbkEqualsNoCase(Items[static_cast<size_t>(i)], text)) return i;
  }
  return -1;
}

// ---- VStrListCellSprite ------------------------------------------------------------------------

VStrListCellSprite::VStrListCellSprite() { NormalFontColor = GetFont().GetColor(); }

void VStrListCellSprite::SetHoverFont(bool highlight, TARGBColor32 colour) {
  HighlightFontOnHover = highlight;
  HoverFontColor = colour;
  showFontColour();
}

void VStrListCellSprite::SetNormalFont(const TYFont& font) {
  GetFont().Assign(font);
  NormalFontColor = font.GetColor();
  // Assign has just replaced the font, colour included, so a hovered cell needs its hover colour
  // put back.
  showFontColour();
}

void VStrListCellSprite::SetNormalFontColor(TARGBColor32 colour) {
  NormalFontColor = colour;
  showFontColour();
}

void VStrListCellSprite::showFontColour() {
  SetFontColor(HighlightFontOnHover && GetHovered() ? HoverFontColor : NormalFontColor);
}

void VStrListCellSprite::DoMouseEnter() {
  NewPaintId();
  showFontColour();
  VLabelSprite::DoMouseEnter();
}

void VStrListCellSprite::DoMouseLeave() {
  NewPaintId();
  showFontColour();
  VLabelSprite::DoMouseLeave();
}

void VStrListCellSprite::Paint(AbstractSurface& surface) {
  const TRect r = GetAbsoluteRect();
  AbstractCanvas& canvas = surface.GetCanvas();
  if (SurfaceMode) {
    // One picture at most: a hovered cell uses the hover picture even when selected, and draws
    // none if that is null. Without surface mode both fills are made, hover over selection.
    AbstractSurface* picture = GetHovered() ? HoverSurface : Selected ? SelectedSurface : nullptr;
    if (picture) canvas.DrawSurface(*picture, r.Left, r.Top, 255);
  } else {
    const TRect inner{r.Left, r.Top, r.Right - 1, r.Bottom - 1};
    if (Selected) canvas.FillRect(inner, SelectedColor, false);
    if (GetHovered()) canvas.FillRect(inner, HoverColor, false);
  }
  VLabelSprite::Paint(surface);
}

// ---- VStrListSprite ----------------------------------------------------------------------------

std::unique_ptr<VStrListSprite> VStrListSprite::Create(int32_t cellWidth, int32_t rowHeight,
                                                       int32_t rows) {
  std::unique_ptr<VStrListSprite> list(new VStrListSprite(cellWidth, rowHeight));
  list->Init(rows);
  return list;
}

VStrListSprite::VStrListSprite(int32_t cellWidth, int32_t rowHeight)
    : CellWidth(cellWidth), RowHeight(rowHeight), Font(std::make_unique<TYFont>()) {}

void VStrListSprite::Init(int32_t rows) {
  // A font change refreshes the whole list. Doc is created before SetVisibleCount, whose Refresh
  // would otherwise return without filling the cells.
  Font->SetOnChange([this](TYFont&) { Refresh(); });
  Doc = CreateDoc();
  SetWidth(CellWidth);
  SetHeight(static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(rows) * RowHeight, 0,
                                                     INT32_MAX)));
  SetVisibleCount(rows);
}

VStrListSprite::~VStrListSprite() {
  // The handlers of the font and the bar capture this list, and the bar may outlive it.
  Font->SetOnChange(nullptr);
  if (VScrollBarSprite* bar = GetScrollBar()) bar->SetOnScroll(nullptr);
}

std::unique_ptr<VStrListCellSprite> VStrListSprite::CreateCell() {
  return std::make_unique<VStrListCellSprite>();
}

std::unique_ptr<VStrListSpriteDoc> VStrListSprite::CreateDoc() {
  return std::make_unique<VStrListSpriteDoc>();
}

void VStrListSprite::SetVisibleCount(int32_t n) {
  n = std::max(n, 0);
  while (VisibleCount() > n) {
    VStrListCellSprite* last = Cells.back();
    // Taken out of Cells before the child is deleted, so that Cells holds no dangling pointer.
    Cells.pop_back();
    DeleteChild(last);
  }
  while (VisibleCount() < n) {
    std::unique_ptr<VStrListCellSprite> cell = CreateCell();
    // The count before the new cell is added is its row: with three cells of height 20 present,
    // the next one stands at 60.
    const int row = VisibleCount();
    cell->SetCaption("");
    cell->SetNormalFont(*Font);
    cell->SetSelectedColor(SelectedColor);
    cell->SetPos(0, row * RowHeight);
    cell->SetWidth(CellWidth);
    cell->SetHeight(RowHeight);
    // The handler needs a plain pointer, as the unique_ptr is moved into AddChild below.
    VStrListCellSprite* raw = cell.get();
    cell->SetOnClick([this, raw](AbstractSprite*) { cellClicked(raw); });
    Cells.push_back(AddChild(std::move(cell)));
  }
  Refresh();
}

int VStrListSprite::IndexOfText(const std::string& text) const {
  for (int i = 0; i < Count(); ++i) {
    if (Doc->Get(i) == text) return i;
  }
  return -1;
}

// The largest top index that still fills the cells: 10 items in 4 cells give 6, showing items 6 to
// 9.
int VStrListSprite::scrollMax() const { return std::max(Count() - VisibleCount(), 0); }

int VStrListSprite::Insert(int index, const std::string& text) {
  if (UniqueItems) {
    const int found = Doc->IndexOf(text);
    if (found >= 0) return found;
  }
  index = std::clamp(index, 0, Count());
  Doc->Insert(index, text);
  // The range is set before Refresh, which reads its top index from the bar.
  if (VScrollBarSprite* bar = GetScrollBar()) bar->SetRange(bar->GetPosition(), 0, scrollMax());
  Refresh();
  return index;
}

void VStrListSprite::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  Doc->Delete(index);
  if (VScrollBarSprite* bar = GetScrollBar()) {
    // A list scrolled to its end stays at its end.
    const bool atEnd = bar->GetPosition() == bar->GetMax();
    // With 10 items in 4 cells the end is 6; after a deletion both position and maximum are 5. At
    // position 0 this passes -1, which the bar clamps to 0.
    bar->SetRange(atEnd ? bar->GetPosition() - 1 : bar->GetPosition(), 0, scrollMax());
  }
  // Later items have moved down by one, so the selection is dropped whichever item went, without
  // calling OnSelect.
  Selected = -1;
  Refresh();
}

void VStrListSprite::Clear() {
  Selected = -1;
  Doc->Clear();
  Refresh();
}

void VStrListSprite::EndUpdate() {
  // After two BeginUpdate calls the first EndUpdate goes from 2 to 1 and the second refreshes. A
  // surplus call is ignored.
  if (UpdateDepth > 0 && --UpdateDepth == 0) Refresh();
}

void VStrListSprite::Refresh() {
  if (!Doc || UpdateDepth > 0) return;
  int top = TopIndex();
  // A list that fits is shown from its first item, whatever the bar says.
  if (VisibleCount() >= Count()) {
    top = 0;
  } else if (Count() < top) {
    top = Count() - 1;
  }
  for (int i = 0; i < VisibleCount(); ++i) {
    const int64_t item = top < 0 ? i : static_cast<int64_t>(i) + top;
    // Rows past the last item get -1: 2 items in 4 cells give 0, 1, -1, -1.
    UpdateCell(i, item < Count() ? static_cast<int>(item) : -1);
  }
  NewPaintId();
  if (OnRefreshed) OnRefreshed(this);
}

void VStrListSprite::UpdateCell(int cellIndex, int itemIndex) {
  VStrListCellSprite* cell = Cells.at(static_cast<size_t>(cellIndex));
  // All settings are copied on each update, which is how setters that only store a value in the
  // list reach the cells.
  cell->SetNormalFont(*Font);
  cell->SetWidth(CellWidth);
  cell->SetHeight(RowHeight);
  cell->SetSurfaceMode(SurfaceMode);
  cell->SetHoverSurface(HoverSurface);
  cell->SetSelectedSurface(SelectedSurface);
  cell->SetSelectedColor(SelectedColor);
  cell->SetHoverColor(HoverColor);
  cell->SetHoverFont(HighlightFontOnHover, HoverFontColor);
  cell->NewPaintId();
  cell->SetItemIndex(itemIndex);
  if (itemIndex < 0) {
    cell->SetSelected(false);
    cell->SetCaption("");
  } else {
    cell->SetSelected(itemIndex == Selected);
    cell->SetCaption(Doc->Get(itemIndex));
  }
}

void VStrListSprite::SetSelected(int index) {
  // In an empty list both limits are -1, so any index clears the selection. OnSelect is not called
  // here.
  Selected = std::clamp(index, -1, Count() - 1);
  Refresh();
}

void VStrListSprite::SetSelectedColor(TARGBColor32 colour) {
  SelectedColor = colour;
  for (VStrListCellSprite* cell : Cells) {
    cell->SetSelectedColor(colour);
    cell->NewPaintId();
  }
}

void VStrListSprite::cellClicked(VStrListCellSprite* cell) {
  // An empty cell carries -1, so clicking it clears the selection without a report. Clicking the
  // selected item again does report it.
  if (cell->GetItemIndex() != Selected) {
    Selected = cell->GetItemIndex();
    Refresh();
  }
  if (Selected >= 0 && OnSelect) OnSelect(this, Selected);
}

void VStrListSprite::AttachScrollBar(VScrollBarSprite* bar, bool place) {
  if (VScrollBarSprite* old = GetScrollBar(); old && old != bar) old->SetOnScroll(nullptr);
  ScrollBar = bar;
  ScrollBarLife = bar ? bar->GetLifeToken() : std::weak_ptr<const void>();
  if (!bar) return;
  // TopIndex already reads the new bar here, so the bar keeps its own position, cut to the new
  // range: one at 9 with a maximum of 6 goes to 6.
  bar->SetRange(TopIndex(), 0, scrollMax());
  if (place) {
    bar->SetPos(GetX() + GetWidth(), GetY());
    bar->SetHeight(GetHeight());
  }
  bar->SetOnScroll([this](AbstractSprite*) { Refresh(); });
}

VScrollBarSprite* VStrListSprite::GetScrollBar() const {
  return ScrollBar && !ScrollBarLife.expired() ? ScrollBar : nullptr;
}

int VStrListSprite::TopIndex() const {
  VScrollBarSprite* bar = GetScrollBar();
  return bar ? bar->GetPosition() : 0;
}

void VStrListSprite::UpdateSelectedText() {
  // The text is stored rather than the index, so the selection can be found again after the list
  // has been refilled in another order.
  StoredHasSelection = Selected >= 0 && Selected < Count();
  StoredText = StoredHasSelection ? Doc->Get(Selected) : std::string();
  StoredPosition = TopIndex();
}

void VStrListSprite::RestoreSelection() {
  // The first item with exactly the stored text is selected, or none if it is gone.
  SetSelected(StoredHasSelection ? IndexOfText(StoredText) : -1);
  VScrollBarSprite* bar = GetScrollBar();
  if (!bar) return;
  // A bar moved by the program reports nothing: the cells follow it here.
  bar->SetPosition(StoredPosition);
  Refresh();
}

// ---- VColorStrListSprite -----------------------------------------------------------------------

std::unique_ptr<VColorStrListSprite> VColorStrListSprite::Create(int32_t cellWidth,
                                                                 int32_t rowHeight, int32_t rows) {
  std::unique_ptr<VColorStrListSprite> list(new VColorStrListSprite(cellWidth, rowHeight));
  list->Init(rows);
  return list;
}

int VColorStrListSprite::AddColorString(const std::string& text, TARGBColor32 colour) {
  const int before = Count();
  const int index = Insert(Count(), text);
  // In a unique list Insert may return an existing item; only a grown count means a new line that
  // takes the colour.
  if (Count() > before) {
    if (static_cast<int>(Colors.size()) < Count()) {
      // Lines added by plain Insert have no entry yet. With two of them, the first coloured line
      // grows Colors to 3, the gaps taking the font colour.
      Colors.resize(static_cast<size_t>(Count()), GetFont().GetColor());
    }
    Colors[static_cast<size_t>(index)] = colour;
  }
  // Insert refreshed before the colour was stored, so the cells are updated again.
  Refresh();
  return index;
}

void VColorStrListSprite::Delete(int index) {
  // Colors can be shorter than the list. The entry goes before the base call, whose Refresh
  // already reads Colors by the new indices.
  if (index >= 0 && index < static_cast<int>(Colors.size())) {
    Colors.erase(Colors.begin() + index);
  }
  VStrListSprite::Delete(index);
}

void VColorStrListSprite::Clear() {
  Colors.clear();
  VStrListSprite::Clear();
}

void VColorStrListSprite::UpdateCell(int cellIndex, int itemIndex) {
  VStrListSprite::UpdateCell(cellIndex, itemIndex);
  const bool coloured = itemIndex >= 0 && itemIndex < static_cast<int>(Colors.size());
  // The base update has just set the font colour, so the line's own colour must come after it.
  // Cells are reused, so a line without an entry gets the font colour.
  GetCell(cellIndex)->SetNormalFontColor(
      coloured ? Colors[static_cast<size_t>(itemIndex)] : GetFont().GetColor());
}
