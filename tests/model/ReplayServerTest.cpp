/*
 * Checks recording and playback of games by feeding protocol messages in and comparing the stored
 * text, or the texts sent out, exactly. On the recording side, messages go through AddLine into a
 * recorder, the prelude is built from a fake table once the game id has come, and a settlement or
 * the own player's leaving closes the record, which a separate reader then loads from disk. On the
 * playback side, a stored game is built from a fixture, and a fake timer and a hand-moved tick
 * count drive the player, so no test waits for real time. The last tests join both halves through
 * the server.
 */
#include "model/ReplayServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "model/InRoomType.h"
#include "net/DebugLog.h"
#include "tests/support/FakeIntervalTimer.h"
#include "tests/support/LogFolder.h"
#include "tests/support/ReplayFileWriter.h"
#include "tests/support/ReplayFixtureHeader.h"

namespace {

using namespace std::string_literals;

// The expected texts start their lines with this stamp, so the comparison holds only while the
// recorder runs on the time that TLogFolder provides.
constexpr const char* kStamp = TLogFolder::kStamp;

// A table of "west", "me" (seat 1) and "east", seat 3 empty, join value 7.
TtagUser seatUser(const char* name, int i) {
  // These values come back field by field in the sh_UI lines of the expected prelude, so a change
  // here must be repeated there.
  TtagUser u;
  u.Name = name;
  u.Sex = i == 0 ? kSexMan : kSexWoman;
  // The amount is larger than 32 bits can hold, so a narrowing anywhere between the table and the
  // stored line would show up.
  u.Money = 5000000000LL + i;
  u.Visualize = {1, 2, 3, 4, 5};
  u.Grade.Experience = 10;
  u.Grade.ExperienceMax = 20;
  u.Grade.Grade = 3;
  // The separator at the end does not reach the recorded line: the folder is given as 07 with a
  // backslash and expected as plain 07.
  u.RegionFolder = "07\\";
  u.RegionText = "north";
  // Only seat 0 has a guild and only seat 2 is an associator, so the prelude must hold exactly one
  // sh_Consortia_Info line and one s_Associator_Info line.
  if (i == 0) u.Consortia = {"guild", 2, 9, true, false, 0};
  u.IsAssociator = i == 2;
  return u;
}

// Stands in for the table document from which the recorder builds its prelude and against which it
// compares the own seat.
struct FakeTable {
  FakeTable() {
    data.SetMyName("me");
    data.SetValue16(7);
    const char* names[] = {"west", "me", "east"};
    for (int i = 0; i < 3; ++i) {
      data.SetPlayer(i, seatUser(names[i], i));
      data.GetPlayerByIndex(i)->SetAssociator(i == 2);
    }
  }
  // Moves the local user from seat 1 to index.
  void moveMe(int32_t index) {
    // Seat 1 is emptied first, so that the name "me" is never found on two seats. The user data
    // stays that of seat 1; only the place changes.
    data.ClearPlayer(1);
    data.SetPlayer(index, seatUser("me", 1));
  }
  TPaiShiData data;
};

// One protocol line with its direction. An initializer with the text alone means a received
// message; lines sent by the client have to say false.
struct Msg {
  std::string text;
  bool received = true;
};

// The messages of one short game of the local user "me" on seat 1.
std::vector<Msg> gameMessages() {
  // The first six messages end with the game id, and the tests rely on that position. Of the later
  // ones, the join of "east", ch_Living, the chat without text, sh_Queue and s_hd_Notice are there
  // to be left out of the record.
  return {
      {"003D[sh_UI]me\r100\r0"},
      {"003D[sh_Consortia_Info]me\rclan\r1\r2"},
      {"003D[sh_Consortia_Affiche]welcome"},
      {"003D[sh_Qiju_Join_Self]T17\rme\r1\r1"},
      {"003D[sg_ChouMa_Info]50\r100"},
      {"003D[sg_QiJu_ID]x\r20261219_0042_A1B2C3_3_T17_9001"},
      {"003D[sg_Qiju_Join]T17\reast\r2\r1"},
      {"0000[ch_Living]", false},
      {"0000[cg_JiaoFen]\r2", false},
      {"003D[sg_JiaoFen_Result]x\r1\r0\r3"},
      {"003D[sg_Chat]x\r"},
      {"003D[sg_Chat]x\rhello"},
      {"003D[sh_Queue]1"},
      {"003D[s_hd_Notice]x"},
      {"003D[sg_Win_Fan]0\r0\r0\r0\r0\r0\r0\r-2"},
      {"003D[sg_Win_MoneyChange]x\r-10\r250\r-30\r40"},
      {"003D[sg_Win_Balance]done"},
  };
}

// Gives each test a log folder, a replay path inside it and a fresh table. The file itself does
// not exist until a recorder or a test writes it.
class ReplayServerTest : public ::testing::Test {
 protected:
  void SetUp() override { file = logs.Path() / "KRTReplay.rpy"; }

