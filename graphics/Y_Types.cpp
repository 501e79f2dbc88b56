/*
 * Holds arithmetic the drawing code shares: colour conversion, pixel addresses, clipping of
 * rectangles and lines, memory mappings and the conversion of reals to integers. Buffers are
 * views, so taking a part or flipping changes pointer, size and pitch, not pixels. The clipping
 * functions work on the caller's coordinates in place and report by their result whether something
 * is left; after false the coordinates may be half changed. Blit and line clipping compute in 64
 * bits so that far-off points do not wrap.
 */
#include "graphics/Y_Types.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

// Entry i holds i - ClampTableBias held to 0..255, so a sum that runs below 0 or above 255 is
// clamped by one lookup at sum + ClampTableBias.
uint8_t ClampTable[ClampTableSize];

namespace {

// Has its value before start-up code runs, so whichever caller reaches InitClampTable first,
// clampTableFilled or another file's initialiser, fills the table and later calls return at once.
bool clampTableReady = false;

// Filled before any drawing: the table is used by code that runs at start-up too.
const bool clampTableFilled = (InitClampTable(), true);

// The window system's default colours by system colour index, as red, green, blue.
struct SystemColour {
  uint8_t r, g, b;
};
constexpr SystemColour kSystemColours[] = {
    {200, 200, 200}, {0, 0, 0},       {153, 180, 209}, {191, 205, 219}, {240, 240, 240},
    {255, 255, 255}, {100, 100, 100}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},
    {180, 180, 180}, {244, 247, 252}, {171, 171, 171}, {0, 120, 215},   {255, 255, 255},
    {240, 240, 240}, {160, 160, 160}, {109, 109, 109}, {0, 0, 0},       {0, 0, 0},
    {255, 255, 255}, {105, 105, 105}, {227, 227, 227}, {0, 0, 0},       {255, 255, 225},
    {0, 0, 0},       {0, 102, 204},   {185, 209, 234}, {215, 228, 242}, {51, 153, 255},
    {240, 240, 240},
};

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t mulDiv(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : a * b / c; }

}  // namespace

void InitClampTable() {
  if (clampTableReady) return;
  for (int32_t i = 0; i < ClampTableSize; ++i)
    ClampTable[i] = static_cast<uint8_t>(std::clamp(i - ClampTableBias, 0, 255));
  clampTableReady = true;
}

TARGBColor32 ColorToARGBColor32(int32_t color) {
  uint32_t value = static_cast<uint32_t>(color);
  if (color < 0) {
    // A negative value names a system colour by its low byte: 0x80000005 is entry 5, white. An
    // index behind the table gives black. Other values hold red in the lowest byte.
    const uint32_t index = value & 0xFF;
    value = 0;
    if (index < std::size(kSystemColours)) {
      const SystemColour& c = kSystemColours[index];
      value = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
    }
  }
  return MakeARGBColor32(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 255);
}

void ARGBColor32ToHSL(TARGBColor32 colour, THSLColor& hsl) {
  const int32_t r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
  const int32_t mn = std::min({r, g, b}), mx = std::max({r, g, b});
  const int32_t sum = mn + mx;
  // Lightness runs from 0 to 510 * 128 = 65280, while a full turn of the hue is 65536.
  hsl.Lightness = sum * 128;
  if (mn == mx) {
    hsl.Saturation = 0;
    hsl.Hue = 0;
    return;
  }
  const int32_t diff = mx - mn;
  // mx > mn here, so sum is at least 1, and in the bright half it is at most 509, so neither
  // divisor is zero. Pure red gives 65664, slightly above 65536.
  hsl.Saturation = hsl.Lightness < 0x8000 ? (diff * 65536 + hsl.Lightness) / sum
                                          : (diff * 65536) / (511 - sum);
  int32_t hue;
  if (r == mx)
    hue = (g - b) * 10922 / diff;
  else if (g == mx)
    hue = (b - r) * 10922 / diff + 21845;
  else
    hue = (r - g) * 10922 / diff + 43690;
  // Only the red third can go below zero: magenta gives -10922, which becomes 54614.
  if (hue < 0) hue += 65536;
  hsl.Hue = hue;
}

