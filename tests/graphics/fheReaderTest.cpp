/*
 * Checks the picture decoder from single counts and alpha runs up to whole files. Good input comes
 * from the encoder or is assembled by hand from header bytes and sections, and the decode helper
 * runs it with buffers sized from its header. Pixels are filled with a marker first, so blocks the
 * decoder skips can be told from blocks it writes. Broken input has to end in a false result, and
 * streams must be used up exactly, with neither a shortage nor a leftover. The size checks done
 * before allocation are tested apart from decoding, because the helper does not call them.
 */
#include "graphics/fheReader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/writers/FheEncoder.h"
#include "tests/support/PictureSamples.h"

namespace {

constexpr uint32_t kMarker = 0x5A5A5A5A;

// pixels stays empty if the header is refused. Once decoding has started it is returned whatever
// the result, so look at ok first.
struct Decoded {
  bool ok = false;
  std::vector<uint32_t> pixels;
};

// The pointer borrows the string's storage and is valid only while that string lives unchanged.
const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Decodes as the picture loader does: the header's size, a zero-filled scratch area of
// WorkSize bytes (or the given size).
Decoded decode(const std::string& file, int64_t workSize = -1) {
  TFheImageInfo info;
  Decoded d;
  if (!FheReadHeader(bytes(file), bytes(file) + file.size(), &info)) return d;
  // The sizes are used as the header gives them, so files passed here must state small ones.
  // Widening before the product keeps it from wrapping at 32 bits.
  d.pixels.assign(static_cast<size_t>(info.Width) * info.Height, kMarker);
  // The default -1 selects the header's WorkSize; a test passes one byte less to provoke a
  // failure.
  std::vector<uint8_t> work(static_cast<size_t>(workSize < 0 ? info.WorkSize : workSize), 0);
  // The pitch is in bytes, four per pixel.
  TFheTarget target{d.pixels.data(), static_cast<int32_t>(info.Width), static_cast<int32_t>(info.Height),
                    static_cast<int32_t>(info.Width * 4), 1};
  d.ok = FheDecode(bytes(file), bytes(file) + file.size(), target, work.data(), work.data() + work.size());
  return d;
}

TEST(FheDecode, EncodedPicturesDecodeExactly) {
  // Nine option sets, seven picture kinds and six sizes make 378 round trips. The text names the
  // failing one.
  struct Options { const char* what; TFheEncodeOptions o; };
  const Options options[] = {
      {"default", {}},
      {"raw alpha", {true}},
      {"packed run alpha", {false, true}},
      {"packed raw alpha", {true, true}},
      {"packed colour", {false, false, true}},
      {"all packed", {false, true, true}},
      {"pixel alpha only", {false, false, false, true, true}},
      {"no copies, no windows", {false, false, false, true, false, false, false}},
      {"no constants, gap", {false, false, false, false, false, true, true, 4}},
  };
  const char* kinds[] = {"flat", "few", "gradient", "alpha", "mirror", "noise", "mixed"};
  // Blocks are 8 x 8, so sizes off that grid leave partial blocks at the edges: 37 x 21 ends in
  // blocks 5 wide and 5 high, and 64 x 33 in a single row.
  const std::pair<int, int> sizes[] = {{37, 21}, {8, 8}, {1, 1}, {13, 8}, {64, 33}, {5, 3}};
  for (const auto& opt : options)
    for (const char* kind : kinds)
      for (auto [w, h] : sizes) {
        const TSamplePicture p = MakeSamplePicture(kind, w, h, 3);
        const std::string file = EncodeFhe(w, h, p.Pixels, opt.o);
        TFheImageInfo info;
        ASSERT_TRUE(FheReadHeader(bytes(file), bytes(file) + file.size(), &info));
        // Whatever the encoder writes must also pass the size check, or the check would turn away
        // valid pictures.
        EXPECT_TRUE(FheHeaderIsSane(info, file.size())) << opt.what << " " << kind << " " << w << "x" << h;
        const Decoded d = decode(file);
        EXPECT_TRUE(d.ok) << opt.what << " " << kind << " " << w << "x" << h;
        EXPECT_EQ(d.pixels, p.Pixels) << opt.what << " " << kind << " " << w << "x" << h;
      }
}

TEST(FheReadCount, CountsOfBothPrefixes) {
  // A count is stored seven bits a byte, highest group first, with the top bit set while more
  // follow: 81 48 is 1 * 128 + 72 = 200. With a two-bit prefix the first byte keeps five value
  // bits, and its bit 0x20 says that more follow: 61 02 is 1 * 128 + 2 = 130. Five bytes can hold
  // 35 bits, hence the 64-bit result.
  struct Case { std::string in; int prefix; bool ok; uint64_t count; size_t used; };
  const Case cases[] = {
      {"\x05", 0, true, 5, 1},
      {"\x81\x48", 0, true, 200, 2},
      {"\xC3", 2, true, 3, 1},
      {"\x61\x02", 2, true, 130, 2},
      {"\xFF\xFF\xFF\xFF\x7F", 0, true, (uint64_t{0x7F} << 28) | 0xFFFFFFF, 5},
      {"\x80\x80\x80\x80\x80\x01", 0, false, 0, 0},  // six bytes
      {"\x81", 0, false, 0, 0},                       // ends in the middle
      {"", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    const uint8_t* cursor = bytes(c.in);
    uint64_t count = 0;
    EXPECT_EQ(FheReadCount(cursor, bytes(c.in) + c.in.size(), c.prefix, count), c.ok) << c.count;
    // After a failure neither the count nor the cursor is compared.
    if (!c.ok) continue;
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(static_cast<size_t>(cursor - bytes(c.in)), c.used);
  }
  EXPECT_EQ(FheCount(200), "\x81\x48");
  // The third argument supplies the prefix bits: 0x40, the continuation bit 0x20 and the value 1
  // make 0x61.
  EXPECT_EQ(FheCount(130, 2, 0x40), "\x61\x02");
}

TEST(FheDecodeAlphaRuns, RunsMustEndWithTheirStreamsAndThePlane) {
  // A source is the control length, the control bytes, then the data bytes. The top two bits of a
  // control byte choose zeros, opaque, repeat or copy, and the length is stored less one. In the
  // first row 02 writes three zeros and C1 copies the two bytes 10 20, which makes five. In the
  // last row, reading on into the data byte 05 would give 133 + 1 = 134, exactly the plane size,
  // so only the limit of the control stream can reject it.
  struct Case { const char* what; std::string src; size_t out; bool ok; std::vector<uint8_t> want; };
  const Case cases[] = {
      {"zeros then copies", std::string("\x02\x02\xC1\x10\x20", 5), 5, true, {0, 0, 0, 0x10, 0x20}},
      {"opaque and repeated", std::string("\x02\x41\x81\x33", 4), 4, true, {255, 255, 0x33, 0x33}},
      {"one byte short of the plane", std::string("\x02\x02\xC1\x10\x20", 5), 6, false, {}},
      {"one byte over the plane", std::string("\x02\x02\xC1\x10\x20", 5), 4, false, {}},
      {"data byte left over", std::string("\x02\x02\xC1\x10\x20\x30", 6), 5, false, {}},
      {"copy past the data", std::string("\x01\xC3\x10", 3), 4, false, {}},
      {"repeat without its byte", std::string("\x01\x80", 2), 1, false, {}},
      {"control length past the end", std::string("\x09\x00", 2), 1, false, {}},
      {"length count running out of the control stream", std::string("\x01\x21\x05", 3), 134, false, {}},
  };
  for (const Case& c : cases) {
    // 0xEE occurs in none of the expected planes, so a byte that was never written shows up.
    std::vector<uint8_t> out(c.out, 0xEE);
    EXPECT_EQ(FheDecodeAlphaRuns(out.data(), out.data() + out.size(), bytes(c.src), bytes(c.src) + c.src.size()), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(out, c.want) << c.what;
    }
  }
}

TEST(FheDecode, HeaderAndPlaneCases) {
  EXPECT_FALSE(FheReadHeader(bytes(std::string(31, 'F')), bytes(std::string(31, 'F')) + 31, nullptr));
  std::string head = FheHeaderBytes({});
  // A null info pointer is allowed when only the validity of the header matters.
  EXPECT_TRUE(FheReadHeader(bytes(head), bytes(head) + 32, nullptr));
  EXPECT_FALSE(FheReadHeader(bytes(head), bytes(head) + 31, nullptr));
  head[3] = 0x0F;
  EXPECT_FALSE(FheReadHeader(bytes(head), bytes(head) + 32, nullptr));

  TFheHeader empty;
  empty.Byte24 = 7;  // never read for a 0 x 0 picture
  EXPECT_TRUE(decode(FheHeaderBytes(empty)).ok);

  TFheHeader fill;
  fill.Width = 3;
  fill.Height = 2;
  // Both constant bits are set, so no section follows and all six pixels take Constant as it
  // stands.
  fill.Flags = 0x03;
  fill.Constant = 0x80112233;
  Decoded d = decode(FheHeaderBytes(fill));
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, std::vector<uint32_t>(6, 0x80112233));

  // Constant alpha, colour from the plane: one alpha row of Width bytes serves every row.
  const std::vector<uint32_t> pic = {0x40000001, 0x40000002, 0x40000003, 0x40000004};
  // All four alphas are 0x40, which lets the encoder store alpha once and set flag 0x01.
  TFheEncodeOptions o;
  const std::string file = EncodeFhe(2, 2, pic, o);
  EXPECT_EQ(static_cast<uint8_t>(file[26]), 0x01);
  EXPECT_EQ(decode(file).pixels, pic);

  // Constant colour with its own alpha per pixel.
  const std::vector<uint32_t> tint = {0x00ABCDEF, 0x40ABCDEF, 0xFFABCDEF, 0x01ABCDEF};
  // Here the colour is the same everywhere and only alpha varies, the opposite case with flag
  // 0x02.
  const std::string tinted = EncodeFhe(4, 1, tint, {});
  EXPECT_EQ(static_cast<uint8_t>(tinted[26]), 0x02);
  EXPECT_EQ(decode(tinted).pixels, tint);

  // A raw alpha section whose length is not Width x Height.
  TFheHeader raw;
  raw.Width = 2;
  raw.Height = 2;
  // 0x10 marks the alpha as raw and 0x02 the colour as constant. A 2 x 2 picture then needs
  // exactly four alpha bytes.
  raw.Flags = 0x12;
  EXPECT_TRUE(decode(FheHeaderBytes(raw) + FheSection("abcd", false)).ok);
  EXPECT_FALSE(decode(FheHeaderBytes(raw) + FheSection("abc", false)).ok);
  EXPECT_FALSE(decode(FheHeaderBytes(raw) + FheSection("abcde", false)).ok);
}

// A picture of opaque blocks: constant alpha 255, then the colour section as given.
std::string colourFile(int w, int h, const std::string& content, size_t paletteCount) {
  TFheHeader hd;
  hd.Width = static_cast<uint32_t>(w);
  hd.Height = static_cast<uint32_t>(h);
  hd.Flags = 0x01;
  hd.Constant = 0xFF000000;
  // Room for one alpha row, four bytes per palette colour, and 3 spare, enough to round the
  // palette start up to a multiple of four. A 13 x 8 picture with 8 colours gets 13 + 32 + 3 = 48.
  hd.WorkSize = static_cast<uint32_t>(w + paletteCount * 4 + 3);
  return FheHeaderBytes(hd) + FheSection(content, false);
}

TEST(FheDecodeColorPlane, BlockKindsByHand) {
  // Each colour is its palette position plus one, so an expected pixel shows directly which index
  // was used.
  const std::vector<uint32_t> pal8 = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006, 0x000007, 0x000008};
  constexpr uint32_t A = 0xFF000000;
  {  // 13 x 8: a kind-0 8 x 8 block with 2-bit indices (16 bytes), a kind-1 5 x 8 block (10 bytes)
    // Indices are packed from the low bits up: 0x1B is 00 01 10 11 and reads as 3, 2, 1, 0. The
    // first block uses colours 1 to 4, the second the next four.
    std::string idx(16, '\x1B');  // indices 3, 2, 1, 0 each byte
    idx += std::string(10, '\xE4');  // 0, 1, 2, 3 each byte
    Decoded d = decode(colourFile(13, 8, FheColourContent("\x03\x13", pal8, idx, {}), 8));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels[0], A | 4);
    EXPECT_EQ(d.pixels[3], A | 1);
    EXPECT_EQ(d.pixels[8], A | 5);   // second block: indices 0, 1, 2, 3, 0 ... with 5 a row
    EXPECT_EQ(d.pixels[12], A | 5);
    EXPECT_EQ(d.pixels[13 + 8], A | 6);  // rows of 5 without gaps: row 1 starts at index 5, whose value is 1
    // Without its last index byte the second block cannot be completed, and the whole file fails.
    idx.pop_back();
    EXPECT_FALSE(decode(colourFile(13, 8, FheColourContent("\x03\x13", pal8, idx, {}), 8)).ok);
  }
  {  // 0x20 then 0x21: two blocks of one colour from one palette entry
    // 0x20 takes the next colour and 0x21 repeats the one just taken, so a 0x21 at the very start
    // has nothing to repeat and is refused further down.
    Decoded d = decode(colourFile(16, 8, FheColourContent("\x20\x21", {0x123456}, "", {}), 1));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, std::vector<uint32_t>(128, A | 0x123456));
  }
  {  // 0x41 with the window count 2: 2-bit indices from two colours behind P; P stays
    std::string idx = "\x02" + std::string(16, '\x44');  // indices 0, 1, 0, 1
    // Index 0 is the older of the two colours. The palette ends after them, so the window block
    // must not take any of its own.
    Decoded d = decode(colourFile(24, 8, FheColourContent("\x20\x20\x41", {0xA, 0xB}, idx, {}), 2));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels[16], A | 0xA);
    EXPECT_EQ(d.pixels[17], A | 0xB);
  }
  {  // 3-bit indices 1..7, 0 are the bytes D1 58 1F
    std::string idx;
    // Indices may cross bytes: the third one, 3, takes two bits from D1 and one from 58.
    for (int r = 0; r < 8; ++r) idx += "\xD1\x58\x1F";
    Decoded d = decode(colourFile(8, 8, FheColourContent("\x07", pal8, idx, {}), 8));
    ASSERT_TRUE(d.ok);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(d.pixels[c], A | ((c + 1) % 8 + 1)) << c;
  }
  {  // opcodes 0x80 and up leave their block alone; kind 6 with t = 6 or 7 writes nothing
    // The reference in the list belongs to 0x66: it is consumed even though nothing is drawn,
    // since a leftover reference is an error.
    Decoded d = decode(colourFile(32, 8, FheColourContent("\x20\x80\x66\xFF", {0x77}, "", {{0, 0}}), 1));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels[0], A | 0x77);
    EXPECT_EQ(d.pixels[8], kMarker);
    EXPECT_EQ(d.pixels[16], kMarker);
    // The last pixel of the picture, inside the block of opcode 0xFF.
    EXPECT_EQ(d.pixels[31 + 7 * 32], kMarker);
  }
  {  // kind 6: mirrored and flipped copies of the first block
    std::string idx;
    // All rows are equal, so a flip is visible only in that the columns keep their order, while a
    // mirror reverses them.
    for (int r = 0; r < 8; ++r) idx += "\x88\xC6\xFA";  // indices 0..7
    // References are pixel positions of blocks decoded earlier, one for each kind-6 opcode in
    // order. 0x62 and 0x63 mirror the block at (0, 0), 0x64 flips it, 0x65 flips the mirrored one
    // at (8, 0), and 0x60 copies the one at (16, 0).
    Decoded d = decode(colourFile(24, 16, FheColourContent(std::string("\x07\x62\x64\x65\x63\x60", 6), pal8, idx,
                                                           {{0, 0}, {0, 0}, {8, 0}, {0, 0}, {16, 0}}), 8));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels[0], A | 1);
    EXPECT_EQ(d.pixels[8], A | 8);       // mirrored
    EXPECT_EQ(d.pixels[16 + 3], A | 4);  // flipped: rows swap, columns stay
    EXPECT_EQ(d.pixels[24 * 8], A | 8);  // the mirrored block, flipped
    // Third column of the mirrored block: index 7 - 2 = 5, colour 6.
    EXPECT_EQ(d.pixels[24 * 8 + 8 + 2], A | 6);  // mirrored again with each pixel's alpha
    EXPECT_EQ(d.pixels[24 * 15 + 16 + 7], A | 8);  // a copy of the flipped block
  }
  {  // kind 7 with bit 0 set: eight colours a row, one alpha
    // Each colour equals its position in the block, so pixel 63 confirms that all 64 entries were
    // used in row order.
    std::vector<uint32_t> direct(64);
    for (int i = 0; i < 64; ++i) direct[i] = static_cast<uint32_t>(i);
    Decoded d = decode(colourFile(8, 8, FheColourContent("\x71", direct, "", {}), 64));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels[63], A | 63);
  }
}

