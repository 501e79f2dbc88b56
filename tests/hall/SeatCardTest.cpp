// The table's seat cards on the kit's lists: each seat's layout, the guild stars, pet money
// pop-ups, cups, the side seats' dimming, the own, onlooker and compact loser cards, the big
// avatar window and the grade advance.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "hall/RoomPlayerInfoSprite.h"
#include "platform/TextCodec.h"
#include "sprites/ActionHelper.h"
#include "tests/hall/HallTestKit.h"
#include "widgets/ShowHideSprite.h"

namespace {

using SeatCardTest = HallKitTest;

// Builds real seat cards on a loaded game and compares their parts with expected design positions,
// states and timings. LoadGame supplies the engine, clips and surfaces; Create makes a card, which
// a test either keeps in a unique_ptr or hands to the engine when it needs ticks or mouse input.
// Advance then moves time on and Click sends mouse input, so effects run through the engine's own
// loop instead of being set by hand. Expected positions are written for scale 1 and pass through
// S, so SetScreenScale has to come before both the card and the expected values are made.
int32_t S(int32_t v) { return ScaleSize(v); }

// Ticks the whole engine in steps of at most 50 ms.
void Advance(VSpriteEngine& engine, int32_t ms) {
  // The last step is the remainder: 399 ms becomes seven ticks of 50 and one of 49, so the total
  // is exact to the millisecond. Zero or a negative time ticks nothing.
  while (ms > 0) {
    const int32_t step = ms < 50 ? ms : 50;
    engine.Tick(static_cast<uint32_t>(step));
    ms -= step;
  }
}

// Aims at the centre of the sprite in screen coordinates and leaves it to the engine to find what
// lies there. The sprite therefore has to be in the engine, visible and not covered at its centre,
// or another sprite gets the click.
void Click(VSpriteEngine& engine, AbstractSprite* sprite) {
  const TPoint at = sprite->GetAbsolutePos();
  const int32_t x = at.X + sprite->GetWidth() / 2, y = at.Y + sprite->GetHeight() / 2;
  engine.MouseMove(0, x, y);
  engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
  engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
}

// One row of expected layout for a seat, in unscaled pixels. Name labels the trace output, while
// Name_ is the position of the name label. BigAvatar is a position on the engine's root; the
// others are relative to the part's own parent.
struct TSeat {
  const char* Name;
  std::function<std::unique_ptr<VRoomPlayerInfoSprite>(VGameBase&)> Make;
  TPoint AvatarLayer, Name_, Dealer, Pet, BigAvatar, PKCup, GeneralCup, Shadow;
  uint8_t NameAlign, PetSeat;
};

// Wraps the creation of one card class in a common signature, so that a single table can hold four
// different classes. The own flag is captured by value, and the last argument is false because
// these are full cards, not compact ones.
template <class T>
std::function<std::unique_ptr<VRoomPlayerInfoSprite>(VGameBase&)> maker(bool own) {
  return [own](VGameBase& game) -> std::unique_ptr<VRoomPlayerInfoSprite> {
    return VRoomPlayerInfoSprite::Create<T>(game, own, false);
  };
}

TEST_F(SeatCardTest, EachSeatLaysItsPartsOutByItsOwnTable) {
  const TSeat seats[] = {
      {"bottom", maker<VBottomPlayerInfoSprite>(true), {34, 24}, {162, 39}, {114, 81}, {100, -16}, {496, 480},
       {262, 4}, {260, 4}, {30, -20}, 1, 0},
      {"right", maker<VRightPlayerInfoSprite>(false), {19, 16}, {30, 31}, {114, 210}, {106, 50}, {703, 126},
       {-16, 86}, {-22, 54}, {20, 12}, 0, 1},
      {"top", maker<VTopPlayerInfoSprite>(false), {34, 24}, {162, 39}, {-10, 94}, {110, 5}, {215, 28}, {-20, 27},
       {-30, 10}, {30, 6}, 1, 2},
      {"left", maker<VLeftPlayerInfoSprite>(false), {94, 16}, {62, 31}, {43, 210}, {27, 50}, {168, 126},
       {165, 86}, {160, 54}, {27, 12}, 1, 3},
  };
  // The second scale is 0.78125, at which an offset such as 34 no longer maps to a whole pixel.
  // Running both shows that the cards round their positions the same way as S does.
  for (long double scale : {1.0L, 800.0L / 1024.0L}) {
    SetScreenScale(scale);
    VGameBase& g = LoadGame();
    for (const TSeat& seat : seats) {
      SCOPED_TRACE(testing::Message() << seat.Name << " at scale " << static_cast<double>(scale));
      // The card stays outside the engine and is freed at the end of each pass, before the next
      // scale loads its game.
      std::unique_ptr<VRoomPlayerInfoSprite> card = seat.Make(g);
      auto at = [](AbstractSprite* s) { return TPoint{s->GetX(), s->GetY()}; };
      auto scaled = [](TPoint p) { return TPoint{S(p.X), S(p.Y)}; };
      EXPECT_EQ(at(card->GetAvatarLayer()), scaled(seat.AvatarLayer));
      EXPECT_EQ(at(card->GetNameLabel()), scaled(seat.Name_));
      EXPECT_EQ(card->GetNameLabel()->GetAlignment(), seat.NameAlign);
      EXPECT_EQ(at(card->GetDealerSign()), scaled(seat.Dealer));
      EXPECT_EQ(at(card->GetPetSign()), scaled(seat.Pet));
      // An ASSERT, because the next lines go through this pointer and a null would end the whole
      // run instead of failing one test.
      ASSERT_NE(card->GetBigAvatarWindow(), nullptr);
      EXPECT_EQ(at(card->GetBigAvatarWindow()), scaled(seat.BigAvatar));
      // The window hangs on the engine's root and not on the card, so its coordinates are screen
      // coordinates and it does not vanish along with the card.
      EXPECT_EQ(card->GetBigAvatarWindow()->GetParent(), &g.GetEngine().GetRoot());
      EXPECT_EQ(at(card->GetPKCup()), scaled(seat.PKCup));
      EXPECT_EQ(at(card->GetGeneralCup()), scaled(seat.GeneralCup));
      EXPECT_EQ(at(card->GetShadow()), scaled(seat.Shadow));
      // The parts every seat shares.
      EXPECT_EQ(at(card->GetAvatarFrame()), scaled({-10, -9}));
      EXPECT_EQ(at(card->GetGuildStars()), scaled({-10, -8}));
      EXPECT_EQ(at(card->GetAvatarSprite()), scaled({10, 10}));
      // The shadow lies over the card's face; only the general cup goes above it.
      const VSpriteList& parts = card->GetChildren();
      // The casts give the braced list a single element type; with mixed pointer types the loop
      // would not compile. A lower index in the child list lies further down.
      for (AbstractSprite* below : {card->GetCover(), card->GetAvatarLayer(), static_cast<AbstractSprite*>(card->GetPetSign()),
                                    static_cast<AbstractSprite*>(card->GetAssociatorSign())})
        EXPECT_LT(parts.IndexOf(below), parts.IndexOf(card->GetShadow()));
      EXPECT_EQ(parts.IndexOf(card->GetGeneralCup()), parts.Count() - 1);
      VStrMotiveFrame* marker = card->GetTurnMarker();
      EXPECT_EQ(marker->GetParent(), card->GetAvatarLayer());
      // Index 0 puts the turn marker beneath everything else in the avatar layer.
      EXPECT_EQ(card->GetAvatarLayer()->GetChildren().IndexOf(marker), 0);
      EXPECT_EQ(marker->GetClip(), g.GetClips().GetClip("HittingPlayer"));
      EXPECT_EQ(marker->GetFrameTime(), 300);
      // A new card has its marker at rest: stopped and disabled, although clip and frame time are
      // already set.
      EXPECT_FALSE(marker->GetEnabled());
      EXPECT_EQ(marker->GetState(), VMotiveFrame::StateStopped);
    }
    // The side seats take their shadow's size and sit their cover below the avatar.
    auto right = VRoomPlayerInfoSprite::Create<VRightPlayerInfoSprite>(g, false, false);
    EXPECT_EQ(right->GetWidth(), right->GetShadow()->GetWidth());
    EXPECT_EQ(right->GetCover()->GetY(), S(93));
    EXPECT_EQ(right->GetCover()->GetX(), 0);
    // The sign is aligned by its right edge. At scale 1 the label starts at 30, so the sign ends
    // at 30 + 102 = 132, whatever the width of its picture.
    EXPECT_EQ(right->GetAssociatorSign()->GetX(),
              right->GetNameLabel()->GetX() + S(102) - right->GetAssociatorSign()->GetWidth());
    // The cover's own Y is part of the sum, so moving the cover moves the sign with it. At scale 1
    // that is 93 + 31 - 1 = 123.
    EXPECT_EQ(right->GetAssociatorSign()->GetY(), right->GetCover()->GetY() + right->GetNameLabel()->GetY() - 1);
    auto bottom = VRoomPlayerInfoSprite::Create<VBottomPlayerInfoSprite>(g, true, false);
    EXPECT_EQ(bottom->GetCover()->GetY(), S(-10));
    EXPECT_EQ(bottom->GetHintOffset(), S(-10));
    // The 11 is a plain pixel count and is not scaled, unlike the cover's S(-10) above. At scale 1
    // the sign lands at 39 - 11 = 28.
    EXPECT_EQ(bottom->GetAssociatorSign()->GetY(), bottom->GetNameLabel()->GetY() - 11);
  }
}

// Walks the grade through the edges of each star band. Grades 1 to 10 show as many stars in frame
// 0; 11 gives two and 19 gives ten in frame 1; 20 gives one and 29 gives ten in frame 2. Outside
// that range no star shows.
TEST_F(SeatCardTest, GuildStarsShowTheGradeByCountAndFrame) {
  VGameBase& g = LoadGame();
  auto card = VRoomPlayerInfoSprite::Create<VRightPlayerInfoSprite>(g, false, false);
  VConsortiaGradeStarsSprite* stars = card->GetGuildStars();
  EXPECT_FALSE(stars->GetEnabled());
  EXPECT_EQ(stars->GetWidth(), stars->GetSign()->GetWidth());
  EXPECT_EQ(stars->GetStar(3)->GetX(), S(82));
  EXPECT_EQ(stars->GetStar(3)->GetY(), S(40));
  card->SetConsortia(Gbk("公会"));
  EXPECT_TRUE(stars->GetVisible());
  struct {
    int32_t Grade, Count, Frame;
  } const cases[] = {{10, 10, 0}, {11, 2, 1}, {19, 10, 1}, {20, 1, 2}, {29, 10, 2}, {30, 0, 0},
                     {-1, 0, 0},  {0, 0, 0},  {1, 1, 0},   {5, 5, 0},  {1000, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "grade " << c.Grade);
    card->SetConsortiaGrade(c.Grade);
    // The number keeps the raw grade even where no star is drawn, so -1 and 1000 are stored as
    // they came.
    EXPECT_EQ(card->GetConsortiaGradeNumber()->GetValue(), c.Grade);
    for (int32_t i = 0; i < 10; ++i) {
      EXPECT_EQ(stars->GetStar(i)->GetVisible(), i < c.Count) << "star " << i;
      // A hidden star's frame is left unchecked, since nothing shows it.
      if (i < c.Count) {
        EXPECT_EQ(stars->GetStar(i)->GetFrameIndex(), c.Frame) << "star " << i;
      }
    }
  }
  // Without a guild the stars go and fall back to grade 0.
  card->SetConsortiaGrade(15);
  // A guild name made only of blanks counts as no guild. The grade is set to 15 first so that
  // there are stars to take away; with none lit the check below would prove nothing.
  card->SetConsortia("   ");
  EXPECT_FALSE(stars->GetVisible());
  for (int32_t i = 0; i < 10; ++i) EXPECT_FALSE(stars->GetStar(i)->GetVisible());
}

TEST_F(SeatCardTest, PetMoneyPopsUpWithTheSignOfTheValueAndGoesAtTheEnd) {
  VGameBase& g = LoadGame();
  // AddSprite takes the card over and returns a plain pointer to it. The card has to be in the
  // engine here, because the pop-up only runs when the engine ticks.
  auto* card = g.GetEngine().AddSprite(VRoomPlayerInfoSprite::Create<VBottomPlayerInfoSprite>(g, true, false));
  struct {
    int64_t Value;
    const char* Clip;
    // Cells 0 to 9 are the digits, 10 is the plus and 11 the minus. So -12 reads 2, 1, 11 from the
    // right. Zero has no sign and uses the PetMoneyDec clip, and the last case is too large for 32
    // bits.
    std::vector<int32_t> Cells;  // least significant first, the sign last
  } const cases[] = {{0, "PetMoneyDec", {0}}, {5, "PetMoneyInc", {5, 10}}, {-12, "PetMoneyDec", {2, 1, 11}},
                     {1234567890123LL, "PetMoneyInc", {3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 10}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.Value);
    const int32_t before = card->GetChildren().Count();
    // The pop-up is added to the card at once, but its timing waits in the returned action until
    // Invoke. The caller keeps the action alive while it runs.
    std::unique_ptr<TAbstractAction> action = card->ShowPetMoney(c.Value);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(card->GetChildren().Count(), before + 1);
    // The new child was appended, so its index equals the count taken before the call.
    auto* popup = dynamic_cast<VShowHideSprite*>(card->GetChildren().GetItem(before));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetX(), S(250));
    EXPECT_EQ(popup->GetY(), S(20));
    auto* number = dynamic_cast<VBmpNumberSprite*>(popup->GetChildren().GetItem(0));
    ASSERT_NE(number, nullptr);
    VBitmapClip* clip = g.GetClips().GetClip(c.Clip);
    EXPECT_EQ(number->GetClip(), clip);
    EXPECT_EQ(number->GetValue(), c.Value);
    EXPECT_EQ(number->GetShowPlus(), c.Value > 0);
    EXPECT_EQ(number->GetAlign(), 2);
    EXPECT_EQ(number->GetWidth(), S(200));
    EXPECT_EQ(number->GetHeight(), clip->GetCellHeight());
    // Neighbouring digits overlap by two pixels, a fixed amount that does not follow the scale.
    EXPECT_EQ(number->GetDigitAdvance(), clip->GetCellWidth() - 2);
    // Nothing has been drawn yet, so the test lays the digits out itself before reading them.
    number->BuildDigits();
    std::vector<int32_t> cells;
    for (const TNumberDrawPicIndex& digit : number->GetDigits()) cells.push_back(digit.Index);
    EXPECT_EQ(cells, c.Cells);
    // Fade in 500, stay 1000, fade out 300, then the pop-up is gone.
    const std::weak_ptr<const void> life = popup->GetLifeToken();
    action->Invoke();
    Advance(g.GetEngine(), 100);
    EXPECT_TRUE(popup->GetVisible());
    // With the 100 ms before, 2000 ms have passed, 200 more than the 1800 the three phases take
    // together.
    Advance(g.GetEngine(), 1900);
    EXPECT_TRUE(action->IsDone());
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(card->GetChildren().Count(), before);
  }
  // Each seat puts its pop-up in its own place; the base class makes none.
  auto right = VRoomPlayerInfoSprite::Create<VRightPlayerInfoSprite>(g, false, false);
  // The action is declared after its card and so is destroyed before it; in the other order it
  // would outlive the sprites it works on.
  auto rightAction = right->ShowPetMoney(3);
  EXPECT_EQ(right->GetChildren().GetItem(right->GetChildren().Count() - 1)->GetY(), S(230));
  auto top = VRoomPlayerInfoSprite::Create<VTopPlayerInfoSprite>(g, false, false);
  auto topAction = top->ShowPetMoney(3);
  EXPECT_EQ(top->GetChildren().GetItem(top->GetChildren().Count() - 1)->GetX(), S(80));
  // Cancelled, the chain makes its calls at once and the pop-up goes.
  FreeActionChain(topAction);
}

