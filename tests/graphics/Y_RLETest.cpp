/*
 * Builds picture files in memory, loads them into TRLEPixelsBuf and checks the pixels that drawing
 * gives back. Some files come from the encoder, for full round trips; others are put together tile
 * by tile, so that flags, palette bases and run bytes can be set to exact or broken values.
 * Destinations are filled with a marker first, which shows where drawing did not write. Files that
 * break the format must raise ExceptionLoadFromStream and leave no tiles behind. The last test
 * covers the file names derived from a picture name.
 */
#include "graphics/Y_RLE.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "graphics/Y_RLE_Blend.h"
#include "platform/TextCodec.h"
#include "tools/writers/FhEncoder.h"
#include "tests/support/PictureSamples.h"

namespace {

// Fill value for destinations; a pixel that still holds it after a draw was not written.
constexpr uint32_t kMarker = 0x5A5A5A5A;

void load(TRLEPixelsBuf& pic, const std::string& file) {
  TGameReadStream stream(reinterpret_cast<const uint8_t*>(file.data()),
                         reinterpret_cast<const uint8_t*>(file.data()) + file.size());
  pic.LoadFromStream(TGameReadStream::ReadProc, stream);
}

// Draws into a fresh buffer of w x h pixels, with rows w * 4 bytes apart, so pixel x,y of the
// result is at x + y * w.
std::vector<uint32_t> draw(const TRLEPixelsBuf& pic, int32_t w, int32_t h, int32_t x = 0, int32_t y = 0) {
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, kMarker);
  pic.DrawTo({out.data(), w * 4, w, h}, x, y);
  return out;
}

TFhTileRecord tile(uint8_t flags, uint32_t base, std::initializer_list<uint8_t> pixels = {}) {
  TFhTileRecord t;
  t.Flags = flags;
  t.Base = base;
  std::copy(pixels.begin(), pixels.end(), t.Pixels);
  return t;
}

std::vector<uint32_t> ramp(uint32_t n) {
  std::vector<uint32_t> p(n);
  for (uint32_t i = 0; i < n; ++i) p[i] = 0xFF000000u | i * 0x010101u;
  return p;
}

TEST(TRLEPixelsBuf, EncodedPicturesDrawBackExactly) {
  const char* kinds[] = {"flat", "few", "gradient", "alpha", "mirror", "noise", "mixed"};
  // Most sizes are not multiples of the 8-pixel tile, so the padded edge tiles must not leak into
  // the result. Odd widths also switch the file's magic to HR.
  const std::pair<int, int> sizes[] = {{37, 21}, {8, 8}, {1, 1}, {64, 3}, {17, 40}};
  for (const char* tag : {"0a", "0d", "0c"})
    for (const char* kind : kinds)
      for (auto [w, h] : sizes) {
        const TSamplePicture sample = MakeSamplePicture(kind, w, h);
        TRLEPixelsBuf pic;
        load(pic, EncodeFh({w, h, sample.Pixels}, {tag, (w % 2) ? "HR" : "FH"}));
        ASSERT_EQ(pic.GetWidth(), w);
        ASSERT_EQ(pic.GetHeight(), h);
        EXPECT_EQ(draw(pic, w, h), sample.Pixels) << tag << " " << kind << " " << w << "x" << h;
      }
}

TEST(TRLEPixelsBuf, HeadsAndTags) {
  TFhFile f;
  f.Width = f.Height = 8;
  f.TilesPerRow = 1;
  f.Palette = {0xFF112233};
  // Flags 0x28 make the whole tile one colour, Palette[Base].
  f.Tiles = {tile(0x28, 0)};
  TRLEPixelsBuf pic;
  load(pic, BuildFhFile(f));
  EXPECT_EQ(draw(pic, 8, 8), std::vector<uint32_t>(64, 0xFF112233));

  f.Tag = "0b";  // unknown body: nothing read, the picture stays as it was
  load(pic, BuildFhFile(f));
  EXPECT_EQ(pic.GetWidth(), 8);
  TRLEPixelsBuf fresh;
  // A fresh object tells "left alone" from "emptied": the earlier picture keeps its width of 8,
  // and this one stays at 0. The bad version further down does empty the picture.
  load(fresh, BuildFhFile(f));
  EXPECT_EQ(fresh.GetWidth(), 0);
  EXPECT_EQ(fresh.GetHeight(), 0);

  f.Tag = "0a";
  f.Version = "07";
  try {
    load(pic, BuildFhFile(f));
    ADD_FAILURE();
  } catch (const ExceptionLoadFromStream& e) {
    EXPECT_EQ(std::string(e.what()), Gbk(" 打开*.fh压缩图像文件出错! "));
  }
  EXPECT_EQ(pic.GetWidth(), 0);  // a failed load leaves an empty picture
}

