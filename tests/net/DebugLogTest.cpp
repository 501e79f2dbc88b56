/*
 * Runs the debug log, the error log and the replay recorder in a temporary folder under a clock
 * that the tests set. LogSent and LogReceived pass a text to the debug log, with logon secrets
 * masked, and to the recorder, which gets no logon exchange at all; each target has its own switch
 * in LocalCfg. The switches, name prefix, time source and recorder are shared by the whole
 * program, so the fixture sets up a known state before each of its tests.
 */
#include "net/DebugLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/LocalCfg.h"
#include "platform/TextCodec.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

using namespace std::string_literals;

namespace {

class Logs : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());  // both logs live in the current folder
    // The source reads the member at each call, so a test moves time by assigning to clock.
    SetLocalTimeSource([this] { return clock; });
    SetDebugLogPrefix("bob");
    LocalCfg = TLocalCfg{};
  }
  void TearDown() override {
    // A recorder is a local of the test body and is already destroyed here, so the pointer must be
    // dropped before anything else is logged.
    SetReplayRecorder(nullptr);
    LocalCfg = TLocalCfg{};
    // The lambda holds a pointer to this fixture and must not outlive it.
    SetLocalTimeSource(nullptr);
    // Leave the folder before dir is destroyed, because some systems refuse to remove a current
    // folder.
    std::filesystem::current_path(savedFolder_);
  }
  std::string debugLog() const { return ReadFileBytes(dir.Path() / "bob__c2026_12_19.log"); }

  TTempFolder dir;
  LocalDateTime clock{2026, 12, 19, 3, 4, 5};
  std::filesystem::path savedFolder_;
};

TEST(DebugLogNames, PrefixKindAndDate) {
  struct Case { std::string prefix; LocalDateTime day; std::string name; };
  // The prefix brings its own underscores; the year is padded to four digits, month and day to
  // two, so 999 becomes 0999.
  for (const Case& c : {Case{"_", {2026, 1, 5}, "_c2026_01_05.log"}, Case{"bob__", {2026, 12, 19}, "bob__c2026_12_19.log"},
                        Case{"_", {999, 10, 31}, "_c0999_10_31.log"}})
    EXPECT_EQ(DebugLogFileName(c.prefix, c.day), c.name);

  struct Prefix { std::string user, prefix; };
  // Each character a file name can't hold becomes one underscore, then two more are added: six
  // such characters give eight underscores. The s suffix keeps the text after the zero byte.
  for (const Prefix& p : {Prefix{"bob", "bob__"}, Prefix{"a/b:c", "a_b_c__"}, Prefix{"*<>?\\|", "______" "__"},
                          Prefix{"..", "..__"}, Prefix{"n\0ul"s, "n_ul__"},
                          // second bytes 0x5C ("\") and 0x7C ("|") belong to their characters
                          Prefix{"\xD5\x5C\x81\x7C", "\xD5\x5C\x81\x7C__"}}) {
    SetDebugLogPrefix(p.user);
    LocalDateTime today = CurrentLocalTime();
    // This test runs without the fixture's clock, so the expected name is built from the current
    // day.
    EXPECT_EQ(CurrentDebugLogFileName(), DebugLogFileName(p.prefix, today)) << p.user;
  }
}

TEST(DebugLogNames, JoinMessageLines) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(JoinMessageLines(Lines{}, "|"), "");
  EXPECT_EQ(JoinMessageLines(Lines{"[s_Delay]"}, "|"), "[s_Delay]");
  // The first line is the message name and gets no separator after it; separators start between
  // the second and third lines. An empty last line still gets one, as the next case shows.
  EXPECT_EQ(JoinMessageLines(Lines{"[s_Delay]", "a"}, "|"), "[s_Delay]a");
  EXPECT_EQ(JoinMessageLines(Lines{"[s_Delay]", "a", "b", ""}, "|"), "[s_Delay]a|b|");
}

