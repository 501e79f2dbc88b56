#pragma once
// A file opened for reading only, read by positioned reads: several readers of one file
// never share a file position, so none of them has to seek.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

class TReadOnlyFile {
 public:
  // nullptr when the file cannot be opened for reading (or is a folder).
  static std::unique_ptr<TReadOnlyFile> Open(const std::filesystem::path& path);
  ~TReadOnlyFile();
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

  // The file's current size in bytes, or -1 when it cannot be taken.
  int64_t Size() const;

  // Reads up to count bytes at offset; fewer only at the end of the file. The count read,
  // or -1 on a read error. Safe from several threads at once.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) const;

  int Descriptor() const { return fd_; }

 private:
  explicit TReadOnlyFile(int fd) : fd_(fd) {}
  int fd_;
};
