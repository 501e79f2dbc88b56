/*
 * Follows chat text from markup to pixels. The parser splits markup into runs that each carry
 * their attributes, a document breaks its paragraphs into lines by cell widths, and the memo
 * measures the cells, matches mouse positions to links and paints from a chosen top line down.
 * Text written by others goes in through MemoLiteral, MemoPlayerName or AddLiteralText, which keep
 * its tags from taking effect. No line exists until the cell sizes are known, so a test that looks
 * at lines sets them by hand or has the memo measure them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "tests/sprites/ResourceTestKit.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/IconChatFactory.h"
#include "widgets/MemoSprite.h"

namespace {

const TARGBColor32 kWhite = ColorToARGBColor32(0xFFFFFF);

// A parsed run flattened to plain values, so that whole lists compare with == and a mismatch
// prints through the operator below.
struct MemoRun {
  std::string text;
  // The codes add up as bits: b is 1, i is 2 and u is 4, so "\b\i" gives 3.
  uint8_t style = 0;
  TARGBColor32 colour = 0;
  uint8_t kind = 0;
  std::string icon, anchor, player;
  bool operator==(const MemoRun&) const = default;
};

std::ostream& operator<<(std::ostream& os, const MemoRun& r) {
  // Hex output sticks to the stream, so it is switched back to decimal before the kind is printed.
  return os << "{" << r.text << " s" << int(r.style) << " c" << std::hex << r.colour << std::dec << " k" << int(r.kind)
            << " i:" << r.icon << " a:" << r.anchor << " p:" << r.player << "}";
}

std::vector<MemoRun> parse(const std::string& markup) {
  VTextAttribute def;
  // The outermost attributes: text outside all tags, or after the last one closes, comes out
  // white.
  def.GetFont().SetColor(kWhite);
  std::vector<MemoRun> runs;
  for (const auto& s : VParseText::Parse(markup, def)) {
    const VTextAttribute& a = *s->Attribute;
    runs.push_back({s->Text, a.GetFont().GetStyle(), a.GetFont().GetColor(), a.GetKind(), a.GetIconName(),
                    a.GetAnchor(), a.GetPlayerName()});
  }
  return runs;
}

MemoRun text(std::string t, uint8_t style = 0, TARGBColor32 colour = kWhite) { return {std::move(t), style, colour, 0, "", "", ""}; }

TEST(MemoMarkup, ParseCases) {
  // Markup writes colours as blue, green, red: $00FFFF has no blue but full green and red, which
  // is yellow, and $0000FF is red.
  const TARGBColor32 yellow = MakeARGBColor32(255, 255, 0, 255), red = MakeARGBColor32(255, 0, 0, 255);
  MemoRun icon{"333", 0, kWhite, VTextAttribute::kIcon, "333", "label;target", ""};
  // An inner tag starts from the attributes around it, so the bold run keeps the icon and the
  // anchor and differs only in text and style.
  MemoRun hello = icon;
  hello.text = "hello";
  hello.style = 1;
  // A closing tag with nothing open is dropped, and a tag left open lasts to the end of the
  // markup. Keywords and style letters match in either case, and a tag that is not understood
  // vanishes without changing the text after it.
  const struct {
    std::string markup;
    std::vector<MemoRun> runs;
  } cases[] = {
      {"hello", {text("hello")}},
      {"{\\\\style=\\b\\i\\c0}hello{//}", {text("hello", 3, MakeARGBColor32(0, 0, 0, 255))}},
      {"{\\\\icon=333}{\\\\anchor=label;target}333{\\\\style=\\b}hello{//}{//}{//}", {icon, hello}},
      {"{\\\\}rest", {text("rest")}},
      {"{\\\\style=\\c$00FFFF}y{//}{\\\\style=\\c$0000FF}r", {text("y", 0, yellow), text("r", 0, red)}},
      {"{\\\\STYLE=\\B\\U}x{//}z", {text("x", 5), text("z")}},
      {"a{//}b", {text("a"), text("b")}},
      {"a{\\\\style=\\b}b", {text("a"), text("b", 1)}},
      {"{\\\\style=\\i}a{\\\\style=\\b}b{//}c{//}d", {text("a", 2), text("b", 1), text("c", 2), text("d")}},
      {"{\\\\bold}x", {text("x")}},                           // a body without "="
      {"{\\\\colour=red}x", {text("x")}},                     // an unknown keyword
      {"{\\\\playernameX=bob}bob{//}", {{"bob", 0, kWhite, 0, "", "", "bob"}}},
      {"x{\\\\anchor=ab", {text("x")}},                       // no "}": the text is used up
      // A colour that is no number keeps the colour around it; the style codes still count.
      {"{\\\\style=\\c$0000FF}{\\\\style=\\c$XYZ\\b}x{//}{\\\\style=\\c}y", {text("x", 1, red), text("y", 0, red)}},
      {"{\\\\style=\\c99999999999}x", {text("x")}},
      {"{\\\\style=\\c-1\\b}x", {text("x", 1, ColorToARGBColor32(-1))}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.markup), c.runs) << c.markup;
}

TEST(MemoMarkup, DeepNestingNeedsNoRecursion) {
  std::string markup;
  // A parser that called itself for each level could run out of stack at this depth.
  for (int i = 0; i < 100000; ++i) markup += "{\\\\style=\\b}";
  markup += "x";
  for (int i = 0; i < 100000; ++i) markup += "{//}";
  markup += "y";
  // The plain y shows that all 100000 closing tags were matched with their openers; one missed
  // would leave it bold.
  EXPECT_EQ(parse(markup), (std::vector<MemoRun>{text("x", 1), text("y")}));
}

// In a double-byte code page the second byte may equal an ASCII sign, so the parser has to step by
// whole characters. A search byte by byte would find a tag here.
TEST(MemoMarkup, SecondBytesNeverStartATag) {
  // 0x81 0x7B is one character whose second byte is "{".
  EXPECT_EQ(parse("\x81\x7B\\\\anchor=x}y"), (std::vector<MemoRun>{text("\x81\x7B\\\\anchor=x}y")}));
}

// Whatever another player writes, through the literal path it is only text.
TEST(MemoMarkup, HostileTextsThroughTheLiteralPathStayText) {
  const std::string hostile[] = {
      "{\\\\anchor=evil;file:///etc/passwd}click me{//}",
      "{\\\\playername=admin}admin{//}",
      "{\\\\style=\\c$0000FF}red now",
      "{//}{//}{//}after",
      "\x1B{\\\\anchor=a;b}x",
      "\x1B\x1B{\\\\icon=smile}",
      "{\\\\",
      "}}}{{{",
      "\x81\x7B\\\\anchor=x}",
      std::string("tail\x81"),
      Gbk("中文{\\\\style=\\b}粗"),
  };
  for (const std::string& h : hostile) {
    // A lead byte at the very end has no second byte and is shown as "?", so "tail" plus 0x81
    // becomes "tail?".
    const std::string shown = h.back() == '\x81' ? h.substr(0, h.size() - 1) + "?" : h;
    // Sends the text through three places: inside an open tag, in plain text and as a player name.
    // The "end" behind them would show any attribute that leaked out.
    const std::string markup = "{\\\\style=\\b}" + MemoLiteral(h) + "{//}" + MemoLiteral(h) + MemoPlayerName(h) + "end";
    std::string all;
    std::vector<MemoRun> runs = parse(markup);
    for (const MemoRun& r : runs) {
      all += r.text;
      EXPECT_EQ(r.colour, kWhite) << h;
      EXPECT_TRUE(r.anchor.empty()) << h;
      EXPECT_EQ(r.kind, 0) << h;
      EXPECT_TRUE(r.player.empty() || r.player == shown) << h;
    }
    EXPECT_EQ(all, shown + shown + shown + "end") << h;
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back(), text("end")) << h;  // every tag the text could have opened is gone
    bool named = false;
    // The name has to arrive as a single run, with the whole text both shown and recorded as the
    // player.
    for (const MemoRun& r : runs) named = named || (r.player == shown && r.text == shown);
    EXPECT_TRUE(named) << h;
  }
}

TEST(MemoMarkup, ColourTagsAreWrittenBlueGreenRed) {
  // Red 0x12 is written last and blue 0x56 first; the check below reads the tag back to the same
  // colour.
  EXPECT_EQ(MemoColorTag(MakeARGBColor32(0x12, 0x34, 0x56, 255)), "{\\\\style=\\c$563412}");
  EXPECT_EQ(parse(MemoColorTag(MakeARGBColor32(0x12, 0x34, 0x56, 255)) + "x"),
            (std::vector<MemoRun>{text("x", 0, MakeARGBColor32(0x12, 0x34, 0x56, 255))}));
}

// A document laid out with fixed cells and no icons.
struct Laid {
  // With the default cell of 15, a width of 150 holds ten single-byte or five double-byte
  // characters. Icons are off, so no icon list affects the result.
  explicit Laid(int32_t width, int32_t cell = 15) {
    doc.SetIcons(nullptr);
    doc.SetCellHeight(12);
    doc.SetCellWidth(cell);
    doc.SetLayoutWidth(width);
  }
  // Each line as its runs' "X:text" joined with "|".
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < doc.GetLineCount(); ++i) {
      std::string s;
      // X is the run's left edge within its line: behind "abcde" at 15 pixels a cell, the next run
      // starts at 75.
      for (const auto& r : doc.LineAt(i)->Sections) s += (s.empty() ? "" : "|") + std::to_string(r->X) + ":" + r->Text;
      out.push_back(s);
    }
    return out;
  }
  VDocument doc;
};

TEST(MemoLayout, WrapsByCells) {
  const std::string zhong = Gbk("中");
  // Eight letters and one wide character fill 8 * 15 + 30 = 150 exactly. After nine letters only
  // 15 pixels are left, so the wide character moves down whole instead of being split.
  const struct {
    int32_t width;
    std::string markup;
    std::vector<std::string> lines;
  } cases[] = {
      {150, "abcdefghijk", {"0:abcdefghij", "0:k"}},
      {150, "abcdefghij", {"0:abcdefghij"}},
      {150, "abcdefgh" + zhong + "x", {"0:abcdefgh" + zhong, "0:x"}},  // 中 takes 30 pixels
      // A run with no room left leaves an empty run behind.
      {150, "abcdefghi{\\\\style=\\b}" + zhong, {"0:abcdefghi|135:", "0:" + zhong}},
      {150, "abcdefghi" + zhong, {"0:abcdefghi", "0:" + zhong}},
      {150, "abcde{\\\\style=\\b}fghijklmnopqrstuvwxyz", {"0:abcde|75:fghij", "0:klmnopqrst", "0:uvwxyz"}},
      // A character wider than the whole width sits alone on its line.
      {20, zhong + zhong + "a", {"0:" + zhong, "0:" + zhong, "0:a"}},
      {10, "ab", {"0:a", "0:b"}},
  };
  for (const auto& c : cases) {
    // A line takes at least one character even if it does not fit; otherwise a width of 10 with
    // cells of 15 would never use up the text.
    Laid l(c.width);
    l.doc.AddParagraph(c.markup);
    EXPECT_EQ(l.lines(), c.lines) << c.markup;
  }
}

TEST(MemoLayout, NothingIsLaidOutBeforeTheCellsAreKnown) {
  VDocument doc;
  doc.SetIcons(nullptr);
  int fired = 0;
  // Fires at the first layout that has all its sizes, and the paragraph added after that must not
  // fire it again.
  doc.OnFirstLayout = [&] { ++fired; };
  doc.AddParagraph("hello");
  doc.SetLayoutWidth(100);
  EXPECT_EQ(doc.GetLineCount(), 0);
  doc.SetCellWidth(6);
  EXPECT_EQ(doc.GetLineCount(), 0);
  // The last missing size triggers the layout of the paragraph that was added before any size was
  // known.
  doc.SetCellHeight(12);
  EXPECT_EQ(doc.GetLineCount(), 1);
  doc.AddParagraph("again");
  EXPECT_EQ(fired, 1);
}

TEST(MemoLayout, HeightsAndLineOffsets) {
  Laid l(150);
  l.doc.AddParagraph("abcdefghijk");  // two lines
  l.doc.AddParagraph("x");
  const int32_t h = l.doc.LineAt(0)->GetHeight();
  ASSERT_GT(h, 0);
  EXPECT_EQ(l.doc.GetLineCount(), 3);
  // Each line counts its height plus one pixel of spacing, the last one included.
  EXPECT_EQ(l.doc.HeightOfLines(2), 2 * (h + 1));
  EXPECT_EQ(l.doc.GetTotalHeight(), 3 * (h + 1));
  VMemoSprite memo(0, 0);
  memo.GetDocument().SetIcons(nullptr);
  memo.SetWidth(150);
  memo.SetHeight(100);
  memo.GetDocument().SetCellHeight(12);
  memo.GetDocument().SetCellWidth(15);
  memo.AddText("abcdefghijk");
  memo.AddText("x");
  EXPECT_EQ(memo.LineAtOffset(0, false), 0);
  EXPECT_EQ(memo.LineAtOffset(h + 1, false), 1);
  EXPECT_EQ(memo.LineAtOffset(2 * (h + 1), false), 2);
  EXPECT_EQ(memo.LineAtOffset(2 * (h + 1), true), 3);
  EXPECT_EQ(memo.LineAtOffset(1000, false), 3);
  EXPECT_EQ(memo.GetTextHeight(), 3 * (h + 1));
}

TEST(MemoLayout, AddingLaysOutOnlyTheNewParagraphAndAnswersAsAFullLayout) {
  Laid l(150);
  const std::string paragraphs[] = {"abcdefghijklmnopqrstuvwxyz", "", "x", "{\\\\style=\\b}" + std::string(40, 'y'), "z"};
  std::vector<const VLine*> before;
  for (const std::string& p : paragraphs) {
    l.doc.AddParagraph(p);
    // Lines laid out before stay the same objects: only the new paragraph was laid out.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(l.doc.LineAt(static_cast<int32_t>(i)), before[i]);
    before.clear();
    for (int32_t i = 0; i < l.doc.GetLineCount(); ++i) before.push_back(l.doc.LineAt(i));
  }
  // Kept as strings and numbers, because the full layout below may replace the line objects.
  const std::vector<std::string> added = l.lines();
  const int32_t total = l.doc.GetTotalHeight();
  std::vector<int32_t> atOffset;
  // Starts above the first line and ends below the last, so the answer -1 for offsets outside the
  // text is covered too.
  for (int32_t y = -2; y <= total + 2; ++y) atOffset.push_back(l.doc.LineIndexAt(y));
  l.doc.Layout();
  EXPECT_EQ(l.lines(), added);
  EXPECT_EQ(l.doc.GetTotalHeight(), total);
  // Every offset against a walk of the lines' bands.
  int32_t top = 0;
  std::vector<int32_t> walked;
  for (int32_t y = -2; y <= total + 2; ++y) {
    int32_t found = -1;
    top = 0;
    for (int32_t i = 0; i < l.doc.GetLineCount(); ++i) {
      const int32_t bottom = top + l.doc.LineAt(i)->GetHeight() + l.doc.GetLineSpacing();
      // Bands include the spacing under the line and exclude their bottom edge: a height of 12
      // with a spacing of 1 covers offsets 0 to 12, and the next line starts at 13.
      if (y >= top && y < bottom) found = i;
      top = bottom;
    }
    walked.push_back(found);
  }
  EXPECT_EQ(atOffset, walked);
  EXPECT_EQ(top, total);
  // Runs up to and including the line count, which covers both the empty sum for 0 and the total.
  for (int32_t i = 0; i <= l.doc.GetLineCount(); ++i) {
    int32_t sum = 0;
    for (int32_t k = 0; k < i; ++k) sum += l.doc.LineAt(k)->GetHeight() + l.doc.GetLineSpacing();
    EXPECT_EQ(l.doc.HeightOfLines(i), sum) << i;
  }
}

TEST(MemoSprite, AddTextAndAddLines) {
  VMemoSprite memo(0, 0);
  memo.GetDocument().SetIcons(nullptr);
  const TPaintId before = memo.GetPaintId();
  // AddText makes one paragraph whatever the text holds; the line break is dropped, not turned
  // into a split.
  memo.AddText("a\r\nb");
  EXPECT_NE(memo.GetPaintId(), before);
  ASSERT_EQ(memo.GetDocument().Paragraphs.size(), 1u);
  EXPECT_EQ(memo.GetDocument().Paragraphs[0]->Text, "ab");
  // A separator at the end adds no empty paragraph, so "|" alone gives one empty paragraph, as the
  // empty text does.
  const struct {
    std::string text, separator;
    std::vector<std::string> paragraphs;
  } cases[] = {
      {"a|b", "|", {"a", "b"}},   {"a|b|", "|", {"a", "b"}}, {"ab", "|", {"ab"}},
      {"", "|", {""}},            {"|", "|", {""}},          {"a<br>b", "<br>", {"a", "b"}},
      // The separator's byte inside a character does not split it.
      {"\x81|x|y", "|", {"\x81|x", "y"}},
  };
  for (const auto& c : cases) {
    // AddLines adds to what is there, so each case starts from an empty memo.
    memo.Clear();
    memo.AddLines(c.text, c.separator);
    std::vector<std::string> got;
    for (const auto& p : memo.GetDocument().Paragraphs) got.push_back(p->Text);
    EXPECT_EQ(got, c.paragraphs) << c.text;
  }
}

struct MemoUnderMouse : ::testing::Test {
  void SetUp() override {
    memo.GetDocument().SetIcons(nullptr);
    memo.SetWidth(300);
    memo.SetHeight(100);
    auto target = MakeSurface(300, 100, 0);
    // Takes the cell width from the memo's font. The tests then count positions in cells, since
    // the width in pixels depends on the font.
    memo.MeasureLines(*target);
    cell = memo.GetDocument().GetCellWidth();
    ASSERT_GT(cell, 0);
  }
  // Releasing the button is enough for the memo to answer; no press comes first.
  void click(int x, int y) { memo.DoMouseUp(TMouseButton::mbLeft, 0, x, y); }
  VMemoSprite memo{7, 0};
  int32_t cell = 0;
};

TEST_F(MemoUnderMouse, AnchorsAndNamesAnswerClicksAndShowTheHand) {
  std::vector<std::string> got;
  memo.OnAnchorClick = [&](VMemoSprite*, const std::string& label, const std::string& target) {
    got.push_back("anchor " + label + "|" + target);
  };
  memo.SetOnPlayerNameClick([&](VMemoSprite*, const std::string& name) { got.push_back("name " + name); });
  // By cells, "ab" takes 0 and 1, "cd" 2 and 3, "ef" 4 and 5, "gh" 6 and 7, and "bob" 8 to 10,
  // with two plain spaces behind it.
  memo.AddText("ab{\\\\anchor=label;target}cd{//}ef{\\\\anchor=;only}gh{//}" + MemoPlayerName("bob") + "  ");
  const int y = 2;
  click(cell * 2 + 1, y);
  click(cell * 6 + 1, y);
  click(cell * 8 + 1, y);
  click(cell * 0 + 1, y);   // plain text
  click(cell * 40, y);      // beyond every run
  click(cell * 2 + 1, 90);  // below every line
  // An anchor with nothing before the semicolon reports "only" as its label with an empty target.
  // The last three clicks add nothing.
  EXPECT_EQ(got, (std::vector<std::string>{"anchor label|target", "anchor only|", "name bob"}));

  memo.DoMouseMove(0, cell * 9, y);
  EXPECT_EQ(memo.GetCursor(), VMemoSprite::kLinkCursor);
  // Cell 4 is plain text between two links, so the normal cursor has to come back.
  memo.DoMouseMove(0, cell * 4 + 1, y);
  EXPECT_EQ(memo.GetCursor(), memo.GetNormalCursor());
  memo.DoMouseMove(0, cell * 3, y);
  EXPECT_EQ(memo.GetCursor(), VMemoSprite::kLinkCursor);
}

TEST_F(MemoUnderMouse, OutsideTextClickedDoesNothing) {
  int clicks = 0;
  memo.OnAnchorClick = [&](VMemoSprite*, const std::string&, const std::string&) { ++clicks; };
  memo.AddLiteralText("{\\\\anchor=evil;x}click{//}");
  // The text shows all its 26 characters, tags included, and the sweep of 30 cells tries each one
  // on the first line.
  for (int x = 0; x < 30 * cell; x += cell) click(x + 1, 2);
  EXPECT_EQ(clicks, 0);
}

TEST(MemoSprite, PaintDrawsColouredCellsFromTheTopLine) {
  VMemoSprite memo(0, 0);
  memo.GetDocument().SetIcons(nullptr);
  memo.SetWidth(200);
  memo.SetHeight(40);
  memo.AddText("{\\\\style=\\c$0000FF}MMMM");
  memo.AddText("{\\\\style=\\c$00FF00}MMMM");
  // Ends in a lead byte without its second byte, to send broken text through layout and painting.
  memo.AddText(std::string("lone\x81"));
  auto target = MakeSurface(200, 60, 0xFF000000u);
  memo.Paint(*target);
  const int32_t lineH = memo.GetDocument().LineAt(0)->GetHeight() + 1;
  const auto count = [&](int y0, int y1, auto pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 200; ++x) n += pred(PixelAt(*target, x, y));
    return n;
  };
  // The limits are loose because blended glyph edges are darker than the pure colour.
  const auto reddish = [](TARGBColor32 c) { return RedOf(c) > 128 && GreenOf(c) < 64; };
  const auto greenish = [](TARGBColor32 c) { return GreenOf(c) > 128 && RedOf(c) < 64; };
  EXPECT_GT(count(0, lineH, reddish), 4);
  EXPECT_GT(count(lineH, 2 * lineH, greenish), 4);
  // The target starts opaque, so a pixel of 0 would mean that painting had wiped the background.
  EXPECT_EQ(count(0, 60, [](TARGBColor32 c) { return c == 0; }), 0);

  // From line 1 the green line is on top; the third is beyond the visible height... of 40.
  target->GetCanvas().Clear(0xFF000000u, false);
  memo.SetTopLine(1);
  memo.Paint(*target);
  EXPECT_EQ(count(0, 60, reddish), 0);
  EXPECT_GT(count(0, lineH, greenish), 4);
}

TEST(MemoSprite, MeasureTextSumsGlyphs) {
  TYFont font;
  font.SetSize(9);
  const TSize one = VMemoSprite::MeasureText(font, "A");
  const TSize three = VMemoSprite::MeasureText(font, "AAA");
  EXPECT_GT(one.cx, 0);
  // Widths add up glyph by glyph without kerning, so a run's width can be worked out from its
  // characters.
  EXPECT_EQ(three.cx, 3 * one.cx);
  EXPECT_EQ(three.cy, one.cy);
}

// Chat icons from "..\Common\IconChat\IconChat.xml" beside the program folder.
class MemoIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramFolder();
    std::filesystem::create_directories(folder.Path() / "bin");
    SetProgramFolder(folder.Path() / "bin");
    // The shared icon list may have been loaded by an earlier test, so it is dropped once the new
    // program folder is set.
    VIconChatFactory::ReleaseShared();
  }
  void TearDown() override {
    // Drops icons loaded from the temporary folder, so that later tests do not get them.
    VIconChatFactory::ReleaseShared();
    SetProgramFolder(saved_);
  }
  void writeIcons() {
    std::filesystem::create_directories(folder.Path() / "Common" / "IconChat");
    folder.Write("Common/IconChat/smile.png", GradientPng(20, 30));
    folder.Write("Common/IconChat/IconChat.xml",
                 R"(<r><surfacelist><surface name="smile" filename="smile.png" transparent="1"/></surfacelist></r>)");
  }
  TTempFolder folder;

 private:
  std::filesystem::path saved_;
};

TEST_F(MemoIcons, WithoutTheListIconsAreZeroWide) {
  EXPECT_EQ(VIconChatFactory::Shared(), nullptr);
  Laid l(150);
  l.doc.SetIcons(VIconChatFactory::Shared());
  l.doc.AddParagraph("ab{\\\\icon=smile}smile{//}cd");
  // The unknown icon keeps its text but takes no room, so "cd" starts at 2 * 15 = 30, the same
  // place as the icon.
  EXPECT_EQ(l.lines(), (std::vector<std::string>{"0:ab|30:smile|30:cd"}));
}

TEST_F(MemoIcons, IconsTakeTheirPicturesSizeAndShareTheBottomEdge) {
  writeIcons();
  ASSERT_NE(VIconChatFactory::Shared(), nullptr);
  VMemoSprite memo(0, 0);
  memo.SetWidth(150);
  memo.SetHeight(200);
  memo.AddText("first");
  memo.AddText("ab{\\\\icon=smile}smile{//}cd{\\\\icon=nothing}nothing{//}");
  auto target = MakeSurface(150, 200, 0xFF000000u);
  // Measured before the next paragraph is built, because its length depends on the cell width.
  memo.MeasureLines(*target);
  VDocument& doc = memo.GetDocument();
  const int32_t cell = doc.GetCellWidth();
  ASSERT_GT(cell, 0);
  // Less room left than the icon is wide: the icon starts a line of its own.
  memo.AddText(std::string(static_cast<size_t>(150 / cell), 'a') + "{\\\\icon=smile}smile{//}");
  memo.Paint(*target);
  // One line for "first", one for the mixed paragraph, one full of letters and one for the icon
  // that no longer fitted.
  ASSERT_EQ(doc.GetLineCount(), 4);
  const VLine& line = *doc.LineAt(1);
  ASSERT_EQ(line.Sections.size(), 4u);
  EXPECT_EQ(line.Sections[1]->Width, 20);
  EXPECT_EQ(line.Sections[1]->Height, 30);
  // The tallest section sets the height of the line.
  EXPECT_EQ(line.GetHeight(), 30);
  EXPECT_EQ(line.Sections[2]->X, 2 * cell + 20);
  EXPECT_EQ(line.Sections[3]->Icon, nullptr);  // unknown: nothing drawn, 0 wide
  EXPECT_EQ(line.Sections[3]->Width, 0);
  EXPECT_FALSE(doc.LineHasIcon(0));
  EXPECT_TRUE(doc.LineHasIcon(1));
  EXPECT_FALSE(doc.LineHasIcon(2));
  EXPECT_TRUE(doc.LineHasIcon(3));
  // Index 4 is past the last line and answers false.
  EXPECT_FALSE(doc.LineHasIcon(4));
  // The icon's pixels at its place: (x, y) of the picture carry x in red and y in green.
  const int32_t top = doc.LineAt(0)->GetHeight() + 1;
  // The icon is as tall as its line, so its top is the line's top and picture pixel (5, 7) lands 5
  // to the right of the two letters and 7 down.
  EXPECT_EQ(PixelAt(*target, 2 * cell + 5, top + 7), GradientPixel(5, 7));
}

}  // namespace
