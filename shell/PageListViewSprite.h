#pragma once
// A list of values shown one page at a time in a fixed set of cell sprites. The values
// live in a cell document, which tells the view to refresh whenever it changes; a refresh
// only hands each cell its value, it never makes cells anew. Paging goes through two
// buttons the owner makes and attaches.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/Y_Types.h"
#include "sprites/Sprites.h"

class VButtonSprite;

class VCellValue {
 public:
  virtual ~VCellValue() = default;
};

class VCellDocument {
 public:
  using ChangeEvent = std::function<void()>;

  VCellDocument() = default;
  virtual ~VCellDocument();
  VCellDocument(const VCellDocument&) = delete;
  VCellDocument& operator=(const VCellDocument&) = delete;

  // The document owns the value from now on; fires the change event; the new index.
  int32_t Add(std::unique_ptr<VCellValue> value);
  // Frees every value, then fires the change event.
  virtual void Clear();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Null outside the list.
  VCellValue* Items(int32_t index) const;
  void SetOnChange(ChangeEvent event) { onChange_ = std::move(event); }

 private:
  void changed() {
    if (onChange_) onChange_();
  }

  std::vector<std::unique_ptr<VCellValue>> items_;
  ChangeEvent onChange_;
};

class VCellSprite : public AbstractSprite {
 public:
  // Stores the reference (never owned; null: no value). Subclasses call it first, then
  // show the value.
  virtual void SetData(VCellValue* value) { data_ = value; }
  VCellValue* Data() const { return data_; }

 private:
  VCellValue* data_ = nullptr;
};

// Makes the cell sprite of a cell index.
using TCellFactory = std::function<std::unique_ptr<VCellSprite>(int32_t index)>;

// One row of cells, owned as children.
class VGridLineSprite : public AbstractSprite {
 public:
  VGridLineSprite(int32_t rowHeight, TCellFactory factory, const std::vector<int32_t>& widths);

  // One cell per width: surplus cells go from the end, missing ones come from the factory;
  // cell i then stands at the sum of the widths before it, Widths[i] x rowHeight.
  void SetCells(int32_t rowHeight, const std::vector<int32_t>& widths);
  int32_t CellCount() const { return static_cast<int32_t>(cells_.size()); }
  VCellSprite* Cell(int32_t index) const { return cells_.at(static_cast<size_t>(index)); }

 private:
  std::vector<VCellSprite*> cells_;
  int32_t rowHeight_ = 0;
  TCellFactory factory_;
};

class VGridNormalSprite : public VGridLineSprite {
 public:
  using VGridLineSprite::VGridLineSprite;
};

class VGridPageSprite : public AbstractSprite {
 public:
  VGridPageSprite(TCellFactory factory, int32_t lines, int32_t columns, int32_t lineHeight,
                  const std::vector<int32_t>& widths);

  // Lines of Columns cells; the widths are taken from widths in a cycle.
  void SetGrid(int32_t lines, int32_t columns, int32_t lineHeight, const std::vector<int32_t>& widths);
  // The page becomes one free-form line of count cells of cellWidth, sized width x height,
  // cell i at positions[i] (positions holds at least count points).
  void AddLine(int32_t count, int32_t cellWidth, int32_t lineHeight, int32_t width, int32_t height,
               const std::vector<TPoint>& positions);
  void InsertLine(int32_t index);
  void AppendLine() { InsertLine(LineCount()); }
  // Cell i of line 0 moves to positions[i] (as many as both have).
  void PlaceCells(const std::vector<TPoint>& positions);

  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  int32_t Columns() const { return columns_; }
  VGridLineSprite* Line(int32_t index) const { return lines_.at(static_cast<size_t>(index)); }
  int32_t TotalWidth() const;
  void HideAllCells() { setCellsVisible(false); }
  void ShowAllCells() { setCellsVisible(true); }

 private:
  void removeLines();
  void setCellsVisible(bool visible);

  TCellFactory factory_;
  std::vector<VGridLineSprite*> lines_;
  int32_t columns_ = 0;
  int32_t lineHeight_ = 0;
  std::vector<int32_t> widths_;
};

class VPageListViewSprite : public AbstractSprite {
 public:
  using PageEvent = std::function<void(VPageListViewSprite* sender, VButtonSprite* button)>;
  // The cells filled on the current page in; the answer is not used.
  using LayoutEvent = std::function<int32_t(int32_t filledCount)>;

  // The document (borrowed) must outlive the view, or be detached with SetDocument(nullptr).
  VPageListViewSprite(VCellDocument* document, TCellFactory factory);
  ~VPageListViewSprite() override;

  void SetDocument(VCellDocument* document);
  VCellDocument* Document() const { return document_; }
  VGridPageSprite& Page() { return *page_; }

  // The buttons are borrowed; one freed before the view is forgotten.
  void SetNextButton(VButtonSprite* button);
  void SetPriorButton(VButtonSprite* button);
  void SetOnPageChanged(PageEvent event) { onPageChanged_ = std::move(event); }
  void SetOnLayout(LayoutEvent event) { onLayout_ = std::move(event); }
  void SetAutoHidePageButtons(bool hide) { autoHidePageButtons_ = hide; }
  void SetHideCellsOnFirstPage(bool hide) { hideCellsOnFirstPage_ = hide; }

  void SetPage(int32_t index);
  void FirstPage();
  void NextPage();
  void PriorPage();
  int32_t PageIndex() const { return pageIndex_; }
  int32_t CellsPerPage() const;
  int32_t PageCount() const;
  bool IsFirstPage() const { return pageIndex_ < 1; }
  bool IsLastPage() const { return pageIndex_ >= PageCount() - 1; }

  // Clamps the page, hands every cell of the page its value and reports the filled count.
  void Refresh();
  // Called for every cell of a refreshed page; empty here.
  virtual void FillCell(int32_t /*index*/, VCellValue* /*value*/) {}

  void SizeChanged() override;

 private:
  void updatePageButtons();

  VCellDocument* document_;
  struct TPageButton {
    VButtonSprite* Sprite = nullptr;
    std::weak_ptr<const void> Life;
    VButtonSprite* get() const { return Life.expired() ? nullptr : Sprite; }
  };
  void setButton(TPageButton& slot, VButtonSprite* button, bool next);

  TPageButton nextButton_;
  TPageButton priorButton_;
  bool autoHidePageButtons_ = false;
  PageEvent onPageChanged_;
  LayoutEvent onLayout_;
  bool hideCellsOnFirstPage_ = false;
  int32_t pageIndex_ = 0;
  VGridPageSprite* page_;
};
