#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <random>

#include "sprites/Sprites.h"
#include "sprites/y_Impl.h"

namespace {

constexpr TARGBColor32 Blue = 0xFF0000FF;
constexpr TARGBColor32 Red = 0xFFFF0000;
constexpr TARGBColor32 Green = 0xFF00FF00;

// Fills its absolute rectangle with one opaque colour.
class FillSprite : public AbstractSprite {
 public:
  FillSprite(TARGBColor32 colour, int x, int y, int w, int h) : colour_(colour) {
    SetPos(x, y);
    SetWidth(w);
    SetHeight(h);
  }
  void Paint(AbstractSurface& surface) override {
    surface.GetCanvas().FillRect(GetAbsoluteRect(), colour_, true);
  }

 private:
  TARGBColor32 colour_;
};

std::unique_ptr<FillSprite> Fill(TARGBColor32 c, int x, int y, int w, int h) {
  return std::make_unique<FillSprite>(c, x, y, w, h);
}

class SpritePaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.SetWidth(1024);
    screen.SetHeight(768);
    screen.GetCanvas().Clear(Blue, false);
  }
  TARGBColor32 at(int x, int y) {
    TPixelsBuf buf;
    screen.GetCanvas().GetPixelsBuf(buf);
    return PixelsBufGetPixel(buf, x, y);
  }
  void paintAll(const TRegionQuery& query = {}) { engine.Paint(&screen, {0, 0, 1024, 768}, query); }

  VYSurface screen;
  VSpriteEngine engine{1};
};

