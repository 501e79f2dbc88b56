#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sprites/AnimationInterfaces.h"
#include "sprites/Animations.h"
#include "sprites/Sprites.h"

namespace {

// Answers ISpriteAlpha and remembers the last byte it was given (-1: never).
class AlphaSprite : public AbstractSprite, public ISpriteAlpha {
 public:
  using AbstractSprite::SetAlpha;
  void SetAlpha(uint8_t alpha) override { alphaByte = alpha; }
  int alphaByte = -1;
};

// A plain sprite in an engine: animations run through the engine's tick, as on screen.
class AnimationTest : public ::testing::Test {
 protected:
  VSpriteEngine engine{0};

  template <typename T = AbstractSprite>
  T* add(int x = 0, int y = 0, int w = 10, int h = 10) {
    T* s = engine.AddSprite(std::make_unique<T>());
    s->SetPos(x, y);
    s->SetWidth(w);
    s->SetHeight(h);
    return s;
  }
};

TEST(TimeCalculate, ProgressIsExactlyOneAtAndPastTheEnd) {
  VTimeCalculate none(0);
  EXPECT_EQ(none.Progress(), 1.0);

  VTimeCalculate t(100);
  EXPECT_EQ(t.Progress(), 0.0);
  t.Advance(40);
  EXPECT_DOUBLE_EQ(t.Progress(), 0.4);
  t.Advance(70);
  EXPECT_EQ(t.Progress(), 1.0);

  VRectCalculate r({0, 0, 10, 10}, {3, 0, 13, 10}, 3);
  r.Advance(1);  // 1/3 of 3 = 1
  EXPECT_EQ(r.GetRect(), (TRect{1, 0, 11, 10}));
  EXPECT_FALSE(r.IsDone());
  r.Advance(5);
  EXPECT_EQ(r.GetRect(), (TRect{3, 0, 13, 10}));
  EXPECT_TRUE(r.IsDone());
}

TEST_F(AnimationTest, MoveRoundsHalvesToEvenAndEndsExactlyOnTheTarget) {
  struct Case {
    TRect from, to;
    int duration;
    std::vector<int> steps;
    std::vector<TRect> expect;  // the sprite's bounds after each tick
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {100, 0, 110, 10}, 1000, {250, 250, 250, 250},
       {{25, 0, 35, 10}, {50, 0, 60, 10}, {75, 0, 85, 10}, {100, 0, 110, 10}}},
      // 2.5 goes to the even 2, not 3.
      {{0, 0, 10, 10}, {5, 0, 15, 10}, 100, {50, 50}, {{2, 0, 12, 10}, {5, 0, 15, 10}}},
      // -2.5 goes to -2; 7.5 goes to 8.
      {{0, 0, 10, 10}, {-5, 15, 5, 25}, 100, {50, 50}, {{-2, 8, 8, 18}, {-5, 15, 5, 25}}},
      // Uneven frames, size changing too; the last frame overshoots the duration.
      {{0, 0, 10, 10}, {100, 0, 130, 50}, 1000, {333, 1, 500, 300},
       {{33, 0, 50, 23}, {33, 0, 50, 23}, {83, 0, 110, 43}, {100, 0, 130, 50}}},
      // No duration: the first tick lands on the target.
      {{0, 0, 10, 10}, {7, 7, 9, 9}, 0, {16}, {{7, 7, 9, 9}}},
  };
  for (const Case& c : cases) {
    AbstractSprite* s = add(c.from.Left, c.from.Top, c.from.Right - c.from.Left,
                            c.from.Bottom - c.from.Top);
    s->AddAnimation(std::make_unique<VSimpleMoveAnimation>(c.from, c.to, c.duration));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      engine.Tick(static_cast<uint32_t>(c.steps[i]));
      EXPECT_EQ(s->GetBoundsRect(), c.expect[i]) << "duration " << c.duration << " step " << i;
      // Done exactly on the last listed tick: the animation leaves the sprite then.
      EXPECT_EQ(s->AnimationCount(), i + 1 < c.steps.size() ? 1 : 0) << "step " << i;
    }
    engine.RemoveSprite(s);
  }
}

TEST_F(AnimationTest, MoveOffsetAndPlacingAtEitherEnd) {
  AbstractSprite* s = add(1, 2, 3, 4);
  auto move = VSimpleMoveAnimation::CreateOffset({10, 20, 30, 40}, 5, -5, 100);
  EXPECT_EQ(move->GetRectCalculate().GetToRect(), (TRect{15, 15, 35, 35}));
  move->MoveToEnd(s);
  EXPECT_EQ(s->GetBoundsRect(), (TRect{15, 15, 35, 35}));
  move->MoveToStart(s);
  EXPECT_EQ(s->GetBoundsRect(), (TRect{10, 20, 30, 40}));
  move->MoveToStart(nullptr);  // no sprite, nothing to place
}

