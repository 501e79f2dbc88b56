/*
 * Stores recorded games in one shared file and turns single games into share text and back. The
 * file is a header followed by records, each a fixed-size header with MD5 digests and then a
 * scrambled body. File access goes through WithFile, which has Scan rebuild entries_ from the
 * current bytes, runs the caller's work on them and hands changed bytes back for writing. Share
 * text holds the header fields in readable form and the body zipped in Base64. AddSharedText
 * decodes it and passes it on to AppendRecord; GetShareText gives text only after LoadGame has
 * loaded a game.
 */
#include "model/ReplayFile.h"

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

#include "foundation/Base64.h"
#include "foundation/MyCrypt.h"
#include "foundation/MyZip.h"
#include "foundation/NumberText.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/SharedFile.h"
#include "platform/TextCodec.h"

namespace {

// Five tries have four pauses between them, so a busy file costs about 40 ms of waiting before
// WithFile gives up.
constexpr int kAttempts = 5;
constexpr auto kAttemptPause = std::chrono::milliseconds(10);

// Where each counted text sits in a record header, and its capacity.
struct CountedField {
  size_t offset;
  size_t capacity;
};
// A field takes its capacity plus one length byte, and the next starts right behind it: 0 + 11 =
// 11, 33 + 9 = 42, 80 + 8 = 88, where JoinValue begins. Changing a capacity would shift the fields
// behind it and make stored records unreadable.
constexpr CountedField kGameCode{0, 10}, kClientVersion{11, 10}, kIdPart1{22, 10}, kIdPart2{33, 8},
    kIdPart3{42, 16}, kRecorderName{59, 20}, kIdPart5{80, 7};

// Writes a length byte, the text and zeros up to the capacity: "1.04" in a field of 10 becomes 4,
// four characters and six zeros. The zero fill matters because the digests cover the whole field,
// so the same text must give the same bytes.
void putCounted(uint8_t* at, size_t capacity, std::string_view text) {
  const std::string_view cut = GbkTruncate(text, capacity);
  std::memset(at, 0, capacity + 1);
  at[0] = static_cast<uint8_t>(cut.size());
  std::memcpy(at + 1, cut.data(), cut.size());
}

// A length byte above the capacity is read as the capacity.
std::string getCounted(const uint8_t* at, size_t capacity) {
  const size_t n = std::min<size_t>(at[0], capacity);
  return std::string(reinterpret_cast<const char*>(at + 1), n);
}

// Stores the lowest byte first whatever the host's byte order: 0x0104 becomes 04 01. Going through
// the unsigned type keeps the bit pattern of negative numbers, so -2 in 32 bits becomes FE FF FF
// FF and getLE restores it.
template <typename T>
void putLE(uint8_t* at, T value) {
  using U = std::make_unsigned_t<T>;
  const U u = static_cast<U>(value);
  for (size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

template <typename T>
T getLE(const uint8_t* at) {
  using U = std::make_unsigned_t<T>;
  U u = 0;
  for (size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | static_cast<U>(static_cast<U>(at[i]) << (8 * i)));
  return static_cast<T>(u);
}

TMd5Digest digestOf(const uint8_t* bytes, size_t count) {
  return Md5Digest(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

// The view points into the digest and is valid only as long as that lives; a temporary digest
// lasts to the end of the full expression, which is enough for a direct comparison.
std::string_view asText(const TMd5Digest& d) { return {reinterpret_cast<const char*>(d.data()), d.size()}; }

// "1.04" (also "1.040") but no other number and no text.
bool isFormatVersion(std::string_view text) {
  const std::optional<double> value = ParseDouble(text);
  return value && *value == 1.04;
}

void logLine(std::string_view text) { DebugOutput("Replay file: " + std::string(text)); }

// --- share text fields --------------------------------------------------------------


std::string decimalText(double value) {
  // Fixed notation of a double can need over 300 characters, hence the large buffer. Without a
  // precision, to_chars writes the shortest digits that read back as the same double. That matters
  // because JoinValue is part of the header digest, where one changed bit would fail the check.
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

template <typename T>
std::string numberText(T value) {
  // The longest 64-bit number, -9223372036854775808, has 20 characters, so the conversion cannot
  // run out of room and its error code can be ignored.
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
  (void)ec;
  return std::string(buffer, end);
}

bool parseDigest(std::string_view hex, TMd5Digest& digest) {
  if (hex.size() != 32) return false;
  return HexToBytes(digest.data(), digest.size(), hex);
}

// Reads the "|"-separated header fields in share-text order; stops at the first bad one.
class HeaderFieldReader {
 public:
  explicit HeaderFieldReader(std::string_view text) : rest_(text) {}

  // A field counts only when a bar ends it: "a|b" yields "a" and then nothing. Two bars in a row
  // yield an empty field, which is a valid text but not a number.
  std::optional<std::string_view> next() {
    const size_t bar = rest_.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    std::string_view field = rest_.substr(0, bar);
    rest_.remove_prefix(bar + 1);
    return field;
  }
  bool text(std::string& out, size_t capacity) {
    auto f = next();
    if (!f) return false;
    out = std::string(GbkTruncate(*f, capacity));
    return true;
  }
  template <typename T>
  bool integer(T& out) {
    auto f = next();
    if (!f) return false;
    auto v = ParseInt64(*f);
    if (!v) return false;
    // A number too large for the field is wrapped, not refused: 300 becomes 44 in an unsigned
    // eight-bit field. The header digest is then computed from the wrapped value.
    out = static_cast<T>(*v);  // as the field's type holds it
    return true;
  }
  bool flag(bool& out) {
    int64_t v = 0;
    if (!integer(v)) return false;
    // Only 1 means true here, so 2 reads as false, while in the binary record header any nonzero
    // byte reads as true.
    out = v == 1;
    return true;
  }
  bool decimal(double& out) {
    auto f = next();
    if (!f) return false;
    auto v = ParseDouble(*f);
    if (!v) return false;
    out = *v;
    return true;
  }
  bool digest(TMd5Digest& out) {
    auto f = next();
    return f && parseDigest(*f, out);
  }

 private:
  std::string_view rest_;
};

// The order must mirror the field calls in EncodeReplayShareText and differs from the binary
// layout: JoinValue comes before IdPart5, and Kept before WonBidding. The chain stops at the first
// bad field, leaving the earlier ones filled and the later ones as they were. The last digest is
// ended by the first bar of the "||" in front of the body.
bool readShareHeader(std::string_view text, TReplayRecordHeader& h) {
  HeaderFieldReader r(text);
  return r.text(h.GameCode, kGameCode.capacity) && r.text(h.ClientVersion, kClientVersion.capacity) &&
         r.text(h.IdPart1, kIdPart1.capacity) && r.text(h.IdPart2, kIdPart2.capacity) &&
         r.text(h.IdPart3, kIdPart3.capacity) && r.decimal(h.JoinValue) && r.text(h.IdPart5, kIdPart5.capacity) &&
         r.integer(h.IdPart6) && r.text(h.RecorderName, kRecorderName.capacity) && r.integer(h.Seat) &&
         r.integer(h.BodyLength) && r.integer(h.MoneyChange) && r.flag(h.Kept) && r.flag(h.WonBidding) &&
         r.integer(h.Value104) && r.integer(h.Multiple) && r.integer(h.LevelChange) && r.integer(h.Value111) &&
         r.integer(h.Value112) && r.integer(h.SeatCount) && r.digest(h.BodyDigest) && r.digest(h.HeaderDigest);
}

std::string withoutBlanksAndLineBreaks(std::string_view text) {
  std::string noBlanks;
  // Blanks go first, so a carriage return and line feed with a blank between them become
  // neighbours and are removed as a pair. A carriage return or line feed standing alone stays.
  noBlanks.reserve(text.size());
  for (char c : text)
    if (c != ' ') noBlanks += c;
  std::string out;
  out.reserve(noBlanks.size());
  for (size_t i = 0; i < noBlanks.size(); ++i) {
    if (noBlanks[i] == '\r' && i + 1 < noBlanks.size() && noBlanks[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += noBlanks[i];
  }
  return out;
}

}  // namespace

std::filesystem::path ReplayFilePath(std::string_view gameCode) {
  return ClientPath(std::string(gameCode) + "Replay.rpy");
}

TReplayRecordBytes PackReplayRecordHeader(const TReplayRecordHeader& h) {
  TReplayRecordBytes b{};
  uint8_t* p = b.data();
  putCounted(p + kGameCode.offset, kGameCode.capacity, h.GameCode);
  putCounted(p + kClientVersion.offset, kClientVersion.capacity, h.ClientVersion);
  putCounted(p + kIdPart1.offset, kIdPart1.capacity, h.IdPart1);
  putCounted(p + kIdPart2.offset, kIdPart2.capacity, h.IdPart2);
  putCounted(p + kIdPart3.offset, kIdPart3.capacity, h.IdPart3);
  putCounted(p + kRecorderName.offset, kRecorderName.capacity, h.RecorderName);
  putCounted(p + kIdPart5.offset, kIdPart5.capacity, h.IdPart5);
  // The raw bits are stored, not a converted number, so even a NaN comes back unchanged.
  putLE<uint64_t>(p + 88, std::bit_cast<uint64_t>(h.JoinValue));
  putLE<int32_t>(p + 96, h.IdPart6);
  putLE<int32_t>(p + 100, h.MoneyChange);
  putLE<uint16_t>(p + 104, h.Value104);
  p[106] = h.Seat;
  p[107] = h.WonBidding ? 1 : 0;
  p[108] = h.Kept ? 1 : 0;
  p[109] = static_cast<uint8_t>(h.Multiple);
  p[110] = static_cast<uint8_t>(h.LevelChange);
  p[111] = static_cast<uint8_t>(h.Value111);
  putLE<int16_t>(p + 112, h.Value112);
  putLE<int16_t>(p + 114, h.SeatCount);
  putLE<int32_t>(p + 116, h.BodyLength);
  std::memcpy(p + 120, h.BodyDigest.data(), 16);
  std::memcpy(p + 136, h.HeaderDigest.data(), 16);
  return b;
}

TReplayRecordHeader UnpackReplayRecordHeader(const TReplayRecordBytes& b) {
  const uint8_t* p = b.data();
  TReplayRecordHeader h;
  h.GameCode = getCounted(p + kGameCode.offset, kGameCode.capacity);
  h.ClientVersion = getCounted(p + kClientVersion.offset, kClientVersion.capacity);
  h.IdPart1 = getCounted(p + kIdPart1.offset, kIdPart1.capacity);
  h.IdPart2 = getCounted(p + kIdPart2.offset, kIdPart2.capacity);
  h.IdPart3 = getCounted(p + kIdPart3.offset, kIdPart3.capacity);
  h.RecorderName = getCounted(p + kRecorderName.offset, kRecorderName.capacity);
  h.IdPart5 = getCounted(p + kIdPart5.offset, kIdPart5.capacity);
  h.JoinValue = std::bit_cast<double>(getLE<uint64_t>(p + 88));
  h.IdPart6 = getLE<int32_t>(p + 96);
  h.MoneyChange = getLE<int32_t>(p + 100);
  h.Value104 = getLE<uint16_t>(p + 104);
  h.Seat = p[106];
  h.WonBidding = p[107] != 0;
  h.Kept = p[108] != 0;
  h.Multiple = static_cast<int8_t>(p[109]);
  h.LevelChange = static_cast<int8_t>(p[110]);
  h.Value111 = static_cast<int8_t>(p[111]);
  h.Value112 = getLE<int16_t>(p + 112);
  h.SeatCount = getLE<int16_t>(p + 114);
  h.BodyLength = getLE<int32_t>(p + 116);
  std::memcpy(h.BodyDigest.data(), p + 120, 16);
  std::memcpy(h.HeaderDigest.data(), p + 136, 16);
  return h;
}

// Covers the packed bytes in front of HeaderDigest, so the value in that field has no influence.
// BodyLength and BodyDigest lie inside the covered part and must be set before this is called. The
// constant has to match offset 136, where PackReplayRecordHeader puts the digest.
TMd5Digest ReplayHeaderDigest(const TReplayRecordHeader& header) {
  const TReplayRecordBytes b = PackReplayRecordHeader(header);
  return digestOf(b.data(), kReplayDigestedHeaderSize);
}

// Leaves out recorder, seat and client version, so recordings of one game made from two seats
// count as the same. AppendRecord relies on this to store a game once.
bool SameReplayGame(const TReplayRecordHeader& a, const TReplayRecordHeader& b) {
  // The join value comes from the file as 8 raw bytes: a NaN there is still the record's own,
  // or the record could never be found again to load, keep or delete.
  const bool sameJoin = a.JoinValue == b.JoinValue || (std::isnan(a.JoinValue) && std::isnan(b.JoinValue));
  return a.GameCode == b.GameCode && a.IdPart1 == b.IdPart1 && a.IdPart2 == b.IdPart2 && a.IdPart3 == b.IdPart3 &&
         a.IdPart5 == b.IdPart5 && sameJoin && a.IdPart6 == b.IdPart6;
}

// The stricter test, used to load, keep or delete one particular record.
bool SameReplayRecord(const TReplayRecordHeader& a, const TReplayRecordHeader& b) {
  return SameReplayGame(a, b) && a.ClientVersion == b.ClientVersion && a.RecorderName == b.RecorderName &&
         a.Seat == b.Seat;
}

std::string WriteFileHeader() {
  uint8_t b[kReplayFileHeaderSize]{};
  putCounted(b, 10, kReplayFileMagic);
  putCounted(b + 11, 10, kReplayFileVersion);
  // The digest covers both counted texts, 11 + 11 = 22 bytes, and follows directly behind them.
  const TMd5Digest d = digestOf(b, 22);
  std::memcpy(b + 22, d.data(), 16);
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

bool CheckFileHeader(std::string_view fileBytes) {
  if (fileBytes.size() < kReplayFileHeaderSize) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(fileBytes.data());
  if (asText(digestOf(b, 22)) != fileBytes.substr(22, 16)) return false;
  return isFormatVersion(getCounted(b + 11, 10));
}

bool CheckRecordHeader(const TReplayRecordBytes& bytes) {
  const TMd5Digest d = digestOf(bytes.data(), kReplayDigestedHeaderSize);
  return std::memcmp(d.data(), bytes.data() + kReplayDigestedHeaderSize, 16) == 0;
}

std::string EncodeReplayShareText(const TReplayRecordHeader& loaded, std::string_view gameText, bool hexFields) {
  const std::string packed = ZipString(gameText);
  const std::string base64 = Base64Encode(packed, false);
  TReplayRecordHeader h = loaded;
  // The length and digest describe the Base64 text without line breaks, because the decoder strips
  // those before it compares. They replace the values of the loaded header, which describe the
  // scrambled body in the file. HeaderDigest comes last, since it covers both.
  h.BodyLength = static_cast<int32_t>(base64.size());
  h.BodyDigest = Md5Digest(base64);
  h.HeaderDigest = ReplayHeaderDigest(h);
  // The texts as the header holds them, so the digest reads back.
  h = UnpackReplayRecordHeader(PackReplayRecordHeader(h));

  std::string out;
  auto field = [&out](std::string_view s) {
    out += s;
    out += '|';
  };
  field(h.GameCode);
  field(h.ClientVersion);
  field(h.IdPart1);
  field(h.IdPart2);
  // hexFields changes only how this field and RecorderName are printed; the header digest still
  // covers their plain texts.
  field(hexFields ? StrToHex(h.IdPart3) : h.IdPart3);
  field(decimalText(h.JoinValue));
  field(h.IdPart5);
  field(numberText(h.IdPart6));
  field(hexFields ? StrToHex(h.RecorderName) : h.RecorderName);
  field(numberText(h.Seat));
  field(numberText(h.BodyLength));
  field(numberText(h.MoneyChange));
  field(h.Kept ? "1" : "0");
  field(h.WonBidding ? "1" : "0");
  field(numberText(h.Value104));
  field(numberText(h.Multiple));
  field(numberText(h.LevelChange));
  field(numberText(h.Value111));
  field(numberText(h.Value112));
  field(numberText(h.SeatCount));
  out += "\r\n";
  // The double bar marks where the body starts. An empty header field also produces one, but
  // Base64 contains no bars, so the decoder finds the right one by searching from the end.
  out += BytesToHex(h.BodyDigest.data(), 16) + "|" + BytesToHex(h.HeaderDigest.data(), 16) + "||\r\n";
  out += Base64Encode(packed, true);
  return out;
}

bool DecodeReplayShareText(std::string_view text, bool checkHeader, std::string_view ownerCode,
                           TReplayRecordHeader& header, std::string& gameText, std::string& error) {
  gameText.clear();
  header = TReplayRecordHeader{};
  const std::string s = withoutBlanksAndLineBreaks(text);
  const size_t lastBars = s.rfind("||");
  if (lastBars == std::string::npos || s.size() < 400) {
    error = "not a share text";
    return false;
  }
  // The header is looked for in the first 400 characters only. A shorter header is fine, because
  // the reader stops after the last digest and ignores the start of the body behind it.
  const bool parsed = readShareHeader(std::string_view(s).substr(0, 400), header);
  // Without checkHeader even a header that parsed only in part goes on, but the body's length and
  // digest are tested in either case.
  if (checkHeader && (!parsed || ReplayHeaderDigest(header) != header.HeaderDigest)) {
    error = parsed ? "wrong header digest" : "malformed header";
    return false;
  }
  if (!ownerCode.empty() && !GbkEqualsNoCase(header.GameCode, ownerCode)) {
    error = "game of another client";
    return false;
  }
  const std::string_view base64 = std::string_view(s).substr(lastBars + 2);
  if (header.BodyLength < 0 || base64.size() != static_cast<uint64_t>(header.BodyLength)) {
    error = "body length does not match";
    return false;
  }
  if (Md5Digest(base64) != header.BodyDigest) {
    error = "wrong body digest";
    return false;
  }
  std::string packed;
  if (!Base64Decode(base64, packed) || !UnzipString(packed, gameText)) {
    gameText.clear();
    error = "body does not unpack";
    return false;
  }
  return true;
}

// --- TReplayFile ----------------------------------------------------------------------

TReplayFile::TReplayFile(std::string ownerCode, int maxKept, int maxUnkept, std::filesystem::path fileName)
    : maxUnkept_(maxUnkept), maxKept_(maxKept), fileName_(std::move(fileName)), ownerCode_(std::move(ownerCode)) {}

bool TReplayFile::GetEntry(int index, TReplayDataEntry& entry) const {
  if (index < 0 || index >= Count()) return false;
  entry = entries_[static_cast<size_t>(index)];
  return true;
}

// Finds the game whoever recorded it; TReplayReadFile::FindGame looks for the exact record
// instead.
int TReplayFile::FindEntry(const TReplayRecordHeader& header) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (SameReplayGame(entries_[i].Header, header)) return static_cast<int>(i);
  return -1;
}

// Records are appended at the end, so the first match in file order is also the oldest. The
// callers use this to choose which record makes room.
int TReplayFile::FirstEntry(bool kept) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Header.Kept == kept) return static_cast<int>(i);
  return -1;
}

int TReplayFile::CountEntries(bool kept) const {
  int n = 0;
  for (const TReplayDataEntry& e : entries_) n += e.Header.Kept == kept ? 1 : 0;
  return n;
}

// Rebuilds entries_ by stepping from record to record, each BodyLength telling where the next
// header starts. It may also shorten bytes: a wrong file header empties them, and a damaged record
// is cut off with everything behind it, since its length can't be relied on to find the next one.
// Bytes shorter than a file header are left alone and give no entries.
void TReplayFile::Scan(std::string& bytes) {
  entries_.clear();
  if (bytes.size() < kReplayFileHeaderSize) return;
  if (checkHeader_ && !CheckFileHeader(bytes)) {
    logLine("wrong file header, file emptied");
    bytes.clear();
    return;
  }
  uint64_t pos = kReplayFileHeaderSize;
  while (pos < bytes.size()) {
    const uint64_t left = bytes.size() - pos;
    TReplayRecordBytes raw{};
    bool good = left >= kReplayRecordHeaderSize;
    if (good) {
      std::memcpy(raw.data(), bytes.data() + pos, raw.size());
      good = CheckRecordHeader(raw);
    }
    TReplayRecordHeader header;
    if (good) {
      header = UnpackReplayRecordHeader(raw);
      // The header size is subtracted from what is left, not added to the length; left is known to
      // be at least that large here, so nothing wraps. With 80 bytes behind the header, a
      // BodyLength of 81 counts as damage.
      good = header.BodyLength >= 0 && static_cast<uint64_t>(header.BodyLength) <= left - kReplayRecordHeaderSize;
    }
    if (!good) {
      logLine("damaged record at offset " + std::to_string(pos) + " cut off");
      bytes.resize(static_cast<size_t>(pos));
      return;
    }
    const uint64_t body = pos + kReplayRecordHeaderSize;
    entries_.push_back({std::move(header), static_cast<uint32_t>(body)});
    // The header was moved into the entry above, so the length is read from there.
    pos = body + static_cast<uint64_t>(entries_.back().Header.BodyLength);
  }
}

bool TReplayFile::DeleteRecords(std::string& bytes, int index, int count) {
  // Comparing with Count() - count avoids an overflowing sum: of 3 entries, index 2 with count 2
  // is refused because 2 > 1.
  if (index < 0 || count <= 0 || index > Count() - count) return false;
  const size_t first = static_cast<size_t>(index), last = first + static_cast<size_t>(count) - 1;
  const size_t start = entries_[first].BodyOffset - kReplayRecordHeaderSize;
  const size_t end = entries_[last].BodyOffset + static_cast<size_t>(entries_[last].Header.BodyLength);
  bytes.erase(start, end - start);
  entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(first), entries_.begin() + static_cast<ptrdiff_t>(last + 1));
  // The entries behind the gap move forward by the bytes removed, so bytes and entries_ still
  // agree and the caller can go on without a new Scan.
  for (size_t i = first; i < entries_.size(); ++i) entries_[i].BodyOffset -= static_cast<uint32_t>(end - start);
  return true;
}

// Runs work on the file's current content with entries_ freshly scanned from it, so an index from
// an earlier call may be stale; callers search by header inside work. A missing file fails at once
// unless create is set, while other errors are retried.
bool TReplayFile::WithFile(bool create, const std::function<bool(std::string& bytes)>& work) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) {
      if (retryPause_) retryPause_();
      else std::this_thread::sleep_for(kAttemptPause);
    }
    std::error_code ec;
    if (!create && !std::filesystem::exists(fileName_, ec)) {
      entries_.clear();
      if (ec) continue;
      return false;
    }
    bool result = false;
    const auto error = RewriteSharedFile(
        fileName_, kMaxReplayFileBytes, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
          result = false;
          // The file may have gone since the test above, so its absence is handled here as well.
          if (!current && !create) {
            entries_.clear();
            return std::nullopt;
          }
          std::string bytes = current.value_or(std::string());
          Scan(bytes);
          result = work(bytes);
          // The comparison alone decides whether there is something to write, not the result of
          // work. Damage cut off by Scan is therefore written back even by a call that only reads.
          if (current && bytes == *current) return std::nullopt;
          return bytes;
        });
    if (!error) return result;
    logLine(*error);
  }
  return false;
}

