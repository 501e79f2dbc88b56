// The table controller's show of a hand's end: the points won, the trump information and
// money event bubbles with their flying coins, and the end of the game: the result sound,
// the frozen picture of the table behind the settlement screen and the hand-over to the
// document when the player continues.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/RandomGenerator.h"
#include "graphics/ScreenScale.h"
#include "hall/ChatSprite.h"
#include "hall/RoomPlayerInfoSprite.h"
#include "model/SoundManager.h"
#include "shell/SystemTool.h"
#include "sprites/ActionHelper.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "sprites/ScreenInter.h"
#include "sprites/y_Impl.h"
#include "table/BalanceSprite.h"
#include "table/CardSprite.h"
#include "table/ChainSteps.h"
#include "table/HandCard.h"
#include "table/KRTHandCard.h"
#include "table/MianBan.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "table/PopupOperateSprite.h"
#include "widgets/ControlSprite.h"
#include "widgets/ShowHideSprite.h"

namespace {

using namespace ChainSteps;

// By view seat (bottom, right, top, left): bubble C's items, the money number on the seat
// card, the money event's card row and the place the coins gather.
constexpr TPoint kChongGuanLabelAt[4] = {{40, 60}, {35, 60}, {40, 78}, {40, 60}};
// Design coordinates, like the tables around it; each use passes them through ScaleSize first.
constexpr TPoint kNoTrumpAt[4] = {{55, 60}, {50, 60}, {55, 78}, {55, 60}};
constexpr TPoint kZhuInfoLabelAt[4] = {{40, 38}, {35, 38}, {40, 56}, {40, 38}};
// Offsets for a child of the seat's own card, whereas the two tables below place children of the
// form's layer.
constexpr TPoint kMoneyChangeAt[4] = {{130, -10}, {-80, 224}, {100, 145}, {90, 224}};
constexpr TPoint kChongGuanRowAt[4] = {{490, 560}, {758, 308}, {490, 220}, {270, 308}};
constexpr TPoint kCoinPlaceAt[4] = {{670, 580}, {888, 364}, {588, 133}, {80, 364}};

constexpr int kPointsWaitMs = 500;
constexpr int kMoneyFadeMs = 2000;
constexpr int kWinnerLightMs = 550;
constexpr int kCoinWaitMs = 300;
constexpr int kCoinFlyMs = 800;
constexpr int kCoinTailMs = 1200;
constexpr int kChongGuanEndMs = 1000;
constexpr int kGameEndWaitMs = 1000;
constexpr int kFreezeWaitMs = 200;

// Hangs the sprite's removal on the chain. The sprite can go earlier with its parent, so the raw
// pointer is used only while its life token still lives.
void killLater(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* sprite) {
  if (sprite == nullptr) return;
  onEnd(chain, [sprite, life = sprite->GetLifeToken()] {
    if (!life.expired()) sprite->Kill();
  });
}

}  // namespace

// The coins a losing seat sends: its loss divided by unit, rounded up, then capped. With a unit of
// 100, -250 gives 2 + 1 = 3 coins and -200 gives 2, before the cap. A gain, no change or a unit
// below 1 gives 0.
int32_t CoinCount(int64_t change, int32_t unit) {
  if (change >= 0 || unit < 1) return 0;
  // Magnitudes in unsigned arithmetic: -INT64_MIN does not exist.
  const uint64_t magnitude = 0 - static_cast<uint64_t>(change);
  const uint64_t coins = magnitude / static_cast<uint64_t>(unit) + (magnitude % static_cast<uint64_t>(unit) ? 1 : 0);
  // Capped while still 64 bits wide, so a huge loss cannot overflow the narrower result.
  return static_cast<int32_t>(std::min<uint64_t>(coins, kMaxCoinsPerSeat));
}

// Kinds 0-2 count for the banker, 3-5 for everyone else: kind 4 is a defeat for the banker and a
// victory for another seat. Higher kinds have no sound.
uint8_t ResultSoundFor(uint8_t resultKind, bool isBanker) {
  if (resultKind <= 2) return isBanker ? kResultSoundVictory : kResultSoundLose;
  if (resultKind <= 5) return isBanker ? kResultSoundLose : kResultSoundVictory;
  return kResultSoundNone;
}

