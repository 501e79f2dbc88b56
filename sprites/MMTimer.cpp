/*
 * A periodic callback posts timer messages, and the message handler runs OnTimer, so user code
 * stays off the callback's thread. Each concrete timer has an atomic flag that holds back further
 * posts while a tick is outstanding. Changes to the interval, the enabled state or the handler go
 * through UpdateTimer, which restarts the period.
 */
#include "sprites/MMTimer.h"

#include <exception>
#include <string>
#include <thread>

#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"

namespace {

constexpr uint32_t WM_TIMER = 0x0113;

// Sets the flag when the scope ends, however it ends.
struct SetOnExit {
  std::atomic<bool>& flag;
  ~SetOnExit() { flag.store(true); }
};

}  // namespace

// ---- TAbstractTimer ----------------------------------------------------------------------

void TAbstractTimer::UpdateTimer() {
  StopTimer();
  if (Interval != 0 && Enabled && OnTimer) StartTimer();
}

void TAbstractTimer::DoTimer() {
  if (!OnTimer) return;
  try {
    OnTimer(this);
  } catch (const std::exception& e) {
    DebugOutput(std::string("Timer event error: ") + e.what());
  }
}

void TAbstractTimer::SetEnabled(bool b) {
  if (Enabled == b) return;
  Enabled = b;
  UpdateTimer();
}

void TAbstractTimer::SetInterval(uint32_t ms) {
  if (ms == 0) ms = 1;
  if (Interval == ms) return;
  Interval = ms;
  UpdateTimer();
}

void TAbstractTimer::SetOnTimer(NotifyEvent handler) {
  OnTimer = std::move(handler);
  UpdateTimer();
}

// ---- TMMTimer ----------------------------------------------------------------------------

TMMTimer::TMMTimer() {
  SetMessageHandler(WM_TIMER, [this](WParam, LParam) { handleTick(); });
}

TMMTimer::~TMMTimer() {
  Enabled = false;
  // In a destructor the call resolves to this class's StopTimer, and it must come while the
  // members that the callback uses still exist.
  StopTimer();
}

void TMMTimer::StartTimer() {
  StopTimer();
  // An earlier tick may have left the flag cleared; without this the restarted timer could post
  // nothing.
  Ready.store(true);
  if (!Periodic.Start(Interval, [this] { TimerCallback(); })) throw ETimerSetTimerError();
}

void TMMTimer::StopTimer() { Periodic.Stop(); }

void TMMTimer::TimerCallback() {
  bool expected = true;
  // Test and clear are one atomic step, so a callback that finds a tick outstanding posts nothing.
  if (Ready.compare_exchange_strong(expected, false)) PostMessage(WM_TIMER);
}

void TMMTimer::handleTick() {
  // Declared first so that the early return below, or an exception, also re-arms the timer.
  SetOnExit ready{Ready};
  // Input, paints and other posted messages go first; this tick is dropped.
  if (IsMessageWaiting() || IsWindowEventWaiting()) return;
  DoTimer();
  ProcessWindowEvents();
  std::this_thread::yield();
}

// ---- TWinTimer ---------------------------------------------------------------------------

TWinTimer::TWinTimer() {
  SetMessageHandler(WM_TIMER, [this](WParam, LParam) {
    // Cleared before the handler runs, so a period that ends during a slow handler still queues
    // one tick.
    Pending.store(false);
    DoTimer();
  });
}

TWinTimer::~TWinTimer() {
  Enabled = false;
  StopTimer();
}

void TWinTimer::StartTimer() {
  StopTimer();
  Pending.store(false);
  if (!Periodic.Start(Interval, [this] {
        bool expected = false;
        if (Pending.compare_exchange_strong(expected, true)) PostMessage(WM_TIMER);
      }))
    throw ETimerSetTimerError();
}

void TWinTimer::StopTimer() { Periodic.Stop(); }

// ---- TWindowIntervalTimer ----------------------------------------------------------------

void TWindowIntervalTimer::Start(uint32_t intervalMs, std::function<void()> onTimer) {
  // While disabled, the two setters below cannot start the timer, so it starts once, with both new
  // values in place.
  Timer.SetEnabled(false);
  Timer.SetInterval(intervalMs);
  Timer.SetOnTimer([tick = std::move(onTimer)](TAbstractTimer*) { tick(); });
  Timer.SetEnabled(true);
}

std::unique_ptr<IIntervalTimer> CreateWindowIntervalTimer() { return std::make_unique<TWindowIntervalTimer>(); }
