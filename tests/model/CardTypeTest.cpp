/*
 * Pins down the number encoding of playing cards and the helpers that edit lists of them. Values 1
 * to 52 run in blocks of thirteen with the suit codes 2, 1, 3, 4; 53 and 54 are the small and big
 * joker, and 0 is accepted as a value without a suit. The first tests split a value into suit and
 * rank and join them again; the list and trump tests further down use expected numbers that rest
 * on this encoding. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "model/CardType.h"

namespace {

TEST(CardType, SuitOfEveryBlockEdgeAndOutsideValue) {
  struct Case { int card; uint8_t suit; };
  // The rows sit on both sides of the block edges: 13 still has suit 2, 14 already suit 1. Jokers,
  // 0 and values above 54 have suit 0.
  for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{13, 2}, Case{14, 1}, Case{26, 1}, Case{27, 3},
                        Case{39, 3}, Case{40, 4}, Case{52, 4}, Case{53, 0}, Case{54, 0}, Case{55, 0},
                        Case{200, 0}, Case{255, 0}}) {
    EXPECT_EQ(CardSuitOf(static_cast<TCardNo>(c.card)), c.suit) << c.card;
  }
}

TEST(CardType, RankOfSuitedCardsAndOtherValues) {
  struct Case { int card; int rank; };
  // Within a block the rank counts from 1, so 31, in the block starting at 27, gives 31 - 26 = 5.
  // A value without a suit comes back unchanged.
  for (const Case& c : {Case{1, 1}, Case{13, 13}, Case{14, 1}, Case{26, 13}, Case{27, 1}, Case{31, 5},
                        Case{40, 1}, Case{52, 13}, Case{0, 0}, Case{53, 53}, Case{54, 54}, Case{99, 99},
                        Case{255, 255}}) {
    EXPECT_EQ(CardRankOf(static_cast<TCardNo>(c.card)), c.rank) << c.card;
  }
}

TEST(CardType, MakeCardOfRankAndSuit) {
  struct Case { int rank; uint8_t suit; int card; };
  // Rank 7 of suit 3 is 26 + 7 = 33. Ranks 53 and 54 return themselves, 53 even beside the unknown
  // suit 5, whereas rank 7 with suit 0 or 9 gives 0.
  for (const Case& c : {Case{1, 2, 1}, Case{13, 4, 52}, Case{1, 1, 14}, Case{13, 3, 39}, Case{7, 3, 33},
                        Case{54, 0, 54}, Case{53, 0, 53}, Case{0, 0, 0}, Case{7, 0, 0}, Case{7, 9, 0},
                        Case{53, 5, 53}}) {
    // The suit is a byte, which a stream would print as a character, hence the conversion to int.
    EXPECT_EQ(MakeCard(c.rank, c.suit), c.card) << c.rank << "/" << int(c.suit);
  }
}

TEST(CardType, MakeCardIsTheInverseOfSuitAndRank) {
  for (uint8_t suit = 1; suit <= 4; ++suit) {
    for (int rank = 1; rank <= 13; ++rank) {
      const TCardNo card = MakeCard(rank, suit);
      EXPECT_EQ(CardSuitOf(card), suit);
      EXPECT_EQ(CardRankOf(card), rank);
    }
  }
}

TEST(CardType, PointCardsAreExactlyTheFivesTensAndKings) {
  // Ranks 5, 10 and 13 of each block, such as 18, 23 and 26 in the block starting at 14.
  const std::set<int> points = {5, 10, 13, 18, 23, 26, 31, 36, 39, 44, 49, 52};
  // The counter must be wider than a byte, which would wrap from 255 to 0 and never end the loop.
  for (int card = 0; card <= 255; ++card) {
    EXPECT_EQ(IsPointCard(static_cast<TCardNo>(card)), points.count(card) == 1) << card;
  }
}

TEST(CardType, PictureFrameOfEveryCard) {
  struct Case { int card; int frame; };
  // The frame is the card value less one, so 54 takes frame 53, while 0 takes the frame after
  // that, 54. Values outside 0 to 54 give -1.
  for (const Case& c : {Case{0, 54}, Case{1, 0}, Case{52, 51}, Case{53, 52}, Case{54, 53},
                        Case{55, -1}, Case{-1, -1}, Case{255, -1}}) {
    EXPECT_EQ(CardPicIndex(c.card), c.frame) << c.card;
  }
}

TEST(CardType, DeckValuesFromOutside) {
  struct Case { int value; bool card; };
  // The whole integer is judged before any narrowing: 256 + 5 is refused although its low byte, 5,
  // is a card.
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{54, true}, Case{55, false}, Case{-1, false},
                        Case{255, false}, Case{256 + 5, false}}) {
    EXPECT_EQ(IsCardNo(c.value), c.card) << c.value;
  }
}

TEST(CardType, IntegerConversionsKeepTheByte) {
  EXPECT_EQ(CardNoToInt(54), 54);
  EXPECT_EQ(IntToCardNo(33), 33);
  EXPECT_EQ(IntToCardNo(256 + 5), 5);  // the low byte, as parsed card text is checked later
  EXPECT_EQ(IntToCardNo(-1), 255);
}

TEST(CardType, IndexAndCountOfCards) {
  const TCardNoArray cards = {5, 9, 5, 54};
  EXPECT_EQ(CardIndexOf(cards, 5), 0);
  EXPECT_EQ(CardIndexOf(cards, 54), 3);
  EXPECT_EQ(CardIndexOf(cards, 7), -1);
  EXPECT_EQ(CardIndexOf({}, 5), -1);
  EXPECT_EQ(CardCountOf(cards, 5), 2);
  EXPECT_EQ(CardCountOf(cards, 7), 0);
  EXPECT_EQ(CardCountOf({}, 5), 0);
}

TEST(CardType, DeletingMovesLaterCardsDown) {
  struct Case { TCardNoArray in; int index; int count; TCardNoArray out; };
  for (const Case& c : {Case{{1, 2, 3, 4}, 1, 2, {1, 4}}, Case{{1, 2, 3, 4}, 3, 1, {1, 2, 3}},
                        Case{{1, 2, 3, 4}, 0, 4, {}}, Case{{1, 2, 3, 4}, 0, 0, {1, 2, 3, 4}},
                        Case{{1, 2, 3, 4}, 2, 9, {1, 2}},          // runs past the end: stops there
                        Case{{1, 2, 3, 4}, 4, 1, {1, 2, 3, 4}},    // outside: nothing
                        Case{{1, 2, 3, 4}, -1, 2, {1, 2, 3, 4}}, Case{{}, 0, 1, {}}}) {
    TCardNoArray cards = c.in;
    DeleteCards(cards, c.index, c.count);
    EXPECT_EQ(cards, c.out) << c.index << "+" << c.count;
  }
  TCardNoArray cards = {7, 8, 9};
  DeleteCardAt(cards, 2);
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(cards, (TCardNoArray{7, 8}));
  DeleteCardAt(cards, 0);
  EXPECT_EQ(cards, (TCardNoArray{8}));
  DeleteCardAt(cards, 5);
  EXPECT_EQ(cards, (TCardNoArray{8}));
}

TEST(CardType, RemoveCardTakesFirstOccurrencesUpToCount) {
  struct Case { TCardNoArray in; int card; int count; int removed; TCardNoArray out; };
  // The return value is the number really removed: asking for three 5s in 5, 9, 5 returns 2. With
  // a count of 1 only the front 5 goes. Zero and negative counts change nothing.
  for (const Case& c : {Case{{5, 9, 5}, 5, 3, 2, {9}}, Case{{5, 9, 5}, 5, 1, 1, {9, 5}},
                        Case{{5, 9, 5}, 7, 2, 0, {5, 9, 5}}, Case{{5, 9, 5}, 5, 0, 0, {5, 9, 5}},
                        Case{{5, 9, 5}, 5, -3, 0, {5, 9, 5}}, Case{{}, 5, 1, 0, {}}}) {
    TCardNoArray cards = c.in;
    EXPECT_EQ(RemoveCard(cards, static_cast<TCardNo>(c.card), c.count), c.removed);
    EXPECT_EQ(cards, c.out);
  }
}

TEST(CardType, AppendAndCopyFromOpenArray) {
  TCardNoArray cards;
  AppendCard(cards, 3);
  AppendCard(cards, 54);
  EXPECT_EQ(cards, (TCardNoArray{3, 54}));

  const TCardNo source[] = {1, 2, 53};
  // The second argument is the highest index, not the length: 2 copies three cards, 0 copies one
  // and -1 none. Each call replaces what the list held.
  CardsFromOpenArray(source, 2, cards);
  EXPECT_EQ(cards, (TCardNoArray{1, 2, 53}));
  CardsFromOpenArray(source, 0, cards);
  EXPECT_EQ(cards, (TCardNoArray{1}));
  CardsFromOpenArray(source, -1, cards);
  EXPECT_TRUE(cards.empty());
}

TEST(CardType, ContainsCardsCountsRepeatedCards) {
  struct Case { TCardNoArray cards; TCardNoArray part; bool contained; };
  // Containment goes by how often a card occurs, not by order: 5, 5 is not in 5, 9 but is in 5, 9,
  // 5. An empty part is contained even in an empty list.
  for (const Case& c : {Case{{5, 9}, {}, true}, Case{{}, {}, true}, Case{{}, {5}, false},
                        Case{{5, 9}, {5, 5}, false}, Case{{5, 9, 5}, {5, 5}, true},
                        Case{{5, 9, 5}, {9, 5}, true}, Case{{5, 9, 5}, {9, 9}, false},
                        Case{{1, 2, 3}, {3, 2, 1}, true}}) {
    // The copy would reveal a search that strikes matched cards off the caller's list.
    const TCardNoArray before = c.cards;
    EXPECT_EQ(ContainsCards(c.cards, c.part), c.contained);
    EXPECT_EQ(c.cards, before);
  }
}

TEST(CardType, PermanentTrumpsOfEveryTrumpSuit) {
  struct Case { uint8_t suit; int level; bool levelCards; TCardNoArray list; };
  // Suits 0 and 9 name no trump suit, so the plain suit order stays. Without level cards, or with
  // level 0 or 14, only the jokers and the 2s remain.
  for (const Case& c : {
           // Level 7: the 7s and then the 2s, each the trump suit's first, then spades, hearts, clubs, diamonds.
           Case{1, 7, true, {54, 53, 20, 46, 33, 7, 15, 41, 28, 2}},
           Case{2, 7, true, {54, 53, 7, 46, 33, 20, 2, 41, 28, 15}},
           Case{3, 7, true, {54, 53, 33, 46, 7, 20, 28, 41, 2, 15}},
           Case{4, 7, true, {54, 53, 46, 33, 7, 20, 41, 28, 2, 15}},
           Case{0, 7, true, {54, 53, 46, 33, 7, 20, 41, 28, 2, 15}},
           Case{9, 7, true, {54, 53, 46, 33, 7, 20, 41, 28, 2, 15}},
           Case{3, 7, false, {54, 53, 28, 41, 2, 15}},
           Case{3, 3, true, {54, 53, 29, 42, 3, 16, 28, 41, 2, 15}},
           Case{2, 1, true, {54, 53, 1, 40, 27, 14, 2, 41, 28, 15}},   // aces
           Case{4, 13, true, {54, 53, 52, 39, 13, 26, 41, 28, 2, 15}},
           Case{4, 14, true, {54, 53, 41, 28, 2, 15}},                 // names no cards
           Case{4, 0, true, {54, 53, 41, 28, 2, 15}},
       }) {
    EXPECT_EQ(PermanentTrumps(c.suit, c.level, c.levelCards), c.list) << int(c.suit) << "/" << c.level;
  }
  // The defaults are level 7 with level cards included; the next test relies on them.
  EXPECT_EQ(PermanentTrumps(3), PermanentTrumps(3, 7, true));
}

TEST(CardType, PermanentTrumpsAreJokersSevensAndTwosOfTheRightSuits) {
  for (uint8_t trump = 0; trump <= 4; ++trump) {
    const TCardNoArray list = PermanentTrumps(trump);
    // Two jokers, four 7s and four 2s make ten; stopping on another size keeps the indexing below
    // inside the list.
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0], kBigJoker);
    EXPECT_EQ(list[1], kSmallJoker);
    const uint8_t order[] = {kSuitSpades, kSuitHearts, kSuitClubs, kSuitDiamonds};
    for (int group = 0; group < 2; ++group) {
      const int rank = group == 0 ? 7 : 2;
      // Builds the expected suit order independently of the tables above: 3, 4, 2, 1 for trump 3,
      // and the unchanged order for trump 0.
      std::vector<uint8_t> suits;
      if (trump != 0) suits.push_back(trump);
      for (uint8_t s : order) if (s != trump) suits.push_back(s);
      for (int k = 0; k < 4; ++k) {
        // Slots 2 to 5 hold the 7s and slots 6 to 9 the 2s.
        const TCardNo card = list[2 + group * 4 + k];
        EXPECT_EQ(CardRankOf(card), rank);
        EXPECT_EQ(CardSuitOf(card), suits[k]) << int(trump) << " slot " << 2 + group * 4 + k;
      }
    }
  }
}

}  // namespace
