/*
 * Checks what the table does when a hand ends: how many coins a loss is worth, which sound and
 * banner a result gets, where the settlement cards stand, and how the money and settlement
 * animations run. The pure rules are tested as tables of cases. The other tests share a fixture
 * that puts a finished game into the data, lets the table or the settlement screen read it, and
 * moves time on with Tick before looking at the sprites. Pictures are recognised by surface
 * pointer, since the surface list gives the same object for the same name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hall/PlayerInfoSprite.h"
#include "hall/RoomPlayerInfoSprite.h"
#include "model/CardType.h"
#include "model/InRoomType.h"
#include "model/SoundCfg.h"
#include "shell/SystemTool.h"
#include "sprites/MotiveFrame.h"
#include "sprites/ZoomSprite.h"
#include "table/BalanceSprite.h"
#include "table/KRTHandCard.h"
#include "table/MianBan.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "table/PopupOperateSprite.h"
#include "tests/support/SoundFixtures.h"
#include "tests/table/TableProcessFixture.h"
#include "widgets/ControlSprite.h"
#include "widgets/ShowHideSprite.h"

namespace {

// Copies the child pointers into a vector so that callers can use a range loop; the sprites stay
// owned by their parent.
std::vector<AbstractSprite*> ChildrenOf(AbstractSprite* sprite) {
  std::vector<AbstractSprite*> children;
  for (int i = 0; i < sprite->GetChildren().Count(); ++i) children.push_back(sprite->GetChildren().GetItem(i));
  return children;
}

// Coins are the loss divided by the unit, rounded up: -1001 at 100 gives 11 and -1 still gives 1.
// A gain, a zero change or a unit of 0 or less gives none, and large losses stop at
// kMaxCoinsPerSeat. The kMin row is there because the smallest int64_t has no positive
// counterpart, so plainly negating it would overflow.
TEST(HandEnd, CoinsPerLosingSeat) {
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t change;
    int32_t unit;
    int32_t coins;
  } cases[] = {
      {-1000, 100, 10}, {-1001, 100, 11}, {-1, 100, 1},         {0, 100, 0},
      {500, 100, 0},    {-1000, 0, 0},    {-1000, -5, 0},       {-1'000'000, 1, kMaxCoinsPerSeat},
      {kMin, 1, kMaxCoinsPerSeat},        {-49, 1, 49},
  };
  for (const Case& c : cases) EXPECT_EQ(CoinCount(c.change, c.unit), c.coins) << c.change << " / " << c.unit;
}

// Kinds 0 to 2 are wins of the banker's side and 3 to 5 wins of the other side, so the two sides
// hear opposite sounds. Kinds 6 and 7 are silent for both.
TEST(HandEnd, ResultSoundBySideAndKind) {
  for (uint8_t kind = 0; kind < 8; ++kind) {
    const uint8_t banker = kind <= 2 ? kResultSoundVictory : kind <= 5 ? kResultSoundLose : kResultSoundNone;
    const uint8_t other = kind <= 2 ? kResultSoundLose : kind <= 5 ? kResultSoundVictory : kResultSoundNone;
    EXPECT_EQ(ResultSoundFor(kind, true), banker) << int(kind);
    EXPECT_EQ(ResultSoundFor(kind, false), other) << int(kind);
  }
}

// The second argument is the banker's seat. Winners stand around X 420 and losers around X 360: a
// row of three spreads to both sides of that column (85, 420, 755 or 50, 360, 670), while a lone
// card takes the column itself.
TEST(Settlement, CardPlacesByResultKind) {
  // The banker alone wins: it stands above the three others in seat order.
  const auto sweep = BalanceSeatPlaces(1, 1);
  EXPECT_TRUE(sweep[1].Winner);
  EXPECT_EQ(sweep[1].X, 420);
  EXPECT_EQ(sweep[1].Y, 260);
  EXPECT_EQ(sweep[0].X, 50);
  EXPECT_EQ(sweep[2].X, 360);
  EXPECT_EQ(sweep[3].X, 670);
  for (size_t seat : {0u, 2u, 3u}) {
    EXPECT_FALSE(sweep[seat].Winner);
    EXPECT_EQ(sweep[seat].Y, 580);
  }
  // The catching side wins: three winners above, the banker below.
  const auto caught = BalanceSeatPlaces(4, 1);
  EXPECT_FALSE(caught[1].Winner);
  EXPECT_EQ(caught[1].X, 360);
  EXPECT_EQ(caught[1].Y, 580);
  EXPECT_EQ(caught[0].X, 85);
  EXPECT_EQ(caught[2].X, 420);
  EXPECT_EQ(caught[3].X, 755);
}

// Kinds 0 to 2 each have a banner of their own. For kinds 3 to 5 the level count decides: 3, 5 and
// 8 use a ready strip, other counts such as 2 and 9 are composed, and 0 shows nothing.
TEST(Settlement, BannerByKindAndLevels) {
  struct Case {
    uint8_t kind;
    int32_t levels;
    TBalanceBanner banner;
  } cases[] = {
      {0, 0, TBalanceBanner::DaGuangStrip}, {1, 0, TBalanceBanner::XiaoGuang},  {2, 1, TBalanceBanner::GuoZhuang},
      {4, 5, TBalanceBanner::LevelStrip},   {3, 3, TBalanceBanner::LevelStrip}, {5, 8, TBalanceBanner::LevelStrip},
      {4, 2, TBalanceBanner::Composed},     {3, 9, TBalanceBanner::Composed},   {4, 0, TBalanceBanner::None},
      {6, 0, TBalanceBanner::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseBalanceBanner(c.kind, c.levels), c.banner) << int(c.kind) << " " << c.levels;
}

class HandEndTest : public PaiRoomProcessTest {
 protected:
  void SetUp() override {
    PaiRoomProcessTest::SetUp();
    LoadSoundConfig();
  }
  // The sound config is loaded last but also freed last, so it is still there while the base
  // fixture tears down.
  void TearDown() override {
    PaiRoomProcessTest::TearDown();
    FreeSoundConfig();
  }
  // Needs a table, because the switch belongs to the process; call it after Make.
  void SoundOff() { process->GetSystemTool()->SetSoundOff(true); }
  // Looks for a part of the name over everything logged since the log was last cleared, so it
  // cannot tell when a sound was played.
  bool Played(const std::string& name) {
    for (const SoundLog::Play& play : sounds.Log().Plays)
      if (play.Name.find(name) != std::string::npos) return true;
    return false;
  }
  // Sprites of the layer that hold coins (the groups the coin flight made).
  int CoinGroups() {
    int groups = 0;
    for (AbstractSprite* child : ChildrenOf(process->GetForm()->GetLayer())) {
      // A sprite without children has to be skipped here, or it would pass the check below without
      // holding a single coin.
      if (child->IsDead() || child->GetChildren().Count() == 0) continue;
      bool coins = true;
      // One child that is not a bitmap with the JinBi surface is enough to rule the whole group
      // out.
      for (AbstractSprite* inner : ChildrenOf(child))
        if (auto* picture = dynamic_cast<VBitmapSprite*>(inner);
            picture == nullptr || picture->GetSurface() != process->GameBase().GetSurfaces().GetSurface("JinBi", 1, 1, true))
          coins = false;
      if (coins) ++groups;
    }
    return groups;
  }
  // A played game: the banker (seat 3) lost to the catching side.
  void Settle(uint8_t kind, int32_t levels, int64_t ownChange, int32_t unit = 10) {
    // The kind alone says who won; the money follows ownChange, with the opposite amount for the
    // banker. A banker's win therefore needs a negative ownChange: Settle(1, 1, -500) gives seat 3
    // a gain of 500. The two remaining seats keep the round money they had.
    data.SetBankerSeat(3);
    data.SetBidPoints(80);
    data.SetPoints(120);
    data.SetResultKind(kind);
    data.SetLevelChange(levels);
    data.SetValue16(unit);
    for (int32_t seat = 0; seat < 4; ++seat) data.GetPlayer(seat)->SetMoney(10000);
    data.GetMyPlayer()->SetRoundMoney(ownChange);
    data.GetPlayer(3)->SetRoundMoney(-ownChange);
  }

  // As a member it exists before SetUp and until after TearDown, so it covers the whole life of
  // the table.
  RecordingSoundBackendScope sounds;
};

TEST_F(HandEndTest, TrumpInformationShowsTheNumbersOrTheNoTrumpSign) {
  TPaiRoomProcess& table = Make();
  // A zero second argument selects the no-trump picture; the later call with 3 and 45 selects the
  // label with numbers.
  table.ShowZhuInfo(2, 0, 0);
  VPopupOperateSprite* bubble = table.GetForm()->GetPopupC();
  ASSERT_NE(bubble, nullptr);
  // The item, then the bubble's light.
  auto* sign = dynamic_cast<VBitmapSprite*>(bubble->GetItem(bubble->ItemCount() - 2));
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(sign->GetSurface(), table.GameBase().GetSurfaces().GetSurface("wuzhu1", 1, 1, true));

  table.ShowZhuInfo(2, 3, 45);
  VPopupOperateSprite* second = table.GetForm()->GetPopupC();
  ASSERT_NE(second, nullptr);
  auto* label = dynamic_cast<VBitmapSprite*>(second->GetItem(second->ItemCount() - 2));
  ASSERT_NE(label, nullptr);
  // A copy of the label with the numbers drawn in: its own picture, not the list's.
  EXPECT_TRUE(label->GetOwnsSurface());
  AbstractSurface* plain = table.GameBase().GetSurfaces().GetSurface("ZhuInfoLabel", 1, 1, true);
  EXPECT_EQ(label->GetSurface()->GetWidth(), plain->GetWidth());
  const TPixelsBuf drawnPixels = SurfacePixels(*label->GetSurface()), plainPixels = SurfacePixels(*plain);
  // Only rows 11 to 34 are compared, and a single differing pixel proves that something was drawn
  // over the plain label.
  bool drawn = false;
  for (int32_t y = 11; y < 11 + 24 && !drawn; ++y)
    for (int32_t x = 0; x < plain->GetWidth() && !drawn; ++x)
      drawn = PixelsBufGetPixel(drawnPixels, x, y) != PixelsBufGetPixel(plainPixels, x, y);
  EXPECT_TRUE(drawn);
}

TEST_F(HandEndTest, MoneyEventNumbersCoinsAndRevenue) {
  struct Case {
    const char* name;
    std::vector<int64_t> amounts;
    int32_t revenue;
    int32_t unit;
    int coinGroups;
  } cases[] = {
      {"two losing seats", {300, -100, 0, -200}, 25, 100, 2},
      {"revenue -1 hidden", {300, -300}, -1, 100, 1},
      {"a change of 0 flies nothing", {0, 0, 0, 0}, 5, 100, 0},
      {"no join value flies nothing", {300, -100, 0, -200}, 5, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a new table, so numbers, coins and revenue pictures of the case before cannot
    // be counted again.
    process.reset();
    TPaiRoomProcess& table = Make();
    SoundOff();
    data.SetValue16(c.unit);
    table.ShowChongGuan(1, 88, {MakeCard(5, kSuitHearts), MakeCard(10, kSuitHearts)}, c.amounts, c.revenue);
    // Only the amounts present have a number, each on its seat's card.
    int numbers = 0;
    for (int32_t view = 0; view < 4; ++view) {
      for (AbstractSprite* child : ChildrenOf(table.GetForm()->GetPlayerInfo(view)))
        if (dynamic_cast<VShowHideSprite*>(child)) ++numbers;
    }
    // A change of 0 still gets a number, so four amounts give four numbers, although only the two
    // negative ones send coins. The case with two amounts leaves the other two cards without any.
    EXPECT_EQ(numbers, static_cast<int>(c.amounts.size())) << c.name;
    int revenueShown = 0, revenueHidden = 0;
    AbstractSurface* revenue = table.GameBase().GetSurfaces().GetSurface("Revenue", 1, 1, true);
    for (AbstractSprite* child : ChildrenOf(table.GetForm()->GetLayer()))
      if (auto* p = dynamic_cast<VBitmapSprite*>(child); p && !p->IsDead() && p->GetSurface() == revenue)
        (p->GetVisible() ? revenueShown : revenueHidden)++;
    // The revenue picture exists in both cases; a revenue of -1 only makes it invisible, which is
    // why shown and hidden ones are counted apart.
    EXPECT_EQ(revenueShown, c.revenue >= 0 ? 1 : 0) << c.name;
    EXPECT_EQ(revenueHidden, c.revenue >= 0 ? 0 : 1) << c.name;
    EXPECT_EQ(CoinGroups(), c.coinGroups) << c.name;
    // The bubble, winner light, coins and the last wait: the row and revenue go, the
    // numbers fade out on their own.
    Tick(3200);
    EXPECT_EQ(CoinGroups(), 0) << c.name;
    Tick(4000);
    // This count leaves out dead sprites, because a number that has ended may still be in its
    // parent's child list.
    numbers = 0;
    for (int32_t view = 0; view < 4; ++view)
      for (AbstractSprite* child : ChildrenOf(table.GetForm()->GetPlayerInfo(view)))
        if (!child->IsDead() && dynamic_cast<VShowHideSprite*>(child)) ++numbers;
    EXPECT_EQ(numbers, 0) << c.name;
  }
}

TEST_F(HandEndTest, PointCardsAndBottomCountersReachTheirPanels) {
  TPaiRoomProcess& table = Make();
  SoundOff();
  const TCardNoArray points = {MakeCard(5, kSuitClubs), MakeCard(13, kSuitClubs)};
  table.TrickResult(1, 0, true, points);
  VDeFenMianBan* panel = table.GetForm()->GetDeFenPanel();
  EXPECT_EQ(panel->GetFirstRow()->CardCount(), 2);
  // The bottom's point card joins the row that the trick started: two cards plus one make three.
  table.BottomRevealed(0, true, {MakeCard(10, kSuitSpades)}, 4, {MakeCard(10, kSuitSpades)});
  EXPECT_EQ(table.GetForm()->GetDeFenPanel()->GetFirstRow()->CardCount(), 3);
  EXPECT_TRUE(table.GetForm()->GetKouDiCounters()->GetFirstNumber()->GetVisible());
  // The total comes from this call and not from the cards in the row. It is read only after time
  // has passed.
  table.ShowPoints(35, 3);
  Tick(3000);
  EXPECT_EQ(table.GetForm()->GetDeFenPanel()->GetPoints(), 35);
}

TEST_F(HandEndTest, GameEndPlaysTheResultSoundAtOnceAndFreezesTheTable) {
  TPaiRoomProcess& table = Make();
  // Kind 4 is a win against the banker in seat 3, and the own seat is 1, so the expected sound is
  // Victory. It is checked before any Tick, which proves that it does not wait for the settlement.
  Settle(4, 2, 500);
  int finishes = 0;
  table.SetOnFinish([&](TProcessCtrl&) { ++finishes; });
  table.GameEnded();
  // The own seat is on the catching side, which won.
  EXPECT_TRUE(Played("Victory"));
  EXPECT_FALSE(Played("Lose"));
  EXPECT_TRUE(table.GetSettlementShown());
  VBalanceSprite* settlement = table.GetSettlement();
  ASSERT_NE(settlement, nullptr);
  EXPECT_TRUE(table.GetForm()->GetLayer()->GetVisible());
  // The layer is still visible right after GameEnded and gone 1300 ms later, together with the
  // four player cards.
  Tick(1300);
  EXPECT_FALSE(table.GetForm()->GetLayer()->GetVisible());
  for (int32_t view = 0; view < 4; ++view) EXPECT_FALSE(table.GetForm()->GetPlayerInfo(view)->GetVisible());
  // Refreshes change nothing any more.
  table.RefreshPlayers();
  EXPECT_FALSE(table.GetForm()->GetPlayerInfo(0)->GetVisible());

  // A click before the banner finds nothing to continue with.
  EXPECT_EQ(settlement->GetContinueArea(), nullptr);
  Tick(4000);
  ASSERT_NE(settlement->GetContinueArea(), nullptr);
  settlement->GetContinueArea()->Click();
  // The second click must be swallowed: the finish callback may run once only, whether clicks or
  // the automatic wait come first.
  settlement->GetContinueArea()->Click();
  EXPECT_EQ(finishes, 1);
  // The auto-continue wait does not fire a second time.
  Tick(9000);
  EXPECT_EQ(finishes, 1);
}

TEST_F(HandEndTest, OnlookerHearsTheSeatAtTheBottom) {
  // The user is put at index 5, outside the playing seats 0 to 3, before the table is made, so the
  // table is built for an onlooker.
  data.SetMyName("watcher");
  TtagUser watcher;
  watcher.Name = "watcher";
  data.SetPlayer(5, watcher);
  TPaiRoomProcess& table = Make();
  Settle(1, 1, 0);
  // The banker's side wins; the onlooker sees seat 1 (not the banker) at the bottom.
  table.GameEnded();
  EXPECT_TRUE(Played("Lose"));
  EXPECT_FALSE(Played("Victory"));
}

TEST_F(HandEndTest, SettlementAutoContinuesOnce) {
  TPaiRoomProcess& table = Make();
  SoundOff();
  Settle(1, 1, -500);
  int finishes = 0;
  table.SetOnFinish([&](TProcessCtrl&) { ++finishes; });
  table.GameEnded();
  EXPECT_FALSE(Played("Victory") || Played("Lose"));
  // After 6 seconds the continue area is there. The wait then runs out within the next 8 seconds
  // and finishes once, and a further 9 seconds must add nothing.
  Tick(6000, 50);
  ASSERT_NE(table.GetSettlement()->GetContinueArea(), nullptr);
  Tick(8000, 50);
  EXPECT_EQ(finishes, 1);
  Tick(9000, 50);
  EXPECT_EQ(finishes, 1);
}

class SettlementTest : public HandEndTest {
 protected:
  VBalanceSprite& Show(uint8_t kind, int32_t levels, int64_t ownChange, int32_t unit = 10) {
    // A second Show in the same test reuses the table that is already there.
    if (!process) Make();
    SoundOff();
    Settle(kind, levels, ownChange, unit);
    // The engine owns the screen and screen_ only borrows it. The result is written to the data
    // before this line because the screen is built from that data.
    screen_ = process->Engine().AddSprite(std::make_unique<VBalanceSprite>(process->GameBase(), data, false, 8000));
    // The action is owned here and not by the engine, so it has to stay alive in show_ for as long
    // as the animation runs.
    show_ = screen_->BuildShowAction();
    show_->Invoke();
    return *screen_;
  }
  // Ends the action before killing the screen it animates, then ticks once so that the engine can
  // deal with the killed sprite. The null checks let TearDown call it again after a test has done
  // so itself.
  void Drop() {
    if (show_) show_->Cancel();
    show_.reset();
    if (screen_) screen_->Kill();
    screen_ = nullptr;
    Tick(10);
  }
  void TearDown() override {
    Drop();
    HandEndTest::TearDown();
  }
  void Run(int total) { Tick(total); }

  VBalanceSprite* screen_ = nullptr;
  std::unique_ptr<TAbstractAction> show_;
};

TEST_F(SettlementTest, CatchingSideWinsFiveLevelsWithTheStrip) {
  VBalanceSprite& s = Show(4, 5, 700);
  // Own seat 1 sits at view 0; the banker, seat 3, at view 2.
  EXPECT_FALSE(s.IsWinnerCard(2));
  EXPECT_TRUE(s.IsWinnerCard(0));
  // The own seat 1 is the middle one of the winners 0, 1 and 2, hence 420. View 3 is seat 0, the
  // leftmost winner at 85, and the banker stands alone at 360.
  EXPECT_EQ(s.GetPlayerCard(0)->GetX(), 420);
  EXPECT_EQ(s.GetPlayerCard(2)->GetX(), 360);
  EXPECT_EQ(s.GetPlayerCard(3)->GetX(), 85);
  // The loser's number holds its final value from the start, while the winner's begins at 0 and
  // reaches 700 during the animation. The winner's card then shows 10000 + 700 = 10700.
  EXPECT_EQ(s.GetMoneyNumber(2)->GetValue(), -700);
  EXPECT_EQ(s.GetMoneyNumber(0)->GetValue(), 0);
  Run(4000);
  ASSERT_NE(s.GetLevelStrip(), nullptr);
  EXPECT_EQ(s.GetLevelStrip()->GetClip(), process->GameBase().GetClips().GetClip("Balance_5JiMotive"));
  EXPECT_EQ(s.GetBanner(), nullptr);
  // The bid panel slid in from the right, the points panel from the left.
  EXPECT_EQ(s.GetBidPanel()->GetX(), 82);
  EXPECT_EQ(s.GetPointsPanel()->GetX(), 500);
  // Without a surrender this picture stays parked beyond the left edge.
  EXPECT_EQ(s.GetSurrenderPicture()->GetX(), -268);
  // A multiple of 1 shows no sign.
  EXPECT_EQ(s.GetMultipleSign()->GetFrameIndex(), -1);
  Run(6000);
  EXPECT_EQ(s.GetMoneyNumber(0)->GetValue(), 700);
  EXPECT_EQ(s.GetPlayerCard(0)->GetMoney(), 10700);
}

TEST_F(SettlementTest, TwoLevelsComposeTheBannerAndASweepSwingsItsPicture) {
  VBalanceSprite& s = Show(4, 2, 100);
  Run(4000);
  ASSERT_NE(s.GetBanner(), nullptr);
  AbstractSurface* digits = process->GameBase().GetSurfaces().GetSurface("Balance_Ji", 1, 1, true);
  const int32_t cell = process->GameBase().GetClips().GetClip("Balance_JiNumber")->GetCellWidth();
  // The composed banner is one digit cell followed by the Balance_Ji picture, so its width is the
  // sum of the two.
  EXPECT_EQ(s.GetBanner()->GetPicture().GetWidth(), cell + digits->GetWidth());
  // The first screen has to go before the second Show, which overwrites both screen_ and show_.
  Drop();

  VBalanceSprite& sweep = Show(1, 1, -300);
  EXPECT_TRUE(sweep.IsWinnerCard(2));
  EXPECT_EQ(sweep.GetPlayerCard(2)->GetX(), 420);
  Run(4000);
  ASSERT_NE(sweep.GetBanner(), nullptr);
  EXPECT_EQ(sweep.GetBanner()->GetWidth(),
            process->GameBase().GetSurfaces().GetSurface("Balance_XiaoGuang", 1, 1, true)->GetWidth());
}

TEST_F(SettlementTest, SurrenderSlidesItsPictureInsteadOfThePointsPanel) {
  data.SetGaveUp(true);
  data.SetMultiple(3);
  VBalanceSprite& s = Show(4, 2, 100);
  data.SetGaveUp(true);
  Run(4000);
  // The two swap roles compared with a normal end: the picture slides in to 620 and the points
  // panel stays outside at -402.
  EXPECT_EQ(s.GetSurrenderPicture()->GetX(), 620);
  EXPECT_EQ(s.GetPointsPanel()->GetX(), -402);
  // A multiple of 3 selects frame 1, whereas a multiple of 1 gives -1 and no sign.
  EXPECT_EQ(s.GetMultipleSign()->GetFrameIndex(), 1);
}

TEST_F(SettlementTest, MoneyCountedExactlyBeyondThirtyTwoBits) {
  // 3,000,000,000 is above the signed 32-bit maximum of 2,147,483,647, so any narrowing on the way
  // would show. The unit of 1 makes the loss worth far more coins than the cap allows, and the end
  // values must still be exact.
  VBalanceSprite& s = Show(4, 2, 3'000'000'000, 1);
  Run(13000);
  EXPECT_EQ(s.GetMoneyNumber(0)->GetValue(), 3'000'000'000);
  EXPECT_EQ(s.GetMoneyNumber(2)->GetValue(), -3'000'000'000);
  EXPECT_EQ(s.GetPlayerCard(0)->GetMoney(), 3'000'010'000);
}

}  // namespace
