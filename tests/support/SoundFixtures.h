#pragma once
// Sound fixtures: tiny WAV and MIDI files built in the test, and a sound backend that only
// records what it was asked to do.

#include <memory>
#include <string>
#include <vector>

#include "platform/SoundMixer.h"

// A mono 16-bit PCM WAV file of the given length.
std::string BuildWav(uint32_t sampleRate, uint32_t frames);
// A format-0 MIDI file with one note of about a quarter second.
std::string BuildMidi();

// What a recording backend saw.
struct SoundLog {
  struct Play {
    int Group = 0;
    std::string Name;
    SoundFileType Type = SoundFileType::Unknown;
    SoundRepeat Repeat = SoundRepeat::Once;
    uint32_t TimeMs = 0;
    std::string Bytes;
  };
  std::vector<int> Opened;
  std::vector<int> Closed;
  std::vector<Play> Plays;
  std::vector<int> Stops;  // the groups StopAll was called for
};

// Installs itself as the sound backend for its lifetime (the SDL backend comes back after);
// the log outlives the backend's uses.
class RecordingSoundBackendScope {
 public:
  RecordingSoundBackendScope();
  ~RecordingSoundBackendScope();
  RecordingSoundBackendScope(const RecordingSoundBackendScope&) = delete;
  RecordingSoundBackendScope& operator=(const RecordingSoundBackendScope&) = delete;

  SoundLog& Log() { return *log_; }

 private:
  std::shared_ptr<SoundLog> log_;
};
