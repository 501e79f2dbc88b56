/*
 * Holds one sound configuration for the whole process, created empty on first use; loading and
 * freeing replace it as a whole.
 */
#include "model/SoundCfg.h"

namespace {

TSoundConfig& configSlot() {
  static TSoundConfig config;
  return config;
}

}  // namespace

void LoadSoundConfig() { configSlot() = ReadSoundConfig(); }

void FreeSoundConfig() { configSlot() = TSoundConfig{}; }

const TSoundConfig& SoundConfig() { return configSlot(); }

std::string ReadSoundKey(std::string_view key) { return configSlot().SoundFileOf(key); }
