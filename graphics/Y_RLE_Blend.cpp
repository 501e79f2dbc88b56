/*
 * Draws the visible part of a tile picture by copying colours, without blending. DrawRLETiles
 * clips the part once against the destination, walks the tiles it touches, and picks a routine
 * from kTables by the tile's flag byte: a Whole routine for a full 8 x 8 tile, a Part routine for
 * a tile cut by an edge. Both must give the same colour for the same tile pixel. Palette indices
 * are used untested, so the tiles must have passed the check made on loading.
 */
#include "graphics/Y_RLE_Blend.h"

#include <algorithm>
#include <array>

namespace {

// Colour of pixel (c, r) of a tile, by kind.
inline TARGBColor32 singleColour(const TRLETile& t, const TARGBColor32* palette) {
  // With both 0x08 and 0x20 set the colour is palette[Base] itself; without 0x20 the low nibble of
  // Pixels[0] is added.
  return palette[t.Base + ((t.Flags & kTileTrueColor) ? 0 : (t.Pixels[0] & 0x0F))];
}

inline TARGBColor32 trueColour(const TRLETile& t, const TARGBColor32* palette, int c, int r) {
  // Rows 0 to 6 come from the palette, row 7 from Pixels as four bytes a pixel, lowest byte first:
  // pixel (2, 3) is palette[Base + 26], pixel (2, 7) is Pixels[8] to Pixels[11].
  if (r < 7) return palette[t.Base + 8 * r + c];
  const uint8_t* p = t.Pixels + 4 * c;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline TARGBColor32 nibbleColour(const TRLETile& t, const TARGBColor32* palette, int c, int r) {
  // Two pixels share a byte, the left one in the low nibble: pixel (5, 2) is the high nibble of
  // Pixels[10].
  const uint8_t b = t.Pixels[4 * r + (c >> 1)];
  return palette[t.Base + ((c & 1) ? (b >> 4) : (b & 0x0F))];
}

inline TARGBColor32* row(uint8_t* dst, int32_t pitch, int r) {
  // The pitch counts bytes, and the signed product keeps a negative one working.
  return reinterpret_cast<TARGBColor32*>(dst + static_cast<ptrdiff_t>(r) * pitch);
}

using TWholeTile = void (*)(uint8_t* dst, int32_t pitch, const TRLETile& tile, const TARGBColor32* palette);
// Columns c0..c1-1 and rows r0..r1-1 of the tile; dst is the address of tile pixel (c0, r0).
using TPartTile = void (*)(uint8_t* dst, int32_t pitch, const TRLETile& tile, const TARGBColor32* palette, int c0,
                           int c1, int r0, int r1);

void wholeSingle(uint8_t* dst, int32_t pitch, const TRLETile& tile, const TARGBColor32* palette) {
  const TARGBColor32 colour = singleColour(tile, palette);
  for (int r = 0; r < 8; ++r) std::fill_n(row(dst, pitch, r), 8, colour);
}

void wholeTrue(uint8_t* dst, int32_t pitch, const TRLETile& tile, const TARGBColor32* palette) {
  for (int r = 0; r < 7; ++r) std::copy_n(palette + tile.Base + 8 * r, 8, row(dst, pitch, r));
  TARGBColor32* last = row(dst, pitch, 7);
  for (int c = 0; c < 8; ++c) last[c] = trueColour(tile, palette, c, 7);
}

void wholeNibble(uint8_t* dst, int32_t pitch, const TRLETile& tile, const TARGBColor32* palette) {
  const TARGBColor32* colours = palette + tile.Base;
  for (int r = 0; r < 8; ++r) {
    TARGBColor32* out = row(dst, pitch, r);
    const uint8_t* in = tile.Pixels + 4 * r;
    for (int i = 0; i < 4; ++i) {
      out[2 * i] = colours[in[i] & 0x0F];
      out[2 * i + 1] = colours[in[i] >> 4];
    }
  }
}

void partSingle(uint8_t* dst, int32_t pitch, const TRLETile& tile, const TARGBColor32* palette, int c0, int c1, int r0,
                int r1) {
  const TARGBColor32 colour = singleColour(tile, palette);
  for (int r = r0; r < r1; ++r) std::fill_n(row(dst, pitch, r - r0), c1 - c0, colour);
}

template <TARGBColor32 (*Colour)(const TRLETile&, const TARGBColor32*, int, int)>
void partBy(uint8_t* dst, int32_t pitch, const TRLETile& tile, const TARGBColor32* palette, int c0, int c1, int r0,
            int r1) {
  for (int r = r0; r < r1; ++r) {
    TARGBColor32* out = row(dst, pitch, r - r0);
    for (int c = c0; c < c1; ++c) out[c - c0] = Colour(tile, palette, c, r);
  }
}

struct TileTables {
  std::array<TWholeTile, 256> Whole;
  std::array<TPartTile, 256> Part;
};

// Filled once: the kind is decided by 0x08 first, then 0x20; the alpha marks change nothing.
const TileTables kTables = [] {
  TileTables t{};
  for (int flags = 0; flags < 256; ++flags) {
    if (flags & kTileSingleColor) {
      t.Whole[flags] = wholeSingle;
      t.Part[flags] = partSingle;
    } else if (flags & kTileTrueColor) {
      t.Whole[flags] = wholeTrue;
      t.Part[flags] = partBy<trueColour>;
    } else {
      t.Whole[flags] = wholeNibble;
      t.Part[flags] = partBy<nibbleColour>;
    }
  }
  return t;
}();

}  // namespace

void DrawRLETiles(const TPixelsBuf& Dst, int32_t X, int32_t Y, const TRLETileImage& TileImage) {
  if (Dst.Bits == nullptr || Dst.Width <= 0 || Dst.Height <= 0) return;
  const TRLETileImage& ti = TileImage;
  if (ti.Tiles == nullptr || ti.Palette == nullptr || ti.TilesPerRow <= 0 || ti.TileRows <= 0) return;
  // In 64 bits: a part beyond the grid draws nothing at all.
  int64_t sx1 = ti.X, sy1 = ti.Y, sx2 = int64_t{ti.X} + ti.Width, sy2 = int64_t{ti.Y} + ti.Height;
  if (sx1 < 0 || sy1 < 0 || sx2 > int64_t{ti.TilesPerRow} * 8 || sy2 > int64_t{ti.TileRows} * 8 || sx1 >= sx2 || sy1 >= sy2)
    return;
  int64_t x = X, y = Y;
  if (x < 0) {
    // x is negative here, so the source start moves right by the columns cut off: X = -5 turns sx1
    // = 0 into 5.
    sx1 -= x;
    x = 0;
  }
  if (y < 0) {
    sy1 -= y;
    y = 0;
  }
  // A destination start beyond the right edge brings sx2 down to sx1 or below, which the next test
  // catches.
  sx2 = std::min(sx2, sx1 + (Dst.Width - x));
  sy2 = std::min(sy2, sy1 + (Dst.Height - y));
  if (sx1 >= sx2 || sy1 >= sy2) return;

  for (int64_t ty = sy1 / 8; ty * 8 < sy2; ++ty) {
    const int r0 = static_cast<int>(std::max<int64_t>(sy1 - ty * 8, 0));
    const int r1 = static_cast<int>(std::min<int64_t>(sy2 - ty * 8, 8));
    for (int64_t tx = sx1 / 8; tx * 8 < sx2; ++tx) {
      // The columns of this tile inside the part: for sx1 = 5 and sx2 = 20 the tiles give 5..7,
      // 0..7 and 0..3, landing at x, x + 3 and x + 11.
      const int c0 = static_cast<int>(std::max<int64_t>(sx1 - tx * 8, 0));
      const int c1 = static_cast<int>(std::min<int64_t>(sx2 - tx * 8, 8));
      const TRLETile& tile = ti.Tiles[ty * ti.TilesPerRow + tx];
      auto* dst = reinterpret_cast<uint8_t*>(GetPixelPtr(Dst, static_cast<int32_t>(x + tx * 8 + c0 - sx1),
                                                         static_cast<int32_t>(y + ty * 8 + r0 - sy1)));
      if (c0 == 0 && c1 == 8 && r0 == 0 && r1 == 8)
        kTables.Whole[tile.Flags](dst, Dst.Pitch, tile, ti.Palette);
      else
        kTables.Part[tile.Flags](dst, Dst.Pitch, tile, ti.Palette, c0, c1, r0, r1);
    }
  }
}
