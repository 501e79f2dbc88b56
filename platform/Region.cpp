#include "platform/Region.h"

#include <algorithm>

namespace {

struct Span {
  int32_t X1, X2;
};

// Walks a banded rectangle list top to bottom: the spans of the band holding y, for y
// growing from call to call. Every rectangle of a band shares its Y1 and Y2.
class BandCursor {
 public:
  explicit BandCursor(const std::vector<TRegionRect>& rects) : rects_(rects) {}
  void SpansAt(int32_t y, std::vector<Span>& spans) {
    spans.clear();
    while (i_ < rects_.size() && rects_[i_].Y2 <= y) ++i_;
    if (i_ >= rects_.size() || rects_[i_].Y1 > y) return;
    for (size_t j = i_; j < rects_.size() && rects_[j].Y1 == rects_[i_].Y1; ++j)
      spans.push_back({rects_[j].X1, rects_[j].X2});
  }

 private:
  const std::vector<TRegionRect>& rects_;
  size_t i_ = 0;
};

// Appends bands top to bottom; a band touching the one above with the same spans only
// makes that one taller.
class BandWriter {
 public:
  explicit BandWriter(std::vector<TRegionRect>& out) : out_(out) {}
  void Add(int32_t y1, int32_t y2, const std::vector<Span>& spans) {
    if (spans.empty()) {
      lastCount_ = 0;
      return;
    }
    if (lastCount_ != 0 && lastBottom_ == y1 && sameAsLast(spans)) {
      for (size_t k = lastStart_; k < out_.size(); ++k) out_[k].Y2 = y2;
    } else {
      lastStart_ = out_.size();
      lastCount_ = spans.size();
      for (const Span& s : spans) out_.push_back({s.X1, y1, s.X2, y2});
    }
    lastBottom_ = y2;
  }

 private:
  bool sameAsLast(const std::vector<Span>& spans) const {
    if (spans.size() != lastCount_) return false;
    for (size_t k = 0; k < lastCount_; ++k)
      if (out_[lastStart_ + k].X1 != spans[k].X1 || out_[lastStart_ + k].X2 != spans[k].X2) return false;
    return true;
  }

