#pragma once
// The one interval-timer seam: a periodic timer whose ticks run on the GUI thread. The
// window timer of the sprite layer implements it and start-up installs its factory, so
// documents below that layer (the delay tester, the replay playback) tick without
// knowing it; tests hand in a timer they drive themselves.

#include <cstdint>
#include <functional>
#include <memory>

class IIntervalTimer {
 public:
  virtual ~IIntervalTimer() = default;
  // Stops a running timer, then calls onTimer every intervalMs (> 0) until Stop.
  virtual void Start(uint32_t intervalMs, std::function<void()> onTimer) = 0;
  virtual void Stop() = 0;
};

using TIntervalTimerFactory = std::function<std::unique_ptr<IIntervalTimer>()>;

// Installed once at start-up; an empty factory removes it.
void SetIntervalTimerFactory(TIntervalTimerFactory factory);
bool HasIntervalTimerFactory();
// A new timer from the installed factory; nullptr, with a line to the debugger output,
// when none is installed.
std::unique_ptr<IIntervalTimer> CreateIntervalTimer();