TEST_F(Logs, ErrorLogLinesAndTheSizeLimit) {
  WriteErrorLogLine("DisposeMessage", "Error");
  // The label's own leading blank follows the one after the time, hence two blanks in the expected
  // line. The fields are joined with {/#13/}.
  WriteErrorLogList(" DisposeMessage Error :", {"[sg_Da_Pai]", "1", "2;3"});
  EXPECT_EQ(ReadFileBytes(kErrorLogName),
            "2026-12-19 03:04:05 DisposeMessage Error\n"
            "2026-12-19 03:04:05  DisposeMessage Error : [sg_Da_Pai]1{/#13/}2;3\n");

  // The size is compared before writing, and a file exactly at the limit still takes a line.
  // "kept" and its line end add 5 bytes, and WriteErrorLog adds no time.
  WriteFileBytes(dir.Path() / kErrorLogName, std::string(kErrorLogMaxBytes, 'x'));
  WriteErrorLog("kept");
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / kErrorLogName), kErrorLogMaxBytes + 5);
  WriteErrorLog("anew");  // now 1,048,581 bytes: the next line starts a new file
  EXPECT_EQ(ReadFileBytes(kErrorLogName), "anew\n");
}

TEST_F(Logs, SentAndReceivedLines) {
  LocalCfg.IsWriteDebugLog = true;
  // A sent text keeps its carriage return as it is, while a received one gets {/#13/} in its
  // place.
  LogSent("0000[s_Delay]1\r2");
  LogReceived("00110000[s_Delay]1\r2");
  LogReceived("00090000[s_Delay]");
  EXPECT_EQ(debugLog(),
            "2026-12-19 03:04:05 Send    : 0000[s_Delay]1\r2\n"
            "2026-12-19 03:04:05 Received:00110000[s_Delay]1{/#13/}2\n"
            "2026-12-19 03:04:05 Received:00090000[s_Delay]\n");
}

TEST_F(Logs, TheLogonSecretsAreMasked) {
  LocalCfg.IsWriteDebugLog = true;
  // Fields are counted from 0 after the message name, so bob is field 0 and field 1 is masked. The
  // mask is eight asterisks whatever the length, so it doesn't give away how long the secret was.
  LogSent("0000[ch_Logon]bob\rQUILTWARDENPROX\r1.26\rKRT\r075BCD15\r10");
  // Received texts have four length digits in front, so the message name starts at offset 8
  // instead of 4.
  LogReceived("004B0000[sh_Logon_Validate]bob\r12,200,7,9,1,2,3,4,5,6,7,8,9,10,11,12");
  // This text has no bracketed name; the leading 1111 selects it, and everything after those
  // digits is masked.
  LogSent("1111\x8F\x01\xEE secret digest bytes");
  LogReceived("00100000[ch_Logon]bob");  // no field 1: nothing to hide
  EXPECT_EQ(debugLog(),
            "2026-12-19 03:04:05 Send    : 0000[ch_Logon]bob\r********\r1.26\rKRT\r075BCD15\r10\n"
            "2026-12-19 03:04:05 Received:004B0000[sh_Logon_Validate]bob{/#13/}********\n"
            "2026-12-19 03:04:05 Send    : 1111********\n"
            "2026-12-19 03:04:05 Received:00100000[ch_Logon]bob\n");

  // In a list the name is item 0, so field 1 is item 2; the x after it stays readable.
  WriteErrorLogList(" DisposeMessage Error :", {"[sh_Logon_Validate]", "bob", "1,2,3", "x"});
  EXPECT_EQ(ReadFileBytes(kErrorLogName),
            "2026-12-19 03:04:05  DisposeMessage Error : [sh_Logon_Validate]bob{/#13/}********{/#13/}x\n");
  EXPECT_EQ(MaskSecretFields("0000[ch_Logon]bob\r\xB0\xA1pw\r"), "0000[ch_Logon]bob\r********\r");
}

// Notes the size of the debug log at each call, which lets a test tell whether a line was written
// before or after the recorder ran. A missing file counts as 0.
struct Recorder : IReplayRecorder {
  std::vector<std::pair<std::string, bool>> lines;
  std::vector<size_t> debugLogSizeSeen;
  std::filesystem::path debugLogPath;
  void AddLine(std::string_view text, bool received) override {
    lines.emplace_back(text, received);
    std::error_code ec;
    auto size = std::filesystem::file_size(debugLogPath, ec);
    debugLogSizeSeen.push_back(ec ? 0 : size);
  }
};