  std::vector<TRegionRect>& out_;
  size_t lastStart_ = 0;
  size_t lastCount_ = 0;
  int32_t lastBottom_ = 0;
};

// Every distinct Y1 and Y2 of two banded lists, in order: each list's edges already come
// in order (the rectangles of a band share theirs, and bands go down), so they merge.
std::vector<int32_t> bandEdges(const std::vector<TRegionRect>& a, const std::vector<TRegionRect>& b) {
  auto edgesOf = [](const std::vector<TRegionRect>& list) {
    std::vector<int32_t> ys;
    for (const TRegionRect& r : list) {
      if (ys.empty() || ys.back() != r.Y1) {
        if (!ys.empty() && ys.back() == r.Y2) continue;  // another span of the same band
        ys.push_back(r.Y1);
      }
      if (ys.back() != r.Y2) ys.push_back(r.Y2);
    }
    return ys;
  };
  const std::vector<int32_t> ea = edgesOf(a), eb = edgesOf(b);
  std::vector<int32_t> ys(ea.size() + eb.size());
  std::merge(ea.begin(), ea.end(), eb.begin(), eb.end(), ys.begin());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  return ys;
}

// Every distinct Y1 and Y2 of any rectangles, in order.
std::vector<int32_t> edgesOfAny(const std::vector<TRegionRect>& rects) {
  std::vector<int32_t> ys;
  ys.reserve(rects.size() * 2);
  for (const TRegionRect& r : rects) {
    ys.push_back(r.Y1);
    ys.push_back(r.Y2);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  return ys;
}

bool holds(const TRegionRect& outer, const TRegionRect& inner) {
  return outer.X1 <= inner.X1 && outer.Y1 <= inner.Y1 && inner.X2 <= outer.X2 && inner.Y2 <= outer.Y2;
}

bool meet(const TRegionRect& a, const TRegionRect& b) {
  return a.X1 < b.X2 && b.X1 < a.X2 && a.Y1 < b.Y2 && b.Y1 < a.Y2;
}

// Whether x lies in the sorted, disjoint spans; index moves forward as x grows.
bool covers(const std::vector<Span>& spans, size_t& index, int32_t x) {
  while (index < spans.size() && spans[index].X2 <= x) ++index;
  return index < spans.size() && spans[index].X1 <= x;
}

}  // namespace

TRegion::TRegion(const TRegionRect& rect) {
  if (rect.X1 < rect.X2 && rect.Y1 < rect.Y2) rects_.push_back(rect);
}

TRegionRect TRegion::Bounds() const {
  if (rects_.empty()) return {};
  TRegionRect b = rects_.front();
  for (const TRegionRect& r : rects_) {
    b.X1 = std::min(b.X1, r.X1);
    b.Y1 = std::min(b.Y1, r.Y1);
    b.X2 = std::max(b.X2, r.X2);
    b.Y2 = std::max(b.Y2, r.Y2);
  }
  return b;
}

bool TRegion::Contains(int32_t x, int32_t y) const {
  for (const TRegionRect& r : rects_)
    if (r.X1 <= x && x < r.X2 && r.Y1 <= y && y < r.Y2) return true;
  return false;
}

TRegion TRegion::Translated(int32_t dx, int32_t dy) const {
  TRegion moved = *this;
  for (TRegionRect& r : moved.rects_) r = {r.X1 + dx, r.Y1 + dy, r.X2 + dx, r.Y2 + dy};
  return moved;
}

// The shortcuts below give the same rectangles the sweep would.
void TRegion::Unite(const TRegion& other) {
  if (other.IsEmpty()) return;
  if (IsEmpty()) {
    rects_ = other.rects_;
    return;
  }
  rects_ = combine(rects_, other.rects_, Op::Union);
}

void TRegion::Subtract(const TRegion& other) {
  if (IsEmpty() || other.IsEmpty() || !meet(Bounds(), other.Bounds())) return;
  rects_ = combine(rects_, other.rects_, Op::Subtract);
}

void TRegion::Intersect(const TRegion& other) {
  if (IsEmpty()) return;
  if (other.IsEmpty() || !meet(Bounds(), other.Bounds())) {
    rects_.clear();
    return;
  }
  // Clipping to a rectangle that holds the whole region changes nothing.
  if (other.rects_.size() == 1 && holds(other.rects_.front(), Bounds())) return;
  if (rects_.size() == 1 && holds(rects_.front(), other.Bounds())) {
    rects_ = other.rects_;
    return;
  }
  if (other.rects_.size() == 1) {
    clipTo(other.rects_.front());
    return;
  }
  rects_ = combine(rects_, other.rects_, Op::Intersect);
}

std::vector<TRegionRect> TRegion::combine(const std::vector<TRegionRect>& a,
                                          const std::vector<TRegionRect>& b, Op op) {
  const std::vector<int32_t> ys = bandEdges(a, b);
  std::vector<TRegionRect> out;
  BandWriter writer(out);
  BandCursor cursorA(a), cursorB(b);
  std::vector<Span> sa, sb;
  std::vector<int32_t> xs, edgesA, edgesB;
  std::vector<Span> spans;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y1 = ys[i], y2 = ys[i + 1];
    cursorA.SpansAt(y1, sa);
    cursorB.SpansAt(y1, sb);
    spans.clear();
    if (sa.empty() && (op != Op::Union || sb.empty())) {
      writer.Add(y1, y2, spans);
      continue;
    }
    // Both span lists are sorted and disjoint, so their edges merge in order.
    edgesA.clear();
    edgesB.clear();
    for (const Span& sp : sa) {
      edgesA.push_back(sp.X1);
      edgesA.push_back(sp.X2);
    }
    for (const Span& sp : sb) {
      edgesB.push_back(sp.X1);
      edgesB.push_back(sp.X2);
    }
    xs.resize(edgesA.size() + edgesB.size());
    std::merge(edgesA.begin(), edgesA.end(), edgesB.begin(), edgesB.end(), xs.begin());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ia = 0, ib = 0;
    for (size_t j = 0; j + 1 < xs.size(); ++j) {
      const bool inA = covers(sa, ia, xs[j]), inB = covers(sb, ib, xs[j]);
      const bool keep = op == Op::Union ? (inA || inB) : op == Op::Subtract ? (inA && !inB) : (inA && inB);
      if (!keep) continue;
      if (!spans.empty() && spans.back().X2 == xs[j])
        spans.back().X2 = xs[j + 1];
      else
        spans.push_back({xs[j], xs[j + 1]});
    }
    writer.Add(y1, y2, spans);
  }
  return out;
}

