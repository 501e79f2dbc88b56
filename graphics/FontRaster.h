#pragma once
// Text rasterisation through FreeType, faces found through fontconfig. It knows nothing of
// the client: it takes family names (UTF-8), a size in pixels and a style, and gives
// whole-pixel advances, the line height and white-on-black coverage.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FontRasterStyle {
  bool bold = false;        // synthesised: one pixel wider and one pixel more advance
  bool italic = false;      // synthesised: a shear, the advance unchanged
  bool underline = false;
  bool strikeOut = false;
  bool smooth = true;       // grey coverage where the face's gasp table allows it, else 0/255

  bool operator==(const FontRasterStyle&) const = default;
};

struct FontRasterRequest {
  // Tried in order; the first that fontconfig has under that very name is the face, the
  // others that exist give the glyphs it lacks. When none exists, fontconfig's best match
  // for the first name is used.
  std::vector<std::string> families;
  int32_t pixelSize = 12;  // em height in pixels
  FontRasterStyle style;

  bool operator==(const FontRasterRequest&) const = default;
};

class FontRaster {
 public:
  FontRaster();
  ~FontRaster();
  FontRaster(const FontRaster&) = delete;
  FontRaster& operator=(const FontRaster&) = delete;

  // False when no face could be opened at all; text then measures and draws as empty.
  bool Select(const FontRasterRequest& request);

  // Ascent + descent of the face in pixels: the height of every rendered strip.
  int32_t LineHeight() const;
  // The whole-pixel advance of one character; 0 for a character that has no width.
  int32_t Advance(char32_t c);

  // Draws text with its pen starting at x = 0, the line's top at row 0, into an 8-bit
  // coverage buffer (rows top-down, pitch bytes apart); what falls outside width x height
  // is cut. Ink meets the buffer as the larger of the two coverages. Underline and
  // strike-out run over [0, width).
  void Draw(std::u32string_view text, uint8_t* bits, int32_t pitch, int32_t width, int32_t height);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
