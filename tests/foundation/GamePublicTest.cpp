/*
 * Runs the start-up step that turns the loaded settings into the global frame rate and screen
 * size, and that reads and stamps the loader file. Each test fills LocalCfg or writes files into a
 * temporary program folder, calls LoadGamePublic and looks at the globals and the bytes on disk.
 * The loader-key functions and the hand cursor are tested against the same folder. LocalCfg and
 * the program folder are shared by the whole process, so the fixture sets them up and puts them
 * back around each test.
 */
#include "foundation/GamePublic.h"

#include <gtest/gtest.h>

#include "foundation/LoaderCfg.h"
#include "foundation/LocalCfg.h"
#include "platform/Paths.h"
#include "tools/writers/CursorFileWriter.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

class GamePublic : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramFolder();
    SetProgramFolder(dir.Path());
    LocalCfg = TLocalCfg{};
    // Both sizes start as "0", the value they have when no configuration file exists, so a test
    // that is not about them gives LoadGamePublic plain numbers.
    LocalCfg.ScreenWidth = LocalCfg.ScreenHeight = "0";
  }
  void TearDown() override {
    LocalCfg = TLocalCfg{};
    SetProgramFolder(saved_);
  }
  TTempFolder dir;
  std::filesystem::path saved_;
};

TEST_F(GamePublic, FrameRateFollowsFpsWithinItsBounds) {
  struct Case { int32_t fps, rate; };
  // Zero and negative rates fall back to 60, and anything above 1000 is cut to 1000. The pair 1000
  // and 1001 pins the upper edge.
  for (const Case& c : {Case{0, 60}, Case{-5, 60}, Case{30, 30}, Case{1000, 1000}, Case{1001, 1000}, Case{5000, 1000}}) {
    LocalCfg.fps = c.fps;
    LoadGamePublic();
    EXPECT_EQ(GameFrameRate, c.rate) << c.fps;
  }
  std::string version;
  GetClientVersion(version);
  EXPECT_EQ(version, "1.26");
}

TEST_F(GamePublic, StartUpReadsTheLoaderFileAndWritesTheVersion) {
  const auto prefixed = dir.Write("Y_LoaderCfg.vol",
                                  "; loader\r\n[General]\r\nProgramName=Korvath\r\nProgramVersion=1.20\r\n"
                                  "IsAutoUpdate=1\r\nProgramLogo=logo.png\r\n");
  const auto plain = dir.Write("LoaderCfg.vol", "[General]\r\nProgramVersion=0.1\r\n");
  LoadGamePublic();
  EXPECT_EQ(LoaderCfg.ProgramName, "Korvath");
  // Memory keeps the 1.20 that was read although the file now says 1.26, so the reading has to
  // come before the version is written.
  EXPECT_EQ(LoaderCfg.ProgramVersion, "1.20");
  EXPECT_TRUE(LoaderCfg.IsAutoUpdate);
  EXPECT_EQ(LoaderCfg.ProgramLogo, "logo.png");
  EXPECT_EQ(ReadFileBytes(prefixed),
            "; loader\r\n[General]\r\nProgramName=Korvath\r\nProgramVersion=1.26\r\n"
            "IsAutoUpdate=1\r\nProgramLogo=logo.png\r\n");
  // While the prefixed file exists, the plain one is neither read nor stamped.
  EXPECT_EQ(ReadFileBytes(plain), "[General]\r\nProgramVersion=0.1\r\n");

  std::filesystem::remove(prefixed);
  std::filesystem::remove(plain);
  LoadGamePublic();  // no file at all: created with the version
  EXPECT_EQ(ReadFileBytes(plain), "[General]\r\nProgramVersion=1.26\r\n");
}

TEST_F(GamePublic, ValuesThatAreNotNumbersNeverStopTheStart) {
  dir.Write("LoaderCfg.vol", "[General]\r\nIsAutoUpdate=yes\r\n");
  LocalCfg.ScreenWidth = "wide";
  LocalCfg.ScreenHeight = "";
  LocalCfg.fps = 30;
  DebugOutputCapture log;
  LoadGamePublic();
  EXPECT_FALSE(LoaderCfg.IsAutoUpdate);
  EXPECT_EQ(GameScreenWidth, 800);
  // An empty height falls back to 600 just as the unreadable width falls back to 800.
  EXPECT_EQ(GameScreenHeight, 600);
  EXPECT_EQ(GameFrameRate, 30);
  EXPECT_TRUE(log.Contains("ScreenWidth \"wide\" is not a number"));

  LocalCfg.ScreenWidth = "1024";
  LocalCfg.ScreenHeight = "0";
  LoadGamePublic();
  EXPECT_EQ(GameScreenWidth, 1024);
  // "0" is a valid number and is kept. The fallback is only for text that cannot be read as one.
  EXPECT_EQ(GameScreenHeight, 0);
}

TEST_F(GamePublic, LoaderKeysAreReadAndWrittenInTheNamedFile) {
  const auto sound = dir.Path() / "SoundLoaderCfg.vol";
  EXPECT_FALSE(ReadIsDownLoading(sound));
  // Asking about a missing file answers false and must not create it; the first write does that.
  EXPECT_FALSE(std::filesystem::exists(sound));
  EXPECT_TRUE(WriteIsDownLoading(sound, "1"));
  EXPECT_TRUE(ReadIsDownLoading(sound));
  EXPECT_TRUE(WriteIsDownLoading(sound, "0"));
  EXPECT_FALSE(ReadIsDownLoading(sound));
  EXPECT_TRUE(WriteProgramUpdateSign(sound, "1"));
  EXPECT_EQ(ReadFileBytes(sound), "[General]\r\nIsDownLoading=0\r\nProgramUpdateSign=1\r\n");

  // Section and key are matched without regard to case, and blanks around the key and the value
  // are ignored.
  dir.Write("odd.vol", "[general]\n  isdownloading = 1 \n");
  EXPECT_TRUE(ReadIsDownLoading(dir.Path() / "odd.vol"));
  DebugOutputCapture log;
  EXPECT_FALSE(WriteIsDownLoading(dir.Path() / "no-folder" / "x.vol", "1"));
  EXPECT_TRUE(log.Contains("LoaderCfg: "));
}

TEST_F(GamePublic, HandCursorFromPicThenFromTheProgramFolder) {
  const std::vector<uint32_t> red(32 * 32, 0xFFFF0000), blue(32 * 32, 0xFF0000FF);
  // Gives the first pixel as ARGB, or 0 when no cursor was loaded. The opaque test colours can
  // never be 0, so the two cases stay apart.
  auto cursorColour = [] {
    auto cursor = LoadHandCursor();
    return cursor ? cursor->Image().Pixels[0] : 0u;
  };
  DebugOutputCapture log;
  EXPECT_EQ(LoadHandCursor(), nullptr);
  EXPECT_TRUE(log.Contains("the default cursor stays"));

  dir.Write("hand.cur", CurFile({{32, 32, 5, 1, CurPng(32, 32, red)}}));
  EXPECT_EQ(cursorColour(), 0xFFFF0000u);
  dir.Write("Pic/Hand.CUR", "broken");  // found without regard to case, but unreadable
  // An unreadable cursor in Pic does not end the search: the red one in the program folder is
  // still used. Once the Pic file is valid, its blue wins.
  EXPECT_EQ(cursorColour(), 0xFFFF0000u);
  dir.Write("Pic/Hand.CUR", CurFile({{32, 32, 5, 1, CurPng(32, 32, blue)}}));
  EXPECT_EQ(cursorColour(), 0xFF0000FFu);
}

}  // namespace
