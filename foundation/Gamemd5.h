#pragma once
// MD5 (RFC 1321) whose four initial chaining words can be chosen: the password digest,
// the packet check value and the replay digests each start from their own words. The
// libraries' MD5 hides these words, hence this small one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

using TMd5Digest = std::array<uint8_t, 16>;
using TMd5ChainingWords = std::array<uint32_t, 4>;

inline constexpr TMd5ChainingWords kMd5StandardChaining = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu,
                                                           0x10325476u};

class TMd5Context {
 public:
  explicit TMd5Context(const TMd5ChainingWords& chaining = kMd5StandardChaining);

  void Update(const void* data, size_t length);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // Pads, appends the bit count and gives the 16 digest bytes; the context is then spent.
  TMd5Digest Final();

 private:
  void Transform(const uint8_t* block);

  TMd5ChainingWords words_;
  uint64_t byteCount_ = 0;
  std::array<uint8_t, 64> buffer_{};
};

TMd5Digest Md5Digest(std::string_view bytes, const TMd5ChainingWords& chaining = kMd5StandardChaining);
