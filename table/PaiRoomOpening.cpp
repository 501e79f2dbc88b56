// The table controller's show of a hand's opening: the start, the deal, the bidding, the
// bid result, the bottom cards going to the banker, the trump call and the burying.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "graphics/ScreenScale.h"
#include "hall/RoomPlayerInfoSprite.h"
#include "model/InRoomType.h"
#include "model/ReplayServer.h"
#include "model/SoundManager.h"
#include "shell/SystemTool.h"
#include "sprites/ActionHelper.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "table/AssistantTool.h"
#include "table/ButterFly.h"
#include "table/CardSprite.h"
#include "table/HandCard.h"
#include "table/JiaoFenSprite.h"
#include "table/KRTHandCard.h"
#include "table/MianBan.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "table/PopupOperateSprite.h"
#include "widgets/ControlSprite.h"

namespace {

// One back leaves the stack for each card dealt and each bottom card shown, so a full hand uses 25
// + 8 = 33 and leaves the stack empty.
constexpr int32_t kDealBacks = 33;
constexpr size_t kDealtCards = 25;
constexpr size_t kBottomCards = 8;

// Bubble item positions by view seat (bottom, right, top, left).
constexpr TPoint kPassItemAt[4] = {{21, 45}, {16, 45}, {21, 63}, {21, 45}};
constexpr TPoint kBidItemAt[4] = {{10, 50}, {5, 50}, {10, 68}, {10, 50}};

std::unique_ptr<TAbstractFunctor> call(std::function<void()> f) { return TAbstractFunctor::Create(std::move(f)); }

void onEnd(std::unique_ptr<TAbstractAction>& chain, std::function<void()> f) {
  ActionChainAddCall(chain, call(std::move(f)), false);
}

void then(std::unique_ptr<TAbstractAction>& chain, std::unique_ptr<TAbstractAction> step) {
  ActionChainAddAction(chain, std::move(step), true);
}

std::unique_ptr<TAbstractAction> animate(AbstractSprite* sprite, std::unique_ptr<AbstractAnimation> animation) {
  return std::make_unique<TAnimationAction>(sprite, std::move(animation));
}

std::string regionOf(const TPlayer* player) {
  std::string region;
  if (player) player->GetSoundRegion(region);
  return region;
}

// A card back off the top of the stack, when it still has one.
void takeBack(VHandCardSprite* stack) {
  if (stack && stack->CardCount() > 0) stack->RemoveCard(stack->GetCard(0));
}

}  // namespace

// Any state other than Stopped counts as playing, and having no replay server counts as not
// playing. GameStarted uses this to hold back the return button, and ShowBottomCards to decide
// whether the cards are shown open.
bool TPaiRoomProcess::replayPlaying() const {
  TReplayServer* server = ReplayServer();
  return server != nullptr && server->Player().State() != TReplayState::Stopped;
}

// ---- Start and deal ------------------------------------------------------------------------

void TPaiRoomProcess::GameStarted() {
  // Both managers are silenced before anything else; done later, this would cut off the start
  // sound played at the end of the method.
  GetSoundManager2()->StopAll();
  GetSoundManager()->StopAll();
  const bool onlooker = Data.IsMeLookOn();
  if (!onlooker) FlashMainWindow();
  if (VSystemTool* tool = GetSystemTool()) {
    tool->SetGameRunning(true);
    // Players cannot leave through it during a game.
    tool->SetReturnEnabled(!replayPlaying() && onlooker);
  }
  // The window flash and the system tool above do not go through the form, so they are done even
  // when it is gone. Everything below uses Form.
  if (FormLife.expired()) return;
  Form->GetAssistantTool()->SetSaveEnabled(!onlooker);
  Form->FreeStartButton();
  if (IsSoundOn()) GetSoundManager()->PlayGameStart();
}

