// fuzz-deps: graphics
// Drawing operations take rectangles, points, boxes and transforms from layouts,
// animations and pictures: any values must draw only inside both buffers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/Y_Draw.h"
#include "graphics/Y_DrawZoom.h"
#include "graphics/Y_Graphic.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

// Reads the input as little-endian values, zeros past its end.
struct Reader {
  const uint8_t* data;
  size_t size, pos = 0;
  uint32_t u32() {
    uint32_t v = 0;
    // pos advances only while a byte is there, so it never passes size, and even a one-byte input
    // yields a full set of arguments.
    for (int i = 0; i < 4; ++i) v |= uint32_t(pos < size ? data[pos++] : 0) << (8 * i);
    return v;
  }
  uint8_t u8() { return pos < size ? data[pos++] : 0; }
  // Mostly small values, sometimes anything at all.
  int32_t coord() {
    const uint8_t kind = u8();
    const int32_t v = static_cast<int32_t>(u32());
    // The remainder keeps the sign, giving -39 to 39: -45 becomes -5. Kinds 200 to 255 let the
    // whole 32-bit range through.
    return kind < 200 ? v % 40 : v;
  }
  double real() {
    const int32_t v = static_cast<int32_t>(u32());
    // Fixed point with 12 fraction bits: 6144 gives 1.5, and the result is always finite.
    return v / 4096.0;
  }
};

// Exactly as many pixels as the picture shows, so the sanitizer sees any stray access.
struct Picture {
  std::vector<TARGBColor32> px;
  TPixelsBuf buf;
  // buf.Bits points into px, so px must not be resized while buf is in use.
  Picture(int w, int h, bool bottomUp, uint32_t fill) : px(size_t(w) * h, fill) {
    buf = TPixelsBuf{px.empty() ? nullptr : px.data(), w * 4, w, h};
    if (bottomUp && h > 0 && w > 0) {
      // Bottom-up rows start at the last one in memory and step back. For 5 x 3 pixels Bits is
      // &px[10] and Pitch is -20 bytes.
      buf.Bits = &px[size_t(h - 1) * w];
      buf.Pitch = -w * 4;
    }
  }
};

}  // namespace

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  // One seed for each case of the switch. The 0x03 bytes make both pictures 3 x 3 and bottom-up,
  // and each coordinate 0x03030303 % 40 = 27.
  for (uint8_t op = 0; op < 16; ++op) {
    std::string s(64, '\x03');
    s[0] = char(op);
    seeds.push_back(s);
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  const uint8_t op = r.u8();
  const uint8_t shape = r.u8();
  // Sides may be zero, which gives an empty picture with null Bits; the largest destination is 23
  // x 19.
  Picture dst(r.u8() % 24, r.u8() % 20, shape & 1, 0x80808080);
  Picture src(r.u8() % 16, r.u8() % 12, shape & 2, r.u32());
  const int32_t a = r.coord(), b = r.coord(), c = r.coord(), d = r.coord();
  const int32_t e = r.coord(), f = r.coord(), g = r.coord(), h = r.coord();
  const uint32_t alpha = r.u8(), colour = r.u32();
  const TPixelsBuf& D = dst.buf;
  const TPixelsBuf& S = src.buf;
  switch (op % 16) {
    case 0: CopyRect(D, a, b, S, c, d, e, f); break;
    case 1: AlphaDraw(D, a, b, S, c, d, e, f); break;
    case 2: BlendDraw(D, a, b, S, c, d, e, f, alpha); break;
    case 3: BlendDrawTinted(D, a, b, colour, S, c, d, e, f, alpha & 1); break;
    case 4: AddDrawByAlpha(D, a, b, S, c, d, e, f, alpha); break;
    case 5: BlendFillRect(D, a, b, c, d, colour); break;
    case 6: ZoomNearest(D, a, b, c, d, S, e, f, g, h); break;
    case 7: StretchDrawFiltered(D, a, b, c, d, S, alpha % 3); break;
    // alpha also serves as a selector here; the remainder keeps the index within 0 to 2.
    case 8: ZoomRoutines[alpha % 3](D, a, b, c, d, S, e, f, g, h); break;
    case 9: StretchBlendBilinear(D, a, b, c, d, S); break;
    case 10: StretchBlendDrawTinted(D, a, b, c, d, colour, S, e, f, g, h, alpha & 1); break;
    case 11: DrawTransformed(D, a, b, S, r.real(), r.real(), r.real(), alpha % 3, alpha & 4); break;
    case 12: DrawLineOpaque(D, a, b, c, d, colour); break;
    case 13: DrawBevelFrame(D, a, b, c, d, e); break;
    case 14: {
      // One coverage byte for each source pixel, all holding the low byte of colour. The mask's
      // pitch is therefore its width, and its rows run top-down whatever shape says.
      std::vector<uint8_t> coverage(src.px.size(), uint8_t(colour));
      const TPixelsBufRef mask{coverage.empty() ? nullptr : coverage.data(), S.Width, S.Width, S.Height, 8, 8, {}};
      DrawMask(D, a, b, mask, colour, alpha & 1);
      break;
    }
    // The two sizes are chosen independently, so the rotations also meet destinations that do not
    // fit the turned source.
    default: RotatePixelsBufCW(D, S); RotatePixelsBuf180(D, S); RotatePixelsBufCCW(D, S); break;
  }
  return 0;
}
