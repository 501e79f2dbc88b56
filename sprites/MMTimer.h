#pragma once
// Small timer components. TMMTimer drives the frames: a 1 ms periodic timer whose thread
// posts one tick message at a time; the tick is handled on the GUI thread only when no
// other message waits, so input and paints go first and the frame rate adapts to the
// load. TWinTimer is a plain interval timer whose ticks coalesce like window timers.

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "foundation/IntervalTimer.h"
#include "foundation/unitInter.h"
#include "platform/PeriodicTimer.h"

class ETimerSetTimerError : public std::runtime_error {
 public:
  ETimerSetTimerError() : std::runtime_error("Timer error, Set Timer Error. ") {}
};

class ETimerKillTimerError : public std::runtime_error {
 public:
  ETimerKillTimerError() : std::runtime_error("Timer error, Kill Timer Error. ") {}
};

class TAbstractTimer {
 public:
  using NotifyEvent = std::function<void(TAbstractTimer* sender)>;

  TAbstractTimer() = default;
  // Subclasses stop their timer in their own destructor.
  virtual ~TAbstractTimer() = default;
  TAbstractTimer(const TAbstractTimer&) = delete;
  TAbstractTimer& operator=(const TAbstractTimer&) = delete;

  // Stops, then starts when the interval is not 0, the timer is enabled and OnTimer is set.
  virtual void UpdateTimer();
  virtual void StopTimer() = 0;
  virtual void StartTimer() = 0;
  // OnTimer inside a guard: an exception is reported and the timer keeps running.
  virtual void DoTimer();
  // 0 becomes 1; takes effect at the next start.
  virtual void SetResolution(uint32_t ms) { Resolution = ms == 0 ? 1 : ms; }

  bool GetEnabled() const { return Enabled; }
  uint32_t GetInterval() const { return Interval; }
  uint32_t GetResolution() const { return Resolution; }
  void SetEnabled(bool b);
  // 0 becomes 1.
  void SetInterval(uint32_t ms);
  void SetOnTimer(NotifyEvent handler);

 protected:
  bool Enabled = false;
  uint32_t Interval = 1;
  uint32_t Resolution = 1;
  NotifyEvent OnTimer;
};

class TMMTimer : public TAbstractTimer, private VMsgObject {
 public:
  TMMTimer();
  ~TMMTimer() override;

  void StartTimer() override;
  void StopTimer() override;

  // True while a tick may be posted: none is outstanding.
  bool IsReady() const { return Ready.load(); }
  // The timer thread's callback: posts one tick when none is outstanding.
  void TimerCallback();

 private:
  void handleTick();

  PeriodicTimer Periodic;
  // Cleared only by the timer thread (just before posting), set only by the GUI thread
  // (after handling the tick), so at most one tick message is ever queued.
  std::atomic<bool> Ready{false};
};

class TWinTimer : public TAbstractTimer, private VMsgObject {
 public:
  TWinTimer();
  ~TWinTimer() override;

  void StartTimer() override;
  void StopTimer() override;

 private:
  PeriodicTimer Periodic;
  std::atomic<bool> Pending{false};
};

// The interval-timer seam on a window timer: what start-up installs for the documents of
// the layers that do not know this one.
class TWindowIntervalTimer final : public IIntervalTimer {
 public:
  void Start(uint32_t intervalMs, std::function<void()> onTimer) override;
  void Stop() override { Timer.SetEnabled(false); }

 private:
  TWinTimer Timer;
};

std::unique_ptr<IIntervalTimer> CreateWindowIntervalTimer();
