#include "platform/Region.h"

#include <algorithm>

namespace {

struct Span {
  int32_t X1, X2;
  friend bool operator==(const Span&, const Span&) = default;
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
      last_.clear();
      return;
    }
    if (!last_.empty() && lastBottom_ == y1 && spans == last_) {
      for (size_t k = lastStart_; k < out_.size(); ++k) out_[k].Y2 = y2;
    } else {
      lastStart_ = out_.size();
      for (const Span& s : spans) out_.push_back({s.X1, y1, s.X2, y2});
      last_ = spans;
    }
    lastBottom_ = y2;
  }

 private:
  std::vector<TRegionRect>& out_;
  std::vector<Span> last_;
  size_t lastStart_ = 0;
  int32_t lastBottom_ = 0;
};

// Every distinct Y1 and Y2, in order.
template <typename... Lists>
std::vector<int32_t> bandEdges(const Lists&... lists) {
  std::vector<int32_t> ys;
  for (const auto* list : {&lists...})
    for (const TRegionRect& r : *list) {
      ys.push_back(r.Y1);
      ys.push_back(r.Y2);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  return ys;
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

void TRegion::Unite(const TRegion& other) { rects_ = combine(rects_, other.rects_, Op::Union); }
void TRegion::Subtract(const TRegion& other) { rects_ = combine(rects_, other.rects_, Op::Subtract); }
void TRegion::Intersect(const TRegion& other) { rects_ = combine(rects_, other.rects_, Op::Intersect); }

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
  for (const TRegionRect& r : rects)
    if (r.X1 < r.X2 && r.Y1 < r.Y2) valid.push_back(r);
  std::sort(valid.begin(), valid.end(), [](const TRegionRect& a, const TRegionRect& b) { return a.Y1 < b.Y1; });
  const std::vector<int32_t> ys = bandEdges(valid);
  TRegion region;
  BandWriter writer(region.rects_);
  std::vector<const TRegionRect*> active;
  std::vector<Span> spans;
  size_t next = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y1 = ys[i], y2 = ys[i + 1];
    std::erase_if(active, [y1](const TRegionRect* r) { return r->Y2 <= y1; });
    while (next < valid.size() && valid[next].Y1 <= y1) active.push_back(&valid[next++]);
    spans.clear();
    for (const TRegionRect* r : active) spans.push_back({r->X1, r->X2});
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.X1 < b.X1; });
    // Overlapping and touching spans become one.
    size_t n = 0;
    for (const Span& s : spans) {
      if (n > 0 && s.X1 <= spans[n - 1].X2)
        spans[n - 1].X2 = std::max(spans[n - 1].X2, s.X2);
      else
        spans[n++] = s;
    }
    spans.resize(n);
    writer.Add(y1, y2, spans);
  }
  return region;
}