TEST_F(AnimationTest, FlareTogglesOnlyOnceMoreThanTheIntervalHasGathered) {
  AbstractSprite* s = add();
  s->AddAnimation(std::make_unique<VFlareAnimation>(300));
  struct Step {
    int ms;
    bool visible;
  };
  // 100, 200, 300 (not more than 300), 400 toggles and restarts; 299 + 2 toggles again.
  const Step steps[] = {{100, true}, {100, true}, {100, true}, {100, false},
                        {299, false}, {2, true}, {1000, false}};
  for (const Step& st : steps) {
    engine.Tick(static_cast<uint32_t>(st.ms));
    EXPECT_EQ(s->GetVisible(), st.visible) << st.ms;
  }
  EXPECT_EQ(s->AnimationCount(), 1);  // it never ends by itself
}

TEST(FlareExAnimation, BlinksOnAndOffThenSettlesOnTheFinalVisibility) {
  AbstractSprite s;
  VFlareExAnimation flare(1000, 200, 100, false);
  struct Step {
    int ms;
    int acc;
    bool visible, done;
  };
  const Step steps[] = {
      {50, 50, true, false},    {150, 200, true, false},  // remainder 200 <= OnTime
      {50, 250, false, false},  {50, 300, true, false},   // remainder 0
      {270, 570, false, false}, {30, 600, true, false},   {99, 699, true, false},
      {101, 800, true, false},  {25, 825, false, false},  {174, 999, true, false},
      {1, 1000, false, true},
  };
  for (const Step& st : steps) {
    EXPECT_EQ(flare.Step(&s, st.ms), st.done) << st.acc;
    EXPECT_EQ(s.GetVisible(), st.visible) << st.acc;
  }

  VFlareExAnimation shown(100, 10, 10, true);
  s.SetVisible(false);
  EXPECT_TRUE(shown.Step(&s, 500));
  EXPECT_TRUE(s.GetVisible());

  // A cycle of no length leaves the visibility alone until the end.
  VFlareExAnimation still(100, 0, 0, false);
  EXPECT_FALSE(still.Step(&s, 30));
  EXPECT_TRUE(s.GetVisible());
  EXPECT_TRUE(still.Step(&s, 70));
  EXPECT_FALSE(s.GetVisible());
}

TEST(ShakeAnimation, FollowsTheFourQuartersAndStopsWhereItWas) {
  struct Step {
    int ms;
    int x, y;  // where the sprite is after the step
    bool done;
  };
  struct Case {
    int period, x1, y1, x2, y2, duration;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {400, 0, 0, 10, 0, 1000,
       {{100, 0, 0, false},    // point A
        {100, 5, 0, false},    // centre
        {100, 10, 0, false},   // point B
        {50, 8, 0, false},     // 7.5 goes to the even 8
        {50, 5, 0, false},     // centre again, phase 0
        {25, 4, 0, false},     // 3.75
        {575, 5, 0, false},    // elapsed 1000 is not past the duration
        {100, 5, 0, true}}},   // 1100 is: done, without moving
      // Uneven frames on both axes around a centre of halves, (0.5, 3.5).
      {100, -3, 1, 4, 6, 300,
       {{10, -1, 2, false},    // (-0.9, 2.5): the half goes to the even 2
        {37, 0, 3, false},     // phase 47, on the way back from A
        {70, -2, 2, false},    // phase 17 of the second period
        {46, 2, 5, false},     // phase 63, towards B
        {25, 2, 5, false},     // phase 88, back from B
        {113, 2, 5, true}}},
  };
  for (const Case& c : cases) {
    AbstractSprite s;
    s.SetPos(99, 99);
    VShakeAnimation shake(c.period, c.x1, c.y1, c.x2, c.y2, c.duration);
    int elapsed = 0;
    for (const Step& st : c.steps) {
      elapsed += st.ms;
      EXPECT_EQ(shake.Step(&s, st.ms), st.done) << "elapsed " << elapsed;
      EXPECT_EQ(s.GetX(), st.x) << "elapsed " << elapsed;
      EXPECT_EQ(s.GetY(), st.y) << "elapsed " << elapsed;
    }
  }

  // Without a period there is nothing to follow; the sprite stays and the shake still ends.
  AbstractSprite s;
  VShakeAnimation flat(0, 0, 0, 10, 10, 50);
  EXPECT_FALSE(flat.Step(&s, 30));
  EXPECT_EQ(s.GetBoundsRect(), (TRect{0, 0, 0, 0}));
  EXPECT_TRUE(flat.Step(&s, 30));
}

