#include "graphics/Y_DrawTextCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/ScreenScale.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"

namespace {

// The Song face the client's "宋体" stands for, and the face for every name the system
// lacks (and for the characters a face lacks).
constexpr const char* songFamily = "AR PL UMing CN";
constexpr const char* fallbackFamily = "WenQuanYi Micro Hei";

// Bigger text has no use on a 1024 x 768 screen; the cap keeps a size from a resource
// list from asking for gigabytes of strip.
constexpr int32_t maxPixelSize = 1000;
// A text measures its per-character extents only up to this width, as the window
// system's measuring call does; a wider batch is rasterised per character.
constexpr int32_t maxExtent = 1000;
constexpr size_t maxBatch = 32;
constexpr uint32_t sweepInterval = 15000;
constexpr uint32_t idleLimit = 60000;

const std::string& songName() {
  static const std::string name = Gbk("宋体");
  return name;
}

// Points to pixels as the class library rounds them: pt x 96 / 72, halves away from 0.
int32_t pixelSizeOf(int32_t points) {
  const int64_t scaled = int64_t(points) * ScreenPixelsPerInch;
  const int64_t px = scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72;
  return static_cast<int32_t>(std::clamp<int64_t>(px, 1, maxPixelSize));
}

FontRasterRequest requestOf(const TCharKey& key) {
  FontRasterRequest r;
  if (GbkEqualsNoCase(key.Name, songName()))
    r.families = {songFamily, fallbackFamily};
  else
    r.families = {GbkToUtf8(key.Name), fallbackFamily};
  r.pixelSize = pixelSizeOf(key.Size);
  r.style.bold = (key.Style & fsBold) != 0;
  r.style.italic = (key.Style & fsItalic) != 0;
  r.style.underline = (key.Style & fsUnderline) != 0;
  r.style.strikeOut = (key.Style & fsStrikeOut) != 0;
  r.style.smooth = key.Smooth != 0;
  return r;
}

// The character that starts at gbk[i] and its length: a lead byte takes the next byte
// when that can be a second byte, as the converter reads it.
size_t charLengthAt(std::string_view gbk, size_t i) {
  return IsGbkLeadByte(static_cast<uint8_t>(gbk[i])) && i + 1 < gbk.size() &&
                 static_cast<uint8_t>(gbk[i + 1]) >= 0x40
             ? 2
             : 1;
}

char32_t codeOf(std::string_view gbkChar) {
  if (gbkChar.size() == 1 && static_cast<uint8_t>(gbkChar[0]) < 0x80) return static_cast<uint8_t>(gbkChar[0]);
  std::u16string wide = GbkToUtf16(gbkChar);
  return wide.size() == 1 ? wide[0] : U'?';
}

// GbkEqualsNoCase without its copies.
bool sameFaceName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size();) {
    const size_t n = GbkCharLength(a, i);
    if (GbkCharLength(b, i) != n) return false;
    if (n == 1 ? fold(a[i]) != fold(b[i]) : a.compare(i, n, b.substr(i, n)) != 0) return false;
    i += n;
  }
  return true;
}

// The name with the ASCII letters of its single-byte characters in lower case: two names
// fold alike exactly when sameFaceName holds (folding never moves a character boundary).
std::string foldedFaceName(std::string_view name) {
  std::string folded(name);
  for (size_t i = 0; i < folded.size();) {
    const size_t n = GbkCharLength(name, i);
    if (n == 1 && folded[i] >= 'A' && folded[i] <= 'Z') folded[i] = static_cast<char>(folded[i] + 32);
    i += n;
  }
  return folded;
}

}  // namespace

bool operator==(const TCharKey& a, const TCharKey& b) {
  return a.Size == b.Size && a.Style == b.Style && a.Smooth == b.Smooth && sameFaceName(a.Name, b.Name);
}

TPixelsBufRef TTextCacheBufBase::AsPixelsBufRef() const {
  TPixelsBufRef ref;
  ref.Bits = const_cast<uint8_t*>(Bits.data());
  ref.Pitch = Width;
  ref.Width = Width;
  ref.Height = Height();
  ref.BitsPerPixel = 8;
  ref.Format = 8;
  return ref;
}

// ---- Rasteriser ------------------------------------------------------------------------

