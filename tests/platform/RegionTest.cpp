/*
 * Checks region arithmetic on half-open integer rectangles, first with hand-written cases and then
 * against a plain pixel map that is easy to trust by reading. Equality compares the stored
 * rectangles, so the tests pin down the exact cutting into bands as well as the area covered. The
 * same random regions also compare different ways of reaching one result, such as uniting step by
 * step and in one sweep. The last test covers DisjointBoxes, which works on lists of rectangles
 * and trades exact area for few separate boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/Region.h"

namespace {

using Rects = std::vector<TRegionRect>;

// Unites one rectangle at a time, so the result passes through as many intermediate regions as
// there are rectangles.
TRegion regionOf(const Rects& rects) {
  TRegion r;
  for (const TRegionRect& x : rects) r.Unite(x);
  return r;
}

// No pixel lies in two rectangles, and no rectangle is empty.
void expectDisjoint(const TRegion& region) {
  const Rects& r = region.Rects();
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_LT(r[i].X1, r[i].X2);
    EXPECT_LT(r[i].Y1, r[i].Y2);
    for (size_t j = i + 1; j < r.size(); ++j) {
      // The strict comparisons let rectangles share an edge: with X2 = 5 on one and X1 = 5 on the
      // next, 5 < 5 is false and there is no overlap.
      const bool overlap = r[i].X1 < r[j].X2 && r[j].X1 < r[i].X2 && r[i].Y1 < r[j].Y2 && r[j].Y1 < r[i].Y2;
      EXPECT_FALSE(overlap) << i << " and " << j;
    }
  }
}

TEST(Region, UnionSubtractAndIntersectGiveBandedRectangles) {
  // Expected lists run from the top band down and from left to right within a band. For {0, 0, 10,
  // 10} and {5, 5, 15, 15} the cuts fall at y = 5 and y = 10: x spans 0 to 10 above, 0 to 15
  // between, and 5 to 15 below. Bands that touch and have equal spans must be joined, or the exact
  // comparison fails.
  enum Op { Unite, Subtract, Intersect };
  struct Case {
    const char* what;
    Rects a;
    Op op;
    Rects b;
    Rects expected;
  } cases[] = {
      {"empty rectangles add nothing", {{5, 5, 5, 9}}, Unite, {{1, 1, 0, 4}}, {}},
      {"two equal rectangles are one", {{0, 0, 10, 10}}, Unite, {{0, 0, 10, 10}}, {{0, 0, 10, 10}}},
      {"side by side, touching, merge", {{0, 0, 5, 4}}, Unite, {{5, 0, 9, 4}}, {{0, 0, 9, 4}}},
      {"stacked with equal spans merge", {{0, 0, 5, 4}}, Unite, {{0, 4, 5, 8}}, {{0, 0, 5, 8}}},
      {"overlapping ones are cut in bands",
       {{0, 0, 10, 10}},
       Unite,
       {{5, 5, 15, 15}},
       {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {"two spans in one band", {{0, 0, 2, 2}}, Unite, {{4, 0, 6, 2}}, {{0, 0, 2, 2}, {4, 0, 6, 2}}},
      {"a hole punched in the middle",
       {{0, 0, 9, 9}},
       Subtract,
       {{3, 3, 6, 6}},
       {{0, 0, 9, 3}, {0, 3, 3, 6}, {6, 3, 9, 6}, {0, 6, 9, 9}}},
      {"subtracting all leaves nothing", {{1, 1, 4, 4}}, Subtract, {{0, 0, 9, 9}}, {}},
      {"subtracting outside changes nothing", {{1, 1, 4, 4}}, Subtract, {{5, 5, 9, 9}}, {{1, 1, 4, 4}}},
      {"intersection of overlapping", {{0, 0, 10, 10}}, Intersect, {{5, 5, 15, 15}}, {{5, 5, 10, 10}}},
      {"intersection of apart ones", {{0, 0, 2, 2}}, Intersect, {{3, 3, 4, 4}}, {}},
      {"negative coordinates", {{-10, -10, 0, 0}}, Unite, {{-5, -5, 5, 5}},
       {{-10, -10, 0, -5}, {-10, -5, 5, 0}, {-5, 0, 5, 5}}},
  };
  for (const Case& c : cases) {
    TRegion r = regionOf(c.a);
    const TRegion b = regionOf(c.b);
    if (c.op == Unite) r.Unite(b);
    if (c.op == Subtract) r.Subtract(b);
    if (c.op == Intersect) r.Intersect(b);
    EXPECT_EQ(r.Rects(), c.expected) << c.what;
  }
}

TEST(Region, TranslatedMovesEveryRectangle) {
  TRegion r;
  r.Unite(TRegionRect{0, 0, 4, 4});
  r.Unite(TRegionRect{2, 2, 8, 6});
  TRegion expected;
  // The corners are moved by hand: {0, 0, 4, 4} with (-3, 5) becomes {-3, 5, 1, 9}.
  expected.Unite(TRegionRect{-3, 5, 1, 9});
  expected.Unite(TRegionRect{-1, 7, 5, 11});
  EXPECT_EQ(r.Translated(-3, 5), expected);
  EXPECT_EQ(TRegion().Translated(1, 1), TRegion());
}

TEST(Region, BoundsAndContains) {
  const TRegion r = regionOf({{0, 0, 2, 2}, {10, 20, 12, 30}});
  EXPECT_EQ(r.Bounds(), (TRegionRect{0, 0, 12, 30}));
  EXPECT_TRUE(r.Contains(1, 1));
  EXPECT_FALSE(r.Contains(2, 1)) << "half-open";
  // The point is inside the bounds {0, 0, 12, 30} but in neither rectangle, so Contains has to
  // look at the rectangles themselves.
  EXPECT_FALSE(r.Contains(5, 5));
  EXPECT_EQ(TRegion().Bounds(), (TRegionRect{}));
}

// Random rectangles: the region holds exactly the pixels of the set operation, each once.
TEST(Region, RandomSetOperationsMatchAPixelMap) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 rng(7);
  // Two equal coordinates give an empty rectangle, so that case is mixed in too. Right and bottom
  // edges are exclusive, so the highest pixel set is 30 and the 32 by 32 maps suffice.
  std::uniform_int_distribution<int> coord(0, 31);
  for (int round = 0; round < 200; ++round) {
    bool inA[32][32] = {}, inB[32][32] = {};
    TRegion a, b;
    std::vector<TRegionRect> rectsOfA;
    for (int k = 0; k < 4; ++k) {
      for (auto* target : {&a, &b}) {
        int x1 = coord(rng), x2 = coord(rng), y1 = coord(rng), y2 = coord(rng);
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        target->Unite(TRegionRect{x1, y1, x2, y2});
        if (target == &a) rectsOfA.push_back({x1, y1, x2, y2});
        // The loops stop before x2 and y2, matching the half-open rectangles given to the region.
        for (int y = y1; y < y2; ++y)
          for (int x = x1; x < x2; ++x) (target == &a ? inA : inB)[y][x] = true;
      }
    }
    EXPECT_EQ(TRegion::UnionOf(rectsOfA), a) << "one sweep gives the same bands, round " << round;
    // One rectangle clips in one pass, and moving keeps the bands: both give the bands a
    // sweep of their pieces gives.
    int cx1 = coord(rng), cx2 = coord(rng), cy1 = coord(rng), cy2 = coord(rng);
    if (cx1 > cx2) std::swap(cx1, cx2);
    if (cy1 > cy2) std::swap(cy1, cy2);
    const TRegionRect clip{cx1, cy1, cx2, cy2};
    std::vector<TRegionRect> clippedPieces, movedPieces;
    for (const TRegionRect& r : a.Rects()) {
      // A piece outside the clip comes out inverted: X2 = 4 against cx1 = 10 gives a left edge of
      // 10 and a right edge of at most 4. UnionOf has to treat that as empty.
      clippedPieces.push_back({std::max(r.X1, cx1), std::max(r.Y1, cy1), std::min(r.X2, cx2), std::min(r.Y2, cy2)});
      movedPieces.push_back({r.X1 - 5, r.Y1 + 3, r.X2 - 5, r.Y2 + 3});
    }
    TRegion clipped = a;
    clipped.Intersect(clip);
    const TRegion moved = a.Translated(-5, 3);
    EXPECT_EQ(clipped, TRegion::UnionOf(clippedPieces)) << round;
    EXPECT_EQ(moved, TRegion::UnionOf(movedPieces)) << round;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        ASSERT_EQ(clipped.Contains(x, y), inA[y][x] && x >= cx1 && x < cx2 && y >= cy1 && y < cy2) << round;
        // The lookup is shifted by the same (-5, 3), so it also asks for negative x coordinates.
        ASSERT_EQ(moved.Contains(x - 5, y + 3), inA[y][x]) << round;
      }
    // Each operation changes its region in place, so each gets its own copy of a.
    TRegion u = a, s = a, i = a;
    u.Unite(b);
    s.Subtract(b);
    i.Intersect(b);
    for (const TRegion* r : {&a, &u, &s, &i}) expectDisjoint(*r);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        ASSERT_EQ(u.Contains(x, y), inA[y][x] || inB[y][x]) << round;
        ASSERT_EQ(s.Contains(x, y), inA[y][x] && !inB[y][x]) << round;
        ASSERT_EQ(i.Contains(x, y), inA[y][x] && inB[y][x]) << round;
      }
  }
}

TEST(Region, DisjointBoxesCoverEachClusterOnce) {
  // Touching is enough to merge, even at one point: {2, 0, 4, 2} and {4, 2, 6, 3} share just the
  // corner (4, 2). In the last case the first two make {0, 0, 10, 10}, which holds the third and
  // reaches the fourth at x = 9, giving {0, 0, 12, 10}.
  struct Case {
    const char* what;
    Rects rects;
    Rects boxes;  // sorted by left edge
  } cases[] = {
      {"nothing", {}, {}},
      {"empty ones are left out", {{3, 3, 3, 9}, {0, 0, 2, 2}}, {{0, 0, 2, 2}}},
      {"apart ones stay apart", {{0, 0, 2, 2}, {3, 0, 5, 2}, {10, 10, 12, 12}},
       {{0, 0, 2, 2}, {3, 0, 5, 2}, {10, 10, 12, 12}}},
      {"touching ones merge, side by side or corner to corner", {{0, 0, 2, 2}, {2, 0, 4, 2}, {4, 2, 6, 3}},
       {{0, 0, 6, 3}}},
      {"an overlapping pair becomes its box", {{0, 0, 4, 4}, {2, 2, 6, 6}}, {{0, 0, 6, 6}}},
      {"a chain merges through its middle", {{0, 0, 3, 3}, {2, 2, 5, 5}, {4, 4, 7, 7}}, {{0, 0, 7, 7}}},
      // The first two make a box that then meets the third, which met neither of them.
      {"a grown box takes in what it now meets", {{0, 0, 2, 10}, {1, 0, 10, 2}, {5, 5, 8, 8}, {9, 1, 12, 9}},
       {{0, 0, 12, 10}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DisjointBoxes(c.rects), c.boxes) << c.what;

  std::mt19937 rng(9);
  for (int round = 0; round < 100; ++round) {
    Rects rects;
    for (int k = 0; k < 30; ++k) {
      const int x = int(rng() % 200), y = int(rng() % 200);
      // Adding 1 keeps width and height between 1 and 30, so no input is empty and each must be
      // found in a box below.
      rects.push_back({x, y, x + 1 + int(rng() % 30), y + 1 + int(rng() % 30)});
    }
    const Rects boxes = DisjointBoxes(rects);
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const TRegionRect &p = boxes[i], &q = boxes[j];
        // Uses <= where the region check uses <, because boxes that merely touch should already
        // have been merged.
        ASSERT_FALSE(p.X1 <= q.X2 && q.X1 <= p.X2 && p.Y1 <= q.Y2 && q.Y1 <= p.Y2) << round;
      }
    for (const TRegionRect& r : rects) {
      // A rectangle must fit whole into a single box; being covered by several together does not
      // count.
      const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const TRegionRect& b) {
        return b.X1 <= r.X1 && b.Y1 <= r.Y1 && r.X2 <= b.X2 && r.Y2 <= b.Y2;
      });
      ASSERT_TRUE(inside) << round;
    }
  }
}

}  // namespace
