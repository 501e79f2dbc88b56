#pragma once
// What every chat bar of a run shares: each new bar starts from it, so the channel, the
// last target and the memo's faded or shown state carry over between the hall and the table.

#include <cstdint>
#include <string>

struct TChatSharedState {
  uint8_t Channel = 0;
  std::string LastTarget;
  uint8_t MemoFadeState = 0;
};

inline TChatSharedState& ChatSharedState() {
  static TChatSharedState state;
  return state;
}
