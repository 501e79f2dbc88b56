/*
 * Checks the start-up command line, the logon's way to and from the launcher, the cookie file, and
 * small routines for dates, text and random numbers. On the way in, an id on the command line
 * leads to a shared memory block whose fields land in the process-wide logon data. On the way
 * back, the logon goes into a new block and the started launcher gets only the id. Logon data and
 * program folder are shared by the whole process, so fixtures set them up and reset them around
 * the tests that change them.
 */
#include "model/UnitSystemFunc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/Errors.h"
#include "model/UnitPassword.h"
#include "model/UserLogonData.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/SharedMemory.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

// Gives each test an empty logon and restores the former one in TearDown, which also runs when a
// failed ASSERT ends the test early.
class LogonData : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetUserLogonData(); GetUserLogonData() = {}; }
  void TearDown() override { GetUserLogonData() = saved_; }
  TUserLogonData saved_;
};

TEST_F(LogonData, CommandLinesWithoutABlock) {
  EXPECT_FALSE(ReadLauncherCommandLine({"client"}));
  EXPECT_FALSE(ReadLauncherCommandLine({"client", "/opt/launcher"}));
  EXPECT_EQ(GetUserLogonData().LauncherPath, "");  // one parameter: nothing is kept
  EXPECT_FALSE(GetUserLogonData().StartedByLauncher);

  // False means only that no block was loaded: with two parameters the launcher path is kept all
  // the same.
  EXPECT_FALSE(ReadLauncherCommandLine({"client", "/opt/launcher", "other"}));
  EXPECT_EQ(GetUserLogonData().LauncherPath, "/opt/launcher");
  EXPECT_TRUE(GetUserLogonData().StartedByLauncher);
  EXPECT_TRUE(GetUserLogonData().PasswordIsPlain);

  EXPECT_FALSE(ReadLauncherCommandLine({"client", "", "x"}));
  // The empty path also takes back the mark that the call before had set.
  EXPECT_FALSE(GetUserLogonData().StartedByLauncher);

  using Args = std::vector<std::string>;
  struct Case { Args args; std::string id; };
  // The id is the first ten characters after "RondomID=", so the 13 letters of the second row lose
  // "KLM". The search starts at parameter 2, and the word must match in case.
  for (const Case& c : {Case{{"c", "l", "RondomID=ABCDEFGHIJ"}, "ABCDEFGHIJ"},
                        Case{{"c", "l", "x", "RondomID=ABCDEFGHIJKLM&y=1"}, "ABCDEFGHIJ"},
                        Case{{"c", "l", "RondomID=ABCDE"}, ""},          // too short
                        Case{{"c", "l", "RondomID=../../x/y/z"}, ""},    // not a plain name
                        Case{{"c", "l", "a&RondomID=ABCDEFGHIJ"}, ""},   // not the first word
                        Case{{"c", "RondomID=ABCDEFGHIJ"}, ""},          // parameter 1 is the launcher
                        Case{{"c", "l", "rondomid=ABCDEFGHIJ"}, ""}})
    EXPECT_EQ(FindLauncherId(c.args), c.id) << c.args.back();
}

TEST_F(LogonData, ACommandLineWithABlockLoadsTheLogon) {
  std::string id = NewLauncherId();
  TLogonHandOverBlock block;
  block.UserName = "carol";
  block.Password = "00FF";
  block.MainServer = {"s", "198.51.100.4", 5100, 0, 3};
  block.TicketText = "t";
  block.TicketNumber = 12;
  // Thirty seconds back is well inside the 499 seconds a reader searches, with room for the clock
  // to move on during the test.
  std::string name = HandOverBlockName(id, UptimeSeconds() - 30);
  auto launcher = SharedMemory::MapNamed(name, kHandOverBlockSize, true);
  block.NameCheck = name;
  THandOverBytes bytes = EncodeHandOverBlock(block);
  std::memcpy(launcher->View(), bytes.data(), bytes.size());

  // Set beforehand to show that loading a block turns it off.
  GetUserLogonData().HandTicketOn = true;
  ASSERT_TRUE(ReadLauncherCommandLine({"client", "/opt/launcher", "RondomID=" + id + "&more"}));
  const TUserLogonData& logon = GetUserLogonData();
  EXPECT_EQ(logon.UserName, "carol");
  EXPECT_EQ(logon.Password, "00FF");
  // A block carries the stored form of the password, so the plain mark must be off or the digest
  // would be taken from the wrong form.
  EXPECT_FALSE(logon.PasswordIsPlain);
  EXPECT_EQ(logon.MainServer, block.MainServer);
  EXPECT_EQ(logon.TicketNumber, 12);
  EXPECT_FALSE(logon.HandTicketOn);
  EXPECT_TRUE(logon.TicketValid);

  GetUserLogonData().ClearTicket();
  // logon refers to the shared data itself, so it shows what ClearTicket changed.
  EXPECT_EQ(logon.TicketNumber, 0);
  EXPECT_FALSE(logon.TicketValid);
  EXPECT_FALSE(logon.HasTicket());
}

