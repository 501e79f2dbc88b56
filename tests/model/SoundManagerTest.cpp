/*
 * Checks which file a sound request ends up playing, by reading the log of a recording sound
 * backend. A request goes from a configured name or a number through the region and voice folders
 * to a file search over several extensions, in a mounted package as well as on disk, and the
 * result is played in the group of its manager. The tests change the files and settings around one
 * manager and compare the names played, in order. The last test uses the real backend instead.
 */
#include "model/SoundManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/model/SoundTestKit.h"
#include "tests/support/FileFixtures.h"

namespace {

// Starts every test with a loaded configuration but without any sound files; a test writes the
// ones it needs.
class SoundManagerTest : public SoundTest {
 protected:
  SoundManagerTest() {
    // Sounds are found by the names on the right, not by their keys: BuJiao is looked up as
    // "nojiao". Lose is left out on purpose, so that one sound has no name.
    WriteFile("SoundCfg.vol",
              "[general]\r\nSound=Sound\\\r\nMan=Man\\\r\nWoman=Woman\\\r\n"
              "Victory=Victory\r\nGameStart=start\r\nJiaoFen=JiaoFen\r\nDuanXian=DuanXian\r\n"
              "BuJiao=nojiao\r\nDaTing1=hall1\r\nwaiting=wait\r\nClock=clock\r\n");
    WriteFile("RegionCfg.vol", "1234=12\\\r\n12=12\\\r\n*=00\\\r\n");
    LoadSoundConfig();
  }
  ~SoundManagerTest() override {
    // The global managers outlive a test, so they are freed here; otherwise the next test would
    // find them with their groups still open.
    FreeSoundManager();
    FreeSoundManager2();
    FreeSoundManager3();
  }

  // The names played so far, in order.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const auto& play : const_cast<SoundManagerTest*>(this)->Log().Plays) names.push_back(play.Name);
    return names;
  }

  TSoundManager manager;
};

TEST_F(SoundManagerTest, ExtensionsAreTriedOggMp3WavMidPackageBeforeDisk) {
  // The found path keeps the spelling of the request plus a lower-case extension, even where the
  // disk has A.OGG. An unknown extension or none at all is not a match.
  struct Case {
    std::vector<std::string> disk;
    std::vector<std::string> package;
    std::string found;  // empty: none
  } cases[] = {
      {{"Sound/a.wav", "Sound/a.ogg"}, {}, "Sound\\a.ogg"},
      {{"Sound/a.wav", "Sound/a.mp3"}, {}, "Sound\\a.mp3"},
      {{"Sound/a.mid", "Sound/a.wav"}, {}, "Sound\\a.wav"},
      {{"Sound/a.mid"}, {}, "Sound\\a.mid"},
      {{"Sound/a.wav"}, {"sound\\a.mp3"}, "Sound\\a.mp3"},
      {{}, {"sound\\a.ogg"}, "Sound\\a.ogg"},
      {{"Sound/A.OGG"}, {}, "Sound\\a.ogg"},  // mixed case on disk
      {{"Sound/a.wma", "Sound/a"}, {}, ""},
  };
  for (const Case& c : cases) {
    TTempFolder folder;
    SetProgramFolder(folder.Path());
    for (const std::string& name : c.disk) folder.Write(name, "x");
    if (!c.package.empty()) {
      std::vector<TPackageEntry> entries;
      for (const std::string& name : c.package) entries.push_back({name, "p"});
      InitializeVFS({folder.Write("p.pak", BuildPackage(entries).Bytes)});
    }
    // A value left from before must be cleared when nothing is found, which the last case shows.
    std::string path = "stale";
    EXPECT_EQ(manager.FindSoundFile("Sound\\a", path), !c.found.empty()) << c.found;
    EXPECT_EQ(path, c.found);
    // Unmounts the package, so that its entries can't answer for the next case.
    FinalizeVFS();
  }
}

