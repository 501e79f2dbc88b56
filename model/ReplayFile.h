#pragma once
// The replay file: the games the local user played, kept next to the program in one file
// that both running clients may read and write. A 38-byte file header, then records one
// after another: a 152-byte record header and the game text scrambled under the recorder
// name. Every operation takes the file's lock, scans it, works on its bytes and, when they
// changed, replaces the file through a temporary file; no handle stays open in between.
// A damaged tail (a bad digest, a short header, a body past the end) is cut off by the
// next scan, the reader's included; the records before it stay.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Gamemd5.h"
#include "foundation/unitInter.h"

inline constexpr size_t kReplayFileHeaderSize = 38;
inline constexpr size_t kReplayRecordHeaderSize = 152;
inline constexpr size_t kReplayDigestedHeaderSize = 136;  // the bytes the header digest covers
inline constexpr std::string_view kReplayFileMagic = "PXNReplay";
inline constexpr std::string_view kReplayFileVersion = "1.04";

// The whole file is read for every operation, so it is bounded; a game that would take the
// file past this is refused, and a larger file is left alone and reported.
inline constexpr uint64_t kMaxReplayFileBytes = 64u << 20;

// "<game code>Replay.rpy" in the program folder.
std::filesystem::path ReplayFilePath(std::string_view gameCode);

// One record header as fields. Texts are GBK; on the way to the file each is cut to its
// capacity without splitting a character.
struct TReplayRecordHeader {
  std::string GameCode;       // capacity 10
  std::string ClientVersion;  // 10
  std::string IdPart1;        // 10
  std::string IdPart2;        // 8
  std::string IdPart3;        // 16
  std::string RecorderName;   // 20; also the key of the body scrambling
  std::string IdPart5;        // 7
  double JoinValue = 0;
  int32_t IdPart6 = 0;
  int32_t MoneyChange = 0;
  uint16_t Value104 = 0;
  uint8_t Seat = 0;
  bool WonBidding = false;
  bool Kept = false;
  int8_t Multiple = 0;
  int8_t LevelChange = 0;
  int8_t Value111 = 0;
  int16_t Value112 = 0;
  int16_t SeatCount = 0;
  int32_t BodyLength = 0;
  TMd5Digest BodyDigest{};
  TMd5Digest HeaderDigest{};
};

using TReplayRecordBytes = std::array<uint8_t, kReplayRecordHeaderSize>;
TReplayRecordBytes PackReplayRecordHeader(const TReplayRecordHeader& header);
TReplayRecordHeader UnpackReplayRecordHeader(const TReplayRecordBytes& bytes);
// MD5 of bytes 0-135 of the packed header.
TMd5Digest ReplayHeaderDigest(const TReplayRecordHeader& header);

// The writer's identity of a game: game code, id parts 1, 2, 3, 5 and 6 and the join value.
bool SameReplayGame(const TReplayRecordHeader& a, const TReplayRecordHeader& b);
// The reader's: the writer's, and the client version, the recorder name and the seat.
bool SameReplayRecord(const TReplayRecordHeader& a, const TReplayRecordHeader& b);

// The 38 bytes of a new file, and whether bytes start with a valid header ("1.04" read as
// a number, the digest right).
std::string WriteFileHeader();
bool CheckFileHeader(std::string_view fileBytes);
// Whether 152 stored bytes carry their own digest.
bool CheckRecordHeader(const TReplayRecordBytes& bytes);

struct TReplayDataEntry {
  TReplayRecordHeader Header;
  uint32_t BodyOffset = 0;
};
using TReplayDataArray = std::vector<TReplayDataEntry>;
using TReplayDataHeaderInfoArray = std::vector<TReplayDataEntry>;

struct TReplayMsg {
  int64_t Time = 0;  // seconds
  std::string Text;
};
using TReplayMsgArray = std::vector<TReplayMsg>;

// The share text of a game: the header fields as text, the two digests, and the game text
// packed and in Base64 with line breaks. The header's bytes 0-135 are used; its body
// length and digest become those of the Base64 text. With hexFields, id part 3 and the
// recorder name are written as hex.
std::string EncodeReplayShareText(const TReplayRecordHeader& header, std::string_view gameText, bool hexFields);

