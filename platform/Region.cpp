#include "platform/Region.h"

#include <algorithm>

namespace {

struct Span {
  int32_t X1, X2;
  friend bool operator==(const Span&, const Span&) = default;
};

// The spans of a banded rectangle list in the band that starts at y (bands never end
// inside an elementary band, whose edges include every rectangle's edges).
std::vector<Span> spansAt(const std::vector<TRegionRect>& rects, int32_t y) {
  std::vector<Span> spans;
  for (const TRegionRect& r : rects)
    if (r.Y1 <= y && y < r.Y2) spans.push_back({r.X1, r.X2});
  return spans;
}

bool covers(const std::vector<Span>& spans, int32_t x) {
  for (const Span& s : spans)
    if (s.X1 <= x && x < s.X2) return true;
  return false;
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

void TRegion::Unite(const TRegion& other) { rects_ = combine(rects_, other.rects_, Op::Union); }
void TRegion::Subtract(const TRegion& other) { rects_ = combine(rects_, other.rects_, Op::Subtract); }
void TRegion::Intersect(const TRegion& other) { rects_ = combine(rects_, other.rects_, Op::Intersect); }

std::vector<TRegionRect> TRegion::combine(const std::vector<TRegionRect>& a,
                                          const std::vector<TRegionRect>& b, Op op) {
  std::vector<int32_t> ys;
  for (const auto* list : {&a, &b})
    for (const TRegionRect& r : *list) {
      ys.push_back(r.Y1);
      ys.push_back(r.Y2);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  std::vector<TRegionRect> out;
  std::vector<Span> lastSpans;
  size_t lastBandStart = 0;  // index in out of the previous band's first rectangle
  int32_t lastBandBottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int32_t y1 = ys[i], y2 = ys[i + 1];
    const std::vector<Span> sa = spansAt(a, y1), sb = spansAt(b, y1);
    std::vector<int32_t> xs;
    for (const auto* spans : {&sa, &sb})
      for (const Span& s : *spans) {
        xs.push_back(s.X1);
        xs.push_back(s.X2);
      }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Span> spans;
    for (size_t j = 0; j + 1 < xs.size(); ++j) {
      const bool inA = covers(sa, xs[j]), inB = covers(sb, xs[j]);
      const bool keep = op == Op::Union ? (inA || inB) : op == Op::Subtract ? (inA && !inB) : (inA && inB);
      if (!keep) continue;
      if (!spans.empty() && spans.back().X2 == xs[j])
        spans.back().X2 = xs[j + 1];
      else
        spans.push_back({xs[j], xs[j + 1]});
    }
    if (spans.empty()) {
      lastSpans.clear();
      continue;
    }
    // A band touching the one above with the same spans only makes that one taller.
    if (!lastSpans.empty() && lastBandBottom == y1 && spans == lastSpans) {
      for (size_t k = lastBandStart; k < out.size(); ++k) out[k].Y2 = y2;
    } else {
      lastBandStart = out.size();
      for (const Span& s : spans) out.push_back({s.X1, y1, s.X2, y2});
      lastSpans = spans;
    }
    lastBandBottom = y2;
  }
  return out;
}
