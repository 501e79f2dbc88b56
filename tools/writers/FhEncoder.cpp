/*
 * Cuts a picture into tile records and a palette, and lays the result out as a file. EncodeFhTiles
 * makes the tiles in reading order and, for tag "0d", recodes them as runs and node data;
 * BuildFhFile then picks the body by the same tag. Counts and sizes left unset are taken from the
 * data at hand. Tile bases are positions in the growing palette, so entries must not be moved once
 * a tile uses them.
 */
#include "tools/writers/FhEncoder.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "tools/writers/LzmaPacker.h"

namespace {

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string plainBody(const TFhFile& f) {
  std::string out;
  put32(out, f.Value1);
  put32(out, f.Value2);
  put32(out, f.Width);
  put32(out, f.Height);
  put32(out, f.PaletteCount.value_or(static_cast<uint32_t>(f.Palette.size())));
  put32(out, f.TilesPerRow);
  put32(out, f.TileCount.value_or(static_cast<uint32_t>(f.Tiles.size())));
  for (uint32_t c : f.Palette) put32(out, c);
  return out;
}

bool sameRecord(const TFhTileRecord& a, const TFhTileRecord& b) {
  // Compares field by field, since the struct has padding between Flags and Base that a memcmp of
  // the whole would include.
  return a.Flags == b.Flags && a.Base == b.Base && std::memcmp(a.Pixels, b.Pixels, 32) == 0;
}

uint8_t alphaMarks(const std::vector<uint32_t>& pixels) {
  bool all0 = true, all255 = true, binary = true;
  for (uint32_t p : pixels) {
    const uint32_t a = p >> 24;
    all0 = all0 && a == 0;
    all255 = all255 && a == 255;
    binary = binary && (a == 0 || a == 255);
  }
  // A fully transparent tile gets 0x12, an opaque one 0x14, a mix of 0 and 255 gets 0x10, and a
  // tile with other alpha values 0.
  return static_cast<uint8_t>((all0 ? 0x02 : 0) | (all255 ? 0x04 : 0) | (binary ? 0x10 : 0));
}

}  // namespace

std::string FhTileBytes(const TFhTileRecord& tile) {
  std::string out(1, static_cast<char>(tile.Flags));
  out.append(3, '\0');
  put32(out, tile.Base);
  out.append(reinterpret_cast<const char*>(tile.Pixels), 32);
  return out;
}

std::string BuildFhFile(const TFhFile& f) {
  std::string out = f.Magic + f.Version + f.Tag;
  std::string body = plainBody(f);
  if (f.Tag == "0d") {
    put32(body, f.RunLength.value_or(static_cast<uint32_t>(f.Runs.size())));
    body.append(f.Runs.begin(), f.Runs.end());
    return out + body + f.NodeData;
  }
  for (const auto& tile : f.Tiles) body += FhTileBytes(tile);
  if (f.Tag != "0c") return out + body;
  const std::string packed = PackLzma(body);
  // Both sizes stay outside the packed data. A file with one tile and one colour unpacks to 28 + 4
  // + 40 = 72 bytes.
  put32(out, f.UnpackedSize.value_or(static_cast<uint32_t>(body.size())));
  put32(out, f.PackedSize.value_or(static_cast<uint32_t>(packed.size())));
  return out + packed;
}

