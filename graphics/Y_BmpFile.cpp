#include "graphics/Y_BmpFile.h"

#include <climits>
#include <cstring>
#include <vector>

#include "graphics/Y_ColorToRGB32.h"

namespace {

uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t s32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads up to count bytes at offset into buffer, which the caller zero-filled: what the
// stream does not hold stays 0.
void readAt(TStream& stream, int64_t offset, void* buffer, int64_t count) {
  if (count <= 0) return;
  stream.Seek(offset, soFromBeginning);
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t n = stream.Read(out + done, count - done);
    if (n <= 0) break;
    done += n;
  }
}

int32_t formatOf(int32_t bitCount) {
  switch (bitCount) {
    case 1: return 7;
    case 4: return 6;
    case 8: return 5;
    case 15: return 4;
    case 16: return 3;
    case 24: return 2;
    case 32: return 1;
    default: return -1;
  }
}

struct ChangedGuard {
  IARGBColor32Surface& surface;
  const TPixelsBuf& buf;
  ~ChangedGuard() { surface.PixelsChanged(buf); }
};

}  // namespace

void TBmpFile::LoadFromFile(const std::filesystem::path& FileName) {
  TFileStream stream(FileName);
  LoadFromStream(stream);
}

void TBmpFile::LoadFromStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  uint8_t fileHeader[14] = {};
  readAt(Stream, start, fileHeader, 14);
  if (u16(fileHeader) != 0x4D42) throw EInvalidGraphic("bmp file \"BM\" tag error!");
  const uint32_t pixelOffset = u32(fileHeader + 10);

  uint8_t sizeField[4] = {};
  readAt(Stream, start + 14, sizeField, 4);
  const uint32_t headerSize = u32(sizeField);
  uint8_t info[40] = {};
  readAt(Stream, start + 14, info, std::min<uint32_t>(headerSize, 40));
  const int32_t width = s32(info + 4);
  const int32_t rawHeight = s32(info + 8);
  const int32_t fileBitCount = u16(info + 14);
  int32_t bitCount = fileBitCount;
  const uint32_t compression = u32(info + 16);
  const uint32_t imageSizeField = u32(info + 20);
  const uint32_t colorsUsed = u32(info + 32);

  if (width <= 0 || rawHeight == 0 || rawHeight == INT_MIN) throw EInvalidGraphic("bmp file size error!");
  const bool bottomUp = rawHeight > 0;
  const int32_t height = bottomUp ? rawHeight : -rawHeight;
  if (width > kBmpMaxSide || height > kBmpMaxSide || int64_t{width} * height > kBmpMaxPixels)
    throw EInvalidGraphic("bmp file size error!");

  // All sizes in 64 bits: row bytes of a 32768-pixel row at 65535 bits would pass 32.
  const int64_t rowBytes = (int64_t{bitCount} * width + 31) / 32 * 4;
  const int64_t fullSize = rowBytes * height;
  const int64_t imageSize = imageSizeField == 0 ? fullSize : std::min<int64_t>(imageSizeField, fullSize);

  if (bitCount == 16) {
    if (compression == 3) {
      uint8_t masks[12] = {};
      readAt(Stream, start + 14 + int64_t{headerSize}, masks, 12);
      if (u32(masks + 4) == 0x3E0) bitCount = 15;
    } else {
      bitCount = 15;
    }
  }

  // Indexed pictures always get 2^bits entries, so no index reads past the palette.
  TARGBColor32DArray palette;
  if (bitCount >= 1 && bitCount <= 8) {
    const uint32_t entries = 1u << bitCount;
    const uint32_t stored = colorsUsed == 0 ? entries : std::min(colorsUsed, entries);
    palette.assign(entries, 0);
    readAt(Stream, start + 14 + int64_t{headerSize}, palette.data(), int64_t{stored} * 4);
    for (auto& c : palette) c = (c & 0x00FFFFFFu) | 0xFF000000u;
  }

  surface_.SetSize(width, height);
  TPixelsBuf buf;
  surface_.GetPixelsBuf(buf);
  ChangedGuard changed{surface_, buf};

  // 15 is only what 16 becomes without 5-6-5 masks; a file stating 15 has shorter rows
  // than 5-5-5 pixels need.
  const int32_t format = fileBitCount == 15 ? -1 : formatOf(bitCount);
  if (format < 0) throw EInvalidGraphic("bmp file BitCount error!");

  std::vector<uint8_t> bits(static_cast<size_t>(fullSize), 0);
  readAt(Stream, start + int64_t{pixelOffset}, bits.data(), imageSize);

  TPixelsBufRef ref;
  ref.Bits = bits.data();
  ref.Pitch = static_cast<int32_t>(rowBytes);
  ref.Width = width;
  ref.Height = std::min(buf.Height, height);
  ref.BitsPerPixel = bitCount;
  ref.Format = format;
  ref.Palette = std::move(palette);
  if (bottomUp) {
    // The stored rows run bottom-up over the whole height; the flip must start at the
    // file's last row even when the surface is shorter.
    ref.Bits = bits.data() + (height - ref.Height) * rowBytes;
    FlipPixelsBufRef(ref);
  }
  ConvertPixelsBufRef(buf, ref);
}
