// The forms' multi-line text box: editing by key sequences (GBK characters whole, lines
// split and joined), the clipboard with CR LF lines, the two scroll bars following the
// caret and moving the view, and a long text of which only the rows in view are drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "sprites/y_Impl.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/FormControls.h"
#include "widgets/FormMemo.h"
#include "widgets/ScrollBarSprite.h"

namespace {

constexpr uint16_t kBack = 8, kReturn = 13, kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
                   kRight = 39, kDown = 40, kDelete = 46;

// The bytes of a character arrive in separate calls, so the memo has to hold a lead byte until the
// next one. A lead byte followed by "!" is dropped and the "!" kept.
void type(VFormMemoSprite& memo, const std::string& gbk) {
  for (char c : gbk) memo.KeyPress(c);
}
void key(VFormMemoSprite& memo, uint16_t vk, TShiftState shift = 0) { memo.KeyDown(vk, shift); }
void ctrl(VFormMemoSprite& memo, char letter) { key(memo, static_cast<uint16_t>(letter), ssCtrl); }

// The memo starts without any line, and nothing has been painted, so tests that need true cell
// sizes call Paint before they ask for them.
std::unique_ptr<VFormMemoSprite> makeMemo(int width = 300, int height = 200,
                                          VFormMemoSprite::TScrollBars bars = VFormMemoSprite::TScrollBars::Both) {
  auto memo = std::make_unique<VFormMemoSprite>(bars);
  memo->SetWidth(width);
  memo->SetHeight(height);
  return memo;
}

TEST(FormMemo, KeySequences) {
  const std::string zhong = Gbk("中"), wen = Gbk("文");
  using Lines = std::vector<std::string>;
  // A place is a line index and a byte column in that line. Down from column 3 of "abc" would land
  // inside the second 中 of the next line, so the column drops to 2. A selection from {0, 1} to {2,
  // 2} over "abc", "def", "ghi" leaves "a" and "i", and the typed X goes between them.
  struct Case {
    const char* name;
    std::function<void(VFormMemoSprite&)> run;
    Lines lines;
    TMemoPlace caret;
  } cases[] = {
      {"typing into an empty box makes its first line", [](VFormMemoSprite& m) { type(m, "ab"); }, {"ab"}, {0, 2}},
      {"Enter splits the line at the caret",
       [](VFormMemoSprite& m) { type(m, "abc"); key(m, kLeft); key(m, kReturn); type(m, "x"); }, {"ab", "xc"}, {1, 1}},
      {"a double-byte character typed as its two bytes",
       [&](VFormMemoSprite& m) { type(m, "a" + zhong); }, {"a" + zhong}, {0, 3}},
      {"Backspace takes the whole character",
       [&](VFormMemoSprite& m) { type(m, "a" + zhong); key(m, kBack); }, {"a"}, {0, 1}},
      {"Backspace at a line's start joins it to the line above",
       [](VFormMemoSprite& m) { m.SetText("ab\r\ncd"); m.SetCaret({1, 0}, false); key(m, kBack); }, {"abcd"}, {0, 2}},
      {"Delete at a line's end joins the line below",
       [&](VFormMemoSprite& m) { m.SetText("a" + zhong + "\ncd"); key(m, kEnd); key(m, kDelete); }, {"a" + zhong + "cd"}, {0, 3}},
      {"Delete takes the character after the caret whole",
       [&](VFormMemoSprite& m) { m.SetText(zhong + "b"); key(m, kDelete); }, {"b"}, {0, 0}},
      {"Backspace at the very start and Delete at the very end do nothing",
       [](VFormMemoSprite& m) { m.SetText("x"); key(m, kBack); key(m, kEnd); key(m, kDelete); }, {"x"}, {0, 1}},
      {"Right steps over a double-byte character and on to the next line",
       [&](VFormMemoSprite& m) { m.SetText(zhong + "\rb"); key(m, kRight); key(m, kRight); }, {zhong, "b"}, {1, 0}},
      {"Left goes back to the end of the line above",
       [&](VFormMemoSprite& m) { m.SetText("ab\r\n" + zhong); m.SetCaret({1, 0}, false); key(m, kLeft); }, {"ab", zhong}, {0, 2}},
      {"Down keeps the column on a character boundary",
       [&](VFormMemoSprite& m) { m.SetText("abc\r\n" + zhong + zhong); m.SetCaret({0, 3}, false); key(m, kDown); },
       {"abc", zhong + zhong}, {1, 2}},
      {"Up on the first line stays there", [](VFormMemoSprite& m) { m.SetText("ab"); key(m, kEnd); key(m, kUp); }, {"ab"}, {0, 2}},
      {"a selection over lines is replaced by what is typed",
       [](VFormMemoSprite& m) { m.SetText("abc\r\ndef\r\nghi"); m.SetCaret({0, 1}, false); m.SetCaret({2, 2}, true); type(m, "X"); },
       {"aXi"}, {0, 2}},
      {"Ctrl+A and Delete empty the box to one empty line",
       [](VFormMemoSprite& m) { m.SetText("abc\r\ndef"); ctrl(m, 'A'); key(m, kDelete); }, {""}, {0, 0}},
      {"control bytes and a lone lead byte type nothing",
       [&](VFormMemoSprite& m) { type(m, std::string("a\x08\t\x1B") + zhong.substr(0, 1) + "!"); }, {"a!"}, {0, 2}},
      {"Shift+Home selects back to the start of the line",
       [](VFormMemoSprite& m) { m.SetText("abc"); key(m, kEnd); key(m, kHome, ssShift); type(m, "z"); }, {"z"}, {0, 1}},
      {"Ctrl+End goes to the end of the text",
       [](VFormMemoSprite& m) { m.SetText("a\r\nbc"); key(m, kEnd, ssCtrl); }, {"a", "bc"}, {1, 2}},
      {"Page Down moves by the rows in view and stops at the last line",
       [](VFormMemoSprite& m) { m.SetText("1\r\n2\r\n3"); key(m, kPageDown); }, {"1", "2", "3"}, {2, 0}},
  };
  // Each case gets a new memo, so no caret, selection or waiting lead byte carries over into the
  // next one.
  for (const Case& c : cases) {
    auto memo = makeMemo();
    c.run(*memo);
    EXPECT_EQ(memo->GetLines(), c.lines) << c.name;
    EXPECT_EQ(memo->GetCaret(), c.caret) << c.name;
    // No case may end with a selection: an edit uses it up, and a plain caret move drops it.
    EXPECT_FALSE(memo->HasSelection()) << c.name;
  }
}

TEST(FormMemo, TextSplitsAtEveryLineBreakAndJoinsWithCrLf) {
  auto memo = makeMemo();
  // Mixes all three kinds of line break. The CR LF at the end closes "d" and opens no fifth line,
  // and joining puts breaks between lines, so none follows the last one.
  memo->SetText("a\r\nb\nc\rd\r\n");
  EXPECT_EQ(memo->GetLines(), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(memo->GetText(), "a\r\nb\r\nc\r\nd");
  memo->SetText("");
  // Setting an empty text leaves no line at all, unlike deleting everything by key, which leaves
  // one empty line. Code that reads Line(0) has to allow for this, as it throws here.
  EXPECT_EQ(memo->LineCount(), 0);
  EXPECT_EQ(memo->GetText(), "");
  EXPECT_THROW(memo->Line(0), std::out_of_range);
  // The marker stays in the line as plain characters; AddLine does not split the text at it.
  memo->AddLine("x{/#13/}y");
  EXPECT_EQ(memo->Line(0), "x{/#13/}y");
}

TEST(FormMemo, CopyCutAndPasteCarryLinesAsCrLf) {
  TMemoryClipboard clipboard;
  auto memo = makeMemo();
  const std::string zhong = Gbk("中");
  memo->SetText("ab\r\n" + zhong + "cd\r\nef");
  memo->SetCaret({0, 1}, false);
  memo->SetCaret({1, 2}, true);
  ctrl(*memo, 'C');
  // The selection runs from "b" over the line break to the end of 中, at byte column 2 of the
  // second line.
  EXPECT_EQ(clipboard.text, GbkToUtf8("b\r\n" + zhong));
  ctrl(*memo, 'X');
  // Cutting across the break joins what is left of the two lines, "a" and "cd", with the caret at
  // the seam.
  EXPECT_EQ(memo->GetLines(), (std::vector<std::string>{"acd", "ef"}));
  EXPECT_EQ(memo->GetCaret(), (TMemoPlace{0, 1}));
  // A paste from another program with LF lines goes in as lines.
  clipboard.text = "1\n2\n3";
  ctrl(*memo, 'V');
  // The first pasted line is added to the "a" before the caret and the last goes in front of the
  // "cd" after it, so three pasted lines add just two. The caret ends after the "3", at {2, 1}.
  EXPECT_EQ(memo->GetLines(), (std::vector<std::string>{"a1", "2", "3cd", "ef"}));
  EXPECT_EQ(memo->GetCaret(), (TMemoPlace{2, 1}));
  ctrl(*memo, 'A');
  ctrl(*memo, 'C');
  EXPECT_EQ(clipboard.text, "a1\r\n2\r\n3cd\r\nef");
  // Nothing selected: nothing copied.
  key(*memo, kHome);
  clipboard.text = "kept";
  ctrl(*memo, 'C');
  EXPECT_EQ(clipboard.text, "kept");
}

TEST(FormMemo, ALongTextDrawsOnlyTheRowsInViewAndScrolls) {
  auto memo = makeMemo(300, 200);
  auto target = MakeSurface(300, 200, 0xFF000000u);
  memo->BeginUpdate();
  // The filler grows from 0 to 96 characters and starts over, so the widest lines are spread over
  // the text and the last line is not one of them.
  for (int i = 0; i < 10000; ++i) memo->AddLine("line " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x'));
  memo->EndUpdate();
  memo->Paint(*target);
  const int32_t rows = memo->VisibleRows();
  ASSERT_GT(rows, 5);
  // One row more than fits whole is allowed, for a row cut off at the bottom edge.
  EXPECT_LE(memo->RowsPainted(), rows + 1);
  VScrollBarSprite* v = memo->GetVerticalBar();
  VScrollBarSprite* h = memo->GetHorizontalBar();
  EXPECT_EQ(v->GetMax(), 10000 - rows);
  EXPECT_EQ(memo->WidestLine(), static_cast<int32_t>(std::string("line 9990").size()) + 96);
  // The added column gives the caret a place after the last character of the widest line.
  EXPECT_EQ(h->GetMax(), memo->WidestLine() + 1 - memo->VisibleColumns());

  // The bar moves the view, and the view the bar.
  v->SetPosition(5000);
  // Releasing the button moves the bar one step on from 5000, and the view has to follow to 5001.
  v->GetDown()->DoMouseUp(TMouseButton::mbLeft, 0, 1, 1);
  EXPECT_EQ(memo->GetTopLine(), 5001);
  // Far beyond the end, so the top line is held at the last value that still fills the view, and
  // the bar shows the same.
  memo->SetTopLine(20000);
  EXPECT_EQ(memo->GetTopLine(), 10000 - rows);
  EXPECT_EQ(v->GetPosition(), 10000 - rows);
  // The caret taken past the view brings it along, both ways.
  memo->SetCaret({100, 0}, false);
  // A caret above the view becomes its top line, while one below it becomes its last row: (100 +
  // rows + 3) - rows + 1 = 104.
  EXPECT_EQ(memo->GetTopLine(), 100);
  memo->SetCaret({100 + rows + 3, 0}, false);
  EXPECT_EQ(memo->GetTopLine(), 104);
  memo->SetCaret({96, 96 + 7}, false);
  EXPECT_EQ(memo->GetLeftColumn(), 96 + 7 - memo->VisibleColumns() + 1);
  EXPECT_EQ(h->GetPosition(), memo->GetLeftColumn());
  memo->Paint(*target);
  EXPECT_LE(memo->RowsPainted(), rows + 1);

  // Cleared: nothing to scroll.
  memo->Clear();
  EXPECT_EQ(v->GetMax(), 0);
  EXPECT_EQ(h->GetMax(), 0);
  EXPECT_EQ(memo->GetTopLine(), 0);
  memo->Paint(*target);
  EXPECT_EQ(memo->RowsPainted(), 0);
}

TEST(FormMemo, PaintsTextSelectionAndCaretInsideItsFrame) {
  auto memo = makeMemo(200, 80, VFormMemoSprite::TScrollBars::Vertical);
  // A bar that was not asked for does not exist, so callers have to expect a null pointer here.
  EXPECT_EQ(memo->GetHorizontalBar(), nullptr);
  auto target = MakeSurface(200, 80, 0xFF000000u);
  memo->SetText("abcd\r\nefgh");
  memo->Paint(*target);
  const int32_t cw = memo->GetCellWidth(), ch = memo->GetCellHeight();
  // The loops below span multiples of cw; with 0 they would not run, and the checks for unselected
  // pixels would pass without looking at any.
  ASSERT_GT(cw, 0);
  // The inside is the window colour where no text is; the text is dark.
  EXPECT_EQ(PixelAt(*target, 150, 60), kFormWindowColor);
  int dark = 0;
  for (int y = 2; y < 2 + ch; ++y)
    for (int x = 2; x < 2 + 4 * cw; ++x) dark += PixelAt(*target, x, y) != kFormWindowColor;
  EXPECT_GT(dark, 4);
  // "cd" of the first line and "ef" of the second selected.
  memo->SetCaret({0, 2}, false);
  memo->SetCaret({1, 2}, true);
  memo->SetFocus();
  memo->Paint(*target);
  // The last pixel row of each of the two lines; the text area starts 2 pixels inside the frame.
  const int32_t y0 = 2 + ch - 1, y1 = 2 + 2 * ch - 1;
  int selected = 0;
  for (int x = 2 + 2 * cw; x < 2 + 4 * cw; ++x) selected += PixelAt(*target, x, y0) == memo->SelectionColor;
  // More than half of the 2 * cw pixels must have the colour, since the letters may cover some of
  // them.
  EXPECT_GT(selected, cw);
  for (int x = 2; x < 2 + 2 * cw; ++x) EXPECT_NE(PixelAt(*target, x, y0), memo->SelectionColor) << x;
  selected = 0;
  for (int x = 2; x < 2 + 2 * cw; ++x) selected += PixelAt(*target, x, y1) == memo->SelectionColor;
  EXPECT_GT(selected, cw);
  // Taken one cell beyond "ef", because the caret itself stands at 2 + 2 * cw on this line.
  EXPECT_NE(PixelAt(*target, 2 + 3 * cw, y1), memo->SelectionColor);
}

TEST(FormMemo, AClickPlacesTheCaretAtTheNearestCell) {
  auto memo = makeMemo(200, 80);
  auto target = MakeSurface(200, 80, 0xFF000000u);
  const std::string zhong = Gbk("中");
  memo->SetText("abc\r\n" + zhong + "x");
  memo->Paint(*target);
  const int32_t cw = memo->GetCellWidth(), ch = memo->GetCellHeight();
  struct Case {
    int x, y;
    TMemoPlace place;
  };
  // Clicks beyond the text land on the nearest place in it: x 150 goes to the end of "abc", and y
  // 70, below both lines, counts as the last line. One cell into the second line is byte 1 of 中,
  // so the caret goes back to 0.
  for (const Case& c : std::vector<Case>{{2, 2, {0, 0}},
                                         {2 + 2 * cw + 1, 3, {0, 2}},
                                         {150, 3, {0, 3}},
                                         {2 + cw, 2 + ch + 1, {1, 0}},  // inside the double-byte character
                                         {2 + 2 * cw, 2 + ch + 1, {1, 2}},
                                         {5, 70, {1, 0}},
                                         {-40, -40, {0, 0}}}) {
    // Follows a Paint, so that the clicks and the coordinates in the table use the same measured
    // cell size.
    memo->DoMouseDown(TMouseButton::mbLeft, 0, c.x, c.y);
    EXPECT_EQ(memo->GetCaret(), c.place) << c.x << "," << c.y;
  }
}

TEST(FormCheckBox, ClickAndSpaceTurnItOver) {
  VFormCheckBoxSprite box;
  int changes = 0;
  box.SetOnChange([&](VFormCheckBoxSprite*) { ++changes; });
  box.Click();
  EXPECT_TRUE(box.GetChecked());
  uint16_t space = 0x20;
  box.KeyDown(space, 0);
  EXPECT_FALSE(box.GetChecked());
  box.SetChecked(false);
  // The click and the Space key each made a change; setting the value it already had made none.
  EXPECT_EQ(changes, 2);
  box.SetWidth(80);
  box.SetHeight(17);
  box.SetChecked(true);
  auto target = MakeSurface(80, 17, 0xFF000000u);
  box.Paint(*target);
  // The tick inside the white square.
  int ticked = 0;
  // Covers the 9 by 9 pixels inside the square, so that the caption cannot add to the count.
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) ticked += PixelAt(*target, x, y) == kFormTextColor;
  EXPECT_GT(ticked, 8);
}

}  // namespace
