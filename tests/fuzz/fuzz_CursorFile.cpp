// fuzz-deps: platform writers
// fuzz-max-len: 1048576
// Cursor files ship beside the client, where anyone can change them: the icon directory,
// its entries' sizes and offsets, the DIB headers, palettes and masks and the PNG bodies
// may all lie.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CursorFile.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/writers/CursorFileWriter.h"

std::vector<std::string> FuzzSeeds() {
  auto argb = [](int w, int h) {
    std::vector<uint32_t> pixels;
    for (int i = 0; i < w * h; ++i) pixels.push_back(uint32_t(i * 2654435761u) | (i % 3 ? 0xFF000000u : 0u));
    return pixels;
  };
  auto indexes = [](int w, int h, uint32_t colours) {
    std::vector<uint32_t> pixels;
    for (int i = 0; i < w * h; ++i) pixels.push_back(uint32_t(i) % colours);
    return pixels;
  };
  auto mask = [](int w, int h) {
    std::vector<uint8_t> m;
    for (int i = 0; i < w * h; ++i) m.push_back(i % 5 == 0);
    return m;
  };
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080,
                                         0x123456, 0x654321, 0xABCDEF, 0xFEDCBA, 0x111111, 0x222222,
                                         0x333333, 0x444444, 0x555555, 0x666666};
  return {
      CurFile({{32, 32, 5, 7, CurDib(32, 32, 32, argb(32, 32), mask(32, 32))}}),
      CurFile({{16, 16, 0, 0, CurDib(16, 16, 1, indexes(16, 16, 2), mask(16, 16), {0x000000, 0xFFFFFF})},
               {32, 32, 31, 31, CurDib(32, 32, 4, indexes(32, 32, 16), mask(32, 32), palette)}}),
      CurFile({{24, 24, 3, 3, CurDib(24, 24, 8, indexes(24, 24, 16), mask(24, 24), palette)},
               {48, 48, 9, 9, CurDib(48, 48, 24, argb(48, 48), {})}}),
      CurFile({{32, 32, 1, 2, CurPng(32, 32, argb(32, 32))}}),
      // The largest entry a cursor may have: 256 x 256 at 32 bits, about 264 KiB.
      CurFile({{256, 256, 128, 128, CurDib(256, 256, 32, argb(256, 256), mask(256, 256))}}),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto image = DecodeCursorFile(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (image) {
    // What the decoder hands out must describe itself.
    if (image->Width <= 0 || image->Height <= 0 || image->Width > kMaxCursorSide || image->Height > kMaxCursorSide ||
        image->Pixels.size() != size_t(image->Width) * size_t(image->Height) || image->HotX < 0 ||
        image->HotX >= image->Width || image->HotY < 0 || image->HotY >= image->Height)
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
