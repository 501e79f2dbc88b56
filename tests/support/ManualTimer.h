#pragma once
// A timer component the test ticks itself: Tick() fires it when it runs. Every start, stop
// and the timer's end are written to a shared journal, so a test sees their order even
// after the timer's owner has freed it.

#include <memory>
#include <string>
#include <vector>

#include "sprites/MMTimer.h"

class TManualTimer final : public TAbstractTimer {
 public:
  using Journal = std::shared_ptr<std::vector<std::string>>;

  explicit TManualTimer(Journal journal = std::make_shared<std::vector<std::string>>())
      : journal_(std::move(journal)) {}
  ~TManualTimer() override {
    StopTimer();
    journal_->push_back("freed");
  }

  void StartTimer() override {
    running_ = true;
    journal_->push_back("start " + std::to_string(GetInterval()));
  }
  void StopTimer() override {
    if (!running_) return;
    running_ = false;
    journal_->push_back("stop");
  }
  bool Running() const { return running_; }
  // One tick, when running; false when it was not.
  bool Tick() {
    if (!running_) return false;
    DoTimer();
    return true;
  }
  const Journal& GetJournal() const { return journal_; }

 private:
  Journal journal_;
  bool running_ = false;
};