  // Passes the messages on in the given order, which matters because the recorder takes its own
  // name, seat and game id from earlier lines.
  void feed(TReceivedMsgs& recorder, const std::vector<Msg>& messages) {
    for (const Msg& m : messages) recorder.AddLine(m.text, m.received);
  }

  // Every text the player hands to its sink.
  std::vector<std::string> sent;
  TLogFolder logs;
  std::filesystem::path file;
  FakeTable table;
};

// Runs a whole game through the recorder and reads it back through a separate reader, so that the
// file is checked and not the recorder's memory.
TEST_F(ReplayServerTest, RecordsTheGameLinesAndSavesOneRecordAtTheSettlement) {
  TReceivedMsgsEx recorder(file);
  recorder.SetPaiShiData(&table.data);
  std::vector<Msg> messages = gameMessages();
  // The table document builds the opening lines when it handles the game id.
  feed(recorder, {messages.begin(), messages.begin() + 6});
  // Has to stand between the two feeds: the game id has opened the record, and the lines that
  // follow must come after the prelude in the text.
  recorder.BuildPrelude();
  feed(recorder, {messages.begin() + 6, messages.end()});

  // The settlement message alone ends the recording; no other call closes the record.
  EXPECT_FALSE(recorder.Recording());
  TReplayReadFile reader("KRT", 200, 20, file);
  reader.Refresh();
  ASSERT_EQ(reader.Count(), 1);
  TReplayDataEntry entry;
  ASSERT_TRUE(reader.GetEntry(0, entry));
  const TReplayRecordHeader& h = entry.Header;
  EXPECT_EQ(h.GameCode, "KRT");
  EXPECT_EQ(h.ClientVersion, "1.26");
  // The id is cut at its underscores: 20261219_0042_A1B2C3_3_T17_9001 gives the six parts
  // 20261219, 0042, A1B2C3, 3, T17 and 9001. Leading zeros survive because the second part stays
  // text.
  EXPECT_EQ(h.IdPart1, "20261219");
  EXPECT_EQ(h.IdPart2, "0042");
  EXPECT_EQ(h.IdPart3, "A1B2C3");
  EXPECT_EQ(h.IdPart5, "T17");
  EXPECT_EQ(h.IdPart6, 9001);
  EXPECT_EQ(h.JoinValue, 7);  // the table's join value, not the id's fourth part
  EXPECT_EQ(h.RecorderName, "me");
  EXPECT_EQ(h.Seat, 1);
  EXPECT_EQ(h.MoneyChange, 250);  // field own seat + 1
  // Both values come from sg_JiaoFen_Result with the fields x, 1, 0, 3: field 1 equals the own
  // seat 1, and the last field is the multiple.
  EXPECT_TRUE(h.WonBidding);
  EXPECT_EQ(h.Multiple, 3);
  // The -2 is the last field of sg_Win_Fan, after seven zeros.
  EXPECT_EQ(h.LevelChange, -2);
  EXPECT_EQ(h.SeatCount, 4);
  EXPECT_FALSE(h.Kept);

  // The header read from the list is the key to the game, so the same header has to be passed on
  // unchanged.
  ASSERT_TRUE(reader.LoadGame(h));
  const std::string s = kStamp;
  // The prelude describes the table and not the messages that came before: the received sh_UI said
  // 100 for "me", but the table's 5000000001 is expected. Seats come in rising order, the empty
  // seat 3 gives no line, and the carriage returns between fields are written as {/#13/} so that
  // one message stays on one line.
  const std::string prelude =
      s + " Received: 003D[sh_UI]west{/#13/}5000000000{/#13/}1{/#13/}1{/#13/}2{/#13/}3{/#13/}4{/#13/}5{/#13/}10{/#13/}20{/#13/}3{/#13/}{/#13/}07{/#13/}north{/#13/}west\r\n" +
      s + " Received: 003D[sh_Consortia_Info]west{/#13/}guild{/#13/}2{/#13/}9\r\n" +
      s + " Received: 003D[sh_UI]me{/#13/}5000000001{/#13/}0{/#13/}1{/#13/}2{/#13/}3{/#13/}4{/#13/}5{/#13/}10{/#13/}20{/#13/}3{/#13/}{/#13/}07{/#13/}north{/#13/}me\r\n" +
      s + " Received: 003D[sh_UI]east{/#13/}5000000002{/#13/}0{/#13/}1{/#13/}2{/#13/}3{/#13/}4{/#13/}5{/#13/}10{/#13/}20{/#13/}3{/#13/}{/#13/}07{/#13/}north{/#13/}east\r\n" +
      s + " Received: 003D[s_Associator_Info]east\r\n" +
      s + " Received: 003D[sh_Qiju_Join_Self]T17{/#13/}me{/#13/}1{/#13/}1\r\n" +
      s + " Received: 003D[sg_Qiju_Join]T17{/#13/}west{/#13/}0{/#13/}1\r\n" +
      s + " Received: 003D[sg_Qiju_Join]T17{/#13/}me{/#13/}1{/#13/}1\r\n" +
      s + " Received: 003D[sg_Qiju_Join]T17{/#13/}east{/#13/}2{/#13/}1\r\n" +
      s + "  Received: 003D[sg_ChouMa_Info]50{/#13/}100\r\n";
  // Sent lines carry a label padded to the width of "Received:". The last line has no line break
  // after it, since breaks stand between lines only.
  const std::string lines =
      s + " Received: 003D[sg_QiJu_ID]x{/#13/}20261219_0042_A1B2C3_3_T17_9001\r\n" +
      s + " Send    : 0000[cg_JiaoFen]{/#13/}2\r\n" +
      s + " Received: 003D[sg_JiaoFen_Result]x{/#13/}1{/#13/}0{/#13/}3\r\n" +
      s + " Received: 003D[sg_Chat]x{/#13/}hello\r\n" +
      s + " Received: 003D[sg_Win_Fan]0{/#13/}0{/#13/}0{/#13/}0{/#13/}0{/#13/}0{/#13/}0{/#13/}-2\r\n" +
      s + " Received: 003D[sg_Win_MoneyChange]x{/#13/}-10{/#13/}250{/#13/}-30{/#13/}40\r\n" +
      s + " Received: 003D[sg_Win_Balance]done";
  // The whole text is compared at once, so a missing, extra or reordered line fails as surely as a
  // wrong field.
  EXPECT_EQ(reader.GameText(), prelude + lines);
}

// Needs no table: name, seat and guild line are followed from the messages alone, before any game
// is recorded.
TEST_F(ReplayServerTest, LiveStateFollowsTheMessagesSentAndReceived) {
  TReceivedMsgsEx recorder(file);
  recorder.AddLine("003D[sh_UI]me\r1", true);
  recorder.AddLine("003D[sh_UI]other\r2", true);  // another user: the own line stays
  recorder.AddLine("003D[sh_Consortia_Info]other\rclan", true);
  recorder.AddLine("003D[sh_Consortia_Info]me\rclan", true);
  // The seat is the third field, counted after the table and the name: T, me, 2, 1 puts the local
  // user on seat 2.
  recorder.AddLine("003D[sh_Qiju_Join_Self]T\rme\r2\r1", true);
  EXPECT_EQ(recorder.OwnSeat(), 2);
  // The first seat in sg_Exch_Seat is the one being left and the second the one taken. A move from
  // 3 to 0 does not concern seat 2, while the next one, from 2 to 0, does.
  recorder.AddLine("003D[sg_Exch_Seat]x\r3\r0", true);  // not the own seat
  EXPECT_EQ(recorder.OwnSeat(), 2);
  recorder.AddLine("003D[sg_Exch_Seat]x\r2\r0", true);
  EXPECT_EQ(recorder.OwnSeat(), 0);
  recorder.AddLine("003D[sg_Swap_Room]x\ry\rnot a seat", true);  // a bad seat changes nothing
  EXPECT_EQ(recorder.OwnSeat(), 0);
  recorder.AddLine("003D[sh_hd_UI]stranger", true);  // the hall's own messages are ignored
  EXPECT_EQ(recorder.OwnName(), "me");
  EXPECT_EQ(recorder.OwnUiLine(), "003D[sh_UI]me\r1");
  EXPECT_EQ(recorder.GuildLine(), "003D[sh_Consortia_Info]me\rclan");
  EXPECT_FALSE(recorder.Recording());

  // Without this call the line for "next" would be ignored like the one for "other" above, because
  // an own name once known shuts out other names.
  recorder.ClearLiveLines();
  recorder.AddLine("003D<sh_UI>next\r1", false);  // angle brackets name a message as well
  EXPECT_EQ(recorder.OwnName(), "next");
  EXPECT_EQ(recorder.GuildLine(), "");
}

// When a game is stored and when it is not.
TEST_F(ReplayServerTest, SavesOnlyAGameTheLocalPlayerPlayedOnItsOwnSeat) {
  // One way for a game to end. The setup, if there is one, changes the table or the recorder while
  // the game is already being recorded; records is the count expected in the file.
  struct Case {
    const char* what;
    std::function<void(FakeTable&, TReceivedMsgs&)> setup;
    std::vector<Msg> ending;
    int records;
  };
  const std::vector<Msg> settle = {{"003D[sg_Win_Balance]done"}};
  // Field 1 is the seat that left. It is the own seat here, which ends the game like a settlement;
  // the case with seat 2 must leave the game open and unsaved.
  const std::vector<Msg> leave = {{"003D[sg_Qiju_PlayerOut]x\r1"}};
  const std::vector<Case> cases = {
      {"settled", nullptr, settle, 1},
      {"left after the chips", nullptr, leave, 1},
      {"another seat left", nullptr, {{"003D[sg_Qiju_PlayerOut]x\r2"}}, 0},
      {"only watching", [](FakeTable& t, TReceivedMsgs&) { t.moveMe(4); }, settle, 0},
      {"table seat differs", [](FakeTable& t, TReceivedMsgs&) { t.moveMe(3); }, settle, 0},
      {"no table", [](FakeTable&, TReceivedMsgs& r) { r.SetPaiShiData(nullptr); }, settle, 0},
      {"suspended", [](FakeTable&, TReceivedMsgs& r) { r.SetSuspended(true); }, settle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one path, so a record left by an earlier case would be counted again in the
    // next.
    std::filesystem::remove(file);
    // A table of its own for each case, because some setups move the local user.
    FakeTable t;
    TReceivedMsgsEx recorder(file);
    recorder.SetPaiShiData(&t.data);
    // The shortest opening that can be saved: the own name, the own seat 1, the chips and a valid
    // game id.
    feed(recorder, {{"003D[sh_UI]me\r1"},
                    {"003D[sh_Qiju_Join_Self]T17\rme\r1\r1"},
                    {"003D[sg_ChouMa_Info]50"},
                    {"003D[sg_QiJu_ID]x\r1_2_3_4_5_6"}});
    recorder.BuildPrelude();
    // Runs after the prelude, so the seat still matched when the record was opened. The cases that
    // expect 0 therefore show that the table is looked at again later.
    if (c.setup) c.setup(t, recorder);
    feed(recorder, c.ending);
    TReplayReadFile reader("KRT", 200, 20, file);
    reader.Refresh();
    EXPECT_EQ(reader.Count(), c.records);
  }
}

// The opening differs from the one in the test before only by the missing sg_ChouMa_Info, which is
// what makes leaving store nothing here.
TEST_F(ReplayServerTest, LeavingBeforeAnyChipsOrWithABadGameIdStoresNothing) {
  TReceivedMsgsEx recorder(file);
  recorder.SetPaiShiData(&table.data);
  feed(recorder, {{"003D[sh_UI]me"}, {"003D[sh_Qiju_Join_Self]T17\rme\r1\r1"}, {"003D[sg_QiJu_ID]x\r1_2_3_4_5_6"}});
  recorder.BuildPrelude();
  feed(recorder, {{"003D[sg_Qiju_PlayerOut]x\r1"}});
  // The recording must be closed even though nothing is written, and not even an empty file may
  // appear.
  EXPECT_FALSE(recorder.Recording());
  EXPECT_FALSE(std::filesystem::exists(file));

  // A fourth or sixth part that is no number: nothing is recorded, and a game under way
  // keeps the id it has.
  recorder.SetPaiShiData(&table.data);
  // Bad ids in turn: a wrong fourth part, a wrong sixth part, too few parts and no id at all. The
  // other parts may be any text, as A1B2C3 and T17 in the first test show.
  for (const char* id : {"1_2_3_x_5_6", "1_2_3_4_5_y", "1_2_3", ""}) {
    recorder.AddLine("003D[sg_QiJu_ID]x\r"s + id, true);
    EXPECT_FALSE(recorder.Recording()) << id;
  }
  // Opens a valid game first, so that the broken id after it has something to overwrite. Parts 1
  // and 6 must still read "1" and 6.
  recorder.AddLine("003D[sg_QiJu_ID]x\r1_2_3_4_5_6", true);
  recorder.AddLine("003D[sg_QiJu_ID]x\ra_b_c_x_e_f", true);
  EXPECT_TRUE(recorder.Recording());
  EXPECT_EQ(recorder.Header().IdPart1, "1");
  EXPECT_EQ(recorder.Header().IdPart6, 6);
}

// Covers the two functions that turn stored text back into timed messages, without any file or
// player.
TEST(ReplayGameText, LineTimesAndPlayableMessages) {
  struct TimeCase {
    const char* line;
    int64_t seconds;
  };
  // Times are seconds since 1970 with no time zone applied: 2026-12-19 is day 20806, and 20806 *
  // 86400 + 11045 gives 1797649445. A stamp that can't be read gives 946684800, the start of the
  // year 2000. The one-digit hour is padded to the full 19 characters, so only its digit positions
  // are wrong.
  const TimeCase times[] = {
      {"1970-01-01 00:00:00 Received: x", 0},
      {"2026-12-19 03:04:05", 1797649445},
      {"2024-02-29 23:59:59", 1709251199},
      {"2023-02-29 00:00:00", 946684800},  // no such day
      {"2026-13-01 00:00:00", 946684800},
      {"2026-12-19 3:04:05 ", 946684800},
      {"garbage", 946684800},
      {"", 946684800},
  };
  for (const TimeCase& t : times) EXPECT_EQ(ReplayLineTime(t.line), t.seconds) << t.line;

  // Six lines go in and three messages come out. The sent line, the blank line and the line with
  // no text after its label are dropped, while a line with an unreadable date is kept with the
  // fallback time. Spaces around the text are cut, but {/#13/} stays, since it is turned back only
  // on playing.
  const TReplayMsgArray messages = SplitReplayGameText(
      "2026-12-19 03:04:05 Received: 003D[sg_QiJu_ID]a{/#13/}b  \r\n"
      "2026-12-19 03:04:06 Send    : 0000[cg_Da_Pai]1\r\n"
      "\r\n"
      "no date Received:  003D[sg_Chat]x \r\n"
      "2026-12-19 03:04:07 Received: \r\n"
      "2026-12-19 03:04:08 Received: 003D[sg_Win_Balance]");
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].Time, 1797649445);
  EXPECT_EQ(messages[0].Text, "003D[sg_QiJu_ID]a{/#13/}b");
  EXPECT_EQ(messages[1].Time, 946684800);
  EXPECT_EQ(messages[1].Text, "003D[sg_Chat]x");
  EXPECT_EQ(messages[2].Time, 1797649448);
}

