#pragma once
// Mapped memory: a view of a file, of private memory, or of a named block that another
// process can open (POSIX shared memory). The object owns its view and descriptor;
// a named block it created is removed again when it goes, so none outlives the run.

#include <cstddef>
#include <memory>
#include <string>

class SharedMemory {
 public:
  // A view of an open file (size 0: the whole file). The descriptor stays the caller's.
  static std::unique_ptr<SharedMemory> MapFile(int fd, size_t size, bool writable);
  // Private zero-filled memory of this size.
  static std::unique_ptr<SharedMemory> MapAnonymous(size_t size, bool writable);
  // A named block: created with this size, or, when it already exists, opened with the
  // size it has. The name is a single plain name (no "/"); null on any failure.
  static std::unique_ptr<SharedMemory> MapNamed(const std::string& name, size_t size, bool writable);

  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  ~SharedMemory();

  void* View() const { return view_; }
  size_t Size() const { return size_; }
  // True when this object created the named block (and so removes it).
  bool Created() const { return created_; }
  // True when the named block belongs to this process's user (always for other views).
  bool OwnedByCurrentUser() const { return ownedByCurrentUser_; }

 private:
  SharedMemory() = default;
  void* view_ = nullptr;
  size_t size_ = 0;
  int fd_ = -1;  // owned: the shared-memory object's descriptor
  bool created_ = false;
  bool ownedByCurrentUser_ = true;
  std::string name_;
};
