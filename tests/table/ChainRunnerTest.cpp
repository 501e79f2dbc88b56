/*
 * Runs short action chains through the table's chain runner and checks when their calls are made
 * and when the listener's lock is taken and given back. The fixture's hooks write locks to a trace
 * and count the notices before a run, while each chain adds its name to calls when it reaches its
 * end. Time moves only through engine.Tick, so whatever happens between two ticks happened inside
 * the call just made. Together the tests show that every lock is paired with an unlock, whether a
 * chain ends by itself, is cut by another or goes down with the runner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sprites/ActionHelper.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "table/ChainRunner.h"

namespace {

// The listener's lock count with a trace of every lock and unlock.
struct LockTrace {
  int count = 0;
  std::vector<std::string> events;
  // Each event carries the count after the change, so the trace shows overlapping locks as well as
  // their order.
  void Lock() { events.push_back("lock " + std::to_string(++count)); }
  void Unlock() { events.push_back("unlock " + std::to_string(--count)); }
};

class ChainRunnerTest : public ::testing::Test {
 protected:
  // The layer comes from the engine, which is declared before it and so is already built here.
  ChainRunnerTest() : layer(engine.AddSprite(std::make_unique<AbstractSprite>())) {
    TTableChainRunner::THooks hooks;
    hooks.Lock = [this] { trace.Lock(); };
    hooks.Unlock = [this] { trace.Unlock(); };
    hooks.BeforeRun = [this] { ++raised; };
    hooks.Layer = [this] { return layer; };
    runner = std::make_unique<TTableChainRunner>(std::move(hooks));
  }

  // A wait of ms on the layer whose end notes name.
  std::unique_ptr<TAbstractAction> Chain(int ms, const std::string& name) {
    // The wait is held as the base type because the helper that appends the call works on a
    // pointer to TAbstractAction.
    std::unique_ptr<TAbstractAction> chain =
        std::make_unique<TAnimationAction>(layer, std::make_unique<VSleepAnimation>(ms));
    ActionChainAddCall(chain, TAbstractFunctor::Create([this, name] { calls.push_back(name); }), false);
    return chain;
  }

  // Moves in steps of 10 ms, so a total that is not a multiple of ten is rounded up: 25 gives
  // three ticks.
  void Run(int total) {
    for (int t = 0; t < total; t += 10) engine.Tick(10);
  }

  VSpriteEngine engine{0};
  AbstractSprite* layer;
  LockTrace trace;
  int raised = 0;
  std::vector<std::string> calls;
  // Declared last and so destroyed first: a runner that goes away in mid-chain still makes calls
  // that use the trace, the list and the layer.
  std::unique_ptr<TTableChainRunner> runner;
};

TEST_F(ChainRunnerTest, AChainHoldsTheLockUntilItsLastCall) {
  runner->RunChain(Chain(100, "a"));
  // The lock is taken inside RunChain, before any tick.
  EXPECT_EQ(trace.events, (std::vector<std::string>{"lock 1"}));
  EXPECT_EQ(raised, 1);
  Run(50);
  EXPECT_TRUE(calls.empty());
  Run(100);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  EXPECT_EQ(trace.events, (std::vector<std::string>{"lock 1", "unlock 0"}));
}

TEST_F(ChainRunnerTest, ACutChainCompletesAtOnceWithItsUnlock) {
  runner->RunChain(Chain(1000, "a"));
  Run(20);
  runner->RunChain(Chain(100, "b"));
  // The new chain's lock first, then the cut one's calls and unlock: the count stays raised.
  EXPECT_EQ(trace.events, (std::vector<std::string>{"lock 1", "lock 2", "unlock 1"}));
  // Only 20 of the 1000 ms had passed, so the cut chain's closing call is made early rather than
  // dropped.
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  Run(200);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(trace.events, (std::vector<std::string>{"lock 1", "lock 2", "unlock 1", "unlock 0"}));
}

TEST_F(ChainRunnerTest, PendingCallsOfACutChainRunInOrder) {
  std::unique_ptr<TAbstractAction> chain = Chain(500, "first");
  ActionChainAddAction(chain, std::make_unique<TAnimationAction>(layer, std::make_unique<VSleepAnimation>(500)), true);
  ActionChainAddCall(chain, TAbstractFunctor::Create([this] { calls.push_back("second"); }), false);
  ActionChainAddCall(chain, TAbstractFunctor::Create([this] { calls.push_back("third"); }), true);
  runner->RunChain(std::move(chain));
  // A null chain cuts the running one and puts nothing in its place, so no chain is current and
  // the count falls to zero.
  runner->RunChain(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(trace.count, 0);
  EXPECT_EQ(runner->GetCurrent(), nullptr);
}

TEST_F(ChainRunnerTest, AnimatedOffEndsEveryChainInsideItsCall) {
  runner->SetAnimated(false);
  // No tick follows, so the whole 5000 ms wait must be skipped before RunChain returns.
  runner->RunChain(Chain(5000, "a"));
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  EXPECT_EQ(trace.events, (std::vector<std::string>{"lock 1", "unlock 0"}));
  runner->RunChain(Chain(5000, "b"));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(trace.count, 0);
}

// A chain whose own last call runs the next chain: the running one is handed over, never
// freed inside its own call, and freed on a later tick.
TEST_F(ChainRunnerTest, NoChainIsFreedInsideItsOwnCall) {
  std::unique_ptr<TAbstractAction> chain = Chain(30, "a");
  ActionChainAddCall(chain, TAbstractFunctor::Create([this] { runner->RunChain(Chain(30, "b")); }), false);
  ActionChainAddCall(chain, TAbstractFunctor::Create([this] { calls.push_back("after"); }), false);
  runner->RunChain(std::move(chain));
  // Ten ticks make 100 ms, ample for a wait of 30 ms, and they bound the loop if the call never
  // comes.
  int ticks = 0;
  while (calls.empty() && ticks++ < 10) engine.Tick(10);
  // Its calls after the one that ran the next chain were made, its unlock among them; the
  // chain waits on the layer to be freed.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "after"}));
  // The second lock is taken while the first chain is still making its calls, so the count goes
  // from 1 to 2 and back to 1 without touching zero.
  EXPECT_EQ(trace.events, (std::vector<std::string>{"lock 1", "lock 2", "unlock 1"}));
  EXPECT_EQ(layer->GetChildren().Count(), 1);
  Run(100);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "after", "b"}));
  EXPECT_EQ(layer->GetChildren().Count(), 0);
  EXPECT_EQ(trace.count, 0);
}

TEST_F(ChainRunnerTest, DestroyingMidChainMakesItsCalls) {
  runner->RunChain(Chain(1000, "a"));
  Run(20);
  // Destroying the runner completes the chain as a cut does, so the listener is not left locked.
  runner.reset();
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  EXPECT_EQ(trace.events, (std::vector<std::string>{"lock 1", "unlock 0"}));
}

// With no Layer hook, a cut chain has no sprite to wait on until it can be freed, so the runner
// keeps it itself. Its calls are still made at the cut, as "a" shows.
TEST_F(ChainRunnerTest, ChainsCutWithoutALayerAreKept) {
  TTableChainRunner::THooks hooks;
  hooks.Unlock = [this] { trace.Unlock(); };
  hooks.Lock = [this] { trace.Lock(); };
  TTableChainRunner bare(std::move(hooks));
  bare.RunChain(Chain(1000, "a"));
  bare.RunChain(Chain(1000, "b"));
  EXPECT_EQ(bare.KeptCount(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

}  // namespace
