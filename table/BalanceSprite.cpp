#include "table/BalanceSprite.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "graphics/ScreenScale.h"
#include "hall/PetSprite.h"
#include "hall/PlayerInfoSprite.h"
#include "hall/RoomPlayerInfoSprite.h"
#include "model/InRoomType.h"
#include "model/SoundManager.h"
#include "sprites/ActionHelper.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "sprites/MotiveFrame.h"
#include "sprites/ZoomSprite.h"
#include "table/BalanceAnimations.h"
#include "table/ChainSteps.h"
#include "widgets/ControlSprite.h"

namespace {

using namespace ChainSteps;

constexpr int kHeadMs = 1000;
constexpr int kBackgroundFadeMs = 200;
constexpr int kCardsFadeMs = 400;
constexpr int kBlinkMs = 200;
constexpr int kPanelMoveMs = 150;
constexpr int kSignWaitMs = 100;
constexpr int kStripWaitMs = 1800;
constexpr int kBannerWaitMs = 1000;
constexpr int kBannerSwingMs = 500;
constexpr int kStripFrameMs = 50;
constexpr int kStripPlayMs = 1700;
constexpr int kContinueBlinkMs = 700;
constexpr int kExperienceFadeInMs = 50;
constexpr int kExperienceStayMs = 800;
constexpr int kExperienceFadeOutMs = 300;

void place(AbstractSprite* sprite, int32_t x, int32_t y) { sprite->SetPos(ScaleSize(x), ScaleSize(y)); }

std::unique_ptr<VBmpNumberSprite> centredNumber(VBitmapClip* digits, int32_t height, int64_t value) {
  auto number = std::make_unique<VBmpNumberSprite>(digits, value);
  number->SetDigitSpacing(digits->GetCellWidth());
  number->SetAlign(2);
  number->SetWidth(0);
  number->SetHeight(height);
  number->SetEnabled(false);
  return number;
}

std::unique_ptr<VBitmapSprite> still(AbstractSurface* surface, bool input = false) {
  auto sprite = std::make_unique<VBitmapSprite>(surface);
  sprite->SetStretch(true);
  sprite->SetWidth(ScaleSize(surface->GetWidth()));
  sprite->SetHeight(ScaleSize(surface->GetHeight()));
  sprite->SetEnabled(input);
  return sprite;
}

// A gain of experience from one grade record to the next: within a grade the difference,
// across a grade what was left of the old one plus the new experience.
int64_t experienceGain(const TGradeInfo& from, const TGradeInfo& to) {
  if (to.Grade == from.Grade) return int64_t{to.Experience} - from.Experience;
  return int64_t{to.Experience} + (int64_t{from.ExperienceMax} - from.Experience);
}

}  // namespace

std::array<TBalanceSeatPlace, 4> BalanceSeatPlaces(uint8_t resultKind, int32_t bankerSeat) {
  const bool catchersWon = resultKind >= 3 && resultKind <= 5;
  std::array<TBalanceSeatPlace, 4> places{};
  int32_t winners = 0, losers = 0;
  for (int32_t seat = 0; seat < 4; ++seat) {
    const bool winner = catchersWon ? seat != bankerSeat : seat == bankerSeat;
    const int32_t winnerStart = catchersWon ? 85 : 420;
    const int32_t loserStart = catchersWon ? 360 : 50;
    places[static_cast<size_t>(seat)] = winner ? TBalanceSeatPlace{true, winnerStart + 335 * winners++, 260}
                                               : TBalanceSeatPlace{false, loserStart + 310 * losers++, 580};
  }
  return places;
}

TBalanceBanner ChooseBalanceBanner(uint8_t resultKind, int32_t levelChange) {
  if (resultKind == 0) return TBalanceBanner::DaGuangStrip;
  if (resultKind >= 3 && resultKind <= 5 && levelChange >= 3 && levelChange <= 8) return TBalanceBanner::LevelStrip;
  if (resultKind == 1) return TBalanceBanner::XiaoGuang;
  if (resultKind == 2) return TBalanceBanner::GuoZhuang;
  if (resultKind >= 3 && levelChange > 0) return TBalanceBanner::Composed;
  return TBalanceBanner::None;
}

