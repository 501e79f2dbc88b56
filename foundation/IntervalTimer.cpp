/*
 * Keeps one process-wide timer factory and makes timers from it, so callers must be ready for
 * nullptr while none is installed.
 */
#include "foundation/IntervalTimer.h"

#include "platform/DebugOutput.h"

namespace {

TIntervalTimerFactory& installedFactory() {
  // Built on the first call, so it exists even for a caller that runs during static
  // initialisation.
  static TIntervalTimerFactory factory;
  return factory;
}

}  // namespace

void SetIntervalTimerFactory(TIntervalTimerFactory factory) { installedFactory() = std::move(factory); }

bool HasIntervalTimerFactory() { return static_cast<bool>(installedFactory()); }

std::unique_ptr<IIntervalTimer> CreateIntervalTimer() {
  if (installedFactory()) return installedFactory()();
  DebugOutput("No interval timer is installed; the timer does not run");
  return nullptr;
}
