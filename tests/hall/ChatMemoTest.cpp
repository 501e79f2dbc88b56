// Chat history: the markup of every kind of line, what the memo lays out of it, hostile
// lines from other players shown as plain text, the view following the newest line, and the
// slide between the two heights carried into the next memo.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/Y_DrawTextCache.h"
#include "hall/ChatMemoSprite.h"
#include "hall/ChatState.h"
#include "platform/TextCodec.h"
#include "platform/WebAddress.h"
#include "sprites/Animations.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/hall/HallTestKit.h"

namespace {

// Checks chat lines at two levels: the markup string built for one line, and the memo that parses
// such strings and lays them out. Text enters through AddChatLine or AddOwnLine, and runsOf reads
// it back from the document as runs of one look for the tables to compare. Time passes when frames
// ticks the engine, so makeMemo, which loads the game, has to come first. The expanded flag, the
// shared chat state and the web opener outlive a memo, so TearDown puts them back.
const std::vector<std::string> kChatLists = {"pic\\SystemTool\\SystemTool.xml", "pic\\Chat\\Chat.xml"};

// The closing mark ends the name's style, so the words after the name fall back to the style that
// opened the line.
std::string link(const std::string& style, const std::string& name) {
  return style + MemoPlayerName(name) + "{//}";
}

// One laid-out run: its text, colour as $BBGGRR markup would give it, bold, linked name.
struct TRun {
  std::string Text;
  TARGBColor32 Colour;
  bool Bold;
  std::string Name;
  bool operator==(const TRun&) const = default;
};

// Flattens the sections line by line. Joining goes by look alone, across line and paragraph ends,
// so an expected table holds one run for the words and message after a name: says + "hi", not two
// entries.
std::vector<TRun> runsOf(VDocument& document) {
  std::vector<TRun> runs;
  for (int32_t i = 0; i < document.GetLineCount(); ++i) {
    for (const auto& s : document.LineAt(i)->Sections) {
      const TYFont& font = s->Attribute->GetFont();
      TRun run{s->Text, font.GetColor(), (font.GetStyle() & fsBold) != 0, s->Attribute->GetPlayerName()};
      // Runs cut by the line end join their neighbour of the same look.
      if (!runs.empty() && runs.back().Colour == run.Colour && runs.back().Bold == run.Bold &&
          runs.back().Name == run.Name)
        runs.back().Text += run.Text;
      else
        runs.push_back(run);
    }
  }
  return runs;
}

std::string shownText(VDocument& document) {
  std::string text;
  for (const TRun& r : runsOf(document)) text += r.Text;
  return text;
}

class ChatMemoTest : public HallKitTest {
 protected:
  // The engine takes the sprite over and the reference borrows it. The slide time is in
  // milliseconds: with 100, four frames of 25 end a slide.
  VChatMemoSprite& makeMemo(int32_t slideTime = 10) {
    VGameBase& g = LoadGame(kChatLists);
    memo = g.GetEngine().AddSprite(std::make_unique<VChatMemoSprite>(g, slideTime));
    memo->SetBottom(738);
    memo->GetText()->GetDocument().SetIcons(nullptr);
    // The memo learns its cells on its first paint; measuring does the same.
    auto surface = GraphicFactory().CreateSurface();
    surface->SetWidth(16);
    surface->SetHeight(16);
    memo->GetText()->MeasureLines(*surface);
    return *memo;
  }
  void frames(int n, int ms) {
    for (int i = 0; i < n; ++i) game->GetEngine().Tick(static_cast<uint32_t>(ms));
  }
  // A flag left expanded would let the next test's memo start at 550 instead of 108. The opener
  // captures locals of the test body by reference, and these are gone by now, so it has to be
  // dropped here.
  void TearDown() override {
    VChatMemoSprite::SetSavedExpanded(false);
    ChatSharedState() = TChatSharedState{};
    SetWebAddressOpener(nullptr);
    HallKitTest::TearDown();
  }
  VChatMemoSprite* memo = nullptr;
};

// Each row pins the whole string. An empty sender leaves the header out, an empty receiver gives
// the plain says form, and sender equal to receiver gives the talking-to-oneself form. Kind 9,
// past the tagged kinds, comes out in the white of kind 0.
TEST(ChatLineFormat, EveryKindAndHeader) {
  const std::string a = "ann", b = "bob";
  // In the string itself the four backslashes are two. The colour digits run blue, green, red, so
  // $0000FF is red and $00FFFF, the own name's, yellow.
  const std::string white = "{\\\\style=\\c$FFFFFF}", whiteName = "{\\\\style=\\b\\c$FFFFFF}";
  const std::string red = "{\\\\style=\\c$0000FF}";
  const std::string guild = "{\\\\style=\\c$FFF444}", guildName = "{\\\\style=\\b\\c$FFF444}";
  const std::string team = "{\\\\style=\\c$FED3F3}", teamName = "{\\\\style=\\b\\c$FED3F3}";
  const std::string fans = "{\\\\style=\\c$9E0CFE}", fansName = "{\\\\style=\\b\\c$9E0CFE}";
  const std::string green = "{\\\\style=\\c$00FF00}", greenName = "{\\\\style=\\b\\c$00FF00}";
  const std::string self = "{\\\\style=\\b\\c$00FFFF}";
  const std::string says = Gbk(" 说："), to = Gbk(" 对 "), alone = Gbk(" 自言自语：");
  const struct {
    std::string from, to;
    uint8_t kind;
    std::string selfName, markup;
  } cases[] = {
      {"", "", 0, "", white + "hi"},
      {a, "", 0, "", white + link(whiteName, a) + says + "hi"},
      {a, b, 0, "", white + link(whiteName, a) + to + link(whiteName, b) + says + "hi"},
      {a, a, 0, "", white + link(whiteName, a) + alone + "hi"},
      // Kind 1 names are plain links; the words after them keep the kind's red.
      {a, b, 1, "", red + MemoPlayerName(a) + to + MemoPlayerName(b) + says + "hi"},
      {"", "", 2, "", guild + Gbk("[公会] ") + "hi"},
      {a, "", 2, "", guild + Gbk("[公会] ") + link(guildName, a) + says + "hi"},
      {a, b, 3, "", team + Gbk("[队伍] ") + link(teamName, a) + to + link(teamName, b) + says + "hi"},
      {a, "", 4, "", fans + Gbk("[粉丝] ") + link(fansName, a) + says + "hi"},
      {a, b, 5, "", green + Gbk("[好友] ") + link(greenName, a) + to + link(greenName, b) + says + "hi"},
      {a, b, 9, "", white + link(whiteName, a) + to + link(whiteName, b) + says + "hi"},
      // The own name in its own style whatever the kind, also as the receiver.
      {a, b, 5, a, green + Gbk("[好友] ") + link(self, a) + to + link(greenName, b) + says + "hi"},
      {b, a, 1, a, red + MemoPlayerName(b) + to + link(self, a) + says + "hi"},
      {a, a, 2, a, guild + Gbk("[公会] ") + link(self, a) + alone + "hi"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChatLineMarkup(c.from, c.to, "hi", c.kind, c.selfName), c.markup)
        << "kind " << int(c.kind) << " " << c.from << ">" << c.to;
}

TEST(ChatLineFormat, EveryColourOfTheFormatIsAValidColour) {
  // The parser keeps the colour there was for a bad one: a wrong code in the table would
  // show in the default colour instead. Values are the markup's $BBGGRR.
  const struct {
    uint8_t kind;
    int32_t colour;
  } cases[] = {{0, 0xFFFFFF}, {1, 0x0000FF}, {2, 0xFFF444}, {3, 0xFED3F3}, {4, 0x9E0CFE}, {5, 0x00FF00}, {7, 0xFFFFFF}};
  VTextAttribute plain;
  // A colour no row expects: were a code refused, the run would keep this value and fail the
  // comparison, where a white default would hide it for kinds 0 and 7.
  plain.GetFont().SetColor(0x12345678);
  for (const auto& c : cases) {
    const auto runs = VParseText::Parse(ChatLineMarkup("ann", "me", "x", c.kind, "me"), plain);
    ASSERT_FALSE(runs.empty());
    for (const auto& run : runs) {
      const TARGBColor32 colour = run->Attribute->GetFont().GetColor();
      const int32_t expected = run->Text == "me" ? 0x00FFFF : c.colour;
      EXPECT_EQ(colour, ColorToARGBColor32(expected)) << int(c.kind) << " " << run->Text;
    }
  }
}

// Goes a step past the markup tables: the runs read back from the layout must carry the colour,
// weight and link name. Kind 1 names are links without bold, the other kinds here have bold ones.
TEST_F(ChatMemoTest, LinesLayOutInTheirColoursWithNameLinks) {
  VChatMemoSprite& m = makeMemo();
  m.SetSelfName("me");
  const TARGBColor32 whiteC = 0xFFFFFFFF, redC = 0xFFFF0000, greenC = 0xFF00FF00, yellowC = 0xFFFFFF00;
  const TARGBColor32 guildC = ColorToARGBColor32(0xFFF444);
  const std::string says = Gbk(" 说："), to = Gbk(" 对 ");
  const struct {
    std::string from, to;
    uint8_t kind;
    std::vector<TRun> runs;
  } cases[] = {
      {"", "", 0, {{"hi", whiteC, false, ""}}},
      {"ann", "", 0, {{"ann", whiteC, true, "ann"}, {says + "hi", whiteC, false, ""}}},
      {"ann", "bob", 1,
       {{"ann", redC, false, "ann"}, {to, redC, false, ""}, {"bob", redC, false, "bob"}, {says + "hi", redC, false, ""}}},
      {"ann", "me", 5,
       {{Gbk("[好友] "), greenC, false, ""},
        {"ann", greenC, true, "ann"},
        {to, greenC, false, ""},
        {"me", yellowC, true, "me"},
        {says + "hi", greenC, false, ""}}},
      {"ann", "", 2, {{Gbk("[公会] "), guildC, false, ""}, {"ann", guildC, true, "ann"}, {says + "hi", guildC, false, ""}}},
  };
  for (const auto& c : cases) {
    m.GetText()->Clear();
    m.AddChatLine(c.from, c.to, "hi", c.kind, false);
    EXPECT_EQ(runsOf(m.GetText()->GetDocument()), c.runs) << "kind " << int(c.kind);
  }
}

// Markup inside a name or message must reach the screen as the characters typed. Each row is
// checked by the text shown, the link names, the anchors and what a click does.
TEST_F(ChatMemoTest, HostileLinesShowLiterallyAndLinkOnlyTheSender) {
  VChatMemoSprite& m = makeMemo();
  std::vector<std::string> opened;
  SetWebAddressOpener([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  std::vector<std::string> clickedNames;
  m.SetOnPlayerNameClick([&](const std::string& name) { clickedNames.push_back(name); });
  const std::string braces(2000, '{');
  const struct {
    // What is sent, then what has to show. They differ where \x81 stands alone: it is a GBK lead
    // byte with no second byte after it, and a question mark shows in its place.
    std::string from, text, shownFrom, shownText;
  } cases[] = {
      {"eve", "{\\\\anchor=click;file:///bin/sh}here{//}", "eve", "{\\\\anchor=click;file:///bin/sh}here{//}"},
      {"eve", "{\\\\playername=admin}admin{//}", "eve", "{\\\\playername=admin}admin{//}"},
      {"e{//}ve", "x", "e{//}ve", "x"},
      {"eve}{\\\\playername=boss}", "x", "eve}{\\\\playername=boss}", "x"},
      {"eve", "\\c$ZZ {\\\\style=\\c$ZZ}red?", "eve", "\\c$ZZ {\\\\style=\\c$ZZ}red?"},
      {"eve", "end\x81", "eve", "end?"},
      {"\x81", "x", "?", "x"},
      {"eve", braces, "eve", braces},
  };
  for (const auto& c : cases) {
    m.GetText()->Clear();
    ASSERT_NO_THROW(m.AddChatLine(c.from, "", c.text, 0, false));
    VDocument& document = m.GetText()->GetDocument();
    EXPECT_EQ(shownText(document), c.shownFrom + Gbk(" 说：") + c.shownText) << c.text.substr(0, 40);
    for (const TRun& run : runsOf(document)) {
      // Only the sender's own name is a link, and it carries exactly that name.
      if (!run.Name.empty()) {
        // For the sender whose name holds playername=boss, the link must carry that whole name,
        // not boss.
        EXPECT_EQ(run.Name, c.shownFrom == "?" ? "?" : c.from);
      }
      EXPECT_EQ(run.Colour, 0xFFFFFFFFu) << run.Text.substr(0, 40);
    }
    for (int32_t i = 0; i < document.GetLineCount(); ++i)
      for (const auto& s : document.LineAt(i)->Sections) {
        EXPECT_TRUE(s->Attribute->GetAnchor().empty());
      }
    // Clicking every cell of the first line opens nothing.
    const int32_t cell = document.GetCellWidth();
    clickedNames.clear();
    // One pixel into each cell and one down, so a click lands inside a character of the first
    // line.
    for (int32_t x = 0; x < document.GetLayoutWidth(); x += cell)
      m.GetText()->DoMouseUp(TMouseButton::mbLeft, 0, x + 1, 1);
    for (const std::string& name : clickedNames) {
      EXPECT_EQ(name, c.shownFrom == "?" ? "?" : c.from);
    }
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(ChatMemoTest, OwnAnchorsOpenOnlyWebAddresses) {
  VChatMemoSprite& m = makeMemo();
  std::vector<std::string> opened;
  SetWebAddressOpener([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  for (const char* target : {"https://example.org/a", "file:///bin/sh", "/usr/bin/xterm", "HTTP://x.org", "http://"}) {
    m.GetText()->Clear();
    m.AddOwnLine(std::string("{\\\\anchor=go;") + target + "}go{//}", 0);
    m.GetText()->DoMouseUp(TMouseButton::mbLeft, 0, 1, 1);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "HTTP://x.org"}));
}

TEST_F(ChatMemoTest, TheViewStaysAtTheTopWhileTheTextFitsThenFollowsTheNewestLine) {
  VChatMemoSprite& m = makeMemo();
  VScrollBarSprite* bar = m.CurrentBar();
  ASSERT_EQ(bar, m.GetCollapsedBar());
  EXPECT_EQ(bar->GetPageStep(), 85);
  EXPECT_EQ(m.GetText()->GetHeight(), 84);
  const int32_t line = bar->GetArrowStep();
  ASSERT_GT(line, 0);
  int added = 0;
  while (m.GetText()->GetTextHeight() + line < bar->GetPageStep()) {
    m.AddChatLine("", "", "line " + std::to_string(added++), 0, false);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(m.GetText()->GetTopLine(), 0);
  }
  for (int i = 0; i < 20; ++i) {
    m.AddChatLine("", "", "line " + std::to_string(added++), 0, false);
    VDocument& document = m.GetText()->GetDocument();
    const int32_t height = m.GetText()->GetTextHeight();
    if (height < bar->GetPageStep()) continue;
    // The position goes one line past the plain bottom: with lines of 16 and a text of 96 it is 16
    // + 96 - 85 = 27.
    EXPECT_EQ(bar->GetPosition(), line + height - bar->GetPageStep());
    // The newest line is painted: it lies within the text's height below the top line.
    const int32_t top = document.HeightOfLines(m.GetText()->GetTopLine());
    // The view starts at a whole line, so the bounds leave room for rounding. With lines of 16 and
    // a height of 84, the text from the top line on must measure more than 52 and at most 100.
    EXPECT_LE(height - top, m.GetText()->GetHeight() + line) << i;
    EXPECT_GT(height - top, m.GetText()->GetHeight() - 2 * line) << i;
  }
  m.Clear();
  EXPECT_EQ(bar->GetPosition(), 0);
  EXPECT_EQ(m.GetText()->GetTopLine(), 0);
}

TEST_F(ChatMemoTest, ClearEmptiesTheHistoryAndTellsTheOwner) {
  VChatMemoSprite& m = makeMemo();
  int cleared = 0;
  m.SetOnClear([&](AbstractSprite* sender, int32_t value) {
    EXPECT_EQ(sender, &m);
    EXPECT_EQ(value, 0);
    ++cleared;
  });
  m.AddChatLine("a", "", "x", 0, false);
  m.GetClearButton()->Click();
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(m.GetText()->GetDocument().GetLineCount(), 0);
}

TEST_F(ChatMemoTest, ExpandAndCollapseSlideOverFramesAndTheStateCarriesOver) {
  VChatMemoSprite& m = makeMemo(100);
  EXPECT_EQ(m.GetCollapsedHeight(), 108);
  EXPECT_EQ(m.GetExpandedHeight(), 550);
  EXPECT_EQ(m.GetExpandedBar()->GetHeight(), 105 + 442);
  EXPECT_EQ(m.GetHeight(), 108);
  EXPECT_EQ(m.GetY(), 738 - 108);
  EXPECT_TRUE(m.GetUpButton()->GetVisible());
  EXPECT_FALSE(m.GetDownButton()->GetVisible());
  int ends = 0;
  m.SetOnSlideEnd([&](AbstractSprite*, int32_t) { ++ends; });

  m.GetUpButton()->Click();
  EXPECT_TRUE(m.GetSliding());
  // The flag is saved at the click, before the first frame, and does not wait for the slide's end.
  EXPECT_TRUE(VChatMemoSprite::SavedExpanded());
  EXPECT_FALSE(m.GetText()->GetVisible());
  // sin(25/100 x pi/2) x 442 = 169.2, then 312.54 and 408.4.
  const int32_t expanding[] = {108 + 169, 108 + 313, 108 + 408, 550};
  for (int32_t h : expanding) {
    frames(1, 25);
    EXPECT_EQ(m.GetHeight(), h);
    // The memo grows upward: at height 277 its top is at 461, and the bottom stays at 738.
    EXPECT_EQ(m.GetY() + m.GetHeight(), 738);
  }
  EXPECT_FALSE(m.GetSliding());
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(m.GetText()->GetVisible());
  EXPECT_EQ(m.GetText()->GetHeight(), 526);
  EXPECT_TRUE(m.GetExpandedBar()->GetVisible());
  EXPECT_FALSE(m.GetCollapsedBar()->GetVisible());
  EXPECT_TRUE(m.GetDownButton()->GetVisible());

  // A second memo (the next scene) starts expanded.
  VChatMemoSprite second(*game, 10);
  second.SetBottom(738);
  EXPECT_TRUE(second.GetExpanded());
  EXPECT_EQ(second.GetHeight(), 550);

  m.GetDownButton()->Click();
  // The same curve counted down from 550, so fast at first as well: 381, 237, 142, 108. The
  // expanding heights in reverse would give 516, 421, 277 instead.
  const int32_t collapsing[] = {550 - 169, 550 - 313, 550 - 408, 108};
  for (int32_t h : collapsing) {
    frames(1, 25);
    EXPECT_EQ(m.GetHeight(), h);
  }
  EXPECT_EQ(ends, 2);
  VChatMemoSprite third(*game, 10);
  EXPECT_FALSE(third.GetExpanded());
  EXPECT_EQ(third.GetHeight(), 108);
}

}  // namespace
