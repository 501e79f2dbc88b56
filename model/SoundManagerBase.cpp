/*
 * Turns a sound key into the path of an existing file and hands it to the player. A start request
 * first checks the local voice switch, then takes the name from the settings or the key itself,
 * puts the folder before it and tries the extensions. Plain sounds come straight from the sound
 * folder, while region sounds and voices let RegionFolder choose the place. Until the
 * configuration is loaded, configured names are empty and such requests stay silent.
 */
#include "model/SoundManagerBase.h"

#include <filesystem>
#include <system_error>

#include "foundation/LocalCfg.h"
#include "foundation/VirtualFileSystem.h"
#include "model/SoundCfg.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace {

bool folderOnDisk(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_directory(DiskPath(name), ec);
}

// The text without its last character, never splitting a double-byte character.
void dropLastCharacter(std::string& text) {
  // For an empty text the loop does not run and last stays 0, so the text simply remains empty.
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) last = i;
  text.resize(last);
}

}  // namespace

bool TSoundManagerBase::IsVoiceClosed() const { return GetVoiceIsClose(); }

void TSoundManagerBase::SetVoiceClosed(bool flag) { SetVoiceIsClose(flag ? 1 : 0); }

void TSoundManagerBase::StopAll() { player_.StopAll(); }

void TSoundManagerBase::Play(std::string_view key) { playConfigured(key, Kind::Once, 0); }

void TSoundManagerBase::Loop(std::string_view key) { playConfigured(key, Kind::Loop, 0); }

void TSoundManagerBase::LoopForTime(std::string_view key, int32_t time) { playConfigured(key, Kind::LoopForTime, time); }

void TSoundManagerBase::playConfigured(std::string_view key, Kind kind, int32_t time) {
  // The switch is read at each start request, so a change counts from the next one.
  if (IsVoiceClosed()) return;
  const std::string name = ReadSoundKey(key);
  std::string path;
  if (name.empty() || !FindSoundFile(SoundConfig().SoundFolder + name, path)) return;
  switch (kind) {
    case Kind::Once: player_.Play(path); break;
    case Kind::Loop: player_.LoopPlay(path); break;
    case Kind::LoopForTime: player_.LoopPlayForTime(path, time); break;
  }
}

std::string TSoundManagerBase::nameOf(std::string_view key, bool useConfig) const {
  return useConfig ? ReadSoundKey(key) : std::string(key);
}

void TSoundManagerBase::PlayRegion(std::string_view key, std::string_view region, bool useConfig) {
  if (IsVoiceClosed()) return;
  const std::string folder = RegionFolder(SoundConfig().SoundFolder, region);
  const std::string name = nameOf(key, useConfig);
  std::string path;
  if (name.empty() || !FindSoundFile(folder + name, path)) {
    // The fallback looks up the configured name of key even when useConfig is false, and it
    // searches the sound folder without a region.
    Play(key);
    return;
  }
  player_.Play(path);
}

void TSoundManagerBase::PlayVoice(uint8_t sex, std::string_view key, std::string_view region, bool useConfig) {
  if (IsVoiceClosed()) return;
  std::string folder = RegionFolder(SoundConfig().SoundFolder, region);
  if (sex == 1) folder += SoundConfig().ManFolder;
  else if (sex == 0) folder += SoundConfig().WomanFolder;
  const std::string name = nameOf(key, useConfig);
  std::string path;
  if (!name.empty() && FindSoundFile(folder + name, path)) player_.Play(path);
}

std::string TSoundManagerBase::RegionFolder(std::string_view base, std::string_view region) const {
  const std::string prefix(base);
  if (region.empty() || IsPlainFolderText(region)) {
    // An empty region tests the base folder itself; when that is on the disk it is returned and
    // the map, "*" included, is not consulted.
    if (folderOnDisk(prefix + std::string(region))) return prefix + std::string(region);
  } else {
    DebugOutput("Sound region " + std::string(region) + " is not a plain folder name; not used as a folder");
  }
  const TRegionMap& map = SoundConfig().RegionMap;
  std::string code(region);
  // The cut comes before the lookup, so "1234" tries "123", "12", "1" and then the empty text. The
  // test for empty follows the lookup to give an empty key its chance, and it ends the loop, since
  // an empty code cannot get shorter.
  for (;;) {
    dropLastCharacter(code);
    // A mapped value may be empty, which selects the base folder itself.
    if (auto it = map.find(code); it != map.end()) return prefix + it->second;
    if (code.empty()) break;
  }
  if (auto it = map.find("*"); it != map.end()) return prefix + it->second;
  return prefix;
}

bool TSoundManagerBase::FindSoundFile(std::string_view basePath, std::string& path) const {
  static constexpr std::string_view extensions[] = {".ogg", ".mp3", ".wav", ".mid"};
  for (std::string_view ext : extensions) {
    std::string candidate = std::string(basePath) + std::string(ext);
    if (ClientFileExists(candidate)) {
      path = std::move(candidate);
      return true;
    }
  }
  // Clears whatever the caller had in path, so a failed search leaves no old file name behind.
  path.clear();
  return false;
}
