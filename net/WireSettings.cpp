/*
 * Reads "Name=Value" lines into the caller's numbers in two stages. Each line is trimmed, split at
 * its first "=", matched to a setting and checked, with the value kept aside; the targets are
 * written only after the whole text has passed.
 */
#include "net/WireSettings.h"

#include <optional>
#include <vector>

#include "foundation/NumberText.h"
#include "platform/TextCodec.h"

namespace {

// Taking off the carriage return lets text with Windows line ends load as well.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "0x1F" gives 31. A bare "0x" is too short for the prefix test and goes to the decimal parse as
// it is.
std::optional<uint64_t> parseNumber(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  // A sign goes before the prefix, if anywhere: "0x+1" is no number.
  if (base == 16 && !s.empty() && s.front() == '+') return std::nullopt;
  return ParseInteger<uint64_t>(s, base);
}

}  // namespace

bool LoadNumberSettings(std::string_view text, std::span<const TNumberSetting> settings, std::string& error) {
  // One slot per setting: an empty slot means the key was not in the text, and a repeated key
  // overwrites its slot, so the last line counts.
  std::vector<std::optional<uint32_t>> found(settings.size());
  int lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // Without the test for npos, a last line with no line end would give substr(0), the same text
    // again, and the loop would not finish.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = "line " + std::to_string(lineNumber) + ": no \"=\"";
      return false;
    }
    std::string_view key = trim(line.substr(0, eq));
    size_t index = 0;
    while (index < settings.size() && !GbkEqualsNoCase(settings[index].Key, key)) ++index;
    if (index == settings.size()) {
      error = "line " + std::to_string(lineNumber) + ": unknown key \"" + std::string(key) + "\"";
      return false;
    }
    std::optional<uint64_t> value = parseNumber(trim(line.substr(eq + 1)));
    // Compared in 64 bits before the cast, so 4294967296 is refused instead of being stored as 0.
    if (!value || *value > settings[index].Max) {
      error = "line " + std::to_string(lineNumber) + ": bad value for \"" + std::string(key) + "\"";
      return false;
    }
    found[index] = uint32_t(*value);
  }
  for (size_t i = 0; i < settings.size(); ++i)
    if (found[i]) *settings[i].Value = *found[i];
  return true;
}