TEST_F(SoundManagerTest, ConfiguredSoundsPlayLoopAndLoopForTime) {
  WriteFile("Sound/Victory.ogg", "v");
  WriteFile("Sound/hall1.mp3", "h");
  WriteFile("Sound/wait.wav", "w");
  WriteFile("Sound/clock.wav", "c");
  // This sound exists only in the package, so the bytes checked at the end prove where it was read
  // from.
  MountPackage({{"sound\\start.ogg", "from the package"}});
  manager.PlayVictory();
  manager.LoopDaTing1();
  manager.LoopWaiting();
  manager.LoopClock(3000);
  manager.PlayGameStart();
  manager.PlayLose();  // not configured: nothing
  const auto& plays = Log().Plays;
  ASSERT_EQ(Played(), (std::vector<std::string>{"Sound\\Victory.ogg", "Sound\\hall1.mp3", "Sound\\wait.wav",
                                                "Sound\\clock.wav", "Sound\\start.ogg"}));
  EXPECT_EQ(plays[0].Repeat, SoundRepeat::Once);
  EXPECT_EQ(plays[1].Repeat, SoundRepeat::Loop);
  EXPECT_EQ(plays[2].Repeat, SoundRepeat::Loop);
  EXPECT_EQ(plays[3].Repeat, SoundRepeat::LoopForTime);
  EXPECT_EQ(plays[3].TimeMs, 3000u);
  EXPECT_EQ(plays[4].Bytes, "from the package");
}

TEST_F(SoundManagerTest, RegionFolderTriesTheFolderThenShorterCodesThenTheDefault) {
  // Region 5678 has a folder but no key in the map, so it can be found only by looking at the
  // disk.
  MakeFolder("Sound/5678");
  DebugOutputCapture capture;
  struct Case {
    std::string region;
    std::string folder;
  } cases[] = {
      {"5678\\", "Sound\\5678\\"},  // the folder exists
      {"1234\\", "Sound\\12\\"},    // "1234" is a key
      {"1239\\", "Sound\\12\\"},    // "1239", "123" are not, "12" is
      {"9999\\", "Sound\\00\\"},    // no shortened code is a key: "*"
      {"..\\", "Sound\\00\\"},      // never used as a folder, only looked up
      {"", "Sound\\"},              // the sound folder itself exists
  };
  for (const Case& c : cases) EXPECT_EQ(manager.RegionFolder("Sound\\", c.region), c.folder) << c.region;
  EXPECT_TRUE(capture.Contains("Sound region ..\\ is not a plain folder name"));
  // An empty region gives the base folder only if that folder exists; here it does not, so the
  // default entry "*" is used.
  EXPECT_EQ(manager.RegionFolder("Missing\\", ""), "Missing\\00\\");

  WriteFile("RegionCfg.vol", "=empty\\\r\n");
  LoadSoundConfig();
  EXPECT_EQ(manager.RegionFolder("Sound\\", "9999\\"), "Sound\\empty\\");  // the empty text is looked up too
  // With neither a matching key, an empty key nor "*" in the map, the base folder itself is the
  // answer.
  WriteFile("RegionCfg.vol", "77=7\\\r\n");
  LoadSoundConfig();
  EXPECT_EQ(manager.RegionFolder("Sound\\", "9999\\"), "Sound\\");
}

TEST_F(SoundManagerTest, ARegionSoundFallsBackToThePlainSoundAVoiceDoesNot) {
  WriteFile("Sound/12/JiaoFen.ogg", "region");
  WriteFile("Sound/JiaoFen.ogg", "plain");
  WriteFile("Sound/DuanXian.ogg", "plain voice");
  WriteFile("Sound/12/Man/DuanXian.wav", "man");
  WriteFile("Sound/12/Woman/DuanXian.wav", "woman");
  WriteFile("Sound/12/DuanXian.wav", "no sex");

  manager.PlayJiaoFen("1234\\");
  manager.PlayJiaoFen("9999\\");  // Sound\00\ has none: the plain one
  // Sex 1 leads to the Man folder and 0 to the Woman folder; 255 leads to neither, and the file
  // lies in the region folder itself. The plain DuanXian.ogg must never be played.
  manager.PlayDuanXian(1, "1234\\");
  manager.PlayDuanXian(0, "12\\");
  manager.PlayDuanXian(255, "12\\");
  manager.PlayDuanXian(1, "9999\\");  // no voice in Sound\00\Man\: nothing
  EXPECT_EQ(Played(), (std::vector<std::string>{"Sound\\12\\JiaoFen.ogg", "Sound\\JiaoFen.ogg",
                                                "Sound\\12\\Man\\DuanXian.wav", "Sound\\12\\Woman\\DuanXian.wav",
                                                "Sound\\12\\DuanXian.wav"}));
}

