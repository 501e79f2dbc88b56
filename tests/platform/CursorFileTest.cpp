/*
 * Tests the decoder and loader for cursor files on files built in memory by the writer functions.
 * CurDib or CurPng makes a picture, CurFile wraps it in a directory with size and hot spot, and
 * DecodeCursorFile must turn it into the same ARGB pixels whatever the storage. Further tests
 * damage single bytes of a good file and expect a refusal with a reason, and the last one goes
 * through the disk to an SDL cursor.
 */
#include "platform/CursorFile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "tools/writers/CursorFileWriter.h"
#include "tests/support/TempFolder.h"

namespace {

// Alpha is the top byte: these are opaque, while a transparent pixel is plain 0.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// Reports the decoder's reason as a failure but does not stop the test, so callers must check the
// result before using it.
std::optional<CursorImage> decode(const std::string& bytes) {
  std::string error;
  auto image = DecodeCursorFile(bytes, error);
  if (!image) ADD_FAILURE() << error;
  return image;
}

// 3 x 2 pictures: the top row red, white, masked; the bottom row blue, black, masked.
TEST(CursorFile, EveryDepthGivesTheSamePixels) {
  const std::vector<uint8_t> mask = {0, 0, 1, 0, 0, 1};
  const std::vector<uint32_t> expected = {kRed, kWhite, 0, kBlue, kBlack, 0};
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0xFFFFFF, 0x0000FF};
  // Index 0 is black and serves both the visible pixel 4 and the masked pixels 2 and 5; only the
  // mask tells them apart, giving 0xFF000000 for the first and 0 for the others.
  const std::vector<uint32_t> indexes = {1, 2, 0, 3, 0, 0};
  const std::vector<uint32_t> rgb = {kRed, kWhite, 0, kBlue, kBlack, 0};
  struct Case { std::string name; std::string dib; };
  // The two 32-bit cases differ in where transparency comes from: with all alpha bytes zero the
  // mask decides, otherwise the alpha itself does and no mask entries are given.
  const Case cases[] = {
      {"4 bits", CurDib(3, 2, 4, indexes, mask, palette)},
      {"8 bits", CurDib(3, 2, 8, indexes, mask, palette)},
      {"24 bits", CurDib(3, 2, 24, rgb, mask)},
      {"32 bits without alpha", CurDib(3, 2, 32, {0xFF0000, 0xFFFFFF, 0, 0x0000FF, 0, 0}, mask)},
      {"32 bits with alpha", CurDib(3, 2, 32, expected, {})},
      {"PNG", CurPng(3, 2, expected)},
  };
  for (const Case& c : cases) {
    // An entry holds width, height, hot spot x and y, then the picture.
    auto image = decode(CurFile({{3, 2, 1, 0, c.dib}}));
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->Width, 3) << c.name;
    EXPECT_EQ(image->Height, 2) << c.name;
    EXPECT_EQ(image->HotX, 1) << c.name;
    EXPECT_EQ(image->HotY, 0) << c.name;
    EXPECT_EQ(image->Pixels, expected) << c.name;
  }
}

