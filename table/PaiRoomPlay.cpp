// The table controller's trick play: the ask to play, every seat's play with its voice, a
// refused throw, each trick's end, the bottom shown after the last trick, surrender and the
// trick history.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/ScreenScale.h"
#include "hall/ZelvarLeagueSprite.h"
#include "model/CardType.h"
#include "model/SoundManager.h"
#include "sprites/ActionHelper.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "table/CardSprite.h"
#include "table/HitHistorySprite.h"
#include "table/KRTHandCard.h"
#include "table/MianBan.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "widgets/ControlSprite.h"

namespace {

// By view seat: the played row's final place, the slide it comes in by, the error picture.
constexpr TPoint kRowAt[4] = {{348, 342}, {560, 240}, {348, 126}, {120, 240}};
// A row starts at its final place minus this offset and then moves by it. The right seat starts at
// x = 560 - (-80) = 640 and slides by -80 to 560; the bottom seat starts at y = 342 + 50 = 392 and
// rises to 342.
constexpr int32_t kSlideDX[4] = {0, -80, 0, 80};
constexpr int32_t kSlideDY[4] = {-50, 0, 30, 0};
constexpr TPoint kErrorAt[4] = {{436, 435}, {650, 320}, {436, 210}, {210, 320}};
constexpr int kVoiceWaitMs = 400;
constexpr int kPlaySlideMs = 160;
constexpr int kRejectWaitMs = 500;
constexpr int kRejectSlideMs = 200;
constexpr int kWinnerLightMs = 550;
constexpr int kTrickClearMs = 4000;
constexpr int kGiveUpWaitMs = 1000;
constexpr size_t kBottomCount = 8;

std::unique_ptr<TAbstractFunctor> call(std::function<void()> f) { return TAbstractFunctor::Create(std::move(f)); }

// This makes a plain wait bound to a sprite. TrickResult keeps it apart from its chain, so that it
// can be cancelled alone.
std::unique_ptr<TAbstractAction> waitOn(AbstractSprite* sprite, int ms) {
  return std::make_unique<TAnimationAction>(sprite, std::make_unique<VSleepAnimation>(ms));
}

// A play's cards hang over its row until the chain puts them there (the row may be gone by
// then; what the chain never hands over is freed with it). The own seat's cards leave the
// hand at once.
void addPlayedCardsLater(std::unique_ptr<TAbstractAction>& chain, VHandCardSpriteEx* row, VBitmapClip* clip,
                         const TCardNoArray& cards, VKRTHandCardSprite* ownHand) {
  // std::function needs a copyable callable, and a vector of unique_ptr cannot be copied, so the
  // lambda shares the vector through a shared_ptr.
  auto held = std::make_shared<std::vector<std::unique_ptr<VCardSprite>>>();
  for (TCardNo card : cards) {
    // This happens while the chain is being built, before any wait in it has passed. ownHand is
    // null for other seats, and then no hand is touched.
    if (ownHand) ownHand->RemoveCardByNumber(card);
    auto sprite = std::make_unique<VRotaryCardSprite>(clip, card, 2);
    sprite->SetStretched(true);
    sprite->SetWidth(ScaleSize(92));
    sprite->SetHeight(ScaleSize(125));
    held->push_back(std::move(sprite));
  }
  std::weak_ptr<const void> life = row->GetLifeToken();
  ActionChainAddCall(chain, call([row, life, held] {
                       if (life.expired()) return;
                       for (auto& card : *held)
                         if (card) row->AddCard(std::move(card));
                       held->clear();
                     }),
                     false);
}

}  // namespace

// Result kinds 4 and 5 share one tint and every other kind gets the second. TrickResult and
// BottomRevealed both take the tint from here, so point cards look the same in a trick and in the
// bottom.
TARGBColor32 PointCardTint(uint8_t resultKind) {
  return resultKind == 4 || resultKind == 5 ? 0xFFF39394 : 0xFFF9DFA2;
}

