/*
 * Wraps mmap behind three factory functions that return either a complete mapping or null. Each
 * fills in a fresh object step by step, and the destructor undoes just what has been recorded so
 * far, so an early return needs no clean-up of its own.
 */
#include "platform/SharedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int protection(bool writable) { return writable ? PROT_READ | PROT_WRITE : PROT_READ; }

// mmap refuses a zero length and reports failure as MAP_FAILED rather than null; both come back as
// null here.
void* mapView(int fd, size_t size, bool writable, int flags) {
  if (size == 0) return nullptr;
  void* view = mmap(nullptr, size, protection(writable), flags, fd, 0);
  return view == MAP_FAILED ? nullptr : view;
}

}  // namespace

SharedMemory::~SharedMemory() {
  if (view_) munmap(view_, size_);
  if (fd_ >= 0) close(fd_);
  if (created_) shm_unlink(name_.c_str());
}

// A writable view is shared, so stores reach the file; a read-only one is private. The descriptor
// is not kept in fd_, or the destructor would close the caller's.
std::unique_ptr<SharedMemory> SharedMemory::MapFile(int fd, size_t size, bool writable) {
  if (fd < 0) return nullptr;
  if (size == 0) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) return nullptr;
    size = static_cast<size_t>(st.st_size);
  }
  std::unique_ptr<SharedMemory> mapping(new SharedMemory);
  mapping->view_ = mapView(fd, size, writable, writable ? MAP_SHARED : MAP_PRIVATE);
  if (!mapping->view_) return nullptr;
  mapping->size_ = size;
  return mapping;
}

std::unique_ptr<SharedMemory> SharedMemory::MapAnonymous(size_t size, bool writable) {
  std::unique_ptr<SharedMemory> mapping(new SharedMemory);
  mapping->view_ = mapView(-1, size, writable, MAP_PRIVATE | MAP_ANONYMOUS);
  if (!mapping->view_) return nullptr;
  mapping->size_ = size;
  return mapping;
}

std::unique_ptr<SharedMemory> SharedMemory::MapNamed(const std::string& name, size_t size,
                                                     bool writable) {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
      name.size() > 250)
    return nullptr;
  std::unique_ptr<SharedMemory> mapping(new SharedMemory);
  mapping->name_ = "/" + name;
  // A creator needs write access to give the block its size, whatever the view is.
  int fd = shm_open(mapping->name_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    // Recorded before the size is set: if ftruncate fails, dropping the mapping closes and unlinks
    // the new block.
    mapping->fd_ = fd;
    mapping->created_ = true;
    if (size == 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
  } else {
    // Only a name already taken leads on to opening. created_ stays false on this path, so the
    // destructor leaves the creator's block in place.
    if (errno != EEXIST) return nullptr;
    fd = shm_open(mapping->name_.c_str(), writable ? O_RDWR : O_RDONLY, 0);
    if (fd < 0) return nullptr;
    mapping->fd_ = fd;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) return nullptr;
    size = static_cast<size_t>(st.st_size);  // an existing block keeps its size
    mapping->ownedByCurrentUser_ = st.st_uid == geteuid();
  }
  mapping->view_ = mapView(fd, size, writable, MAP_SHARED);
  if (!mapping->view_) return nullptr;
  mapping->size_ = size;
  return mapping;
}
