/*
 * Turns bytes into hexadecimal text and back, and scrambles or unscrambles bytes under a text key.
 * The hex decoders share one lookup table and one loop. Scrambling stretches the key into a
 * schedule, reads that as 16-bit words and exclusive-ors each data byte with the high half of one
 * word; that word and the scrambled byte then make the next word. Both directions run through the
 * same loop and differ only in which byte they feed back.
 */
#include "foundation/MyCrypt.h"

#include <array>
#include <charconv>
#include <vector>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Covers all 256 byte values, so a lookup needs no range check. Letters past F get 16 to 35, which
// do not fit a nibble: "G1" gives (16 << 4) | 1 = 257, cut to the byte 1.
constexpr std::array<uint8_t, 256> makeHexValues() {
  std::array<uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 10);
  return t;
}
constexpr std::array<uint8_t, 256> kHexValues = makeHexValues();

constexpr bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Decodes text.size() / 2 bytes into out; true when the text was proper hex.
bool decodeHex(std::string_view text, uint8_t* out) {
  // An odd length makes the result false from the start, yet the whole pairs are still decoded.
  bool proper = text.size() % 2 == 0;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const auto hi = static_cast<uint8_t>(text[i]);
    const auto lo = static_cast<uint8_t>(text[i + 1]);
    proper = proper && isHexDigit(text[i]) && isHexDigit(text[i + 1]);
    out[i / 2] = static_cast<uint8_t>((kHexValues[hi] << 4) | kHexValues[lo]);
  }
  return proper;
}

// The scrambler's constants. Every installation must use the same ones: files scrambled
// by one client are read by another.
constexpr uint8_t kMix1 = 0xB3;
constexpr uint8_t kMix2 = 0x5C;
constexpr uint8_t kMix3 = 0xE7;
constexpr uint8_t kMix4 = 0x29;
constexpr uint16_t kMultiplier = 0x3C6D;
constexpr uint16_t kAddend = 0x1B57;

enum class Direction { Scramble, Unscramble };

void transform(const uint8_t* in, size_t count, std::string_view key, uint8_t* out, Direction dir) {
  const std::string schedule = MakeScrambleKey(key);
  const size_t m = schedule.size() / 2;
  // One word more than the schedule holds: idx + 1 reaches m at the end of a round, and that last
  // word is written but not read.
  std::vector<uint16_t> w(m + 1, 0);
  for (size_t i = 0; i < m; ++i) {
    w[i] = static_cast<uint16_t>(static_cast<uint8_t>(schedule[2 * i]) << 8 |
                                 static_cast<uint8_t>(schedule[2 * i + 1]));
  }
  for (size_t j = 0; j < count; ++j) {
    const size_t idx = (j + 1) % m;
    // Copied before out[j] is written, because in and out may be the same buffer and unscrambling
    // feeds back the input byte below.
    const uint8_t plain = in[j];
    const auto scrambled = static_cast<uint8_t>(plain ^ (w[idx] >> 8));
    out[j] = scrambled;
    // Both directions feed back the scrambled byte, so they share one key stream.
    const uint8_t c = dir == Direction::Scramble ? scrambled : plain;
    // Sum and product stay below 2^31, so the int arithmetic cannot overflow before the cut to 16
    // bits.
    w[idx + 1] = static_cast<uint16_t>((w[idx] + c) * kMultiplier + kAddend);
  }
}

std::string transformString(std::string_view data, std::string_view key, Direction dir) {
  std::string result(data.size(), '\0');
  transform(reinterpret_cast<const uint8_t*>(data.data()), data.size(), key,
            reinterpret_cast<uint8_t*>(result.data()), dir);
  return result;
}

}  // namespace

std::string BytesToHex(const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::string text(count * 2, '\0');
  for (size_t i = 0; i < count; ++i) {
    text[2 * i] = kHexDigits[p[i] >> 4];
    text[2 * i + 1] = kHexDigits[p[i] & 0x0F];
  }
  return text;
}

std::string StrToHex(std::string_view data) { return BytesToHex(data.data(), data.size()); }

bool HexToStr(std::string_view text, std::string& data) {
  data.assign(text.size() / 2, '\0');
  return decodeHex(text, reinterpret_cast<uint8_t*>(data.data()));
}

bool HexToBytes(uint8_t* buffer, size_t bufferSize, std::string_view text) {
  if (text.size() / 2 > bufferSize) return false;
  return decodeHex(text, buffer);
}

std::string MakeScrambleKey(std::string_view key) {
  std::string b(key);
  char digits[24];
  // Key "ab" becomes "ab2" and, padded to an even size, "ab2 ". The digits add at least one byte,
  // so n is at least 2 and transform never takes a remainder by zero.
  const auto end = std::to_chars(digits, digits + sizeof digits, key.size()).ptr;
  b.append(digits, end);
  if (b.size() % 2 != 0) b += ' ';
  const size_t n = b.size();
  for (size_t i = 0; i < 4 * n; ++i) {
    const size_t q = i % n;
    // The old b[q] is kept because the two writes below cross the bytes over. When t equals q the
    // second write wins, so their order is part of the format.
    const auto a = static_cast<uint8_t>(b[q]);
    const size_t t = a % n;
    b[q] = static_cast<char>(static_cast<uint8_t>(kMix1 - (static_cast<uint8_t>(b[t]) ^ kMix2)));
    b[t] = static_cast<char>(static_cast<uint8_t>((a ^ kMix3) - kMix4));
  }
  return b;
}

std::string ScrambleString(std::string_view data, std::string_view key) {
  return transformString(data, key, Direction::Scramble);
}

std::string UnscrambleString(std::string_view data, std::string_view key) {
  return transformString(data, key, Direction::Unscramble);
}

void UnscrambleBuffer(const void* source, size_t count, std::string_view key, void* target) {
  transform(static_cast<const uint8_t*>(source), count, key, static_cast<uint8_t*>(target),
            Direction::Unscramble);
}
