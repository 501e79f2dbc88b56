/*
 * Parses a package's directory once, when its reader is built, into a list of entries and a hash
 * index from lower-cased stored name to list position. A lookup brings the asked name into the
 * same form and probes the index; the set of packages makes that key once and tries its readers in
 * the order they were added. A found entry gives size, offset and a plain pointer to the open
 * file, which the reader owns, so a result must not be used after its reader is gone.
 */
#include "foundation/ReaderPackage.h"

#include <algorithm>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace {

// Five leading bytes, then three 4-byte numbers at 5, 9 and 13: 5 + 3 * 4 = 17, where the names
// begin.
constexpr size_t kHeadSize = 17;
constexpr size_t kFirstRead = 100;
// No real package has a directory near this (20,000 entries take about 1 MiB).
constexpr uint32_t kMaxDirectory = 64u << 20;
// The least the directory buffer grows to: after the first 100 bytes it goes to 65536, then
// doubles, capped at the directory's end.
constexpr size_t kDirectoryChunk = 64u << 10;

// Replaces every occurrence of from that starts on a character boundary.
std::string replaceAllGbk(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  // Steps by whole characters, because the second byte of a GBK character can equal a backslash.
  // Replaced text is not scanned again, so three backslashes become two. An empty pattern would
  // match without advancing, hence the test for it.
  for (size_t i = 0; i < text.size();) {
    if (!from.empty() && text.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
      continue;
    }
    size_t n = GbkCharLength(text, i);
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

// The program folder in the form names take after the first two steps; converted once per
// folder, since every lookup needs it.
const std::string& programFolderKey() {
  // One cache per thread needs no lock. The returned reference stays usable on that thread, but
  // its text changes when the program folder does.
  thread_local std::filesystem::path source;
  thread_local std::string key;
  if (key.empty() || source.native() != ProgramFolder().native()) {
    source = ProgramFolder();
    std::string folder = Utf8ToGbk(source.string());
    key = GbkLowerAscii(replaceAllGbk(replaceAllGbk(folder, "\\\\", "\\"), "/", "\\"));
    // The closing backslash keeps the match to whole folder names: "c:\game\" is cut from
    // "c:\game\a.fhe" but not from "c:\game2\a.fhe". It also keeps the key from being empty.
    if (key.empty() || key.back() != '\\') key += '\\';
  }
  return key;
}

// Little-endian, put together byte by byte, so p needs no alignment and the host's byte order does
// not matter.
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string pathKey(const std::filesystem::path& path) { return GbkLowerAscii(path.string()); }

}  // namespace

std::string NormalizePkgName(std::string_view gbkName) {
  std::string name = replaceAllGbk(gbkName, "\\\\", "\\");
  name = replaceAllGbk(name, "/", "\\");
  name = GbkLowerAscii(name);
  name = replaceAllGbk(name, programFolderKey(), "");
  name = replaceAllGbk(name, "_png.fh", ".fhe");
  name = replaceAllGbk(name, "_bmp.fh", ".fhe");
  name = replaceAllGbk(name, ".png", ".fhe");
  return replaceAllGbk(name, ".bmp", ".fhe");
}

int64_t TPkgPackageFile::ReadAt(uint64_t offset, void* buffer, size_t count) {
  std::lock_guard guard(lock_);
  return file_->ReadAt(offset, buffer, count);
}

void ITPkgReader::Unsupported() const { throw EPkgError("you can't call this function!"); }

// ---- TBinaryDataReader

bool TBinaryDataReader::ReadU32(uint32_t& value) {
  // SetPosition takes any value, so the position is tested first; otherwise the unsigned
  // subtraction would wrap.
  if (position_ > data_.size() || data_.size() - position_ < 4) return false;
  value = readU32(data_.data() + position_);
  position_ += 4;
  return true;
}

bool TBinaryDataReader::ReadText(std::string& text) {
  // A position past the end counts as the end, which gives an empty text and false. An empty text
  // closed by a zero byte gives true.
  size_t start = std::min(position_, data_.size());
  const uint8_t* begin = data_.data() + start;
  const uint8_t* end = data_.data() + data_.size();
  const uint8_t* zero = std::find(begin, end, uint8_t{0});
  text.assign(reinterpret_cast<const char*>(begin), static_cast<size_t>(zero - begin));
  position_ = static_cast<size_t>(zero - data_.data()) + (zero != end ? 1 : 0);
  return zero != end;
}

bool TBinaryDataReader::SkipText() {
  std::string ignored;
  return ReadText(ignored);
}

bool TBinaryDataReader::Skip(size_t count) {
  // Comparing with the bytes left, not adding count to the position, keeps a huge count from
  // overflowing.
  if (position_ > data_.size() || data_.size() - position_ < count) {
    position_ = data_.size();
    return false;
  }
  position_ += count;
  return true;
}

// ---- TPkgReader

TPkgReader::TPkgReader(const std::filesystem::path& path) {
  // A refusal can come after the file is already held. Clearing everything lets go of it and
  // leaves Count() at 0, which TDynamicPkgReader::Add takes as the sign of failure.
  if (!open(path)) {
    entries_.clear();
    index_.clear();
    file_.reset();
    package_ = {};
  }
}

bool TPkgReader::open(const std::filesystem::path& path) {
  auto disk = TReadOnlyFile::Open(path);
  if (!disk) return false;
  // Must be asked before disk is moved into the shared file object.
  const int64_t fileSize = disk->Size();
  file_ = std::make_shared<TPkgPackageFile>(std::move(disk));

  uint8_t head[kFirstRead] = {};
  const int64_t got = file_->ReadAt(0, head, kFirstRead);
  // A read error gives -1 and so fails the first test as well.
  if (got < static_cast<int64_t>(kHeadSize) || fileSize < got) return false;
  const uint32_t total = readU32(head + 5);
  const uint32_t count = readU32(head + 9);
  const uint32_t dirEnd = readU32(head + 13);
  // From here on dirEnd is at least 17, which the subtraction of kHeadSize below relies on.
  if (dirEnd < kHeadSize || total < dirEnd || count > 0x7FFFFFFFu) return false;
  if (dirEnd > kMaxDirectory) {
    DebugOutput(path.string() + " , directory of " + std::to_string(dirEnd) + " bytes, package refused.");
    return false;
  }
  // The directory must lie in the file before any of it is allocated.
  if (static_cast<int64_t>(dirEnd) > fileSize) return false;
  // Every entry takes at least a name's zero byte and 8 bytes of tables.
  if (uint64_t(count) * 9 > uint64_t(dirEnd) - kHeadSize) return false;

  // Read as the names are parsed, so a directory that only claims its size costs nothing.
  std::vector<uint8_t> dir(head, head + std::min<size_t>(dirEnd, static_cast<size_t>(got)));
  // Extends dir to the given end, capped at the directory's end, reading just the missing bytes; a
  // short read fails. The resize may move the buffer, so pointers into dir must be taken anew
  // afterwards.
  auto readUpTo = [&](size_t end) {
    end = std::min<size_t>(end, dirEnd);
    if (end <= dir.size()) return true;
    const size_t from = dir.size();
    dir.resize(end);
    return file_->ReadAt(from, dir.data() + from, end - from) == static_cast<int64_t>(end - from);
  };

  std::vector<std::string> names;
  size_t position = kHeadSize;
  while (names.size() < count) {
    const uint8_t* start = dir.data() + std::min(position, dir.size());
    const uint8_t* end = dir.data() + dir.size();
    const uint8_t* zero = std::find(start, end, uint8_t{0});
    // This test must precede the one for an empty name: when the buffer is used up, start, zero
    // and end are all equal. After growing, the loop tries the same name again from its first
    // byte, so a name cut by the buffer's end is read whole.
    if (zero == end) {
      if (dir.size() >= dirEnd || !readUpTo(std::max(dir.size() * 2, kDirectoryChunk))) return false;
      continue;
    }
    if (zero == start) {
      DebugOutput(path.string() + " , entry " + std::to_string(names.size()) + " has no name, package refused.");
      return false;
    }
    names.emplace_back(reinterpret_cast<const char*>(start), static_cast<size_t>(zero - start));
    position = static_cast<size_t>(zero - dir.data()) + 1;
  }
  // The tables start at the next multiple of 4: names ending at 30 give (30 + 3) & ~3 = 32. All
  // offsets come first, then all sizes, 4 bytes each. The sums are 64-bit so that they cannot
  // wrap.
  const uint64_t offsets = (uint64_t(position) + 3) & ~uint64_t{3};
  if (offsets + uint64_t(count) * 8 > dirEnd || !readUpTo(offsets + size_t{count} * 8)) return false;

  entries_.reserve(count);
  index_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t offset = readU32(dir.data() + offsets + 4 * uint64_t(i));
    const uint64_t size = readU32(dir.data() + offsets + 4 * uint64_t(count) + 4 * uint64_t(i));
    if (offset + size > static_cast<uint64_t>(fileSize)) {
      DebugOutput(path.string() + " , entry " + names[i] + " lies past the end of the package, skipped.");
      continue;
    }
    Entry entry{std::move(names[i]), {static_cast<int64_t>(size), static_cast<int64_t>(offset), file_.get()}};
    // Indexed before the entry is moved away, while its name is intact and entries_.size() is
    // still the place it will take. That place can be lower than i once entries were skipped. Of
    // equal names the first stays in the index; later ones are still counted and listed.
    index_.emplace(GbkLowerAscii(entry.Name), entries_.size());
    entries_.push_back(std::move(entry));
  }
  package_ = {static_cast<int64_t>(total), 0, file_.get()};
  return true;
}

