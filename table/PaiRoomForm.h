#pragma once
// The sprite holder of the game-table screen: it builds the fixed decor of the table when it
// is made and every other table sprite on demand, and keeps a reference to each sprite it
// keeps so the table controller can reach, reuse and free them. It takes no decision of
// play. All positions are on the 1024 x 768 base and pass through the screen scale.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RandomGenerator.h"
#include "hall/RoomPlayerInfoSprite.h"
#include "graphics/Y_Types.h"
#include "sprites/GameBase.h"
#include "sprites/MotiveFrame.h"
#include "sprites/Sprites.h"
#include "widgets/ControlSprite.h"

#include "model/CardType.h"

class TPaiShiData;
class VCardSprite;
class VHandCardSpriteEx;
class VKRTHandCardSprite;
class VBmpNumberSprite;
class VColorFlash;
class VPaiRoomAssistantToolSprite;
class VRandomFlash;
class VTimeBankCountDownSprite;
class VButterFly;
class VDeFenMianBan;
class VHandCardSprite;
class VJiaoFenMianBan;
class VJiaoFenSprite;
class VJiaoZhuSprite;
class VKouDiSprite;
class VPopupOperateSprite;
class VHitHistorySprite;
class TPetMotiveSprite;
class VSvrReplace;
class IPetEventListener;
class TPetEx;

// A sprite the form keeps but its parent owns: null once the sprite is gone.
template <typename T>
class TKeptSprite {
 public:
  T* Get() const { return life_.expired() ? nullptr : sprite_; }
  void Set(T* sprite) {
    sprite_ = sprite;
    life_ = sprite ? sprite->GetLifeToken() : std::weak_ptr<const void>();
  }
  // Kills the sprite (freed on the next tick) and forgets it.
  void Free() {
    if (T* s = Get()) s->Kill();
    Set(nullptr);
  }

 private:
  T* sprite_ = nullptr;
  std::weak_ptr<const void> life_;
};

// The two rounded rectangles of the table's rim (unscaled).
struct TRimShape {
  int32_t Left, Top, Width, Height, Radius;
};
inline constexpr TRimShape kRimInner{50, 71, 922, 634, 148};
inline constexpr TRimShape kRimOuter{31, 51, 960, 672, 162};
// A random point on the rim (unscaled), with the segment it lies on (0-7, from the top-left
// corner clockwise).
TPoint RimSparklePoint(TRandomGenerator& random, int32_t* segment = nullptr);

class TPaiRoomForm : public AbstractSprite {
 public:
  // Desk colours 1-3 shift the desk picture's hue by these (0 and any other leave it).
  static constexpr double kDeskHues[4] = {0, -0.139, 0.33, -0.417};
  static constexpr double kDeskSaturation = -0.05;

  // Builds the fixed sprites; the layer goes to the engine at once. The data is borrowed;
  // random null: the process's generator.
  TPaiRoomForm(VGameBase& game, TPaiShiData& data, TRandomGenerator* random = nullptr);
  // Kills the layer and every kept sprite of the engine's top level.
  ~TPaiRoomForm() override;

  VGameBase& GetGame() const { return Game; }
  TPaiShiData& GetData() const { return Data; }

  // ---- The fixed decor -------------------------------------------------------------
  AbstractSprite* GetLayer() const { return Layer.Get(); }
  VBitmapSprite* GetDesk() const { return Desk; }
  VBitmapSprite* GetBackGround() const { return BackGround; }
  // Null once the table was cleared.
  VRandomFlash* GetRimSparkle(int32_t i) const { return RimSparkles.at(static_cast<size_t>(i)).Get(); }
  // Moves the sparkle to a random point of the rim: the sparkles' loop-start event.
  void PlaceRimSparkle(VColorFlash* flash);

