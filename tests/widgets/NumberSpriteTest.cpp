/*
 * Checks numbers drawn from a strip of digit cells, and a count-down built on the same kind of
 * clip. Each cell of the test clip has its own colour, so a painted row can be read back as
 * characters and compared with plain text. The number is first turned into a list of cells, lowest
 * digit first and sign last, and then drawn in reading order. The count-down is fed frame times
 * through Update and reports ticks, the warning and the time-out through callbacks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sprites/BitmapClip.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// Cell i of the digit clips: a 1 x 2 column whose colour names the cell.
TARGBColor32 cellColour(int i) { return 0xFF000000u | static_cast<uint32_t>(0x10 * (i + 1)); }

struct DigitClip {
  explicit DigitClip(int cols, int w = 1, int h = 2) {
    picture = MakeSurface(cols * w, h, 0);
    // Cell i covers the columns from i * w up to but not including i * w + w: with w = 10, cell 3
    // is columns 30 to 39.
    for (int i = 0; i < cols; ++i) picture->GetCanvas().FillRect({i * w, 0, i * w + w, h}, cellColour(i), false);
    clip.SetSurface(1, cols, picture.get(), false);
  }
  // Declared before the clip, which was given its raw pointer, so the clip is destroyed first.
  std::unique_ptr<AbstractSurface> picture;
  VBitmapClip clip;
};

// The target's first row read back as cell characters: 0-9, '+', '-', '.' for background.
std::string readRow(AbstractSurface& s, int y) {
  std::string out;
  for (int x = 0; x < s.GetWidth(); ++x) {
    char ch = '.';
    // Cells 10 and 11 are the plus and the minus. The twelve colours end in 0x10 to 0xC0, so none
    // equals the black background.
    for (int i = 0; i < 12; ++i)
      if (PixelAt(s, x, y) == cellColour(i)) ch = i < 10 ? char('0' + i) : (i == 10 ? '+' : '-');
    out += ch;
  }
  return out;
}

std::vector<int32_t> cellsOf(const TNumberDrawPicIndexList& list) {
  std::vector<int32_t> cells;
  for (const auto& d : list) cells.push_back(d.Index);
  return cells;
}

// A sign is drawn only if the clip has its cell: plus needs 11 columns and minus needs 12, so -45
// on 11 columns comes out as 45. Zero takes a plus when one is asked for. INT64_MIN is in the
// table because its magnitude does not fit in int64_t, so plainly negating it would overflow.
TEST(BmpNumberSprite, DigitCellsBySignAndClipWidth) {
  const struct {
    int cols;
    int64_t value;
    bool plus;
    std::vector<int32_t> cells;
    std::string drawn;
  } cases[] = {
      {12, -45, false, {5, 4, 11}, "-45"},
      {10, -45, false, {5, 4}, "45"},
      {11, -45, false, {5, 4}, "45"},
      {11, 0, true, {0, 10}, "+0"},
      {10, 0, true, {0}, "0"},
      {11, 7, true, {7, 10}, "+7"},
      {12, -7, true, {7, 11}, "-7"},
      {12, 7, false, {7}, "7"},
      {12, 1000, false, {0, 0, 0, 1}, "1000"},
      {12, INT64_MIN, false, {8, 0, 8, 5, 7, 7, 4, 5, 8, 6, 3, 0, 2, 7, 3, 3, 2, 2, 9, 11},
       "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    DigitClip d(c.cols);
    VBmpNumberSprite n(&d.clip, c.value);
    n.SetShowPlus(c.plus);
    n.BuildDigits();
    EXPECT_EQ(cellsOf(n.GetDigits()), c.cells) << c.value;
    for (const auto& e : n.GetDigits()) EXPECT_EQ(e.Advance, 1);
    auto target = MakeSurface(24, 2, 0xFF000000u);
    n.DrawTo(*target, 1, 0);
    // Drawing starts at x = 1, which leaves one background cell in front and 23 for the number and
    // the rest.
    EXPECT_EQ(readRow(*target, 0), "." + c.drawn + std::string(23 - c.drawn.size(), '.')) << c.value;
  }
}

TEST(BmpNumberSprite, AlignmentInsideTheSprite) {
  // Three digits with advance 10 in a 50-pixel sprite: right starts at 20, centre at 10.
  const struct {
    uint8_t align;
    int firstX;
  } cases[] = {{0, 0}, {1, 20}, {2, 10}};
  for (const auto& c : cases) {
    DigitClip d(10, 10, 2);
    VBmpNumberSprite n(&d.clip, 123);
    EXPECT_EQ(n.GetDigitAdvance(), 10);
    n.SetAlign(c.align);
    n.SetWidth(50);
    n.SetHeight(2);
    n.SetPos(3, 0);
    auto target = MakeSurface(60, 2, 0xFF000000u);
    n.Paint(*target);
    const std::string row = readRow(*target, 0);
    // The sprite's own x of 3 is added: right alignment puts the 1 at 3 + 50 - 3 x 10 = 23.
    EXPECT_EQ(row.find('1'), size_t(3 + c.firstX)) << int(c.align);
    EXPECT_EQ(row.find('3') - row.find('1'), 20u) << int(c.align);
  }
}

TEST(BmpNumberSprite, ScaleZoomsCellsAndAdvances) {
  DigitClip d(10, 2, 2);
  VBmpNumberSprite n(&d.clip, 12);
  n.SetAlign(0);
  n.SetWidth(20);
  n.SetHeight(4);
  ISpriteZoom* zoom = SpriteCapability<ISpriteZoom>(&n);
  ASSERT_NE(zoom, nullptr);
  zoom->SetZoom(1.5);  // cells and advances ceil(2 x 1.5) = 3
  EXPECT_EQ(n.GetZoom(), 1.5);
  // In the rows below # marks untouched background. Two cells of 3 pixels cover columns 0 to 5 and
  // rows 0 to 2, so row 3 stays empty.
  auto target = MakeSurface(10, 4, 0xFF000000u);
  n.Paint(*target);
  // Stretching blends neighbouring cells at the edges: the covered area is compared.
  EXPECT_EQ(RowOf(*target, 0, 0xFF000000u), "......####");
  EXPECT_EQ(RowOf(*target, 2, 0xFF000000u), "......####");
  EXPECT_EQ(RowOf(*target, 3, 0xFF000000u), "##########");
  // A zoom that is no number draws nothing; one beyond any size paints clipped, without
  // leaving 32 bits on the way.
  n.SetScale(std::nan(""));
  auto clean = MakeSurface(10, 4, 0xFF000000u);
  n.Paint(*clean);
  EXPECT_EQ(RowOf(*clean, 0, 0xFF000000u), "##########");
  // No pixels are compared; the paint only has to return.
  for (double huge : {1e300, -1e300}) {
    n.SetScale(huge);
    n.Paint(*clean);
  }
}

TEST(BmpNumberSprite, SettersCompareAndValueChangesAreReported) {
  DigitClip d(10);
  VBmpNumberSprite n(&d.clip, 5);
  std::vector<std::pair<int64_t, int64_t>> seen;
  n.SetOnValueChanged([&](VBmpNumberSprite*, int64_t now, int64_t old) { seen.push_back({now, old}); });
  // A setter given the value the sprite already has must not change this ID nor report a value
  // change, so the calls below also pin the defaults, such as alignment 1 and spacing 1.
  const TPaintId id = n.GetPaintId();
  n.SetValue(5);
  n.SetAlign(1);
  n.SetShowPlus(false);
  n.SetScale(1.0);
  n.SetAlpha(uint8_t{255});
  n.SetClip(&d.clip);
  n.SetVerticalStep(0);
  n.SetDigitSpacing(1);
  EXPECT_EQ(n.GetPaintId(), id);
  EXPECT_TRUE(seen.empty());
  n.SetValue(-3);
  EXPECT_NE(n.GetPaintId(), id);
  // The callback gets the new value first and the old one second.
  EXPECT_EQ(seen, (std::vector<std::pair<int64_t, int64_t>>{{-3, 5}}));
}

// ---- Count-down ----------------------------------------------------------------------------

struct CountDownLog {
  std::vector<std::string> events;
  void attach(VCountDownSprite& c) {
    // The lambdas keep this, so the log must stay where it is while the sprite can still call
    // them.
    c.OnWarning = [this](VCountDownSprite* s) { events.push_back("warn " + std::to_string(s->GetValue())); };
    c.OnTimeOut = [this](VCountDownSprite* s) { events.push_back("out " + std::to_string(s->GetValue())); };
    c.OnTick = [this](VCountDownSprite*, int32_t left) { lastTick = left; };
  }
  int32_t lastTick = -1;
};

TEST(CountDownSprite, CountsDownOverUnevenFrames) {
  DigitClip d(10);
  VCountDownSprite c(&d.clip);
  EXPECT_FALSE(c.GetVisible());
  CountDownLog log;
  log.attach(c);
  // Counts from 10, warns at 3, shows 2 digits and takes 1000 ms per step. Two digits with an
  // advance of 1 give the width of 2 below.
  c.Start(10, 3, 2, 1000);
  EXPECT_TRUE(c.GetVisible());
  EXPECT_EQ(c.GetWidth(), 2);
  EXPECT_EQ(c.GetHeight(), 2);
  const struct {
    int ms;
    int value;
    int tick;
    std::vector<std::string> events;
  } steps[] = {
      {999, 10, 9001, {}},
      {1, 9, 9000, {}},
      {2500, 7, 6500, {}},
      {3499, 4, 3001, {}},
      {1, 3, 3000, {"warn 3"}},
      {1999, 2, 1001, {"warn 3"}},
      {5000, 0, 0, {"warn 3", "out 0"}},
      {1000, 0, 0, {"warn 3", "out 0"}},  // stopped counting at 0
  };
  int elapsed = 0;
  // The value is the time left rounded up to whole steps: after 3500 of 10000 ms, 6500 are left
  // and 7 is shown. With 3001 left it is still 4, and 3000 brings 3 and the warning, which fires
  // once.
  for (const auto& s : steps) {
    c.Update(s.ms);
    elapsed += s.ms;
    EXPECT_EQ(c.GetValue(), s.value) << elapsed;
    EXPECT_EQ(log.lastTick, s.tick) << elapsed;
    EXPECT_EQ(log.events, s.events) << elapsed;
  }
}

TEST(CountDownSprite, PauseStopAndRestart) {
  DigitClip d(10);
  VCountDownSprite c(&d.clip);
  CountDownLog log;
  log.attach(c);
  c.Start(5, 0, 1, 100);
  c.SetPaused(true);
  // Time passed while paused is dropped, not caught up later: the next 500 ms are exactly the 5
  // steps of 100.
  c.Update(1000);
  EXPECT_EQ(c.GetElapsed(), 0);
  EXPECT_EQ(c.GetValue(), 5);
  c.SetPaused(false);
  c.Update(500);
  // Warning value 0: both events, warning first.
  EXPECT_EQ(log.events, (std::vector<std::string>{"warn 0", "out 0"}));
  c.Start(4, 2, 1, 100);
  c.Stop();
  EXPECT_FALSE(c.GetVisible());
  EXPECT_EQ(c.GetValue(), 0);
  log.events.clear();
  c.OnWarning = [&](VCountDownSprite*) { log.events.push_back("warn"); };
  c.Start(0, 0, 1, 100);  // the value does not change: nothing fires
  EXPECT_TRUE(log.events.empty());
  // A step of 0 ms counts as 1 ms rather than dividing by zero.
  c.Start(3, -1, 1, 0);
  // Three steps of 1 ms less 2 ms leave 1.
  c.Update(2);
  EXPECT_EQ(c.GetValue(), 1);
  // Frame time far beyond 32 bits of milliseconds stays counted.
  c.Start(9, -1, 1, 1000);
  // Adds about 6.4 billion ms in all; GetElapsed then reads back capped at INT32_MAX.
  for (int i = 0; i < 3; ++i) c.Update(INT32_MAX);
  EXPECT_EQ(c.GetValue(), 0);
  EXPECT_EQ(c.GetElapsed(), INT32_MAX);
}

TEST(CountDownSprite, PaintsLeadingZerosAndDropsExtraDigits) {
  const struct {
    int value, digits, spacing;
    std::string row;
  } cases[] = {{10, 2, 1, ".10...."}, {9, 2, 1, ".09...."}, {123, 2, 1, ".23...."},
               {7, 3, 2, ".0.0.7."}, {0, 1, 1, ".0....."}};
  for (const auto& c : cases) {
    DigitClip d(10);
    VCountDownSprite cd(&d.clip);
    // The count never gets down to a warning value of -1. Missing places are filled with zeros and
    // surplus high digits dropped: 123 in 2 digits shows 23, and 7 in 3 digits with spacing 2 puts
    // its digits at columns 1, 3 and 5.
    cd.Start(c.value, -1, c.digits, 1000);
    cd.SetDigitSpacing(c.spacing);
    cd.SetPos(1, 0);
    auto target = MakeSurface(7, 2, 0xFF000000u);
    cd.Paint(*target);
    EXPECT_EQ(readRow(*target, 0), c.row) << c.value;
  }
}

}  // namespace
