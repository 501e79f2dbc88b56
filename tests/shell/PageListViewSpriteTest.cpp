/*
 * Runs a paged cell view over a document of integers and checks which values, buttons and layout
 * calls each page produces. The fixture ties one document, two page buttons and the view together;
 * adding a value to the document refreshes the view, which hands the values to its cells again.
 * Tests then read the cells back line by line, with -1 for a cell that holds nothing. The grid
 * page that carries the cells is also tested alone.
 */
#include "shell/PageListViewSprite.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "widgets/ControlSprite.h"

namespace {

struct TNumber final : VCellValue {
  explicit TNumber(int v) : value(v) {}
  int value;
};

// Counts the values handed to it in a counter it does not own, so that counter has to outlive the
// cell.
class TNumberCell final : public VCellSprite {
 public:
  explicit TNumberCell(int* dataCalls) : dataCalls_(dataCalls) {}
  void SetData(VCellValue* value) override {
    VCellSprite::SetData(value);
    ++*dataCalls_;
  }
  // The cast relies on the document holding TNumber values only. Test values start at 0, so -1 can
  // stand for an empty cell.
  int Shown() const { return Data() ? static_cast<TNumber*>(Data())->value : -1; }

 private:
  int* dataCalls_;
};

// A view of lines x columns cells of 10 x 10 with both page buttons.
struct ViewFixture {
  // Flags, buttons and the layout handler are set before the first value is added, because each
  // Add already refreshes the view and would otherwise run with the defaults.
  ViewFixture(int lines, int columns, int values, bool autoHide = false, bool hideCells = false)
      : view(&doc, [this](int32_t) { return std::make_unique<TNumberCell>(&dataCalls); }) {
    view.Page().SetGrid(lines, columns, 10, {10});
    view.SetAutoHidePageButtons(autoHide);
    view.SetHideCellsOnFirstPage(hideCells);
    view.SetNextButton(&next);
    view.SetPriorButton(&prior);
    // Keeps the filled count of every layout call, so a test can check the last one or that none
    // came.
    view.SetOnLayout([this](int32_t filled) {
      layouts.push_back(filled);
      return 0;
    });
    for (int i = 0; i < values; ++i) doc.Add(std::make_unique<TNumber>(i));
  }
  std::vector<int> shown() {
    std::vector<int> out;
    for (int a = 0; a < view.Page().LineCount(); ++a)
      for (int b = 0; b < view.Page().Columns(); ++b)
        out.push_back(static_cast<TNumberCell*>(view.Page().Line(a)->Cell(b))->Shown());
    return out;
  }
  std::vector<bool> cellsVisible() {
    std::vector<bool> out;
    for (int a = 0; a < view.Page().LineCount(); ++a)
      for (int b = 0; b < view.Page().Columns(); ++b) out.push_back(view.Page().Line(a)->Cell(b)->GetVisible());
    return out;
  }

