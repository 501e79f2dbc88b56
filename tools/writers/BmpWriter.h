#pragma once
// Builds Windows bitmap files for the resource kit and tests: the 14-byte file header, a 40-byte information
// header (or another declared size, padded with zeros), three bit-field masks when
// compression is 3, the palette (B, G, R, 0 each), then the rows as given, each padded to a
// multiple of 4 bytes. Every field can be set to a lie.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TBmpLayout {
  int32_t Width = 0;
  int32_t Height = 0;  // positive: rows stored bottom-up
  uint16_t BitCount = 24;
  uint32_t Compression = 0;
  std::vector<uint32_t> Masks;      // written when Compression is 3
  std::vector<uint32_t> Palette;    // 0x00RRGGBB each
  std::optional<uint32_t> ColorsUsed;   // default: the palette's length (0 when 2^bits)
  std::optional<uint32_t> ImageSize;    // default: the rows' bytes
  std::optional<uint32_t> HeaderSize;   // default 40
  std::vector<std::string> Rows;    // in file order, unpadded
  std::string Type = "BM";
};

std::string BuildBmp(const TBmpLayout& layout);

// Pixel packing helpers for rows.
std::string PackIndices(const std::vector<int>& indices, int bits);  // high bits first
std::string PackBgr24(const std::vector<uint32_t>& rgb);             // 0x00RRGGBB each
std::string PackWords(const std::vector<uint16_t>& words);           // 16-bit little-endian
std::string PackDwords(const std::vector<uint32_t>& dwords);         // 32-bit little-endian
