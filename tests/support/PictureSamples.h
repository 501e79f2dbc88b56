#pragma once
// Generated ARGB pictures for picture-format tests, each stressing other parts of a coder:
// flat areas, few colours per block, smooth gradients, mixed alpha, repeats and mirrors.

#include <cstdint>
#include <string>
#include <vector>

struct TSamplePicture {
  std::string Name;
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // ARGB, top row first
};

// kind: "flat", "few", "gradient", "alpha", "mirror", "noise", "mixed"
TSamplePicture MakeSamplePicture(const std::string& kind, int32_t width, int32_t height, uint32_t seed = 1);