  // ---- Kept sprites, made once on demand -------------------------------------------
  AbstractSprite* GetCenterArea();
  VButtonSprite* GetStartButton();
  void FreeStartButton() { StartButton.Free(); }
  VButtonSprite* FindStartButton() const { return StartButton.Get(); }
  VButtonSprite* GetKouDiButton();
  VButtonSprite* FindKouDiButton() const { return KouDiButton.Get(); }
  void FreeKouDiButton() { KouDiButton.Free(); }
  // Each Create makes a new sprite (the caller frees the old one first) and hands it to
  // the caller, who adds it; the form keeps a reference.
  std::unique_ptr<VButtonSprite> CreatePlayButton();
  VButtonSprite* GetPlayButton() const { return PlayButton.Get(); }
  void FreePlayButton() { PlayButton.Free(); }
  std::unique_ptr<VButtonSprite> CreateGiveUpButton();
  VButtonSprite* GetGiveUpButton() const { return GiveUpButton.Get(); }
  void FreeGiveUpButton() { GiveUpButton.Free(); }
  std::unique_ptr<VButtonSprite> CreateFirstHitHistoryButton();
  VButtonSprite* GetFirstHitHistoryButton() const { return FirstHistoryButton.Get(); }
  void FreeFirstHitHistoryButton() { FirstHistoryButton.Free(); }
  std::unique_ptr<VButtonSprite> CreateNextHitHistoryButton();
  VButtonSprite* GetNextHitHistoryButton() const { return NextHistoryButton.Get(); }
  void FreeNextHitHistoryButton() { NextHistoryButton.Free(); }
  // The trick history of the last complete trick over the two history buttons (null when
  // the first one is gone); the caller adds it.
  std::unique_ptr<VHitHistorySprite> CreateHitHistory();
  VHitHistorySprite* GetHitHistory() const;
  void FreeHitHistory();
  void HitHistoryToFront();
  std::unique_ptr<VBitmapSprite> CreatePlayErrorPicture();
  VBitmapSprite* GetPlayErrorPicture() const { return PlayErrorPicture.Get(); }
  void FreePlayErrorPicture() { PlayErrorPicture.Free(); }
  // Made with the bank maximum of the source below, a bank time of 0 and the turn time.
  VTimeBankCountDownSprite* GetTimeBank(int32_t viewSeat);
  void SetTimeBankTotalSource(std::function<int64_t()> source) { TimeBankTotal = std::move(source); }
  VTimeBankCountDownSprite* FindTimeBank(int32_t viewSeat) const;
  VPaiRoomAssistantToolSprite* GetAssistantTool();
  VStrMotiveFrame* PlayStartAnimation();
  void FreeStartAnimation() { StartAnimation.Free(); }
  VButtonSprite* GetDaiDaButton();
  VButtonSprite* GetUnDaiDaButton();

  // ---- Seat cards -------------------------------------------------------------------
  // The view seat's card, made once with its seat's class and place, on the engine's top
  // level; the bottom card is the own card unless the local player only watches.
  VRoomPlayerInfoSprite* CreatePlayerInfo(int32_t viewSeat);
  VRoomPlayerInfoSprite* GetPlayerInfo(int32_t viewSeat) const;

  // ---- Cards ------------------------------------------------------------------------
  // The own hand on the layer; an onlooker's selects nothing and takes no input.
  VKRTHandCardSprite* CreateHand();
  VKRTHandCardSprite* GetHand() const { return Hand.Get(); }
  // Brought to front on every call.
  VHandCardSpriteEx* GetBottomCardsRow();
  VHandCardSpriteEx* FindBottomCardsRow() const { return BottomRow.Get(); }
  // The cards the view seat played, on the layer; null for a seat outside 0-3.
  VHandCardSpriteEx* GetPlayedCards(int32_t viewSeat);
  VHandCardSpriteEx* FindPlayedCards(int32_t viewSeat) const;
  // A card on the card clip, 92 x 125 scaled, with the shadow pieces when asked.
  std::unique_ptr<VCardSprite> NewCardSprite(TCardNo card, bool withShadow);
  std::unique_ptr<VHandCardSpriteEx> NewCardsRow();
  // The hand's order (the own hand's when there is one).
  void SortCards(const TCardNoArray& cards, TCardNoArray& sorted);
  // The hand's selection event: the bury and play buttons follow the selection.
  void HandSelectionChanged();
  void SetRejectedCards(const TCardNoArray& cards) { RejectedCards = cards; }
  const TCardNoArray& GetRejectedCards() const { return RejectedCards; }
  // The rejected cards out of the seat's played row and, for the own seat, back into the
  // hand.
  void ReturnRejectedCards(int32_t seat);

