#include "sprites/FileUtil.h"

#include "platform/TextCodec.h"

namespace {

// The last character when it is a single byte, else 0: the second byte of a GBK character
// may be 0x5C and is no delimiter.
char lastSingleByte(std::string_view path) {
  size_t i = 0, last = 0;
  while (i < path.size()) {
    last = i;
    i += GbkCharLength(path, i);
  }
  return path.size() - last == 1 ? path[last] : '\0';
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string IncludePathDelimiter(std::string_view path) {
  if (path.empty()) return {};
  const char last = lastSingleByte(path);
  if (last == ':' || last == '\\') return std::string(path);
  if (path.size() == 1 && isAsciiLetter(path[0])) return std::string(path) + ":\\";
  return std::string(path) + "\\";
}
