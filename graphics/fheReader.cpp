/*
 * Decodes a compressed picture held in memory into a caller's 32-bit pixel buffer, using scratch
 * memory the caller also supplies. FheDecode checks the header, obtains the alpha plane first and
 * then hands the colour content to FheDecodeColorPlane, because the block routines write colour
 * and alpha together. The colour plane is a grid of 8x8 blocks, left to right and top to bottom,
 * where an op byte per block says whether it is indexed, plain, direct or copied from pixels
 * already decoded. Scratch memory is carved from its front: alpha plane, unpacked content, then
 * palette. Malformed input gives false, possibly after part of the target has been painted.
 */
#include "graphics/fheReader.h"

#include <lz4.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// FheReadHeader refuses anything shorter, which is why FheDecode may read header bytes up to 31
// with no further length check.
constexpr size_t kHeaderSize = 32;

// Built byte by byte, so the value may lie at any alignment and the result does not depend on the
// host's byte order.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The row number is widened before multiplying, and a negative pitch walks upwards in memory for
// bottom-up targets.
inline uint32_t* pixelRow(uint8_t* dst, int32_t pitch, int r) {
  return reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(r) * pitch);
}

inline uint32_t withAlpha(uint32_t colour, uint8_t alpha) { return (colour & 0x00FFFFFFu) | uint32_t{alpha} << 24; }

// One section: a u32 length L and L bytes, inside the file.
struct Section {
  // Points into the caller's file bytes; nothing is copied, so the section is valid only as long
  // as that buffer.
  const uint8_t* Data;
  uint64_t Length;
};

// Limits are compared by subtraction, so a huge length cannot wrap round. With size 100 and offset
// 40, a length of 56 just fits and offset becomes 100; 57 is refused. The offset moves only on
// success, to the start of the next section.
bool readSection(const uint8_t* first, const uint8_t* last, uint64_t& offset, Section& out) {
  const uint64_t size = static_cast<uint64_t>(last - first);
  if (offset > size || size - offset < 4) return false;
  const uint64_t length = u32(first + offset);
  if (length > size - offset - 4) return false;
  out = {first + offset + 4, length};
  offset += 4 + length;
  return true;
}

// A packed section: u32 UnpackedSize, then one LZ4 block that must give exactly that many bytes.
bool unpackLz4(const Section& s, uint8_t* dst, uint64_t expected) {
  // LZ4 takes its sizes as int, so larger ones are refused before the casts. The callers read the
  // leading size word themselves and pass it as expected.
  if (s.Length < 4 || s.Length - 4 > INT_MAX || expected > INT_MAX) return false;
  const int want = static_cast<int>(expected);
  // LZ4 returns the number of bytes written, or a negative value on bad input; the comparison
  // turns both an error and a short result into false.
  return LZ4_decompress_safe(reinterpret_cast<const char*>(s.Data + 4), reinterpret_cast<char*>(dst),
                             static_cast<int>(s.Length - 4), want) == want;
}

// Smallest index width for n colours, n being 2 to 16: 5 colours need 3 bits. The width can
// address more entries than n (here 8), which is why the decoder checks indices near the palette's
// end.
int bitsFor(uint32_t n) { return n <= 2 ? 1 : n <= 4 ? 2 : n <= 8 ? 3 : 4; }

// Index i of b bits from a little-endian bit stream.
inline uint32_t indexAt(const uint8_t* bytes, int b, int i) {
  // Example with b = 3, i = 5: bit 15 is the top bit of byte 1, so 7 + 3 > 8 and byte 2 supplies
  // the other two bits.
  const int bit = i * b;
  uint32_t v = bytes[bit >> 3];
  // The second byte is touched only when the index straddles it; otherwise the last index of a
  // stream could read one byte past the end.
  if ((bit & 7) + b > 8) v |= uint32_t(bytes[(bit >> 3) + 1]) << 8;
  return (v >> (bit & 7)) & ((1u << b) - 1);
}

