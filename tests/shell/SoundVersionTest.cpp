/*
 * Runs the sound pack check on a temporary folder tree and judges it by what it leaves on disk. A
 * test writes the announced and installed versions, and in some cases a loader script, then calls
 * CheckSoundVersion. The script records its arguments in argv.txt, and the downloading mark sits
 * in SoundLoaderCfg.vol beside the installed version. The program folder is shared by the whole
 * process, so the fixture points it into the tree and later puts the old one back.
 */
#include "shell/SoundVersion.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "foundation/LoaderCfg.h"
#include "platform/Paths.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The platform folder with the program folder "prog" below it, and a loader script that
// writes its arguments, one a line, beside itself.
class SoundCheck : public ::testing::Test {
 protected:
  SoundCheck() : saved_(ProgramFolder()) {
    fs::create_directories(program());
    SetProgramFolder(program());
  }
  ~SoundCheck() override { SetProgramFolder(saved_); }

  fs::path program() const { return temp_.Path() / "prog"; }
  fs::path platform() const { return temp_.Path(); }
  fs::path argvFile() const { return platform() / "argv.txt"; }

  // The script writes argv.tmp and then renames it, so a test polling for argv.txt cannot read it
  // half written.
  void writeLoader() {
    const fs::path loader = platform() / "Y_Loader.exe";
    WriteFileBytes(loader, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.tmp\"\n"
                           "mv \"$(dirname \"$0\")/argv.tmp\" \"$(dirname \"$0\")/argv.txt\"\n");
    ::chmod(loader.c_str(), 0755);
  }
  void writeVersions(std::optional<std::string> newest, std::optional<std::string> installed) {
    if (newest) WriteFileBytes(platform() / "Y_Models.vol", "[KRT]\r\nSoundVersion=" + *newest + "\r\n");
    if (installed)
      WriteFileBytes(program() / "SoundLoaderCfg.vol", "[General]\r\nSoundVersion=" + *installed + "\r\n");
  }
  // What the loader was started with; empty when it was not started within the bound.
  std::string loaderArguments(bool expectStart) {
    // The loader is a process of its own, so an expected start is polled for up to 10 seconds;
    // with false the deadline is already reached and the file is not waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(expectStart ? 10 : 0);
    while (!fs::exists(argvFile()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ReadFileBytes(argvFile());
  }

 private:
  TTempFolder temp_;
  fs::path saved_;
};

TEST_F(SoundCheck, TheLoaderStartsOnlyForANewerPack) {
  struct Case {
    const char* what;
    std::optional<std::string> newest, installed;
    bool downloading, loader, started;
    std::string version;
  };
  // Versions compare as numbers: 1.25 is older than 1.5, though 25 is more than 5. The text x1
  // counts as 0, which is not newer than an installed 0.
  const std::vector<Case> cases = {
      {"no Y_Models.vol", std::nullopt, "1.5", false, true, false, ""},
      {"equal versions", "1.5", "1.5", false, true, false, ""},
      {"older announced", "1.25", "1.5", false, true, false, ""},
      {"newer", "2.25", "1.5", false, true, true, "2.25"},
      {"newer, nothing installed yet", "3", std::nullopt, false, true, true, "3"},
      {"a download marked running", "2.25", "1.5", true, true, false, ""},
      {"no loader", "2.25", "1.5", false, false, false, ""},
      {"a version that is no number counts 0", "x1", "0", false, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the argv.txt, settings and loader of the case before, which would otherwise
    // answer for this one.
    fs::remove_all(platform());
    fs::create_directories(program());
    writeVersions(c.newest, c.installed);
    if (c.downloading) {
      ASSERT_TRUE(WriteIsDownLoading(program() / "SoundLoaderCfg.vol", "1"));
    }
    if (c.loader) writeLoader();
    CheckSoundVersion();
    if (c.started) {
      EXPECT_EQ(loaderArguments(true), "Sound\nKRT\nKRT\\SoundLoaderCfg.vol\n" + c.version + "\n");
      EXPECT_TRUE(ReadIsDownLoading(program() / "SoundLoaderCfg.vol"));
    } else {
      EXPECT_EQ(loaderArguments(false), "");
      // Without a start the mark keeps the value the case gave it.
      EXPECT_EQ(ReadIsDownLoading(program() / "SoundLoaderCfg.vol"), c.downloading);
    }
  }
}

// The first check finds 2.5 newer than 1 but no loader, and must leave the mark off; a mark left
// on would stop the second check from starting the script.
TEST_F(SoundCheck, ALoaderThatCouldNotStartBlocksNoLaterCheck) {
  writeVersions("2.5", "1");
  CheckSoundVersion();
  EXPECT_FALSE(ReadIsDownLoading(program() / "SoundLoaderCfg.vol"));
  writeLoader();
  CheckSoundVersion();
  EXPECT_EQ(loaderArguments(true), "Sound\nKRT\nKRT\\SoundLoaderCfg.vol\n2.5\n");
  EXPECT_TRUE(ReadIsDownLoading(program() / "SoundLoaderCfg.vol"));
  // Marked running, a second check starts no second loader.
  fs::remove(argvFile());
  CheckSoundVersion();
  EXPECT_EQ(loaderArguments(false), "");
}

// Whole numbers lose the point, and 0.1 comes back without the digits of its binary rounding.
TEST(SoundVersionText, ShortestDecimalWithoutTheLocale) {
  EXPECT_EQ(SoundVersionText(2.0), "2");
  EXPECT_EQ(SoundVersionText(1.5), "1.5");
  EXPECT_EQ(SoundVersionText(0.1), "0.1");
  EXPECT_EQ(SoundVersionText(10.25), "10.25");
}

}  // namespace