TEST(LogonTickets, HasTicket) {
  struct Case { std::string text; int32_t number; bool has; };
  // A ticket needs both a text and a number above zero.
  for (const Case& c : {Case{"t", 1, true}, Case{"", 1, false}, Case{"t", 0, false}, Case{"t", -5, false}}) {
    TUserLogonData d;
    d.TicketText = c.text;
    d.TicketNumber = c.number;
    EXPECT_EQ(d.HasTicket(), c.has) << c.text << c.number;
  }
}

TEST_F(LogonData, TheLogonGoesBackToTheLauncherThroughTheBlock) {
  TTempFolder dir;
  std::filesystem::path out = dir.Path() / "args.txt";
  // The script writes its arguments, one per line, and its working folder to a temporary name and
  // renames the file last. The polling loop therefore sees either no file or a complete one.
  std::filesystem::path launcher = dir.Write("launcher", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" +
                                                            out.string() + ".tmp\"\npwd >> \"" + out.string() +
                                                            ".tmp\"\nmv \"" + out.string() + ".tmp\" \"" + out.string() + "\"\n");
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  TUserLogonData& logon = GetUserLogonData();
  logon.StartedByLauncher = true;
  logon.LauncherPath = launcher.string();
  logon.UserName = "dave";
  logon.Password = "TopSecret";
  logon.PasswordIsPlain = true;

  // This thread has to take the block while the call is still running, so the call gets a thread
  // of its own.
  std::thread client([] { EXPECT_TRUE(HandLogonBackToLauncher()); });
  std::string args;
  // Up to 500 rounds of 10 ms give the script about five seconds.
  for (int i = 0; i < 500 && (args = ReadFileBytes(out)).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(args.rfind("RondomID=", 0), 0u) << args;
  // "RondomID=" has nine characters, so the ten of the id start at index 9.
  std::string id = args.substr(9, 10);
  EXPECT_EQ(args, "RondomID=" + id + "\n" + dir.Path().string() + "\n");  // no secret on the command line
  TPasswordCom taker;
  // The result is kept and checked after the join, because a failed ASSERT leaves the function,
  // and destroying a thread that is not joined ends the program.
  bool taken = taker.ReadBlock(id);
  client.join();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taker.Block().UserName, "dave");
  std::string digest, expected;
  // The block holds the stored form and the logon the plain one, so the two are compared through
  // their digests.
  ASSERT_TRUE(PasswordDigest(false, taker.Block().Password, digest));
  ASSERT_TRUE(PasswordDigest(true, "TopSecret", expected));
  EXPECT_EQ(digest, expected);

  logon.StartedByLauncher = false;
  EXPECT_FALSE(HandLogonBackToLauncher());
}

// The program folder lies one level down because the cookie file is kept in its parent; this way
// the file still lands inside the temporary folder.
class Cookies : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.Path() / "game");
    SetProgramFolder(dir.Path() / "game");
  }
  void TearDown() override { SetProgramFolder({}); }
  TTempFolder dir;
};