TEST_F(SoundManagerTest, BidAndLevelVoicesAreNamedByTheirNumbers) {
  // The file BuJiao is a decoy: a negative bid has to use the configured name "nojiao" and not the
  // key.
  for (const char* name : {"nojiao", "BuJiao", "120", "0", "3Ji"}) WriteFile(std::string("Sound/12/Man/") + name + ".ogg", "x");
  manager.PlayBidVoice(-5, 1, "12\\");
  manager.PlayBidVoice(120, 1, "12\\");
  manager.PlayBidVoice(0, 1, "12\\");
  // The sex comes first here but second in PlayBidVoice. Level 3 is looked up as "3Ji".
  manager.PlayLevelVoice(1, 3, "12\\");
  manager.PlayLevelVoice(1, 4, "12\\");  // none
  EXPECT_EQ(Played(), (std::vector<std::string>{"Sound\\12\\Man\\nojiao.ogg", "Sound\\12\\Man\\120.ogg",
                                                "Sound\\12\\Man\\0.ogg", "Sound\\12\\Man\\3Ji.ogg"}));
}

TEST_F(SoundManagerTest, WithVoiceClosedNothingPlaysButStopStillStops) {
  LoadLocalSettings("[general]\r\nVoiceIsClose=1\r\n");
  // The files exist, so the silence below can only come from the setting.
  WriteFile("Sound/Victory.ogg", "v");
  WriteFile("Sound/JiaoFen.ogg", "j");
  WriteFile("Sound/Man/DuanXian.ogg", "d");
  WriteFile("Sound/Man/120.ogg", "d");
  EXPECT_TRUE(manager.IsVoiceClosed());
  manager.PlayVictory();
  manager.LoopDaTing1();
  manager.LoopClock(3000);
  manager.PlayJiaoFen("12\\");
  manager.PlayDuanXian(1, "");
  manager.PlayBidVoice(120, 1, "");
  EXPECT_TRUE(Log().Plays.empty());
  manager.StopAll();
  EXPECT_EQ(Log().Stops.size(), 1u);

  // Takes effect at once and is also written to LocalCfg.vol, so the choice is kept.
  manager.SetVoiceClosed(false);
  EXPECT_FALSE(manager.IsVoiceClosed());
  EXPECT_NE(ReadFileBytes(Folder() / "LocalCfg.vol").find("VoiceIsClose=0"), std::string::npos);
  manager.PlayVictory();
  EXPECT_EQ(Played(), std::vector<std::string>{"Sound\\Victory.ogg"});
}

TEST_F(SoundManagerTest, TheThreeGlobalManagersHaveTheirOwnPlayers) {
  WriteFile("Sound/hall1.ogg", "h");
  WriteFile("Sound/clock.ogg", "c");
  TSoundManager* first = GetSoundManager();
  TSoundManager* second = GetSoundManager2();
  TSoundManager* third = GetSoundManager3();
  EXPECT_EQ(GetSoundManager(), first);
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  second->LoopDaTing1();
  third->LoopClock(3000);
  ASSERT_EQ(Log().Plays.size(), 2u);
  // Each manager plays in a group of its own, which is what lets one be stopped without silencing
  // the others.
  const int hallGroup = Log().Plays[0].Group, clockGroup = Log().Plays[1].Group;
  EXPECT_NE(hallGroup, clockGroup);
  third->StopAll();
  EXPECT_TRUE(CurrentSoundBackend().IsPlaying(hallGroup));
  EXPECT_FALSE(CurrentSoundBackend().IsPlaying(clockGroup));

  // Closings are counted from here, since earlier ones may already be in the log.
  const size_t closed = Log().Closed.size();
  FreeSoundManager2();
  EXPECT_EQ(Log().Closed.size(), closed + 1);
  EXPECT_EQ(Log().Closed.back(), hallGroup);
  EXPECT_NE(GetSoundManager2(), nullptr);  // made again on the next use
}

// The global managers are static objects: one left to the end of the program closes its
// group on the real backend while the program exits, which must end cleanly.
TEST(SoundManagerAtExit, AManagerLeftOpenClosesItsGroupAsTheProgramEnds) {
  // The final 0 keeps a driver that is already set. It has to come before the first manager opens
  // the device, so that the test also runs on a machine without sound.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetSoundBackend(nullptr);
  GetSoundManager3()->LoopClock(3000);  // nothing configured: plays nothing, but the device is open
  // Stops the sound but does not free the manager, because the closing at program exit is what is
  // being tested.
  GetSoundManager3()->StopAll();
}

}  // namespace