TEST_F(AnimationTest, AlphaFadesEveryAnsweringSpriteOfTheSubtreeDepthFirst) {
  std::vector<std::string> order;
  class Logged : public AlphaSprite {
   public:
    std::vector<std::string>* order = nullptr;
    void SetAlpha(uint8_t alpha) override {
      AlphaSprite::SetAlpha(alpha);
      if (order) order->push_back(GetName());
    }
  };
  AbstractSprite* container = add();
  AbstractSprite* plainChild = container->AddChild(std::make_unique<AbstractSprite>());
  auto* grandchild = plainChild->AddChild(std::make_unique<Logged>());
  auto* secondChild = container->AddChild(std::make_unique<Logged>());
  grandchild->SetName("grandchild");
  secondChild->SetName("second");
  grandchild->order = secondChild->order = &order;

  container->AddAnimation(std::make_unique<VAlphaAnimation>(0, 255, 1000, true));
  struct Step {
    int ms;
    int alpha;
  };
  // 25.5 and 127.5 go to the even neighbours; 191.25 to 191, 191.505 to 192.
  const Step steps[] = {{100, 26}, {400, 128}, {250, 191}, {1, 192}, {249, 255}};
  for (const Step& st : steps) {
    order.clear();
    engine.Tick(static_cast<uint32_t>(st.ms));
    EXPECT_EQ(grandchild->alphaByte, st.alpha) << st.ms;
    EXPECT_EQ(secondChild->alphaByte, st.alpha) << st.ms;
    EXPECT_EQ(order, (std::vector<std::string>{"grandchild", "second"}));
  }
  EXPECT_EQ(container->AnimationCount(), 0);
  // The float opacity is not what this animation changes.
  EXPECT_EQ(plainChild->GetAlpha(), 1.0f);
}

TEST(AlphaAnimation, OnlyTheLowByteIsGivenAndChildrenOnlyWhenAsked) {
  struct Case {
    int from, to, duration, ms;
    bool withChildren;
    int self, child;
    bool done;
  };
  const Case cases[] = {
      {0, 300, 100, 100, false, 300 & 0xFF, -1, true},
      {10, -10, 100, 100, true, 246, 246, true},
      {200, 100, 0, 1, true, 100, 100, true},  // no duration: the end at once
      {255, 0, 100, 30, false, 179, -1, false},  // -76.5 goes to the even -76
  };
  for (const Case& c : cases) {
    AlphaSprite self;
    auto* child = self.AddChild(std::make_unique<AlphaSprite>());
    VAlphaAnimation fade(c.from, c.to, c.duration, c.withChildren);
    EXPECT_EQ(fade.Step(&self, c.ms), c.done);
    EXPECT_EQ(self.alphaByte, c.self) << c.from << "->" << c.to;
    EXPECT_EQ(child->alphaByte, c.child) << c.from << "->" << c.to;
  }
  // A sprite without the capability is left as it is.
  AbstractSprite plain;
  VAlphaAnimation fade(0, 100, 10, true);
  EXPECT_TRUE(fade.Step(&plain, 10));
  EXPECT_EQ(plain.GetAlpha(), 1.0f);
  EXPECT_TRUE(VAlphaAnimation(0, 1, 0, true).Step(nullptr, 1));
}

TEST(AlphaExAnimation, FadesTheOwnOpacityBetweenTwoFactors) {
  AbstractSprite s;
  VAlphaExAnimation fade(1000, 0.2, 1.0);
  EXPECT_FALSE(fade.Step(&s, 500));
  EXPECT_FLOAT_EQ(s.GetAlpha(), 0.6f);
  EXPECT_FALSE(fade.Step(&s, 250));
  EXPECT_FLOAT_EQ(s.GetAlpha(), 0.8f);
  EXPECT_TRUE(fade.Step(&s, 999));
  EXPECT_FLOAT_EQ(s.GetAlpha(), 1.0f);

  VAlphaExAnimation out(100, 1.0, 0.0);
  EXPECT_TRUE(out.Step(&s, 100));
  EXPECT_EQ(s.GetAlpha(), 0.0f);
  EXPECT_TRUE(VAlphaExAnimation(10, 0.0, 1.0).Step(nullptr, 10));  // nothing to fade
}

TEST(SleepAnimation, EndsOnceTheDurationHasGathered) {
  struct Case {
    int duration;
    std::vector<int> steps;
    size_t doneAt;  // index of the step that reports done
  };
  const Case cases[] = {
      {0, {1}, 0},
      {100, {30, 30, 39, 1}, 3},
      {100, {99, 250}, 1},
      {16, {16}, 0},
  };
  for (const Case& c : cases) {
    VSleepAnimation sleep(c.duration);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(sleep.Step(nullptr, c.steps[i]), i == c.doneAt) << c.duration << " step " << i;
    }
  }
}

// The panels' hover fade, created as its users create it.
class LayerAlphaTest : public ::testing::Test {
 protected:
  AbstractSprite panel;
  VLayerAlphaAnimation fade{200, 2000, 800, 1.0, 0.4, true};
  int fadedOut = 0;