using FakeTimer = FakeIntervalTimer;

// A stored game recorded by "rec" on seat 2, one message a second.
ReplayRecordFixture storedGame(const std::string& gameText) {
  // Table T17 and seat 2 matter beyond the header: they return in the sg_Qiju_PlayerOut message
  // that is expected when playback stops.
  ReplayRecordFixture r;
  r.RecorderName = "rec";
  r.Seat = 2;
  r.IdPart5 = "T17";
  r.GameText = gameText;
  return r;
}

// Binary mode keeps the record bytes as they are. The stream is a temporary that closes at the end
// of the statement, so the file is complete before anyone opens it.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Adds a player on a stored game with a clock and a timer that the test controls.
class ReplayPlayerTest : public ReplayServerTest {
 protected:
  // Loads text as a game of "rec" into a fresh player; the viewer is "me".
  void load(const std::string& text, bool corrupt = false) {
    fixture = storedGame(text);
    std::string bytes = ReplayFixtureFileHeader() + ReplayFixtureRecord(fixture);
    // Flips one bit in the last byte of the record. The header stays intact, so LoadGame below is
    // still expected to succeed, and only the game text is lost.
    if (corrupt) bytes.back() ^= 1;
    writeFile(file, bytes);
    // The player owns the timer object, while the state kept in the fixture lets a test see
    // whether it runs and at which interval.
    player = std::make_unique<TReplayReadFileEx>(file, std::make_unique<FakeTimer>(timer));
    player->SetTickSource([this] { return now; });
    player->SetOnMessage([this](const std::string& t) { sent.push_back(t); });
    player->SetViewerName("me");
    ASSERT_TRUE(player->LoadGame(ReplayFixtureRecordHeader(fixture)));
  }