TEST_F(SeatCardTest, CupsShowForTheirTimeAndOtherKindsDoNothing) {
  VGameBase& g = LoadGame();
  auto* card = g.GetEngine().AddSprite(VRoomPlayerInfoSprite::Create<VLeftPlayerInfoSprite>(g, false, false));
  // A position other than zero shows that GetCupRect answers in screen coordinates: at scale 1 the
  // cup starts at 100 + 165 = 265 and 50 + 86 = 136.
  card->SetPos(100, 50);
  VBitmapSprite* pk = card->GetPKCup();
  VBitmapSprite* general = card->GetGeneralCup();
  EXPECT_FALSE(pk->GetVisible());
  EXPECT_FALSE(pk->GetEnabled());
  EXPECT_EQ(card->GetCupRect(0), TRect::FromSize(100 + S(165), 50 + S(86), pk->GetWidth(), pk->GetHeight()));
  // Kinds 0 and 1 are the two cups; another kind gives an empty rectangle.
  EXPECT_EQ(card->GetCupRect(2), TRect{});

  const int32_t animations = card->AnimationCount();
  card->ShowCupSign(2, 1000);
  // The animation count shows that the unknown kind did not even queue a timer, which hidden cups
  // alone would not prove.
  EXPECT_EQ(card->AnimationCount(), animations);
  EXPECT_FALSE(pk->GetVisible());
  EXPECT_FALSE(general->GetVisible());

  card->ShowCupSign(1, 500);
  EXPECT_TRUE(general->GetVisible());
  EXPECT_EQ(card->GetChildren().IndexOf(general), card->GetChildren().Count() - 1);
  Advance(g.GetEngine(), 450);
  EXPECT_TRUE(general->GetVisible());
  // 550 ms have now passed against the 500 asked for; at 450 the cup was still up.
  Advance(g.GetEngine(), 100);
  EXPECT_FALSE(general->GetVisible());

  card->ShowCupSign(0, 10000);
  EXPECT_TRUE(pk->GetVisible());
  // A time of zero hides the cup at once, although the 10 second showing before it is still
  // running.
  card->ShowCupSign(0, 0);
  EXPECT_FALSE(pk->GetVisible());
}

