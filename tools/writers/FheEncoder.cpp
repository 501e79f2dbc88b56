/*
 * Encodes an ARGB picture as a header followed by an alpha and a colour section. EncodeFhe handles
 * the two planes apart: a constant plane becomes a header flag and value, the others become
 * sections, packed with LZ4 on request. ColourPlaneWriter codes 8 x 8 blocks in reading order into
 * four streams: ops, palette, indexes and references. Many ops count back from the current end of
 * the palette, so the order of blocks and of palette additions is part of the format.
 */
#include "tools/writers/FheEncoder.h"

#include <lz4.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The smallest width that can index n colours, for n up to 16: 5 colours need 3 bits.
int bitsFor(size_t n) { return n <= 2 ? 1 : n <= 4 ? 2 : n <= 8 ? 3 : 4; }

// Least significant bit first.
struct BitWriter {
  std::string bytes;
  int used = 8;
  void put(uint32_t value, int bits) {
    // put(5, 3) sets bits 0 and 2 of a new byte, giving 0x05; put(1, 3) after it adds bit 3,
    // giving 0x0D. used starts at 8 so that the first bit opens a byte.
    for (int i = 0; i < bits; ++i) {
      if (used == 8) {
        bytes.push_back('\0');
        used = 0;
      }
      if ((value >> i) & 1) bytes.back() = static_cast<char>(static_cast<uint8_t>(bytes.back()) | (1 << used));
      ++used;
    }
  }
  void align() { used = 8; }
};

struct Block {
  int x, y, w, h;
  std::vector<uint32_t> rgb;  // row by row, w a row
  std::vector<uint8_t> alpha;
};

class ColourPlaneWriter {
 public:
  // Keeps references to the pixels and options, so both must outlive the writer. Content appends
  // to the streams and is meant to run once, before PaletteCount is asked.
  ColourPlaneWriter(int32_t width, int32_t height, const std::vector<uint32_t>& argb, const TFheEncodeOptions& o)
      : width_(width), height_(height), argb_(argb), o_(o) {}

