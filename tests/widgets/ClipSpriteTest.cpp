/*
 * Tests the sprites that show cells of a bitmap clip or a whole surface, along with a sprite that
 * removes itself. Most tests set up a small clip or surface, paint onto a plain target and read
 * single pixels back to learn what was drawn and where. The button's state machine and the
 * self-removing sprite run inside a VSpriteEngine instead, because they depend on its mouse input
 * and ticks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sprites/ActionList.h"
#include "sprites/BitmapClip.h"
#include "tests/sprites/ClipTestKit.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// ---- Buttons -------------------------------------------------------------------------------

TEST(ButtonSprite, FramesByStateFirstFrameAndStep) {
  ClipFixture f(1, 12, 4, 4);
  // The frame is first + state * step, with the states numbered 0 to 3 in the order of the array.
  // For first 4 and step 2, pressed is 4 + 2 * 2 = 8 and disabled is 4 + 3 * 2 = 10, which still
  // fits the 12 cells.
  const struct {
    int first, step;
    int frames[4];  // normal, hover, pressed, disabled
  } cases[] = {{0, 1, {0, 1, 2, 3}}, {4, 2, {4, 6, 8, 10}}};
  for (const auto& c : cases) {
    VButtonSprite b(&f.clip, c.first, c.step);
    EXPECT_EQ(b.GetFrameIndex(), c.frames[0]);
    b.SetDown(true);
    EXPECT_EQ(b.GetFrameIndex(), c.frames[2]);
    b.SetButtonEnabled(false);
    EXPECT_EQ(b.GetFrameIndex(), c.frames[2]) << "down wins over disabled";
    b.SetDown(false);
    EXPECT_EQ(b.GetFrameIndex(), c.frames[3]);
    b.SetButtonEnabled(true);
    // SetEnabled is a separate switch from SetButtonEnabled, which was just turned back on. Either
    // one being off is enough for the disabled frame.
    b.SetEnabled(false);
    EXPECT_EQ(b.GetFrameIndex(), c.frames[3]) << "no input shows disabled too";
  }
}

// The state machine through the engine's input: a 10 x 10 button at (10, 10).
TEST(ButtonSprite, StateMachineThroughTheEngine) {
  enum Op { Move, Down, Up, Disable, Enable };
  // The state and the click total expected after the operation. States are 0 normal, 1 hover, 2
  // pressed and 3 disabled; clicks is a running total over the case, not the clicks of one step.
  struct Step {
    Op op;
    int x, y;
    int state;
    int clicks;
  };
  // The press holds state 2 while the pointer is away, and a release counts as a click only over
  // the button. The release brings back the state from before the press: 1 after a hover, but 0 in
  // "move off and back", where the press is the first event. The button covers 10 to 19 in both
  // directions, so (50, 50) is outside.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"click", {{Move, 15, 15, 1, 0}, {Down, 15, 15, 2, 0}, {Up, 15, 15, 1, 1}, {Move, 50, 50, 0, 1}}},
      {"move off before release",
       {{Move, 15, 15, 1, 0}, {Down, 15, 15, 2, 0}, {Move, 50, 50, 2, 0}, {Up, 50, 50, 1, 0},
        {Move, 51, 51, 0, 0}}},
      {"move off and back", {{Down, 12, 12, 2, 0}, {Move, 50, 50, 2, 0}, {Move, 12, 12, 2, 0},
                             {Up, 12, 12, 0, 1}}},
      {"disabled takes the press but never clicks",
       {{Disable, 0, 0, 3, 0}, {Move, 15, 15, 3, 0}, {Down, 15, 15, 3, 0}, {Up, 15, 15, 3, 0},
        {Enable, 0, 0, 1, 0}, {Down, 15, 15, 2, 0}, {Up, 15, 15, 1, 1}}},
      {"press outside", {{Down, 50, 50, 0, 0}, {Move, 15, 15, 1, 0}, {Up, 15, 15, 1, 0},
                         {Move, 16, 16, 1, 0}}},
  };
  for (const auto& c : cases) {
    ClipFixture f(1, 4, 10, 10);
    VSpriteEngine engine(0);
    // The engine owns the sprite and b is only borrowed. The fixture is declared before the engine
    // so that the clip outlives the button that points to it.
    auto* b = engine.AddSprite(std::make_unique<VButtonSprite>(&f.clip, 0, 1));
    b->SetPos(10, 10);
    b->FitToClip();
    // With threshold 0 the whole rectangle takes the mouse, so the pixels of the clip play no part
    // in these cases.
    b->SetHitAlphaThreshold(0);
    int clicks = 0, stateChanges = 0;
    b->SetOnClick([&](AbstractSprite*) { ++clicks; });
    b->SetOnStateChange([&](VButtonSprite* sender) {
      EXPECT_EQ(sender, b);
      ++stateChanges;
    });
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      switch (s.op) {
        case Move: engine.MouseMove(0, s.x, s.y); break;
        case Down: engine.MouseDown(TMouseButton::mbLeft, 0, s.x, s.y); break;
        case Up: engine.MouseUp(TMouseButton::mbLeft, 0, s.x, s.y); break;
        case Disable: b->SetButtonEnabled(false); break;
        case Enable: b->SetButtonEnabled(true); break;
      }
      EXPECT_EQ(b->GetState(), s.state) << c.name << " step " << i;
      EXPECT_EQ(clicks, s.clicks) << c.name << " step " << i;
    }
    // Checks that the handler is reached at all; the number of calls is left open.
    EXPECT_GT(stateChanges, 0) << c.name;
  }
}

TEST(ButtonSprite, HitTestNeedsAlphaAboveTheThresholdInTheCurrentFrame) {
  ClipFixture f(1, 4, 4, 4);
  // Normal frame (cell 0): alpha 32 at (1, 1), 33 at (2, 1); hover frame (cell 1) opaque.
  SetPixel(*f.picture, 1, 1, 0x20FFFFFFu);
  SetPixel(*f.picture, 2, 1, 0x21FFFFFFu);
  VButtonSprite b(&f.clip, 0, 1);
  b.SetWidth(6);  // wider than a cell: points beyond it miss
  b.SetHeight(4);
  // The comparison is strict: at threshold 32, alpha 32 misses and alpha 33 hits. At x 5 the point
  // is inside the 6 wide button but beyond its 4 wide cell, so it misses too. A threshold of 0 or
  // less leaves just the rectangle to decide, so x 5 hits and x 6, the first column outside, does
  // not.
  const struct {
    int threshold, x, y;
    bool hit;
  } cases[] = {{32, 1, 1, false}, {32, 2, 1, true}, {32, 0, 0, true}, {32, 5, 1, false},
               {32, 6, 1, false}, {0, 1, 1, true},  {0, 5, 1, true},  {0, 6, 1, false},
               {-5, 5, 3, true},  {32, -1, 0, false}};
  for (const auto& c : cases) {
    b.SetHitAlphaThreshold(c.threshold);
    EXPECT_EQ(b.HitTest(c.x, c.y), c.hit) << c.threshold << " " << c.x << "," << c.y;
  }
}

TEST(ButtonSprite, CloneCopiesFramesThresholdAndPlace) {
  ClipFixture f(1, 8, 4, 4);
  VButtonSprite b(&f.clip, 2, 3);
  b.SetHitAlphaThreshold(7);
  b.SetPos(5, 6);
  b.SetWidth(9);
  b.SetHeight(8);
  b.SetVisible(false);
  b.SetEnabled(false);
  std::unique_ptr<VButtonSprite> c = b.Clone();
  // The clone points to the same clip rather than a copy, so the clip has to outlive both buttons.
  EXPECT_EQ(c->GetClip(), &f.clip);
  EXPECT_EQ(c->GetFirstFrame(), 2);
  EXPECT_EQ(c->GetFrameStep(), 3);
  EXPECT_EQ(c->GetHitAlphaThreshold(), 7);
  // Right and bottom are position plus size: 5 + 9 = 14 and 6 + 8 = 14.
  EXPECT_EQ(c->GetBoundsRect(), (TRect{5, 6, 14, 14}));
  EXPECT_FALSE(c->GetVisible());
  EXPECT_FALSE(c->GetEnabled());
  EXPECT_EQ(c->GetParent(), nullptr);
}

// ---- Pictures ------------------------------------------------------------------------------

TEST(BitmapSprite, SetSurfaceOwnershipAndPaintId) {
  // The sprite takes its size from the surface and leaves ownership with the unique_ptr.
  auto a = MakeSurface(3, 2, 0xFF0000FFu);
  VBitmapSprite s(a.get());
  EXPECT_EQ(s.GetWidth(), 3);
  EXPECT_EQ(s.GetHeight(), 2);
  EXPECT_FALSE(s.GetOwnsSurface());
  EXPECT_EQ(s.GetPropCount(), 0);

  // Hand a surface over, then set it again: kept, not freed, no longer owned.
  AbstractSurface* owned = MakeSurface(1, 1, 0).release();
  s.SetSurface(owned);
  // The flag has to be set after SetSurface, because SetSurface clears it.
  s.SetOwnsSurface(true);
  const TPaintId id = s.GetPaintId();
  // Setting the same surface must not free it, as the pointer stays in use. The paint id is
  // unchanged because the picture is the same one.
  s.SetSurface(owned);
  EXPECT_EQ(s.GetPaintId(), id);
  EXPECT_EQ(s.GetSurface(), owned);
  EXPECT_FALSE(s.GetOwnsSurface());
  // Ownership was dropped by the call above. Without taking it again the next SetSurface would
  // leave the surface unfreed.
  s.SetOwnsSurface(true);
  s.SetSurface(a.get());  // frees the owned one (the sanitizer build sees a leak otherwise)
  EXPECT_NE(s.GetPaintId(), id);
  EXPECT_FALSE(s.GetOwnsSurface());

  std::unique_ptr<VBitmapSprite> e = VBitmapSprite::CreateEmpty();
  EXPECT_EQ(e->GetSurface(), nullptr);
  EXPECT_EQ(e->GetWidth(), 0);
  EXPECT_EQ(e->GetBitmapAlpha(), 255);
}

TEST(BitmapSprite, PaintsNaturalStretchedOrFill) {
  auto picture = MakeSurface(2, 1, 0xFF0000FFu);
  SetPixel(*picture, 1, 0, 0xFFFF0000u);
  // The sprite starts at x 1 and is 4 wide on a target of 6. Unstretched, the two pixels land at x
  // 1 and 2; stretched or filled, the span runs from 1 to 4 and both ends stay background.
  const struct {
    bool surface, stretch;
    std::string row;  // B blue, R red, F fill, . background
  } cases[] = {{true, false, ".BR..."}, {true, true, ".????."}, {false, false, ".FFFF."}};
  for (const auto& c : cases) {
    VBitmapSprite s(c.surface ? picture.get() : nullptr);
    s.SetPos(1, 0);
    s.SetWidth(4);
    s.SetHeight(1);
    s.SetStretch(c.stretch);
    // The fill is half transparent, yet the row expects exactly this value: it is written over the
    // target and not blended with it.
    s.SetFillColor(0x8000FF00u);
    auto target = MakeSurface(6, 1, 0xFF000000u);
    s.Paint(*target);
    std::string row;
    for (int x = 0; x < 6; ++x) {
      const TARGBColor32 p = PixelAt(*target, x, 0);
      row += p == 0xFF0000FFu ? 'B' : p == 0xFFFF0000u ? 'R' : p == 0x8000FF00u ? 'F' : '.';
    }
    if (c.stretch) {
      // Stretching samples between the two pixels: only the covered span is checked.
      for (int x = 0; x < 6; ++x) row[static_cast<size_t>(x)] = PixelAt(*target, x, 0) == 0xFF000000u ? '.' : '?';
    }
    EXPECT_EQ(row, c.row);
  }
  // Without a picture the default fill writes transparent black over the rectangle.
  VBitmapSprite empty(nullptr);
  empty.SetWidth(2);
  empty.SetHeight(1);
  auto target = MakeSurface(3, 1, 0xFFFFFFFFu);
  empty.Paint(*target);
  EXPECT_EQ(PixelAt(*target, 0, 0), 0u);
  EXPECT_EQ(PixelAt(*target, 1, 0), 0u);
  EXPECT_EQ(PixelAt(*target, 2, 0), 0xFFFFFFFFu);
}

TEST(BitmapSprite, HitThresholdReadsThePicturesAlpha) {
  auto picture = MakeSurface(2, 1, 0x10FFFFFFu, true);
  SetPixel(*picture, 1, 0, 0x80FFFFFFu);
  VBitmapSprite s(picture.get());
  EXPECT_TRUE(s.HitTest(0, 0));
  // At 0x40 the left pixel with alpha 0x10 misses and the right one with 0x80 still hits. x 2 lies
  // outside the picture.
  s.SetHitThreshold(0x40);
  EXPECT_FALSE(s.HitTest(0, 0));
  EXPECT_TRUE(s.HitTest(1, 0));
  EXPECT_FALSE(s.HitTest(2, 0));
}

// ---- Clip sprites --------------------------------------------------------------------------

TEST(ClipSprite, DrawsItsCellNaturalStretchedOrPrescaled) {
  ClipFixture f(1, 3, 2, 2);
  // A filter other than 0 makes the sprite keep a scaled copy of the cell, but only when
  // stretching is on and both dimensions differ from the 2 x 2 cell. At 22 x 2 the height matches,
  // so the cell is drawn at its natural size and no copy is made.
  struct Case {
    const char* name;
    bool stretch;
    uint8_t filter;
    int w, h;
    int paintedW, paintedH;  // the box of cell-1 pixels on the target
    bool scaledCopy;
  } cases[] = {
      {"natural", false, 0, 6, 6, 2, 2, false},
      {"stretched while painting", true, 0, 6, 4, 6, 4, false},
      {"pre-scaled", true, 1, 6, 4, 6, 4, true},
      {"one dimension differs", true, 1, 22, 2, 2, 2, false},
      {"bicubic", true, 2, 4, 4, 4, 4, true},
  };
  for (const Case& c : cases) {
    VSpriteWithBitmapClip s(&f.clip, 1);
    s.SetStretch(c.stretch);
    s.SetScaleFilter(c.filter);
    s.SetPos(1, 1);
    s.SetWidth(c.w);
    s.SetHeight(c.h);
    auto target = MakeSurface(30, 10, 0xFF000000u);
    s.Paint(*target);
    // The starting values lie outside the 30 x 10 target, so the first painted pixel replaces
    // them. If nothing is painted, minX stays 99 and the checks below fail.
    int maxX = -1, maxY = -1, minX = 99, minY = 99;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 30; ++x)
        if (PixelAt(*target, x, y) != 0xFF000000u) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    // Filtered edges may stay undrawn; nothing lands outside the box.
    const int slack = c.scaledCopy ? 1 : 0;
    EXPECT_GE(minX, 1) << c.name;
    EXPECT_LE(minX, 1 + slack) << c.name;
    EXPECT_GE(minY, 1) << c.name;
    EXPECT_LE(minY, 1 + slack) << c.name;
    // The sprite stands at x 1, so the last painted column equals the width: 1 + 6 - 1 = 6. The
    // same holds for the rows.
    EXPECT_LE(maxX, c.paintedW) << c.name;
    EXPECT_GE(maxX, c.paintedW - slack) << c.name;
    EXPECT_LE(maxY, c.paintedH) << c.name;
    EXPECT_GE(maxY, c.paintedH - slack) << c.name;
    // The exact cell colour is expected only where the cell is drawn unscaled.
    if (!c.stretch || (c.paintedW == 2 && c.paintedH == 2)) {
      EXPECT_EQ(PixelAt(*target, 1, 1), cellColour(1)) << c.name;
    }
    // The scaled index names the cell held in the copy and is -1 when there is no copy.
    EXPECT_EQ(s.GetScaledIndex() >= 0, c.scaledCopy) << c.name;
    if (c.scaledCopy) {
      EXPECT_EQ(s.GetScaledIndex(), 1);
      s.SetFrame(2);
      // The copy follows the frame when painting, so the index is read after this call and not
      // straight after SetFrame.
      s.Paint(*target);
      EXPECT_EQ(s.GetScaledIndex(), 2) << c.name;
      s.SetWidth(c.w + 1);  // a size change drops the copy
      EXPECT_EQ(s.GetScaledIndex(), -1) << c.name;
    }
  }
}

TEST(ClipSprite, BaseSpriteAndBadFramesDrawNothing) {
  ClipFixture f(1, 2, 2, 2);
  VBaseSpriteWithBitmapClip base(&f.clip);
  base.FitToClip();
  EXPECT_EQ(base.GetWidth(), 2);
  // The base sprite takes its size from the clip but has no frame, hence -1 and nothing to draw.
  EXPECT_EQ(base.GetFrameIndex(), -1);
  auto target = MakeSurface(4, 4, 0xFF000000u);
  base.Paint(*target);
  // The clip has cells 0 and 1, so index 2 is the first one past the end.
  VSpriteWithBitmapClip beyond(&f.clip, 2);
  beyond.SetWidth(2);
  beyond.SetHeight(2);
  beyond.Paint(*target);
  VSpriteWithBitmapClip none(nullptr, 0);
  none.FitToClip();
  EXPECT_EQ(none.GetWidth(), 0);
  none.Paint(*target);
  // The three sprites painted on the same target, so an unchanged background clears them together.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(RowOf(*target, y, 0xFF000000u), "####");
  // Alpha is a capability that animations fade.
  ISpriteAlpha* alpha = SpriteCapability<ISpriteAlpha>(&beyond);
  ASSERT_NE(alpha, nullptr);
  alpha->SetAlpha(uint8_t{10});
  EXPECT_EQ(beyond.GetClipAlpha(), 10);
}

TEST(AutoFreeObjectSprite, DiesOnTheFirstTickWithTimeAndIsFreedOnTheNext) {
  VSpriteEngine engine(0);
  auto* s = engine.AddSprite(std::make_unique<AutoFreeObjectSprite>(std::make_unique<TAbstractAction>()));
  EXPECT_FALSE(s->GetVisible());
  EXPECT_FALSE(s->GetEnabled());
  // The token lets the test see the sprite's end without touching s, which dangles after the last
  // tick.
  std::weak_ptr<const void> life = s->GetLifeToken();
  // A tick of 0 ms does not count as time passing. The next one only marks the sprite dead, so s
  // can still be read until the tick after it.
  engine.Tick(0);
  EXPECT_FALSE(s->IsDead());
  engine.Tick(16);
  EXPECT_TRUE(s->IsDead());
  engine.Tick(16);
  EXPECT_TRUE(life.expired());
  EXPECT_EQ(engine.GetSprites().Count(), 0);
}

}  // namespace