TEST_F(SeatCardTest, TheRightCardDimsAfterItsFirstFadeOutAndBrightensOnTheMouse) {
  VGameBase& g = LoadGame();
  auto* card = g.GetEngine().AddSprite(VRoomPlayerInfoSprite::Create<VRightPlayerInfoSprite>(g, false, false));
  AbstractSprite* cover = card->GetCover();
  AbstractSprite* member = card->GetAssociatorSign();
  // The card starts at 0.6, holds that for 400 ms, then jumps to 1.0 and fades to 0.7 over 800 ms.
  // The odd steps of 399, 2 and 1 ms land on each side of those changes, because a new phase
  // begins only on the tick after the old one ends.
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0.6f);
  Advance(g.GetEngine(), 399);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0.6f);
  Advance(g.GetEngine(), 2);  // the hold ends
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0.6f);
  Advance(g.GetEngine(), 1);  // the fade-out begins: from 1.0 down
  EXPECT_GT(cover->GetAlpha(), 0.99f);
  EXPECT_GT(member->GetAlpha(), 0.99f);
  Advance(g.GetEngine(), 399);
  // 400 ms into the 800 ms fade: 1.0 - 0.3 * 400 / 800 = 0.85. The tolerance is worth about five
  // milliseconds of fading.
  EXPECT_NEAR(cover->GetAlpha(), 0.85f, 0.002f);
  Advance(g.GetEngine(), 500);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0.7f);
  EXPECT_FLOAT_EQ(member->GetAlpha(), 0.7f);
  Advance(g.GetEngine(), 5000);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0.7f);

  // The mouse over the cover brings both back within 200 ms; leaving dims them again.
  const TPoint at = cover->GetAbsolutePos();
  g.GetEngine().MouseMove(0, at.X + cover->GetWidth() / 2, at.Y + cover->GetHeight() - 3);
  // Makes sure the chosen point really hits the cover and not a sprite lying over it, since the
  // checks below depend on the hover.
  ASSERT_TRUE(cover->GetHovered());
  Advance(g.GetEngine(), 200);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(member->GetAlpha(), 1.0f);
  Advance(g.GetEngine(), 3000);
  // Full brightness lasts as long as the mouse stays; the dimming does not restart by itself.
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 1.0f);
  g.GetEngine().MouseMove(0, 1000, 700);
  Advance(g.GetEngine(), 1300);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 0.7f);
  EXPECT_FLOAT_EQ(member->GetAlpha(), 0.7f);
  // The savvy sign's hover counts as the cover's.
  card->GetSavvySign()->GetSign()->DoMouseEnter();
  Advance(g.GetEngine(), 200);
  EXPECT_FLOAT_EQ(cover->GetAlpha(), 1.0f);

  // The bottom card never dims.
  auto bottom = VRoomPlayerInfoSprite::Create<VBottomPlayerInfoSprite>(g, true, false);
  // There is no fade object at all, so code that works on the fade has to allow for null.
  EXPECT_EQ(bottom->GetCoverFade(), nullptr);
}

