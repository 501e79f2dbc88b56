#include "graphics/FontRaster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GASP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "platform/GtkSystem.h"

namespace {

struct FaceLocation {
  std::string file;
  int index = 0;
  auto operator<=>(const FaceLocation&) const = default;
};

bool equalsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// fontconfig's best regular face for a family. With exactOnly, only a face that carries
// the family under that very name counts: fontconfig always answers with something, and
// a face it merely thinks similar is not what the name asked for.
std::optional<FaceLocation> matchFamily(const std::string& family, bool exactOnly) {
  // fontconfig keeps its configuration for the process; give it back at exit, unless GTK
  // ran, whose text still holds fontconfig's caches then.
  static const bool initialised = FcInit() == FcTrue && std::atexit([] {
                                    if (!GtkStarted()) FcFini();
                                  }) == 0;
  if (!initialised) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;

  std::optional<FaceLocation> found;
  bool named = !exactOnly;
  FcChar8* value = nullptr;
  for (int i = 0; !named && FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    named = equalsNoCaseAscii(reinterpret_cast<const char*>(value), family);
  int index = 0;
  if (named && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    found = FaceLocation{reinterpret_cast<const char*>(value), index};
  }
  FcPatternDestroy(match);
  return found;
}

// Font units to whole pixels at the current em size.
int32_t unitsToPixels(long units, int32_t ppem, int upem) {
  if (upem <= 0) return 0;
  return static_cast<int32_t>(std::lrint(static_cast<double>(units) * ppem / upem));
}

// The slant of a synthesised italic: tan(12 degrees) in 16.16, as the oblique faces use.
constexpr FT_Fixed italicShear = 0x0366A;

}  // namespace

struct FontRaster::State {
  FT_Library library = nullptr;
  std::map<FaceLocation, FT_Face> opened;                       // owned, closed with the library
  std::map<std::string, std::optional<FaceLocation>> resolved;  // family -> exact face
  std::vector<FT_Face> chain;                                   // the face, then its fallbacks
  std::optional<FontRasterRequest> current;
  int32_t ppem = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t underlineTop = 0, underlineRows = 0;
  int32_t strikeTop = 0, strikeRows = 0;
  bool gray = false;
  FT_Int32 loadFlags = FT_LOAD_DEFAULT;

  ~State() {
    if (library != nullptr) FT_Done_FreeType(library);  // closes every face
  }

  FT_Face open(const FaceLocation& where) {
    auto it = opened.find(where);
    if (it != opened.end()) return it->second;
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, where.file.c_str(), where.index, &face) != 0) face = nullptr;
    opened.emplace(where, face);
    return face;
  }

  std::optional<FaceLocation> exact(const std::string& family) {
    auto it = resolved.find(family);
    if (it == resolved.end()) it = resolved.emplace(family, matchFamily(family, true)).first;
    return it->second;
  }

  void buildChain(const std::vector<std::string>& families) {
    chain.clear();
    for (const std::string& family : families) {
      std::optional<FaceLocation> where = exact(family);
      FT_Face face = where ? open(*where) : nullptr;
      if (face != nullptr && std::find(chain.begin(), chain.end(), face) == chain.end()) chain.push_back(face);
    }
    if (chain.empty() && !families.empty()) {
      std::optional<FaceLocation> where = matchFamily(families.front(), false);
      if (FT_Face face = where ? open(*where) : nullptr) chain.push_back(face);
    }
  }

  void measureLines(FT_Face face) {
    const int upem = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool hasOs2 = os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
    if (hasOs2 && upem > 0) {
      // The window system's line: win ascent + win descent, no external leading.
      ascent = unitsToPixels(os2->usWinAscent, ppem, upem);
      descent = unitsToPixels(os2->usWinDescent, ppem, upem);
    } else {
      ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
      descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
    }
    ascent = std::max(ascent, 0);
    descent = std::max(descent, 0);

    underlineTop = ascent - unitsToPixels(face->underline_position, ppem, upem);
    underlineRows = std::max(1, unitsToPixels(face->underline_thickness, ppem, upem));
    if (hasOs2 && os2->yStrikeoutSize > 0) {
      strikeTop = ascent - unitsToPixels(os2->yStrikeoutPosition, ppem, upem);
      strikeRows = std::max(1, unitsToPixels(os2->yStrikeoutSize, ppem, upem));
    } else {
      strikeTop = ascent - ascent / 3;
      strikeRows = underlineRows;
    }
  }

  // Loads the glyph of c from the first face that has it (the face's missing-glyph sign
  // when none has), hinted to whole pixels; the face's slot holds it.
  FT_Face load(char32_t c) {
    if (chain.empty()) return nullptr;
    FT_Face face = chain.front();
    FT_UInt glyph = 0;
    for (FT_Face candidate : chain) {
      glyph = FT_Get_Char_Index(candidate, c);
      if (glyph != 0) {
        face = candidate;
        break;
      }
    }
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0) return nullptr;
    return face;
  }

  int32_t advanceOf(FT_GlyphSlot slot) const {
    int32_t advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (current->style.bold) ++advance;
    return std::max(advance, 0);
  }
};

