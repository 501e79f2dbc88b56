// fuzz-deps: graphics
// JPEG files come from the disk; libjpeg's long jumps must end as a failure result, never
// as a crash or an unbounded allocation.
#include <cstdint>
#include <string>

#include "graphics/PictureCodecs.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/fuzz/PictureFuzz.h"
#include "tests/support/PictureWriters.h"

std::vector<std::string> FuzzSeeds() {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 8 * 8; ++i) rgb.insert(rgb.end(), {uint8_t(i * 4), 90, uint8_t(255 - i)});
  return {WriteJpeg(8, 8, rgb), WriteJpeg(8, 8, rgb, false, true),
          WriteJpeg(4, 4, std::vector<uint8_t>(16, 30), true)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedPicture picture;
  std::string error;
  if (DecodeJpeg({data, size}, picture, error) &&
      picture.Pixels.size() != size_t(picture.Width) * size_t(picture.Height))
    __builtin_trap();
  LoadPictureForFuzzing("in.jpg", data, size);
  return 0;
}
