/*
 * Fills a picture pixel by pixel from a formula chosen by kind, using the coordinates, a small
 * fixed colour table and a seeded generator. The same kind, size and seed give the same pixels, so
 * a failing test can be repeated.
 */
#include "tests/support/PictureSamples.h"

#include <random>
#include <stdexcept>

TSamplePicture MakeSamplePicture(const std::string& kind, int32_t width, int32_t height, uint32_t seed) {
  TSamplePicture p{kind, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  std::mt19937 rng(seed);
  const uint32_t few[6] = {0xFF102030, 0xFFFFFFFF, 0x80FF0000, 0x00000000, 0xFF00FF00, 0xC0123456};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint32_t& px = p.Pixels[static_cast<size_t>(y) * width + x];
      // Drawn for each pixel whatever the kind, so a pixel's random value depends on seed, width
      // and position alone.
      const uint32_t r = rng();
      if (kind == "flat") {
        px = few[(x / 11 + y / 7) % 6];
      } else if (kind == "few") {
        px = few[(r % 3 + (x / 8 + y / 8)) % 6];
      } else if (kind == "gradient") {
        // The max keeps a picture one pixel wide or high from dividing by zero.
        px = 0xFF000000u | uint32_t(x * 255 / std::max(width - 1, 1)) << 16 | uint32_t(y * 255 / std::max(height - 1, 1)) << 8 |
             uint32_t((x * y) & 0xFF);
      } else if (kind == "alpha") {
        px = uint32_t((x * 37 + y * 11) & 0xFF) << 24 | (x / 8 % 2 ? 0x00AA5500u : 0x000055AAu);
      } else if (kind == "mirror") {
        // Each 16-pixel band repeats the band on its left, mirrored, and the band above, flipped.
        const int32_t mx = (x / 8) % 2 ? 15 - x % 16 : x % 16, my = (y / 8) % 2 ? 15 - y % 16 : y % 16;
        // mx runs 0 to 7 and back: x = 6 gives 6, and x = 9 gives 15 - 9 = 6.
        px = 0xFF000000u | uint32_t(mx * 16) << 16 | uint32_t(my * 16) << 8 | uint32_t((mx ^ my) * 8);
      } else if (kind == "noise") {
        px = r;
      } else if (kind == "mixed") {
        // Tiles of 16 pixels, shifted by three regions per tile row: x = 20, y = 16 gives (1 + 3)
        // % 5 = 4.
        const int32_t region = (x / 16 + 3 * (y / 16)) % 5;
        px = region == 0 ? few[0]
             : region == 1 ? few[r % 4]
             : region == 2 ? 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF)
             : region == 3 ? (r & 0x00FFFFFF) | uint32_t(r % 2 ? 255 : 0) << 24
                           : few[(x + y) % 2 + 1];
      } else {
        throw std::invalid_argument("unknown sample picture " + kind);
      }
    }
  return p;
}
