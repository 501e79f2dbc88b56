/*
 * Judges whether the selected cards of the own hand may be buried or played, and keeps the
 * permanent trump list in step with trump suit and level settings. The mode setters store what a
 * legal selection needs, and IsLegal reads it back; in idle mode it accepts nothing. Pairs and
 * tractors are looked for only after SortCards has put the cards in hand order. A changed trump
 * suit or level value rebuilds the list before the cards are ordered again.
 */
#include "table/MBNHandCard.h"

#include <algorithm>

namespace {

constexpr TCardNo kTwos[4] = {2, 15, 28, 41};  // clubs, diamonds, hearts, spades

TCardNoArray twos() { return TCardNoArray(std::begin(kTwos), std::end(kTwos)); }

bool isTwo(TCardNo card) { return std::find(std::begin(kTwos), std::end(kTwos), card) != std::end(kTwos); }

TCardNoArray without(TCardNoArray cards, TCardNo card) {
  cards.erase(std::remove(cards.begin(), cards.end(), card), cards.end());
  return cards;
}

}  // namespace

VMBNHandCardSprite::VMBNHandCardSprite(double step, double groupStep, int32_t cardWidth, int32_t cardHeight,
                                       int32_t raise)
    : VHostCtrlHandCardSprite(cardWidth, step, 0, groupStep, 0, cardHeight, 0, 0, true) {
  SetRaise(raise);
  // Built here because the setters return early on an unchanged value: SetLevelRank(3) on a new
  // hand would build nothing.
  buildPermanentList();
  SetSelectable(true);
}

void VMBNHandCardSprite::buildPermanentList() {
  PermanentList = PermanentTrumps(GetTrumpSuit(), LevelRank, LevelFlag);
}

void VMBNHandCardSprite::SetTrumpSuit(uint8_t suit) {
  const uint8_t before = GetTrumpSuit();
  StoreTrumpSuit(suit);
  if (GetTrumpSuit() == before) return;
  buildPermanentList();
  Rearrange();
}

void VMBNHandCardSprite::SetLevelRank(uint8_t rank) {
  if (rank == LevelRank) return;
  LevelRank = rank;
  buildPermanentList();
  SortSprites();
}

void VMBNHandCardSprite::SetLevelFlag(bool flag) {
  if (flag == LevelFlag) return;
  LevelFlag = flag;
  buildPermanentList();
  SortSprites();
}

void VMBNHandCardSprite::ResetMode() {
  Mode = ModeIdle;
  // Off and then on makes a real switch even if the hand was already selectable; switching on is
  // what empties the selection.
  SetSelectable(false);
  SetSelectable(true);
  BuryCount = 0;
  RequiredCount = 0;
  LedSuit = kNoLedSuit;
  FollowSets.clear();
  SetForcedCards({});
  ClearSelection();
  Layout();
}

void VMBNHandCardSprite::SetBuryMode(int32_t count, const TCardNoArray& forcedCards) {
  // Selectable first: switching selection on empties it, which would drop the forced cards.
  SetSelectable(true);
  BuryCount = count;
  SetForcedCards(forcedCards);
  Mode = ModeBury;
}

void VMBNHandCardSprite::SetLeadMode() {
  Mode = ModeLead;
  SetSelectable(true);
}

void VMBNHandCardSprite::SetFollowMode(int32_t count, uint8_t ledSuit, const TCardNoArray& forcedCards,
                                       const TCardNoArrayArray& followSets) {
  SetSelectable(true);
  Mode = ModeFollow;
  RequiredCount = count;
  LedSuit = ledSuit;
  SetForcedCards(forcedCards);
  FollowSets = followSets;
}

bool VMBNHandCardSprite::IsLegal(const TCardNoArray& allCards, const TCardNoArray& selectedCards) {
  const auto selected = static_cast<int64_t>(selectedCards.size());
  switch (Mode) {
    case ModeBury:
      return selected == BuryCount;
    case ModeLead:
      // AllTrumps is true for an empty list, hence the check for at least one card.
      return selected == 1 || IsPair(selectedCards) || (selected >= 1 && AllTrumps(selectedCards)) ||
             IsTractor(selectedCards);
    case ModeFollow: {
      if (selected != RequiredCount) return false;
      // Both sides are cut down to the led suit. With 4 cards required and 3 of that suit in hand,
      // the selection needs all 3 plus 1 other; with 5 in hand, all 4 must be of it.
      const TCardsInfo hand = GetCardsInfo(allCards, LedSuit);
      const TCardsInfo chosen = GetCardsInfo(selectedCards, LedSuit);
      // Short of the led suit: every card of it must be played.
      if (RequiredCount >= static_cast<int64_t>(hand.Cards.size())) return chosen.Cards.size() == hand.Cards.size();
      if (static_cast<int64_t>(chosen.Cards.size()) != RequiredCount) return false;
      if (FollowSets.empty()) return true;
      return std::any_of(FollowSets.begin(), FollowSets.end(),
                         [&](const TCardNoArray& set) { return ContainsCards(chosen.Cards, set); });
    }
    default:
      return false;
  }
}