TEST_F(SeatCardTest, TheOwnAndTheOnlookersBottomCards) {
  VGameBase& g = LoadGame();
  auto own = VRoomPlayerInfoSprite::Create<VBottomPlayerInfoSprite>(g, true, false);
  auto onlooker = VRoomPlayerInfoSprite::Create<VBottomPlayerInfoSprite>(g, false, false);
  auto* ownCover = static_cast<VBitmapSprite*>(own->GetCover());
  auto* onlookerCover = static_cast<VBitmapSprite*>(onlooker->GetCover());
  // Comparing pointers is enough because the surface store hands out the same object when asked
  // again for the same name.
  EXPECT_EQ(ownCover->GetSurface(), g.GetSurfaces().GetSurface("BottomCover", 1, 1, true));
  EXPECT_EQ(onlookerCover->GetSurface(), g.GetSurfaces().GetSurface("TopCover", 1, 1, true));
  EXPECT_TRUE(own->GetExperienceArea()->GetVisible());
  EXPECT_FALSE(onlooker->GetExperienceArea()->GetVisible());
  EXPECT_TRUE(own->GetPetSign()->GetButtonsAllowed());
  EXPECT_FALSE(onlooker->GetPetSign()->GetButtonsAllowed());
  EXPECT_EQ(onlooker->GetPetInfo(), nullptr);
  VPetInfoSprite* panel = own->GetPetInfo();
  ASSERT_NE(panel, nullptr);
  // Like the big avatar window, the panel belongs to the root, so hiding the card alone would
  // leave it on the screen. HideWithPetInfo below takes both away.
  EXPECT_EQ(panel->GetParent(), &g.GetEngine().GetRoot());
  EXPECT_EQ(panel->GetX(), S(636));
  EXPECT_EQ(panel->GetY(), S(626));
  EXPECT_FALSE(panel->GetVisible());
  // Both carry the net-speed sign and the run-away and connection-lost signs.
  for (VRoomPlayerInfoSprite* card : {own.get(), onlooker.get()}) {
    VStrMotiveFrame* speed = card->GetNetSpeed();
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetParent(), card->GetAvatarLayer());
    EXPECT_EQ(speed->GetX(), S(-2));
    EXPECT_EQ(speed->GetY(), S(40));
    EXPECT_EQ(speed->GetFrameTime(), 200);
    EXPECT_TRUE(speed->GetVisible());
    ASSERT_NE(card->GetRunAwaySign(), nullptr);
    EXPECT_FALSE(card->GetRunAwaySign()->GetVisible());
    card->SetRunAwaySign(true);
    card->SetBreakLineSign(true);
    EXPECT_TRUE(card->GetRunAwaySign()->GetVisible());
    EXPECT_TRUE(card->GetBreakLineSign()->GetVisible());
  }
  // The info button's toggle works on the own card only.
  own->TogglePetInfo();
  EXPECT_TRUE(panel->GetVisible());
  // If the onlooker's toggle reached the panel, it would close it here and the own toggle on the
  // next line would open it again, so the check after that would fail.
  onlooker->TogglePetInfo();
  own->TogglePetInfo();
  EXPECT_FALSE(panel->GetVisible());
  own->TogglePetInfo();
  own->HideWithPetInfo();
  EXPECT_FALSE(own->GetVisible());
  EXPECT_FALSE(panel->GetVisible());
  // The top card has neither net-speed sign nor panel.
  auto top = VRoomPlayerInfoSprite::Create<VTopPlayerInfoSprite>(g, false, false);
  EXPECT_EQ(top->GetNetSpeed(), nullptr);
  EXPECT_EQ(top->GetPetInfo(), nullptr);
}

