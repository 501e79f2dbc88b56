#pragma once
// Fonts and text drawing on pixel buffers: every character comes from the glyph cache and
// is drawn as a coverage mask in the font's colour.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/unitInter.h"
#include "graphics/Y_Types.h"

class TYFont : public VObject {
 public:
  using TFontNotify = std::function<void(TYFont&)>;

  TYFont();

  const std::string& GetName() const { return Name; }
  int32_t GetSize() const { return Size; }
  uint8_t GetStyle() const { return Style; }
  TARGBColor32 GetColor() const { return Color; }
  uint32_t GetAlignment() const { return Alignment; }
  uint8_t GetSmooth() const { return Smooth; }

  // Each stores the value and fires OnChange when it differs (names case-sensitively).
  void SetName(std::string_view name);
  void SetSize(int32_t points);
  void SetStyle(uint8_t style);
  void SetColor(TARGBColor32 colour);
  void SetAlignment(uint32_t flags);
  void SetSmooth(uint8_t smooth);
  void SetOnChange(TFontNotify handler) { OnChange = std::move(handler); }

  // Name, size, colour, style and smoothing equal; the alignment is not compared.
  bool IsEqual(const TYFont& other) const;
  // Unless equal: copies all but the alignment and fires OnChange once.
  void Assign(const TYFont& other);

 private:
  void changed();
  // Stores value and fires OnChange when it differs from field.
  template <typename T, typename V>
  void update(T& field, const V& value);

  std::string Name;        // GBK
  int32_t Size = 11;       // points, before screen scaling
  uint8_t Style = 0;       // TFontStyleBit set
  TARGBColor32 Color;
  TFontNotify OnChange;
  uint32_t Alignment = 0;  // bit 0 centred, bit 1 right-aligned
  uint8_t Smooth = 1;
};

class TYTextBuf : public VObject {
 public:
  const std::string& GetText() const { return Text; }
  void SetText(std::string_view text);
  TYFont& GetFont() { return Font; }
  void SetFont(const TYFont& font) { Font.Assign(font); }

  // The text's top-left glyph corner at (x, y), clipped to target. Replace writes the
  // colour with the coverage as alpha into each glyph box; otherwise it is blended.
  void DrawTo(const TPixelsBuf& target, int32_t x, int32_t y, TARGBColor32 colour, bool replace);
  // Sum of the glyph widths and the line height; 0 x 0 for an empty text.
  void Measure(int32_t& width, int32_t& height);

 private:
  std::string Text;  // GBK
  TYFont Font;
};

// The text operations of a pixel surface; coordinates are the target's.
class TDrawText : public VObject {
 public:
  TYFont& GetFont() { return buf_.GetFont(); }
  void SetFont(const TYFont& font) { buf_.SetFont(font); }
  void SetText(std::string_view text) { buf_.SetText(text); }

  void TextOut(const TPixelsBuf& target, int32_t x, int32_t y, std::string_view text, bool replace);
  // Clipped to [left, right) x [top, bottom) of the target.
  void TextOutClipped(const TPixelsBuf& target, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, std::string_view text, bool replace);
  // Placed in the rectangle by flags (kTextCentred, kTextRightAligned; always centred
  // vertically), which also become the font's alignment; clipped to the rectangle.
  void TextRect(const TPixelsBuf& target, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t flags,
                std::string_view text, bool replace);
  void TextExtent(std::string_view text, int32_t& width, int32_t& height);

 private:
  TYTextBuf buf_;
};
