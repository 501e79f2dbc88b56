/*
 * Checks how the sound settings are read: the parsing of the region map, the rule for plain folder
 * names and the loading of both files into the shared configuration. The first two are plain
 * function tests; the others write SoundCfg.vol and RegionCfg.vol into the test's folder and must
 * do so before LoadSoundConfig, which reads them. Refused entries are checked twice, by their
 * empty value and by the logged line.
 */
#include "model/SoundCfg.h"

#include <gtest/gtest.h>

#include "tests/model/SoundTestKit.h"
#include "tests/support/FileFixtures.h"

namespace {

TEST(ParseRegionMap, KeysAndValuesAreTrimmedAndLinesWithoutEqualsSkipped) {
  DebugOutputCapture capture;
  // Of two lines with the same key the first one counts, and a line is cut at its first equals
  // sign, so 04 keeps "a=b". An empty key or value is allowed. The values of 05, 06 and 07 are
  // refused because they go up, go two folders deep or start at the root.
  const TRegionMap map = ParseRegionMap(
      "  0101 = 01\\  \r\n"
      "no equals sign\r\n"
      "\r\n"
      "=empty-key\\\r\n"
      "*=00\\\r\n"
      "02=first\\\r\n"
      "02=second\\\r\n"
      "03=\r\n"
      "04=a=b\r\n"
      "05=..\\up\\\r\n"
      "06=deep\\er\\\r\n"
      "07=/abs\r\n"
      "last=no line break");
  const TRegionMap expected = {{"0101", "01\\"}, {"", "empty-key\\"}, {"*", "00\\"}, {"02", "first\\"},
                               {"03", ""},       {"04", "a=b"},       {"last", "no line break"}};
  EXPECT_EQ(map, expected);
  EXPECT_TRUE(capture.Contains("RegionCfg.vol: 05=..\\up\\ is not a plain folder name; skipped"));
  EXPECT_TRUE(capture.Contains("RegionCfg.vol: 06="));
  EXPECT_TRUE(capture.Contains("RegionCfg.vol: 07="));
}

TEST(IsPlainFolderText, OnePlainNameWithAtMostOneSeparator) {
  // Either kind of slash may end the name, but only once and only after some text.
  struct Case {
    std::string text;
    bool plain;
  } cases[] = {
      {"Sound\\", true}, {"Sound", true},    {"Man/", true},     {"", false},       {"\\", false},
      {"a\\\\", false},  {"a\\b\\", false},  {"..\\", false},    {".", false},      {"c:\\", false},
      {"/x", false},     {"\xb5\x5c", true}, {"\xb5\x5c\\", true},
  };
  // "\xb5\x5c" is one double-byte character whose second byte looks like "\".
  for (const Case& c : cases) EXPECT_EQ(IsPlainFolderText(c.text), c.plain) << c.text;
}

class SoundCfgTest : public SoundTest {};

TEST_F(SoundCfgTest, ReadsFoldersSoundNamesAndTheRegionMap) {
  WriteFile("SoundCfg.vol",
            "[general]\r\nSound=Sound\\\r\nMan = Man\\\r\nWoman=Woman\\\r\nVictory = Effect\\win\r\nLose=lose\r\n");
  WriteFile("RegionCfg.vol", "01=01\\\r\n*=00\\\r\n");
  LoadSoundConfig();
  const TSoundConfig& config = SoundConfig();
  EXPECT_EQ(config.SoundFolder, "Sound\\");
  EXPECT_EQ(config.ManFolder, "Man\\");
  EXPECT_EQ(config.WomanFolder, "Woman\\");
  EXPECT_EQ(ReadSoundKey("Victory"), "Effect\\win");
  // Keys are found whatever their case: the file spells this one "Lose".
  EXPECT_EQ(ReadSoundKey("LOSE"), "lose");
  EXPECT_EQ(ReadSoundKey("Missing"), "");
  EXPECT_EQ(config.RegionMap, (TRegionMap{{"01", "01\\"}, {"*", "00\\"}}));

  // Freeing empties the names and the map alike, and reading a key afterwards gives empty text.
  FreeSoundConfig();
  EXPECT_EQ(ReadSoundKey("Victory"), "");
  EXPECT_TRUE(SoundConfig().RegionMap.empty());
}

TEST_F(SoundCfgTest, MissingFilesLeaveEverythingEmpty) {
  LoadSoundConfig();
  EXPECT_EQ(SoundConfig().SoundFolder, "");
  EXPECT_EQ(SoundConfig().ManFolder, "");
  EXPECT_EQ(ReadSoundKey("Victory"), "");
  EXPECT_TRUE(SoundConfig().RegionMap.empty());
}

TEST_F(SoundCfgTest, NamesThatWouldLeaveTheProgramFoldersAreRefusedAndLogged) {
  DebugOutputCapture capture;
  // Folder entries must be plain names, while sound names follow a looser rule: "sub\task" is
  // accepted because it stays below the sound folder, but a step up, a leading separator or a
  // drive is not.
  WriteFile("SoundCfg.vol",
            "[general]\r\nSound=..\\..\\etc\\\r\nMan=/tmp\\\r\nWoman=Woman\\\r\n"
            "Victory=..\\..\\secret\r\nLose=\\abs\r\nGoal=c:\\x\r\nTask=sub\\task\r\n");
  LoadSoundConfig();
  EXPECT_EQ(SoundConfig().SoundFolder, "");
  EXPECT_EQ(SoundConfig().ManFolder, "");
  EXPECT_EQ(SoundConfig().WomanFolder, "Woman\\");
  EXPECT_TRUE(capture.Contains("SoundCfg.vol: [general] Sound=..\\..\\etc\\ is not a plain folder name; ignored"));
  EXPECT_TRUE(capture.Contains("SoundCfg.vol: [general] Man="));
  EXPECT_EQ(ReadSoundKey("Victory"), "");
  EXPECT_EQ(ReadSoundKey("Lose"), "");
  EXPECT_EQ(ReadSoundKey("Goal"), "");
  EXPECT_TRUE(capture.Contains("SoundCfg.vol: [general] Victory=..\\..\\secret leaves the sound folder; ignored"));
  EXPECT_EQ(ReadSoundKey("Task"), "sub\\task");
}

TEST_F(SoundCfgTest, AnUnreadableRegionFileLeavesTheMapEmpty) {
  DebugOutputCapture capture;
  WriteFile("SoundCfg.vol", "[general]\r\nSound=Sound\\\r\n");
  MakeFolder("RegionCfg.vol");  // a folder where the file should be
  // The two files are read independently, so the sound folder is still set although the region
  // file can't be opened.
  LoadSoundConfig();
  EXPECT_TRUE(SoundConfig().RegionMap.empty());
  EXPECT_EQ(SoundConfig().SoundFolder, "Sound\\");
}

}  // namespace
