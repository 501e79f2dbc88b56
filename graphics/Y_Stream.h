#pragma once
// The whole-file memory and the cursor over it that the picture readers work on. A range
// is never read past its end: a request beyond it raises EGameReadStreamError.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "graphics/Y_Types.h"
#include "platform/ReadOnlyFile.h"

class TVirtualFile;

class EGameReadStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A cursor over a fixed range of bytes it does not own.
class TGameReadStream {
 public:
  TGameReadStream(const uint8_t* start, const uint8_t* stop);
  virtual ~TGameReadStream() = default;
  TGameReadStream(const TGameReadStream&) = delete;
  TGameReadStream& operator=(const TGameReadStream&) = delete;

  // Copies Count bytes from the position and moves past them.
  void Read(void* Buffer, uint32_t Count);
  // Copies Count bytes from Offset; the position stays.
  void ReadAt(uint32_t Offset, void* Buffer, uint32_t Count) const;
  // The address of the position, which moves by Count; nothing is copied.
  const uint8_t* Take(uint32_t Count);
  // Start + Offset; Offset may be the size (the address just behind the range).
  const uint8_t* AddressAt(uint32_t Offset) const;
  void SetPosition(uint32_t position) { Position = position; }
  uint32_t GetPosition() const { return Position; }
  virtual uint32_t GetSize() const;

  // The read procedure the tile-picture reader takes: Stream.Read(Buffer, Count).
  static void ReadProc(TGameReadStream& Stream, void* Buffer, uint32_t Count);

 protected:
  TGameReadStream() = default;
  void cover(const uint8_t* start, const uint8_t* stop);

  const uint8_t* Start = nullptr;
  const uint8_t* Stop = nullptr;
  uint32_t Position = 0;

 private:
  void check(uint64_t offset, uint64_t count) const;
};

// A stream over a whole file: mapped from the disk when it can be, else read into memory.
class TGameFileReadStream : public TGameReadStream {
 public:
  // Raises EGameReadStreamError when the file cannot be opened or read, or holds 4 GiB or more.
  static std::unique_ptr<TGameFileReadStream> Create(const std::filesystem::path& FileName);
  // A copy of a file inside the picture package, read from its start. Raises
  // EGameReadStreamError when it cannot be read whole.
  static std::unique_ptr<TGameFileReadStream> CreateFromVirtualFile(TVirtualFile& File);
  ~TGameFileReadStream() override;

  bool IsMapped() const { return Mapping != nullptr; }

 private:
  TGameFileReadStream() = default;

  std::unique_ptr<TReadOnlyFile> FileHandle;  // open while mapped
  TSharedMappingHandle Mapping;
  void* View = nullptr;
  std::vector<uint8_t> Buffer;  // the file when it is not mapped
};
