/*
 * Draws and measures GBK text from cached glyph masks. A TDrawText call stores the string in its
 * one TYTextBuf, which converts it to UTF-16, derives a scaled key from its font, has the cache
 * rasterize the string, then looks up each character and moves on by its width. Text and font
 * therefore persist between calls, and a call with new text replaces what SetText left. Font
 * setters report real changes through OnChange.
 */
#include "graphics/Y_DrawText.h"

#include <algorithm>
#include <cstdint>

#include "graphics/Y_DrawTextCache.h"
#include "graphics/Y_Graphic.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"

namespace {

const std::string& defaultFaceName() {
  // Built on first use, so a font constructed during static initialisation already finds the name.
  static const std::string name = Gbk("宋体");
  return name;
}

// The scaled key of a font; its colour plays no part.
TCharKey scaledKeyOf(const TYFont& font) {
  TCharKey key, scaled;
  MakeCharKey(font.GetName(), font.GetSize(), font.GetStyle(), font.GetSmooth(), key);
  ScaleCharKey(key, scaled);
  return scaled;
}

int32_t clampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// ---- TYFont -----------------------------------------------------------------------------

TYFont::TYFont() : Name(defaultFaceName()), Color(MakeARGBColor32(172, 255, 140, 255)) { changed(); }

void TYFont::changed() {
  // Empty until SetOnChange, so the constructor's call notifies nobody.
  if (OnChange) OnChange(*this);
}

template <typename T, typename V>
void TYFont::update(T& field, const V& value) {
  if (field == value) return;
  // Stored before the handler runs: a handler setting the same value again returns at the test
  // above instead of recursing.
  field = value;
  changed();
}

void TYFont::SetName(std::string_view name) { update(Name, name); }
void TYFont::SetSize(int32_t points) { update(Size, points); }
void TYFont::SetStyle(uint8_t style) { update(Style, style); }
void TYFont::SetColor(TARGBColor32 colour) { update(Color, colour); }
void TYFont::SetAlignment(uint32_t flags) { update(Alignment, flags); }
void TYFont::SetSmooth(uint8_t smooth) { update(Smooth, smooth); }

bool TYFont::IsEqual(const TYFont& other) const {
  return Name == other.Name && Size == other.Size && Color == other.Color && Style == other.Style &&
         Smooth == other.Smooth;
}

void TYFont::Assign(const TYFont& other) {
  // Covers self-assignment too. Below, the fields are copied before the single notification, so a
  // handler sees no half-copied font.
  if (IsEqual(other)) return;
  Name = other.Name;
  Size = other.Size;
  Color = other.Color;
  Style = other.Style;
  Smooth = other.Smooth;
  changed();
}

// ---- TYTextBuf --------------------------------------------------------------------------

void TYTextBuf::SetText(std::string_view text) {
  if (Text != text) Text = text;
}

void TYTextBuf::DrawTo(const TPixelsBuf& target, int32_t x, int32_t y, TARGBColor32 colour, bool replace) {
  if (Text.empty()) return;
  const std::u16string wide = GbkToUtf16(Text);
  const TCharKey key = scaledKeyOf(Font);
  TDrawTextCache& cache = DrawTextCache();
  const TGlyphFace face = cache.FaceOf(key);
  cache.RasterizeText(key, face, wide);
  const uint32_t now = GetTickCount32();
  for (char16_t ch : wide) {
    // The reference is used only until the next Lookup, so nothing here depends on it lasting
    // longer.
    const TCharCacheBuf& glyph = cache.Lookup(key, face, ch, now);
    DrawMask(target, x, y, glyph.AsPixelsBufRef(), colour, replace);
    x += glyph.Width;
  }
}

void TYTextBuf::Measure(int32_t& width, int32_t& height) {
  width = height = 0;
  if (Text.empty()) return;
  const std::u16string wide = GbkToUtf16(Text);
  const TCharKey key = scaledKeyOf(Font);
  TDrawTextCache& cache = DrawTextCache();
  const TGlyphFace face = cache.FaceOf(key);
  cache.RasterizeText(key, face, wide);
  const uint32_t now = GetTickCount32();
  // Summed in 64 bits and capped at INT32_MAX below, so a very long text cannot wrap to a negative
  // width.
  int64_t sum = 0;
  for (char16_t ch : wide) {
    const TCharCacheBuf& glyph = cache.Lookup(key, face, ch, now);
    sum += glyph.Width;
    // Overwritten on each pass, so the last glyph's height is the one returned.
    height = glyph.Height();
  }
  width = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// ---- TDrawText --------------------------------------------------------------------------

void TDrawText::TextOut(const TPixelsBuf& target, int32_t x, int32_t y, std::string_view text, bool replace) {
  buf_.SetText(text);
  buf_.DrawTo(target, x, y, GetFont().GetColor(), replace);
}

void TDrawText::TextOutClipped(const TPixelsBuf& target, int32_t x, int32_t y, int32_t left, int32_t top,
                               int32_t right, int32_t bottom, std::string_view text, bool replace) {
  int32_t x1 = left, y1 = top, x2 = right, y2 = bottom;
  if (!ClipRect(target.Width, target.Height, x1, y1, x2, y2)) return;
  TPixelsBuf clip;
  GetSubPixelsBuf(target, x1, y1, x2, y2, clip);
  buf_.SetText(text);
  // The view's origin is the clipped corner, not (left, top): with left = -5 and x = -5, x1 is 0
  // and drawing starts at -5, which cuts off the first five columns.
  buf_.DrawTo(clip, x - x1, y - y1, GetFont().GetColor(), replace);
}

void TDrawText::TextRect(const TPixelsBuf& target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         uint32_t flags, std::string_view text, bool replace) {
  int32_t w = 0, h = 0;
  TextExtent(text, w, h);
  const TTextOrigin at = TextRectOrigin({left, top, right, bottom}, w, h, flags);
  // Runs after measuring and fires OnChange if the flags differ, so a handler is called between
  // measuring and drawing.
  GetFont().SetAlignment(flags);
  TextOutClipped(target, clampToInt32(at.X), clampToInt32(at.Y), left, top, right, bottom, text, replace);
}

void TDrawText::TextExtent(std::string_view text, int32_t& width, int32_t& height) {
  buf_.SetText(text);
  buf_.Measure(width, height);
}
