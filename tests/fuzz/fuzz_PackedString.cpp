// fuzz-deps: foundation
// Packed strings arrive in shared replays: length field and stream are both outside input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/MyZip.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  std::string huge = ZipString("x");
  // The length field is little-endian, so this sets its top byte: one packed character now claims
  // 0x7F000001 bytes.
  huge[3] = '\x7F';
  return {ZipString(""), ZipString("2026-12-19 02:44:47 Send    : [Bid]\r\n"),
          ZipString(std::string(3000, 'a')), huge, std::string("\0\0\0\0", 4)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes;
  if (!UnzipBuffer(data, size, bytes)) return 0;
  // The size test also keeps the four reads below in bounds.
  if (size < 4 || bytes.size() > MaxUnzipLength) std::abort();
  // Each byte is widened first, as 0x80 shifted by 24 would not fit a signed int; 01 02 00 00
  // gives 513.
  const uint32_t length = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                          uint32_t{data[3]} << 24;
  if (bytes.size() != length) std::abort();
  std::string again;
  if (!UnzipString(ZipString(bytes), again) || again != bytes) std::abort();
  return 0;
}
