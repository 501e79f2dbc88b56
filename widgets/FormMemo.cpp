/*
 * Edits, scrolls and paints text of many lines, stored as one GBK string per line without its line
 * break. Caret and Anchor are places made of a line and a byte column, and the text between them
 * is the selection. Edits change Lines and then call textChanged, which clamps the places,
 * refreshes the scroll bars, repaints and notifies; between BeginUpdate and EndUpdate that work is
 * put off and done once. The view is TopLine and LeftColumn, moved by the bars and by
 * makeCaretVisible. Paint measures the cell and draws just the rows in view.
 */
#include "widgets/FormMemo.h"

#include <algorithm>
#include <cmath>

#include "foundation/Errors.h"
#include "platform/Clipboard.h"
#include "platform/TextCodec.h"
#include "platform/VirtualKeys.h"
#include "widgets/EditSprite.h"
#include "widgets/FormControls.h"
#include "widgets/FormScrollBar.h"

namespace {

constexpr TCursor kTextCursor = -4;

int32_t size32(const std::string& s) { return static_cast<int32_t>(s.size()); }

// Rounds down for negative a as well, with b above 0: -1 over 12 gives -1, where plain division
// gives 0. placeAtPoint needs this for points above the text.
int32_t floorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The pieces of text between its line breaks (CR LF, LF or CR), the last one included.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    pieces.emplace_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add an
    // empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

// Joins the lines from from up to but not including to. No break follows the last one, so callers
// that need one add it.
std::string joinLines(const std::vector<std::string>& lines, size_t from, size_t to) {
  size_t total = 0;
  for (size_t i = from; i < to; ++i) total += lines[i].size() + 2;
  std::string out;
  out.reserve(total);
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += "\r\n";
    out += lines[i];
  }
  return out;
}

}  // namespace

VFormMemoSprite::VFormMemoSprite(TScrollBars bars) : Bars(bars) {
  Font.SetSize(9);
  Font.SetColor(kFormTextColor);
  Font.SetOnChange([this](TYFont&) { NewPaintId(); });
  SetCanFocus(true);
  SetCursor(kTextCursor);
  SetUseDefaultCursor(false);

  // The clips come before the bar because the bar is made from them and draws on them; they have
  // to outlive it.
  VerticalClips = std::make_unique<TFormScrollBarClips>(1);
  VerticalBar = AddChild(VerticalClips->CreateBar());
  // SetTopLine in turn sets the bar's position. Its early return for an unchanged line keeps the
  // two from calling each other over and over.
  VerticalBar->SetOnScroll([this](AbstractSprite*) { SetTopLine(VerticalBar->GetPosition()); });
  // HorizontalBar stays null for the other settings, so the code below tests it before each use.
  if (Bars == TScrollBars::Both) {
    HorizontalClips = std::make_unique<TFormScrollBarClips>(0);
    HorizontalBar = AddChild(HorizontalClips->CreateBar());
    HorizontalBar->SetOnScroll([this](AbstractSprite*) { SetLeftColumn(HorizontalBar->GetPosition()); });
  }
  layoutBars();
}

VFormMemoSprite::~VFormMemoSprite() {
  Font.SetOnChange(nullptr);
  // The bars draw on the clips: they go first.
  ClearChildren();
}

// ---- Lines -------------------------------------------------------------------------------

const std::string& VFormMemoSprite::Line(int32_t index) const {
  if (index < 0 || index >= LineCount()) RaiseListIndexError(index);
  return Lines[static_cast<size_t>(index)];
}

// Can only raise the width, which suits a line that was added or grew. A removal has to mark the
// width stale instead.
void VFormMemoSprite::noteWidth(const std::string& line) { Widest = std::max(Widest, size32(line)); }

int32_t VFormMemoSprite::WidestLine() const {
  // The full count over all lines is put off until the width is asked for, so replacing a long
  // text costs nothing until then.
  if (WidestStale) {
    Widest = 0;
    for (const std::string& line : Lines) Widest = std::max(Widest, size32(line));
    WidestStale = false;
  }
  return Widest;
}

// The string is stored as it is and not split, so a line break in it would stay inside the line.
// The caret does not move.
void VFormMemoSprite::AddLine(std::string line) {
  noteWidth(line);
  Lines.push_back(std::move(line));
  textChanged();
}

void VFormMemoSprite::Clear() {
  Lines.clear();
  Caret = Anchor = {};
  TopLine = LeftColumn = 0;
  Widest = 0;
  WidestStale = false;
  PendingLead = -1;
  textChanged();
}

