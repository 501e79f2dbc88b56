// fuzz-deps: graphics
// GIF files come from the disk; giflib's error codes must end as a failure result, and no
// image may write outside its logical screen.
#include <cstdint>
#include <string>

#include "graphics/PictureCodecs.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/fuzz/PictureFuzz.h"
#include "tests/support/PictureWriters.h"

std::vector<std::string> FuzzSeeds() {
  TGifFixture plain;
  plain.ScreenWidth = plain.Width = 4;
  plain.ScreenHeight = plain.Height = 3;
  plain.Palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 12; ++i) plain.Indexes.push_back(uint8_t(i % 4));
  TGifFixture placed = plain;
  placed.Transparent = 1;
  placed.Interlaced = true;
  placed.ScreenWidth = 6;
  placed.ScreenHeight = 9;
  placed.Left = 2;
  placed.Top = 5;
  return {WriteGif(plain), WriteGif(placed)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedPicture picture;
  std::string error;
  if (DecodeGif({data, size}, picture, error) &&
      picture.Pixels.size() != size_t(picture.Width) * size_t(picture.Height))
    __builtin_trap();
  LoadPictureForFuzzing("in.gif", data, size);
  return 0;
}