// The order of the tests matters: two equal cards are a pair before IsTractor is asked, and the
// two tests after that apply only to a lead. A single trump gives DiaoZhu when led, but None with
// a wait of 1 ms when it follows. waitMs is how long the caller holds the cards back for the
// voice.
TPlayVoice ChoosePlayVoice(VMBNHandCardSprite& rules, const TCardNoArray& cards, bool lead, int32_t& waitMs) {
  waitMs = 1;
  TPlayVoice voice = TPlayVoice::None;
  if (cards.size() == 2 && cards[0] == cards[1]) {
    voice = TPlayVoice::Butt;
  } else if (rules.IsTractor(cards)) {
    voice = TPlayVoice::SeriateButt;
  } else if (cards.size() == 1 && lead && rules.IsTrump(cards[0])) {
    voice = TPlayVoice::DiaoZhu;
  } else if (cards.size() > 1 && lead) {
    if (rules.AllTrumps(cards)) voice = TPlayVoice::ShuaiCard;
    // A lead of several cards waits 400 ms even when it is not all trumps and so has no voice. The
    // line after the branches covers the cases that do have one.
    waitMs = kVoiceWaitMs;
  }
  if (voice != TPlayVoice::None) waitMs = kVoiceWaitMs;
  return voice;
}

// ---- Helpers -------------------------------------------------------------------------------

void TPaiRoomProcess::retireTrickClear() {
  // The action is moved out before Cancel, so TrickClear is already empty if anything run by
  // Cancel comes back here. The cancelled action then passes to a sprite in the layer instead of
  // being destroyed on the spot. Without a form or layer it is freed when this method ends.
  if (!TrickClear) return;
  std::unique_ptr<TAbstractAction> action = std::move(TrickClear);
  action->Cancel();
  if (!FormLife.expired() && Form->GetLayer() != nullptr)
    Form->GetLayer()->AddChild(std::make_unique<AutoFreeObjectSprite>(std::move(action)));
}

// The form must be alive. With animation on, the row is put at the start of its slide, so the
// caller has to append the matching move of kSlideDX and kSlideDY or the row stays beside its
// place. With animation off it goes straight to the final place. Callers must handle null.
VHandCardSpriteEx* TPaiRoomProcess::placePlayedRow(int32_t view) {
  VHandCardSpriteEx* row = Form->GetPlayedCards(view);
  if (row == nullptr) return nullptr;
  const TPoint at = kRowAt[view];
  if (IsAnimated()) row->SetPos(ScaleSize(at.X - kSlideDX[view]), ScaleSize(at.Y - kSlideDY[view]));
  else row->SetPos(ScaleSize(at.X), ScaleSize(at.Y));
  return row;
}

// The hand is looked up when this runs, not when the chain that calls it was built, so a hand
// freed or replaced in between does no harm.
void TPaiRoomProcess::resetHandMode() {
  if (!FormLife.expired())
    if (VKRTHandCardSprite* hand = Form->GetHand()) hand->ResetMode();
}

void TPaiRoomProcess::giveUpClicked() {
  if (Listener) Listener->GiveUp(Data.GetRoomName(), Data.GetMySeat());
}

// The old panel is freed first, so two are never open together. Without the next button no panel
// is made; TrickResult creates that button along with the one that leads here. The overlays are
// raised after the panels and so end up above them.
void TPaiRoomProcess::openHitHistory() {
  if (FormLife.expired()) return;
  Form->FreeHitHistory();
  if (Form->GetNextHitHistoryButton() == nullptr) return;
  std::unique_ptr<VHitHistorySprite> panel = Form->CreateHitHistory();
  if (!panel) return;
  panel->SetOnClose([this](VHitHistorySprite*) {
    if (!FormLife.expired()) Form->FreeHitHistory();
  });
  AddSprite(std::move(panel));
  RaisePanels();
  RaiseOverlays();
}

// ---- The table's operations -----------------------------------------------------------------

