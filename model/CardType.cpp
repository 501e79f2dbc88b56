/*
 * Converts between one-byte card numbers, suits, ranks and picture indexes, and edits card lists
 * in place. Single and repeated removal both end in DeleteCards, which holds the bounds check,
 * after CardIndexOf has found the position. Nothing is kept between calls, so results depend on
 * the arguments alone.
 */
#include "model/CardType.h"

#include <algorithm>
#include <array>

uint8_t CardSuitOf(TCardNo Card) {
  // The blocks in the order the suits are tested: clubs, diamonds, hearts, spades.
  if (Card >= 1 && Card <= 13) return kSuitClubs;
  if (Card >= 14 && Card <= 26) return kSuitDiamonds;
  if (Card >= 27 && Card <= 39) return kSuitHearts;
  if (Card >= 40 && Card <= 52) return kSuitSpades;
  return kSuitNone;
}

int32_t CardRankOf(TCardNo Card) {
  // Subtracting 1 before the modulo keeps kings at 13: card 26 gives 25 % 13 + 1 = 13, where 26 %
  // 13 would give 0.
  if (Card >= 1 && Card <= 52) return (Card - 1) % 13 + 1;
  return Card;
}

// For suited cards this reverses CardSuitOf and CardRankOf. Rank is added to the block offset
// unchecked, so callers keep it in 1-13.
TCardNo MakeCard(int32_t Rank, uint8_t Suit) {
  switch (Suit) {
    case kSuitDiamonds: return static_cast<TCardNo>(Rank + 13);
    case kSuitClubs: return static_cast<TCardNo>(Rank);
    case kSuitHearts: return static_cast<TCardNo>(Rank + 26);
    case kSuitSpades: return static_cast<TCardNo>(Rank + 39);
    default: return Rank == kNoCard || Rank == kSmallJoker || Rank == kBigJoker ? static_cast<TCardNo>(Rank) : kNoCard;
  }
}

bool IsPointCard(TCardNo Card) {
  if (Card < 1 || Card > 52) return false;
  const int32_t rank = CardRankOf(Card);
  return rank == 5 || rank == 10 || rank == 13;
}

int32_t CardIndexOf(const TCardNoArray& Cards, TCardNo Card) {
  auto it = std::find(Cards.begin(), Cards.end(), Card);
  return it == Cards.end() ? -1 : static_cast<int32_t>(it - Cards.begin());
}

int32_t CardCountOf(const TCardNoArray& Cards, TCardNo Card) {
  return static_cast<int32_t>(std::count(Cards.begin(), Cards.end(), Card));
}

void DeleteCardAt(TCardNoArray& Cards, int32_t Index) { DeleteCards(Cards, Index, 1); }

void DeleteCards(TCardNoArray& Cards, int32_t Index, int32_t Count) {
  const int64_t size = static_cast<int64_t>(Cards.size());
  if (Index < 0 || Index >= size || Count <= 0) return;
  // The sum is taken in 64 bits, so a huge Count cannot overflow before it is cut to the size:
  // Index 2 and Count 10 in a list of 5 stop at 5.
  const int64_t stop = std::min<int64_t>(size, int64_t{Index} + Count);
  Cards.erase(Cards.begin() + Index, Cards.begin() + stop);
}

int32_t RemoveCard(TCardNoArray& Cards, TCardNo Card, int32_t Count) {
  int32_t removed = 0;
  while (removed < Count) {
    const int32_t index = CardIndexOf(Cards, Card);
    if (index < 0) break;
    DeleteCardAt(Cards, index);
    ++removed;
  }
  return removed;
}

void AppendCard(TCardNoArray& Cards, TCardNo Card) { Cards.push_back(Card); }

int32_t CardPicIndex(int32_t Card) {
  if (Card == kNoCard) return kCardPicCount - 1;
  if (Card >= 1 && Card <= kBigJoker) return Card - 1;
  return -1;
}

int32_t CardNoToInt(TCardNo Card) { return Card; }

TCardNo IntToCardNo(int32_t Value) { return static_cast<TCardNo>(Value & 0xFF); }

void CardsFromOpenArray(const TCardNo* Source, int32_t HighIndex, TCardNoArray& Cards) {
  if (Source == nullptr || HighIndex < 0) {
    Cards.clear();
    return;
  }
  // HighIndex is the last index, not a count: 4 copies five bytes. Source must not point into
  // Cards, which assign overwrites.
  Cards.assign(Source, Source + int64_t{HighIndex} + 1);
}

bool ContainsCards(const TCardNoArray& Cards, const TCardNoArray& Part) {
  // Each match is deleted from a copy, so one card cannot satisfy two entries of Part, and Cards
  // stays untouched. An empty Part is contained in every list.
  TCardNoArray scratch = Cards;
  for (TCardNo card : Part) {
    const int32_t index = CardIndexOf(scratch, card);
    if (index < 0) return false;
    DeleteCardAt(scratch, index);
  }
  return true;
}

TCardNoArray PermanentTrumps(uint8_t TrumpSuit, int32_t LevelRank, bool LevelCards) {
  // The 2s: the trump suit's first, then spades, hearts, clubs, diamonds.
  std::array<TCardNo, 4> twos;
  switch (TrumpSuit) {
    case kSuitDiamonds: twos = {15, 41, 28, 2}; break;
    case kSuitClubs: twos = {2, 41, 28, 15}; break;
    case kSuitHearts: twos = {28, 41, 2, 15}; break;
    // Spades and no trump suit share this order, as spades lead the remaining suits anyway.
    default: twos = {41, 28, 2, 15}; break;
  }
  TCardNoArray list = {kBigJoker, kSmallJoker};
  // The level card of a suit lies LevelRank - 2 above that suit's 2.
  if (LevelCards && LevelRank >= 1 && LevelRank <= 13) {
    // With level rank 7 the 2 of spades, 41, gives 46, the 7 of spades. Rank 1 gives two - 1, the
    // ace just below it.
    for (TCardNo two : twos) list.push_back(static_cast<TCardNo>(two + LevelRank - 2));
  }
  list.insert(list.end(), twos.begin(), twos.end());
  return list;
}