TEST_F(SeatCardTest, ACompactLoserCardHasNoCupsBigAvatarOrNetSpeedSign) {
  VGameBase& g = LoadGame();
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "own" : "other");
    auto loser = VRoomPlayerInfoSprite::Create<VLoserPlayerInfoSprite>(g, own, true);
    EXPECT_EQ(loser->GetPKCup(), nullptr);
    EXPECT_EQ(loser->GetGeneralCup(), nullptr);
    EXPECT_EQ(loser->GetBigAvatarWindow(), nullptr);
    EXPECT_EQ(loser->GetNetSpeed(), nullptr);
    EXPECT_EQ(loser->GetRunAwaySign(), nullptr);
    EXPECT_EQ(loser->GetPetInfo(), nullptr);
    EXPECT_EQ(loser->GetCoverFade(), nullptr);
    EXPECT_EQ(loser->GetCupRect(0), TRect{});
    // These three calls address parts that a compact card lacks; they have to return quietly and
    // not follow a null pointer.
    loser->ShowCupSign(0, 1000);
    loser->SetRunAwaySign(true);
    loser->ToggleBigAvatar();
    EXPECT_EQ(loser->GetExperienceBackground()->GetVisible(), own);
    EXPECT_EQ(loser->GetExperienceBackground()->GetParent(), loser->GetCover());
    EXPECT_EQ(loser->GetCover()->GetChildren().IndexOf(loser->GetExperienceBackground()), 0);
    EXPECT_EQ(static_cast<VBitmapSprite*>(loser->GetCover())->GetSurface(),
              g.GetSurfaces().GetSurface("LoserCover", 1, 1, true));
    EXPECT_EQ(loser->GetAvatarFrame()->GetSurface(), g.GetSurfaces().GetSurface("LoserVisualizeCover", 1, 1, true));
    VStrMotiveFrame* light = loser->GetLoserLight();
    // The light is the lowest child, so it shines from behind the card, and it is already playing
    // when the card is made.
    EXPECT_EQ(loser->GetChildren().IndexOf(light), 0);
    EXPECT_EQ(light->GetStripAlpha(), 100);
    EXPECT_EQ(light->GetY(), S(-37));
    EXPECT_EQ(light->GetState(), VMotiveFrame::StatePlaying);
    // The settlement shows the shadow and the declarer sign.
    loser->SetReady(false);
    loser->SetDealerSign(true);
    EXPECT_TRUE(loser->GetShadow()->GetVisible());
    EXPECT_TRUE(loser->GetDealerSign()->GetVisible());
    loser->SetReady(true);
    EXPECT_FALSE(loser->GetShadow()->GetVisible());
  }
}