// Eight indices of b bits fill exactly b bytes, so this loads one whole block row.
inline uint32_t rowBits(const uint8_t* bytes, int b) {
  uint32_t v = 0;
  for (int i = 0; i < b; ++i) v |= uint32_t(bytes[i]) << (8 * i);
  return v;
}

// Each row occupies B bytes even in a narrow block: with B = 3 and w = 5, 15 of the 24 bits are
// used and the rest skipped. Alpha can be ORed in because FheUnpackPalette leaves the top byte of
// palette entries 0.
template <int B>
void indexedRows(uint8_t* dst, int32_t pitch, int w, int h, const uint32_t* colours, const uint8_t* indices, uint8_t alpha) {
  const uint32_t a = uint32_t{alpha} << 24;
  for (int r = 0; r < h; ++r, indices += B) {
    const uint32_t v = rowBits(indices, B);
    uint32_t* out = pixelRow(dst, pitch, r);
    if (w == 8) {
      for (int c = 0; c < 8; ++c) out[c] = colours[(v >> (B * c)) & ((1u << B) - 1)] | a;
    } else {
      for (int c = 0; c < w; ++c) out[c] = colours[(v >> (B * c)) & ((1u << B) - 1)] | a;
    }
  }
}

// Unlike indexedRows, the indices are packed w to a row with no padding. With B = 3 and w = 5, row
// 1 starts at bit 15, in the middle of a byte, so narrow blocks go through indexAt. At w = 8 both
// layouts coincide and a row can be loaded at once.
template <int B>
void indexedAlpha(uint8_t* dst, int32_t pitch, int w, int h, const uint32_t* colours, const uint8_t* indices,
                  const uint8_t* alpha, size_t step) {
  for (int r = 0; r < h; ++r) {
    uint32_t* out = pixelRow(dst, pitch, r);
    // A step of 0 makes every row read the same alpha bytes; FheDecode uses this for constant
    // alpha.
    const uint8_t* a = alpha + r * step;
    if (w == 8) {
      const uint32_t v = rowBits(indices + r * B, B);
      for (int c = 0; c < 8; ++c) out[c] = colours[(v >> (B * c)) & ((1u << B) - 1)] | uint32_t{a[c]} << 24;
    } else {
      for (int c = 0; c < w; ++c) out[c] = colours[indexAt(indices, B, r * w + c)] | uint32_t{a[c]} << 24;
    }
  }
}

using IndexedRoutine = void (*)(uint8_t*, int32_t, int, int, const uint32_t*, const uint8_t*, uint8_t);
using IndexedAlphaRoutine = void (*)(uint8_t*, int32_t, int, int, const uint32_t*, const uint8_t*, const uint8_t*, size_t);
// Subscripted by index width in bits. The decoder produces widths 1 to 4, so the null entry 0 is
// never called.
constexpr IndexedRoutine kIndexed[5] = {nullptr, FheBlockIndexed1, FheBlockIndexed2, FheBlockIndexed3, FheBlockIndexed4};
constexpr IndexedAlphaRoutine kIndexedAlpha[5] = {nullptr, FheBlockIndexedAlpha1, FheBlockIndexedAlpha2,
                                                  FheBlockIndexedAlpha3, FheBlockIndexedAlpha4};

// The highest index the drawn pixels of a block use.
uint32_t highestIndex(const uint8_t* indices, int b, int w, int h, bool rowsOf8) {
  // rowsOf8 selects the layout: rows padded to 8 indices as indexedRows reads them, or w to a row
  // as indexedAlpha does. Padding indices are not examined, since they are never drawn.
  uint32_t top = 0;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) top = std::max(top, indexAt(indices, b, rowsOf8 ? r * 8 + c : r * w + c));
  return top;
}

