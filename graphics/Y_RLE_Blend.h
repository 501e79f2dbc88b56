#pragma once
// Drawing tile pictures: every written pixel is replaced, alpha included.

#include "graphics/Y_RLE_Base.h"

// Copies the part of the picture TileImage describes onto Dst at (X, Y). A part that does
// not lie wholly inside the tile grid draws nothing; the destination side is clipped.
void DrawRLETiles(const TPixelsBuf& Dst, int32_t X, int32_t Y, const TRLETileImage& TileImage);
