#pragma once
// A region of pixels as a union of non-overlapping rectangles in y-x bands: the rows are
// cut into bands of equal horizontal structure, each band holds disjoint spans sorted by x,
// and touching bands with the same spans are merged. A pixel thus lies in at most one
// rectangle, so painting the rectangles never paints anything twice.

#include <cstdint>
#include <vector>

// Half-open: X1 <= x < X2, Y1 <= y < Y2.
struct TRegionRect {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  friend bool operator==(const TRegionRect&, const TRegionRect&) = default;
};

class TRegion {
 public:
  TRegion() = default;
  // An empty rectangle gives an empty region.
  explicit TRegion(const TRegionRect& rect);

  // The union of many rectangles in one sweep, far cheaper than uniting them one by one.
  static TRegion UnionOf(const std::vector<TRegionRect>& rects);

  bool IsEmpty() const { return rects_.empty(); }
  void Clear() { rects_.clear(); }
  // Bands top to bottom, spans left to right.
  const std::vector<TRegionRect>& Rects() const { return rects_; }
  // The smallest rectangle holding the region; (0, 0, 0, 0) when empty.
  TRegionRect Bounds() const;
  bool Contains(int32_t x, int32_t y) const;

  // Every rectangle moved by (dx, dy); the bands keep their structure.
  TRegion Translated(int32_t dx, int32_t dy) const;

  void Unite(const TRegion& other);
  void Unite(const TRegionRect& rect) { Unite(TRegion(rect)); }
  void Subtract(const TRegion& other);
  void Subtract(const TRegionRect& rect) { Subtract(TRegion(rect)); }
  void Intersect(const TRegion& other);
  void Intersect(const TRegionRect& rect) { Intersect(TRegion(rect)); }

  friend bool operator==(const TRegion&, const TRegion&) = default;

 private:
  enum class Op { Union, Subtract, Intersect };
  // Intersect with one rectangle, in one pass.
  void clipTo(const TRegionRect& clip);
  static std::vector<TRegionRect> combine(const std::vector<TRegionRect>& a,
                                          const std::vector<TRegionRect>& b, Op op);

  std::vector<TRegionRect> rects_;
};

// Boxes that cover every one of the rectangles, no two overlapping or touching: the
// bounding boxes of the groups of rectangles that overlap or touch each other, merged again
// while boxes do. Scattered clusters of rectangles give one box per cluster, where a
// region cuts them in many bands; each rectangle of their region lies in one box. Empty
// rectangles are left out.
std::vector<TRegionRect> DisjointBoxes(std::vector<TRegionRect> rects);
