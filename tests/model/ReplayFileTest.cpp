/*
 * Checks the replay store down to its bytes: a 38-byte file header, then records made of a
 * 152-byte header and the game text. Tests build a file with the fixture functions or a write
 * object, act on it through a read or write object, then compare the ids or the whole file. Those
 * objects share nothing but the file, so a fresh reader shows what was really stored. The last
 * tests turn a record into share text, import it into a second file and try texts that must be
 * refused.
 */
#include "model/ReplayFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/MyCrypt.h"
#include "foundation/MyZip.h"
#include "platform/Paths.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/ReplayFileWriter.h"
#include "tests/support/ReplayFixtureHeader.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::string_literals;

// Game number n: its own id part 6 and text.
ReplayRecordFixture game(int n, bool kept = false) {
  // The number goes into both id and text: game(1) has id 1001 and "game 1" in its text, so
  // mixed-up records show in either. Calls with the same number give matching records, which lets
  // tests rebuild a header instead of keeping it.
  ReplayRecordFixture r;
  r.IdPart6 = 1000 + n;
  r.Kept = kept;
  r.GameText = "2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]game " + std::to_string(n) +
               "\r\n2026-12-19 10:00:05 Send    : 001D[cg_Da_Pai]{/#13/}12;13";
  return r;
}

// A long game text so that its share text passes the 400-character minimum.
ReplayRecordFixture longGame(int n) {
  ReplayRecordFixture r = game(n);
  // The share text carries the zipped game, so plain repetition would shrink too far. i * 7919 %
  // 1000 gives 0, 919, 838 and so on, which packs badly. The seconds run from 10 to 59 and start
  // again at 10, so they keep two digits.
  for (int i = 0; i < 60; ++i)
    r.GameText += "\r\n2026-12-19 10:01:" + std::to_string(10 + i % 50) + " Received: 003D[sg_Da_Pai]" +
                  std::to_string(i * 7919 % 1000) + "{/#13/}" + std::to_string(i);
  return r;
}

// Gives the ids in file order. It does not refresh the object, so the caller has to do that first
// if the file may have changed.
std::vector<int32_t> idsInFile(TReplayFile& file) {
  std::vector<int32_t> ids;
  TReplayDataEntry e;
  for (int i = 0; i < file.Count(); ++i)
    if (file.GetEntry(i, e)) ids.push_back(e.Header.IdPart6);
  return ids;
}

// GoogleTest makes a new fixture object for each test, so each one starts with its own empty
// folder and no replay file.
class ReplayFileTest : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return temp.Path() / "KRTReplay.rpy"; }
  // The limits belong to the object and not to the file: two objects on the same path can apply
  // different ones. Tests about limits therefore pass them explicitly.
  TReplayWriteFile writer(int maxKept = 200, int maxUnkept = 20) {
    return TReplayWriteFile("KRT", maxKept, maxUnkept, path());
  }
  TReplayReadFile reader(int maxKept = 200, int maxUnkept = 20) {
    return TReplayReadFile("KRT", maxKept, maxUnkept, path());
  }
  // Reads through a new object, so nothing remembered by the object under test can hide a wrong
  // file. Refresh also cuts a damaged tail, which means this call can itself change the file.
  std::vector<int32_t> idsOnDisk() {
    TReplayReadFile r = reader();
    r.Refresh();
    return idsInFile(r);
  }

  TTempFolder temp;
  DebugOutputCapture log;
};

TEST_F(ReplayFileTest, NameIsGameCodeThenReplayRpyInProgramFolder) {
  SetProgramFolder(temp.Path());
  EXPECT_EQ(ReplayFilePath("KRT"), temp.Path() / "KRTReplay.rpy");
}

