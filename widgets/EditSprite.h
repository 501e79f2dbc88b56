#pragma once
// The one-line text input: chat input, name fields and the input box. The text is kept as
// GBK bytes and mirrored as UTF-16 units, one unit per character, so the caret moves over
// and deletes a double-byte character as one. Drawn in fixed cells: a single-byte
// character takes one cell, a double-byte one two (the client's faces are made that way).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/Y_DrawText.h"
#include "sprites/Sprites.h"
#include "widgets/UndoRedo.h"

class VEditSprite;

// One typed byte as the input hands it over (a double-byte character arrives as its two
// bytes): the whole character once it is complete, else empty. pendingLead keeps a lead
// byte (-1: none) so a box never holds half a character; a lead byte followed by a byte
// that cannot end it is dropped. Control bytes give nothing.
std::string TakeTypedGbkByte(int& pendingLead, char ch);

// The cell of the font on the canvas (half of "中" wide, as high), the canvas's font set to
// it; true when it differs from the cell given, which then takes it.
bool MeasureTextCell(AbstractCanvas& canvas, const TYFont& font, int32_t& cellWidth, int32_t& cellHeight);

// One state of an edit box for its undo history.
class TEditSpriteStateData final : public IStateData {
 public:
  explicit TEditSpriteStateData(VEditSprite& owner) : Owner(owner) {}
  // A snapshot may hold a password: its bytes are wiped when it goes.
  ~TEditSpriteStateData() override;
  void Capture() override;
  void Restore() override;

  const std::string& GetText() const { return Text; }

 private:
  VEditSprite& Owner;
  int32_t Caret = 0, SelAnchor = 0, WideCaret = 0;
  std::string Text;
  std::u16string WideText;
  int32_t LeftPad = 0, TopPad = 0, VisibleChars = 0, FirstVisible = 0, VisibleLines = 1;
};

class VEditSprite : public AbstractSprite {
 public:
  using NotifyEvent = std::function<void(VEditSprite* sender)>;
  using CharFilterEvent = std::function<bool(char ch)>;

  // The most bytes a box ever holds; MaxLength 0 means this.
  static constexpr int32_t kDefaultMaxLength = 499;
  static constexpr size_t kHistoryDepth = 60;

  VEditSprite();
  ~VEditSprite() override;

  const std::string& GetText() const { return Text; }
  // A text longer than MaxLength is cut at the last whole character that fits.
  void SetText(const std::string& text);
  void SetOnReturn(NotifyEvent e) { OnReturn = std::move(e); }
  void SetOnChange(NotifyEvent e) { OnChange = std::move(e); }
  // Asked for every typed byte; false refuses it.
  CharFilterEvent OnCharFilter;

  TYFont& GetFont() { return Font; }
  int32_t GetMaxLength() const { return MaxLength; }
  // 0 or less means kDefaultMaxLength. The text already there is not cut.
  void SetMaxLength(int32_t bytes) { MaxLength = bytes; }
  int32_t GetVisibleLines() const { return VisibleLines; }
  void SetVisibleLines(int32_t lines);

  int32_t GetCaret() const { return Caret; }
  int32_t GetSelAnchor() const { return SelAnchor; }
  int32_t GetWideCaret() const { return WideCaret; }
  const std::u16string& GetWideText() const { return WideText; }
  int32_t GetWideLength() const { return static_cast<int32_t>(WideText.size()); }
  int32_t GetFirstVisible() const { return FirstVisible; }
  int32_t GetVisibleChars() const { return VisibleChars; }
  int32_t GetCellWidth() const { return CellWidth; }
  int32_t GetCellHeight() const { return CellHeight; }
  int32_t GetLeftPad() const { return LeftPad; }
  int32_t GetTopPad() const { return TopPad; }
  // The selected bytes; empty without a selection.
  std::string GetSelText() const;
  // Caret (byte offset) to the character boundary at or before it; the anchor follows
  // unless the selection is kept.
  void SetCaret(int32_t byteOffset, bool keepSelection);
  IUndoRedo& GetHistory() { return *History; }

  // A password field: every byte shows as ch, and nothing goes to the clipboard. 0: plain.
  void SetPasswordChar(char ch);
  char GetPasswordChar() const { return PasswordChar; }
  // Overwrites the text and every undo snapshot with zeros, then empties them.
  void WipeText();

  TARGBColor32 SelectionColor = 0xFF008080u;
  TARGBColor32 CaretColor = 0xFF00FFFFu;

  void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoMouseMove(TShiftState shift, int x, int y) override;
  void Paint(AbstractSurface& surface) override;
  void Changed() override;
  void SizeChanged() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& ch) override;

  // The editing operations behind the keys.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  void Redo();

 private:
  friend class TEditSpriteStateData;

  int32_t maxLength() const { return MaxLength > 0 ? MaxLength : kDefaultMaxLength; }
  bool hasSelection() const { return Caret != SelAnchor; }
  void saveSnapshot();
  // Rebuilds the mirror from Text and WideCaret from Caret.
  void rebuildMirror();
  // The byte offset of the first n characters.
  int32_t bytesOfUnits(int32_t n) const;
  int32_t unitsOfBytes(int32_t bytes) const;
  // The character boundary at or before the byte offset, within the text.
  int32_t floorToChar(int32_t bytes) const;
  void moveCaretToUnit(int32_t unit, bool keepSelection);
  void deleteSelection(bool snapshot);
  // One character (one or two bytes) at the caret; false when it does not fit.
  bool insertChar(std::string_view ch);
  void makeCaretVisible(bool keepSelection);
  void updateVisibleChars();
  int32_t caretAtPoint(int x) const;

  NotifyEvent OnReturn;
  int32_t VisibleLines = 1;
  NotifyEvent OnChange;
  std::unique_ptr<IUndoRedo> History;
  int32_t Caret = 0;
  int32_t SelAnchor = 0;
  int32_t WideCaret = 0;
  std::string Text;
  std::u16string WideText;
  int32_t LeftPad = 2;
  int32_t TopPad = 2;
  int32_t VisibleChars = 0;
  int32_t FirstVisible = 0;
  int32_t MaxLength = kDefaultMaxLength;
  int32_t CellWidth = 12;
  int32_t CellHeight = 12;
  TYFont Font;
  // The lead byte of a double-byte character whose trail byte has not arrived yet.
  int PendingLead = -1;
  char PasswordChar = 0;
};
