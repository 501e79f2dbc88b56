#pragma once
// An INI file held wholly in memory with hashed lookups. It keeps the ";" comment lines
// that stood directly above a section header or a key when it writes the file back, and
// writes sections and keys in the order they were read, new ones last.

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/IniFile.h"

struct TSectionInfo {
  static constexpr size_t kCreatedByWrite = 2147483647;

  struct TKeyValue {
    std::string Name;  // as first read or written
    std::string Value;
  };

  std::string Name;
  size_t FirstLine = kCreatedByWrite;                   // the header's line in the file as read
  std::unordered_map<std::string, TKeyValue> Values;    // by IniNameKey
  std::unordered_map<std::string, size_t> KeyLines;     // keys read from the file only
};

class TFastIniFile final : public TCustomIniFile {
 public:
  // Reads the file when it exists; a missing file starts empty. Throws EIniFileError
  // when the file exists but cannot be read.
  explicit TFastIniFile(std::filesystem::path fileName, bool keepComments = true);
  // Writes a changed file back; an error is logged, never thrown. Owners that must know
  // whether the file was written call UpdateFile first.
  ~TFastIniFile() override;

  std::optional<std::string> FindValue(std::string_view section, std::string_view key) override;
  // Throws EIniFileError when CheckIniEntry refuses the entry.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);
  void ReadSection(std::string_view section, std::vector<std::string>& keys) const;
  void ReadSections(std::vector<std::string>& sections) const;
  // The section's key lines as written, without indent: name padded, " = ", value.
  void ReadSectionValues(std::string_view section, std::vector<std::string>& lines) const;

  // When something changed: writes the whole file (or the stream, when one is set).
  // Throws EIniFileError on failure; the file then counts as changed still.
  void UpdateFile();

  // The stream UpdateFile writes to instead of the file (nullptr: the file). Borrowed.
  void SetStream(std::ostream* stream) { stream_ = stream; }
  bool Dirty() const { return dirty_; }

  // The whole text UpdateFile writes.
  std::string FileText() const;

 private:
  void readText(std::string_view bytes);
  const TSectionInfo* findSection(std::string_view section) const;
  std::vector<const TSectionInfo*> sectionsInOrder() const;
  void appendCommentsAbove(std::string& out, size_t line, std::string_view indent) const;

  bool keepComments_;
  bool dirty_ = false;
  std::ostream* stream_ = nullptr;
  std::unordered_map<std::string, TSectionInfo> sections_;  // by IniNameKey
  std::vector<std::string> fileLines_;  // trimmed comment and blank lines; other lines empty
};
