#pragma once
// The own hand that knows the game's card groups: the permanent trumps for a trump suit,
// level rank and level-cards flag, and per play mode (bury, lead, follow) whether the
// current selection may be played. The server decides what is legal; this answer only
// enables the bury and play buttons and the right-click play.

#include <cstdint>

#include "model/CardType.h"
#include "table/HandCard.h"

// The cards of one play suit, in hand order, and one number for each two equal
// neighbours among them, scanned from the left.
struct TCardsInfo {
  uint8_t Suit = kSuitNone;
  TCardNoArray Cards;
  TCardNoArray Pairs;
};

class VMBNHandCardSprite : public VHostCtrlHandCardSprite {
 public:
  enum : uint8_t { ModeIdle = 0, ModeBury = 1, ModeLead = 2, ModeFollow = 3 };
  static constexpr uint8_t kNoLedSuit = 255;

  // Step (step, 0), group step (groupStep, 0), origin (0, 0), centred; level rank 3 with
  // level cards; the raise; selectable.
  VMBNHandCardSprite(double step, double groupStep, int32_t cardWidth, int32_t cardHeight, int32_t raise);

  // Idle: the selection emptied, counts 0, no led suit, no follow sets or forced cards.
  virtual void ResetMode();

  bool IsLegal(const TCardNoArray& allCards, const TCardNoArray& selectedCards) override;
  // Plays only in lead and follow: a right click never buries.
  void DoPlay() override;
  // Also rebuilds the permanent list.
  void SetTrumpSuit(uint8_t suit) override;

  // A change rebuilds the permanent list and sorts the cards (no layout).
  void SetLevelRank(uint8_t rank);
  void SetLevelFlag(bool flag);
  // The table buries 8 with no forced cards.
  void SetBuryMode(int32_t count, const TCardNoArray& forcedCards);
  void SetLeadMode();
  void SetFollowMode(int32_t count, uint8_t ledSuit, const TCardNoArray& forcedCards,
                     const TCardNoArrayArray& followSets);

  uint8_t GetMode() const { return Mode; }
  int32_t GetBuryCount() const { return BuryCount; }
  int32_t GetRequiredCount() const { return RequiredCount; }
  uint8_t GetLedSuit() const { return LedSuit; }
  const TCardNoArrayArray& GetFollowSets() const { return FollowSets; }
  uint8_t GetLevelRank() const { return LevelRank; }
  bool GetLevelFlag() const { return LevelFlag; }

  // The cards of the play suit, sorted in hand order, with their pairs.
  TCardsInfo GetCardsInfo(const TCardNoArray& cards, uint8_t suit);
  // Two or more linked pairs.
  bool IsTractor(const TCardNoArray& selected);
  // The cards that may follow x one step lower in a tractor.
  TCardNoArray TractorBelow(TCardNo x);
  // Every card a trump (true for none).
  bool AllTrumps(const TCardNoArray& cards);
  // Exactly two cards of one number.
  static bool IsPair(const TCardNoArray& cards);

 private:
  void buildPermanentList();
  bool isLevelCard(TCardNo card) const;
  bool isLinkingRank(int32_t rank) const;
  TCardNoArray levelCards() const;

  uint8_t Mode = ModeIdle;
  int32_t BuryCount = 0;
  int32_t RequiredCount = 0;
  uint8_t LedSuit = kNoLedSuit;
  TCardNoArrayArray FollowSets;
  bool LevelFlag = true;
  uint8_t LevelRank = 3;
};