// Returns a copy that the caller owns, or null when there is no host, nothing to copy or no usable
// target surface.
std::unique_ptr<AbstractSurface> FreezeScreenPicture(AbstractScreen& screen, AbstractGraphicFactory& factory) {
  TCustomPaintBox32* host = screen.GetHostControl();
  if (host == nullptr) return nullptr;
  // The back buffer holds what the window shows; the window itself may be covered.
  TPixelsBuf buffer;
  host->GetBuffer().GetPixelsBuf(buffer);
  // The control and its buffer can differ in size; the smaller measure keeps the row copy inside
  // both.
  const int32_t width = std::min(host->GetWidth(), buffer.Width);
  const int32_t height = std::min(host->GetHeight(), buffer.Height);
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<AbstractSurface> picture = factory.CreateSurface();
  picture->SetWidth(width);
  picture->SetHeight(height);
  const TPixelsBuf target = SurfacePixels(*picture);
  // Each row below writes width * 4 bytes, so the surface must really have the size that was asked
  // for.
  if (target.Bits == nullptr || target.Width < width || target.Height < height) return nullptr;
  // Copied row by row, because the buffer may be wider than the part taken and its rows then do
  // not line up with the target's.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(GetPixelPtr(target, 0, y), GetPixelPtr(buffer, 0, y), static_cast<size_t>(width) * 4);
  return picture;
}

// ---- Helpers -------------------------------------------------------------------------------

void TPaiRoomProcess::runBeside(std::unique_ptr<TAbstractAction> action) {
  // Finished actions are cleared away when the next one starts, so none is destroyed from inside
  // its own end call.
  std::erase_if(SideActions, [](const std::unique_ptr<TAbstractAction>& a) { return a->IsDone(); });
  TAbstractAction* raw = action.get();
  SideActions.push_back(std::move(action));
  // Started only once the list owns it; the raw pointer stays valid when the unique_ptr moves.
  raw->Invoke();
}

void TPaiRoomProcess::cancelSideActions() {
  // The member list is emptied before the first cancel. A cancelled action may still make its
  // calls, and whatever they start goes into the new list instead of the one being walked.
  std::vector<std::unique_ptr<TAbstractAction>> actions = std::move(SideActions);
  for (auto& action : actions) action->Cancel();
}

VBalanceSprite* TPaiRoomProcess::GetSettlement() const {
  // The token expires with the sprite, so a pointer to a freed screen is never handed out.
  return SettlementLife.expired() ? nullptr : SettlementScreen;
}

VBitmapSprite* TPaiRoomProcess::GetFrozenPicture() const { return FrozenLife.expired() ? nullptr : FrozenPicture; }

// ---- Points ----------------------------------------------------------------------------------

void TPaiRoomProcess::ShowPoints(int32_t points, uint8_t resultKind) {
  if (!FormLife.expired()) {
    VDeFenMianBan* panel = Form->GetDeFenPanel();
    // Must come before SetPoints, which decides by this flag whether the number rolls or changes
    // at once.
    panel->SetAnimated(IsAnimated());
    panel->SetPoints(points, resultKind);
  }
  // The panel runs its roll by itself; this chain only adds the wait, and it runs even when the
  // form is gone.
  RunChain(NewChain(kPointsWaitMs));
}

// Uses the form without a life check, so the caller must know that it still exists.
void TPaiRoomProcess::showPointCards(const TCardNoArray& pointCards) {
  VDeFenMianBan* panel = Form->GetDeFenPanel();
  panel->SetAnimated(IsAnimated());
  panel->SetPointCards(pointCards);
}

// ---- Bubble C: the trump information and the money event ------------------------------------

void TPaiRoomProcess::ShowZhuInfo(int32_t seat, int32_t count, int32_t second) {
  // The range check also protects the position tables, which are indexed by the view made from
  // this seat.
  if (FormLife.expired() || seat < 0 || seat >= Data.SeatCount()) return;
  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  const int32_t v = viewSeat(seat);
  // A bubble left from an earlier event is removed first, so that two never stand on the table
  // together.
  Form->FreePopupC();
  VPopupOperateSprite* bubble = AddSprite(Form->CreatePopupC(v));
  // With no count the fixed no-trump item takes the label's place and second is not used.
  if (count <= 0) {
    bubble->AddItem(Form->NewNoTrumpItem(), ScaleSize(kNoTrumpAt[v].X), ScaleSize(kNoTrumpAt[v].Y));
  } else {
    bubble->AddItem(Form->NewZhuInfoLabel({{count, 20, 11}, {second, 20, 40}}), ScaleSize(kZhuInfoLabelAt[v].X),
                    ScaleSize(kZhuInfoLabelAt[v].Y));
  }
  bubble->AddItem(Form->NewBubbleLight(v), 0, 0);
  then(chain, bubble->BuildShowAction());
  then(chain, NewChain(1));
  RaisePanels();
  RunChain(std::move(chain));
}

