/*
 * Loads the client's configuration file from a temporary program folder into the global LocalCfg
 * and checks each listed key's default, its conversion and its handling of bad values. The setters
 * are then checked both in memory and byte for byte on disk. A table of keys drives the broad
 * test, while the narrower ones write small files of their own. The fixture owns the folder and a
 * settable clock, so results that depend on the time are repeatable. The screen type names are
 * tested at the end without the fixture.
 */
#include "foundation/LocalCfg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "foundation/ScreenType.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TempFolder.h"

namespace {

// The overloads let one macro show text, number and flag fields alike. Flags show as "true" or
// "false", which keeps them apart from the "1" and "0" written in the file.
std::string str(const std::string& s) { return s; }
std::string str(int32_t v) { return std::to_string(v); }
std::string str(bool b) { return b ? "true" : "false"; }

// One key of the table: its name, how its value shows after loading, the value with no
// file, a value written in the file and what it gives, and a value that is not a number.
struct KeyRow {
  std::string key;
  // A function and not a stored value: the same row is asked again after each load and must see
  // what LocalCfg holds then.
  std::function<std::string()> loaded;
  // The rows fill these by position. For fps they read 60, then 30 giving 30, then "fast" giving
  // 60.
  std::string byDefault, inFile, fromFile, notANumber, fromNotANumber;
};

// Needs no capture because LocalCfg is global. The field is read when the lambda is called, not
// when the table is built.
#define FIELD(name) [] { return str(LocalCfg.name); }

// A new key needs a row here to be covered by the broad test. The plain-text rows carry bytes that
// are not valid UTF-8, so any conversion or check of the encoding on loading would show as a
// difference.
std::vector<KeyRow> keyTable() {
  // Must equal the fixture's clock, since the leaving time falls back to the current time.
  const std::string now = "2026-12-19 03:04:05";
  // ScreenWidth and ScreenHeight are texts at this stage, so "wide" is stored as it stands and
  // only LoadGamePublic turns it down. Number flags take any non-zero number as true, as "2" for
  // IsFullScreen, and go back to their default on other text. The two hint flags compare with "1"
  // instead: "2" and an empty value give false, and only a missing key gives true.
  std::vector<KeyRow> rows = {
      {"HostPort", FIELD(HostPort), "3000", "3001", "3001", "x3", "3000"},
      {"ScreenWidth", FIELD(ScreenWidth), "0", "1024", "1024", "wide", "wide"},
      {"ScreenHeight", FIELD(ScreenHeight), "0", "768", "768", "", ""},
      {"RefreshServerInterval", FIELD(RefreshServerInterval), "0", "5", "5", "", ""},
      {"IsFullScreen", FIELD(IsFullScreen), "false", "2", "true", "yes", "false"},
      {"IsCNCServer", FIELD(IsCNCServer), "false", "1", "true", "no", "false"},
      {"IsFirstRun", FIELD(IsFirstRun), "true", "0", "false", "once", "true"},
      {"PropCityHint", FIELD(PropCityHint), "true", "2", "false", "1", "true"},    // flag "1"
      {"BindEmialHint", FIELD(BindEmialHint), "true", "0", "false", "", "false"},  // flag "1"
      {"IsWriteDebugLog", FIELD(IsWriteDebugLog), "false", "1", "true", "on", "false"},
      {"IsWriteReplayFile", FIELD(IsWriteReplayFile), "false", "1", "true", "on", "false"},
      {"fps", FIELD(fps), "60", "30", "30", "fast", "60"},
      {"LastLoginServerDelayTime", FIELD(LastLoginServerDelayTime), "300", "20", "20", "soon", "300"},
      {"LastLeaveServerDateTime", FIELD(LastLeaveServerDateTime), now, "2020-01-02 03:04:05", "2020-01-02 03:04:05", " ", now},
      {"IsOnlyOne", FIELD(IsOnlyOne), "true", "0", "false", "only", "true"},
      {"RNHostPort", FIELD(RNHostPort), "3000", "4000", "4000", "port", "3000"},
  };
  // The keys count from 1 and the array from 0: Bet3 is Bet[2] and is written as 300. The lambda
  // copies i, because it is called long after the loop has ended.
  for (int i = 1; i <= 8; ++i) {
    rows.push_back({"Bet" + std::to_string(i), [i] { return str(LocalCfg.Bet[static_cast<size_t>(i - 1)]); },
                    "0", std::to_string(i * 100), std::to_string(i * 100), "bet", "0"});
  }
  // The five addresses whose default is HomePageURL's value (set in the files below).
  for (auto [key, get] : std::initializer_list<std::pair<std::string, std::function<std::string()>>>{
           {"CACURL", FIELD(CACURL)}, {"ForumURL", FIELD(ForumURL)}, {"MatchURL", FIELD(MatchURL)},
           {"ForgetPassword", FIELD(ForgetPassword)}, {"BindEmailURL", FIELD(BindEmailURL)}})
    rows.push_back({key, get, "", "http://own/" + key, "http://own/" + key, "", ""});
  // Plain texts: stored as they are.
  for (auto [key, get] : std::initializer_list<std::pair<std::string, std::function<std::string()>>>{
           {"UserName", FIELD(UserName)}, {"HostAddress", FIELD(HostAddress)},
           {"CNHostAddress", FIELD(CNHostAddress)}, {"CNCHostAddress", FIELD(CNCHostAddress)},
           {"BankURL", FIELD(BankURL)}, {"ShopURL", FIELD(ShopURL)}, {"RegularURL", FIELD(RegularURL)},
           {"GuideURL", FIELD(GuideURL)}, {"HostSeverURL", FIELD(HostSeverURL)}, {"ModelsURL", FIELD(ModelsURL)},
           {"VisualizePath", FIELD(VisualizePath)}, {"ConsortiaURL", FIELD(ConsortiaURL)},
           {"AreaMatchURL", FIELD(AreaMatchURL)}, {"ZelvarLeagueURL", FIELD(ZelvarLeagueURL)},
           {"LastLoginServerName", FIELD(LastLoginServerName)},
           {"LastLoginServerUserName", FIELD(LastLoginServerUserName)}, {"LoginWebURL", FIELD(LoginWebURL)},
           {"AutoLoginWebURL", FIELD(AutoLoginWebURL)}, {"TouSuZiXunWebURL", FIELD(TouSuZiXunWebURL)},
           {"VemmoWebURL", FIELD(VemmoWebURL)}, {"VemmoPlayURL", FIELD(VemmoPlayURL)},
           {"VemmoGameDataURL", FIELD(VemmoGameDataURL)}, {"VemmoShortcutShareURL", FIELD(VemmoShortcutShareURL)},
           {"VemmoGetShareIDURL", FIELD(VemmoGetShareIDURL)}, {"CertificateKeyURL", FIELD(CertificateKeyURL)},
           {"CertificateURL", FIELD(CertificateURL)}, {"CheckCertificateURL", FIELD(CheckCertificateURL)},
           {"MatchApiUrl", FIELD(MatchApiUrl)}, {"AreaMatchApiUrl", FIELD(AreaMatchApiUrl)},
           {"ScreenType", FIELD(ScreenType)}, {"RNHostAddress", FIELD(RNHostAddress)},
           {"GameRoomAdURL", FIELD(GameRoomAdURL)}, {"SsoJumpURL", FIELD(SsoJumpURL)}})
    rows.push_back({key, get, "", "\xD5\xC5 " + key, "\xD5\xC5 " + key, "12x", "12x"});
  return rows;
}

class LocalCfgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramFolder();
    SetProgramFolder(dir.Path());
    // The lambda reads clock at each call, so a test can move the time by changing the member. It
    // holds a pointer to the fixture, which is why TearDown has to remove it before the fixture is
    // gone.
    SetLocalTimeSource([this] { return clock; });
  }
  void TearDown() override {
    CloseLocalCfg();
    SetLocalTimeSource(nullptr);
    SetProgramFolder(saved_);
  }
  std::filesystem::path cfg(std::string_view name = "LocalCfg.vol") const { return dir.Path() / name; }
  // Gives 0 when the file cannot be examined. The tests compare the number before and after a
  // setter: an unchanged one means that no new file took the old one's place.
  ino_t inode(const std::filesystem::path& p) const {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  TTempFolder dir;
  LocalDateTime clock{2026, 12, 19, 3, 4, 5};
  std::filesystem::path saved_;
};