bool TReplayFile::AppendRecord(std::string_view body, const TReplayRecordHeader& given) {
  if (body.size() > kMaxReplayFileBytes) {
    logLine("game too large to store");
    return false;
  }
  // Texts cut as the file holds them, so the scrambling key is the stored name.
  TReplayRecordHeader header = UnpackReplayRecordHeader(PackReplayRecordHeader(given));
  const std::string stored = ScrambleString(body, header.RecorderName);
  header.BodyLength = static_cast<int32_t>(stored.size());
  // The digest is taken over the scrambled bytes, so LoadGame can check a body before unscrambling
  // it.
  header.BodyDigest = Md5Digest(stored);
  header.HeaderDigest = ReplayHeaderDigest(header);
  const TReplayRecordBytes packed = PackReplayRecordHeader(header);

  return WithFile(true, [&](std::string& bytes) {
    // A game already in the file counts as success and is not stored twice.
    if (FindEntry(header) >= 0) return true;
    // Covers a new file, one emptied by Scan and one without records; each starts again with a
    // fresh file header.
    if (entries_.empty()) {
      bytes = WriteFileHeader();
    } else {
      const int limit = header.Kept ? maxKept_ : maxUnkept_;
      const int oldest = FirstEntry(header.Kept);
      // Kept and other records have separate limits, and one record at most makes room per call.
      // With a limit of 20 and 20 such records, the oldest goes and the count stays 20.
      if (oldest >= 0 && CountEntries(header.Kept) >= limit) DeleteRecords(bytes, oldest, 1);
    }
    if (bytes.size() + packed.size() + stored.size() > kMaxReplayFileBytes) {
      logLine("game would take the file past its size limit, not stored");
      return false;
    }
    bytes.append(reinterpret_cast<const char*>(packed.data()), packed.size());
    bytes += stored;
    entries_.push_back({header, static_cast<uint32_t>(bytes.size() - stored.size())});
    return true;
  });
}