TEST(TRLEPixelsBuf, TileKindsDrawAsTheirFlagsSay) {
  TFhFile f;
  f.Width = 32;
  f.Height = 8;
  f.TilesPerRow = 4;
  f.Palette = ramp(80);
  // Rows 0 to 6 of this tile come from the palette, starting at Base: column 2 of row 3 is entry
  // 10 + 8 x 3 + 2 = 36. Row 7 is stored as eight full colours in Pixels, which fill 32 bytes.
  TFhTileRecord trueColour = tile(0x20 | 0x04, 10);
  for (int c = 0; c < 8; ++c) {
    const uint32_t v = 0xAB000000u + c;
    std::memcpy(trueColour.Pixels + 4 * c, &v, 4);
  }
  // Each byte holds two 4-bit indices, the low half being the left pixel: 0x21 gives 1, then 2.
  // Base is added to them, so pixel c shows Palette[1 + c + 1].
  f.Tiles = {tile(0x00, 1, {0x21, 0x43, 0x65, 0x87}),  // first row: indices 1..8
             trueColour,
             tile(0x08, 3, {0x02}),   // single colour Palette[3 + 2]
             tile(0x08 | 0x20 | 0x10, 7, {0x0F})};  // single colour Palette[7], the low half unused
  TRLEPixelsBuf pic;
  load(pic, BuildFhFile(f));
  const auto out = draw(pic, 32, 8);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(out[c], f.Palette[1 + c + 1]) << c;
  EXPECT_EQ(out[32], f.Palette[1]);  // row 1 of the 4-bit tile: index 0
  EXPECT_EQ(out[8 + 2 + 3 * 32], f.Palette[10 + 8 * 3 + 2]);
  EXPECT_EQ(out[8 + 5 + 7 * 32], 0xAB000005u);
  EXPECT_EQ(out[16 + 4 * 32], f.Palette[5]);
  EXPECT_EQ(out[31 + 7 * 32], f.Palette[7]);
}

TEST(TRLEPixelsBuf, NodeCodedRunsAndNodes) {
  TFhFile f;
  f.Tag = "0d";
  f.Width = 8 * 66;
  f.Height = 8;
  f.TilesPerRow = 66;
  f.Palette = {0x00FFFFFF, 0xFF00FF00, 0x80FF0000};
  // 0x05: one single-colour node; 0x00: nothing; 0xFE: 63 copies to the left; 0x06 0x05: two more nodes.
  f.Runs = {0x05, 0x00, 0xFE, 0x05, 0x05};
  f.TileCount = 66;
  // Three palette indices of 4 bytes each, low byte first, one for each 0x05 run; copied tiles
  // take none. The explicit length is needed because the text contains zero bytes.
  f.NodeData = std::string("\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00", 12);
  TRLEPixelsBuf pic;
  load(pic, BuildFhFile(f));
  ASSERT_EQ(pic.Tiles.size(), 66u);
  // Loading sorts single-colour nodes by the alpha of their palette entry and records it in the
  // flags.
  EXPECT_EQ(pic.Tiles[0].Flags, 0x0A);   // alpha 0
  EXPECT_EQ(pic.Tiles[63].Flags, 0x0A);  // a copy of its left neighbour
  EXPECT_EQ(pic.Tiles[64].Flags, 0x0C);  // alpha 255
  EXPECT_EQ(pic.Tiles[65].Flags, 0x08);  // alpha 128
  EXPECT_EQ(pic.Tiles[65].Base, 2u);
  const auto out = draw(pic, 8 * 66, 8);
  EXPECT_EQ(out[8 * 63], 0x00FFFFFFu);
  EXPECT_EQ(out[8 * 64 + 3], 0xFF00FF00u);
  EXPECT_EQ(out[8 * 65 + 7 * 8 * 66], 0x80FF0000u);
}