// The cursors of the four streams and what a block may use.
struct Plane {
  // All four cursors only move forward, and a decode succeeds only if each ends exactly at its
  // limit.
  const uint8_t *O, *OpsEnd;
  const uint32_t* Palette;
  // P is the number of palette entries blocks have taken so far; references to earlier colours
  // count back from it.
  uint64_t P, PaletteCount;
  const uint8_t *I, *IndexEnd;
  const uint8_t *R, *RefEnd;
};

}  // namespace

// ---- block routines

void FheBlockIndexed1(uint8_t* d, int32_t p, int w, int h, const uint32_t* c, const uint8_t* i, uint8_t a) { indexedRows<1>(d, p, w, h, c, i, a); }
void FheBlockIndexed2(uint8_t* d, int32_t p, int w, int h, const uint32_t* c, const uint8_t* i, uint8_t a) { indexedRows<2>(d, p, w, h, c, i, a); }
void FheBlockIndexed3(uint8_t* d, int32_t p, int w, int h, const uint32_t* c, const uint8_t* i, uint8_t a) { indexedRows<3>(d, p, w, h, c, i, a); }
void FheBlockIndexed4(uint8_t* d, int32_t p, int w, int h, const uint32_t* c, const uint8_t* i, uint8_t a) { indexedRows<4>(d, p, w, h, c, i, a); }
void FheBlockIndexedAlpha1(uint8_t* d, int32_t p, int w, int h, const uint32_t* c, const uint8_t* i, const uint8_t* a, size_t s) { indexedAlpha<1>(d, p, w, h, c, i, a, s); }
void FheBlockIndexedAlpha2(uint8_t* d, int32_t p, int w, int h, const uint32_t* c, const uint8_t* i, const uint8_t* a, size_t s) { indexedAlpha<2>(d, p, w, h, c, i, a, s); }
void FheBlockIndexedAlpha3(uint8_t* d, int32_t p, int w, int h, const uint32_t* c, const uint8_t* i, const uint8_t* a, size_t s) { indexedAlpha<3>(d, p, w, h, c, i, a, s); }
void FheBlockIndexedAlpha4(uint8_t* d, int32_t p, int w, int h, const uint32_t* c, const uint8_t* i, const uint8_t* a, size_t s) { indexedAlpha<4>(d, p, w, h, c, i, a, s); }

void FheBlockSingleColor(uint8_t* Dst, int32_t Pitch, int w, int h, uint32_t Colour, uint8_t Alpha) {
  const uint32_t v = withAlpha(Colour, Alpha);
  for (int r = 0; r < h; ++r) std::fill_n(pixelRow(Dst, Pitch, r), w, v);
}

void FheBlockSingleColorAlpha(uint8_t* Dst, int32_t Pitch, int w, int h, uint32_t Colour, const uint8_t* Alpha,
                              size_t AlphaStep) {
  for (int r = 0; r < h; ++r) {
    uint32_t* out = pixelRow(Dst, Pitch, r);
    const uint8_t* a = Alpha + r * AlphaStep;
    for (int c = 0; c < w; ++c) out[c] = withAlpha(Colour, a[c]);
  }
}

// Source and target share one pitch because both lie in the same picture. t selects the form: 0
// and 1 copy straight, 2 and 3 mirror the columns, 4 and 5 reverse the rows.
void FheBlockCopy(uint8_t* Dst, int32_t Pitch, int w, int h, const uint8_t* Src, int t, const uint8_t* Alpha,
                  size_t AlphaStep) {
  for (int r = 0; r < h; ++r) {
    uint32_t* out = pixelRow(Dst, Pitch, r);
    const int sr = (t == 4 || t == 5) ? h - 1 - r : r;
    const auto* in = reinterpret_cast<const uint32_t*>(Src + static_cast<ptrdiff_t>(sr) * Pitch);
    const uint8_t* a = Alpha + r * AlphaStep;
    for (int c = 0; c < w; ++c) {
      // The two mirrors differ only in narrow blocks: with w = 5, form 2 reads columns 7 down to 3
      // and form 3 reads 4 down to 0. Form 2 therefore reaches up to x + 8, which the caller
      // checks.
      const int sc = t == 2 ? 7 - c : t == 3 ? w - 1 - c : c;
      // Odd forms take the block's own alpha; even forms keep the alpha copied with the source
      // pixel.
      out[c] = (t & 1) ? withAlpha(in[sc], a[c]) : in[sc];
    }
  }
}

