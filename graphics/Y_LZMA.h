#pragma once
// Unpacking LZMA blocks of known size: a properties byte, a 32-bit dictionary size, then
// the raw stream, with or without an end marker.

#include <cstdint>
#include <stdexcept>
#include <vector>

class ELzmaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest dictionary a stream may declare.
inline constexpr uint32_t kLzmaMaxDictionarySize = 32u << 20;
// The largest block unpacked; sizes come from files, and no picture body comes near it.
inline constexpr uint32_t kLzmaMaxUnpackedSize = 256u << 20;

// The decompressor's read callback over a memory block.
class TInPutIntf {
 public:
  TInPutIntf(const uint8_t* Data, uint32_t Size) : Cursor(Data), Remaining(Size) {}
  // Copies min(Count, Remaining) bytes and moves past them; 0 at the end.
  uint32_t Read(void* Buffer, uint32_t Count);

  const uint8_t* Cursor;
  uint32_t Remaining;
};

// Unpacks SrcSize packed bytes into Dst, which receives exactly DstSize bytes
// (OutSize = DstSize); the result is 0. Raises ELzmaError on a bad properties byte
// (above 224, or lc + lp above 4, which the decoder does not support), a dictionary above
// 32 MiB, a DstSize above kLzmaMaxUnpackedSize, damaged data or a stream that ends before
// DstSize bytes; Dst is then empty and OutSize 0. Memory grows with the output actually
// produced, so a lying DstSize costs no more than the stream really holds.
int LzmaDecompressBuffer(const uint8_t* Src, uint32_t SrcSize, uint32_t DstSize, std::vector<uint8_t>& Dst,
                         uint32_t& OutSize);
