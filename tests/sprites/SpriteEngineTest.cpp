/*
 * Checks how a sprite engine routes mouse, keys and time through a tree of sprites. Logging
 * sprites write their events into one shared log, so the tests compare the order as well as the
 * content. A press goes to the topmost sprite under the point and gives it the capture, which
 * holds moves and the release until the button is up; hover and cursor change only on moves
 * without a held button. The engine remembers its capture, hover and focus sprites, tab stops and
 * shortcut owners, so several tests free sprites in the middle of an event and check that these
 * are forgotten.
 */
#include <gtest/gtest.h>

#include "sprites/Sprites.h"
#include "tests/sprites/SpriteTestKit.h"

namespace {

constexpr TMouseButton Left = TMouseButton::mbLeft;
constexpr TMouseButton Right = TMouseButton::mbRight;

class SpriteEngineTest : public ::testing::Test {
 protected:
  VSpriteEngine engine{1};
  EventLog log;

  // The engine owns the sprite; the returned pointer is good only until the sprite is freed.
  LoggingSprite* add(const std::string& name, int x, int y, int w, int h) {
    return engine.AddSprite(MakeSprite(&log, name, x, y, w, h));
  }
  void click(int x, int y, TMouseButton b = Left) {
    engine.MouseDown(b, 0, x, y);
    engine.MouseUp(b, 0, x, y);
  }
};

// ---- Hit testing ----------------------------------------------------------------------

TEST_F(SpriteEngineTest, PressGoesToTheTopmostInteractiveSpriteChildrenFirst) {
  auto* back = add("back", 0, 0, 100, 100);
  auto* front = add("front", 50, 50, 100, 100);
  auto* inner = back->AddChild(MakeSprite(&log, "inner", 60, 60, 20, 20));  // abs 60..80

  struct Case {
    int x, y;
    std::string expect;
  };
  const Case cases[] = {
      {10, 10, "back:down 10,10"},    // only back
      {70, 70, "front:down 20,20"},   // front is above back and its child
      {55, 40, "back:down 55,40"},    // above front's top edge
      {150, 150, ""},                 // past front's half-open right/bottom edges
      {149, 149, "front:down 99,99"},
  };
  for (const Case& c : cases) {
    log.clear();
    engine.MouseDown(Left, 0, c.x, c.y);
    engine.MouseUp(Left, 0, c.x, c.y);
    // Only the first entry counts, as the release and click follow it; an empty log means that no
    // sprite was hit. Logged positions are relative to the sprite: 70,70 is 20,20 in front, which
    // starts at 50,50.
    EXPECT_EQ(log.empty() ? "" : log.front(), c.expect) << c.x << "," << c.y;
  }

  // Hidden or disabled, a sprite hides its subtree: the press falls through to what is below.
  front->SetVisible(false);
  log.clear();
  click(70, 70);
  EXPECT_EQ(log.front(), "inner:down 10,10");
  back->SetEnabled(false);
  log.clear();
  // The child inner is enabled itself but cannot be reached through its disabled parent.
  click(70, 70);
  EXPECT_TRUE(log.empty());
  front->SetVisible(true);
  front->SetAlpha(0.0f);  // invisible by opacity still takes the mouse
  log.clear();
  click(70, 70);
  EXPECT_EQ(log.front(), "front:down 20,20");
  (void)inner;
}

// ---- Capture and click ----------------------------------------------------------------

TEST_F(SpriteEngineTest, PressMoveOffReleaseFiresUpButNoClick) {
  auto* a = add("a", 0, 0, 50, 50);
  add("b", 100, 0, 50, 50);
  engine.MouseDown(Left, 0, 10, 10);
  EXPECT_EQ(engine.GetCaptureSprite(), a);
  EXPECT_TRUE(a->GetCaptured());
  engine.MouseMove(0, 120, 10);  // over b, but a holds the capture
  engine.MouseUp(Left, 0, 120, 10);
  // The captured sprite gets positions relative to itself even outside its bounds, here 120 in a
  // sprite 50 wide. There is no click because the release was not over it.
  EXPECT_EQ(log, (EventLog{"a:down 10,10", "a:move 120,10", "a:up 120,10"}));
  EXPECT_EQ(engine.GetCaptureSprite(), nullptr);
  EXPECT_FALSE(a->GetCaptured());
  EXPECT_EQ(engine.GetHoverSprite(), nullptr);  // hover waited for the release

  log.clear();
  click(20, 30);
  EXPECT_EQ(log, (EventLog{"a:down 20,30", "a:up 20,30", "a:click"}));
  EXPECT_EQ(a->GetLastButton(), Left);
}

TEST_F(SpriteEngineTest, ARightReleaseClicksOnlyWhenItIsAClickButton) {
  auto* a = add("a", 0, 0, 50, 50);
  // Right is not a click button by default, so press and release arrive without a click. The last
  // button is recorded all the same.
  click(5, 5, Right);
  EXPECT_EQ(log, (EventLog{"a:down 5,5", "a:up 5,5"}));
  EXPECT_EQ(a->GetLastButton(), Right);
  a->SetClickButtons(MouseButtonBit(Left) | MouseButtonBit(Right));
  log.clear();
  click(5, 5, Right);
  EXPECT_EQ(log.back(), "a:click");
}

TEST_F(SpriteEngineTest, EngineEventsFollowTheTree) {
  add("a", 0, 0, 50, 50);
  engine.SetOnMouseDown([&](VSpriteEngine*, TMouseButton, TShiftState, int x, int y) {
    log.push_back("engine:down " + std::to_string(x) + "," + std::to_string(y));
  });
  engine.SetOnMouseUp([&](VSpriteEngine*, TMouseButton, TShiftState, int, int) {
    log.push_back("engine:up");
  });
  // No sprite lies here, so only the engine's own events fire, with the position unchanged.
  click(300, 300);
  EXPECT_EQ(log, (EventLog{"engine:down 300,300", "engine:up"}));
  log.clear();
  click(1, 1);
  // The engine's events come after the sprite's, and its release event waits until the click is
  // done.
  EXPECT_EQ(log, (EventLog{"a:down 1,1", "engine:down 1,1", "a:up 1,1", "a:click", "engine:up"}));
}

// ---- Hover and cursor -----------------------------------------------------------------

TEST_F(SpriteEngineTest, HoverEnterAndLeaveWithTheCursorRule) {
  auto* a = add("a", 0, 0, 50, 50);
  auto* b = add("b", 100, 0, 50, 50);
  // The sprite's own cursor takes effect only with this flag off; sprite a keeps the flag and so
  // leaves the engine's cursor at 1.
  b->SetUseDefaultCursor(false);
  b->SetCursor(-4);
  EXPECT_EQ(engine.GetCurrentCursor(), 1);

  engine.MouseMove(0, 10, 10);
  engine.MouseMove(0, 11, 10);
  // The move itself is delivered before the enter, and a second move within the sprite brings no
  // new enter.
  EXPECT_EQ(log, (EventLog{"a:move 10,10", "a:enter", "a:move 11,10"}));
  EXPECT_TRUE(a->GetHovered());
  EXPECT_EQ(engine.GetCurrentCursor(), 1);  // a keeps the default cursor

  log.clear();
  engine.MouseMove(0, 110, 10);
  // The new sprite hears its move first, then the old one leaves and the new one enters.
  EXPECT_EQ(log, (EventLog{"b:move 10,10", "a:leave", "b:enter"}));
  EXPECT_FALSE(a->GetHovered());
  EXPECT_EQ(engine.GetHoverSprite(), b);
  EXPECT_EQ(engine.GetCurrentCursor(), -4);

  log.clear();
  engine.MouseMove(0, 300, 300);
  EXPECT_EQ(log, (EventLog{"b:leave"}));
  EXPECT_EQ(engine.GetCurrentCursor(), 1);

  engine.MouseMove(0, 10, 10);
  log.clear();
  engine.MouseLeave();
  EXPECT_EQ(log, (EventLog{"a:leave"}));
  EXPECT_EQ(engine.GetHoverSprite(), nullptr);
}

TEST_F(SpriteEngineTest, WhileAButtonIsHeldThereIsNoEnterNorLeave) {
  add("a", 0, 0, 50, 50);
  add("b", 100, 0, 50, 50);
  engine.MouseMove(0, 10, 10);
  engine.MouseDown(Left, 0, 10, 10);
  log.clear();
  // Over b, but a has the capture and hears the move. The leave and enter calls that follow are
  // ignored while the button is down, so a is still the hovered sprite.
  engine.MouseMove(0, 110, 10);
  engine.MouseLeave();
  engine.MouseEnter();
  EXPECT_EQ(log, (EventLog{"a:move 110,10"}));
  engine.MouseUp(Left, 0, 110, 10);
  log.clear();
  // The first move after the release makes up for the delayed leave and enter.
  engine.MouseMove(0, 111, 10);
  EXPECT_EQ(log, (EventLog{"b:move 11,10", "a:leave", "b:enter"}));
}

// ---- Focus and tab order --------------------------------------------------------------

TEST_F(SpriteEngineTest, TabSkipsDisabledAndHiddenSpritesAndWraps) {
  auto* a = add("a", 0, 0, 10, 10);
  auto* b = add("b", 20, 0, 10, 10);
  auto* c = add("c", 40, 0, 10, 10);
  auto* d = add("d", 60, 0, 10, 10);
  for (auto* s : {a, b, c, d}) s->SetCanFocus(true);
  ITabFocusEngine* tab = engine.GetTabFocusEngine();
  tab->AddLast(c, 2);
  tab->AddLast(a, 1);
  // Add returns the index the sprite ended up at; 0 puts b ahead of the a registered earlier.
  EXPECT_EQ(tab->Add(b, 1, 0), 0);  // b before a in group 1
  tab->AddLast(d, 2);
  b->SetEnabled(false);
  c->SetVisible(false);

  // Order: b a | c d. Nothing focused yet: the first of the first group, which cannot.
  char tabKey = '\t';
  engine.KeyPress(tabKey);
  EXPECT_EQ(engine.GetFocusSprite(), nullptr);
  // With no focus, Tab tries only the first stop, which is b and disabled. It does not move on to
  // a, so the focus is set by hand.
  a->SetFocus();
  log.clear();
  engine.KeyPress(tabKey);
  // The search starts behind a, finds the end of group 1, goes on to group 2, and skips the hidden
  // c.
  EXPECT_EQ(engine.GetFocusSprite(), d);
  // The focus hears the key first; the new focus enters before the old one exits.
  EXPECT_EQ(log, (EventLog{"a:char 9", "d:focus", "a:exit"}));
  EXPECT_FALSE(a->GetFocused());
  engine.KeyPress(tabKey);
  EXPECT_EQ(engine.GetFocusSprite(), a);  // wrapped past b (disabled) and c (hidden)

  // Only the focused one can take the focus: it stays.
  d->SetEnabled(false);
  engine.KeyPress(tabKey);
  EXPECT_EQ(engine.GetFocusSprite(), a);
  EXPECT_TRUE(a->GetFocused());

  // Registering again moves a sprite; removing the last of a group drops the group.
  tab->Remove(c);
  tab->Remove(d);
  EXPECT_EQ(engine.TabFocus().Groups().size(), 1u);
}

TEST(TabFocusEngine, NextOfWithoutGroupsOrUnregistered) {
  // The function tells the tab order which sprites can take the focus; here it accepts all of
  // them, which leaves only the order under test.
  VTabFocusEngine tab([](AbstractSprite*) { return true; });
  AbstractSprite a, b;
  EXPECT_EQ(tab.NextOf(nullptr), nullptr);
  tab.AddLast(&a, 5);
  tab.AddLast(&b, 5);
  EXPECT_EQ(tab.NextOf(nullptr), &a);
  EXPECT_EQ(tab.NextOf(&a), &b);
  EXPECT_EQ(tab.NextOf(&b), &a);
  // Adding a registered sprite again moves it. With a taken out only b is left, so index 7 is past
  // the end and a is appended at 1.
  EXPECT_EQ(tab.Add(&a, 5, 7), 1);  // out of range appends
  EXPECT_EQ(tab.NextOf(&b), &a);
}

TEST_F(SpriteEngineTest, APressFocusesASpriteThatCanTakeTheFocus) {
  auto* a = add("a", 0, 0, 10, 10);
  auto* b = add("b", 20, 0, 10, 10);
  a->SetCanFocus(true);
  click(5, 5);
  EXPECT_EQ(engine.GetFocusSprite(), a);
  click(25, 5);  // b cannot take the focus: a keeps it
  EXPECT_EQ(engine.GetFocusSprite(), a);
  EXPECT_FALSE(b->GetFocused());
}

// ---- Keys and shortcuts ---------------------------------------------------------------

TEST_F(SpriteEngineTest, KeysGoToTheFocusThenTheEngineThenTheShortcuts) {
  auto* a = add("a", 0, 0, 10, 10);
  a->SetCanFocus(true);
  a->SetFocus();
  log.clear();
  engine.SetOnKeyDown([&](VSpriteEngine*, uint16_t& key, TShiftState) {
    log.push_back("engine:key " + std::to_string(key));
  });
  IShortCutEngine* sc = engine.GetShortCutEngine();
  sc->Register(a, sc->TextToShortCut("Ctrl+R"),
               [&](VObject* owner, TShortCut) { log.push_back(owner == a ? "a:ctrl+r" : "?"); });
  // The key is passed by reference and a handler may change it, so it has to be a variable and is
  // set again before the next call.
  uint16_t key = 'R';
  engine.KeyDown(key, ssCtrl);
  EXPECT_EQ(log, (EventLog{"a:key 82", "engine:key 82", "a:ctrl+r"}));

  // A handler that swallows the key keeps the shortcut from matching.
  log.clear();
  // The swallowing sprite sets the key to 0. The engine's handler still runs and sees that 0, but
  // Ctrl+R no longer matches.
  a->swallowKeys = true;
  key = 'R';
  engine.KeyDown(key, ssCtrl);
  EXPECT_EQ(log, (EventLog{"a:key 82", "engine:key 0"}));
}

TEST_F(SpriteEngineTest, FreeingTheFocusedSpriteDropsFocusAndItsShortcuts) {
  auto* a = add("a", 0, 0, 10, 10);
  // The child b gets focus, a tab stop, a shortcut and the hover, so freeing its parent has to
  // clear all four for a sprite that was never deleted directly.
  auto* b = a->AddChild(MakeSprite(&log, "b", 0, 0, 5, 5));
  b->SetCanFocus(true);
  b->SetFocus();
  EXPECT_EQ(engine.GetFocusSprite(), b);  // the notice travelled up from a child
  engine.GetTabFocusEngine()->AddLast(b, 0);
  int calls = 0;
  engine.ShortCuts().Register(b, TextToShortCut("F5"), [&](VObject*, TShortCut) { ++calls; });
  engine.MouseMove(0, 1, 1);
  EXPECT_EQ(engine.GetHoverSprite(), b);

  engine.GetSprites().DeleteSprite(a);
  EXPECT_EQ(engine.GetFocusSprite(), nullptr);
  EXPECT_EQ(engine.GetHoverSprite(), nullptr);
  // From here on b points to freed memory. It serves only as an address to look up and must not be
  // dereferenced.
  EXPECT_FALSE(engine.TabFocus().IsRegistered(b));
  EXPECT_EQ(engine.ShortCuts().OwnerCount(b), 0);
  uint16_t key = 0x74;  // F5
  log.clear();
  engine.KeyDown(key, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(SpriteEngineTest, ASpriteFreedAfterLeavingTheTreeIsStillForgotten) {
  auto* a = add("a", 0, 0, 10, 10);
  a->SetCanFocus(true);
  a->SetFocus();
  engine.ShortCuts().Register(a, TextToShortCut("F5"), [](VObject*, TShortCut) {});
  // Ownership passes to the caller, so the sprite is freed while it is outside the tree. The
  // engine must still learn of it, or focus and shortcut would keep a dead pointer.
  std::unique_ptr<AbstractSprite> owned = engine.RemoveSprite(a);
  owned.reset();
  EXPECT_EQ(engine.GetFocusSprite(), nullptr);
  EXPECT_EQ(engine.ShortCuts().OwnerCount(a), 0);
}

// ---- Freeing from inside handlers -----------------------------------------------------

TEST_F(SpriteEngineTest, ASpriteKilledInItsClickHandlerGoesAtTheNextTick) {
  auto* a = add("a", 0, 0, 10, 10);
  // Kill only marks the sprite, which keeps it valid for the rest of the click handling. It is
  // removed by the next tick that carries time.
  a->SetOnClick([](AbstractSprite* s) { s->Kill(); });
  click(5, 5);
  ASSERT_EQ(engine.GetSprites().Count(), 1);
  EXPECT_TRUE(a->IsDead());
  engine.Tick(0);  // no time: nothing freed
  EXPECT_EQ(engine.GetSprites().Count(), 1);
  auto* other = add("other", 50, 50, 5, 5);
  other->logUpdates = true;
  // One tick both removes the dead sprite and updates the one that remains.
  engine.Tick(1);
  EXPECT_EQ(engine.GetSprites().Count(), 1);
  EXPECT_EQ(engine.GetSprites().GetItem(0), other);
  EXPECT_EQ(log.back(), "other:update 1");
}

TEST_F(SpriteEngineTest, ASpriteFreedInsideItsOwnHandlersDoesNotCrashTheEngine) {
  // Freed in its own press, release, click, enter and move handlers, and a sibling freed
  // from a click: the engine must go on without touching freed memory (the sanitizer
  // build checks this).
  auto* a = add("a", 0, 0, 10, 10);
  auto* sibling = add("s", 20, 0, 10, 10);
  // The sprite deletes itself last, since nothing of it may be used afterwards. The engine in turn
  // must not touch it once the handler returns.
  a->SetOnClick([&](AbstractSprite* s) {
    engine.GetSprites().DeleteSprite(sibling);
    engine.GetSprites().DeleteSprite(s);
  });
  click(5, 5);
  EXPECT_EQ(engine.GetSprites().Count(), 0);
  EXPECT_EQ(engine.GetCaptureSprite(), nullptr);

  auto* b = add("b", 0, 0, 10, 10);
  // Able to take the focus on purpose: the press would normally focus and capture b, but the
  // handler frees it, so neither may be left pointing at it.
  b->SetCanFocus(true);
  b->SetOnMouseDown([&](AbstractSprite* s, TMouseButton, TShiftState, int, int) {
    engine.GetSprites().DeleteSprite(s);
  });
  engine.MouseDown(Left, 0, 5, 5);
  EXPECT_EQ(engine.GetCaptureSprite(), nullptr);
  EXPECT_EQ(engine.GetFocusSprite(), nullptr);
  // The press left no capture, so this release has no sprite to go to and must simply pass.
  engine.MouseUp(Left, 0, 5, 5);

  auto* c = add("c", 0, 0, 10, 10);
  // Enter follows the move event, so c is freed after it has been found as the new hover sprite;
  // the hover must end up null.
  c->SetOnMouseEnter([&](AbstractSprite* s) { engine.GetSprites().DeleteSprite(s); });
  engine.MouseMove(0, 5, 5);
  EXPECT_EQ(engine.GetHoverSprite(), nullptr);

  auto* d = add("d", 0, 0, 10, 10);
  d->SetOnMouseMove([&](AbstractSprite* s, TShiftState, int, int) {
    // Freed through its parent here, the other way a sprite can be deleted, and in the first event
    // that a move delivers.
    s->GetParent()->DeleteChild(s);
  });
  engine.MouseMove(0, 6, 6);
  EXPECT_EQ(engine.GetHoverSprite(), nullptr);
  EXPECT_EQ(engine.GetSprites().Count(), 0);
}

TEST_F(SpriteEngineTest, ASpriteFreedByItsOwnUpdateEndsThatFramesPass) {
  struct SelfFreeing : AbstractSprite {
    void Update(int) override { GetParent()->DeleteChild(this); }
  };
  // Two sprites are in the list when the pass starts. The one at index 0 removes itself, later
  // slides down to 0, and index 1 no longer exists, which is the exception expected below.
  engine.AddSprite(std::make_unique<SelfFreeing>());
  add("later", 0, 0, 1, 1)->logUpdates = true;
  // The pass runs over the count taken at its start and steps past the shortened list.
  EXPECT_THROW(engine.Tick(16), std::out_of_range);
  EXPECT_EQ(engine.GetSprites().Count(), 1);
  // The next pass takes a new count of 1. The sprite later missed the first 16 ms and gets its
  // first update now.
  engine.Tick(16);
  EXPECT_EQ(log.back(), "later:update 16");
}

// ---- Tick -----------------------------------------------------------------------------

TEST_F(SpriteEngineTest, TimeScaleAndCarryTurnUnevenTicksIntoWholeMilliseconds) {
  auto* a = add("a", 0, 0, 1, 1);
  auto* child = a->AddChild(MakeSprite(&log, "child", 0, 0, 1, 1));
  a->logUpdates = child->logUpdates = true;
  // Each tick is scaled and added to the carried fraction; sprites get the whole part and the rest
  // waits. A sum below 1 ms reaches no sprite at all.
  engine.SetTimeScale(0.5);
  for (uint32_t ms : {3u, 1u, 1u, 0u, 7u}) engine.Tick(ms);
  // 1.5 -> 1 (carry .5), 0.5 + .5 -> 1, 0.5 -> nothing, 0 -> nothing, 3.5 + .5 -> 4.
  EXPECT_EQ(log, (EventLog{"a:update 1", "child:update 1", "a:update 1", "child:update 1",
                           "a:update 4", "child:update 4"}));
  // Halves are exact in binary, so the carry can come back to exactly 0.
  EXPECT_DOUBLE_EQ(engine.GetTimeCarry(), 0.0);
}

// An animation that counts its steps and is done after a number of milliseconds.
class CountingAnimation : public AbstractAnimation {
 public:
  CountingAnimation(EventLog* log, std::string tag, int lasts)
      : log_(log), tag_(std::move(tag)), left_(lasts) {}
  // Returns true once the given time is used up. The counter is changed after the hook has run, so
  // an animation removed by its own hook has to stay alive until Step returns.
  bool Step(AbstractSprite*, int ms) override {
    log_->push_back(tag_ + " " + std::to_string(ms));
    if (onStep) onStep();
    left_ -= ms;
    return left_ <= 0;
  }
  std::function<void()> onStep;

 private:
  EventLog* log_;
  std::string tag_;
  int left_;
};

TEST_F(SpriteEngineTest, AnimationsRunBeforeUpdateFinishAndHandOverTheirSuccessor) {
  auto* a = add("a", 0, 0, 1, 1);
  a->logUpdates = true;
  auto first = std::make_unique<CountingAnimation>(&log, "first", 20);
  first->SetSprite(a);
  first->SetNext(std::make_unique<CountingAnimation>(&log, "next", 1));
  // The successor needs its own sprite; setting it on the first animation does not pass it on.
  first->GetNext()->SetSprite(a);
  first->SetOnFinish([&] { log.push_back("first finished"); });
  a->AddAnimation(std::move(first));
  // The first animation lasts 20 ms: 7 leaves 13 and 16 takes it to -3, so it finishes there. The
  // 3 ms too many are not given to the successor, which starts at the next tick, needs 1 ms and is
  // done after its 5. The last tick finds only the sprite's update.
  for (uint32_t ms : {7u, 16u, 5u, 5u}) engine.Tick(ms);
  EXPECT_EQ(log, (EventLog{"first 7", "a:update 7", "first 16", "first finished", "a:update 16",
                           "next 5", "a:update 5", "a:update 5"}));
  EXPECT_EQ(a->AnimationCount(), 0);
}

TEST_F(SpriteEngineTest, AnAnimationRemovingALaterOneEndsThatPass) {
  auto* a = add("a", 0, 0, 1, 1);
  // Index 0 runs first; each AddAnimation inserts at 0.
  auto* third = a->AddAnimation(std::make_unique<CountingAnimation>(&log, "third", 100));
  auto* second = a->AddAnimation(std::make_unique<CountingAnimation>(&log, "second", 100));
  auto* first = static_cast<CountingAnimation*>(
      a->AddAnimation(std::make_unique<CountingAnimation>(&log, "first", 100)));
  bool finished = false;
  second->SetOnFinish([&] { finished = true; });
  first->onStep = [&] {
    // Removes index 1 while the pass is at index 0, which leaves third one place lower than it
    // was.
    a->RemoveAnimation(second);
    first->onStep = nullptr;
  };
  engine.Tick(10);
  EXPECT_EQ(log, (EventLog{"first 10"}));  // the pass stopped at the removed one
  engine.Tick(10);
  // The new pass runs over the two that remain, in order, so third gets its first step here.
  EXPECT_EQ(log, (EventLog{"first 10", "first 10", "third 10"}));
  // Removing an animation is not finishing it, so its finish event must not fire.
  EXPECT_FALSE(finished);
  EXPECT_EQ(a->AnimationCount(), 2);
  (void)third;
}

TEST_F(SpriteEngineTest, AnAnimationMayEndItselfInsideItsStep) {
  auto* a = add("a", 0, 0, 1, 1);
  auto* self = static_cast<CountingAnimation*>(
      a->AddAnimation(std::make_unique<CountingAnimation>(&log, "self", 1)));
  // The animation lasts 1 ms and gets 5, so Step also returns true after the hook has already
  // removed it. The sprite must cope with both at once and not remove a second entry.
  self->onStep = [&] { a->RemoveAnimation(self); };
  engine.Tick(5);
  EXPECT_EQ(a->AnimationCount(), 0);
  EXPECT_EQ(log, (EventLog{"self 5"}));
}

TEST_F(SpriteEngineTest, AStoppedAnimationIsDoneWithoutAStep) {
  auto* a = add("a", 0, 0, 1, 1);
  auto* anim = a->AddAnimation(std::make_unique<CountingAnimation>(&log, "x", 100));
  anim->SetStopped(true);
  bool finished = false;
  anim->SetOnFinish([&] { finished = true; });
  // In contrast to a removal, stopping counts as finishing: the event fires although Step was
  // never called.
  engine.Tick(1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(finished);
  EXPECT_EQ(a->AnimationCount(), 0);
}

// ---- Engine tree operations and the parent property -----------------------------------

TEST_F(SpriteEngineTest, TheParentPropertyMovesSpritesInsideTheEngineTree) {
  auto* panel = add("panel", 0, 0, 100, 100);
  auto* item = add("item", 0, 0, 10, 10);
  auto* sub = item->AddChild(MakeSprite(&log, "sub", 0, 0, 1, 1));
  // The property's name is looked up by its index, so the test depends on its place in the list
  // and not on its spelling.
  const std::string parentProp = item->GetPropName(5);

  item->SetPropValue(parentProp, "panel");
  EXPECT_EQ(item->GetParent(), panel);
  EXPECT_EQ(item->GetPropValue(parentProp), "panel");
  // The sprite sub lies below item, which is now inside panel, so accepting this would close the
  // tree into a loop.
  panel->SetPropValue(parentProp, "sub");  // its own subtree: refused
  EXPECT_EQ(panel->GetParent(), &engine.GetRoot());
  // An unknown name leaves the parent as it is, whereas the empty name below moves the sprite to
  // the top level.
  item->SetPropValue(parentProp, "nobody");
  EXPECT_EQ(item->GetParent(), panel);
  item->SetPropValue(parentProp, "");
  EXPECT_EQ(item->GetParent(), &engine.GetRoot());
  EXPECT_EQ(item->GetPropValue(parentProp), "");
  // The sprite comes back at the end of the top level, behind panel at 0.
  EXPECT_EQ(engine.GetSprites().GetItem(1), item);
  item->SetCanFocus(true);
  item->SetFocus();  // moved back to the top level, it still reports to the engine
  EXPECT_EQ(engine.GetFocusSprite(), item);
  (void)sub;

  AbstractSprite outside;
  outside.SetPropValue(parentProp, "panel");  // not in an engine: nothing
  EXPECT_EQ(outside.GetParent(), nullptr);
}

TEST_F(SpriteEngineTest, InsertAndRemoveTopLevelSprites) {
  auto* a = add("a", 0, 0, 1, 1);
  engine.InsertSprite(0, MakeSprite(&log, "b", 0, 0, 1, 1));
  EXPECT_EQ(engine.GetSprites().GetItem(1), a);
  AbstractSprite elsewhere;
  auto* deep = elsewhere.AddChild(std::make_unique<AbstractSprite>());
  // The sprite deep has a parent of its own, so it is not among the engine's top-level sprites.
  EXPECT_THROW(engine.RemoveSprite(deep), std::out_of_range);
  // A second owner made on purpose, for a sprite that elsewhere already owns. AddSprite has to
  // refuse a sprite that still has a parent.
  std::unique_ptr<AbstractSprite> alias(deep);
  EXPECT_THROW(engine.AddSprite(std::move(alias)), ESpriteError);
  // Gives up the pointer without freeing it. The sprite still belongs to elsewhere, and letting
  // alias delete it too would free it twice.
  alias.release();
}

}  // namespace
