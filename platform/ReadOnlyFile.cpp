/*
 * Owns one descriptor from a successful open until destruction, and asks the system for size and
 * data on each call, caching neither.
 */
#include "platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

std::unique_ptr<TReadOnlyFile> TReadOnlyFile::Open(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Checks the opened descriptor, not the path, so the answer is about the very file that will be
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TReadOnlyFile>(new TReadOnlyFile(fd));
}

TReadOnlyFile::~TReadOnlyFile() { ::close(fd_); }

int64_t TReadOnlyFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t TReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return -1;
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // pread may return less than asked, so only 0 means the end: 100 bytes at offset 950 of a
    // 1000-byte file give 50, then 0, and 50 is returned.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}