int32_t HueToChannel(int32_t m1, int32_t m2, int32_t hue) {
  int64_t h = hue;
  if (h >= 65536)
    h -= 65536;
  else if (h < 0)
    h += 65536;
  // With six times the hue, 0x10000 is a sixth of a turn: the channel climbs from m1 to m2 in the
  // first sixth, stays for two, falls in the fourth and rests at m1. Dividing by 16 and then 4096
  // makes up the 65536: m1 = 0, m2 = 65536 and e = 0x8000 give 32768.
  const int64_t e = 6 * h;
  const int64_t d = (int64_t(m2) - m1) / 16;
  if (e < 0x10000) return clampToInt32(m1 + d * e / 4096);
  if (e < 0x30000) return m2;
  if (e < 0x40000) return clampToInt32(m1 + d * (0x40000 - e) / 4096);
  return m1;
}

TARGBColor32 HSLToARGBColor32(const THSLColor& hsl, uint32_t alpha) {
  const int64_t l = hsl.Lightness, s = hsl.Saturation;
  if (s == 0) {
    const uint32_t v = (static_cast<uint32_t>(hsl.Lightness) >> 8) & 0xFF;
    return MakeARGBColor32(v, v, v, alpha);
  }
  // The shifts in either half add up to 16, the scale of the product. Pure red (l = 32640, s =
  // 65664) gives m2 = 65343 and m1 = -63, which the channels bring back to 255 and 0.
  const int64_t m2 = l < 0x8000 ? (l * ((s + 65536) >> 3)) >> 13 : l + s - ((l * (s >> 2)) >> 14);
  const int32_t m2i = clampToInt32(m2), m1i = clampToInt32(2 * l - m2);
  auto channel = [&](int64_t hue) {
    // One wrap is all HueToChannel does; keep the argument within its reach.
    const int32_t v = HueToChannel(m1i, m2i, clampToInt32(hue));
    return static_cast<uint32_t>(std::clamp(v / 256, 0, 255));
  };
  return MakeARGBColor32(channel(int64_t(hsl.Hue) + 21845), channel(hsl.Hue),
                         channel(int64_t(hsl.Hue) - 21845), alpha);
}

TARGBColor32 ShiftHSL(TARGBColor32 colour, int32_t dHue, int32_t dLight, int32_t dSat) {
  THSLColor hsl;
  ARGBColor32ToHSL(colour, hsl);
  // One wrap brings a dHue within a turn either way back to 0..65535. A grey has hue 0, so raising
  // its saturation alone tints it red.
  int64_t hue = int64_t(hsl.Hue) + dHue;
  if (hue >= 65536)
    hue -= 65536;
  else if (hue < 0)
    hue += 65536;
  hsl.Hue = clampToInt32(hue);
  hsl.Lightness = static_cast<int32_t>(std::clamp<int64_t>(int64_t(hsl.Lightness) + dLight, 0, 65535));
  hsl.Saturation = static_cast<int32_t>(std::clamp<int64_t>(int64_t(hsl.Saturation) + dSat, 0, 65535));
  return HSLToARGBColor32(hsl, AlphaOf(colour));
}

uint8_t* GetPixelPtrRef(const TPixelsBufRef& ref, int32_t x, int32_t y) {
  uint8_t* row = static_cast<uint8_t*>(ref.Bits) + static_cast<ptrdiff_t>(y) * ref.Pitch;
  // 15-bit pixels fill two bytes, which x * 15 / 8 would miss. Below 8 bits the result is the byte
  // the pixel lies in: x = 3 at 4 bits is byte 1.
  if (ref.BitsPerPixel == 15) return row + static_cast<ptrdiff_t>(x) * 2;
  return row + static_cast<ptrdiff_t>(x) * ref.BitsPerPixel / 8;
}

