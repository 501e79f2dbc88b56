#pragma once
// The mounted set of picture packages and the streams and string lists that read from it.
// Loaders ask the set first and fall back to the disk when a name is not in it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ReaderPackage.h"
#include "foundation/StreamBase.h"

// Mounts each package in order; one that fails writes "<path> , load package fail." to the
// debugger output and is skipped.
void InitializeVFS(const std::vector<std::filesystem::path>& packagePaths);
// Closes the packages; afterwards nothing is mounted.
void FinalizeVFS();
// True when a set is mounted and one of its packages holds the name.
bool VFSFileExists(std::string_view name);
// The mounted set, or nullptr.
TDynamicPkgReader* MountedPkgReader();

// What ReadClientFile gives: the bytes, or why there are none.
enum class TClientFileStatus { Read, Missing, TooLarge, Unreadable };
struct TClientFile {
  TClientFileStatus Status = TClientFileStatus::Missing;
  // Found in the mounted set rather than on disk (whatever the status).
  bool InPackage = false;
  std::vector<uint8_t> Bytes;
};

// A file the client loads by name (a picture, a resource list, a sound): the mounted set
// first, looked up once, then the disk at DiskPath(name). A file of more than maxBytes is
// not read (TooLarge); one the mounted set lists or the disk holds but that cannot be read
// whole is Unreadable. Safe on any thread while the mounted set stays as it is.
TClientFile ReadClientFile(std::string_view name, uint64_t maxBytes);

// The mounted set holds the name, or the disk has a file at DiskPath(name).
bool ClientFileExists(std::string_view name);

// A read-only stream over one entry. The lock keeps one seek-and-read of the stream whole.
class TPkgFile : public TStream {
 public:
  explicit TPkgFile(const ITPkgReader* reader) : reader_(reader) {}

  // True when the name is found; the position becomes 0. Raises EPkgError
  // "should attach to some package first.?" without a reader.
  bool Open(std::string_view name);
  // -1 when the position lies outside the entry; else min(count, size - position) bytes
  // (or the package file's read result when that fails).
  int64_t Read(void* buffer, int64_t count) override;
  // Origin 0 from the start, 1 from the position, 2 from the end; others keep the position.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Write(const void* buffer, int64_t count) override;  // raises: read-only
  void SetSize(int64_t size) override;                        // raises: read-only

  const TObjPkgFileInfo& Info() const { return info_; }

 private:
  std::mutex lock_;
  const ITPkgReader* reader_;
  TObjPkgFileInfo info_;
  int64_t position_ = 0;
};

// A stream on the mounted set.
class TVirtualFile : public TStream {
 public:
  TVirtualFile();
  bool Open(std::string_view name) { return file_->Open(name); }
  // Open without raising: false when nothing is mounted or no package holds the name.
  bool TryOpen(std::string_view name) { return MountedPkgReader() != nullptr && file_->Open(name); }
  int64_t Read(void* buffer, int64_t count) override { return file_->Read(buffer, count); }
  int64_t Seek(int64_t offset, int origin) override { return file_->Seek(offset, origin); }
  int64_t Write(const void* buffer, int64_t count) override;  // raises: read-only
  void SetSize(int64_t size) override;                        // raises: read-only

 private:
  std::unique_ptr<TPkgFile> file_;
};

// Lines of a text entry (split at CR LF, CR or LF).
class TStringListPkg {
 public:
  explicit TStringListPkg(const ITPkgReader* reader) : reader_(reader) {}
  // Raises EPkgError "package not Attached!" without a reader, "packge open file fail!" when
  // the name is missing or its bytes cannot be read.
  void LoadFromFile(std::string_view name);
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines, each followed by CR LF.
  std::string Text() const;

 private:
  const ITPkgReader* reader_;
  std::vector<std::string> lines_;
};

// A string list on the mounted set: its loading and its text come from the inner list.
class VFS_TStringList {
 public:
  VFS_TStringList();
  void LoadFromFile(std::string_view name) { list_->LoadFromFile(name); }
  std::string Text() const { return list_->Text(); }
  const std::vector<std::string>& Lines() const { return list_->Lines(); }

 private:
  std::unique_ptr<TStringListPkg> list_;
};