void TTool_CharToBuf::SetKey(const TCharKey& key) {
  if (hasKey_ && key_.Name == key.Name && key_.Size == key.Size && key_.Style == key.Style &&
      key_.Smooth == key.Smooth)
    return;
  key_ = key;
  hasKey_ = true;
  dirty_ = true;
}

void TTool_CharToBuf::SetText(std::string_view gbk) {
  if (text_ == gbk) return;
  text_ = gbk;
  dirty_ = true;
}

void TTool_CharToBuf::Render() {
  if (!dirty_) return;
  dirty_ = false;
  ++renders_;
  raster_.Select(requestOf(key_));

  std::u32string codes;
  extents_.clear();
  int64_t x = 0;
  bool allFit = true;
  for (size_t i = 0; i < text_.size();) {
    const size_t n = charLengthAt(text_, i);
    const char32_t c = codeOf(std::string_view(text_).substr(i, n));
    codes.push_back(c);
    x += raster_.Advance(c);
    if (x <= maxExtent)
      extents_.insert(extents_.end(), n, static_cast<int32_t>(x));
    else
      allFit = false;
    i += n;
  }
  width_ = static_cast<int32_t>(std::min<int64_t>(x, std::numeric_limits<int32_t>::max()));
  height_ = text_.empty() ? 0 : raster_.LineHeight();

  // A batch wider than the extents reach is cut per character, so its strip is never
  // used: only a single character or a batch that fits is drawn.
  strip_.Width = 0;
  strip_.Bits.clear();
  if (width_ <= 0 || height_ <= 0 || (!allFit && codes.size() > 1)) return;
  strip_.Width = width_;
  strip_.Bits.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  raster_.Draw(codes, strip_.Bits.data(), width_, width_, height_);
}

// ---- Cache -------------------------------------------------------------------------------

TDrawTextCache::TDrawTextCache(uint32_t now) : lastSweep_(now) {}

TDrawTextCache::~TDrawTextCache() { Clear(); }

void TDrawTextCache::Clear() { glyphs_.clear(); }

TGlyphFace TDrawTextCache::FaceOf(const TCharKey& key) {
  auto [it, added] = faces_.try_emplace(foldedFaceName(key.Name), static_cast<uint32_t>(faces_.size()));
  return {it->second, key.Size, key.Style, key.Smooth};
}

TDrawTextCache::Slot TDrawTextCache::slotOf(const TGlyphFace& face, char16_t ch) {
  return {uint64_t(face.Face) << 32 | uint64_t(face.Style) << 24 | uint64_t(face.Smooth) << 16 | ch, face.Size};
}

bool TDrawTextCache::Contains(const TCharKey& key, char16_t ch) { return cached(FaceOf(key), ch); }

void TDrawTextCache::RasterizeText(const TCharKey& key, const TGlyphFace& face, std::u16string_view text) {
  std::u16string left;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i] == text[i - 1]) continue;
    if (!cached(face, text[i])) left.push_back(text[i]);
  }
  if (left.empty()) return;
  if (left.size() > maxBatch) {
    const size_t half = left.size() / 2;
    RasterizeText(key, face, std::u16string_view(left).substr(0, half));
    RasterizeText(key, face, std::u16string_view(left).substr(half));
    return;
  }
  std::u16string unique;
  for (char16_t c : left)
    if (unique.find(c) == std::u16string::npos) unique.push_back(c);
  rasterizeBatch(key, face, unique);
}

void TDrawTextCache::rasterizeBatch(const TCharKey& key, const TGlyphFace& face, std::u16string_view text) {
  tool_.SetKey(key);
  tool_.SetText(Utf16ToGbk(text));
  tool_.Render();
  const TTextCacheBufBase& strip = tool_.Strip();
  const uint32_t now = GetTickCount32();
  if (text.size() == 1) {
    add(key, face, text[0], strip, 0, strip.Width, now);
    return;
  }
  std::vector<int32_t> ends;
  for (int32_t e : tool_.Extents())
    if (ends.empty() || e != ends.back()) ends.push_back(e);
  if (ends.size() != text.size()) {
    for (char16_t c : text) rasterizeBatch(key, face, std::u16string_view(&c, 1));
    return;
  }
  int32_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    add(key, face, text[i], strip, start, ends[i], now);
    start = ends[i];
  }
}