TEST(FheDecode, BrokenFilesFail) {
  const std::vector<uint32_t> pal4 = {1, 2, 3, 4};
  struct Case { const char* what; std::string file; };
  // Each row breaks one rule, by something missing, something left over, or a position outside its
  // limits. A leftover counts as damage just as a shortage does.
  std::vector<Case> cases = {
      {"opcode more than blocks", colourFile(8, 8, FheColourContent("\x20\x20", {5}, "", {}), 1)},
      {"palette colour left over", colourFile(8, 8, FheColourContent("\x20", {5, 6}, "", {}), 2)},
      {"index byte left over", colourFile(8, 8, FheColourContent("\x20", {5}, "x", {}), 1)},
      {"reference left over", colourFile(8, 8, FheColourContent("\x20", {5}, "", {{0, 0}}), 1)},
      {"too few opcodes", colourFile(16, 8, FheColourContent("\x20", {5}, "", {}), 1)},
      {"palette of one colour with indices", colourFile(8, 8, FheColourContent("\x00", {5}, std::string(8, '\0'), {}), 1)},
      {"palette block past the palette", colourFile(8, 8, FheColourContent("\x03", {1, 2, 3}, std::string(16, '\0'), {}), 3)},
      {"reuse behind the first colour", colourFile(8, 8, FheColourContent("\x21", {}, "", {}), 0)},
      {"window further back than P", colourFile(16, 8, FheColourContent("\x20\x40", {5}, "\x02" + std::string(8, '\0'), {}), 1)},
      {"window index past the palette", colourFile(16, 8, FheColourContent("\x20\x40", {5}, "\x01" + std::string(8, '\x02'), {}), 1)},
      {"copy of the block itself", colourFile(8, 8, FheColourContent("\x60", {}, "", {{0, 0}}), 0)},
      {"copy of a block not yet decoded", colourFile(16, 8, FheColourContent("\x60\x20", {5}, "", {{8, 0}}), 1)},
      {"copy from outside the picture", colourFile(16, 8, FheColourContent("\x20\x60", {5}, "", {{9, 0}}), 1)},
      {"copy from far outside", colourFile(16, 8, FheColourContent("\x20\x60", {5}, "", {{0xFFFF, 0xFFFF}}), 1)},
      {"direct colours past the palette", colourFile(8, 8, FheColourContent("\x70", pal4, "", {}), 4)},
      {"index bytes past their stream", colourFile(8, 8, FheColourContent("\x03", pal4, std::string(15, '\0'), {}), 4)},
  };
  {  // streams that do not fill the content exactly
    std::string content = FheColourContent("\x20", {5}, "", {});
    cases.push_back({"content longer than its streams", colourFile(8, 8, content + "x", 1)});
    // The four counts are opcodes, palette colours, index bytes and references. 0x40000000 colours
    // of four bytes are 2^32 bytes, which is 0 in 32 bits and would then match this content
    // exactly.
    content = FheCount(1) + FheCount(0x40000000) + FheCount(0) + FheCount(0) + "\x20";
    cases.push_back({"palette count whose bytes wrap", colourFile(8, 8, content, 0)});
    // In 32 bits this length plus the four bytes of one colour would wrap to 3 and look small.
    content = FheCount(0xFFFFFFFFull) + FheCount(1) + FheCount(0) + FheCount(0) + "\x20";
    cases.push_back({"ops length past the content", colourFile(8, 8, content, 1)});
  }
  // Header and container faults, from a good packed file.
  const TSamplePicture p = MakeSamplePicture("mixed", 20, 12);
  const std::string good = EncodeFhe(20, 12, p.Pixels, {false, true, true});
  // If this file did not decode, every patched copy below would fail for the wrong reason.
  ASSERT_TRUE(decode(good).ok);
  // Overwrites bytes in a copy of the good file, so its length and the other fields stay as they
  // were. A literal passed as the second argument ends at its first zero byte.
  auto patched = [&](size_t at, std::string bytes) { std::string f = good; f.replace(at, bytes.size(), bytes); return f; };
  cases.push_back({"byte 24 not 1", patched(24, "\x02")});
  cases.push_back({"byte 25 not 32", patched(25, "\x18")});
  cases.push_back({"section offset past the file", patched(8, "\xF0\xFF\xFF\x7F")});
  // The first section starts right after the 32-byte header with its length.
  cases.push_back({"alpha section length past the file", patched(32, "\xFF\xFF\x00\x00")});
  // A packed section continues with its unpacked size. The size is exact and not an upper bound,
  // so one less and one more both have to fail.
  cases.push_back({"unpacked size one short", patched(36, std::string(1, static_cast<char>(good[36] - 1)))});
  cases.push_back({"unpacked size one over", patched(36, std::string(1, static_cast<char>(good[36] + 1)))});
  cases.push_back({"flags say packed, section is not", patched(26, "\x08")});
  std::string damaged = good;
  // Bytes 40 to 47 are the start of the compressed data, behind the section length and the
  // unpacked size.
  for (size_t i = 40; i < 48; ++i) damaged[i] = '\xFF';
  cases.push_back({"LZ4 block damaged", damaged});
  {
    TFheHeader hd;
    hd.Width = hd.Height = 2;
    hd.Flags = 0x06;  // packed run-length alpha, constant colour
    hd.WorkSize = 64;
    // Two bytes cannot hold the four-byte unpacked size that a packed section begins with.
    cases.push_back({"packed section shorter than its size field", FheHeaderBytes(hd) + FheSection("ab", false)});
  }
  for (const Case& c : cases) EXPECT_FALSE(decode(c.file).ok) << c.what;

  // Target and scratch area faults.
  TFheImageInfo info;
  ASSERT_TRUE(FheReadHeader(bytes(good), bytes(good) + good.size(), &info));
  // The scratch area may not be even one byte smaller than the header asks for.
  EXPECT_FALSE(decode(good, info.WorkSize - 1).ok);
  std::vector<uint32_t> px(20 * 12);
  std::vector<uint8_t> work(info.WorkSize);
  const uint8_t* first = bytes(good);
  const uint8_t* last = first + good.size();
  // The target must have exactly the header's size; 19 columns for a picture of 20 are refused.
  EXPECT_FALSE(FheDecode(first, last, {px.data(), 19, 12, 80, 1}, work.data(), work.data() + work.size()));
  EXPECT_FALSE(FheDecode(first, last, {px.data(), 20, 12, 80, 2}, work.data(), work.data() + work.size()));
  // The same call with matching values succeeds, so the two failures above come from the changed
  // fields alone.
  EXPECT_TRUE(FheDecode(first, last, {px.data(), 20, 12, 80, 1}, work.data(), work.data() + work.size()));

  // Every cut of good files fails, however short.
  for (const std::string& f : {good, EncodeFhe(20, 12, p.Pixels, {true}), EncodeFhe(20, 12, p.Pixels, {})})
    for (size_t n = 32; n < f.size(); ++n) {
      // info describes only the first of the three files. The scratch area is made larger so that
      // a cut file is not refused merely for lack of room.
      std::vector<uint8_t> scratch(info.WorkSize * 4 + 64);
      EXPECT_FALSE(FheDecode(bytes(f), bytes(f) + n, {px.data(), 20, 12, 80, 1}, scratch.data(),
                             scratch.data() + scratch.size()))
          << n;
    }
}