TEST_F(ReplayFileTest, AppendWritesHeaderAndRecordByteForByte) {
  ReplayRecordFixture a = game(1), b = game(2, true);
  b.RecorderName = "\xD5\xC5\xC8\xFD";  // a GBK name as key
  TReplayWriteFile w = writer();
  ASSERT_TRUE(w.AppendRecord(a.GameText, ReplayFixtureRecordHeader(a)));
  ASSERT_TRUE(w.AppendRecord(b.GameText, ReplayFixtureRecordHeader(b)));
  // No file existed before the first append, so the writer must have put the file header there
  // itself, and only once, as the second record follows the first directly.
  EXPECT_EQ(ReadFileBytes(path()), ReplayFixtureFileHeader() + ReplayFixtureRecord(a) + ReplayFixtureRecord(b));
  // The 22 bytes are two length-prefixed texts, each with room for ten characters and filled up
  // with zeros: 1 + 10 for the name and 1 + 10 for the version. The 16-byte digest after them
  // brings the file header to 38.
  EXPECT_EQ(ReplayFixtureFileHeader().substr(0, 22), "\x09PXNReplay\0\x04" "1.04\0\0\0\0\0\0"s);
  EXPECT_EQ(w.Count(), 2);
  TReplayDataEntry e;
  ASSERT_TRUE(w.GetEntry(1, e));
  // Offset of the second body: the file header (38), the whole first record (152 plus its text),
  // then the second record's own header (152).
  EXPECT_EQ(e.BodyOffset, 38u + 152 + a.GameText.size() + 152);
  EXPECT_FALSE(w.GetEntry(2, e));
}

TEST_F(ReplayFileTest, AFileThatCannotBeOpenedIsTriedFiveTimes) {
  // The file's folder is missing until the given attempt: each failed attempt is logged,
  // then paused for, and the game is stored once the folder is there.
  struct Case {
    // Four pauses lie between five attempts. With 4 the folder appears in the last pause and the
    // fifth attempt stores the game; with -1 the fifth attempt fails and no further pause follows.
    int folderAfterPauses;  // -1: never
    bool stored;
    int pauses;
  } cases[] = {{0, true, 0}, {1, true, 1}, {4, true, 4}, {-1, false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folderAfterPauses);
    const std::filesystem::path folder = temp.Path() / ("later" + std::to_string(c.folderAfterPauses));
    if (c.folderAfterPauses == 0) std::filesystem::create_directories(folder);
    TReplayWriteFile w("KRT", 200, 20, folder / "KRTReplay.rpy");
    int pauses = 0;
    // The callback takes the place of the real pause and is also the only point between two
    // attempts where the test can act. The count is raised before the comparison, so 0 and -1
    // never match here.
    w.SetRetryPause([&] {
      if (++pauses == c.folderAfterPauses) std::filesystem::create_directories(folder);
    });
    const ReplayRecordFixture a = game(1);
    EXPECT_EQ(w.AppendRecord(a.GameText, ReplayFixtureRecordHeader(a)), c.stored);
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(w.Count(), c.stored ? 1 : 0);
  }
}

TEST_F(ReplayFileTest, LoadGameGivesTheTextBackAndTheHeaderWithoutItsDigest) {
  ReplayRecordFixture a = game(1), b = game(2);
  b.Seat = 3;
  TReplayWriteFile w = writer();
  w.AppendRecord(a.GameText, ReplayFixtureRecordHeader(a));
  w.AppendRecord(b.GameText, ReplayFixtureRecordHeader(b));

  TReplayReadFile r = reader();
  // No Refresh is needed before this: LoadGame finds the record in a file that the reader has not
  // looked at yet.
  ASSERT_TRUE(r.LoadGame(ReplayFixtureRecordHeader(b)));
  EXPECT_EQ(r.GameText(), b.GameText);
  EXPECT_EQ(r.LoadedHeader().IdPart6, b.IdPart6);
  EXPECT_EQ(r.LoadedHeader().Seat, 3);
  EXPECT_EQ(r.LoadedHeader().MoneyChange, -250);
  EXPECT_EQ(r.LoadedHeader().BodyLength, static_cast<int32_t>(b.GameText.size()));
  EXPECT_EQ(r.LoadedHeader().HeaderDigest, TMd5Digest{});

  // The reader's identity also takes the seat, the recorder and the client version.
  for (auto change : std::vector<void (*)(TReplayRecordHeader&)>{
           [](TReplayRecordHeader& h) { h.Seat = 0; }, [](TReplayRecordHeader& h) { h.RecorderName = "other"; },
           [](TReplayRecordHeader& h) { h.ClientVersion = "1.25"; }, [](TReplayRecordHeader& h) { h.IdPart6++; }}) {
    TReplayRecordHeader h = ReplayFixtureRecordHeader(b);
    // One field is changed at a time, so each is shown to matter by itself. The text of the
    // earlier successful load must be gone after a failed one, or a caller could show the wrong
    // game.
    change(h);
    EXPECT_FALSE(r.LoadGame(h));
    EXPECT_EQ(r.GameText(), "");
  }
}

