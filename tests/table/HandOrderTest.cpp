// The order and groups of hands under every trump suit with level cards on and off, the
// sort against a plain bubble sort on random two-deck hands, and the row layout: stacks,
// group steps, alignment and the raise of unselected cards.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "table/HandCard.h"
#include "table/MBNHandCard.h"
#include "tests/table/CardTestKit.h"

namespace {

// Hands over the cards one at a time. With auto sort on, the hand places each by its rules,
// otherwise they stay in the order given.
void AddCards(VHandCardSprite& hand, const TCardNoArray& cards) {
  for (TCardNo card : cards) hand.AddCard(std::make_unique<VCardSprite>(nullptr, card));
}

// "54 53 | 40 52": the hand's cards in order, "|" at each group break.
std::string OrderText(VHandCardSprite& hand) {
  std::string text;
  for (int32_t i = 0; i < hand.CardCount(); ++i) {
    // The break is asked of the hand itself for each pair of neighbours, so the text shows the
    // hand's own grouping. The first card has no neighbour before it, and an empty hand gives an
    // empty text.
    if (i > 0) text += hand.GroupBreak(hand.GetCard(i - 1)->GetCardNumber(), hand.GetCard(i)->GetCardNumber()) ? " | " : " ";
    text += std::to_string(hand.GetCard(i)->GetCardNumber());
  }
  return text;
}

// Jokers, the four 7s and 2s, and a few plain cards of each suit.
const TCardNoArray kMixedHand = {5, 16, 36, 52, 54, 2, 46, 1, 33, 15, 41, 20, 26, 27, 7, 53, 40, 28};

// One rule setting and the row it should give for the mixed hand. With LevelCards on, the 7s (46,
// 33, 7, 20) stand with the trumps after the jokers; off, they return to their suits, as 46 does
// in "40 52 46". The 2s stay among the trumps either way.
struct TOrderCase {
  uint8_t Trump;
  bool LevelCards;
  const char* Expected;
};

TEST(HandOrderTest, OrderAndGroupsUnderEveryTrumpSuit) {
  // Among cards of equal rank the trump suit leads and the rest keep the order spades, hearts,
  // clubs, diamonds: under trump 2 the 7s run 7 46 33 20, under trump 3 they run 33 46 7 20.
  const TOrderCase cases[] = {
      {0, true, "54 53 46 33 7 20 41 28 2 15 | 40 52 | 27 36 | 1 5 | 26 16"},
      {0, false, "54 53 41 28 2 15 | 40 52 46 | 27 36 33 | 1 7 5 | 26 20 16"},
      {1, true, "54 53 20 46 33 7 15 41 28 2 26 16 | 40 52 | 27 36 | 1 5"},
      {1, false, "54 53 15 41 28 2 26 20 16 | 40 52 46 | 27 36 33 | 1 7 5"},
      // Under clubs the colours alternate: hearts, spades, diamonds.
      {2, true, "54 53 7 46 33 20 2 41 28 15 1 5 | 27 36 | 40 52 | 26 16"},
      {2, false, "54 53 2 41 28 15 1 7 5 | 27 36 33 | 40 52 46 | 26 20 16"},
      // Under hearts: spades, diamonds, clubs.
      {3, true, "54 53 33 46 7 20 28 41 2 15 27 36 | 40 52 | 26 16 | 1 5"},
      {3, false, "54 53 28 41 2 15 27 36 33 | 40 52 46 | 26 20 16 | 1 7 5"},
      {4, true, "54 53 46 33 7 20 41 28 2 15 40 52 | 27 36 | 1 5 | 26 16"},
      {4, false, "54 53 41 28 2 15 40 52 46 | 27 36 33 | 1 7 5 | 26 20 16"},
      // A trump suit above 4 counts as none.
      {7, true, "54 53 46 33 7 20 41 28 2 15 | 40 52 | 27 36 | 1 5 | 26 16"},
      {255, false, "54 53 41 28 2 15 | 40 52 46 | 27 36 33 | 1 7 5 | 26 20 16"},
  };
  for (const TOrderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "trump " << int{c.Trump} << " level cards " << c.LevelCards);
    VMBNHandCardSprite hand(22, 32, 20, 30, 10);
    // The rules are set before the cards are added, so each insertion already sorts by them.
    hand.SetLevelRank(7);
    hand.SetLevelFlag(c.LevelCards);
    hand.SetTrumpSuit(c.Trump);
    AddCards(hand, kMixedHand);
    EXPECT_EQ(OrderText(hand), c.Expected);
    TCardNoArray sorted, all;
    // Sorting bare card numbers has to agree with the order the sprites took, as both are used for
    // the same hand.
    hand.SortCards(kMixedHand, sorted);
    hand.GetAllCards(all);
    EXPECT_EQ(sorted, all);
  }
}

