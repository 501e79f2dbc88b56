/*
 * Checks the conversion between shortcut text and values, and the engine that calls the owners
 * registered for a shortcut. A shortcut is a single number, a key code with modifier flags ORed
 * in, so parsed text and pressed keys can be matched by value. An engine built with true also
 * receives the application's shortcut event for as long as it lives.
 */
#include "sprites/ShortCutEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ShortCutText, NamesAndValuesRoundTrip) {
  struct Case {
    const char* text;
    TShortCut value;
    const char* canonical;
  };
  // Parsing ignores letter case and modifier order and takes ^ for Ctrl, while printing uses the
  // fixed order Shift, Ctrl, Alt. Text without a known key gives 0 even when its modifiers are
  // valid.
  const Case cases[] = {
      {"Ctrl+R", scCtrl | 'R', "Ctrl+R"},
      {"Ctrl+Shift+Alt+D", scCtrl | scShift | scAlt | 'D', "Shift+Ctrl+Alt+D"},
      {"^A", scCtrl | 'A', "Ctrl+A"},
      {"u", 'U', "U"},
      {"F12", 0x7B, "F12"},
      {"shift+tab", scShift | 0x09, "Shift+Tab"},
      {"Esc", 0x1B, "Esc"},
      {"Left", 0x25, "Left"},
      {"Del", 0x2E, "Del"},
      {"7", '7', "7"},
      {"", 0, ""},
      {"Ctrl+", 0, ""},
      {"Ctrl+Nothing", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToShortCut(c.text), c.value) << c.text;
    if (c.value) {
      EXPECT_EQ(ShortCutToText(c.value), c.canonical) << c.text;
    }
  }
  EXPECT_EQ(ShortCutToText(0x07), "");  // a key without a name
}

TEST(ShortCutText, MakeShortCutFromKeyAndShift) {
  EXPECT_EQ(MakeShortCut('R', ssCtrl), scCtrl | 'R');
  // ssLeft is a mouse button state and leaves no trace in the shortcut.
  EXPECT_EQ(MakeShortCut('R', ssCtrl | ssShift | ssAlt | ssLeft), scCtrl | scShift | scAlt | 'R');
  EXPECT_EQ(MakeShortCut(0x100, 0), 0);
}

TEST(ShortCutEngine, TwoOwnersOfOneShortcutBothRunAndUnregisterSeparately) {
  VShortCutEngine engine(false);
  VObject first, second;
  std::vector<VObject*> calls;
  auto handler = [&](VObject* owner, TShortCut) { calls.push_back(owner); };
  const TShortCut f5 = TextToShortCut("F5");
  engine.Register(&first, f5, handler);
  engine.Register(&second, f5, handler);
  engine.Register(&first, TextToShortCut("F6"), handler);
  EXPECT_EQ(engine.OwnerCount(&first), 2);
  engine.Dispatch(f5);
  EXPECT_EQ(calls.size(), 2u);

  engine.UnregisterOwner(&first);
  EXPECT_EQ(engine.OwnerCount(&first), 0);
  calls.clear();
  engine.Dispatch(f5);
  engine.Dispatch(TextToShortCut("F6"));
  // Only one call: F6 belonged to the first owner alone and went with it.
  EXPECT_EQ(calls, std::vector<VObject*>{&second});

  engine.Unregister(&second, f5);
  EXPECT_EQ(engine.OwnerCount(&second), 0);
  calls.clear();
  engine.Dispatch(f5);
  EXPECT_TRUE(calls.empty());
}

TEST(ShortCutEngine, AHandlerUnregisteringAnotherOwnerStopsItsCall) {
  VShortCutEngine engine(false);
  VObject a, b;
  int calls = 0;
  const TShortCut key = TextToShortCut("Ctrl+Q");
  auto dropOther = [&](VObject* owner, TShortCut) {
    ++calls;
    // Whichever owner runs first removes the other, so one call is right in either order. Dispatch
    // must check that an owner is still registered just before calling it.
    engine.UnregisterOwner(owner == &a ? &b : &a);
  };
  engine.Register(&a, key, dropOther);
  engine.Register(&b, key, dropOther);
  engine.Dispatch(key);
  EXPECT_EQ(calls, 1);
}

TEST(ShortCutEngine, TheAttachedEngineGetsTheApplicationsShortcuts) {
  int calls = 0;
  bool handled = false;
  {
    VShortCutEngine engine(true);
    VObject owner;
    engine.Register(&owner, TextToShortCut("Ctrl+D"), [&](VObject*, TShortCut) { ++calls; });
    ApplicationShortCutEvent('D', ssCtrl, handled);
    EXPECT_EQ(calls, 1);
    // Running a handler does not mark the event as handled.
    EXPECT_FALSE(handled);
  }
  ApplicationShortCutEvent('D', ssCtrl, handled);  // detached with the engine
  EXPECT_EQ(calls, 1);
}

}  // namespace
