#pragma once
// The byte streams that readers take: a stream over a file on disk, a stream over an entry
// of the picture package (foundation/VirtualFileSystem.h). Positions and sizes are 64-bit.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/ReadOnlyFile.h"

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Seek origins.
inline constexpr int soFromBeginning = 0;
inline constexpr int soFromCurrent = 1;
inline constexpr int soFromEnd = 2;

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes at the position and moves past them; the count read (0 or -1
  // at the end, as each stream says; -1 on failure).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Moves the position; the new position.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual void SetSize(int64_t size) = 0;

  int64_t GetPosition() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t position) { Seek(position, soFromBeginning); }
  int64_t GetSize();
  // Reads exactly count bytes or raises EStreamError.
  void ReadBuffer(void* buffer, int64_t count);
};

// A file on disk, read-only.
class TFileStream : public TStream {
 public:
  // Raises EStreamError when the file cannot be opened for reading.
  explicit TFileStream(const std::filesystem::path& path);

  int64_t Read(void* buffer, int64_t count) override;  // 0 at the end
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Write(const void* buffer, int64_t count) override;  // raise: read-only
  void SetSize(int64_t size) override;                        // raise: read-only

 private:
  std::unique_ptr<TReadOnlyFile> file_;
  int64_t position_ = 0;
};
