// fuzz-deps: graphics
// Packed bodies come from picture files: the stated size, the header and the stream may
// all be wrong. Input: u32 unpacked size (low 24 bits used, to keep runs quick), then the block.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Y_LZMA.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  // 129 bytes of text, packed with the end marker (properties 0x5D, dictionary 4096).
  static const char packed[] =
      "\x81\x00\x00\x00\x5d\x00\x10\x00\x00\x00\x3a\x1a\x49\xd6\xb7\x96\x19\xea\xd2\xa1\x5a\x42\xb3\x2f\x1f"
      "\x35\xaf\xec\x4b\xfb\x20\xc1\x3f\x5d\x7c\xcf\x22\xfa\xa6\x23\xf0\x95\x31\xff\xfb\x2f\x48\x00";
  return {std::string(packed, sizeof packed - 1)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t dstSize = (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16) & 0xFFFFFF;
  std::vector<uint8_t> out;
  uint32_t outSize = 0;
  try {
    LzmaDecompressBuffer(data + 4, static_cast<uint32_t>(size - 4), dstSize, out, outSize);
    if (out.size() != dstSize || outSize != dstSize) __builtin_trap();
  } catch (const ELzmaError&) {
    if (!out.empty() || outSize != 0) __builtin_trap();
  }
  return 0;
}
