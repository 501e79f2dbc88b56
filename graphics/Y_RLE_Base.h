#pragma once
// Tile pictures (".fh"): one ARGB picture cut into 8 x 8 tiles, each holding 4-bit indices
// into a shared palette, one colour, or true colours. Pictures stay in tile form in memory
// and are expanded only while drawing.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/Y_Stream.h"
#include "graphics/Y_Types.h"

// Raised for every file the reader cannot take: bad head, a stream that ends early, counts
// that do not fit the file, tiles that reach outside the palette.
class ExceptionLoadFromStream : public std::runtime_error {
 public:
  ExceptionLoadFromStream();  // " 打开*.fh压缩图像文件出错! " (GBK)
};

enum TFileNodeRLEType : uint8_t { rtDefult = 0, rtSingleColor = 1, rtSameX = 2, rtSameY = 3 };

// Tile flags.
inline constexpr uint8_t kTileSingleColor = 0x08;
inline constexpr uint8_t kTileTrueColor = 0x20;
inline constexpr uint8_t kTileAllTransparent = 0x02;
inline constexpr uint8_t kTileAllOpaque = 0x04;
inline constexpr uint8_t kTileAlphaBinary = 0x10;

// The 40-byte tile record, the same in the file and in memory.
struct TRLETile {
  uint8_t Flags;
  uint8_t Reserved[3];
  uint32_t Base;  // index of the tile's first palette colour
  uint8_t Pixels[32];
};
static_assert(sizeof(TRLETile) == 40);

// The part of a picture to draw.
struct TRLETileImage {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  const TARGBColor32* Palette = nullptr;
  int32_t TilesPerRow = 0;
  int32_t TileRows = 0;
  const TRLETile* Tiles = nullptr;  // TilesPerRow x TileRows at least
};

// The read procedure: copies the next Count bytes of the stream, raises when it cannot.
using TStreamReadProc = void (*)(TGameReadStream& Stream, void* Buffer, uint32_t Count);

// The largest picture read: sizes come from the file and the loader sizes a surface to them.
inline constexpr uint32_t kFhMaxTiles = 1u << 20;

class TRLEPixelsBuf_Base {
 public:
  TRLEPixelsBuf_Base() = default;
  virtual ~TRLEPixelsBuf_Base() = default;

  // Reads a whole file. Raises ExceptionLoadFromStream for anything it cannot take (the
  // picture is then empty); a body tag it does not know leaves the picture as it was.
  void LoadFromStream(TStreamReadProc ReadProc, TGameReadStream& Stream);

  int32_t GetWidth() const { return Width; }
  int32_t GetHeight() const { return Height; }
  int32_t GetTileRows() const { return TilesPerRow > 0 ? static_cast<int32_t>(Tiles.size() / TilesPerRow) : 0; }
  TRLETileImage GetTileImage() const;
  // Copies the whole picture onto Dst with its top-left pixel at (X, Y).
  void DrawTo(const TPixelsBuf& Dst, int32_t X, int32_t Y) const;

  uint32_t Value1 = 0, Value2 = 0;
  int32_t Width = 0, Height = 0;
  TARGBColor32DArray Palette;
  int32_t TilesPerRow = 0;
  std::vector<TRLETile> Tiles;

 private:
  void readBody(TStreamReadProc readProc, TGameReadStream& stream, bool nodeCoded);
  void clear();
};