TEST(HandOrderTest, OneCardOfEachPlainSuitUnderHeartsRunsSpadesDiamondsClubs) {
  VMBNHandCardSprite hand(22, 32, 20, 30, 10);
  hand.SetLevelRank(7);
  hand.SetTrumpSuit(kSuitHearts);
  // No heart is in the hand, so the order of the plain suits shows alone. The usual spades, clubs,
  // diamonds would give "45 | 5 | 16".
  AddCards(hand, {5, 16, 45});
  EXPECT_EQ(OrderText(hand), "45 | 16 | 5");
}

TEST(HandOrderTest, ThePlainRowRunsSpadesHeartsClubsDiamondsThenJokersWithoutGroups) {
  VHandCardSprite row(20, 10, 0, 30, 0, 30, 0, 0, false);
  AddCards(row, {53, 2, 54, 14, 13, 27, 1, 40, 0, 26});
  // Within a suit the ace is highest and the 2 lowest, as in 1 13 2 for clubs. The face-down card
  // 0 goes behind the jokers, and no "|" appears because this class breaks no groups here.
  EXPECT_EQ(OrderText(row), "40 27 1 13 2 14 26 54 53 0");
  // With auto sort off the cards keep their insertion order.
  VHandCardSprite unsorted(20, 10, 0, 30, 0, 30, 0, 0, false);
  unsorted.SetAutoSort(false);
  AddCards(unsorted, {53, 2, 54});
  EXPECT_EQ(OrderText(unsorted), "53 2 54");
}

TEST(HandOrderTest, TheSortKeepsEqualCardsInTheOrderABubbleSortGives) {
  // A fixed seed repeats the same hands on every run.
  std::mt19937 random(20261219);
  for (uint8_t trump = 0; trump <= 4; ++trump) {
    // Size 0 covers the empty hand.
    for (int32_t size = 0; size <= 33; ++size) {
      SCOPED_TRACE(testing::Message() << "trump " << int{trump} << " size " << size);
      VMBNHandCardSprite hand(22, 32, 20, 30, 10);
      hand.SetLevelRank(7);
      hand.SetTrumpSuit(trump);
      // The cards must stay in dealt order until the single SortSprites call below, or the
      // insertions would do part of the sorting.
      hand.SetAutoSort(false);
      // Two decks: each number at most twice.
      TCardNoArray deck;
      for (int card = 1; card <= 54; ++card) deck.insert(deck.end(), 2, static_cast<TCardNo>(card));
      std::shuffle(deck.begin(), deck.end(), random);
      deck.resize(static_cast<size_t>(size));
      AddCards(hand, deck);
      // Positions drawn from a small range, so equal cards often share one.
      std::vector<AbstractSprite*> bubble;
      for (int32_t i = 0; i < hand.CardCount(); ++i) {
        // Set after the cards are added, since adding lays them out and would overwrite the
        // positions.
        hand.GetCard(i)->SetX(static_cast<int>(random() % 4));
        bubble.push_back(hand.GetCard(i));
      }
      // Rank order decides first, and X only between cards that neither precedes. Cards equal in
      // both give false both ways, so the bubble sort does not swap them and they keep their dealt
      // order.
      auto before = [&hand](AbstractSprite* a, AbstractSprite* b) {
        const TCardNo na = static_cast<VCardSprite*>(a)->GetCardNumber();
        const TCardNo nb = static_cast<VCardSprite*>(b)->GetCardNumber();
        if (hand.CardBefore(na, nb)) return true;
        if (hand.CardBefore(nb, na)) return false;
        return a->GetX() < b->GetX();
      };
      // As many passes as cards are enough for any starting order. Writing i + 1 < size, not i <
      // size - 1, keeps the empty hand from wrapping the unsigned size.
      for (size_t pass = 0; pass < bubble.size(); ++pass)
        for (size_t i = 0; i + 1 < bubble.size(); ++i)
          if (before(bubble[i + 1], bubble[i])) std::swap(bubble[i], bubble[i + 1]);
      hand.SortSprites();
      // Sprites are compared by pointer, not by number, so two copies of one card in the wrong
      // order fail.
      for (int32_t i = 0; i < hand.CardCount(); ++i) EXPECT_EQ(hand.GetCard(i), bubble[static_cast<size_t>(i)]);

      TCardNoArray sorted, expected = deck;
      // Bare numbers have no position, so here cards that neither precedes keep their dealt order.
      hand.SortCards(deck, sorted);
      for (size_t pass = 0; pass < expected.size(); ++pass)
        for (size_t i = 0; i + 1 < expected.size(); ++i)
          if (hand.CardBefore(expected[i + 1], expected[i])) std::swap(expected[i], expected[i + 1]);
      EXPECT_EQ(sorted, expected);
    }
  }
}

