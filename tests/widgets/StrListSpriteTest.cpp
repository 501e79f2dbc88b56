/*
 * Exercises a list whose few cell sprites show a window of its strings, alone and with an attached
 * scroll bar. The fixture puts both sprites into one engine, so clicks and hovers reach them as
 * mouse input, and it records the index of each reported selection. Tests change strings, bar
 * position or selection, then read the cells back, since what a cell shows must agree with the row
 * behind it. Painting is checked on small surfaces pixel by pixel, and the last test covers a list
 * with a colour for each line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/sprites/ClipTestKit.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/StrListSprite.h"

namespace {

// A list of 3 rows of 50 x 10 at the top-left of an engine, with a vertical bar of 10 x 10
// parts placed at its right edge when asked for.
struct ListFixture {
  // The strings go in before the bar is attached, so attaching has to work out the bar's range
  // from rows that already exist.
  explicit ListFixture(bool withBar, std::vector<std::string> items = {}) {
    list = engine.AddSprite(VStrListSprite::Create(50, 10, 3));
    for (const std::string& s : items) list->Insert(list->Count(), s);
    if (withBar) {
      bar = engine.AddSprite(VScrollBarSprite::CreateWithClips(&parts.clip, &parts.clip,
                                                               &parts.clip, &parts.clip, 1, 0, 0, 0));
      list->AttachScrollBar(bar, true);
    }
    list->SetOnSelect([this](VStrListSprite*, int index) { selects.push_back(index); });
  }
  // Reads the visible cells, not the stored strings, so a list that changed without refreshing its
  // cells shows up here. Cells past the last item give empty strings.
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (int i = 0; i < list->VisibleCount(); ++i) out.push_back(list->GetCell(i)->GetCaption());
    return out;
  }
  void click(int x, int y) {
    engine.MouseMove(0, x, y);
    engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
    engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
  }
  ClipFixture parts{1, 4, 10, 10};
  VSpriteEngine engine{0};
  VStrListSprite* list = nullptr;
  VScrollBarSprite* bar = nullptr;
  std::vector<int> selects;
};

using Captions = std::vector<std::string>;

TEST(StrListSprite, CellsShowTheRowsFromTheBarPosition) {
  ListFixture f(true, {"a", "b", "c", "d", "e"});
  EXPECT_EQ(f.list->GetWidth(), 50);
  EXPECT_EQ(f.list->GetHeight(), 30);
  EXPECT_EQ(f.bar->GetX(), 50);
  EXPECT_EQ(f.bar->GetHeight(), 30);
  // Five rows in a window of three leave 5 - 3 = 2 as the last useful first row.
  EXPECT_EQ(f.bar->GetMax(), 2);
  EXPECT_EQ(f.captions(), (Captions{"a", "b", "c"}));
  f.bar->SetPosition(2);
  f.list->Refresh();
  EXPECT_EQ(f.captions(), (Captions{"c", "d", "e"}));
  EXPECT_EQ(f.list->GetCell(2)->GetItemIndex(), 4);

  // The bar's own scroll refreshes the list: a click on Down (the bar's bottom 10 pixels).
  f.bar->SetPosition(0);
  f.click(55, 25);
  EXPECT_EQ(f.bar->GetPosition(), 1);
  EXPECT_EQ(f.captions(), (Captions{"b", "c", "d"}));

  // Growing the window shows everything from the top.
  f.list->SetVisibleCount(6);
  // Six cells hold all five rows, so the first row is 0 again although the bar stood at 1; the
  // sixth cell has no item and reports index -1.
  EXPECT_EQ(f.captions(), (Captions{"a", "b", "c", "d", "e", ""}));
  EXPECT_EQ(f.list->GetCell(5)->GetY(), 50);
  EXPECT_EQ(f.list->GetCell(5)->GetItemIndex(), -1);
  f.list->SetVisibleCount(2);
  EXPECT_EQ(f.list->GetChildren().Count(), 2);
}

TEST(StrListSprite, ClicksSelectAndAnEmptyCellClearsTheSelection) {
  ListFixture f(false, {"one", "two"});
  f.click(10, 15);
  EXPECT_EQ(f.list->GetSelected(), 1);
  EXPECT_TRUE(f.list->GetCell(1)->GetSelected());
  f.click(10, 15);  // the same again still reports it
  // An empty cell clears the selection without calling the select callback, which is why only the
  // two clicks on row 1 are recorded.
  f.click(10, 25);  // the empty third cell
  EXPECT_EQ(f.list->GetSelected(), -1);
  EXPECT_FALSE(f.list->GetCell(1)->GetSelected());
  EXPECT_EQ(f.selects, (std::vector<int>{1, 1}));

  f.list->SetSelected(7);
  EXPECT_EQ(f.list->GetSelected(), 1) << "clamped to the last item";
  f.list->SetSelected(-5);
  EXPECT_EQ(f.list->GetSelected(), -1);
}

TEST(StrListSprite, InsertClampsAndUniqueItemsFoldOnlySingleByteLetters) {
  ListFixture f(false, {"abc"});
  f.list->SetUniqueItems(true);
  // With unique items on, a match returns the index of the existing item and ignores the requested
  // place. "Abc" therefore gives 0 and the count stays 1.
  EXPECT_EQ(f.list->Insert(5, "Abc"), 0);
  EXPECT_EQ(f.list->Count(), 1);
  EXPECT_EQ(f.list->Insert(-3, "x"), 0);
  EXPECT_EQ(f.list->Insert(99, "y"), 2);
  // 0x81 0x41 and 0x81 0x61 are two characters, not one in two cases.
  EXPECT_EQ(f.list->Insert(3, "\x81\x41"), 3);
  // The second byte of a two-byte character may equal a letter's code, here 0x41 and 0x61. Folding
  // it like a letter would merge two different characters.
  EXPECT_EQ(f.list->Insert(4, "\x81\x61"), 4);
  EXPECT_EQ(f.list->Insert(0, "\x81\x41"), 3);
  EXPECT_EQ(f.list->IndexOfText("ABC"), -1) << "IndexOfText is exact";
  EXPECT_EQ(f.list->IndexOfText("abc"), 1);
}

// Unique items are switched on after the strings are in, and existing rows still count. The whole
// text has to match: "ann" finds "Ann" at 0, while "BOB" is added at the end, index 2, once "bob"
// is deleted.
TEST(StrListSprite, UniqueItemsAreFoundAgainAfterDeletesAndClears) {
  ListFixture f(false, {"Ann", "bob", "Ann2"});
  f.list->SetUniqueItems(true);
  f.list->Delete(1);
  EXPECT_EQ(f.list->Insert(9, "BOB"), 2) << "a deleted item is new again";
  EXPECT_EQ(f.list->Insert(9, "ann"), 0);
  f.list->Clear();
  EXPECT_EQ(f.list->Insert(9, "ann"), 0);
  EXPECT_EQ(f.list->Count(), 1);
}

// BeginUpdate calls nest, so the inner EndUpdate leaves the cells untouched. The insert after the
// surplus EndUpdate raises the count to 2, which shows that the surplus call neither refreshed nor
// upset the nesting.
TEST(StrListSprite, UpdatesRefreshTheCellsOnceAtTheOutermostEnd) {
  ListFixture f(false);
  int refreshes = 0;
  f.list->SetOnRefreshed([&](VStrListSprite*) { ++refreshes; });
  f.list->BeginUpdate();
  f.list->BeginUpdate();
  for (const char* s : {"a", "b", "c", "d"}) f.list->Insert(f.list->Count(), s);
  f.list->EndUpdate();
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(f.captions(), (Captions{"", "", ""}));
  f.list->EndUpdate();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(f.captions(), (Captions{"a", "b", "c"}));
  f.list->EndUpdate();  // unbalanced: nothing
  f.list->Insert(0, "z");
  EXPECT_EQ(refreshes, 2);
}

// Six rows give a maximum of 3, and deleting one lowers it to 2. A bar at 3 follows to 2, while
// positions 1 and 0 stay, so the cells there show the next row up. The selection is cleared by the
// delete.
TEST(StrListSprite, DeleteKeepsAListAtItsEndAtItsEnd) {
  const struct {
    int32_t position;
    int32_t after;
  } cases[] = {{3, 2}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    ListFixture f(true, {"a", "b", "c", "d", "e", "f"});
    f.bar->SetPosition(c.position);
    f.list->SetSelected(4);
    f.list->Delete(0);
    EXPECT_EQ(f.bar->GetMax(), 2);
    EXPECT_EQ(f.bar->GetPosition(), c.after) << c.position;
    EXPECT_EQ(f.list->GetSelected(), -1);
    EXPECT_EQ(f.list->GetCell(0)->GetCaption(), f.list->GetString(c.after));
  }
}

TEST(StrListSprite, DeleteAndClearWithoutABar) {
  ListFixture f(false, {"a", "b", "c"});
  f.list->SetSelected(2);
  f.list->Delete(-1);
  f.list->Delete(3);
  EXPECT_EQ(f.list->Count(), 3) << "indexes outside the list delete nothing";
  f.list->Delete(1);
  EXPECT_EQ(f.list->GetSelected(), -1);
  EXPECT_EQ(f.captions(), (Captions{"a", "c", ""}));
  f.list->Clear();
  EXPECT_EQ(f.captions(), (Captions{"", "", ""}));
}

// The selection is remembered by text, not index: "d" moves from row 3 to row 4 when the strings
// are refilled. With the bar back at 2 it appears in cell 4 - 2 = 2.
TEST(StrListSprite, RestoreSelectionFindsTheStoredTextAgain) {
  ListFixture f(true, {"a", "b", "c", "d", "e"});
  f.bar->SetPosition(2);
  f.list->SetSelected(3);
  f.list->UpdateSelectedText();
  f.list->Clear();
  for (const char* s : {"x", "a", "b", "c", "d"}) f.list->Insert(f.list->Count(), s);
  f.bar->SetPosition(0);
  f.list->RestoreSelection();
  EXPECT_EQ(f.list->GetSelected(), 4);
  EXPECT_EQ(f.bar->GetPosition(), 2);
  EXPECT_EQ(f.captions(), (Captions{"b", "c", "d"})) << "the cells follow the restored bar";
  EXPECT_TRUE(f.list->GetCell(2)->GetSelected());

  f.list->Delete(4);  // the stored "d" goes
  f.list->RestoreSelection();
  EXPECT_EQ(f.list->GetSelected(), -1);

  f.list->SetSelected(-1);
  f.list->UpdateSelectedText();
  f.list->SetSelected(1);
  f.list->RestoreSelection();
  EXPECT_EQ(f.list->GetSelected(), -1) << "nothing was selected when stored";
}

// Removing the list hands back its owner, and the reset destroys it while the bar stays in the
// engine. The click would reach a dead list if the bar still held a callback into it.
TEST(StrListSprite, AFreedListLeavesItsBarQuiet) {
  ListFixture f(true, {"a", "b", "c", "d", "e"});
  f.engine.RemoveSprite(f.list).reset();
  f.click(55, 25);  // Down still scrolls, with nobody to refresh
  EXPECT_EQ(f.bar->GetPosition(), 1);
}

// The rows hold a space each, so the cells have items to select and hover but no glyphs disturb
// the pixel comparison.
TEST(StrListSprite, CellsPaintSelectionAndHover) {
  constexpr TARGBColor32 selected = 0xFF102030u, hover = 0xFF405060u;
  ListFixture f(false, {" ", " "});
  f.list->SetSelectedColor(selected);
  f.list->SetHoverColor(hover);
  f.list->SetSelected(0);
  f.engine.MouseMove(0, 5, 15);  // hover over the second row
  auto target = MakeSurface(50, 30, 0);
  f.list->PaintTo(*target, {}, 0, 0);
  // Each fill leaves the cell's last column and row alone.
  EXPECT_EQ(RowOf(*target, 0, selected), std::string(49, '#') + ".");
  EXPECT_EQ(RowOf(*target, 9, selected), std::string(50, '.'));
  EXPECT_EQ(RowOf(*target, 10, hover), std::string(49, '#') + ".");

  // Surface mode draws the pictures instead.
  auto selPic = MakeSurface(4, 4, 0xFF00FF00u), hoverPic = MakeSurface(4, 4, 0xFF0000FFu);
  f.list->SetSurfaceMode(true);
  f.list->SetSelectedSurface(selPic.get());
  f.list->SetHoverSurface(hoverPic.get());
  f.list->Refresh();
  target = MakeSurface(50, 30, 0);
  f.list->PaintTo(*target, {}, 0, 0);
  EXPECT_EQ(RowOf(*target, 0, 0xFF00FF00u), "####" + std::string(46, '.'));
  EXPECT_EQ(RowOf(*target, 10, 0xFF0000FFu), "####" + std::string(46, '.'));
  // The third cell has no item, so its row keeps the surface's initial 0.
  EXPECT_EQ(RowOf(*target, 20, 0), std::string(50, '#'));
}

TEST(StrListSprite, HoverFontColourComesAndGoes) {
  constexpr TARGBColor32 highlight = 0xFFFF0000u;
  ListFixture f(false, {"a", "b"});
  const TARGBColor32 normal = f.list->GetFont().GetColor();
  f.list->SetHoverFont(true, highlight);
  f.list->Refresh();
  f.engine.MouseMove(0, 5, 5);
  EXPECT_EQ(f.list->GetCell(0)->GetFont().GetColor(), highlight);
  // A refresh under a resting cursor must not put the normal colour back; only moving to another
  // row does.
  f.list->Refresh();
  EXPECT_EQ(f.list->GetCell(0)->GetFont().GetColor(), highlight) << "kept while hovered";
  f.engine.MouseMove(0, 5, 15);
  EXPECT_EQ(f.list->GetCell(0)->GetFont().GetColor(), normal);
  EXPECT_EQ(f.list->GetCell(1)->GetFont().GetColor(), highlight);
}

TEST(ColorStrListSprite, EveryLineHasItsOwnColour) {
  VSpriteEngine engine(0);
  VColorStrListSprite* list = engine.AddSprite(VColorStrListSprite::Create(50, 10, 3));
  const TARGBColor32 fontColour = list->GetFont().GetColor();
  list->Insert(0, "plain");  // no colour of its own
  EXPECT_EQ(list->AddColorString("red", 0xFFFF0000u), 1);
  EXPECT_EQ(list->AddColorString("blue", 0xFF0000FFu), 2);
  EXPECT_EQ(list->GetColors(), (std::vector<TARGBColor32>{fontColour, 0xFFFF0000u, 0xFF0000FFu}));
  EXPECT_EQ(list->GetCell(1)->GetFont().GetColor(), 0xFFFF0000u);
  EXPECT_EQ(list->GetCell(2)->GetFont().GetColor(), 0xFF0000FFu);

  list->SetUniqueItems(true);
  EXPECT_EQ(list->AddColorString("RED", 0xFF00FF00u), 1);
  EXPECT_EQ(list->GetColors()[1], 0xFFFF0000u) << "the item already there keeps its colour";

  // The colours run parallel to the strings and have to be deleted with them, otherwise "blue"
  // would move up to row 1 and take on red.
  list->Delete(1);
  EXPECT_EQ(list->GetCell(1)->GetCaption(), "blue");
  EXPECT_EQ(list->GetCell(1)->GetFont().GetColor(), 0xFF0000FFu);
  EXPECT_EQ(list->GetCell(2)->GetFont().GetColor(), fontColour) << "an empty cell";
  list->Clear();
  EXPECT_TRUE(list->GetColors().empty());
}

}  // namespace
