/*
 * Checks how chains of sprite actions run, end, get cancelled and get freed, and how the action
 * manager queues them. A step finishes when its animation ends, or at once if it has none, and
 * then runs its items in order; an item is a call, a follower, or the next step, so a chain is
 * nested step within step. Time passes only through the engine's Tick, whose argument is the
 * milliseconds since the last frame. Cancelling makes the calls still owed, while plain
 * destruction makes none. The sprites belong to the engine or a parent and may go before the steps
 * that use them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sprites/ActionHelper.h"
#include "sprites/ActionList.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "sprites/Sprites.h"

namespace {

using Calls = std::vector<std::string>;
using Chain = std::unique_ptr<TAbstractAction>;

// Counts its own destruction, to see which steps a cancel frees.
class CountedAction : public TAbstractAction {
 public:
  explicit CountedAction(int* freed) : freed_(freed) {}
  ~CountedAction() override { ++*freed_; }

 private:
  int* freed_;
};

// An animation that ends when told to, and may report its end more than once.
class ManualAnimation : public AbstractAnimation {
 public:
  // The engine sees the end only after the test sets "done"; until then the test can report the
  // end itself through Finish.
  bool Step(AbstractSprite*, int) override { return done; }
  bool done = false;
};

class ActionChainTest : public ::testing::Test {
 public:
  VSpriteEngine engine{0};
  Calls calls;

  // The engine owns the sprite; the pointer returned is valid until the sprite is removed or the
  // engine's list is cleared.
  AbstractSprite* add(int x = 0, int y = 0, int w = 10, int h = 10) {
    AbstractSprite* s = engine.AddSprite(std::make_unique<AbstractSprite>());
    s->SetPos(x, y);
    s->SetWidth(w);
    s->SetHeight(h);
    return s;
  }
  // The name is captured by copy, because the functor runs long after the argument is gone.
  std::unique_ptr<TAbstractFunctor> call(const std::string& name) {
    return TAbstractFunctor::Create([this, name] { calls.push_back(name); });
  }
  Chain sleepStep(AbstractSprite* s, int ms) {
    return std::make_unique<TAnimationAction>(s, std::make_unique<VSleepAnimation>(ms));
  }
  void tick(std::initializer_list<int> frames) {
    for (int ms : frames) engine.Tick(static_cast<uint32_t>(ms));
  }
};

// ---- Steps, calls and their order ------------------------------------------------------

TEST_F(ActionChainTest, AnEmptyStepCompletesInsideInvokeMakingItsCallsInOrder) {
  Chain chain = std::make_unique<TAbstractAction>();
  ActionChainAddCall(chain, call("a"), false);
  ActionChainAddCall(chain, call("b"), false);
  EXPECT_FALSE(chain->IsDone());
  // Nothing has to be waited for, so the step is complete before Invoke returns, with no tick.
  chain->Invoke();
  EXPECT_EQ(calls, (Calls{"a", "b"}));
  EXPECT_TRUE(chain->IsDone());
  chain->Invoke();  // a second completion makes no call again
  chain->Cancel();
  EXPECT_EQ(calls, (Calls{"a", "b"}));
}

TEST_F(ActionChainTest, ItemsRunInAttachOrderOnTheChainsLastStep) {
  struct Case {
    std::string name;
    std::function<void(ActionChainTest&, Chain&)> build;
    Calls expect;
  };
  const Case cases[] = {
      {"a call before a follower runs before the follower starts",
       [](ActionChainTest& t, Chain& c) {
         ActionChainAddCall(c, t.call("a"), false);
         auto step = std::make_unique<TAbstractAction>();
         step->AddCompletion(t.call("in follower"));
         // The last argument decides the place: false hangs the action on the current last step as
         // a follower, true makes it the new last step.
         ActionChainAddAction(c, std::move(step), false);
         ActionChainAddCall(c, t.call("b"), false);  // still on the head: the follower is no step
       },
       {"a", "in follower", "b"}},
      {"sequential calls are steps of their own; later calls land on the new last step",
       [](ActionChainTest& t, Chain& c) {
         ActionChainAddCall(c, t.call("a"), true);
         ActionChainAddCall(c, t.call("b"), false);
         ActionChainAddCall(c, t.call("c"), true);
         ActionChainAddCall(c, t.call("d"), false);
         // This goes to the head and not to the last step. The head's earlier item, the step with
         // "a", contains the rest of the chain, so all of that finishes before the head gets to
         // "e".
         c->AddCompletion(t.call("e"));
       },
       {"a", "b", "c", "d", "e"}},
      {"a chained step runs after the items already on the last step",
       [](ActionChainTest& t, Chain& c) {
         ActionChainAddCall(c, t.call("a"), false);
         auto step = std::make_unique<TAbstractAction>();
         step->AddCompletion(t.call("step"));
         // Chain is given the head but appends at the end, so the step becomes the last one and
         // "after" lands on it.
         TAbstractAction::Chain(c.get(), std::move(step));
         ActionChainAddCall(c, t.call("after"), false);
         ActionChainAddCall(c, t.call("last"), true);
       },
       {"a", "step", "after", "last"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    Chain chain = std::make_unique<TAbstractAction>();
    c.build(*this, chain);
    chain->Invoke();
    EXPECT_EQ(calls, c.expect) << c.name;
    EXPECT_TRUE(chain->IsDone()) << c.name;
  }
}

TEST_F(ActionChainTest, AThrowingCallDoesNotStopTheOthersWhenTheStepCompletes) {
  Chain chain = std::make_unique<TAbstractAction>();
  // On normal completion an exception is caught for each call separately, so the items behind it
  // and the next step still run.
  chain->AddCompletion(TAbstractFunctor::Create([] { throw std::runtime_error("first"); }));
  ActionChainAddCall(chain, call("second"), false);
  chain->AddCompletion(TAbstractFunctor::Create([] { throw 42; }));  // not even an exception
  ActionChainAddCall(chain, call("fourth"), false);
  ActionChainAddCall(chain, call("next step"), true);
  chain->Invoke();
  EXPECT_EQ(calls, (Calls{"second", "fourth", "next step"}));
  EXPECT_TRUE(chain->IsDone());
}

TEST_F(ActionChainTest, AThrowingCallLeavesTheCancelButEveryItemIsFreed) {
  int freed = 0;
  Chain chain = std::make_unique<TAbstractAction>();
  ActionChainAddCall(chain, call("a"), false);
  chain->AddCompletion(TAbstractFunctor::Create([] { throw std::runtime_error("in cancel"); }));
  ActionChainAddCall(chain, call("not made"), false);
  ActionChainAddAction(chain, std::make_unique<CountedAction>(&freed), false);
  ActionChainAddAction(chain, std::make_unique<CountedAction>(&freed), true);
  // A cancel lets the exception out, unlike a completion. The calls behind the throwing one are
  // skipped, but both counted actions are freed and the pointer is cleared before the exception
  // arrives here.
  EXPECT_THROW(FreeActionChain(chain), std::runtime_error);
  EXPECT_EQ(chain, nullptr);  // freed all the same
  EXPECT_EQ(calls, (Calls{"a"}));
  EXPECT_EQ(freed, 2);
}

// ---- Cancelling ------------------------------------------------------------------------

// A step sleeping 100 ms, call A on it, a second step sleeping 100 ms, call B on that.
TEST_F(ActionChainTest, CancellingMakesTheOwedCallsOnceAndEndsTheRunningStep) {
  // The expected lists are totals: afterCancel also contains the calls already made in
  // beforeCancel.
  struct Case {
    std::vector<int> frames;  // ticks before the cancel; none: the chain never starts
    bool start;
    Calls beforeCancel, afterCancel;
  };
  // In the fourth row 60 + 90 = 150 ms end the first sleep, and the 50 ms left over do not count
  // for the second. In the last two rows 33 + 17 = 50 ms are still too few, and the further 50
  // reach 100 and make B. The first two rows show that a cancel owes both calls even when no time
  // has passed or the chain never started.
  const Case cases[] = {
      {{}, false, {}, {"A", "B"}},
      {{}, true, {}, {"A", "B"}},
      {{60}, true, {}, {"A", "B"}},
      {{60, 90}, true, {"A"}, {"A", "B"}},  // 150 ms: the second sleep starts
      // The second sleep counts from the frame after the one that started it.
      {{60, 90, 33, 17}, true, {"A"}, {"A", "B"}},
      {{60, 90, 33, 17, 50}, true, {"A", "B"}, {"A", "B"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    AbstractSprite* s = add();
    Chain chain = sleepStep(s, 100);
    ActionChainAddCall(chain, call("A"), false);
    ActionChainAddAnimation(chain, s, std::make_unique<VSleepAnimation>(100), true);
    ActionChainAddCall(chain, call("B"), false);
    int added = 0;
    if (c.start) chain->Invoke();
    for (int ms : c.frames) {
      added = std::max(added, s->AnimationCount());
      engine.Tick(static_cast<uint32_t>(ms));
    }
    EXPECT_EQ(calls, c.beforeCancel) << c.frames.size() << " frames";
    chain->Cancel();
    EXPECT_EQ(calls, c.afterCancel) << c.frames.size() << " frames";
    EXPECT_TRUE(chain->IsDone());
    EXPECT_EQ(s->AnimationCount(), 0) << "the running sleep is taken off and freed";
    if (!c.start) {
      EXPECT_EQ(added, 0) << "a chain that never started adds no animation";
    }
    tick({16, 16});  // nothing is owed any more
    EXPECT_EQ(calls, c.afterCancel);
    FreeObjectAndNil(chain);
    engine.RemoveSprite(s);
  }
}

TEST_F(ActionChainTest, ACallMayCancelTheChainItBelongsTo) {
  AbstractSprite* s = add();
  Chain chain = sleepStep(s, 50);
  // The functor needs the step itself, so it keeps this plain pointer; the chain stays alive
  // throughout the test.
  TAbstractAction* head = chain.get();
  ActionChainAddCall(chain, TAbstractFunctor::Create([this, head] {
                       calls.push_back("skip the rest");
                       head->Cancel();
                     }),
                     false);
  // This call comes after the cancelling one on the same step and is dropped, because the cancel
  // clears the slots of the completed head.
  ActionChainAddCall(chain, call("same step"), false);
  ActionChainAddAnimation(chain, s, std::make_unique<VSleepAnimation>(1000), true);
  ActionChainAddCall(chain, call("owed"), false);
  chain->Invoke();
  // The second frame brings the sleep to 60 of its 50 ms, so the cancel happens inside the
  // engine's tick.
  tick({30, 30});
  // The head had completed: its own calls are not made twice; the step after it is cancelled,
  // which makes its call, and the rest of the head's loop finds its slots cleared.
  EXPECT_EQ(calls, (Calls{"skip the rest", "owed"}));
  EXPECT_EQ(s->AnimationCount(), 0);
  EXPECT_TRUE(chain->IsDone());
}

TEST_F(ActionChainTest, AnAnimationReportingItsEndTwiceCompletesTheStepOnce) {
  AbstractSprite* s = add();
  auto owned = std::make_unique<ManualAnimation>();
  // The step takes the ownership, so the plain pointer is kept to report the end by hand.
  ManualAnimation* animation = owned.get();
  Chain chain = std::make_unique<TAnimationAction>(s, std::move(owned));
  ActionChainAddCall(chain, call("done"), false);
  chain->Invoke();
  ASSERT_EQ(s->AnimationCount(), 1);
  // Invoke hands the very same object over to the sprite.
  EXPECT_EQ(s->GetAnimation(0), animation);
  animation->Finish();
  animation->Finish();
  EXPECT_EQ(calls, (Calls{"done"}));
  // From here on Step returns true, so the engine takes the animation off and reports its end once
  // more.
  animation->done = true;
  engine.Tick(16);  // the engine's own report of the end is a third one
  EXPECT_EQ(calls, (Calls{"done"}));
  EXPECT_EQ(s->AnimationCount(), 0);
}

// ---- Moves -----------------------------------------------------------------------------

TEST_F(ActionChainTest, AMoveGoesUnderItsNewParentAndEndsOnTheEndRectangleWhenCancelled) {
  struct Case {
    std::string name;
    std::vector<int> frames;  // empty and not started: cancelled before it began
    bool start, freeWhenDone;
    // Left, top, right and bottom: the target 100, 200 plus the card's size of 20 by 30 gives 120
    // and 230.
    TRect bounds;
    bool dead;
  };
  const Case cases[] = {
      {"under way", {100, 50}, true, false, {100, 200, 120, 230}, false},
      {"under way, freed when done", {100, 50}, true, true, {100, 200, 120, 230}, true},
      {"never started", {}, false, false, {100, 200, 120, 230}, false},
      {"never started, freed when done", {}, false, true, {100, 200, 120, 230}, true},
  };
  for (const Case& c : cases) {
    calls.clear();
    AbstractSprite* oldParent = add();
    AbstractSprite* newParent = add(300, 300);
    // The card starts under another parent, to show that the move changes the parent itself, at
    // its start or, if it never started, in the cancel.
    AbstractSprite* card = oldParent->AddChild(std::make_unique<AbstractSprite>());
    card->SetWidth(20);
    card->SetHeight(30);
    Chain chain = std::make_unique<TMoveAction>(newParent, card, 0, 0, 100, 200, 1000,
                                                c.freeWhenDone);
    ActionChainAddCall(chain, call("landed"), false);
    if (c.start) {
      chain->Invoke();
      EXPECT_EQ(card->GetParent(), newParent) << c.name;
      EXPECT_EQ(card->GetBoundsRect(), (TRect{0, 0, 20, 30})) << c.name;
    }
    tick({});
    for (int ms : c.frames) engine.Tick(static_cast<uint32_t>(ms));
    if (c.start) {
      EXPECT_EQ(card->GetX(), 15) << c.name;  // 150 ms of 1000: 15
    }
    chain->Cancel();
    EXPECT_EQ(calls, (Calls{"landed"})) << c.name;
    EXPECT_EQ(card->GetParent(), newParent) << c.name;
    EXPECT_EQ(newParent->GetChildren().Count(), 1) << c.name;
    EXPECT_EQ(oldParent->GetChildren().Count(), 0) << c.name;
    EXPECT_EQ(card->GetBoundsRect(), c.bounds) << c.name;
    // A card to be freed when done is only marked dead by the cancel; it stays among the children
    // until the next tick.
    EXPECT_EQ(card->IsDead(), c.dead) << c.name;
    EXPECT_EQ(card->AnimationCount(), 0) << c.name;
    engine.Tick(16);  // a killed card is freed now
    EXPECT_EQ(newParent->GetChildren().Count(), c.dead ? 0 : 1) << c.name;
    chain.reset();
    // The sprites go after the chain, and the next row begins with an empty engine.
    engine.GetSprites().Clear();
  }
}

TEST_F(ActionChainTest, ANewSpriteIsHeldUntilTheMovePutsItUnderItsParent) {
  AbstractSprite* table = add();
  auto owned = std::make_unique<AbstractSprite>();
  owned->SetWidth(8);
  owned->SetHeight(8);
  // The move takes the ownership until it starts, so the test keeps a plain pointer for its
  // checks.
  AbstractSprite* chip = owned.get();
  auto move = std::make_unique<TMoveAction>(table, std::move(owned), 10, 10, 50, 10, 100, true);
  Chain chain = sleepStep(table, 20);
  ActionChainAddAction(chain, std::move(move), true);
  ActionChainAddCall(chain, call("chip arrived"), false);
  chain->Invoke();
  EXPECT_EQ(table->GetChildren().Count(), 0);
  // The sleep ends; the move puts the chip on the table at its start, and the chip, a new
  // child of a sprite this frame reaches next, moves in the same frame.
  engine.Tick(25);
  ASSERT_EQ(table->GetChildren().Count(), 1);
  EXPECT_EQ(table->GetChildren().GetItem(0), chip);
  // The way is 40 in 100 ms. After 25 ms that is 10, so the chip is at 10 + 10 = 20, and after 65
  // ms it is 26, which gives 36.
  EXPECT_EQ(chip->GetBoundsRect(), (TRect{20, 10, 28, 18}));
  engine.Tick(40);
  EXPECT_EQ(chip->GetX(), 36);
  EXPECT_TRUE(calls.empty());
  engine.Tick(40);  // done: the call is made, then the chip is killed
  EXPECT_EQ(calls, (Calls{"chip arrived"}));
  // At 105 ms the time is past the end, and the position stops at the target instead of
  // overshooting to 52.
  EXPECT_EQ(chip->GetX(), 50);
  EXPECT_TRUE(chip->IsDead());
  engine.Tick(16);
  EXPECT_EQ(table->GetChildren().Count(), 0);
  EXPECT_TRUE(chain->IsDone());

  // Cancelled before it starts, a new sprite still ends on its parent: nothing is lost.
  auto spare = std::make_unique<AbstractSprite>();
  AbstractSprite* spareRaw = spare.get();
  TMoveAction never(table, std::move(spare), 0, 0, 5, 6, 100, false);
  never.Cancel();
  ASSERT_EQ(table->GetChildren().Count(), 1);
  EXPECT_EQ(table->GetChildren().GetItem(0), spareRaw);
  // No size was set, so the right and bottom edges equal the left and top ones.
  EXPECT_EQ(spareRaw->GetBoundsRect(), (TRect{5, 6, 5, 6}));
}

TEST_F(ActionChainTest, CancellingAfterAFinishedMoveStillEndsTheStepAfterIt) {
  AbstractSprite* parent = add();
  AbstractSprite* card = add(0, 0, 10, 10);
  Chain chain = std::make_unique<TMoveAction>(parent, card, 0, 0, 30, 0, 100, false);
  ActionChainAddCall(chain, call("moved"), false);
  ActionChainAddAnimation(chain, card, std::make_unique<VShakeAnimation>(40, 25, 0, 35, 0, 5000),
                          true);
  ActionChainAddCall(chain, call("shaken"), false);
  ActionChainAddCall(chain, call("scores shown"), true);
  chain->Invoke();
  // 70 + 30 ms finish the move exactly, and the last 10 ms run with the shake already on the card.
  tick({70, 30, 10});
  EXPECT_EQ(calls, (Calls{"moved"}));
  EXPECT_EQ(card->AnimationCount(), 1);
  // The head is long done, so the cancel has to pass through it to reach the running shake and
  // then the last step, which never started.
  chain->Cancel();
  EXPECT_EQ(calls, (Calls{"moved", "shaken", "scores shown"}));
  EXPECT_EQ(card->AnimationCount(), 0);
  EXPECT_EQ(card->GetParent(), parent);
  EXPECT_TRUE(chain->IsDone());
}

// ---- Sprites freed while their steps run -----------------------------------------------

TEST_F(ActionChainTest, ASpriteFreedUnderARunningStepCrashesNothing) {
  // Three ways to lose the sprite: marked dead and removed by the engine, deleted by its parent
  // between ticks, or deleted from within an animation running on it.
  enum class How { KilledInATick, FreedOutsideATick, FreedByItsOwnStep };
  struct Case {
    std::string name;
    How how;
  };
  const Case cases[] = {
      {"killed", How::KilledInATick},
      {"freed outside a tick", How::FreedOutsideATick},
      {"freed by its own step", How::FreedByItsOwnStep},
  };
  for (const Case& c : cases) {
    calls.clear();
    AbstractSprite* host = add();
    AbstractSprite* other = add();
    // Already under the parent of its moves: nothing leaves a list the tick is walking.
    AbstractSprite* card = host->AddChild(std::make_unique<AbstractSprite>());
    card->SetWidth(10);
    card->SetHeight(10);
    Chain chain = sleepStep(host, 10);
    if (c.how == How::FreedByItsOwnStep) {
      // A step beside the first move whose animation frees the sprite it runs on.
      class FreeOwnSprite : public AbstractAnimation {
       public:
        bool Step(AbstractSprite* sprite, int) override {
          // The sprite is deleted while its own Step is still on the stack. Inside a tick a
          // deleted sprite is only retired and its memory is freed when the tick ends, so
          // returning from here is possible.
          sprite->GetParent()->DeleteChild(sprite);
          // False means still running, so this step never reports an end either.
          return false;
        }
      };
      ActionChainAddAnimation(chain, card, std::make_unique<FreeOwnSprite>(), false);
    }
    // The card's move, then a step on another sprite, then the move of the card again.
    ActionChainAddAction(chain, std::make_unique<TMoveAction>(host, card, 0, 0, 90, 0, 300, false),
                         true);
    ActionChainAddCall(chain, call("first move"), false);
    ActionChainAddAnimation(chain, other, std::make_unique<VSleepAnimation>(20), false);
    // This step refers to the same card but is not reached, because the first move never
    // completes.
    ActionChainAddAction(chain, std::make_unique<TMoveAction>(host, card, 90, 0, 0, 0, 300, true),
                         true);
    ActionChainAddCall(chain, call("second move"), false);
    chain->Invoke();
    // The first frame ends the 10 ms sleep and starts the move; the second leaves it part of the
    // way through its 300 ms.
    tick({16, 100});
    switch (c.how) {
      case How::KilledInATick:
        card->Kill();
        tick({16, 16});
        break;
      case How::FreedOutsideATick:
        host->DeleteChild(card);
        break;
      case How::FreedByItsOwnStep:
        break;
    }
    // 800 ms more would be enough for the rest of the chain if the card were still there, so the
    // silence below is due to the lost sprite and not to lack of time.
    tick({400, 400});
    EXPECT_EQ(host->GetChildren().Count(), 0) << c.name;
    // The move whose sprite went never reports its end: the chain waits for its cancel,
    // which makes every call it still owed and touches no freed sprite.
    EXPECT_TRUE(calls.empty()) << c.name;
    EXPECT_FALSE(chain->IsDone()) << c.name;
    // The unfinished move and the steps behind it still make their calls, in chain order.
    chain->Cancel();
    EXPECT_EQ(calls, (Calls{"first move", "second move"})) << c.name;
    EXPECT_TRUE(chain->IsDone()) << c.name;
    chain.reset();
    engine.GetSprites().Clear();
  }
}

TEST_F(ActionChainTest, AStepWhoseSpriteWentBeforeItStartedCompletesAtOnce) {
  AbstractSprite* host = add();
  AbstractSprite* holder = add();  // its list is walked after the host's step has run
  AbstractSprite* card = holder->AddChild(std::make_unique<AbstractSprite>());
  Chain chain = sleepStep(host, 10);
  // This runs inside the tick, when the sleep ends, and removes the card that the next two steps
  // were built for.
  ActionChainAddCall(chain, TAbstractFunctor::Create([this, holder, card] {
                       calls.push_back("free the card");
                       holder->DeleteChild(card);
                     }),
                     false);
  // The step was made while the card was alive. At its start it finds the card gone and completes
  // without adding the flare.
  ActionChainAddAnimation(chain, card, std::make_unique<VFlareAnimation>(5), true);
  ActionChainAddCall(chain, call("after the flare"), false);
  // The move does the same, and does not put the retired card under the host either.
  ActionChainAddAction(chain, std::make_unique<TMoveAction>(host, card, 0, 0, 9, 9, 50, true),
                       true);
  ActionChainAddCall(chain, call("after the move"), false);
  chain->Invoke();
  // One frame of 16 ms ends the 10 ms sleep, and the remaining steps follow within it since none
  // has to wait.
  engine.Tick(16);
  EXPECT_EQ(calls, (Calls{"free the card", "after the flare", "after the move"}));
  EXPECT_TRUE(chain->IsDone());
  EXPECT_EQ(holder->GetChildren().Count(), 0);
  EXPECT_EQ(host->GetChildren().Count(), 0);
}

TEST_F(ActionChainTest, AChainFreedWhileItsAnimationRunsTakesTheAnimationOff) {
  AbstractSprite* s = add();
  Chain chain = sleepStep(s, 100);
  // Only a cancel makes owed calls. The chain is destroyed here without one, so this call is lost
  // on purpose.
  ActionChainAddCall(chain, call("never"), false);
  ActionChainAddAction(chain, std::make_unique<TMoveAction>(s, s, 0, 0, 5, 5, 100, false), false);
  chain->Invoke();
  engine.Tick(10);
  EXPECT_EQ(s->AnimationCount(), 1);
  // The animation sits on the sprite, which lives on, so the step has to take it off as it dies;
  // otherwise the next tick would report to a freed step.
  chain.reset();
  EXPECT_EQ(s->AnimationCount(), 0);
  tick({200, 200});
  EXPECT_TRUE(calls.empty());
}

TEST(SpriteLifeToken, ExpiresWhenTheSpriteIsFreedOrRetired) {
  auto s = std::make_unique<AbstractSprite>();
  // The weak pointer does not keep the sprite alive; it just tells whether the sprite is still
  // there.
  std::weak_ptr<const void> token = s->GetLifeToken();
  EXPECT_FALSE(token.expired());
  s.reset();
  EXPECT_TRUE(token.expired());

  VSpriteEngine engine(0);
  AbstractSprite* child = engine.AddSprite(std::make_unique<AbstractSprite>());
  token = child->GetLifeToken();
  {
    TSpriteDispatchGuard guard;  // as inside a tick: retired now, freed at the end
    // The sprite is retired at once, but its memory stays until the guard ends, which is why the
    // child may still be asked for its token below. That token has already expired as well.
    engine.GetSprites().DeleteSprite(child);
    EXPECT_TRUE(token.expired());
    EXPECT_TRUE(child->GetLifeToken().expired());
  }
}

// ---- Functors --------------------------------------------------------------------------

TEST(Functor, ArgumentsAreCopiedWhenMadeAndMoreThanTenMakeNoCall) {
  std::vector<int> got;
  int source = 7;
  // The arguments are stored when the functor is made, so setting "source" to 0 afterwards does
  // not change the 7 that arrives.
  auto ten = TAbstractFunctor::CreateWithParams(
      [&got](int a, int b, int c, int d, int e, int f, int g, int h, int i, int j) {
        got = {a, b, c, d, e, f, g, h, i, j};
      },
      source, 1, 2, 3, 4, 5, 6, 7, 8, 9);
  source = 0;
  ten->Invoke();
  EXPECT_EQ(got, (std::vector<int>{7, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  bool called = false;
  // Eleven arguments can still be stored and counted, but Invoke supports ten at most and then
  // makes no call.
  auto eleven = TAbstractFunctor::CreateWithParams([&called](auto...) { called = true; }, 1, 2, 3,
                                                   4, 5, 6, 7, 8, 9, 10, 11);
  eleven->Invoke();
  EXPECT_FALSE(called);
  EXPECT_EQ(static_cast<TPointersParamsFunctor&>(*eleven).GetParamCount(), 11);

  std::string text;
  struct Target {
    std::string* out;
    void Say(const char* what, int n) { *out = std::string(what) + std::to_string(n); }
  } target{&text};
  // The target is captured by reference and so must outlive the functor, while "seat " and 3 are
  // stored in it.
  auto method = TAbstractFunctor::CreateWithParams(
      [&target](const char* what, int n) { target.Say(what, n); }, "seat ", 3);
  method->Invoke();
  EXPECT_EQ(text, "seat 3");
}

TEST(ActionHelper, GrowingAChainWithoutAHeadRaisesAndFreeingNothingIsNothing) {
  Chain none;
  // A chain without a head is an error for calls and actions alike; no head is created silently.
  // Freeing such a chain, in contrast, is allowed.
  EXPECT_THROW(ActionChainAddCall(none, TAbstractFunctor::Create([] {}), true),
               std::invalid_argument);
  EXPECT_THROW(ActionChainAddAction(none, std::make_unique<TAbstractAction>(), false),
               std::invalid_argument);
  FreeActionChain(none);
  EXPECT_EQ(none, nullptr);
}

// ---- The chain queue -------------------------------------------------------------------

class ActionManagerTest : public ActionChainTest {
 protected:
  // Declared before the manager and so destroyed after it: the manager's destructor may still hand
  // over a chain, and this list must exist then.
  std::vector<std::unique_ptr<TAbstractAction>> finished;
  TActionManager manager{[this](std::unique_ptr<TAbstractAction> chain) {
    calls.push_back("chain done");
    finished.push_back(std::move(chain));  // freed later, never inside this call
  }};
};

TEST_F(ActionManagerTest, AChainAddedWhileAnotherRunsStartsWhenThatOneEnds) {
  AbstractSprite* s = add();
  Chain a = sleepStep(s, 100);
  ActionChainAddCall(a, call("A"), false);
  // Taken before the move, because "a" is empty afterwards.
  TAbstractAction* headA = a.get();
  manager.Add(std::move(a), false);
  EXPECT_EQ(manager.GetCurrent(), headA);
  engine.Tick(40);

  // A has run 40 of its 100 ms, so B is hung on A's chain and its sleep is not yet on the sprite.
  Chain b = sleepStep(s, 50);
  ActionChainAddCall(b, call("B"), false);
  manager.Add(std::move(b), false);
  EXPECT_EQ(s->AnimationCount(), 1) << "B waits";
  // 40 + 30 + 31 = 101 ms end A, and B's sleep starts in that same frame.
  tick({30, 31});
  EXPECT_EQ(calls, (Calls{"A"}));
  EXPECT_EQ(s->AnimationCount(), 1) << "B runs";
  tick({25, 25});
  // The hand-over comes once for both, after the last call of the joined chain.
  EXPECT_EQ(calls, (Calls{"A", "B", "chain done"}));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].get(), headA);  // A and B formed one chain
  EXPECT_EQ(manager.GetCurrent(), nullptr);
  // The counter goes by the chains added, two so far, and not by the one hand-over.
  EXPECT_EQ(manager.GetCounter(), 2);

  // The next chain runs on its own.
  Chain c = std::make_unique<TAbstractAction>();
  ActionChainAddCall(c, call("C"), false);
  // The chain has nothing to wait for, so it is run and handed over before Add returns.
  manager.Add(std::move(c), false);
  EXPECT_EQ(calls, (Calls{"A", "B", "chain done", "C", "chain done"}));
  EXPECT_EQ(finished.size(), 2u);
}

TEST_F(ActionManagerTest, AChainAddedByTheLastCallOfTheRunningOneStillRuns) {
  AbstractSprite* s = add();
  Chain a = sleepStep(s, 50);
  TAbstractAction* headA = a.get();
  ActionChainAddCall(a, TAbstractFunctor::Create([this, s] {
                       calls.push_back("A, and the next event arrives");
                       Chain b = sleepStep(s, 50);
                       ActionChainAddCall(b, call("B"), false);
                       // A's last call is still being made, so A's chain is the current one and B
                       // joins it. The hand-over must therefore look for further steps after the
                       // calls and not before them.
                       manager.Add(std::move(b), false);
                     }),
                     false);
  manager.Add(std::move(a), false);
  engine.Tick(60);
  EXPECT_EQ(s->AnimationCount(), 1) << "B runs";
  // A's sleep is over, but the chain is held back because B now belongs to it.
  EXPECT_TRUE(finished.empty());
  engine.Tick(60);
  EXPECT_EQ(calls, (Calls{"A, and the next event arrives", "B", "chain done"}));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].get(), headA);
}

TEST_F(ActionManagerTest, SkipMakesEveryQueuedCallAtOnceAndHandsTheChainBack) {
  AbstractSprite* s = add();
  Chain a = sleepStep(s, 100);
  ActionChainAddCall(a, call("A"), false);
  manager.Add(std::move(a), false);
  engine.Tick(30);
  Chain b = sleepStep(s, 100);
  ActionChainAddCall(b, call("B"), false);
  manager.Add(std::move(b), false);
  Chain c = sleepStep(s, 100);
  ActionChainAddCall(c, call("C"), false);
  // The skip takes the new chain in first and then cancels the whole queue, so C's call is made
  // too, in order after A and B. A had run 30 of 100 ms, and the others had not started.
  manager.Add(std::move(c), true);
  EXPECT_EQ(calls, (Calls{"A", "B", "C", "chain done"}));
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_EQ(manager.GetCurrent(), nullptr);
  EXPECT_EQ(s->AnimationCount(), 0);
  tick({200, 200});
  EXPECT_EQ(finished.size(), 1u);

  // No chain: skip cancels what runs, nothing else does anything.
  Chain d = sleepStep(s, 100);
  ActionChainAddCall(d, call("D"), false);
  manager.Add(std::move(d), false);
  // Adding nothing without a skip leaves the running chain alone.
  manager.Add(nullptr, false);
  EXPECT_NE(manager.GetCurrent(), nullptr);
  manager.Add(nullptr, true);
  EXPECT_EQ(calls.back(), "chain done");
  // D's call is made before the hand-over, hence the second to last entry.
  EXPECT_EQ(calls[calls.size() - 2], "D");
  EXPECT_EQ(manager.GetCurrent(), nullptr);
}

TEST_F(ActionManagerTest, FreeingTheManagerCancelsItsChain) {
  AbstractSprite* s = add();
  Calls owned;
  {
    // The recorder is declared outside the block because the callback is still called from the
    // manager's destructor. The chain is not moved on, so it is destroyed when the callback
    // returns.
    TActionManager local([&owned](std::unique_ptr<TAbstractAction>) {
      owned.push_back("chain done");  // dropped here: the chain frees itself safely
    });
    Chain a = sleepStep(s, 100);
    ActionChainAddCall(a, TAbstractFunctor::Create([&owned] { owned.push_back("A"); }), false);
    local.Add(std::move(a), false);
    engine.Tick(10);
  }
  EXPECT_EQ(owned, (Calls{"A", "chain done"}));
  EXPECT_EQ(s->AnimationCount(), 0);
  // A further tick shows that the sprite holds nothing that refers to the destroyed chain.
  engine.Tick(200);
}

TEST_F(ActionManagerTest, AnOwnerThatFreesTheChainInsideTheHandOverCrashesNothing) {
  AbstractSprite* s = add();
  int done = 0;
  TActionManager careless([&done](std::unique_ptr<TAbstractAction> chain) {
    ++done;
    // The chain is destroyed while its own completion, or in the second round its cancel, is still
    // on the call stack. The code that called this must not touch the chain afterwards.
    chain.reset();
  });
  // The first round ends by running: two frames of 16 ms cover the 20 ms sleep and two more the 20
  // ms move. The second round skips, so Add has already finished everything and the ticks find
  // nothing to do.
  for (int round = 0; round < 2; ++round) {
    Chain a = sleepStep(s, 20);
    ActionChainAddCall(a, call("A"), false);
    ActionChainAddAction(a, std::make_unique<TMoveAction>(s, s, 0, 0, 4, 4, 20, false), true);
    ActionChainAddCall(a, call("moved"), false);
    ActionChainAddCall(a, call("after"), false);  // the hand-over comes after this one
    careless.Add(std::move(a), round == 1);
    tick({16, 16, 16, 16});
  }
  EXPECT_EQ(done, 2);
  EXPECT_EQ(calls, (Calls{"A", "moved", "after", "A", "moved", "after"}));
}

}  // namespace
