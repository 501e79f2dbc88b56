#pragma once
// The process-wide sound configuration (model/SoundCfgBase.h), read once at start-up before
// any sound plays and kept until the program ends.

#include <string>
#include <string_view>

#include "model/SoundCfgBase.h"

// Start-up: reads both files (again, when called again).
void LoadSoundConfig();
// Shut-down: lets the settings and the region map go.
void FreeSoundConfig();
// Empty until LoadSoundConfig has run.
const TSoundConfig& SoundConfig();

// The [general] value of Key in "SoundCfg.vol", empty when missing.
std::string ReadSoundKey(std::string_view key);
