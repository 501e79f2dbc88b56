/*
 * Checks pixel surfaces from sizing and memory layout through picture loading to PNG export. The
 * helpers fill and pixelsOf write and read pixels in row order from the top, so whole pictures
 * compare as plain vectors whatever way the rows lie in memory. File tests share a fixture that
 * points the program folder at a temporary one; they first write their files there and then load
 * them by relative name. Expected failures are told apart by exception type: bad picture content,
 * missing file, damaged tile picture or refused size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "foundation/StreamBase.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/Y_BmpFile.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/Paths.h"
#include "graphics/Y_RLE_Base.h"
#include "tools/writers/BmpWriter.h"
#include "tools/writers/FhEncoder.h"
#include "tools/writers/FheEncoder.h"
#include "tools/writers/PackageWriter.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/TempFolder.h"

namespace {

// Goes through GetPixel instead of the buffer, so a bottom-up bitmap and a top-down surface give
// the same vector. Pixel (x, y) ends up at index y * width + x.
std::vector<TARGBColor32> pixelsOf(TAbstractPixelsSurface& s) {
  std::vector<TARGBColor32> out;
  for (int32_t y = 0; y < s.GetHeight(); ++y)
    for (int32_t x = 0; x < s.GetWidth(); ++x) out.push_back(s.GetPixel(x, y));
  return out;
}

// Gives neighbouring pixels consecutive values, so a moved or lost pixel shows. On a 4 x 2 surface
// with first = 1, pixel (0, 1) gets 1 + 1 * 4 + 0 = 5.
void fill(TAbstractPixelsSurface& s, TARGBColor32 first) {
  for (int32_t y = 0; y < s.GetHeight(); ++y)
    for (int32_t x = 0; x < s.GetWidth(); ++x) s.SetPixel(x, y, first + uint32_t(y * s.GetWidth() + x));
}

TEST(PixelsSurface, SetSizeReinterpretsTheSameCountElseStartsClear) {
  TPixelsSurface s;
  EXPECT_EQ(s.GetWidth(), 0);
  s.SetSize(4, 2);
  fill(s, 1);
  TPixelsBuf before;
  s.GetPixelsBuf(before);
  // 2 x 4 is again 8 pixels, so the buffer and its contents stay and only the row length changes:
  // the pitch becomes 2 pixels * 4 bytes = 8.
  s.SetSize(2, 4);
  TPixelsBuf after;
  s.GetPixelsBuf(after);
  EXPECT_EQ(after.Bits, before.Bits);
  EXPECT_EQ(after.Pitch, 8);
  EXPECT_EQ(pixelsOf(s), (std::vector<TARGBColor32>{1, 2, 3, 4, 5, 6, 7, 8}));
  // 9 pixels instead of 8 end the reuse, and the surface starts at zero.
  s.SetSize(3, 3);
  EXPECT_EQ(pixelsOf(s), std::vector<TARGBColor32>(9, 0));
  // A negative width counts as 0 while the height is still taken over.
  s.SetSize(-4, 5);
  EXPECT_EQ(s.GetWidth(), 0);
  EXPECT_EQ(s.GetHeight(), 5);
}

TEST(PixelsSurface, AbsurdSizesAreRefusedBeforeAllocating) {
  TPixelsSurface pixels;
  TBmpSurface bmp;
  pixels.SetSize(2, 2);
  bmp.SetSize(2, 2);
  // 100000 x 1 would need only 400,000 bytes, so it is the long side that is refused there. 30000
  // x 30000 would take 3.6 GB, and the pixel count of the last pair does not fit in 32 bits.
  for (auto [w, h] : {std::pair{100000, 1}, std::pair{30000, 30000}, std::pair{INT32_MAX, INT32_MAX}}) {
    EXPECT_THROW(pixels.SetSize(w, h), ESurfaceSizeError);
    EXPECT_THROW(pixels.Resize(w, h), ESurfaceSizeError);
    EXPECT_THROW(bmp.SetSize(w, h), ESurfaceSizeError);
    // A refused size must leave the old one in place. The later cases rely on this too, because
    // the surfaces are sized once, before the loop.
    EXPECT_EQ(pixels.GetWidth(), 2);
    EXPECT_EQ(bmp.GetWidth(), 2);
  }
}

TEST(PixelsSurface, ResizeKeepsTheTopLeftAndClearsTheRest) {
  for (bool bitmap : {false, true}) {
    std::unique_ptr<TAbstractPixelsSurface> s;
    if (bitmap) s = std::make_unique<TBmpSurface>();
    else s = std::make_unique<TPixelsSurface>();
    s->SetSize(2, 2);
    fill(*s, 0xFF000001);
    // Only the top row fits: values 1 and 2 stay, the new third column is 0 and the second row is
    // dropped.
    s->Resize(3, 1);
    EXPECT_EQ(pixelsOf(*s), (std::vector<TARGBColor32>{0xFF000001, 0xFF000002, 0})) << bitmap;
    // The rows that come back are 0 and not the old values 3 and 4, so pixels cut off by one
    // Resize do not reappear with the next.
    s->Resize(2, 3);
    EXPECT_EQ(pixelsOf(*s), (std::vector<TARGBColor32>{0xFF000001, 0xFF000002, 0, 0, 0, 0})) << bitmap;
    // The size is the same as before, where SetSize would keep the pixels; SetSizeClear zeroes
    // them all the same.
    s->SetSizeClear(2, 3);
    EXPECT_EQ(pixelsOf(*s), std::vector<TARGBColor32>(6, 0)) << bitmap;
  }
}

TEST(BmpSurface, RowsLieBottomUp) {
  TBmpSurface s;
  s.SetSize(3, 2);
  TPixelsBuf buf;
  s.GetPixelsBuf(buf);
  // A row is 3 pixels * 4 bytes = 12. The sign is negative because row 0 lies last in memory and
  // the next row down is at a lower address.
  EXPECT_EQ(buf.Pitch, -12);
  s.SetSize(3, 1);
  s.GetPixelsBuf(buf);
  // With a single row there is no direction to express, and the pitch comes out positive.
  EXPECT_EQ(buf.Pitch, 12);
  s.SetSize(0, 0);
  s.GetPixelsBuf(buf);
  EXPECT_EQ(buf.Bits, nullptr);

  TBitmap shared;
  {
    // The false says that the surface does not own the bitmap, so leaving this block must not
    // destroy it.
    TBmpSurface view(&shared, false);
    view.SetSize(2, 2);
    view.SetPixel(1, 1, 0xFF123456);
  }
  EXPECT_EQ(shared.GetWidth(), 2) << "a borrowed bitmap outlives its surface";
  TBmpSurface copy;
  copy.LoadFromGraphic(&shared);
  // Only (1, 1) was set, which is the last pixel in row order; the other three still have the
  // zeros of a fresh bitmap.
  EXPECT_EQ(pixelsOf(copy), (std::vector<TARGBColor32>{0, 0, 0, 0xFF123456}));
  // A null graphic is accepted and empties the surface.
  copy.LoadFromGraphic(nullptr);
  EXPECT_EQ(copy.GetWidth(), 0);
}

TEST(BitmapViews, EightBitViewWithPaddedRowsAndBackToThirtyTwo) {
  TPixelsBufRef ref;
  // Without a bitmap there are no pixels to point at, but the format fields are still filled in
  // for the caller.
  GetBitmapPixelsBufRef8(nullptr, ref);
  EXPECT_EQ(ref.Bits, nullptr);
  EXPECT_EQ(ref.BitsPerPixel, 8);
  EXPECT_EQ(ref.Format, 8);

  TBitmap bitmap;
  bitmap.SetWidth(5);
  bitmap.SetHeight(3);
  // Asking for the 8-bit view switches the bitmap itself to 8 bits per pixel, as the next check
  // shows.
  GetBitmapPixelsBufRef8(&bitmap, ref);
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 8);
  EXPECT_EQ(ref.Width, 5);
  EXPECT_EQ(ref.Height, 3);
  EXPECT_EQ(ref.Pitch, -8) << "rows padded to four bytes, bottom-up";
  EXPECT_TRUE(ref.Palette.empty());
  // Row 2 is the first in memory: writing through the view lands there.
  static_cast<uint8_t*>(ref.Bits)[2 * ref.Pitch + 4] = 200;
  EXPECT_EQ(bitmap.ScanLine(2)[4], 200);
  // Growing keeps the shared top-left bytes in the 8-bit layout too.
  bitmap.SetWidth(9);
  // At width 9 the padded row grows from 8 to 12 bytes, so the rows move in memory. The scan line
  // is therefore fetched again instead of reusing ref, which describes the old layout.
  EXPECT_EQ(bitmap.ScanLine(2)[4], 200);

  bitmap.SetHeight(1);
  GetBitmapPixelsBufRef8(&bitmap, ref);
  // The pitch is the bare 9, neither padded to 12 nor negative, unlike the three-row case above.
  EXPECT_EQ(ref.Pitch, 9) << "a single row gives the width";

  TPixelsBuf buf;
  // Asking for the 32-bit view converts the bitmap back; 9 pixels * 4 bytes give the pitch of 36.
  GetBitmapPixelsBuf(&bitmap, buf);
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 32);
  EXPECT_EQ(buf.Pitch, 36);
  // The bitmap is used here with 8 and 32 bits per pixel; 24 is refused with an exception.
  EXPECT_THROW(bitmap.SetBitsPerPixel(24), std::invalid_argument);
}

TEST(PixelsSurfaceRef, ViewsButNeverSizes) {
  TARGBColor32 pixels[4] = {1, 2, 3, 4};
  // The view covers the local array directly: two rows of two pixels, 8 bytes apart.
  TPixelsSurfaceRef ref(TPixelsBuf{pixels, 8, 2, 2});
  // The array belongs to the caller and cannot grow, so the three sizing calls are ignored without
  // an exception. SetSizeClear does not even clear, since the values 1 to 4 are still there below.
  ref.SetSize(5, 5);
  ref.Resize(1, 1);
  ref.SetSizeClear(1, 1);
  EXPECT_EQ(ref.GetWidth(), 2);
  EXPECT_EQ(pixelsOf(ref), (std::vector<TARGBColor32>{1, 2, 3, 4}));
  ref.SetPixel(1, 0, 9);
  // Writing (1, 0) through the view changes element 1 of the array, so no copy is involved.
  EXPECT_EQ(pixels[1], 9u);
}

// Picture files in a temporary program folder.
class PictureLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder is shared by the whole process, so the old one is kept for TearDown to
    // put back.
    saved_ = ProgramFolder();
    SetProgramFolder(temp_.Path());
  }
  void TearDown() override {
    // Runs after every test of the fixture, also those that mounted no package, so a mounted
    // package cannot serve files to the next test. temp_ is destroyed only after TearDown, so the
    // folder still exists here.
    FinalizeVFS();
    SetProgramFolder(saved_);
  }
  void write(const std::string& name, const std::string& bytes) { temp_.Write(name, bytes); }

  TTempFolder temp_;
  std::filesystem::path saved_;
};

// In decimal the colours are (10, 20, 30), (200, 0, 0) and (0, 200, 0), all with alpha 255; the
// picture fixtures below use the same numbers.
constexpr TARGBColor32 A = 0xFF0A141E, R = 0xFFC80000, G = 0xFF00C800;

// 3 x 2: A R G / G R A as RGB rows.
std::string rgbRows() {
  // The length 18 is 3 * 2 pixels of 3 bytes. It must be given because the data holds zero bytes:
  // without it the string would end after the first four.
  return std::string("\x0A\x14\x1E\xC8\x00\x00\x00\xC8\x00\x00\xC8\x00\xC8\x00\x00\x0A\x14\x1E", 18);
}

TPngFixture rgbPng() {
  TPngFixture f;
  f.Width = 3;
  f.Height = 2;
  const std::string rows = rgbRows();
  f.Rows.assign(rows.begin(), rows.end());
  return f;
}

TEST_F(PictureLoading, TransparencyRulesOfEachKind) {
  TPngFixture keyed = rgbPng();
  // The fields are palette index, red, green, blue and grey, so the 200 in third place is green.
  keyed.TransColor = png_color_16{0, 0, 200, 0, 0};  // green
  TPngFixture rgba;
  rgba.Width = 2;
  rgba.Height = 1;
  rgba.ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // Two pixels of four bytes: red with alpha 128, then green with alpha 0.
  rgba.Rows = {200, 0, 0, 128, 0, 200, 0, 0};
  TPngFixture palette;
  palette.Width = 3;
  palette.Height = 1;
  palette.ColorType = PNG_COLOR_TYPE_PALETTE;
  palette.Palette = {{10, 20, 30}, {200, 0, 0}};
  palette.Rows = {0, 1, 0};
  // Entry 1 has alpha 100, yet the table below expects 255 for it: the file's alpha values are not
  // used, and entry 0 goes because it is the top-left colour.
  palette.Trans = {255, 100};  // translucent entry: the top-left key applies
  TGifFixture gif;
  gif.ScreenWidth = gif.Width = 3;
  gif.ScreenHeight = gif.Height = 1;
  gif.Palette = {{10, 20, 30}, {200, 0, 0}};
  gif.Indexes = {0, 1, 0};
  gif.Transparent = 0;  // holes stay black, so the top-left key takes them
  std::vector<uint8_t> grey(16 * 8);
  // The split at x = 8 falls on the border of the 8 x 8 JPEG blocks, so each block has one flat
  // grey and the checks below can ask for exact values.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) grey[y * 16 + x] = x < 8 ? 50 : 200;
  TBmpLayout bmpLayout;
  bmpLayout.Width = 2;
  bmpLayout.Height = 1;
  bmpLayout.Rows = {PackBgr24({0x0A141E, 0x00C800})};

  write("rgb.png", WritePng(rgbPng()));
  write("keyed.png", WritePng(keyed));
  write("rgba.png", WritePng(rgba));
  write("palette.PNG", WritePng(palette));
  write("holes.gif", WriteGif(gif));
  write("halves.jpg", WriteJpeg(16, 8, grey, true));
  write("pic.bmp", BuildBmp(bmpLayout));
  write("other.dib", BuildBmp(bmpLayout));

  auto alphaOf = [](const std::vector<TARGBColor32>& p) {
    std::vector<uint32_t> a;
    for (TARGBColor32 c : p) a.push_back(c >> 24);
    return a;
  };
  // An empty rgb list means that only the alpha values are checked for that case.
  struct Case { const char* file; bool transparent; std::vector<uint32_t> alpha; std::vector<uint32_t> rgb; };
  // In the keyed.png case the top-left colour stays opaque and only green goes, so a colour named
  // in the file takes the place of the top-left rule. The cases loaded with false all expect alpha
  // 255, even where the file has an alpha channel.
  const Case cases[] = {
      {"rgb.png", false, {255, 255, 255, 255, 255, 255}, {A, R, G, G, R, A}},
      {"rgb.png", true, {0, 255, 255, 255, 255, 0}, {}},         // keyed on the top-left colour
      {"keyed.png", true, {255, 255, 0, 0, 255, 255}, {}},       // keyed on the tRNS colour
      {"rgba.png", true, {128, 0}, {R, G}},                      // the alpha channel
      {"rgba.png", false, {255, 255}, {R, G}},
      {"palette.PNG", true, {0, 255, 0}, {A, R, A}},
      {"holes.gif", true, {0, 255, 0}, {0, R, 0}},
      {"holes.gif", false, {255, 255, 255}, {0, R, 0}},
      {"pic.bmp", true, {0, 255}, {A, G}},
      {"pic.bmp", false, {255, 255}, {A, G}},
      {"other.dib", true, {0, 255}, {A, G}},
  };
  for (const Case& c : cases) {
    TBmpSurface s;
    s.LoadFromFile(c.file, c.transparent);
    const std::vector<TARGBColor32> p = pixelsOf(s);
    EXPECT_EQ(alphaOf(p), c.alpha) << c.file << " transparent " << c.transparent;
    if (!c.rgb.empty()) {
      std::vector<uint32_t> rgb;
      // The alpha is masked off on both sides, because the colour constants carry 255 while keyed
      // pixels have 0. The colour of a transparent pixel must survive.
      for (TARGBColor32 v : p) rgb.push_back(v & 0xFFFFFF);
      std::vector<uint32_t> want;
      for (uint32_t v : c.rgb) want.push_back(v & 0xFFFFFF);
      EXPECT_EQ(rgb, want) << c.file;
    }
  }

  TBmpSurface jpeg;
  jpeg.LoadFromFile("halves.jpg", true);
  ASSERT_EQ(jpeg.GetWidth(), 16);
  // 50 is 0x32 and 200 is 0xC8. The left half matches the top-left pixel and gets alpha 0 but
  // keeps its colour.
  EXPECT_EQ(jpeg.GetPixel(3, 4), 0x00323232u);
  EXPECT_EQ(jpeg.GetPixel(12, 4), 0xFFC8C8C8u);

  // The plain surface loads through a bitmap surface and keeps the pixels.
  TPixelsSurface plain;
  plain.LoadFromFile("keyed.png", true);
  EXPECT_EQ(alphaOf(pixelsOf(plain)), (std::vector<uint32_t>{255, 255, 0, 0, 255, 255}));
}

TEST_F(PictureLoading, BrokenAndMissingFilesRaiseAndLeaveTheSurfaceUsable) {
  const std::string png = WritePng(rgbPng());
  write("cut.png", png.substr(0, png.size() / 2));
  write("cut.jpg", WriteJpeg(8, 8, std::vector<uint8_t>(64, 9), true).substr(0, 90));
  // Only the signature and the two bytes of the width are there. The explicit length keeps the
  // final zero byte.
  write("cut.gif", std::string("GIF89a\x03\x00", 8));
  write("text.bmp", "not a bitmap");
  TBmpSurface s;
  s.SetSize(2, 2);
  EXPECT_THROW(s.LoadFromFile("cut.png", true), EInvalidGraphic);
  EXPECT_THROW(s.LoadFromFile("cut.jpg", true), EInvalidGraphic);
  EXPECT_THROW(s.LoadFromFile("cut.gif", false), EInvalidGraphic);
  EXPECT_THROW(s.LoadFromFile("text.bmp", false), EInvalidGraphic);
  // A file that is not there raises another type than a file whose content is bad.
  EXPECT_THROW(s.LoadFromFile("missing.png", false), EStreamError);
  // After five failed loads the same surface must still take a size and hold a pixel.
  s.SetSize(1, 1);
  s.SetPixel(0, 0, 5);
  EXPECT_EQ(s.GetPixel(0, 0), 5u);
}

TEST_F(PictureLoading, PngComesFromThePackageJpegOnlyFromDisk) {
  // The package lists pictures under their ".fhe" form; the PNG reader reads the bytes.
  InitializeVFS({temp_.Write("p.pak", BuildPackage({{"pic\\in.fhe", WritePng(rgbPng())},
                                                    {"pic\\photo.jpg",
                                                     WriteJpeg(8, 8, std::vector<uint8_t>(64, 9), true)}})
                                          .Bytes)});
  TBmpSurface s;
  // The package has no entry named in.png; the request is served by the one listed as in.fhe.
  s.LoadFromFile("pic\\in.png", false);
  EXPECT_EQ(s.GetWidth(), 3);
  EXPECT_EQ(s.GetPixel(1, 0), R);
  // This name is in the package but not in the temporary folder, so the load fails as for a
  // missing file.
  EXPECT_THROW(s.LoadFromFile("pic\\photo.jpg", false), EStreamError);
}

TEST_F(PictureLoading, TilePicturesLoadIntoAnySurfaceWithoutTransparencyStep) {
  TFhPicture picture;
  picture.Width = 10;
  picture.Height = 9;
  // Ten pixels a row do not divide by the period of 3, so the pattern shifts with each row: red
  // starts at x = 0 in row 0 and at x = 2 in row 1. Swapped or flipped rows would therefore show.
  for (int i = 0; i < 90; ++i) picture.Pixels.push_back(i % 3 == 0 ? 0x80FF0000 : 0xFF00FF00);
  write("card.fh", EncodeFh(picture));
  write("broken.fh", EncodeFh(picture).substr(0, 30));
  TPixelsSurface plain;
  TBmpSurface bmp;
  // The casts give both list elements the same pointer type, without which the braced list would
  // have no common type.
  for (TAbstractPixelsSurface* s : {static_cast<TAbstractPixelsSurface*>(&plain), static_cast<TAbstractPixelsSurface*>(&bmp)}) {
    // The file was written as card.fh, so the lookup ignores case.
    s->LoadFromFile("CARD.FH", false);  // the alpha stays as the picture has it
    EXPECT_EQ(pixelsOf(*s), picture.Pixels);
    EXPECT_THROW(s->LoadFromFile("broken.fh", true), ExceptionLoadFromStream);
  }
}

TEST_F(PictureLoading, BlockCodedPicturesLoadWhateverTheirExtension) {
  const std::vector<uint32_t> argb = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF, 0xFF102030, 0x7F7F7F7F};
  const std::string fhe = EncodeFhe(3, 2, argb);
  write("a.fhe", fhe);
  write("really_fhe.fh", fhe);  // the content decides
  write("cut.fhe", fhe.substr(0, fhe.size() - 3));
  TPixelsSurface plain;
  TBmpSurface bmp;
  for (TAbstractPixelsSurface* s : {static_cast<TAbstractPixelsSurface*>(&plain), static_cast<TAbstractPixelsSurface*>(&bmp)}) {
    s->LoadFromFile("a.fhe", false);
    EXPECT_EQ(pixelsOf(*s), argb);
    // The transparent flag is set here, yet the first pixel keeps its alpha 255: the top-left rule
    // is not applied to these pictures.
    s->LoadFromFile("really_fhe.fh", true);
    EXPECT_EQ(pixelsOf(*s), argb);
    EXPECT_THROW(s->LoadFromFile("cut.fhe", true), ExceptionLoadFromStream);
  }
  // A surface that cannot take the header's size is never written past its end.
  TARGBColor32 small[2] = {7, 7};
  // The picture is 3 x 2 and the view 2 x 1. The view ignores SetSize, so the loader has to notice
  // that the size did not change before it writes.
  TPixelsSurfaceRef view(TPixelsBuf{small, 8, 2, 1});
  EXPECT_THROW(LoadFhPicture(view, "a.fhe"), ExceptionLoadFromStream);
  EXPECT_EQ(small[0], 7u);
}

// A header may claim a scratch area of up to 1024 bytes per file byte; sparse files of 1 and
// 4 MiB (a few KiB on disk) claiming 1 and 4 GiB for a 16 x 16 picture fail at once.
TEST_F(PictureLoading, BlockCodedScratchIsBoundByThePicture) {
  // Both claims lie within the header's limit: 2^20 * 1024 is exactly 2^30, and 2^22 * 1024 is one
  // more than 0xFFFFFFFF. The ratio to the file size alone therefore does not refuse them.
  for (const auto& [fileSize, workSize] : {std::pair<uint64_t, uint32_t>{1u << 20, 1u << 30}, {4u << 20, 0xFFFFFFFFu}}) {
    TFheHeader h;
    h.Width = 16;
    h.Height = 16;
    h.WorkSize = workSize;
    const std::string head = FheHeaderBytes(h);
    WriteSparseFile((temp_.Path() / "claim.fhe").c_str(), head.data(), head.size(), fileSize);
    TPixelsSurface s;
    // Opened after the file is written, so that just the load is measured.
    TPeakMemoryScope peak;
    EXPECT_THROW(s.LoadFromFile("claim.fhe", true), ExceptionLoadFromStream) << fileSize;
    const auto grown = peak.Grown();
    // Where no peak can be measured the result is empty, and only the exception is checked.
    if (grown) {
      // The limit is the file plus 8 MiB, so 9 and 12 MiB, far below the 1 and 4 GiB claimed.
      EXPECT_LT(*grown, fileSize + (8u << 20)) << fileSize;
    }
  }
}

TEST_F(PictureLoading, PngExportRoundTripsAlpha) {
  TBmpSurface s;
  s.SetSize(3, 2);
  // The colour under alpha 1 would be lost if the export multiplied colours by alpha, so
  // 0x01020304 checks that they are stored as they are.
  const std::vector<TARGBColor32> want = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x01020304, 0xFFFFFFFF, 0x7F000080};
  for (int i = 0; i < 6; ++i) s.SetPixel(i % 3, i / 3, want[i]);
  SaveSurfaceAsPng(s, "out.png");
  TBmpSurface back;
  // The transparent flag must be true: loading with false would turn every alpha into 255.
  back.LoadFromFile("out.png", true);
  EXPECT_EQ(pixelsOf(back), want);

  TBmpSurface empty;
  EXPECT_THROW(SaveSurfaceAsPng(empty, "empty.png"), EInvalidGraphic);
  // The export does not create missing folders; it raises the same type as for an empty surface.
  EXPECT_THROW(SaveSurfaceAsPng(s, "no\\such\\folder\\x.png"), EInvalidGraphic);
}

}  // namespace
