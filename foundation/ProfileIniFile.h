#pragma once
// The profile-file INI service: every call reads the file again, so two programs that share
// a settings file see each other's changes. A write changes the one line of its key and
// keeps every other byte of the file; a missing key is added at the end of its section, a
// missing section at the end of the file, a missing file is created. Writes go through a
// temporary file and a rename under flock (platform/SharedFile.h), so a failed write never
// truncates the file.
//
// Lookup: the first "[section]" of that name, then the first "key=" line in it; lines
// without "=" and lines holding a NUL byte are not keys (the latter are reported once).

#include <unordered_map>

#include "foundation/IniFile.h"

class TProfileIniFile final : public TCustomIniFile {
 public:
  using TCustomIniFile::TCustomIniFile;

  std::optional<std::string> FindValue(std::string_view section, std::string_view key) override;
  // Throws EIniFileError when the file cannot be written or CheckIniEntry refuses the entry.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;

 private:
  void reportBrokenLines(std::string_view bytes);

  bool reportedBroken_ = false;
  bool reportedReadFailure_ = false;
};

// A settings file read once for a bulk load of many keys: the same lookups as
// TProfileIniFile, answered from the bytes the file held when this was made. Writes go to
// a TProfileIniFile; WriteString here raises EIniFileError.
class TProfileIniSnapshot final : public TCustomIniFile {
 public:
  explicit TProfileIniSnapshot(std::filesystem::path fileName);

  std::optional<std::string> FindValue(std::string_view section, std::string_view key) override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;

 private:
  // IniNameKey(section) + "\n" + IniNameKey(key) -> value, for the first section of each
  // name and the first key in it.
  std::unordered_map<std::string, std::string> values_;
};
