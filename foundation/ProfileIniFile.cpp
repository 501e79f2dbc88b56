/*
 * Looks up and changes single values in INI files shared with other programs. TProfileIniFile
 * reads the file for each lookup and scans it line by line; its writes hand an edit function to
 * RewriteSharedFile, which supplies the current text and takes back the new one.
 * TProfileIniSnapshot reads once, in its constructor, and answers from a map. Both must pick the
 * same line when sections or keys repeat, so a change to the lookup rule belongs in findIn, locate
 * and the snapshot's constructor alike.
 */
#include "foundation/ProfileIniFile.h"

#include <unordered_set>

#include "platform/DebugOutput.h"
#include "platform/SharedFile.h"
#include "platform/TextCodec.h"

namespace {

// Line indexes for a write; lastKeyLine means something only when header is set.
struct Located {
  std::optional<size_t> header;    // line of the section header
  std::optional<size_t> keyLine;   // line of the key inside it
  size_t lastKeyLine = 0;          // where a new key goes: the section's last key, else its header
};

Located locate(const std::vector<IniTextLine>& lines, std::string_view section, std::string_view key) {
  const std::string sectionKey = IniNameKey(section), keyKey = IniNameKey(key);
  Located found;
  for (size_t i = 0; i < lines.size(); ++i) {
    IniLine line = ParseIniLine(lines[i].text);
    if (line.kind == IniLineKind::Section) {
      if (found.header) break;  // the end of the first section of that name
      // Starting lastKeyLine at the header puts the first key of an empty section right below it.
      if (IniNameKey(line.name) == sectionKey) found.header = found.lastKeyLine = i;
    } else if (found.header && line.kind == IniLineKind::Key) {
      // Only key lines move this mark, so a new key lands after the last key and before any blank
      // lines that part the section from the next.
      found.lastKeyLine = i;
      if (IniNameKey(line.name) == keyKey) {
        found.keyLine = i;
        break;
      }
    }
  }
  return found;
}

// Takes the first line break found, so added lines match the file. The result may be a view into
// the text behind lines and must not outlive it.
std::string_view lineBreakOf(const std::vector<IniTextLine>& lines) {
  for (const IniTextLine& line : lines)
    if (!line.lineBreak.empty()) return line.lineBreak;
  return "\r\n";  // the form the Windows clients sharing these files write
}

std::string gbkPath(const std::filesystem::path& path) { return Utf8ToGbk(path.string()); }


void reportBrokenLines(const std::filesystem::path& file, std::string_view bytes) {
  size_t number = 0;
  ForEachIniLine(bytes, [&](const IniTextLine& line) {
    ++number;
    if (ParseIniLine(line.text).kind == IniLineKind::Broken)
      DebugOutput(gbkPath(file) + ": line " + std::to_string(number) + " holds a NUL byte and is skipped");
    return true;
  });
}

// The value of the first "key=" line in the first section of that name, the lines read
// one by one (a file of millions of empty lines costs no table of them).
std::optional<std::string> findIn(std::string_view bytes, std::string_view section, std::string_view key) {
  const std::string sectionKey = IniNameKey(section), keyKey = IniNameKey(key);
  bool inSection = false;
  std::optional<std::string> value;
  ForEachIniLine(bytes, [&](const IniTextLine& text) {
    const IniLine line = ParseIniLine(text.text);
    if (line.kind == IniLineKind::Section) {
      if (inSection) return false;  // the end of the first section of that name
      inSection = IniNameKey(line.name) == sectionKey;
    } else if (inSection && line.kind == IniLineKind::Key && IniNameKey(line.name) == keyKey) {
      // Copied, so that the result does not depend on the file bytes, which the caller drops after
      // the lookup.
      value = std::string(line.value);
      return false;
    }
    return true;
  });
  return value;
}

}  // namespace

// Runs on lookups of a file with a NUL byte, so the flag limits the report to one per object. The
// leading :: is needed to reach the free function, as the plain name finds this method.
void TProfileIniFile::reportBrokenLines(std::string_view bytes) {
  if (reportedBroken_) return;
  ::reportBrokenLines(FileName(), bytes);
  reportedBroken_ = true;
}

std::optional<std::string> TProfileIniFile::FindValue(std::string_view section, std::string_view key) {
  SharedFileText file = ReadSharedFile(FileName(), kMaxIniFileBytes);
  if (file.status == SharedReadStatus::Failed) {
    // One line per failure, not one per key of a settings load.
    if (!reportedReadFailure_) DebugOutput(Utf8ToGbk(file.error) + "; using the defaults");
    reportedReadFailure_ = true;
    return std::nullopt;
  }
  // A successful or missing read arms the message again, so a later failure is logged once more.
  reportedReadFailure_ = false;
  if (file.status == SharedReadStatus::Missing) return std::nullopt;
  if (file.bytes.find('\0') != std::string::npos) reportBrokenLines(file.bytes);
  return findIn(file.bytes, section, key);
}

void TProfileIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Refuses a bad entry before the file is touched.
  CheckIniEntry(FileName(), section, key, value);
  section = TrimIni(section);
  key = TrimIni(key);

  auto edit = [&](const std::optional<std::string>& current) -> std::optional<std::string> {
    const std::string text = current.value_or("");
    const auto lines = SplitIniLines(text);
    const std::string_view lineBreak = lineBreakOf(lines);
    // Works only because each line's text is a view into text; a copied line would make the
    // pointer difference meaningless.
    auto offsetOf = [&](size_t i) { return static_cast<size_t>(lines[i].text.data() - text.data()); };
    Located found = locate(lines, section, key);

    if (found.keyLine) {
      const IniTextLine& line = lines[*found.keyLine];
      IniLine parsed = ParseIniLine(line.text);
      // If the line starts at byte 20 and its value "10" at offset 5, start is 25: bytes 25 and 26
      // are replaced and everything around them stays.
      size_t start = offsetOf(*found.keyLine) + parsed.valueOffset;
      return text.substr(0, start) + std::string(value) + text.substr(start + parsed.value.size());
    }
    std::string keyLine = std::string(key) + "=" + std::string(value) + std::string(lineBreak);
    if (found.header) {
      const IniTextLine& after = lines[found.lastKeyLine];
      size_t end = offsetOf(found.lastKeyLine) + after.text.size();
      // Without this break the new key would be glued to the unfinished last line.
      if (after.lineBreak.empty()) return text + std::string(lineBreak) + keyLine;  // the file's last line
      return text.substr(0, end + after.lineBreak.size()) + keyLine + text.substr(end + after.lineBreak.size());
    }
    std::string result = text;
    // A last line "a=1" without a break gets two, one to end it and one for an empty line before
    // the new header. An empty file gets neither.
    if (!lines.empty()) {
      if (lines.back().lineBreak.empty()) result += lineBreak;
      if (ParseIniLine(lines.back().text).kind != IniLineKind::Blank) result += lineBreak;
    }
    return result + "[" + std::string(section) + "]" + std::string(lineBreak) + keyLine;
  };
  if (std::optional<std::string> error = RewriteSharedFile(FileName(), kMaxIniFileBytes, edit))
    throw EIniFileError(Utf8ToGbk(*error));
}

TProfileIniSnapshot::TProfileIniSnapshot(std::filesystem::path fileName) : TCustomIniFile(std::move(fileName)) {
  SharedFileText file = ReadSharedFile(FileName(), kMaxIniFileBytes);
  // The map stays empty after a failed read, so each lookup gives nullopt and the caller's
  // defaults apply.
  if (file.status == SharedReadStatus::Failed) {
    DebugOutput(Utf8ToGbk(file.error) + "; using the defaults");
    return;
  }
  if (file.bytes.find('\0') != std::string::npos) ::reportBrokenLines(FileName(), file.bytes);
  std::unordered_set<std::string> sectionsSeen;
  std::string section;  // the key of the section being read, empty outside a first one
  bool first = false;
  ForEachIniLine(file.bytes, [&](const IniTextLine& text) {
    const IniLine line = ParseIniLine(text.text);
    if (line.kind == IniLineKind::Section) {
      section = IniNameKey(line.name);
      // insert reports true only for a name not seen before, so the keys of a repeated section are
      // passed over.
      first = sectionsSeen.insert(section).second;
    } else if (first && line.kind == IniLineKind::Key) {
      // emplace leaves an existing entry alone, so the first of several equal keys wins. Without
      // the separator, section "ab" with key "c" and section "a" with key "bc" would share one
      // entry.
      values_.emplace(section + "\n" + IniNameKey(line.name), std::string(line.value));
    }
    return true;
  });
}

std::optional<std::string> TProfileIniSnapshot::FindValue(std::string_view section, std::string_view key) {
  // Must build the key exactly as the constructor does.
  const auto it = values_.find(IniNameKey(section) + "\n" + IniNameKey(key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void TProfileIniSnapshot::WriteString(std::string_view section, std::string_view key, std::string_view) {
  throw EIniFileError(gbkPath(FileName()) + ": [" + std::string(section) + "] " + std::string(key) +
                      " not written: a snapshot is only read");
}