// The show has two parts. The amounts on the player cards run as side actions, each for itself;
// the bubble, the card row and the coins share the main chain, which also removes the row and the
// revenue sprites and refreshes the players.
void TPaiRoomProcess::ShowChongGuan(int32_t seat, int32_t value, const TCardNoArray& cards,
                                    const std::vector<int64_t>& amounts, int32_t revenue) {
  if (FormLife.expired() || seat < 0 || seat >= Data.SeatCount()) return;
  AbstractSprite* layer = Form->GetLayer();
  if (layer == nullptr) return;
  const bool sound = IsSoundOn();
  if (const TPlayer* player = Data.GetPlayer(seat); sound && player) {
    std::string region;
    player->GetSoundRegion(region);
    GetSoundManager()->PlayChongGuan(player->GetSex(), region);
  }

  // Each seat's change on its card, shown at once and on its own.
  const size_t seats = std::min(amounts.size(), static_cast<size_t>(Data.SeatCount()));
  // The amounts are in table seat order, the cards in view order, hence the conversion. A short
  // list leaves the last seats without a number; extra entries are ignored.
  for (size_t i = 0; i < seats; ++i) {
    const auto view = static_cast<size_t>(viewSeat(static_cast<int32_t>(i)));
    VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(static_cast<int32_t>(view));
    if (card == nullptr) continue;
    auto holder = std::make_unique<VShowHideSprite>(Form->NewMoneyChangeNumber(amounts[i]));
    holder->SetPos(ScaleSize(kMoneyChangeAt[view].X), ScaleSize(kMoneyChangeAt[view].Y));
    VShowHideSprite* shown = card->AddChild(std::move(holder));
    std::unique_ptr<TAbstractAction> show = shown->CreateShowHideAction(kMoneyFadeMs, kMoneyFadeMs, kMoneyFadeMs, 0);
    // Must be attached before the action is handed to runBeside, which starts it at once.
    killLater(show, shown);
    runBeside(std::move(show));
  }

  VBitmapSprite* revenuePicture = layer->AddChild(Form->NewRevenuePicture());
  VBmpNumberSprite* revenueNumber = layer->AddChild(Form->NewRevenueNumber(revenue));
  // A negative revenue hides both sprites, while 0 is still shown. They are created either way, so
  // the clean-up at the chain's end is the same.
  revenuePicture->SetVisible(revenue >= 0);
  revenueNumber->SetVisible(revenue >= 0);

  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  const int32_t v = viewSeat(seat);
  Form->FreePopupC();
  VPopupOperateSprite* bubble = AddSprite(Form->CreatePopupC(v));
  bubble->AddItem(Form->NewChongGuanLabel({{value, 11, 4}}), ScaleSize(kChongGuanLabelAt[v].X),
                  ScaleSize(kChongGuanLabelAt[v].Y));
  bubble->AddItem(Form->NewBubbleLight(v), 0, 0);
  beside(chain, bubble->BuildShowAction());

  VHandCardSpriteEx* row = layer->AddChild(Form->NewCardsRow());
  row->SetPos(ScaleSize(kChongGuanRowAt[v].X), ScaleSize(kChongGuanRowAt[v].Y));
  for (TCardNo card : cards) row->AddCard(Form->NewCardSprite(card, false));
  // Without animation the light and its 550 ms wait are left out, and the coins follow directly.
  if (IsAnimated()) {
    onEnd(chain, [row, life = row->GetLifeToken()] {
      if (!life.expired()) row->ShowWinnerLight();
    });
    then(chain, NewChain(kWinnerLightMs));
    onEnd(chain, [row, life = row->GetLifeToken()] {
      if (!life.expired()) row->FreeWinnerLight();
    });
  }
  // Extends the same chain, so the closing wait and the removals below stay behind the coins.
  flyCoins(chain, seat, amounts);
  then(chain, NewChain(kChongGuanEndMs));
  killLater(chain, row);
  killLater(chain, revenuePicture);
  killLater(chain, revenueNumber);
  // The cards are refreshed only when the show is over, not while the coins are still on their
  // way.
  onEnd(chain, [this] { RefreshPlayers(); });
  RaisePanels();
  RunChain(std::move(chain));
}