  std::string Content() {
    const int bw = (width_ + 7) / 8, bh = (height_ + 7) / 8;
    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) encode(bx, by, bw);
    return FheColourContent(ops_, palette_, indexes_, refs_);
  }
  size_t PaletteCount() const { return palette_.size(); }

 private:
  Block block(int bx, int by) const {
    // Blocks at the right and bottom edge are cut to the picture: at width 10 the second block is
    // 2 wide.
    Block b{8 * bx, 8 * by, std::min(8, width_ - 8 * bx), std::min(8, height_ - 8 * by), {}, {}};
    for (int r = 0; r < b.h; ++r)
      for (int c = 0; c < b.w; ++c) {
        const uint32_t p = argb_[static_cast<size_t>(b.y + r) * width_ + b.x + c];
        b.rgb.push_back(p & 0xFFFFFF);
        b.alpha.push_back(static_cast<uint8_t>(p >> 24));
      }
    return b;
  }
  uint32_t at(int x, int y) const { return argb_[static_cast<size_t>(y) * width_ + x]; }

  // An earlier block position whose pixels, read by variant t, give this block.
  bool findCopy(const Block& b, int bx, int by, int bw, int& t, int& sx, int& sy) const {
    // Tries the nearest of up to 40 earlier blocks first.
    for (int index = by * bw + bx - 1; index >= 0 && index >= by * bw + bx - 40; --index) {
      const int x = 8 * (index % bw), y = 8 * (index / bw);
      // Even variants compare colour and alpha and need a block 8 wide; odd ones compare colour
      // alone. 0 and 1 copy straight, 2 and 3 mirror left to right, 4 and 5 turn upside down. The
      // even ones come first, so a full match wins within a position.
      for (int variant : {0, 2, 4, 1, 3, 5}) {
        const bool full = variant % 2 == 0;
        if (full && b.w != 8) continue;
        if (x + (variant == 2 ? 8 : b.w) > width_ || y + b.h > height_) continue;
        // The source must lie wholly in blocks that come before this one in reading order.
        if (y / 8 == by && (x + (variant == 2 ? 8 : b.w) - 1) / 8 >= bx) continue;
        if ((y + b.h - 1) / 8 > by) continue;
        bool same = true;
        for (int r = 0; r < b.h && same; ++r)
          for (int c = 0; c < b.w && same; ++c) {
            const int sc = variant == 2 ? 7 - c : variant == 3 ? b.w - 1 - c : c;
            const int sr = variant >= 4 ? b.h - 1 - r : r;
            const uint32_t src = at(x + sc, y + sr), want = at(b.x + c, b.y + r);
            same = full ? src == want : (src & 0xFFFFFF) == (want & 0xFFFFFF);
          }
        if (same) {
          t = variant;
          sx = x;
          sy = y;
          return true;
        }
      }
    }
    return false;
  }

  void indices(const Block& b, const std::vector<uint32_t>& colours, int bits, bool rowsOf8) {
    BitWriter bw;
    for (int r = 0; r < b.h; ++r)
      for (int c = 0; c < (rowsOf8 ? 8 : b.w); ++c) {
        uint32_t index = 0;
        if (c < b.w) index = static_cast<uint32_t>(std::find(colours.begin(), colours.end(), b.rgb[r * b.w + c]) - colours.begin());
        bw.put(index, bits);
      }
    indexes_ += bw.bytes;
  }

  void encode(int bx, int by, int bw) {
    const Block b = block(bx, by);
    const bool blockAlpha = !o_.PreferPixelAlpha && std::all_of(b.alpha.begin(), b.alpha.end(), [&](uint8_t a) { return a == b.alpha[0]; });
    std::vector<uint32_t> distinct;
    for (uint32_t c : b.rgb)
      if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
    const size_t p = palette_.size();

    if (distinct.size() == 1) {
      // k = 0 adds a new colour; 1 to 15 reuses the one k entries behind the palette's end, 15
      // being the most the op's low four bits hold. With a palette ending in A, B, a block of A
      // with one alpha gives 0x22.
      int k = 0;
      if (o_.UseWindows)
        for (int back = 1; back <= 15 && back <= static_cast<int>(p) && k == 0; ++back)
          if (palette_[p - back] == distinct[0]) k = back;
      if (k == 0) palette_.push_back(distinct[0]);
      ops_.push_back(static_cast<char>((blockAlpha ? 0x20 : 0x30) | k));
      return;
    }
    int t, sx, sy;
    if (o_.UseCopies && findCopy(b, bx, by, bw, t, sx, sy)) {
      ops_.push_back(static_cast<char>(0x60 | t));
      refs_.push_back({static_cast<uint16_t>(sx), static_cast<uint16_t>(sy)});
      return;
    }
    if (distinct.size() <= 16) {
      const int bits = bitsFor(distinct.size());
      const bool rowsOf8 = blockAlpha;
      if (o_.UseWindows) {
        // A window of 2^bits colours that starts r colours behind P and holds them all.
        for (size_t r = 1; r <= p && r <= 64; ++r) {
          // Three colours need 2 bits, so a window has up to 4 entries: with 10 in the palette and
          // r = 6 it covers entries 4 to 7. The smallest r that fits is written ahead of the
          // indexes, and the palette does not grow.
          const size_t from = p - r, count = std::min<size_t>(size_t{1} << bits, r);
          std::vector<uint32_t> window(palette_.begin() + from, palette_.begin() + from + count);
          if (!std::all_of(distinct.begin(), distinct.end(),
                           [&](uint32_t c) { return std::find(window.begin(), window.end(), c) != window.end(); }))
            continue;
          ops_.push_back(static_cast<char>((blockAlpha ? 0x40 : 0x50) | (bits - 1)));
          indexes_ += FheCount(r);
          indices(b, window, bits, rowsOf8);
          return;
        }
      }
      // The low four bits hold the colour count less one, so 16 colours fit; the index width
      // follows from that count.
      ops_.push_back(static_cast<char>((blockAlpha ? 0x00 : 0x10) | (distinct.size() - 1)));
      palette_.insert(palette_.end(), distinct.begin(), distinct.end());
      indices(b, distinct, bits, rowsOf8);
      return;
    }
    if (blockAlpha && b.w == 8) {
      ops_.push_back(0x71);  // 8 colours a row, one alpha
    } else {
      ops_.push_back(0x70);
    }
    // Past 16 colours the palette takes one entry per pixel, in row order, and no indexes are
    // written.
    palette_.insert(palette_.end(), b.rgb.begin(), b.rgb.end());
  }

  int32_t width_, height_;
  const std::vector<uint32_t>& argb_;
  const TFheEncodeOptions& o_;
  std::string ops_, indexes_;
  std::vector<uint32_t> palette_;
  std::vector<std::pair<uint16_t, uint16_t>> refs_;
};

}  // namespace

