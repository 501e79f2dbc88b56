// fuzz-deps: graphics
// Bitmap files arrive from the disk and the package as they are.
#include <cstdint>
#include <string>

#include "graphics/Y_BmpFile.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TestSurface.h"

namespace {
std::string le(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}
// File header, 40-byte information header, palette, rows.
std::string bmp(int32_t w, int32_t h, uint16_t bits, uint32_t compression, const std::string& tables, const std::string& rows) {
  const uint32_t offset = 54 + static_cast<uint32_t>(tables.size());
  return "BM" + le(offset + static_cast<uint32_t>(rows.size()), 4) + le(0, 4) + le(offset, 4) + le(40, 4) +
         le(static_cast<uint32_t>(w), 4) + le(static_cast<uint32_t>(h), 4) + le(1, 2) + le(bits, 2) + le(compression, 4) +
         le(static_cast<uint32_t>(rows.size()), 4) + std::string(16, '\0') + tables + rows;
}

// Sizes the reader accepts are allocated whole; past a million pixels the run is stopped
// after the reader's own checks, to keep the fuzzer quick.
struct TooLarge {};
class TSmallSurface : public TTestSurface {
 public:
  void SetSize(int32_t width, int32_t height) override {
    if (int64_t{width} * height > (1 << 20)) throw TooLarge{};
    TTestSurface::SetSize(width, height);
  }
};
}  // namespace

std::vector<std::string> FuzzSeeds() {
  return {bmp(3, 2, 24, 0, "", std::string(24, '\x40')),
          bmp(5, -1, 4, 0, le(0xFF0000, 4) + le(0x00FF00, 4), "\x01\x10\x11\x00"),
          bmp(2, 2, 16, 3, le(0xF800, 4) + le(0x07E0, 4) + le(0x1F, 4), std::string(8, '\x7F')),
          bmp(9, 1, 1, 0, le(0, 4) + le(0xFFFFFF, 4), std::string("\xA5\x80\x00\x00", 4)),
          bmp(2, 1, 8, 0, le(0x123456, 4), std::string("\x00\xFF\x00\x00", 4))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  TSmallSurface surface;
  try {
    TBmpFile(surface).LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
  } catch (const TooLarge&) {
  }
  return 0;
}