void TPaiRoomProcess::AskPlay(int32_t seat, int32_t, bool follow, int32_t count, const TCardNoArray& forcedCards,
                              const TCardNoArrayArray& followSets) {
  // This is cleared before the form check, so each new ask allows a play again even if the form is
  // gone.
  PlaySent = false;
  if (FormLife.expired()) return;
  const int32_t view = viewSeat(seat);
  const bool onlooker = Data.IsMeLookOn();
  // The button is made on the first ask to the own seat and reused by later ones, so its click
  // handler is set only here. It starts disabled because the hand has not been given its mode yet.
  if (Form->GetPlayButton() == nullptr && view == 0 && !onlooker) {
    std::unique_ptr<VButtonSprite> made = Form->CreatePlayButton();
    made->SetOnClick([this](AbstractSprite*) { playCards(); });
    made->SetButtonEnabled(false);
    AddSprite(std::move(made))->BringToFront();
  }
  VButtonSprite* button = Form->GetPlayButton();
  if (button) {
    button->SetVisible(true);
    button->SetButtonEnabled(false);
  }
  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  VKRTHandCardSprite* hand = Form->GetHand();
  if (!onlooker && view == 0 && hand) {
    // Following needs the count and the card sets that limit the choice; leading takes none. The
    // mode must be set before IsSelectionLegal is asked below, since the same selection may be
    // legal as a lead and not as a follow.
    if (follow) hand->SetFollowMode(count, Data.GetPlayMode(), forcedCards, followSets);
    else hand->SetLeadMode();
    hand->SetOnPlay([this](VCtrlHandCardSprite*) { playCards(); });
  }
  // Cards picked before the player's turn count: if they already form a legal play, the button is
  // ready at once.
  if (hand && button) button->SetButtonEnabled(hand->IsSelectionLegal());
  RaisePanels();
  RunChain(std::move(chain));
}

void TPaiRoomProcess::CardsPlayed(int32_t seat, int32_t, int32_t, const TCardNoArray& cards) {
  StartCountDown(seat, 0, 0, false);
  if (FormLife.expired()) return;
  // Data must have counted this play before the call, so that the first play of a trick finds a
  // count of 1.
  const bool lead = Data.GetPlayCount() == 1;
  const int32_t view = viewSeat(seat);
  // The own play has come back, so the mark that one was sent is taken off.
  if (view == 0) PlaySent = false;
  VKRTHandCardSprite* hand = Form->GetHand();

  // With the sound off this stays 1, so the cards are not held back for a voice nobody hears.
  int32_t waitMs = 1;
  const bool sound = IsSoundOn();
  if (sound) {
    // The own hand knows the trump suit and level; without one a hand of the table's rules.
    std::unique_ptr<VKRTHandCardSprite> rules;
    if (hand == nullptr) {
      rules = std::make_unique<VKRTHandCardSprite>(1, 1, 1, 1, 0);
      rules->SetTrumpSuit(Data.GetTrumpSuit());
    }
    const TPlayVoice voice = ChoosePlayVoice(hand ? *hand : *rules, cards, lead, waitMs);
    // ChoosePlayVoice has already set waitMs, so the cards keep their delay even when the seat has
    // no player to speak.
    if (const TPlayer* player = Data.GetPlayer(seat); player && voice != TPlayVoice::None) {
      std::string region;
      player->GetSoundRegion(region);
      TSoundManager* sounds = GetSoundManager();
      switch (voice) {
        case TPlayVoice::Butt: sounds->PlayButt(player->GetSex(), region); break;
        case TPlayVoice::SeriateButt: sounds->PlaySeriateButt(player->GetSex(), region); break;
        case TPlayVoice::DiaoZhu: sounds->PlayDiaoZhu(player->GetSex(), region); break;
        case TPlayVoice::ShuaiCard: sounds->PlayShuaiCard(player->GetSex(), region); break;
        case TPlayVoice::None: break;
      }
    }
  }
  if (VButtonSprite* button = Form->GetPlayButton()) button->SetVisible(false);

  std::unique_ptr<TAbstractAction> chain = NewChain(waitMs);
  // A lead can arrive while the last trick's 4000 ms wait is still running. After 1000 ms, for
  // example, 3000 ms would remain, and the wait would then clear the new trick's cards. It must be
  // stopped before the new cards are added.
  if (lead) retireTrickClear();
  VHandCardSpriteEx* row = placePlayedRow(view);
  if (row == nullptr) {
    RunChain(std::move(chain));
    return;
  }
  addPlayedCardsLater(chain, row, GameBase().GetClips().GetClip("Cards"), cards, view == 0 ? hand : nullptr);
  if (sound) ActionChainAddCall(chain, call([] { GetSoundManager()->PlaySeizePai(); }), false);
  // GetBoundsRect is read now, after placePlayedRow has set the start, so the offset ends at the
  // final place. The top seat starts at y = 126 - 30 = 96 and lands on 126.
  if (IsAnimated())
    ActionChainAddAnimation(chain, row,
                            VSimpleMoveAnimation::CreateOffset(row->GetBoundsRect(), ScaleSize(kSlideDX[view]),
                                                               ScaleSize(kSlideDY[view]), kPlaySlideMs),
                            true);
  // The own hand gives up its follow or lead mode only once the cards are on the table.
  if (view == 0) ActionChainAddCall(chain, call([this] { resetHandMode(); }), true);
  RunChain(std::move(chain));
}