// The header's length and digests still describe the Base64 body here; AppendRecord replaces them
// with those of the scrambled one. The Kept flag of the share text is retained and decides which
// limit applies.
bool TReplayFile::AddSharedText(std::string_view text, bool checkHeader) {
  TReplayRecordHeader header;
  std::string gameText, error;
  if (!DecodeReplayShareText(text, checkHeader, ownerCode_, header, gameText, error)) {
    logLine("share text refused: " + error);
    return false;
  }
  return AppendRecord(gameText, header);
}

// --- TReplayReadFile ------------------------------------------------------------------

void TReplayReadFile::forgetGame() {
  loadedHeader_ = TReplayRecordHeader{};
  gameText_.clear();
  messages_.clear();
}

int TReplayReadFile::FindGame(const TReplayRecordHeader& header) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (SameReplayRecord(entries_[i].Header, header)) return static_cast<int>(i);
  }
  return -1;
}

// Drops the loaded game and rereads the list without creating a file; the empty work is enough
// because WithFile does the scan.
void TReplayReadFile::Refresh() {
  forgetGame();
  WithFile(false, [](std::string&) { return true; });
}

// Returns true when the record was found, even if its body fails the digest; the game text is then
// empty. A failed search leaves no earlier game behind, as forgetGame runs first.
bool TReplayReadFile::LoadGame(const TReplayRecordHeader& header) {
  forgetGame();
  return WithFile(false, [&](std::string& bytes) {
    const int index = FindGame(header);
    if (index < 0) return false;
    const TReplayDataEntry& e = entries_[static_cast<size_t>(index)];
    loadedHeader_ = e.Header;
    loadedHeader_.HeaderDigest = {};
    const std::string_view body = std::string_view(bytes).substr(e.BodyOffset, static_cast<size_t>(e.Header.BodyLength));
    if (Md5Digest(body) == e.Header.BodyDigest)
      gameText_ = UnscrambleString(body, e.Header.RecorderName);
    else
      logLine("record body with a wrong digest loaded as an empty game");
    return true;
  });
}