TFhFile EncodeFhTiles(const TFhPicture& pic, const TFhEncodeOptions& options) {
  TFhFile f;
  f.Magic = options.Magic;
  f.Tag = options.Tag;
  f.Width = static_cast<uint32_t>(pic.Width);
  f.Height = static_cast<uint32_t>(pic.Height);
  f.TilesPerRow = static_cast<uint32_t>((pic.Width + 7) / 8);
  const int tileRows = (pic.Height + 7) / 8;
  std::map<uint32_t, uint32_t> singleIndex;  // colour -> palette index of one-colour tiles
  std::vector<bool> single;

  for (int ty = 0; ty < tileRows; ++ty) {
    for (int tx = 0; tx < static_cast<int>(f.TilesPerRow); ++tx) {
      // The tile's 64 pixels; those outside the picture repeat the nearest edge pixel.
      std::vector<uint32_t> px(64);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          // A picture 10 wide has two tiles a row; in the second, columns 2 to 7 repeat x = 9.
          // Without the clamp the read would leave the row.
          const int x = std::min(tx * 8 + c, pic.Width - 1), y = std::min(ty * 8 + r, pic.Height - 1);
          px[8 * r + c] = pic.Pixels[static_cast<size_t>(y) * pic.Width + x];
        }
      std::vector<uint32_t> distinct;
      for (uint32_t p : px)
        if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);

      TFhTileRecord tile;
      tile.Flags = alphaMarks(px);
      if (distinct.size() == 1) {
        auto it = singleIndex.find(distinct[0]);
        if (it == singleIndex.end()) {
          it = singleIndex.emplace(distinct[0], static_cast<uint32_t>(f.Palette.size())).first;
          f.Palette.push_back(distinct[0]);
        }
        tile.Flags |= 0x08;
        // Both ways of naming a colour get used. Index 7 on an odd tile is stored as Base 2 with 5
        // in Pixels[0]; the test against 5 keeps Base from going below zero.
        if ((tx + ty) % 2 == 0 || it->second < 5) {
          tile.Flags |= 0x20;  // Palette[base]
          tile.Base = it->second;
        } else {
          tile.Base = it->second - 5;  // Palette[base + low half of byte 8]
          tile.Pixels[0] = 5;
        }
      } else if (distinct.size() <= 16) {
        tile.Base = static_cast<uint32_t>(f.Palette.size());
        f.Palette.insert(f.Palette.end(), distinct.begin(), distinct.end());
        for (int i = 0; i < 64; ++i) {
          const int n = static_cast<int>(std::find(distinct.begin(), distinct.end(), px[i]) - distinct.begin());
          // The first pixel of a pair takes the low half: indexes 0 and 1 make the byte 0x10.
          tile.Pixels[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? n : n << 4);
        }
      } else {
        tile.Flags |= 0x20;
        tile.Base = static_cast<uint32_t>(f.Palette.size());
        // 56 colours go into the palette and the last 8, at 4 bytes each, exactly fill the 32
        // bytes of Pixels.
        f.Palette.insert(f.Palette.end(), px.begin(), px.begin() + 56);
        std::memcpy(tile.Pixels, px.data() + 56, 32);
      }
      f.Tiles.push_back(tile);
      single.push_back(distinct.size() == 1);
    }
  }
  if (f.Tag != "0d") return f;

  // Node-coded: a copy of the tile to the left or above costs nothing, a one-colour tile
  // its palette index; the tiles read back are those the node rules make.
  std::vector<uint8_t> types;
  std::vector<TFhTileRecord> made;
  for (size_t i = 0; i < f.Tiles.size(); ++i) {
    TFhTileRecord tile = f.Tiles[i];
    uint8_t type = 0;
    if (single[i]) {
      // Undoes both one-colour forms to get the palette index. The fresh record then drops their
      // differences, so equal colours compare as equal tiles.
      const uint32_t index = singleIndex.at(f.Palette[tile.Base + (tile.Flags & 0x20 ? 0 : tile.Pixels[0])]);
      const uint32_t alpha = f.Palette[index] >> 24;
      tile = TFhTileRecord{};
      tile.Flags = static_cast<uint8_t>(0x08 | (alpha == 0 ? 0x02 : alpha == 255 ? 0x04 : 0));
      tile.Base = index;
      type = 1;
    }
    // Compares with the rebuilt records, not the original ones. The previous tile in reading order
    // is tried first, so a row's first tile is compared with the last of the row above. A copy
    // also replaces type 1 and saves its 4 bytes.
    if (i > 0 && sameRecord(tile, made[i - 1])) type = 2;
    else if (i >= f.TilesPerRow && sameRecord(tile, made[i - f.TilesPerRow])) type = 3;
    if (type == 0) f.NodeData += FhTileBytes(tile);
    if (type == 1) put32(f.NodeData, tile.Base);
    types.push_back(type);
    made.push_back(tile);
  }
  for (size_t i = 0; i < types.size();) {
    size_t n = 1;
    while (i + n < types.size() && types[i + n] == types[i] && n < 63) ++n;
    // The length sits above two type bits, hence the limit of 63: five tiles of type 1 give 5 << 2
    // | 1 = 0x15.
    f.Runs.push_back(static_cast<uint8_t>(n << 2 | types[i]));
    if (f.Runs.size() == 2) f.Runs.push_back(0x00);  // an empty run now and then
    i += n;
  }
  // The count must be taken before the list is cleared, or plainBody would state 0 tiles.
  f.TileCount = static_cast<uint32_t>(f.Tiles.size());
  f.Tiles.clear();
  return f;
}