// Coordinates in card order, so index i of the result belongs to GetCard(i).
std::vector<TPoint> Positions(VHandCardSprite& hand) {
  std::vector<TPoint> points;
  for (int32_t i = 0; i < hand.CardCount(); ++i) points.push_back({hand.GetCard(i)->GetX(), hand.GetCard(i)->GetY()});
  return points;
}

TEST(HandLayoutTest, AStackWithStepZeroMinusTwoRisesTwoPixelsACard) {
  // The table's deck stack: no size, no sorting, no alignment.
  VHandCardSprite stack(0, 0, -2, 0, 0, 0, 3, 50, false);
  stack.SetAutoSort(false);
  AddCards(stack, {0, 0, 0, 0});
  // Card i sits at Y 50 - 2 * i, starting from the origin (3, 50) given to the constructor.
  EXPECT_EQ(Positions(stack), (std::vector<TPoint>{{3, 50}, {3, 48}, {3, 46}, {3, 44}}));
  EXPECT_EQ(stack.GetCard(0)->GetWidth(), 0);
  // Centred, the stack's extent (10 x 26 here) is centred in the hand.
  VHandCardSprite centred(10, 0, -2, 0, 0, 20, 0, 0, true);
  centred.SetAutoSort(false);
  centred.SetWidth(100);
  centred.SetHeight(100);
  AddCards(centred, {0, 0, 0, 0});
  // Three steps of 2 add 6 to the card height of 20. The first card goes to (100 - 10) / 2 = 45
  // and (100 - 26) / 2 = 37, and the others rise from there.
  EXPECT_EQ(Positions(centred), (std::vector<TPoint>{{45, 37}, {45, 35}, {45, 33}, {45, 31}}));
  // Removing a number the stack lacks takes a face-down card; with none left, nothing.
  centred.RemoveCardByNumber(17);
  EXPECT_EQ(centred.CardCount(), 3);
}

TEST(HandLayoutTest, RemovingByNumberTakesThatCardFirstThenAFaceDownOne) {
  VHandCardSprite row(20, 10, 0, 10, 0, 30, 0, 0, false);
  row.SetAutoSort(false);
  AddCards(row, {5, 0, 7, 5});
  // Kept to tell the two 5s apart after one is gone: the pointer check below proves that the first
  // one was taken.
  VCardSprite* secondFive = row.GetCard(3);
  row.RemoveCardByNumber(5);
  EXPECT_EQ(OrderText(row), "0 7 5");
  EXPECT_EQ(row.GetCard(2), secondFive);
  // No 9 is in the row, so the face-down 0 goes instead. The second call finds neither and leaves
  // the row as it is.
  row.RemoveCardByNumber(9);
  EXPECT_EQ(OrderText(row), "7 5");
  row.RemoveCardByNumber(9);
  EXPECT_EQ(OrderText(row), "7 5");
  row.ClearCards();
  EXPECT_EQ(row.CardCount(), 0);
}