TEST_F(ReplayFileTest, ABodyWithAWrongDigestLoadsAsAnEmptyGame) {
  ReplayRecordFixture a = game(1);
  std::string bytes = ReplayFixtureFileHeader() + ReplayFixtureRecord(a);
  // The last byte belongs to the body, so the record header and its digest still fit. The record
  // is therefore found and LoadGame succeeds; only the text is withheld.
  bytes.back() ^= 0x01;
  WriteFileBytes(path(), bytes);
  TReplayReadFile r = reader();
  EXPECT_TRUE(r.LoadGame(ReplayFixtureRecordHeader(a)));
  EXPECT_EQ(r.GameText(), "");
  // Starts non-empty to show that GetShareText clears its output when there is no game text,
  // rather than leaving the old value.
  std::string share = "x";
  r.GetShareText(false, share);
  EXPECT_EQ(share, "");
  EXPECT_EQ(ReadFileBytes(path()), bytes);  // the record stays
}

TEST_F(ReplayFileTest, SameGameTwiceIsStoredOnce) {
  ReplayRecordFixture a = game(1);
  TReplayWriteFile w = writer();
  ASSERT_TRUE(w.AppendRecord(a.GameText, ReplayFixtureRecordHeader(a)));
  const std::string once = ReadFileBytes(path());
  // The writer's identity leaves out seat, recorder, version and everything else.
  TReplayRecordHeader again = ReplayFixtureRecordHeader(a);
  again.Seat = 0;
  again.RecorderName = "someone";
  again.MoneyChange = 7;
  // A duplicate counts as success although nothing is written. The different body shows that the
  // stored text is neither compared nor replaced.
  EXPECT_TRUE(w.AppendRecord("other text", again));
  EXPECT_EQ(ReadFileBytes(path()), once);
  // The join value is part of the identity, so this header now names a second game and is stored
  // even though the id is the same.
  again.JoinValue = 3.5;
  EXPECT_TRUE(w.AppendRecord("other text", again));
  EXPECT_EQ(idsOnDisk().size(), 2u);
}

TEST_F(ReplayFileTest, ARecordWithANanJoinValueIsFoundAgain) {
  ReplayRecordFixture odd = game(1), plain = game(2);
  // NaN is unequal to itself, so a plain == on the join value would never find this record:
  // appending would store it twice, and loading, keeping and deleting would miss it.
  odd.JoinValue = std::numeric_limits<double>::quiet_NaN();
  WriteFileBytes(path(), ReplayFixtureFileHeader() + ReplayFixtureRecord(odd) + ReplayFixtureRecord(plain));
  TReplayWriteFile w = writer();
  EXPECT_TRUE(w.AppendRecord("other text", ReplayFixtureRecordHeader(odd)));
  EXPECT_EQ(idsOnDisk(), (std::vector<int32_t>{1001, 1002})) << "stored once";

  TReplayReadFile r = reader();
  ASSERT_TRUE(r.LoadGame(ReplayFixtureRecordHeader(odd)));
  EXPECT_EQ(r.GameText(), odd.GameText);
  r.KeepGame(ReplayFixtureRecordHeader(odd));
  ASSERT_TRUE(r.LoadGame(ReplayFixtureRecordHeader(odd)));
  EXPECT_TRUE(r.LoadedHeader().Kept);
  r.DeleteGame(ReplayFixtureRecordHeader(odd));
  EXPECT_EQ(idsOnDisk(), (std::vector<int32_t>{1002}));
}