TEST_F(LocalCfgTest, EveryKeyHasItsDefaultAndTypeRule) {
  const auto rows = keyTable();
  LoadLocalCfg();  // no file at all
  for (const KeyRow& row : rows) EXPECT_EQ(row.loaded(), row.byDefault) << "no file: " << row.key;

  // Both files name a home page, so the five addresses that default to it show that a value of
  // their own wins. In the bad file they are written empty and stay empty: a key that is present
  // with no value does not take the default.
  std::string good = "[general]\r\nHomePageURL=http://home\r\n", bad = good;
  for (const KeyRow& row : rows) {
    good += row.key + "=" + row.inFile + "\r\n";
    bad += row.key + "=" + row.notANumber + "\r\n";
  }
  WriteFileBytes(cfg(), good);
  LoadLocalCfg();
  for (const KeyRow& row : rows) EXPECT_EQ(row.loaded(), row.fromFile) << "in file: " << row.key;

  // A value that is not a number gives that key's default and the loading goes on.
  WriteFileBytes(cfg(), bad);
  // Opened only before the last load, so the message found in it comes from the bad file and not
  // from the earlier loads.
  DebugOutputCapture log;
  LoadLocalCfg();
  for (const KeyRow& row : rows) EXPECT_EQ(row.loaded(), row.fromNotANumber) << "not a number: " << row.key;
  EXPECT_TRUE(log.Contains("fps = \"fast\" is not a number; using 60"));
}