  // ---- New sprites handed to the caller --------------------------------------------
  std::unique_ptr<VBitmapSprite> NewGiveInPicture();
  std::unique_ptr<VBitmapSprite> NewCentrePicture(AbstractSurface* surface);
  std::unique_ptr<VBitmapSprite> NewOwnedPicture(AbstractSurface* surface);
  std::unique_ptr<VBitmapSprite> NewCoinPicture();

  // The characters of the value: 0 gives 1 (2 with the sign); otherwise its decimal digits
  // plus one for a minus or a shown sign.
  static int32_t DigitCount(int64_t value, bool withSign);

  // ---- Desk colour ---------------------------------------------------------------------
  // The desk picture re-tinted for the colour (0 and colours outside 1-3 leave it as it
  // is), then the colour stored in the table data and the per-user file. The chooser's
  // choice event.
  void SetDeskColor(int32_t colour);
  void StoreDeskColor(int32_t colour);
  // The colour the desk shows; -1 before the first SetDeskColor.
  int32_t GetAppliedDeskColor() const { return AppliedDeskColor; }

  // ---- Auto-play pair --------------------------------------------------------------------
  void SetDaiDa(bool flag);
  bool IsDaiDa();
  void DaiDaButtonClick(AbstractSprite* sender);
  void SetOnDaiDa(std::function<void()> e) { OnDaiDa = std::move(e); }

  // ---- Pets and the server substitute -------------------------------------------------
  // The view seat's pet at its place on the engine's top level, coins flying the other way
  // for view seat 1; its shown event goes to PetTalk. A view seat outside 0-3 gives null.
  TPetMotiveSprite* CreatePet(int32_t viewSeat);
  // Brought to front when there is one.
  TPetMotiveSprite* GetPet(int32_t viewSeat);
  TPetMotiveSprite* FindPet(int32_t viewSeat) const;
  void SetPetTalkHandler(IPetEventListener* listener) { PetTalkHandler = listener; }
  IPetEventListener* GetPetTalkHandler() const { return PetTalkHandler; }
  // A pet's animation is over: the pet event goes back to the listener.
  void PetTalk(TPetEx* pet);
  // Stops every pet (their events come back through PetTalk) and frees them.
  void FreePets();
  // Made on first use; it adds itself to the engine.
  VSvrReplace* GetSvrReplace();
  VSvrReplace* FindSvrReplace() const { return SvrReplace.Get(); }
  void FreeSvrReplace();
  void SvrReplaceToFront();

  // The end of a game: frees the game's sprites in a fixed order; the rim sparkles go for
  // the rest of the form's life.
  void ClearTable();
  // Does nothing.
  void GameStarting() {}

  // ---- The opening: deal, bidding, trump call ---------------------------------------------
  // Each view seat's place of the opening's sprites (unscaled; the bubble's pop-out point is
  // in bubble pixels).
  struct TOpeningSeat {
    TPoint Bid, Bubble, PopOut, Banner;
    const char* BubblePicture;
    const char* BubbleLight;
  };
  // Null for a view seat outside 0-3.
  static const TOpeningSeat* OpeningSeat(int32_t viewSeat);