void TPaiRoomProcess::PlayRejected(int32_t seat, int32_t, const TCardNoArray& triedCards, const TCardNoArray&,
                                   int32_t) {
  if (FormLife.expired()) return;
  const int32_t view = viewSeat(seat);
  if (view == 0) PlaySent = false;
  if (IsSoundOn()) {
    if (const TPlayer* player = Data.GetPlayer(seat)) {
      std::string region;
      player->GetSoundRegion(region);
      GetSoundManager()->PlayShuaiPaiCuoWu(region);
    }
  }
  // Unlike CardsPlayed, this stops the clearing without asking whether the play was a lead, so the
  // refused cards are not wiped while they are on show.
  retireTrickClear();
  // The form remembers the cards so that ReturnRejectedCards can take them back at the end of the
  // chain. This has to be set before the chain runs.
  Form->SetRejectedCards(triedCards);
  if (VButtonSprite* button = Form->GetPlayButton()) button->SetVisible(false);

  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  VHandCardSpriteEx* row = placePlayedRow(view);
  if (row == nullptr) {
    RunChain(std::move(chain));
    return;
  }
  addPlayedCardsLater(chain, row, GameBase().GetClips().GetClip("Cards"), triedCards,
                      view == 0 ? Form->GetHand() : nullptr);

  Form->FreePlayErrorPicture();
  // The picture waits in a shared holder, since a lambda owning a unique_ptr could not go into a
  // std::function. If the step never runs, the picture is freed with the chain.
  auto picture = std::make_shared<std::unique_ptr<VBitmapSprite>>(Form->CreatePlayErrorPicture());
  (*picture)->SetPos(ScaleSize(kErrorAt[view].X), ScaleSize(kErrorAt[view].Y));
  ActionChainAddCall(chain, call([this, picture] {
                       if (*picture) AddSprite(std::move(*picture));
                     }),
                     false);
  // The cards are shown for 500 ms, slide for 200 ms and wait another 500 ms, about 1200 ms before
  // they go back. Without animation the slide drops out and about 1000 ms remain.
  ActionChainAddAction(chain, NewChain(kRejectWaitMs), true);
  if (IsAnimated())
    ActionChainAddAnimation(chain, row,
                            VSimpleMoveAnimation::CreateOffset(row->GetBoundsRect(), ScaleSize(kSlideDX[view]),
                                                               ScaleSize(kSlideDY[view]), kRejectSlideMs),
                            true);
  ActionChainAddAction(chain, NewChain(kRejectWaitMs), true);
  // The cards return first, and only then does the own hand leave its mode. The form is tested
  // again here because more than a second may have passed.
  ActionChainAddCall(chain, call([this, seat, view] {
                       if (FormLife.expired()) return;
                       Form->ReturnRejectedCards(seat);
                       if (view == 0) resetHandMode();
                     }),
                     false);
  RunChain(std::move(chain));
}