std::string VFormMemoSprite::GetText() const { return joinLines(Lines, 0, Lines.size()); }

void VFormMemoSprite::SetText(std::string_view text) {
  std::vector<std::string> pieces = splitLines(text);
  // The text after the last line break is a line only when it is not empty.
  if (pieces.back().empty()) pieces.pop_back();
  Lines = std::move(pieces);
  Caret = Anchor = {};
  TopLine = LeftColumn = 0;
  WidestStale = true;
  PendingLead = -1;
  textChanged();
}

// Calls nest: after two BeginUpdate calls only the second EndUpdate reports, and only if something
// changed in between.
void VFormMemoSprite::BeginUpdate() { ++UpdateDepth; }

void VFormMemoSprite::EndUpdate() {
  if (UpdateDepth == 0) return;
  if (--UpdateDepth > 0 || !UpdatePending) return;
  // Cleared before the report, so an update begun by a handler starts afresh. The depth is already
  // 0 here, so textChanged goes through.
  UpdatePending = false;
  textChanged();
}

void VFormMemoSprite::textChanged() {
  if (UpdateDepth > 0) {
    UpdatePending = true;
    return;
  }
  // The places are clamped before anything else, so the scroll bars, the repaint and the handlers
  // never see a caret on a line that has gone.
  Caret = clampPlace(Caret);
  Anchor = clampPlace(Anchor);
  updateBars();
  NewPaintId();
  Changed();
  if (OnChange) OnChange(this);
}

// ---- Places ------------------------------------------------------------------------------

int32_t VFormMemoSprite::floorToChar(int32_t line, int32_t column) const {
  const std::string& text = Lines[static_cast<size_t>(line)];
  if (column <= 0) return 0;
  return static_cast<int32_t>(GbkTruncate(text, static_cast<size_t>(column)).size());
}

// Goes forward from the start of the line, since a GBK trail byte can look like a lead byte when
// read backwards. In a中b column 3 gives 1, and column 0 stays 0.
int32_t VFormMemoSprite::charBefore(int32_t line, int32_t column) const {
  const std::string& text = Lines[static_cast<size_t>(line)];
  int32_t at = 0;
  while (at < column) {
    const int32_t next = at + static_cast<int32_t>(GbkCharLength(text, static_cast<size_t>(at)));
    if (next >= column) break;
    at = next;
  }
  return at;
}

// In a中b column 1 gives 3. At the end of the line it stays there; going on to the next line is up
// to the caller.
int32_t VFormMemoSprite::charAfter(int32_t line, int32_t column) const {
  const std::string& text = Lines[static_cast<size_t>(line)];
  if (column >= size32(text)) return size32(text);
  return column + static_cast<int32_t>(GbkCharLength(text, static_cast<size_t>(column)));
}

TMemoPlace VFormMemoSprite::endOfText() const {
  if (Lines.empty()) return {};
  return {LineCount() - 1, size32(Lines.back())};
}

TMemoPlace VFormMemoSprite::clampPlace(TMemoPlace place) const {
  if (Lines.empty()) return {};
  // The line is settled first because the column's limit is the length of that line. Up and Down
  // count on this: they pass the old column, and a shorter line cuts it, after which the longer
  // column is forgotten.
  place.Line = std::clamp(place.Line, 0, LineCount() - 1);
  place.Column = floorToChar(place.Line, std::min(place.Column, size32(Lines[static_cast<size_t>(place.Line)])));
  return place;
}

void VFormMemoSprite::SetCaret(TMemoPlace place, bool keepSelection) { moveCaret(place, keepSelection); }

void VFormMemoSprite::moveCaret(TMemoPlace place, bool keepSelection) {
  Caret = clampPlace(place);
  if (!keepSelection) Anchor = Caret;
  // A lead byte typed at the old place must not pair with a byte typed at the new one.
  PendingLead = -1;
  makeCaretVisible();
  NewPaintId();
}

void VFormMemoSprite::SelectAll() {
  Anchor = {};
  // The caret takes the far end, so the view scrolls to the last line.
  Caret = endOfText();
  makeCaretVisible();
  NewPaintId();
}