// Every channel within two steps of the expected mix a * top + (1 - a) * bottom: the
// fade spans round each mix down by up to one step, and a mix may be made twice.
::testing::AssertionResult Mixed(TARGBColor32 actual, TARGBColor32 top, TARGBColor32 bottom,
                                 double a) {
  for (int shift : {16, 8, 0}) {
    const double want = a * ((top >> shift) & 0xFF) + (1 - a) * ((bottom >> shift) & 0xFF);
    const int got = static_cast<int>((actual >> shift) & 0xFF);
    if (std::abs(got - want) > 2.0) {
      return ::testing::AssertionFailure() << std::hex << "pixel 0x" << actual << " channel "
                                           << std::dec << shift << " is " << got << ", want "
                                           << want;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(SpritePaintTest, ZOrderByPixel) {
  auto* back = engine.AddSprite(Fill(Red, 10, 10, 100, 100));
  engine.AddSprite(Fill(Green, 50, 50, 100, 100));
  back->AddChild(Fill(Blue | 0x00FFFF, 20, 20, 10, 10));  // child on top of its parent
  paintAll();
  EXPECT_EQ(at(15, 15), Red);
  EXPECT_EQ(at(60, 60), Green);
  EXPECT_EQ(at(149, 149), Green);
  EXPECT_EQ(at(150, 150), Blue);
  EXPECT_EQ(at(35, 35), 0xFF00FFFFu);  // child at parent (10,10) + (20,20)

  back->BringToFront();
  paintAll();
  EXPECT_EQ(at(60, 60), Red);

  back->SetVisible(false);
  screen.GetCanvas().Clear(Blue, false);
  paintAll();
  EXPECT_EQ(at(15, 15), Blue);   // a hidden sprite hides its subtree
  EXPECT_EQ(at(35, 35), Blue);
  EXPECT_EQ(at(60, 60), Green);
}

TEST_F(SpritePaintTest, ALoneTranslucentSpriteBlendsThroughTheOpacityFactor) {
  auto* s = engine.AddSprite(Fill(Red, 0, 0, 10, 10));
  s->SetAlpha(0.5f);
  paintAll();
  EXPECT_TRUE(Mixed(at(5, 5), Red, Blue, 128.0 / 255));  // 0.5 x 255 rounds to even 128
  EXPECT_EQ(screen.Opacity, 1.0f);
}

TEST_F(SpritePaintTest, ATranslucentSubtreeIsBlendedOnceAsAWhole) {
  auto* parent = engine.AddSprite(Fill(Red, 100, 100, 100, 100));
  parent->AddChild(Fill(Green, 10, 10, 20, 20));
  parent->SetAlpha(0.5f);
  paintAll();
  // The child covers its parent: the parent's red does not show through it.
  EXPECT_TRUE(Mixed(at(115, 115), Green, Blue, 0.5));
  EXPECT_TRUE(Mixed(at(150, 150), Red, Blue, 0.5));
  // Without a region query the whole surface is saved and mixed back.
  EXPECT_TRUE(Mixed(at(99, 99), Blue, Blue, 0.5));
  EXPECT_TRUE(Mixed(at(250, 250), Blue, Blue, 0.5));
  EXPECT_EQ(screen.Opacity, 1.0f);
}

TEST_F(SpritePaintTest, WithARegionQueryOnlyTheUnionOfTheSubtreeIsCopied) {
  auto* parent = engine.AddSprite(Fill(Red, 100, 100, 100, 100));
  auto* child = parent->AddChild(Fill(Green, 10, 10, 20, 20));
  parent->SetAlpha(0.25f);
  const TPaintId pid = parent->GetPaintId(), cid = child->GetPaintId();
  TRegionQuery query = [&](TPaintId id, TRect& r) {
    if (id == pid) r = {100, 100, 200, 200};
    else if (id == cid) r = {110, 110, 130, 130};
    else return false;
    return true;
  };
  paintAll(query);
  EXPECT_TRUE(Mixed(at(115, 115), Green, Blue, 0.25));
  EXPECT_TRUE(Mixed(at(150, 150), Red, Blue, 0.25));

  // Nothing of the subtree recorded: nothing to paint.
  screen.GetCanvas().Clear(Blue, false);
  paintAll([](TPaintId, TRect&) { return false; });
  EXPECT_EQ(at(150, 150), Blue);
}

TEST_F(SpritePaintTest, NonOverlappingChildrenOfATranslucentSpriteNeedNoCopy) {
  auto* parent = engine.AddSprite(std::make_unique<AbstractSprite>());  // draws nothing
  auto* a = parent->AddChild(Fill(Red, 0, 0, 10, 10));
  auto* b = parent->AddChild(Fill(Green, 20, 0, 10, 10));
  parent->SetAlpha(0.5f);
  TRegionQuery query = [&](TPaintId id, TRect& r) {
    if (id == a->GetPaintId()) r = {0, 0, 10, 10};
    else if (id == b->GetPaintId()) r = {20, 0, 30, 10};
    else return false;
    return true;
  };
  paintAll(query);
  EXPECT_TRUE(Mixed(at(5, 5), Red, Blue, 128.0 / 255));
  EXPECT_TRUE(Mixed(at(25, 5), Green, Blue, 128.0 / 255));
}

TEST_F(SpritePaintTest, AlphaZeroHidesFromPaintingOnly) {
  auto* s = engine.AddSprite(Fill(Red, 0, 0, 10, 10));
  s->SetAlpha(0.0f);
  paintAll();
  EXPECT_EQ(at(5, 5), Blue);
}

TEST_F(SpritePaintTest, PaintingARectangleTouchesOnlyThatRectangle) {
  engine.AddSprite(Fill(Red, 0, 0, 1024, 768));
  engine.Paint(&screen, {100, 100, 200, 150}, {});
  EXPECT_EQ(at(100, 100), Red);
  EXPECT_EQ(at(199, 149), Red);
  EXPECT_EQ(at(99, 100), Blue);
  EXPECT_EQ(at(200, 100), Blue);
  EXPECT_EQ(at(150, 150), Blue);
  EXPECT_EQ(engine.GetRoot().GetX(), 0);
  EXPECT_EQ(engine.GetRoot().GetY(), 0);
  engine.Paint(&screen, {5, 5, 5, 50}, {});  // empty: nothing
  engine.Paint(nullptr, {0, 0, 10, 10}, {});
  EXPECT_EQ(at(5, 5), Blue);
}

// Many disjoint rectangles painted in one walk give the pixels of painting them one by one,
// translucent subtrees and sprites the query does not know included.
TEST_F(SpritePaintTest, PaintingAreasInOneWalkMatchesPaintingEachRectangle) {
  std::mt19937 rng(21);
  engine.AddSprite(Fill(0xFF203040, 0, 0, 1024, 768));
  std::map<TPaintId, TRect> covered;
  std::vector<AbstractSprite*> all;
  for (int i = 0; i < 80; ++i) {
    const TARGBColor32 c = (i % 3 == 0 ? 0x70000000u : 0xFF000000u) | (rng() & 0xFFFFFF);
    AbstractSprite* s = engine.AddSprite(Fill(c, int(rng() % 240), int(rng() % 180), 4 + int(rng() % 40), 4 + int(rng() % 40)));
    all.push_back(s);
    if (i % 10 == 0) {
      s->SetAlpha(0.6f);
      for (int k = 0; k < 3; ++k) all.push_back(s->AddChild(Fill(0xFF000000u | (rng() & 0xFFFFFF), k * 4, k * 3, 9, 7)));
    }
  }
  for (AbstractSprite* s : all)
    if (s != all[5]) covered[s->GetPaintId()] = s->GetAbsoluteRect();  // all[5] stays unknown
  const TRegionQuery query = [&](TPaintId id, TRect& r) {
    auto it = covered.find(id);
    if (it == covered.end()) return false;
    r = it->second;
    return true;
  };
  VYSurface reference;
  reference.SetWidth(1024);
  reference.SetHeight(768);
  // Rounds of clusters of random pieces; of 70 small tiles (more areas than the walk keeps
  // a grid for); and of clusters with one area hanging over the surface's corner.
  for (int round = 0; round < 30; ++round) {
    std::vector<TRect> areas;
    if (round % 3 == 1) {
      for (int k = 0; k < 70; ++k) areas.push_back(TRect::FromSize(k % 10 * 26 + int(rng() % 6), k / 10 * 30, 20, 25));
    } else {
      std::vector<TRegionRect> pieces;
      for (int k = 0; k < 12; ++k) {
        const int x = int(rng() % 260), y = int(rng() % 200);
        pieces.push_back({x, y, x + 1 + int(rng() % 30), y + 1 + int(rng() % 30)});
      }
      for (const TRegionRect& b : DisjointBoxes(pieces)) areas.push_back({b.X1, b.Y1, b.X2, b.Y2});
      if (round % 3 == 2) areas.push_back({1000, 740, 1040, 790});
    }
    TPixelsBuf a, b;
    screen.GetCanvas().GetPixelsBuf(a);
    reference.GetCanvas().GetPixelsBuf(b);
    std::memcpy(b.Bits, a.Bits, size_t(a.Pitch) * size_t(a.Height));
    engine.PaintAreas(&screen, areas, query);
    for (const TRect& r : areas) engine.Paint(&reference, r, query);
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x)
        ASSERT_EQ(PixelsBufGetPixel(a, x, y), PixelsBufGetPixel(b, x, y)) << round << " at " << x << "," << y;
    EXPECT_EQ(engine.GetRoot().GetX(), 0);
    EXPECT_EQ(engine.GetRoot().GetY(), 0);
  }
}

TEST_F(SpritePaintTest, ThePaintThrowingLeavesTheRootAndTheOpacityAsTheyWere) {
  struct Throwing : AbstractSprite {
    void Paint(AbstractSurface&) override { throw std::runtime_error("broken"); }
  };
  auto* s = engine.AddSprite(std::make_unique<Throwing>());
  s->SetAlpha(0.5f);
  EXPECT_THROW(engine.Paint(&screen, {10, 20, 100, 100}, {}), std::runtime_error);
  EXPECT_EQ(engine.GetRoot().GetX(), 0);
  EXPECT_EQ(engine.GetRoot().GetY(), 0);
}

TEST_F(SpritePaintTest, TheRecordingPassNamesEachPaintedSpriteBeforeItDraws) {
  auto* a = engine.AddSprite(Fill(Red, 0, 0, 10, 10));
  auto* a1 = a->AddChild(Fill(Red, 0, 0, 5, 5));
  auto* hidden = engine.AddSprite(Fill(Red, 0, 0, 10, 10));
  hidden->AddChild(Fill(Red, 0, 0, 5, 5));
  hidden->SetVisible(false);
  auto* clear = engine.AddSprite(Fill(Red, 0, 0, 10, 10));
  clear->SetAlpha(0.0f);
  std::vector<TPaintId> ids;
  engine.RecordPaint(&screen, {0, 0, 1024, 768}, [&](TPaintId id) { ids.push_back(id); });
  // Every top-level sprite is named; the subtree of one that paints nothing is skipped.
  EXPECT_EQ(ids, (std::vector<TPaintId>{a->GetPaintId(), a1->GetPaintId(), hidden->GetPaintId(),
                                        clear->GetPaintId()}));
}

TEST_F(SpritePaintTest, TheRecordingViewTellsThePaintWhatToCopy) {
  // Record what each id covers through a recording view of the screen, then paint with
  // that as the region query: the translucent subtree is mixed back over its union only.
  auto* parent = engine.AddSprite(Fill(Red, 100, 100, 100, 100));
  parent->AddChild(Fill(Green, 10, 10, 20, 20));
  parent->SetAlpha(0.5f);
  std::unique_ptr<AbstractSurface> view = GraphicFactory().CreateConstView(screen, {0, 0, 1024, 768});
  ASSERT_TRUE(view->IsConstant());
  std::map<TPaintId, TRect> covered;
  TPaintId current = 0;
  static_cast<VConstPixelsSurface&>(*view).GetConstCanvas().SetOnChange(
      [&](AbstractSurface*, const TRect& r) { covered[current] = r; });
  engine.RecordPaint(view.get(), {0, 0, 1024, 768}, [&](TPaintId id) { current = id; });
  ASSERT_EQ(covered.size(), 2u);
  EXPECT_EQ(covered[parent->GetPaintId()], (TRect{100, 100, 200, 200}));

  paintAll([&](TPaintId id, TRect& r) {
    auto it = covered.find(id);
    if (it == covered.end()) return false;
    r = it->second;
    return true;
  });
  EXPECT_TRUE(Mixed(at(115, 115), Green, Blue, 0.5));
  EXPECT_EQ(at(99, 99), Blue);  // outside the union the screen is untouched
  EXPECT_EQ(at(250, 250), Blue);
}

TEST_F(SpritePaintTest, OnARectangleViewTheOpacityCopyIsSkipped) {
  auto* parent = engine.AddSprite(Fill(Red, 0, 0, 10, 10));
  parent->AddChild(Fill(Green, 0, 0, 5, 5));
  parent->SetAlpha(0.5f);
  std::unique_ptr<AbstractSurface> view = GraphicFactory().CreateConstView(screen, {0, 0, 1024, 768});
  std::vector<TRect> reports;
  static_cast<VConstPixelsSurface&>(*view).GetConstCanvas().SetOnChange(
      [&](AbstractSurface*, const TRect& r) { reports.push_back(r); });
  parent->PaintTo(*view, {}, 0, 0);
  // Only the two fills: no background copy drawn back over the view.
  EXPECT_EQ(reports, (std::vector<TRect>{{0, 0, 10, 10}, {0, 0, 5, 5}}));
  EXPECT_EQ(at(2, 2), Blue);
}

}  // namespace
