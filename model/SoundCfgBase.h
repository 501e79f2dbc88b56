#pragma once
// The sound configuration: the sound folder and the two voice folders of "SoundCfg.vol",
// the file name configured for each sound, and the region map of "RegionCfg.vol". Folder
// texts are client names ending in "\" as the files write them ("Sound\"), so a folder and
// a file name are joined by plain concatenation. A folder or file name that could leave the
// program's folders is refused and logged when it is read.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/UnitFastIniFile.h"

// A single plain name (platform/Paths.h IsPlainName), optionally followed by one "\" or "/".
bool IsPlainFolderText(std::string_view gbkText);

// Region code to region folder text. A line with "=" gives a key (the trimmed text before
// the first "=") and a value (the trimmed text after it); other lines are skipped. The first
// line of a key counts. A value that is neither empty nor a plain folder is logged and skipped.
using TRegionMap = std::unordered_map<std::string, std::string>;
TRegionMap ParseRegionMap(std::string_view text);

struct TSoundConfig {
  std::string SoundFolder;  // [general] Sound; empty: the program folder itself
  std::string ManFolder;    // [general] Man
  std::string WomanFolder;  // [general] Woman
  std::unique_ptr<TFastIniFile> Settings;  // nullptr when "SoundCfg.vol" could not be read
  TRegionMap RegionMap;

  // The [general] value of key: the sound's file name without extension, empty when missing
  // or refused.
  std::string SoundFileOf(std::string_view key) const;
};

// Reads "SoundCfg.vol" and "RegionCfg.vol" next to the program. A missing file leaves its
// part empty; an unreadable one is logged as well.
TSoundConfig ReadSoundConfig();
