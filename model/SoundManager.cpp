/*
 * Names the voices for bids and levels and owns the three players, each built at the first request
 * for it. Freeing one makes pointers handed out earlier invalid, and the next request builds a new
 * one.
 */
#include "model/SoundManager.h"

#include <charconv>
#include <memory>
#include <string>

namespace {

std::string decimal(int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the buffer always suffices and the
  // error code needs no test.
  char buffer[16];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::unique_ptr<TSoundManager> managers[3];

TSoundManager* managerAt(int i) {
  if (!managers[i]) managers[i] = std::make_unique<TSoundManager>();
  return managers[i].get();
}

}  // namespace

void TSoundManager::PlayBidVoice(int32_t points, uint8_t sex, std::string_view region) {
  if (points < 0) PlayVoice(sex, "BuJiao", region, true);
  else PlayVoice(sex, decimal(points), region, false);
}

void TSoundManager::PlayLevelVoice(uint8_t sex, int32_t level, std::string_view region) {
  // Level 3 gives "3Ji", used as the file name itself without a settings lookup.
  PlayVoice(sex, decimal(level) + "Ji", region, false);
}

TSoundManager* GetSoundManager() { return managerAt(0); }
TSoundManager* GetSoundManager2() { return managerAt(1); }
TSoundManager* GetSoundManager3() { return managerAt(2); }
void FreeSoundManager() { managers[0].reset(); }
void FreeSoundManager2() { managers[1].reset(); }
void FreeSoundManager3() { managers[2].reset(); }
