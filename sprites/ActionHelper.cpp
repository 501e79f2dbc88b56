/*
 * Grows and frees action chains by calling the head, which passes each addition along to the
 * chain's last step. A description is built into an animation, the animation is wrapped in an
 * action, and the action is either linked as the new last step or only hung on the present one.
 */
#include "sprites/ActionHelper.h"

#include <stdexcept>
#include <string>

#include "platform/DebugOutput.h"
#include "sprites/AnimationFactory.h"
#include "sprites/GameAction.h"

namespace {

TAbstractAction& head(std::unique_ptr<TAbstractAction>& chain) {
  if (!chain) throw std::invalid_argument("action chain has no head");
  return *chain;
}

}  // namespace

void FreeActionChain(std::unique_ptr<TAbstractAction>& chain) {
  if (!chain) return;
  struct Free {
    std::unique_ptr<TAbstractAction>& chain;
    ~Free() { chain.reset(); }
  } free{chain};
  // Destroying a step makes none of its calls, so the cancel has to come before the reset.
  chain->Cancel();
}

void ActionChainAddCall(std::unique_ptr<TAbstractAction>& chain,
                        std::unique_ptr<TAbstractFunctor> call, bool sequential) {
  TAbstractAction& first = head(chain);
  if (!sequential) {
    first.AddCompletion(std::move(call));
    return;
  }
  // An empty step is done as soon as it starts, so it merely carries the call and gives later
  // additions a new last step to land on.
  auto step = std::make_unique<TAbstractAction>();
  step->AddCompletion(std::move(call));
  TAbstractAction::Chain(&first, std::move(step));
}

void ActionChainAddAction(std::unique_ptr<TAbstractAction>& chain, std::unique_ptr<TAction> action,
                          bool sequential) {
  TAbstractAction& first = head(chain);
  if (sequential) {
    TAbstractAction::Chain(&first, std::move(action));
  } else {
    // The last step's next link stays as it is, so the chain counts as done without waiting for
    // this action. Adding B this way after A and then C sequentially starts both B and C when A
    // completes.
    first.AddFollower(std::move(action));
  }
}

void ActionChainAddAnimation(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* sprite,
                             std::unique_ptr<AbstractAnimation> animation, bool sequential) {
  ActionChainAddAction(chain, std::make_unique<TAnimationAction>(sprite, std::move(animation)),
                       sequential);
}

void ActionChainAddDescription(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* sprite,
                               std::string_view description, bool sequential) {
  std::unique_ptr<VAnimationExt> animation = VAnimationFactory::CreateAnimation(description);
  // An unknown kind returns before the head is looked at, so here even an empty chain raises
  // nothing.
  if (!animation) {
    DebugOutput("No animation of that kind, step skipped: " + std::string(description));
    return;
  }
  ActionChainAddAnimation(chain, sprite, std::move(animation), sequential);
}
