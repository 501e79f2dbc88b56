#pragma once
// A list of strings shown in a fixed number of label cells that scroll through a longer
// list, with a selection, hover highlighting and an optional linked scroll bar; the
// coloured form gives every line a text colour of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "graphics/Y_DrawText.h"
#include "widgets/ControlSprite.h"
#include "widgets/ScrollBarSprite.h"

// The list's strings. IndexOf compares without regard to ASCII case, in single-byte
// characters only.
class VStrListSpriteDoc {
 public:
  virtual ~VStrListSpriteDoc() = default;

  int Count() const { return static_cast<int>(Items.size()); }
  // std::out_of_range outside the list.
  const std::string& Get(int index) const { return Items.at(static_cast<size_t>(index)); }
  void Insert(int index, const std::string& text);
  void Delete(int index);
  void Clear() {
    Items.clear();
    Folded.clear();
  }
  int IndexOf(const std::string& text) const;

 private:
  std::vector<std::string> Items;
  // The items folded, so a text not in the list is answered without a walk.
  std::unordered_multiset<std::string> Folded;
};

class VStrListCellSprite : public VLabelSprite {
 public:
  VStrListCellSprite();

  int32_t GetItemIndex() const { return ItemIndex; }
  void SetItemIndex(int32_t index) { ItemIndex = index; }
  bool GetSelected() const { return Selected; }
  void SetSelected(bool selected) { Selected = selected; }
  bool GetSurfaceMode() const { return SurfaceMode; }
  void SetSurfaceMode(bool on) { SurfaceMode = on; }
  // Borrowed.
  void SetHoverSurface(AbstractSurface* s) { HoverSurface = s; }
  void SetSelectedSurface(AbstractSurface* s) { SelectedSurface = s; }
  TARGBColor32 GetHoverColor() const { return HoverColor; }
  void SetHoverColor(TARGBColor32 c) { HoverColor = c; }
  TARGBColor32 GetSelectedColor() const { return SelectedColor; }
  void SetSelectedColor(TARGBColor32 c) { SelectedColor = c; }
  void SetHoverFont(bool highlight, TARGBColor32 colour);
  // The font and colour the cell shows when not hovered; a hovered cell that highlights
  // keeps the hover colour until the mouse leaves.
  void SetNormalFont(const TYFont& font);
  void SetNormalFontColor(TARGBColor32 colour);
  TARGBColor32 GetNormalFontColor() const { return NormalFontColor; }

  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void Paint(AbstractSurface& surface) override;

 private:
  void showFontColour();

  int32_t ItemIndex = -1;
  bool Selected = false;
  bool SurfaceMode = false;
  AbstractSurface* HoverSurface = nullptr;
  AbstractSurface* SelectedSurface = nullptr;
  TARGBColor32 HoverColor = 0;
  TARGBColor32 SelectedColor = 0;
  bool HighlightFontOnHover = false;
  TARGBColor32 HoverFontColor = 0;
  TARGBColor32 NormalFontColor = 0;
};

class VStrListSprite : public AbstractSprite {
 public:
  using SelectEvent = std::function<void(VStrListSprite* sender, int index)>;
  using NotifyEvent = std::function<void(VStrListSprite* sender)>;

  // CellWidth wide and rows x RowHeight high, with rows empty cells.
  static std::unique_ptr<VStrListSprite> Create(int32_t cellWidth, int32_t rowHeight,
                                                int32_t rows);
  // Leaves a linked bar that still lives without its scroll handler.
  ~VStrListSprite() override;

  void SetVisibleCount(int32_t n);
  int32_t VisibleCount() const { return static_cast<int32_t>(Cells.size()); }
  VStrListCellSprite* GetCell(int i) const { return Cells.at(static_cast<size_t>(i)); }

  int Count() const { return Doc->Count(); }
  const std::string& GetString(int index) const { return Doc->Get(index); }
  // Exact, case-sensitive; -1 when absent.
  int IndexOfText(const std::string& text) const;
  // The item's index; with unique items an item equal in any ASCII case is found instead.
  int Insert(int index, const std::string& text);
  // Nothing for an index outside the list.
  virtual void Delete(int index);
  virtual void Clear();
  virtual void Refresh();
  // Between the two the list changes without refreshing its cells; the last EndUpdate
  // refreshes once. They nest.
  void BeginUpdate() { ++UpdateDepth; }
  void EndUpdate();

