#pragma once
// Zoomed drawing: a source rectangle drawn into a destination rectangle of another size,
// every written pixel replaced, with nearest, bilinear or bicubic sampling. The source
// rectangle must lie inside its buffer; the destination is clipped.

#include <cstdint>

#include "graphics/Y_StretchSetup.h"
#include "graphics/Y_Types.h"

void ZoomNearest(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TPixelsBuf& src,
                 int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2);
void ZoomBilinear(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TPixelsBuf& src,
                  int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2);
void ZoomBicubic(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TPixelsBuf& src,
                 int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2);

// The plain path of the two filtered zooms, whatever the switches say (the reference of
// the vector path).
void ZoomFilteredPlain(int filter, const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       const TPixelsBuf& src, int32_t srcX1, int32_t srcY1, int32_t srcX2, int32_t srcY2);

using TZoomRoutine = void (*)(const TPixelsBuf&, int32_t, int32_t, int32_t, int32_t, const TPixelsBuf&,
                              int32_t, int32_t, int32_t, int32_t);
// By filter: 0 nearest, 1 bilinear, 2 bicubic.
extern const TZoomRoutine ZoomRoutines[3];

// The whole of Src into the box through ZoomRoutines[filter]; a box of Src's size is a copy.
void StretchDrawFiltered(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         const TPixelsBuf& src, int filter);
// The whole of Src into the box, bilinear, blended source-over per pixel; a box of Src's
// size is an AlphaDraw. Pixels whose neighbourhood would leave Src are not drawn.
void StretchBlendBilinear(const TPixelsBuf& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          const TPixelsBuf& src);