void TPaiRoomProcess::TrickResult(int32_t, int32_t winnerSeat, bool hasPoints, const TCardNoArray& pointCards) {
  if (FormLife.expired()) return;
  // The history buttons are made at the first trick result that finds them missing; later ones
  // reuse them. Only the first button gets its click handler here.
  if (Form->GetFirstHitHistoryButton() == nullptr) {
    std::unique_ptr<VButtonSprite> made = Form->CreateFirstHitHistoryButton();
    made->SetOnClick([this](AbstractSprite*) { openHitHistory(); });
    AddSprite(std::move(made));
  }
  if (Form->GetNextHitHistoryButton() == nullptr) AddSprite(Form->CreateNextHitHistoryButton());
  // The history buttons just made must not cover an open league entry.
  if (VZelvarLeagueSprite* league = GetLeague(); league && league->GetVisible()) league->BringToFront();
  Form->FreePlayErrorPicture();
  if (VKRTHandCardSprite* hand = Form->GetHand()) hand->BringToFront();

  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  if (IsAnimated()) {
    // The winner's light stays on for 550 ms. Both steps test the row's token, since the row can
    // go between them. Without animation there is neither light nor wait.
    if (VHandCardSpriteEx* row = Form->GetPlayedCards(viewSeat(winnerSeat))) {
      std::weak_ptr<const void> life = row->GetLifeToken();
      ActionChainAddCall(chain, call([row, life] {
                           if (!life.expired()) row->ShowWinnerLight();
                         }),
                         false);
      ActionChainAddAction(chain, NewChain(kWinnerLightMs), true);
      ActionChainAddCall(chain, call([row, life] {
                           if (!life.expired()) row->FreeWinnerLight();
                         }),
                         false);
    }
  }
  // The tint goes on at once, on all four rows, by testing each card that lies there. The
  // pointCards list is not used for this; it goes only to showPointCards.
  if (hasPoints) {
    const TARGBColor32 tint = PointCardTint(Data.GetResultKind());
    for (int32_t view = 0; view < 4; ++view) {
      VHandCardSpriteEx* row = Form->FindPlayedCards(view);
      if (row == nullptr) continue;
      for (int32_t i = 0; i < row->CardCount(); ++i)
        if (VCardSprite* card = row->GetCard(i); IsPointCard(card->GetCardNumber())) card->SetTint(tint);
    }
    if (IsSoundOn()) ActionChainAddCall(chain, call([] { GetSoundManager()->PlaySeizePai(); }), false);
    showPointCards(pointCards);
  }

  // A wait still running from an earlier trick is stopped before TrickClear is replaced. Without a
  // layer no new wait starts, since it needs a sprite to run on.
  retireTrickClear();
  AbstractSprite* layer = Form->GetLayer();
  if (layer == nullptr) {
    RunChain(std::move(chain));
    return;
  }
  // The finished trick stays up until the next lead or this wait, whichever comes first.
  TrickClear = waitOn(layer, kTrickClearMs);
  // Only the cards go; the rows stay for the next trick. This wait is started by its own Invoke
  // and is not part of the chain, so retireTrickClear can stop it without stopping the chain.
  TrickClear->AddCompletion(call([this] {
    if (FormLife.expired()) return;
    for (int32_t view = 0; view < 4; ++view)
      if (VHandCardSpriteEx* row = Form->FindPlayedCards(view)) row->ClearCards();
  }));
  TrickClear->Invoke();
  RunChain(std::move(chain));
}

