/*
 * Pins down a packed string format: a four-byte length, lowest byte first, followed by a zlib
 * stream. Expected bytes are built here with zlib itself, so the packer is held to a fixed layout
 * and not merely to what the unpacker accepts. Round trips then join the two, and the remaining
 * tests hand the unpacker damaged, cut or wrongly labelled input, which it must refuse by
 * returning false.
 */
#include "foundation/MyZip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace {

using namespace std::string_literals;

// Shifting takes the lowest byte first whatever the machine's byte order: 1000 is 0x3E8 and gives
// E8 03 00 00.
std::string lengthField(uint32_t n) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(n >> (8 * i));
  return s;
}

std::string zlibStream(const std::string& data, int level = 6) {
  // compress2 reads size as the room available and overwrites it with the length produced, so the
  // resize below cuts off the unused tail.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), level);
  out.resize(size);
  return out;
}

TEST(PackedString, LayoutIsLengthThenZlibAtLevelNine) {
  const std::string text(1000, 'q');
  const std::string packed = ZipString(text);
  // Stops the test on a short result, since substr(4) throws when the string has fewer than four
  // bytes.
  ASSERT_GT(packed.size(), 6u);
  EXPECT_EQ(packed.substr(0, 4), "\xE8\x03\x00\x00"s);
  EXPECT_EQ(packed.substr(4, 2), "\x78\xDA"s);  // zlib header announcing maximum compression
  EXPECT_EQ(packed.substr(4), zlibStream(text, 9));
}

TEST(PackedString, EmptyStringIsFourZerosAndAnEmptyStream) {
  const std::string packed = ZipString("");
  EXPECT_EQ(packed.substr(0, 4), "\0\0\0\0"s);
  // zlib still writes a header and a checksum for no data, so a packed empty string is longer than
  // its four length bytes.
  EXPECT_EQ(packed.substr(4), zlibStream("", 9));
  std::string data = "stale";
  EXPECT_TRUE(UnzipString(packed, data));
  EXPECT_EQ(data, "");
}

TEST(PackedString, RoundTripsRandomAndRepetitiveData) {
  std::mt19937 rng(1950);
  for (int round = 0; round < 50; ++round) {
    std::string data(rng() % 50000, '\0');
    // Odd rounds use all 256 byte values and hardly compress; even rounds use three and shrink a
    // lot.
    const unsigned alphabet = round % 2 ? 256 : 3;
    for (char& c : data) c = static_cast<char>(rng() % alphabet);
    std::string back;
    ASSERT_TRUE(UnzipString(ZipString(data), back)) << round;
    ASSERT_EQ(back, data);
  }
  const std::string packed = ZipBuffer("abc", 3);
  EXPECT_EQ(packed, ZipString("abc"));
  std::string back;
  EXPECT_TRUE(UnzipBuffer(packed.data(), packed.size(), back));
  EXPECT_EQ(back, "abc");
}

TEST(PackedString, MalformedInputIsRefused) {
  const std::string text = "2026-12-19 02:44:47 Received: [Deal]\r\n" + std::string(500, 'z');
  const std::string good = ZipString(text);
  std::string damagedChecksum = good;
  // The stream ends with its checksum, so this flip leaves the compressed data itself intact.
  damagedChecksum.back() = static_cast<char>(damagedChecksum.back() ^ 1);
  std::string damagedBody = good;
  // Index 8 lies past the four length bytes and the two-byte zlib header, inside the compressed
  // data.
  damagedBody[8] = static_cast<char>(damagedBody[8] ^ 0x55);
  const uint32_t n = static_cast<uint32_t>(text.size());

  struct Case {
    const char* what;
    std::string packed;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"three bytes", "\x01\x00\x00"s},
      {"length without a stream", lengthField(0)},
      {"length without a stream", lengthField(n)},
      {"truncated stream", good.substr(0, good.size() / 2)},
      {"stream without its checksum", good.substr(0, good.size() - 4)},
      {"damaged checksum", damagedChecksum},
      {"damaged body", damagedBody},
      {"length too short", lengthField(n - 1) + good.substr(4)},
      {"length too long", lengthField(n + 1) + good.substr(4)},
      {"raw deflate without the zlib wrapper", lengthField(n) + zlibStream(text).substr(2)},
      {"not a stream", lengthField(3) + "abc"},
  };
  for (const Case& c : cases) {
    std::string data;
    EXPECT_FALSE(UnzipString(c.packed, data)) << c.what;
  }
}

// A length field is outside input: a few bytes must not make the reader reserve gigabytes.
TEST(PackedString, AnnouncedLengthIsCappedAndNeverTrusted) {
  std::string data;
  EXPECT_FALSE(UnzipString(lengthField(0xFFFFFFFF) + zlibStream("x"), data));
  EXPECT_FALSE(UnzipString(lengthField(MaxUnzipLength + 1) + zlibStream("x"), data));
  // This length is within the cap, but the stream yields one byte, so the mismatch must refuse it.
  EXPECT_FALSE(UnzipString(lengthField(MaxUnzipLength) + zlibStream("x"), data));
  EXPECT_LT(data.capacity(), 1u << 20);

  // The cap is inclusive: exactly MaxUnzipLength bytes must still unpack.
  const std::string atCap(MaxUnzipLength, 'k');
  ASSERT_TRUE(UnzipString(ZipString(atCap), data));
  EXPECT_EQ(data.size(), atCap.size());
}

TEST(PackedString, BytesAfterTheStreamAreIgnored) {
  std::string data;
  EXPECT_TRUE(UnzipString(ZipString("hand") + "trailing", data));
  EXPECT_EQ(data, "hand");
}

}  // namespace
