// fuzz-deps: graphics fuzzpictures
// fuzz-max-len: 1048576
// Block-coded pictures come from the package and the disk: header, sections, streams,
// counts and references may all lie.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/fheReader.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/writers/FheEncoder.h"
#include "tests/support/PictureSamples.h"

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  const TFheEncodeOptions options[] = {{}, {true}, {false, true, true}, {true, true, false, false, true}};
  for (const auto& o : options)
    for (const char* kind : {"mixed", "mirror", "alpha"}) {
      const TSamplePicture p = MakeSamplePicture(kind, 21, 11);
      seeds.push_back(EncodeFhe(p.Width, p.Height, p.Pixels, o));
    }
  // Large enough to reach the size checks: a 400 x 300 picture of each kind of content.
  for (const char* kind : {"noise", "mixed"}) {
    const TSamplePicture p = MakeSamplePicture(kind, 400, 300);
    seeds.push_back(EncodeFhe(p.Width, p.Height, p.Pixels, {false, true, true}));
    seeds.push_back(EncodeFhe(p.Width, p.Height, p.Pixels, {true}));
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFheImageInfo info;
  if (!FheReadHeader(data, data + size, &info)) return 0;
  // What the loader checks before it sizes anything (which bounds the scratch area by the
  // picture), and a picture size that keeps runs quick.
  if (!FheHeaderIsSane(info, size) || uint64_t{info.Width} * info.Height > (1u << 18)) return 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(info.Width) * info.Height);
  std::vector<uint8_t> work(info.WorkSize);
  const TFheTarget target{pixels.data(), static_cast<int32_t>(info.Width), static_cast<int32_t>(info.Height),
                          static_cast<int32_t>(info.Width * 4), 1};
  FheDecode(data, data + size, target, work.data(), work.data() + work.size());
  return 0;
}
