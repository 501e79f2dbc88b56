/*
 * Checks the sprites of the hall screen: a room list cell, the queue sprite and the friend list.
 * Each test builds its sprite, drives it through its public setters or simulated mouse calls, and
 * reads back positions, frames, clips and visibility. The cell and queue tests need a loaded game
 * first, because the expected clips come from the game's clip list. One sprite usually serves a
 * whole run of cases, so a case also proves that nothing of the case before it stays behind.
 */
#include "hall/HallViews.h"

#include <gtest/gtest.h>

#include "graphics/ScreenScale.h"
#include "sprites/MotiveFrame.h"
#include "tests/hall/HallTestKit.h"

namespace {

class HallViewsTest : public HallKitTest {
 protected:
  VGameBase& Load() { return LoadGame({"Hall.xml", "pic\\DaTing2\\Queue\\Queue.xml"}); }
};

// The length after trimming picks the layout: one character starts at 70, two at 62, three at 55,
// four at 50 with a step of 14, five or more at 47 with a step of 12. The empty name shares the
// last layout. A character that is not a digit hides its own place but still counts for the
// length, so "12A" is laid out like "007". Of "123456" only the first five digits fit.
TEST_F(HallViewsTest, ShowNamePlacesTheDigitsByTheNameLength) {
  struct Case {
    std::string name;
    int32_t start, step;
    std::vector<int32_t> frames;  // -1: hidden
  };
  const std::vector<Case> cases = {
      {"7", 70, 16, {7, -1, -1, -1, -1}},
      {"12", 62, 16, {1, 2, -1, -1, -1}},
      {"007", 55, 16, {0, 0, 7, -1, -1}},
      {" 007 ", 55, 16, {0, 0, 7, -1, -1}},
      {"12A", 55, 16, {1, 2, -1, -1, -1}},
      {"1234", 50, 14, {1, 2, 3, 4, -1}},
      {"123456", 47, 12, {1, 2, 3, 4, 5}},
      {"", 47, 12, {-1, -1, -1, -1, -1}},
  };
  // The scale is set before the cell is built, so each scale gets a cell laid out under it.
  for (long double scale : {1.0L, 0.78125L}) {
    SetScreenScale(scale);
    VRoomListCellSprite cell(Load());
    for (const Case& c : cases) {
      cell.ShowName(c.name);
      for (int32_t i = 0; i < VRoomListCellSprite::kDigits; ++i) {
        VSpriteWithBitmapClip& digit = *cell.Digit(i);
        // The sum is scaled once, not start and step apart, since two roundings could differ from
        // one. For "12", digit 1 is ScaleSize(62 + 16). Hidden digits must be in place too.
        EXPECT_EQ(digit.GetX(), ScaleSize(c.start + c.step * i)) << '"' << c.name << "\" " << i;
        const int32_t frame = c.frames[static_cast<size_t>(i)];
        EXPECT_EQ(digit.GetVisible(), frame >= 0) << '"' << c.name << "\" " << i;
        if (frame >= 0) {
          EXPECT_EQ(digit.GetFrameIndex(), frame) << '"' << c.name << "\" " << i;
        }
      }
    }
  }
}

// More than four people are shown as four, while zero, a negative count or the state 7 gives no
// icons at all. The order of the cases goes from full to empty, so old icons must be removed.
TEST_F(HallViewsTest, ShowPlayersSeatsUpToFourPeopleByState) {
  struct Case {
    int32_t count;
    uint8_t state;
    std::vector<TPoint> places;
  };
  // Two columns 40 apart and two rows 25 apart. A single person sits at x 63, midway between the
  // columns, and three people use that place plus the lower row.
  const std::vector<TPoint> four = {{43, 45}, {83, 45}, {43, 70}, {83, 70}};
  const std::vector<Case> cases = {
      {1, kRoomWaiting, {{63, 55}}},
      {2, kRoomPlaying, {{43, 55}, {83, 55}}},
      {3, 0, {{63, 55}, {43, 70}, {83, 70}}},
      {4, kRoomWaiting, four},
      {9, kRoomPlaying, four},
      {9, kRoomWaiting, four},
      {0, kRoomWaiting, {}},
      {-3, kRoomPlaying, {}},
      {-3, kRoomWaiting, {}},
      {-1, 0, {}},
      {2, 7, {}},
  };
  VGameBase& game = Load();
  VRoomListCellSprite cell(game);
  VBitmapClip* people = game.GetClips().GetClip("People");
  for (const Case& c : cases) {
    cell.ShowPlayers(c.count, c.state);
    // Stops the test on a wrong number of icons, because the loop below indexes them by the
    // expected places.
    ASSERT_EQ(cell.Icons().size(), c.places.size()) << c.count << " in state " << int(c.state);
    EXPECT_EQ(cell.IconLayer()->GetChildren().Count(), static_cast<int>(c.places.size()));
    for (size_t i = 0; i < c.places.size(); ++i) {
      VBitmapSprite& icon = *cell.Icons()[i];
      EXPECT_EQ((TPoint{icon.GetX(), icon.GetY()}), c.places[i]) << c.count << " " << i;
      EXPECT_EQ(icon.GetSurface(), people->GetCellSurface(c.state == kRoomPlaying ? 0 : 1));
      EXPECT_FALSE(icon.GetEnabled());
    }
  }
}

TEST_F(HallViewsTest, TheSamePairAgainKeepsThePaintIdAndAnotherStateReplacesTheIcons) {
  VGameBase& game = Load();
  VRoomListCellSprite cell(game);
  cell.ShowPlayers(2, kRoomPlaying);
  const TPaintId id = cell.GetPaintId();
  const VBitmapSprite* first = cell.Icons()[0];
  cell.ShowPlayers(2, kRoomPlaying);
  // An unchanged paint id and the same icon pointer show that the repeated call rebuilt nothing.
  EXPECT_EQ(cell.GetPaintId(), id);
  EXPECT_EQ(cell.Icons()[0], first);
  cell.ShowPlayers(2, kRoomWaiting);
  EXPECT_NE(cell.GetPaintId(), id);
  ASSERT_EQ(cell.Icons().size(), 2u);
  // The new icons are told by their surface. The old pointer is not compared again, since a new
  // icon may get a freed one's address.
  EXPECT_EQ(cell.Icons()[0]->GetSurface(), game.GetClips().GetClip("People")->GetCellSurface(1));
}

// A player count of 0 beside a second count of 3 is shown as 0, but when both are 0 the shown
// count is -1. In that last case the room name stays visible, and only a null value clears the
// digits as well.
TEST_F(HallViewsTest, SetDataShowsNobodyWithoutCountsOrValue) {
  VRoomListCellSprite cell(Load());
  VRoomListCellValue value;
  value.SetName("005");
  value.SetState(kRoomPlaying);
  value.SecondCount = 3;
  cell.SetData(&value);
  EXPECT_EQ(cell.ShownCount(), 0) << "a player count of 0 shows no icons, whatever its second count";
  EXPECT_TRUE(cell.Icons().empty());
  value.PlayerCount = 3;
  cell.SetData(&value);
  EXPECT_EQ(cell.Icons().size(), 3u);
  value.PlayerCount = 0;
  value.SecondCount = 0;
  cell.SetData(&value);
  EXPECT_EQ(cell.ShownCount(), -1);
  EXPECT_TRUE(cell.Digit(2)->GetVisible());
  cell.SetData(nullptr);
  EXPECT_FALSE(cell.Digit(0)->GetVisible());
  EXPECT_TRUE(cell.Icons().empty());
}

TEST_F(HallViewsTest, ThePressedLookMovesTheContentTwoPixelsDown) {
  VRoomListCellSprite cell(Load());
  EXPECT_EQ(cell.GetWidth(), cell.Button()->GetWidth());
  // Reads the three positions afresh on each call, so one helper serves before, during and after
  // the press.
  const auto ys = [&cell] {
    return std::vector<int32_t>{cell.DigitLayer()->GetY(), cell.IconLayer()->GetY(), cell.Light()->GetY()};
  };
  EXPECT_EQ(ys(), (std::vector<int32_t>{6, 0, 42}));
  cell.Button()->DoMouseDown(TMouseButton::mbLeft, 0, 1, 1);
  cell.SetPressedLook(true);
  EXPECT_EQ(ys(), (std::vector<int32_t>{8, 2, 44}));
  cell.SetPressedLook(false);
  // Releasing must restore the exact start values; an offset added twice or not taken back would
  // show here.
  EXPECT_EQ(ys(), (std::vector<int32_t>{6, 0, 42}));
}

TEST_F(HallViewsTest, TheQueueShowsItsClipsAndButtonsPerState) {
  VGameBase& game = Load();
  VQueueSprite queue(game);
  VBitmapClipList& clips = game.GetClips();
  EXPECT_EQ(queue.Background()->GetClip(), clips.GetClip("QueueBg1"));
  EXPECT_EQ(queue.Background()->GetState(), VMotiveFrame::StatePlaying);
  EXPECT_EQ(queue.Background()->GetPlayTime(), 0);
  EXPECT_TRUE(queue.QueueButton()->GetVisible());
  EXPECT_FALSE(queue.CancelButton()->GetVisible());
  EXPECT_FALSE(queue.Count()->GetVisible());
  EXPECT_EQ(queue.GetWidth(), clips.GetClip("QueueBg1")->GetCellWidth());

  queue.SetQueued(true);
  queue.SetCount(42);
  EXPECT_EQ(queue.Background()->GetClip(), clips.GetClip("QueueBg2"));
  EXPECT_EQ(queue.Background()->GetState(), VMotiveFrame::StatePlaying);
  EXPECT_FALSE(queue.QueueButton()->GetVisible());
  EXPECT_TRUE(queue.CancelButton()->GetVisible());
  EXPECT_TRUE(queue.Count()->GetVisible());
  EXPECT_EQ(queue.Count()->GetValue(), 42);

  // The button's animation follows the mouse.
  struct Step {
    // The steps run in order on one button and depend on each other. After the mouse-up the clip
    // is the first one again, although the pointer has not left, and it takes a new enter to bring
    // back the second.
    std::function<void()> act;
    const char* clip;
    TPoint at;
  };
  // The queue is still in its queued state here, so this button is hidden, yet its mouse calls go
  // on driving the animation.
  VButtonSprite& button = *queue.QueueButton();
  for (const Step& s : {Step{[&] { button.DoMouseEnter(); }, "BtnQueueMotive2", {0, -10}},
                        Step{[&] { button.DoMouseDown(TMouseButton::mbLeft, 0, 1, 1); }, "BtnQueueMotive3", {3, 3}},
                        Step{[&] { button.DoMouseUp(TMouseButton::mbLeft, 0, 1, 1); }, "BtnQueueMotive1", {3, 3}},
                        Step{[&] { button.DoMouseEnter(); }, "BtnQueueMotive2", {0, -10}},
                        Step{[&] { button.DoMouseLeave(); }, "BtnQueueMotive1", {3, 3}}}) {
    s.act();
    EXPECT_EQ(queue.ButtonAnimation()->GetClip(), clips.GetClip(s.clip));
    EXPECT_EQ((TPoint{queue.ButtonAnimation()->GetX(), queue.ButtonAnimation()->GetY()}), s.at) << s.clip;
    EXPECT_EQ(queue.ButtonAnimation()->GetState(), VMotiveFrame::StatePlaying);
  }
}

// Names are compared without regard to case, so "ann" meets the existing "Ann" and four additions
// leave three entries. The first entry keeps its spelling and its online colour; the later manager
// call does not recolour it.
TEST_F(HallViewsTest, TheFriendListKeepsANameAddedTwiceWhereItWas) {
  auto list = VFriendListSprite::Create(114, 6, 20);
  list->AddOnline("Ann");
  list->AddOffline("Bob");
  list->AddOnlineManager("ann");
  list->AddOfflineManager("Cy");
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->GetString(0), "Ann");
  EXPECT_EQ(list->GetColors(), (std::vector<TARGBColor32>{kOnlineColor, kOfflineColor, kOfflineManagerColor}));
  EXPECT_EQ(kOnlineManagerColor >> 24, 244u) << "the manager colour is not fully opaque";
}

}  // namespace
