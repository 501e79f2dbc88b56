/*
 * Packs bytes behind a 4-byte length and unpacks them again, refusing a stream that does not yield
 * exactly that length. Packing compresses in one call into a buffer of worst-case size; unpacking
 * checks the length against the limit and then inflates step by step into a growing string. A
 * failure to pack throws, while a failure to unpack returns false.
 */
#include "foundation/MyZip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

constexpr size_t kFirstChunk = 64 * 1024;

// Ends the stream on every way out of inflateExactly, but only if it was opened. A copy would end
// the same stream twice, so copying is barred.
struct Inflater {
  z_stream zs{};
  bool ready = false;
  Inflater() { ready = inflateInit(&zs) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&zs);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

// Inflates the whole stream at in into data, which must come to exactly length bytes. The
// output grows as the stream delivers, so a false length costs no memory.
bool inflateExactly(const uint8_t* in, size_t count, uint32_t length, std::string& data) {
  if (count > UINT_MAX) return false;
  Inflater inflater;
  if (!inflater.ready) return false;
  z_stream& zs = inflater.zs;
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = static_cast<uInt>(count);
  data.clear();
  size_t produced = 0;
  unsigned char beyond = 0;  // where a byte past the announced length would land
  for (;;) {
    // For a length of 200000 the buffer grows to 65536, 131072 and then 200000, each time only
    // after the earlier room has been filled.
    if (produced == data.size() && data.size() < length) {
      data.resize(std::min<size_t>(length, std::max(kFirstChunk, data.size() * 2)));
    }
    // Once all announced bytes are there, a one-byte probe lets inflate read on to the end of the
    // stream. A length of 0 starts this way at once.
    const bool full = produced == length;
    zs.next_out = full ? &beyond : reinterpret_cast<Bytef*>(data.data()) + produced;
    zs.avail_out = full ? 1 : static_cast<uInt>(data.size() - produced);
    const int ret = inflate(&zs, Z_NO_FLUSH);
    if (full && zs.avail_out == 0) return false;  // more data than announced
    if (!full) produced = data.size() - zs.avail_out;
    if (ret == Z_STREAM_END) return produced == length;
    if (ret != Z_OK) return false;  // damaged, or the input ended inside the stream
  }
}

}  // namespace

std::string ZipBuffer(const void* source, size_t count) {
  if (count > UINT32_MAX) throw std::length_error("ZipBuffer: data too long for a packed string");
  uLongf bound = compressBound(static_cast<uLong>(count));
  std::string packed(4 + bound, '\0');
  const auto length = static_cast<uint32_t>(count);
  for (int i = 0; i < 4; ++i) packed[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  if (compress2(reinterpret_cast<Bytef*>(packed.data()) + 4, &bound,
                static_cast<const Bytef*>(source), static_cast<uLong>(count), 9) != Z_OK) {
    throw std::runtime_error("ZipBuffer: compression failed");
  }
  // compress2 has replaced the worst-case bound with the size it really used.
  packed.resize(4 + bound);
  return packed;
}

std::string ZipString(std::string_view data) { return ZipBuffer(data.data(), data.size()); }

bool UnzipBuffer(const void* source, size_t count, std::string& data) {
  // source must not lie inside data, which is emptied before the first read.
  data.clear();
  if (count < 4) return false;
  const auto* p = static_cast<const uint8_t*>(source);
  const uint32_t length = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                          uint32_t{p[3]} << 24;
  if (length > MaxUnzipLength) return false;
  return inflateExactly(p + 4, count - 4, length, data);
}

bool UnzipString(std::string_view packed, std::string& data) {
  return UnzipBuffer(packed.data(), packed.size(), data);
}