void TPaiRoomProcess::DealCards() {
  if (FormLife.expired()) return;
  Form->GameStarting();
  Form->FreeStartButton();
  const bool sound = IsSoundOn();
  // The steps run after this method has returned, and the form may be closed in between. Each
  // guarded step holds a copy of the life token and tests it when it runs, not when the chain is
  // built.
  const std::weak_ptr<const void> life = FormLife;
  auto guarded = [life](std::function<void()> f) {
    return [life, f = std::move(f)] {
      if (!life.expired()) f();
    };
  };

  // The whole deal is one chain: start animation, a 1500 ms wait, the deal case, one step for each
  // card, then the bidding banner. The steps depend on the order in which they are appended here.
  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  onEnd(chain, guarded([this] {
          Form->PlayStartAnimation();
          RaisePanels();
        }));
  then(chain, NewChain(1500));
  onEnd(chain, guarded([this] { Form->FreeStartAnimation(); }));
  then(chain, NewChain(1));
  if (sound) onEnd(chain, [] { GetSoundManager()->LoopSeizePai(); });

  // The seat shown at the bottom: the own seat, or for an onlooker the seat below.
  TCardNoArray dealt;
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    // viewSeat turns a table seat into its place on the screen, where 0 is the bottom. If that
    // seat has no player, dealt stays empty and the chain still runs through to the banner without
    // dealing a card.
    if (viewSeat(seat) != 0) continue;
    if (TPlayer* player = Data.GetPlayer(seat)) dealt = player->GetPaiInfo().GetHandCards();
    break;
  }
  // A hand of more than 25 cards is cut to the deal; a short one deals what it holds.
  if (dealt.size() > kDealtCards) dealt.resize(kDealtCards);

  // Freeing the old stack first keeps backs left from an earlier deal from adding to the new 33.
  // The backs are put in place now, while the chain is built, so they are ready when the first
  // card step takes one.
  Form->FreeDeckStack();
  VHandCardSprite* stack = Form->GetDeckStack();
  for (int32_t i = 0; i < kDealBacks; ++i) stack->AddCard(Form->NewDealCard());
  then(chain, NewChain(1));
  // The case passes from the form to the layer, and nothing is added when the form has none to
  // give. ShowBottomCards frees it after the last bottom card is laid.
  onEnd(chain, guarded([this] {
          if (std::unique_ptr<VBitmapSprite> dealCase = Form->TakeDealCase())
            Form->GetLayer()->AddChild(std::move(dealCase));
        }));
  // Each card gets its own short wait, so the cards appear one after another: a back leaves the
  // stack and the face joins the hand in the same step. After 25 cards, 33 - 25 = 8 backs remain
  // for ShowBottomCards.
  for (TCardNo card : dealt) {
    then(chain, NewChain(1));
    onEnd(chain, guarded([this, card] {
            takeBack(Form->FindDeckStack());
            Form->CreateHand()->AddCard(Form->NewCardSprite(card, true));
          }));
  }
  onEnd(chain, guarded([this] { Form->ShowBidBanner(); }));
  // This ends the loop started before the first card. It is not wrapped in guarded, so it does not
  // depend on the form still being there.
  if (sound) onEnd(chain, [] { GetSoundManager()->StopAll(); });
  RunChain(std::move(chain));
}

// ---- Bidding ---------------------------------------------------------------------------------