  // Members are built in this order and destroyed in reverse. The counter, document and buttons
  // come before the view because the view's cells and pointers refer to them.
  int dataCalls = 0;
  std::vector<int> layouts;
  VCellDocument doc;
  VButtonSprite next{nullptr, 0, 1};
  VButtonSprite prior{nullptr, 0, 1};
  VPageListViewSprite view;
};

TEST(PageListView, PagesOfATable) {
  struct Case {
    const char* what;
    int lines, columns, values;
    // Without a value the test leaves the page where filling the document put it.
    std::optional<int> setPage;
    bool autoHide;
    int page, pages;
    std::vector<int> shown;
    // No value here means that no layout call may have come at all, as with an empty document.
    std::optional<int> lastLayout;
    bool nextInput, priorInput, buttonsVisible;
  };
  const std::vector<int> empty10(10, -1);
  const Case cases[] = {
      {"empty", 2, 5, 0, std::nullopt, true, 0, 0, empty10, std::nullopt, false, false, false},
      {"empty, buttons kept", 2, 5, 0, std::nullopt, false, 0, 0, empty10, std::nullopt, false, false, true},
      {"25 on 10, page 2", 2, 5, 25, 2, true, 2, 3, {20, 21, 22, 23, 24, -1, -1, -1, -1, -1}, 5, false, true, true},
      {"25 on 10, page 7 clamps", 2, 5, 25, 7, true, 2, 3, {20, 21, 22, 23, 24, -1, -1, -1, -1, -1}, 5, false, true,
       true},
      {"25 on 10, page -4 clamps", 2, 5, 25, -4, true, 0, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, true, false, true},
      {"20 on 10, page 1 full", 2, 5, 20, 1, true, 1, 2, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 10, false, true,
       true},
      {"20 on 10, no page 2", 2, 5, 20, 2, true, 1, 2, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 10, false, true,
       true},
      {"3 on 10", 2, 5, 3, std::nullopt, true, 0, 1, {0, 1, 2, -1, -1, -1, -1, -1, -1, -1}, 3, false, false, false},
  };
  for (const Case& c : cases) {
    ViewFixture f(c.lines, c.columns, c.values, c.autoHide);
    // A page out of range is clamped: 25 values on 10 cells make 3 pages, so page 7 becomes 2 and
    // shows 20 to 24 with a layout count of 5. An exact fit adds no empty page, so 20 values make
    // 2.
    if (c.setPage) f.view.SetPage(*c.setPage);
    EXPECT_EQ(f.view.PageIndex(), c.page) << c.what;
    EXPECT_EQ(f.view.PageCount(), c.pages) << c.what;
    EXPECT_EQ(f.shown(), c.shown) << c.what;
    if (c.lastLayout) {
      ASSERT_FALSE(f.layouts.empty()) << c.what;
      EXPECT_EQ(f.layouts.back(), *c.lastLayout) << c.what;
    } else {
      EXPECT_TRUE(f.layouts.empty()) << c.what;
    }
    EXPECT_EQ(f.next.GetEnabled(), c.nextInput) << c.what;
    EXPECT_EQ(f.prior.GetEnabled(), c.priorInput) << c.what;
    // With auto-hide the buttons vanish when there is at most one page; without it they stay
    // visible but disabled.
    EXPECT_EQ(f.next.GetVisible(), c.buttonsVisible) << c.what;
    EXPECT_EQ(f.prior.GetVisible(), c.buttonsVisible) << c.what;
  }
}

// Clear on the empty document counts as a change too: 1 + 12 refreshes over 2 x 4 cells give 104
// SetData calls. The saved pointers prove that the cells are filled again rather than replaced.
TEST(PageListView, FillingNValuesRefreshesNPlusOneTimesOnTheSameCells) {
  ViewFixture f(2, 4, 0);
  std::vector<AbstractSprite*> cells;
  for (int b = 0; b < 4; ++b) cells.push_back(f.view.Page().Line(0)->Cell(b));
  f.dataCalls = 0;
  f.doc.Clear();
  for (int i = 0; i < 12; ++i) f.doc.Add(std::make_unique<TNumber>(i));
  EXPECT_EQ(f.dataCalls, 13 * 8) << "every change refreshes the whole page";
  for (int b = 0; b < 4; ++b) EXPECT_EQ(f.view.Page().Line(0)->Cell(b), cells[static_cast<size_t>(b)]);
}

// Nine values on four cells give three pages, the last holding only 8. The third click on next
// finds no further page and leaves the index at 2, yet it is still reported.
TEST(PageListView, TheButtonsPageAndReportWhichWasPressed) {
  ViewFixture f(1, 4, 9, true);
  std::vector<VButtonSprite*> pressed;
  f.view.SetOnPageChanged([&](VPageListViewSprite*, VButtonSprite* b) { pressed.push_back(b); });
  f.next.Click();
  f.next.Click();
  f.next.Click();
  EXPECT_EQ(f.view.PageIndex(), 2);
  EXPECT_EQ(f.shown(), (std::vector<int>{8, -1, -1, -1}));
  f.prior.Click();
  EXPECT_EQ(f.view.PageIndex(), 1);
  EXPECT_EQ(pressed, (std::vector<VButtonSprite*>{&f.next, &f.next, &f.next, &f.prior}));
}

TEST(PageListView, HideCellsFlagHidesThePageZeroCellsOnly) {
  ViewFixture f(1, 4, 6, false, true);
  EXPECT_EQ(f.cellsVisible(), std::vector<bool>(4, false));
  EXPECT_EQ(f.layouts.back(), 4) << "page 0 of 6 on 4 is full";
  // Page 1 holds only the values 4 and 5, but all four cells are visible and the layout count is 4
  // instead of 2.
  f.view.NextPage();
  EXPECT_EQ(f.cellsVisible(), std::vector<bool>(4, true));
  EXPECT_EQ(f.layouts.back(), 4) << "with the flag a later page counts as full";
}

TEST(GridPage, LinesWidthsAndFreeFormLine) {
  int calls = 0;
  // Three columns take the widths 10, 30, 10, so the third cell starts at 10 + 30 = 40.
  VGridPageSprite page([&](int32_t) { return std::make_unique<TNumberCell>(&calls); }, 2, 3, 20, {10, 30});
  ASSERT_EQ(page.LineCount(), 2);
  EXPECT_EQ(page.TotalWidth(), 50) << "widths 10, 30, 10 in a cycle";
  EXPECT_EQ(page.Line(1)->GetY(), 20);
  EXPECT_EQ(page.Line(0)->Cell(2)->GetX(), 40);
  page.InsertLine(0);
  EXPECT_EQ(page.LineCount(), 3);
  EXPECT_EQ(page.Line(2)->GetY(), 40) << "later lines move down by one line height";

  // AddLine replaces the three grid lines with one line whose cells stand at the given points; the
  // third gets y = 210 from {0, 210}.
  page.AddLine(3, 180, 210, 720, 420, {{0, 0}, {180, 0}, {0, 210}});
  ASSERT_EQ(page.LineCount(), 1);
  EXPECT_EQ(page.Columns(), 3);
  EXPECT_EQ(page.Line(0)->Cell(2)->GetY(), 210);
  // A list shorter than the line moves only the leading cells, so cell 1 keeps x = 180.
  page.PlaceCells({{5, 6}});
  EXPECT_EQ(page.Line(0)->Cell(0)->GetX(), 5);
  EXPECT_EQ(page.Line(0)->Cell(1)->GetX(), 180);
  // The cell count follows the number of widths, so a single width leaves one cell.
  page.Line(0)->SetCells(210, {180});
  EXPECT_EQ(page.Line(0)->CellCount(), 1);
}

}  // namespace
