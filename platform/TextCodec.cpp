/*
 * Converts between GBK, UTF-8 and UTF-16 through iconv and walks GBK text by whole characters. The
 * conversions share Converter::run, which writes a replacement where iconv refuses the input and
 * then goes on, so bad text does not stop them. Each direction brings its own function for how
 * many bytes to skip. The case, compare and truncate helpers do without iconv and step with
 * GbkCharLength, because the second byte of a GBK character can look like an ASCII letter.
 */
#include "platform/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

// One open converter per direction and thread; iconv_t is not thread-safe and costly to open.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open failed: ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // skipBad(in, left) says how many input bytes an unconvertible sequence spans;
  // replacement is written in its place.
  template <typename SkipBad>
  std::string run(const char* in, size_t inLeft, std::string_view replacement, SkipBad skipBad) {
    // The converter is reused between calls, so it is first put back into its initial state.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    // A first guess only: two GBK bytes can become three in UTF-8, and one ASCII byte becomes two
    // in UTF-16. When it falls short, the E2BIG branch doubles it.
    out.resize(inLeft * 2 + 16);
    size_t used = 0;
    char* src = const_cast<char*>(in);
    while (inLeft > 0) {
      // Worked out anew in each pass, as a resize may have moved the buffer.
      char* dst = out.data() + used;
      size_t outLeft = out.size() - used;
      size_t rc = iconv(cd_, &src, &inLeft, &dst, &outLeft);
      used = out.size() - outLeft;
      if (rc != static_cast<size_t>(-1)) break;
      // iconv has already moved src and inLeft past what it converted, so the next pass continues
      // there and nothing is written twice.
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (a sequence cut at the end): replace it and go on.
      size_t skip = std::min(inLeft, skipBad(src, inLeft));
      // The skip functions return at least 1 while input is left; a 0 would make this loop
      // endless.
      src += skip;
      inLeft -= skip;
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      std::copy(replacement.begin(), replacement.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
      used += replacement.size();
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

// A valid character that GBK lacks is skipped whole and gives one "?". In the broken sequence E4
// B8 41 the lead byte announces 3 bytes, but the count stops at 2, so the "A" survives.
size_t utf8SequenceLength(const char* s, size_t left) {
  auto b = static_cast<uint8_t>(s[0]);
  size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // Stop at the first byte that is not a continuation byte.
  size_t i = 1;
  while (i < n && i < left && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// A second byte below 0x40 is not part of a character, so only the lead byte is dropped: 81 0A
// becomes "?" and the line break stays.
size_t gbkSequenceLength(const char* s, size_t left) {
  return IsGbkLeadByte(static_cast<uint8_t>(s[0])) && left > 1 && static_cast<uint8_t>(s[1]) >= 0x40 ? 2 : 1;
}

// A high surrogate takes the following unit with it, so a surrogate pair gives one "?" and not
// two.
size_t utf16SequenceLength(const char* s, size_t left) {
  if (left < 2) return left;
  auto unit = static_cast<uint16_t>(static_cast<uint8_t>(s[0]) | static_cast<uint8_t>(s[1]) << 8);
  return unit >= 0xD800 && unit <= 0xDBFF && left >= 4 ? 4 : 2;
}

// The first call on a thread opens all four converters and throws if one of them is not available.
// The reference belongs to the calling thread and must not be passed to another.
Converter& converter(int which) {
  thread_local Converter gbkToUtf8("UTF-8", "GBK");
  thread_local Converter utf8ToGbk("GBK", "UTF-8");
  thread_local Converter gbkToUtf16("UTF-16LE", "GBK");
  thread_local Converter utf16ToGbk("GBK", "UTF-16LE");
  switch (which) {
    case 0: return gbkToUtf8;
    case 1: return utf8ToGbk;
    case 2: return gbkToUtf16;
    default: return utf16ToGbk;
  }
}

// ASCII bytes are the same in GBK and UTF-8, so such text is copied without opening a converter.
bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  if (isAscii(gbk)) return std::string(gbk);
  return converter(0).run(gbk.data(), gbk.size(), "?", gbkSequenceLength);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  return converter(1).run(utf8.data(), utf8.size(), "?", utf8SequenceLength);
}

std::u16string GbkToUtf16(std::string_view gbk) {
  // The replacement is one UTF-16LE unit; the explicit length 2 keeps its zero byte, without which
  // the units after it would be shifted by one byte.
  std::string bytes = converter(2).run(gbk.data(), gbk.size(), std::string_view("?\0", 2), gbkSequenceLength);
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  return out;
}

std::u16string GbkToUtf16PerChar(std::string_view gbk) {
  std::u16string out;
  out.reserve(gbk.size());
  for (size_t i = 0; i < gbk.size();) {
    const size_t n = GbkCharLength(gbk, i);
    const auto b = static_cast<uint8_t>(gbk[i]);
    if (n == 1 && b < 0x80) {
      out.push_back(static_cast<char16_t>(b));
    } else {
      // The pair 81 30 counts as one step here, but iconv refuses it and run gives "?0". Those two
      // units become a single U+FFFD, which keeps units and steps aligned.
      const std::u16string one = GbkToUtf16(gbk.substr(i, n));
      // "?" stands for what iconv refused; a real "?" is never more than one byte.
      out.push_back(one.size() == 1 && one[0] != u'?' ? one[0] : u'\uFFFD');
    }
    i += n;
  }
  return out;
}

std::string Utf16ToGbk(std::u16string_view utf16) {
  // Written low byte first whatever the host's byte order, to match the converter's UTF-16LE.
  std::string bytes(utf16.size() * 2, '\0');
  for (size_t i = 0; i < utf16.size(); ++i) {
    bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  return converter(3).run(bytes.data(), bytes.size(), "?", utf16SequenceLength);
}

namespace {
template <typename Fold>
std::string foldAscii(std::string_view s, Fold fold) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    size_t n = GbkCharLength(out, i);
    // The pair 81 41 ends in the code of "A"; folding that byte would turn it into 81 61, a
    // different character.
    if (n == 1) out[i] = fold(out[i]);
    i += n;
  }
  return out;
}
}  // namespace

std::string GbkLowerAscii(std::string_view s) {
  return foldAscii(s, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
}

std::string GbkUpperAscii(std::string_view s) {
  return foldAscii(s, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}

std::string Utf8LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool GbkEqualsNoCase(std::string_view a, std::string_view b) {
  // Folding never changes the length, so unequal sizes settle it, and the loop can index b with
  // a's positions.
  if (a.size() != b.size()) return false;
  // Byte by byte without copies: while the two agree, their characters start at the same
  // places, since only single-byte letters differ between the spellings.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size();) {
    const size_t n = GbkCharLength(a, i);
    if (n == 1) {
      if (lower(a[i]) != lower(b[i])) return false;
    } else if (a.substr(i, n) != b.substr(i, n)) {
      return false;
    }
    i += n;
  }
  return true;
}

// Walks from the front, since a byte alone does not show whether it is a first or second one. For
// one letter and two double-byte characters with a limit of 4, it stops at 3, because 3 + 2
// exceeds 4. The result points into s.
std::string_view GbkTruncate(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  size_t end = 0;
  while (end < s.size()) {
    size_t n = GbkCharLength(s, end);
    if (end + n > maxBytes) break;
    end += n;
  }
  return s.substr(0, end);
}
