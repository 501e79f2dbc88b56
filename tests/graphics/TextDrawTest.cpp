/*
 * Checks text drawing on surfaces against the glyph masks that the cache holds. A font set on the
 * surface supplies name, size, style, colour and smoothing; the drawing calls then place the
 * masks, and the tests work out each expected pixel from the same masks. Placement and clipping
 * are checked by comparing with a plain TextOut at a position calculated by hand. The font's own
 * defaults and change notices are covered first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/Y_DrawText.h"
#include "graphics/Y_DrawTextCache.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/TextCodec.h"

namespace {

// The glyph the cache holds for one character of a font.
TTextCacheBufBase glyphOf(const TYFont& font, char16_t ch) {
  TCharKey key;
  MakeCharKey(font.GetName(), font.GetSize(), font.GetStyle(), font.GetSmooth(), key);
  TPixelsBufRef ref;
  // The returned view only points at the glyph's bytes, so they are copied into a buffer of its
  // own before returning. Mask rows have no padding, which lets Width * Height bytes be taken in
  // one piece.
  GetGlyph(key, ch, ref);
  TTextCacheBufBase copy;
  copy.Width = ref.Width;
  const auto* bits = static_cast<const uint8_t*>(ref.Bits);
  copy.Bits.assign(bits, bits + static_cast<size_t>(ref.Width) * ref.Height);
  return copy;
}

// 9 pt Song: 12 px.
void useSong(TAbstractPixelsSurface& surface, TARGBColor32 colour, uint8_t smooth = 0) {
  // The name is left at the font's default, which is Song.
  TYFont font;
  font.SetSize(9);
  font.SetColor(colour);
  font.SetSmooth(smooth);
  surface.SetFont(font);
}

TEST(YFont, DefaultsAndChangeNotices) {
  TYFont font;
  EXPECT_EQ(font.GetName(), Gbk("宋体"));
  EXPECT_EQ(font.GetSize(), 11);
  EXPECT_EQ(font.GetStyle(), 0);
  EXPECT_EQ(font.GetColor(), 0xFFACFF8Cu);
  EXPECT_EQ(font.GetSmooth(), 1);
  int changes = 0;
  font.SetOnChange([&](TYFont&) { ++changes; });
  // Setting the value a font already has, as in this call and the next, gives no notice.
  font.SetSize(11);
  font.SetName(Gbk("宋体"));
  EXPECT_EQ(changes, 0);
  font.SetName("Arial");
  font.SetName("ARIAL");  // names compare case-sensitively here
  font.SetStyle(fsBold);
  font.SetColor(1);
  font.SetAlignment(2);
  font.SetSmooth(0);
  // One for each of the six setters from Arial to the smoothing; the alignment counts too.
  EXPECT_EQ(changes, 6);

  TYFont other;
  other.Assign(font);
  EXPECT_TRUE(other.IsEqual(font));
  EXPECT_EQ(other.GetAlignment(), 0u) << "the alignment is not copied";
  changes = 0;
  // font has alignment 2 and other has 1, but Assign neither compares nor copies it.
  other.SetAlignment(1);
  font.Assign(other);
  EXPECT_EQ(changes, 0) << "equal but for the alignment: no notice";
  other.SetSize(20);
  font.Assign(other);
  // Assign gives a single notice for the whole copy.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(font.GetSize(), 20);
}

TEST(DrawText, BlendsTheColourThroughTheCoverage) {
  const TARGBColor32 red = 0xFFFF0000, background = 0xFF102030;
  TPixelsSurface s;
  s.SetSize(40, 20);
  TPixelsBuf buf;
  s.GetPixelsBuf(buf);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) s.SetPixel(x, y, background);
  useSong(s, red);
  // The first glyph is 12 pixels wide, so the second starts at x = 3 + 12 = 15.
  s.TextOut(3, 2, Gbk("中a"), false);

  const TTextCacheBufBase han = glyphOf(s.GetFont(), u'中');
  const TTextCacheBufBase a = glyphOf(s.GetFont(), u'a');
  ASSERT_EQ(han.Width, 12);
  int redPixels = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      uint8_t m = 0;
      if (y >= 2 && y < 2 + han.Height() && x >= 3 && x < 3 + han.Width) m = han.Bits[(y - 2) * han.Width + x - 3];
      if (y >= 2 && y < 2 + a.Height() && x >= 15 && x < 15 + a.Width) m = a.Bits[(y - 2) * a.Width + x - 15];
      // Smoothing is off, so the mask holds only 0 and 255 and a pixel is either fully red or
      // untouched background.
      ASSERT_EQ(s.GetPixel(x, y), m == 255 ? red : background) << x << "," << y;
      redPixels += m == 255;
    }
  // Two blank masks would satisfy the loop above, so some red is required.
  EXPECT_GT(redPixels, 40);
}

TEST(DrawText, ReplaceWritesCoverageAsAlphaInsideGlyphBoxes) {
  struct Case { TARGBColor32 colour; bool replace; };
  // The cases are a half-transparent colour written with replace, a colour of alpha 0 that clears
  // the glyph box, and the same colour blended, which changes nothing.
  for (const Case& c : {Case{0x80FF0000, true}, Case{0x00FF0000, true}, Case{0x00FF0000, false}}) {
    TPixelsSurface s;
    s.SetSize(20, 16);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 20; ++x) s.SetPixel(x, y, 0xFFFFFFFF);
    useSong(s, c.colour, 1);
    s.TextOut(1, 1, Gbk("永"), c.replace);
    const TTextCacheBufBase g = glyphOf(s.GetFont(), u'永');
    int inked = 0;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const bool inBox = x >= 1 && x < 1 + g.Width && y >= 1 && y < 1 + g.Height();
        TARGBColor32 want = 0xFFFFFFFF;
        if (inBox && c.replace) {
          const uint32_t m = g.Bits[(y - 1) * g.Width + x - 1];
          // The product is divided by 256, not 255, so full coverage does not quite reach the
          // colour's alpha: 128 * 255 / 256 = 127.
          const uint32_t alpha = (c.colour >> 24) == 0 ? 0 : (c.colour >> 24) * m / 256;
          want = m == 0 || (c.colour >> 24) == 0 ? 0 : (alpha << 24 | (c.colour & 0xFFFFFF));
          inked += m != 0;
        }
        ASSERT_EQ(s.GetPixel(x, y), want) << std::hex << c.colour << " " << std::dec << x << "," << y;
      }
    if (c.replace && (c.colour >> 24) != 0) {
      EXPECT_GT(inked, 10);
    }
  }
}

TEST(DrawText, MeasuresPlacesAndClips) {
  TPixelsSurface s;
  s.SetSize(60, 30);
  useSong(s, 0xFF000000);
  int32_t w = -1, h = -1;
  s.TextExtent(Gbk("ab中文"), w, h);
  EXPECT_EQ(w, 36);
  EXPECT_EQ(h, 13);
  s.TextExtent("", w, h);
  // Empty text measures 0 in height as well, not one line.
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  // Returns the smallest box around all nonzero pixels; a blank surface gives 1000, 1000, -1, -1.
  auto inkBox = [&](TPixelsSurface& surface) {
    int32_t x1 = 1000, y1 = 1000, x2 = -1, y2 = -1;
    for (int32_t y = 0; y < surface.GetHeight(); ++y)
      for (int32_t x = 0; x < surface.GetWidth(); ++x)
        if (surface.GetPixel(x, y) != 0) {
          x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
        }
    return std::vector<int32_t>{x1, y1, x2, y2};
  };
  // Centred in (10, 5)-(50, 25): x = 10 + (40 - 12) / 2, y = 5 + (20 - 13) / 2.
  TPixelsSurface placed, direct;
  for (TPixelsSurface* t : {&placed, &direct}) {
    t->SetSize(60, 30);
    useSong(*t, 0xFF000000);
  }
  placed.TextRect(10, 5, 50, 25, 1, Gbk("中"), false);
  direct.TextOut(24, 8, Gbk("中"), false);
  // Makes sure something was drawn, because two blank surfaces would also have equal boxes.
  ASSERT_GE(inkBox(direct)[2], 24);
  EXPECT_EQ(inkBox(placed), inkBox(direct));
  // TextRect leaves its alignment argument in the surface's font.
  EXPECT_EQ(placed.GetFont().GetAlignment(), 1u);
  TPixelsSurface right;
  right.SetSize(60, 30);
  useSong(right, 0xFF000000);
  right.TextRect(10, 5, 50, 25, 2, Gbk("中"), false);
  TPixelsSurface rightDirect;
  rightDirect.SetSize(60, 30);
  useSong(rightDirect, 0xFF000000);
  // Right-aligned, the 12-pixel glyph starts at 50 - 12 = 38; the height is centred as before.
  rightDirect.TextOut(38, 8, Gbk("中"), false);
  EXPECT_EQ(inkBox(right), inkBox(rightDirect));

  // Clipped to a rectangle: nothing outside it, and the part inside as drawn unclipped.
  TPixelsSurface clipped;
  clipped.SetSize(60, 30);
  useSong(clipped, 0xFF000000);
  // The right edge is exclusive: of the glyph's columns 24 to 35 just 28, 29 and 30 are drawn.
  clipped.TextOutClipped(24, 8, 28, 0, 31, 30, Gbk("中"), false);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 60; ++x)
      EXPECT_EQ(clipped.GetPixel(x, y), x >= 28 && x < 31 ? direct.GetPixel(x, y) : 0u) << x << "," << y;
  // Far outside the target or with an empty rectangle nothing is drawn and nothing breaks.
  clipped.TextOutClipped(-1000000, INT32_MAX, 0, 0, 60, 30, Gbk("中文"), true);
  // The width of this rectangle is 2^32 - 1, which does not fit in 32-bit signed arithmetic, so
  // centring in it must be calculated in a wider type.
  clipped.TextRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1, Gbk("中"), true);
}

}  // namespace
