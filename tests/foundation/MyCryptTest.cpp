#include "foundation/MyCrypt.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(Hex, EncodesUpperCaseHighNibbleFirst) {
  EXPECT_EQ(StrToHex("\x00\xAB\xFF"s), "00ABFF");
  EXPECT_EQ(StrToHex(""), "");
  const uint8_t bytes[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(BytesToHex(bytes, sizeof bytes), "0123456789ABCDEF");
}

TEST(Hex, DecodesAsOlderClientsRead) {
  struct Case {
    std::string text;
    std::string bytes;
    bool proper;
  };
  const Case cases[] = {
      {"00abff", "\x00\xAB\xFF"s, true},
      {"00ABFF", "\x00\xAB\xFF"s, true},
      {"", "", true},
      {"ABC", "\xAB", false},   // odd length: the last digit is dropped
      {"F", "", false},
      {"G1", "\x01", false},    // 'G' counts 16, and 16 << 4 leaves 8 bits as 0
      {"zz", "\x33", false},    // 35 << 4 | 35 = 233, taken to 8 bits
      {"-1", "\x01", false},    // any other character counts 0
      {"\xB0\xA1", "\x00"s, false},
  };
  for (const Case& c : cases) {
    std::string data = "stale";
    EXPECT_EQ(HexToStr(c.text, data), c.proper) << c.text;
    EXPECT_EQ(data, c.bytes) << c.text;
  }
}

TEST(Hex, RoundTripsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(HexToStr(StrToHex(all), back));
  EXPECT_EQ(back, all);
}

TEST(Hex, BytesStayInsideTheCallersBuffer) {
  uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_FALSE(HexToBytes(buffer, 2, "010203"));  // three bytes into two: nothing written
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_TRUE(HexToBytes(buffer, 3, "0a0B0c"));
  EXPECT_EQ(buffer[0], 0x0A);
  EXPECT_EQ(buffer[2], 0x0C);
  EXPECT_EQ(buffer[3], 0xEE);
  EXPECT_FALSE(HexToBytes(buffer, 1, "FFF"));  // fits (one byte) but is odd
  EXPECT_EQ(buffer[0], 0xFF);
  EXPECT_EQ(buffer[1], 0x0B);
  EXPECT_TRUE(HexToBytes(nullptr, 0, ""));
}

// The schedule of the empty key, step by step. K = "0" (the length 0), odd, so "0 ":
// b = 30 20, n = 2, eight steps of (q, a, t) with b[q] = B3 - (b[t] ^ 5C), b[t] = (a ^ E7) - 29:
//   i0 q0 a30 t0: b[0] = 47, then b[0] = D7 - 29 = AE   -> AE 20
//   i1 q1 a20 t0: b[1] = B3 - F2 = C1, b[0] = C7 - 29 = 9E -> 9E C1
//   i2 q0 a9E t0: b[0] = 79 - 29 = 50                     -> 50 C1
//   i3 q1 aC1 t1: b[1] = 26 - 29 = FD                     -> 50 FD
//   i4 q0 a50 t0: b[0] = B7 - 29 = 8E                     -> 8E FD
//   i5 q1 aFD t1: b[1] = 1A - 29 = F1                     -> 8E F1
//   i6 q0 a8E t0: b[0] = 69 - 29 = 40                     -> 40 F1
//   i7 q1 aF1 t1: b[1] = 16 - 29 = ED                     -> 40 ED
// One state word (m = 1) that is never updated: every byte is xor-ed with 40.
TEST(Scrambler, EmptyKeyWorkedByHand) {
  EXPECT_EQ(MakeScrambleKey(""), "\x40\xED"s);
  EXPECT_EQ(ScrambleString("AB\x40"s, ""), "\x01\x02\x00"s);
}

// Key "ab": K = "ab2 ", schedule 6E 3D 54 5B, so w = 6E3D 545B and the extra word.
// Byte j uses w[(j + 1) mod 2] and sets the word after it to (w + scrambled) * 3C6D + 1B57:
//   j0 w[1] 545B: 'H' 48 ^ 54 = 1C, w[2] = F602
//   j1 w[0] 6E3D: 'a' 61 ^ 6E = 0F, w[1] = (6E3D + 0F) * 3C6D + 1B57 = E1B3
//   j2 w[1] E1B3: 'n' 6E ^ E1 = 8F, w[2] = E971
//   j3 w[0] 6E3D: 'd' 64 ^ 6E = 0A
TEST(Scrambler, FeedbackWorkedByHand) {
  EXPECT_EQ(MakeScrambleKey("ab"), "\x6E\x3D\x54\x5B"s);
  EXPECT_EQ(ScrambleString("Hand", "ab"), "\x1C\x0F\x8F\x0A"s);
  EXPECT_EQ(UnscrambleString("\x1C\x0F\x8F\x0A"s, "ab"), "Hand");
}

TEST(Scrambler, ScheduleHasEvenLengthFromKeyAndItsLength) {
  struct Case {
    std::string key;
    size_t length;
  };
  // "k1" even; "ab2" gets a blank; ten bytes get "10"; nine get "9" and a blank.
  const Case cases[] = {{"k", 2}, {"ab", 4}, {"0123456789", 12}, {"012345678", 10}, {"", 2}};
  for (const Case& c : cases) EXPECT_EQ(MakeScrambleKey(c.key).size(), c.length) << c.key;
}

TEST(Scrambler, UnscrambleUndoesScrambleForRandomDataAndKeys) {
  std::mt19937 rng(1160);
  for (int round = 0; round < 300; ++round) {
    std::string key(rng() % 40, '\0'), data(rng() % 300, '\0');
    for (char& c : key) c = static_cast<char>(rng());
    for (char& c : data) c = static_cast<char>(rng());
    const std::string scrambled = ScrambleString(data, key);
    ASSERT_EQ(scrambled.size(), data.size());
    ASSERT_EQ(UnscrambleString(scrambled, key), data) << "round " << round;
    std::vector<char> inPlace(scrambled.begin(), scrambled.end());
    UnscrambleBuffer(inPlace.data(), inPlace.size(), key, inPlace.data());
    ASSERT_EQ(std::string(inPlace.begin(), inPlace.end()), data);
  }
}

TEST(Scrambler, DifferentKeysGiveDifferentBytes) {
  const std::string data(64, 'x');
  EXPECT_NE(ScrambleString(data, "recorder"), ScrambleString(data, "recordes"));
  EXPECT_NE(ScrambleString(data, "recorder"), data);
}

}  // namespace