void TPaiRoomProcess::AskBid(int32_t seat, bool mustBid, int32_t highestBid) {
  // The spoken prompt plays for whichever seat is asked, in that player's region, and a second
  // sound follows 100 ms later. The box below is for the own seat alone.
  const bool sound = IsSoundOn();
  if (sound) GetSoundManager()->PlayJiaoFen(regionOf(Data.GetPlayer(seat)));
  std::unique_ptr<TAbstractAction> chain = NewChain(100);
  if (sound) onEnd(chain, [] { GetSoundManager()->PlayJiaoFenKuang(); });
  if (!FormLife.expired()) {
    Form->FreeButterFly();
    // Only the own seat of a player gets the box: another seat's box would bid out of turn.
    if (seat == Data.GetMySeat() && !Data.IsMeLookOn()) {
      // The box is filled before it is brought forward. Its answer goes through bidChosen to the
      // listener, and ShowBid frees the box when a bid from any seat arrives.
      VJiaoFenSprite* box = Form->GetBidBox();
      box->SetMaxBid(highestBid);
      box->SetMustBid(mustBid);
      box->SetOnBid([this](int32_t points) { bidChosen(points); });
      box->BringToFront();
    }
  }
  RaisePanels();
  RunChain(std::move(chain));
}

// The choice is sent for the own seat, and is dropped when there is no listener. Nothing is drawn
// here; the table changes when ShowBid is called.
void TPaiRoomProcess::bidChosen(int32_t points) {
  if (Listener) Listener->JiaoFenSelect(Data.GetRoomName(), Data.GetMySeat(), points);
}

void TPaiRoomProcess::ShowBid(int32_t seat, int32_t points, int32_t /*value*/) {
  if (FormLife.expired()) return;
  Form->FreeBidBox();
  Form->ShowBidBanner();
  StartCountDown(seat, 0, 0, false);
  const TPlayer* player = Data.GetPlayer(seat);
  if (IsSoundOn() && player) GetSoundManager()->PlayBidVoice(points, player->GetSex(), regionOf(player));
  const int32_t v = viewSeat(seat);
  // The seat's earlier number and pass mark both go before the new one is made, so a seat that
  // bids and later passes does not show both.
  Form->FreeBidNumber(v);
  Form->FreePassMark(v);
  VSpriteEngine& engine = Form->GetGame().GetEngine();

  std::unique_ptr<TAbstractAction> chain;
  // A negative value is a pass. Zero is not: -1 gives the pass mark, while 0 takes the other
  // branch and is drawn as a number.
  if (points < 0) {
    // A pass replaces popup A only. The bid bubble is popup B and is not freed here, so a pass
    // does not take away the latest bid. Popup B goes with the next bid or in ShowBottomCards.
    Form->FreePopupA();
    Form->GetLayer()->AddChild(Form->CreatePassMark(v));
    VPopupOperateSprite* bubble = engine.AddSprite(Form->CreatePopupA(v));
    bubble->AddItem(Form->NewPassBubbleItem(), ScaleSize(kPassItemAt[v].X), ScaleSize(kPassItemAt[v].Y));
    bubble->AddItem(Form->NewBubbleLight(v), 0, 0);
    chain = bubble->BuildShowAction();
    then(chain, NewChain(100));
  } else {
    // This brings out the number the previous bid left hidden. If one seat bids 80 and another
    // then bids 85, the 80 appears now and the 85 starts hidden behind its bubble. A pass does not
    // run this loop, so it reveals nothing.
    for (int32_t s = 0; s < 4; ++s) {
      if (VBmpNumberSprite* shown = Form->GetBidNumber(s)) shown->SetVisible(true);
    }
    Form->FreePopupB();
    VPopupOperateSprite* bubble = engine.AddSprite(Form->CreatePopupB(v));
    VBmpNumberSprite* bid = Form->GetLayer()->AddChild(Form->CreateBidNumber(v));
    bid->SetValue(points);
    // Shown when the next bid arrives.
    bid->SetVisible(false);
    // This sprite is never put on the table. It only draws the digits onto a surface for the
    // bubble's item, and is freed at the end of the branch.
    std::unique_ptr<VBmpNumberSprite> number = Form->NewBidPopNumber();
    number->SetValue(points);
    bubble->AddItem(Form->NewHiddenBitmap(Form->DrawNumberSurface(*number)), ScaleSize(kBidItemAt[v].X),
                    ScaleSize(kBidItemAt[v].Y));
    bubble->AddItem(Form->NewBubbleLight(v), 0, 0);
    chain = bubble->BuildShowStayAction();
    then(chain, NewChain(400));
  }
  RaisePanels();
  RunChain(std::move(chain));
}

