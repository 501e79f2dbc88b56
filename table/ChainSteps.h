#pragma once
// Short words for growing a table show's chain: a call at the end of the last step, a step
// after it, a step beside what follows it.

#include <functional>
#include <memory>
#include <utility>

#include "sprites/ActionHelper.h"
#include "sprites/ActionList.h"

namespace ChainSteps {

inline std::unique_ptr<TAbstractFunctor> call(std::function<void()> f) {
  return TAbstractFunctor::Create(std::move(f));
}

// Made when the chain's current last step completes.
inline void onEnd(std::unique_ptr<TAbstractAction>& chain, std::function<void()> f) {
  ActionChainAddCall(chain, call(std::move(f)), false);
}

inline void then(std::unique_ptr<TAbstractAction>& chain, std::unique_ptr<TAbstractAction> step) {
  ActionChainAddAction(chain, std::move(step), true);
}

// Starts when the current last step completes, side by side with the next step.
inline void beside(std::unique_ptr<TAbstractAction>& chain, std::unique_ptr<TAbstractAction> step) {
  ActionChainAddAction(chain, std::move(step), false);
}

}  // namespace ChainSteps