VBalanceSprite::VBalanceSprite(VGameBase& game, TPaiShiData& table, bool playSounds, int32_t autoContinueMs)
    : Game(game), Table(table), PlaySounds(playSounds ? 1 : 0), AutoContinueMs(autoContinueMs) {
  Game.LoadXml("Balance.xml");
  auto background = std::make_unique<VBitmapSprite>(picture("BalanceBackground"));
  background->SetStretch(true);
  background->SetWidth(ScaleSize(background->GetSurface()->GetWidth()));
  background->SetHeight(ScaleSize(background->GetSurface()->GetHeight()));
  background->SetAlpha(uint8_t{0});
  SetWidth(background->GetWidth());
  SetHeight(background->GetHeight());
  Background = AddChild(std::move(background));
  buildPlayerCards();
  buildBidPanel();
  buildPointsPanel();
}

VBalanceSprite::~VBalanceSprite() = default;

AbstractSurface* VBalanceSprite::picture(const char* name) { return Game.GetSurfaces().GetSurface(name, 1, 1, true); }

VBitmapClip* VBalanceSprite::clip(const char* name) { return Game.GetClips().GetClip(name); }

VPlayerInfoBaseSprite* VBalanceSprite::GetPlayerCard(int32_t viewSeat) const {
  return viewSeat >= 0 && viewSeat < 4 ? Cards[static_cast<size_t>(viewSeat)] : nullptr;
}

bool VBalanceSprite::IsWinnerCard(int32_t viewSeat) const {
  return viewSeat >= 0 && viewSeat < 4 && Winners[static_cast<size_t>(viewSeat)];
}

VBmpNumberSprite* VBalanceSprite::GetMoneyNumber(int32_t viewSeat) const {
  return viewSeat >= 0 && viewSeat < 4 ? MoneyNumbers[static_cast<size_t>(viewSeat)] : nullptr;
}

void VBalanceSprite::sound(const std::function<void()>& play) {
  if (PlaySounds) play();
}

std::unique_ptr<TAbstractAction> VBalanceSprite::wait(int ms) {
  return std::make_unique<TAnimationAction>(Background, std::make_unique<VSleepAnimation>(ms));
}

std::unique_ptr<TAbstractAction> VBalanceSprite::animate(AbstractSprite* sprite,
                                                         std::unique_ptr<AbstractAnimation> animation) {
  return std::make_unique<TAnimationAction>(sprite, std::move(animation));
}

void VBalanceSprite::blinkTwice(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* sprite) {
  for (int i = 0; i < 2; ++i) {
    then(chain, animate(sprite, std::make_unique<VAlphaAnimation>(0, 255, kBlinkMs, false)));
    then(chain, animate(sprite, std::make_unique<VAlphaAnimation>(255, 0, kBlinkMs, false)));
  }
}

// ---- Building -------------------------------------------------------------------------------

