/*
 * Checks two timed effects by ticking a sprite engine by hand. The first rolls a long text through
 * a label's window one character per step, read back as caption and alignment after each step. The
 * second is a container that starts hidden and transparent, and a chain of actions that shows it,
 * fades it in, holds it, fades it out and hides it. Here the caller holds the chain, so it can be
 * cancelled midway or even outlive the container.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "sprites/ActionHelper.h"
#include "widgets/ControlSprite.h"
#include "widgets/RollShowSprite.h"
#include "widgets/ShowHideSprite.h"

namespace {

// ---- Rolling text --------------------------------------------------------------------------

struct Shown {
  std::string caption;
  uint8_t alignment;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> roll(const std::string& text, int window, int moves) {
  VSpriteEngine engine(0);
  VLabelSprite* label = engine.AddSprite(std::make_unique<VLabelSprite>());
  label->AddAnimation(std::make_unique<VRollShowSprite>(window, text, 100));
  // Holds copies, because the label goes away with the engine on return.
  std::vector<Shown> out;
  for (int i = 0; i < moves; ++i) {
    engine.Tick(60);  // not a step yet
    engine.Tick(40);
    out.push_back({label->GetCaption(), label->GetAlignment()});
  }
  EXPECT_EQ(label->AnimationCount(), 1) << "never done";
  return out;
}

TEST(RollShowSprite, RollsTheTextThroughItsWindow) {
  // The first pass is left-aligned throughout. Later passes are right-aligned while the text comes
  // in and slides, and turn left again once its end runs out, at "GH".
  constexpr uint8_t L = 0, R = 1;
  const std::vector<Shown> expected{
      {"", L},    {"A", L},   {"AB", L},  {"ABC", L}, {"BCD", L}, {"CDE", L}, {"DEF", L},
      {"EFG", L}, {"FGH", L}, {"GH", L},  {"H", L},   {"", L},
      // The next pass enters from the right again.
      {"", R},    {"A", R},   {"AB", R},  {"ABC", R}, {"BCD", R}, {"CDE", R}, {"DEF", R},
      {"EFG", R}, {"FGH", R}, {"GH", L},
  };
  EXPECT_EQ(roll("ABCDEFGH", 3, static_cast<int>(expected.size())), expected);
}

TEST(RollShowSprite, RollsByCharactersNotBytes) {
  // These characters take two bytes each in GBK, so a cut by bytes would split one in half.
  const std::string text = Gbk("公会公告");
  const std::vector<Shown> shown = roll(text, 2, 6);
  const std::vector<std::string> captions{"", Gbk("公"), Gbk("公会"), Gbk("会公"), Gbk("公告"),
                                          Gbk("告")};
  for (size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(shown[i].caption, captions[i]) << i;
}

TEST(RollShowSprite, ATextThatFitsNeverMoves) {
  for (const char* text : {"ABC", "AB", ""}) {
    for (const Shown& s : roll(text, 3, 6)) EXPECT_EQ(s, (Shown{text, 0}));
  }
}

TEST(RollShowSprite, OnlyALabelRolls) {
  VRollShowSprite roll(2, "ABCDEF", 10);
  AbstractSprite plain;
  // The 100 ms are well over the step of 10, yet a sprite that is no label, or none at all, must
  // leave the index at 0.
  EXPECT_FALSE(roll.Step(&plain, 100));
  EXPECT_FALSE(roll.Step(nullptr, 100));
  EXPECT_EQ(roll.GetIndex(), 0);
}

// ---- Show and hide -------------------------------------------------------------------------

struct ShowHideFixture {
  ShowHideFixture() {
    auto inner = std::make_unique<AbstractSprite>();
    inner->SetWidth(30);
    inner->SetHeight(20);
    // Taken before the move below, which empties inner.
    wrapped = inner.get();
    box = engine.AddSprite(std::make_unique<VShowHideSprite>(std::move(inner)));
  }
  VSpriteEngine engine{0};
  VShowHideSprite* box = nullptr;
  AbstractSprite* wrapped = nullptr;
};

TEST(ShowHideSprite, WrapsItsSpriteHiddenAndTransparent) {
  ShowHideFixture f;
  EXPECT_FALSE(f.box->GetVisible());
  EXPECT_EQ(f.box->GetAlpha(), 0.0f);
  EXPECT_EQ(f.box->GetWidth(), 30);
  EXPECT_EQ(f.box->GetHeight(), 20);
  ASSERT_EQ(f.box->GetChildren().Count(), 1);
  EXPECT_EQ(f.box->GetChildren().GetItem(0), f.wrapped);
}

TEST(ShowHideSprite, ChainShowsFadesHoldsAndHides) {
  ShowHideFixture f;
  // 500 ms of fading in, 1000 of holding and 300 of fading out make the 1800 visible ms checked at
  // the end.
  std::unique_ptr<TAbstractAction> chain = f.box->CreateShowHideAction(500, 1000, 300, 0);
  chain->Invoke();
  int visibleMs = 0;
  float peak = 0.0f;
  // The limit of 300 frames, 3000 ms, keeps a chain that never ends from hanging the test.
  for (int frame = 0; frame < 300 && !chain->IsDone(); ++frame) {
    f.engine.Tick(10);
    if (f.box->GetVisible()) visibleMs += 10;
    peak = std::max(peak, f.box->GetAlpha());
    if (frame == 0) {
      EXPECT_TRUE(f.box->GetVisible()) << "shown from the first tick";
    }
    if (frame == 30) {
      // Frame 30 is the 31st tick: 310 of 500 ms gives 0.62, within the tolerance.
      EXPECT_NEAR(f.box->GetAlpha(), 0.6f, 0.05f) << "fading in";
    }
  }
  EXPECT_TRUE(chain->IsDone());
  EXPECT_FALSE(f.box->GetVisible());
  EXPECT_EQ(f.box->GetAlpha(), 0.0f);
  EXPECT_EQ(peak, 1.0f);
  // The 40 ms of slack allow for a few frames lost between actions.
  EXPECT_NEAR(visibleMs, 1800, 40);
}

TEST(ShowHideSprite, ACancelledChainEndsHidden) {
  // Cancels before any tick, at 30 ms in the fade-in, at 800 ms in the hold and at 1700 ms in the
  // fade-out.
  for (int frames : {0, 3, 80, 170}) {
    ShowHideFixture f;
    std::unique_ptr<TAbstractAction> chain = f.box->CreateShowHideAction(500, 1000, 300, 0);
    chain->Invoke();
    for (int i = 0; i < frames; ++i) f.engine.Tick(10);
    FreeActionChain(chain);
    EXPECT_FALSE(f.box->GetVisible()) << frames;
  }
  // A chain outliving its container makes its calls harmlessly.
  auto f = std::make_unique<ShowHideFixture>();
  std::unique_ptr<TAbstractAction> chain = f->box->CreateShowHideAction(50, 50, 50, 0);
  chain->Invoke();
  f->engine.Tick(10);
  // Destroys the engine and the container first, so the chain is freed with its target already
  // gone.
  f.reset();
  FreeActionChain(chain);
}

}  // namespace
