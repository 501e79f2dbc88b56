/*
 * Turns a stretch between two rectangles into 16.16 steps and a clipped destination, then tells
 * callers which source row or how many columns their samples reach. StretchSetup must have
 * returned true before the other two are used, since it may leave s half filled otherwise. Steps
 * are measured on the unclipped box, so clipping does not change the scale.
 */
#include "graphics/Y_StretchSetup.h"

#include <algorithm>

bool StretchSetup(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2,
                  TStretchSetup& s) {
  if (x2 == x1 || y2 == y1 || srcX2 == srcX1 || srcY2 == srcY1) return false;
  // A reversed source rectangle would pass the bounds test below and sample column Width.
  if (srcX1 > srcX2 || srcY1 > srcY2) return false;
  if (srcX1 < 0 || srcX2 > src.Width || srcY1 < 0 || srcY2 > src.Height) return false;
  // 64-bit: (SrcX2 - SrcX1) * 65536 leaves 32 bits from 32768 pixels on.
  s.StepX = (int64_t(srcX2 - srcX1) * 65536) / (int64_t(x2) - x1) + 1;
  s.StepY = (int64_t(srcY2 - srcY1) * 65536) / (int64_t(y2) - y1) + 1;
  s.X1 = x1;
  s.Y1 = y1;
  s.X2 = x2;
  s.Y2 = y2;
  if (!ClipRect(dst.Width, dst.Height, s.X1, s.Y1, s.X2, s.Y2)) return false;
  // Skips the samples of the clipped columns: x1 = -4 starts four steps in.
  s.StartX = int64_t(srcX1) * 65536 + s.StepX * (int64_t(s.X1) - x1);
  s.StartY = int64_t(srcY1) * 65536 + s.StepY * (int64_t(s.Y1) - y1);
  s.SrcX1 = srcX1;
  s.SrcY1 = srcY1;
  s.SrcX2 = srcX2;
  s.SrcY2 = srcY2;
  return true;
}

int32_t NearestSourceRow(const TStretchSetup& s, int32_t row) {
  const int64_t y = (s.StartY + row * s.StepY) >> 16;
  return static_cast<int32_t>(std::min<int64_t>(y, s.SrcY2 - 1));
}

int32_t NearestColumnsInside(const TStretchSetup& s, int32_t count) {
  const int64_t limit = int64_t(s.SrcX2) << 16;
  if (s.StartX >= limit) return 0;
  // Rounds up to count the samples left of the limit: start 0, step 1.5 and SrcX2 = 4 give samples
  // 0, 1.5 and 3, so n is 3.
  const int64_t n = (limit - s.StartX + s.StepX - 1) / s.StepX;
  return static_cast<int32_t>(std::min<int64_t>(n, count));
}
