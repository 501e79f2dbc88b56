#include "sprites/AnimationDescription.h"

#include "foundation/NumberText.h"
#include "platform/TextCodec.h"

namespace {

// Blanks and control characters part items; bytes from 0x80 up are text (GBK).
bool isBlank(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 1 && b <= ' ';
}

// The text ends at its end or at a NUL byte, as a C string would.
bool atEnd(std::string_view s, size_t i) { return i >= s.size() || s[i] == '\0'; }

void skipBlanks(std::string_view s, size_t& i) {
  while (!atEnd(s, i) && isBlank(s[i])) ++i;
}

// The quoted text starting at s[i] (a quote), without its quotes; a doubled quote inside
// stands for one, and a missing closing quote ends it at the end of the text.
std::string quotedItem(std::string_view s, size_t& i) {
  std::string item;
  ++i;
  while (!atEnd(s, i)) {
    if (s[i] == '"') {
      ++i;
      if (atEnd(s, i) || s[i] != '"') break;
      item += '"';
      ++i;
      continue;
    }
    const size_t n = GbkCharLength(s, i);
    item.append(s.substr(i, n));
    i += n;
  }
  return item;
}

int32_t requiredInteger(const std::string& text) { return StrToInt(text); }

}  // namespace

std::vector<std::string> SplitDelimitedText(std::string_view s, char delimiter) {
  std::vector<std::string> items;
  size_t i = 0;
  skipBlanks(s, i);
  while (!atEnd(s, i)) {
    if (s[i] == '"') {
      items.push_back(quotedItem(s, i));
    } else {
      const size_t start = i;
      while (!atEnd(s, i) && !isBlank(s[i]) && s[i] != delimiter) i += GbkCharLength(s, i);
      items.emplace_back(s.substr(start, i - start));
    }
    skipBlanks(s, i);
    if (!atEnd(s, i) && s[i] == delimiter) {
      if (atEnd(s, i + 1)) items.emplace_back();
      ++i;
      skipBlanks(s, i);
    }
  }
  return items;
}

VAnimationDescription::VAnimationDescription(std::string_view text) {
  if (text.find('|', 1) == std::string_view::npos) return;
  const std::vector<std::string> parts = SplitDelimitedText(text, ':');
  if (parts.size() < 2) return;

  const std::vector<std::string> head = SplitDelimitedText(parts[0], '|');
  if (!head.empty()) Kind = head[0];
  if (head.size() > 1) {
    for (const std::string& piece : SplitDelimitedText(head[1], ';')) {
      std::vector<std::string> pair = SplitDelimitedText(piece, '=');
      if (pair.size() >= 2) addParam(std::move(pair[0]), std::move(pair[1]));
    }
  }
  ObjectName = GetParam("objectname");
  FrameTime = requiredInteger(GetParam("frametime"));
  TotalLoops = requiredInteger(GetParam("totalloops"));

  Values = SplitDelimitedText(parts[1], ';');
  ValueCount = static_cast<int32_t>(Values.size());
}

void VAnimationDescription::addParam(std::string key, std::string value) {
  if (HasParam(key)) return;
  Parameters.emplace_back(std::move(key), std::move(value));
}

bool VAnimationDescription::HasParam(std::string_view name) const {
  for (const auto& [key, value] : Parameters) {
    if (GbkEqualsNoCase(key, name)) return true;
  }
  return false;
}

std::string VAnimationDescription::GetParam(std::string_view name) const {
  for (const auto& [key, value] : Parameters) {
    if (GbkEqualsNoCase(key, name)) return value;
  }
  return {};
}

std::string VAnimationDescription::GetValue(int32_t index) const {
  if (index < 0 || index >= ValueCount) return {};
  return Values[static_cast<size_t>(index)];
}
