/*
 * Assembles a bitmap in memory from a TBmpLayout. BuildBmp collects rows and tables first, because
 * the headers in front of them state their sizes and offsets, then joins the parts in file order.
 * The Pack functions produce the unpadded row strings that go into Rows.
 */
#include "tools/writers/BmpWriter.h"

namespace {

void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::string BuildBmp(const TBmpLayout& spec) {
  const uint32_t headerSize = spec.HeaderSize.value_or(40);
  std::string pixels;
  for (const auto& row : spec.Rows) {
    // Padding the total pads the row, because the total is a multiple of 4 before each row: a
    // 5-byte row grows to 8.
    pixels += row;
    while (pixels.size() % 4 != 0) pixels.push_back('\0');
  }
  std::string tables;
  if (spec.Compression == 3)
    for (uint32_t m : spec.Masks) put32(tables, m);
  for (uint32_t c : spec.Palette) put32(tables, c & 0x00FFFFFF);
  // With no masks or palette and the default header this is 14 + 40 = 54.
  const uint32_t pixelOffset = 14 + headerSize + static_cast<uint32_t>(tables.size());

  std::string out = spec.Type.substr(0, 2);
  put32(out, pixelOffset + static_cast<uint32_t>(pixels.size()));
  put32(out, 0);
  put32(out, pixelOffset);
  std::string info;
  put32(info, headerSize);
  put32(info, static_cast<uint32_t>(spec.Width));
  put32(info, static_cast<uint32_t>(spec.Height));
  put16(info, 1);
  put16(info, spec.BitCount);
  put32(info, spec.Compression);
  put32(info, spec.ImageSize.value_or(static_cast<uint32_t>(pixels.size())));
  put32(info, 2835);
  put32(info, 2835);
  put32(info, spec.ColorsUsed.value_or(static_cast<uint32_t>(spec.Palette.size())));
  put32(info, 0);
  // A larger declared size adds zeros; a smaller one cuts fields off, so 12 keeps just size, width
  // and height.
  info.resize(headerSize, '\0');
  return out + info + tables + pixels;
}

std::string PackIndices(const std::vector<int>& indices, int bits) {
  std::string out;
  int used = 8;
  for (int index : indices) {
    if (used == 8) {
      out.push_back('\0');
      used = 0;
    }
    used += bits;
    // At 4 bits the indexes 1 and 2 become 0x10, then 0x12. bits must divide 8, or the shift would
    // go negative.
    out.back() = static_cast<char>(static_cast<uint8_t>(out.back()) | (index << (8 - used)));
  }
  return out;
}

std::string PackBgr24(const std::vector<uint32_t>& rgb) {
  std::string out;
  for (uint32_t c : rgb) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>((c >> 8) & 0xFF));
    out.push_back(static_cast<char>((c >> 16) & 0xFF));
  }
  return out;
}

std::string PackWords(const std::vector<uint16_t>& words) {
  std::string out;
  for (uint16_t w : words) put16(out, w);
  return out;
}

std::string PackDwords(const std::vector<uint32_t>& dwords) {
  std::string out;
  for (uint32_t d : dwords) put32(out, d);
  return out;
}
