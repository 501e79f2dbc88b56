#pragma once
// The settlement screen at the end of a game: the winners' and losers' player cards with
// their money counted up, the bid panel and the points panel sliding in (or the surrender
// sign), the result banner swung in or the level strip, the experience gains step by step
// and a blinking continue line. A click after the banner, or the auto-continue wait, fires
// the continue event once. Its pictures come from "Balance.xml" in the table's resources.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "sprites/ActionList.h"
#include "sprites/GameBase.h"
#include "sprites/Sprites.h"

class TPaiShiData;
class VBitmapSprite;
class VBmpNumberSprite;
class VPlayerInfoBaseSprite;
class VSpriteWithBitmapClip;
class VStrMotiveFrame;
class VZoomSprite;

// Where the settlement places its cards (unscaled x of each seat in seat order, and the
// row's y): the catching side's three winners above the banker, or the banker alone above
// the three others.
struct TBalanceSeatPlace {
  bool Winner;
  int32_t X, Y;
};
std::array<TBalanceSeatPlace, 4> BalanceSeatPlaces(uint8_t resultKind, int32_t bankerSeat);

// What the banner shows: a strip for a clean sweep of the banker or a catching side that
// rose 3 to 8 levels, else a still picture (none for the kinds without one).
enum class TBalanceBanner : uint8_t { None, XiaoGuang, GuoZhuang, Composed, DaGuangStrip, LevelStrip };
TBalanceBanner ChooseBalanceBanner(uint8_t resultKind, int32_t levelChange);

class VBalanceSprite : public AbstractSprite {
 public:
  using ContinueEvent = std::function<void(VBalanceSprite* sender)>;

  // Loads "Balance.xml" into the game's resources and builds the cards and panels; a
  // missing picture raises. The table data is borrowed and read now and during the show.
  VBalanceSprite(VGameBase& game, TPaiShiData& table, bool playSounds, int32_t autoContinueMs);
  ~VBalanceSprite() override;

  void SetOnContinue(ContinueEvent e) { OnContinue = std::move(e); }
  // The whole show as one chain the caller runs and owns.
  std::unique_ptr<TAbstractAction> BuildShowAction();
  // Fires the continue event when it has not fired yet.
  void FireContinue();
  bool GetContinued() const { return Continued != 0; }

  // The parts, for the table and tests.
  VBitmapSprite* GetBackground() const { return Background; }
  AbstractSprite* GetCardsLayer() const { return CardsLayer; }
  VPlayerInfoBaseSprite* GetPlayerCard(int32_t viewSeat) const;
  bool IsWinnerCard(int32_t viewSeat) const;
  VBmpNumberSprite* GetMoneyNumber(int32_t viewSeat) const;
  VBitmapSprite* GetBidPanel() const { return BidBase; }
  VBitmapSprite* GetPointsPanel() const { return PointsBase; }
  VBitmapSprite* GetSurrenderPicture() const { return Surrender; }
  VSpriteWithBitmapClip* GetMultipleSign() const { return MultipleSign; }
  VZoomSprite* GetBanner() const { return Banner; }
  VStrMotiveFrame* GetLevelStrip() const { return LevelStrip; }
  AbstractSprite* GetContinueArea() const { return ContinueArea; }
  VBitmapSprite* GetContinueLine() const { return ContinueLine; }
  VBitmapSprite* GetRevenuePicture() const { return RevenuePicture; }
  VBmpNumberSprite* GetRevenueNumber() const { return RevenueNumber; }

 private:
  void buildPlayerCards();
  void buildBidPanel();
  void buildPointsPanel();
  std::unique_ptr<TAbstractAction> buildBidPanelAction();
  std::unique_ptr<TAbstractAction> buildPointsPanelAction();
  std::unique_ptr<TAbstractAction> buildMoneyAction();
  std::unique_ptr<TAbstractAction> buildExperienceAction();
  std::unique_ptr<TAbstractAction> buildExperienceStep(size_t step);
  void applyExperienceStep(size_t step);
  void applyMoney();
  void showRevenue();
  void showMultipleSign();
  void showResultBanner();
  void showLevelMotive();
  void showContinue();
  // A 1 ms wait on the background.
  std::unique_ptr<TAbstractAction> wait(int ms);
  std::unique_ptr<TAbstractAction> animate(AbstractSprite* sprite, std::unique_ptr<AbstractAnimation> animation);
  void blinkTwice(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* sprite);
  void sound(const std::function<void()>& play);
  AbstractSurface* picture(const char* name);
  VBitmapClip* clip(const char* name);

  VGameBase& Game;
  VBitmapSprite* Background = nullptr;
  TPaiShiData& Table;
  uint8_t PlaySounds;
  int32_t AutoContinueMs;
  VBitmapSprite* RevenuePicture = nullptr;
  VBmpNumberSprite* RevenueNumber = nullptr;
  AbstractSprite* CardsLayer = nullptr;
  std::array<VPlayerInfoBaseSprite*, 4> Cards{};
  std::array<bool, 4> Winners{};
  std::array<int32_t, 4> CardSeats{{-1, -1, -1, -1}};
  std::array<VBmpNumberSprite*, 4> MoneyNumbers{};
  AbstractSprite* ContinueArea = nullptr;
  VBitmapSprite* ContinueLine = nullptr;
  uint8_t Continued = 0;
  ContinueEvent OnContinue;
  VBitmapSprite* BidBase = nullptr;
  VBitmapSprite* BidLight = nullptr;
  VBmpNumberSprite* BidNumber = nullptr;
  VBmpNumberSprite* BidNumberLight = nullptr;
  VSpriteWithBitmapClip* MultipleSign = nullptr;
  VBitmapSprite* PointsBase = nullptr;
  VBitmapSprite* PointsLight = nullptr;
  VBmpNumberSprite* PointsNumber = nullptr;
  VBmpNumberSprite* PointsNumberLight = nullptr;
  VBitmapSprite* Surrender = nullptr;
  VZoomSprite* Banner = nullptr;
  VStrMotiveFrame* LevelStrip = nullptr;
  // The composed banner's picture, kept for the zoom sprite's life.
  std::unique_ptr<AbstractSurface> ComposedBanner;
};
