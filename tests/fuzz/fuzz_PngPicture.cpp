// fuzz-deps: graphics
// PNG files come from picture packages and the disk; libpng's long jumps must end as a
// failure result, never as a crash or an unbounded allocation.
#include <cstdint>
#include <string>

#include "graphics/PictureCodecs.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/fuzz/PictureFuzz.h"
#include "tests/support/PictureWriters.h"

std::vector<std::string> FuzzSeeds() {
  TPngFixture rgb;
  rgb.Width = 4;
  rgb.Height = 2;
  rgb.Rows.assign(4 * 2 * 3, 0x5A);
  TPngFixture palette;
  palette.Width = 3;
  palette.Height = 3;
  palette.ColorType = PNG_COLOR_TYPE_PALETTE;
  palette.Palette = {{1, 2, 3}, {4, 5, 6}};
  palette.Trans = {0};
  palette.Rows = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  palette.Interlaced = true;
  TPngFixture greyAlpha;
  greyAlpha.Width = 2;
  greyAlpha.Height = 2;
  greyAlpha.ColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  greyAlpha.BitDepth = 16;
  greyAlpha.Rows.assign(2 * 2 * 4, 0x80);
  return {WritePng(rgb), WritePng(palette), WritePng(greyAlpha)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedPicture picture;
  std::string error;
  if (DecodePng({data, size}, picture, error) &&
      picture.Pixels.size() != size_t(picture.Width) * size_t(picture.Height))
    __builtin_trap();
  LoadPictureForFuzzing("in.png", data, size);
  return 0;
}
