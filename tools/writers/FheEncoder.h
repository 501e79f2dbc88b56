#pragma once
// Block-coded pictures (".fhe") for the resource kit and tests, written from the format: a 32-byte header, an
// alpha section (raw or run-length coded) and a colour section of 8 x 8 blocks, each
// optionally packed with LZ4. EncodeFhe chooses block kinds the plain way (one colour,
// a copy of an earlier block, a palette or a window into it, direct colours); the pieces
// below let tests state a file byte by byte.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TFheEncodeOptions {
  bool AlphaRaw = false;        // one byte per pixel instead of runs
  bool AlphaLz4 = false;
  bool ColourLz4 = false;
  bool AllowConstant = true;    // constant alpha / colour flags when the picture allows
  bool PreferPixelAlpha = false;  // never the block-alpha kinds
  bool UseCopies = true;        // kind 6
  bool UseWindows = true;       // kinds 4 and 5, and reuse in kinds 2 and 3
  uint32_t SectionGap = 0;      // bytes between the header and the first section
};

std::string EncodeFhe(int32_t width, int32_t height, const std::vector<uint32_t>& argb, const TFheEncodeOptions& options = {});

// A variable-length count; top holds the caller's bits of the first byte.
std::string FheCount(uint64_t value, int prefix = 0, uint8_t top = 0);

struct TFheHeader {
  uint32_t Value = 0x01020304, SectionOffset = 20, Width = 0, Height = 0, WorkSize = 0;
  uint8_t Byte24 = 1, Bits = 32, Flags = 0;
  uint32_t Constant = 0;  // ARGB
};
std::string FheHeaderBytes(const TFheHeader& header);
// A section: u32 length and the bytes; packed: u32 unpacked size, then the LZ4 block.
std::string FheSection(const std::string& content, bool lz4);
// The colour section's content: the four counts, then the streams.
std::string FheColourContent(const std::string& ops, const std::vector<uint32_t>& palette, const std::string& indexes,
                             const std::vector<std::pair<uint16_t, uint16_t>>& refs);
// A run-length coded alpha plane (the encoder's own choice of runs).
std::string FheAlphaRuns(const std::vector<uint8_t>& alpha);
