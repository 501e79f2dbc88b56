/*
 * Packs generated data with the project's own LZMA writer, unpacks it through RLEZipUnpack and
 * compares the bytes, for several stream settings. Damaged headers, wrong sizes and shortened
 * streams must all end in ELzmaError with the outputs cleared. The stated size has to match the
 * stream exactly: too large and too small both fail.
 */
#include "graphics/Y_LZMA.h"

#include <gtest/gtest.h>

#include <random>

#include "graphics/Y_RLE_Zip.h"
#include "tools/writers/LzmaPacker.h"

namespace {

// Mixes repeated phrases with random bytes, so the packer meets both matches and literals. The
// fixed seed makes equal sizes give equal data.
std::string sample(size_t size) {
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < size) {
    if (rng() % 3 == 0) s += "tile-row-" + std::to_string(rng() % 50);
    else s.push_back(static_cast<char>(rng()));
  }
  s.resize(size);
  return s;
}

// Returns false only for ELzmaError; other exceptions escape and fail the test. The outputs start
// with 3 bytes and 77, so a failed call that leaves them untouched is caught.
bool unpacks(const std::string& packed, uint32_t size, std::string* out = nullptr) {
  std::vector<uint8_t> dst(3, 9);
  uint32_t outSize = 77;
  try {
    EXPECT_EQ(RLEZipUnpack(reinterpret_cast<const uint8_t*>(packed.data()), static_cast<uint32_t>(packed.size()), size, dst, outSize), 0);
  } catch (const ELzmaError&) {
    EXPECT_TRUE(dst.empty());
    EXPECT_EQ(outSize, 0u);
    return false;
  }
  EXPECT_EQ(outSize, size);
  EXPECT_EQ(dst.size(), size);
  if (out) out->assign(dst.begin(), dst.end());
  RLEZipFree(dst);
  EXPECT_TRUE(dst.empty());
  return true;
}

TEST(TInPutIntf, ReadsWhatRemainsThenNothing) {
  const uint8_t data[4] = {1, 2, 3, 4};
  TInPutIntf in(data, 4);
  uint8_t buf[10];
  EXPECT_EQ(in.Read(buf, 10), 4u);
  EXPECT_EQ(buf[3], 4);
  EXPECT_EQ(in.Read(buf, 10), 0u);
}

TEST(LzmaDecompressBuffer, StreamsWithAndWithoutEndMarkerUnpack) {
  struct Case { const char* what; size_t size; TLzmaPackOptions options; };
  const Case cases[] = {
      {"marker", 5000, {true}},
      {"no marker", 5000, {false}},
      {"empty with marker", 0, {true}},
      {"empty without marker", 0, {false}},
      {"1 MiB in many pieces", 1 << 20, {true, 1u << 20}},
      {"1 MiB no marker", 1 << 20, {false, 1u << 20}},
      {"tiny dictionary field", 3000, {true, 0}},
      {"lc 1 lp 3 pb 0", 3000, {true, 1u << 16, 1, 3, 0}},
      {"lc 4 lp 0 pb 4", 3000, {false, 1u << 16, 4, 0, 4}},
  };
  for (const Case& c : cases) {
    const std::string data = sample(c.size);
    std::string out;
    ASSERT_TRUE(unpacks(PackLzma(data, c.options), static_cast<uint32_t>(c.size), &out)) << c.what;
    EXPECT_EQ(out, data) << c.what;
  }
}

TEST(LzmaDecompressBuffer, BadHeadersSizesAndStreamsFailCleanly) {
  const std::string data = sample(20000);
  const std::string good = PackLzma(data);
  const std::string plain = PackLzma(data, {false});
  // Byte 0 of the header packs (pb x 5 + lp) x 9 + lc, so 224 is the largest valid value and 225
  // the first bad one. Bytes 1 to 4 hold the dictionary size, low byte first; 02 in byte 4 means
  // at least 33554432.
  auto with = [](std::string s, size_t at, char v) { s[at] = v; return s; };
  struct Case { const char* what; std::string packed; uint32_t size; };
  const Case cases[] = {
      {"properties 225", with(good, 0, char(225)), 20000},
      {"lc 4 + lp 1", with(good, 0, char((2 * 5 + 1) * 9 + 4)), 20000},
      {"dictionary above 32 MiB", with(good, 4, char(0x02)), 20000},
      {"shorter than its header", good.substr(0, 4), 0},
      {"size above the cap", good, kLzmaMaxUnpackedSize + 1},
      {"size larger than the stream, marker", good, 20001},
      {"size larger than the stream, no marker", plain, 20001},
      {"size absurd for a small stream", plain, kLzmaMaxUnpackedSize},
      {"stream cut short", good.substr(0, good.size() / 2), 20000},
      {"stream cut short, no marker", plain.substr(0, plain.size() - 3), 20000},
      {"only the header", good.substr(0, 5), 20000},
  };
  for (const Case& c : cases) EXPECT_FALSE(unpacks(c.packed, c.size)) << c.what;
}

TEST(LzmaDecompressBuffer, ASizeShortOfTheStreamFails) {
  // The decoder checks that the stream really ends at the size the file states.
  const std::string data = sample(9000);
  EXPECT_FALSE(unpacks(PackLzma(data, {false}), 4000));
  EXPECT_FALSE(unpacks(PackLzma(data, {true}), 4000));
  EXPECT_FALSE(unpacks(PackLzma(data, {true}), 0));
}

}  // namespace