TEST_F(Cookies, IntegersPerUserGameAndSetting) {
  EXPECT_EQ(CookieFilePath().lexically_normal(), dir.Path() / "Cookie.tmp");
  // No cookie file exists yet, so the caller's default comes back.
  EXPECT_EQ(ReadCookieInt("bob", "KRT", "_ScreenIsSetted", 7), 7);
  WriteCookieInt("bob", "KRT", "_ScreenIsSetted", 1);
  WriteCookieInt("eve", "KRT", "_ScreenIsSetted", -4);
  EXPECT_EQ(ReadCookieInt("bob", "KRT", "_ScreenIsSetted", 7), 1);
  EXPECT_EQ(ReadCookieInt("BOB", "KRT", "_ScreenIsSetted", 7), 1);  // keys match without regard to case
  EXPECT_EQ(ReadCookieInt("eve", "KRT", "_ScreenIsSetted", 7), -4);
  EXPECT_EQ(ReadCookieInt("bob", "ABC", "_ScreenIsSetted", 7), 7);
  // A key is the user, "_", the game and the setting; the second underscore comes from the
  // setting's own name.
  EXPECT_EQ(ReadFileBytes(dir.Path() / "Cookie.tmp"), "[PXN]\r\nbob_KRT_ScreenIsSetted=1\r\neve_KRT_ScreenIsSetted=-4\r\n");

  WriteFileBytes(dir.Path() / "Cookie.tmp", "[PXN]\r\nbob_KRT_X=abc\r\n");
  EXPECT_EQ(ReadCookieInt("bob", "KRT", "_X", 3), 3);  // not a number
  // A user name cannot add another key.
  WriteCookieInt("x=1\r\nbob", "KRT", "_X", 5);
  // The file is unchanged byte for byte: the write is dropped as a whole, not stored under a
  // cleaned key.
  EXPECT_EQ(ReadFileBytes(dir.Path() / "Cookie.tmp"), "[PXN]\r\nbob_KRT_X=abc\r\n");
}

TEST(DateTime19, Table) {
  struct Case { std::string text; LocalDateTime t; };
  // After trimming, 19 characters with digits in the number places are needed, while the
  // separators may vary. Anything of another shape gives the start of 2000.
  for (const Case& c : {Case{"2024-02-29 23:59:58", {2024, 2, 29, 23, 59, 58}},
                        Case{"  1999/12/31T01.02.03 ", {1999, 12, 31, 1, 2, 3}},
                        Case{"2024-02-29 23:59:5", {2000, 1, 1, 0, 0, 0}},  // 18 characters
                        Case{"2024-02-29 23:59:580", {2000, 1, 1, 0, 0, 0}},
                        Case{"2024-0a-29 23:59:58", {2000, 1, 1, 0, 0, 0}},
                        Case{"", {2000, 1, 1, 0, 0, 0}}}) {
    LocalDateTime t = ParseDateTime19(c.text);
    EXPECT_EQ(FormatLocalDateTime(t), FormatLocalDateTime(c.t)) << c.text;
  }
  // These have the right shape but name an impossible date or time, so they throw instead of
  // giving the default; 2023, for one, has no 29 February.
  for (std::string_view bad : {"2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-00-01 00:00:00",
                               "2024-01-01 24:00:00", "2024-01-01 00:60:00", "0000-01-01 00:00:00"})
    EXPECT_THROW(ParseDateTime19(bad), EConvertError) << bad;
}

TEST(SmallRoutines, SplitFirst) {
  struct Case { std::string text, separator, head, rest; };
  // The first separator divides the text. If it does not occur or is empty, the head gets
  // everything and the text ends up empty.
  for (const Case& c : {Case{"a&b&c", "&", "a", "b&c"}, Case{"abc", "&", "abc", ""}, Case{"&x", "&", "", "x"},
                        Case{"a::b", "::", "a", "b"}, Case{"ab", "", "ab", ""}, Case{"", "&", "", ""}}) {
    // The old head shows that it is overwritten even when the new one is empty.
    std::string text = c.text, head = "old";
    SplitFirst(text, c.separator, head);
    EXPECT_EQ(head, c.head) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(SmallRoutines, RandomIntStaysInRange) {
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomInt(-3), 0);
  EXPECT_EQ(RandomInt(1), 0);
  std::vector<int> seen(6, 0);
  for (int i = 0; i < 600; ++i) {
    int r = RandomInt(6);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 6);
    ++seen[r];
  }
  // With 600 draws each value is expected about 100 times, so a fair source practically never
  // misses one.
  for (int count : seen) EXPECT_GT(count, 0);  // calls in quick succession still differ
}

}  // namespace
