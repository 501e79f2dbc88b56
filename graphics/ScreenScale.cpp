#include "graphics/ScreenScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/Y_DrawZoom.h"

namespace {

// long double is the x87 extended precision on x86-64: the factor and the products
// below come out with the digits the layout was made with.
long double screenScale = 1.0L;

// A layout size stays a 32-bit integer even for a nonsensical factor.
int32_t toInt32(long double v) {
  if (std::isnan(v)) return 0;
  constexpr long double lo = std::numeric_limits<int32_t>::min();
  constexpr long double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

int32_t roundHalfEven(long double v) { return toInt32(std::nearbyint(v)); }

}  // namespace

void SetScreenScale(long double value) {
  if (value != screenScale) screenScale = value;
}

void SetScreenScaleRatio(long double from, long double to) { SetScreenScale(to / from); }

void FitScale(int32_t w, int32_t h, int32_t boxW, int32_t boxH, int32_t& scaledW, int32_t& scaledH) {
  // An empty base area has no ratio to fit, and an empty box (a desktop of unknown size)
  // none to fit into: keep the factor rather than divide by zero or shrink to nothing.
  if (w > 0 && h > 0 && boxW > 0 && boxH > 0) {
    if (int64_t(boxW) * h > int64_t(w) * boxH)
      SetScreenScaleRatio(h, boxH);
    else
      SetScreenScaleRatio(w, boxW);
  }
  scaledW = roundHalfEven(w * screenScale);
  scaledH = roundHalfEven(h * screenScale);
}

int32_t ScaleSize(int32_t v) { return roundHalfEven(v * screenScale); }

long double ScaleFloat(long double x) { return x * screenScale; }

int32_t ScaleSizeHalfDown(int32_t v) { return toInt32(std::trunc(v * screenScale + 0.4999L)); }

bool IsScreenScaled() { return screenScale != 1.0L; }

void ZoomBicubicWhole(const TPixelsBuf& dst, const TPixelsBuf& src) {
  ZoomBicubic(dst, 0, 0, dst.Width, dst.Height, src, 0, 0, src.Width, src.Height);
}

void ScaleGridSurface(IARGBColor32Surface& dst, IARGBColor32Surface& src, int32_t rows, int32_t cols) {
  rows = std::max<int32_t>(rows, 1);
  cols = std::max<int32_t>(cols, 1);
  TPixelsBuf from;
  src.GetPixelsBuf(from);
  const int32_t cellW = ScaleSizeHalfDown(from.Width / cols);
  const int32_t cellH = ScaleSizeHalfDown(from.Height / rows);
  dst.SetSize(cols * cellW, rows * cellH);
  TPixelsBuf to;
  dst.GetPixelsBuf(to);
  ZoomBicubicWhole(to, from);
  dst.PixelsChanged(to);
}