TEST(DrawRLETiles, ClipsToTheGridAndTheDestination) {
  TFhFile f;
  f.Width = 12;
  f.Height = 16;
  f.TilesPerRow = 2;
  f.Palette = ramp(64);
  for (int i = 0; i < 4; ++i) f.Tiles.push_back(tile(0x20, 0));  // true colour: rows 0-6 from the palette
  TRLEPixelsBuf pic;
  load(pic, BuildFhFile(f));
  auto out = draw(pic, 16, 16);
  // Column 11 is column 3 of the second tile. The picture is 12 wide on a grid of 16, so the
  // tile's last four columns must stay invisible.
  EXPECT_EQ(out[11], f.Palette[3]);
  for (int x = 12; x < 16; ++x) EXPECT_EQ(out[x], kMarker) << x;  // never written

  out = draw(pic, 16, 16, -3, -5);  // the first 3 columns and 5 rows are dropped
  // The first visible pixel is column 3 of row 5 in the first tile: 8 x 5 + 3 = 43.
  EXPECT_EQ(out[0], f.Palette[8 * 5 + 3]);
  EXPECT_EQ(out[9], kMarker);  // only 12 - 3 columns are drawn
  // 16 - 5 = 11 rows are drawn, so row 11 is the first untouched one.
  EXPECT_EQ(out[16 * 11], kMarker);
  out = draw(pic, 4, 4, 2, 1);
  EXPECT_EQ(out[2 + 4], f.Palette[0]);
  EXPECT_EQ(out[0], kMarker);
  out = draw(pic, 4, 4, 100, 100);
  EXPECT_EQ(out, std::vector<uint32_t>(16, kMarker));

  TRLETileImage image = pic.GetTileImage();
  image.Width = 17;  // wider than TilesPerRow x 8: nothing at all
  std::vector<uint32_t> none(16 * 16, kMarker);
  DrawRLETiles({none.data(), 64, 16, 16}, 0, 0, image);
  EXPECT_EQ(none, std::vector<uint32_t>(16 * 16, kMarker));
  image = pic.GetTileImage();
  // Starts the visible part in the middle of a tile: picture column 4 lands on 1,1, and eight
  // columns later, at x = 9, drawing has stopped.
  image.X = 4;
  image.Width = 8;
  image.Height = 2;
  DrawRLETiles({none.data(), 64, 16, 16}, 1, 1, image);
  EXPECT_EQ(none[1 + 16], f.Palette[4]);
  EXPECT_EQ(none[9 + 16], kMarker);
  DrawRLETiles({nullptr, 0, 0, 0}, 0, 0, image);
}