void VBalanceSprite::buildPlayerCards() {
  auto layer = std::make_unique<AbstractSprite>();
  layer->SetWidth(Background->GetWidth());
  layer->SetHeight(Background->GetHeight());
  layer->SetAlpha(0.0f);
  CardsLayer = Background->AddChild(std::move(layer));

  const std::array<TBalanceSeatPlace, 4> places = BalanceSeatPlaces(Table.GetResultKind(), Table.GetBankerSeat());
  VBitmapClip* winnerDigits = clip("WinnerNumber");
  VBitmapClip* loserDigits = clip("LoserNumber");
  const int32_t seats = std::min(Table.SeatCount(), 4);
  for (int32_t seat = 0; seat < seats; ++seat) {
    TPlayer* player = Table.GetPlayer(seat);
    if (player == nullptr) continue;
    const TBalanceSeatPlace& at = places[static_cast<size_t>(seat)];
    const auto view = static_cast<size_t>(Table.ToViewSeat(seat));
    const bool banker = seat == Table.GetBankerSeat();
    const bool own = seat == Table.GetMySeat();
    const uint8_t petState = player->HasPet() ? player->GetPet().GetState() : kPetStateNone;
    const int64_t change = player->GetRoundMoney();
    std::unique_ptr<VPlayerInfoBaseSprite> card;
    std::unique_ptr<VBmpNumberSprite> number;
    if (at.Winner) {
      std::unique_ptr<VWinnerPlayerInfoSprite> winner = VPlayerInfoBaseSprite::Create<VWinnerPlayerInfoSprite>(Game);
      winner->SetExperienceVisible(own);
      if (VprPetSprite* pet = winner->GetPetSign()) pet->SetPetState(petState);
      winner->SetDealerSign(banker);
      number = centredNumber(winnerDigits, winnerDigits->GetCellHeight(), 0);
      place(number.get(), 84, 120);
      card = std::move(winner);
    } else {
      std::unique_ptr<VLoserPlayerInfoSprite> loser =
          VRoomPlayerInfoSprite::Create<VLoserPlayerInfoSprite>(Game, own, true);
      if (VprPetSprite* pet = loser->GetPetSign()) pet->SetPetState(petState);
      loser->SetDealerSign(banker);
      loser->SetReady(false);
      number = centredNumber(loserDigits, winnerDigits->GetCellHeight(), change);
      place(number.get(), 170, 140);
      card = std::move(loser);
    }
    number->SetShowPlus(change != 0);
    MoneyNumbers[view] = card->AddChild(std::move(number));
    card->SetPlayerName(player->Name());
    card->SetSubTitle(player->GetUser().RegionText);
    card->SetMoney(player->GetMoney());
    TGradeInfo grade;
    player->GetGradeInfo(grade);
    card->SetExperienceMax(grade.ExperienceMax);
    card->SetExperience(grade.Experience);
    card->SetGrade(grade.Grade);
    TVisualizeInfo visualize;
    player->GetUserValues(visualize);
    card->SetVisualize(visualize);
    card->SetConsortia(player->GetUser().Consortia.Name);
    card->SetConsortiaGrade(player->GetUser().Consortia.Grade);
    card->SetAssociator(player->GetAssociator() ? 1 : 0);
    place(card.get(), at.X, at.Y);
    Winners[view] = at.Winner;
    CardSeats[view] = seat;
    Cards[view] = CardsLayer->AddChild(std::move(card));
  }
}

void VBalanceSprite::buildBidPanel() {
  VBitmapClip* base = clip("Balance_JiaoBg");
  BidBase = Background->AddChild(still(base->GetCellSurface(0)));
  place(BidBase, 1024, 434);
  BidLight = BidBase->AddChild(still(base->GetCellSurface(1)));
  BidLight->SetAlpha(uint8_t{0});
  VBitmapClip* digits = clip("Balance_JiaoNumber0");
  BidNumber = BidBase->AddChild(centredNumber(digits, digits->GetCellHeight(), Table.GetBidPoints()));
  place(BidNumber, 205, 40);
  VBitmapClip* lightDigits = clip("Balance_JiaoNumber1");
  BidNumberLight = BidNumber->AddChild(centredNumber(lightDigits, lightDigits->GetCellHeight(), Table.GetBidPoints()));
  BidNumberLight->SetAlpha(uint8_t{0});
  place(BidBase->AddChild(still(picture("Balance_Jiao"))), 80, 46);
  auto sign = std::make_unique<VSpriteWithBitmapClip>(clip("JiaoFenBeiShu"), -1);
  sign->SetWidth(ScaleSize(sign->GetClip()->GetCellWidth()));
  sign->SetHeight(ScaleSize(sign->GetClip()->GetCellHeight()));
  sign->SetEnabled(false);
  MultipleSign = BidBase->AddChild(std::move(sign));
  place(MultipleSign, 100, 80);
}

