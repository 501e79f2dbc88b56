/*
 * Keeps its own bytes and one position that Read() and Seek() share; writing and resizing throw.
 */
#pragma once
// A read-only stream over bytes in memory, for readers that take a TStream.

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/StreamBase.h"

class TMemoryStream : public TStream {
 public:
  explicit TMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Seek() does not check its target, so the position may be negative or past the end; both read
    // as end of stream.
    if (count <= 0 || position_ < 0 || position_ >= static_cast<int64_t>(bytes_.size())) return 0;
    // Gives what is left when less than count remains: at position 8 of 10 bytes, asking for 4
    // returns 2.
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes_.size()) - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  int64_t Seek(int64_t offset, int origin) override {
    if (origin == soFromBeginning) position_ = offset;
    else if (origin == soFromCurrent) position_ += offset;
    else if (origin == soFromEnd) position_ = static_cast<int64_t>(bytes_.size()) + offset;
    return position_;
  }
  int64_t Write(const void*, int64_t) override { throw EStreamError("Stream write error"); }
  void SetSize(int64_t) override { throw EStreamError("Stream write error"); }

 private:
  std::string bytes_;
  int64_t position_ = 0;
};