  // The deal case is not added by the form; the deck stack is made inside it.
  VBitmapSprite* GetDealCase();
  VBitmapSprite* FindDealCase() const { return DealCase.Get(); }
  void FreeDealCase();
  // Hands the deal case to the caller to add (made when there is none).
  std::unique_ptr<VBitmapSprite> TakeDealCase();
  VHandCardSprite* GetDeckStack();
  VHandCardSprite* FindDeckStack() const { return DeckStack.Get(); }
  void FreeDeckStack();
  std::unique_ptr<VCardSprite> NewDealCard();
  // Both on the engine's top level.
  VJiaoFenSprite* GetBidBox();
  VJiaoFenSprite* FindBidBox() const { return BidBox.Get(); }
  void FreeBidBox();
  VJiaoZhuSprite* GetTrumpBox();
  VJiaoZhuSprite* FindTrumpBox() const { return TrumpBox.Get(); }
  void FreeTrumpBox();
  // On the layer.
  VButterFly* GetButterFly();
  VButterFly* FindButterFly() const { return ButterFly.Get(); }
  void FreeButterFly();
  void ShowBidBanner();
  // Moved to the banker's side first.
  void ShowTrumpBanner();
  void ShowBuryBanner();
  VJiaoFenMianBan* GetJiaoFenPanel();
  VDeFenMianBan* GetDeFenPanel();
  VKouDiSprite* GetKouDiCounters();
  void FreeKouDiCounters();
  // Per seat, not added by the form; a view seat outside 0-3 gives null.
  std::unique_ptr<VBmpNumberSprite> CreateBidNumber(int32_t viewSeat);
  VBmpNumberSprite* GetBidNumber(int32_t viewSeat) const;
  void FreeBidNumber(int32_t viewSeat);
  std::unique_ptr<VBitmapSprite> CreatePassMark(int32_t viewSeat);
  VBitmapSprite* GetPassMark(int32_t viewSeat) const;
  void FreePassMark(int32_t viewSeat);
  // A new bubble replaces the kept one without freeing it: free the old one first.
  std::unique_ptr<VPopupOperateSprite> CreatePopupA(int32_t viewSeat);
  std::unique_ptr<VPopupOperateSprite> CreatePopupB(int32_t viewSeat);
  std::unique_ptr<VPopupOperateSprite> CreatePopupC(int32_t viewSeat);
  VPopupOperateSprite* GetPopupA() const { return PopupA.Get(); }
  VPopupOperateSprite* GetPopupB() const { return PopupB.Get(); }
  VPopupOperateSprite* GetPopupC() const { return PopupC.Get(); }
  void FreePopupA();
  void FreePopupB();
  void FreePopupC();
  std::unique_ptr<VBitmapSprite> NewBubbleLight(int32_t viewSeat);
  std::unique_ptr<VBitmapSprite> NewPassBubbleItem();
  std::unique_ptr<VBmpNumberSprite> NewBigBidNumber();
  std::unique_ptr<VBmpNumberSprite> NewBidPopNumber();
  // Suit 1 cell 3, 2 cell 2, 3 cell 1, any other cell 0.
  std::unique_ptr<VBitmapSprite> NewBigSuitPicture(int32_t suit);
  // An owned picture of the surface that takes no input.
  std::unique_ptr<VBitmapSprite> NewHiddenBitmap(std::unique_ptr<AbstractSurface> surface);
  // The number drawn onto a new transparent surface of its size, centred by its digits.
  std::unique_ptr<AbstractSurface> DrawNumberSurface(VBmpNumberSprite& number, bool withSign = false);
  // ---- The end of a hand: seat events and the frozen table --------------------------------
  // Bubble C's items: the "no trump" sign, and a copy of the label picture with numbers
  // drawn into it, each centred by its digits less the offset, at its row (picture pixels).
  std::unique_ptr<VBitmapSprite> NewNoTrumpItem();
  struct TLabelNumber {
    int64_t Value;
    int32_t LeftOffset, Top;
  };
  std::unique_ptr<VBitmapSprite> NewZhuInfoLabel(const std::vector<TLabelNumber>& numbers);
  std::unique_ptr<VBitmapSprite> NewChongGuanLabel(const std::vector<TLabelNumber>& numbers);
  std::unique_ptr<VBmpNumberSprite> NewZhuInfoNumber();
  // "WinJinBiMoney" for a gain or none, "LoseJinBiMoney" for a loss; centred, signed.
  std::unique_ptr<VBmpNumberSprite> NewMoneyChangeNumber(int64_t change);
  std::unique_ptr<VBitmapSprite> NewRevenuePicture();
  // Digits stacked downward, left aligned.
  std::unique_ptr<VBmpNumberSprite> NewRevenueNumber(int64_t value);