TEST_F(LocalCfgTest, HomePageIsTheDefaultOfFiveAddresses) {
  WriteFileBytes(cfg(), "[general]\nHomePageURL=http://home\nForumURL=http://forum\n");
  // CACURL and BindEmailURL are absent from the file and take HomePageURL, while ForumURL keeps
  // its own address.
  LoadLocalCfg();
  EXPECT_EQ(LocalCfg.CACURL, "http://home");
  EXPECT_EQ(LocalCfg.ForumURL, "http://forum");
  EXPECT_EQ(LocalCfg.BindEmailURL, "http://home");
}

TEST_F(LocalCfgTest, ABadNumberEarlyLeavesEveryLaterKeyRead) {
  WriteFileBytes(cfg(), "[general]\nHostPort=30o0\nScreenWidth=1024\nfps=x\nConsortiaURL=http://guild\nIsOnlyOne=1\n");
  LoadLocalCfg();
  // "30o0" has a letter in it and is turned down as a whole, giving the default 3000 and not the
  // leading 30.
  EXPECT_EQ(LocalCfg.HostPort, 3000);
  EXPECT_EQ(LocalCfg.ScreenWidth, "1024");
  EXPECT_EQ(LocalCfg.fps, 60);
  EXPECT_EQ(LocalCfg.ConsortiaURL, "http://guild");
  EXPECT_TRUE(LocalCfg.IsOnlyOne);
}