TEST_F(ReplayFileTest, DamagedTailIsCutAndEarlierRecordsStay) {
  const std::string head = ReplayFixtureFileHeader();
  const std::string r1 = ReplayFixtureRecord(game(1)), r2 = ReplayFixtureRecord(game(2));
  auto withBodyLength = [](std::string record, uint32_t length) {
    // Bytes 116 to 119 of a record hold the body length, lowest byte first: a length of 3 becomes
    // 03 00 00 00.
    for (int i = 0; i < 4; ++i) record[116 + i] = static_cast<char>(length >> (8 * i));
    return record;  // the header digest no longer fits either way
  };
  struct Case {
    const char* what;
    std::string file;
    size_t keptBytes;
    std::vector<int32_t> ids;
  };
  std::string badDigest = r2;
  // The header digest takes up the last 16 of the 152 bytes, from 136 on, so flipping a bit at 140
  // damages the digest and leaves the fields as they were.
  badDigest[140] ^= 0x40;
  std::string lyingLength;
  {
    // A right digest over a body length far past the end of the file.
    ReplayRecordFixture g = game(2);
    // With a matching digest only the check of the length itself can reject this record.
    // 0x7FFFFFF0 is 16 below 2^31, so a 32-bit sum of offset and length would overflow and could
    // pass as being inside the file.
    const std::string part = ReplayFixtureHeaderPart(g, 0x7FFFFFF0, std::string(16, '\0'));
    const TMd5Digest d = Md5Digest(part);
    lyingLength = part + std::string(reinterpret_cast<const char*>(d.data()), 16) + "tiny";
  }
  std::string negative;
  {
    const std::string part = ReplayFixtureHeaderPart(game(2), -5, std::string(16, '\0'));
    const TMd5Digest d = Md5Digest(part);
    negative = part + std::string(reinterpret_cast<const char*>(d.data()), 16);
  }
  // Reading stops at the first bad record and does not search for a later good one: the intact
  // record after the wrong digest is cut too, and damage in the first record leaves just the
  // 38-byte header.
  const std::vector<Case> cases = {
      {"last body one byte short", head + r1 + r2.substr(0, r2.size() - 1), head.size() + r1.size(), {1001}},
      {"tail shorter than a header", head + r1 + r2.substr(0, 151), head.size() + r1.size(), {1001}},
      {"one byte after the last record", head + r1 + "x", head.size() + r1.size(), {1001}},
      {"wrong header digest", head + r1 + badDigest + r1, head.size() + r1.size(), {1001}},
      {"body length past the end", head + r1 + lyingLength, head.size() + r1.size(), {1001}},
      {"negative body length", head + r1 + negative, head.size() + r1.size(), {1001}},
      {"first record damaged", head + withBodyLength(r1, 3) + r2, head.size(), {}},
      {"header only", head, head.size(), {}},
      {"intact", head + r1 + r2, head.size() + r1.size() + r2.size(), {1001, 1002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path(), c.file);
    // Has to come before the byte comparison, because the refresh inside it is what cuts the file.
    EXPECT_EQ(idsOnDisk(), c.ids);
    EXPECT_EQ(ReadFileBytes(path()), c.file.substr(0, c.keptBytes));
  }
}

TEST_F(ReplayFileTest, HeaderOnlyFileGetsANewHeaderAndTheRecordAt38) {
  // The starts have 38, 38, 5 and 0 bytes, so none has room for a record. Their content does not
  // matter, and even a well-formed header of version 9.99 is replaced by the current one.
  for (const std::string& start : {ReplayFixtureFileHeader("9.99"), std::string(38, 'z'), "short"s, ""s}) {
    WriteFileBytes(path(), start);
    ReplayRecordFixture a = game(1);
    TReplayWriteFile w = writer();
    ASSERT_TRUE(w.AppendRecord(a.GameText, ReplayFixtureRecordHeader(a)));
    EXPECT_EQ(ReadFileBytes(path()), ReplayFixtureFileHeader() + ReplayFixtureRecord(a));
  }
}

TEST_F(ReplayFileTest, HeaderCheckEmptiesAFileOfAnotherVersion) {
  const std::string records = ReplayFixtureRecord(game(1));
  std::string badDigest = ReplayFixtureFileHeader();
  // The file header's digest covers bytes 22 to 37, so this leaves the name and the version
  // readable and breaks only the digest.
  badDigest[30] ^= 1;
  struct Case {
    std::string header;
    bool kept;
  };
  // The version is compared as a number, so "1.040" equals 1.04, but the whole text has to be a
  // number: "1.04x" is refused. A right version with a wrong digest is refused as well.
  const std::vector<Case> cases = {
      {ReplayFixtureFileHeader("1.04"), true}, {ReplayFixtureFileHeader("1.040"), true},
      {ReplayFixtureFileHeader("1.05"), false}, {ReplayFixtureFileHeader("1"), false},
      {ReplayFixtureFileHeader("abc"), false}, {ReplayFixtureFileHeader(""), false},
      {ReplayFixtureFileHeader("1.04x"), false}, {badDigest, false},
  };
  for (const Case& c : cases) {
    // The version text starts at byte 12, after 11 bytes for the name and one length byte.
    SCOPED_TRACE(c.header.substr(12, 5));
    WriteFileBytes(path(), c.header + records);
    TReplayReadFile unchecked = reader();
    unchecked.Refresh();
    EXPECT_EQ(unchecked.Count(), 1);  // without the check any header will do
    // The unchecked reader goes first, since a refused header empties the file down to 0 bytes,
    // header included, and would leave it nothing to count.
    TReplayReadFile checked = reader();
    checked.SetCheckHeader(true);
    checked.Refresh();
    EXPECT_EQ(checked.Count(), c.kept ? 1 : 0);
    EXPECT_EQ(ReadFileBytes(path()).size(), c.kept ? c.header.size() + records.size() : 0u);
  }
}

TEST_F(ReplayFileTest, LimitsRemoveTheOldestOfTheSameKind) {
  TReplayWriteFile w = writer(200, 20);
  for (int n = 1; n <= 20; ++n) ASSERT_TRUE(w.AppendRecord(game(n).GameText, ReplayFixtureRecordHeader(game(n))));
  // The unkept limit of 20 is already reached, so game 1 has to go before game 21 is stored,
  // leaving 1002 to 1021.
  ASSERT_TRUE(w.AppendRecord(game(21).GameText, ReplayFixtureRecordHeader(game(21))));
  std::vector<int32_t> ids = idsOnDisk();
  ASSERT_EQ(ids.size(), 20u);
  EXPECT_EQ(ids.front(), 1002);
  EXPECT_EQ(ids.back(), 1021);

  // Small limits: kept and unkept records only ever make room among their own kind.
  WriteFileBytes(path(), "");
  TReplayWriteFile small = writer(2, 2);
  // With two of each kind allowed, game 5 pushes out 2, game 6 pushes out 1 and game 7 pushes out
  // 4. Games 3, 5, 6 and 7 remain, still in the order they were added.
  const std::vector<std::pair<int, bool>> sequence = {{1, true}, {2, false}, {3, true}, {4, false},
                                                      {5, false}, {6, true}, {7, false}};
  for (auto [n, kept] : sequence) ASSERT_TRUE(small.AppendRecord("t", ReplayFixtureRecordHeader(game(n, kept))));
  EXPECT_EQ(idsOnDisk(), (std::vector<int32_t>{1003, 1005, 1006, 1007}));
}

TEST_F(ReplayFileTest, KeepGameSetsTheFlagInPlaceAndMakesRoomAmongTheKept) {
  TReplayWriteFile w = writer(2, 20);
  for (auto [n, kept] : std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {3, true}, {4, false}})
    w.AppendRecord(game(n, kept).GameText, ReplayFixtureRecordHeader(game(n, kept)));

  TReplayReadFile r = reader(2, 20);
  // Keeping a kept game changes nothing.
  const std::string before = ReadFileBytes(path());
  // The two kept records already fill the limit of 2, so a version that made room before looking
  // at the flag would lose game 1 here.
  r.KeepGame(ReplayFixtureRecordHeader(game(3, true)));
  EXPECT_EQ(ReadFileBytes(path()), before);

  // At the limit the oldest kept record (game 1) goes first; the header digest is renewed.
  r.KeepGame(ReplayFixtureRecordHeader(game(4)));
  // Game 4 is looked up with an unkept header and again below after it has been kept: the flag is
  // not part of the identity.
  EXPECT_EQ(idsOnDisk(), (std::vector<int32_t>{1002, 1003, 1004}));
  ReplayRecordFixture kept4 = game(4, true);
  const std::string expected =
      ReplayFixtureFileHeader() + ReplayFixtureRecord(game(2)) + ReplayFixtureRecord(game(3, true)) + ReplayFixtureRecord(kept4);
  EXPECT_EQ(ReadFileBytes(path()), expected);
  // The strict check shows that the file header survived the removal and the flag change intact.
  r.SetCheckHeader(true);
  ASSERT_TRUE(r.LoadGame(ReplayFixtureRecordHeader(game(4))));
  EXPECT_TRUE(r.LoadedHeader().Kept);
  EXPECT_EQ(r.GameText(), game(4).GameText);
}

