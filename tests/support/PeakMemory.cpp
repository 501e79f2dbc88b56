/*
 * Measures memory growth through two Linux proc files: the constructor resets the kernel's
 * high-water mark and notes the current resident size, and Grown later subtracts that note from
 * the new mark. A figure that cannot be read or reset becomes an empty optional, which Grown
 * passes on.
 */
#include "tests/support/PeakMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
std::optional<uint64_t> statusField(const char* name) {
  FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return std::nullopt;
  std::optional<uint64_t> value;
  char line[256];
  const size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, file)) {
    // The colon check keeps a longer field name with the same prefix from matching.
    if (std::strncmp(line, name, length) != 0 || line[length] != ':') continue;
    const char* digits = line + length + 1;
    while (*digits == ' ' || *digits == '\t') ++digits;
    uint64_t kb = 0;
    if (std::from_chars(digits, line + std::strlen(line), kb).ec == std::errc{}) value = kb * 1024;
    break;
  }
  std::fclose(file);
  return value;
}

bool resetPeak() {
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, "5", 1) == 1;
  ::close(fd);
  return ok;
}

}  // namespace

TPeakMemoryScope::TPeakMemoryScope() {
  // A failed reset leaves the start empty, so an old peak is not mistaken for growth.
  if (resetPeak()) startResident_ = statusField("VmRSS");
}

std::optional<uint64_t> TPeakMemoryScope::Grown() const {
  if (!startResident_) return std::nullopt;
  const auto peak = statusField("VmHWM");
  if (!peak) return std::nullopt;
  // A peak at or below the start gives 0 instead of a wrapped unsigned difference.
  return *peak > *startResident_ ? *peak - *startResident_ : 0;
}

void WriteSparseFile(const char* path, const void* head, uint64_t headSize, uint64_t size) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error(std::string("cannot create ") + path);
  // ftruncate extends the file past the head without storing the gap; a size below headSize would
  // cut the head.
  const bool ok = ::write(fd, head, headSize) == static_cast<ssize_t>(headSize) &&
                  ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error(std::string("cannot write ") + path);
}