std::string FheCount(uint64_t value, int prefix, uint8_t top) {
  // The first byte holds top, a continue bit and the highest value bits; further bytes carry 7
  // bits each, with 0x80 set on those before the last. With prefix 0 and top 0, 300 needs one more
  // byte: 2 | 0x80 = 0x82, then 0x2C. Values that need more than four further bytes throw.
  const int firstBits = 7 - prefix;
  int more = 0;
  while (more < 4 && (value >> (firstBits + 7 * more)) != 0) ++more;
  if ((value >> (firstBits + 7 * more)) != 0) throw std::invalid_argument("count too large");
  std::string out;
  uint8_t first = static_cast<uint8_t>(top | ((value >> (7 * more)) & ((1u << firstBits) - 1)));
  if (more > 0) first |= static_cast<uint8_t>(1u << firstBits);
  out.push_back(static_cast<char>(first));
  for (int j = more - 1; j >= 0; --j) out.push_back(static_cast<char>(((value >> (7 * j)) & 0x7F) | (j > 0 ? 0x80 : 0)));
  return out;
}

std::string FheHeaderBytes(const TFheHeader& h) {
  std::string out = "FRG\x0E";
  put32(out, h.Value);
  put32(out, h.SectionOffset);
  put32(out, h.Width);
  put32(out, h.Height);
  put32(out, h.WorkSize);
  out.push_back(static_cast<char>(h.Byte24));
  out.push_back(static_cast<char>(h.Bits));
  out.push_back(static_cast<char>(h.Flags));
  out.push_back('\0');
  put32(out, h.Constant);
  return out;
}

std::string FheSection(const std::string& content, bool lz4) {
  std::string body = content;
  if (lz4) {
    std::string packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(content.size()))), '\0');
    const int n = LZ4_compress_default(content.data(), packed.data(), static_cast<int>(content.size()), static_cast<int>(packed.size()));
    if (n <= 0) throw std::runtime_error("lz4 compression failed");
    body.clear();
    // An LZ4 block does not state its unpacked size, so it goes in front, and the section length
    // counts these 4 bytes too.
    put32(body, static_cast<uint32_t>(content.size()));
    body.append(packed, 0, static_cast<size_t>(n));
  }
  std::string out;
  put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

std::string FheColourContent(const std::string& ops, const std::vector<uint32_t>& palette, const std::string& indexes,
                             const std::vector<std::pair<uint16_t, uint16_t>>& refs) {
  std::string out = FheCount(ops.size()) + FheCount(palette.size()) + FheCount(indexes.size()) + FheCount(refs.size()) + ops;
  for (uint32_t c : palette) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>((c >> 8) & 0xFF));
    out.push_back(static_cast<char>((c >> 16) & 0xFF));
  }
  out += indexes;
  for (auto [x, y] : refs) {
    put16(out, x);
    put16(out, y);
  }
  return out;
}

