#pragma once
// Text inside the client is GBK bytes; these convert at the edges (UTF-8 for SDL, files
// names and JSON, UTF-16 for the renderer) and give the GBK-aware byte helpers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A character GBK cannot hold becomes "?", as the Windows code page does; GBK bytes that
// do not form a character become "?" on the way out as well.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);
// Exactly one UTF-16 unit per GbkCharLength step, so unit n starts at the n-th character:
// a byte or byte pair that is no character becomes U+FFFD and the conversion goes on.
std::u16string GbkToUtf16PerChar(std::string_view gbk);

// The one conversion of source literals (UTF-8) into the client's text.
inline std::string Gbk(std::string_view utf8Literal) { return Utf8ToGbk(utf8Literal); }

constexpr bool IsGbkLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Length in bytes of the character starting at s[i]: 2 for a lead byte followed by
// another byte, else 1. Walking with it never splits a double-byte character.
constexpr size_t GbkCharLength(std::string_view s, size_t i) {
  return IsGbkLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// ASCII case folding of single-byte characters only; second bytes are never touched.
std::string GbkLowerAscii(std::string_view s);
std::string GbkUpperAscii(std::string_view s);
bool GbkEqualsNoCase(std::string_view a, std::string_view b);
// ASCII case folding of every byte: for UTF-8 (whose multi-byte characters hold no ASCII
// bytes) and plain ASCII texts, never for GBK.
std::string Utf8LowerAscii(std::string_view s);

// The longest prefix of at most maxBytes bytes that does not end inside a character.
std::string_view GbkTruncate(std::string_view s, size_t maxBytes);