TEST(CursorFile, OneBitMasksTransparentAndInvertingPixels) {
  // 9 pixels wide, so the rows spill into a second byte; palette black and white.
  std::vector<uint32_t> idx(18, 0);
  // Pixels count row by row from the top, so with nine in a row 8 ends the first row and 9 and 10
  // begin the second.
  std::vector<uint8_t> mask(18, 0);
  idx[8] = 1;             // white at the end of the first row
  mask[9] = 1;            // black under the mask: transparent
  idx[10] = mask[10] = 1; // white under the mask: inverts the screen; shown black
  auto image = decode(CurFile({{9, 2, 0, 0, CurDib(9, 2, 1, idx, mask, {0x000000, 0xFFFFFF})}}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Pixels[0], kBlack);
  EXPECT_EQ(image->Pixels[8], kWhite);
  EXPECT_EQ(image->Pixels[9], 0u);
  EXPECT_EQ(image->Pixels[10], kBlack);
}

TEST(CursorFile, TheEntryNearest32IsTakenAndTheHotSpotKeptInside) {
  // One colour per size, so the first pixel tells which entry was taken. The wanted one stands
  // last, so taking the first entry would fail.
  std::vector<uint32_t> small(16 * 16, kRed), standard(32 * 32, kBlue), large(48 * 48, kWhite);
  auto image = decode(CurFile({{16, 16, 1, 1, CurPng(16, 16, small)},
                               {48, 48, 2, 2, CurPng(48, 48, large)},
                               {32, 32, 40, 5, CurPng(32, 32, standard)}}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width, 32);
  EXPECT_EQ(image->Pixels[0], kBlue);
  // The hot spot is limited to width - 1.
  EXPECT_EQ(image->HotX, 31);  // 40 lies outside
  EXPECT_EQ(image->HotY, 5);
}

TEST(CursorFile, BrokenFilesAreRefusedWithAReason) {
  const std::string good = CurFile({{2, 2, 0, 0, CurDib(2, 2, 24, {kRed, kRed, kRed, kRed}, {0, 0, 0, 0})}});
  std::string icon = good;
  // Byte 2 holds the file type: 1 for an icon, 2 for a cursor.
  icon[2] = 1;
  std::string farOffset = good;
  // The header takes 6 bytes and the offset field starts 12 bytes into the entry: 6 + 12 = 18.
  farOffset[18] = static_cast<char>(0xF0);  // picture offset beyond the end
  // A directory byte cannot hold 300, so the true size stands only in the picture's own header.
  std::string huge = CurFile({{0, 0, 0, 0, CurDib(300, 300, 1, std::vector<uint32_t>(90000, 0), {})}});
  std::string rle = good;
  // With one entry the picture starts at 6 + 16 = 22, and the compression field lies 16 bytes into
  // its header.
  rle[22 + 16] = 1;  // compression field of the DIB
  std::string deepPalette = CurFile({{2, 2, 0, 0, CurDib(2, 2, 8, {0, 0, 0, 0}, {0, 0, 0, 0})}});
  // Little-endian FF 01 makes 511 colours, more than the 256 that 8-bit indexes can reach.
  deepPalette[22 + 32] = static_cast<char>(0xFF);  // 0x1FF... colours used
  deepPalette[22 + 33] = 0x01;
  // Thirty bytes hold the 8-byte signature but end inside the first chunk, which needs 25 more.
  std::string brokenPng = CurFile({{2, 2, 0, 0, CurPng(2, 2, {kRed, kRed, kRed, kRed}).substr(0, 30)}});
  struct Case { std::string name, bytes; };
  const Case cases[] = {
      {"empty", ""},
      {"an icon, not a cursor", icon},
      {"no entries", good.substr(0, 4) + std::string(2, '\0')},
      {"directory cut short", good.substr(0, 12)},
      {"picture cut short", good.substr(0, good.size() - 3)},
      {"offset outside", farOffset},
      {"larger than 256", huge},
      {"compressed", rle},
      {"palette of 511 colours", deepPalette},
      {"PNG cut short", brokenPng},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeCursorFile(c.bytes, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(CursorFile, LoadsAFileIntoAColourCursor) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();  // the dummy driver in tests
  TTempFolder dir;
  std::vector<uint32_t> pixels(32 * 32, kRed);
  auto file = dir.Write("hand.cur", CurFile({{32, 32, 3, 4, CurPng(32, 32, pixels)}}));
  std::string error;
  {
    // The inner block destroys the cursor before the video subsystem is shut down below.
    auto cursor = LoadCursorFile(file, error);
    ASSERT_NE(cursor, nullptr) << error;
    EXPECT_EQ(cursor->Image().HotX, 3);
    EXPECT_EQ(cursor->Image().Pixels, pixels);
    // A driver without cursors (the headless ones) gives no handle; the default cursor stays.
    cursor->Handle();
  }
  EXPECT_EQ(LoadCursorFile(dir.Path() / "missing.cur", error), nullptr);
  EXPECT_NE(error.find("no such file"), std::string::npos);
  EXPECT_EQ(LoadCursorFile(dir.Write("bad.cur", "not a cursor"), error), nullptr);
  // The loader puts the file's name before the reason.
  EXPECT_NE(error.find("bad.cur: not a cursor file"), std::string::npos);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
