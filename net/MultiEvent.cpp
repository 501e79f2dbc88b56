#include "net/MultiEvent.h"

#include <algorithm>

void TMultiEvent::Add(const TGameMsgListener& listener) { listeners_.push_back(listener); }

bool TMultiEvent::Remove(const TGameMsgListener& listener) { return std::erase(listeners_, listener) > 0; }

void TMultiEvent::Fire() {
  const std::vector<TGameMsgListener> snapshot = listeners_;
  for (const TGameMsgListener& listener : snapshot) {
    if (!owner_) return;  // the owner went during an earlier call
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    // A copy: the call may replace or clear the callback it runs in.
    TOwnerCallback owner = owner_;
    owner(listener);
  }
}
