/*
 * Drives animated strips with hand-fed ticks and checks which frame shows, when the end event
 * fires, which states are reported and which pixels reach a surface. Playback tests attach a
 * PlayLog through watch, start the strip and advance it with tick, which samples the frame after
 * every step. Painting tests need no clock: they set a frame, a position and show-when-stopped,
 * then compare pixels of a small black target. Strips get a bare pointer to the fixture's clip, so
 * the fixture is declared before the strip and outlives it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sprites/MotiveFrame.h"
#include "tests/sprites/ClipTestKit.h"
#include "tests/widgets/WidgetTestKit.h"

namespace {

// The frames a strip shows after each tick of ms, and what ended it.
struct PlayLog {
  std::vector<int> frames;
  int ends = 0;
  // Starts true and is ANDed with every end event, so a single non-null sender turns it false for
  // good. It also stays true when nothing ended, so it means something only together with ends.
  bool endSenderNull = true;
  std::vector<int> states;
};

// Both handlers keep a reference to log, so log must live as long as the strip can still raise
// events. The state is read back from the sender, which requires the strip to store its new state
// before it raises the event.
void watch(VMotiveFrame& strip, PlayLog& log) {
  strip.SetOnEnd([&log](VMotiveFrame* sender) {
    ++log.ends;
    log.endSenderNull = log.endSenderNull && sender == nullptr;
  });
  strip.SetOnStateChange([&log](VMotiveFrame* sender) { log.states.push_back(sender->GetState()); });
}

// Samples after each tick, so the frame shown before the first tick is not in the log.
void tick(VMotiveFrame& strip, PlayLog& log, int ms, int times) {
  for (int i = 0; i < times; ++i) {
    strip.TickTree(ms);
    log.frames.push_back(strip.GetCurrentFrame());
  }
}

TEST(MotiveFrame, OnePassOfATenCellClip) {
  // Two by five cells make ten frames, each 4 x 4 pixels; at 100 ms a frame that gives the play
  // time of 1000 checked below.
  ClipFixture f(2, 5, 4, 4);
  struct Case {
    const char* name;
    bool holdLast;
    uint8_t endState;
    int endFrame;
  };
  const Case cases[] = {{"stops", false, VMotiveFrame::StateStopped, 9},
                        {"holds the last frame", true, VMotiveFrame::StatePaused, 9}};
  for (const Case& c : cases) {
    VStrMotiveFrame strip(&f.clip, 100, 7);
    EXPECT_EQ(strip.GetPlayTime(), 1000) << "one pass over the cells";
    EXPECT_EQ(strip.GetReserved(), 7);
    EXPECT_EQ(strip.GetState(), VMotiveFrame::StateStopped);
    strip.SetHoldLast(c.holdLast);
    PlayLog log;
    watch(strip, log);
    strip.Restart();
    EXPECT_EQ(strip.GetCurrentFrame(), 0);
    // Nine ticks reach 900 ms, still short of the 1000 ms play time, so the last cell shows but
    // nothing has ended.
    tick(strip, log, 100, 9);
    EXPECT_EQ(log.frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << c.name;
    EXPECT_EQ(log.ends, 0) << c.name;
    // The tenth tick brings the elapsed time to exactly 1000, which already counts as the end.
    // Both cases stay on frame 9; they differ in that a stopped strip resets its elapsed time to 0
    // while a held one keeps 1000.
    tick(strip, log, 100, 1);
    EXPECT_EQ(log.ends, 1) << c.name;
    EXPECT_TRUE(log.endSenderNull) << c.name;
    EXPECT_EQ(strip.GetState(), c.endState) << c.name;
    EXPECT_EQ(strip.GetCurrentFrame(), c.endFrame) << c.name;
    EXPECT_EQ(strip.GetElapsed(), c.holdLast ? 1000 : 0) << c.name;
    EXPECT_EQ(log.states, (std::vector<int>{VMotiveFrame::StatePlaying, c.endState})) << c.name;
    tick(strip, log, 100, 3);
    EXPECT_EQ(log.ends, 1) << c.name << ": an ended strip stays put";
  }
}

TEST(MotiveFrame, FrameOrderAndEndings) {
  ClipFixture f(1, 10, 2, 2);
  struct Case {
    const char* name;
    int startFrame, stopFrame, frameTime, playTime;
    bool reverse;
    int ms, ticks;
    std::vector<int> frames;
    int ends;
  };
  // The frame is the start plus or minus the whole frame times elapsed, wrapped into 0..9. Ticks
  // of 250 ms reach 250, 500, 750 and 1000, giving 2, 5, 7 and 10, which wraps to 0. Start -3 in
  // reverse gives -4 after one tick, which wraps to 6; start -13 forward gives -12, which wraps to
  // 8. A play time of 0 sets no time limit, so an end comes only from the stop frame or from a
  // frame time of 0 or less.
  const Case cases[] = {
      {"reverse from 0", 0, -1, 100, 0, true, 100, 5, {9, 8, 7, 6, 5}, 0},
      {"reverse from 3", 3, -1, 100, 0, true, 100, 5, {2, 1, 0, 9, 8}, 0},
      {"forward from 7 wraps", 7, -1, 100, 0, false, 100, 5, {8, 9, 0, 1, 2}, 0},
      // A start frame below 0 still lands on a frame of the strip, in either direction.
      {"negative start, reverse", -3, -1, 100, 0, true, 100, 4, {6, 5, 4, 3}, 0},
      {"negative start, forward", -13, -1, 100, 0, false, 100, 3, {8, 9, 0}, 0},
      {"stop frame, endless", 0, 4, 100, 0, false, 100, 6, {1, 2, 3, 4, 4, 4}, 1},
      {"frame time 0 ends at once", 0, -1, 0, 0, false, 16, 2, {0, 0}, 1},
      {"negative frame time ends at once", 0, -1, -5, 0, false, 16, 1, {0}, 1},
      {"uneven ticks", 0, -1, 100, 0, false, 250, 4, {2, 5, 7, 0}, 0},
      {"endless loops", 0, -1, 100, 0, false, 300, 4, {3, 6, 9, 2}, 0},
  };
  for (const Case& c : cases) {
    VStrMotiveFrame strip(&f.clip, c.frameTime, 1);
    strip.SetStartFrame(c.startFrame);
    strip.SetStopFrame(c.stopFrame);
    strip.SetReverse(c.reverse);
    PlayLog log;
    watch(strip, log);
    strip.PlayFor(c.playTime);
    tick(strip, log, c.ms, c.ticks);
    EXPECT_EQ(log.frames, c.frames) << c.name;
    EXPECT_EQ(log.ends, c.ends) << c.name;
    // In C++ the remainder of a negative number is negative (-4 % 10 is -4), so this range check
    // points straight at a wrap that forgot to correct for it.
    for (int frame : log.frames) {
      EXPECT_GE(frame, 0) << c.name;
      EXPECT_LT(frame, 10) << c.name;
    }
  }
}

TEST(MotiveFrame, StatesPaintIdsAndEvents) {
  ClipFixture f(1, 4, 2, 2);
  VStrMotiveFrame strip(&f.clip, 100, 1);
  PlayLog log;
  watch(strip, log);

  // Each setter below writes the value already in force; 400 is four cells of 100 ms. A setter
  // must therefore compare before it changes the paint id or raises an event.
  TPaintId id = strip.GetPaintId();
  strip.SetFrame(strip.GetCurrentFrame());
  strip.SetFrameTime(100);
  strip.SetPlayTime(400);
  strip.SetHoldLast(false);
  strip.SetReserved(1);
  strip.Stop();
  EXPECT_EQ(strip.GetPaintId(), id) << "no setter changed anything";
  EXPECT_TRUE(log.states.empty()) << "stopping a stopped strip is no state change";

  strip.SetFrame(2);
  EXPECT_NE(strip.GetPaintId(), id);
  // Read again so that the restart is compared with the id after SetFrame, not with the first one.
  id = strip.GetPaintId();
  strip.Restart();
  EXPECT_NE(strip.GetPaintId(), id);
  // 150 ms is one whole frame and half of the next, so frame 1 shows. The 500 ms ticked during the
  // pause are lost, not saved up.
  strip.TickTree(150);
  strip.Pause();
  strip.TickTree(500);
  EXPECT_EQ(strip.GetCurrentFrame(), 1) << "a paused strip keeps its frame";
  EXPECT_EQ(strip.GetElapsed(), 150);
  strip.Restart();
  strip.Stop();
  EXPECT_EQ(strip.GetElapsed(), 0);
  EXPECT_EQ(log.states, (std::vector<int>{VMotiveFrame::StatePlaying, VMotiveFrame::StatePaused,
                                          VMotiveFrame::StatePlaying, VMotiveFrame::StateStopped}));
}

TEST(MotiveFrame, PaintsTheCellAtItsPositionWithItsAlpha) {
  ClipFixture f(1, 4, 3, 2);
  auto target = MakeSurface(12, 8, 0xFF000000u);
  VStrMotiveFrame strip(&f.clip, 100, 1);
  strip.SetPos(5, 4);

  strip.Paint(*target);
  EXPECT_EQ(PixelAt(*target, 5, 4), 0xFF000000u) << "stopped strips draw nothing";

  strip.SetShowWhenStopped(true);
  strip.SetFrame(2);
  strip.Paint(*target);
  // The cell is 3 x 2 and sits at (5, 4), so it covers columns 5 to 7 of rows 4 and 5. Row 6 is
  // the first one below it.
  EXPECT_EQ(RowOf(*target, 4, cellColour(2)), ".....###....");
  EXPECT_EQ(RowOf(*target, 5, cellColour(2)), ".....###....");
  EXPECT_EQ(RowOf(*target, 6, cellColour(2)), "............");

  // Indexes past the clip's cells, as a description or frame list may give, draw nothing.
  for (int bad : {-1, 4, 1000}) {
    // A new target for each index, because the first one already holds cell 2. Index 4 is the
    // first past the last cell.
    auto clean = MakeSurface(12, 8, 0xFF000000u);
    strip.SetFrame(bad);
    strip.Paint(*clean);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(RowOf(*clean, y, 0xFF000000u), "############") << bad;
  }

  auto faded = MakeSurface(12, 8, 0xFF000000u);
  strip.SetFrame(0);
  strip.SetAlpha(uint8_t{128});
  strip.Paint(*faded);
  const TARGBColor32 c = cellColour(0);  // 0xFF010203
  const TARGBColor32 p = PixelAt(*faded, 5, 4);
  // Red is only 1, so halving it may round back to 1 and allows no strict comparison. Blue is 3
  // and must drop whichever way it rounds.
  EXPECT_LE(RedOf(p), RedOf(c));
  EXPECT_LE(BlueOf(p), BlueOf(c));
  EXPECT_LT(BlueOf(p), BlueOf(c)) << "half of 3 over black";
}

TEST(MotiveFrame, FrameListBeforeTheClipAndOwnedClips) {
  ClipFixture f(1, 4, 2, 2);
  auto strip = VStrMotiveFrame::CreateEmpty(50, 1);
  EXPECT_EQ(strip->FrameCount(), 0);
  strip->SetShowWhenStopped(true);
  auto target = MakeSurface(6, 2, 0xFF000000u);
  strip->Paint(*target);  // nothing to draw, nothing to fail

  strip->SetClip(&f.clip);
  EXPECT_EQ(strip->FrameCount(), 4);
  strip->AddFrame(MakeSurface(1, 1, 0xFF00FF00u));
  strip->AddFrame(MakeSurface(3, 1, 0xFFFF0000u));
  EXPECT_EQ(strip->FrameCount(), 2) << "the frame list wins over the clip";
  strip->SetPos(1, 1);
  strip->SetFrame(1);
  strip->Paint(*target);
  EXPECT_EQ(RowOf(*target, 1, 0xFFFF0000u), ".###..");
  strip->SetFrame(2);
  strip->Paint(*target);  // past the list: nothing

  // A frame picture still to be loaded whose file is missing is skipped, not fatal.
  auto unloaded = GraphicFactory().CreateSurface();
  unloaded->SetFileName("pic\\no-such-frame.png");
  strip->AddFrame(std::move(unloaded));
  // Index 2 was past the list a moment ago and now names the missing picture. Painting twice also
  // covers whatever state the first failed load leaves behind.
  strip->SetFrame(2);
  EXPECT_NO_THROW(strip->Paint(*target));
  EXPECT_NO_THROW(strip->Paint(*target));

  // A subclass that builds its clip and picture hands both over; SetClip frees them.
  ClipFixture owned(1, 3, 2, 2);
  auto clip = std::make_unique<VBitmapClip>();
  clip->SetSurface(1, 3, owned.picture.get(), true);
  // The strip takes over both objects and the local clip pointer is empty afterwards. The 1 x 1
  // surface only stands for a picture to own; the clip's cells come from the fixture's picture.
  strip->SetOwnedClip(std::move(clip), MakeSurface(1, 1, 0));
  EXPECT_EQ(strip->FrameCount(), 3) << "the owned clip replaced the frame list";
  // The count drops to 0 and not back to 2, because the frame list was already discarded when the
  // owned clip came in.
  strip->SetClip(nullptr);
  EXPECT_EQ(strip->FrameCount(), 0);
  EXPECT_EQ(strip->GetClip(), nullptr);
}

TEST(MotiveFrame, ZoomedStripDrawsTheScaledBox) {
  ClipFixture f(1, 2, 4, 4);
  VZoomBilInearMotiveFrame strip(&f.clip, 100, 1);
  EXPECT_EQ(strip.GetZoomX(), 1.0);
  EXPECT_EQ(strip.GetZoomedHeight(), 4);
  strip.SetShowWhenStopped(true);
  strip.SetFrame(1);

  TPaintId id = strip.GetPaintId();
  strip.SetZoom(1.0);
  EXPECT_EQ(strip.GetPaintId(), id);
  strip.SetZoomX(2.0);
  strip.SetZoomY(1.5);  // 4 x 1.5 = 6
  EXPECT_NE(strip.GetPaintId(), id);
  EXPECT_EQ(strip.GetZoomedHeight(), 6);

  auto target = MakeSurface(16, 10, 0xFF000000u);
  strip.SetPos(2, 1);
  strip.Paint(*target);
  // A flat cell zoomed keeps its colour in the middle of the box (8 x 6 at (2, 1)); nothing
  // reaches outside the box.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inBox = x >= 2 && x < 10 && y >= 1 && y < 7;
      if (!inBox) {
        EXPECT_EQ(PixelAt(*target, x, y), 0xFF000000u) << x << "," << y;
      }
    }
  }
  // Only points well inside the box are compared, since bilinear filtering may blend the pixels
  // near its edges.
  EXPECT_EQ(PixelAt(*target, 5, 3), cellColour(1));
  EXPECT_EQ(PixelAt(*target, 6, 4), cellColour(1));

  // Boxes partly or wholly outside the target are clipped or skipped.
  for (TPoint at : {TPoint{-5, -3}, TPoint{12, 8}, TPoint{-100, 0}, TPoint{100, 100}}) {
    auto edge = MakeSurface(16, 10, 0xFF000000u);
    strip.SetPos(at.X, at.Y);
    strip.Paint(*edge);
  }

  VZoomBilInearMotiveFrame none(nullptr, 100, 1);
  EXPECT_EQ(none.GetZoomedHeight(), 0);
}

}  // namespace