std::string VFormMemoSprite::GetSelText() const {
  if (!HasSelection()) return {};
  const TMemoPlace from = std::min(Caret, Anchor), to = std::max(Caret, Anchor);
  const std::string& first = Lines[static_cast<size_t>(from.Line)];
  if (from.Line == to.Line)
    return first.substr(static_cast<size_t>(from.Column), static_cast<size_t>(to.Column - from.Column));
  std::string out = first.substr(static_cast<size_t>(from.Column));
  out += "\r\n";
  // Whole lines in between exist only when the ends are at least two lines apart. joinLines leaves
  // its end open, hence the break added after it. From column 1 of abc to column 1 of de the
  // result is bc, CR LF, d.
  if (to.Line > from.Line + 1) {
    out += joinLines(Lines, static_cast<size_t>(from.Line) + 1, static_cast<size_t>(to.Line));
    out += "\r\n";
  }
  out += Lines[static_cast<size_t>(to.Line)].substr(0, static_cast<size_t>(to.Column));
  return out;
}

// ---- Editing -----------------------------------------------------------------------------

void VFormMemoSprite::deleteRange(TMemoPlace from, TMemoPlace to) {
  if (!(from < to)) return;
  std::string& first = Lines[static_cast<size_t>(from.Line)];
  if (size32(first) >= Widest || size32(Lines[static_cast<size_t>(to.Line)]) >= Widest) WidestStale = true;
  const std::string tail = Lines[static_cast<size_t>(to.Line)].substr(static_cast<size_t>(to.Column));
  first.resize(static_cast<size_t>(from.Column));
  first += tail;
  // Removes the lines after the first up to and including the last; on a single line the range is
  // empty. The reference first is not used after this. Callers still have to call textChanged.
  Lines.erase(Lines.begin() + from.Line + 1, Lines.begin() + to.Line + 1);
  Caret = Anchor = from;
}

void VFormMemoSprite::deleteSelection() {
  if (!HasSelection()) return;
  deleteRange(std::min(Caret, Anchor), std::max(Caret, Anchor));
}

