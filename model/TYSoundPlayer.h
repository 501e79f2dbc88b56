#pragma once
// One sound player: plays a sound file by name once, in a loop or in a loop for a time, and
// stops every sound it started without touching other players'. File names are client
// names ("Sound\Victory.ogg"); the file is taken from the picture package when it holds
// the name, else from the disk. Nothing here waits for the sound, nor for the file: it is
// read on the sound worker, so the mounted packages must outlive the players.

#include <cstdint>
#include <string_view>

#include "platform/SoundMixer.h"

class TYSoundPlayer {
 public:
  TYSoundPlayer();
  ~TYSoundPlayer();
  TYSoundPlayer(const TYSoundPlayer&) = delete;
  TYSoundPlayer& operator=(const TYSoundPlayer&) = delete;

  void Play(std::string_view fileName);
  void LoopPlay(std::string_view fileName);
  // Time in milliseconds; none (0 or less) plays nothing.
  void LoopPlayForTime(std::string_view fileName, int32_t time);
  void StopAll();

  // By the extension, letter case ignored: ".WAV" 1, ".OGG" 2, ".MP3" 3, ".MID" and ".MIDI"
  // 4, anything else (or none) 0.
  static SoundFileType FileTypeOf(std::string_view fileName);

 private:
  void start(std::string_view fileName, SoundRepeat repeat, uint32_t timeMs);

  int group_;
};
