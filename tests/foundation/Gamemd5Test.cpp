/*
 * Compares MD5 digests, as lower-case hex, with published and independently made values, and
 * checks that feeding data in pieces changes nothing. The one-call Md5Digest serves as the
 * reference for the incremental TMd5Context.
 */
#include "foundation/Gamemd5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the high half of each byte first, so 0xD4 becomes "d4", the order in which the reference
// digests are written.
std::string hex(const TMd5Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

struct Vector {
  std::string input;
  const char* digest;
};

TEST(Md5, Rfc1321TestSuite) {
  const Vector cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Vector& v : cases) EXPECT_EQ(hex(Md5Digest(v.input)), v.digest) << v.input;
}

// Reference values from an independent implementation of RFC 1321 with the start words
// replaced; they show the words are used and that padding and length are unchanged.
TEST(Md5, ChangedChainingWords) {
  // These are the standard start words with the bytes of each reversed: 0x67452301 becomes
  // 0x01234567.
  const TMd5ChainingWords words = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};
  std::string tenDigests;
  // Ten times 14 bytes make 140, which with padding fills three 64-byte blocks, so the changed
  // words are also carried from block to block.
  for (int i = 0; i < 10; ++i) tenDigests += "message digest";
  const Vector cases[] = {
      {"", "d67dfb7e907840deee15560e9657e40f"},
      {"abc", "a45474cd4ef18c8ab63e01fbba89c893"},
      {tenDigests, "63b860edd32e3ab89c6da78964601179"},
  };
  for (const Vector& v : cases) EXPECT_EQ(hex(Md5Digest(v.input, words)), v.digest) << v.input;
}

TEST(Md5, PiecesGiveTheSameDigestAsTheWhole) {
  std::string data;
  // i * 7 alone would repeat every 256 bytes. Adding i >> 5 shifts the pattern, so that blocks
  // mixed up or fed twice are unlikely to go unnoticed.
  for (int i = 0; i < 40000; ++i) data += char(i * 7 + (i >> 5));
  const TMd5Digest whole = Md5Digest(data);
  // The sizes sit around the block limits: 55 bytes still leave room for the padding byte and the
  // 8-byte length in one block, 56 do not, and 63 to 65 straddle a whole block. The last piece may
  // be shorter, as substr stops at the end: pieces of 3 leave 1 byte of the 40000.
  for (size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 16384u}) {
    TMd5Context context;
    for (size_t at = 0; at < data.size(); at += piece)
      context.Update(std::string_view(data).substr(at, piece));
    EXPECT_EQ(context.Final(), whole) << piece;
  }
}

}  // namespace