// Rows of Colours lie 8 entries apart whatever w is, while FheBlockDirectAlpha places them w
// apart. The last entry read here is 8 * (h - 1) + w - 1.
void FheBlockDirect(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, uint8_t Alpha) {
  for (int r = 0; r < h; ++r) {
    uint32_t* out = pixelRow(Dst, Pitch, r);
    for (int c = 0; c < w; ++c) out[c] = withAlpha(Colours[8 * r + c], Alpha);
  }
}

void FheBlockDirectAlpha(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Alpha,
                         size_t AlphaStep) {
  for (int r = 0; r < h; ++r) {
    uint32_t* out = pixelRow(Dst, Pitch, r);
    const uint8_t* a = Alpha + r * AlphaStep;
    for (int c = 0; c < w; ++c) out[c] = withAlpha(Colours[w * r + c], a[c]);
  }
}

// ---- streams

bool FheReadCount(const uint8_t*& Cursor, const uint8_t* End, int Prefix, uint64_t& Count) {
  // The first byte holds Prefix bits belonging to the caller, a continuation bit, then the highest
  // value bits; following bytes add 7 bits each. With Prefix 0, 0x81 0x05 gives 1 * 128 + 5 = 133.
  // On failure Count is not written, but Cursor may have moved.
  if (Cursor >= End) return false;
  const uint8_t first = *Cursor++;
  const uint8_t more = static_cast<uint8_t>(0x80 >> Prefix);
  uint64_t count = first & (more - 1);
  bool next = first & more;
  for (int used = 1; next; ++used) {
    // Five bytes carry at most 35 bits, which is why counts are 64-bit.
    if (used == 5 || Cursor >= End) return false;  // a count never takes more than 5 bytes
    const uint8_t b = *Cursor++;
    count = count << 7 | (b & 0x7F);
    next = b & 0x80;
  }
  Count = count;
  return true;
}

// The input is a count, that many control bytes, then data bytes. A control byte has the kind in
// its top two bits and a run length in the rest: 0x43 is kind 1 with stored length 3, hence four
// bytes of 255.
bool FheDecodeAlphaRuns(uint8_t* Out, uint8_t* OutEnd, const uint8_t* Src, const uint8_t* SrcEnd) {
  const uint8_t* cursor = Src;
  uint64_t controlLength = 0;
  if (!FheReadCount(cursor, SrcEnd, 0, controlLength)) return false;
  if (controlLength > static_cast<uint64_t>(SrcEnd - cursor)) return false;
  const uint8_t* control = cursor;
  const uint8_t* controlEnd = cursor + controlLength;
  const uint8_t* data = controlEnd;
  while (control < controlEnd) {
    // Taken before FheReadCount, which moves control past this byte.
    const int kind = *control >> 6;
    uint64_t length = 0;
    if (!FheReadCount(control, controlEnd, 2, length)) return false;
    // Lengths are stored less one, so a run is never empty.
    ++length;
    if (length > static_cast<uint64_t>(OutEnd - Out)) return false;
    switch (kind) {
      case 0: std::memset(Out, 0, length); break;
      case 1: std::memset(Out, 255, length); break;
      case 2:
        if (data >= SrcEnd) return false;
        std::memset(Out, *data++, length);
        break;
      // Kind 3 copies literal bytes; kind 2 above repeats a single data byte.
      default:
        if (length > static_cast<uint64_t>(SrcEnd - data)) return false;
        std::memcpy(Out, data, length);
        data += length;
        break;
    }
    Out += length;
  }
  // Controls, data and output must run out together; a plane left partly filled or data left over
  // is an error.
  return control == controlEnd && data == SrcEnd && Out == OutEnd;
}

