/*
 * Pins down the exact integer results of the colour, pixel buffer, clipping, shared memory and
 * rectangle helpers. Most tests run a table of inputs and expected outputs through one loop, so a
 * new edge case is usually one more row. Coordinates are half-open for rectangles and blits, while
 * a clipped line ends on its last visible pixel. The shared memory tests depend on call order,
 * because a named block lives only as long as the handle that created it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "graphics/Y_Types.h"

namespace {

TEST(Colours, MakeAndConvert) {
  EXPECT_EQ(MakeARGBColor32(172, 255, 140, 255), 0xFFACFF8Cu);
  // Each component is cut to its low byte, not clamped: 0x1AC gives AC and 0x18C gives 8C.
  EXPECT_EQ(MakeARGBColor32(0x1AC, 0x2FF, 0x18C, 0x3FF), 0xFFACFF8Cu);
  EXPECT_EQ(AsARGBColor32(0x12345678), 0x12345678u);
  // The input has red in its low byte, so FF, 80, 00 read upwards become red, green, blue, and
  // alpha is set to FF.
  EXPECT_EQ(ColorToARGBColor32(0x000080FF), 0xFFFF8000u);
  EXPECT_EQ(ColorToARGBColor32(0x7F0080FF), 0xFFFF8000u);  // top byte dropped
  // A system colour index: the window background is white.
  EXPECT_EQ(ColorToARGBColor32(static_cast<int32_t>(0xFF000005)), 0xFFFFFFFFu);
}

TEST(Colours, ClampTable) {
  struct Case { int32_t v; uint8_t out; };
  for (const Case& c : {Case{-0x20000, 0}, Case{-1, 0}, Case{0, 0}, Case{77, 77}, Case{255, 255},
                        Case{256, 255}, Case{0x20000, 255}})
    EXPECT_EQ(ClampByte(c.v), c.out) << c.v;
}

TEST(Colours, HslRoundTripsAndShifts) {
  THSLColor hsl;
  // A grey has no hue or saturation, and lightness carries eight fraction bits: 200 * 256 = 51200.
  ARGBColor32ToHSL(MakeARGBColor32(200, 200, 200, 9), hsl);
  EXPECT_EQ(hsl.Saturation, 0);
  EXPECT_EQ(hsl.Hue, 0);
  EXPECT_EQ(hsl.Lightness, 51200);
  // The HSL form holds no alpha, so the 9 is lost and the caller supplies a new one.
  EXPECT_EQ(HSLToARGBColor32(hsl, 77), MakeARGBColor32(200, 200, 200, 77));

  // A full hue turn is 65536. Half a turn takes red to cyan, with 254 instead of 255 from integer
  // rounding, and a whole turn equals no shift. Even a zero shift goes through HSL and back, which
  // costs 51 and 102 one step each. Lightness saturates, so adding 65536 gives white.
  struct Case { TARGBColor32 in; int32_t dh, dl, ds; TARGBColor32 out; };
  const Case cases[] = {
      {MakeARGBColor32(255, 0, 0, 255), 32768, 0, 0, MakeARGBColor32(0, 254, 254, 255)},
      {MakeARGBColor32(51, 102, 153, 255), 0, 0, 0, MakeARGBColor32(50, 101, 153, 255)},
      {MakeARGBColor32(51, 102, 153, 40), 65536, 0, 0, MakeARGBColor32(50, 101, 153, 40)},
      {MakeARGBColor32(255, 0, 0, 255), 0, 65536, 0, MakeARGBColor32(255, 255, 255, 255)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShiftHSL(c.in, c.dh, c.dl, c.ds), c.out) << std::hex << c.in;
}

TEST(Colours, HueToChannelSegments) {
  // M1 = 0, M2 = 65280: D = 4080; the rising, flat, falling and low sixths.
  EXPECT_EQ(HueToChannel(0, 65280, 0), 0);
  // A sixth of the turn is about 10923, so 5461 is halfway up the rising part: 6 * 5461 = 32766,
  // giving 32638, about half of M2.
  EXPECT_EQ(HueToChannel(0, 65280, 5461), 4080 * 32766 / 4096);
  EXPECT_EQ(HueToChannel(0, 65280, 21845), 65280);
  // The falling part counts down from four sixths: 0x40000 - 6 * 40000 = 22144, which gives 22057.
  EXPECT_EQ(HueToChannel(0, 65280, 40000), 4080 * (0x40000 - 240000) / 4096);
  EXPECT_EQ(HueToChannel(0, 65280, 50000), 0);
  EXPECT_EQ(HueToChannel(0, 65280, 65536 + 21845), 65280);  // one wrap
  // One turn is added to a negative hue: -43691 + 65536 = 21845, the flat part again.
  EXPECT_EQ(HueToChannel(0, 65280, -43691), 65280);
}

// Every pixel holds its own index under an opaque alpha, so a value read back tells where it came
// from.
std::vector<TARGBColor32> numbered(int w, int h) {
  std::vector<TARGBColor32> px(size_t(w) * h);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i);
  return px;
}

TEST(PixelsBuf, AccessAndViews) {
  auto px = numbered(4, 3);
  // The pitch is in bytes: four pixels of four bytes make 16.
  const TPixelsBuf buf{px.data(), 16, 4, 3};
  EXPECT_EQ(PixelsBufGetPixel(buf, 2, 1), 0xFF000006u);
  PixelsBufSetPixel(buf, 3, 2, 7);
  EXPECT_EQ(px[11], 7u);
  // Outside the buffer the nearest edge pixel is returned with its alpha cleared. (9, 1) is taken
  // from (3, 1), index 7, and keeps only the colour.
  EXPECT_EQ(GetPixelClamped(buf, -1, 0), 0x00000000u);
  EXPECT_EQ(GetPixelClamped(buf, 1, 0), 0xFF000001u);
  EXPECT_EQ(GetPixelClamped(buf, 9, 1), 0x00000007u);

  TPixelsBuf sub;
  // The arguments are two corners. (-2, 1)-(2, 9) is cut to (0, 1)-(2, 3), so the view starts at
  // pixel 4 and shares the parent's pitch.
  GetSubPixelsBufClipped(buf, -2, 1, 2, 9, sub);
  EXPECT_EQ(sub.Bits, &px[4]);
  EXPECT_EQ(sub.Pitch, 16);
  EXPECT_EQ(sub.Width, 2);
  EXPECT_EQ(sub.Height, 2);
  // A left edge equal to the width leaves nothing, and the height goes to 0 together with the
  // width.
  GetSubPixelsBufClipped(buf, 4, 0, 9, 3, sub);
  EXPECT_EQ(sub.Width, 0);
  EXPECT_EQ(sub.Height, 0);

  TPixelsBuf other{nullptr, 0, 1, 1};
  SwapPixelsBuf(sub, other);
  EXPECT_EQ(sub.Width, 1);
}

TEST(PixelsBuf, RefViewsAndFlip) {
  std::vector<uint8_t> bytes(40);
  TPixelsBufRef ref{bytes.data(), 10, 20, 4, 4, 3, {1, 2, 3}};
  // Row 1 starts at byte 10, and five pixels of 4 bits round down to 2 bytes.
  EXPECT_EQ(GetPixelPtrRef(ref, 5, 1), bytes.data() + 12);
  // A 15-bit pixel takes two whole bytes, so x = 3 is at byte 6, not at 45 / 8 = 5.
  ref.BitsPerPixel = 15;
  EXPECT_EQ(GetPixelPtrRef(ref, 3, 0), bytes.data() + 6);
  ref.BitsPerPixel = 1;
  EXPECT_EQ(GetPixelPtrRef(ref, 9, 2), bytes.data() + 21);
  ref.BitsPerPixel = 4;

  TPixelsBufRef sub;
  // Row 1 plus two 4-bit pixels is byte 10 + 1. The right edge 30 is cut to 20, which leaves a
  // width of 18.
  GetSubPixelsBufRefClipped(ref, 2, 1, 30, 3, sub);
  EXPECT_EQ(sub.Bits, bytes.data() + 11);
  EXPECT_EQ(sub.Width, 18);
  EXPECT_EQ(sub.Height, 2);
  EXPECT_EQ(sub.Palette.size(), 3u);
  // An empty view drops its pointer, pitch and palette but keeps the pixel format, so that can
  // still be read.
  GetSubPixelsBufRefClipped(ref, 2, 4, 30, 9, sub);
  EXPECT_EQ(sub.Bits, nullptr);
  EXPECT_EQ(sub.Pitch, 0);
  EXPECT_TRUE(sub.Palette.empty());
  EXPECT_EQ(sub.BitsPerPixel, 4);
  EXPECT_EQ(sub.Format, 3);

  TPixelsBufRef flipped = ref;
  // Flipping moves no pixels: the pointer goes to the last row, 3 * 10, and the pitch turns
  // negative.
  FlipPixelsBufRef(flipped);
  EXPECT_EQ(flipped.Bits, bytes.data() + 30);
  EXPECT_EQ(flipped.Pitch, -10);
  // A single row is its own mirror image and keeps its positive pitch.
  TPixelsBufRef oneRow{bytes.data(), 10, 20, 1, 4, 3, {}};
  FlipPixelsBufRef(oneRow);
  EXPECT_EQ(oneRow.Bits, bytes.data());
  EXPECT_EQ(oneRow.Pitch, 10);
}

TEST(Clipping, ClipRect) {
  struct Case { int w, h, x1, y1, x2, y2; bool ok; int ox1, oy1, ox2, oy2; };
  const Case cases[] = {
      {10, 8, 2, 3, 5, 6, true, 2, 3, 5, 6},      {10, 8, -4, -1, 20, 30, true, 0, 0, 10, 8},
      {10, 8, 10, 0, 12, 4, false, 10, 0, 12, 4}, {10, 8, 0, 0, 0, 4, false, 0, 0, 0, 4},
      {10, 8, 5, 5, 3, 7, false, 5, 5, 3, 7},     {0, 0, 0, 0, 1, 1, false, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    // A refused rectangle must come back unchanged, so its coordinates are compared as well.
    EXPECT_EQ(ClipRect(c.w, c.h, x1, y1, x2, y2), c.ok);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.ox1, c.oy1, c.ox2, c.oy2}));
  }
}

TEST(Clipping, ClipBlitRect) {
  // Cutting the left or top of the destination moves the source start along: x = -5 becomes 0 and
  // sx1 becomes 5. At (15, 7) only 5 columns and 3 rows fit, so the source end shrinks. A source
  // rectangle reaching beyond the source is refused, not trimmed. The INT32 rows would overflow if
  // x + width were added in 32 bits.
  struct Case { int x, y, sx1, sy1, sx2, sy2; bool ok; int ox, oy, osx1, osy1, osx2, osy2; };
  // Destination 20 x 10, source 8 x 6.
  const Case cases[] = {
      {3, 2, 0, 0, 8, 6, true, 3, 2, 0, 0, 8, 6},
      {-5, 0, 0, 0, 8, 6, true, 0, 0, 5, 0, 8, 6},
      {0, 0, 0, 0, 9, 6, false, 0, 0, 0, 0, 9, 6},   // one beyond the source
      {15, 7, 0, 0, 8, 6, true, 15, 7, 0, 0, 5, 3},
      {20, 0, 0, 0, 8, 6, false, 20, 0, 0, 0, 0, 6},
      {-8, 0, 0, 0, 8, 6, false, 0, 0, 8, 0, 8, 6},
      {0, 0, 6, 0, 2, 6, false, 0, 0, 6, 0, 2, 6},    // reversed
      {INT32_MAX, 0, 0, 0, 8, 6, false, 0, 0, 0, 0, 0, 0},
      {INT32_MIN, 0, 0, 0, 8, 6, false, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y, sx1 = c.sx1, sy1 = c.sy1, sx2 = c.sx2, sy2 = c.sy2;
    EXPECT_EQ(ClipBlitRect(20, 10, x, y, 8, 6, sx1, sy1, sx2, sy2), c.ok) << c.x << "," << c.sx2;
    // Unlike ClipRect, nothing is promised about the coordinates after a refusal.
    if (!c.ok) continue;
    EXPECT_EQ((std::vector<int>{x, y, sx1, sy1, sx2, sy2}),
              (std::vector<int>{c.ox, c.oy, c.osx1, c.osy1, c.osx2, c.osy2}));
  }
}

TEST(Clipping, ClipSizeAndMulDiv) {
  int w = 30, h = 4;
  EXPECT_TRUE(ClipSize(w, h, 10, 10));
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 4);
  w = 0;
  EXPECT_FALSE(ClipSize(w, h, 10, 10));
  EXPECT_EQ(MulDiv64(100000, 100000, 400000), 25000);  // the product needs 64 bits
  EXPECT_EQ(MulDiv64(-7, 3, 2), -10);  // toward zero
  // 46341 squared is 2147488281, just above the largest 32-bit int.
  EXPECT_EQ(MulDiv64(46341, 46341, 46341), 46341);
  // A zero divisor yields 0 instead of a trap.
  EXPECT_EQ(MulDiv64(5, 5, 0), 0);
}

TEST(Clipping, ClipLine) {
  // Ends are inclusive, so a window 4 wide ends a line at x = 3. For (-1, -10)-(20, 30), y = 0 is
  // reached at x = -1 + 10 * 21 / 40 = 4, and x = 9 at y = -10 + 10 * 40 / 21 = 9. The two-billion
  // row has a difference that does not fit in 32 bits.
  struct Case { int w, h, x1, y1, x2, y2; bool ok; int ox1, oy1, ox2, oy2; };
  const Case cases[] = {
      {4, 8, -10, 5, 10, 5, true, 0, 5, 3, 5},
      {4, 8, -10, -3, 10, -3, false, 0, 0, 0, 0},
      {10, 10, 2, 3, 7, 8, true, 2, 3, 7, 8},
      {10, 10, 5, -5, 5, 20, true, 5, 0, 5, 9},
      // A point moved vertically into the window must not be clipped again on its
      // old x side (that put this one on row -7).
      {10, 10, -1, -10, 20, 30, true, 4, 0, 9, 9},
      {10, 10, -5, 4, 4, -5, false, 0, 0, 0, 0},  // passes by the corner
      {10, 10, -2000000000, 5, 2000000000, 5, true, 0, 5, 9, 5},
  };
  for (const Case& c : cases) {
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(ClipLine(x1, y1, x2, y2, 0, 0, c.w, c.h), c.ok) << c.x1 << "," << c.y1;
    if (!c.ok) continue;
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.ox1, c.oy1, c.ox2, c.oy2}));
  }
}

TEST(Clipping, ClipLineResultsStayInsideForRandomSegments) {
  // A fixed seed makes a failing segment repeatable. Coordinates run from -20 to 40, so ends fall
  // on all sides of the 10 x 7 window. The shift drops the low bits, which repeat quickly in this
  // kind of generator.
  uint32_t seed = 12345;
  auto next = [&] { seed = seed * 1664525 + 1013904223; return int((seed >> 8) % 61) - 20; };
  for (int i = 0; i < 20000; ++i) {
    int x1 = next(), y1 = next(), x2 = next(), y2 = next();
    if (!ClipLine(x1, y1, x2, y2, 0, 0, 10, 7)) continue;
    ASSERT_TRUE(x1 >= 0 && x1 < 10 && y1 >= 0 && y1 < 7) << x1 << "," << y1;
    ASSERT_TRUE(x2 >= 0 && x2 < 10 && y2 >= 0 && y2 < 7) << x2 << "," << y2;
  }
}

// The process id keeps test runs in parallel from opening each other's blocks.
std::string blockName(const char* what) {
  return "korvath-test-" + std::string(what) + "-" + std::to_string(getpid());
}

TEST(SharedMemory, NamedBlockIsSharedKeepsItsSizeAndGoesWithItsCreator) {
  const std::string name = blockName("named");
  void* view = nullptr;
  TSharedMappingHandle owner = MapSharedMemory(-1, view, true, name, 788);
  ASSERT_TRUE(owner);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(SharedMemorySize(owner), 788u);
  // Six bytes include the terminating zero that the string comparison below relies on.
  std::memcpy(view, "hello", 6);

  void* second = nullptr;
  TSharedMappingHandle opener = MapSharedMemory(-1, second, false, name, 4096);
  ASSERT_TRUE(opener);
  EXPECT_FALSE(opener->Created());
  EXPECT_EQ(SharedMemorySize(opener), 788u);  // the existing size, not the asked one
  EXPECT_STREQ(static_cast<const char*>(second), "hello");
  // Unmapping clears both the handle and the caller's pointer.
  UnmapSharedMemory(opener, second);
  EXPECT_FALSE(opener);
  EXPECT_EQ(second, nullptr);

  UnmapSharedMemory(owner, view);
  // Gone with its creator: mapping the name again creates a fresh block.
  TSharedMappingHandle again = MapSharedMemory(-1, view, true, name, 16);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Created());
  // The old block had an 'h' here; a fresh one is zero-filled.
  EXPECT_EQ(static_cast<const char*>(view)[0], 0);
  UnmapSharedMemory(again, view);
}

TEST(SharedMemory, FailuresLeaveNothingOpen) {
  // Starts as a non-null value to show that a failed call resets it.
  void* view = reinterpret_cast<void*>(1);
  EXPECT_FALSE(MapSharedMemory(-1, view, true, "a/b", 16));
  EXPECT_EQ(view, nullptr);
  EXPECT_FALSE(MapSharedMemory(-1, view, true, "", 0));
  EXPECT_FALSE(MapSharedMemory(-1, view, true, blockName("empty"), 0));
  TSharedMappingHandle none;
  UnmapSharedMemory(none, view);  // nothing to release
  EXPECT_EQ(SharedMemorySize(none), 0u);
}

TEST(SharedMemory, ReadOnlyFileView) {
  // mkstemp writes the final name into this array, so it cannot be a string literal.
  char path[] = "/tmp/korvath-map-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "abcdef", 6), 6);
  void* view = nullptr;
  // With a file, size 0 maps its whole length.
  TSharedMappingHandle file = MapSharedMemory(fd, view, false, "", 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(SharedMemorySize(file), 6u);
  EXPECT_EQ(std::string(static_cast<const char*>(view), 6), "abcdef");
  // Writing through a read-only view faults.
  EXPECT_DEATH(static_cast<volatile char*>(view)[0] = 'x', "");
  UnmapSharedMemory(file, view);
  close(fd);
  unlink(path);
}

}  // namespace

TEST(Rect, PointInRectIsHalfOpen) {
  // Right and bottom are excluded: x runs over 0 to 3 and y over 0 to 2.
  const TRect r{0, 0, 4, 3};
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_TRUE(r.Contains({3, 2}));
  EXPECT_FALSE(r.Contains({4, 0}));
  EXPECT_FALSE(r.Contains({0, 3}));
  EXPECT_FALSE(TRect{}.Contains({0, 0}));
}

TEST(Rect, IntersectionUnionAndTranslation) {
  struct Case {
    TRect a, b;
    TRect intersected, united;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
      // Touching edges share no pixel: the empty result is (0, 0, 0, 0).
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},
      {{-5, -5, 0, 0}, {-10, -1, -2, 7}, {-5, -1, -2, 0}, {-10, -5, 0, 7}},
      // Union takes corners as they stand, an empty operand included.
      {{4, 4, 6, 6}, {}, {}, {0, 0, 6, 6}},
  };
  for (const Case& c : cases) {
    // Both operand orders are checked, since the result must not depend on them.
    EXPECT_EQ(c.a.Intersected(c.b), c.intersected);
    EXPECT_EQ(c.b.Intersected(c.a), c.intersected);
    EXPECT_EQ(c.a.United(c.b), c.united);
    EXPECT_EQ(c.b.United(c.a), c.united);
  }
  const TRect r = TRect::FromSize(3, 4, 10, 20);
  EXPECT_EQ(r, (TRect{3, 4, 13, 24}));
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_EQ(r.Translated(-3, 1), (TRect{0, 5, 10, 25}));
  // Zero width or a reversed side is enough to count as empty.
  EXPECT_TRUE((TRect{5, 0, 5, 9}).IsEmpty());
  EXPECT_TRUE((TRect{0, 9, 5, 2}).IsEmpty());
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_EQ(FromRegionRect(ToRegionRect(r)), r);
}