TEST_F(Logs, TheRecorderGetsEveryTextAsItIsButTheLogonExchange) {
  Recorder recorder;
  recorder.debugLogPath = dir.Path() / "bob__c2026_12_19.log";
  SetReplayRecorder(&recorder);
  LogSent("0000[cg_Da_Pai]1");  // the replay setting is off
  EXPECT_TRUE(recorder.lines.empty());

  LocalCfg.IsWriteReplayFile = true;
  // The next three texts are withheld entirely, not recorded with a mask.
  LogSent("0000[ch_Logon]bob\rword");
  LogReceived("004B0000[sh_Logon_Validate]bob\r12,200,7");
  LogSent("1111\x8F\x01\xEE");
  // The name is compared as a whole, so one that merely begins with ch_Logon is recorded, and
  // unmasked.
  LogSent("0000[ch_Logon_X]bob\rword");  // another name
  LogReceived("00090000[s_Delay]");
  EXPECT_EQ(recorder.lines, (std::vector<std::pair<std::string, bool>>{{"0000[ch_Logon_X]bob\rword", false},
                                                                        {"00090000[s_Delay]", true}}));
  EXPECT_FALSE(std::filesystem::exists(recorder.debugLogPath));  // debug log off: no file

  // Sent texts are logged before the recorder sees them, received ones after.
  LocalCfg.IsWriteDebugLog = true;
  LogSent("0000[cg_Da_Pai]1");
  size_t afterSent = std::filesystem::file_size(recorder.debugLogPath);
  LogReceived("00090000[s_Delay]");
  // Entries 0 and 1 come from the texts recorded above, so entry 2 is the sent text, which saw its
  // own line in the file. The received text saw the same size, its line not yet written.
  EXPECT_EQ(recorder.debugLogSizeSeen.back(), afterSent);
  EXPECT_EQ(recorder.debugLogSizeSeen[2], afterSent);
}

TEST_F(Logs, TheNextDayGoesToItsOwnFile) {
  LocalCfg.IsWriteDebugLog = true;
  clock = {2026, 12, 19, 23, 59, 59};
  WriteDebugLogC("late");
  // One second later the date has changed; the file name is worked out at each write, not kept
  // from the first.
  clock = {2026, 12, 20, 0, 0, 0};
  WriteDebugLogC("early");
  EXPECT_EQ(debugLog(), "late\n");
  EXPECT_EQ(ReadFileBytes(dir.Path() / "bob__c2026_12_20.log"), "early\n");
  LocalCfg.IsWriteDebugLog = false;
  WriteDebugLogC("off");
  EXPECT_EQ(ReadFileBytes(dir.Path() / "bob__c2026_12_20.log"), "early\n");
}

TEST_F(Logs, ALogThatCannotBeWrittenIsSkippedAndReportedOnce) {
  LocalCfg.IsWriteDebugLog = true;
  // A folder bearing the log's name makes opening the file fail.
  std::filesystem::create_directory(dir.Path() / kErrorLogName);
  std::filesystem::create_directory(dir.Path() / "bob__c2026_12_19.log");
  DebugOutputCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NO_THROW(WriteErrorLog("lost"));
    EXPECT_NO_THROW(LogSent("0000[c_Delay]"));
  }
  EXPECT_EQ(log.Lines().size(), 2u);  // one per log
  EXPECT_TRUE(log.Contains("cError.log is not written"));
  EXPECT_TRUE(log.Contains("The debug log is not written"));

  std::filesystem::remove(dir.Path() / kErrorLogName);
  // This write has to succeed, since success is what ends a run of failures.
  WriteErrorLog("back");
  EXPECT_EQ(ReadFileBytes(kErrorLogName), "back\n");
  std::filesystem::remove(dir.Path() / kErrorLogName);
  std::filesystem::create_directory(dir.Path() / kErrorLogName);
  WriteErrorLog("lost again");  // a new run of failures is reported again
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST_F(Logs, AGbkPrefixReachesTheFileSystemAsUtf8) {
  LocalCfg.IsWriteDebugLog = true;
  // D5 C5 and C8 FD are two GBK characters; the name must be converted before the file is opened,
  // because the path read below is in UTF-8.
  SetDebugLogPrefix("\xD5\xC5\xC8\xFD");  // 张三
  WriteDebugLogC("x");
  EXPECT_EQ(ReadFileBytes(dir.Path() / "张三__c2026_12_19.log"), "x\n");
}

}  // namespace