  // The callbacks of the player point into this fixture, so the player goes first, while the
  // members they use still exist.
  void TearDown() override { player.reset(); }

  // Moves the tick count on by ms and lets the timer fire.
  void tick(uint32_t ms) {
    // The count is unsigned and may wrap past zero, as the real tick count does; the speed test
    // relies on this.
    now += ms;
    player->PlayTick();
  }

  ReplayRecordFixture fixture;
  uint32_t now = 0;
  FakeTimer::State timer;
  std::unique_ptr<TReplayReadFileEx> player;
};

// Builds a stored line at the given second, 0 to 59. The zero in front is needed because a
// one-digit field makes the whole stamp unreadable.
std::string line(int second, const std::string& text) {
  return "2026-12-19 10:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + " Received: " + text;
}

TEST_F(ReplayPlayerTest, EachSpeedMovesTheClockByItsShareOfTheInterval) {
  // The second message stands 59 seconds off, so no case reaches the end and stops while the clock
  // is being measured.
  load(line(0, "003D[sg_A]") + "\r\n" + line(59, "003D[sg_B]"));
  struct Case {
    int ups;
    int32_t speed;
    double perTick;
  };
  // The clock gains 0.25 + (speed - 1) / 32 seconds for each full interval of 200 ms; speed 4
  // gives 0.25 + 0.09375 = 0.34375. Five steps up stay at 8, the highest speed. These fractions
  // are exact in binary.
  const Case cases[] = {{0, 1, 0.25}, {1, 2, 0.28125}, {2, 4, 0.34375}, {3, 8, 0.46875}, {5, 8, 0.46875}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    player->Stop(true);
    // Ticks are counted from where the last one stood, across the wrap of the tick count.
    now = 0xFFFFFF00u;
    // Play notes the tick count as its starting point, so the count has to be set before. Every
    // case also starts from speed 1 again.
    player->Play();
    for (int i = 0; i < c.ups; ++i) player->SpeedUp();
    EXPECT_EQ(player->Speed(), c.speed);
    const double start = player->Clock();
    tick(200);
    EXPECT_DOUBLE_EQ(player->Clock() - start, c.perTick);
    tick(100);  // a late tick plays half an interval more
    EXPECT_DOUBLE_EQ(player->Clock() - start, c.perTick * 1.5);
    // Proof that the wrap really happened: the start lies 256 below it, and 200 + 100 ticks leave
    // the count at 44.
    EXPECT_LT(now, 0xFFFFFF00u);
  }
  // The last case left the speed at 8, so the steps are 4, 2, 1, and the fourth changes nothing.
  player->SlowDown();
  player->SlowDown();
  player->SlowDown();
  player->SlowDown();
  EXPECT_EQ(player->Speed(), 1);
  // A higher speed moves the clock further on each tick; the timer itself keeps its interval.
  EXPECT_EQ(timer.interval, kReplayTimerIntervalMs);
}