TEST_F(ReplayFileTest, DeleteGameRemovesOneRecordAnywhere) {
  TReplayWriteFile w = writer();
  for (int n = 1; n <= 4; ++n) w.AppendRecord(game(n).GameText, ReplayFixtureRecordHeader(game(n)));
  TReplayReadFile r = reader();
  r.DeleteGame(ReplayFixtureRecordHeader(game(2)));
  EXPECT_EQ(idsOnDisk(), (std::vector<int32_t>{1001, 1003, 1004}));
  r.DeleteGame(ReplayFixtureRecordHeader(game(4)));
  EXPECT_EQ(ReadFileBytes(path()), ReplayFixtureFileHeader() + ReplayFixtureRecord(game(1)) + ReplayFixtureRecord(game(3)));
  // Game 9 was never stored, so nothing may change. Together with the cases above this covers a
  // middle record, the last one and a missing one.
  r.DeleteGame(ReplayFixtureRecordHeader(game(9)));
  EXPECT_EQ(idsOnDisk(), (std::vector<int32_t>{1001, 1003}));
  ASSERT_TRUE(r.LoadGame(ReplayFixtureRecordHeader(game(3))));
  EXPECT_EQ(r.GameText(), game(3).GameText);
}

// Refreshing, loading, keeping and deleting must all do nothing without a file. The folder has to
// stay empty too, so no helper file may be left behind either.
TEST_F(ReplayFileTest, ReaderLeavesAMissingFileMissing) {
  TReplayReadFile r = reader();
  r.Refresh();
  EXPECT_FALSE(r.LoadGame(ReplayFixtureRecordHeader(game(1))));
  r.KeepGame(ReplayFixtureRecordHeader(game(1)));
  r.DeleteGame(ReplayFixtureRecordHeader(game(1)));
  EXPECT_EQ(r.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(path()));
  EXPECT_TRUE(FolderEntries(temp.Path()).empty());
}

