#include "sprites/ActionList.h"

TAbstractAction::TAbstractAction() : life_(std::make_shared<char>()) {}

TAbstractAction::~TAbstractAction() {
  life_.reset();
  // Out of the list first: an item's destructor must not find half-freed neighbours.
  std::vector<std::unique_ptr<TFunctor>> items = std::move(completions_);
  completions_.clear();
  next_ = nullptr;
  items.clear();
}

bool TAbstractAction::IsDone() { return next_ ? next_->IsDone() : done_; }

void TAbstractAction::AddCompletion(std::unique_ptr<TFunctor> item) {
  if (!item) return;
  if (next_) {
    next_->AddCompletion(std::move(item));
    return;
  }
  completions_.push_back(std::move(item));
}

void TAbstractAction::AddFollower(std::unique_ptr<TAction> action) {
  AddCompletion(std::move(action));
}

void TAbstractAction::Append(TAction* action) {
  if (next_) {
    next_->Append(action);
    return;
  }
  next_ = action;
}

void TAbstractAction::Chain(TAction* first, std::unique_ptr<TAction> next) {
  if (!first || !next) return;
  TAction* raw = next.get();
  first->AddFollower(std::move(next));
  first->Append(raw);
}

void TAbstractAction::Complete() {
  if (done_ || cancelled_) return;
  done_ = true;
  const std::weak_ptr<const void> alive = life_;
  // Items added while this runs belong to a later completion; by index, since the list may
  // grow (and its slots be cleared by a cancel) under the loop.
  const size_t count = completions_.size();
  for (size_t i = 0; i < count; ++i) {
    TFunctor* item = completions_[i].get();
    if (!item) continue;
    try {
      item->Invoke();
    } catch (...) {
      // A failing call must not keep the calls after it from being made.
    }
    if (alive.expired()) return;
  }
}

void TAbstractAction::DoCancel() {
  if (cancelled_) return;
  cancelled_ = true;
  const bool wasDone = done_;
  done_ = true;
  const std::weak_ptr<const void> alive = life_;
  // The steps after this one go with their items, also when a call throws; the link to the
  // next step goes with it.
  struct FreeItems {
    TAbstractAction& step;
    const std::weak_ptr<const void>& alive;
    ~FreeItems() {
      if (alive.expired()) return;
      for (size_t i = 0; i < step.completions_.size(); ++i) {
        std::unique_ptr<TFunctor> item = std::move(step.completions_[i]);
        if (item && item.get() == step.next_) step.next_ = nullptr;
        item.reset();
        if (alive.expired()) return;
      }
    }
  } freeItems{*this, alive};
  const size_t count = completions_.size();
  for (size_t i = 0; i < count; ++i) {
    TFunctor* item = completions_[i].get();
    if (!item) continue;
    if (auto* action = dynamic_cast<TAction*>(item)) {
      action->Cancel();
    } else if (!wasDone) {
      item->Invoke();
    }
    if (alive.expired()) return;
  }
}

std::unique_ptr<TAbstractFunctor> TAbstractFunctor::Create(std::function<void()> method) {
  return std::make_unique<TPointersParamsFunctor>(std::move(method), 0);
}

void TPointersParamsFunctor::Call() {
  if (paramCount_ > MaxParams || !call_) return;
  // Through the member: the call may free this functor; nothing of it is used afterwards.
  call_();
}

TActionManager::TActionManager(ChainDoneEvent onChainDone)
    : onChainDone_(std::move(onChainDone)), life_(std::make_shared<char>()) {}

TActionManager::~TActionManager() {
  try {
    CancelAll();
  } catch (...) {
    // A call that throws while the chain is cancelled cannot leave a destructor.
  }
  life_.reset();
}

void TActionManager::Add(std::unique_ptr<TAbstractAction> chain, bool skip) {
  if (!chain) {
    if (skip) CancelAll();
    return;
  }
  const bool running = current_ != nullptr;
  // Added from a call of the running chain's last step, whose completion has begun: that
  // step's loop no longer reaches the new chain, so it is started here.
  const bool tailCompleted = running && current_->IsDone();
  TAbstractAction* added = chain.get();
  if (!running) {
    current_ = std::move(chain);
  } else {
    TAbstractAction::Chain(current_.get(), std::move(chain));
  }
  ++counter_;
  const int number = counter_;
  const std::weak_ptr<const void> alive = life_;
  current_->AddCompletion(TAbstractFunctor::Create([this, alive, number] {
    if (!alive.expired()) chainDone(number);
  }));
  TAbstractAction* head = current_.get();
  if (skip) {
    head->Cancel();
    return;
  }
  if (tailCompleted) {
    added->Invoke();
    return;
  }
  if (running) return;
  head->Invoke();
}

void TActionManager::CancelAll() {
  if (current_) current_->Cancel();
}

void TActionManager::chainDone(int number) {
  // Only the end of the newest queued chain ends the run; the older ones are part of it.
  if (number != counter_ || !current_) return;
  std::unique_ptr<TAbstractAction> chain = std::move(current_);
  if (onChainDone_) onChainDone_(std::move(chain));
}
