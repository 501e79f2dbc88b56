#pragma once
// Where the links hand every sent and received message: the debug log and the replay
// recorder fill these in; until they do, nothing is logged. GUI thread only.

#include <functional>
#include <string_view>

using TCommLogHook = std::function<void(std::string_view text)>;

// sent: every message text before framing; received: every received text after
// deciphering (length digits and flag in front).
void SetCommLogHooks(TCommLogHook sent, TCommLogHook received);

void CommLogSent(std::string_view text);
void CommLogReceived(std::string_view text);
