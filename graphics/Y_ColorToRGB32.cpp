/*
 * Turns rows of packed or indexed pixels into ARGB through a table of row functions.
 * ConvertPixelsBufRef fetches one function for the source's format, makes sure the palette is long
 * enough for the index width, then calls the function once per row. The row functions check
 * nothing themselves: count, source bytes and palette length must already be right when they are
 * called.
 */
#include "graphics/Y_ColorToRGB32.h"

#include <algorithm>

#include "graphics/Y_Blend.h"

namespace {

constexpr TARGBColor32 kOpaque = 0xFF000000u;

void copyArgb(TARGBColor32* dst, const uint8_t* src, int32_t count, const TARGBColor32*) {
  SpanRoutines.CopySpan(dst, reinterpret_cast<const TARGBColor32*>(src), count);
}

void fromXrgb32(TARGBColor32* dst, const uint8_t* src, int32_t count, const TARGBColor32*) {
  for (int32_t i = 0; i < count; ++i, src += 4)
    dst[i] = kOpaque | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

void fromBgr24(TARGBColor32* dst, const uint8_t* src, int32_t count, const TARGBColor32*) {
  for (int32_t i = 0; i < count; ++i, src += 3)
    dst[i] = kOpaque | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

void from565(TARGBColor32* dst, const uint8_t* src, int32_t count, const TARGBColor32*) {
  for (int32_t i = 0; i < count; ++i, src += 2) {
    const uint32_t v = uint32_t(src[0]) | uint32_t(src[1]) << 8;
    // Each field moves to the top of its byte and the low bits stay 0, so 0xFFFF becomes
    // 0xFFF8FCF8.
    dst[i] = kOpaque | ((v >> 11) & 0x1F) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
  }
}

void from555(TARGBColor32* dst, const uint8_t* src, int32_t count, const TARGBColor32*) {
  for (int32_t i = 0; i < count; ++i, src += 2) {
    const uint32_t v = uint32_t(src[0]) | uint32_t(src[1]) << 8;
    dst[i] = kOpaque | ((v >> 10) & 0x1F) << 19 | ((v >> 5) & 0x1F) << 11 | (v & 0x1F) << 3;
  }
}

void fromIndex8(TARGBColor32* dst, const uint8_t* src, int32_t count, const TARGBColor32* palette) {
  for (int32_t i = 0; i < count; ++i) dst[i] = palette[src[i]];
}

void fromIndex4(TARGBColor32* dst, const uint8_t* src, int32_t count, const TARGBColor32* palette) {
  // Two pixels share a byte: for 0xA3, even i takes entry 10 and odd i entry 3.
  for (int32_t i = 0; i < count; ++i) dst[i] = palette[(i & 1) ? (src[i >> 1] & 0x0F) : (src[i >> 1] >> 4)];
}

void fromIndex1(TARGBColor32* dst, const uint8_t* src, int32_t count, const TARGBColor32* palette) {
  // i = 10 reads byte 1 and shifts it right by 5, since bit 7 holds the leftmost pixel.
  for (int32_t i = 0; i < count; ++i) dst[i] = palette[(src[i >> 3] >> (7 - (i & 7))) & 1];
}

// The position is the format number, so the order must agree with indexBits below.
constexpr TRowConverter kConverters[kRowConverterCount] = {copyArgb,   fromXrgb32, fromBgr24,  from565,
                                                           from555,    fromIndex8, fromIndex4, fromIndex1};

int32_t indexBits(int32_t format) {
  switch (format) {
    case 5: return 8;
    case 6: return 4;
    case 7: return 1;
    default: return 0;
  }
}

}  // namespace

TRowConverter RowConverter(int32_t format) {
  return format >= 0 && format < kRowConverterCount ? kConverters[format] : nullptr;
}

void ConvertPixelsBufRef(const TPixelsBuf& Dst, const TPixelsBufRef& Src) {
  const int32_t width = std::min(Src.Width, Dst.Width);
  const int32_t height = std::min(Src.Height, Dst.Height);
  const TRowConverter convert = RowConverter(Src.Format);
  if (width <= 0 || height <= 0 || convert == nullptr) return;
  const TARGBColor32* palette = Src.Palette.data();
  TARGBColor32DArray padded;
  // Copies the palette only when it is too short: a 4-bit source with 10 entries gets a 16-entry
  // copy, while a full palette is used in place.
  if (const int32_t bits = indexBits(Src.Format); bits > 0 && Src.Palette.size() < (size_t{1} << bits)) {
    padded = Src.Palette;
    padded.resize(size_t{1} << bits, kOpaque);
    palette = padded.data();
  }
  for (int32_t y = 0; y < height; ++y)
    convert(GetPixelPtr(Dst, 0, y), static_cast<const uint8_t*>(Src.Bits) + static_cast<ptrdiff_t>(y) * Src.Pitch,
            width, palette);
}
