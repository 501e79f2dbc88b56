/*
 * Keeps two process-wide values, both 0 at start; the count is not clamped, so a decrement at 0
 * gives -1.
 */
#include "protocol/ReenterState.h"

namespace {

uint8_t gameStartedFlag = 0;
int32_t reenterCount = 0;

}  // namespace

bool IsAutoReenterEnabled() { return true; }

void SetGameStartedFlag(uint8_t Flag) { gameStartedFlag = Flag; }

uint8_t GetGameStartedFlag() { return gameStartedFlag; }

void SetReenterCount(int32_t Count) { reenterCount = Count; }

int32_t GetReenterCount() { return reenterCount; }

void DecReenterCount() { --reenterCount; }
