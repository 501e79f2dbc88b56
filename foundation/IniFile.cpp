/*
 * Implements the line rules and typed access that the INI classes share. ParseIniLine classifies
 * one line and yields views into it; CheckIniEntry is the matching test for entries to be stored.
 * The typed methods of TCustomIniFile turn numbers and flags into text and back and reach the
 * storage only through the virtual FindValue and WriteString.
 */
#include "foundation/IniFile.h"

#include <charconv>

#include "foundation/NumberText.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

std::filesystem::path SettingsFilePath(std::string_view name) {
  std::filesystem::path prefixed = ClientPath("Y_" + std::string(name));
  std::error_code ec;
  // The error code form does not throw; a failed check counts as "not there" and the plain name is
  // used.
  return std::filesystem::exists(prefixed, ec) ? prefixed : ClientPath(name);
}

// The lines are views into bytes, which must outlive the result.
std::vector<IniTextLine> SplitIniLines(std::string_view bytes) {
  std::vector<IniTextLine> lines;
  ForEachIniLine(bytes, [&](const IniTextLine& line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

std::string_view TrimIni(std::string_view s) {
  while (!s.empty() && static_cast<uint8_t>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<uint8_t>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

IniLine ParseIniLine(std::string_view line) {
  IniLine result;
  if (line.find('\0') != std::string_view::npos) {
    result.kind = IniLineKind::Broken;
    return result;
  }
  std::string_view trimmed = TrimIni(line);
  if (trimmed.empty()) return result;
  if (trimmed.front() == ';') {
    result.kind = IniLineKind::Comment;
    return result;
  }
  // Tested before the search for "=", so "[a=b]" is a section named "a=b" and not a key.
  if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
    result.kind = IniLineKind::Section;
    result.name = TrimIni(trimmed.substr(1, trimmed.size() - 2));
    return result;
  }
  // "=" is ASCII and never a GBK second byte, so the first one is a real separator.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    result.kind = IniLineKind::Bare;
    result.name = trimmed;
    return result;
  }
  result.kind = IniLineKind::Key;
  // Cut from line and not from trimmed, because valueOffset counts from the start of the untrimmed
  // line.
  result.name = TrimIni(line.substr(0, eq));
  result.value = TrimIni(line.substr(eq + 1));
  // In "fps = 60" the value starts at 6. An empty value has no start of its own, since trimming
  // moves its view to the end of the line, so the place right after "=" is used.
  result.valueOffset = result.value.empty() ? eq + 1 : static_cast<size_t>(result.value.data() - line.data());
  return result;
}

std::string IniNameKey(std::string_view name) { return GbkLowerAscii(TrimIni(name)); }

void CheckIniEntry(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value) {
  // The explicit length 3 keeps the NUL in the search set; a view made from the bare literal would
  // stop before it.
  auto hasBreak = [](std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; };
  const char* why = nullptr;
  if (hasBreak(section) || hasBreak(key) || hasBreak(value)) why = "a line break or NUL byte cannot be stored";
  else if (key = TrimIni(key); key.empty() || key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[')
    why = "not a key that can be stored";
  if (why == nullptr) return;
  throw EIniFileError(Utf8ToGbk(file.string()) + ": [" + std::string(TrimIni(section)) + "] " + std::string(key) + ": " + why);
}

std::optional<int32_t> IniTextToInteger(std::string_view text) {
  return ParseInt32(TrimIni(text));
}

// The default stands in for a missing entry only; a stored empty value comes back empty.
std::string TCustomIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) {
  std::optional<std::string> value = FindValue(section, key);
  return value ? *value : std::string(defaultValue);
}

// A missing entry gives the default silently, as that is normal; only text that fails to convert
// is logged.
int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) {
  std::optional<std::string> text = FindValue(section, key);
  if (!text) return defaultValue;
  if (std::optional<int32_t> value = IniTextToInteger(*text)) return *value;
  DebugOutput(Utf8ToGbk(fileName_.string()) + ": [" + std::string(section) + "] " + std::string(key) + " = \"" +
              *text + "\" is not a number; using " + std::to_string(defaultValue));
  return defaultValue;
}

// Flags follow the number rule: "2" is true, while "true" is not a number and gives the default
// with a log line.
bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  // The longest value, -2147483648, takes 11 characters. to_chars adds no NUL, so the length comes
  // from end.
  char text[16];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  WriteString(section, key, std::string_view(text, static_cast<size_t>(end - text)));
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}