void TPaiRoomProcess::BottomRevealed(int32_t, bool showPoints, const TCardNoArray& pointCards, int32_t factor,
                                     const TCardNoArray& bottomCards) {
  if (FormLife.expired()) return;
  // The last trick's wait is stopped first, because ClearTable clears the table now and nothing
  // from that trick should run later.
  retireTrickClear();
  Form->ClearTable();
  const bool sound = IsSoundOn();
  std::unique_ptr<TAbstractAction> chain = NewChain(1);
  if (sound) ActionChainAddCall(chain, call([] { GetSoundManager()->LoopSeizePai(); }), false);
  AbstractSprite* layer = Form->GetLayer();
  if (layer == nullptr) {
    RunChain(std::move(chain));
    return;
  }
  VHandCardSpriteEx* shown = layer->AddChild(Form->NewCardsRow());
  std::weak_ptr<const void> shownLife = shown->GetLifeToken();
  const TARGBColor32 tint = PointCardTint(Data.GetResultKind());
  // At most 8 cards are shown, and a shorter list shows what it has. A card is tinted if its
  // number is in pointCards, so two equal cards both match a single entry.
  for (size_t i = 0; i < kBottomCount && i < bottomCards.size(); ++i) {
    const TCardNo card = bottomCards[i];
    const bool point = std::find(pointCards.begin(), pointCards.end(), card) != pointCards.end();
    ActionChainAddAction(chain, NewChain(1), true);
    ActionChainAddCall(chain, call([this, shown, shownLife, card, point, tint] {
                         if (FormLife.expired() || shownLife.expired()) return;
                         // For each card opened, one closed card leaves the row that BuryDone
                         // laid, so the cards seem to turn over one by one. A missing or empty row
                         // is passed over and the open card is still added.
                         if (VHandCardSpriteEx* closed = Form->FindBottomCardsRow(); closed && closed->CardCount() > 0)
                           closed->RemoveCardByNumber(kNoCard);
                         std::unique_ptr<VCardSprite> sprite = Form->NewCardSprite(card, false);
                         if (point) sprite->SetTint(tint);
                         shown->AddCard(std::move(sprite));
                       }),
                       false);
  }
  if (sound) ActionChainAddCall(chain, call([] { GetSoundManager()->StopAll(); }), false);
  // A factor of 0 or less makes no counters. The factor is set now, but the flash waits for its
  // place in the chain, after the last card.
  if (factor > 0) {
    VKouDiSprite* counters = Form->GetKouDiCounters();
    counters->SetFactor(factor);
    ActionChainAddCall(chain, call([counters, life = counters->GetLifeToken()] {
                         if (!life.expired()) counters->Flash();
                       }),
                       false);
  }
  ActionChainAddAction(chain, NewChain(1), true);
  if (showPoints) showPointCards(pointCards);
  RunChain(std::move(chain));
}

void TPaiRoomProcess::AllowGiveUp(int32_t, bool allowed) {
  if (FormLife.expired()) return;
  // The button is made even when giving up is not allowed, and is then just hidden. BuryDone frees
  // it, so a later call makes a new one with its handler.
  if (Form->GetGiveUpButton() == nullptr) {
    std::unique_ptr<VButtonSprite> made = Form->CreateGiveUpButton();
    made->SetOnClick([this](AbstractSprite*) { giveUpClicked(); });
    AddSprite(std::move(made));
  }
  Form->GetGiveUpButton()->SetVisible(allowed);
  RaisePanels();
  RunChain(NewChain(1));
}

// A surrender ends play and burying alike, so both buttons are hidden. The table is cleared before
// the picture is added, so that the clearing cannot touch it. The closing chain holds nothing but
// a 1000 ms wait, which gives the picture time to be seen.
void TPaiRoomProcess::GaveUp(int32_t seat) {
  if (FormLife.expired()) return;
  if (VButtonSprite* button = Form->GetGiveUpButton()) button->SetVisible(false);
  Form->GetKouDiButton()->SetVisible(false);
  if (IsSoundOn()) {
    if (const TPlayer* player = Data.GetPlayer(seat)) {
      std::string region;
      player->GetSoundRegion(region);
      GetSoundManager()->PlayTouXiang(player->GetSex(), region);
    }
  }
  Form->ClearTable();
  if (AbstractSprite* layer = Form->GetLayer()) layer->AddChild(Form->NewGiveInPicture())->BringToFront();
  RaisePanels();
  StartCountDown(seat, 0, 0, false);
  RunChain(NewChain(kGiveUpWaitMs));
}