TEST(FheHeaderIsSane, SizesBeforeAnythingIsAllocated) {
  struct Case { TFheImageInfo info; size_t file; bool ok; };
  // The second and third values are width and height, the fourth is the scratch size. 0x10000 x
  // 0x10000 would be 0 as a 32-bit product, so it has to be rejected from the full value. The
  // bound from FheMostWorkNeeded is inclusive: exactly that much passes and one byte more fails.
  const Case cases[] = {
      {{0, 1024, 768, 1024 * 768 * 2}, 100000, true},
      {{0, 0x80000000u, 1, 0}, 32, false},
      {{0, 1, 0x80000000u, 0}, 32, false},
      {{0, 0x10000, 0x10000, 0}, 32, false},  // 2^32 pixels
      {{0, 100, 100, 0xFFFFFFFFu}, 64, false},  // 4 GiB of scratch from a 64-byte file
      {{0, 0x10000, 0x400, 0}, 32, true},  // a constant colour needs no data
      // The picture bounds the scratch area, not the file: 1 GiB from a 1 MiB file, 4 GiB from 4 MiB.
      {{0, 16, 16, 1u << 30}, 1u << 20, false},
      {{0, 16, 16, 0xFFFFFFFFu}, 4u << 20, false},
      {{0, 16, 16, static_cast<uint32_t>(FheMostWorkNeeded(16, 16))}, 1u << 20, true},
      {{0, 16, 16, static_cast<uint32_t>(FheMostWorkNeeded(16, 16)) + 1}, 1u << 20, false},
      {{0, 1024, 768, static_cast<uint32_t>(FheMostWorkNeeded(1024, 768)) + 1}, 64u << 20, false},
  };
  for (const Case& c : cases) EXPECT_EQ(FheHeaderIsSane(c.info, c.file), c.ok) << c.info.Width << "x" << c.info.Height;
}

