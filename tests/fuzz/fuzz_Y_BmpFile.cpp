// fuzz-deps: graphics writers
// fuzz-max-len: 1048576
// Bitmap files arrive from the disk and the package as they are.
#include <cstdint>
#include <string>

#include "graphics/Y_BmpFile.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/writers/BmpWriter.h"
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

namespace {
// 600 x 400 pictures (about 700 KiB at 24 bits), written by the fixture writer.
std::string largeBmp(uint16_t bits) {
  TBmpLayout spec;
  spec.Width = 600;
  spec.Height = 400;
  spec.BitCount = bits;
  for (uint32_t i = 0; i < 256 && bits == 8; ++i) spec.Palette.push_back(i * 0x010101u);
  for (int y = 0; y < spec.Height; ++y) {
    std::vector<uint32_t> rgb;
    std::vector<int> indices;
    for (int x = 0; x < spec.Width; ++x) {
      rgb.push_back(uint32_t(x * 7 + y) * 0x10203u);
      indices.push_back((x ^ y) & 0xFF);
    }
    spec.Rows.push_back(bits == 8 ? PackIndices(indices, 8) : PackBgr24(rgb));
  }
  return BuildBmp(spec);
}
}  // namespace

std::vector<std::string> FuzzSeeds() {
  return {bmp(3, 2, 24, 0, "", std::string(24, '\x40')),
          bmp(5, -1, 4, 0, le(0xFF0000, 4) + le(0x00FF00, 4), "\x01\x10\x11\x00"),
          bmp(2, 2, 16, 3, le(0xF800, 4) + le(0x07E0, 4) + le(0x1F, 4), std::string(8, '\x7F')),
          bmp(9, 1, 1, 0, le(0, 4) + le(0xFFFFFF, 4), std::string("\xA5\x80\x00\x00", 4)),
          bmp(2, 1, 8, 0, le(0x123456, 4), std::string("\x00\xFF\x00\x00", 4)), largeBmp(24), largeBmp(8)};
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