void TPaiRoomProcess::flyIn(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* picture, const TRect& target,
                            bool sound) {
  // The picture grows out of a one-pixel rectangle at its own centre. Bounds of {100, 100, 300,
  // 200} give cx = 100 + 100 = 200 and cy = 100 + 50 = 150, so r0 is {200, 150, 201, 151}. It then
  // rests for 500 ms and shrinks or stretches into target. Steps the caller appends afterwards
  // follow the landing.
  const TRect r1 = picture->GetBoundsRect();
  const int32_t cx = r1.Left + (r1.Right - r1.Left) / 2, cy = r1.Top + (r1.Bottom - r1.Top) / 2;
  const TRect r0{cx, cy, cx + 1, cy + 1};
  if (sound) onEnd(chain, [] { GetSoundManager()->PlayHuaSeAppear(); });
  ActionChainAddAction(chain, animate(picture, std::make_unique<VAlphaAnimation>(0, 255, 150, false)), false);
  then(chain, animate(picture, std::make_unique<VSimpleMoveAnimation>(r0, r1, 150)));
  then(chain, animate(picture, std::make_unique<VSleepAnimation>(500)));
  if (sound) onEnd(chain, [] { GetSoundManager()->PlayHuaSeFly(); });
  then(chain, animate(picture, std::make_unique<VSimpleMoveAnimation>(r1, target, 150)));
  // The sprite engine holds the picture and the chain has only a raw pointer, so the life token is
  // tested before Kill. The token is taken now, while the picture is certain to exist.
  onEnd(chain, [alive = picture->GetLifeToken(), picture] {
    if (!alive.expired()) picture->Kill();
  });
}

void TPaiRoomProcess::BidResult(int32_t bankerSeat, int32_t bidPoints, int32_t multiple) {
  if (FormLife.expired()) return;
  Form->FreeButterFly();
  Form->GetDeFenPanel()->SetEnabled(false);
  const bool sound = IsSoundOn();
  if (const TPlayer* banker = Data.GetPlayer(bankerSeat); sound && banker)
    GetSoundManager()->PlayBidVoice(bidPoints, banker->GetSex(), regionOf(banker));
  for (int32_t s = 0; s < 4; ++s) {
    Form->FreeBidNumber(s);
    Form->FreePassMark(s);
  }
  // Every seat is set, not just the banker's, so that a sign left on another player from an
  // earlier hand is switched off. A view seat without an info card is skipped.
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(viewSeat(seat))) card->SetDealerSign(seat == bankerSeat);
  }
  VJiaoFenMianBan* panel = Form->GetJiaoFenPanel();
  panel->SetBid(bidPoints);
  panel->SetMultipleKind(multiple);

  std::unique_ptr<VBmpNumberSprite> number = Form->NewBigBidNumber();
  number->SetValue(bidPoints);
  // The number sprite serves only to draw the surface. release() gives that surface up to the
  // picture, and the sprite is then freed at once.
  VBitmapSprite* picture =
      Form->GetGame().GetEngine().AddSprite(Form->NewCentrePicture(Form->DrawNumberSurface(*number).release()));
  number.reset();

  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  flyIn(chain, picture, panel->GetBidRect(), sound);
  if (sound) onEnd(chain, [] { GetSoundManager()->PlayJiaoFenNumFlare(); });
  then(chain, panel->BuildBidShowAction());
  // The panel is told the multiple in every case, but the sign is shown only from 2 upwards; a
  // multiple of 1 adds no step.
  if (multiple > 1) {
    onEnd(chain, [this, life = FormLife, sound] {
      if (sound) GetSoundManager()->PlaySign();
      if (!life.expired()) Form->GetJiaoFenPanel()->ShowMultiple();
    });
  }
  RaisePanels();
  RunChain(std::move(chain));
}

