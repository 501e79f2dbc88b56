#pragma once
// The vocabulary of the pixel library: the 32-bit ARGB colour, the pixel-buffer
// descriptors every drawing routine takes, integer HSL, the clip routines all blitters
// share, the saturation table and direct pixel access. Nothing here allocates pixels:
// a descriptor always describes memory somebody else owns.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Region.h"
#include "platform/SharedMemory.h"

// A^24 | R^16 | G^8 | B, not premultiplied; in memory the bytes are B, G, R, A.
using TARGBColor32 = uint32_t;

inline constexpr TARGBColor32 ClearColor32 = 0x00000000;  // transparent black
inline constexpr TARGBColor32 WhiteColor32 = 0xFFFFFFFF;  // the neutral tint

// Palettes of indexed pictures.
using TARGBColor32DArray = std::vector<TARGBColor32>;

// ---- Points and rectangles -------------------------------------------------------------

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Half-open: Left <= x < Right, Top <= y < Bottom. A rectangle with Right <= Left or
// Bottom <= Top covers no pixel; operations that can produce one give (0, 0, 0, 0), as the
// window system's rectangle calls do.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  static constexpr TRect FromSize(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
  }

  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(const TPoint& p) const {
    return Left <= p.X && p.X < Right && Top <= p.Y && p.Y < Bottom;
  }
  // The common part; (0, 0, 0, 0) when there is none.
  constexpr TRect Intersected(const TRect& o) const {
    const TRect r{Left > o.Left ? Left : o.Left, Top > o.Top ? Top : o.Top,
                  Right < o.Right ? Right : o.Right, Bottom < o.Bottom ? Bottom : o.Bottom};
    return r.IsEmpty() ? TRect{} : r;
  }
  // The bounding box of both, corners taken as they stand: callers that may hold an empty
  // rectangle leave it out themselves.
  constexpr TRect United(const TRect& o) const {
    return {Left < o.Left ? Left : o.Left, Top < o.Top ? Top : o.Top,
            Right > o.Right ? Right : o.Right, Bottom > o.Bottom ? Bottom : o.Bottom};
  }
  constexpr TRect Translated(int32_t dx, int32_t dy) const {
    return {Left + dx, Top + dy, Right + dx, Bottom + dy};
  }

  friend bool operator==(const TRect&, const TRect&) = default;
};

// ---- Text layout flags (the TextRect routines) ------------------------------------------

// The window system's text-drawing bits. The routines read only the horizontal ones and
// always centre the text vertically on one line.
inline constexpr uint32_t kTextLeft = 0x00;
inline constexpr uint32_t kTextCentred = 0x01;
inline constexpr uint32_t kTextRightAligned = 0x02;
inline constexpr uint32_t kTextVCentred = 0x04;
inline constexpr uint32_t kTextSingleLine = 0x20;

// Where a text of width x height starts when laid out in rect by flags, in 64 bits so that
// no rectangle of the whole integer range overflows.
struct TTextOrigin {
  int64_t X = 0;
  int64_t Y = 0;
};
constexpr TTextOrigin TextRectOrigin(const TRect& rect, int32_t width, int32_t height, uint32_t flags) {
  int64_t x = rect.Left;
  if ((flags & kTextCentred) != 0) x = rect.Left + (int64_t{rect.Right} - rect.Left - width) / 2;
  else if ((flags & kTextRightAligned) != 0) x = int64_t{rect.Right} - width;
  return {x, rect.Top + (int64_t{rect.Bottom} - rect.Top - height) / 2};
}

