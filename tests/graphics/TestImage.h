#pragma once
// Pictures for the drawing tests: exactly as many pixels as they show (so the sanitizer
// sees any access outside), top-down or bottom-up.

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/Y_Types.h"

struct TestImage {
  int w = 0, h = 0;
  bool bottomUp = false;
  std::vector<TARGBColor32> px;

  TestImage(int width, int height, uint32_t seed, bool upsideDown = false)
      : w(width), h(height), bottomUp(upsideDown), px(size_t(width) * height) {
    std::mt19937 rng(seed);
    for (TARGBColor32& p : px) {
      const uint32_t pick = rng() % 6;
      const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
      p = a << 24 | (rng() & 0xFFFFFF);
    }
  }

  TPixelsBuf buf() {
    if (px.empty()) return TPixelsBuf{nullptr, w * 4, w, h};
    if (bottomUp) return TPixelsBuf{&px[size_t(h - 1) * w], -w * 4, w, h};
    return TPixelsBuf{px.data(), w * 4, w, h};
  }
  TARGBColor32& at(int x, int y) { return px[size_t(bottomUp ? h - 1 - y : y) * w + x]; }
  bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};
