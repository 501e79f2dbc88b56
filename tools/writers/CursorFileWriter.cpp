/*
 * Builds cursor files in memory. CurDib or CurPng first encodes each picture, then CurFile writes
 * a directory that points at the encoded bytes and appends them in the same order. Pixels come in
 * top row first; CurDib turns them over while writing.
 */
#include "tools/writers/CursorFileWriter.h"

#include <png.h>

#include <stdexcept>

namespace {

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::string CurFile(const std::vector<CurPicture>& pictures) {
  std::string out;
  put16(out, 0);
  put16(out, 2);
  put16(out, static_cast<uint32_t>(pictures.size()));
  // Picture data starts behind the 6-byte header and 16 bytes per entry. With two pictures the
  // first lies at 38 and the second at 38 plus the size of the first.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
  for (const CurPicture& p : pictures) {
    out += static_cast<char>(p.Width & 0xFF);
    out += static_cast<char>(p.Height & 0xFF);
    out += '\0';
    out += '\0';
    put16(out, static_cast<uint32_t>(p.HotX));
    put16(out, static_cast<uint32_t>(p.HotY));
    put32(out, static_cast<uint32_t>(p.Data.size()));
    put32(out, offset);
    offset += static_cast<uint32_t>(p.Data.size());
  }
  for (const CurPicture& p : pictures) out += p.Data;
  return out;
}

std::string CurDib(int width, int height, int bits, const std::vector<uint32_t>& pixels,
                   const std::vector<uint8_t>& mask, const std::vector<uint32_t>& palette) {
  std::string out;
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  // The stated height covers colour rows and mask rows together, and is doubled even when the mask
  // is empty.
  put32(out, static_cast<uint32_t>(height * 2));
  put16(out, 1);
  put16(out, static_cast<uint32_t>(bits));
  put32(out, 0);  // no compression
  for (int i = 0; i < 3; ++i) put32(out, 0);
  put32(out, static_cast<uint32_t>(palette.size()));
  put32(out, 0);
  for (uint32_t c : palette) put32(out, c & 0xFFFFFF);
  // Rows are rounded up to whole 32-bit words: 5 pixels at 24 bits need 15 bytes and take 16.
  const size_t colorStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(colorStride, '\0');
    for (int x = 0; x < width; ++x) {
      uint32_t v = pixels[static_cast<size_t>(y * width + x)];
      size_t bit = static_cast<size_t>(x) * bits;
      if (bits >= 24) {
        for (int b = 0; b < bits / 8; ++b) row[bit / 8 + b] = static_cast<char>(v >> (8 * b) & 0xFF);
      } else {
        // The leftmost pixel takes the high bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0. An
        // index must fit in its bits, or it would spill into its neighbour.
        row[bit / 8] = static_cast<char>(static_cast<uint8_t>(row[bit / 8]) | v << (8 - bits - bit % 8));
      }
    }
    out += row;
  }
  if (mask.empty()) return out;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < width; ++x)
      if (mask[static_cast<size_t>(y * width + x)] != 0)
        row[x / 8] = static_cast<char>(static_cast<uint8_t>(row[x / 8]) | 0x80 >> (x % 8));
    out += row;
  }
  return out;
}

std::string CurPng(int width, int height, const std::vector<uint32_t>& argb) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_BGRA;  // ARGB words on this little-endian machine
  // The first call has no buffer and just reports the size needed; the second writes, and the
  // resize keeps the bytes really used.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, argb.data(), 0, nullptr))
    throw std::runtime_error(png.message);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, argb.data(), 0, nullptr))
    throw std::runtime_error(png.message);
  out.resize(size);
  return out;
}
