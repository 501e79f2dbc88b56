/*
 * Reads an INI text into hashed sections and keys, noting the line each header and key stood on,
 * and rebuilds the text by sorting on those lines. Edits change only the maps and mark the object
 * dirty; UpdateFile then renders everything and sends it to the stream or the file, at the latest
 * from the destructor. The lines kept from reading are not altered by edits, so the noted numbers
 * stay valid for finding comments.
 */
#include "foundation/UnitFastIniFile.h"

#include <algorithm>
#include <exception>

#include "platform/DebugOutput.h"
#include "platform/SharedFile.h"
#include "platform/TextCodec.h"

namespace {

// The file is written with the line break of the Windows tools that share it.
constexpr std::string_view kLineBreak = "\r\n";

using KeyEntry = std::pair<const std::string*, const TSectionInfo::TKeyValue*>;  // lookup key, value

// Keys by their line, then by name; keys created by writes have no line and come last.
std::vector<KeyEntry> keysInOrder(const TSectionInfo& info) {
  // Holds pointers into info's maps, so the result is good only until that section is changed.
  std::vector<KeyEntry> keys;
  keys.reserve(info.Values.size());
  for (const auto& [key, value] : info.Values) keys.emplace_back(&key, &value);
  auto lineOf = [&](const KeyEntry& k) {
    auto it = info.KeyLines.find(*k.first);
    return it == info.KeyLines.end() ? TSectionInfo::kCreatedByWrite : it->second;
  };
  std::sort(keys.begin(), keys.end(), [&](const KeyEntry& a, const KeyEntry& b) {
    size_t la = lineOf(a), lb = lineOf(b);
    if (la != lb) return la < lb;
    return a.second->Name < b.second->Name;
  });
  return keys;
}

size_t longestKey(const std::vector<KeyEntry>& keys) {
  size_t longest = 0;
  for (const KeyEntry& k : keys) longest = std::max(longest, k.second->Name.size());
  return longest;
}

// width must be at least the name's length, or the subtraction wraps; callers pass the section's
// longest name. With width 6, "Top" gets 3 spaces before " = ".
std::string keyLine(const TSectionInfo::TKeyValue& kv, size_t width) {
  std::string line = kv.Name;
  line.append(width - kv.Name.size(), ' ');
  return line + " = " + kv.Value;
}

}  // namespace

TFastIniFile::TFastIniFile(std::filesystem::path fileName, bool keepComments)
    : TCustomIniFile(std::move(fileName)), keepComments_(keepComments) {
  SharedFileText file = ReadSharedFile(FileName(), kMaxIniFileBytes);
  if (file.status == SharedReadStatus::Failed) throw EIniFileError(Utf8ToGbk(file.error));
  if (file.status == SharedReadStatus::Ok) readText(file.bytes);
}

TFastIniFile::~TFastIniFile() {
  // UpdateFile may throw, and an exception leaving a destructor would end the program.
  try {
    UpdateFile();
  } catch (const std::exception& e) {
    DebugOutput(std::string("TFastIniFile: ") + e.what());
  }
}

void TFastIniFile::readText(std::string_view bytes) {
  const auto lines = SplitIniLines(bytes);
  // One slot per line, so line numbers index it directly. Slots of headers, keys and broken lines
  // stay empty, which ends a run of comments just as a blank line does.
  fileLines_.assign(lines.size(), std::string());
  TSectionInfo* current = nullptr;
  bool reportedBroken = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    IniLine line = ParseIniLine(lines[i].text);
    switch (line.kind) {
      case IniLineKind::Blank:
      case IniLineKind::Comment:
        fileLines_[i] = std::string(TrimIni(lines[i].text));
        break;
      case IniLineKind::Section: {
        TSectionInfo& info = sections_[IniNameKey(line.name)];
        if (info.Name.empty()) info.Name = std::string(line.name);
        info.FirstLine = i;  // a repeated header continues the section from here
        current = &info;
        break;
      }
      case IniLineKind::Key:
      case IniLineKind::Bare: {
        if (current == nullptr) break;  // before the first section
        std::string key = IniNameKey(line.name);
        // For a repeated key the last value and line win, while the first spelling of the name
        // stays.
        auto& kv = current->Values[key];
        if (kv.Name.empty()) kv.Name = std::string(line.name);
        kv.Value = std::string(line.value);
        current->KeyLines[key] = i;
        break;
      }
      case IniLineKind::Broken:
        if (!reportedBroken)
          DebugOutput(Utf8ToGbk(FileName().string()) + ": line " + std::to_string(i + 1) +
                      " holds a NUL byte and is skipped");
        reportedBroken = true;
        break;
    }
  }
}

const TSectionInfo* TFastIniFile::findSection(std::string_view section) const {
  auto it = sections_.find(IniNameKey(section));
  return it == sections_.end() ? nullptr : &it->second;
}

std::optional<std::string> TFastIniFile::FindValue(std::string_view section, std::string_view key) {
  const TSectionInfo* info = findSection(section);
  if (info == nullptr) return std::nullopt;
  auto it = info->Values.find(IniNameKey(key));
  if (it == info->Values.end()) return std::nullopt;
  return it->second.Value;
}

void TFastIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Must come before the lookups below, which create what they do not find; a refused entry then
  // leaves no empty section behind.
  CheckIniEntry(FileName(), section, key, value);  // the rewrite must read back as it was
  TSectionInfo& info = sections_[IniNameKey(section)];
  if (info.Name.empty()) info.Name = std::string(TrimIni(section));
  auto& kv = info.Values[IniNameKey(key)];
  if (kv.Name.empty()) kv.Name = std::string(TrimIni(key));
  kv.Value = std::string(value);
  // Set even when the value is unchanged. A key that was read keeps its line and so its place and
  // comments.
  dirty_ = true;
}

void TFastIniFile::DeleteKey(std::string_view section, std::string_view key) {
  auto it = sections_.find(IniNameKey(section));
  if (it == sections_.end()) return;
  std::string k = IniNameKey(key);
  // Both maps must lose the key: a line left behind would give a key written again later its old
  // place and comments. The section stays, even without keys, and its header is still written.
  it->second.Values.erase(k);
  it->second.KeyLines.erase(k);
  dirty_ = true;
}

void TFastIniFile::EraseSection(std::string_view section) {
  // A section written again under this name starts without a line, so it goes among the new ones
  // at the end.
  sections_.erase(IniNameKey(section));
  dirty_ = true;
}

std::vector<const TSectionInfo*> TFastIniFile::sectionsInOrder() const {
  std::vector<const TSectionInfo*> order;
  order.reserve(sections_.size());
  for (const auto& entry : sections_) order.push_back(&entry.second);
  // Sections read from the file have different lines, so names decide only among those created by
  // writes.
  std::sort(order.begin(), order.end(), [](const TSectionInfo* a, const TSectionInfo* b) {
    if (a->FirstLine != b->FirstLine) return a->FirstLine < b->FirstLine;
    return a->Name < b->Name;
  });
  return order;
}

void TFastIniFile::ReadSection(std::string_view section, std::vector<std::string>& keys) const {
  // A missing section and one without keys both give an empty list.
  keys.clear();
  if (const TSectionInfo* info = findSection(section))
    for (const KeyEntry& k : keysInOrder(*info)) keys.push_back(k.second->Name);
}

void TFastIniFile::ReadSections(std::vector<std::string>& sections) const {
  sections.clear();
  for (const TSectionInfo* info : sectionsInOrder()) sections.push_back(info->Name);
}

void TFastIniFile::ReadSectionValues(std::string_view section, std::vector<std::string>& lines) const {
  lines.clear();
  const TSectionInfo* info = findSection(section);
  if (info == nullptr) return;
  const auto keys = keysInOrder(*info);
  const size_t width = longestKey(keys);
  for (const KeyEntry& k : keys) lines.push_back(keyLine(*k.second, width));
}

// The run of ";" lines directly above a line of the file as read (no blank line between).
void TFastIniFile::appendCommentsAbove(std::string& out, size_t line, std::string_view indent) const {
  // Sections created by writes carry a number that is no real line, so they must be turned away
  // before indexing.
  if (!keepComments_ || line == TSectionInfo::kCreatedByWrite || line > fileLines_.size()) return;
  size_t first = line;
  while (first > 0 && !fileLines_[first - 1].empty() && fileLines_[first - 1].front() == ';') --first;
  for (size_t i = first; i < line; ++i) {
    out += indent;
    out += fileLines_[i];
    out += kLineBreak;
  }
}

std::string TFastIniFile::FileText() const {
  std::string out;
  for (const TSectionInfo* info : sectionsInOrder()) {
    appendCommentsAbove(out, info->FirstLine, "");
    out += "[" + info->Name + "]";
    out += kLineBreak;
    const auto keys = keysInOrder(*info);
    const size_t width = longestKey(keys);
    // Names are padded to the longest in their own section, so one long new key shifts the "=" of
    // all its neighbours.
    for (const KeyEntry& k : keys) {
      auto line = info->KeyLines.find(*k.first);
      if (line != info->KeyLines.end()) appendCommentsAbove(out, line->second, "  ");
      out += "  " + keyLine(*k.second, width);
      out += kLineBreak;
    }
    out += kLineBreak;
  }
  return out;
}

void TFastIniFile::UpdateFile() {
  if (!dirty_) return;
  // Each failure below sets the flag again before throwing, so a later call, or the destructor,
  // tries once more.
  dirty_ = false;
  const std::string text = FileText();
  if (stream_ != nullptr) {
    stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
    stream_->flush();
    if (stream_->good()) return;
    dirty_ = true;
    throw EIniFileError(Utf8ToGbk(FileName().string()) + ": cannot write to the stream");
  }
  // Ignores the text it is handed and returns the whole new one, so nothing is merged with what
  // the file holds by then.
  auto replaceAll = [&](const std::optional<std::string>&) -> std::optional<std::string> { return text; };
  if (std::optional<std::string> error = RewriteSharedFile(FileName(), kMaxIniFileBytes, replaceAll)) {
    dirty_ = true;
    throw EIniFileError(Utf8ToGbk(*error));
  }
}
