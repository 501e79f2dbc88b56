#include "widgets/HintSprite.h"

#include <string_view>

#include "foundation/IniFile.h"
#include "platform/TextCodec.h"

namespace {

// Byte offset of the first character c at or after from, or npos.
size_t findChar(std::string_view s, size_t from, char c) {
  for (size_t i = from; i < s.size(); i += GbkCharLength(s, i)) {
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

}  // namespace

// ---- TMemoTextCount ------------------------------------------------------------------------

void TMemoTextCount::Split(const std::string& text, TMemoTextArray& pieces) {
  pieces.clear();
  const std::string_view s = TrimIni(text);
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t open = findChar(s, pos, '{');
    const size_t close = findChar(s, pos, '}');
    if (open == std::string_view::npos || close == std::string_view::npos || open > close) {
      pieces.push_back({std::string(s.substr(pos)), false});
      return;
    }
    if (open > pos) pieces.push_back({std::string(s.substr(pos, open - pos)), false});
    pieces.push_back({std::string(s.substr(open, close - open + 1)), true});
    pos = close + 1;
  }
}

void TMemoTextCount::Strip(const std::string& text, std::string& plain) {
  TMemoTextArray pieces;
  Split(text, pieces);
  plain.clear();
  for (const TMemoText& piece : pieces) {
    if (!piece.IsTag) plain += piece.Text;
  }
}
