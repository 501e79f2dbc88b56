/*
 * Tests the sparkle geometry of the two rims and the form that owns the table's buttons, clocks,
 * desk and hand. The rim tests need no game: they feed RimSparklePoint a scripted or seeded
 * generator and compare its points with the rim shapes. The form tests start from MakeForm, which
 * loads the game, names the player and hands the form to the engine. The hand tests go further:
 * they fill four seats, deal twelve cards, set a mode, select cards and then call
 * HandSelectionChanged themselves before they look at the buttons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

#include "graphics/Y_Types.h"
#include "model/InRoomType.h"
#include "model/UnitSystemFunc.h"
#include "sprites/ColorFlash.h"
#include "table/AssistantTool.h"
#include "table/CardSprite.h"
#include "table/KRTHandCard.h"
#include "table/PaiRoomForm.h"
#include "table/TimeBank.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// Hands out the values it was given, in order; each must lie below the asked range.
class ScriptedRandom : public TRandomGenerator {
 public:
  // The seed 1 given to the base plays no part in the script, since Random is overridden to read
  // values_.
  explicit ScriptedRandom(std::deque<int32_t> values) : TRandomGenerator(1), values_(std::move(values)) {}
  int32_t Random(int32_t n) override {
    // Calling front() on an empty deque is undefined, so a script that has run out answers 0.
    if (values_.empty()) return 0;
    const int32_t v = values_.front();
    values_.pop_front();
    // A value at or above n marks the test as failed but is still returned, so the remaining
    // checks run too.
    EXPECT_LT(v, n);
    return v;
  }
  bool Empty() const { return values_.empty(); }

 private:
  std::deque<int32_t> values_;
};

TEST(RimSparkles, EverySegmentOfBothRims) {
  // Random(100) odd: the inner rim (50, 71, 922 x 634, radius 148); even: the outer (31, 51,
  // 960 x 672, radius 162). Then the segment, the angle in degrees and, on edges, the offset.
  struct Case {
    // An edge row holds four values because the angle is drawn there as well, though it does not
    // move the point: 45 in the segment 7 row still gives x = 50, the inner rim's left side.
    std::deque<int32_t> values;
    int32_t segment;
    // The expected points take the offset from the corner's centre cut to whole pixels before it
    // is added. In the segment 6 row the centre is (193, 561), 161.98 becomes 161 and 2.8 becomes
    // 2, which gives (32, 563); rounding the final sum would give (31, 564).
    TPoint point;
  } cases[] = {
      {{1, 0, 30}, 0, {70, 145}},          // 148 cos 30 = 128.2, 148 sin 30 = 74
      {{3, 9, 0, 700}, 1, {272, 71}},      // 700 mod 626 = 74
      {{5, 2, 30}, 2, {898, 91}},
      {{0, 3, 0, 5000}, 3, {991, 341}},    // 5000 mod 348 = 128
      {{2, 4, 0}, 4, {991, 561}},
      {{4, 357, 0, 10}, 5, {203, 723}},    // 357 mod 8 = 5
      {{6, 6, 89}, 6, {32, 563}},          // 162 sin 89 = 161.98, 162 cos 89 = 2.8
      {{7, 7, 45, 333}, 7, {50, 552}},
      // (90 + 60) mod 90 = 60; in extended precision 148 cos 60 is 73.99..., sin gives 128.2.
      {{99, 0, 90 + 60}, 0, {125, 91}},
  };
  for (Case& c : cases) {
    ScriptedRandom random(c.values);
    // -1 lies outside the segments 0 to 7, so a call that leaves it unset fails the comparison.
    int32_t segment = -1;
    const TPoint p = RimSparklePoint(random, &segment);
    EXPECT_EQ(segment, c.segment);
    EXPECT_EQ(p.X, c.point.X) << c.segment;
    EXPECT_EQ(p.Y, c.point.Y) << c.segment;
    // A value left over would mean fewer draws than the row expects, for example an edge without
    // its offset.
    EXPECT_TRUE(random.Empty());
  }
}

// Seeded: every point lies on one of the two rims.
TEST(RimSparkles, SeededPointsLieOnTheRims) {
  // The fixed seed repeats the same points on each run, so a failure can be reproduced.
  TRandomGenerator random(20261219);
  // Clamping the point into the rectangle of the four corner centres gives the nearest spot of
  // that rectangle, and a point on the rim is one radius away from it, on arcs and straight edges
  // alike. For (70, 145) on the inner rim the spot is (198, 219) and the distance is hypot(128,
  // 74) = 147.85, close to 148.
  auto onRim = [](const TRimShape& s, TPoint p) {
    const double l = s.Left, t = s.Top, r = s.Left + s.Width, b = s.Top + s.Height, R = s.Radius;
    const double cx = std::clamp<double>(p.X, l + R, r - R), cy = std::clamp<double>(p.Y, t + R, b - R);
    const double d = std::hypot(p.X - cx, p.Y - cy);
    const bool edge = (p.X == l || p.X == r || p.Y == t || p.Y == b);
    // Cutting both offsets to whole pixels moves a point by less than the square root of 2, about
    // 1.42, which the tolerance of 1.5 covers.
    return std::abs(d - R) <= 1.5 || (edge && d == 0) || (edge && std::abs(d - R) <= 1.5);
  };
  int seen[8] = {};
  for (int i = 0; i < 2000; ++i) {
    int32_t segment = -1;
    const TPoint p = RimSparklePoint(random, &segment);
    // segment indexes seen on the next line, so a negative one has to end the test here.
    ASSERT_GE(segment, 0);
    ++seen[segment];
    EXPECT_TRUE(onRim(kRimInner, p) || onRim(kRimOuter, p)) << p.X << "," << p.Y << " segment " << segment;
  }
  // An even spread would give each segment about 250 of the 2000 points, so a zero points to a
  // segment that is not reached.
  for (int s = 0; s < 8; ++s) EXPECT_GT(seen[s], 0) << s;
}

// The sign takes one place when it is asked for or the value is negative, and not twice for both:
// -1 with the flag is still 2. INT64_MIN has no positive counterpart in 64 bits, so its row, 19
// digits and a minus, also covers a value that cannot simply be negated.
TEST(PaiRoomFormDigits, DigitCount) {
  struct Case {
    int64_t value;
    bool sign;
    int32_t count;
  } cases[] = {{0, false, 1},  {0, true, 2},  {-45, false, 3}, {7, true, 2},  {7, false, 1},
               {123456, false, 6}, {-1, true, 2}, {INT64_MAX, false, 19}, {INT64_MIN, false, 20}};
  for (const Case& c : cases) EXPECT_EQ(TPaiRoomForm::DigitCount(c.value, c.sign), c.count) << c.value << " " << c.sign;
}

class PaiRoomFormTest : public TableKitTest {
 protected:
  // LoadGame comes first because the form is built on *game. The name "me" is the one the desk
  // colour test reads its cookie under. The engine owns the form after AddSprite, so callers hold
  // a plain reference.
  TPaiRoomForm& MakeForm() {
    LoadGame();
    data.SetMyName("me");
    auto form = std::make_unique<TPaiRoomForm>(*game, data, &random);
    return *game->GetEngine().AddSprite(std::move(form));
  }
  // Tests may change this after the form is built and the form follows: the bury test moves the
  // banker seat and expects the button to hide.
  TPaiShiData data;
  TRandomGenerator random{7};
};

TEST_F(PaiRoomFormTest, TheFixedDecorLiesOnItsLayer) {
  TPaiRoomForm& form = MakeForm();
  AbstractSprite* layer = form.GetLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetParent(), &game->GetEngine().GetRoot());
  // The indices checked below fix the order of the children: the desk comes first and the
  // background last, with one more child between them.
  ASSERT_EQ(layer->GetChildren().Count(), 3);
  EXPECT_EQ(layer->GetChildren().GetItem(0), form.GetDesk());
  EXPECT_EQ(form.GetDesk()->GetX(), 40);
  EXPECT_EQ(form.GetDesk()->GetY(), 68);
  EXPECT_FALSE(form.GetDesk()->GetEnabled());
  EXPECT_EQ(layer->GetChildren().GetItem(2), form.GetBackGround());
  EXPECT_EQ(layer->GetWidth(), form.GetBackGround()->GetWidth());
  EXPECT_EQ(layer->GetHeight(), form.GetBackGround()->GetHeight());
  for (int i = 0; i < 4; ++i) {
    VRandomFlash* sparkle = form.GetRimSparkle(i);
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->GetParent(), form.GetBackGround());
    const TARGBColor32 c = sparkle->GetColor();
    const uint32_t level = c & 0xFF;
    // Rebuilding the whole colour from its low byte proves an opaque grey: unequal channels or an
    // alpha other than 255 would differ.
    EXPECT_EQ(c, MakeARGBColor32(level, level, level, 255));
    EXPECT_GE(level, 50u);
    EXPECT_LE(level, 199u);
  }
}

TEST_F(PaiRoomFormTest, GettersMakeOnceAndFreesForget) {
  TPaiRoomForm& form = MakeForm();
  VButtonSprite* start = form.GetStartButton();
  EXPECT_EQ(form.GetStartButton(), start);
  EXPECT_EQ(start->GetParent(), &game->GetEngine().GetRoot());
  EXPECT_EQ(start->GetX(), 445);
  EXPECT_EQ(start->GetY(), 394);
  form.FreeStartButton();
  // The Find call looks without making anything; GetStartButton would create a new button here and
  // hide the result.
  EXPECT_EQ(form.FindStartButton(), nullptr);
  // Freeing marks the sprite dead instead of deleting it at once, so start can still be read here,
  // before the engine runs again.
  EXPECT_TRUE(start->IsDead());
  form.FreeStartButton();  // nothing left to free
  Run(10);
  VButtonSprite* again = form.GetStartButton();
  // Comparing with start would prove nothing, because the new button may be allocated at the old
  // address.
  EXPECT_NE(again, nullptr);

  // The Create calls give ownership to the caller while the form remembers the sprite, so it has
  // no parent until it is added to the engine.
  std::unique_ptr<VButtonSprite> play = form.CreatePlayButton();
  EXPECT_EQ(form.GetPlayButton(), play.get());
  EXPECT_EQ(play->GetParent(), nullptr);
  game->GetEngine().AddSprite(std::move(play));
  std::unique_ptr<VButtonSprite> next = form.CreateNextHitHistoryButton();
  EXPECT_FALSE(next->GetVisible());
  EXPECT_EQ(next->GetX(), 725);
  std::unique_ptr<VButtonSprite> first = form.CreateFirstHitHistoryButton();
  EXPECT_FLOAT_EQ(first->GetAlpha(), 0.5f);
  // A created sprite the caller drops is forgotten by the form too.
  next.reset();
  EXPECT_EQ(form.GetNextHitHistoryButton(), nullptr);

  for (int seat = 0; seat < 4; ++seat) {
    VTimeBankCountDownSprite* clock = form.GetTimeBank(seat);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(form.GetTimeBank(seat), clock);
    EXPECT_EQ(clock->GetParent(), form.GetLayer());
    EXPECT_FALSE(clock->GetEnabled());
  }
  EXPECT_EQ(form.GetTimeBank(0)->GetX(), 680);
  EXPECT_EQ(form.GetTimeBank(3)->GetY(), 280);
  // Brought to front on every call.
  form.GetTimeBank(1);
  AbstractSprite* layer = form.GetLayer();
  EXPECT_EQ(layer->GetChildren().GetItem(layer->GetChildren().Count() - 1), form.GetTimeBank(1));
  // Seats run from 0 to 3, and the values just past both ends give null.
  EXPECT_EQ(form.GetTimeBank(4), nullptr);
  EXPECT_EQ(form.GetTimeBank(-1), nullptr);
}

TEST_F(PaiRoomFormTest, ClearTableWithoutAHandFreesTheRest) {
  TPaiRoomForm& form = MakeForm();
  form.GetKouDiButton();
  game->GetEngine().AddSprite(form.CreatePlayButton());
  game->GetEngine().AddSprite(form.CreateGiveUpButton());
  game->GetEngine().AddSprite(form.CreateFirstHitHistoryButton());
  form.GetCenterArea();
  form.ClearTable();
  EXPECT_EQ(form.FindKouDiButton(), nullptr);
  EXPECT_EQ(form.GetPlayButton(), nullptr);
  EXPECT_EQ(form.GetGiveUpButton(), nullptr);
  EXPECT_EQ(form.GetFirstHitHistoryButton(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(form.GetRimSparkle(i), nullptr);
  // The child list is read after the engine has run, since freed sprites are first marked dead.
  Run(20);
  EXPECT_EQ(form.GetBackGround()->GetChildren().Count(), 0);
  form.ClearTable();  // twice: nothing left
}

TEST_F(PaiRoomFormTest, AutoPlayPair) {
  TPaiRoomForm& form = MakeForm();
  int fired = 0;
  form.SetOnDaiDa([&] { ++fired; });
  EXPECT_FALSE(form.IsDaiDa());
  form.SetDaiDa(false);
  EXPECT_TRUE(form.GetDaiDaButton() != nullptr);
  form.SetDaiDa(false);
  VButtonSprite* on = form.GetDaiDaButton();
  form.SetDaiDa(false);
  EXPECT_TRUE(on->GetVisible());
  // The click itself turns the state on and runs the callback once. The SetDaiDa(true) that
  // follows hides this button and leaves the state on.
  on->Click();
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(form.IsDaiDa());
  form.SetDaiDa(true);
  EXPECT_FALSE(on->GetVisible());
  EXPECT_TRUE(form.IsDaiDa());
}

// The hue of a colour in degrees.
double hueOf(TARGBColor32 c) {
  const double r = (c >> 16 & 0xFF) / 255.0, g = (c >> 8 & 0xFF) / 255.0, b = (c & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  // A grey has no hue, and returning here keeps the divisions by d below from dividing by zero.
  if (d == 0) return 0;
  // The greatest channel picks a base of 0, 2 or 4 sixths of the circle, and the other two shift
  // it by at most one sixth. Pure blue gives 4, so 240 degrees; red 255 with blue 128 gives about
  // -0.5, so -30, which the last line turns into 330.
  double h = mx == r ? std::fmod((g - b) / d, 6.0) : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

TEST_F(PaiRoomFormTest, DeskColoursByPixelAndStored) {
  TPaiRoomForm& form = MakeForm();
  AbstractSurface* original = game->GetSurfaces().GetSurface("Desk", 1, 1, true);
  const int32_t x = original->GetWidth() / 2, y = original->GetHeight() / 2;
  const TARGBColor32 plain = PixelAt(*original, x, y);
  struct Case {
    int32_t colour;
    double hueShift;  // degrees; NAN: unchanged
  } cases[] = {{1, -0.139 * 360}, {2, 0.33 * 360}, {3, -0.417 * 360}, {0, NAN}, {7, NAN}};
  for (const Case& c : cases) {
    // The colours are applied one after another but each is compared with the untinted pixel, so
    // tints must not add up: colour 2 on top of colour 1 would shift by about 69 degrees instead
    // of 118.8.
    form.SetDeskColor(c.colour);
    AbstractSurface* shown = form.GetDesk()->GetSurface();
    ASSERT_NE(shown, original);
    EXPECT_EQ(shown->GetWidth(), original->GetWidth());
    const TARGBColor32 p = PixelAt(*shown, x, y);
    if (std::isnan(c.hueShift)) {
      EXPECT_EQ(p, plain) << c.colour;
    } else {
      double shift = hueOf(p) - hueOf(plain);
      double expected = c.hueShift;
      // fmod keeps the sign of its argument, so 720 is added first to bring both shifts into 0 to
      // 360: -50 becomes 310. The expected shifts, about 310, 119 and 210, lie far from the wrap,
      // so a plain difference is enough.
      shift = std::fmod(shift + 720, 360);
      expected = std::fmod(expected + 720, 360);
      EXPECT_NEAR(shift, expected, 4) << c.colour;
    }
    // Colour 7 leaves the pixel as it was but is still stored and reported as 7.
    EXPECT_EQ(data.GetDeskColor(), c.colour);
    EXPECT_EQ(ReadCookieInt("me", "KRT", "_PaiRoomColor", -1), c.colour);
    EXPECT_EQ(form.GetAppliedDeskColor(), c.colour);
  }
  // The chooser re-tints through the form.
  VPaiRoomAssistantToolSprite* tool = form.GetAssistantTool();
  EXPECT_EQ(form.GetAssistantTool(), tool);
  tool->GetColorChooser()->GetButton(2)->Click();
  EXPECT_EQ(form.GetAppliedDeskColor(), 2);
  EXPECT_EQ(ReadCookieInt("me", "KRT", "_PaiRoomColor", -1), 2);
}

// A hand of 12 cards with the first n selected, in the given mode.
class HandButtonsTest : public PaiRoomFormTest {
 protected:
  void SetUp() override {
    PaiRoomFormTest::SetUp();
    // "me" sits in seat 1 and matches the name set in MakeForm, which makes seat 1 the own seat
    // (view seat 0) and east, seat 2, view seat 1.
    const char* names[] = {"west", "me", "east", "north"};
    for (int32_t seat = 0; seat < 4; ++seat) {
      TtagUser user;
      user.Name = names[seat];
      data.SetPlayer(seat, user);
    }
  }
  VKRTHandCardSprite& Hand(TPaiRoomForm& form) {
    VKRTHandCardSprite& hand = *form.CreateHand();
    for (TCardNo card = 1; card <= 12; ++card) hand.AddCard(form.NewCardSprite(card, true));
    return hand;
  }
  void Select(VKRTHandCardSprite& hand, int32_t n) {
    // ToggleCard flips a card, so without clearing, going from 7 to 8 would drop the first seven
    // and leave just the eighth selected.
    hand.ClearSelection();
    for (int32_t i = 0; i < n; ++i) hand.ToggleCard(hand.GetCard(i));
  }
};

TEST_F(HandButtonsTest, BuryButtonForTheDeclarerWithExactlyEight) {
  data.SetBankerSeat(1);
  TPaiRoomForm& form = MakeForm();
  VButtonSprite* bury = form.GetKouDiButton();
  VKRTHandCardSprite& hand = Hand(form);
  hand.SetBuryMode(8, {});
  struct Case {
    int32_t selected;
    bool enabled;
  } cases[] = {{7, false}, {8, true}, {9, false}};
  for (const Case& c : cases) {
    Select(hand, c.selected);
    form.HandSelectionChanged();
    EXPECT_TRUE(bury->GetVisible()) << c.selected;
    // With 8 cards the button has to agree with the hand's own verdict; with 7 or 9 it has to be
    // off whatever the hand says.
    EXPECT_EQ(bury->GetButtonEnabled(), c.enabled && hand.IsSelectionLegal()) << c.selected;
    EXPECT_EQ(bury->GetState() == bsDisabled, !bury->GetButtonEnabled()) << c.selected;
  }
  // Another seat's declarer: the own bury button stays hidden.
  data.SetBankerSeat(2);
  Select(hand, 8);
  form.HandSelectionChanged();
  EXPECT_FALSE(bury->GetVisible());
}

TEST_F(HandButtonsTest, PlayButtonFollowsLegalityInLeadAndFollow) {
  TPaiRoomForm& form = MakeForm();
  VButtonSprite* play = game->GetEngine().AddSprite(form.CreatePlayButton());
  VKRTHandCardSprite& hand = Hand(form);
  hand.SetLeadMode();
  Select(hand, 1);
  form.HandSelectionChanged();
  EXPECT_TRUE(play->GetVisible());
  EXPECT_EQ(play->GetButtonEnabled(), hand.IsSelectionLegal());
  EXPECT_TRUE(play->GetButtonEnabled());  // one card always leads
  hand.SetFollowMode(2, 1, {}, {});
  Select(hand, 1);
  form.HandSelectionChanged();
  EXPECT_TRUE(play->GetVisible());
  EXPECT_FALSE(play->GetButtonEnabled());  // two asked, one given
  // Outside both modes the button is hidden, while an illegal selection merely disables it.
  hand.ResetMode();
  form.HandSelectionChanged();
  EXPECT_FALSE(play->GetVisible());
}

TEST_F(HandButtonsTest, RejectedCardsGoBackToTheirSeat) {
  TPaiRoomForm& form = MakeForm();
  VKRTHandCardSprite& hand = Hand(form);
  VHandCardSpriteEx* own = form.GetPlayedCards(0);
  VHandCardSpriteEx* other = form.GetPlayedCards(1);
  // Both seats get the same two cards, so the counts show which seat a call emptied.
  for (TCardNo card : {20, 21}) {
    own->AddCard(form.NewCardSprite(card, false));
    other->AddCard(form.NewCardSprite(card, false));
  }
  form.SetRejectedCards({20, 21});
  form.ReturnRejectedCards(2);  // east: view seat 1
  EXPECT_EQ(other->CardCount(), 0);
  EXPECT_EQ(own->CardCount(), 2);
  // Another seat's cards leave the table without entering this hand. Only the own seat's return
  // adds them, 12 + 2 = 14, and the rejected list set once above serves both calls.
  EXPECT_EQ(hand.CardCount(), 12);
  form.ReturnRejectedCards(1);  // the own seat
  EXPECT_EQ(own->CardCount(), 0);
  EXPECT_EQ(hand.CardCount(), 14);
}

TEST_F(HandButtonsTest, ClearTableFreesTheHandToo) {
  TPaiRoomForm& form = MakeForm();
  Hand(form);
  form.ClearTable();
  EXPECT_EQ(form.GetHand(), nullptr);
}

}  // namespace
