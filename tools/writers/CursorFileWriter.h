#pragma once
// Writes Windows ".cur" cursor files for the resource kit and tests: the icon directory and, per picture, a DIB
// (header, palette, colour rows and AND mask, both bottom-up) or a PNG.

#include <cstdint>
#include <string>
#include <vector>

struct CurPicture {
  int Width, Height;  // as the directory gives them (256 is written as 0)
  int HotX, HotY;
  std::string Data;   // CurDib or CurPng bytes
};
std::string CurFile(const std::vector<CurPicture>& pictures);

// pixels: palette indexes for 1, 4 and 8 bits, ARGB otherwise (alpha kept only at 32 bits);
// mask: one value per pixel, non-zero where the AND mask bit is set; empty for no mask rows.
std::string CurDib(int width, int height, int bits, const std::vector<uint32_t>& pixels,
                   const std::vector<uint8_t>& mask, const std::vector<uint32_t>& palette = {});
std::string CurPng(int width, int height, const std::vector<uint32_t>& argb);