std::string FheAlphaRuns(const std::vector<uint8_t>& alpha) {
  std::string control, data;
  for (size_t i = 0; i < alpha.size();) {
    size_t same = 1;
    while (i + same < alpha.size() && alpha[i + same] == alpha[i]) ++same;
    // Runs of 0 and 255 pay off at length 1, as they need no data byte; other values need three in
    // a row. The alphas 0, 0, 7, 7, 7, 9 give the controls 0x01, 0x82, 0xC0 and the data 7, 9.
    // Lengths are stored less one.
    if (same >= 3 || alpha[i] == 0 || alpha[i] == 255) {
      const uint8_t kind = alpha[i] == 0 ? 0x00 : alpha[i] == 255 ? 0x40 : 0x80;
      control += FheCount(same - 1, 2, kind);
      if (kind == 0x80) data.push_back(static_cast<char>(alpha[i]));
      i += same;
      continue;
    }
    // Copied bytes up to the next run worth its own control byte.
    size_t n = 0;
    while (i + n < alpha.size() && alpha[i + n] != 0 && alpha[i + n] != 255 &&
           !(i + n + 2 < alpha.size() && alpha[i + n] == alpha[i + n + 1] && alpha[i + n] == alpha[i + n + 2]))
      ++n;
    n = std::max<size_t>(n, 1);
    control += FheCount(n - 1, 2, 0xC0);
    data.append(alpha.begin() + static_cast<ptrdiff_t>(i), alpha.begin() + static_cast<ptrdiff_t>(i + n));
    i += n;
  }
  return FheCount(control.size()) + control + data;
}

std::string EncodeFhe(int32_t width, int32_t height, const std::vector<uint32_t>& argb, const TFheEncodeOptions& o) {
  TFheHeader h;
  h.Width = static_cast<uint32_t>(width);
  h.Height = static_cast<uint32_t>(height);
  // The offset field ends at byte 12 of the 32-byte header, so 20 plus the gap leads from there to
  // the first section.
  h.SectionOffset = 20 + o.SectionGap;
  // An empty picture ends here with no sections, before argb[0] is read below.
  if (width <= 0 || height <= 0) return FheHeaderBytes(h) + std::string(o.SectionGap, '\0');

  const size_t n = static_cast<size_t>(width) * height;
  std::vector<uint8_t> alpha(n);
  for (size_t i = 0; i < n; ++i) alpha[i] = static_cast<uint8_t>(argb[i] >> 24);
  const bool constAlpha = o.AllowConstant && std::all_of(alpha.begin(), alpha.end(), [&](uint8_t a) { return a == alpha[0]; });
  const bool constColour =
      o.AllowConstant && std::all_of(argb.begin(), argb.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == (argb[0] & 0xFFFFFF); });
  h.Constant = (argb[0] & 0xFFFFFF) | uint32_t{alpha[0]} << 24;
  std::string sections;
  uint64_t alphaScratch = 0, runsScratch = 0;
  if (constAlpha) {
    h.Flags |= 0x01;
    alphaScratch = static_cast<uint64_t>(width);
  } else {
    std::string content = o.AlphaRaw ? std::string(alpha.begin(), alpha.end()) : FheAlphaRuns(alpha);
    if (o.AlphaRaw) h.Flags |= 0x10;
    if (o.AlphaLz4) h.Flags |= 0x04;
    alphaScratch = (o.AlphaRaw && !o.AlphaLz4) ? 0 : n;  // a raw plane in the file is used in place
    if (o.AlphaLz4 && !o.AlphaRaw) runsScratch = content.size();
    sections += FheSection(content, o.AlphaLz4);
  }
  uint64_t colourScratch = 0;
  if (constColour) {
    h.Flags |= 0x02;
    if (constAlpha) alphaScratch = 0;  // both constant: a fill, no scratch at all
  } else {
    ColourPlaneWriter writer(width, height, argb, o);
    const std::string content = writer.Content();
    if (o.ColourLz4) h.Flags |= 0x08;
    // The palette fills while Content runs, so the count is right only after that call.
    colourScratch = (o.ColourLz4 ? content.size() : 0) + writer.PaletteCount() * 4 + 3;
    sections += FheSection(content, o.ColourLz4);
  }
  // Unpacked alpha runs and the colour data are not added up: the larger one counts. A 16 x 16
  // picture with unpacked sections, run-coded alpha and 10 palette entries needs 256 + 43 = 299.
  h.WorkSize = static_cast<uint32_t>(alphaScratch + std::max(runsScratch, colourScratch));
  return FheHeaderBytes(h) + std::string(o.SectionGap, '\x77') + sections;
}