TEST_F(SeatCardTest, TheAvatarFrameOpensTheBigAvatarWindowAndItsButtonClosesIt) {
  VGameBase& g = LoadGame();
  VSpriteEngine& engine = g.GetEngine();
  auto* card = engine.AddSprite(VRoomPlayerInfoSprite::Create<VBottomPlayerInfoSprite>(g, true, false));
  card->SetPos(300, 600);
  card->SetVisualize({1, 1, 1, 1, 1});
  VBitmapSprite* window = card->GetBigAvatarWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->GetVisible());
  ASSERT_NE(card->GetBigAvatar()->GetSurface(), nullptr);
  EXPECT_GT(card->GetBigAvatar()->GetWidth(), S(85));
  EXPECT_EQ(card->GetBigAvatarBackground()->GetX(), S(18));
  EXPECT_EQ(card->GetBigAvatarClose()->GetX(), S(129));

  Click(engine, card->GetAvatarFrame());
  EXPECT_TRUE(window->GetVisible());
  // Opening also moves the window to the end of the engine's list, above sprites added later.
  EXPECT_EQ(engine.GetSprites().IndexOf(window), engine.GetSprites().Count() - 1);
  Click(engine, card->GetBigAvatarClose());
  EXPECT_FALSE(window->GetVisible());
  card->ToggleBigAvatar();
  EXPECT_TRUE(window->GetVisible());
  card->CloseBigAvatar();
  EXPECT_FALSE(window->GetVisible());

  // The window outlives a freed card; its button then reaches nothing.
  card->ToggleBigAvatar();
  // The button is fetched while the card still exists, because the card pointer is invalid after
  // the delete below.
  VButtonSprite* close = card->GetBigAvatarClose();
  engine.GetSprites().DeleteSprite(card);
  // The button's handler has to notice that its card is gone. The window staying visible shows
  // that the click did nothing.
  Click(engine, close);
  EXPECT_TRUE(window->GetVisible());
  // And a card whose window went with the screen's sprites no longer reaches it.
  auto other = VRoomPlayerInfoSprite::Create<VLeftPlayerInfoSprite>(g, false, false);
  // This card was never given to the engine, so it survives the clearing while its window does
  // not. It has to report null from then on, and the calls after that must cope, including the one
  // that sets a new avatar.
  engine.GetSprites().Clear();
  EXPECT_EQ(other->GetBigAvatarWindow(), nullptr);
  other->ToggleBigAvatar();
  other->CloseBigAvatar();
  other->SetVisualize({2, 1, 1, 1, 1});
}

