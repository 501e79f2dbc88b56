#pragma once
// The one way the table shows an event: exactly one running chain of animation steps. A new
// chain cuts the running one, which completes at once but still makes every call it had
// pending. While a chain runs the table document's generic lock is held, so the table's
// messages are shown one after another, each after the animation of the one before.

#include <functional>
#include <memory>
#include <vector>

#include "sprites/ActionList.h"

class AbstractSprite;

class TTableChainRunner {
 public:
  struct THooks {
    // Before every run, with or without a chain: raise the overlays.
    std::function<void()> BeforeRun;
    // The listener's generic lock and unlock; an empty one is skipped.
    std::function<void()> Lock;
    std::function<void()> Unlock;
    // A chain starts (after Lock) and a chain has ended (after Unlock): the replay's hold.
    std::function<void()> ChainStarted;
    std::function<void()> ChainEnded;
    // Where a cut chain is handed to be freed on the next tick; null: kept until the runner
    // goes.
    std::function<AbstractSprite*()> Layer;
  };

  explicit TTableChainRunner(THooks hooks) : Hooks(std::move(hooks)) {}
  // Cuts the running chain (its calls run) and frees every chain it kept.
  ~TTableChainRunner();
  TTableChainRunner(const TTableChainRunner&) = delete;
  TTableChainRunner& operator=(const TTableChainRunner&) = delete;

  // Null cuts the running chain and runs none.
  void RunChain(std::unique_ptr<TAbstractAction> chain);
  // Off: every chain completes inside the call that runs it.
  void SetAnimated(bool animated) { Animated = animated; }
  bool IsAnimated() const { return Animated; }
  TAbstractAction* GetCurrent() const { return Current.get(); }
  // Chains cut while no layer existed.
  int KeptCount() const { return static_cast<int>(Kept.size()); }

 private:
  void retire(std::unique_ptr<TAbstractAction> chain);

  THooks Hooks;
  std::unique_ptr<TAbstractAction> Current;
  std::vector<std::unique_ptr<TAbstractAction>> Kept;
  bool Animated = true;
};