TEST(HandLayoutTest, AGroupStepEqualToTheStepLeavesNoGap) {
  for (double groupStep : {10.0, 25.0}) {
    VHostCtrlHandCardSprite hand(20, 10, 0, groupStep, 0, 30, 0, 0, false);
    hand.SetTrumpSuit(kSuitHearts);
    AddCards(hand, {40, 45, 1, 3});  // two spades | two clubs
    const int32_t gap = static_cast<int32_t>(groupStep);
    // The group step replaces the normal step between groups and is not added to it: with 25 the
    // cards stand at 0, 10, 35 and 45, with 10 at 0, 10, 20 and 30.
    EXPECT_EQ(Positions(hand), (std::vector<TPoint>{{0, 0}, {10, 0}, {10 + gap, 0}, {20 + gap, 0}}));
  }
}

TEST(HandLayoutTest, AlignmentToTheEndAndCentred) {
  struct TCase {
    // 0 keeps the origin, 1 moves the row to the right and bottom edges, 2 centres it both ways.
    // The last two ignore the origin: 200 - 40 = 160 and 50 - 30 = 20 for 1, half of each for 2.
    // Width 203 gives 81.5, which goes to the even 82, so both directions of the tie are covered.
    uint8_t Align;
    int32_t Width;
    std::vector<TPoint> Expected;
  };
  // Extent: 40 x 30 from the origin (5, 2).
  const TCase cases[] = {
      {0, 200, {{5, 2}, {15, 2}, {25, 2}}},
      {1, 200, {{160, 20}, {170, 20}, {180, 20}}},
      {2, 200, {{80, 10}, {90, 10}, {100, 10}}},
      // (201 - 40) / 2 = 80.5 goes to the even 80.
      {2, 201, {{80, 10}, {90, 10}, {100, 10}}},
      {2, 203, {{82, 10}, {92, 10}, {102, 10}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "align " << int{c.Align} << " width " << c.Width);
    VHandCardSprite row(20, 10, 0, 10, 0, 30, 5, 2, false);
    row.SetAlign(c.Align);
    row.SetWidth(c.Width);
    row.SetHeight(50);
    AddCards(row, {40, 41, 42});
    EXPECT_EQ(Positions(row), c.Expected);
  }
}

TEST(HandLayoutTest, UnselectedCardsSitLowerByTheRaise) {
  // Declared before the hand so that it is destroyed after it, as the cards are given only a plain
  // pointer to it.
  auto clip = MakeCardClip();
  VMBNHandCardSprite hand(10, 20, 20, 30, 0);
  hand.SetWidth(200);
  hand.SetHeight(60);
  for (TCardNo card : {40, 41, 42}) hand.AddCard(std::make_unique<VCardSprite>(clip.get(), card));
  // Taken before the raise is set, as the base line for both kinds of card.
  const std::vector<TPoint> flat = Positions(hand);
  hand.SetRaise(20);
  hand.ToggleCard(hand.GetCard(1));
  const std::vector<TPoint> raised = Positions(hand);
  // The raise pushes the unselected cards down by 20, while the selected one stays on the flat
  // line. Code that places cards has to allow for that extra room below.
  EXPECT_EQ(raised[0].Y, flat[0].Y + 20);
  EXPECT_EQ(raised[1].Y, flat[1].Y);
  EXPECT_EQ(raised[2].Y, flat[2].Y + 20);
  // Selecting moves a card only vertically, so the spacing of the row is unchanged.
  EXPECT_EQ(raised[1].X, flat[1].X);
}

}  // namespace