TEST_F(SeatCardTest, AGradeAdvanceSparksThenShakesTheGradeLabelAndPutsItBack) {
  VGameBase& g = LoadGame();
  auto* card = g.GetEngine().AddSprite(VRoomPlayerInfoSprite::Create<VTopPlayerInfoSprite>(g, false, false));
  VBitmapSprite* grade = card->GetGradeLabel();
  const TPoint home{grade->GetX(), grade->GetY()};
  card->PlayGradeAdvance();
  VCircleLightFlashEffectSprite* spark = card->GetSpark();
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->GetParent(), card->GetAvatarLayer());
  EXPECT_EQ(spark->GetRadius(), S(50));
  EXPECT_DOUBLE_EQ(spark->GetDensity(), 0.15);
  // The shake waits for about four seconds of sparks: none at 3950 ms, one animation at 4050.
  Advance(g.GetEngine(), 3950);
  EXPECT_EQ(grade->AnimationCount(), 0);
  Advance(g.GetEngine(), 100);
  ASSERT_EQ(grade->AnimationCount(), 1);
  // Within the shake the label stays within 3 pixels of home, on the vertical only.
  int32_t lowest = home.Y, highest = home.Y;
  // Steps of 5 ms, finer than Advance would take, so that both ends of the swing are seen and not
  // jumped over.
  for (int i = 0; i < 170; ++i) {
    g.GetEngine().Tick(5);
    EXPECT_EQ(grade->GetX(), home.X);
    lowest = std::min(lowest, grade->GetY());
    highest = std::max(highest, grade->GetY());
  }
  EXPECT_EQ(lowest, home.Y - 3);
  EXPECT_EQ(highest, home.Y + 3);
  Advance(g.GetEngine(), 200);
  EXPECT_EQ(grade->AnimationCount(), 0);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((TPoint{grade->GetX(), grade->GetY()}), home);
  // The spark stays after its run; it does not free itself.
  Advance(g.GetEngine(), 1000);
  EXPECT_EQ(card->GetSpark(), spark);
  EXPECT_EQ(spark->GetParent(), card->GetAvatarLayer());
}

