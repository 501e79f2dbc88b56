/*
 * Turns the bytes of a cursor file into ARGB pixels with a hot spot and, on demand, into an SDL
 * cursor. LoadCursorFile reads the file and passes its bytes to DecodeCursorFile, which picks one
 * directory entry, decodes its picture as PNG or bitmap by its first bytes, and then pulls the hot
 * spot inside. Sizes and offsets from the file are checked before the data behind them is read,
 * since the small number readers check nothing. Failures come back as an empty result with a
 * message in error.
 */
#include "platform/CursorFile.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>

#include "platform/SharedFile.h"

namespace {

constexpr uint64_t kMaxCursorFileBytes = 4 * 1024 * 1024;
constexpr uint16_t kCursorType = 2;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

// Builds a little-endian number byte by byte, so at needs no alignment; the casts to uint8_t keep
// bytes from 0x80 up from being sign-extended. The caller must make sure that at + 1 lies inside
// b.
uint16_t u16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t u32(std::string_view b, size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }
int32_t i32(std::string_view b, size_t at) { return static_cast<int32_t>(u32(b, at)); }

struct DirEntry {
  int width, height;
  int hotX, hotY;
  uint32_t size, offset;
};

// The differences of both sides from 32, added: 48 x 48 and 16 x 16 both give 32, while 24 x 24
// gives 16 and wins.
int fitToStandard(const DirEntry& e) { return std::abs(e.width - 32) + std::abs(e.height - 32); }

// Uses the size of the decoded picture, not the directory's: x = 40 in a picture 32 wide becomes
// 31.
void placeHotSpot(CursorImage& image, int x, int y) {
  image.HotX = std::min(x, image.Width - 1);
  image.HotY = std::min(y, image.Height - 1);
}

std::optional<CursorImage> decodePng(std::string_view data, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
    error = std::string("the cursor's PNG cannot be read: ") + png.message;
    return std::nullopt;
  }
  // Checked before the pixel buffer is made, so a huge size in the header costs no memory.
  if (png.width == 0 || png.height == 0 || png.width > kMaxCursorSide || png.height > kMaxCursorSide) {
    png_image_free(&png);
    error = "the cursor's PNG is " + std::to_string(png.width) + " x " + std::to_string(png.height);
    return std::nullopt;
  }
  // BGRA bytes in memory are ARGB words on this little-endian machine.
  png.format = PNG_FORMAT_BGRA;
  CursorImage image;
  image.Width = static_cast<int>(png.width);
  image.Height = static_cast<int>(png.height);
  image.Pixels.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height));
  // A row stride of 0 means rows packed without gaps, top row first, which is the layout of
  // Pixels.
  if (!png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr)) {
    error = std::string("the cursor's PNG cannot be decoded: ") + png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

std::optional<CursorImage> decodeDib(std::string_view data, std::string& error) {
  // The fields read below lie within the first 40 bytes; a longer header is accepted, and the
  // palette is looked for after its stated size.
  if (data.size() < 40 || u32(data, 0) < 40 || u32(data, 0) > data.size()) {
    error = "the cursor's bitmap header is cut short";
    return std::nullopt;
  }
  const uint64_t headerSize = u32(data, 0);
  const int32_t width = i32(data, 4), doubledHeight = i32(data, 8);
  const uint16_t bits = u16(data, 14);
  const uint32_t compression = u32(data, 16), colorsUsed = u32(data, 32);
  const int32_t height = doubledHeight / 2;  // the colour rows, then as many mask rows
  if (width <= 0 || height <= 0 || width > kMaxCursorSide || height > kMaxCursorSide) {
    error = "the cursor's bitmap is " + std::to_string(width) + " x " + std::to_string(doubledHeight) + " (doubled)";
    return std::nullopt;
  }
  if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    error = "the cursor's bitmap has " + std::to_string(bits) + " bits and compression " + std::to_string(compression);
    return std::nullopt;
  }
  // A deeper picture may still carry a colour table (unused here) of colorsUsed entries.
  const uint64_t paletteSize = bits <= 8 && colorsUsed == 0 ? 1u << bits : colorsUsed;
  if (paletteSize > 256) {
    error = "the cursor's palette has " + std::to_string(paletteSize) + " colours";
    return std::nullopt;
  }
  const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
  // Rows are padded to a multiple of 4 bytes: a width of 33 takes 8 bytes at 1 bit, and 100 at 24
  // bits (99 rounded up).
  const uint64_t colorStride = (w * bits + 31) / 32 * 4, maskStride = (w + 31) / 32 * 4;
  const uint64_t paletteAt = headerSize, colorAt = paletteAt + paletteSize * 4, maskAt = colorAt + colorStride * h;
  // A 32-bit picture may come without its mask: its alpha says it all.
  const bool hasMask = maskAt + maskStride * h <= data.size();
  // maskAt is also the end of the colour rows, so this one test covers the palette and the colours
  // for the loops below.
  if (maskAt > data.size() || (!hasMask && bits != 32)) {
    error = "the cursor's bitmap is cut short";
    return std::nullopt;
  }

  CursorImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(w * h);
  bool anyAlpha = false;
  for (uint64_t y = 0; y < h; ++y) {
    const uint64_t row = colorAt + (h - 1 - y) * colorStride;  // bottom-up rows
    for (uint64_t x = 0; x < w; ++x) {
      uint32_t argb;
      if (bits == 32) {
        argb = u32(data, row + x * 4);
        anyAlpha = anyAlpha || (argb >> 24) != 0;
      } else if (bits == 24) {
        size_t at = row + x * 3;
        argb = static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 16;
      } else {
        uint64_t bit = x * bits;
        uint8_t byte = static_cast<uint8_t>(data[row + bit / 8]);
        // The leftmost pixel sits in the highest bits: with 4 bits and x = 3, bit is 12, so byte 1
        // is shifted by 0 and its low half is the index.
        uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        argb = index < paletteSize ? u32(data, paletteAt + uint64_t{index} * 4) & 0xFFFFFF : 0;
      }
      image.Pixels[y * w + x] = argb;
    }
  }
  // When every alpha byte is 0 the mask decides instead; if there is no mask either, the loop
  // below makes each pixel opaque.
  if (bits == 32 && anyAlpha) return image;
  for (uint64_t y = 0; y < h; ++y) {
    const uint64_t row = maskAt + (h - 1 - y) * maskStride;
    for (uint64_t x = 0; x < w; ++x) {
      uint32_t& p = image.Pixels[y * w + x];
      bool masked = hasMask && (static_cast<uint8_t>(data[row + x / 8]) >> (7 - x % 8) & 1) != 0;
      uint32_t rgb = p & 0xFFFFFF;
      if (!masked) p = 0xFF000000 | rgb;
      else p = rgb == 0 ? 0 : 0xFF000000;  // transparent, or an inverting pixel shown black
    }
  }
  return image;
}

}  // namespace

