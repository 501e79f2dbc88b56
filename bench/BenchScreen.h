// What the screen benchmarks stand on: the resource kit written into a program folder of the
// run's own and mounted, and a 1024 x 768 window with its screen (SDL's dummy window unless
// SDL_VIDEODRIVER says else). Torn down in the reverse order, so the benchmark's own scene,
// made after these, is gone before the screen, the mount and the window system are.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/PlatformWindow.h"
#include "sprites/y_Impl.h"
#include "tests/support/KitFolder.h"

// The window system, the kit and a screen with its timer off. When the window cannot be
// made the state is skipped with the reason and Ready() is false.
class TBenchScreen {
 public:
  explicit TBenchScreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    if (!StartWindowSystem(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    started_ = true;
    kit_.emplace();
    window_ = PlatformWindow::Create("bench", 0, 0, 1024, 768, false, error);
    if (!window_) {
      state.SkipWithError(error.c_str());
      return;
    }
    screen_ = GraphicFactory().CreateScreen(*window_);
    screen_->GetTimer().SetEnabled(false);
    screen_->SetWidth(1024);
    screen_->SetHeight(768);
  }
  ~TBenchScreen() {
    screen_.reset();
    window_.reset();
    kit_.reset();
    if (started_) StopWindowSystem();
  }
  TBenchScreen(const TBenchScreen&) = delete;
  TBenchScreen& operator=(const TBenchScreen&) = delete;

  bool Ready() const { return screen_ != nullptr; }
  AbstractScreen* Screen() const { return screen_.get(); }

  // Repaints by dirty regions as the host does and counts what went onto the window.
  void Repaint() {
    screen_->Repaint();
    for (const TRect& r : static_cast<VYScreen&>(*screen_).GetHost().GetPaintedRects()) {
      ++rects_;
      pixels_ += int64_t(r.Right - r.Left) * (r.Bottom - r.Top);
    }
    ProcessWindowEvents();
  }
  // What each iteration painted on average: how many rectangles, how many pixels.
  void ReportPainted(benchmark::State& state) const {
    state.counters["rects"] = benchmark::Counter(double(rects_), benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter(double(pixels_), benchmark::Counter::kAvgIterations);
  }

 private:
  bool started_ = false;
  std::optional<TKitFolder> kit_;
  std::unique_ptr<PlatformWindow> window_;
  std::unique_ptr<AbstractScreen> screen_;
  int64_t rects_ = 0;
  int64_t pixels_ = 0;
};