TEST_F(SeatCardTest, AMissingPictureRaisesAndLeavesNoCard) {
  // Loads just these three lists, so a picture the right card needs from elsewhere is absent.
  // Create then throws before it can return a half-built card.
  VGameBase& g = LoadGame({"pic\\SystemTool\\SystemTool.xml", "Pic\\Associator\\Associator.xml", "pic\\Pet\\Pet.xml"});
  EXPECT_ANY_THROW(VRoomPlayerInfoSprite::Create<VRightPlayerInfoSprite>(g, false, false));
}

TEST_F(SeatCardTest, Screenshot) {
  VGameBase& g = LoadGame();
  VSpriteEngine& engine = g.GetEngine();
  struct {
    std::unique_ptr<VRoomPlayerInfoSprite> Card;
    int32_t X, Y;
  } cards[] = {{VRoomPlayerInfoSprite::Create<VBottomPlayerInfoSprite>(g, true, false), 360, 600},
               {VRoomPlayerInfoSprite::Create<VRightPlayerInfoSprite>(g, false, false), 810, 250},
               {VRoomPlayerInfoSprite::Create<VTopPlayerInfoSprite>(g, false, false), 360, 20},
               {VRoomPlayerInfoSprite::Create<VLeftPlayerInfoSprite>(g, false, false), 10, 250},
               {VRoomPlayerInfoSprite::Create<VLoserPlayerInfoSprite>(g, false, true), 360, 330}};
  int n = 0;
  for (auto& entry : cards) {
    VRoomPlayerInfoSprite* card = engine.AddSprite(std::move(entry.Card));
    card->SetPos(entry.X, entry.Y);
    // The counter goes up here, before the later lines use it, so the cards are numbered 1 to 5 in
    // table order.
    card->SetPlayerName(Gbk("玩家") + std::to_string(++n));
    card->SetSubTitle(Gbk("新手"));
    card->SetGrade(12);
    card->SetMoney(123456);
    card->SetVisualize({1, 1, 1, 1, 1});
    card->SetConsortia(Gbk("公会"));
    // Gives guild grades 17, 22, 27, 32 and 37. The first three fall in the star bands; the last
    // two lie beyond 29, the highest grade seen above with stars.
    card->SetConsortiaGrade(12 + 5 * n);
    card->SetReady(n != 3);
    card->SetDealerSign(n == 2);
  }
  // Long enough for the right card's 400 ms hold and 800 ms fade, so it is captured in its
  // settled, dimmed state.
  Advance(engine, 1500);
  const auto path = WriteScreenshot(engine, "seat-cards", 1024, 768);
  // Only the file's existence is checked; how the cards look is left to whoever opens the picture.
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
