#pragma once
// The message fuzz targets read their input as lines: a first byte that picks what to do
// (most often which message name of the target's list), the rest the message's fields with
// '|' between them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The next line of in (up to a '\n' or the end), taken off its front.
inline std::string_view TakeFuzzLine(std::string_view& in) {
  const size_t end = in.find('\n');
  const std::string_view line = in.substr(0, end);
  in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  return line;
}

// The plain text of the message a non-empty line names: its first byte picks the name among
// names, the rest are the fields.
template <size_t N>
std::string FuzzMessageText(std::string_view line, const char* const (&names)[N]) {
  std::string text = "0000" + std::string(names[static_cast<uint8_t>(line[0]) % N]);
  for (char c : line.substr(1)) text += c == '|' ? '\r' : c;
  return text;
}