// Stored names are only lower-cased for the index, so a name lookup reaches just those stored with
// "\" and ".fhe", relative to the program folder.
std::string TPkgReader::LookupKey(std::string_view name) { return GbkLowerAscii(NormalizePkgName(name)); }

const TPkgReader::Entry* TPkgReader::findKey(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

const TPkgReader::Entry* TPkgReader::find(std::string_view name) const {
  return index_.empty() ? nullptr : findKey(LookupKey(name));
}

bool TPkgReader::FindKey(const std::string& key, TObjPkgFileInfo& info) const {
  const Entry* entry = findKey(key);
  info = entry ? entry->Info : TObjPkgFileInfo{};
  return entry != nullptr;
}

bool TPkgReader::Exists(std::string_view name) const { return find(name) != nullptr; }

int64_t TPkgReader::GetEntrySize(std::string_view name) const {
  const Entry* entry = find(name);
  return entry ? entry->Info.Size : -1;
}

bool TPkgReader::FindEntry(std::string_view name, TObjPkgFileInfo& info) const {
  const Entry* entry = find(name);
  info = entry ? entry->Info : TObjPkgFileInfo{};
  return entry != nullptr;
}

void TPkgReader::ForEachEntry(const TPkgEntryCallback& callback, intptr_t value1, intptr_t value2) const {
  for (const Entry& entry : entries_) callback(entry.Name, value1, value2);
}

// ---- TDynamicPkgReader

bool TDynamicPkgReader::Add(const std::filesystem::path& path) {
  // Compared as text before the file is opened: a relative and a full path to one file count as
  // two.
  std::string key = pathKey(path);
  for (const auto& [known, reader] : readers_)
    if (known == key) return false;
  auto reader = std::make_unique<TPkgReader>(path);
  if (reader->Count() == 0) return false;
  readers_.emplace_back(std::move(key), std::move(reader));
  return true;
}

bool TDynamicPkgReader::Exists(std::string_view name) const {
  TObjPkgFileInfo info;
  return FindEntry(name, info);
}

int64_t TDynamicPkgReader::GetEntrySize(std::string_view name) const {
  TObjPkgFileInfo info;
  return FindEntry(name, info) ? info.Size : -1;
}

bool TDynamicPkgReader::FindEntry(std::string_view name, TObjPkgFileInfo& info) const {
  const std::string key = TPkgReader::LookupKey(name);
  for (const auto& entry : readers_)
    if (entry.second->FindKey(key, info)) return true;
  // With no package mounted the loop never touches info, so it is reset here.
  info = {};
  return false;
}

// A name held by several packages is reported once for each, including those a lookup would not
// choose.
void TDynamicPkgReader::ForEachEntry(const TPkgEntryCallback& callback, intptr_t value1, intptr_t value2) const {
  for (const auto& entry : readers_) entry.second->ForEachEntry(callback, value1, value2);
}
