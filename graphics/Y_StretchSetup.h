#pragma once
// The set-up every stretched drawing shares, nearest or filtered: 16.16 steps from the
// source rectangle to the destination box, the clipped destination and the sample of its
// first pixel. Both the plain stretched draws and the zooms build on it.

#include <cstdint>

#include "graphics/Y_Types.h"

// The set-up every stretched operation shares: 16.16 steps, the clipped destination
// rectangle and the sample position of its first pixel.
struct TStretchSetup {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // clipped destination
  int64_t StartX = 0, StartY = 0;          // sample of (X1, Y1)
  int64_t StepX = 0, StepY = 0;
  int32_t SrcX1 = 0, SrcY1 = 0, SrcX2 = 0, SrcY2 = 0;
};

// False when nothing is to be drawn: an empty or reversed rectangle on either side, a
// source rectangle reaching outside Src, or a destination clipped away.
bool StretchSetup(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2,
                  TStretchSetup& s);

// The source row and column of a nearest sample, kept on the source rectangle's last row
// and column: the 16.16 step can carry the last sample of a large enlargement past it.
int32_t NearestSourceRow(const TStretchSetup& s, int32_t row);
// Destination pixels of a row, from the first, whose nearest sample stays left of SrcX2.
int32_t NearestColumnsInside(const TStretchSetup& s, int32_t count);

// Nearest stretching of a source row: the scaled span for the columns whose samples stay
// inside, then the last source column for the rest.
template <class Span>
void NearestStretchRows(const TPixelsBuf& dst, const TPixelsBuf& src, const TStretchSetup& s, Span span) {
  const int32_t count = s.X2 - s.X1;
  const int32_t inside = NearestColumnsInside(s, count);
  for (int32_t row = 0; row < s.Y2 - s.Y1; ++row) {
    TARGBColor32* d = GetPixelPtr(dst, s.X1, s.Y1 + row);
    const TARGBColor32* srcRow = GetPixelPtr(src, 0, NearestSourceRow(s, row));
    span(d, srcRow, inside, s.StartX, s.StepX);
    if (inside < count) span(d + inside, srcRow, count - inside, int64_t(s.SrcX2 - 1) << 16, 0);
  }
}