TEST_F(LocalCfgTest, ThePrefixedFileWinsForReadingAndWriting) {
  WriteFileBytes(cfg("Y_LocalCfg.vol"), "[general]\r\nUserName=y\r\n");
  WriteFileBytes(cfg(), "[general]\r\nUserName=plain\r\n");
  // Propaqator_Id comes from a file of its own, not from the one that holds the user name.
  WriteFileBytes(cfg("Y_PropaqatorCfg.vol"), "[General]\r\nPropaqator_Id=77\r\n");
  LoadLocalCfg();
  EXPECT_EQ(LocalCfg.UserName, "y");
  EXPECT_EQ(LocalCfg.Propaqator_Id, "77");
  SetUserName("z");
  // The setter writes to the file the values were read from. A change in the plain file would have
  // no effect on the next load, as the prefixed one is preferred.
  EXPECT_EQ(ReadFileBytes(cfg("Y_LocalCfg.vol")), "[general]\r\nUserName=z\r\n");
  EXPECT_EQ(ReadFileBytes(cfg()), "[general]\r\nUserName=plain\r\n");
}

TEST_F(LocalCfgTest, SettersChangeTheirLineAndKeepTheRestByteForByte) {
  // The blanks around the first "=", the comment lines, the empty line and the foreign section are
  // there to be preserved. A setter may replace only the value itself.
  const std::string before =
      "; written by hand\r\n[general]\r\nUserName = bob\r\nHostPort=3000\r\n;URLs\r\nBankURL=http://bank\r\n"
      "ScreenType=Window\r\n\r\n[other]\r\nx=1\r\n";
  WriteFileBytes(cfg(), before);
  LoadLocalCfg();
  const ino_t untouched = inode(cfg());
  SetUserName("bob");  // the stored name: nothing is written
  EXPECT_EQ(inode(cfg()), untouched);

  // The name is given as raw bytes and has to reach the file unconverted.
  SetUserName("\xD5\xC5\xC8\xFD");
  SetScreenType("FullScreen");
  EXPECT_EQ(ReadFileBytes(cfg()),
            "; written by hand\r\n[general]\r\nUserName = \xD5\xC5\xC8\xFD\r\nHostPort=3000\r\n;URLs\r\n"
            "BankURL=http://bank\r\nScreenType=FullScreen\r\n\r\n[other]\r\nx=1\r\n");
  EXPECT_EQ(LocalCfg.ScreenType, "FullScreen");
}

TEST_F(LocalCfgTest, AMissingFileIsCreatedByTheFirstWrite) {
  LoadLocalCfg();
  SetUserName("bob");
  // With neither file present the plain name is used, and the section header is written along with
  // the key. A new file gets CRLF line ends, whereas an existing one keeps its own.
  EXPECT_EQ(ReadFileBytes(cfg()), "[general]\r\nUserName=bob\r\n");
}

TEST_F(LocalCfgTest, LastServerAndLeavingTime) {
  WriteFileBytes(cfg(), "[general]\nUserName=bob\nLastLoginServerDelayTime=20\nLastLeaveServerDateTime=\n");
  LoadLocalCfg();
  EXPECT_EQ(LocalCfg.LastLeaveServerDateTime, "2026-12-19 03:04:05");  // empty reads as now

  SetLastLoginServer("East 1");
  EXPECT_EQ(LocalCfg.LastLoginServerName, "East 1");
  // The user name stored with the server is the current LocalCfg.UserName, so it has to be loaded
  // or set before this call.
  EXPECT_EQ(LocalCfg.LastLoginServerUserName, "bob");

  // One second later is enough to make the time differ from the one given by the load, so the save
  // has something to write.
  clock.second = 6;
  SaveLeaveServerTime();
  // The leaving time fills its existing line, while the two server keys were missing and are added
  // at the end of the section. The line ends stay LF as in the file that was written by hand.
  EXPECT_EQ(ReadFileBytes(cfg()),
            "[general]\nUserName=bob\nLastLoginServerDelayTime=20\nLastLeaveServerDateTime=2026-12-19 03:04:06\n"
            "LastLoginServerName=East 1\nLastLoginServerUserName=bob\n");
  // Taken after the first save, so it stands for the file that already holds both values.
  // Repeating the two calls must leave it in place.
  const ino_t untouched = inode(cfg());
  SaveLeaveServerTime();  // the same second: nothing to write
  SetLastLoginServer("East 1");
  EXPECT_EQ(inode(cfg()), untouched);
}