  void SetUp() override {
    fade.SetOnFadedOut([this](AbstractSprite* sender) {
      EXPECT_EQ(sender, nullptr);
      ++fadedOut;
    });
  }
  void step(int ms) { EXPECT_FALSE(fade.Step(&panel, ms)); }
};

TEST_F(LayerAlphaTest, StartsShownAndIdleUntilAskedToFade) {
  EXPECT_EQ(fade.GetState(), 0);
  EXPECT_TRUE(fade.IsIdle());
  EXPECT_EQ(fade.GetCurrentAlpha(), 1.0);
  panel.SetAlpha(0.7f);
  step(5000);
  EXPECT_EQ(panel.GetAlpha(), 0.7f);  // idle: nothing is touched

  fade.FadeOut();  // fully shown: the hold starts at once
  EXPECT_EQ(fade.GetState(), 1);
  step(1999);
  EXPECT_EQ(fade.GetState(), 1);
  step(1);
  EXPECT_EQ(fade.GetState(), 2);
  step(400);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.7f);
  step(300);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.475f);
  EXPECT_EQ(fadedOut, 0);
  step(5000);  // clamped to the fade-out time
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.4f);
  EXPECT_DOUBLE_EQ(fade.GetCurrentAlpha(), 0.4);
  EXPECT_TRUE(fade.IsIdle());
  EXPECT_EQ(fadedOut, 1);
  step(100);
  EXPECT_EQ(fadedOut, 1);
}

TEST_F(LayerAlphaTest, StartFadedThenFadeInAndOutAsThePointerComesAndGoes) {
  fade.SetState(2);  // how the panels start: the next step ends the fade-out
  EXPECT_FALSE(fade.IsIdle());
  step(16);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.4f);
  EXPECT_EQ(fadedOut, 1);

  fade.FadeIn();  // the pointer enters
  EXPECT_EQ(fade.GetState(), 0);
  step(50);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.55f);
  fade.FadeOut();  // and leaves while the fade-in runs: it finishes first
  EXPECT_EQ(fade.GetState(), 0);
  step(200);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 1.0f);
  EXPECT_EQ(fade.GetState(), 1);
  step(1000);
  fade.FadeIn();  // the pointer is back during the hold: no fade-out, stays shown
  EXPECT_EQ(fade.GetState(), 0);
  EXPECT_TRUE(fade.IsIdle());
  step(3000);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 1.0f);
  EXPECT_EQ(fadedOut, 1);

  fade.FadeOut();
  step(2000);
  step(400);
  fade.FadeIn();  // back in the middle of the fade-out: the fade-in starts from MinAlpha
  fade.FadeOut();  // requests while fading in
  step(100);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.7f);
  step(100);
  EXPECT_EQ(fade.GetState(), 1);
}

TEST_F(LayerAlphaTest, NotOnSelfKeepsThePanelOpaqueAndSetStateOtherThanTwoFades) {
  VLayerAlphaAnimation other(200, 100, 100, 1.0, 0.4, false);
  panel.SetAlpha(0.5f);
  other.SetState(1);  // shown, asked to fade
  EXPECT_EQ(other.GetState(), 1);
  other.Step(&panel, 100);
  EXPECT_EQ(other.GetState(), 2);
  other.Step(&panel, 50);
  EXPECT_EQ(panel.GetAlpha(), 1.0f);
  EXPECT_EQ(other.GetCurrentAlpha(), 1.0);

  // Fades of no length end at once instead of dividing by zero.
  VLayerAlphaAnimation sudden(0, 0, 0, 1.0, 0.25, true);
  sudden.SetState(2);
  sudden.Step(&panel, 1);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.25f);
  sudden.FadeIn();
  sudden.Step(&panel, 1);
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 1.0f);
}

TEST_F(AnimationTest, AFadedOutHandlerMayKillThePanelDuringTheTick) {
  AbstractSprite* panel = add();
  auto* fade = static_cast<VLayerAlphaAnimation*>(panel->AddAnimation(
      std::make_unique<VLayerAlphaAnimation>(200, 2000, 800, 1.0, 0.4, true)));
  AbstractSprite* neighbour = add();
  neighbour->AddAnimation(std::make_unique<VFlareAnimation>(10));
  fade->SetOnFadedOut([panel](AbstractSprite*) { panel->Kill(); });
  fade->SetState(2);
  engine.Tick(16);
  EXPECT_FALSE(neighbour->GetVisible());  // the rest of the tree still ran
  engine.Tick(16);  // the panel goes, its animation with it
  ASSERT_EQ(engine.GetSprites().Count(), 1);
  EXPECT_EQ(engine.GetSprites().GetItem(0), neighbour);
  EXPECT_TRUE(neighbour->GetVisible());
}

}  // namespace