TEST_F(ReplayPlayerTest, PlaysDueMessagesAtTheirPaceAndStopsAfterTheLast) {
  // The angle brackets of the second message must come out as square ones, and {/#13/} as a real
  // carriage return.
  load(line(0, "003D[sg_QiJu_ID]a{/#13/}b") + "\r\n" + line(1, "003D<sg_Da_Pai>1") + "\r\n" +
       line(2, "003D[sg_Win_Balance]"));
  EXPECT_TRUE(player->CanPlay());
  // The third live line is empty, so the messages put back at the end include no announcement.
  player->SetLiveLines("003D[sh_UI]me\r1", "003D[sh_Consortia_Info]me\rclan", "");
  player->Play();
  EXPECT_EQ(player->State(), TReplayState::Playing);
  EXPECT_TRUE(timer.running);
  tick(0);  // no time has passed since the start
  EXPECT_TRUE(sent.empty());
  tick(200);
  EXPECT_EQ(sent, std::vector<std::string>{"003D[sg_QiJu_ID]a\rb"});

  player->Pause();
  EXPECT_EQ(player->State(), TReplayState::Paused);
  EXPECT_FALSE(timer.running);
  tick(5000);  // no tick counts while paused
  EXPECT_EQ(sent.size(), 1u);
  // Resuming counts from the present tick. If the 5000 ms of the pause were added, the clock would
  // run past all three messages at once.
  player->Play();
  EXPECT_EQ(player->Next(), 1u);
  for (int i = 0; i < 4; ++i) tick(200);  // clock at the first message + 1.25 s
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], "003D[sg_Da_Pai]1");
  // Enough ticks to bring the clock to 2 s, where the last message stands.
  for (int i = 0; i < 4; ++i) tick(200);
  // The last message, then the stop puts the live table back once.
  EXPECT_EQ(sent, (std::vector<std::string>{"003D[sg_QiJu_ID]a\rb", "003D[sg_Da_Pai]1", "003D[sg_Win_Balance]",
                                            "003D[sg_Qiju_PlayerOut]T17\r2", "003D[sh_UI]me\r1",
                                            "003D[sh_Consortia_Info]me\rclan"}));
  EXPECT_EQ(player->State(), TReplayState::Stopped);
  EXPECT_FALSE(timer.running);
  sent.clear();
  // An ordinary stop on a stopped player does nothing, whereas true sends the three messages of
  // the live table again.
  player->Stop(false);
  EXPECT_TRUE(sent.empty());
  player->Stop(true);
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(ReplayPlayerTest, AnotherUsersGameSeatsTheViewerApartAndMarksTheViewersName) {
  // Everything up to sg_Da_Pai carries the same time, so a single tick plays it, and the message
  // at 9 s keeps the playback from ending. sh_Logon, s_Pet_Info, the carnival message and
  // sg_Is_speedmode_On are not expected at the sink.
  load(line(0, "003D[sh_Logon]x") + "\r\n" +
       line(0, "003D[sh_UI]me{/#13/}1{/#13/}me") + "\r\n" +
       line(0, "003D[sh_UI]rec{/#13/}2") + "\r\n" +
       line(0, "003D[s_Pet_Info]x") + "\r\n" +
       line(0, "003D[sg_Carnival_x_CARNIVAL_]x") + "\r\n" +
       line(0, "003D[sg_Is_speedmode_On]x") + "\r\n" +
       line(0, "003D[s_Associator_Info]rec") + "\r\n" +
       line(0, "003D[sh_Qiju_Join_Self]T17{/#13/}rec{/#13/}2{/#13/}1") + "\r\n" +
       line(0, "003D[sg_Qiju_Join]T17{/#13/}me{/#13/}0{/#13/}1") + "\r\n" +
       line(0, "003D[sg_Begin_Play]") + "\r\n" +
       line(0, "003D[sg_Qiju_Join]T17{/#13/}late{/#13/}3{/#13/}1") + "\r\n" +
       line(0, "003D[s_Associator_Info]late") + "\r\n" +
       line(0, "003D[sg_Da_Pai]1") + "\r\n" +
       line(9, "003D[sg_Win_Balance]"));
  player->SetLiveLines("003D[sh_UI]me\r1", "003D[sh_Consortia_Info]me\rclan", "003D[sh_Consortia_Affiche]hi");
  player->SetRestoreOnStop(false);
  player->Play();
  tick(200);
  // The viewer "me" also sat in the recorded game, so that player becomes @me, in the last field
  // too. The recorder's own join on seat 2 is replaced by two joins of the viewer on seat 42.
  const std::vector<std::string> expected = {
      "003D[sh_UI]@me\r1\r@me",
      "003D[sh_UI]rec\r2",
      // The live guild lines come just before the join.
      "003D[s_Associator_Info]rec",
      "003D[sh_Consortia_Info]me\rclan",
      "003D[sh_Consortia_Affiche]hi",
      " Received: 003D[sh_Qiju_Join_Self]T17\rme\r42\r1",
      " Received: 003D[sg_Qiju_Join]T17\rme\r42\r1",
      "003D[sg_Qiju_Join]T17\r@me\r0\r1",
      "003D[sg_Begin_Play]",
      // After the game began, seat changes and member marks of the recording are left out.
      "003D[sg_Da_Pai]1",
  };
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(player->ViewerSeat(), 42);
  EXPECT_TRUE(player->Started());
}

