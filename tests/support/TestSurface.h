#pragma once
// A plain pixel surface for reader tests: top-down rows of ARGB pixels, cleared to a
// marker colour on every SetSize so tests can see which pixels a reader wrote.

#include <cstdint>
#include <vector>

#include "graphics/Y_Types.h"

class TTestSurface : public IARGBColor32Surface {
 public:
  static constexpr TARGBColor32 kUnwritten = 0x12345678;

  void GetPixelsBuf(TPixelsBuf& buf) override {
    buf.Bits = Pixels.empty() ? nullptr : Pixels.data();
    buf.Pitch = Width * 4;
    buf.Width = Width;
    buf.Height = Height;
  }
  void PixelsChanged(const TPixelsBuf&) override { ++ChangedCalls; }
  void SetSize(int32_t width, int32_t height) override {
    Width = width;
    Height = height;
    Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kUnwritten);
    ++SetSizeCalls;
  }
  TARGBColor32 At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }

  int32_t Width = 0, Height = 0;
  std::vector<TARGBColor32> Pixels;
  int SetSizeCalls = 0, ChangedCalls = 0;
};