// ---- Bottom cards and trump call ---------------------------------------------------------------

void TPaiRoomProcess::ShowBottomCards(int32_t bankerSeat, const TCardNoArray& cards) {
  if (FormLife.expired()) return;
  Form->FreePopupB();
  VHandCardSpriteEx* row = Form->GetLayer()->AddChild(Form->NewCardsRow());
  // The layer owns the row, so it can disappear before the form does. The steps therefore carry
  // two tokens, one for the form and one for the row.
  const std::weak_ptr<const void> rowLife = row->GetLifeToken();
  const std::weak_ptr<const void> life = FormLife;
  TCardNoArray bottom = cards;
  if (bottom.size() > kBottomCards) bottom.resize(kBottomCards);
  // The screen place decides here, not the own seat, so an onlooker's bottom hand grows from 25 to
  // 33 cards as the banker's does. faceDown matters only when this is true.
  const bool toOwnHand = viewSeat(bankerSeat) == 0;
  // An onlooker who sees the banker below gets the cards face down, except in a replay.
  const bool faceDown = Data.GetMySeat() != bankerSeat && !replayPlaying();

  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  for (TCardNo card : bottom) {
    then(chain, NewChain(1));
    onEnd(chain, [this, life, rowLife, row, card] {
      if (life.expired() || rowLife.expired()) return;
      takeBack(Form->FindDeckStack());
      row->AddCard(std::make_unique<VCardSprite>(Form->GetGame().GetClips().GetClip("Cards"), card));
    });
  }
  onEnd(chain, [this, life] {
    if (!life.expired()) Form->FreeDealCase();
  });
  then(chain, NewChain(3500));
  // After the cards have lain open for 3500 ms the row is emptied and removed. The hand is filled
  // outside the row's check, so the cards still arrive if the row has already gone. bottom is
  // captured by value because the cards argument belongs to the caller.
  onEnd(chain, [this, life, rowLife, row, bottom, toOwnHand, faceDown] {
    if (life.expired()) return;
    if (!rowLife.expired()) {
      for (TCardNo card : bottom) row->RemoveCardByNumber(card);
      row->Kill();
    }
    if (toOwnHand) {
      VBitmapClipList& clips = Form->GetGame().GetClips();
      VKRTHandCardSprite* hand = Form->CreateHand();
      for (TCardNo card : bottom) {
        auto sprite = std::make_unique<VKRTCardSprite>(clips.GetClip("CardShadow"), clips.GetClip("Cards"),
                                                       faceDown ? TCardNo{0} : card);
        sprite->SetWidth(ScaleSize(92));
        sprite->SetHeight(ScaleSize(125));
        hand->AddCard(std::move(sprite));
      }
    }
    Form->ShowTrumpBanner();
  });
  RaisePanels();
  RunChain(std::move(chain));
}

void TPaiRoomProcess::AskTrump(int32_t seat) {
  // This works as AskBid does, with the trump box in place of the bid box. The choice leaves
  // through trumpChosen, and TrumpCalled frees the box.
  const bool sound = IsSoundOn();
  if (sound) GetSoundManager()->PlayXuanHuaSe(regionOf(Data.GetPlayer(seat)));
  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  if (sound) onEnd(chain, [] { GetSoundManager()->PlayJiaoFenKuang(); });
  if (!FormLife.expired() && viewSeat(seat) == 0 && !Data.IsMeLookOn()) {
    Form->FreeButterFly();
    Form->GetTrumpBox()->SetOnTrump([this](uint8_t suit) { trumpChosen(suit); });
  }
  RaisePanels();
  RunChain(std::move(chain));
}

void TPaiRoomProcess::trumpChosen(uint8_t suit) {
  if (Listener) Listener->JiaoZhuSelect(Data.GetRoomName(), Data.GetMySeat(), suit);
}