TARGBColor32 GetPixelClamped(const TPixelsBuf& buf, int32_t x, int32_t y) {
  const int32_t cx = std::min(std::max(x, 0), buf.Width - 1);
  const int32_t cy = std::min(std::max(y, 0), buf.Height - 1);
  const TARGBColor32 c = PixelsBufGetPixel(buf, cx, cy);
  // A point outside takes the colour of the nearest edge pixel with alpha 0. The buffer needs at
  // least one pixel, or cx or cy becomes -1.
  return (cx != x || cy != y) ? (c & 0x00FFFFFF) : c;
}

void GetSubPixelsBufClipped(const TPixelsBuf& src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            TPixelsBuf& dst) {
  dst.Pitch = src.Pitch;
  if (!ClipRect(src.Width, src.Height, x1, y1, x2, y2)) {
    dst.Bits = nullptr;
    dst.Width = 0;
    dst.Height = 0;
    return;
  }
  GetSubPixelsBuf(src, x1, y1, x2, y2, dst);
}

void GetSubPixelsBuf(const TPixelsBuf& src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     TPixelsBuf& dst) {
  dst.Bits = GetPixelPtr(src, x1, y1);
  dst.Pitch = src.Pitch;
  dst.Width = x2 - x1;
  dst.Height = y2 - y1;
}

void GetSubPixelsBufRefClipped(const TPixelsBufRef& src, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2, TPixelsBufRef& dst) {
  dst.BitsPerPixel = src.BitsPerPixel;
  dst.Format = src.Format;
  if (!ClipRect(src.Width, src.Height, x1, y1, x2, y2)) {
    dst.Bits = nullptr;
    dst.Pitch = 0;
    dst.Width = 0;
    dst.Height = 0;
    dst.Palette.clear();
    return;
  }
  if (&dst != &src) dst.Palette = src.Palette;
  dst.Bits = GetPixelPtrRef(src, x1, y1);
  dst.Pitch = src.Pitch;
  dst.Width = x2 - x1;
  dst.Height = y2 - y1;
}

void FlipPixelsBufRef(TPixelsBufRef& ref) {
  if (ref.Height <= 1) return;
  // Starts at the last row and steps backwards; a second call restores the first state.
  ref.Bits = static_cast<uint8_t*>(ref.Bits) + static_cast<ptrdiff_t>(ref.Height - 1) * ref.Pitch;
  ref.Pitch = -ref.Pitch;
}

void SwapPixelsBuf(TPixelsBuf& a, TPixelsBuf& b) { std::swap(a, b); }

bool ClipRect(int32_t w, int32_t h, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  x1 = std::max(x1, 0);
  if (x1 >= w) return false;
  y1 = std::max(y1, 0);
  if (y1 >= h) return false;
  x2 = std::min(x2, w);
  if (x2 <= 0) return false;
  y2 = std::min(y2, h);
  return y2 > 0 && x1 < x2 && y1 < y2;
}

bool ClipBlitRect(int32_t dstW, int32_t dstH, int32_t& x, int32_t& y, int32_t srcW, int32_t srcH,
                  int32_t& srcX1, int32_t& srcY1, int32_t& srcX2, int32_t& srcY2) {
  if (srcX1 < 0 || srcY1 < 0 || srcX2 > srcW || srcY2 > srcH) return false;
  // 64-bit: a far-away destination point must not wrap into the buffer.
  int64_t px = x, py = y, sx1 = srcX1, sy1 = srcY1, sx2 = srcX2, sy2 = srcY2;
  if (px < 0) {
    // px is negative, so the source start moves right: x = -3 with source columns 0..10 and dstW =
    // 5 ends as 3..8 at x = 0.
    sx1 -= px;
    px = 0;
  }
  if (py < 0) {
    sy1 -= py;
    py = 0;
  }
  if (sx2 - sx1 + px >= dstW) sx2 = dstW - px + sx1;
  if (sy2 - sy1 + py >= dstH) sy2 = dstH - py + sy1;
  x = clampToInt32(px);
  y = clampToInt32(py);
  srcX1 = clampToInt32(sx1);
  srcY1 = clampToInt32(sy1);
  srcX2 = clampToInt32(sx2);
  srcY2 = clampToInt32(sy2);
  return sx1 < sx2 && sy1 < sy2;
}

