/*
 * Checks the PNG, JPEG and GIF decoders and the PNG encoder against small files built in memory.
 * The success tests fill a fixture or a raw sample buffer, have a writer turn it into file bytes,
 * decode those and compare the result with pixels in 0xAARRGGBB form. The broken-file tests damage
 * or cut a good file and require three things together: a false return, an error text and no
 * pixels left in the picture. Nothing is read from disk, and no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <span>

#include "graphics/PictureCodecs.h"
#include "tests/support/PictureWriters.h"

namespace {

// The span only borrows the string's bytes. Passing a temporary, as in bytesOf(WritePng(f)), works
// because the temporary lives until the full expression ends; storing the span in a variable first
// would leave it dangling.
std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A 3 x 2 RGB picture whose top-left pixel repeats at the bottom right.
TPngFixture rgbFixture() {
  TPngFixture f;
  f.Width = 3;
  f.Height = 2;
  f.ColorType = PNG_COLOR_TYPE_RGB;
  f.Rows = {10, 20, 30, 200, 0, 0, 0, 200, 0,  //
            0, 0, 200, 1, 2, 3, 10, 20, 30};
  return f;
}

TEST(PngDecoding, TransparencyModeFollowsColourTypeAndTrns) {
  // key is compared only for rows whose mode is Bit, so the 0 in other rows is a filler. The alpha
  // byte of firstPixel counts only when the colour type has an alpha channel.
  struct Case {
    const char* what;
    TPngFixture fixture;
    TPngTransparencyMode mode;
    uint32_t key;
    uint32_t firstPixel;
  };
  TPngFixture rgbKey = rgbFixture();
  rgbKey.TransColor = png_color_16{0, 0, 200, 0, 0};  // index, red, green, blue, grey
  TPngFixture rgb16 = rgbFixture();
  rgb16.BitDepth = 16;
  rgb16.Rows.clear();
  // Each sample becomes two bytes, high byte first, so 10 turns into 0x0A7F and should decode to
  // 10 again. The range binds to a data member of the temporary fixture, which keeps the whole
  // temporary alive during the loop; an accessor returning a reference would not.
  for (uint8_t v : rgbFixture().Rows) rgb16.Rows.insert(rgb16.Rows.end(), {v, 0x7F});
  // The expected key 0xFF010203 keeps just the high byte of each sample. Blue shows the
  // difference: 0x03FF is 1023, and 1023 / 257 is about 3.98, so scaling with rounding would give
  // 4 instead of 3.
  rgb16.TransColor = png_color_16{0, 0x0100, 0x0280, 0x03FF, 0};
  TPngFixture grey;
  grey.Width = 2;
  grey.Height = 1;
  grey.ColorType = PNG_COLOR_TYPE_GRAY;
  grey.Rows = {90, 160};
  grey.TransColor = png_color_16{0, 0, 0, 0, 160};
  TPngFixture grey2 = grey;  // 2-bit grey: sample 2 of 3 is 170
  grey2.BitDepth = 2;
  // Samples are packed from the high bits down: 01, then 10. They widen by a factor of 85, giving
  // 0x55 and 0xAA. The key below is stated at the file's own depth, so sample 2 must widen to 0xAA
  // as well.
  grey2.Rows = {0b01100000};
  grey2.TransColor = png_color_16{0, 0, 0, 0, 2};
  TPngFixture rgba;
  rgba.Width = 2;
  rgba.Height = 1;
  rgba.ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
  rgba.Rows = {255, 0, 0, 128, 0, 0, 255, 0};
  TPngFixture greyAlpha = rgba;
  greyAlpha.ColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  greyAlpha.Rows = {50, 7, 60, 255};
  TPngFixture palette;
  palette.Width = 3;
  palette.Height = 1;
  palette.ColorType = PNG_COLOR_TYPE_PALETTE;
  palette.Palette = {{1, 2, 3}, {40, 50, 60}, {70, 80, 90}};
  palette.Rows = {0, 1, 2};
  TPngFixture paletteBit = palette;
  // Alpha values are matched to palette entries by index, and entries past the end of the list
  // count as opaque. Here only entry 1, (40, 50, 60), is clear, which gives the key 0xFF28323C.
  paletteBit.Trans = {255, 0};
  TPngFixture paletteAllOpaque = palette;
  paletteAllOpaque.Trans = {255, 255, 255};
  TPngFixture palettePartial = palette;
  palettePartial.Trans = {255, 128};
  TPngFixture paletteTwoHoles = palette;
  // Both alphas are fully clear, yet the expected mode is Partial: a single key colour cannot
  // stand for two different palette entries.
  paletteTwoHoles.Trans = {0, 0};

  const Case cases[] = {
      {"RGB", rgbFixture(), TPngTransparencyMode::None, 0, 0xFF0A141E},
      {"RGB with tRNS", rgbKey, TPngTransparencyMode::Bit, 0xFF00C800, 0xFF0A141E},
      {"RGB 16-bit with tRNS", rgb16, TPngTransparencyMode::Bit, 0xFF010203, 0xFF0A141E},
      {"grey with tRNS", grey, TPngTransparencyMode::Bit, 0xFFA0A0A0, 0xFF5A5A5A},
      {"2-bit grey with tRNS", grey2, TPngTransparencyMode::Bit, 0xFFAAAAAA, 0xFF555555},
      {"RGBA", rgba, TPngTransparencyMode::Partial, 0, 0x80FF0000},
      {"grey + alpha", greyAlpha, TPngTransparencyMode::Partial, 0, 0x07323232},
      {"palette", palette, TPngTransparencyMode::None, 0, 0xFF010203},
      {"palette, one hole", paletteBit, TPngTransparencyMode::Bit, 0xFF28323C, 0xFF010203},
      {"palette, all opaque", paletteAllOpaque, TPngTransparencyMode::None, 0, 0xFF010203},
      {"palette, translucent entry", palettePartial, TPngTransparencyMode::Partial, 0, 0xFF010203},
      {"palette, two holes", paletteTwoHoles, TPngTransparencyMode::Partial, 0, 0xFF010203},
  };
  for (const Case& c : cases) {
    TDecodedPicture picture;
    std::string error;
    // A failed ASSERT leaves the whole test, so Pixels[0] below is not read after a failed decode.
    ASSERT_TRUE(DecodePng(bytesOf(WritePng(c.fixture)), picture, error)) << c.what << ": " << error;
    EXPECT_EQ(picture.Width, static_cast<int32_t>(c.fixture.Width)) << c.what;
    EXPECT_EQ(picture.Pixels.size(), size_t(c.fixture.Width) * c.fixture.Height) << c.what;
    EXPECT_EQ(picture.TransparencyMode, c.mode) << c.what;
    EXPECT_EQ(picture.ColorType, c.fixture.ColorType) << c.what;
    if (c.mode == TPngTransparencyMode::Bit) {
      EXPECT_EQ(picture.TransparentColor, c.key) << c.what;
    }
    // Only an alpha channel is read as alpha.
    const bool alphaChannel = (c.fixture.ColorType & PNG_COLOR_MASK_ALPHA) != 0;
    const uint32_t mask = alphaChannel ? 0xFFFFFFFF : 0xFFFFFF;
    EXPECT_EQ(picture.Pixels[0] & mask, c.firstPixel & mask) << c.what;
  }
}

// Interlacing works on 8 x 8 blocks, so a 9 x 9 picture also covers the incomplete blocks at the
// right and bottom edges. Each pixel holds its own index, for example 9 at the start of the second
// row, so a misplaced pixel shows up.
TEST(PngDecoding, InterlacedRowsLandInPlace) {
  TPngFixture f;
  f.Width = 9;
  f.Height = 9;
  f.ColorType = PNG_COLOR_TYPE_GRAY;
  for (uint8_t i = 0; i < 81; ++i) f.Rows.push_back(i);
  f.Interlaced = true;
  TDecodedPicture picture;
  std::string error;
  ASSERT_TRUE(DecodePng(bytesOf(WritePng(f)), picture, error)) << error;
  for (uint32_t i = 0; i < 81; ++i) EXPECT_EQ(picture.Pixels[i], 0xFF000000u | i << 16 | i << 8 | i);
}

TEST(PngDecoding, BrokenFilesFail) {
  const std::string good = WritePng(rgbFixture());
  std::string badCrc = good;
  // The closing chunk takes the last 12 bytes and the checksum of the image data the 4 before it,
  // so 20 from the end falls just inside that data.
  badCrc[good.size() - 20] ^= 0x55;  // inside the image data
  std::string wide = good;
  // The signature (8 bytes), chunk length (4) and chunk type (4) put the width at offset 16 and
  // the height at 20, both with the high byte first. 30000 is 0x7530.
  wide[16] = 0x00, wide[17] = 0x01, wide[18] = 0x00, wide[19] = 0x00;  // width 65536: over the limit
  std::string large = good;  // 30000 x 30000: each side allowed, the product is not
  large[16] = 0, large[17] = 0, large[18] = 0x75, large[19] = 0x30;
  large[20] = 0, large[21] = 0, large[22] = 0x75, large[23] = 0x30;
  const std::string cases[] = {"", "\x89PNG\r\n\x1A\n", good.substr(0, 40), good.substr(0, good.size() - 30),
                               badCrc, wide, large, std::string(200, 'x')};
  for (const std::string& bytes : cases) {
    TDecodedPicture picture;
    std::string error;
    EXPECT_FALSE(DecodePng(bytesOf(bytes), picture, error)) << bytes.size() << " bytes";
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(picture.Pixels.empty());
  }
}

// A default span has a null data pointer, whereas the empty strings in the broken-file tests give
// a valid pointer with size 0.
TEST(PictureDecoding, EmptyInputWithoutDataFails) {
  TDecodedPicture picture;
  std::string error;
  EXPECT_FALSE(DecodePng({}, picture, error));
  EXPECT_FALSE(DecodeJpeg({}, picture, error));
  EXPECT_FALSE(DecodeGif({}, picture, error));
}

TEST(PngEncoding, RoundTripsEveryChannelFromBottomUpRows) {
  const uint32_t pixels[] = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x01020304, 0xFFFFFFFF, 0x7F000080};
  // Rows stored bottom-up: the top row is the second in memory.
  const uint32_t memory[] = {pixels[3], pixels[4], pixels[5], pixels[0], pixels[1], pixels[2]};
  std::vector<uint8_t> png;
  std::string error;
  // The pitch is in bytes: 3 pixels of 4 bytes make 12. Starting at memory + 3 and stepping by -12
  // reaches the second picture row at memory. The pixel 0x01020304 would lose its colour if the
  // values were premultiplied by its alpha of 1 on the way.
  ASSERT_TRUE(EncodePng(memory + 3, -12, 3, 2, png, error)) << error;
  TDecodedPicture picture;
  ASSERT_TRUE(DecodePng(png, picture, error)) << error;
  EXPECT_EQ(picture.ColorType, PNG_COLOR_TYPE_RGB_ALPHA);
  EXPECT_EQ(picture.Pixels, std::vector<uint32_t>(pixels, pixels + 6));
  EXPECT_FALSE(EncodePng(memory, 12, 0, 2, png, error));
}

TEST(JpegDecoding, ColourGreyAndProgressive) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 40, 90});
  struct Case { const char* what; std::string file; uint32_t expect; };
  const Case cases[] = {
      {"baseline", WriteJpeg(16, 8, rgb), 0xFFC8285A},
      {"progressive", WriteJpeg(16, 8, rgb, false, true), 0xFFC8285A},
      {"grey", WriteJpeg(16, 8, std::vector<uint8_t>(16 * 8, 77), true), 0xFF4D4D4D},
  };
  for (const Case& c : cases) {
    TDecodedPicture picture;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(bytesOf(c.file), picture, error)) << c.what << ": " << error;
    EXPECT_EQ(picture.Width, 16);
    EXPECT_EQ(picture.Height, 8);
    for (uint32_t p : picture.Pixels) {
      EXPECT_EQ(p >> 24, 255u);
      // JPEG is lossy, so even a flat colour may shift slightly; each colour channel may differ by
      // 3, while alpha must be exactly 255.
      for (int shift : {0, 8, 16}) EXPECT_NEAR(int(p >> shift & 0xFF), int(c.expect >> shift & 0xFF), 3) << c.what;
    }
  }
}

TEST(JpegDecoding, BrokenFilesFail) {
  std::vector<uint8_t> rgb(8 * 8 * 3, 100);
  const std::string good = WriteJpeg(8, 8, rgb);
  std::string huge = good;  // the frame header claims 65000 x 65000
  // After the two marker bytes come a length (2 bytes) and the precision (1), so the height starts
  // at sof + 5 and the width at sof + 7. 65000 is 0xFDE8. The search finds a baseline frame header
  // only, hence the check before patching.
  const size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge[sof + 5] = char(0xFD), huge[sof + 6] = char(0xE8), huge[sof + 7] = char(0xFD), huge[sof + 8] = char(0xE8);
  const std::string cases[] = {"", "\xFF\xD8", good.substr(0, 100), huge, std::string(300, '\xFF'),
                               "GIF89a" + good};
  for (const std::string& bytes : cases) {
    TDecodedPicture picture;
    std::string error;
    EXPECT_FALSE(DecodeJpeg(bytesOf(bytes), picture, error)) << bytes.size() << " bytes";
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(picture.Pixels.empty());
  }
}

TGifFixture gifFixture() {
  TGifFixture f;
  f.ScreenWidth = f.Width = 3;
  f.ScreenHeight = f.Height = 2;
  f.Palette = {{10, 20, 30}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
  f.Indexes = {0, 1, 2, 3, 2, 0};
  return f;
}

TEST(GifDecoding, PaletteTransparencyPlacementAndInterlace) {
  TDecodedPicture picture;
  std::string error;
  ASSERT_TRUE(DecodeGif(bytesOf(WriteGif(gifFixture())), picture, error)) << error;
  EXPECT_EQ(picture.Pixels, (std::vector<uint32_t>{0xFF0A141E, 0xFFC80000, 0xFF00C800,  //
                                                    0xFF0000C8, 0xFF00C800, 0xFF0A141E}));

  TGifFixture holes = gifFixture();
  // Index 2 is used by the third and fifth pixels, and those two turn to 0. The same picture
  // object serves all decodes in this test, so each one must replace the earlier result.
  holes.Transparent = 2;  // transparent pixels stay 0
  ASSERT_TRUE(DecodeGif(bytesOf(WriteGif(holes)), picture, error)) << error;
  EXPECT_EQ(picture.Pixels, (std::vector<uint32_t>{0xFF0A141E, 0xFFC80000, 0, 0xFF0000C8, 0, 0xFF0A141E}));

  TGifFixture placed = gifFixture();  // a 2 x 1 image at (1, 1) of a 4 x 3 screen
  placed.ScreenWidth = 4;
  placed.ScreenHeight = 3;
  placed.Left = placed.Top = 1;
  placed.Width = 2;
  placed.Height = 1;
  placed.Indexes = {1, 3};
  ASSERT_TRUE(DecodeGif(bytesOf(WriteGif(placed)), picture, error)) << error;
  EXPECT_EQ(picture.Width, 4);
  EXPECT_EQ(picture.Height, 3);
  // The image starts at row 1, column 1 of a screen 4 wide, so its pixels land at 1 * 4 + 1 = 5
  // and at 6. The uncovered screen stays 0.
  EXPECT_EQ(picture.Pixels, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0xFFC80000, 0xFF0000C8, 0, 0, 0, 0, 0}));

  TGifFixture interlaced;
  interlaced.ScreenWidth = interlaced.Width = 1;
  // Interlaced GIF rows are stored as 0, 8, then 4, then 2, 6, 10, then the odd rows. With 11
  // rows, each pass but the second has more than one row. Row y holds grey level y, so a row in
  // the wrong place is visible.
  interlaced.ScreenHeight = interlaced.Height = 11;
  for (int i = 0; i < 16; ++i) interlaced.Palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  for (uint8_t i = 0; i < 11; ++i) interlaced.Indexes.push_back(i);
  interlaced.Interlaced = true;
  ASSERT_TRUE(DecodeGif(bytesOf(WriteGif(interlaced)), picture, error)) << error;
  for (uint32_t y = 0; y < 11; ++y) EXPECT_EQ(picture.Pixels[y], 0xFF000000u | y << 16 | y << 8 | y) << y;
}

TEST(GifDecoding, BrokenFilesFail) {
  const std::string good = WriteGif(gifFixture());
  std::string huge = good;  // logical screen 65535 x 65535
  // The screen size follows the 6-byte signature as two 16-bit numbers, width then height.
  huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF);
  // Keeps the 13 bytes of signature and screen header and the palette of 4 entries by 3 bytes,
  // then adds the end marker ';'. The file is well formed but holds no image.
  const std::string noImage = good.substr(0, 13 + 12) + ";";
  const std::string cases[] = {"", "GIF89a", good.substr(0, good.size() - 6), huge, noImage,
                               std::string(100, 'G')};
  for (const std::string& bytes : cases) {
    TDecodedPicture picture;
    std::string error;
    EXPECT_FALSE(DecodeGif(bytesOf(bytes), picture, error)) << bytes.size() << " bytes";
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(picture.Pixels.empty());
  }
}

}  // namespace
