/*
 * Tests for animations described by text of the form Kind|Param=Value;...:value;value. The tests
 * follow a description from splitting and parsing, through the factory that turns it into an
 * animation, to the effect of each kind on a sprite, and finally to descriptions added to an
 * action chain. Most tests hand an animation to a sprite, which then owns it, and drive time by
 * hand with TickTree in fixed milliseconds, so the step at which a value lands is exact.
 * CapableSprite records what the animation does to it, and the tests compare those logs with the
 * expected sequence. The sprite dropping to zero animations is the sign that an animation has
 * ended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "graphics/ScreenScale.h"
#include "sprites/ActionHelper.h"
#include "sprites/AnimationDescription.h"
#include "sprites/AnimationExt.h"
#include "sprites/AnimationFactory.h"
#include "sprites/AnimationInterfaces.h"
#include "sprites/AnimationSelectHelper.h"
#include "sprites/Sprites.h"

namespace {

using Strings = std::vector<std::string>;

// A sprite with every capability a described animation looks for, logging what it is told.
class CapableSprite : public AbstractSprite,
                      public ISpriteFrameIndex,
                      public ISpriteZoom,
                      public ISpriteRotation,
                      public IAnimationListener {
 public:
  // Keeps both the latest index and the whole history, so a test can tell an index applied twice
  // from one applied once.
  void SetFrameIndex(int index) override {
    frame = index;
    frames.push_back(index);
  }
  int GetFrameIndex() override { return frame; }
  void SetZoom(double z) override { zoom = z; }
  double GetZoom() override { return zoom; }
  void SetAngle(double a) override { angle = a; }
  double GetAngle() override { return angle; }
  // Logs the total before changing it. Because elapsedTotal is a reference, whatever is added here
  // goes back to the animation and shows up in its next report.
  void AnimationStep(AbstractAnimation*, int32_t& elapsedTotal) override {
    reports.push_back(elapsedTotal);
    if (addToTotal) elapsedTotal += addToTotal;
  }
  // Names that were not put in props go to the base class, so the built-in properties still answer
  // as usual.
  std::string GetPropValue(const std::string& name) override {
    auto it = props.find(name);
    return it != props.end() ? it->second : AbstractSprite::GetPropValue(name);
  }
  // Logs the value without its name. Starting values are therefore put straight into props, which
  // keeps them out of writes.
  void SetPropValue(const std::string& name, const std::string& value) override {
    props[name] = value;
    writes.push_back(value);
  }

  int frame = -1;
  std::vector<int> frames;
  double zoom = 1.0, angle = 0.0;
  std::vector<int32_t> reports;
  // Milliseconds added to the running total at each report; 0 leaves the total alone.
  int32_t addToTotal = 0;
  std::map<std::string, std::string> props;
  Strings writes;
};

// Runs the animation on the sprite through the tree's tick until it is taken off (or for at
// most maxSteps); answers the step on which it was taken off, 0 when it never was.
int runOn(AbstractSprite& sprite, std::unique_ptr<VAnimationExt> animation, int ms, int maxSteps,
          int* finishes = nullptr) {
  // The callback has to be set before the move on the next line, which leaves the local pointer
  // empty. It holds only a pointer to the counter, so the counter must outlive the animation.
  if (finishes) animation->SetOnFinish([finishes] { ++*finishes; });
  sprite.AddAnimation(std::move(animation));
  for (int step = 1; step <= maxSteps; ++step) {
    sprite.TickTree(ms);
    if (sprite.AnimationCount() == 0) return step;
  }
  return 0;
}

// ---- Splitting and parsing -------------------------------------------------------------

TEST(AnimationDescription, SplittingRule) {
  // An empty or blank text gives no items, yet a delimiter at either end gives an empty one: "a;"
  // is "a" and "". Blanks, tabs and line breaks split as well, but around a delimiter they add no
  // empty items. A quote groups text only at the start of an item, a doubled quote inside stands
  // for one, and a missing closing quote is accepted. The NUL case passes its length of 7 because
  // a plain literal would be cut at the NUL before reaching the splitter, which is what must stop
  // there.
  const struct {
    std::string text;
    char delimiter;
    Strings items;
  } cases[] = {
      {"a;b", ';', {"a", "b"}},
      {"a;;b", ';', {"a", "", "b"}},
      {"a;", ';', {"a", ""}},
      {";a", ';', {"", "a"}},
      {"", ';', {}},
      {"   ", ';', {}},
      {" a ; b ", ';', {"a", "b"}},
      {"a b", ';', {"a", "b"}},
      {"a\tb\nc", ';', {"a", "b", "c"}},
      {"\"x y\";z", ';', {"x y", "z"}},
      {"\"say \"\"hi\"\"\"", ';', {"say \"hi\""}},
      {"\"open", ';', {"open"}},
      {"a\"b;c", ';', {"a\"b", "c"}},
      {"a", ';', {"a"}},
      {std::string("a;b\0c;d", 7), ';', {"a", "b"}},
      // A double-byte character whose second byte is the delimiter stays whole.
      {"\xB0|;\xB1\x7C|x", '|', {"\xB0|;\xB1\x7C", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitDelimitedText(c.text, c.delimiter), c.items) << c.text;
}

// Parameter names match in any case, and the first of two equal names wins, so
// FrameTime=10;FrameTime=99 gives 10. Entries without a name or an equals sign are passed over.
// Text after a second bar or a second colon is dropped: "...|ignored:1:2" leaves the single value
// "1". A comma does not split, so "1,1" reaches a Moving animation as one value.
TEST(AnimationDescription, ParsesKindParametersAndValues) {
  const struct {
    std::string text;
    std::string kind, name;
    int frameTime, totalLoops;
    Strings values;
  } cases[] = {
      {"PropertyChanging|FrameTime=60;TotalLoops=1;PropertyName=FontSize;IsAbsChange=True:1;1;1;2;2",
       "PropertyChanging", "", 60, 1, {"1", "1", "1", "2", "2"}},
      {"Indexing|FrameTime=60;TotalLoops=1:-1;0;1;2;3;4;5;6;7;8;9;10;-1;-1", "Indexing", "", 60, 1,
       {"-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-1", "-1"}},
      {"SwitchShowing|FrameTime=150;TotalLoops=1:0", "SwitchShowing", "", 150, 1, {"0"}},
      {"switchshowing|frametime=30;TOTALLOOPS=1:1", "switchshowing", "", 30, 1, {"1"}},
      {"SwitchShowing|FrameTime=10;FrameTime=99;TotalLoops=1:1", "SwitchShowing", "", 10, 1, {"1"}},
      {"Moving|ObjectName=wave;FrameTime=5;TotalLoops=+2;AbsPoint=3,4:1,1", "Moving", "wave", 5, 2, {"1,1"}},
      {"Moving|FrameTime=5;TotalLoops=1;Odd;=x:1", "Moving", "", 5, 1, {"1"}},
      {"Indexing|FrameTime=5;TotalLoops=1|ignored:1:2", "Indexing", "", 5, 1, {"1"}},
      {"Indexing|FrameTime=5;TotalLoops=1:", "Indexing", "", 5, 1, {}},
      // Quotes go at the level that splits them: the value part loses them before it is cut.
      {"Indexing|FrameTime=5;TotalLoops=1:\"x;y\"", "Indexing", "", 5, 1, {"x", "y"}},
      // Without a kind bar after the first character or a value part, nothing is parsed.
      {"Indexing", "", "", 0, 0, {}},
      {"|FrameTime=5;TotalLoops=1:1", "", "", 0, 0, {}},
      {"Indexing|FrameTime=5;TotalLoops=1", "", "", 0, 0, {}},
      {"", "", "", 0, 0, {}},
  };
  for (const auto& c : cases) {
    VAnimationDescription d(c.text);
    EXPECT_EQ(d.GetKind(), c.kind) << c.text;
    EXPECT_EQ(d.GetObjectName(), c.name) << c.text;
    EXPECT_EQ(d.GetFrameTime(), c.frameTime) << c.text;
    EXPECT_EQ(d.GetTotalLoops(), c.totalLoops) << c.text;
    EXPECT_EQ(d.GetValues(), c.values) << c.text;
    EXPECT_EQ(d.GetValueCount(), static_cast<int>(c.values.size())) << c.text;
    // An index outside the list answers an empty string instead of failing, at both ends and also
    // when the list is empty.
    EXPECT_EQ(d.GetValue(-1), "") << c.text;
    EXPECT_EQ(d.GetValue(d.GetValueCount()), "") << c.text;
  }
  VAnimationDescription d("PropertyChanging|FrameTime=60;TotalLoops=1;PropertyName=FontSize:1");
  // Lookup ignores case, and a missing name reads as an empty string. That is why a missing
  // FrameTime is reported as '' in the conversion errors of the next test.
  EXPECT_EQ(d.GetParam("propertyname"), "FontSize");
  EXPECT_EQ(d.GetParam("PROPERTYNAME"), "FontSize");
  EXPECT_EQ(d.GetParam("Missing"), "");
}

TEST(AnimationDescription, MissingOrBadNumbersFailWithTheConversionText) {
  // 9999999999 fails because it does not fit a 32-bit integer. The %s%n case checks that text from
  // the description lands in the message unchanged and is not treated as a format string.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"SwitchShowing|TotalLoops=1:1", "'' is not a valid integer value"},
      {"SwitchShowing|FrameTime=10:1", "'' is not a valid integer value"},
      {"SwitchShowing|FrameTime=abc;TotalLoops=1:1", "'abc' is not a valid integer value"},
      {"SwitchShowing|FrameTime=1;TotalLoops=9999999999:1", "'9999999999' is not a valid integer value"},
      {"SwitchShowing|FrameTime=%s%n;TotalLoops=1:1", "'%s%n' is not a valid integer value"},
      // The blank moves "TotalLoops=1" into the value part.
      {"SwitchShowing|FrameTime=60; TotalLoops=1:1", "'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    try {
      VAnimationDescription d(c.text);
      // Without this line a description that parsed by mistake would leave the try block quietly
      // and the case would pass.
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
    // The factory lets the conversion error through. A null result is kept for an unknown kind or
    // a text without a usable kind bar.
    EXPECT_THROW(VAnimationFactory::CreateAnimation(c.text), EConvertError) << c.text;
  }
}

// ---- The factory and the kind table ------------------------------------------------------

TEST(AnimationFactory, BuildsTheKindItsNameSaysInAnyCase) {
  // The cast relies on the values 0 to 5 being kinds whose names lead back to them. A kind added
  // or renumbered in the enum needs this loop checked too.
  for (int i = 0; i < 6; ++i) {
    const auto kind = static_cast<TAnimationKind>(i);
    EXPECT_EQ(AnimationKindOf(AnimationKindName(kind)), kind);
  }
  EXPECT_EQ(AnimationKindOf("INDEXING"), TAnimationKind::Indexing);
  EXPECT_EQ(AnimationKindOf("Fading"), TAnimationKind::None);
  EXPECT_EQ(AnimationKindName(TAnimationKind::None), "");

  // The temporary pointer lives until the end of the full expression, so the raw pointer is still
  // valid when it is compared.
  EXPECT_NE(dynamic_cast<VAnimationExt*>(VAnimationFactory::CreateAnimation(
                "switchshowing|frametime=30;TOTALLOOPS=1:1").get()),
            nullptr);
  EXPECT_EQ(VAnimationFactory::CreateAnimation("Fading|FrameTime=10;TotalLoops=1:1"), nullptr);
  // Here there is no bar, and in the next case the bar comes first, so neither text names a kind.
  // A kind with a bar but no value part does give an animation, as "Indexing|FrameTime=10" shows
  // in AppliedValueSequences.
  EXPECT_EQ(VAnimationFactory::CreateAnimation("Indexing"), nullptr);
  EXPECT_EQ(VAnimationFactory::CreateAnimation("|Indexing|FrameTime=1;TotalLoops=1:1"), nullptr);
  auto named = VAnimationFactory::CreateAnimation("Zooming|ObjectName=grow;FrameTime=1;TotalLoops=1:2");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->GetName(), "grow");
}

// ---- Stepping ----------------------------------------------------------------------------

TEST(AnimationExt, IndexingIn16MsSteps) {
  CapableSprite sprite;
  int finishes = 0;
  auto a = VAnimationFactory::CreateAnimation("Indexing|FrameTime=33;TotalLoops=1:0;1;2");
  std::vector<int> frameAtStep;
  // AddAnimation returns the animation it has taken over, so the callback can still be set after
  // the move.
  sprite.AddAnimation(std::move(a))->SetOnFinish([&finishes] { ++finishes; });
  int doneAt = 0;
  for (int step = 1; step <= 12 && doneAt == 0; ++step) {
    // Comparing the log size before and after the tick finds the steps on which a value was
    // applied, even if the index had stayed the same.
    const size_t before = sprite.frames.size();
    sprite.TickTree(16);
    if (sprite.frames.size() != before) frameAtStep.push_back(step);
    if (sprite.AnimationCount() == 0) doneAt = step;
  }
  EXPECT_EQ(sprite.frames, (std::vector<int>{0, 1, 2}));
  // With FrameTime=33, 16 and 32 ms are too little and 48 ms applies the first value. The 15 ms
  // left over are not carried on; if they were, the second value would come at step 5 (15 + 32 =
  // 47) instead of step 6.
  EXPECT_EQ(frameAtStep, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(doneAt, 9) << "done on the step that applies the last value";
  EXPECT_EQ(finishes, 2) << "once at the end of the step, once when the engine takes it off";
  // Each report carries the whole frames that passed: 48 ms per value.
  EXPECT_EQ(sprite.reports, (std::vector<int32_t>{48, 96, 144}));
}

TEST(AnimationExt, EndsAfterLoopsTimesValues) {
  // The step count is loops times values times the ticks one frame needs: 2 loops of 2 values end
  // at step 4, and one value of 150 ms at 100 ms a tick ends at step 2. Zero loops end on the
  // first step with nothing applied. A frame time of 0 is already reached by a tick of 0 ms.
  const struct {
    std::string text;
    int ms;
    int doneAt;
  } cases[] = {
      {"SwitchShowing|FrameTime=150;TotalLoops=2:1;0", 150, 4},
      {"SwitchShowing|FrameTime=30;TotalLoops=1:1;1;1", 30, 3},
      {"SwitchShowing|FrameTime=150;TotalLoops=1:0", 100, 2},
      {"SwitchShowing|FrameTime=50;TotalLoops=0:1", 50, 1},
      {"SwitchShowing|FrameTime=0;TotalLoops=1:1", 0, 1},
      // An empty value list still ends: each loop applies the one empty value.
      {"SwitchShowing|FrameTime=10;TotalLoops=3:", 10, 3},
  };
  for (const auto& c : cases) {
    // Declared outside the block because the callback writes to it, possibly while the sprite is
    // being destroyed.
    int finishes = 0;
    {
      // The block frees the sprite before the counter is read, so a callback fired during
      // destruction would be counted as well.
      AbstractSprite sprite;
      auto a = VAnimationFactory::CreateAnimation(c.text);
      ASSERT_NE(a, nullptr) << c.text;
      EXPECT_EQ(runOn(sprite, std::move(a), c.ms, 20, &finishes), c.doneAt) << c.text;
    }
    // Twice after a last value (the step, then the engine); once when it ends with nothing
    // left to apply. Freeing the ended animation adds none.
    EXPECT_EQ(finishes, c.doneAt == 1 && c.text.find("TotalLoops=0") != std::string::npos ? 1 : 2) << c.text;
  }
}

TEST(AnimationExt, AppliedValueSequences) {
  // Visibility is logged by a listener after every applied value.
  class VisibilityLog : public AbstractSprite, public IAnimationListener {
   public:
    // Reads the visibility after the value has been applied. Repeated values are logged each time,
    // which a log of changes alone would miss.
    void AnimationStep(AbstractAnimation*, int32_t&) override { seen.push_back(GetVisible() ? "1" : "0"); }
    Strings seen;
  };
  // Only "1" shows the sprite in these cases; "0" and also an unexpected text such as "yes" hide
  // it.
  const struct {
    std::string text;
    int ms;
    Strings seen;
  } cases[] = {
      {"SwitchShowing|FrameTime=150;TotalLoops=2:1;0", 150, {"1", "0", "1", "0"}},
      {"SwitchShowing|FrameTime=30;TotalLoops=1:1;1;1", 30, {"1", "1", "1"}},
      {"SwitchShowing|FrameTime=50;TotalLoops=0:1", 50, {}},
      {"SwitchShowing|FrameTime=10;TotalLoops=1:yes", 10, {"0"}},
      {"Indexing|FrameTime=10", 10, {}},  // no value part: ends at its first step
  };
  for (const auto& c : cases) {
    VisibilityLog sprite;
    auto a = VAnimationFactory::CreateAnimation(c.text);
    ASSERT_NE(a, nullptr) << c.text;
    EXPECT_NE(runOn(sprite, std::move(a), c.ms, 20), 0) << c.text;
    EXPECT_EQ(sprite.seen, c.seen) << c.text;
  }
}

TEST(AnimationExt, ListenerMayChangeTheRunningTotal) {
  CapableSprite sprite;
  sprite.addToTotal = 1000;
  runOn(sprite, VAnimationFactory::CreateAnimation("Indexing|FrameTime=10;TotalLoops=1:0;1;2"), 25, 10);
  // The first report is 25; the listener makes it 1025, the next 25 ms give 1050, then 2050 and
  // 2075. A 25 ms tick spans two whole 10 ms frames but still applies one value, so three values
  // need three ticks.
  EXPECT_EQ(sprite.reports, (std::vector<int32_t>{25, 1050, 2075}));
}

TEST(AnimationExt, StoppedOrFreedBeforeTheEnd) {
  // Stopped from outside: done, with one more report.
  {
    CapableSprite sprite;
    auto owned = VAnimationFactory::CreateAnimation("Indexing|FrameTime=10;TotalLoops=1:0;1;2");
    // The sprite owns the animation after the move, so this pointer is good only while the
    // animation stays on the sprite.
    VAnimationExt* a = owned.get();
    sprite.AddAnimation(std::move(owned));
    sprite.TickTree(10);
    a->SetStopped(true);
    // Process is called directly instead of through TickTree, so the ended animation is not taken
    // off and can still be asked for its state on the next line. The value 1 is not applied,
    // although a full frame time is passed in.
    EXPECT_TRUE(a->Process(&sprite, 10));
    EXPECT_TRUE(a->IsEnded());
    EXPECT_EQ(sprite.reports.size(), 2u);
    EXPECT_EQ(sprite.frames, (std::vector<int>{0}));
  }
  // Freed unfinished: OnFinish fires once, and the chained animation is not handed to the
  // sprite (which is itself being freed here).
  {
    int finishes = 0;
    // Held by pointer so that the test chooses the moment at which the sprite and its unfinished
    // animation are freed.
    auto sprite = std::make_unique<CapableSprite>();
    auto owned = VAnimationFactory::CreateAnimation("Indexing|FrameTime=10;TotalLoops=1:0;1;2");
    owned->SetNext(VAnimationFactory::CreateAnimation("Indexing|FrameTime=10;TotalLoops=1:5"));
    owned->SetOnFinish([&finishes] { ++finishes; });
    sprite->AddAnimation(std::move(owned));
    sprite->TickTree(10);
    EXPECT_EQ(sprite->AnimationCount(), 1);
    sprite.reset();
    EXPECT_EQ(finishes, 1);
  }
  {
    int finishes = 0;
    CapableSprite sprite;
    auto owned = VAnimationFactory::CreateAnimation("Indexing|FrameTime=10;TotalLoops=1:0;1");
    // Tells the animation its sprite without adding it, so the test remains the owner. The sprite
    // outlives the animation here and can be checked for a chained animation it should not have
    // received.
    owned->SetSprite(&sprite);
    owned->SetNext(VAnimationFactory::CreateAnimation("Indexing|FrameTime=10;TotalLoops=1:5"));
    owned->SetOnFinish([&finishes] { ++finishes; });
    owned.reset();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(sprite.AnimationCount(), 0) << "Next stays with the freed animation";
  }
}

TEST(AnimationExt, FinishedAnimationHandsItsNextToTheSprite) {
  CapableSprite sprite;
  auto owned = VAnimationFactory::CreateAnimation("Indexing|FrameTime=10;TotalLoops=1:0;1");
  owned->SetNext(VAnimationFactory::CreateAnimation("Indexing|FrameTime=10;TotalLoops=1:7"));
  sprite.AddAnimation(std::move(owned));
  // Two ticks use up the values 0 and 1, which leaves two more for the chained animation, whose
  // single value needs one frame time.
  for (int i = 0; i < 4; ++i) sprite.TickTree(10);
  EXPECT_EQ(sprite.frames, (std::vector<int>{0, 1, 7}));
}

// ---- The kinds -----------------------------------------------------------------------------

TEST(DescribedKinds, IndexingZoomingRotarying) {
  struct Case {
    std::string text;
    std::vector<int> frames;
    double zoom, angle;
  };
  const double pi = std::acos(-1.0);
  // Indexing skips values that are not whole numbers but accepts -1, while Zooming turns "big"
  // into zoom 0. Rotarying reads degrees unless AngleType is radian, and skips "x" and "nan".
  // Increase adds each value to the current angle, so 45 and 45 give 90 degrees, or pi / 2;
  // without it the last value stands.
  const Case cases[] = {
      {"Indexing|FrameTime=1;TotalLoops=1:3;x;-1;2.5;4", {3, -1, 4}, 1.0, 0.0},
      {"Zooming|FrameTime=1;TotalLoops=1:1.5;2", {}, 2.0, 0.0},
      {"Zooming|FrameTime=1;TotalLoops=1:1.5;big", {}, 0.0, 0.0},
      {"Rotarying|FrameTime=1;TotalLoops=1:90;x", {}, 1.0, pi / 2},
      {"Rotarying|FrameTime=1;TotalLoops=1;AngleType=RADIAN:1;2", {}, 1.0, 2.0},
      {"Rotarying|FrameTime=1;TotalLoops=1;Increase=TRUE;AngleType=radian:1;2;nan", {}, 1.0, 3.0},
      {"Rotarying|FrameTime=1;TotalLoops=1;Increase=true:45;45", {}, 1.0, pi / 2},
  };
  for (const Case& c : cases) {
    CapableSprite sprite;
    EXPECT_NE(runOn(sprite, VAnimationFactory::CreateAnimation(c.text), 1, 20), 0) << c.text;
    EXPECT_EQ(sprite.frames, c.frames) << c.text;
    EXPECT_DOUBLE_EQ(sprite.zoom, c.zoom) << c.text;
    EXPECT_NEAR(sprite.angle, c.angle, 1e-12) << c.text;
  }
  // A sprite without the capabilities is left as it is.
  AbstractSprite plain;
  plain.SetPos(4, 5);
  runOn(plain, VAnimationFactory::CreateAnimation("Zooming|FrameTime=1;TotalLoops=1;Keep=center:3"), 1, 5);
  EXPECT_EQ(plain.GetX(), 4);
}

TEST(DescribedKinds, ZoomingKeepsTheCentre) {
  CapableSprite sprite;
  sprite.SetPos(100, 50);
  sprite.SetWidth(40);
  sprite.SetHeight(20);
  // Two values are used because the second starts from a sprite already moved and zoomed. Taking
  // the plain 40 x 20 size at (80, 40) would put the centre at (100, 50) instead of (120, 60).
  runOn(sprite, VAnimationFactory::CreateAnimation("Zooming|FrameTime=1;TotalLoops=1;Keep=CENTER:2;0.5"), 1, 5);
  // Centre (120, 60): at zoom 2 the 80 x 40 picture starts at (80, 40); at 0.5, (110, 55).
  EXPECT_EQ(sprite.GetX(), 110);
  EXPECT_EQ(sprite.GetY(), 55);
  EXPECT_DOUBLE_EQ(sprite.zoom, 0.5);
}

TEST(DescribedKinds, MovingFromAbsPointOrFromWhereTheSpriteStands) {
  struct Case {
    std::string text;
    long double scale;
    std::vector<TPoint> positions;
  };
  // Each value is an offset from a fixed base, not from the last position: with base 10,20 the
  // offset -3 gives x 7. An unreadable or missing coordinate counts as 0. Without AbsPoint the
  // base is 0,0, and base plus offset is scaled: (10 + 2) * 1.5 = 18. With Shaking the base is
  // where the sprite stands, AbsPoint is ignored and only the offset is scaled: 100 + 2 * 1.5 =
  // 103. Both "True" and "1" switch Shaking on.
  const Case cases[] = {
      {"Moving|FrameTime=1;TotalLoops=1;AbsPoint=10,20:1,2;-3,x;5", 1.0L, {{11, 22}, {7, 20}, {15, 20}}},
      {"Moving|FrameTime=1;TotalLoops=1:4,4", 1.0L, {{4, 4}}},
      {"Moving|FrameTime=1;TotalLoops=1;AbsPoint=10,20:2,0", 1.5L, {{18, 30}}},
      {"Moving|FrameTime=1;TotalLoops=2;Shaking=True;AbsPoint=900,900:2,0;-2,0", 1.0L,
       {{102, 50}, {98, 50}, {102, 50}, {98, 50}}},
      {"Moving|FrameTime=1;TotalLoops=1;Shaking=1:2,2", 1.5L, {{103, 53}}},
      {"Moving|FrameTime=1;TotalLoops=1;Shaking=0;AbsPoint=1,1:1,1", 1.0L, {{2, 2}}},
  };
  for (const Case& c : cases) {
    // The scale is global state, set for each case before the animation is created and run.
    SetScreenScale(c.scale);
    AbstractSprite sprite;
    sprite.SetPos(100, 50);
    auto a = VAnimationFactory::CreateAnimation(c.text);
    sprite.AddAnimation(std::move(a));
    std::vector<TPoint> after;
    // Stops once the animation is gone, so the list holds one position for each 1 ms frame and a
    // surplus step would show as an extra entry.
    for (int i = 0; i < 10 && sprite.AnimationCount() > 0; ++i) {
      sprite.TickTree(1);
      after.push_back({sprite.GetX(), sprite.GetY()});
    }
    EXPECT_EQ(after, c.positions) << c.text;
  }
  // Puts the global scale back for the tests that run later. A failed EXPECT does not leave the
  // function, whereas an ASSERT in the loop above would skip this line.
  SetScreenScale(1.0L);
}

TEST(DescribedKinds, PropertyChangingWritesTheDecimalText) {
  // IsAbsChange=True adds the value to the current one, so 5 and -7 write -2; otherwise the value
  // itself is written. Values that are not numbers are skipped, and nothing is written when the
  // starting text is not a number or no property is named. Adding 1 to 2147483647 writes the same
  // number again instead of wrapping round. The type Byte writes an empty string.
  const struct {
    std::string text;
    std::string start;
    Strings writes;
  } cases[] = {
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P;PropertyType=Int64;IsAbsChange=True:-7",
       "5", {"-2"}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P;IsAbsChange=True:1;1;1;2;2", "9",
       {"10", "11", "12", "14", "16"}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P:3;x;;4", "9", {"3", "4"}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P;IsAbsChange=true:1", "x", {}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P;IsAbsChange=true:1", "2147483647",
       {"2147483647"}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P;PropertyType=double;IsAbsChange=true:0.25",
       "1.5", {"1.75"}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P;PropertyType=FLOAT:0.1", "0", {"0.1"}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P;PropertyType=Int64:9223372036854775807", "0",
       {"9223372036854775807"}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1;PropertyName=P;PropertyType=Byte:3", "0", {""}},
      {"PropertyChanging|FrameTime=1;TotalLoops=1:3", "0", {}},
  };
  for (const auto& c : cases) {
    CapableSprite sprite;
    // Set directly in the map, so the starting value does not appear in the log of writes.
    sprite.props["P"] = c.start;
    EXPECT_NE(runOn(sprite, VAnimationFactory::CreateAnimation(c.text), 1, 20), 0) << c.text;
    EXPECT_EQ(sprite.writes, c.writes) << c.text;
  }
}

// ---- Chains --------------------------------------------------------------------------------

TEST(ActionChainAddDescription, AddsTheDescribedStepOrSkipsAnUnknownKind) {
  VSpriteEngine engine(0);
  auto* sprite = engine.AddSprite(std::make_unique<CapableSprite>());
  std::unique_ptr<TAbstractAction> chain = std::make_unique<TAbstractAction>();
  // An unknown kind adds no step and raises no error, so the chain goes straight on to the next
  // description.
  ActionChainAddDescription(chain, sprite, "Fading|FrameTime=10;TotalLoops=1:1", true);
  ActionChainAddDescription(chain, sprite, "Indexing|FrameTime=10;TotalLoops=1:4;5", true);
  // The failed call must leave the chain usable: the run below still shows only 4 and 5 and
  // reaches the final call.
  EXPECT_THROW(ActionChainAddDescription(chain, sprite, "Indexing|TotalLoops=1:4", true), EConvertError);
  bool done = false;
  // Added last, so done turns true only if the chain gets past the indexing step.
  ActionChainAddCall(chain, TAbstractFunctor::Create([&done] { done = true; }), true);
  chain->Invoke();
  // Two values of 10 ms need two ticks; the others leave room for the chain to move from step to
  // step.
  for (int i = 0; i < 5; ++i) engine.Tick(10);
  EXPECT_EQ(sprite->frames, (std::vector<int>{4, 5}));
  EXPECT_TRUE(done);
}

}  // namespace