// Appends a wait, the flight and a tail to the chain. Each losing seat's coins go to the place of
// the given seat. The form must be alive and have a layer, which ShowChongGuan has checked.
void TPaiRoomProcess::flyCoins(std::unique_ptr<TAbstractAction>& chain, int32_t seat,
                               const std::vector<int64_t>& amounts) {
  AbstractSprite* layer = Form->GetLayer();
  then(chain, NewChain(kCoinWaitMs));
  if (IsSoundOn()) onEnd(chain, [] { GetSoundManager()->PlayJinBiFly(); });
  const TPoint to = kCoinPlaceAt[viewSeat(seat)];
  TRandomGenerator& random = DefaultRandomGenerator();
  const size_t seats = std::min(amounts.size(), static_cast<size_t>(Data.SeatCount()));
  for (size_t i = 0; i < seats; ++i) {
    // Value16 is the worth of one coin: at 50, a change of -120 makes three coins. Seats that won
    // or broke even get no group.
    const int32_t coins = CoinCount(amounts[i], Data.GetValue16());
    if (coins == 0) continue;
    const TPoint from = kCoinPlaceAt[viewSeat(static_cast<int32_t>(i))];
    // One parent for all of a seat's coins lets a single move action carry them, while each coin
    // keeps its own random offset in the pile.
    auto group = std::make_unique<AbstractSprite>();
    group->SetEnabled(false);
    for (int32_t c = 0; c < coins; ++c) {
      AbstractSprite* coin = group->AddChild(Form->NewCoinPicture());
      coin->SetPos(ScaleSize(random.Random(30) - 15), ScaleSize(random.Random(30) - 15));
    }
    AbstractSprite* placed = layer->AddChild(std::move(group));
    placed->SetPos(ScaleSize(from.X), ScaleSize(from.Y));
    beside(chain, std::make_unique<TMoveAction>(layer, placed, ScaleSize(from.X), ScaleSize(from.Y), ScaleSize(to.X),
                                                ScaleSize(to.Y), kCoinFlyMs, true));
  }
  then(chain, NewChain(kCoinTailMs));
}

// ---- The end of the game -------------------------------------------------------------------

void TPaiRoomProcess::GameEnded() {
  // Both flags are set before the form check, so they hold without a form too. From here
  // RefreshPet and PetPropertyChanged return at once.
  SettlementShown = true;
  PetsFrozen = true;
  if (FormLife.expired()) return;
  freeCompeteBoard();
  std::unique_ptr<TAbstractAction> chain = NewChain(kGameEndWaitMs);
  then(chain, NewChain(kFreezeWaitMs));
  const bool sound = IsSoundOn();
  if (sound) playResultSound();

  auto settlement = std::make_unique<VBalanceSprite>(GameBase(), Data, sound, Data.GetResetConstant());
  settlement->SetOnContinue([this](VBalanceSprite*) { DoFinish(); });
  VBalanceSprite* screen = AddSprite(std::move(settlement));
  SettlementScreen = screen;
  SettlementLife = screen->GetLifeToken();
  // The order matters: first the waits, then the picture, then the settlement's own show. Taken
  // later, the picture would have the opening settlement in it.
  onEnd(chain, [this] { freezeTable(); });
  then(chain, screen->BuildShowAction());
  RunChain(std::move(chain));
}

void TPaiRoomProcess::playResultSound() {
  int32_t seat = Data.GetMySeat();
  // An onlooker hears the result from the side of the seat at the bottom of the screen, which is
  // view 0.
  if (Data.IsMeLookOn()) {
    for (int32_t s = 0; s < Data.SeatCount(); ++s)
      if (viewSeat(s) == 0) seat = s;
  }
  switch (ResultSoundFor(Data.GetResultKind(), seat == Data.GetBankerSeat())) {
    case kResultSoundVictory: GetSoundManager()->PlayVictory(); break;
    case kResultSoundLose: GetSoundManager()->PlayLose(); break;
    default: break;
  }
}

void TPaiRoomProcess::freezeTable() {
  if (FormLife.expired()) return;
  if (AbstractScreen* screen = GameBase().GetScreen()) {
    // Taken before anything is hidden. Without a picture the rest still runs, and the settlement
    // simply has no frozen table behind it.
    if (std::unique_ptr<AbstractSurface> picture = FreezeScreenPicture(*screen, GameBase().GetFactory())) {
      // Read now, because release() below gives the surface away to the new sprite.
      const int32_t width = picture->GetWidth(), height = picture->GetHeight();
      std::unique_ptr<VBitmapSprite> frozen = Form->NewOwnedPicture(picture.release());
      frozen->SetWidth(width);
      frozen->SetHeight(height);
      FrozenPicture = AddSprite(std::move(frozen));
      FrozenLife = FrozenPicture->GetLifeToken();
    }
  }
  hideTableExtras();
  // The frozen picture was added after the settlement and would cover it. The settlement is raised
  // first and the overlays after it, so they end up on top.
  if (VBalanceSprite* settlement = GetSettlement()) settlement->BringToFront();
  RaiseOverlays();
  if (AbstractSprite* layer = Form->GetLayer()) layer->SetVisible(false);
  if (VChatSprite* chat = GetChatTool()) chat->HideAll();
  for (int32_t view = 0; view < 4; ++view)
    if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(view)) card->HideWithPetInfo();
}