// Replaces the selection, or inserts at the caret when there is none. The given text must not be a
// view into this memo's own lines, since they change before it is read.
void VFormMemoSprite::InsertText(std::string_view text) {
  deleteSelection();
  PendingLead = -1;
  // An empty memo has no line for the caret to stand on, so one is made.
  if (Lines.empty()) Lines.emplace_back();
  std::vector<std::string> pieces = splitLines(text);
  std::string& line = Lines[static_cast<size_t>(Caret.Line)];
  // The rest of the line is set aside, because it belongs after the last inserted piece and not
  // after the first.
  const std::string tail = line.substr(static_cast<size_t>(Caret.Column));
  line.resize(static_cast<size_t>(Caret.Column));
  line += pieces.front();
  if (pieces.size() == 1) {
    Caret.Column += size32(pieces.front());
    line += tail;
    noteWidth(line);
  } else {
    noteWidth(line);
    Caret = {Caret.Line + static_cast<int32_t>(pieces.size()) - 1, size32(pieces.back())};
    pieces.back() += tail;
    for (size_t i = 1; i < pieces.size(); ++i) noteWidth(pieces[i]);
    // Caret.Line already points at the last new line, so this counts back to the one after the
    // starting line: 6 - 3 + 2 = 5. The insertion can move the strings in memory, so line is not
    // used beyond it.
    Lines.insert(Lines.begin() + (Caret.Line - static_cast<int32_t>(pieces.size()) + 2),
                 std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
  }
  Anchor = Caret;
  textChanged();
  // Comes after textChanged, so the bars already have the range for the new lines when their
  // position is set.
  makeCaretVisible();
}

void VFormMemoSprite::CopyToClipboard() {
  if (HasSelection()) SetClipboardText(GetSelText());
}

void VFormMemoSprite::CutToClipboard() {
  if (!HasSelection()) return;
  CopyToClipboard();
  deleteSelection();
  textChanged();
  makeCaretVisible();
}

void VFormMemoSprite::PasteFromClipboard() {
  const std::optional<std::string> clip = GetClipboardText();
  if (clip) InsertText(*clip);
}

void VFormMemoSprite::KeyPress(char& ch) {
  // Control bytes come back empty, so the character of the Return key adds nothing here; the line
  // break is made in KeyDown.
  const std::string character = TakeTypedGbkByte(PendingLead, ch);
  if (!character.empty()) InsertText(character);
}

void VFormMemoSprite::KeyDown(uint16_t& key, TShiftState shift) {
  const bool shiftHeld = (shift & ssShift) != 0;
  const bool ctrlHeld = (shift & ssCtrl) != 0;
  if (ctrlHeld) {
    if (IsLetterKey(key, 'A')) return SelectAll();
    if (IsLetterKey(key, 'C')) return CopyToClipboard();
    if (IsLetterKey(key, 'X')) return CutToClipboard();
    if (IsLetterKey(key, 'V')) return PasteFromClipboard();
  }
  const TMemoPlace at = Caret;
  const auto lineLength = [&](int32_t line) {
    // Home and End may be pressed in an empty memo, where there is no line to measure.
    return Lines.empty() ? 0 : size32(Lines[static_cast<size_t>(line)]);
  };
  switch (key) {
    case kVkBack:
    case kVkDelete: {
      PendingLead = -1;
      if (HasSelection()) {
        deleteSelection();
      } else if (Lines.empty()) {
        return;
      } else if (key == kVkBack) {
        // Within a line one character goes. At column 0 the range runs from the end of the line
        // above to the caret, which joins the two lines. At the very start nothing changes and
        // nothing is reported. Delete does the same forwards.
        if (at.Column > 0) deleteRange({at.Line, charBefore(at.Line, at.Column)}, at);
        else if (at.Line > 0) deleteRange({at.Line - 1, lineLength(at.Line - 1)}, at);
        else return;
      } else {
        if (at.Column < lineLength(at.Line)) deleteRange(at, {at.Line, charAfter(at.Line, at.Column)});
        else if (at.Line + 1 < LineCount()) deleteRange(at, {at.Line + 1, 0});
        else return;
      }
      textChanged();
      makeCaretVisible();
      return;
    }
    case kVkReturn: return InsertText("\r\n");
    case kVkHome: return moveCaret(ctrlHeld ? TMemoPlace{} : TMemoPlace{at.Line, 0}, shiftHeld);
    case kVkEnd: return moveCaret(ctrlHeld ? endOfText() : TMemoPlace{at.Line, lineLength(at.Line)}, shiftHeld);
    case kVkLeft:
      if (Lines.empty()) return;
      if (at.Column > 0) return moveCaret({at.Line, charBefore(at.Line, at.Column)}, shiftHeld);
      if (at.Line > 0) return moveCaret({at.Line - 1, lineLength(at.Line - 1)}, shiftHeld);
      // Already at the start, yet still a move: without Shift it drops the selection.
      return moveCaret(at, shiftHeld);
    case kVkRight:
      if (Lines.empty()) return;
      if (at.Column < lineLength(at.Line)) return moveCaret({at.Line, charAfter(at.Line, at.Column)}, shiftHeld);
      if (at.Line + 1 < LineCount()) return moveCaret({at.Line + 1, 0}, shiftHeld);
      return moveCaret(at, shiftHeld);
    case kVkUp: return moveCaret({at.Line - 1, at.Column}, shiftHeld);
    case kVkDown: return moveCaret({at.Line + 1, at.Column}, shiftHeld);
    // One line at least, so the key still works when no full row fits or the cell has not been
    // measured. clampPlace stops it at the first line.
    case kVkPageUp: return moveCaret({at.Line - std::max(1, VisibleRows()), at.Column}, shiftHeld);
    case kVkPageDown: return moveCaret({at.Line + std::max(1, VisibleRows()), at.Column}, shiftHeld);
    default: AbstractSprite::KeyDown(key, shift);
  }
}

// ---- View --------------------------------------------------------------------------------

TRect VFormMemoSprite::TextArea() const {
  const int32_t right = GetWidth() - kPad - (VerticalBar ? kFormScrollBarSize : 0);
  const int32_t bottom = GetHeight() - kPad - (HorizontalBar ? kFormScrollBarSize : 0);
  return {kPad, kPad, std::max<int32_t>(kPad, right), std::max<int32_t>(kPad, bottom)};
}

int32_t VFormMemoSprite::VisibleRows() const {
  const TRect a = TextArea();
  return CellHeight > 0 ? (a.Bottom - a.Top) / CellHeight : 0;
}

int32_t VFormMemoSprite::VisibleColumns() const {
  const TRect a = TextArea();
  return CellWidth > 0 ? (a.Right - a.Left) / CellWidth : 0;
}

void VFormMemoSprite::SetTopLine(int32_t line) {
  // The last position puts the last line at the bottom: 100 lines with 20 rows stop at 80. When
  // all lines fit, only 0 is left.
  line = std::clamp(line, 0, std::max(0, LineCount() - VisibleRows()));
  if (line == TopLine) return;
  TopLine = line;
  if (VerticalBar) VerticalBar->SetPosition(TopLine);
  NewPaintId();
}

void VFormMemoSprite::SetLeftColumn(int32_t column) {
  // The extra column makes room for the caret behind the widest line. At a width of 50 with 40
  // columns the limit is 11, just what makeCaretVisible asks for with the caret at 50: 50 - 40 +
  // 1.
  column = std::clamp(column, 0, std::max(0, WidestLine() + 1 - VisibleColumns()));
  if (column == LeftColumn) return;
  LeftColumn = column;
  if (HorizontalBar) HorizontalBar->SetPosition(LeftColumn);
  NewPaintId();
}

void VFormMemoSprite::makeCaretVisible() {
  if (UpdateDepth > 0) return;
  const int32_t rows = std::max(1, VisibleRows());
  if (Caret.Line < TopLine) SetTopLine(Caret.Line);
  else if (Caret.Line >= TopLine + rows) SetTopLine(Caret.Line - rows + 1);
  const int32_t columns = std::max(1, VisibleColumns());
  if (Caret.Column < LeftColumn) SetLeftColumn(Caret.Column);
  else if (Caret.Column >= LeftColumn + columns) SetLeftColumn(Caret.Column - columns + 1);
}

// Each bar gives up its end to the other when both exist, which leaves the corner square that
// Paint fills.
void VFormMemoSprite::layoutBars() {
  const int32_t w = GetWidth(), h = GetHeight();
  const int32_t bar = kFormScrollBarSize;
  if (VerticalBar) {
    VerticalBar->SetPos(std::max(0, w - kPad - bar), kPad);
    VerticalBar->SetHeight(std::max(0, h - 2 * kPad - (HorizontalBar ? bar : 0)));
  }
  if (HorizontalBar) {
    HorizontalBar->SetPos(kPad, std::max(0, h - kPad - bar));
    HorizontalBar->SetWidth(std::max(0, w - 2 * kPad - (VerticalBar ? bar : 0)));
  }
}

void VFormMemoSprite::updateBars() {
  const int32_t maxTop = std::max(0, LineCount() - VisibleRows());
  // After lines have gone, or the control has grown, the old top line may lie past the limit; this
  // pulls the view back.
  TopLine = std::clamp(TopLine, 0, maxTop);
  if (VerticalBar) {
    VerticalBar->SetRange(TopLine, 0, maxTop);
    // A page is one row short of the view, so one line stays in sight as a guide.
    VerticalBar->SetPageStep(std::max(1, VisibleRows() - 1));
  }
  const int32_t maxLeft = std::max(0, WidestLine() + 1 - VisibleColumns());
  LeftColumn = std::clamp(LeftColumn, 0, maxLeft);
  if (HorizontalBar) {
    HorizontalBar->SetRange(LeftColumn, 0, maxLeft);
    HorizontalBar->SetPageStep(std::max(1, VisibleColumns() - 1));
  }
}

void VFormMemoSprite::SizeChanged() {
  layoutBars();
  updateBars();
}

void VFormMemoSprite::DoResize() {
  AbstractSprite::DoResize();
  layoutBars();
  updateBars();
}

TMemoPlace VFormMemoSprite::placeAtPoint(int x, int y) const {
  if (Lines.empty() || CellHeight <= 0 || CellWidth <= 0) return {};
  // A point above the text gives a row before TopLine, so dragging out at the top scrolls upwards
  // as moveCaret follows the caret. Below the text, rows past the view do the same downwards.
  const int32_t row = TopLine + floorDiv(y - kPad, CellHeight);
  const int32_t line = std::clamp(row, 0, LineCount() - 1);
  const int32_t column =
      LeftColumn + static_cast<int32_t>(std::lrint(static_cast<double>(x - kPad) / CellWidth));
  return clampPlace({line, std::max(0, column)});
}

void VFormMemoSprite::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseDown(button, shift, x, y);
  // Shift keeps the anchor and stretches the selection to the point; a plain press starts a new
  // one.
  if (button == TMouseButton::mbLeft) moveCaret(placeAtPoint(x, y), (shift & ssShift) != 0);
}