TEST(TRLEPixelsBuf, BrokenFilesRaise) {
  auto base = [] {
    TFhFile f;
    f.Width = 16;
    f.Height = 8;
    f.TilesPerRow = 2;
    f.Palette = ramp(16);
    // Index 15 with Base 0 just reaches the last of the 16 palette entries, so the valid file sits
    // right at the limit and raising Base to 1 is enough to break it.
    f.Tiles = {tile(0x00, 0, {0xFF}), tile(0x28, 3)};
    return f;
  };
  auto node = [] {
    TFhFile f;
    f.Tag = "0d";
    f.Width = 16;
    f.Height = 16;
    f.TilesPerRow = 2;
    f.TileCount = 4;
    f.Palette = ramp(4);
    // One node and 0x0E >> 2 = 3 copies make exactly the four tiles stated.
    f.Runs = {0x05, 0x0E};  // one single-colour node, then three copies to the left
    f.NodeData = std::string("\x01\x00\x00\x00", 4);
    return f;
  };
  struct Case { const char* what; std::string file; };
  // Each case spoils one thing in a valid file. The two wrapping counts are chosen so that a
  // 32-bit product looks small: 0x40000001 entries of 4 bytes come to 4, and 0x06666667 tiles of
  // 40 bytes to 24.
  std::vector<Case> cases;
  auto add = [&](const char* what, TFhFile f) { cases.push_back({what, BuildFhFile(f)}); };
  { auto f = base(); f.Magic = "FX"; add("magic", f); }
  { auto f = base(); f.PaletteCount = 0x40000001; add("palette count wraps 32 bits", f); }
  { auto f = base(); f.PaletteCount = 17; add("palette count past the end", f); }
  { auto f = base(); f.TileCount = 0x06666667; add("tile count x 40 wraps 32 bits", f); }
  { auto f = base(); f.TileCount = 3; add("tile count past the end", f); }
  { auto f = base(); f.Width = 17; add("width beyond the grid", f); }
  { auto f = base(); f.Height = 9; add("height beyond the grid", f); }
  { auto f = base(); f.Width = 0x80000000u; f.TilesPerRow = 0x80000000u; add("width as a negative number", f); }
  { auto f = base(); f.Tiles[0].Base = 1; add("4-bit tile past the palette", f); }
  { auto f = base(); f.Tiles[1] = tile(0x20, 0); add("true-colour tile past the palette", f); }
  { auto f = base(); f.Tiles[1] = tile(0x08, 15, {0x01}); add("single colour past the palette", f); }
  { auto f = node(); f.Runs = {0x05, 0x0A}; add("runs short of the tile count", f); }
  { auto f = node(); f.Runs = {0x0E, 0x05}; add("copy to the left of the first tile", f); }
  { auto f = node(); f.Runs = {0x05, 0x03 | 0x04, 0x0A}; add("copy from above in the first row", f); }
  { auto f = node(); f.NodeData = std::string("\x04\x00\x00\x00", 4); add("single-colour node past the palette", f); }
  { auto f = node(); f.RunLength = 100; add("run length past the end", f); }
  { auto f = node(); f.TileCount = 200; add("more tiles than runs can give", f); }
  { auto f = node(); f.Runs = {0x01, 0x01, 0x01, 0x01}; f.NodeData.clear(); add("node data missing", f); }
  { auto f = base(); f.Tag = "0c"; f.UnpackedSize = 10; add("LZMA: unpacked size short", f); }
  { auto f = base(); f.Tag = "0c"; f.UnpackedSize = 0x7FFFFFFF; add("LZMA: unpacked size absurd", f); }
  { auto f = base(); f.Tag = "0c"; f.PackedSize = 100000; add("LZMA: packed size past the end", f); }
  { auto f = base(); f.Tag = "0c"; f.TileCount = 3; add("LZMA: body lies about its tiles", f); }
  std::string damaged = BuildFhFile([&] { auto f = base(); f.Tag = "0c"; return f; }());
  // Changes bits of one byte and keeps the length, so no size check can catch the damage.
  damaged[30] ^= 0x55;
  cases.push_back({"LZMA: damaged stream", damaged});
  for (const Case& c : cases) {
    TRLEPixelsBuf pic;
    EXPECT_THROW(load(pic, c.file), ExceptionLoadFromStream) << c.what;
    EXPECT_EQ(pic.Tiles.size(), 0u) << c.what;
  }
  // Every cut of good files fails cleanly, however short.
  for (const std::string& good : {BuildFhFile(base()), BuildFhFile(node())}) {
    // Stops one byte before the full length. Together with the load that follows, this shows that
    // every byte of the file is required.
    for (size_t n = 0; n < good.size(); ++n) {
      TRLEPixelsBuf pic;
      EXPECT_THROW(load(pic, good.substr(0, n)), ExceptionLoadFromStream) << n;
    }
    TRLEPixelsBuf pic;
    EXPECT_NO_THROW(load(pic, good));
  }
}

TEST(FhNames, CodedFormsOfAPictureName) {
  struct Case { const char* in; const char* fh; const char* fhe; };
  // A name that already ends in the wanted extension keeps it, in either case. MakeFhFileName
  // otherwise folds the old extension into the name in lower case, while ChangeFileExtToFhe
  // replaces it. A dot in a folder name is not an extension.
  const Case cases[] = {
      {"a.FH", "a.FH", "a.fhe"},
      {"a.Png", "a_png.fh", "a.fhe"},
      {"Card.PNG", "Card_png.fh", "Card.fhe"},
      {"pic\\noext", "pic\\noext.fh", "pic\\noext.fhe"},
      {"a.FHE", "a_fhe.fh", "a.FHE"},
      {"dir.x\\file", "dir.x\\file.fh", "dir.x\\file.fhe"},
      {"\xD5\x5C.bmp", "\xD5\x5C_bmp.fh", "\xD5\x5C.fhe"},  // the second byte 0x5C is no separator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeFhFileName(c.in), c.fh) << c.in;
    EXPECT_EQ(ChangeFileExtToFhe(c.in), c.fhe) << c.in;
  }
}

}  // namespace
