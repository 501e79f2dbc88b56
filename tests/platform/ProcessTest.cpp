/*
 * Starts small shell scripts and checks that arguments and working folder arrive unchanged, that
 * unsuitable paths are refused, and that basic system facts can be read. A started program runs on
 * its own, so the first test learns of its result through a file that it polls for an end marker.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/SystemInfo.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

// Waits until the file holds a complete last line.
std::string waitForFile(const std::filesystem::path& path) {
  // Gives up after 500 waits of 10 ms, about 5 seconds, and then returns whatever the file holds
  // so that the failed comparison shows it.
  for (int i = 0; i < 500; ++i) {
    std::string text = ReadFileBytes(path);
    if (text.find("END\n") != std::string::npos) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadFileBytes(path);
}

TEST(SpawnProgram, ArgumentsArriveAsTheyAreInTheWorkingFolder) {
  TTempFolder dir;
  // The first argument names the output file and is shifted away. Brackets around the others make
  // spaces and the empty argument visible, and END comes last to mark the output complete.
  std::filesystem::path script = dir.Write("echo args.sh", "#!/bin/sh\nout=\"$1\"; shift\n"
                                                          "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\n"
                                                          "pwd >> \"$out\"; echo END >> \"$out\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::filesystem::create_directory(dir.Path() / "work");
  std::string error;
  ASSERT_TRUE(SpawnProgram(script, {(dir.Path() / "out.txt").string(), "RondomID=ABC&x", "a b", "$(touch pwned); `id`", ""},
                           dir.Path() / "work", error))
      << error;
  std::string out = waitForFile(dir.Path() / "out.txt");
  EXPECT_EQ(out, "[RondomID=ABC&x]\n[a b]\n[$(touch pwned); `id`]\n[]\n" + (dir.Path() / "work").string() + "\nEND\n");
  // Had a shell expanded the fourth argument, touch would have created this file in the working
  // folder.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "work" / "pwned"));
}

TEST(SpawnProgram, WhatCannotBeStarted) {
  TTempFolder dir;
  // The content is a valid script start; what it lacks is the execute permission that the test
  // above sets.
  std::filesystem::path notExecutable = dir.Write("plain.txt", "#!/bin/sh\n");
  std::string error;
  EXPECT_FALSE(SpawnProgram(notExecutable, {}, {}, error));
  EXPECT_FALSE(SpawnProgram(dir.Path() / "missing", {}, {}, error));
  EXPECT_FALSE(SpawnProgram(dir.Path(), {}, {}, error));  // a folder
  EXPECT_FALSE(SpawnProgram("sh", {}, {}, error));         // the search path is not used
  EXPECT_FALSE(SpawnProgram("", {}, {}, error));
  EXPECT_FALSE(error.empty());
}

TEST(SystemInfo, VolumeAndSystem) {
  std::optional<uint32_t> root = VolumeSerialNumber("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(VolumeSerialNumber("/"), root);  // stable
  EXPECT_FALSE(VolumeSerialNumber("/no/such/folder/anywhere"));
  std::optional<OperatingSystemInfo> os = CurrentOperatingSystem();
  ASSERT_TRUE(os);
  EXPECT_EQ(os->Name, "Linux");
  EXPECT_FALSE(os->Release.empty());
  EXPECT_FALSE(FindModuleOfAddress(nullptr));
}

}  // namespace
