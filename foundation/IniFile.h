#pragma once
// What every INI file of the client shares: the line rules, the one rule for numbers and
// flags, and the abstract file whose typed reads and writes go through its text operations.
// Settings files are GBK text; names are matched without regard to ASCII case (never
// touching the second byte of a double-byte character), values are trimmed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A settings file is a few kilobytes; anything beyond this is refused rather than read.
inline constexpr uint64_t kMaxIniFileBytes = 16 * 1024 * 1024;

// Reading or writing an INI file failed; the text says which file and why.
class EIniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The client's settings files: the program folder's "Y_" + name when that file exists,
// else name there.
std::filesystem::path SettingsFilePath(std::string_view name);

// One line of an INI text and the line break that ended it ("\r\n", "\n" or empty for a
// last line without one).
struct IniTextLine {
  std::string_view text;
  std::string_view lineBreak;
};
std::vector<IniTextLine> SplitIniLines(std::string_view bytes);
// The same lines one by one, none kept: visit(const IniTextLine&) returns false to stop.
template <typename Visit>
void ForEachIniLine(std::string_view bytes, Visit&& visit) {
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      visit(IniTextLine{bytes, {}});
      return;
    }
    const size_t textEnd = end > 0 && bytes[end - 1] == '\r' ? end - 1 : end;
    if (!visit(IniTextLine{bytes.substr(0, textEnd), bytes.substr(textEnd, end + 1 - textEnd)})) return;
    bytes.remove_prefix(end + 1);
  }
}

// Blanks are the bytes up to 0x20; none of them can be the second byte of a GBK character.
std::string_view TrimIni(std::string_view s);

enum class IniLineKind {
  Blank,    // nothing but blanks
  Comment,  // starts with ";"
  Section,  // "[" name "]"
  Key,      // name "=" value
  Bare,     // any other text: a name without "="
  Broken,   // holds a NUL byte; skipped by every reader
};

struct IniLine {
  IniLineKind kind = IniLineKind::Blank;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // Key: the trimmed text after the first "="
  size_t valueOffset = 0;  // Key: where value starts in the line, so it can be replaced in place
};
IniLine ParseIniLine(std::string_view line);

// The lookup form of a section name or key: trimmed, ASCII letters of single-byte
// characters in lower case.
std::string IniNameKey(std::string_view name);

// The one rule for numbers in settings files: after trimming, an optional "+" or "-" and
// one or more decimal digits, nothing else, within 32 bits. Anything else (empty text,
// "12abc", "0x10", " ", "3000000000") is not a number and the reader's default applies.
// A flag is such a number, true when not 0.
std::optional<int32_t> IniTextToInteger(std::string_view text);

// Throws EIniFileError (text: file, section, key and why) for an entry that would not read
// back as written or would change other lines: a line break or NUL byte anywhere, an empty
// key, a key holding "=" or starting with ";" or "[".
void CheckIniEntry(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value);

// The abstract INI file: read and write a text by section and key; integers and flags
// are read and written through those two, by the rule above.
class TCustomIniFile {
 public:
  explicit TCustomIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::filesystem::path& FileName() const { return fileName_; }

  // The stored value (trimmed), or nullopt when the section or the key is missing.
  virtual std::optional<std::string> FindValue(std::string_view section, std::string_view key) = 0;
  // Throws EIniFileError when the value cannot be stored.
  virtual void WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue);
  // A value that is not a number gives the default and one line on the debugger output.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue);
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"

 private:
  std::filesystem::path fileName_;
};