// The same rectangle in the region type of the platform layer, and back.
constexpr TRegionRect ToRegionRect(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
constexpr TRect FromRegionRect(const TRegionRect& r) { return {r.X1, r.Y1, r.X2, r.Y2}; }

// A 32-bit pixel buffer: pixel (x, y) lies at Bits + y * Pitch + 4 * x. Pitch is negative
// when the rows lie bottom-up in memory. Width or Height 0 is an empty buffer.
struct TPixelsBuf {
  void* Bits = nullptr;
  int32_t Pitch = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// A buffer of any depth. BitsPerPixel is 1, 4, 8, 15 (5-5-5 in 16-bit words), 16, 24 or
// 32; Format is the row converter's index (1..7), 8 for 8-bit coverage masks.
struct TPixelsBufRef {
  void* Bits = nullptr;
  int32_t Pitch = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 0;
  int32_t Format = 0;
  TARGBColor32DArray Palette;
};

// Hue 0..65535 is one turn; Lightness is (max + min) * 128 of the 8-bit channels;
// Saturation is 0 for grey and about 65536 when fully saturated.
struct THSLColor {
  int32_t Hue = 0;
  int32_t Lightness = 0;
  int32_t Saturation = 0;
};

// A surface that picture readers size and write into. Implementations are owned
// elsewhere; the interface carries no reference count.
class IARGBColor32Surface {
 public:
  virtual void GetPixelsBuf(TPixelsBuf& buf) = 0;
  // The caller wrote into the pixels it obtained.
  virtual void PixelsChanged(const TPixelsBuf& buf) = 0;
  virtual void SetSize(int32_t width, int32_t height) = 0;

 protected:
  ~IARGBColor32Surface() = default;
};

// ---- Saturation -----------------------------------------------------------------------

// Entry v + 0x20000 holds v clamped to 0..255, for v in -0x20000..0x20000.
inline constexpr int32_t ClampTableBias = 0x20000;
inline constexpr int32_t ClampTableSize = 0x40001;
extern uint8_t ClampTable[ClampTableSize];

// Fills ClampTable; runs at start-up, later calls do nothing.
void InitClampTable();

inline uint8_t ClampByte(int32_t v) { return ClampTable[v + ClampTableBias]; }

// ---- Colours --------------------------------------------------------------------------

constexpr TARGBColor32 MakeARGBColor32(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
constexpr TARGBColor32 AsARGBColor32(uint32_t value) { return value; }

constexpr uint32_t AlphaOf(TARGBColor32 c) { return c >> 24; }
constexpr uint32_t RedOf(TARGBColor32 c) { return (c >> 16) & 0xFF; }
constexpr uint32_t GreenOf(TARGBColor32 c) { return (c >> 8) & 0xFF; }
constexpr uint32_t BlueOf(TARGBColor32 c) { return c & 0xFF; }

// A window-system colour (red in the low byte; negative = system colour index in the
// low byte) to an opaque ARGB colour.
TARGBColor32 ColorToARGBColor32(int32_t color);

void ARGBColor32ToHSL(TARGBColor32 colour, THSLColor& hsl);
TARGBColor32 HSLToARGBColor32(const THSLColor& hsl, uint32_t alpha);
int32_t HueToChannel(int32_t m1, int32_t m2, int32_t hue);
TARGBColor32 ShiftHSL(TARGBColor32 colour, int32_t dHue, int32_t dLight, int32_t dSat);

// ---- Reals applied as integers --------------------------------------------------------

// The nearest integer, halves to the even neighbour, kept within 32 bits; NaN gives 0.
int32_t RoundToInt32(double v);
// Truncated toward zero, kept within 32 bits; NaN gives 0.
int32_t TruncToInt32(double v);

// ---- Pixel access (no bounds checks: callers clip first) -------------------------------

inline TARGBColor32* GetPixelPtr(const TPixelsBuf& buf, int32_t x, int32_t y) {
  return reinterpret_cast<TARGBColor32*>(static_cast<uint8_t*>(buf.Bits) +
                                         static_cast<ptrdiff_t>(y) * buf.Pitch +
                                         static_cast<ptrdiff_t>(x) * 4);
}

uint8_t* GetPixelPtrRef(const TPixelsBufRef& ref, int32_t x, int32_t y);

inline TARGBColor32 PixelsBufGetPixel(const TPixelsBuf& buf, int32_t x, int32_t y) {
  return *GetPixelPtr(buf, x, y);
}
inline void PixelsBufSetPixel(const TPixelsBuf& buf, int32_t x, int32_t y, TARGBColor32 colour) {
  *GetPixelPtr(buf, x, y) = colour;
}

// The nearest edge pixel for coordinates outside, with its alpha forced to 0.
// The buffer must not be empty.
TARGBColor32 GetPixelClamped(const TPixelsBuf& buf, int32_t x, int32_t y);

// ---- Views ----------------------------------------------------------------------------

void GetSubPixelsBufClipped(const TPixelsBuf& src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            TPixelsBuf& dst);
void GetSubPixelsBuf(const TPixelsBuf& src, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     TPixelsBuf& dst);
void GetSubPixelsBufRefClipped(const TPixelsBufRef& src, int32_t x1, int32_t y1, int32_t x2,
                               int32_t y2, TPixelsBufRef& dst);
// Sees the rows in reverse order; a buffer of 0 or 1 rows is left alone.
void FlipPixelsBufRef(TPixelsBufRef& ref);
void SwapPixelsBuf(TPixelsBuf& a, TPixelsBuf& b);

// ---- Clipping (rectangles are half-open) ----------------------------------------------

bool ClipRect(int32_t w, int32_t h, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
// The source rectangle is never clipped: one reaching outside the source draws nothing.
bool ClipBlitRect(int32_t dstW, int32_t dstH, int32_t& x, int32_t& y, int32_t srcW, int32_t srcH,
                  int32_t& srcX1, int32_t& srcY1, int32_t& srcX2, int32_t& srcY2);
bool ClipSize(int32_t& w, int32_t& h, int32_t maxW, int32_t maxH);
// a * b / c in 64 bits, truncated toward zero; 0 when c is 0.
int32_t MulDiv64(int32_t a, int32_t b, int32_t c);
// Clips a segment to the inclusive window minX..maxX - 1, minY..maxY - 1.
bool ClipLine(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t minX, int32_t minY,
              int32_t maxX, int32_t maxY);

// ---- Shared memory --------------------------------------------------------------------

using TSharedMappingHandle = std::unique_ptr<SharedMemory>;

// Maps a file (fd >= 0; size 0 = the whole file) or, with fd -1, memory: unnamed, or a
// named block that another process can open. A named block that already exists keeps its
// size. Null (and view nullptr) on failure.
TSharedMappingHandle MapSharedMemory(int fd, void*& view, bool writable, const std::string& name,
                                     uint32_t size);
// Unmaps the view and closes the handle (removing a named block this process created).
void UnmapSharedMemory(TSharedMappingHandle& handle, void*& view);
// Bytes of the mapped view; 0 for a null handle.
size_t SharedMemorySize(const TSharedMappingHandle& handle);
