#pragma once
// Sound output in groups: each player of the client opens its own group, plays sound files
// from memory once, in a loop or in a loop for a time, and stops every sound of its group
// without touching the others. No call waits for decoding or for the device: requests are
// carried out in order on a worker thread. The backend is SDL2_mixer (one channel group per
// group; MIDI on the single music stream, with a General MIDI sound font from the system,
// else logged and skipped); tests replace it to see what was asked for.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class SoundFileType : int32_t { Unknown = 0, Wav = 1, Ogg = 2, Mp3 = 3, Midi = 4 };

enum class SoundRepeat { Once, Loop, LoopForTime };

struct SoundRequest {
  int Group = 0;
  std::string Name;  // GBK, for the log: what the caller calls the file
  SoundFileType Type = SoundFileType::Unknown;
  SoundRepeat Repeat = SoundRepeat::Once;
  uint32_t TimeMs = 0;  // LoopForTime: how long the loop lasts
  std::shared_ptr<const std::vector<uint8_t>> Bytes;  // the whole file
  // When Bytes is empty: reads the file where the request is carried out (the worker), so
  // the caller never waits for the disk; nullptr plays nothing.
  std::function<std::shared_ptr<const std::vector<uint8_t>>()> Load;
};

// Bytes, read through Load first when it is empty; false when there are none.
bool LoadSoundBytes(SoundRequest& request);

class ISoundBackend {
 public:
  virtual ~ISoundBackend() = default;
  virtual int OpenGroup() = 0;  // a new group number, never 0 or reused
  virtual void CloseGroup(int group) = 0;  // stops the group's sounds and forgets it
  virtual void Play(SoundRequest request) = 0;
  virtual void StopAll(int group) = 0;
  // Whether something of the group still sounds, once every earlier request is carried out.
  virtual bool IsPlaying(int group) = 0;
};

// The backend all groups use: SDL2_mixer unless a test has set another. The device opens
// with the first group and closes with the last.
ISoundBackend& CurrentSoundBackend();
// Replaces the backend (nullptr: SDL2_mixer again). Only while no group is open.
void SetSoundBackend(std::unique_ptr<ISoundBackend> backend);

// The first General MIDI sound font that exists among the system's usual places, or empty.
std::string FindGeneralMidiSoundFont();
