/*
 * Drives a single-line edit box through the calls a host makes, KeyPress for each byte, KeyDown
 * for editing keys and DoMouseDown for clicks, and checks the state that results. The text is held
 * as GBK bytes, and the caret, selection and length limit count bytes, while a UTF-16 mirror of
 * text and caret has to stay in step. Further tests cover the undo history, by itself and through
 * the box, the scrolled view and the painted pixels. Cell sizes are defaults until the first Paint
 * measures the font, so tests that compare pixels paint before they compute positions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/widgets/WidgetTestKit.h"
#include "sprites/y_Impl.h"
#include "widgets/EditSprite.h"

namespace {

// Windows virtual-key codes, sent through KeyDown. The editing keys have to go that way: the same
// values sent through KeyPress, such as 8 or 13, are control bytes, which the box ignores.
constexpr uint16_t kBack = 8, kReturn = 13, kEnd = 35, kHome = 36, kLeft = 37, kRight = 39, kDelete = 46;

// Every byte as the host hands it over: a double-byte character as its two bytes.
void type(VEditSprite& box, const std::string& gbk) {
  // A lead byte leaves the text unchanged until its trail byte follows, so typing 中 is two calls
  // but one edit.
  for (char c : gbk) box.KeyPress(c);
}

void key(VEditSprite& box, uint16_t vk, TShiftState shift = 0) { box.KeyDown(vk, shift); }

// The extra modifiers are added to Ctrl: ssShift with 'Z' gives Ctrl+Shift+Z, which redoes.
void ctrl(VEditSprite& box, char letter, TShiftState more = 0) { key(box, static_cast<uint16_t>(letter), ssCtrl | more); }

// Nothing is painted here, so the box works with its default cell of 12 pixels. With a border of 2
// on each side, a width of 200 shows (200 - 4) / 12 = 16 bytes, and longer texts scroll.
std::unique_ptr<VEditSprite> makeBox(int width = 200) {
  auto box = std::make_unique<VEditSprite>();
  box->SetWidth(width);
  box->SetHeight(20);
  return box;
}

TEST(EditSprite, KeySequences) {
  const std::string zhong = Gbk("中"), wen = Gbk("文");
  // The caret is a byte offset, so in "a中b" two Lefts take it from 4 to 3 and then to 1. The
  // lambdas hold zhong and wen by reference, so both strings must outlive the table. In the
  // control byte case \x1B is followed by \t and not by b, because b is a hex digit and would be
  // read as part of the escape.
  struct Case {
    const char* name;
    std::function<void(VEditSprite&)> run;
    std::string text;
    int32_t caret;
  } cases[] = {
      {"typing", [](VEditSprite& b) { type(b, "abc"); }, "abc", 3},
      {"a character from the input method is one character",
       [&](VEditSprite& b) { type(b, "a" + zhong); }, "a" + zhong, 3},
      {"Backspace removes both bytes", [&](VEditSprite& b) { type(b, "a" + zhong); key(b, kBack); }, "a", 1},
      {"Left from after it moves back by 2",
       [&](VEditSprite& b) { type(b, "a" + zhong + "b"); key(b, kLeft); key(b, kLeft); }, "a" + zhong + "b", 1},
      {"Right steps over it whole",
       [&](VEditSprite& b) { type(b, zhong + "b"); key(b, kHome); key(b, kRight); }, zhong + "b", 2},
      {"Delete at the caret", [&](VEditSprite& b) { type(b, zhong + "b"); key(b, kHome); key(b, kDelete); }, "b", 0},
      {"typing in the middle",
       [&](VEditSprite& b) { type(b, "ac"); key(b, kLeft); type(b, wen); }, "a" + wen + "c", 3},
      {"Left at the start and Right at the end do nothing",
       [](VEditSprite& b) { type(b, "x"); key(b, kRight); key(b, kHome); key(b, kLeft); }, "x", 0},
      {"control bytes are ignored", [](VEditSprite& b) { type(b, std::string("a\x08\x1B\tb")); }, "ab", 2},
      {"Shift+Home selects, typing replaces",
       [](VEditSprite& b) { type(b, "abc"); key(b, kLeft); key(b, kHome, ssShift); type(b, "x"); }, "xc", 1},
      {"Backspace deletes the selection",
       [&](VEditSprite& b) { type(b, zhong + "ab"); key(b, kHome); key(b, kRight, ssShift); key(b, kBack); }, "ab", 0},
      {"Enter inserts nothing", [](VEditSprite& b) { type(b, "a"); key(b, kReturn); type(b, "\r"); }, "a", 1},
      {"a lead byte waits for its trail byte",
       [&](VEditSprite& b) { type(b, zhong.substr(0, 1)); }, "", 0},
      {"a lead byte followed by no trail byte is dropped",
       [&](VEditSprite& b) { type(b, zhong.substr(0, 1) + "!"); }, "!", 1},
  };
  for (const Case& c : cases) {
    auto box = makeBox();
    c.run(*box);
    EXPECT_EQ(box->GetText(), c.text) << c.name;
    EXPECT_EQ(box->GetCaret(), c.caret) << c.name;
    EXPECT_EQ(box->GetWideText(), GbkToUtf16PerChar(box->GetText())) << c.name;
    // The wide caret is the number of UTF-16 units before the caret: "a中" with byte caret 3 gives
    // 2. Converting the prefix works because the caret stands on a character boundary; cut inside
    // 中, the lone lead byte would count as a unit too.
    EXPECT_EQ(box->GetWideCaret(), static_cast<int32_t>(GbkToUtf16PerChar(box->GetText().substr(0, box->GetCaret())).size()))
        << c.name;
  }
}

TEST(EditSprite, TheLimitTakesWholeCharactersOnly) {
  auto box = makeBox();
  ASSERT_EQ(box->GetMaxLength(), 499);
  // 498 bytes leave one free, the one fill level at which a single byte still fits and a
  // double-byte character does not.
  type(*box, std::string(498, 'x'));
  type(*box, Gbk("中"));  // two bytes, one left: refused whole
  EXPECT_EQ(box->GetText().size(), 498u);
  // Were the lead byte of the refused 中 still waiting, y (0x79) could pass as its trail byte, so
  // this also checks that nothing is left over.
  type(*box, "y");
  EXPECT_EQ(box->GetText().size(), 499u);
  type(*box, "z");  // the 500th byte
  EXPECT_EQ(box->GetText(), std::string(498, 'x') + "y");

  box->SetMaxLength(0);  // 0 also means 499
  type(*box, "z");
  EXPECT_EQ(box->GetText().size(), 499u);
}

TEST(EditSprite, SetTextCutsAtTheLimitOnACharacterBoundaryAndKeepsTheMirrorWhole) {
  auto box = makeBox();
  std::string longText;
  for (int i = 0; i < 400; ++i) longText += Gbk("中");  // 800 bytes: more than any fixed mirror
  box->SetText("a" + longText);
  EXPECT_EQ(box->GetText().size(), 499u);  // "a" and 249 whole characters
  // One unit per character: 1 + 249 = 250 units stand for 1 + 2 * 249 = 499 bytes.
  EXPECT_EQ(box->GetWideLength(), 250);
  box->SetMaxLength(2000);
  box->SetText(longText + longText);
  EXPECT_EQ(box->GetText().size(), 1600u);
  EXPECT_EQ(box->GetWideLength(), 800);
  // End has to reach byte 1600, not unit 800; mixing up the two counts would show here.
  key(*box, kEnd);
  EXPECT_EQ(box->GetCaret(), 1600);

  // Bytes that form no character are one unit each, and the text after them still counts.
  box->SetText(std::string("\x81\x30") + "ab" + "\xD6");
  // The pair 0x81 0x30 makes no character and becomes one U+FFFD, as does the lone 0xD6 at the
  // end, so five bytes give four units. The literal is split before "ab" because a and b are hex
  // digits and would run on into the \x30 escape.
  EXPECT_EQ(box->GetWideText(), u"\uFFFDab\uFFFD");
  key(*box, kEnd);
  EXPECT_EQ(box->GetCaret(), 5);
  // The caret goes from 5 to 4: a lone lead byte is deleted by itself, without the "b" before it.
  key(*box, kBack);
  EXPECT_EQ(box->GetText(), std::string("\x81\x30") + "ab");
}

TEST(EditSprite, SetTextMovesTheCaretByFocus) {
  auto box = makeBox();
  type(*box, "abcdef");
  // Leaves the caret at 5, beyond the end of the three-byte text set next.
  key(*box, kLeft);
  box->SetText("abc");  // unfocused: kept, but pulled back into the text
  EXPECT_EQ(box->GetCaret(), 3);
  key(*box, kHome);
  box->SetFocus();
  // With focus the caret goes from 0 to the end of the new text, and the anchor goes with it, so
  // nothing is left selected.
  box->SetText("xyz12");
  EXPECT_EQ(box->GetCaret(), 5);
  EXPECT_EQ(box->GetSelAnchor(), 5);
}

TEST(EditSprite, ClipboardCopyCutAndPaste) {
  // The clipboard is not passed to the box; constructing it puts it in use, so it must exist
  // before the first Ctrl+C or Ctrl+V. Its text is UTF-8 while the box holds GBK, which is why
  // expectations on the box go through Gbk().
  TMemoryClipboard clipboard;
  auto box = makeBox();
  type(*box, "ab" + Gbk("中") + "cd");
  key(*box, kLeft);
  key(*box, kLeft);
  key(*box, kLeft);  // before 中
  // The three Lefts took the caret from 6 to 5, 4 and 2, so this selects bytes 2 to 6.
  key(*box, kEnd, ssShift);
  ctrl(*box, 'c');  // letters in both cases
  EXPECT_EQ(clipboard.text, "中cd");
  EXPECT_EQ(box->GetText(), "ab" + Gbk("中") + "cd");
  ctrl(*box, 'X');
  EXPECT_EQ(box->GetText(), "ab");

  clipboard.text = "one\r\ntwo\r\n";
  ctrl(*box, 'V');
  // Each CR LF pair becomes a single space, the one at the end included.
  EXPECT_EQ(box->GetText(), "abone two ");

  // Cut to the room left, never in the middle of a character.
  box->SetMaxLength(13);
  clipboard.text = "中文";
  // 10 bytes are in, so 3 of 13 are free: 中 takes two, and 文 does not fit into the one that
  // remains.
  ctrl(*box, 'V');
  EXPECT_EQ(box->GetText(), "abone two " + Gbk("中"));
}

TEST(EditSprite, APasteThatInsertsNothingLeavesTheHistoryAsItWas) {
  TMemoryClipboard clipboard;
  auto box = makeBox();
  type(*box, "ab");
  // Typing "ab" has left two snapshots. A paste that stored one before finding out that it has
  // nothing to insert would raise the count and give the user an undo step without effect.
  const size_t before = box->GetHistory().Count();
  ctrl(*box, 'V');  // no text on the clipboard
  clipboard.text = "";
  ctrl(*box, 'V');
  clipboard.text = "\n\n";
  ctrl(*box, 'V');
  box->SetMaxLength(3);
  // Fills the box to its limit of 3 and adds the one snapshot that the final count allows for.
  type(*box, "c");
  clipboard.text = "中";  // no room for two bytes
  ctrl(*box, 'V');
  EXPECT_EQ(box->GetText(), "abc");
  EXPECT_EQ(box->GetHistory().Count(), before + 1);  // only the typed "c"
}

TEST(EditSprite, UndoAndRedoWalkTheTypedStates) {
  auto box = makeBox();
  type(*box, "ab");
  // The snapshots are the texts before each typed character, "" and "a". Undo at "" and redo at
  // "ab" therefore change nothing, and Ctrl+Shift+Z does the same as Ctrl+Y.
  const struct {
    char letter;
    TShiftState shift;
    const char* text;
  } steps[] = {
      {'Z', 0, "a"}, {'Z', 0, ""}, {'Z', 0, ""}, {'Y', 0, "a"}, {'Z', ssShift, "ab"}, {'Y', 0, "ab"},
      {'Z', 0, "a"}, {'Y', 0, "ab"},
  };
  for (const auto& s : steps) {
    ctrl(*box, s.letter, s.shift);
    EXPECT_EQ(box->GetText(), s.text) << s.letter << " " << s.shift;
    EXPECT_EQ(box->GetWideLength(), static_cast<int32_t>(std::string(s.text).size()));
    EXPECT_EQ(box->GetCaret(), static_cast<int32_t>(std::string(s.text).size()));
  }
  // Back at the newest state the history holds what it held before the first undo.
  EXPECT_EQ(box->GetHistory().Count(), 2u);
  EXPECT_FALSE(box->GetHistory().CanRedo());
}

TEST(EditSprite, OneDoubleByteCharacterIsOneUndoStep) {
  auto box = makeBox();
  // Five bytes but three steps: a snapshot belongs to the character, not to each of its KeyPress
  // calls.
  type(*box, "a" + Gbk("中文"));
  ctrl(*box, 'Z');
  EXPECT_EQ(box->GetText(), "a" + Gbk("中"));
  ctrl(*box, 'Z');
  EXPECT_EQ(box->GetText(), "a");
}

TEST(EditSprite, TheHistoryKeepsSixtySnapshots) {
  auto box = makeBox();
  type(*box, std::string(100, 'q'));
  EXPECT_EQ(box->GetHistory().Count(), 60u);
  // Typing stores the texts of length 0 to 99, of which the newest sixty stay, 40 to 99. The first
  // undo adds the live text of 100 and pushes out 40, so the walk ends at 41 however many undos
  // follow.
  for (int i = 0; i < 100; ++i) ctrl(*box, 'Z');
  EXPECT_EQ(box->GetText(), std::string(41, 'q'));  // the oldest state fell out
}

TEST(UndoRedo, PositionFollowsPushUndoRedoAndDrop) {
  struct Mark final : IStateData {
    explicit Mark(int v) : value(v) {}
    void Capture() override {}
    void Restore() override {}
    int value;
  };
  // An empty reference, the answer when there is nothing to undo or drop, reads as -1. The
  // downcast holds because this test pushes nothing but Mark objects.
  const auto valueOf = [](const TStateDataRef& s) { return s ? static_cast<Mark&>(*s).value : -1; };
  TUndoRedo h(3);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_EQ(valueOf(h.Undo()), -1);
  for (int i = 0; i < 4; ++i) h.Push(std::make_shared<Mark>(i));
  EXPECT_EQ(h.Count(), 3u);  // 0 dropped
  EXPECT_EQ(h.GetPosition(), 3u);
  // With 1, 2 and 3 stored and the position at 3, undo lowers the position and returns the entry
  // there: 3 at position 2, then 2 at position 1. Redo raises it to 2 and returns 3; no entry lies
  // above, so CanRedo is false although the position is still below the count.
  EXPECT_EQ(valueOf(h.Undo()), 3);
  EXPECT_EQ(valueOf(h.Undo()), 2);
  EXPECT_TRUE(h.CanRedo());
  EXPECT_EQ(valueOf(h.Redo()), 3);
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(valueOf(h.Undo()), 2);
  // The entry at the position is the state on show and stays: position 1 keeps the entries 1 and 2
  // and drops 3.
  h.TruncateRedo();
  EXPECT_EQ(h.Count(), 2u);
  EXPECT_EQ(valueOf(h.DropLast()), 2);
  EXPECT_EQ(h.GetPosition(), 1u);
  h.SetDepth(0);
  EXPECT_EQ(h.Count(), 0u);
  EXPECT_EQ(h.GetPosition(), 0u);
  EXPECT_EQ(valueOf(h.DropLast()), -1);
}

TEST(EditSprite, TheViewFollowsTheCaret) {
  auto box = makeBox(2 * 2 + 10 * 12);  // ten cells of the default 12
  ASSERT_EQ(box->GetVisibleChars(), 10);
  type(*box, "0123456789abcdefghij");
  EXPECT_EQ(box->GetFirstVisible(), 10);  // the last VisibleChars bytes
  key(*box, kHome);
  EXPECT_EQ(box->GetFirstVisible(), 0);
  for (int i = 0; i < 12; ++i) key(*box, kRight);
  // The tenth step brings the caret to 10, just past the last shown cell, and the view jumps to 10
  // + 3 - 10 = 3. It then shows bytes 3 to 12, so steps eleven and twelve need no scrolling.
  EXPECT_EQ(box->GetFirstVisible(), 3);  // the caret three characters before the right edge
  key(*box, kEnd);
  key(*box, kHome);
  key(*box, kDelete);
  EXPECT_EQ(box->GetFirstVisible(), 0);

  // The first shown byte is never the trail byte of a character.
  box->SetFocus();
  box->SetText(Gbk("中") + "1234567" + Gbk("文"));  // 11 bytes: byte 1 would be first
  EXPECT_EQ(box->GetFirstVisible(), 2);
}

TEST(EditSprite, MouseDownPlacesTheCaretAtTheNearestCellBoundary) {
  auto box = makeBox();
  type(*box, "a" + Gbk("中") + "b");
  // Cells are 12 wide and start at x 2. An offset of 5 is nearer to boundary 0 and 7 nearer to
  // boundary 1. Offset 18 falls inside 中, whose cells cover 12 to 35, and goes back to its start
  // at 1; 31 rounds to boundary 3, after it. Clicks outside the text go to the nearer end.
  const struct {
    int x;
    int32_t caret;
  } cases[] = {{0, 0}, {2 + 5, 0}, {2 + 7, 1}, {2 + 12 + 6, 1}, {2 + 12 * 2 + 7, 3}, {500, 4}, {-50, 0}};
  for (const auto& c : cases) {
    box->DoMouseDown(TMouseButton::mbLeft, 0, c.x, 5);
    EXPECT_EQ(box->GetCaret(), c.caret) << c.x;
    EXPECT_EQ(box->GetSelAnchor(), c.caret) << c.x;
  }
}

TEST(EditSprite, PaintMeasuresCellsAndDrawsSelectionAndCaret) {
  auto box = makeBox(120);
  auto target = MakeSurface(120, 20, 0xFF000000u);
  // Measures the font; the cell size, visible count and top pad read below depend on it.
  box->Paint(*target);
  const int32_t cw = box->GetCellWidth();
  ASSERT_GT(cw, 0);
  EXPECT_EQ(box->GetVisibleChars(), (120 - 4) / cw);
  EXPECT_EQ(box->GetTopPad(), (20 - box->GetCellHeight()) / 2);

  type(*box, "abcd");
  key(*box, kLeft, ssShift);
  key(*box, kLeft, ssShift);  // "cd" selected, caret at 2
  box->SetFocus();
  target->GetCanvas().Clear(0xFF000000u, false);
  box->Paint(*target);
  // The lowest pixel row of the cell, which letters without descenders leave mostly free, so the
  // background shows.
  const int y = box->GetTopPad() + box->GetCellHeight() - 1;
  // The selection's background behind "cd", nothing behind "ab" (text aside).
  int selected = 0;
  // Starts one pixel into "cd", since the caret line occupies the column at 2 + 2 * cw. More than
  // cw of the 2 * cw - 1 pixels must match, which leaves room for the strokes of the letters.
  for (int x = 2 + 2 * cw + 1; x < 2 + 4 * cw; ++x) selected += PixelAt(*target, x, y) == box->SelectionColor;
  EXPECT_GT(selected, cw);
  for (int x = 2; x < 2 + 2 * cw; ++x) EXPECT_NE(PixelAt(*target, x, y), box->SelectionColor) << x;
  EXPECT_EQ(PixelAt(*target, 2 + 2 * cw, box->GetTopPad() + 1), box->CaretColor);
}

// A surface whose face measures every text 0 x 0, as a missing font does.
class ZeroFaceSurface : public VYSurface {
 public:
  // Inherits the constructor that ties a canvas to its surface and replaces the measuring alone.
  struct Canvas : VYCanvas {
    using VYCanvas::VYCanvas;
    void TextExtent(const std::string&, TSize& size) override { size = {0, 0}; }
  };
  AbstractCanvas& GetCanvas() override { return canvas; }
  // Bases are constructed before members, so the VYSurface part of *this is complete when the
  // canvas receives it.
  Canvas canvas{*this};
};

TEST(EditSprite, AFaceThatMeasuresNothingShowsNothingInsteadOfDividing) {
  auto box = makeBox();
  ZeroFaceSurface target;
  target.SetWidth(200);
  target.SetHeight(20);
  type(*box, "abc");
  box->Paint(target);
  EXPECT_EQ(box->GetCellWidth(), 0);
  EXPECT_EQ(box->GetVisibleChars(), 0);
  // Finding the column for x 40 is where a cell width of 0 would become a divisor. The caret must
  // stay usable all the same: Home and "x" after it still edit the text at its start.
  box->DoMouseDown(TMouseButton::mbLeft, 0, 40, 5);
  key(*box, kHome);
  type(*box, "x");
  box->Paint(target);
  EXPECT_EQ(box->GetText(), "xabc");
}

TEST(EditSprite, EnterFiresOnReturnAndEveryEditFiresOnChange) {
  auto box = makeBox();
  int returns = 0, changes = 0;
  box->SetOnReturn([&](VEditSprite*) { ++returns; });
  box->SetOnChange([&](VEditSprite*) { ++changes; });
  type(*box, "ab");
  key(*box, kReturn);
  key(*box, kBack);
  ctrl(*box, 'Z');
  EXPECT_EQ(returns, 1);
  // Two typed characters, one Backspace and one undo. The undo counts although the text is "a"
  // before and after it, because it goes back to the snapshot taken before "b".
  EXPECT_EQ(changes, 4);

  // The filter takes single bytes: x fails, 7 passes, and neither byte of 中 is a digit, so the
  // character is refused.
  box->OnCharFilter = [](char c) { return c >= '0' && c <= '9'; };
  type(*box, "x7" + Gbk("中"));
  EXPECT_EQ(box->GetText(), "a7");  // a single Backspace keeps no snapshot of its own
}

}  // namespace
