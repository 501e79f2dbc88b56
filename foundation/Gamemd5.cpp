/*
 * Computes MD5 over input that may arrive in pieces. Update counts the bytes, runs Transform on
 * each full 64-byte block and keeps the remainder in buffer_; Final feeds padding and length
 * through the same path and reads the digest out of words_. Md5Digest does all of this for one
 * piece of text.
 */
#include "foundation/Gamemd5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// One row for each round of 16 steps; within a row four rotation amounts repeat.
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Built byte by byte, so neither the machine's byte order nor the alignment of p matters: 01 02 03
// 04 gives 0x04030201.
uint32_t loadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

TMd5Context::TMd5Context(const TMd5ChainingWords& chaining) : words_(chaining) {}

void TMd5Context::Transform(const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = loadLe32(block + 4 * i);
  uint32_t a = words_[0], b = words_[1], c = words_[2], d = words_[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The sums are meant to wrap at 32 bits, which unsigned arithmetic guarantees. next needs the
    // old a and b, so it is computed before the four variables move along.
    uint32_t next = b + std::rotl(a + f + kSine[i] + x[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  words_[0] += a;
  words_[1] += b;
  words_[2] += c;
  words_[3] += d;
}

void TMd5Context::Update(const void* data, size_t length) {
  const auto* in = static_cast<const uint8_t*>(data);
  // The fill level is derived from byteCount_, so it must be taken before the new length is added.
  // After 70 bytes one block is done and 6 bytes wait; 58 more complete the second block.
  size_t used = size_t(byteCount_ % 64);
  byteCount_ += length;
  if (used != 0) {
    size_t take = std::min(length, 64 - used);
    std::memcpy(buffer_.data() + used, in, take);
    in += take;
    length -= take;
    // The block is still not full; going on would copy the remainder over the start of buffer_.
    if (used + take < 64) return;
    Transform(buffer_.data());
  }
  for (; length >= 64; in += 64, length -= 64) Transform(in);
  if (length != 0) std::memcpy(buffer_.data(), in, length);
}

TMd5Digest TMd5Context::Final() {
  // Taken before padding, because Update adds the padding to byteCount_ too.
  uint64_t bits = byteCount_ * 8;
  static constexpr uint8_t kPad[64] = {0x80};
  size_t used = size_t(byteCount_ % 64);
  // Padding is 1 to 64 bytes and ends 8 short of a block: 55 used bytes need 1, while 56 need 64
  // and spill into another block. The 8 length bytes then complete the block, so the last
  // Transform has run before words_ is read.
  Update(kPad, used < 56 ? 56 - used : 120 - used);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (8 * i));
  Update(length, 8);
  TMd5Digest digest;
  for (int i = 0; i < 16; ++i) digest[i] = uint8_t(words_[i / 4] >> (8 * (i % 4)));
  return digest;
}

TMd5Digest Md5Digest(std::string_view bytes, const TMd5ChainingWords& chaining) {
  TMd5Context context(chaining);
  context.Update(bytes);
  return context.Final();
}
