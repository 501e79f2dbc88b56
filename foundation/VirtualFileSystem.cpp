/*
 * Keeps one process-wide set of mounted packages and reads named entries from it as whole files,
 * as streams or as lists of lines. InitializeVFS builds the set and FinalizeVFS destroys it, while
 * everything else borrows a raw pointer through MountedPkgReader. TVirtualFile and VFS_TStringList
 * take that pointer once, in their constructors, so the set has to be mounted before they are
 * built and stay mounted while they are in use. ReadClientFile turns to the disk only when the set
 * has no entry of the name.
 */
#include "foundation/VirtualFileSystem.h"

#include <algorithm>

#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/ReadOnlyFile.h"

namespace {

std::unique_ptr<TDynamicPkgReader>& mountedSet() {
  static std::unique_ptr<TDynamicPkgReader> set;
  return set;
}

// Being noreturn lets the Write overrides, which have an int64_t result, end in this call without
// a return statement.
[[noreturn]] void raiseReadOnly() { throw EPkgError("you can't call this function!"); }

}  // namespace

void InitializeVFS(const std::vector<std::filesystem::path>& packagePaths) {
  auto set = std::make_unique<TDynamicPkgReader>();
  for (const auto& path : packagePaths)
    if (!set->Add(path)) DebugOutput(path.string() + " , load package fail.");
  // Replaces the previous set only after the paths have been tried. The old set dies here, so
  // pointers taken from it earlier dangle.
  mountedSet() = std::move(set);
}

void FinalizeVFS() { mountedSet().reset(); }

TDynamicPkgReader* MountedPkgReader() { return mountedSet().get(); }

namespace {

// Reads size bytes through readAt(buffer, count), which gives the count read or -1.
template <typename ReadAt>
void readWhole(TClientFile& result, int64_t size, uint64_t maxBytes, ReadAt readAt) {
  if (size < 0) {
    result.Status = TClientFileStatus::Unreadable;
    return;
  }
  // Checked before the buffer is sized, so an oversized file costs no allocation. With maxBytes
  // 100, a size of 100 is still read and 101 is TooLarge.
  if (static_cast<uint64_t>(size) > maxBytes) {
    result.Status = TClientFileStatus::TooLarge;
    return;
  }
  result.Bytes.resize(static_cast<size_t>(size));
  // An empty file counts as Read without calling readAt. A short count or -1 falls through, and
  // the partial bytes are dropped.
  if (size == 0 || readAt(result.Bytes.data(), result.Bytes.size()) == size) {
    result.Status = TClientFileStatus::Read;
    return;
  }
  result.Bytes.clear();
  result.Status = TClientFileStatus::Unreadable;
}

}  // namespace

TClientFile ReadClientFile(std::string_view name, uint64_t maxBytes) {
  TClientFile result;
  TObjPkgFileInfo info;
  if (const TDynamicPkgReader* set = MountedPkgReader(); set != nullptr && set->FindEntry(name, info)) {
    result.InPackage = true;
    // An entry without a File passes -1 and ends as Unreadable, so a listed name does not fall
    // back to a disk copy.
    readWhole(result, info.File ? info.Size : -1, maxBytes, [&](void* buffer, size_t count) {
      return info.File->ReadAt(static_cast<uint64_t>(info.Offset), buffer, count);
    });
    return result;
  }
  const std::unique_ptr<TReadOnlyFile> file = TReadOnlyFile::Open(DiskPath(name));
  if (!file) return result;  // Missing
  readWhole(result, file->Size(), maxBytes, [&](void* buffer, size_t count) { return file->ReadAt(0, buffer, count); });
  return result;
}

bool ClientFileExists(std::string_view name) {
  if (VFSFileExists(name)) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(DiskPath(name), ec);
}

bool VFSFileExists(std::string_view name) {
  const TDynamicPkgReader* set = MountedPkgReader();
  return set != nullptr && set->Exists(name);
}

// ---- TPkgFile

bool TPkgFile::Open(std::string_view name) {
  if (reader_ == nullptr) throw EPkgError("should attach to some package first.?");
  std::lock_guard guard(lock_);
  position_ = 0;
  return reader_->FindEntry(name, info_);
}

int64_t TPkgFile::Read(void* buffer, int64_t count) {
  std::lock_guard guard(lock_);
  if (position_ < 0 || position_ >= info_.Size || info_.File == nullptr) return -1;
  // The position is below Size here, so the upper bound is positive. At position 90 of 100 a count
  // of 20 becomes 10, and a negative count becomes 0.
  const int64_t wanted = std::clamp<int64_t>(count, 0, info_.Size - position_);
  const int64_t got = info_.File->ReadAt(static_cast<uint64_t>(info_.Offset + position_), buffer,
                                         static_cast<size_t>(wanted));
  if (got > 0) position_ += got;
  return got;
}

int64_t TPkgFile::Seek(int64_t offset, int origin) {
  std::lock_guard guard(lock_);
  switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    // Results are not clamped: any position is stored, and Read answers -1 when it lies outside
    // the entry.
    case soFromEnd: position_ = info_.Size + offset; break;
    default: break;
  }
  return position_;
}

int64_t TPkgFile::Write(const void*, int64_t) { raiseReadOnly(); }
void TPkgFile::SetSize(int64_t) { raiseReadOnly(); }

// ---- TVirtualFile

TVirtualFile::TVirtualFile() : file_(std::make_unique<TPkgFile>(MountedPkgReader())) {}
int64_t TVirtualFile::Write(const void*, int64_t) { raiseReadOnly(); }
void TVirtualFile::SetSize(int64_t) { raiseReadOnly(); }

// ---- string lists

void TStringListPkg::LoadFromFile(std::string_view name) {
  if (reader_ == nullptr) throw EPkgError("package not Attached!");
  TPkgFile file(reader_);
  if (!file.Open(name)) throw EPkgError("packge open file fail!");
  const int64_t size = file.Info().Size;
  std::string bytes(static_cast<size_t>(size), '\0');
  // An entry of size 0 reads -1 at once; anything short of the whole entry is a failure.
  if (size > 0 && file.Read(bytes.data(), size) != size) throw EPkgError("packge open file fail!");
  // Cleared only once the whole entry is in memory, so a failed load keeps the previous lines.
  lines_.clear();
  size_t start = 0;
  // "a\r\nb\n\nc" gives "a", "b", "" and "c": CR LF counts as one break, and two LFs enclose an
  // empty line.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines_.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Keeps a last line that has no break; a break at the very end adds no empty line.
  if (start < bytes.size()) lines_.push_back(bytes.substr(start));
}

std::string TStringListPkg::Text() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

VFS_TStringList::VFS_TStringList() : list_(std::make_unique<TStringListPkg>(MountedPkgReader())) {}