FontRaster::FontRaster() : state_(std::make_unique<State>()) {
  if (FT_Init_FreeType(&state_->library) != 0) state_->library = nullptr;
}

FontRaster::~FontRaster() = default;

bool FontRaster::Select(const FontRasterRequest& request) {
  State& s = *state_;
  if (s.current && *s.current == request) return !s.chain.empty();
  s.current = request;
  s.ppem = std::max(request.pixelSize, 1);
  s.buildChain(request.families);
  std::erase_if(s.chain, [&](FT_Face face) { return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(s.ppem)) != 0; });
  s.ascent = s.descent = 0;
  if (s.chain.empty()) return false;

  FT_Face face = s.chain.front();
  s.measureLines(face);
  // Smoothing only where the face's gasp table asks for grey at this size; a face
  // without the table is smoothed at every size.
  const FT_Int gasp = FT_Get_Gasp(face, static_cast<FT_UInt>(s.ppem));
  s.gray = request.style.smooth && (gasp == FT_GASP_NO_TABLE || (gasp & FT_GASP_DO_GRAY) != 0);
  // Embedded bitmaps serve plain black-and-white text only: grey text and the synthesised
  // styles need the outline.
  s.loadFlags = s.gray ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
  if (s.gray || request.style.bold || request.style.italic) s.loadFlags |= FT_LOAD_NO_BITMAP;
  return true;
}

int32_t FontRaster::LineHeight() const { return state_->ascent + state_->descent; }

int32_t FontRaster::Advance(char32_t c) {
  State& s = *state_;
  FT_Face face = s.load(c);
  return face != nullptr ? s.advanceOf(face->glyph) : 0;
}

void FontRaster::Draw(std::u32string_view text, uint8_t* bits, int32_t pitch, int32_t width, int32_t height) {
  State& s = *state_;
  if (bits == nullptr || width <= 0 || height <= 0 || !s.current) return;
  auto ink = [&](int32_t x, int32_t y, uint8_t v) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t& d = bits[static_cast<ptrdiff_t>(y) * pitch + x];
    d = std::max(d, v);
  };

  int32_t pen = 0;
  for (char32_t c : text) {
    FT_Face face = s.load(c);
    if (face == nullptr) continue;
    FT_GlyphSlot slot = face->glyph;
    const int32_t advance = s.advanceOf(slot);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (s.current->style.bold) {
        // One pixel of ink to the right: the left edge stays where the hinting put it.
        FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        FT_Outline_Translate(&slot->outline, 32, 0);
      }
      if (s.current->style.italic) {
        FT_Matrix shear{0x10000, italicShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
    }
    if (FT_Render_Glyph(slot, s.gray ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& bm = slot->bitmap;
      const int32_t x0 = pen + slot->bitmap_left;
      const int32_t y0 = s.ascent - slot->bitmap_top;
      const int32_t rowBytes = std::abs(bm.pitch);
      for (int32_t r = 0; r < static_cast<int32_t>(bm.rows); ++r) {
        const int32_t y = y0 + r;
        if (y < 0 || y >= height) continue;
        const uint8_t* row = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(r) * rowBytes
                                           : bm.buffer + static_cast<ptrdiff_t>(bm.rows - 1 - r) * rowBytes;
        for (int32_t i = 0; i < static_cast<int32_t>(bm.width); ++i) {
          uint8_t v = 0;
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
            v = (row[i >> 3] & (0x80 >> (i & 7))) != 0 ? 255 : 0;
          else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
            v = s.gray ? row[i] : (row[i] >= 128 ? 255 : 0);
          if (v != 0) ink(x0 + i, y, v);
        }
      }
    }
    pen += advance;
  }

  auto rule = [&](int32_t top, int32_t rows) {
    top = std::clamp(top, 0, std::max(height - rows, 0));
    for (int32_t y = top; y < top + rows && y < height; ++y)
      for (int32_t x = 0; x < width; ++x) ink(x, y, 255);
  };
  if (s.current->style.underline) rule(s.underlineTop, s.underlineRows);
  if (s.current->style.strikeOut) rule(s.strikeTop, s.strikeRows);
}
