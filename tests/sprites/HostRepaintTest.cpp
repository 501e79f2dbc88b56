/*
 * Checks that repainting only the changed places gives the same picture as painting everything,
 * first on the region engine alone and then on a host in a real window. During a frame rectangles
 * are recorded per paint id; Compute compares them with the frame before and lists the dirty ones,
 * which the host merges, paints into its buffer and shows in the window. The host tests run frames
 * by hand through frame() and compare against a fresh full paint. Input tests push SDL events and
 * then pump the queue, since nothing is delivered before that.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/y_Impl.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/TempFolder.h"

namespace {

// A solid rectangle; opaque unless its colour says otherwise.
class FillSprite : public AbstractSprite {
 public:
  explicit FillSprite(TARGBColor32 colour) : colour_(colour) {}
  void SetColour(TARGBColor32 c) {
    // Setting the same colour again is not a change and must not cause a repaint. For a real
    // change, Changed() is what lets the next frame notice, since the rectangle stays the same.
    if (c == colour_) return;
    colour_ = c;
    Changed();
  }
  void Paint(AbstractSurface& surface) override {
    surface.GetCanvas().FillRect(GetAbsoluteRect(), colour_, AlphaOf(colour_) != 255);
  }
  // Stored as unsigned bytes, because a plain char may be signed and 0xD6 would then turn up as a
  // negative number.
  void KeyPress(char& ch) override { Pressed.push_back(static_cast<uint8_t>(ch)); }
  std::vector<uint8_t> Pressed;

 private:
  TARGBColor32 colour_;
};

TEST(InvalidateRegionEngine, RectanglesPerPaintIdBetweenTwoFrames) {
  VInvalidateRegionEngine e;
  e.AddRect(1, {0, 0, 10, 10});
  e.AddRect(1, {20, 5, 30, 8});  // the same id grows to hold both
  e.AddRect(2, {40, 40, 41, 41});
  e.Compute();
  TRect r;
  ASSERT_TRUE(e.TryGetRect(1, r));
  // The union of both reports, gap included: left and top from the first, right 30 from the
  // second, bottom 10 from the first.
  EXPECT_EQ(r, (TRect{0, 0, 30, 10}));
  EXPECT_EQ(e.DirtyCount(), 2) << "both ids are new";
  EXPECT_FALSE(e.TryGetRect(3, r));

  // The cases run in order on one engine, and each is compared with the frame before it, so they
  // can't be reordered or run singly. In the last one id 1 goes and id 7 comes at the same place,
  // which gives the rectangle once as old and once as new.
  struct Case {
    const char* what;
    std::vector<std::pair<TPaintId, TRect>> frame;
    std::vector<TRect> dirty;  // in any order
  } cases[] = {
      {"unchanged", {{1, {0, 0, 30, 10}}, {2, {40, 40, 41, 41}}}, {}},
      {"id 1 moved", {{1, {10, 0, 40, 10}}, {2, {40, 40, 41, 41}}}, {{0, 0, 30, 10}, {10, 0, 40, 10}}},
      {"id 2 hidden", {{1, {10, 0, 40, 10}}}, {{40, 40, 41, 41}}},
      {"hidden stays forgotten", {{1, {10, 0, 40, 10}}}, {}},
      {"renewed in place", {{7, {10, 0, 40, 10}}}, {{10, 0, 40, 10}, {10, 0, 40, 10}}},
  };
  for (const Case& c : cases) {
    e.ClearDirty();
    for (const auto& [id, rect] : c.frame) e.AddRect(id, rect);
    e.Compute();
    std::vector<TRect> dirty;
    for (int i = 0; i < e.DirtyCount(); ++i) {
      ASSERT_TRUE(e.GetDirty(i, r));
      dirty.push_back(r);
    }
    auto less = [](const TRect& a, const TRect& b) {
      return std::tie(a.Left, a.Top, a.Right, a.Bottom) < std::tie(b.Left, b.Top, b.Right, b.Bottom);
    };
    // The order of the dirty rectangles is not part of the contract, so both lists are sorted
    // before they are compared.
    std::sort(dirty.begin(), dirty.end(), less);
    std::vector<TRect> expected = c.dirty;
    std::sort(expected.begin(), expected.end(), less);
    EXPECT_EQ(dirty, expected) << c.what;
  }
  EXPECT_FALSE(e.GetDirty(-1, r));
  EXPECT_FALSE(e.GetDirty(e.DirtyCount(), r));
}

// Many ids coming, staying, moving and going over many frames, against a plain map of
// what each id drew: the table grows, reuses the slots of ids gone and keeps every id.
TEST(InvalidateRegionEngine, ManyIdsComingAndGoingMatchAPlainMap) {
  VInvalidateRegionEngine e;
  // The model to compare with: replaced by the new frame's map after each Compute, just as the
  // engine is expected to forget ids that were not drawn.
  std::map<TPaintId, TRect> last;  // what each id drew in the last computed frame
  std::mt19937 rng(11);
  auto rect = [&] {
    const int x = int(rng() % 900), y = int(rng() % 700);
    return TRect{x, y, x + 1 + int(rng() % 60), y + 1 + int(rng() % 60)};
  };
  auto less = [](const TRect& a, const TRect& b) {
    return std::tie(a.Left, a.Top, a.Right, a.Bottom) < std::tie(b.Left, b.Top, b.Right, b.Bottom);
  };
  TPaintId nextId = 1;
  std::vector<TPaintId> live;
  for (int frame = 0; frame < 300; ++frame) {
    // Waves: the scene grows to about 1500 ids, then shrinks to a few, and again.
    const size_t target = (frame / 50) % 2 == 0 ? 1500 : 5;
    std::vector<TPaintId> drawn;
    for (TPaintId id : live)
      if (rng() % 10 != 0 || live.size() <= target) drawn.push_back(id);  // some go
    while (drawn.size() < target && rng() % 4 != 0) drawn.push_back(nextId++);
    // Ids far apart land anywhere in the table; neighbours in neighbouring slots.
    if (frame % 7 == 0) {
      nextId += 100000;
      drawn.push_back(nextId++);
    }
    std::map<TPaintId, TRect> now;
    e.ClearDirty();
    for (TPaintId id : drawn) {
      // An id the last frame did not have needs a fresh rectangle. Testing that first also means
      // last[id] below is read only for ids present, so the lookup never inserts an entry into the
      // model.
      const bool moves = !last.contains(id) || rng() % 5 == 0;
      const TRect r = moves ? rect() : last[id];
      e.AddRect(id, r);
      now[id] = r;
      if (rng() % 8 == 0) {  // a second report grows the id's rectangle
        const TRect more = rect();
        e.AddRect(id, more);
        now[id] = r.United(more);
      }
    }
    // Works out the dirty list from the two maps: an id gone gives its old rectangle, a new id its
    // new one, a changed id both, and an unchanged id nothing.
    std::vector<TRect> expected;
    for (const auto& [id, r] : last)
      if (!now.contains(id)) expected.push_back(r);
    for (const auto& [id, r] : now) {
      auto it = last.find(id);
      if (it == last.end()) {
        expected.push_back(r);
      } else if (!(it->second == r)) {
        expected.push_back(it->second);
        expected.push_back(r);
      }
    }
    e.Compute();
    std::vector<TRect> dirty = e.GetDirtyList();
    std::sort(dirty.begin(), dirty.end(), less);
    std::sort(expected.begin(), expected.end(), less);
    ASSERT_EQ(dirty, expected) << "frame " << frame;
    // Ids that were not drawn must leave the table, or the count would run ahead of the model.
    ASSERT_EQ(e.RecordedCount(), now.size()) << "frame " << frame;
    last = now;
    live.assign(drawn.begin(), drawn.end());
    // Probes misses as well as hits: 0 is never handed out because ids start at 1, nextId and the
    // one after it are still unused, and the middle live id has to be found.
    for (TPaintId id : {TPaintId(0), TPaintId(1), nextId, nextId + 1, live.empty() ? 0 : live[live.size() / 2]}) {
      TRect r;
      auto it = last.find(id);
      ASSERT_EQ(e.TryGetRect(id, r), it != last.end()) << "frame " << frame << " id " << id;
      if (it != last.end()) {
        EXPECT_EQ(r, it->second);
      }
    }
  }
}

TEST(HostText, FrameRateText) {
  struct Case {
    // One decimal, rounded and not cut off: 59.96 becomes 60.0.
    double fps;
    const char* text;
  } cases[] = {{33, "33.0fps"}, {5, "5.0fps"}, {0, "0.0fps"}, {59.96, "60.0fps"}, {1000, "1000.0fps"}};
  for (const Case& c : cases) EXPECT_EQ(FormatFpsText(c.fps), c.text);
}

// Sets up a real window, a screen filling it, and an engine with one opaque background sprite. The
// engine is a member, so it is still there when TearDown destroys the screen that points to it.
class HostTest : public ::testing::Test {
 protected:
  static constexpr int W = 64, H = 48;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    window = PlatformWindow::Create("host", 0, 0, windowW, windowH, false, error);
    ASSERT_NE(window, nullptr) << error;
    screen = GraphicFactory().CreateScreen(*window);
    screen->GetTimer().SetEnabled(false);  // frames run when the test says
    screen->SetAlign(TAlign::alClient);
    // The cast is unchecked and holds only as long as the factory makes a VYScreen.
    host = &static_cast<VYScreen&>(*screen).GetHost();
    background = engine.AddSprite(std::make_unique<FillSprite>(0xFF204060));
    // Larger than any window used in these tests, so each pixel has a defined colour below the
    // other sprites.
    background->SetWidth(1000);
    background->SetHeight(1000);
    screen->SetEngine(&engine);
    frame();  // the first one is full: the buffer was just made
  }
  void TearDown() override {
    // The order matters: the screen was created on the window and goes first, then the window,
    // then the window system. Left to the members' own destruction, the engine would go before the
    // screen.
    screen.reset();
    window.reset();
    StopWindowSystem();
  }

  FillSprite* add(TARGBColor32 colour, int x, int y, int w, int h) {
    // The engine owns the sprite; the returned pointer is valid until the sprite is deleted from
    // the engine.
    FillSprite* s = engine.AddSprite(std::make_unique<FillSprite>(colour));
    s->SetPos(x, y);
    s->SetWidth(w);
    s->SetHeight(h);
    return s;
  }
  // One frame's repaint, then the window's paint.
  void frame() {
    // Both steps are needed. Repaint brings the buffer up to date and leaves a pending region, and
    // pumping the events lets the window's paint take that region and show it.
    screen->Repaint();
    ProcessWindowEvents();
  }
  // SDL copies the event into its queue, so a caller may change or reuse its own afterwards.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  uint32_t windowId() { return SDL_GetWindowID(window->Handle()); }

  // The buffer holds exactly what a full paint of the tree gives, and the window shows it.
  void expectLikeAFullRepaint(const std::string& what) {
    TPixelsBuf buf;
    host->GetBuffer().GetPixelsBuf(buf);
    VYSurface reference;
    reference.SetWidth(buf.Width);
    reference.SetHeight(buf.Height);
    // The reference is as large as the buffer, which can be wider than the host after shrinking.
    engine.Paint(&reference, {0, 0, buf.Width, buf.Height}, {});
    TPixelsBuf ref;
    reference.GetCanvas().GetPixelsBuf(ref);
    SDL_Surface* shown = SDL_GetWindowSurface(window->Handle());
    // Compares just the part both have; spare buffer pixels beyond the host are not on show.
    for (int y = 0; y < std::min(buf.Height, host->GetHeight()); ++y)
      for (int x = 0; x < std::min(buf.Width, host->GetWidth()); ++x) {
        const TARGBColor32 p = PixelsBufGetPixel(buf, x, y);
        ASSERT_EQ(p, PixelsBufGetPixel(ref, x, y)) << what << " at " << x << "," << y;
        // The buffer has been checked at this point. The window is compared only where its surface
        // exists and reaches this pixel.
        if (shown == nullptr || x >= shown->w || y >= shown->h) continue;
        uint8_t r = 0, g = 0, b = 0;
        // Rows are found by the pitch, which is in bytes and may include padding; pixels are read
        // as 4 bytes each, so this relies on a 32-bit window surface.
        SDL_GetRGB(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) +
                                                      y * shown->pitch + x * 4),
                   shown->format, &r, &g, &b);
        // SDL_GetRGB gives no alpha, so the buffer's alpha is masked off.
        ASSERT_EQ((uint32_t(r) << 16) | (g << 8) | b, p & 0xFFFFFF) << what << ": window at " << x << "," << y;
      }
  }

  int windowW = W, windowH = H;
  std::unique_ptr<PlatformWindow> window;
  std::unique_ptr<AbstractScreen> screen;
  VYFastPaintBox* host = nullptr;
  VSpriteEngine engine{0};
  FillSprite* background = nullptr;
};

TEST_F(HostTest, TheFirstFrameIsFullAndAnUnchangedOnePaintsNothing) {
  EXPECT_EQ(host->GetBuffer().GetWidth(), W);
  expectLikeAFullRepaint("first frame");
  frame();
  EXPECT_TRUE(host->GetPaintedRects().empty());
  EXPECT_TRUE(host->GetPendingRegion().IsEmpty()) << "the window's paint took it";
}

TEST_F(HostTest, AMovedSpriteRepaintsItsOldAndNewPlace) {
  FillSprite* s = add(0xFFFF0000, 5, 5, 8, 6);
  frame();
  s->SetX(15);
  frame();
  EXPECT_EQ(host->GetRegionEngine().DirtyCount(), 2);
  // The two places are apart and stay two rectangles. Each bottom is 5 + 6 = 11 plus the extra
  // row, so 12.
  EXPECT_EQ(host->GetPaintedRects(), (std::vector<TRect>{{5, 5, 13, 12}, {15, 5, 23, 12}})) << "each one row taller";
  expectLikeAFullRepaint("moved");
}

TEST_F(HostTest, ARenewedIdInPlaceGivesItsRectangleTwiceMergedInTheRegion) {
  FillSprite* s = add(0xFFFF0000, 5, 5, 8, 6);
  frame();
  s->SetColour(0xFF00FF00);
  frame();
  // The region engine still lists two, the old id's and the new id's; they become one only when
  // the host merges them for painting.
  EXPECT_EQ(host->GetRegionEngine().DirtyCount(), 2);
  EXPECT_EQ(host->GetPaintedRects(), (std::vector<TRect>{{5, 5, 13, 12}}));
  expectLikeAFullRepaint("renewed");
}

TEST_F(HostTest, AHiddenSpriteIsRepaintedOnceThenForgotten) {
  FillSprite* s = add(0x80FF0000, 30, 20, 10, 10);
  frame();
  // The sprite draws nothing now, so its place is dirty only because the frame before had recorded
  // it. What lies below the half-transparent red must be painted back.
  s->SetVisible(false);
  frame();
  EXPECT_EQ(host->GetPaintedRects(), (std::vector<TRect>{{30, 20, 40, 31}}));
  expectLikeAFullRepaint("hidden");
  frame();
  EXPECT_TRUE(host->GetPaintedRects().empty());
}

TEST_F(HostTest, TwentyScatteredChangesPaintSeparatelyTwentyOnePaintTheirBoundingBox) {
  for (int count : {20, 21}) {
    std::vector<FillSprite*> dots;
    // The dots lie on a diagonal, 3 across and 2 down from one to the next, so even with the extra
    // row their rectangles don't overlap. The last of 20 is at (57, 38) and ends at (58, 40); the
    // last of 21 ends at (61, 42), which closes the bounding box.
    for (int i = 0; i < count; ++i) dots.push_back(add(0xFF000000 + i, 3 * i, 2 * i, 1, 1));
    frame();
    for (FillSprite* d : dots) d->SetColour(0xFFFFFFFF);
    frame();
    const std::vector<TRect>& painted = host->GetPaintedRects();
    if (count == 20) {
      ASSERT_EQ(painted.size(), 20u);
      EXPECT_EQ(painted[19], (TRect{57, 38, 58, 40}));
    } else {
      EXPECT_EQ(painted, (std::vector<TRect>{{0, 0, 61, 42}}));
    }
    expectLikeAFullRepaint(std::to_string(count) + " dots");
    // Takes the dots away and paints once more, so the next count starts from the bare background.
    for (FillSprite* d : dots) engine.GetSprites().DeleteSprite(d);
    frame();
  }
}

TEST_F(HostTest, RandomMovesHidesAndChangesMatchAFullRepaintByPixel) {
  std::mt19937 rng(11);
  std::vector<FillSprite*> sprites;
  for (int i = 0; i < 12; ++i) {
    const TARGBColor32 colour = (i % 3 == 0 ? 0x90000000u : 0xFF000000u) | (rng() & 0xFFFFFF);
    // Positions begin at -8, so some sprites hang over the left and top edges, and others over the
    // right and bottom, where their rectangles have to be clipped.
    sprites.push_back(add(colour, int(rng() % W) - 8, int(rng() % H) - 8, 4 + int(rng() % 20), 4 + int(rng() % 16)));
  }
  frame();
  for (int round = 0; round < 60; ++round) {
    for (int k = 0; k < 3; ++k) {
      FillSprite* s = sprites[rng() % sprites.size()];
      switch (rng() % 4) {
        case 0: s->SetPos(s->GetX() + int(rng() % 21) - 10, s->GetY() + int(rng() % 21) - 10); break;
        case 1: s->SetVisible(!s->GetVisible()); break;
        case 2: s->SetColour((s->GetAlpha() > 0 ? 0xFF000000u : 0u) | (rng() & 0xFFFFFF)); break;
        // Changes just the painting order: the rectangle stays where it is, yet the pixels shared
        // with other sprites may differ.
        default: s->BringToFront(); break;
      }
    }
    frame();
    expectLikeAFullRepaint("round " + std::to_string(round));
  }
}

// A screen wide enough for scattered sprites to form many clusters.
class WideHostTest : public HostTest {
 protected:
  WideHostTest() {
    // The test framework runs SetUp after the constructor, so the window is created at this size.
    windowW = 480;
    windowH = 360;
  }
};

TEST_F(WideHostTest, OneToAHundredMoversMatchAFullRepaintByPixel) {
  std::mt19937 rng(13);
  std::vector<FillSprite*> sprites;
  for (int i = 0; i < 150; ++i) {
    // Every fourth sprite is see-through, so a place painted twice in one frame would show in the
    // pixels.
    const TARGBColor32 colour = (i % 4 == 0 ? 0x80000000u : 0xFF000000u) | (rng() & 0xFFFFFF);
    sprites.push_back(add(colour, int(rng() % 470) - 5, int(rng() % 350) - 5, 3 + int(rng() % 20), 3 + int(rng() % 20)));
  }
  frame();
  bool clustered = false;
  for (int movers : {1, 5, 20, 50, 100}) {
    for (int round = 0; round < 8; ++round) {
      // The same sprite can be drawn more than once, so the number that really moves may be
      // smaller than movers.
      for (int k = 0; k < movers; ++k) {
        FillSprite* s = sprites[rng() % sprites.size()];
        s->SetPos(s->GetX() + int(rng() % 7) - 3, s->GetY() + int(rng() % 7) - 3);
        if (rng() % 10 == 0) s->SetColour((rng() % 2 ? 0xFF000000u : 0x60000000u) | (rng() & 0xFFFFFF));
      }
      frame();
      const std::vector<TRect>& painted = host->GetPaintedRects();
      if (painted.size() > size_t(VYFastPaintBox::kMaxSeparateRects)) {
        clustered = true;
        // Cluster boxes are painted in one walk of the tree, so they must never overlap.
        for (size_t i = 0; i < painted.size(); ++i)
          for (size_t j = i + 1; j < painted.size(); ++j) {
            const TRect &p = painted[i], &q = painted[j];
            // Right and Bottom are exclusive: boxes that share just an edge, one ending at 10 and
            // the next starting at 10, do not overlap.
            ASSERT_FALSE(p.Left < q.Right && q.Left < p.Right && p.Top < q.Bottom && q.Top < p.Bottom);
          }
      }
      expectLikeAFullRepaint(std::to_string(movers) + " movers, round " + std::to_string(round));
    }
  }
  // Without this the overlap check above could pass simply because it never ran.
  EXPECT_TRUE(clustered) << "scattered movers are painted as their clusters";
}

TEST_F(HostTest, GrowingByOnePixelIsAFullRepaintShrinkingKeepsFortySparePixels) {
  // The widths build on one another. From 64, 65 grows the buffer; 25 leaves exactly 40 spare
  // pixels and keeps it at 65; 24 would leave 41, so it is cut to 24; 25 then grows it again. A
  // new buffer size means a full repaint.
  struct Case {
    int width;
    int bufferWidth;
    bool full;
  } cases[] = {{W + 1, W + 1, true}, {W + 1 - 40, W + 1, false}, {W - 40, W - 40, true}, {W - 39, W - 39, true}};
  add(0xFFFF0000, 2, 2, 5, 5)->SetX(3);  // something to repaint in every frame
  for (const Case& c : cases) {
    window->SetClientSize(c.width, H);
    // The screen is aligned to the whole client area, so the host follows the window without a
    // frame in between.
    EXPECT_EQ(host->GetWidth(), c.width);
    frame();
    EXPECT_EQ(host->GetBuffer().GetWidth(), c.bufferWidth) << c.width;
    const bool full = host->GetPaintedRects().size() == 1 &&
                      host->GetPaintedRects()[0] == TRect{0, 0, c.bufferWidth, host->GetBuffer().GetHeight()};
    EXPECT_EQ(full, c.full) << c.width;
    expectLikeAFullRepaint("width " + std::to_string(c.width));
  }
}

TEST_F(HostTest, CtrlRShowsTheFrameRateLabelOnTheNextFrameAndHidesItAgain) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = windowId();
  e.key.keysym.sym = SDLK_r;
  // The modifier travels in the event itself, so no key has to be held down.
  e.key.keysym.mod = KMOD_LCTRL;
  push(e);
  ProcessWindowEvents();
  ASSERT_TRUE(host->GetShowFps());
  frame();
  EXPECT_EQ(host->GetFpsLabel().GetParent(), nullptr) << "out of the tree between frames";
  EXPECT_FALSE(host->GetPaintedRects().empty()) << "the label's place was painted";
  TRect r;
  // The label is out of the tree by now, but its rectangle stays recorded under its paint id,
  // which is how its place gets painted back once it is hidden.
  EXPECT_TRUE(host->GetRegionEngine().TryGetRect(host->GetFpsLabel().GetPaintId(), r));
  // The label never takes the mouse: a press on it goes to the sprite below.
  engine.MouseMove(0, 5, 5);
  EXPECT_EQ(engine.GetHoverSprite(), background);
  // The same key press again switches the label off.
  push(e);
  ProcessWindowEvents();
  EXPECT_FALSE(host->GetShowFps());
  frame();
  EXPECT_FALSE(host->GetRegionEngine().TryGetRect(host->GetFpsLabel().GetPaintId(), r));
  expectLikeAFullRepaint("label gone");
}

TEST_F(HostTest, ADoubleByteCharacterReachesTheFocusedSpriteLeadByteFirst) {
  FillSprite* edit = add(0xFFFFFFFF, 0, 0, 10, 10);
  edit->SetCanFocus(true);
  edit->SetFocus();
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = windowId();
  SDL_strlcpy(e.text.text, "中a", sizeof e.text.text);
  push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = windowId();
  e.key.keysym.sym = SDLK_BACKSPACE;
  push(e);
  ProcessWindowEvents();
  // SDL delivers the text as UTF-8, and the sprite gets one KeyPress per byte of the double-byte
  // encoding: D6 then D0 for the Chinese character, then 'a'. Backspace comes from a key event,
  // not from text, and arrives as 8.
  EXPECT_EQ(edit->Pressed, (std::vector<uint8_t>{0xD6, 0xD0, 'a', 8}));
}

TEST_F(HostTest, MouseInputReachesTheEngineAndItsCursorTheControl) {
  FillSprite* button = add(0xFFFFFFFF, 10, 10, 10, 10);
  button->SetUseDefaultCursor(false);
  button->SetCursor(-21);
  int downs = 0;
  button->SetOnMouseDown([&](AbstractSprite*, TMouseButton b, TShiftState s, int x, int y) {
    EXPECT_EQ(b, TMouseButton::mbLeft);
    EXPECT_TRUE(s & ssLeft);
    // The handler gets coordinates relative to the sprite: (15, 16) in the window less its
    // position (10, 10).
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    ++downs;
  });
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = windowId();
  e.motion.x = 15;
  e.motion.y = 16;
  push(e);
  // SDL_Event is a union, so it is zeroed before it is used for another kind of event; leftovers
  // of the motion would otherwise be read as button fields.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = windowId();
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = 15;
  e.button.y = 16;
  push(e);
  ProcessWindowEvents();
  EXPECT_EQ(downs, 1);
  // The motion put the sprite under the mouse, and its cursor went through the engine to the
  // screen.
  EXPECT_EQ(screen->GetCursor(), -21);
}

TEST_F(HostTest, MouseEnterAndLeaveReachTheEngineTheHoverAndTheHostsEvents) {
  FillSprite* button = add(0xFFFFFFFF, 10, 10, 10, 10);
  std::vector<std::string> seen;
  host->SetOnHostMouseEnter([&](VYPaintBox* sender) {
    EXPECT_EQ(sender, host);
    seen.push_back("host enter");
  });
  host->SetOnHostMouseLeave([&](VYPaintBox* sender) {
    EXPECT_EQ(sender, host);
    seen.push_back("host leave");
  });
  engine.SetOnMouseEnter([&](VSpriteEngine*) { seen.push_back("engine enter"); });
  engine.SetOnMouseLeave([&](VSpriteEngine*) { seen.push_back("engine leave"); });
  // Pumps the queue right after each push, so the order in seen is the order in which the handlers
  // ran.
  auto windowEvent = [&](uint8_t event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId();
    e.window.event = event;
    push(e);
    ProcessWindowEvents();
  };
  windowEvent(SDL_WINDOWEVENT_ENTER);
  // The enter event carries no position, so it takes a motion to make the button hovered.
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = windowId();
  move.motion.x = 15;
  move.motion.y = 15;
  push(move);
  ProcessWindowEvents();
  EXPECT_TRUE(button->GetHovered());
  // Leaving the window leaves the hovered sprite too.
  windowEvent(SDL_WINDOWEVENT_LEAVE);
  EXPECT_FALSE(button->GetHovered());
  EXPECT_EQ(seen, (std::vector<std::string>{"engine enter", "host enter", "engine leave", "host leave"}));
  // Without an engine the host hears nothing of it.
  screen->SetEngine(nullptr);
  windowEvent(SDL_WINDOWEVENT_ENTER);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(HostTest, TheSoftCursorShowsExactlyWhileTheCurrentCursorIsTheDefault) {
  FillSprite* link = add(0xFFFFFFFF, 10, 10, 10, 10);
  link->SetUseDefaultCursor(false);
  link->SetCursor(-21);
  screen->SetSoftCursor(true);
  // The link covers 10 to 19 both ways, so (19, 19) is its last pixel and (20, 20) is outside;
  // (12, 30) shares just its columns.
  struct Case {
    int x, y;
    bool shown;
  } cases[] = {{40, 40, true}, {15, 15, false}, {19, 19, false}, {20, 20, true}, {12, 30, true}, {11, 11, false}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.x = c.x;
    e.motion.y = c.y;
    push(e);
    ProcessWindowEvents();
    EXPECT_EQ(host->GetCursorSprite().GetVisible(), c.shown) << c.x << "," << c.y;
    // Ties the visibility to the rule itself and not only to the expected positions.
    EXPECT_EQ(host->GetCursorSprite().GetVisible(), engine.GetCurrentCursor() == engine.GetDefaultCursor());
  }
}

TEST_F(HostTest, TheSoftCursorTakesCursorPngFromTheProgramFolder) {
  screen->SetSoftCursor(true);
  EXPECT_TRUE(screen->GetSoftCursor());
  EXPECT_EQ(host->GetCursorSprite().GetWidth(), 0) << "no Cursor.PNG: no picture";
  frame();  // nothing drawn for it

  TTempFolder folder;
  folder.Write("Cursor.PNG", UniformRgbaPng(3, 4, 0xFF));
  SetProgramFolder(folder.Path());
  // The picture is looked up when the soft cursor is switched on, so it is switched off and on
  // again to find the file in the new folder.
  screen->SetSoftCursor(false);
  screen->SetSoftCursor(true);
  EXPECT_EQ(host->GetCursorSprite().GetWidth(), 3);
  EXPECT_EQ(host->GetCursorSprite().GetHeight(), 4);
  frame();
  // Like the frame rate label, the cursor is in the tree only while a frame is painted.
  EXPECT_EQ(host->GetCursorSprite().GetParent(), nullptr);
  int32_t px = 0, py = 0;
  // The test does not place the real pointer, so what can be checked depends on where it happens
  // to be; with the pointer outside the window no pixel is compared.
  ASSERT_TRUE(window->GetPointer(px, py));
  TPixelsBuf buf;
  host->GetBuffer().GetPixelsBuf(buf);
  if (px >= 1 && py >= 2 && px < W && py < H) {
    // The picture's top-left pixel lies at the pointer less the hot spot (1, 2).
    EXPECT_EQ(PixelsBufGetPixel(buf, px - 1, py - 2), 0xFFFFFFFFu);
  } else if (px >= 0 && py >= 0 && px < W && py < H) {
    // Too near the left or top edge, the picture's corner is cut off. The pixel under the pointer
    // is still covered, because the hot spot (1, 2) lies within the 3 x 4 picture.
    EXPECT_EQ(PixelsBufGetPixel(buf, px, py), 0xFFFFFFFFu);
  }
  folder.Write("Broken.PNG", "not a picture");
  screen->SetCursorPicture("Broken.PNG", 0, 0);  // logged; the cursor keeps its picture
  EXPECT_EQ(host->GetCursorSprite().GetWidth(), 3);
}

}  // namespace