TEST_F(ReplayFileTest, AFileTooLargeIsLeftAloneAndReported) {
  WriteFileBytes(path(), ReplayFixtureFileHeader());
  // One byte over the limit is enough. Growing the file by resizing avoids writing that much data
  // from the test.
  std::filesystem::resize_file(path(), kMaxReplayFileBytes + 1);
  TReplayWriteFile w = writer();
  EXPECT_FALSE(w.AppendRecord("t", ReplayFixtureRecordHeader(game(1))));
  EXPECT_EQ(std::filesystem::file_size(path()), kMaxReplayFileBytes + 1);
  EXPECT_TRUE(log.Contains("Replay file:"));
}

TEST_F(ReplayFileTest, TwoClientsAppendingAtOnceLoseNothing) {
  // Each thread has its own write object, as two running clients would, so only what the objects
  // do with the file can keep the appends apart. The unkept limit is 200 because the usual 20
  // would drop some of the 30 games.
  auto appendMany = [this](int from) {
    TReplayWriteFile w("KRT", 200, 200, path());
    for (int n = from; n < from + 15; ++n) EXPECT_TRUE(w.AppendRecord(game(n).GameText, ReplayFixtureRecordHeader(game(n))));
  };
  std::thread a(appendMany, 0), b(appendMany, 100);
  a.join();
  b.join();
  std::vector<int32_t> ids = idsOnDisk();
  // The threads may interleave in any order, so only the set of ids is fixed. Sorting also brings
  // out a record stored twice.
  std::sort(ids.begin(), ids.end());
  std::vector<int32_t> expected;
  for (int n = 0; n < 15; ++n) expected.push_back(1000 + n);
  for (int n = 100; n < 115; ++n) expected.push_back(1000 + n);
  EXPECT_EQ(ids, expected);
}

