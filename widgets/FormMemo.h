#pragma once
// The forms' multi-line plain text box: GBK lines with a caret and a selection, typing,
// Backspace and Delete, Enter, the arrow and page keys, Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V,
// and scroll bars. Drawn in fixed cells like the one-line box (a single-byte character
// takes one cell, a double-byte one two, so a line's width in cells is its length in
// bytes), and only the rows in view are drawn, so a day's log stays quick.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Y_DrawText.h"
#include "sprites/Sprites.h"

class TFormScrollBarClips;
class VScrollBarSprite;

// A place in the text: line index and byte offset in that line (at a character boundary).
struct TMemoPlace {
  int32_t Line = 0;
  int32_t Column = 0;
  friend bool operator==(const TMemoPlace&, const TMemoPlace&) = default;
  friend auto operator<=>(const TMemoPlace&, const TMemoPlace&) = default;
};

class VFormMemoSprite : public AbstractSprite {
 public:
  using NotifyEvent = std::function<void(VFormMemoSprite* sender)>;
  enum class TScrollBars { Vertical, Both };

  static constexpr int32_t kPad = 2;  // inside the sunken frame

  explicit VFormMemoSprite(TScrollBars bars);
  ~VFormMemoSprite() override;

  // ---- Lines ---------------------------------------------------------------------------
  int32_t LineCount() const { return static_cast<int32_t>(Lines.size()); }
  // std::out_of_range with the list index error outside the lines.
  const std::string& Line(int32_t index) const;
  const std::vector<std::string>& GetLines() const { return Lines; }
  // A line as it is (no line breaks are looked for in it).
  void AddLine(std::string line);
  void Clear();
  // The lines joined with CR LF.
  std::string GetText() const;
  // Split at CR LF, LF and CR.
  void SetText(std::string_view text);
  // Between the two, changes only mark the box: the scroll bars and the view are set once
  // at the end. Nests.
  void BeginUpdate();
  void EndUpdate();

  // ---- Caret and selection -------------------------------------------------------------
  TMemoPlace GetCaret() const { return Caret; }
  TMemoPlace GetAnchor() const { return Anchor; }
  // To the character boundary at or before the place, within the text; the anchor follows
  // unless the selection is kept. The view follows the caret.
  void SetCaret(TMemoPlace place, bool keepSelection);
  void SelectAll();
  bool HasSelection() const { return Caret != Anchor; }
  // The selected text, lines joined with CR LF.
  std::string GetSelText() const;
  // Replaces the selection (or inserts at the caret) with text split at its line breaks.
  void InsertText(std::string_view text);

  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // ---- View ----------------------------------------------------------------------------
  int32_t GetTopLine() const { return TopLine; }
  void SetTopLine(int32_t line);
  // The first column (in cells) in view.
  int32_t GetLeftColumn() const { return LeftColumn; }
  void SetLeftColumn(int32_t column);
  int32_t VisibleRows() const;
  int32_t VisibleColumns() const;
  int32_t GetCellWidth() const { return CellWidth; }
  int32_t GetCellHeight() const { return CellHeight; }
  // The widest line's length in bytes (= cells).
  int32_t WidestLine() const;
  // How many rows the last paint drew.
  int32_t RowsPainted() const { return LastRowsPainted; }
  VScrollBarSprite* GetVerticalBar() const { return VerticalBar; }
  VScrollBarSprite* GetHorizontalBar() const { return HorizontalBar; }
  TYFont& GetFont() { return Font; }
  // The text area in the sprite's own coordinates (inside the frame, beside the bars).
  TRect TextArea() const;

  void SetOnChange(NotifyEvent e) { OnChange = std::move(e); }

  TARGBColor32 SelectionColor = 0xFF000080u;
  TARGBColor32 SelectionTextColor = 0xFFFFFFFFu;

  void Paint(AbstractSurface& surface) override;
  void SizeChanged() override;
  void DoResize() override;
  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoMouseMove(TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& ch) override;

 private:
  void textChanged();
  // Lays out the bars and sets their ranges and positions from the view.
  void updateBars();
  void layoutBars();
  void makeCaretVisible();
  void moveCaret(TMemoPlace place, bool keepSelection);
  int32_t floorToChar(int32_t line, int32_t column) const;
  // The boundary of the character before (after) the column.
  int32_t charBefore(int32_t line, int32_t column) const;
  int32_t charAfter(int32_t line, int32_t column) const;
  TMemoPlace endOfText() const;
  TMemoPlace clampPlace(TMemoPlace place) const;
  TMemoPlace placeAtPoint(int x, int y) const;
  void deleteRange(TMemoPlace from, TMemoPlace to);
  void deleteSelection();
  void noteWidth(const std::string& line);

  std::vector<std::string> Lines;
  TMemoPlace Caret;
  TMemoPlace Anchor;
  int32_t TopLine = 0;
  int32_t LeftColumn = 0;
  int32_t CellWidth = 6;
  int32_t CellHeight = 12;
  int32_t UpdateDepth = 0;
  bool UpdatePending = false;
  // The widest line's bytes; recounted when a line that may have been the widest shrank.
  mutable int32_t Widest = 0;
  mutable bool WidestStale = false;
  int32_t LastRowsPainted = 0;
  // The lead byte of a double-byte character whose trail byte has not arrived yet.
  int PendingLead = -1;
  TScrollBars Bars;
  std::unique_ptr<TFormScrollBarClips> VerticalClips;
  std::unique_ptr<TFormScrollBarClips> HorizontalClips;
  VScrollBarSprite* VerticalBar = nullptr;  // children
  VScrollBarSprite* HorizontalBar = nullptr;
  TYFont Font;
  NotifyEvent OnChange;
};