void VBalanceSprite::buildPointsPanel() {
  VBitmapClip* base = clip("Balance_DeBg");
  PointsBase = Background->AddChild(still(base->GetCellSurface(0)));
  place(PointsBase, -402, 434);
  PointsLight = PointsBase->AddChild(still(base->GetCellSurface(1)));
  PointsLight->SetAlpha(uint8_t{0});
  VBitmapClip* digits = clip("Balance_DeNumber0");
  PointsNumber = PointsBase->AddChild(centredNumber(digits, digits->GetCellHeight(), Table.GetPoints()));
  place(PointsNumber, 264, 37);
  VBitmapClip* lightDigits = clip("Balance_DeNumber1");
  PointsNumberLight = PointsNumber->AddChild(centredNumber(lightDigits, lightDigits->GetCellHeight(), Table.GetPoints()));
  PointsNumberLight->SetAlpha(uint8_t{0});
  place(PointsBase->AddChild(still(picture("Balance_De"))), 104, 50);
  Surrender = Background->AddChild(still(picture("Balance_ZhuangSurrender")));
  place(Surrender, -268, 450);
}

// ---- The show ------------------------------------------------------------------------------

std::unique_ptr<TAbstractAction> VBalanceSprite::BuildShowAction() {
  std::unique_ptr<TAbstractAction> chain = wait(kHeadMs);
  onEnd(chain, [this] { sound([] { GetSoundManager()->PlayHuaSeAppear(); }); });
  then(chain, animate(Background, std::make_unique<VAlphaAnimation>(0, 255, kBackgroundFadeMs, false)));
  onEnd(chain, [this] { showRevenue(); });
  then(chain, animate(CardsLayer, std::make_unique<VAlphaExAnimation>(kCardsFadeMs, 0.0, 1.0)));
  then(chain, buildBidPanelAction());
  if (Table.GetGaveUp()) {
    onEnd(chain, [this] { sound([] { GetSoundManager()->PlayHuaSeFly(); }); });
    then(chain, animate(Surrender, VSimpleMoveAnimation::CreateOffset(Surrender->GetBoundsRect(), ScaleSize(888), 0,
                                                                      kPanelMoveMs)));
  } else {
    then(chain, buildPointsPanelAction());
  }
  if (ChooseBalanceBanner(Table.GetResultKind(), Table.GetLevelChange()) >= TBalanceBanner::DaGuangStrip) {
    onEnd(chain, [this] { showLevelMotive(); });
    then(chain, wait(kStripWaitMs));
  } else {
    onEnd(chain, [this] { showResultBanner(); });
    then(chain, wait(kBannerWaitMs));
  }
  onEnd(chain, [this] { showContinue(); });
  then(chain, buildMoneyAction());
  onEnd(chain, [this] { applyMoney(); });
  then(chain, buildExperienceAction());
  return chain;
}

std::unique_ptr<TAbstractAction> VBalanceSprite::buildBidPanelAction() {
  std::unique_ptr<TAbstractAction> chain = wait(1);
  std::unique_ptr<TAbstractAction> blink = wait(1);
  blinkTwice(blink, BidLight);
  beside(chain, std::move(blink));
  onEnd(chain, [this] { sound([] { GetSoundManager()->PlayHuaSeFly(); }); });
  then(chain, animate(BidBase, VSimpleMoveAnimation::CreateOffset(BidBase->GetBoundsRect(), -ScaleSize(942), 0,
                                                                  kPanelMoveMs)));
  std::unique_ptr<TAbstractAction> flare = wait(1);
  onEnd(flare, [this] { sound([] { GetSoundManager()->PlayJiaoFenNumFlare(); }); });
  blinkTwice(flare, BidNumberLight);
  beside(chain, std::move(flare));
  then(chain, wait(kSignWaitMs));
  onEnd(chain, [this] { showMultipleSign(); });
  return chain;
}

