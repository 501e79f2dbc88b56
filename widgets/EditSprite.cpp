/*
 * Edits, selects, undoes and draws a single line of GBK text held in a sprite. Text and the byte
 * offsets Caret and SelAnchor are the source; rebuildMirror derives WideText and WideCaret from
 * them, so it has to run after a change to Text. Typing, pasting, cutting and SetText push a
 * snapshot first, then alter the text, bring the caret into view and report through Changed. Key
 * moves count in characters and mouse moves in byte columns, and both end on a character boundary.
 * Paint measures the font cell, on which the scrolling and the hit test depend.
 */
#include "widgets/EditSprite.h"

#include <algorithm>
#include <cmath>

#include "platform/Clipboard.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"
#include "platform/VirtualKeys.h"

namespace {

// The text cursor.
constexpr TCursor kTextCursor = -4;

int32_t size32(const std::string& s) { return static_cast<int32_t>(s.size()); }

}  // namespace

// ---- Snapshot ----------------------------------------------------------------------------

namespace {

// Zeros the characters before clear(), which by itself would only set the length to 0 and leave
// them in the buffer. The size is in bytes, so the UTF-16 mirror is covered as well.
template <typename Text>
void wipeBytes(Text& text) {
  WipeBytes(text.data(), text.size() * sizeof(text[0]));
  text.clear();
}

}  // namespace

TEditSpriteStateData::~TEditSpriteStateData() {
  wipeBytes(Text);
  wipeBytes(WideText);
}

void TEditSpriteStateData::Capture() {
  Caret = Owner.Caret;
  SelAnchor = Owner.SelAnchor;
  WideCaret = Owner.WideCaret;
  Text = Owner.Text;
  WideText = Owner.WideText;
  LeftPad = Owner.LeftPad;
  TopPad = Owner.TopPad;
  VisibleChars = Owner.VisibleChars;
  FirstVisible = Owner.FirstVisible;
  VisibleLines = Owner.VisibleLines;
}

// Puts the fields back without a repaint or a notification; Undo and Redo do both afterwards. A
// lead byte still waiting belonged to the text being replaced, so it is dropped.
void TEditSpriteStateData::Restore() {
  Owner.Caret = Caret;
  Owner.SelAnchor = SelAnchor;
  Owner.WideCaret = WideCaret;
  Owner.Text = Text;
  Owner.WideText = WideText;
  Owner.LeftPad = LeftPad;
  Owner.TopPad = TopPad;
  Owner.VisibleChars = VisibleChars;
  Owner.FirstVisible = FirstVisible;
  Owner.VisibleLines = VisibleLines;
  Owner.PendingLead = -1;
}

// In GBK the character 中 is D6 D0: the first call stores D6 and returns empty, the second returns
// both bytes. A control byte returns early and leaves a waiting lead byte as it was.
std::string TakeTypedGbkByte(int& pendingLead, char ch) {
  const auto b = static_cast<uint8_t>(ch);
  if (b < 32) return {};
  if (pendingLead >= 0) {
    const auto lead = static_cast<char>(pendingLead);
    pendingLead = -1;
    // GBK trail bytes start at 0x40. With a lead byte waiting, the digit 1 (0x31) fails this test,
    // so the lead is lost and the digit goes on below to be returned alone.
    if (b >= 0x40) return std::string{lead, ch};
  }
  if (IsGbkLeadByte(b)) {
    pendingLead = b;
    return {};
  }
  return std::string(1, ch);
}

// The canvas font is set even when the result is false, and Paint relies on that for the text it
// draws afterwards. A 中 measured 12 wide and 12 high gives a cell of 6 by 12.
bool MeasureTextCell(AbstractCanvas& canvas, const TYFont& font, int32_t& cellWidth, int32_t& cellHeight) {
  canvas.SetFont(font);
  TSize cell;
  canvas.TextExtent(Gbk("中"), cell);
  if (cell.cx / 2 == cellWidth && cell.cy == cellHeight) return false;
  cellWidth = cell.cx / 2;
  cellHeight = cell.cy;
  return true;
}

// ---- Edit box ----------------------------------------------------------------------------

