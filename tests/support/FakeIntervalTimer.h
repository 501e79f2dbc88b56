#pragma once
// An interval timer the test ticks by hand; its state outlives it, so a test can see
// that the owner stopped it before freeing it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "foundation/IntervalTimer.h"

struct FakeIntervalTimer : IIntervalTimer {
  struct State {
    bool running = false;
    uint32_t interval = 0;
    int starts = 0;
    std::function<void()> onTimer;
  };
  explicit FakeIntervalTimer(State& s) : state(s) {}
  ~FakeIntervalTimer() override { EXPECT_FALSE(state.running) << "the owner stops its timer before freeing it"; }
  void Start(uint32_t intervalMs, std::function<void()> onTimer) override {
    state.running = true;
    state.interval = intervalMs;
    state.onTimer = std::move(onTimer);
    ++state.starts;
  }
  void Stop() override { state.running = false; }
  void tick() const {
    if (state.running) state.onTimer();
  }
  State& state;
};
