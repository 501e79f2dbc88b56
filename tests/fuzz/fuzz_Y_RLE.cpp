// fuzz-deps: graphics fuzzpictures
// fuzz-max-len: 1048576
// Tile pictures come from the disk and the package: every count, run and index may lie.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Y_RLE.h"
#include "graphics/Y_RLE_Blend.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/writers/FhEncoder.h"
#include "tests/support/PictureSamples.h"

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const char* tag : {"0a", "0d", "0c"})
    for (const char* kind : {"mixed", "flat", "gradient"}) {
      const TSamplePicture p = MakeSamplePicture(kind, 19, 13);
      seeds.push_back(EncodeFh({p.Width, p.Height, p.Pixels}, {tag, "FH"}));
    }
  for (const char* tag : {"0a", "0c"}) {
    const TSamplePicture p = MakeSamplePicture("noise", 400, 300);
    seeds.push_back(EncodeFh({p.Width, p.Height, p.Pixels}, {tag, "FH"}));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGameReadStream stream(data, data + size);
  TRLEPixelsBuf pic;
  try {
    pic.LoadFromStream(TGameReadStream::ReadProc, stream);
  } catch (const ExceptionLoadFromStream&) {
    return 0;
  }
  // Draw a window of the picture, shifted so that clipping on every side is used.
  const int32_t w = std::min(pic.GetWidth(), 70) + 3, h = std::min(pic.GetHeight(), 70) + 3;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  pic.DrawTo({out.data(), w * 4, w, h}, 0, 0);
  pic.DrawTo({out.data(), w * 4, w, h}, -5, 2);
  TRLETileImage part = pic.GetTileImage();
  part.X = part.Width / 3;
  part.Width -= part.X;
  DrawRLETiles({out.data(), w * 4, w, h}, 1, -1, part);
  return 0;
}
