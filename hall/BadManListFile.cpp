/*
 * Reads and erases one user's pending names in a shared INI file. Reading walks the lines and
 * collects the keys of the user's first section; clearing rebuilds the text without those keys and
 * lets ChangeSharedFile replace or remove the file. Both sides compare section and key names
 * through IniNameKey and use the same entry test, so a name that was read is found again when it
 * is cleared. Errors are logged and not passed to the caller.
 */
#include "hall/BadManListFile.h"

#include <optional>
#include <unordered_set>

#include "foundation/IniFile.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/SharedFile.h"

namespace {

void report(const std::string& what) { DebugOutput("TBadManListFile: " + what); }

bool isSectionNamed(const IniLine& line, const std::string& key) {
  return line.kind == IniLineKind::Section && IniNameKey(line.name) == key;
}

bool isEntry(const IniLine& line) {
  return (line.kind == IniLineKind::Key || line.kind == IniLineKind::Bare) && !line.name.empty();
}

// The key names of the first section of that name, each once, in file order.
std::vector<std::string> sectionKeys(std::string_view bytes, const std::string& sectionKey) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  bool inside = false, done = false;
  ForEachIniLine(bytes, [&](const IniTextLine& text) {
    const IniLine line = ParseIniLine(text.text);
    if (line.kind == IniLineKind::Section) {
      // The header after the matched section ends the walk, so a second section of the same name
      // is not read: [a] x, [b] y, [a] z gives only x for a.
      if (inside) done = true;
      inside = !done && isSectionNamed(line, sectionKey);
      return !done;
    }
    // Duplicates are judged by their IniNameKey form, but the caller gets the first spelling in
    // the file.
    if (inside && isEntry(line) && seen.insert(IniNameKey(line.name)).second) names.emplace_back(line.name);
    return true;
  });
  return names;
}

// The file's bytes without the given keys of the first section of that name (all keys
// when only is null), the section header gone with its last key; whether any section is
// left.
std::string withoutKeys(std::string_view bytes, const std::string& sectionKey,
                        const std::unordered_set<std::string>* only, bool& sectionsLeft) {
  std::string out;
  sectionsLeft = false;
  const std::vector<IniTextLine> lines = SplitIniLines(bytes);
  size_t i = 0;
  bool found = false;
  while (i < lines.size()) {
    const IniLine line = ParseIniLine(lines[i].text);
    // Text before the section, other sections and any later section of the same name are copied
    // with their own line breaks.
    if (found || !isSectionNamed(line, sectionKey)) {
      if (line.kind == IniLineKind::Section) sectionsLeft = true;
      out.append(lines[i].text).append(lines[i].lineBreak);
      ++i;
      continue;
    }
    found = true;
    // The section's own lines run to the next header.
    size_t end = i + 1;
    while (end < lines.size() && ParseIniLine(lines[end].text).kind != IniLineKind::Section) ++end;
    std::string kept;
    bool keysLeft = false;
    for (size_t k = i + 1; k < end; ++k) {
      const IniLine entry = ParseIniLine(lines[k].text);
      const bool drop = isEntry(entry) && (only == nullptr || only->count(IniNameKey(entry.name)) != 0);
      if (drop) continue;
      // Lines that are not entries are kept but do not count as keys; a section left with only
      // those is dropped whole.
      keysLeft = keysLeft || isEntry(entry);
      kept.append(lines[k].text).append(lines[k].lineBreak);
    }
    if (keysLeft) {
      sectionsLeft = true;
      out.append(lines[i].text).append(lines[i].lineBreak).append(kept);
    }
    i = end;
  }
  return out;
}

void clear(std::string_view userName, const std::unordered_set<std::string>* only,
           const std::filesystem::path& file) {
  const std::string sectionKey = IniNameKey(userName);
  // The new text is worked out from the bytes handed in here, not from an earlier read, so names
  // added in between survive a selective clear.
  const std::optional<std::string> error =
      ChangeSharedFile(file, kMaxIniFileBytes, [&](const std::optional<std::string>& current) {
        if (!current) return SharedFileChange{};
        bool sectionsLeft = false;
        std::string next = withoutKeys(*current, sectionKey, only, sectionsLeft);
        // Tested before the comparison below, so a file without any section is removed even when
        // no key was erased.
        if (!sectionsLeft) return SharedFileChange{SharedFileChange::Action::Remove, {}};
        if (next == *current) return SharedFileChange{};
        return SharedFileChange{SharedFileChange::Action::Replace, std::move(next)};
      });
  if (error) report(*error);
}

}  // namespace

std::filesystem::path TBadManListFile::FilePath() { return ClientPath(kBadManListFileName); }

void TBadManListFile::ReadPendingBadMans(std::string_view userName, std::vector<std::string>& names,
                                         const std::filesystem::path& file) {
  names.clear();
  const SharedFileText text = ReadSharedFile(file, kMaxIniFileBytes);
  if (text.status == SharedReadStatus::Failed) report(text.error);
  if (text.status != SharedReadStatus::Ok) return;
  names = sectionKeys(text.bytes, IniNameKey(userName));
}

void TBadManListFile::ClearPendingBadMans(std::string_view userName, const std::filesystem::path& file) {
  clear(userName, nullptr, file);
}

void TBadManListFile::ClearPendingBadMans(std::string_view userName, const std::vector<std::string>& names,
                                          const std::filesystem::path& file) {
  // An empty list gives an empty set, which erases no key; a null pointer would erase them all.
  std::unordered_set<std::string> only;
  for (const std::string& name : names) only.insert(IniNameKey(name));
  clear(userName, &only, file);
}