// --- share text ----------------------------------------------------------------------

std::string shareTextOf(TReplayReadFile& r, const ReplayRecordFixture& g, bool hex = false) {
  EXPECT_TRUE(r.LoadGame(ReplayFixtureRecordHeader(g)));
  std::string text;
  r.GetShareText(hex, text);
  return text;
}

TEST_F(ReplayFileTest, ShareTextLayout) {
  ReplayRecordFixture g = longGame(1);
  g.JoinValue = -12.5;
  writer().AppendRecord(g.GameText, ReplayFixtureRecordHeader(g));
  TReplayReadFile r = reader();
  const std::string text = shareTextOf(r, g);

  const std::string packed = ZipString(g.GameText);
  // The length and digest in the share text are taken over the Base64 form without line breaks,
  // while the body itself is sent with them.
  const std::string base64 = Base64Encode(packed, false);
  const std::string digest = BytesToHex(Md5Digest(base64).data(), 16);
  const std::string firstLine = "KRT|1.26|20261219|0042|A1B2C3|-12.5|T17|1001|player|2|" +
                                std::to_string(base64.size()) + "|-250|0|1|0|2|-1|0|0|4|\r\n";
  ASSERT_EQ(text.substr(0, firstLine.size()), firstLine);
  const size_t second = firstLine.size();
  // The second line has the body digest at 0 to 31, a bar at 32, the header digest at 33 to 64 and
  // "||" with the line end at 65 to 68, so the body begins at 69.
  EXPECT_EQ(text.substr(second, 33), digest + "|");
  EXPECT_EQ(text.substr(second + 65, 4), "||\r\n");
  EXPECT_EQ(text.substr(second + 69), Base64Encode(packed, true));
  EXPECT_NE(text.find("\r\n", second + 69), std::string::npos);  // the Base64 text keeps its line breaks

  // The header digest covers the header with the Base64 text's length and digest.
  TReplayRecordHeader h = r.LoadedHeader();
  // The loaded header still describes the plain game text, so both body fields have to be replaced
  // before the digest can match.
  h.BodyLength = static_cast<int32_t>(base64.size());
  h.BodyDigest = Md5Digest(base64);
  EXPECT_EQ(text.substr(second + 33, 32), BytesToHex(ReplayHeaderDigest(h).data(), 16));

  // In hex mode only the fifth field and the recorder name are written as hex digits, and the
  // other fields checked here stay as they are.
  const std::string hexText = shareTextOf(r, g, true);
  const std::string hexStart =
      "KRT|1.26|20261219|0042|" + StrToHex("A1B2C3") + "|-12.5|T17|1001|" + StrToHex("player") + "|2|";
  EXPECT_EQ(hexText.substr(0, hexStart.size()), hexStart);
}

