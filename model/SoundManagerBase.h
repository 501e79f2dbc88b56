#pragma once
// Turns a game sound's name into a file and plays it: the file name configured for a key,
// the region folder chosen from a player's voice region, the voice folder of men or women,
// and the extensions ".ogg", ".mp3", ".wav", ".mid" tried in that order, each in the
// picture package first and on the disk second. Nothing plays while the local setting
// VoiceIsClose is set; stopping works regardless.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/TYSoundPlayer.h"

class TSoundManagerBase {
 public:
  TSoundManagerBase() = default;
  virtual ~TSoundManagerBase() = default;
  TSoundManagerBase(const TSoundManagerBase&) = delete;
  TSoundManagerBase& operator=(const TSoundManagerBase&) = delete;

  bool IsVoiceClosed() const;
  void SetVoiceClosed(bool flag);
  void StopAll();

  // The configured sound of key, once, in a loop, in a loop for time milliseconds.
  void Play(std::string_view key);
  void Loop(std::string_view key);
  void LoopForTime(std::string_view key, int32_t time);
  // From the region folder; when it has no such file, the plain configured sound of key.
  // The file name is the configured one of key when useConfig, else key itself.
  void PlayRegion(std::string_view key, std::string_view region, bool useConfig);
  // From the region folder and the voice folder of sex (1 man, 0 woman, else none); no fallback.
  void PlayVoice(uint8_t sex, std::string_view key, std::string_view region, bool useConfig);

  // base + region when that folder exists; else base + the region map's value for region
  // cut short one character at a time (down to the empty text); else base + the value of
  // "*"; else base. A region that is not a plain folder name is logged and only looked up.
  std::string RegionFolder(std::string_view base, std::string_view region) const;
  // The first basePath + extension that exists, in the package or on the disk.
  bool FindSoundFile(std::string_view basePath, std::string& path) const;

 private:
  enum class Kind { Once, Loop, LoopForTime };
  void playConfigured(std::string_view key, Kind kind, int32_t time);
  std::string nameOf(std::string_view key, bool useConfig) const;

  TYSoundPlayer player_;
};