// Three bytes B, G, R become one word with alpha 0, ready for the indexed routines to OR alpha in.
void FheUnpackPalette(uint32_t* Dest, const uint8_t* Src, size_t Count) {
  for (size_t i = 0; i < Count; ++i, Src += 3) Dest[i] = uint32_t(Src[0]) | uint32_t(Src[1]) << 8 | uint32_t(Src[2]) << 16;
}

// ---- header

bool FheReadHeader(const uint8_t* First, const uint8_t* Last, TFheImageInfo* Info) {
  if (First == nullptr || Last < First || static_cast<size_t>(Last - First) < kHeaderSize) return false;
  if (std::memcmp(First, "FRG\x0E", 4) != 0) return false;
  // Info may be null when only the signature matters; it is left untouched on failure.
  if (Info) *Info = {u32(First + 4), u32(First + 12), u32(First + 16), u32(First + 20)};
  return true;
}

uint64_t FheMostWorkNeeded(uint32_t Width, uint32_t Height) {
  const uint64_t pixels = uint64_t{Width} * Height;
  const uint64_t blocks = (uint64_t{Width} + 7) / 8 * ((uint64_t{Height} + 7) / 8);
  // Behind the alpha plane lies either the unpacked alpha runs (at most a 5-byte control and
  // one data byte a pixel, after a 5-byte length) or the unpacked colour plane (four 5-byte
  // counts; a block takes at most an op, 64 new colours and 37 index bytes, or an op and
  // a 4-byte reference) followed by its palette words.
  const uint64_t runs = 6 * pixels + 5;
  // The final 3 bytes allow for aligning the palette to 4. An 8x8 picture gives 20 + 193 + 256 + 3
  // = 472 here against 389 for runs, so 64 + 472 = 536 bytes in all.
  const uint64_t colour = 20 + blocks * (1 + 64 * 3) + blocks * 64 * 4 + 3;
  return pixels + std::max(runs, colour);
}

bool FheHeaderIsSane(const TFheImageInfo& Info, size_t FileSize) {
  if (Info.Width > INT32_MAX || Info.Height > INT32_MAX) return false;
  const uint64_t pixels = uint64_t{Info.Width} * Info.Height;
  if (pixels > kFheMaxPixels) return false;
  // The picture bounds what a decode can use; so does the file, since LZ4 unpacks at most
  // 255 bytes per packed byte (two unpacked sections and the palette words).
  const uint64_t byFile = pixels + uint64_t{FileSize} * 1024 + 4096;
  // The size claimed in the header must respect both bounds: an 8x8 picture may ask for at most
  // 536 bytes, however large the file is.
  return Info.WorkSize <= std::min(FheMostWorkNeeded(Info.Width, Info.Height), byFile);
}

// ---- decoding

