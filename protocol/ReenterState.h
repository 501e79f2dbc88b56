#pragma once
// Whether the client re-enters the hall after a game: the game-started flag the table's
// start command raises, and the count of re-entries left. Low in the layers because the
// table's command builder sets them; the main form reads them. GUI thread only.

#include <cstdint>

bool IsAutoReenterEnabled();
void SetGameStartedFlag(uint8_t flag);
uint8_t GetGameStartedFlag();
void SetReenterCount(int32_t count);
int32_t GetReenterCount();
void DecReenterCount();