std::unique_ptr<TAbstractAction> VBalanceSprite::buildPointsPanelAction() {
  std::unique_ptr<TAbstractAction> chain = wait(1);
  std::unique_ptr<TAbstractAction> blink = wait(1);
  blinkTwice(blink, PointsLight);
  beside(chain, std::move(blink));
  onEnd(chain, [this] { sound([] { GetSoundManager()->PlayHuaSeFly(); }); });
  then(chain, animate(PointsBase, VSimpleMoveAnimation::CreateOffset(PointsBase->GetBoundsRect(), ScaleSize(902), 0,
                                                                     kPanelMoveMs)));
  then(chain, wait(1));
  onEnd(chain, [this] { sound([] { GetSoundManager()->PlayJiaoFenNumFlare(); }); });
  blinkTwice(chain, PointsNumberLight);
  return chain;
}

void VBalanceSprite::showRevenue() {
  if (RevenuePicture == nullptr) {
    RevenuePicture = Background->AddChild(still(picture("Revenue")));
    place(RevenuePicture, 998, 56);
  }
  if (RevenueNumber == nullptr) {
    VBitmapClip* digits = clip("RevenueNumber");
    auto number = std::make_unique<VBmpNumberSprite>(digits, Table.GetMoneyRefValue());
    number->SetDigitSpacing(0);
    number->SetVerticalStep(digits->GetCellHeight());
    number->SetAlign(0);
    number->SetWidth(digits->GetCellWidth());
    int32_t digitCount = 1;
    for (int64_t n = Table.GetMoneyRefValue() / 10; n != 0; n /= 10) ++digitCount;
    number->SetHeight(digits->GetCellHeight() * (digitCount + 1));
    number->SetEnabled(false);
    RevenueNumber = Background->AddChild(std::move(number));
    place(RevenueNumber, 1000, 130);
  }
}

void VBalanceSprite::showMultipleSign() {
  const int32_t multiple = Table.GetMultiple();
  if (multiple > 1) sound([] { GetSoundManager()->PlaySign(); });
  MultipleSign->SetFrame(multiple == 2 ? 0 : multiple == 3 ? 1 : multiple == 4 ? 2 : -1);
}

void VBalanceSprite::showResultBanner() {
  const TPlayer* banker = Table.GetPlayer(Table.GetBankerSeat());
  const bool voice = PlaySounds && banker != nullptr && !banker->Name().empty();
  std::string region;
  if (banker) banker->GetSoundRegion(region);
  AbstractSurface* shown = nullptr;
  switch (ChooseBalanceBanner(Table.GetResultKind(), Table.GetLevelChange())) {
    case TBalanceBanner::XiaoGuang:
      shown = picture("Balance_XiaoGuang");
      if (voice) GetSoundManager()->PlayXiaoGuang(banker->GetSex(), region);
      break;
    case TBalanceBanner::GuoZhuang:
      shown = picture("Balance_GuoZhuang");
      if (voice) GetSoundManager()->PlayGuoZhuang(banker->GetSex(), region);
      break;
    case TBalanceBanner::Composed: {
      const int32_t levels = Table.GetLevelChange();
      if (voice) GetSoundManager()->PlayLevelVoice(banker->GetSex(), levels, region);
      VBitmapClip* digits = clip("Balance_JiNumber");
      VBmpNumberSprite number(digits, levels);
      number.SetDigitSpacing(digits->GetCellWidth());
      number.SetAlign(0);
      AbstractSurface* word = picture("Balance_Ji");
      int32_t digitCount = 0;
      for (int32_t n = levels; n > 0; n /= 10) ++digitCount;
      const int32_t numberWidth = std::max(digitCount, 1) * digits->GetCellWidth();
      const int32_t height = std::max(digits->GetCellHeight(), word->GetHeight());
      ComposedBanner = Game.GetFactory().CreateSurface();
      ComposedBanner->SetWidth(numberWidth + word->GetWidth());
      ComposedBanner->SetHeight(height);
      ComposedBanner->GetCanvas().Clear(0, false);
      number.DrawTo(*ComposedBanner, 0, (height - digits->GetCellHeight()) / 2);
      ComposedBanner->GetCanvas().DrawSurface(*word, numberWidth, (height - word->GetHeight()) / 2, 255);
      shown = ComposedBanner.get();
      break;
    }
    default: break;
  }
  if (shown == nullptr) return;
  auto banner = std::make_unique<VZoomSprite>(*shown, 2);
  banner->SetWidth(ScaleSize(shown->GetWidth()));
  banner->SetHeight(ScaleSize(shown->GetHeight()));
  banner->SetAutoZoom(true);
  banner->SetEnabled(false);
  place(banner.get(), 0, 420);
  banner->SetX((Background->GetWidth() - banner->GetWidth()) / 2 - ScaleSize(20));
  banner->SetVisible(false);
  Banner = Background->AddChild(std::move(banner));
  Banner->AddAnimation(std::make_unique<VSwitchEffectAnimation>(Banner->GetBoundsRect(), kBannerSwingMs));
  Banner->SetZoom(0.001);
  Banner->SetVisible(true);
}