TEST_F(ReplayFileTest, ShareTextImportsOnAnotherInstallation) {
  TTempFolder other;
  const std::filesystem::path otherFile = other.Path() / "KRTReplay.rpy";
  std::vector<ReplayRecordFixture> games = {longGame(1), longGame(2), longGame(3)};
  games[1].IdPart5 = "";  // an empty field makes one more "||"
  games[2].RecorderName = "\xD5\xC5 \xC8\xFD";  // a blank, which the import drops
  games[2].Kept = true;
  for (const auto& g : games) writer().AppendRecord(g.GameText, ReplayFixtureRecordHeader(g));

  TReplayReadFile r = reader();
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string text = shareTextOf(r, games[i]);
    TReplayWriteFile target("krt", 200, 20, otherFile);  // the owner code compares without case
    // The third game is imported without the header check: its digest was made over the name with
    // the blank, so it no longer fits once the blank is dropped.
    ASSERT_EQ(target.AddSharedText(text, i < 2), true);
    TReplayReadFile check("KRT", 200, 20, otherFile);
    TReplayRecordHeader h = ReplayFixtureRecordHeader(games[i]);
    if (i == 2) h.RecorderName = "\xD5\xC5\xC8\xFD";
    ASSERT_TRUE(check.LoadGame(h));
    EXPECT_EQ(check.GameText(), games[i].GameText);
    EXPECT_EQ(check.LoadedHeader().Kept, games[i].Kept);
    // Already present: success, nothing written.
    const std::string before = ReadFileBytes(otherFile);
    // For the third game the check is now on, so a refusal is accepted as well. In either case the
    // file has to stay the same.
    EXPECT_TRUE(target.AddSharedText(text, true) || i == 2);
    EXPECT_EQ(ReadFileBytes(otherFile), before);
  }
}

TEST_F(ReplayFileTest, ShareTextsThatAreRefused) {
  ReplayRecordFixture g = longGame(1);
  writer().AppendRecord(g.GameText, ReplayFixtureRecordHeader(g));
  TReplayReadFile r = reader();
  const std::string good = shareTextOf(r, g);
  ASSERT_GE(good.size(), 400u);
  // The first line ends in a single bar, so "||" before a line end marks the end of the digest
  // line, and the body starts four characters later.
  const size_t body = good.find("||\r\n") + 4;

  auto replaced = [&](size_t at, char c) {
    std::string t = good;
    t[at] = c;
    return t;
  };
  std::string digestCut = good;
  // The second line starts two characters after the line end's first one, so this removes its
  // fourth digit and leaves 31.
  digestCut.erase(good.find("\r\n") + 5, 1);
  struct Case {
    const char* what;
    std::string text;
    bool checkHeader;
  };
  std::string noBars = good;
  noBars.replace(noBars.find("||"), 2, "|x");
  // Index 7 is the last digit of "1.26", so that case claims version 1.27 under the old digest.
  // Cases with false must be refused even without the header check: the owner code, the body
  // digest and the layout are tested regardless.
  const std::vector<Case> cases = {
      {"399 characters", good.substr(0, 399) , false},
      {"no ||", noBars, false},
      {"wrong header digest", replaced(7, '7'), true},
      {"bad seat number", replaced(good.find("|2|") + 1, '-'), true},
      {"game of another client", "ABC" + good.substr(3), false},
      {"body changed", replaced(body + 10, good[body + 10] == 'A' ? 'B' : 'A'), false},
      {"body cut", good.substr(0, good.size() - 1), false},
      {"digest not 32 digits", digestCut, false},
  };
  TReplayWriteFile target = writer();
  // Game 1 is already stored here, so a refused text that still got through to the writer might go
  // unnoticed in the bytes. The return value is therefore checked for each case too.
  const std::string fileBefore = ReadFileBytes(path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TReplayRecordHeader h;
    std::string text, error;
    EXPECT_FALSE(DecodeReplayShareText(c.text, c.checkHeader, "KRT", h, text, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(text, "");
    EXPECT_FALSE(target.AddSharedText(c.text, c.checkHeader));
  }
  EXPECT_EQ(ReadFileBytes(path()), fileBefore);

  // Without the header check a changed header field is taken as it reads.
  TReplayRecordHeader h;
  std::string text, error;
  // The rest of the good text is joined on from the bar after "1001", so only the join value and
  // the id before it can differ. The body digest still fits, which is why the text comes out
  // unchanged.
  const std::string changed = "KRT|1.26|20261219|0042|A1B2C3|3|T17|1002" + good.substr(good.find("|1001|") + 5);
  EXPECT_FALSE(DecodeReplayShareText(changed, true, "", h, text, error));
  ASSERT_TRUE(DecodeReplayShareText(changed, false, "", h, text, error)) << error;
  EXPECT_EQ(h.IdPart6, 1002);
  EXPECT_EQ(text, g.GameText);
}

}  // namespace