bool FheDecode(const uint8_t* First, const uint8_t* Last, const TFheTarget& Target, uint8_t* Work, uint8_t* WorkEnd) {
  TFheImageInfo info;
  if (!FheReadHeader(First, Last, &info)) return false;
  // The target must match the picture exactly, since block positions are computed from the
  // target's size. Widening to 64 bits keeps a negative target size from matching a large unsigned
  // one.
  if (int64_t{Target.Width} != int64_t{info.Width} || int64_t{Target.Height} != int64_t{info.Height}) return false;
  // A missing work buffer counts as 0 bytes, which is acceptable if the header asks for none.
  const uint64_t workSize = Work && WorkEnd >= Work ? static_cast<uint64_t>(WorkEnd - Work) : 0;
  if (workSize < info.WorkSize || Target.Format != 1) return false;
  // An empty picture succeeds with nothing written, even if Bits is null.
  if (Target.Width <= 0 || Target.Height <= 0) return true;
  if (Target.Bits == nullptr || First[24] != 1 || First[25] != 32) return false;

  const uint8_t flags = First[26];
  const uint32_t constant = u32(First + 28);
  const int32_t width = Target.Width, height = Target.Height;
  auto* bits = static_cast<uint8_t*>(Target.Bits);
  // With both parts constant, the whole word, alpha included, fills the picture; no section is
  // read.
  if ((flags & (kFheConstAlpha | kFheConstColour)) == (kFheConstAlpha | kFheConstColour)) {
    for (int32_t y = 0; y < height; ++y) std::fill_n(pixelRow(bits, Target.Pitch, y), width, constant);
    return true;
  }

  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  // The stored offset counts from the end of its own field at bytes 8 to 11, so a stored 20 gives
  // 32, just behind the header.
  uint64_t offset = 12 + uint64_t{u32(First + 8)};
  uint8_t* free = Work;
  const uint8_t* alpha = nullptr;
  size_t alphaStep = 0;
  // One row of alpha with step 0 stands for the whole plane. Byte 31 is the top byte of the
  // constant word, its alpha.
  if (flags & kFheConstAlpha) {
    if (workSize < uint64_t(width)) return false;
    std::memset(free, First[31], static_cast<size_t>(width));
    alpha = free;
    free += width;
  } else {
    Section s;
    if (!readSection(First, Last, offset, s)) return false;
    alphaStep = static_cast<size_t>(width);
    const bool raw = flags & kFheAlphaRaw, packed = flags & kFheAlphaLz4;
    if (raw && !packed) {
      if (s.Length != pixels) return false;
      alpha = s.Data;  // used in place
    } else {
      if (static_cast<uint64_t>(WorkEnd - free) < pixels) return false;
      uint8_t* plane = free;
      // The plane is reserved first, so packed runs unpack behind it and never overlap their own
      // output.
      free += pixels;
      if (packed) {
        if (s.Length < 4) return false;
        const uint64_t unpacked = u32(s.Data);
        if (raw) {
          if (unpacked != pixels || !unpackLz4(s, plane, pixels)) return false;
        } else {
          // free is not advanced past the unpacked runs: once expanded they are finished with, and
          // the colour content reuses their space. This is why FheMostWorkNeeded takes the larger
          // of the two, not their sum.
          if (unpacked > static_cast<uint64_t>(WorkEnd - free) || !unpackLz4(s, free, unpacked)) return false;
          if (!FheDecodeAlphaRuns(plane, plane + pixels, free, free + unpacked)) return false;
        }
      } else if (!FheDecodeAlphaRuns(plane, plane + pixels, s.Data, s.Data + s.Length)) {
        return false;
      }
      alpha = plane;
    }
  }

  if (flags & kFheConstColour) {
    for (int32_t y = 0; y < height; ++y) {
      uint32_t* out = pixelRow(bits, Target.Pitch, y);
      const uint8_t* a = alpha + static_cast<size_t>(y) * alphaStep;
      for (int32_t x = 0; x < width; ++x) out[x] = withAlpha(constant, a[x]);
    }
    return true;
  }

  // offset already lies behind the alpha section if there was one; with constant alpha this is the
  // first section.
  Section s;
  if (!readSection(First, Last, offset, s)) return false;
  const uint8_t* content = s.Data;
  const uint8_t* contentEnd = s.Data + s.Length;
  if (flags & kFheColourLz4) {
    if (s.Length < 4) return false;
    const uint64_t unpacked = u32(s.Data);
    if (unpacked > static_cast<uint64_t>(WorkEnd - free) || !unpackLz4(s, free, unpacked)) return false;
    content = free;
    contentEnd = free + unpacked;
    free += unpacked;
  }
  return FheDecodeColorPlane(Target, content, contentEnd, alpha, alphaStep, free, WorkEnd);
}

