/*
 * Plays generated sounds through the sound backend and checks which groups are audible, when
 * sounds end, and what is logged for those that cannot play. Play hands a request to a worker
 * thread, and IsPlaying is answered after the requests before it, so a call to it also serves as a
 * wait for the worker. Tests use that before they read the log or values set by a loader. A test
 * opens a group, plays into it and closes it, and the fixture gives each test a new backend.
 */
#include "platform/SoundMixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/FileFixtures.h"
#include "tests/support/SoundFixtures.h"

namespace {

std::shared_ptr<const std::vector<uint8_t>> bytesOf(const std::string& text) {
  return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

// The time matters for LoopForTime; the other modes leave it at 0.
SoundRequest request(int group, std::string name, SoundFileType type, const std::string& bytes,
                     SoundRepeat repeat = SoundRepeat::Once, uint32_t timeMs = 0) {
  SoundRequest r;
  r.Group = group;
  r.Name = std::move(name);
  r.Type = type;
  r.Repeat = repeat;
  r.TimeMs = timeMs;
  r.Bytes = bytesOf(bytes);
  return r;
}

// The worker plays in real time on the dummy device; a sound that must end is given a few
// seconds, far more than it lasts.
bool endsWithin(ISoundBackend& backend, int group, std::chrono::seconds limit = std::chrono::seconds(5)) {
  // The steady clock keeps the limit right even if the system time is changed during the test.
  auto until = std::chrono::steady_clock::now() + limit;
  while (backend.IsPlaying(group)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class SoundMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void TearDown() override { SetSoundBackend(nullptr); }

  // The comma expression drops the previous backend first and then takes the current one. This
  // runs before SetUp sets the audio driver, which is in time because the tests open their groups
  // later.
  ISoundBackend& backend = (SetSoundBackend(nullptr), CurrentSoundBackend());
  // The long sound must still be playing when a test asks, and the short one must end well within
  // the limit of endsWithin.
  const std::string longWav = BuildWav(22050, 22050 * 4);
  const std::string shortWav = BuildWav(22050, 1000);
};

TEST_F(SoundMixerTest, EachGroupStopsOnlyItsOwnSounds) {
  int a = backend.OpenGroup();
  int b = backend.OpenGroup();
  ASSERT_NE(a, b);
  backend.Play(request(a, "a.wav", SoundFileType::Wav, longWav, SoundRepeat::Loop));
  // A second sound that does not loop, so StopAll has to end both of the group's sounds and not
  // just one.
  backend.Play(request(a, "a2.wav", SoundFileType::Wav, longWav));
  backend.Play(request(b, "b.wav", SoundFileType::Wav, longWav, SoundRepeat::Loop));
  EXPECT_TRUE(backend.IsPlaying(a));
  EXPECT_TRUE(backend.IsPlaying(b));

  backend.StopAll(a);
  EXPECT_FALSE(backend.IsPlaying(a));
  EXPECT_TRUE(backend.IsPlaying(b));

  backend.CloseGroup(b);
  EXPECT_FALSE(backend.IsPlaying(b));
  backend.Play(request(b, "late.wav", SoundFileType::Wav, longWav));  // a closed group plays nothing
  EXPECT_FALSE(backend.IsPlaying(b));
  backend.CloseGroup(a);
}

TEST_F(SoundMixerTest, OnceEndsByItselfAndLoopForTimeEndsAfterItsTime) {
  int group = backend.OpenGroup();
  backend.Play(request(group, "short.wav", SoundFileType::Wav, shortWav));
  EXPECT_TRUE(endsWithin(backend, group));
  // A loop has no end of its own, so the 400 ms limit is what must stop it.
  backend.Play(request(group, "clock.wav", SoundFileType::Wav, shortWav, SoundRepeat::LoopForTime, 400));
  EXPECT_TRUE(backend.IsPlaying(group));
  EXPECT_TRUE(endsWithin(backend, group));
  // No time, nothing to hear.
  backend.Play(request(group, "none.wav", SoundFileType::Wav, longWav, SoundRepeat::LoopForTime, 0));
  EXPECT_FALSE(backend.IsPlaying(group));
  backend.CloseGroup(group);
}

TEST_F(SoundMixerTest, ALoaderRunsOnTheWorkerNotOnTheCaller) {
  const int group = backend.OpenGroup();
  std::thread::id loadedOn;
  SoundRequest r = request(group, "lazy.wav", SoundFileType::Wav, "");
  // Without bytes the request depends on its loader.
  r.Bytes = nullptr;
  // The worker writes loadedOn through a reference, and it is read here after IsPlaying has
  // answered. The sound's bytes are copied into the loader.
  r.Load = [&loadedOn, bytes = longWav] {
    loadedOn = std::this_thread::get_id();
    return bytesOf(bytes);
  };
  backend.Play(std::move(r));
  // IsPlaying answers after every earlier request: the load has run by then.
  EXPECT_TRUE(backend.IsPlaying(group));
  // A default id belongs to no thread, so this shows that the loader ran at all; the next check
  // shows that it ran elsewhere.
  EXPECT_NE(loadedOn, std::thread::id());
  EXPECT_NE(loadedOn, std::this_thread::get_id());
  // A loader that finds nothing plays nothing.
  backend.StopAll(group);
  SoundRequest missing = request(group, "none.wav", SoundFileType::Wav, "");
  missing.Bytes = nullptr;
  missing.Load = [] { return std::shared_ptr<const std::vector<uint8_t>>(); };
  backend.Play(std::move(missing));
  EXPECT_FALSE(backend.IsPlaying(group));
  backend.CloseGroup(group);
}

TEST_F(SoundMixerTest, BrokenFilesAreLoggedAndSkipped) {
  DebugOutputCapture capture;
  int group = backend.OpenGroup();
  backend.Play(request(group, "noise.ogg", SoundFileType::Ogg, std::string(300, '\x5a')));
  backend.Play(request(group, "empty.wav", SoundFileType::Wav, ""));
  // A plain WAV header takes 44 bytes, so 30 bytes end inside it.
  backend.Play(request(group, "cut.wav", SoundFileType::Wav, longWav.substr(0, 30)));
  // Besides its own check, this waits until the worker has dealt with all three files, so their
  // log lines exist when they are looked for.
  EXPECT_FALSE(backend.IsPlaying(group));
  EXPECT_TRUE(capture.Contains("Sound: noise.ogg: "));
  EXPECT_TRUE(capture.Contains("Sound: empty.wav: empty file"));
  EXPECT_TRUE(capture.Contains("Sound: cut.wav: "));
  backend.CloseGroup(group);
}

TEST_F(SoundMixerTest, ChannelsGrowToABoundAndAreReusedWhenFree) {
  DebugOutputCapture capture;
  int group = backend.OpenGroup();
  // 64 is the bound. The sounds loop so that no channel comes free before the 65th request.
  for (int i = 0; i < 64; ++i) backend.Play(request(group, "loop.wav", SoundFileType::Wav, longWav, SoundRepeat::Loop));
  EXPECT_TRUE(backend.IsPlaying(group));
  EXPECT_FALSE(capture.Contains("busy"));
  backend.Play(request(group, "one-too-many.wav", SoundFileType::Wav, longWav, SoundRepeat::Loop));
  EXPECT_TRUE(backend.IsPlaying(group));
  EXPECT_TRUE(capture.Contains("Sound: one-too-many.wav: every channel is busy"));

  backend.StopAll(group);
  backend.Play(request(group, "again.wav", SoundFileType::Wav, longWav, SoundRepeat::Loop));
  EXPECT_TRUE(backend.IsPlaying(group));
  // The earlier "busy" line is still in the capture, so the check looks for this sound's name
  // instead.
  EXPECT_FALSE(capture.Contains("again.wav"));
  backend.CloseGroup(group);
}

TEST_F(SoundMixerTest, MidiPlaysOnTheMusicStreamWithItsOwnTimer) {
  // MIDI needs an installed sound font, so the test is skipped on machines without one.
  if (FindGeneralMidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  int a = backend.OpenGroup();
  int b = backend.OpenGroup();
  const std::string midi = BuildMidi();

  backend.Play(request(a, "hall.mid", SoundFileType::Midi, midi, SoundRepeat::Loop));
  EXPECT_TRUE(backend.IsPlaying(a));
  backend.StopAll(b);  // another group's stop leaves the music alone
  EXPECT_TRUE(backend.IsPlaying(a));
  backend.StopAll(a);
  EXPECT_FALSE(backend.IsPlaying(a));

  // There is one music stream: a later MIDI takes it over.
  backend.Play(request(a, "hall.mid", SoundFileType::Midi, midi, SoundRepeat::Loop));
  backend.Play(request(b, "clock.mid", SoundFileType::Midi, midi, SoundRepeat::LoopForTime, 400));
  // The takeover ends group a's music without a stop from that group, and b's own 400 ms then ends
  // the stream although a's request was an endless loop.
  EXPECT_FALSE(backend.IsPlaying(a));
  EXPECT_TRUE(backend.IsPlaying(b));
  EXPECT_TRUE(endsWithin(backend, b));

  backend.CloseGroup(a);
  backend.CloseGroup(b);
}

TEST_F(SoundMixerTest, TheDeviceClosesWithTheLastGroupAndOpensAgain) {
  int first = backend.OpenGroup();
  backend.Play(request(first, "a.wav", SoundFileType::Wav, longWav, SoundRepeat::Loop));
  backend.CloseGroup(first);
  backend.CloseGroup(first);  // twice is harmless
  int second = backend.OpenGroup();
  // The number is not reused, so a caller still holding the first one cannot reach the second
  // group's sounds.
  EXPECT_NE(second, first);
  backend.Play(request(second, "b.wav", SoundFileType::Wav, longWav, SoundRepeat::Loop));
  EXPECT_TRUE(backend.IsPlaying(second));
  // Left open: the backend stops it when it is replaced.
}

}  // namespace
