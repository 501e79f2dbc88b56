/*
 * Lays out replay files by joining fixed-width text fields, little-endian numbers and MD5 digests.
 * A file starts with ReplayFixtureFileHeader, and each ReplayFixtureRecord appended after it
 * carries its own header and scrambled body.
 */
#include "tests/support/ReplayFileWriter.h"

#include <bit>

#include "foundation/Gamemd5.h"
#include "foundation/MyCrypt.h"

namespace {

// Length byte, text, zeros up to the capacity (the fixtures' texts always fit).
std::string counted(std::string_view text, size_t capacity) {
  // "1.04" with capacity 10 becomes the byte 4, the four characters and six zeros: 11 bytes.
  std::string out(1, static_cast<char>(text.size()));
  out += text;
  out.resize(capacity + 1, '\0');
  return out;
}

template <typename T>
std::string le(T value) {
  // Unsigned, so negative values shift as plain bits: -250 as int32_t gives 06 FF FF FF.
  auto u = static_cast<std::make_unsigned_t<T>>(value);
  std::string out;
  for (size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
  return out;
}

std::string md5(std::string_view bytes) {
  const TMd5Digest d = Md5Digest(bytes);
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

}  // namespace

std::string ReplayFixtureFileHeader(std::string_view version) {
  // 11 + 11 bytes, then 16 of digest, make the 38.
  const std::string head = counted("PXNReplay", 10) + counted(version, 10);
  return head + md5(head);
}

std::string ReplayFixtureHeaderPart(const ReplayRecordFixture& r, int32_t bodyLength, std::string_view bodyDigest) {
  // The texts take 88 bytes and the numbers 32; the body digest brings the part to 136.
  std::string h = counted(r.GameCode, 10) + counted(r.ClientVersion, 10) + counted(r.IdPart1, 10) +
                  counted(r.IdPart2, 8) + counted(r.IdPart3, 16) + counted(r.RecorderName, 20) +
                  counted(r.IdPart5, 7) + le(std::bit_cast<uint64_t>(r.JoinValue)) + le(r.IdPart6) +
                  le(r.MoneyChange) + le(uint16_t{0}) + le(r.Seat) + le(uint8_t{r.WonBidding}) +
                  le(uint8_t{r.Kept}) + le(r.Multiple) + le(r.LevelChange) + le(int8_t{0}) + le(int16_t{0}) +
                  le(r.SeatCount) + le(bodyLength);
  return h + std::string(bodyDigest);
}

std::string ReplayFixtureRecord(const ReplayRecordFixture& r) {
  // The body comes first because the header holds its length and digest, and the header digest
  // covers both.
  const std::string body = ScrambleString(r.GameText, r.RecorderName);
  const std::string head = ReplayFixtureHeaderPart(r, static_cast<int32_t>(body.size()), md5(body));
  return head + md5(head) + body;
}
