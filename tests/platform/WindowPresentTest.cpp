/*
 * Checks copying 32-bit pixels onto SDL surfaces in several formats, and showing them in a window.
 * Both parts read the result back through readPixel and also cover clipping and null targets.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/WindowPresent.h"

namespace {

// Copies only the pixel's own bytes into a zeroed value, so on a little-endian machine a 16-bit
// pixel comes back with its upper half zero.
uint32_t readPixel(SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  uint32_t v = 0;
  std::memcpy(&v, p, s->format->BytesPerPixel);
  return v;
}

TEST(WindowPresent, ConvertsToTheSurfaceFormatAndClips) {
  // 3 x 2 pixels stored bottom-up: the top row is the second in memory.
  const uint32_t memory[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80FFFFFF, 0xFF102030, 0xFF000000};
  // With a stride of -12 bytes, three pixels back, row 0 starts at memory[3] and row 1 at
  // memory[0].
  const uint32_t* top = memory + 3;
  struct Case { Uint32 format; uint32_t topLeft, topMiddle, bottomRight; };
  // For RGB565, 0xFF102030 keeps 5, 6 and 5 bits: red 2, green 8, blue 6, packed as 0x1106.
  const Case cases[] = {
      {SDL_PIXELFORMAT_ARGB8888, 0x80FFFFFF, 0xFF102030, 0xFFFF0000},
      {SDL_PIXELFORMAT_RGB888, 0x80FFFFFF, 0xFF102030, 0xFFFF0000},  // the alpha byte is not looked at
      {SDL_PIXELFORMAT_ABGR8888, 0x80FFFFFF, 0xFF302010, 0xFF0000FF},
      {SDL_PIXELFORMAT_RGB565, 0xFFFF, 0x1106, 0xF800},
  };
  for (const Case& c : cases) {
    // One column wider than the source, so column 3 must stay zero.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, SDL_BITSPERPIXEL(c.format), c.format);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    SDL_memset(s->pixels, 0, size_t(s->pitch) * s->h);
    // The second rectangle reaches past both sides and is clipped.
    ASSERT_TRUE(CopyPixelsToSurface(s, top, -12, 3, 2, {{0, 0, 2, 1}, {2, -5, 99, 99}}));
    EXPECT_EQ(readPixel(s, 0, 0), c.topLeft) << SDL_GetPixelFormatName(c.format);
    EXPECT_EQ(readPixel(s, 1, 0), c.topMiddle) << SDL_GetPixelFormatName(c.format);
    EXPECT_EQ(readPixel(s, 0, 1), 0u) << "outside the rectangles";
    // Only the second rectangle reaches column 2; its lower pixel is memory[2].
    EXPECT_EQ(readPixel(s, 2, 1), c.bottomRight) << SDL_GetPixelFormatName(c.format);
    EXPECT_EQ(readPixel(s, 3, 1), 0u) << "beyond the pixels";
    SDL_FreeSurface(s);
  }
  EXPECT_FALSE(CopyPixelsToSurface(nullptr, top, -12, 3, 2, {{0, 0, 3, 2}}));
}

TEST(WindowPresent, ShowsPixelsInAWindow) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();  // the dummy driver in tests
  SDL_Window* window = SDL_CreateWindow("present", 0, 0, 4, 3, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  std::vector<uint32_t> pixels(4 * 3, 0xFF336699);
  // The stride is 16 bytes: four pixels of four bytes.
  ASSERT_TRUE(PresentPixels(window, pixels.data(), 16, 4, 3, {{1, 1, 3, 2}})) << SDL_GetError();
  SDL_Surface* s = SDL_GetWindowSurface(window);
  uint8_t r = 0, g = 0, b = 0;
  // Decoded through the window's own format, which the test does not choose.
  SDL_GetRGB(readPixel(s, 1, 1), s->format, &r, &g, &b);
  EXPECT_EQ(r, 0x33);
  EXPECT_EQ(g, 0x66);
  EXPECT_EQ(b, 0x99);
  EXPECT_TRUE(PresentPixels(window, pixels.data(), 16, 4, 3, {{10, 10, 20, 20}})) << "nothing inside: nothing to show";
  EXPECT_FALSE(PresentPixels(nullptr, pixels.data(), 16, 4, 3, {{0, 0, 1, 1}}));
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