TEST_F(ReplayPlayerTest, TheRecordersOwnGameKeepsItsSeatAndNames) {
  // With the viewer and the recorder being the same user, the join passes through with seat 2 and
  // without the changes of the test above.
  load(line(0, "003D[sh_UI]rec") + "\r\n" + line(0, "003D[sh_Qiju_Join_Self]T17{/#13/}rec{/#13/}2{/#13/}1"));
  player->SetViewerName("rec");
  player->Play();
  tick(200);
  EXPECT_EQ(player->ViewerSeat(), 2);
  EXPECT_EQ(sent[0], "003D[sh_UI]rec");
  EXPECT_EQ(sent[1], "003D[sh_Qiju_Join_Self]T17\rrec\r2\r1");
}

// Loading reports success but leaves no messages, so Play has to refuse quietly and must not start
// the timer.
TEST_F(ReplayPlayerTest, ACorruptStoredGameIsSkipped) {
  load(line(0, "003D[sg_QiJu_ID]a"), true);
  EXPECT_TRUE(player->GameText().empty());
  EXPECT_FALSE(player->CanPlay());
  player->Play();
  EXPECT_EQ(player->State(), TReplayState::Stopped);
  EXPECT_FALSE(timer.running);
}

TEST_F(ReplayPlayerTest, ASinkThatStopsThePlaybackEndsTheTick) {
  load(line(0, "003D[sg_A]") + "\r\n" + line(0, "003D[sg_B]"));
  // Replaces the sink from load with one that stops the player from inside its own tick. Both
  // messages are due, so the second shows whether the loop looks at the state again after each
  // call.
  player->SetOnMessage([this](const std::string& t) {
    sent.push_back(t);
    player->Stop(false);
  });
  // Keeps the messages that put the live table back out of sent.
  player->SetRestoreOnStop(false);
  player->Play();
  tick(200);
  EXPECT_EQ(sent, std::vector<std::string>{"003D[sg_A]"});
  EXPECT_EQ(player->State(), TReplayState::Stopped);
}