void VBalanceSprite::showLevelMotive() {
  const TPlayer* banker = Table.GetPlayer(Table.GetBankerSeat());
  const bool voice = PlaySounds && banker != nullptr;
  std::string region;
  if (banker) banker->GetSoundRegion(region);
  std::string strip;
  if (Table.GetResultKind() == 0) {
    strip = "Balance_DaGuangMotive";
    if (voice) GetSoundManager()->PlayDaGuang(banker->GetSex(), region);
  } else {
    strip = "Balance_" + std::to_string(Table.GetLevelChange()) + "JiMotive";
    if (voice) GetSoundManager()->PlayLevelVoice(banker->GetSex(), Table.GetLevelChange(), region);
  }
  auto motive = std::make_unique<VStrMotiveFrame>(Game.GetClips().GetClip(strip), kStripFrameMs, 0);
  motive->SetEnabled(false);
  motive->SetHoldLast(true);
  motive->SetWidth(ScaleSize(motive->GetClip()->GetCellWidth()));
  motive->SetHeight(ScaleSize(motive->GetClip()->GetCellHeight()));
  LevelStrip = Background->AddChild(std::move(motive));
  place(LevelStrip, 310, 370);
  LevelStrip->PlayFor(kStripPlayMs);
  sound([] { GetSoundManager()->LoopLight(kStripWaitMs); });
}

void VBalanceSprite::showContinue() {
  if (ContinueArea != nullptr) return;
  auto area = std::make_unique<AbstractSprite>();
  area->SetWidth(Background->GetWidth());
  area->SetHeight(Background->GetHeight());
  area->SetOnClick([this](AbstractSprite*) { FireContinue(); });
  ContinueArea = Background->AddChild(std::move(area));
  ContinueLine = ContinueArea->AddChild(still(picture("BalanceContinue")));
  place(ContinueLine, 0, 740);
  ContinueLine->AddAnimation(std::make_unique<VFlareAnimation>(kContinueBlinkMs));
  auto autoContinue = std::make_unique<VSleepAnimation>(std::max(AutoContinueMs, 0));
  autoContinue->SetOnFinish([this, life = GetLifeToken()] {
    if (!life.expired()) FireContinue();
  });
  Background->AddAnimation(std::move(autoContinue));
}

void VBalanceSprite::FireContinue() {
  if (Continued || !OnContinue) return;
  Continued = 1;
  // The owner may free this screen from inside the event.
  ContinueEvent event = OnContinue;
  event(this);
}

// ---- Money and experience -----------------------------------------------------------------

std::unique_ptr<TAbstractAction> VBalanceSprite::buildMoneyAction() {
  std::unique_ptr<TAbstractAction> chain = wait(1);
  double longest = 0;
  const int64_t unit = Table.GetValue16();
  for (size_t view = 0; view < 4; ++view) {
    if (!Winners[view] || Cards[view] == nullptr) continue;
    const TPlayer* player = Table.GetPlayer(CardSeats[view]);
    if (player == nullptr) continue;
    auto count = std::make_unique<VChangeMoneyAnimation>(MoneyNumbers[view], nullptr, player->GetRoundMoney(), unit);
    longest = std::max(longest, count->GetDuration());
    beside(chain, animate(Cards[view], std::move(count)));
  }
  const auto ms = static_cast<int>(std::nearbyint(longest));
  if (ms > 0) {
    onEnd(chain, [this, ms] { sound([ms] { GetSoundManager()->LoopMoney(ms); }); });
    then(chain, wait(ms));
  }
  return chain;
}

