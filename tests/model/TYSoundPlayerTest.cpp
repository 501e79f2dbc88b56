/*
 * Checks how a sound player turns a name into something the backend plays. The tests lay out files
 * on disk and in a mounted package, call the player, then read the recorded log of plays, stops,
 * opened and closed groups. The fixture gives each test its own program folder and log, so names
 * resolve inside that folder.
 */
#include "model/TYSoundPlayer.h"

#include <gtest/gtest.h>

#include "tests/model/SoundTestKit.h"
#include "tests/support/FileFixtures.h"

namespace {

TEST(TYSoundPlayerFileType, ChosenByTheExtensionWithoutRegardToCase) {
  struct Case {
    const char* name;
    int32_t type;
  } cases[] = {
      {"a.wav", 1},          {"A.WAV", 1},    {"b.Ogg", 2}, {"c.mp3", 3},  {"d.mid", 4},     {"e.midi", 4},
      {"Sound\\f.MIDI", 4},  {"g.wma", 0},    {"noext", 0}, {"", 0},      {"dot.", 0},      {"x.ogg\\inner", 0},
      {"two.ogg.wav", 1},    {"x.oggx", 0},
  };
  // The extension follows the last dot of the last path part: "two.ogg.wav" gives 1, while in
  // "x.ogg\\inner" the dot belongs to a folder and the result is 0.
  for (const Case& c : cases) EXPECT_EQ(static_cast<int32_t>(TYSoundPlayer::FileTypeOf(c.name)), c.type) << c.name;
}

class TYSoundPlayerTest : public SoundTest {};

TEST_F(TYSoundPlayerTest, PlaysFromThePackageFirstAndTheDiskSecond) {
  WriteFile("Sound/Both.ogg", "disk both");
  WriteFile("Sound/DiskOnly.WAV", "disk only");
  // Both.ogg exists in both places with different bytes, so the logged bytes tell which source
  // won.
  MountPackage({{"sound\\both.ogg", "package both"}, {"sound\\pkgonly.mid", "package only"}});
  TYSoundPlayer player;
  player.Play("Sound\\Both.ogg");
  player.LoopPlay("sound\\diskonly.wav");  // mixed case on disk is found
  player.LoopPlayForTime("Sound\\PkgOnly.mid", 3000);

  const auto& plays = Log().Plays;
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].Name, "Sound\\Both.ogg");
  EXPECT_EQ(plays[0].Bytes, "package both");
  EXPECT_EQ(plays[0].Type, SoundFileType::Ogg);
  EXPECT_EQ(plays[0].Repeat, SoundRepeat::Once);
  EXPECT_EQ(plays[1].Bytes, "disk only");
  EXPECT_EQ(plays[1].Type, SoundFileType::Wav);
  EXPECT_EQ(plays[1].Repeat, SoundRepeat::Loop);
  EXPECT_EQ(plays[2].Bytes, "package only");
  EXPECT_EQ(plays[2].Type, SoundFileType::Midi);
  EXPECT_EQ(plays[2].Repeat, SoundRepeat::LoopForTime);
  EXPECT_EQ(plays[2].TimeMs, 3000u);
  // The player keeps one group for its three plays, whichever source or repeat mode they use.
  for (const auto& play : plays) EXPECT_EQ(play.Group, Log().Opened.at(0));
}

TEST_F(TYSoundPlayerTest, MissingOversizedOrTimelessSoundsPlayNothing) {
  DebugOutputCapture capture;
  WriteFile("Sound/a.wav", "wav");
  // A sparse file far larger than any sound: refused before anything is read.
  WriteFile("Sound/huge.ogg", "");
  std::filesystem::resize_file(Folder() / "Sound/huge.ogg", uint64_t(65) << 20);
  TYSoundPlayer player;
  player.Play("Sound\\missing.wav");
  player.Play("Sound\\huge.ogg");
  // a.wav exists, so only the time of zero or below keeps these two calls from playing.
  player.LoopPlayForTime("Sound\\a.wav", 0);
  player.LoopPlayForTime("Sound\\a.wav", -3000);
  EXPECT_TRUE(Log().Plays.empty());
  EXPECT_TRUE(capture.Contains("Sound file cannot be read: Sound\\missing.wav"));
  EXPECT_TRUE(capture.Contains("Sound file cannot be read: Sound\\huge.ogg"));
}

TEST_F(TYSoundPlayerTest, EachPlayerHasItsOwnGroupAndStopsOnlyIt) {
  WriteFile("a.wav", "a");
  {
    TYSoundPlayer first;
    TYSoundPlayer second;
    first.LoopPlay("a.wav");
    second.LoopPlay("a.wav");
    ASSERT_EQ(Log().Opened.size(), 2u);
    const int a = Log().Opened[0], b = Log().Opened[1];
    EXPECT_NE(a, b);
    first.StopAll();
    EXPECT_EQ(Log().Stops, std::vector<int>{a});
    EXPECT_FALSE(CurrentSoundBackend().IsPlaying(a));
    EXPECT_TRUE(CurrentSoundBackend().IsPlaying(b));
  }
  // Both players were destroyed at the end of the scope above; the log outlives them because the
  // fixture holds it.
  EXPECT_EQ(Log().Closed.size(), 2u);
}

}  // namespace