TEST_F(ReplayServerTest, TheServerSuspendsRecordingWhilePlayingAndReportsTheEnd) {
  // The file has to exist before the player is asked to load from it.
  writeFile(file, ReplayFixtureFileHeader() + ReplayFixtureRecord(storedGame(line(0, "003D[sg_A]"))));
  TReplayServer server(file, nullptr);
  std::vector<int32_t> ends;
  server.SetOnPlayEnd([&](int32_t code) { ends.push_back(code); });
  server.Recorder().AddLine("003D[sh_UI]me\r1", true);
  server.Recorder().AddLine("003D[sh_Consortia_Affiche]hi", true);
  // Copies the own line and the announcement from the recorder to the player, which takes the
  // viewer's name from them and later puts them back.
  server.HandOverLiveState();
  TReplayReadFileEx& player = server.Player();
  EXPECT_EQ(player.ViewerName(), "me");
  // A hand-over without a live own line (a shared replay never logs on) keeps the viewer.
  TReplayServer offline(logs.Path() / "other.rpy", nullptr);
  offline.Player().SetViewerName("me");
  offline.HandOverLiveState();
  EXPECT_EQ(offline.Player().ViewerName(), "me");
  player.SetOnMessage([&](const std::string& t) { sent.push_back(t); });
  ASSERT_TRUE(player.LoadGame(ReplayFixtureRecordHeader(storedGame(line(0, "003D[sg_A]")))));
  uint32_t tickCount = 0;
  player.SetTickSource([&] { return tickCount; });
  player.Play();
  // Replayed messages look just like live ones, so the recorder is suspended for as long as the
  // playback lasts.
  EXPECT_TRUE(server.Recorder().Suspended());
  server.Recorder().AddLine("003D[sh_UI]me\r2", true);  // the replayed lines are not the live ones
  EXPECT_EQ(server.Recorder().OwnUiLine(), "003D[sh_UI]me\r1");
  // One full interval is enough: the only message is due, and the playback ends in the same tick.
  tickCount = 200;
  player.PlayTick();
  EXPECT_FALSE(server.Recorder().Suspended());
  EXPECT_EQ(ends, std::vector<int32_t>{0});
  // No guild line was ever received, so none is put back between the own line and the
  // announcement.
  EXPECT_EQ(sent, (std::vector<std::string>{"003D[sg_A]", "003D[sg_Qiju_PlayerOut]T17\r2", "003D[sh_UI]me\r1",
                                            "003D[sh_Consortia_Affiche]hi"}));
}

// Uses the global server, which exists only while the setting is on, and reaches its recorder
// through the debug log.
TEST_F(ReplayServerTest, TheDebugLogFeedsTheRecorderOnlyWhileReplaysAreWritten) {
  LocalCfg.IsWriteReplayFile = false;
  CreateReplayServer(nullptr);
  EXPECT_EQ(ReplayServer(), nullptr);

  LocalCfg.IsWriteReplayFile = true;
  CreateReplayServer(nullptr);
  ASSERT_NE(ReplayServer(), nullptr);
  LogReceived("003D[sh_UI]me\r1");
  EXPECT_EQ(ReplayServer()->Recorder().OwnName(), "me");
  FreeReplayServer();
  EXPECT_EQ(ReplayServer(), nullptr);
  LogReceived("003D[sh_UI]gone\r1");  // nothing left to reach
  // The setting is global and outlives the test, so it is switched off again for the tests that
  // follow.
  LocalCfg.IsWriteReplayFile = false;
}

}  // namespace