  int GetSelected() const { return Selected; }
  // Clamped to -1..Count - 1.
  void SetSelected(int index);
  void SetOnSelect(SelectEvent e) { OnSelect = std::move(e); }
  void SetOnRefreshed(NotifyEvent e) { OnRefreshed = std::move(e); }
  bool GetUniqueItems() const { return UniqueItems; }
  void SetUniqueItems(bool on) { UniqueItems = on; }

  TYFont& GetFont() { return *Font; }
  void SetFontSize(int32_t points) { Font->SetSize(points); }
  void SetSelectedColor(TARGBColor32 colour);
  TARGBColor32 GetSelectedColor() const { return SelectedColor; }
  TARGBColor32 GetHoverColor() const { return HoverColor; }
  void SetHoverColor(TARGBColor32 colour) { HoverColor = colour; }
  void SetHoverFont(bool highlight, TARGBColor32 colour) {
    HighlightFontOnHover = highlight;
    HoverFontColor = colour;
  }
  // Used at the next update of the cells.
  void SetSurfaceMode(bool on) { SurfaceMode = on; }
  void SetHoverSurface(AbstractSurface* s) { HoverSurface = s; }
  void SetSelectedSurface(AbstractSurface* s) { SelectedSurface = s; }

  // Links the bar (borrowed; it lives beside the list in the tree) and gives it the range;
  // with place it stands at the list's right edge with the list's height.
  void AttachScrollBar(VScrollBarSprite* bar, bool place);
  // Null once the bar has gone.
  VScrollBarSprite* GetScrollBar() const;
  // The bar's position, or 0 without a bar.
  int TopIndex() const;

  void UpdateSelectedText();
  void RestoreSelection();

 protected:
  VStrListSprite(int32_t cellWidth, int32_t rowHeight);
  // Makes the document and the first cells: the constructor cannot, since both go through
  // operations a derived list may replace.
  void Init(int32_t rows);

  virtual std::unique_ptr<VStrListCellSprite> CreateCell();
  virtual std::unique_ptr<VStrListSpriteDoc> CreateDoc();
  virtual void UpdateCell(int cellIndex, int itemIndex);
  int scrollMax() const;

  std::unique_ptr<VStrListSpriteDoc> Doc;
  std::vector<VStrListCellSprite*> Cells;  // children of the list
  int32_t CellWidth;
  int32_t RowHeight;
  std::unique_ptr<TYFont> Font;

 private:
  void cellClicked(VStrListCellSprite* cell);

  int Selected = -1;
  VScrollBarSprite* ScrollBar = nullptr;
  std::weak_ptr<const void> ScrollBarLife;
  bool UniqueItems = false;
  int32_t UpdateDepth = 0;
  TARGBColor32 HoverColor = 0xFFFFEEA0u;
  TARGBColor32 SelectedColor = 0xFFF0C080u;
  TARGBColor32 HoverFontColor = 0;
  bool HighlightFontOnHover = false;
  bool SurfaceMode = false;
  AbstractSurface* HoverSurface = nullptr;
  AbstractSurface* SelectedSurface = nullptr;
  bool StoredHasSelection = false;
  std::string StoredText;
  int32_t StoredPosition = 0;
  SelectEvent OnSelect;
  NotifyEvent OnRefreshed;
};

class VColorStrListSprite : public VStrListSprite {
 public:
  static std::unique_ptr<VColorStrListSprite> Create(int32_t cellWidth, int32_t rowHeight,
                                                     int32_t rows);

  // Adds at the end with its own colour; returns the index (of the equal item already
  // there in a unique list, whose colour stays).
  int AddColorString(const std::string& text, TARGBColor32 colour);
  const std::vector<TARGBColor32>& GetColors() const { return Colors; }

  void Delete(int index) override;
  void Clear() override;

 protected:
  using VStrListSprite::VStrListSprite;
  void UpdateCell(int cellIndex, int itemIndex) override;

 private:
  std::vector<TARGBColor32> Colors;
};
