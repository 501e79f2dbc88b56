/*
 * Reads a tile picture from a stream and hands its tiles to the drawing code. LoadFromStream
 * checks the six-byte head, unpacks the body if its tag asks for that, and passes it to readBody,
 * which decodes into local vectors and fills the members in one go at the end. Counts are checked
 * against the bytes left before memory is sized by them, and palette indices are checked here
 * because drawing does not test them. Failures arrive as three exception types and leave as
 * ExceptionLoadFromStream with the picture emptied.
 */
#include "graphics/Y_RLE_Base.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "graphics/Y_LZMA.h"
#include "graphics/Y_RLE_Blend.h"
#include "graphics/Y_RLE_Zip.h"
#include "platform/TextCodec.h"

namespace {

// Packs two characters in the order they stand in the file: word('F', 'H') is 0x4846, which is
// what readU16 returns for the bytes 46 48.
constexpr uint16_t word(char a, char b) { return static_cast<uint16_t>(uint8_t(a) | uint8_t(b) << 8); }

// A file this reader cannot take; turned into ExceptionLoadFromStream by LoadFromStream.
struct BadFile {};

// SetPosition accepts positions behind the end, so those count as nothing left instead of wrapping
// to a huge number.
uint32_t remaining(const TGameReadStream& s) {
  return s.GetPosition() >= s.GetSize() ? 0 : s.GetSize() - s.GetPosition();
}

uint32_t readU32(TStreamReadProc read, TGameReadStream& s) {
  uint8_t b[4];
  read(s, b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t readU16(TStreamReadProc read, TGameReadStream& s) {
  uint8_t b[2];
  read(s, b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// The highest palette index the tile's drawing reads.
uint64_t highestIndex(const TRLETile& tile) {
  // A single-colour tile reads one entry. A true-colour tile takes its first seven rows from the
  // palette, 7 * 8 = 56 entries, hence Base + 55; its last row lies in Pixels. The sum is 64-bit
  // so that a Base near 2^32 cannot wrap to a small index.
  if (tile.Flags & kTileSingleColor) return uint64_t{tile.Base} + ((tile.Flags & kTileTrueColor) ? 0 : (tile.Pixels[0] & 0x0F));
  if (tile.Flags & kTileTrueColor) return uint64_t{tile.Base} + 55;
  uint32_t top = 0;
  for (uint8_t b : tile.Pixels) top = std::max({top, uint32_t(b & 0x0F), uint32_t(b >> 4)});
  return uint64_t{tile.Base} + top;
}

}  // namespace

ExceptionLoadFromStream::ExceptionLoadFromStream() : std::runtime_error(Gbk(" 打开*.fh压缩图像文件出错! ")) {}

void TRLEPixelsBuf_Base::clear() {
  Value1 = Value2 = 0;
  Width = Height = TilesPerRow = 0;
  Palette.clear();
  Tiles.clear();
}

void TRLEPixelsBuf_Base::LoadFromStream(TStreamReadProc ReadProc, TGameReadStream& Stream) {
  try {
    const uint16_t magic = readU16(ReadProc, Stream);
    if (magic != word('F', 'H') && magic != word('H', 'R')) throw BadFile{};
    if (readU16(ReadProc, Stream) != word('0', '6')) throw BadFile{};
    const uint16_t tag = readU16(ReadProc, Stream);
    if (tag == word('0', 'a')) {
      readBody(ReadProc, Stream, false);
    } else if (tag == word('0', 'd')) {
      readBody(ReadProc, Stream, true);
    } else if (tag == word('0', 'c')) {
      const uint32_t unpackedSize = readU32(ReadProc, Stream);
      const uint32_t packedSize = readU32(ReadProc, Stream);
      if (packedSize > remaining(Stream)) throw BadFile{};
      std::vector<uint8_t> packed(packedSize);
      ReadProc(Stream, packed.data(), packedSize);
      std::vector<uint8_t> body;
      uint32_t outSize = 0;
      RLEZipUnpack(packed.data(), packedSize, unpackedSize, body, outSize);
      // inner borrows the bytes of body, so body is released after readBody has copied what it
      // needs.
      TGameReadStream inner(body.data(), body.data() + outSize);
      readBody(TGameReadStream::ReadProc, inner, false);
      RLEZipFree(body);
    }
  } catch (const BadFile&) {
    // readBody leaves the members alone when it throws, so the old picture is dropped here.
    clear();
    throw ExceptionLoadFromStream();
  } catch (const EGameReadStreamError&) {
    clear();
    throw ExceptionLoadFromStream();
  } catch (const ELzmaError&) {
    clear();
    throw ExceptionLoadFromStream();
  }
}

void TRLEPixelsBuf_Base::readBody(TStreamReadProc read, TGameReadStream& s, bool nodeCoded) {
  const uint32_t value1 = readU32(read, s), value2 = readU32(read, s);
  const uint32_t width = readU32(read, s), height = readU32(read, s);
  const uint32_t paletteCount = readU32(read, s);
  const uint32_t tilesPerRow = readU32(read, s), tileCount = readU32(read, s);
  constexpr uint32_t kMaxInt = std::numeric_limits<int32_t>::max();
  if (width > kMaxInt || height > kMaxInt || tilesPerRow > kMaxInt || tileCount > kFhMaxTiles) throw BadFile{};
  const uint32_t tileRows = tilesPerRow > 0 ? tileCount / tilesPerRow : 0;
  // A picture wider or taller than its tile grid would size a surface it never draws.
  if (width > uint64_t{tilesPerRow} * 8 || height > uint64_t{tileRows} * 8) throw BadFile{};

  // Counts are checked against the bytes that remain before anything is sized.
  if (uint64_t{paletteCount} * 4 > remaining(s)) throw BadFile{};
  TARGBColor32DArray palette(paletteCount);
  read(s, palette.data(), paletteCount * 4);

  std::vector<TRLETile> tiles;
  if (!nodeCoded) {
    if (uint64_t{tileCount} * sizeof(TRLETile) > remaining(s)) throw BadFile{};
    tiles.resize(tileCount);
    read(s, tiles.data(), static_cast<uint32_t>(tileCount * sizeof(TRLETile)));
  } else {
    const uint32_t runLength = readU32(read, s);
    // A copied tile takes no data of its own, so tileCount is held against the runs instead: one
    // byte describes 63 tiles at most.
    if (runLength > remaining(s) || tileCount > uint64_t{runLength} * 63) throw BadFile{};
    std::vector<uint8_t> runs(runLength);
    read(s, runs.data(), runLength);
    std::vector<uint8_t> types;
    types.reserve(tileCount);
    for (uint8_t run : runs) {
      // Runs past the tile count are ignored: they describe no tile.
      const size_t count = std::min<size_t>(run >> 2, tileCount - types.size());
      // The low two bits are the type, the upper six the count: 0x0E adds three rtSameX tiles.
      types.insert(types.end(), count, static_cast<uint8_t>(run & 3));
    }
    if (types.size() < tileCount) throw BadFile{};
    uint64_t dataBytes = 0;
    for (uint8_t t : types) dataBytes += t == rtDefult ? sizeof(TRLETile) : t == rtSingleColor ? 4 : 0;
    if (dataBytes > remaining(s)) throw BadFile{};
    tiles.resize(tileCount);
    for (size_t i = 0; i < tileCount; ++i) {
      TRLETile& tile = tiles[i];
      switch (types[i]) {
        case rtDefult:
          read(s, &tile, sizeof(TRLETile));
          break;
        case rtSingleColor: {
          const uint32_t index = readU32(read, s);
          if (index >= paletteCount) throw BadFile{};
          // Zeroed Pixels add 0 to Base, so drawing reads palette[Base], the entry checked above.
          std::memset(&tile, 0, sizeof tile);
          const uint32_t alpha = palette[index] >> 24;
          tile.Flags = static_cast<uint8_t>(kTileSingleColor | (alpha == 0 ? kTileAllTransparent : alpha == 255 ? kTileAllOpaque : 0));
          tile.Base = index;
          break;
        }
        case rtSameX:
          if (i == 0) throw BadFile{};
          // Tiles are decoded in order, so the one copied from is complete. The first tile of a
          // row may copy the last of the row above.
          tile = tiles[i - 1];
          break;
        default:  // rtSameY
          if (i < tilesPerRow || tilesPerRow == 0) throw BadFile{};
          tile = tiles[i - tilesPerRow];
          break;
      }
    }
  }
  // Drawing reads palette entries without a test per pixel, so every tile must fit here.
  for (const TRLETile& tile : tiles)
    if (highestIndex(tile) >= paletteCount) throw BadFile{};

  Value1 = value1;
  Value2 = value2;
  Width = static_cast<int32_t>(width);
  Height = static_cast<int32_t>(height);
  Palette = std::move(palette);
  TilesPerRow = static_cast<int32_t>(tilesPerRow);
  Tiles = std::move(tiles);
}

// The result borrows the memory of Palette and Tiles; it goes stale when the picture is loaded
// again, cleared or destroyed.
TRLETileImage TRLEPixelsBuf_Base::GetTileImage() const {
  TRLETileImage image;
  image.Width = Width;
  image.Height = Height;
  image.Palette = Palette.data();
  image.TilesPerRow = TilesPerRow;
  image.TileRows = GetTileRows();
  image.Tiles = Tiles.data();
  return image;
}

void TRLEPixelsBuf_Base::DrawTo(const TPixelsBuf& Dst, int32_t X, int32_t Y) const {
  DrawRLETiles(Dst, X, Y, GetTileImage());
}
