/*
 * Builds BMP files in memory, loads them through TBmpFile into a TTestSurface and compares pixels,
 * sizes and call counts. The ConvertPixelsBufRef tests skip the file layer and hand raw rows to
 * the converter, so a failure there points to pixel conversion and not to header reading. The last
 * test also loads from disk and from a package, which needs InitializeVFS before the package load
 * and FinalizeVFS after it.
 */
#include "graphics/Y_BmpFile.h"

#include <gtest/gtest.h>

#include <climits>

#include "foundation/VirtualFileSystem.h"
#include "graphics/Y_BmpOfPkg.h"
#include "graphics/Y_ColorToRGB32.h"
#include "tools/writers/BmpWriter.h"
#include "tests/support/MemoryStream.h"
#include "tools/writers/PackageWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSurface.h"

namespace {

// An exception passes straight through, and as the caller owns the surface it can still read the
// call counts afterwards.
std::vector<TARGBColor32> load(const std::string& file, TTestSurface& surface) {
  TMemoryStream stream(file);
  TBmpFile(surface).LoadFromStream(stream);
  return surface.Pixels;
}

constexpr TARGBColor32 O = 0xFF000000;  // opaque black

TEST(ConvertPixelsBufRef, EveryFormatConvertsOneRow) {
  struct Case { const char* what; int32_t format, bits; std::string row; std::vector<TARGBColor32> want; };
  const TARGBColor32DArray palette = {0x80112233, 0xFF445566, 0x00778899};
  // Widened channels keep zero low bits instead of scaling to 255: the 565 word 0x0861 holds 1, 3,
  // 1 and becomes 1<<3, 3<<2, 1<<3, or 08 0C 08. Formats without alpha come out opaque, palette
  // entries keep their own alpha, and an index past the palette (9 with three entries) gives
  // opaque black.
  const Case cases[] = {
      {"argb", 0, 32, PackDwords({0x01020304, 0x00FFFFFF}), {0x01020304, 0x00FFFFFF}},
      {"xrgb", 1, 32, PackDwords({0x01020304, 0x00FFFFFF}), {0xFF020304, 0xFFFFFFFF}},
      {"bgr", 2, 24, PackBgr24({0x102030, 0xFFFFFF}), {0xFF102030, 0xFFFFFFFF}},
      {"565", 3, 16, PackWords({0xFFFF, 0x0861}), {0xFFF8FCF8, 0xFF080C08}},
      {"555", 4, 15, PackWords({0xFFFF, 0x0421}), {0xFFF8F8F8, 0xFF080808}},
      {"index 8 takes the entry whole", 5, 8, std::string("\x00\x01\x02\x09", 4), {0x80112233, 0xFF445566, 0x00778899, O}},
      {"index 4, odd count", 6, 4, PackIndices({1, 0, 2}, 4), {0xFF445566, 0x80112233, 0x00778899}},
      {"index 1", 7, 1, PackIndices({1, 0, 0, 1, 1, 0, 1, 0, 1}, 1), {0xFF445566, 0x80112233, 0x80112233, 0xFF445566, 0xFF445566, 0x80112233, 0xFF445566, 0x80112233, 0xFF445566}},
  };
  for (const Case& c : cases) {
    std::string row = c.row + std::string(8, '\0');
    const int32_t n = static_cast<int32_t>(c.want.size());
    std::vector<TARGBColor32> out(n + 1, 0xDEADBEEF);
    TPixelsBuf dst{out.data(), (n + 1) * 4, n, 1};
    TPixelsBufRef src{row.data(), 64, n, 1, c.bits, c.format, palette};
    ConvertPixelsBufRef(dst, src);
    out.pop_back();
    EXPECT_EQ(out, c.want) << c.what;
  }
}

TEST(ConvertPixelsBufRef, CopiesTheSmallerOfBothSizesAndSkipsUnknownFormats) {
  std::vector<uint32_t> src = {1, 2, 3, 4, 5, 6};  // 3 x 2
  std::vector<TARGBColor32> out(4, 0);               // 2 x 2
  // Pitches are in bytes, 8 for two pixels and 12 for three, so the second output row starts at
  // source value 4; 3 and 6 fall outside the narrower destination.
  ConvertPixelsBufRef({out.data(), 8, 2, 2}, {src.data(), 12, 3, 2, 32, 0, {}});
  EXPECT_EQ(out, (std::vector<TARGBColor32>{1, 2, 4, 5}));
  std::vector<TARGBColor32> untouched(4, 0);
  // Format 8 is one past the last format in the table above; the next call has a valid format but
  // a destination of width 0.
  ConvertPixelsBufRef({untouched.data(), 8, 2, 2}, {src.data(), 12, 3, 2, 8, 8, {}});
  ConvertPixelsBufRef({untouched.data(), 8, 0, 2}, {src.data(), 12, 3, 2, 32, 0, {}});
  EXPECT_EQ(untouched, (std::vector<TARGBColor32>(4, 0)));
}

TEST(TBmpFile, GoodFilesLandUpright) {
  const std::vector<uint32_t> gray = {0x000000, 0x808080, 0xFFFFFF, 0x0000FF};
  struct Case { const char* what; TBmpLayout spec; std::vector<TARGBColor32> want; };
  // Rows are listed in file order, so with a positive height the second listed row comes first in
  // want. An image size of 4 covers one row of a single 24-bit pixel (3 bytes padded to 4), which
  // leaves the other two rows black. The top byte of 32-bit pixels is ignored and alpha becomes
  // FF, unlike format 0 of the converter.
  const Case cases[] = {
      {"24-bit bottom-up, width 3", {3, 2, 24, 0, {}, {}, {}, {}, {}, {PackBgr24({0x010203, 0x040506, 0x070809}), PackBgr24({0xA0A0A0, 0xB0B0B0, 0xC0C0C0})}},
       {0xFFA0A0A0, 0xFFB0B0B0, 0xFFC0C0C0, 0xFF010203, 0xFF040506, 0xFF070809}},
      {"24-bit top-down", {2, -2, 24, 0, {}, {}, {}, {}, {}, {PackBgr24({1, 2}), PackBgr24({3, 4})}}, {O | 1, O | 2, O | 3, O | 4}},
      {"16-bit without masks is 5-5-5", {2, -1, 16, 0, {}, {}, {}, {}, {}, {PackWords({0xFFFF, 0x7C00})}}, {0xFFF8F8F8, 0xFFF80000}},
      {"16-bit 5-6-5 masks", {2, -1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {}, {}, {}, {PackWords({0xFFFF, 0x07E0})}}, {0xFFF8FCF8, 0xFF00FC00}},
      {"16-bit 5-5-5 masks", {1, -1, 16, 3, {0x7C00, 0x03E0, 0x001F}, {}, {}, {}, {}, {PackWords({0x03E0})}}, {0xFF00F800}},
      {"4-bit, five pixels", {5, -1, 4, 0, {}, gray, 4, {}, {}, {PackIndices({0, 1, 2, 3, 1}, 4)}}, {O, 0xFF808080, 0xFFFFFFFF, 0xFF0000FF, 0xFF808080}},
      {"8-bit, short palette", {3, -1, 8, 0, {}, {0x112233, 0x445566}, {}, {}, {}, {std::string("\x01\x00\xC8", 3)}}, {0xFF445566, 0xFF112233, O}},
      {"1-bit", {3, 1, 1, 0, {}, {0x000000, 0xFFFFFF}, {}, {}, {}, {PackIndices({1, 0, 1}, 1)}}, {0xFFFFFFFF, O, 0xFFFFFFFF}},
      {"32-bit with zero top bytes", {2, -1, 32, 0, {}, {}, {}, {}, {}, {PackDwords({0x00102030, 0x7F000001})}}, {0xFF102030, 0xFF000001}},
      {"short file: missing rows black", {2, -2, 24, 0, {}, {}, {}, {}, {}, {PackBgr24({5, 6})}}, {O | 5, O | 6, O, O}},
      {"image size below the rows (run-length file)", {1, -3, 24, 1, {}, {}, {}, 4, {}, {PackBgr24({7}), PackBgr24({8}), PackBgr24({9})}}, {O | 7, O, O}},
      {"huge colours-used count", {1, -1, 8, 0, {}, {0x010101}, 0xFFFFFFFFu, {}, {}, {std::string(1, '\0')}}, {0xFF010101}},
      {"larger header read for its first 40 bytes", {2, -1, 8, 0, {}, {0x111111, 0x222222}, {}, {}, 108, {std::string("\x01\x00", 2)}}, {0xFF222222, 0xFF111111}},
  };
  for (const Case& c : cases) {
    TTestSurface surface;
    EXPECT_EQ(load(BuildBmp(c.spec), surface), c.want) << c.what;
    // The flat pixel list alone can't tell a 3 by 2 picture from a 2 by 3 one.
    EXPECT_EQ(surface.Width, c.spec.Width) << c.what;
    EXPECT_EQ(surface.ChangedCalls, 1) << c.what;
  }
}

TEST(TBmpFile, BrokenFilesRaiseBeforeOrAfterSizingAsStated) {
  // sized tells whether the error comes after the surface was sized. Bit count errors do, and the
  // surface must then still report one change.
  struct Case { const char* what; TBmpLayout spec; const char* message; bool sized; };
  const std::string row = PackBgr24({1});
  // INT_MIN has no positive counterpart in an int, so its height can't simply be negated. A side
  // of kBmpMaxSide passes the size check and one more does not. The converter is given 15 bits for
  // 5-5-5, but a file has to say 16.
  const Case cases[] = {
      {"no BM tag", {1, 1, 24, 0, {}, {}, {}, {}, {}, {row}, "MB"}, "bmp file \"BM\" tag error!", false},
      {"width 0", {0, 1, 24, 0, {}, {}, {}, {}, {}, {row}}, "bmp file size error!", false},
      {"negative width", {-4, 1, 24, 0, {}, {}, {}, {}, {}, {row}}, "bmp file size error!", false},
      {"height 0", {1, 0, 24, 0, {}, {}, {}, {}, {}, {row}}, "bmp file size error!", false},
      {"height INT_MIN", {1, INT_MIN, 24, 0, {}, {}, {}, {}, {}, {row}}, "bmp file size error!", false},
      {"side too long", {kBmpMaxSide + 1, 1, 24, 0, {}, {}, {}, {}, {}, {row}}, "bmp file size error!", false},
      {"too many pixels", {30000, -30000, 32, 0, {}, {}, {}, {}, {}, {row}}, "bmp file size error!", false},
      {"bit count 2", {1, 1, 2, 0, {}, {}, {}, {}, {}, {row}}, "bmp file BitCount error!", true},
      {"bit count 15 in the file", {3, 1, 15, 0, {}, {}, {}, {}, {}, {row}}, "bmp file BitCount error!", true},
      {"bit count 65535", {kBmpMaxSide, 1, 65535, 0, {}, {}, {}, {}, {}, {row}}, "bmp file BitCount error!", true},
  };
  for (const Case& c : cases) {
    TTestSurface surface;
    try {
      load(BuildBmp(c.spec), surface);
      ADD_FAILURE() << c.what;
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
    EXPECT_EQ(surface.SetSizeCalls, c.sized ? 1 : 0) << c.what;
    EXPECT_EQ(surface.ChangedCalls, c.sized ? 1 : 0) << c.what;
  }
  TTestSurface surface;
  EXPECT_THROW(load("", surface), EInvalidGraphic);
  EXPECT_THROW(load("BM", surface), EInvalidGraphic);  // no header: width 0
}

TEST(TBmpFile, ReadsFromTheStreamPositionAndFromThePackage) {
  const std::string bmp = BuildBmp({1, 1, 24, 0, {}, {}, {}, {}, {}, {PackBgr24({0x123456})}});
  TMemoryStream stream("junk!!!" + bmp);
  // Skips the seven junk bytes; the loader must work from here and not from the start of the
  // stream.
  stream.Seek(7, soFromBeginning);
  TTestSurface surface;
  TBmpFile(surface).LoadFromStream(stream);
  EXPECT_EQ(surface.At(0, 0), 0xFF123456u);

  TTempFolder temp;
  auto onDisk = temp.Write("a.bmp", bmp);
  TTestSurface fromDisk;
  TBmpFile(fromDisk).LoadFromFile(onDisk);
  EXPECT_EQ(fromDisk.At(0, 0), 0xFF123456u);
  // A missing file raises the stream's error type, not EInvalidGraphic.
  EXPECT_THROW(TBmpFile(fromDisk).LoadFromFile(temp.Path() / "none.bmp"), EStreamError);

  TTestSurface fromPackage;
  // This has to come before InitializeVFS, as it checks a load with no package to search.
  EXPECT_THROW(Y_BmpOfPkg(fromPackage).LoadFromFile("pic\\a.bmp"), EInvalidGraphic);  // nothing mounted
  InitializeVFS({temp.Write("p.pak", BuildPackage({{"pic\\a.fhe", bmp}}).Bytes)});  // stored under the package form of the name
  Y_BmpOfPkg(fromPackage).LoadFromFile("pic\\a.bmp");
  EXPECT_EQ(fromPackage.At(0, 0), 0xFF123456u);
  try {
    Y_BmpOfPkg(fromPackage).LoadFromFile("pic\\b.bmp");
    ADD_FAILURE();
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "packge open file fail!");
  }
  // The mounted package is shared state that Y_BmpOfPkg uses without being handed it, so it must
  // not stay behind for other tests.
  FinalizeVFS();
}

}  // namespace
