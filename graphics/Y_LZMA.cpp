/*
 * Unpacks an LZMA block through liblzma's raw decoder, parsing the five-byte header itself.
 * LzmaDecompressBuffer calls unpack, which checks the sizes and header, then feeds the decoder
 * piece by piece and grows the output as it fills. Any failure leaves as an exception, with the
 * caller's vector emptied first.
 */
#include "graphics/Y_LZMA.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kHeaderSize = 5;
constexpr uint32_t kPieceSize = 64 * 1024;

// Frees the decoder's memory on every way out of unpack, the throws included.
struct StreamGuard {
  lzma_stream stream = LZMA_STREAM_INIT;
  ~StreamGuard() { lzma_end(&stream); }
};

void unpack(const uint8_t* src, uint32_t srcSize, uint32_t dstSize, std::vector<uint8_t>& dst) {
  if (dstSize > kLzmaMaxUnpackedSize) throw ELzmaError("LZMA: unpacked size too large");
  if (srcSize < kHeaderSize) throw ELzmaError("LZMA: stream ends early");
  // The byte packs (pb * 5 + lp) * 9 + lc: 93 gives lc 3, lp 0 and pb 2.
  const uint32_t props = src[0];
  if (props > 224) throw ELzmaError("LZMA: bad properties byte");
  lzma_options_lzma options{};
  options.lc = props % 9;
  options.lp = props / 9 % 5;
  options.pb = props / 45;
  if (options.lc + options.lp > 4) throw ELzmaError("LZMA: lc + lp above 4 is not supported");
  const uint32_t dictionary = uint32_t(src[1]) | uint32_t(src[2]) << 8 | uint32_t(src[3]) << 16 | uint32_t(src[4]) << 24;
  if (dictionary > kLzmaMaxDictionarySize) throw ELzmaError("LZMA: dictionary too large");
  // No match reaches further back than the output is long, so a smaller window decodes alike.
  options.dict_size = std::max<uint32_t>(std::min(dictionary, dstSize), LZMA_DICT_SIZE_MIN);
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  options.ext_size_low = dstSize;
  options.ext_size_high = 0;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  StreamGuard guard;
  lzma_stream& strm = guard.stream;
  if (lzma_raw_decoder(&strm, filters) != LZMA_OK) throw ELzmaError("LZMA: decoder cannot start");

  TInPutIntf input(src + kHeaderSize, srcSize - kHeaderSize);
  std::vector<uint8_t> piece(std::min(kPieceSize, input.Remaining));
  // With 10,000 packed bytes and a DstSize of 1,000,000 this starts at 80,000, then doubles to
  // 160,000, 320,000 and 640,000 before the cap.
  dst.resize(std::min<size_t>(dstSize, std::max<size_t>(kPieceSize, size_t(srcSize) * 8)));
  strm.next_out = dst.data();
  strm.avail_out = dst.size();
  for (;;) {
    if (strm.avail_in == 0 && input.Remaining > 0) {
      strm.avail_in = input.Read(piece.data(), static_cast<uint32_t>(piece.size()));
      strm.next_in = piece.data();
    }
    if (strm.avail_out == 0 && dst.size() < dstSize) {
      const size_t done = dst.size();
      dst.resize(std::min<size_t>(dstSize, done * 2));
      // resize may move the storage, so the write pointer is set again just behind the bytes
      // already produced.
      strm.next_out = dst.data() + done;
      strm.avail_out = dst.size() - done;
    }
    // Once Remaining is 0 the action stays LZMA_FINISH, and a stream cut short then comes back as
    // LZMA_BUF_ERROR.
    const lzma_ret ret = lzma_code(&strm, input.Remaining == 0 ? LZMA_FINISH : LZMA_RUN);
    if (ret == LZMA_STREAM_END) break;
    if (ret == LZMA_BUF_ERROR) throw ELzmaError("LZMA: stream ends early");
    if (ret != LZMA_OK) throw ELzmaError("LZMA: damaged stream");
  }
  if (strm.total_out != dstSize) throw ELzmaError("LZMA: stream ends early");
  dst.resize(dstSize);
}

}  // namespace

uint32_t TInPutIntf::Read(void* Buffer, uint32_t Count) {
  const uint32_t n = std::min(Count, Remaining);
  if (n > 0) std::memcpy(Buffer, Cursor, n);
  Cursor += n;
  Remaining -= n;
  return n;
}

int LzmaDecompressBuffer(const uint8_t* Src, uint32_t SrcSize, uint32_t DstSize, std::vector<uint8_t>& Dst,
                         uint32_t& OutSize) {
  Dst.clear();
  OutSize = 0;
  try {
    unpack(Src, SrcSize, DstSize, Dst);
  } catch (...) {
    // The swap gives the memory back too; clear would keep the capacity.
    std::vector<uint8_t>().swap(Dst);
    throw;
  }
  OutSize = DstSize;
  return 0;
}
