/*
 * Converts bytes to Base64 text and back. The string_view functions hand over to the buffer ones.
 * Encoding packs three bytes into 24 bits and cuts them into four 6-bit indexes; decoding looks
 * characters up in a table built at compile time and reverses that, group by group. A failed
 * decode leaves no partial output.
 */
#include "foundation/Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 76;

// These marks lie just above the 6-bit values 0 to 63, so isValue tells a value from a mark with
// one comparison.
constexpr uint8_t kPad = 64;
constexpr uint8_t kSkip = 65;
constexpr uint8_t kInvalid = 66;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
  std::array<uint8_t, 256> t{};
  // The fill comes first: an entry left at zero would read as the value of "A".
  for (auto& v : t) v = kInvalid;
  for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
  t['='] = kPad;
  t['\r'] = kSkip;
  t['\n'] = kSkip;
  t[' '] = kSkip;
  return t;
}
constexpr std::array<uint8_t, 256> kDecode = makeDecodeTable();

bool isValue(uint8_t v) { return v < 64; }

// Appends the decoded groups to data; false at the first violation.
bool decodeGroups(const uint8_t* p, size_t count, std::string& data) {
  data.reserve(count / 4 * 3);
  // A short last group is completed with blanks, which no valid group can hold there.
  auto at = [&](size_t i) { return i < count ? kDecode[p[i]] : kSkip; };
  auto put = [&](uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) data += static_cast<char>((v >> (16 - 8 * b)) & 0xFF);
  };
  bool padded = false;
  for (size_t i = 0; i < count;) {
    const uint8_t v0 = at(i);
    // Only here is a blank passed over; inside a group it fails the value checks below, as does a
    // group cut short.
    if (v0 == kSkip) {
      ++i;
      continue;
    }
    const uint8_t v1 = at(i + 1), v2 = at(i + 2), v3 = at(i + 3);
    i += 4;
    if (!isValue(v0) || !isValue(v1)) return false;
    uint32_t v = uint32_t{v0} << 18 | uint32_t{v1} << 12;
    if (v2 == kPad) {
      if (v3 != kPad || padded) return false;
      padded = true;
      // For "TQ==" the values 19 and 16 make v 0x4D0000, so the one byte written is 0x4D, "M".
      put(v, 1);
      continue;
    }
    if (!isValue(v2)) return false;
    v |= uint32_t{v2} << 6;
    if (v3 == kPad) {
      if (padded) return false;
      padded = true;
      put(v, 2);
      continue;
    }
    if (!isValue(v3)) return false;
    put(v | v3, 3);
  }
  return true;
}

}  // namespace

std::string Base64EncodeBuffer(const void* source, size_t count, bool lineBreaks) {
  const auto* p = static_cast<const uint8_t*>(source);
  const size_t chars = (count + 2) / 3 * 4;
  std::string text;
  text.reserve(chars + (lineBreaks ? chars / kLineLength * 2 : 0));
  size_t lineChars = 0;
  auto put = [&](char c) {
    // Breaking before the next character, not after a full line, keeps the text from ending in a
    // break: 57 bytes give 76 characters and none, 58 give 80 and one. As 76 is a multiple of 4,
    // breaks fall between groups, where decoding accepts them.
    if (lineBreaks && lineChars == kLineLength) {
      text += "\r\n";
      lineChars = 0;
    }
    text += c;
    ++lineChars;
  };
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const uint32_t v = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8 | p[i + 2];
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put(kAlphabet[v & 63]);
  }
  if (count - i == 1) {
    const uint32_t v = uint32_t{p[i]} << 16;
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put('=');
    put('=');
  } else if (count - i == 2) {
    const uint32_t v = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8;
    put(kAlphabet[v >> 18]);
    put(kAlphabet[(v >> 12) & 63]);
    put(kAlphabet[(v >> 6) & 63]);
    put('=');
  }
  return text;
}

std::string Base64Encode(std::string_view data, bool lineBreaks) {
  return Base64EncodeBuffer(data.data(), data.size(), lineBreaks);
}

bool Base64DecodeBuffer(const void* source, size_t count, std::string& data) {
  // The source must not lie inside data, which is emptied before the source is read.
  data.clear();
  if (decodeGroups(static_cast<const uint8_t*>(source), count, data)) return true;
  data.clear();
  return false;
}

bool Base64Decode(std::string_view text, std::string& data) {
  return Base64DecodeBuffer(text.data(), text.size(), data);
}
