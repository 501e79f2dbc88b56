#pragma once
// A periodic timer on its own thread, paced by the steady clock. The callback runs on that
// thread: it must only post (a message, a flag), never touch GUI state.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class PeriodicTimer {
 public:
  PeriodicTimer() = default;
  ~PeriodicTimer() { Stop(); }
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Stops a running timer first. intervalMs 0 is taken as 1. A late wake-up is not made up
  // with a burst of calls: the next one is due an interval after it. False when the thread
  // cannot be started.
  bool Start(uint32_t intervalMs, std::function<void()> callback);
  // Returns once the callback has finished and will not run again. Never call it from the
  // callback itself.
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
};
