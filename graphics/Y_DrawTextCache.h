#pragma once
// The glyph cache. Characters are rasterised into 8-bit coverage masks once per face,
// size, style and smoothing and then drawn from memory; a text's missing characters are
// rasterised together, in batches of at most 32.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/FontRaster.h"
#include "graphics/Y_Types.h"

// Bits of a font style.
enum TFontStyleBit : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The renderer works at a fixed 96 pixels per inch.
inline constexpr int32_t ScreenPixelsPerInch = 96;

struct TCharKey {
  std::string Name;    // face, GBK
  int32_t Size = 0;    // points
  uint8_t Style = 0;   // TFontStyleBit set
  uint8_t Smooth = 0;
};

// Size, style and smoothing equal, names equal without regard to ASCII case.
bool operator==(const TCharKey& a, const TCharKey& b);

// A key whose face name the cache has turned into a number (equal names, without regard
// to ASCII case, share one): glyphs are found by it with no name compared per glyph.
struct TGlyphFace {
  uint32_t Face = 0;
  int32_t Size = 0;
  uint8_t Style = 0;
  uint8_t Smooth = 0;
};

// Coverage, one byte per pixel, rows top-down: 0 no ink, 255 full ink.
class TTextCacheBufBase {
 public:
  int32_t Width = 0;
  std::vector<uint8_t> Bits;

  int32_t Height() const { return Width > 0 ? static_cast<int32_t>(Bits.size() / Width) : 0; }
  // An 8-bit view (Format 8) sharing these bytes.
  TPixelsBufRef AsPixelsBufRef() const;
};

// One cached glyph.
class TCharCacheBuf : public TTextCacheBufBase {
 public:
  TCharKey Key;
  char16_t Char = 0;
  uint32_t HitCount = 0;
  uint32_t LastUse = 0;
};

// Rasterises a GBK text with one key into a strip of the text's width and line height,
// with the cumulative x end of every byte (a double-byte character reports one extent
// for each of its bytes). Renders only when the key or the text changed.
class TTool_CharToBuf {
 public:
  void SetKey(const TCharKey& key);
  void SetText(std::string_view gbk);
  void Render();

  const TTextCacheBufBase& Strip() const { return strip_; }
  const std::vector<int32_t>& Extents() const { return extents_; }
  int32_t TextWidth() const { return width_; }
  int32_t TextHeight() const { return height_; }
  // Renders done so far: how often a text really went to the rasteriser.
  uint64_t RenderCount() const { return renders_; }

 private:
  FontRaster raster_;
  TCharKey key_;
  bool hasKey_ = false;
  std::string text_;
  std::vector<int32_t> extents_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool dirty_ = true;
  TTextCacheBufBase strip_;
  uint64_t renders_ = 0;
};

class TDrawTextCache {
 public:
  explicit TDrawTextCache(uint32_t now);
  ~TDrawTextCache();
  TDrawTextCache(const TDrawTextCache&) = delete;
  TDrawTextCache& operator=(const TDrawTextCache&) = delete;

  // The key's face as the cache numbers it, for the calls below that take both: a text
  // turns its key into one once, then draws every glyph by it.
  TGlyphFace FaceOf(const TCharKey& key);

  // With a scaled key: rasterises every character of text not cached yet.
  void RasterizeText(const TCharKey& key, std::u16string_view text) { RasterizeText(key, FaceOf(key), text); }
  void RasterizeText(const TCharKey& key, const TGlyphFace& face, std::u16string_view text);
  // With a scaled key: the cached glyph of ch, rasterised on a miss; counts the use and
  // sweeps. The glyph stays valid until the next call on the cache.
  const TCharCacheBuf& Lookup(const TCharKey& key, char16_t ch, uint32_t now) {
    return Lookup(key, FaceOf(key), ch, now);
  }
  const TCharCacheBuf& Lookup(const TCharKey& key, const TGlyphFace& face, char16_t ch, uint32_t now);
  // At most every 15 s: frees the glyphs idle for more than 60 s whose use count has
  // decayed to 0, and decays the others' counts to 7/10.
  void Sweep(uint32_t now);
  void Clear();

  size_t Count() const { return glyphs_.size(); }
  bool Contains(const TCharKey& key, char16_t ch);
  const TTool_CharToBuf& Rasterizer() const { return tool_; }

 private:
  // A glyph's place: face number, style, smoothing and character in one word, the size
  // beside it.
  struct Slot {
    uint64_t FaceStyleChar;
    int32_t Size;
    friend bool operator==(const Slot&, const Slot&) = default;
  };
  struct SlotHash {
    size_t operator()(const Slot& s) const {
      uint64_t h = (s.FaceStyleChar ^ (uint64_t(uint32_t(s.Size)) << 20)) * 0x9E3779B97F4A7C15ull;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  static Slot slotOf(const TGlyphFace& face, char16_t ch);

  void rasterizeBatch(const TCharKey& key, const TGlyphFace& face, std::u16string_view text);
  void add(const TCharKey& key, const TGlyphFace& face, char16_t ch, const TTextCacheBufBase& strip, int32_t x1,
           int32_t x2, uint32_t now);
  bool cached(const TGlyphFace& face, char16_t ch) const { return glyphs_.count(slotOf(face, ch)) != 0; }

  TTool_CharToBuf tool_;
  std::unordered_map<Slot, std::unique_ptr<TCharCacheBuf>, SlotHash> glyphs_;
  // Face names with ASCII letters of single-byte characters folded, and their numbers.
  std::unordered_map<std::string, uint32_t> faces_;
  uint32_t lastSweep_;
};

// The process's one cache.
TDrawTextCache& DrawTextCache();

void MakeCharKey(std::string_view face, int32_t size, uint8_t style, uint8_t smooth, TCharKey& key);
// The key with its size in points for the rasteriser: screen-scaled (at least 9 while the
// screen is scaled), by the display factor, then rounded.
void ScaleCharKey(const TCharKey& key, TCharKey& scaled);
void PrepareText(const TCharKey& key, std::u16string_view text);
// The glyph of one UTF-16 code unit (8 bits per pixel), valid until the next cache call.
void GetGlyph(const TCharKey& key, char16_t ch, TPixelsBufRef& glyph);