void TReplayReadFile::KeepGame(const TReplayRecordHeader& header) {
  WithFile(false, [&](std::string& bytes) {
    int index = FindGame(header);
    if (index < 0 || entries_[static_cast<size_t>(index)].Header.Kept) return false;
    const int oldest = FirstEntry(true);
    if (oldest >= 0 && CountEntries(true) >= maxKept_) {
      DeleteRecords(bytes, oldest, 1);
      Scan(bytes);
      // The deleted record may have stood before this one, so the old index could now point at its
      // neighbour.
      index = FindGame(header);
      if (index < 0) return false;
    }
    TReplayDataEntry& e = entries_[static_cast<size_t>(index)];
    e.Header.Kept = true;
    // The Kept byte lies in the digested part, so without a new digest the next Scan would cut
    // this record off. The header keeps its size and the body is unchanged, so it can be
    // overwritten in place.
    e.Header.HeaderDigest = ReplayHeaderDigest(e.Header);
    const TReplayRecordBytes packed = PackReplayRecordHeader(e.Header);
    std::memcpy(bytes.data() + e.BodyOffset - kReplayRecordHeaderSize, packed.data(), packed.size());
    return true;
  });
}

void TReplayReadFile::DeleteGame(const TReplayRecordHeader& header) {
  WithFile(false, [&](std::string& bytes) {
    const int index = FindGame(header);
    return index >= 0 && DeleteRecords(bytes, index, 1);
  });
}

void TReplayReadFile::GetShareText(bool hexFields, std::string& text) const {
  text.clear();
  if (gameText_.empty()) return;
  text = EncodeReplayShareText(loadedHeader_, gameText_, hexFields);
}