void VBalanceSprite::applyMoney() {
  for (size_t view = 0; view < 4; ++view) {
    const TPlayer* player = Cards[view] ? Table.GetPlayer(CardSeats[view]) : nullptr;
    if (player) Cards[view]->SetMoney(player->GetMoney() + player->GetRoundMoney());
  }
}

std::unique_ptr<TAbstractAction> VBalanceSprite::buildExperienceAction() {
  std::unique_ptr<TAbstractAction> chain = wait(1);
  size_t longest = 0;
  for (size_t view = 0; view < 4; ++view)
    if (const TPlayer* player = Cards[view] ? Table.GetPlayer(CardSeats[view]) : nullptr)
      longest = std::max(longest, player->GetGradeHistory().size());
  for (size_t step = 0; step < longest; ++step) then(chain, buildExperienceStep(step));
  return chain;
}

std::unique_ptr<TAbstractAction> VBalanceSprite::buildExperienceStep(size_t step) {
  std::unique_ptr<TAbstractAction> chain = wait(1);
  std::vector<std::unique_ptr<TAbstractAction>> branches;
  bool first = true;
  for (size_t view = 0; view < 4; ++view) {
    if (!Winners[view] || Cards[view] == nullptr) continue;
    const TPlayer* player = Table.GetPlayer(CardSeats[view]);
    if (player == nullptr || step >= player->GetGradeHistory().size()) continue;
    const TGradeInfoArray& steps = player->GetGradeHistory();
    TGradeInfo before;
    if (step == 0) player->GetGradeInfo(before);
    else before = steps[step - 1];
    const int64_t gain = experienceGain(before, steps[step]);
    if (gain <= 0) continue;
    VBitmapClip* digits = clip("AddExperienceNumber");
    std::unique_ptr<VBmpNumberSprite> made = centredNumber(digits, digits->GetCellHeight(), gain);
    made->SetShowPlus(true);
    made->SetAlpha(uint8_t{0});
    place(made.get(), 120, 60);
    VBmpNumberSprite* number = Cards[view]->AddChild(std::move(made));
    std::unique_ptr<TAbstractAction> branch = wait(1);
    if (first) {
      onEnd(branch, [this, step] {
        sound([] { GetSoundManager()->PlayExperience(); });
        applyExperienceStep(step);
      });
      first = false;
    }
    then(branch, animate(number, std::make_unique<VAlphaAnimation>(0, 255, kExperienceFadeInMs, false)));
    then(branch, wait(kExperienceStayMs));
    then(branch, animate(number, std::make_unique<VAlphaAnimation>(255, 0, kExperienceFadeOutMs, false)));
    branches.push_back(std::move(branch));
  }
  // The branches run side by side; the step ends with the last of them.
  for (size_t i = 0; i < branches.size(); ++i) {
    if (i + 1 < branches.size()) beside(chain, std::move(branches[i]));
    else then(chain, std::move(branches[i]));
  }
  return chain;
}

void VBalanceSprite::applyExperienceStep(size_t step) {
  for (size_t view = 0; view < 4; ++view) {
    if (!Winners[view] || Cards[view] == nullptr) continue;
    const TPlayer* player = Table.GetPlayer(CardSeats[view]);
    if (player == nullptr || step >= player->GetGradeHistory().size()) continue;
    const TGradeInfo& now = player->GetGradeHistory()[step];
    Cards[view]->SetExperienceMax(now.ExperienceMax);
    Cards[view]->SetExperience(now.Experience);
    Cards[view]->SetGrade(now.Grade);
  }
}