bool ClipSize(int32_t& w, int32_t& h, int32_t maxW, int32_t maxH) {
  w = std::min(w, maxW);
  h = std::min(h, maxH);
  return w > 0 && h > 0;
}

int32_t MulDiv64(int32_t a, int32_t b, int32_t c) {
  return static_cast<int32_t>(mulDiv(a, b, c));
}

bool ClipLine(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t minX, int32_t minY,
              int32_t maxX, int32_t maxY) {
  const int64_t loX = minX, hiX = int64_t(maxX) - 1, loY = minY, hiY = int64_t(maxY) - 1;
  auto outcode = [&](int64_t x, int64_t y) {
    return (x < loX ? 1 : 0) | (x > hiX ? 2 : 0) | (y < loY ? 4 : 0) | (y > hiY ? 8 : 0);
  };
  int64_t ax = x1, ay = y1, bx = x2, by = y2;
  int c1 = outcode(ax, ay), c2 = outcode(bx, by);
  if ((c1 | c2) == 0) return true;
  if (c1 & c2) return false;
  // Each moved point gets its code recomputed: keeping the old x bits would let a point
  // that moved into the window (or out of it) be clipped again on the wrong side.
  if (c1 & 12) {
    // The two codes share no bit, so the ends lie on different rows and by - ay is not zero.
    const int64_t y = (c1 & 4) ? loY : hiY;
    ax += mulDiv(y - ay, bx - ax, by - ay);
    ay = y;
    c1 = outcode(ax, ay);
  }
  if (c2 & 12) {
    const int64_t y = (c2 & 4) ? loY : hiY;
    bx += mulDiv(y - by, ax - bx, ay - by);
    by = y;
    c2 = outcode(bx, by);
  }
  // The line (5, -5) to (15, 5) in a 10 x 10 window has its start moved to (10, 0); both ends are
  // then right of column 9, so nothing is left.
  if (c1 & c2) return false;
  if (c1 & 3) {
    const int64_t x = (c1 & 1) ? loX : hiX;
    ay += mulDiv(x - ax, by - ay, bx - ax);
    ax = x;
  }
  if (c2 & 3) {
    const int64_t x = (c2 & 1) ? loX : hiX;
    by += mulDiv(x - bx, ay - by, ax - bx);
    bx = x;
  }
  x1 = clampToInt32(ax);
  y1 = clampToInt32(ay);
  x2 = clampToInt32(bx);
  y2 = clampToInt32(by);
  return outcode(ax, ay) == 0 && outcode(bx, by) == 0;
}

TSharedMappingHandle MapSharedMemory(int fd, void*& view, bool writable, const std::string& name,
                                     uint32_t size) {
  TSharedMappingHandle handle;
  if (!name.empty())
    handle = SharedMemory::MapNamed(name, size, writable);
  else if (fd >= 0)
    handle = SharedMemory::MapFile(fd, size, writable);
  else
    handle = SharedMemory::MapAnonymous(size, writable);
  view = handle ? handle->View() : nullptr;
  return handle;
}

void UnmapSharedMemory(TSharedMappingHandle& handle, void*& view) {
  // The view points into the mapping, so it is cleared along with the handle.
  view = nullptr;
  handle.reset();
}

size_t SharedMemorySize(const TSharedMappingHandle& handle) { return handle ? handle->Size() : 0; }

// ---- Reals applied as integers --------------------------------------------------------

int32_t TruncToInt32(double v) {
  // NaN fails both comparisons below, and casting it or an out-of-range real to an integer is
  // undefined, so these cases end before the cast.
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t RoundToInt32(double v) { return TruncToInt32(std::nearbyint(v)); }