void TPaiRoomProcess::TrumpCalled(int32_t seat, uint8_t suit) {
  if (FormLife.expired()) return;
  const bool sound = IsSoundOn();
  if (const TPlayer* caller = Data.GetPlayer(seat); sound && caller) {
    TSoundManager& sounds = *GetSoundManager();
    const std::string region = regionOf(caller);
    // Only suits 1 to 4 have a voice. Any other value stays silent, but still reaches the panel
    // and the picture below.
    switch (suit) {
      case 1: sounds.PlayFangPian(caller->GetSex(), region); break;
      case 2: sounds.PlayMeiHua(caller->GetSex(), region); break;
      case 3: sounds.PlayHongTao(caller->GetSex(), region); break;
      case 4: sounds.PlayHeiTao(caller->GetSex(), region); break;
      default: break;
    }
  }
  const bool onlooker = Data.IsMeLookOn();
  if (!onlooker) Form->CreateHand()->SetTrumpSuit(suit);
  VJiaoFenMianBan* panel = Form->GetJiaoFenPanel();
  panel->SetTrumpSuit(suit);
  StartCountDown(seat, 0, 0, false);
  // Only the banker's seat gets the bury button. Clearing BurySent lets buryClicked send once in
  // this hand; a true left from the hand before would block it.
  if (Data.GetMySeat() == Data.GetBankerSeat()) {
    BurySent = false;
    VButtonSprite* bury = Form->GetKouDiButton();
    bury->SetOnClick([this](AbstractSprite*) { buryClicked(); });
    bury->SetVisible(!onlooker);
    bury->SetButtonEnabled(Form->CreateHand()->IsSelectionLegal());
  }
  Form->FreeTrumpBox();
  RaisePanels();

  VBitmapSprite* picture = Form->GetGame().GetEngine().AddSprite(Form->NewBigSuitPicture(suit));
  const std::weak_ptr<const void> life = FormLife;
  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  // The 8 equals kBottomCards: burying takes the banker's hand from 33 back to 25.
  // HandSelectionChanged comes after the mode is set, so that the selection is judged under the
  // new mode.
  onEnd(chain, [this, life] {
    if (life.expired()) return;
    Form->CreateHand()->SetBuryMode(8, {});
    Form->HandSelectionChanged();
  });
  flyIn(chain, picture, panel->GetTrumpRect(), sound);
  onEnd(chain, [this, life, sound] {
    if (sound) GetSoundManager()->PlayHuaSeFlare();
    if (!life.expired()) Form->GetJiaoFenPanel()->PlayTrump();
  });
  then(chain, NewChain(550));
  // The trump display gets 550 ms before it is stopped at its last picture. The burying prompt is
  // spoken in the region of the own seat's player, not the caller's.
  onEnd(chain, [this, life, sound] {
    if (life.expired()) return;
    Form->GetJiaoFenPanel()->StopTrumpAtLast();
    Form->ShowBuryBanner();
    if (sound) GetSoundManager()->PlayMaiDiPai(regionOf(Data.GetPlayer(Data.GetMySeat())));
  });
  RaisePanels();
  RunChain(std::move(chain));
}

// ---- Burying ---------------------------------------------------------------------------------

void TPaiRoomProcess::buryClicked() {
  // Nothing is sent without a form, a hand, a selection and a listener. Each of these exits leaves
  // BurySent false, so the player can click again.
  if (FormLife.expired() || BurySent) return;
  VKRTHandCardSprite* hand = Form->GetHand();
  if (hand == nullptr) return;
  TCardNoArray selected;
  hand->GetSelectedCards(selected);
  if (selected.empty() || !Listener) return;
  // One send until the server's answer frees the button.
  BurySent = true;
  Listener->BasePai(Data.GetRoomName(), Data.GetMySeat(), selected);
}

