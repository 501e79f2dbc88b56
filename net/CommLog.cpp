/*
 * Keeps one process-wide pair of callbacks and passes each message text to the matching one; while
 * a callback is empty, its texts are dropped.
 */
#include "net/CommLog.h"

namespace {

struct Hooks {
  TCommLogHook sent;
  TCommLogHook received;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

}  // namespace

void SetCommLogHooks(TCommLogHook sent, TCommLogHook received) {
  hooks().sent = std::move(sent);
  hooks().received = std::move(received);
}

void CommLogSent(std::string_view text) {
  if (hooks().sent) hooks().sent(text);
}

void CommLogReceived(std::string_view text) {
  if (hooks().received) hooks().received(text);
}
