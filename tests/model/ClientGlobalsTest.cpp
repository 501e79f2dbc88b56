/*
 * Checks the window caption that running games build together through a list on the clipboard, the
 * choice of a region's sound folder, and a few small records and process-wide values. The caption
 * tests put text on an in-memory clipboard, call the builder and compare both the caption and the
 * text written back. The folder tests point the program folder at a temporary one and undo that
 * afterwards. The re-entry values outlive a test, so the test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "model/ClientGlobals.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/support/ServerRecordsCompare.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(ClientGlobals, CaptionListOnTheClipboard) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    int32_t count;
    uint32_t now;
    std::string caption;
    std::string after;
  };
  // The first clipboard line holds the list's start tick, the others one count per game; the
  // number after Tarvo is their sum, as in 2 + 4 + 3 = 9. A list exactly 600000 ms old (601000 -
  // 1000) is kept with its old tick, and one millisecond more starts a new one. A start later than
  // now also counts as fresh, which 32-bit unsigned subtraction would get wrong: 10 - 4000000000
  // wraps to 294967306.
  const std::vector<Case> cases = {
      {"empty clipboard", std::nullopt, 5, 1000, "Korvath <Tarvo(5)--Korvath(5)>",
       "PXN_Clipbrd=1000\r\nKorvath=5"},
      {"someone else's text", "hello=1\r\nKorvath=3", 5, 1000, "Korvath <Tarvo(5)--Korvath(5)>",
       "PXN_Clipbrd=1000\r\nKorvath=5"},
      {"name compared exactly", "pxn_clipbrd=1000\r\nA=3", 5, 1000, "Korvath <Tarvo(5)--Korvath(5)>",
       "PXN_Clipbrd=1000\r\nKorvath=5"},
      {"own line goes first, the one there moves last", "PXN_Clipbrd=1000\r\nGameA=3\r\nGameB=4", 2, 601000,
       "Korvath <Tarvo(9)--Korvath(2)GameB(4)GameA(3)>", "PXN_Clipbrd=1000\r\nKorvath=2\r\nGameB=4\r\nGameA=3"},
      {"list 600001 ms old is started again", "PXN_Clipbrd=1000\r\nGameA=3", 2, 601001,
       "Korvath <Tarvo(2)--Korvath(2)>", "PXN_Clipbrd=601001\r\nKorvath=2"},
      {"own old line replaced", "PXN_Clipbrd=50\r\nKorvath=7\r\nGameA=3", 1, 100,
       "Korvath <Tarvo(4)--Korvath(1)GameA(3)>", "PXN_Clipbrd=50\r\nKorvath=1\r\nGameA=3"},
      {"list started after now is kept", "PXN_Clipbrd=4000000000\r\nGameA=3", 0, 10,
       "Korvath <Tarvo(3)--Korvath(0)GameA(3)>", "PXN_Clipbrd=4000000000\r\nKorvath=0\r\nGameA=3"},
      {"the lowest tick is far too old", "PXN_Clipbrd=-9223372036854775808\r\nGameA=3", 1, 10,
       "Korvath <Tarvo(1)--Korvath(1)>", "PXN_Clipbrd=10\r\nKorvath=1"},
      {"other line breaks read, CR LF written", "PXN_Clipbrd=0\nGameA=3\rGameB=-1\r\n", 6, 5,
       "Korvath <Tarvo(8)--Korvath(6)GameB(-1)GameA(3)>", "PXN_Clipbrd=0\r\nKorvath=6\r\nGameB=-1\r\nGameA=3"},
      {"another game's title in Chinese", "PXN_Clipbrd=0\r\n升级=12", 3, 5,
       "Korvath <Tarvo(15)--Korvath(3)升级(12)>", "PXN_Clipbrd=0\r\nKorvath=3\r\n升级=12"},
      {"counts sum beyond 32 bits", "PXN_Clipbrd=0\r\nA=2147483647\r\nB=2147483647", 2, 5,
       "Korvath <Tarvo(4294967296)--Korvath(2)B(2147483647)A(2147483647)>",
       "PXN_Clipbrd=0\r\nKorvath=2\r\nB=2147483647\r\nA=2147483647"},
  };
  for (const Case& c : cases) {
    TMemoryClipboard clipboard;
    clipboard.text = c.before;
    std::string caption;
    BuildInstanceCaption(c.count, caption, c.now);
    // The caption is in GBK and the table in UTF-8, so it is converted first; the clipboard text
    // is compared as it stands.
    EXPECT_EQ(GbkToUtf8(caption), c.caption) << c.name;
    EXPECT_EQ(clipboard.text, c.after) << c.name;
  }
}

TEST(ClientGlobals, CaptionListWithAValueThatIsNoNumberRaises) {
  // Once the first line bears the list's name, malformed content raises instead of being replaced
  // like foreign text. Leading spaces, a missing separator and a count too large for 32 bits are
  // all refused.
  for (const char* text : {"PXN_Clipbrd=abc", "PXN_Clipbrd=", "PXN_Clipbrd=12x", "PXN_Clipbrd=0\r\nA=x",
                           "PXN_Clipbrd=0\r\nno separator", "PXN_Clipbrd=0\r\nA=99999999999",
                           "PXN_Clipbrd=0\r\nA= 3"}) {
    TMemoryClipboard clipboard;
    clipboard.text = text;
    std::string caption;
    EXPECT_THROW(BuildInstanceCaption(1, caption, 5), EConvertError) << text;
  }
}

TEST(ClientGlobals, CaptionAtTheCurrentTick) {
  TMemoryClipboard clipboard;
  std::string caption;
  BuildInstanceCaption(4, caption);
  EXPECT_EQ(caption, "Korvath <Tarvo(4)--Korvath(4)>");
  ASSERT_TRUE(clipboard.text.has_value());
  // The tick is not known here, so only the start of the text is compared; rfind with position 0
  // matches nowhere else.
  EXPECT_EQ(clipboard.text->rfind("PXN_Clipbrd=", 0), 0u);
  BuildInstanceCaption(6, caption);  // the list just written is ours and fresh
  // The own count is replaced, not added to: 6 rather than 4 + 6.
  EXPECT_EQ(caption, "Korvath <Tarvo(6)--Korvath(6)>");
}

class RegionFolder : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramFolder(folder.Path()); }
  void TearDown() override { SetProgramFolder({}); }
  void makeFolder(const std::string& name) { std::filesystem::create_directories(folder.Path() / name); }
  std::string folderFor(std::string_view code) {
    // The preset text tells a result set to empty apart from one that was never written.
    std::string result = "unset";
    RegionSoundFolder(code, result);
    return result;
  }
  TTempFolder folder;
};

TEST_F(RegionFolder, CodeWithItsSoundFolder) {
  makeFolder("Sound/21");
  makeFolder("Sound/AB");
  makeFolder("Sound/00");
  struct Case { std::string code; std::string folder; };
  // Codes that are not two characters long or contain dots or slashes fall back to 00, which keeps
  // them from leading out of the sound folder. The result keeps the caller's spelling, as in ab
  // for the folder AB.
  for (const Case& c : {Case{"21", "21\\"}, Case{"ab", "ab\\"},  // found without regard to case
                        Case{"213", "00\\"}, Case{"", "00\\"}, Case{"7", "00\\"},
                        Case{"99", "00\\"},                       // no such folder: the default one
                        Case{"..", "00\\"}, Case{"a/", "00\\"}, Case{"a\\", "00\\"}}) {
    EXPECT_EQ(folderFor(c.code), c.folder) << c.code;
  }
}

TEST_F(RegionFolder, WithoutDefaultFolderOrRegionFile) {
  makeFolder("Sound/21");
  EXPECT_EQ(folderFor("21"), "21\\");
  EXPECT_EQ(folderFor("99"), "");
  EXPECT_EQ(folderFor("213"), "");
}

TEST_F(RegionFolder, RegionFileKeepsTheCodeWithoutItsFolder) {
  folder.Write("RegionCfg.vol", "21=North\r\n");
  struct Case { std::string code; std::string folder; };
  // The file has no line for 99, yet 99 is kept: its presence is enough to skip the folder check.
  // Malformed codes still give 00, even with no such folder. The last code is four bytes but two
  // GBK characters, so length is counted in characters.
  for (const Case& c : {Case{"99", "99\\"}, Case{"213", "00\\"}, Case{"", "00\\"}, Case{"..", "00\\"},
                        Case{"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4\\"}}) {
    EXPECT_EQ(folderFor(c.code), c.folder) << c.code;
  }
}

TEST(ClientGlobals, AvatarRecords) {
  const TVisualizeInfo base{1, 2, 3, 4, 5};
  EXPECT_TRUE(SameVisualize(base, base));
  // Changes one field at a time, so a comparison that overlooks any of the five fails under that
  // field's index.
  for (int field = 0; field < 5; ++field) {
    TVisualizeInfo other = base;
    int32_t* fields[] = {&other.Head, &other.FrontHair, &other.BackHair, &other.Body, &other.Decoration};
    *fields[field] += 1;
    EXPECT_FALSE(SameVisualize(base, other)) << field;
  }
  TVisualizeInfo cleared = base;
  ClearVisualize(cleared);
  EXPECT_TRUE(SameVisualize(cleared, TVisualizeInfo{0, 0, 0, 0, 0}));
}

TEST(ClientGlobals, ReentryValues) {
  // These checks expect the starting values of the process, so no earlier test may leave them
  // changed.
  EXPECT_TRUE(IsAutoReenterEnabled());
  EXPECT_EQ(GetGameStartedFlag(), 0);
  EXPECT_EQ(GetReenterCount(), 0);
  SetGameStartedFlag(1);
  SetReenterCount(4);
  DecReenterCount();
  EXPECT_EQ(GetGameStartedFlag(), 1);
  EXPECT_EQ(GetReenterCount(), 3);

  TtagMainServerData data;
  // Filled beforehand so that a field the call leaves untouched would show up against the empty
  // record.
  data.UserName = "someone";
  data.Servers.resize(2);
  data.OwnUser.Money = 5;
  GetSavedMainServerData(data);
  EXPECT_TRUE(SameMainServerData(data, TtagMainServerData{}));
  SetGameStartedFlag(0);
  SetReenterCount(0);
}

}  // namespace
