#pragma once
// Tile pictures (".fh") for the resource kit and tests. BuildFhFile lays out a file field by field as given, so
// tests can state broken files; EncodeFh cuts a picture into 8 x 8 tiles (one colour,
// up to 16 colours at 4 bits, or true colour) and builds the file from them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TFhTileRecord {
  uint8_t Flags = 0;
  uint32_t Base = 0;
  uint8_t Pixels[32] = {};
};

struct TFhFile {
  std::string Magic = "FH", Version = "06", Tag = "0a";  // "0a" plain, "0d" node-coded, "0c" LZMA
  uint32_t Value1 = 0, Value2 = 0, Width = 0, Height = 0, TilesPerRow = 0;
  std::optional<uint32_t> PaletteCount, TileCount;  // default: the lists' lengths
  std::vector<uint32_t> Palette;
  std::vector<TFhTileRecord> Tiles;  // plain and LZMA bodies
  // Node-coded bodies: the run bytes, then per node its data (40 or 4 bytes, or none).
  std::vector<uint8_t> Runs;
  std::optional<uint32_t> RunLength;
  std::string NodeData;
  // LZMA bodies: the packed plain body; sizes as stated unless set.
  std::optional<uint32_t> UnpackedSize, PackedSize;
};

std::string BuildFhFile(const TFhFile& file);
std::string FhTileBytes(const TFhTileRecord& tile);

struct TFhPicture {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // ARGB, top row first
};

struct TFhEncodeOptions {
  std::string Tag = "0a";
  std::string Magic = "FH";
};

TFhFile EncodeFhTiles(const TFhPicture& picture, const TFhEncodeOptions& options = {});
inline std::string EncodeFh(const TFhPicture& picture, const TFhEncodeOptions& options = {}) {
  return BuildFhFile(EncodeFhTiles(picture, options));
}
