/*
 * Shows the values of a document page by page in a reusable grid of cells. A change in
 * VCellDocument calls the attached view's Refresh, which limits the page index, gives each cell
 * its value or null, and updates the paging buttons. The page sprite builds the lines and each
 * line builds its cells through the shared factory. Setting up the grid does not fill it, so a
 * Refresh has to follow. Documents and buttons are borrowed, so the view unhooks itself from the
 * document and checks life tokens around button clicks.
 */
#include "shell/PageListViewSprite.h"

#include <algorithm>

#include "widgets/ControlSprite.h"

VCellDocument::~VCellDocument() {
  // The handler goes first, so freeing the values cannot call back into a view.
  onChange_ = nullptr;
  items_.clear();
}

int32_t VCellDocument::Add(std::unique_ptr<VCellValue> value) {
  items_.push_back(std::move(value));
  // The index is taken before the event, so it still belongs to this value if the handler adds
  // more.
  const int32_t index = Count() - 1;
  changed();
  return index;
}

void VCellDocument::Clear() {
  // Cells keep plain pointers to these values until the change event makes the attached view hand
  // them null.
  items_.clear();
  changed();
}

VCellValue* VCellDocument::Items(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

// ---- Lines -------------------------------------------------------------------------------

VGridLineSprite::VGridLineSprite(int32_t rowHeight, TCellFactory factory, const std::vector<int32_t>& widths)
    : factory_(std::move(factory)) {
  SetCells(rowHeight, widths);
}

// Existing cells are kept and only moved and resized. Widths of 50, 30 and 20 put the cells at x
// 0, 50 and 80.
void VGridLineSprite::SetCells(int32_t rowHeight, const std::vector<int32_t>& widths) {
  rowHeight_ = rowHeight;
  const size_t wanted = widths.size();
  while (cells_.size() > wanted) {
    VCellSprite* last = cells_.back();
    cells_.pop_back();
    DeleteChild(last);
  }
  while (cells_.size() < wanted) {
    // The factory receives the column within this line, not an index into the document; an empty
    // factory or a null result gives a plain cell.
    std::unique_ptr<VCellSprite> cell = factory_ ? factory_(static_cast<int32_t>(cells_.size())) : nullptr;
    if (!cell) cell = std::make_unique<VCellSprite>();
    cells_.push_back(AddChild(std::move(cell)));
  }
  int32_t x = 0;
  for (size_t i = 0; i < wanted; ++i) {
    VCellSprite* cell = cells_[i];
    cell->SetPos(x, 0);
    cell->SetWidth(widths[i]);
    cell->SetHeight(rowHeight_);
    x += widths[i];
  }
}

// ---- Pages -------------------------------------------------------------------------------

VGridPageSprite::VGridPageSprite(TCellFactory factory, int32_t lines, int32_t columns, int32_t lineHeight,
                                 const std::vector<int32_t>& widths)
    : factory_(std::move(factory)) {
  SetGrid(lines, columns, lineHeight, widths);
}

void VGridPageSprite::removeLines() {
  for (VGridLineSprite* line : lines_) DeleteChild(line);
  lines_.clear();
}

// Rebuilds every line, so cell pointers taken earlier become invalid. Five columns over widths 40
// and 60 get 40, 60, 40, 60, 40. Without widths there are no columns, which also avoids a division
// by zero. The widths and height must be set before AppendLine, which reads them.
void VGridPageSprite::SetGrid(int32_t lines, int32_t columns, int32_t lineHeight, const std::vector<int32_t>& widths) {
  removeLines();
  columns_ = std::max(0, columns);
  lineHeight_ = lineHeight;
  widths_.clear();
  if (!widths.empty())
    for (int32_t i = 0; i < columns_; ++i) widths_.push_back(widths[static_cast<size_t>(i) % widths.size()]);
  else
    columns_ = 0;
  for (int32_t i = 0; i < lines; ++i) AppendLine();
}

void VGridPageSprite::AddLine(int32_t count, int32_t cellWidth, int32_t lineHeight, int32_t width, int32_t height,
                              const std::vector<TPoint>& positions) {
  removeLines();
  // One line of count columns makes CellsPerPage equal to count, so paging works as it does for a
  // grid.
  columns_ = std::max(0, count);
  lineHeight_ = lineHeight;
  widths_.assign(static_cast<size_t>(columns_), cellWidth);
  auto line = std::make_unique<VGridNormalSprite>(lineHeight_, factory_, widths_);
  line->SetPos(0, 0);
  line->SetWidth(width);
  line->SetHeight(height);
  const int32_t placed = std::min<int32_t>(line->CellCount(), static_cast<int32_t>(positions.size()));
  for (int32_t i = 0; i < placed; ++i) line->Cell(i)->SetPos(positions[static_cast<size_t>(i)].X, positions[static_cast<size_t>(i)].Y);
  lines_.push_back(AddChild(std::move(line)));
}

void VGridPageSprite::InsertLine(int32_t index) {
  // An index out of range is moved to the nearest end. With lines of height 20 at 0, 20 and 40,
  // inserting at 1 puts the new line at 20 and moves the later two to 40 and 60.
  index = std::clamp(index, 0, LineCount());
  auto line = std::make_unique<VGridNormalSprite>(lineHeight_, factory_, widths_);
  line->SetPos(0, index * lineHeight_);
  line->SetWidth(TotalWidth());
  line->SetHeight(lineHeight_);
  VGridLineSprite* raw = AddChild(std::move(line));
  for (size_t i = static_cast<size_t>(index); i < lines_.size(); ++i)
    lines_[i]->SetY(lines_[i]->GetY() + lineHeight_);
  lines_.insert(lines_.begin() + index, raw);
}

void VGridPageSprite::PlaceCells(const std::vector<TPoint>& positions) {
  if (lines_.empty()) return;
  VGridLineSprite* line = lines_.front();
  const int32_t placed = std::min<int32_t>(line->CellCount(), static_cast<int32_t>(positions.size()));
  for (int32_t i = 0; i < placed; ++i) line->Cell(i)->SetPos(positions[static_cast<size_t>(i)].X, positions[static_cast<size_t>(i)].Y);
}

int32_t VGridPageSprite::TotalWidth() const {
  int32_t total = 0;
  for (int32_t w : widths_) total += w;
  return total;
}

void VGridPageSprite::setCellsVisible(bool visible) {
  for (VGridLineSprite* line : lines_)
    for (int32_t i = 0; i < line->CellCount(); ++i) line->Cell(i)->SetVisible(visible);
}

// ---- The view ------------------------------------------------------------------------------

VPageListViewSprite::VPageListViewSprite(VCellDocument* document, TCellFactory factory) : document_(nullptr) {
  // The page starts without lines; the owner sizes it through Page().
  auto page = std::make_unique<VGridPageSprite>(std::move(factory), 0, 0, 0, std::vector<int32_t>{});
  page->SetPos(0, 0);
  page_ = AddChild(std::move(page));
  SetDocument(document);
}

VPageListViewSprite::~VPageListViewSprite() { SetDocument(nullptr); }

// A document holds a single change handler, so it can refresh only one view at a time. Attaching
// does not refresh by itself.
void VPageListViewSprite::SetDocument(VCellDocument* document) {
  if (document_) document_->SetOnChange(nullptr);
  document_ = document;
  if (document_) document_->SetOnChange([this] { Refresh(); });
}

void VPageListViewSprite::setButton(TPageButton& slot, VButtonSprite* button, bool next) {
  slot.Sprite = button;
  slot.Life = button ? button->GetLifeToken() : std::weak_ptr<const void>();
  if (button) {
    // The button may outlive the view, so its handler holds a weak token and does nothing once the
    // view is gone.
    const std::weak_ptr<const void> life = GetLifeToken();
    button->SetOnClick([this, life, next, button](AbstractSprite*) {
      if (life.expired()) return;
      if (next) NextPage();
      else PriorPage();
      // Turning the page runs the layout callback and FillCell, which could free the view, so the
      // token is tested again before a member is used.
      if (life.expired()) return;
      if (onPageChanged_) onPageChanged_(this, button);
    });
  }
  updatePageButtons();
}

void VPageListViewSprite::SetNextButton(VButtonSprite* button) { setButton(nextButton_, button, true); }
void VPageListViewSprite::SetPriorButton(VButtonSprite* button) { setButton(priorButton_, button, false); }

void VPageListViewSprite::SetPage(int32_t index) {
  // Asking for the current page does nothing, not even a refresh; another index may be out of
  // range, as Refresh limits it.
  if (index == pageIndex_) return;
  pageIndex_ = index;
  Refresh();
}

void VPageListViewSprite::FirstPage() {
  pageIndex_ = 0;
  Refresh();
}

void VPageListViewSprite::NextPage() {
  ++pageIndex_;
  Refresh();
}

void VPageListViewSprite::PriorPage() {
  --pageIndex_;
  Refresh();
}

int32_t VPageListViewSprite::CellsPerPage() const { return page_->LineCount() * page_->Columns(); }

int32_t VPageListViewSprite::PageCount() const {
  const int32_t perPage = CellsPerPage();
  if (perPage <= 0 || !document_) return 0;
  // Rounds up so that a partly filled page counts: 10 values at 4 per page give (10 + 3) / 4 = 3.
  return (document_->Count() + perPage - 1) / perPage;
}

void VPageListViewSprite::Refresh() {
  // NextPage and PriorPage may have stepped past either end. With no pages at all the last index
  // would be -1, so it is held at 0.
  if (IsFirstPage()) pageIndex_ = 0;
  else if (IsLastPage()) pageIndex_ = std::max(0, PageCount() - 1);

  if (hideCellsOnFirstPage_) {
    if (pageIndex_ == 0) page_->HideAllCells();
    else page_->ShowAllCells();
  }
  const int32_t columns = page_->Columns();
  const int32_t perPage = CellsPerPage();
  for (int32_t a = 0; a < page_->LineCount(); ++a) {
    VGridLineSprite* line = page_->Line(a);
    for (int32_t b = 0; b < columns && b < line->CellCount(); ++b) {
      // With 2 lines of 3 columns, the last cell of page 1 gets 6 * 1 + 1 * 3 + 2 = 11.
      const int32_t index = perPage * pageIndex_ + a * columns + b;
      // Past the end of the document the value is null, which clears what a cell showed on the
      // page before.
      VCellValue* value = document_ ? document_->Items(index) : nullptr;
      FillCell(index, value);
      line->Cell(b)->SetData(value);
    }
  }
  updatePageButtons();

  const int32_t count = document_ ? document_->Count() : 0;
  // Nothing is reported for an empty list or grid; the test also protects the division and
  // remainder below.
  if (count == 0 || perPage == 0) return;
  // Without hidden first-page cells, 10 values at 4 per page report 4, 4 and 2. With 8 values,
  // page 1 is still below 8 / 4 = 2 and reports 4, not the remainder 0.
  const bool full = (hideCellsOnFirstPage_ && pageIndex_ > 0) || pageIndex_ < count / perPage;
  const int32_t filled = full ? perPage : count % perPage;
  if (onLayout_) onLayout_(filled);
}

void VPageListViewSprite::updatePageButtons() {
  const bool paged = PageCount() > 1;
  // get() gives null once the button has been freed. With one page or none, both buttons are
  // disabled, and hidden too if auto-hide is on.
  if (VButtonSprite* next = nextButton_.get()) {
    next->SetEnabled(!IsLastPage());
    if (autoHidePageButtons_) next->SetVisible(paged);
  }
  if (VButtonSprite* prior = priorButton_.get()) {
    prior->SetEnabled(!IsFirstPage());
    if (autoHidePageButtons_) prior->SetVisible(paged);
  }
}

void VPageListViewSprite::SizeChanged() {
  // The page only takes over the view's size; lines and cells keep theirs.
  page_->SetWidth(GetWidth());
  page_->SetHeight(GetHeight());
}