void TDrawTextCache::add(const TCharKey& key, const TGlyphFace& face, char16_t ch, const TTextCacheBufBase& strip,
                         int32_t x1, int32_t x2, uint32_t now) {
  auto entry = std::make_unique<TCharCacheBuf>();
  entry->Key = key;
  entry->Char = ch;
  entry->HitCount = 1;
  entry->LastUse = now;
  const int32_t pieceWidth = std::max(0, std::min(x2, strip.Width) - std::max(x1, 0));
  const int32_t height = pieceWidth > 0 ? strip.Height() : 0;
  // Double-byte characters keep even widths, so a line of them steps by whole pairs.
  entry->Width = pieceWidth + (ch >= 128 && pieceWidth % 2 == 1 ? 1 : 0);
  entry->Bits.assign(static_cast<size_t>(entry->Width) * static_cast<size_t>(height), 0);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(entry->Bits.data() + static_cast<size_t>(y) * entry->Width,
                strip.Bits.data() + static_cast<size_t>(y) * strip.Width + x1, static_cast<size_t>(pieceWidth));
  if (entry->Bits.empty()) entry->Width = 0;
  glyphs_.try_emplace(slotOf(face, ch), std::move(entry));
}

const TCharCacheBuf& TDrawTextCache::Lookup(const TCharKey& key, const TGlyphFace& face, char16_t ch,
                                            uint32_t now) {
  auto it = glyphs_.find(slotOf(face, ch));
  if (it == glyphs_.end()) {
    rasterizeBatch(key, face, std::u16string_view(&ch, 1));
    it = glyphs_.find(slotOf(face, ch));
  }
  TCharCacheBuf& entry = *it->second;
  entry.LastUse = now;
  ++entry.HitCount;
  // The entry itself never goes in this sweep: it was used just now.
  Sweep(now);
  return entry;
}

void TDrawTextCache::Sweep(uint32_t now) {
  if (TickElapsed(now, lastSweep_) <= sweepInterval) return;
  for (auto it = glyphs_.begin(); it != glyphs_.end();) {
    TCharCacheBuf& e = *it->second;
    if (TickElapsed(now, e.LastUse) <= idleLimit || e.HitCount >= 1) {
      e.HitCount = static_cast<uint32_t>(uint64_t(e.HitCount) * 7 / 10);
      ++it;
    } else {
      it = glyphs_.erase(it);
    }
  }
  lastSweep_ = now;
}

TDrawTextCache& DrawTextCache() {
  static TDrawTextCache cache(GetTickCount32());
  return cache;
}

void MakeCharKey(std::string_view face, int32_t size, uint8_t style, uint8_t smooth, TCharKey& key) {
  key.Name = face;
  key.Size = size;
  key.Style = style;
  key.Smooth = smooth;
}

void ScaleCharKey(const TCharKey& key, TCharKey& scaled) {
  long double s = key.Size;
  if (IsScreenScaled()) {
    s = ScaleFloat(s);
    if (s < 9) s = 9;
  }
  // 96 / pixels per inch, at most 1: 1 at the renderer's fixed 96.
  constexpr long double displayFactor = 96.0L / ScreenPixelsPerInch;
  const long double rounded = std::nearbyint(s * displayFactor + 0.4L);
  int64_t size = std::isfinite(rounded) && std::fabs(rounded) < 1e18L ? static_cast<int64_t>(rounded) : 1;
  size = std::clamp<int64_t>(size, 1, std::numeric_limits<int32_t>::max());
  scaled.Name = key.Name;
  scaled.Size = static_cast<int32_t>(size);
  scaled.Style = key.Style;
  scaled.Smooth = key.Smooth;
}

void PrepareText(const TCharKey& key, std::u16string_view text) {
  TCharKey scaled;
  ScaleCharKey(key, scaled);
  DrawTextCache().RasterizeText(scaled, text);
}

void GetGlyph(const TCharKey& key, char16_t ch, TPixelsBufRef& glyph) {
  TCharKey scaled;
  ScaleCharKey(key, scaled);
  glyph = DrawTextCache().Lookup(scaled, ch, GetTickCount32()).AsPixelsBufRef();
}