VEditSprite::VEditSprite() : History(std::make_unique<TUndoRedo>(kHistoryDepth)) {
  Font.SetSize(9);
  Font.SetColor(ColorToARGBColor32(0xA5B0));
  // Set after the size and colour, so the constructor's own font settings do not come through it.
  // The callback captures this, which is why the destructor takes it off first.
  Font.SetOnChange([this](TYFont&) { NewPaintId(); });
  SetCanFocus(true);
  SetCursor(kTextCursor);
  SetUseDefaultCursor(false);
}

VEditSprite::~VEditSprite() {
  Font.SetOnChange(nullptr);
  if (PasswordChar != 0) WipeText();
}

void VEditSprite::SetPasswordChar(char ch) {
  if (ch == PasswordChar) return;
  PasswordChar = ch;
  NewPaintId();
}

// The history goes too, since its snapshots hold copies of the text. With the text gone the
// offsets have to be 0 and no lead byte may wait. OnChange is not called.
void VEditSprite::WipeText() {
  History->Clear();
  wipeBytes(Text);
  wipeBytes(WideText);
  Caret = SelAnchor = WideCaret = FirstVisible = 0;
  PendingLead = -1;
  NewPaintId();
}

void VEditSprite::SetVisibleLines(int32_t lines) {
  if (lines < 1) lines = 1;
  if (lines == VisibleLines) return;
  VisibleLines = lines;
  // VisibleChars is a product that includes the line count, so it is worked out again here.
  updateVisibleChars();
  NewPaintId();
}