TRegion TRegion::UnionOf(const std::vector<TRegionRect>& rects) {
  std::vector<TRegionRect> valid;
  valid.reserve(rects.size());
  for (const TRegionRect& r : rects)
    if (r.X1 < r.X2 && r.Y1 < r.Y2) valid.push_back(r);
  std::sort(valid.begin(), valid.end(), [](const TRegionRect& a, const TRegionRect& b) { return a.Y1 < b.Y1; });
  const std::vector<int32_t> ys = edgesOfAny(valid);
  TRegion region;
  BandWriter writer(region.rects_);
  // The rectangles crossing the band, kept sorted by their left edge.
  std::vector<const TRegionRect*> active;
  std::vector<Span> spans;
  size_t next = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y1 = ys[i], y2 = ys[i + 1];
    std::erase_if(active, [y1](const TRegionRect* r) { return r->Y2 <= y1; });
    for (; next < valid.size() && valid[next].Y1 <= y1; ++next) {
      const TRegionRect* r = &valid[next];
      active.insert(std::upper_bound(active.begin(), active.end(), r,
                                     [](const TRegionRect* a, const TRegionRect* b) { return a->X1 < b->X1; }),
                    r);
    }
    // Overlapping and touching spans become one.
    spans.clear();
    for (const TRegionRect* r : active) {
      if (!spans.empty() && r->X1 <= spans.back().X2)
        spans.back().X2 = std::max(spans.back().X2, r->X2);
      else
        spans.push_back({r->X1, r->X2});
    }
    writer.Add(y1, y2, spans);
  }
  return region;
}

void TRegion::clipTo(const TRegionRect& clip) {
  std::vector<TRegionRect> out;
  BandWriter writer(out);
  std::vector<Span> spans;
  for (size_t i = 0; i < rects_.size();) {
    const int32_t y1 = std::max(rects_[i].Y1, clip.Y1), y2 = std::min(rects_[i].Y2, clip.Y2);
    const int32_t bandTop = rects_[i].Y1;
    spans.clear();
    for (; i < rects_.size() && rects_[i].Y1 == bandTop; ++i) {
      const int32_t x1 = std::max(rects_[i].X1, clip.X1), x2 = std::min(rects_[i].X2, clip.X2);
      if (x1 < x2) spans.push_back({x1, x2});
    }
    if (y1 < y2) writer.Add(y1, y2, spans);
  }
  rects_ = std::move(out);
}

std::vector<TRegionRect> DisjointBoxes(std::vector<TRegionRect> rects) {
  std::erase_if(rects, [](const TRegionRect& r) { return r.X1 >= r.X2 || r.Y1 >= r.Y2; });
  // Sorted by left edge, a box only meets the ones after it that start at or before its
  // right edge; growing it may make it meet an earlier one, which the next pass finds.
  // A pass keeps the order of the left edges (a box keeps the left edge of the first of
  // its rectangles), so one sort serves every pass.
  std::sort(rects.begin(), rects.end(), [](const TRegionRect& a, const TRegionRect& b) { return a.X1 < b.X1; });
  std::vector<bool> gone;
  for (bool merged = true; merged;) {
    merged = false;
    gone.assign(rects.size(), false);
    size_t kept = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
      if (gone[i]) continue;
      TRegionRect box = rects[i];
      for (size_t j = i + 1; j < rects.size() && rects[j].X1 <= box.X2; ++j) {
        if (gone[j] || rects[j].Y1 > box.Y2 || box.Y1 > rects[j].Y2) continue;
        box = {box.X1, std::min(box.Y1, rects[j].Y1), std::max(box.X2, rects[j].X2), std::max(box.Y2, rects[j].Y2)};
        gone[j] = true;
        merged = true;
      }
      rects[kept++] = box;
    }
    rects.resize(kept);
  }
  return rects;
}
