#include "net/PacketCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DebugOutput.h"

namespace {

std::vector<uint8_t> sample(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> out(n);
  for (auto& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  return out;
}

TCipherState someState() {
  TCipherState s;
  for (int i = 0; i < 16; ++i) s[i] = uint8_t(0x31 * i + 7);
  return s;
}

TEST(PacketCipher, RoundTripsAndStatesStayInStep) {
  std::vector<size_t> lengths = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 4096, 65535};
  for (size_t n : lengths) {
    const std::vector<uint8_t> plain = sample(n, uint32_t(n) + 3);
    TCipherState sender = someState(), receiver = someState();
    std::vector<uint8_t> wire(n), back(n);
    EncipherBuffer(plain.data(), wire.data(), n, sender);
    DecipherBuffer(wire.data(), back.data(), n, receiver);
    EXPECT_EQ(back, plain) << n;
    EXPECT_EQ(sender, receiver) << n;
    if (n >= 4) {
      EXPECT_NE(wire, plain) << n;
    }
    // In place gives the same bytes as separate buffers.
    TCipherState inPlaceState = someState();
    std::vector<uint8_t> inPlace = plain;
    EncipherBuffer(inPlace.data(), inPlace.data(), n, inPlaceState);
    EXPECT_EQ(inPlace, wire) << n;
    DecipherBuffer(inPlace.data(), inPlace.data(), n, receiver = someState());
    EXPECT_EQ(inPlace, plain) << n;
  }
}

TEST(PacketCipher, SeveralCallsInTheSameOrderStayInStep) {
  TCipherState sender = someState(), receiver = someState();
  for (size_t n : {5u, 0u, 17u, 1u, 600u, 3u}) {
    std::vector<uint8_t> plain = sample(n, uint32_t(n)), wire(n);
    EncipherBuffer(plain.data(), wire.data(), n, sender);
    DecipherBuffer(wire.data(), wire.data(), n, receiver);
    EXPECT_EQ(wire, plain) << n;
  }
  EXPECT_EQ(sender, receiver);
}

TEST(PacketCipher, LengthZeroLeavesTheStateAlone) {
  TCipherState state = someState();
  uint8_t byte = 0x55;
  EncipherBuffer(&byte, &byte, 0, state);
  DecipherBuffer(&byte, &byte, 0, state);
  EXPECT_EQ(state, someState());
  EXPECT_EQ(byte, 0x55);
}

TEST(PacketCipher, OneCallOfFiveDiffersFromOnePlusFour) {
  const std::vector<uint8_t> plain = {'H', 'e', 'l', 'l', 'o'};
  TCipherState once = someState(), twice = someState();
  std::vector<uint8_t> a(5), b(5);
  EncipherBuffer(plain.data(), a.data(), 5, once);
  EncipherBuffer(plain.data(), b.data(), 1, twice);
  EncipherBuffer(plain.data() + 1, b.data() + 1, 4, twice);
  EXPECT_NE(a, b);
  EXPECT_NE(once, twice);
}

// Constants small enough to follow by hand. All arithmetic is modulo 2^32; "L(i)" is the
// low byte of Wi; sx sign-extends a byte.
TCipherSettings handSettings() {
  TCipherSettings k;
  k.M = 3;
  k.K1 = 1, k.K2 = 2, k.K3 = 4;
  k.R0 = 1, k.R1 = 2, k.R2 = 3, k.R3 = 4;
  k.S = 2;
  k.InitialState = {1, 2, 3, 4};
  return k;
}

TEST(PacketCipher, HandWorkedVector) {
  // "Hello" = 48 65 6C 6C 6F; state W = 1, 2, 3, 4. n = 5: one leading byte, one block.
  // a = W0 xor M = 1 xor 3 = 2. Stir(2):
  //   W0 = v + rotl(v xor W0, 1), v = W1 xor a = 0            -> 0 + rotl(1, 1) = 2
  //   W1 = v + rotl(v xor W1, 2), v = W2 - (a + 1) = 0        -> 0 + rotl(2, 2) = 8
  //   W2 = v + rotl(v xor W2, 3), v = W3 xor (a + 3) = 4^5=1  -> 1 + rotl(1^3=2, 3) = 0x11
  //   W3 = v + rotl(v xor W3, 4), v = W0 + (a + 7) = 11       -> 11 + rotl(11^4=15, 4) = 0xFB
  // Leading byte: C0 = (0x48 + L0=2) xor L3=0xFB = 0x4A xor 0xFB = 0xB1.
  //   k = a & 3 = 2; a = ((2 << 2) + sx(0xB1)) xor W2 = (8 + 0xFFFFFFB1) xor 0x11
  //     = 0xFFFFFFB9 xor 0x11 = 0xFFFFFFA8.
  // Block: Stir(0xFFFFFFA8):
  //   v = W1 xor a = 0xFFFFFFA0; W0 = v + rotl(0xFFFFFFA0 xor 2 = 0xFFFFFFA2, 1)
  //     = 0xFFFFFFA0 + 0xFFFFFF45 = 0xFFFFFEE5
  //   v = W2 - (a + 1) = 0x11 - 0xFFFFFFA9 = 0x68; W1 = 0x68 + rotl(0x68 xor 8 = 0x60, 2)
  //     = 0x68 + 0x180 = 0x1E8
  //   v = W3 xor (a + 3) = 0xFB xor 0xFFFFFFAB = 0xFFFFFF50;
  //     W2 = v + rotl(0xFFFFFF50 xor 0x11 = 0xFFFFFF41, 3) = 0xFFFFFF50 + 0xFFFFFA0F = 0xFFFFF95F
  //   v = W0 + (a + 7) = 0xFFFFFEE5 + 0xFFFFFFAF = 0xFFFFFE94;
  //     W3 = v + rotl(0xFFFFFE94 xor 0xFB = 0xFFFFFE6F, 4) = 0xFFFFFE94 + 0xFFFFE6FF = 0xFFFFE593
  //   L0 = 0xE5, L1 = 0xE8, L2 = 0x5F, L3 = 0x93.
  //   c0 = (a=0xA8 + 0x65 + 0xE5) xor 0xE8 = 0x1F2 -> 0xF2 xor 0xE8 = 0x1A
  //   t = ((a << 2) - sx(0x1A)) xor W3 = (0xFFFFFEA0 - 0x1A) xor 0xFFFFE593
  //     = 0xFFFFFE86 xor 0xFFFFE593 = 0x00001B15
  //   c1 = (0x6C - 0x15 + 0xE8) xor 0x5F = 0x13F -> 0x3F xor 0x5F = 0x60
  //   t = (t << 2) + sx(0x60) - W2 = 0x6C54 + 0x60 - 0xFFFFF95F = 0x7355
  //   c2 = (0x55 + 0x6C - 0x5F) xor 0x93 = 0x62 xor 0x93 = 0xF1
  //   t = ((t << 2) - sx(0xF1)) xor W1 = (0x1CD54 - 0xFFFFFFF1) xor 0x1E8
  //     = 0x1CD63 xor 0x1E8 = 0x1CC8B
  //   c3 = (0x6F - 0x8B - 0x93) xor 0xE5 = 0x51 xor 0xE5 = 0xB4
  //   a = (t << 2) + sx(0xB4) + W0 (not needed further).
  const TCipherSettings k = handSettings();
  const std::string plain = "Hello";
  TCipherState state = CipherKeyFromList("1,0,0,0,2,0,0,0,3,0,0,0,4");
  std::vector<uint8_t> wire(5);
  EncipherBuffer(plain.data(), wire.data(), 5, state, k);
  EXPECT_EQ(wire, (std::vector<uint8_t>{0xB1, 0x1A, 0x60, 0xF1, 0xB4}));
  // Final words 0xFFFFFEE5, 0x1E8, 0xFFFFF95F, 0xFFFFE593, little-endian.
  const TCipherState expected = {0xE5, 0xFE, 0xFF, 0xFF, 0xE8, 0x01, 0x00, 0x00,
                                 0x5F, 0xF9, 0xFF, 0xFF, 0x93, 0xE5, 0xFF, 0xFF};
  EXPECT_EQ(state, expected);

  TCipherState receiver = CipherKeyFromList("1,0,0,0,2,0,0,0,3,0,0,0,4");
  DecipherBuffer(wire.data(), wire.data(), 5, receiver, k);
  EXPECT_EQ(std::string(wire.begin(), wire.end()), plain);
}

TEST(PacketCipher, KeyFromStringEnciphersTextLengthAndPadding) {
  const TCipherSettings k = handSettings();
  const std::string name = "player";
  std::string buffer = name + char(name.size()) + std::string(15, '\0');
  TCipherState expected = CipherKeyFromList("1,0,0,0,2,0,0,0,3,0,0,0,4");
  EncipherBuffer(buffer.data(), buffer.data(), buffer.size(), expected, k);
  EXPECT_EQ(CipherKeyFromString(name, k), expected);
  EXPECT_NE(CipherKeyFromString("player", k), CipherKeyFromString("playes", k));
  EXPECT_NE(CipherKeyFromString("", k), CipherKeyFromString("", TCipherSettings()));
}

TEST(PacketCipher, KeyFromList) {
  TCipherState first16;
  for (int i = 0; i < 16; ++i) first16[i] = uint8_t(i + 1);
  EXPECT_EQ(CipherKeyFromList("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17"), first16);
  EXPECT_EQ(CipherKeyFromList("1,2,3"), (TCipherState{1, 2, 3}));
  EXPECT_EQ(CipherKeyFromList("256,257,-1, 7 "), (TCipherState{0, 1, 255, 7}));
  EXPECT_EQ(CipherKeyFromList(""), TCipherState{});
  for (const char* bad : {"1,x,3", "1,,3", "1,2,", "0x10", "1.5", "99999999999", "+-1"})
    EXPECT_THROW(CipherKeyFromList(bad), EConvertError) << bad;
  try {
    CipherKeyFromList("4,abc");
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

TEST(PacketCipher, SettingsLoad) {
  TCipherSettings k;
  std::string error;
  ASSERT_TRUE(LoadCipherSettings("# server's values\nM=0x10\nk1 = 7\r\nS=4\nState3=0xFFFFFFFF\n", k, error)) << error;
  EXPECT_EQ(k.M, 0x10u);
  EXPECT_EQ(k.K1, 7u);
  EXPECT_EQ(k.S, 4u);
  EXPECT_EQ(k.InitialState[3], 0xFFFFFFFFu);
  EXPECT_EQ(k.K2, TCipherSettings().K2);  // untouched keys keep their values

  const char* bad[] = {"R0=32", "S=40", "M=0x100000000", "Q=1", "M", "M=", "M=12a", "K1=-1"};
  for (const char* text : bad) {
    TCipherSettings before = k;
    std::string why;
    EXPECT_FALSE(LoadCipherSettings(std::string("K2=1\n") + text, k, why)) << text;
    EXPECT_FALSE(why.empty()) << text;
    EXPECT_EQ(k.K2, before.K2) << text;  // nothing is stored from a text with an error
  }
}

// Settings set from code pass the same checks as loaded ones: a shift of 32 or more would
// be undefined in the cipher.
TEST(PacketCipher, SetCipherSettingsRefusesWhatTheLoaderRefuses) {
  const TCipherSettings start = CurrentCipherSettings();
  std::vector<std::string> log;
  SetDebugOutputHook([&](std::string_view line) { log.emplace_back(line); });
  struct Case { const char* what; uint32_t TCipherSettings::*field; uint32_t value; bool ok; };
  const Case cases[] = {
      {"R0 31", &TCipherSettings::R0, 31, true},    {"R0 32", &TCipherSettings::R0, 32, false},
      {"R1 33", &TCipherSettings::R1, 33, false},   {"R2 max", &TCipherSettings::R2, UINT32_MAX, false},
      {"R3 64", &TCipherSettings::R3, 64, false},   {"S 32", &TCipherSettings::S, 32, false},
      {"S 0", &TCipherSettings::S, 0, true},
  };
  for (const Case& c : cases) {
    const TCipherSettings before = CurrentCipherSettings();
    TCipherSettings k = before;
    k.*c.field = c.value;
    k.K1 = before.K1 + 1;
    log.clear();
    EXPECT_EQ(SetCipherSettings(k), c.ok) << c.what;
    EXPECT_EQ(CurrentCipherSettings().K1, c.ok ? k.K1 : before.K1) << c.what;
    EXPECT_EQ(log.size(), c.ok ? 0u : 1u) << c.what;
    std::string error;
    EXPECT_EQ(LoadCipherSettings(std::string(c.what).substr(0, 2) + "=" + std::to_string(c.value), k, error), c.ok)
        << c.what;
  }
  SetDebugOutputHook(nullptr);
  EXPECT_TRUE(SetCipherSettings(start));
}

}  // namespace
