// fuzz-deps: platform
// Conversions and name checks see bytes from servers, files and web pages.
#include <cstdint>
#include <string>

#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  return {"\xD7\xA2\xD2\xE2 ok", "pic\\hand.cur", "\xD5\x5C..\\x", "a\xF0\x9F\x98\x80"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string utf8 = GbkToUtf8(in);
  std::string back = Utf8ToGbk(utf8);
  std::u16string wide = GbkToUtf16(in);
  Utf16ToGbk(wide);
  Utf8ToGbk(in);
  GbkLowerAscii(in);
  GbkTruncate(in, size / 2);
  SplitClientName(in);
  IsPlainName(in);
  return 0;
}
