#include "table/ChainRunner.h"

#include <exception>
#include <string>

#include "platform/DebugOutput.h"
#include "widgets/ControlSprite.h"

namespace {

// Frees a cut chain on the tick after it was cut. A chain cut while its last step completes
// (its own call ran the next chain) is cancelled here, outside that call: its remaining
// calls go on in the call itself, and what still runs beside it is ended now.
class TCutChainSprite : public AutoFreeObjectSprite {
 public:
  using AutoFreeObjectSprite::AutoFreeObjectSprite;
  void Update(int ms) override {
    if (ms > 0 && GetAction()) GetAction()->Cancel();
    AutoFreeObjectSprite::Update(ms);
  }
};

}  // namespace

TTableChainRunner::~TTableChainRunner() {
  try {
    if (Current) Current->Cancel();
  } catch (const std::exception& e) {
    DebugOutput(std::string("Table chain: a call of the last chain failed: ") + e.what());
  }
  Current.reset();
  Kept.clear();
}

void TTableChainRunner::retire(std::unique_ptr<TAbstractAction> chain) {
  AbstractSprite* layer = Hooks.Layer ? Hooks.Layer() : nullptr;
  if (layer == nullptr) {
    Kept.push_back(std::move(chain));
    return;
  }
  // The chain may be the one whose call runs now: it dies on the next tick, not here.
  layer->AddChild(std::make_unique<TCutChainSprite>(std::move(chain)));
}

void TTableChainRunner::RunChain(std::unique_ptr<TAbstractAction> chain) {
  if (Hooks.BeforeRun) Hooks.BeforeRun();
  if (chain) {
    if (Hooks.Lock) Hooks.Lock();
    if (Hooks.ChainStarted) Hooks.ChainStarted();
  }
  if (Current) {
    // Taken out first: a call of the cut chain may run a chain of its own.
    std::unique_ptr<TAbstractAction> cut = std::move(Current);
    // A chain whose last step is completing makes its remaining calls itself; cancelling it
    // now would drop them (its unlock among them) and free the call that runs.
    if (!cut->IsDone()) cut->Cancel();
    retire(std::move(cut));
  }
  if (!chain) return;
  Current = std::move(chain);
  TAbstractAction* running = Current.get();
  Current->AddCompletion(TAbstractFunctor::Create([this] {
    if (Hooks.Unlock) Hooks.Unlock();
    if (Hooks.ChainEnded) Hooks.ChainEnded();
  }));
  if (Animated) {
    running->Invoke();
  } else {
    running->Cancel();
  }
}