std::optional<CursorImage> DecodeCursorFile(std::string_view bytes, std::string& error) {
  if (bytes.size() < 6 || u16(bytes, 0) != 0 || u16(bytes, 2) != kCursorType) {
    error = "not a cursor file";
    return std::nullopt;
  }
  const uint16_t count = u16(bytes, 4);
  if (count == 0 || 6 + uint64_t{count} * 16 > bytes.size()) {
    error = "the cursor directory is empty or cut short";
    return std::nullopt;
  }
  std::optional<DirEntry> best;
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = 6 + size_t{i} * 16;
    // A side is stored in one byte, where 0 stands for 256.
    DirEntry e{static_cast<uint8_t>(bytes[at]) == 0 ? 256 : static_cast<uint8_t>(bytes[at]),
               static_cast<uint8_t>(bytes[at + 1]) == 0 ? 256 : static_cast<uint8_t>(bytes[at + 1]),
               u16(bytes, at + 4), u16(bytes, at + 6), u32(bytes, at + 8), u32(bytes, at + 12)};
    if (!best || fitToStandard(e) < fitToStandard(*best)) best = e;
  }
  // Added in 64 bits, because offset and size could wrap around in 32 and seem to fit.
  if (uint64_t{best->offset} + best->size > bytes.size() || best->size == 0) {
    error = "the cursor's picture lies outside the file";
    return std::nullopt;
  }
  std::string_view data = bytes.substr(best->offset, best->size);
  std::optional<CursorImage> image =
      data.substr(0, kPngSignature.size()) == kPngSignature ? decodePng(data, error) : decodeDib(data, error);
  if (image) placeHotSpot(*image, best->hotX, best->hotY);
  return image;
}

ColorCursor::~ColorCursor() {
  if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
}

SDL_Cursor* ColorCursor::Handle() {
  if (cursor_ != nullptr) return cursor_;
  // The surface borrows the pixels of image_ without copying them, and is needed only until the
  // cursor is made. A failure leaves cursor_ null, so the next call tries again.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image_.Pixels.data(), image_.Width, image_.Height, 32,
                                                            image_.Width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return nullptr;
  cursor_ = SDL_CreateColorCursor(surface, image_.HotX, image_.HotY);
  SDL_FreeSurface(surface);
  return cursor_;
}

std::unique_ptr<ColorCursor> LoadCursorFile(const std::filesystem::path& path, std::string& error) {
  SharedFileText file = ReadSharedFile(path, kMaxCursorFileBytes);
  if (file.status != SharedReadStatus::Ok) {
    error = file.status == SharedReadStatus::Missing ? path.string() + ": no such file" : file.error;
    return nullptr;
  }
  std::optional<CursorImage> image = DecodeCursorFile(file.bytes, error);
  if (!image) {
    // The decoder sees only bytes, so the path is added here.
    error = path.string() + ": " + error;
    return nullptr;
  }
  return std::make_unique<ColorCursor>(std::move(*image));
}
