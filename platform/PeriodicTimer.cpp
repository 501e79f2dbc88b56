/*
 * A worker thread sleeps on a condition variable until the next due time, so that Stop can end the
 * wait early and join it.
 */
#include "platform/PeriodicTimer.h"

#include <chrono>
#include <system_error>

bool PeriodicTimer::Start(uint32_t intervalMs, std::function<void()> callback) {
  Stop();
  const auto interval = std::chrono::milliseconds(intervalMs == 0 ? 1 : intervalMs);
  stop_ = false;
  try {
    thread_ = std::thread([this, interval, callback = std::move(callback)] {
      auto due = std::chrono::steady_clock::now() + interval;
      std::unique_lock lock(mutex_);
      while (!stop_) {
        if (stopped_.wait_until(lock, due, [this] { return stop_; })) break;
        // Unlocked during the callback, so Stop can set stop_ meanwhile.
        lock.unlock();
        if (callback) callback();
        lock.lock();
        const auto now = std::chrono::steady_clock::now();
        due += interval;
        // With interval 100 and due 1000, a callback ending at 1350 gives 1450, not 1100.
        if (due <= now) due = now + interval;
      }
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void PeriodicTimer::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  thread_.join();
}