TEST_F(LocalCfgTest, VoiceAndHintFlags) {
  WriteFileBytes(cfg(), "[general]\nPropCityHint=1\n");
  LoadLocalCfg();
  EXPECT_FALSE(GetVoiceIsClose());
  SetVoiceIsClose(1);
  EXPECT_TRUE(GetVoiceIsClose());
  WriteFileBytes(cfg(), "[general]\nVoiceIsClose=0\n");  // read from the file each time
  EXPECT_FALSE(GetVoiceIsClose());

  // The file was just rewritten without this key, so the setter adds it again, and it updates the
  // loaded flag at the same time.
  SetPropCityHint(0);
  EXPECT_FALSE(LocalCfg.PropCityHint);
  EXPECT_EQ(ReadFileBytes(cfg()), "[general]\nVoiceIsClose=0\nPropCityHint=0\n");
}

TEST_F(LocalCfgTest, AnUnusableFileGivesDefaultsAndSettersStillStore) {
  // A folder under the file's name makes reading and writing fail even for a user whose rights
  // would override file permissions.
  std::filesystem::create_directory(cfg());  // "LocalCfg.vol" is a folder: neither readable nor writable
  DebugOutputCapture log;
  LoadLocalCfg();
  EXPECT_EQ(LocalCfg.HostPort, 3000);
  EXPECT_EQ(log.Lines().size(), 1u);  // one line, not one per key
  SetUserName("bob");
  // The value in memory is set although the write fails, and the failure is only logged.
  EXPECT_EQ(LocalCfg.UserName, "bob");
  EXPECT_TRUE(log.Contains("LocalCfg: "));
}

// 15 MiB of line breaks before the keys: one read of the file, not one per key, and no
// table of its fifteen million lines.
TEST_F(LocalCfgTest, AHugeFileIsReadOnceForTheWholeLoad) {
  // 15u << 20 is 15,728,640 bytes, each of them an empty line, with the keys behind them all.
  std::string text(15u << 20, '\n');
  text += "[general]\r\nUserName=bob\r\nHostPort=3001\r\n";
  WriteFileBytes(cfg(), text);
  text = {};
  // Opened after the file is written, so that it watches the load and not the building of the test
  // data.
  TPeakMemoryScope peak;
  LoadLocalCfg();
  const auto grown = peak.Grown();
  EXPECT_EQ(LocalCfg.UserName, "bob");
  EXPECT_EQ(LocalCfg.HostPort, 3001);
  EXPECT_EQ(LocalCfg.fps, 60);
  // Where the growth in memory cannot be measured, only the loaded values are checked.
  if (grown) {
    // The limit is 41,943,040 bytes. A table with just 4 bytes for each line would take 62,914,560
    // and break it.
    EXPECT_LT(*grown, 40u << 20);  // the file's bytes once, and little more
  }
}

TEST(ScreenType, NamesAndIndexes) {
  struct Case { std::string text; uint8_t index; };
  // Names are compared without regard to case or outer blanks. Index 7 stands for no known type
  // and is given for empty as well as unknown text.
  for (const Case& c : {Case{"FullScreen", 0}, Case{"  window  ", 1}, Case{"WINDOW", 1}, Case{"800x600", 2},
                        Case{"1024X768", 3}, Case{"BigWindow", 4}, Case{"smallwindow", 5},
                        Case{"AccountManage", 6}, Case{"", 7}, Case{"   ", 7}, Case{"Tiny", 7}})
    EXPECT_EQ(StrToScreenType(c.text), c.index) << c.text;
  EXPECT_EQ(ScreenTypeToStr(1), "Window");
  EXPECT_EQ(ScreenTypeToStr(6), "AccountManage");
  // 7 and the far larger 200 both give an empty text instead of reading past the names, and the
  // empty text leads back to 7.
  EXPECT_EQ(ScreenTypeToStr(7), "");
  EXPECT_EQ(ScreenTypeToStr(200), "");
}

}  // namespace