std::string VEditSprite::GetSelText() const {
  const int32_t from = std::min(Caret, SelAnchor), to = std::max(Caret, SelAnchor);
  return Text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// Walks from the start, because a GBK byte alone does not tell whether it begins a character. In
// a中b, which is 1 + 2 + 1 bytes, two characters end at byte 3. A negative n gives 0 and one past
// the end gives the text's length.
int32_t VEditSprite::bytesOfUnits(int32_t n) const {
  int32_t bytes = 0;
  for (int32_t i = 0; i < n && bytes < size32(Text); ++i)
    bytes += static_cast<int32_t>(GbkCharLength(Text, static_cast<size_t>(bytes)));
  return bytes;
}

// The inverse of bytesOfUnits for offsets on a boundary. An offset inside a character counts that
// character as well: byte 2 of a中b gives 2, so callers floor the offset first.
int32_t VEditSprite::unitsOfBytes(int32_t bytes) const {
  int32_t units = 0;
  for (int32_t at = 0; at < bytes && at < size32(Text); ++units)
    at += static_cast<int32_t>(GbkCharLength(Text, static_cast<size_t>(at)));
  return units;
}

// Takes the length of the longest run of whole characters that fits in the given bytes. Byte 2 of
// a中b falls inside 中 and becomes 1.
int32_t VEditSprite::floorToChar(int32_t bytes) const {
  if (bytes <= 0) return 0;
  return static_cast<int32_t>(GbkTruncate(Text, static_cast<size_t>(bytes)).size());
}

// Caret and SelAnchor are floored against the new text before WideCaret is counted, so an offset
// left past the end or inside a character by an edit is put right here.
void VEditSprite::rebuildMirror() {
  WideText = GbkToUtf16PerChar(Text);
  Caret = std::clamp(floorToChar(Caret), 0, size32(Text));
  SelAnchor = std::clamp(floorToChar(SelAnchor), 0, size32(Text));
  WideCaret = unitsOfBytes(Caret);
}

// Has to run before the edit, as it records the fields as they stand. A caller that then changes
// nothing takes the entry off again with DropLast.
void VEditSprite::saveSnapshot() {
  auto state = std::make_shared<TEditSpriteStateData>(*this);
  state->Capture();
  History->Push(std::move(state));
}

void VEditSprite::SetText(const std::string& text) {
  // Cut before the comparison, so setting the same overlong text twice is no change the second
  // time and adds no history entry.
  const std::string cut(GbkTruncate(text, static_cast<size_t>(maxLength())));
  if (cut == Text) return;
  saveSnapshot();
  Text = cut;
  PendingLead = -1;
  // With the focus the caret goes to the end. Without it, caret and anchor stay where they were as
  // far as the new text reaches, and rebuildMirror moves them to a boundary.
  if (GetFocused()) {
    Caret = SelAnchor = size32(Text);
  } else {
    Caret = std::min(Caret, size32(Text));
    SelAnchor = std::min(SelAnchor, size32(Text));
  }
  rebuildMirror();
  makeCaretVisible(true);
  Changed();
}

// The anchor is not touched here: makeCaretVisible moves it to the caret when keepSelection is
// false.
void VEditSprite::SetCaret(int32_t byteOffset, bool keepSelection) {
  Caret = floorToChar(std::clamp(byteOffset, 0, size32(Text)));
  WideCaret = unitsOfBytes(Caret);
  makeCaretVisible(keepSelection);
  NewPaintId();
}

void VEditSprite::moveCaretToUnit(int32_t unit, bool keepSelection) {
  WideCaret = std::clamp(unit, 0, GetWideLength());
  Caret = bytesOfUnits(WideCaret);
  makeCaretVisible(keepSelection);
  NewPaintId();
}

// Pass false when the caller has already saved a snapshot, so that replacing a selection is one
// undo step. View and notification are left to the caller.
void VEditSprite::deleteSelection(bool snapshot) {
  if (!hasSelection()) return;
  if (snapshot) saveSnapshot();
  const int32_t from = std::min(Caret, SelAnchor), to = std::max(Caret, SelAnchor);
  Text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  Caret = SelAnchor = from;
  rebuildMirror();
}

bool VEditSprite::insertChar(std::string_view ch) {
  // A double-byte character goes in whole or not at all.
  if (size32(Text) + static_cast<int32_t>(ch.size()) > maxLength()) return false;
  Text.insert(static_cast<size_t>(Caret), ch);
  Caret += static_cast<int32_t>(ch.size());
  SelAnchor = Caret;
  rebuildMirror();
  return true;
}

void VEditSprite::KeyPress(char& ch) {
  if (static_cast<uint8_t>(ch) < 32) return;
  // The filter sees single bytes, before they are joined, so a double-byte character is asked
  // about twice. A refused byte never reaches PendingLead.
  if (OnCharFilter && !OnCharFilter(ch)) return;
  const std::string character = TakeTypedGbkByte(PendingLead, ch);
  if (character.empty()) return;
  // Saved only once a character is complete, so a lead byte on its own makes no undo step. One
  // snapshot covers both the removed selection and the character put in its place.
  saveSnapshot();
  const bool replaced = hasSelection();
  deleteSelection(false);
  if (!insertChar(character) && !replaced) {
    // Refused at the limit and nothing changed: the snapshot stands for nothing.
    History->DropLast();
    return;
  }
  makeCaretVisible(false);
  Changed();
}

void VEditSprite::KeyDown(uint16_t& key, TShiftState shift) {
  const bool shiftHeld = (shift & ssShift) != 0;
  if (shift & ssCtrl) {
    if (IsLetterKey(key, 'C')) return CopyToClipboard();
    if (IsLetterKey(key, 'X')) return CutToClipboard();
    if (IsLetterKey(key, 'V')) return PasteFromClipboard();
    if (IsLetterKey(key, 'Z')) return shiftHeld ? Redo() : Undo();
    if (IsLetterKey(key, 'Y')) return Redo();
  }
  switch (key) {
    case kVkBack:
    case kVkDelete: {
      PendingLead = -1;
      if (hasSelection()) {
        deleteSelection(true);
      } else {
        // Backspace takes the character before the caret, Delete the one after it. In a中b with
        // WideCaret 2, Backspace picks character 1, which starts at byte 1 and is 2 bytes long. At
        // either end of the text nothing is left to take and the key does nothing.
        const int32_t unit = key == kVkBack ? WideCaret - 1 : WideCaret;
        if (unit < 0 || unit >= GetWideLength()) return;
        const int32_t from = bytesOfUnits(unit);
        const int32_t n = static_cast<int32_t>(GbkCharLength(Text, static_cast<size_t>(from)));
        Text.erase(static_cast<size_t>(from), static_cast<size_t>(n));
        Caret = SelAnchor = from;
        rebuildMirror();
      }
      makeCaretVisible(false);
      Changed();
      return;
    }
    case kVkReturn:
      if (OnReturn) OnReturn(this);
      return;
    case kVkHome: return moveCaretToUnit(0, shiftHeld);
    case kVkEnd: return moveCaretToUnit(GetWideLength(), shiftHeld);
    case kVkLeft:
      if (Caret > 0) moveCaretToUnit(WideCaret - 1, shiftHeld);
      return;
    case kVkRight:
      if (WideCaret < GetWideLength()) moveCaretToUnit(WideCaret + 1, shiftHeld);
      return;
    default: AbstractSprite::KeyDown(key, shift);
  }
}

void VEditSprite::CopyToClipboard() {
  if (PasswordChar != 0) return;  // a password never reaches the clipboard
  if (hasSelection()) SetClipboardText(GetSelText());
}

void VEditSprite::CutToClipboard() {
  if (!hasSelection() || PasswordChar != 0) return;
  CopyToClipboard();
  deleteSelection(true);
  makeCaretVisible(false);
  Changed();
}

void VEditSprite::PasteFromClipboard() {
  PendingLead = -1;
  const std::optional<std::string> clip = GetClipboardText();
  if (!clip) return;
  saveSnapshot();
  bool inserted = false;
  // Removing the selection counts as a change even if nothing from the clipboard goes in. It also
  // comes before the room is worked out, so the bytes it frees can be used.
  if (hasSelection()) {
    deleteSelection(false);
    inserted = true;
  }
  // The room left, cut at a character boundary.
  const int32_t room = std::max(0, maxLength() - size32(Text));
  const std::string_view take = GbkTruncate(*clip, static_cast<size_t>(room));
  for (size_t i = 0; i < take.size();) {
    const size_t n = GbkCharLength(take, i);
    std::string_view ch = take.substr(i, n);
    i += n;
    // Line breaks cannot stay in a one-line box: LF is skipped and CR becomes a space, so a CR LF
    // pair leaves a single space.
    if (ch == "\n") continue;
    if (ch == "\r") ch = " ";
    if (!insertChar(ch)) break;
    inserted = true;
  }
  if (!inserted) {
    History->DropLast();
    return;
  }
  makeCaretVisible(false);
  Changed();
}

void VEditSprite::Undo() {
  if (!History->CanUndo()) return;
  if (!History->CanRedo()) {
    // Showing the newest state: keep it, so redo can come back to it.
    saveSnapshot();
    // Steps back over the snapshot just pushed, which equals what is on screen; the next step
    // reaches the state before it. After one edit, S0 to S1, the history holds S0 and S1 and the
    // box goes back to S0.
    History->Undo();
  }
  if (TStateDataRef state = History->Undo()) state->Restore();
  NewPaintId();
  Changed();
}

void VEditSprite::Redo() {
  if (!History->CanRedo()) return;
  if (TStateDataRef state = History->Redo()) state->Restore();
  // Back at the newest state: the snapshot the first undo kept has done its job.
  if (!History->CanRedo()) History->DropLast();
  NewPaintId();
  Changed();
}

void VEditSprite::updateVisibleChars() {
  // A face that measures 0 wide shows nothing rather than dividing by zero.
  if (CellWidth <= 0) {
    VisibleChars = 0;
    return;
  }
  // A box 100 wide with a pad of 2 and a cell of 6 holds 96 / 6 = 16 cells on each line. The pad
  // counts on both sides, and a box narrower than its pads gives 0.
  VisibleChars = std::max(0, (GetWidth() - 2 * LeftPad) / CellWidth) * VisibleLines;
}

void VEditSprite::SizeChanged() {
  updateVisibleChars();
  makeCaretVisible(true);
}

// Scrolls by byte columns, then collapses the selection unless told to keep it. With 16 cells and
// 40 bytes, a caret at 40 gives a first column of 24. With the first column at 10 and the caret at
// 30, the right edge is passed and 30 + 3 - 16 = 17 leaves three cells beyond the caret. Moving
// left past the edge shows three characters before it.
void VEditSprite::makeCaretVisible(bool keepSelection) {
  const int32_t len = size32(Text);
  if (len > VisibleChars) {
    if (Caret == len) {
      FirstVisible = len - VisibleChars;
    } else if (Caret >= len - VisibleChars && FirstVisible + VisibleChars >= len) {
      FirstVisible = len - VisibleChars;
    } else if (FirstVisible > 0 && Caret <= FirstVisible) {
      FirstVisible = bytesOfUnits(std::max(0, WideCaret - 3));
    } else if (Caret >= FirstVisible + VisibleChars) {
      FirstVisible = Caret + 3 - VisibleChars;
    }
    FirstVisible = std::clamp(FirstVisible, 0, std::max(0, len - VisibleChars));
    // To the next character boundary, so the caret's character stays in view.
    const int32_t floor = floorToChar(FirstVisible);
    if (floor < FirstVisible) FirstVisible = floor + static_cast<int32_t>(GbkCharLength(Text, static_cast<size_t>(floor)));
    FirstVisible = std::min(FirstVisible, Caret);
  } else {
    FirstVisible = 0;
  }
  if (!keepSelection) SelAnchor = Caret;
}

// Rounds to the nearest column edge: with a pad of 2 and a cell of 6, x = 18 is 16 / 6 = 2.67, so
// column 3 past the first visible one. A column in the middle of a double-byte character goes back
// to its start.
int32_t VEditSprite::caretAtPoint(int x) const {
  int32_t column = FirstVisible;
  if (CellWidth > 0)
    column += static_cast<int32_t>(std::lrint(static_cast<double>(x - LeftPad) / CellWidth));
  return floorToChar(std::clamp(column, 0, size32(Text)));
}

void VEditSprite::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseDown(button, shift, x, y);
  SetCaret(caretAtPoint(x), false);
}