void VMBNHandCardSprite::DoPlay() {
  if (Mode == ModeLead || Mode == ModeFollow) VHostCtrlHandCardSprite::DoPlay();
}

TCardsInfo VMBNHandCardSprite::GetCardsInfo(const TCardNoArray& cards, uint8_t suit) {
  TCardsInfo info;
  info.Suit = suit;
  TCardNoArray ofSuit;
  for (TCardNo card : cards)
    if (PlaySuit(card) == suit) ofSuit.push_back(card);
  SortCards(ofSuit, info.Cards);
  // The bound i + 1 < size keeps an empty list from wrapping the unsigned size. A pair uses up
  // both cards: three equal cards give one pair, four give two.
  for (size_t i = 0; i + 1 < info.Cards.size();) {
    if (info.Cards[i] == info.Cards[i + 1]) {
      info.Pairs.push_back(info.Cards[i]);
      i += 2;
    } else {
      ++i;
    }
  }
  return info;
}

bool VMBNHandCardSprite::IsTractor(const TCardNoArray& selected) {
  if (selected.size() < 4 || selected.size() % 2 != 0) return false;
  TCardNoArray sorted;
  SortCards(selected, sorted);
  // Goes from the lowest pair up. At level 3, for 9 9 8 8 of a plain suit, 8 8 is equal and
  // TractorBelow(9) holds 8; the top pair 9 9 then needs only its own equality.
  for (size_t pair = sorted.size() / 2; pair-- > 0;) {
    if (sorted[2 * pair] != sorted[2 * pair + 1]) return false;
    if (pair == 0) continue;
    if (CardIndexOf(TractorBelow(sorted[2 * pair - 2]), sorted[2 * pair]) < 0) return false;
  }
  return true;
}

bool VMBNHandCardSprite::isLevelCard(TCardNo card) const {
  return CardSuitOf(card) != kSuitNone && CardRankOf(card) == LevelRank;
}

bool VMBNHandCardSprite::isLinkingRank(int32_t rank) const {
  if (rank != 1 && (rank < 3 || rank > 13)) return false;
  return LevelFlag || rank != LevelRank;
}

TCardNoArray VMBNHandCardSprite::levelCards() const {
  TCardNoArray cards;
  for (uint8_t suit = kSuitDiamonds; suit <= kSuitSpades; ++suit) cards.push_back(MakeCard(LevelRank, suit));
  return cards;
}

// The order runs from the jokers through level cards and twos to the ranks of one suit. With a
// trump suit, the trump level card and the trump two stand above those of the other suits; without
// one, the suits are level and the chain ends at the twos.
TCardNoArray VMBNHandCardSprite::TractorBelow(TCardNo x) {
  const uint8_t trump = GetTrumpSuit();
  if (x == kBigJoker) return {kSmallJoker};
  if (x == kSmallJoker) {
    if (trump == kSuitNone) return LevelFlag ? levelCards() : twos();
    return {MakeCard(LevelFlag ? LevelRank : 2, trump)};
  }
  if (LevelFlag && isLevelCard(x)) {
    if (trump == kSuitNone) return twos();
    if (x == MakeCard(LevelRank, trump)) return without(levelCards(), x);
    return {MakeCard(2, trump)};
  }
  if (isTwo(x)) {
    if (trump == kSuitNone) return {};
    if (x == MakeCard(2, trump)) return without(twos(), x);
    return {MakeCard(1, trump)};
  }
  const int32_t rank = CardRankOf(x);
  if (CardSuitOf(x) == kSuitNone || !isLinkingRank(rank)) return {};
  int32_t below = rank == 1 ? 13 : rank - 1;
  // Level cards have left their suit's order, so the step passes over them: at level 7 an 8 links
  // to the 6. At level 3 a 4 lands on 2, which links to nothing here.
  if (LevelFlag && below == LevelRank) --below;
  if (!isLinkingRank(below)) return {};
  return {MakeCard(below, CardSuitOf(x))};
}

bool VMBNHandCardSprite::AllTrumps(const TCardNoArray& cards) {
  return std::all_of(cards.begin(), cards.end(), [this](TCardNo card) { return IsTrump(card); });
}

bool VMBNHandCardSprite::IsPair(const TCardNoArray& cards) { return cards.size() == 2 && cards[0] == cards[1]; }