// The countdown call comes before the form check, so it is made even when the form is gone.
// ResetMode ends the bury mode that TrumpCalled set. The chain then takes the buried cards out of
// the bottom hand, if the banker sits there, and lays as many closed cards on the table.
void TPaiRoomProcess::BuryDone(int32_t bankerSeat, const TCardNoArray& cards) {
  StartCountDown(bankerSeat, 0, 0, false);
  if (FormLife.expired()) return;
  Form->FreeDealCase();
  Form->FreeKouDiButton();
  Form->FreeButterFly();
  Form->FreeGiveUpButton();
  if (VKRTHandCardSprite* hand = Form->GetHand()) hand->ResetMode();

  const std::weak_ptr<const void> life = FormLife;
  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  if (viewSeat(bankerSeat) == 0) {
    // Only a banker who is playing can look at the buried cards again, by moving the mouse over
    // the centre area. An onlooker gets no handlers.
    if (!Data.IsMeLookOn()) {
      AbstractSprite* area = Form->GetCenterArea();
      area->BringToFront();
      area->SetOnMouseEnter([this](AbstractSprite*) { bottomPeek(); });
      area->SetOnMouseLeave([this](AbstractSprite*) { bottomClose(); });
    }
    onEnd(chain, [this, life, cards] {
      if (life.expired()) return;
      if (VKRTHandCardSprite* hand = Form->GetHand()) {
        for (TCardNo card : cards) hand->RemoveCardByNumber(card);
      }
    });
  }
  // Every seat sees the same closed row: the count comes from cards, but each sprite gets number
  // 0. The real numbers go in only through bottomPeek.
  onEnd(chain, [this, life, count = cards.size()] {
    if (life.expired()) return;
    VHandCardSpriteEx* row = Form->GetBottomCardsRow();
    VBitmapClip* clip = Form->GetGame().GetClips().GetClip("Cards");
    for (size_t i = 0; i < count; ++i) row->AddCard(std::make_unique<VRotaryCardSprite>(clip, TCardNo{0}, 2));
  });
  RunChain(std::move(chain));
}

// This spreads the row sideways and puts in the real card numbers. The loop stops at the shorter
// of the two lists, so cards without a known number stay closed. The area widens from x 492-559 to
// x 437-611 before scaling; otherwise a pointer moving along the spread cards would leave it and
// close the row.
void TPaiRoomProcess::bottomPeek() {
  if (FormLife.expired()) return;
  VHandCardSpriteEx* row = Form->GetBottomCardsRow();
  row->SetCardStep(ScaleSize(15));
  row->SetCardStepY(0);
  TCardNoArray bottom;
  Data.GetBottomCards(bottom);
  for (int32_t i = 0; i < row->CardCount() && static_cast<size_t>(i) < bottom.size(); ++i)
    row->GetCard(i)->SetCardNumber(bottom[static_cast<size_t>(i)]);
  AbstractSprite* area = Form->GetCenterArea();
  area->SetPos(ScaleSize(437), ScaleSize(273));
  area->SetWidth(ScaleSize(174));
  area->SetHeight(ScaleSize(91));
  area->BringToFront();
}

// This undoes bottomPeek. It sets every card back to 0, whatever Data holds, so no face stays
// visible in the closed stack. The area shrinks to the stack and comes to the front again to catch
// the next mouse entry.
void TPaiRoomProcess::bottomClose() {
  if (FormLife.expired()) return;
  VHandCardSpriteEx* row = Form->GetBottomCardsRow();
  row->SetCardStep(0);
  row->SetCardStepY(-1.0);
  for (int32_t i = 0; i < row->CardCount(); ++i) row->GetCard(i)->SetCardNumber(0);
  AbstractSprite* area = Form->GetCenterArea();
  area->SetPos(ScaleSize(492), ScaleSize(257));
  area->SetWidth(ScaleSize(67));
  area->SetHeight(ScaleSize(102));
  area->BringToFront();
}