// Content is four counts followed by the four streams: one op byte per block, palette colours of 3
// bytes, index bytes and 4-byte references. The high half of an op selects the block kind. For
// kinds 0 to 5 an even kind gives the whole block the alpha of its top-left pixel, an odd one
// reads alpha per pixel.
bool FheDecodeColorPlane(const TFheTarget& Target, const uint8_t* Content, const uint8_t* ContentEnd,
                         const uint8_t* Alpha, size_t AlphaStep, uint8_t* Work, uint8_t* WorkEnd) {
  const int32_t width = Target.Width, height = Target.Height;
  if (width <= 0 || height <= 0 || Target.Bits == nullptr || Content > ContentEnd) return false;
  const uint8_t* cursor = Content;
  uint64_t opsLength, paletteCount, indexLength, refCount;
  if (!FheReadCount(cursor, ContentEnd, 0, opsLength) || !FheReadCount(cursor, ContentEnd, 0, paletteCount) ||
      !FheReadCount(cursor, ContentEnd, 0, indexLength) || !FheReadCount(cursor, ContentEnd, 0, refCount))
    return false;
  // The four streams fill the content exactly; all in 64 bits, never as pointers.
  const uint64_t left = static_cast<uint64_t>(ContentEnd - cursor);
  if (opsLength > left || paletteCount > left / 3 || indexLength > left || refCount > left / 4 ||
      opsLength + paletteCount * 3 + indexLength + refCount * 4 != left)
    return false;
  const uint64_t workSize = Work && WorkEnd >= Work ? static_cast<uint64_t>(WorkEnd - Work) : 0;
  // The extra 3 bytes cover rounding Work up to the next multiple of 4 for the palette words.
  if (workSize < paletteCount * 4 + 3) return false;
  auto* palette = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(Work) + 3) & ~uintptr_t{3});
  const uint8_t* paletteBytes = cursor + opsLength;
  FheUnpackPalette(palette, paletteBytes, paletteCount);

  Plane pl{cursor, cursor + opsLength, palette, 0, paletteCount,
           paletteBytes + paletteCount * 3, paletteBytes + paletteCount * 3 + indexLength,
           paletteBytes + paletteCount * 3 + indexLength, ContentEnd};
  auto* bits = static_cast<uint8_t*>(Target.Bits);
  const int32_t pitch = Target.Pitch;
  const int32_t blocksX = (width + 7) / 8, blocksY = (height + 7) / 8;

  for (int32_t by = 0; by < blocksY; ++by) {
    // Only the last row of blocks can be short: height 20 gives three rows of heights 8, 8 and 4,
    // height 16 two full ones. Columns work the same way.
    const int h = by == blocksY - 1 && height % 8 ? height % 8 : 8;
    for (int32_t bx = 0; bx < blocksX; ++bx) {
      const int w = bx == blocksX - 1 && width % 8 ? width % 8 : 8;
      if (pl.O >= pl.OpsEnd) return false;
      const uint8_t m = *pl.O++;
      const int kind = m >> 4;
      uint8_t* dst = bits + static_cast<ptrdiff_t>(8 * by) * pitch + static_cast<ptrdiff_t>(8 * bx) * 4;
      const uint8_t* alpha = Alpha + static_cast<size_t>(8 * by) * AlphaStep + static_cast<size_t>(8 * bx);

      switch (kind) {
        case 0: case 1: case 4: case 5: {
          uint64_t base;
          int b;
          // Kinds 0 and 1 take n new colours from the palette; 4 and 5 go back r entries from P
          // and take none.
          if (kind <= 1) {
            const uint32_t n = (m & 0x0F) + 1u;
            if (n == 1) return false;  // one colour has no index size
            if (pl.P + n > pl.PaletteCount) return false;
            base = pl.P;
            pl.P += n;
            b = bitsFor(n);
          } else {
            uint64_t r;
            if (!FheReadCount(pl.I, pl.IndexEnd, 0, r) || r > pl.P) return false;
            base = pl.P - r;
            b = (m & 3) + 1;
          }
          const bool rowsOf8 = kind == 0 || kind == 4;
          // For w = 5, h = 8, b = 3 the padded layout takes 24 bytes and the packed one (120 + 7)
          // / 8 = 15.
          const uint64_t bytes = rowsOf8 ? uint64_t(h) * b : (uint64_t(w) * h * b + 7) / 8;
          // Must come before highestIndex, which reads these bytes.
          if (bytes > static_cast<uint64_t>(pl.IndexEnd - pl.I)) return false;
          // Indices run up to 2^b - 1; near the palette's end check those the block uses.
          if (base + (1u << b) > pl.PaletteCount &&
              (base >= pl.PaletteCount || highestIndex(pl.I, b, w, h, rowsOf8) >= pl.PaletteCount - base))
            return false;
          if (rowsOf8) kIndexed[b](dst, pitch, w, h, pl.Palette + base, pl.I, alpha[0]);
          else kIndexedAlpha[b](dst, pitch, w, h, pl.Palette + base, pl.I, alpha, AlphaStep);
          pl.I += bytes;
          break;
        }
        case 2: case 3: {
          const uint32_t k = m & 0x0F;
          uint32_t colour;
          // 0 takes the next new colour; 1 to 15 count back, 1 being the one taken last.
          if (k == 0) {
            if (pl.P >= pl.PaletteCount) return false;
            colour = pl.Palette[pl.P++];
          } else {
            if (k > pl.P) return false;
            colour = pl.Palette[pl.P - k];
          }
          if (kind == 2) FheBlockSingleColor(dst, pitch, w, h, colour, alpha[0]);
          else FheBlockSingleColorAlpha(dst, pitch, w, h, colour, alpha, AlphaStep);
          break;
        }
        case 6: {
          if (pl.RefEnd - pl.R < 4) return false;
          // Absolute pixel coordinates of the source's top-left corner, 16 bits each, low byte
          // first.
          const int64_t x = pl.R[0] | pl.R[1] << 8, y = pl.R[2] | pl.R[3] << 8;
          pl.R += 4;
          const int t = m & 7;
          // Forms 6 and 7 use up their reference but draw nothing.
          if (t >= 6) break;
          // The columns read end at x + w, or at x + 8 for the mirrored full-row form.
          const int64_t cx1 = t == 2 ? x + 8 : x + w;
          if (cx1 > width || y + h > height) return false;
          // Every source pixel lies in a block decoded before this one.
          const int64_t lastRow = (y + h - 1) / 8, lastCol = (cx1 - 1) / 8;
          // Checking the bottom-right source pixel is enough, given the decoding order. For the
          // block at bx = 2, by = 1, a full-size source at (8, 8) ends in column block 1 and
          // passes; at (9, 8) it ends in block 2, the block being written, and fails.
          if (!(lastRow < by || (lastRow == by && lastCol < bx))) return false;
          FheBlockCopy(dst, pitch, w, h, bits + y * pitch + x * 4, t, alpha, AlphaStep);
          break;
        }
        case 7: {
          const bool blockAlpha = m & 1;
          const uint64_t used = uint64_t(w) * h;
          // Entries the routine may touch: with w = 5 and h = 8 the 8-entry stride reaches 61, the
          // packed form 40. The larger of reach and used must fit in the palette.
          const uint64_t reach = blockAlpha ? uint64_t(8) * (h - 1) + w : used;
          if (pl.P + std::max(used, reach) > pl.PaletteCount) return false;
          if (blockAlpha) FheBlockDirect(dst, pitch, w, h, pl.Palette + pl.P, alpha[0]);
          else FheBlockDirectAlpha(dst, pitch, w, h, pl.Palette + pl.P, alpha, AlphaStep);
          pl.P += used;
          break;
        }
        default:
          break;  // skipped: the block's pixels stay as they are
      }
    }
  }
  // Every block took one op, so the op stream must hold exactly one byte per block; leftovers in
  // any stream make the result false.
  return pl.O == pl.OpsEnd && pl.P == pl.PaletteCount && pl.I == pl.IndexEnd && pl.R == pl.RefEnd;
}