void VEditSprite::DoMouseMove(TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseMove(shift, x, y);
  // Only while the mouse is captured. The anchor stays where the press put it, so the drag
  // stretches the selection.
  if (GetCaptured()) SetCaret(caretAtPoint(x), true);
}

void VEditSprite::Changed() {
  AbstractSprite::Changed();
  if (OnChange) OnChange(this);
}

void VEditSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  AbstractCanvas& canvas = surface.GetCanvas();
  // Text can be measured only with a canvas at hand, so a new font takes effect on the layout
  // here. The selection is kept because painting must not alter it.
  if (MeasureTextCell(canvas, Font, CellWidth, CellHeight)) {
    updateVisibleChars();
    makeCaretVisible(true);
  }
  TopPad = (GetHeight() - CellHeight) / 2;

  const TRect r = GetAbsoluteRect();
  const int32_t top = r.Top + TopPad;
  const auto xOf = [&](int32_t byte) { return r.Left + LeftPad + (byte - FirstVisible) * CellWidth; };
  const std::string_view rest = std::string_view(Text).substr(static_cast<size_t>(std::min(FirstVisible, size32(Text))));
  // One byte more than fits, so a double-byte character half in view at the right edge is still
  // drawn.
  const std::string_view cut = GbkTruncate(rest, static_cast<size_t>(VisibleChars) + 1);
  // A password shows one mark per byte, so marks take the cells the characters would.
  const std::string masked = PasswordChar != 0 ? std::string(cut.size(), PasswordChar) : std::string();
  const std::string_view shown = PasswordChar != 0 ? std::string_view(masked) : cut;
  const int32_t shownEnd = FirstVisible + static_cast<int32_t>(shown.size());
  const TARGBColor32 colour = Font.GetColor();

  // Both ends are clamped to the bytes shown, so a selection wholly out of view becomes empty and
  // the text is drawn in one piece. Otherwise the substr offsets below could run outside shown.
  const int32_t selFrom = std::clamp(std::min(Caret, SelAnchor), FirstVisible, shownEnd);
  const int32_t selTo = std::clamp(std::max(Caret, SelAnchor), FirstVisible, shownEnd);
  if (selFrom >= selTo) {
    if (!shown.empty()) canvas.TextOut(xOf(FirstVisible), top, std::string(shown), colour);
  } else {
    const auto part = [&](int32_t from, int32_t to) {
      return std::string(shown.substr(static_cast<size_t>(from - FirstVisible), static_cast<size_t>(to - from)));
    };
    canvas.FillRect({xOf(selFrom), top, xOf(selTo), top + CellHeight}, SelectionColor, false);
    if (selFrom > FirstVisible) canvas.TextOut(xOf(FirstVisible), top, part(FirstVisible, selFrom), colour);
    if (selTo < shownEnd) canvas.TextOut(xOf(selTo), top, part(selTo, shownEnd), colour);
    // Flips red, green and blue and leaves alpha alone, so selected text keeps its opacity.
    canvas.TextOut(xOf(selFrom), top, part(selFrom, selTo), colour ^ 0x00FFFFFFu);
  }
  if (GetFocused()) {
    const int32_t x = xOf(Caret);
    canvas.DrawLine(x, top, x, top + CellHeight, CaretColor);
  }
}