// Reads a share text back. Blanks and CR LF pairs are dropped first. With checkHeader a
// header that does not parse or whose digest is wrong refuses the text; without it the
// fields read before a bad one are kept. With a non-empty ownerCode the game code must
// equal it, ignoring case. The Base64 text must have the announced length and digest,
// decode and unpack. False with a reason (UTF-8) otherwise.
bool DecodeReplayShareText(std::string_view text, bool checkHeader, std::string_view ownerCode,
                           TReplayRecordHeader& header, std::string& gameText, std::string& error);

class TReplayFile : public VObject {
 public:
  TReplayFile(std::string ownerCode, int maxKept, int maxUnkept, std::filesystem::path fileName);

  // Makes every later scan check the file header; a wrong one empties the file.
  void SetCheckHeader(bool flag) { checkHeader_ = flag; }
  // What runs between two attempts on the file (another instance may hold it): 10 ms of
  // sleep unless a test sets another; empty restores the sleep.
  void SetRetryPause(std::function<void()> pause) { retryPause_ = std::move(pause); }

  int Count() const { return static_cast<int>(entries_.size()); }
  // False (entry untouched) for an index outside the last scan.
  bool GetEntry(int index, TReplayDataEntry& entry) const;
  const std::filesystem::path& FileName() const { return fileName_; }

  // Stores one game under header (body length and digests are set here).
  // True when stored or already present; false when the file could not be written or
  // the game would take it past kMaxReplayFileBytes.
  bool AppendRecord(std::string_view body, const TReplayRecordHeader& header);
  // Stores a game given as share text; true when stored or already present.
  bool AddSharedText(std::string_view text, bool checkHeader);

  // Index of the first entry of the last scan that is the same game (writer identity), or -1.
  int FindEntry(const TReplayRecordHeader& header) const;

 protected:
  // Runs work on the file's bytes under its lock, after a scan; the bytes are written back
  // when they changed. Without create a missing file is left missing and work does not run.
  // Up to 5 attempts, 10 ms apart. The result is work's, false when it did not run.
  bool WithFile(bool create, const std::function<bool(std::string& bytes)>& work);
  // Rebuilds the index from bytes, cutting off a damaged tail (or everything, for a bad
  // file header under the header check).
  void Scan(std::string& bytes);
  // Removes records index to index + count - 1 from bytes and the index; false when they
  // are not all there.
  bool DeleteRecords(std::string& bytes, int index, int count);
  // Index of the first entry with the kept flag equal to kept, or -1; and their number.
  int FirstEntry(bool kept) const;
  int CountEntries(bool kept) const;

  TReplayDataArray entries_;
  int maxUnkept_;
  int maxKept_;

 private:
  std::filesystem::path fileName_;
  bool checkHeader_ = false;
  std::string ownerCode_;
  std::function<void()> retryPause_;
};

class TReplayWriteFile : public TReplayFile {
 public:
  using TReplayFile::TReplayFile;
};

// The player's side: one loaded game. Splitting the game text into playable messages and
// playing them belongs to the playback, which fills messages.
class TReplayReadFile : public TReplayFile {
 public:
  using TReplayFile::TReplayFile;

  // Forgets the loaded game and re-reads the index.
  void Refresh();
  // Loads the game whose header matches (reader identity). A body whose digest is wrong
  // loads as an empty game text. True when the game was found.
  bool LoadGame(const TReplayRecordHeader& header);
  // Sets the kept flag of that record in the file (first making room among the kept).
  void KeepGame(const TReplayRecordHeader& header);
  // Removes that record from the file.
  void DeleteGame(const TReplayRecordHeader& header);
  // The loaded game's share text; empty when no game text is loaded.
  void GetShareText(bool hexFields, std::string& text) const;

  // Bytes 0-135 of the loaded game's header (its header digest is zero).
  const TReplayRecordHeader& LoadedHeader() const { return loadedHeader_; }
  const std::string& GameText() const { return gameText_; }
  TReplayMsgArray& Messages() { return messages_; }

 protected:
  // Index of the first entry that is the same record (reader identity), or -1. Only
  // LoadGame takes the found header as the loaded one, so keeping or deleting another
  // game never pairs the loaded text with a foreign header.
  int FindGame(const TReplayRecordHeader& header);

 private:
  void forgetGame();

  TReplayRecordHeader loadedHeader_;
  std::string gameText_;
  TReplayMsgArray messages_;
};
