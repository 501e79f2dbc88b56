/*
 * Builds size and exact reads on the virtual Seek and Read, and gives a read-only file stream that
 * keeps its own position.
 */
#include "foundation/StreamBase.h"

#include <algorithm>

// Moves to the end and back, so nothing else may use the stream meanwhile.
int64_t TStream::GetSize() {
  int64_t position = Seek(0, soFromCurrent);
  int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count <= 0) return;
  if (Read(buffer, count) != count) throw EStreamError("Stream read error");
}

TFileStream::TFileStream(const std::filesystem::path& path) : file_(TReadOnlyFile::Open(path)) {
  if (!file_) throw EStreamError("Cannot open file \"" + path.string() + "\"");
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  // Seek does not limit the position; a negative one reads nothing.
  if (count <= 0 || position_ < 0) return 0;
  int64_t n = file_->ReadAt(static_cast<uint64_t>(position_), buffer, static_cast<size_t>(count));
  if (n > 0) position_ += n;
  return n;
}

int64_t TFileStream::Seek(int64_t offset, int origin) {
  switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    // An offset of -10 in a 100-byte file gives 90; a negative size counts as 0.
    case soFromEnd: position_ = std::max<int64_t>(file_->Size(), 0) + offset; break;
    default: break;
  }
  return position_;
}

int64_t TFileStream::Write(const void*, int64_t) { throw EStreamError("Stream write error"); }

void TFileStream::SetSize(int64_t) { throw EStreamError("Stream write error"); }
