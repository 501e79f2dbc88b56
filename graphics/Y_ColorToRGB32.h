#pragma once
// Row converters from 1, 4, 8, 15, 16, 24 and 32-bit pixels to ARGB, indexed by the Format
// of a TPixelsBufRef.

#include <cstdint>

#include "graphics/Y_Types.h"

// Converts Count pixels of one row. Indexed formats take a palette of 2^bits entries.
using TRowConverter = void (*)(TARGBColor32* Dst, const uint8_t* Src, int32_t Count, const TARGBColor32* Palette);

// 0 ARGB copied, 1 32-bit with alpha forced to 255, 2 24-bit B G R, 3 5-6-5, 4 5-5-5,
// 5 8-bit indices, 6 4-bit indices (high half first), 7 1-bit indices (high bit first).
inline constexpr int32_t kRowConverterCount = 8;
TRowConverter RowConverter(int32_t format);  // nullptr for formats without a converter

// Converts Src into Dst from Dst's top-left pixel: min of the two heights, min of the two
// widths. An indexed Src whose palette is shorter than 2^bits is read as if the missing
// entries were opaque black, so no index reads past it.
void ConvertPixelsBufRef(const TPixelsBuf& Dst, const TPixelsBufRef& Src);