  // The opening's sprites freed at a game's end.
  void ClearOpening();
  // The boxes and bubbles on the engine's top level.
  void FreeOpeningTopLevel();

 private:
  AbstractSurface* surface(const std::string& name);
  VBitmapClip* clip(const std::string& name);
  std::unique_ptr<VButtonSprite> button(const std::string& clipName, int32_t x, int32_t y, bool scaled = true);
  std::unique_ptr<VBitmapSprite> labelWithNumbers(const char* picture, const std::vector<TLabelNumber>& numbers);

  VGameBase& Game;
  TPaiShiData& Data;
  TRandomGenerator& Random;
  TKeptSprite<AbstractSprite> Layer;
  VBitmapSprite* Desk = nullptr;        // child of the layer
  VBitmapSprite* Rule = nullptr;        // child of the layer
  VBitmapSprite* BackGround = nullptr;  // child of the layer
  std::array<TKeptSprite<VRandomFlash>, 4> RimSparkles;
  TKeptSprite<VStrMotiveFrame> StartAnimation;
  TKeptSprite<VButtonSprite> StartButton;
  TKeptSprite<VButtonSprite> KouDiButton;
  TKeptSprite<VButtonSprite> PlayButton;
  TKeptSprite<VButtonSprite> GiveUpButton;
  TKeptSprite<VButtonSprite> FirstHistoryButton;
  TKeptSprite<VButtonSprite> NextHistoryButton;
  TKeptSprite<VHitHistorySprite> HitHistory;
  TKeptSprite<VBitmapSprite> PlayErrorPicture;
  TKeptSprite<AbstractSprite> CenterArea;
  std::array<TKeptSprite<VTimeBankCountDownSprite>, 4> TimeBanks;
  TKeptSprite<VButtonSprite> DaiDaButton;
  TKeptSprite<VButtonSprite> UnDaiDaButton;
  uint8_t DaiDa = 0;
  std::function<void()> OnDaiDa;
  TKeptSprite<VPaiRoomAssistantToolSprite> AssistantTool;
  TKeptSprite<VKRTHandCardSprite> Hand;
  std::array<TKeptSprite<VRoomPlayerInfoSprite>, 4> SeatCards;
  TKeptSprite<VHandCardSpriteEx> BottomRow;
  std::array<TKeptSprite<VHandCardSpriteEx>, 4> PlayedRows;
  TCardNoArray RejectedCards;
  int32_t AppliedDeskColor = -1;
  std::function<int64_t()> TimeBankTotal;
  TKeptSprite<VBitmapSprite> DealCase;
  std::unique_ptr<VBitmapSprite> PendingDealCase;  // made, not yet handed out
  TKeptSprite<VHandCardSprite> DeckStack;
  TKeptSprite<VJiaoFenSprite> BidBox;
  TKeptSprite<VJiaoZhuSprite> TrumpBox;
  TKeptSprite<VButterFly> ButterFly;
  TKeptSprite<VJiaoFenMianBan> JiaoFenPanel;
  TKeptSprite<VDeFenMianBan> DeFenPanel;
  TKeptSprite<VKouDiSprite> KouDiCounters;
  std::array<TKeptSprite<VBmpNumberSprite>, 4> BidNumbers;
  std::array<TKeptSprite<VBitmapSprite>, 4> PassMarks;
  TKeptSprite<VPopupOperateSprite> PopupA, PopupB, PopupC;
  std::array<TKeptSprite<TPetMotiveSprite>, 4> Pets;
  IPetEventListener* PetTalkHandler = nullptr;
  TKeptSprite<VSvrReplace> SvrReplace;
};