// The scratch bound holds for the costliest alpha runs a decoder takes: every pixel its own
// copied run, each count in five bytes (the most a count may take).
TEST(FheMostWorkNeeded, CoversTheLongestAlphaRuns) {
  const uint32_t width = 40, height = 30, pixels = width * height;
  std::string control;
  for (uint32_t i = 0; i < pixels; ++i) control += std::string("\xE0\x80\x80\x80\x00", 5);  // copy 1 byte
  // The control length is padded to five bytes too. 1200 pixels need 6000 control bytes, and 6000
  // = 46 * 128 + 112, so the count is 80 80 80 AE 70.
  std::string runs = "\x80\x80\x80";
  runs += static_cast<char>(0x80 | ((control.size() >> 7) & 0x7F));
  runs += static_cast<char>(control.size() & 0x7F);
  runs += control;
  std::vector<uint32_t> want;
  for (uint32_t i = 0; i < pixels; ++i) {
    // The alpha values step by 7 and wrap at 256, so neighbouring pixels differ and a run shifted
    // by one would be noticed.
    runs += static_cast<char>(i * 7 + 1);
    want.push_back(uint32_t{static_cast<uint8_t>(i * 7 + 1)} << 24 | 0x00336699);
  }
  // Five length bytes, then five control bytes and one data byte per pixel: 5 + 6000 + 1200 =
  // 7205.
  ASSERT_EQ(runs.size(), 6u * pixels + 5);
  TFheHeader h;
  h.Width = width;
  h.Height = height;
  h.Flags = kFheConstColour | kFheAlphaLz4;
  // Only the colour part of Constant is used here. Its FF alpha must not appear in the result, as
  // each pixel has its own.
  h.Constant = 0xFF336699;
  // The scratch area holds the alpha plane and the unpacked runs together: 1200 + 7205 = 8405
  // bytes.
  h.WorkSize = pixels + static_cast<uint32_t>(runs.size());
  const std::string file = FheHeaderBytes(h) + FheSection(runs, true);
  TFheImageInfo info;
  ASSERT_TRUE(FheReadHeader(bytes(file), bytes(file) + file.size(), &info));
  // If the bound were lower than this, FheHeaderIsSane would refuse a file that decodes correctly.
  EXPECT_LE(info.WorkSize, FheMostWorkNeeded(width, height));
  EXPECT_TRUE(FheHeaderIsSane(info, file.size()));
  const Decoded d = decode(file);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, want);
}

}  // namespace