void VFormMemoSprite::DoMouseMove(TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseMove(shift, x, y);
  if (GetCaptured()) moveCaret(placeAtPoint(x, y), true);
}

void VFormMemoSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  AbstractCanvas& canvas = surface.GetCanvas();
  // Row and column counts come from the cell, so the bars are set again when it changes. The call
  // also puts the font on the canvas for the text below.
  if (MeasureTextCell(canvas, Font, CellWidth, CellHeight)) updateBars();
  const TRect r = GetAbsoluteRect();
  canvas.FillRect(r, kFormWindowColor, false);
  DrawFormSunkenEdge(canvas, r);
  if (VerticalBar && HorizontalBar) {
    // The square where the two bars meet.
    canvas.FillRect({r.Right - kPad - kFormScrollBarSize, r.Bottom - kPad - kFormScrollBarSize, r.Right - kPad,
                     r.Bottom - kPad},
                    kFormFaceColor, false);
  }
  LastRowsPainted = 0;
  if (CellWidth <= 0 || CellHeight <= 0) return;
  const TRect area = TextArea();
  const TRect clip{r.Left + area.Left, r.Top + area.Top, r.Left + area.Right, r.Top + area.Bottom};
  const TMemoPlace selFrom = std::min(Caret, Anchor), selTo = std::max(Caret, Anchor);
  // Two more than fit: one for a character that starts left of the view, one for the column cut by
  // the right edge.
  const int32_t columns = VisibleColumns() + 2;
  const TARGBColor32 colour = Font.GetColor();
  // Only the rows in view, the last one cut by the frame.
  const int32_t rows = std::min(LineCount() - TopLine, VisibleRows() + 1);
  for (int32_t row = 0; row < rows; ++row) {
    const int32_t index = TopLine + row;
    const std::string& line = Lines[static_cast<size_t>(index)];
    const int32_t top = clip.Top + row * CellHeight;
    // The first character shown is the one at or before the left column, so a double-byte
    // character cut by the edge shows its right half.
    const int32_t first = std::min(floorToChar(index, LeftColumn), size32(line));
    const std::string_view shown = GbkTruncate(std::string_view(line).substr(static_cast<size_t>(first)),
                                               static_cast<size_t>(columns));
    const int32_t shownEnd = first + static_cast<int32_t>(shown.size());
    const auto xOf = [&](int32_t column) { return clip.Left + (column - LeftColumn) * CellWidth; };
    const auto part = [&](int32_t from, int32_t to) {
      return std::string(shown.substr(static_cast<size_t>(from - first), static_cast<size_t>(to - from)));
    };
    // Without a selection on this row both stay at first, so the first two text calls are skipped
    // and the third draws it all.
    int32_t a = first, b = first;  // the selected columns of this row within what is shown
    if (index >= selFrom.Line && index <= selTo.Line && HasSelection()) {
      a = index == selFrom.Line ? std::clamp(selFrom.Column, first, shownEnd) : first;
      b = index == selTo.Line ? std::clamp(selTo.Column, first, shownEnd) : shownEnd;
      // A selection that goes on past the end of the line shows one cell more.
      const int32_t fillEnd = index < selTo.Line && b == size32(line) ? b + 1 : b;
      if (fillEnd > a) {
        TRect fill{xOf(a), top, xOf(fillEnd), top + CellHeight};
        // FillRect is not given the clip, so the fill is cut by hand; otherwise a half-visible
        // character or the last row would colour the frame or a bar.
        fill.Left = std::max(fill.Left, clip.Left);
        fill.Right = std::min(fill.Right, clip.Right);
        fill.Bottom = std::min(fill.Bottom, clip.Bottom);
        if (fill.Left < fill.Right && fill.Top < fill.Bottom) canvas.FillRect(fill, SelectionColor, false);
      }
    }
    if (a > first) canvas.TextOutClipped(xOf(first), top, clip, part(first, a), colour);
    if (b > a) canvas.TextOutClipped(xOf(a), top, clip, part(a, b), SelectionTextColor);
    if (shownEnd > b) canvas.TextOutClipped(xOf(b), top, clip, part(b, shownEnd), colour);
    ++LastRowsPainted;
  }
  // The caret can be scrolled out of view with the bars, so its row and x are both tested before
  // drawing.
  if (GetFocused() && Caret.Line >= TopLine && Caret.Line < TopLine + rows) {
    const int32_t x = clip.Left + (Caret.Column - LeftColumn) * CellWidth;
    const int32_t top = clip.Top + (Caret.Line - TopLine) * CellHeight;
    if (x >= clip.Left && x < clip.Right)
      canvas.DrawLine(x, top, x, std::min(top + CellHeight, clip.Bottom) - 1, colour);
  }
}
