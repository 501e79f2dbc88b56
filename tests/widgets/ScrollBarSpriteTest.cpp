/*
 * Drives a four-part scroll bar through a sprite engine with mouse input and compares positions,
 * enabled states and part layout with worked numbers. The fixture hands its bar to the engine and
 * keeps a raw pointer, while the scroll callback appends the sending part to a list that tests
 * compare with the expected order. The last test uses no engine and owns its bar directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/sprites/ClipTestKit.h"
#include "widgets/ScrollBarSprite.h"

namespace {

// A vertical bar of 10 x 10 parts, 10 wide and 60 high at the top-left of an engine: Up at
// 0-9, Down at 50-59, a track of 40 and a thumb of 10, so the thumb's top is
// 10 + 30 * (Position - Min) / (Max - Min).
struct BarFixture {
  explicit BarFixture(int32_t position, int32_t min, int32_t max, int height = 60,
                      uint8_t orientation = 1) {
    auto made = VScrollBarSprite::CreateWithClips(&track.clip, &up.clip, &down.clip,
                                                  &thumb.clip, orientation, position, min, max);
    if (orientation == 0) {
      made->SetWidth(height);
      made->SetHeight(10);
    } else {
      made->SetWidth(10);
      made->SetHeight(height);
    }
    bar = engine.AddSprite(std::move(made));
    bar->SetOnScroll([this](AbstractSprite* sender) { senders.push_back(sender); });
  }
  void click(int x, int y) {
    engine.MouseMove(0, x, y);
    engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
    engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
  }
  // Members are destroyed in reverse order, so the clips declared before the engine outlive the
  // bar that the engine holds.
  ClipFixture track{1, 4, 10, 10}, up{1, 4, 10, 10}, down{1, 4, 10, 10}, thumb{1, 4, 10, 10};
  VSpriteEngine engine{0};
  VScrollBarSprite* bar = nullptr;
  std::vector<AbstractSprite*> senders;
};

// Position 12 in 0..10 is clamped to 10, which puts the thumb at 10 + 30 = 40; -3 is clamped to 0.
// The row with minimum 4 gives 10 + 30 * (7 - 4) / 6 = 25. The empty range 3..3 hides the thumb
// and disables both arrows and the track.
TEST(ScrollBarSprite, LayoutClampsAndEnablesTheParts) {
  const struct {
    int32_t position, min, max;
    int32_t shown, thumbTop;
    bool up, down, thumbVisible;
  } cases[] = {
      {12, 0, 10, 10, 40, true, false, true},
      {-3, 0, 10, 0, 10, false, true, true},
      {5, 0, 10, 5, 25, true, true, true},
      {7, 4, 10, 7, 25, true, true, true},
      {3, 3, 3, 3, 10, false, false, false},
  };
  for (const auto& c : cases) {
    BarFixture f(c.position, c.min, c.max);
    VScrollBarSprite& b = *f.bar;
    EXPECT_EQ(b.GetPosition(), c.shown) << c.position;
    EXPECT_EQ(b.GetThumb()->GetY(), c.thumbTop) << c.position;
    EXPECT_EQ(b.GetUp()->GetButtonEnabled(), c.up) << c.position;
    EXPECT_EQ(b.GetDown()->GetButtonEnabled(), c.down) << c.position;
    EXPECT_EQ(b.GetTrack()->GetButtonEnabled(), c.up || c.down) << c.position;
    EXPECT_EQ(b.GetThumb()->GetVisible(), c.thumbVisible) << c.position;
    EXPECT_EQ(b.GetTrackLength(), 40);
    EXPECT_EQ(b.GetTrack()->GetY(), 10);
    EXPECT_EQ(b.GetTrack()->GetHeight(), 40);
    EXPECT_EQ(b.GetDown()->GetY(), 50);
  }
}

TEST(ScrollBarSprite, HorizontalBarLaysOutAlongX) {
  BarFixture f(5, 0, 10, 80, 0);
  VScrollBarSprite& b = *f.bar;
  EXPECT_EQ(b.GetTrackLength(), 60);
  EXPECT_EQ(b.GetDown()->GetX(), 70);
  EXPECT_EQ(b.GetThumb()->GetX(), 10 + 50 * 5 / 10);
  EXPECT_EQ(b.GetThumb()->GetY(), 0);
  EXPECT_EQ(b.GetTrack()->GetX(), 10);
  EXPECT_EQ(b.GetTrack()->GetWidth(), 60);
  // A resize lays out again.
  b.SetWidth(40);
  // At 40 wide the track is 20 and the travel 10, so the thumb goes to 15 while the position stays
  // 5.
  EXPECT_EQ(b.GetDown()->GetX(), 30);
  EXPECT_EQ(b.GetThumb()->GetX(), 10 + 10 * 5 / 10);
}

TEST(ScrollBarSprite, ArrowsAndTrackStepThePosition) {
  BarFixture f(5, 0, 10);
  VScrollBarSprite& b = *f.bar;
  b.SetPageStep(3);
  b.SetArrowStep(2);

  f.click(5, 55);  // Down
  EXPECT_EQ(b.GetPosition(), 7);
  EXPECT_EQ(b.GetDirection(), 1);
  f.click(5, 5);  // Up
  EXPECT_EQ(b.GetPosition(), 5);
  EXPECT_EQ(b.GetDirection(), -1);
  // A track click moves by the page step toward the cursor: 5 - 3 = 2. The thumb then starts at 10
  // + 30 * 2 / 10 = 16, so 48 lies below it.
  f.click(5, 12);  // track above the thumb (25-34)
  EXPECT_EQ(b.GetPosition(), 2);
  f.click(5, 48);  // track below the thumb (now 16-25)
  EXPECT_EQ(b.GetPosition(), 5);
  EXPECT_EQ(b.GetDirection(), 1);
  const std::vector<AbstractSprite*> expected{b.GetDown(), b.GetUp(), b.GetTrack(), b.GetTrack()};
  EXPECT_EQ(f.senders, expected);
  EXPECT_EQ(b.ButtonDirection(b.GetUp()), -1);
  EXPECT_EQ(b.ButtonDirection(b.GetDown()), 1);
  EXPECT_EQ(b.ButtonDirection(b.GetTrack()), 0);

  // Steps stop at the ends, and a disabled arrow does nothing.
  for (int i = 0; i < 5; ++i) f.click(5, 55);
  // The position goes 7, 9, 10, with the last step cut to 1. The two clicks left over report
  // nothing, so the count is 4 + 3 = 7.
  EXPECT_EQ(b.GetPosition(), 10);
  EXPECT_EQ(f.senders.size(), 7u) << "the last click fell on a disabled arrow";
}

// A release exactly level with the thumb's centre has no side to page toward: direction is 0 and
// the position stays, yet the scroll callback still runs.
TEST(ScrollBarSprite, TrackReleasedOnTheThumbCentreKeepsThePosition) {
  BarFixture f(5, 0, 10);
  VScrollBarSprite& b = *f.bar;
  b.SetPageStep(3);
  // The thumb covers its centre, so the track hears of that point only directly.
  b.GetTrack()->MouseUp(TMouseButton::mbLeft, 0, 5, 25 + 5);
  EXPECT_EQ(b.GetPosition(), 5);
  EXPECT_EQ(b.GetDirection(), 0);
  EXPECT_EQ(f.senders, std::vector<AbstractSprite*>{b.GetTrack()});
}

TEST(ScrollBarSprite, ThumbDragFollowsTheCursorWithinTheTrack) {
  BarFixture f(5, 0, 10);
  VScrollBarSprite& b = *f.bar;
  const struct {
    int y;
    int32_t thumbTop, position, direction;
  } moves[] = {
      {27 + 9, 34, 8, 1},  // (34 - 10) * 10 / 30
      {200, 40, 10, 1},    // at most the track's end
      {-50, 10, 0, -1},    // at least the track's start
      {27 + 1, 26, 5, 1},
  };
  // Pressing at 27 grabs the thumb 2 below its top at 25, and the drag keeps that offset: a cursor
  // at 36 puts the top at 34. The thumb does not snap to whole positions, so top 26 stays although
  // (26 - 10) * 10 / 30 rounds down to 5.
  f.engine.MouseMove(0, 5, 27);
  f.engine.MouseDown(TMouseButton::mbLeft, 0, 5, 27);
  EXPECT_TRUE(b.GetDragging());
  for (const auto& m : moves) {
    f.engine.MouseMove(0, 5, m.y);
    EXPECT_EQ(b.GetThumb()->GetY(), m.thumbTop) << m.y;
    EXPECT_EQ(b.GetPosition(), m.position) << m.y;
    EXPECT_EQ(b.GetDirection(), m.direction) << m.y;
  }
  EXPECT_EQ(f.senders.size(), 4u);
  EXPECT_EQ(f.senders.back(), b.GetThumb());
  f.engine.MouseUp(TMouseButton::mbLeft, 0, 5, 28);
  EXPECT_FALSE(b.GetDragging());
}

// The travel is 5 - 10 = -5, so no thumb place maps to a position. The drag still starts, but it
// must neither change the position nor report a scroll.
TEST(ScrollBarSprite, ThumbDragOnABarTooShortForItsThumbKeepsThePosition) {
  // 25 high: a track of 5 for a thumb of 10.
  BarFixture f(4, 0, 10, 25);
  VScrollBarSprite& b = *f.bar;
  ASSERT_EQ(b.GetTrackLength(), 5);
  const int thumbY = b.GetThumb()->GetY();
  f.engine.MouseMove(0, 5, thumbY + 2);
  f.engine.MouseDown(TMouseButton::mbLeft, 0, 5, thumbY + 2);
  ASSERT_TRUE(b.GetDragging());
  for (int y : {thumbY + 5, thumbY - 5, 100}) {
    f.engine.MouseMove(0, 5, y);
    EXPECT_EQ(b.GetPosition(), 4);
  }
  EXPECT_TRUE(f.senders.empty());
}

TEST(ScrollBarSprite, SharedClipGivesEachPartItsFrames) {
  ClipFixture track(1, 1, 8, 8), buttons(1, 12, 8, 8);
  auto b = VScrollBarSprite::Create(&track.clip, &buttons.clip, 0, 4, 8, 1, 1, 0, 0, 5);
  b->SetWidth(8);
  b->SetHeight(40);
  EXPECT_EQ(b->GetUp()->GetFrameIndex(), 3) << "disabled at the minimum";
  EXPECT_EQ(b->GetDown()->GetFrameIndex(), 4);
  EXPECT_EQ(b->GetThumb()->GetFrameIndex(), 8);
  EXPECT_EQ(b->GetTrack()->GetFrameIndex(), 0);
  EXPECT_EQ(b->GetChildren().GetItem(0), b->GetTrack()) << "the track lies behind";
  // Frames count from each button's first frame, with disabled at offset 3. At the maximum Down
  // therefore shows 4 + 3 = 7.
  b->SetRange(5, 0, 5);
  EXPECT_EQ(b->GetDown()->GetFrameIndex(), 4 + 3);
  b->SetMax(9);
  EXPECT_EQ(b->GetThumb()->GetY(), 8 + 16 * 5 / 9);
  b->ScrollTo(9);
  EXPECT_EQ(b->GetThumb()->GetY(), 8 + 16);
}

}  // namespace
