#pragma once
// Operations that grow an action chain held in a variable. They need the head: growing an
// empty chain raises std::invalid_argument rather than dropping the step or call.

#include <memory>
#include <string_view>

#include "sprites/ActionList.h"
#include "sprites/Sprites.h"

// Cancels the chain (every call it owed is made), frees it and clears the variable; the
// chain is freed also when a call throws, and the exception goes on.
void FreeActionChain(std::unique_ptr<TAbstractAction>& chain);

// Sequential: the call becomes a step of its own after the chain so far. Otherwise it is
// made when the current last step completes, before any step chained later starts.
void ActionChainAddCall(std::unique_ptr<TAbstractAction>& chain,
                        std::unique_ptr<TAbstractFunctor> call, bool sequential);

// Sequential: the action runs after the chain so far and becomes its last step. Otherwise it
// starts together with whatever follows the current last step, which stays the last.
void ActionChainAddAction(std::unique_ptr<TAbstractAction>& chain, std::unique_ptr<TAction> action,
                          bool sequential);

void ActionChainAddAnimation(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* sprite,
                             std::unique_ptr<AbstractAnimation> animation, bool sequential);

// ActionChainAddAnimation with the animation the description text builds. A text that
// names no known kind adds no step (one debugger line says so); a missing or non-numeric
// FrameTime or TotalLoops raises EConvertError and leaves the chain as it was.
void ActionChainAddDescription(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* sprite,
                               std::string_view description, bool sequential);

template <typename T>
void FreeObjectAndNil(std::unique_ptr<T>& object) {
  object.reset();
}
