// Which selections the own hand may bury, lead or follow with, as one table of cases, and
// the selection driven by real clicks through the sprite engine: forced cards, right-click
// play, the free area of the hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/MBNHandCard.h"
#include "tests/table/CardTestKit.h"

namespace {

// Card numbers by name: rank 1 ace ... 13 king; clubs 1-13, diamonds 14-26, hearts
// 27-39, spades 40-52.
constexpr TCardNo C(int rank) { return static_cast<TCardNo>(rank); }
constexpr TCardNo D(int rank) { return static_cast<TCardNo>(13 + rank); }
constexpr TCardNo H(int rank) { return static_cast<TCardNo>(26 + rank); }
constexpr TCardNo S(int rank) { return static_cast<TCardNo>(39 + rank); }
// The jokers follow the king of spades, 52, so the card numbers run from 1 to 54 without a gap.
constexpr TCardNo SJ = 53, BJ = 54;

// One row of the table: the state the hand is put in, the cards asked about and the answer
// expected. Name goes into the failure message. Count and the fields after it matter only to the
// modes that use them, so lead rows carry 0, 255 and an empty list there.
struct TLegalCase {
  const char* Name;
  uint8_t Mode;
  uint8_t Trump;
  TCardNoArray Hand;  // empty: the selection is the whole hand
  TCardNoArray Selected;
  int32_t Count = 0;  // bury count or required count
  // The follow rows pass 4 when spades were led and 0 when trumps were led. Then the jokers, 7s
  // and 2s count as the led suit along with the hearts.
  uint8_t LedSuit = VMBNHandCardSprite::kNoLedSuit;
  // Card sets a follower has to honour if the hand holds them. With {S(10), S(10)} the selection
  // S(9), S(8) is refused, though the same two cards pass when the list is empty.
  TCardNoArrayArray FollowSets = {};
  bool Legal = false;
};

constexpr uint8_t kBury = VMBNHandCardSprite::ModeBury, kLead = VMBNHandCardSprite::ModeLead,
                  kFollow = VMBNHandCardSprite::ModeFollow, kIdle = VMBNHandCardSprite::ModeIdle;

// Suit 3 is hearts, and at level 7 the jokers, the 7s and the 2s are trumps as well. So BJ, H(7),
// H(1) may be led as three trumps, while S(1), C(1), D(3) may not. Spades 8 8 6 6 pass because the
// 7 between them has left the suit; 3 3 2 2 fail because the 2s have left it too. The table is
// built on the first call and lives until the program ends, so the returned reference stays valid.
const std::vector<TLegalCase>& legalCases() {
  static const std::vector<TLegalCase> cases = {
      {"single", kLead, 3, {}, {C(5)}, 0, 255, {}, true},
      {"pair", kLead, 3, {}, {D(9), D(9)}, 0, 255, {}, true},
      {"two different plain cards", kLead, 3, {}, {D(9), D(8)}, 0, 255, {}, false},
      {"three different trumps", kLead, 3, {}, {BJ, H(7), H(1)}, 0, 255, {}, true},
      {"three loose plain cards", kLead, 3, {}, {S(1), C(1), D(3)}, 0, 255, {}, false},
      {"spades 10 10 9 9 8 8", kLead, 3, {}, {S(10), S(9), S(8), S(10), S(9), S(8)}, 0, 255, {}, true},
      {"spades 10 10 9 9 8", kLead, 3, {}, {S(10), S(9), S(8), S(10), S(9)}, 0, 255, {}, false},
      {"spades 10 10 8 8", kLead, 3, {}, {S(10), S(10), S(8), S(8)}, 0, 255, {}, false},
      {"hearts 7 7 spades 7 7", kLead, 3, {}, {S(7), H(7), S(7), H(7)}, 0, 255, {}, true},
      // No tractor, but every card a trump.
      {"spades 7 7 clubs 7 7", kLead, 3, {}, {S(7), S(7), C(7), C(7)}, 0, 255, {}, true},
      {"spades 7 7 hearts 2 2", kLead, 3, {}, {H(2), S(7), H(2), S(7)}, 0, 255, {}, true},
      {"clubs 2 2 hearts ace ace", kLead, 3, {}, {H(1), H(1), C(2), C(2)}, 0, 255, {}, true},
      {"spades 8 8 6 6", kLead, 3, {}, {S(8), S(6), S(8), S(6)}, 0, 255, {}, true},
      {"spades 4 4 3 3", kLead, 3, {}, {S(4), S(4), S(3), S(3)}, 0, 255, {}, true},
      {"spades 3 3 2 2", kLead, 3, {}, {S(3), S(3), S(2), S(2)}, 0, 255, {}, false},
      {"big jokers small jokers hearts 7s", kLead, 3, {}, {BJ, BJ, SJ, SJ, H(7), H(7)}, 0, 255, {}, true},
      {"no trump: small jokers and a 7 pair", kLead, 0, {}, {SJ, SJ, D(7), D(7)}, 0, 255, {}, true},
      {"no trump: 7s and 2s", kLead, 0, {}, {C(7), C(7), S(2), S(2)}, 0, 255, {}, true},
      {"no trump: 2s link to nothing below", kLead, 0, {}, {S(2), S(2), S(1), S(1)}, 0, 255, {}, false},
      {"no trump: 2s and hearts aces", kLead, 0, {}, {S(2), S(2), H(1), H(1)}, 0, 255, {}, false},
      {"nothing selected", kLead, 3, {}, {}, 0, 255, {}, false},
      {"follow N = 2 with the only spade", kFollow, 3, {S(1), C(1), C(5), D(3)}, {S(1), C(5)}, 2, 4, {}, true},
      {"follow N = 2 without the only spade", kFollow, 3, {S(1), C(1), C(5), D(3)}, {C(1), C(5)}, 2, 4, {}, false},
      {"follow with too many", kFollow, 3, {S(1), S(5), S(6), C(1)}, {S(1), S(5), S(6)}, 2, 4, {}, false},
      {"follow set x x: two other spades", kFollow, 3, {S(10), S(10), S(9), S(8), S(6)}, {S(9), S(8)}, 2, 4,
       {{S(10), S(10)}}, false},
      {"follow set x x: the pair", kFollow, 3, {S(10), S(10), S(9), S(8), S(6)}, {S(10), S(10)}, 2, 4,
       {{S(10), S(10)}}, true},
      {"follow: two other spades, no sets", kFollow, 3, {S(10), S(10), S(9), S(8), S(6)}, {S(9), S(8)}, 2, 4, {},
       true},
      {"follow: one of N off the suit", kFollow, 3, {S(10), S(10), S(9), S(8), C(6)}, {S(9), C(6)}, 2, 4, {},
       false},
      {"follow trumps: both trumps", kFollow, 3, {BJ, H(9), C(5), D(3)}, {BJ, H(9)}, 2, 0, {}, true},
      {"follow trumps: one trump short", kFollow, 3, {BJ, H(9), C(5), D(3)}, {BJ, C(5)}, 2, 0, {}, false},
      {"bury 8", kBury, 3, {}, {C(1), C(2), C(3), C(4), C(5), D(6), S(7), BJ}, 8, 255, {}, true},
      {"bury 7", kBury, 3, {}, {C(1), C(2), C(3), C(4), C(5), D(6), S(7)}, 8, 255, {}, false},
      {"idle", kIdle, 3, {}, {C(1)}, 0, 255, {}, false},
  };
  return cases;
}

// IsLegal is given the hand and the selection as arguments, so no cards are dealt and no sprite is
// clicked. A new hand for each row keeps the mode and counts of one row out of the next.
TEST(HandRulesTest, LegalSelectionsInEveryMode) {
  for (const TLegalCase& c : legalCases()) {
    // EXPECT_EQ lets the loop run on after a failure, so the row's name has to be attached to the
    // message.
    SCOPED_TRACE(c.Name);
    // The table's own hand: level rank 7 with level cards.
    VMBNHandCardSprite hand(22, 32, 20, 30, 10);
    hand.SetLevelRank(7);
    hand.SetTrumpSuit(c.Trump);
    // An idle row matches none of these three conditions and is tested in the mode a new hand
    // starts in.
    if (c.Mode == kBury) hand.SetBuryMode(c.Count, {});
    if (c.Mode == kLead) hand.SetLeadMode();
    if (c.Mode == kFollow) hand.SetFollowMode(c.Count, c.LedSuit, {}, c.FollowSets);
    // An empty Hand means the player holds just the selected cards. In the row with nothing
    // selected both lists are empty, and the answer still has to be false.
    const TCardNoArray& all = c.Hand.empty() ? c.Selected : c.Hand;
    EXPECT_EQ(hand.IsLegal(all, c.Selected), c.Legal);
  }
}

// IsTractor judges the shape alone, which is stricter than the lead rule: S(7) S(7) C(7) C(7) is
// no tractor here, yet the table above lets it be led because its cards are all trumps.
TEST(HandRulesTest, Tractors) {
  struct TCase {
    uint8_t Trump;
    TCardNoArray Cards;
    bool Tractor;
  };
  // The order of the cards does not matter: S(7), H(2), S(7), H(2) counts as two linked pairs. One
  // pair alone is too short, and an odd card spoils the shape. In the rows with trump 0 a 7 pair
  // links up to the small jokers and down to a 2 pair, but two 2 pairs do not link to each other.
  const TCase cases[] = {
      {3, {H(7), H(7), S(7), S(7)}, true},
      {3, {S(7), S(7), C(7), C(7)}, false},  // two plain-suit 7s do not link
      {3, {S(7), H(2), S(7), H(2)}, true},
      {3, {C(2), C(2), H(1), H(1)}, true},
      {3, {S(8), S(8), S(6), S(6)}, true},   // 8 links to 6 over the level rank
      {3, {S(4), S(4), S(3), S(3)}, true},
      {3, {S(3), S(3), S(2), S(2)}, false},  // the 2s are trumps
      {3, {S(10), S(10), S(9), S(9), S(8), S(8)}, true},
      {3, {S(10), S(10), S(8), S(8)}, false},
      {3, {BJ, BJ, SJ, SJ, H(7), H(7)}, true},
      {3, {S(9), S(9), S(8)}, false},
      {3, {S(9), S(9)}, false},
      {3, {S(9), S(9), S(8), S(7)}, false},
      {0, {SJ, SJ, D(7), D(7)}, true},
      {0, {C(7), C(7), S(2), S(2)}, true},
      {0, {S(2), S(2), S(1), S(1)}, false},
      {0, {S(2), S(2), C(2), C(2)}, false},
  };
  for (const TCase& c : cases) {
    std::string cards;
    for (TCardNo card : c.Cards) cards += std::to_string(card) + " ";
    // These rows have no names, so the message lists trump and card numbers. The trump is turned
    // into an int because a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << "trump " << int{c.Trump} << ": " << cards);
    VMBNHandCardSprite hand(22, 32, 20, 30, 10);
    hand.SetLevelRank(7);
    hand.SetTrumpSuit(c.Trump);
    EXPECT_EQ(hand.IsTractor(c.Cards), c.Tractor);
  }
}

// TractorBelow names the cards whose pair may continue a tractor downwards. Followed from the top
// the chain runs big joker, small joker, hearts 7, the other 7s, hearts 2, the other 2s, hearts
// ace, hearts king.
TEST(HandRulesTest, TheTrumpOrderOfLinkedPairsAtLevelSevenUnderHearts) {
  VMBNHandCardSprite hand(22, 32, 20, 30, 10);
  hand.SetLevelRank(7);
  hand.SetTrumpSuit(kSuitHearts);
  // Within the 7s and within the 2s the trump suit comes first, then spades, clubs and diamonds.
  EXPECT_EQ(hand.GetPermanentTrumps(), (TCardNoArray{BJ, SJ, H(7), S(7), C(7), D(7), H(2), S(2), C(2), D(2)}));
  EXPECT_EQ(hand.TractorBelow(BJ), TCardNoArray{SJ});
  EXPECT_EQ(hand.TractorBelow(SJ), TCardNoArray{H(7)});
  // The arrays are compared in order, so the sequence of equal-ranking links is fixed by this test
  // too. It is not the sequence GetPermanentTrumps uses for the same three cards.
  EXPECT_EQ(hand.TractorBelow(H(7)), (TCardNoArray{D(7), C(7), S(7)}));
  EXPECT_EQ(hand.TractorBelow(C(7)), TCardNoArray{H(2)});
  EXPECT_EQ(hand.TractorBelow(H(2)), (TCardNoArray{C(2), D(2), S(2)}));
  EXPECT_EQ(hand.TractorBelow(D(2)), TCardNoArray{H(1)});
  EXPECT_EQ(hand.TractorBelow(H(1)), TCardNoArray{H(13)});
  // The clubs 7 is a trump, so the 8 links over it to the 6. The 3 has nothing below it because
  // the clubs 2 is a trump as well.
  EXPECT_EQ(hand.TractorBelow(C(8)), TCardNoArray{C(6)});
  EXPECT_EQ(hand.TractorBelow(C(3)), TCardNoArray{});
  // Without level cards the 7s are plain cards that link nowhere.
  hand.SetLevelFlag(false);
  // The level rank is still 7, only its flag is off. The small joker now links past the 7s
  // straight to the hearts 2, and the clubs 8 no longer reaches the 6.
  EXPECT_EQ(hand.TractorBelow(SJ), TCardNoArray{H(2)});
  EXPECT_EQ(hand.TractorBelow(C(8)), TCardNoArray{});
  EXPECT_EQ(hand.TractorBelow(C(7)), TCardNoArray{});
}

TEST(HandRulesTest, CardsInfoListsThePlaySuitInHandOrderWithItsPairs) {
  VMBNHandCardSprite hand(22, 32, 20, 30, 10);
  hand.SetLevelRank(7);
  hand.SetTrumpSuit(kSuitHearts);
  // S(2) and S(7) are left out as trumps and C(9) as another suit. Of the three S(3) the first two
  // make the one pair listed; the third stays in Cards without adding an entry to Pairs.
  const TCardsInfo spades = hand.GetCardsInfo({S(3), S(9), S(2), S(9), S(3), S(3), C(9), S(7)}, kSuitSpades);
  EXPECT_EQ(spades.Cards, (TCardNoArray{S(9), S(9), S(3), S(3), S(3)}));
  EXPECT_EQ(spades.Pairs, (TCardNoArray{S(9), S(3)}));
  // Suit 0 asks for the trumps. Permanent trumps come before the plain hearts card, so S(2) stands
  // ahead of H(5), and S(3) is dropped.
  const TCardsInfo trumps = hand.GetCardsInfo({S(3), S(2), H(5), S(7), BJ}, 0);
  EXPECT_EQ(trumps.Cards, (TCardNoArray{BJ, S(7), S(2), H(5)}));
}

// A hand on the engine's root with cards that answer hit tests, clicked like a player.
class HandClickTest : public ::testing::Test {
 protected:
  // The engine owns the hand, and the fixture keeps a plain pointer to it. With the hand at 0, 0
  // and 400 by 60 in size, screen points and points in the hand are the same, so 390, 30 lies just
  // inside its right edge.
  void SetUp() override {
    hand = engine.AddSprite(std::make_unique<VMBNHandCardSprite>(22, 32, 20, 30, 10));
    hand->SetLevelRank(7);
    hand->SetTrumpSuit(kSuitHearts);
    hand->SetPos(0, 0);
    hand->SetWidth(400);
    hand->SetHeight(60);
    hand->SetOnSelectionChanged([this](VCtrlHandCardSprite*, VCardSprite* card) { changes.push_back(card); });
    hand->SetOnPlay([this](VCtrlHandCardSprite*) { ++plays; });
  }

  // A test may call this again later; the new cards join those already held.
  void Deal(const TCardNoArray& cards) {
    for (TCardNo card : cards) hand->AddCard(std::make_unique<VCardSprite>(clip.get(), card));
  }

  void ClickAt(TMouseButton button, int32_t x, int32_t y) {
    engine.MouseMove(0, x, y);
    engine.MouseDown(button, 0, x, y);
    engine.MouseUp(button, 0, x, y);
  }
  // On the visible left strip of card i.
  void ClickCard(int32_t i, TMouseButton button = TMouseButton::mbLeft) {
    // The position is read at the moment of the click, so a card that has moved since the last one
    // is still hit.
    const TPoint at = hand->GetCard(i)->GetAbsolutePos();
    ClickAt(button, at.X + 3, at.Y + 5);
  }

  // One character for each card from left to right, x for selected: ".x.." means that just the
  // second card is up.
  std::string Selected() {
    std::string text;
    for (int32_t i = 0; i < hand->CardCount(); ++i) text += hand->IsSelected(hand->GetCard(i)) ? "x" : ".";
    return text;
  }

  // Declared before the engine and so destroyed after it, because the cards in the hand were given
  // this clip as a plain pointer.
  std::unique_ptr<VBitmapClip> clip = MakeCardClip();
  VSpriteEngine engine{0};
  VMBNHandCardSprite* hand = nullptr;
  // The tests look at how many entries there are and do not follow the pointers, since a card may
  // be freed while its entry stays.
  std::vector<VCardSprite*> changes;
  int plays = 0;
};

// Forcing is by card number and count, not by sprite. S(5) is forced once and held twice, so
// either copy may satisfy it, and a click is refused only if it would leave fewer than one
// selected.
TEST_F(HandClickTest, ForcedCardsStaySelectedUpToTheirCount) {
  Deal({S(5), S(5), C(9), C(8)});
  ASSERT_EQ(Selected(), "....");
  hand->SetBuryMode(3, {S(5)});
  // The leftmost copy is taken, with its event.
  EXPECT_EQ(Selected(), "x...");
  EXPECT_EQ(changes.size(), 1u);
  ClickCard(0);
  EXPECT_EQ(Selected(), "x...");
  ClickCard(1);
  EXPECT_EQ(Selected(), "xx..");
  // Now one of the two may go, but not the second.
  ClickCard(0);
  EXPECT_EQ(Selected(), ".x..");
  ClickCard(1);
  EXPECT_EQ(Selected(), ".x..");
  ClickCard(2);
  ClickCard(3);
  EXPECT_EQ(Selected(), ".xxx");
  // Three cards are up, as the bury count asks, and the forced S(5) is among them.
  EXPECT_TRUE(hand->IsSelectionLegal());
  TCardNoArray forced;
  hand->GetForcedCards(forced);
  // Swapping one copy for the other leaves the forced list as it was set.
  EXPECT_EQ(forced, TCardNoArray{S(5)});
  // A right click never buries.
  ClickCard(2, TMouseButton::mbRight);
  // The selection was legal a moment ago, so it is the mode that stops the play and not the choice
  // of cards.
  EXPECT_EQ(plays, 0);
  // Both copies forced: both selected at once, neither can go.
  hand->ResetMode();
  // Leaving the mode drops the whole selection, including cards that could not be clicked away.
  EXPECT_EQ(Selected(), "....");
  hand->SetBuryMode(2, {S(5), S(5)});
  EXPECT_EQ(Selected(), "xx..");
  ClickCard(1);
  ClickCard(0);
  EXPECT_EQ(Selected(), "xx..");
}

TEST_F(HandClickTest, ARightClickPlaysOnlyALegalSelection) {
  Deal({S(1), C(1), D(3), D(4)});
  hand->SetLeadMode();
  ClickCard(0);
  ClickCard(1);
  ClickCard(2);
  EXPECT_EQ(Selected(), "xxx.");
  ClickCard(0, TMouseButton::mbRight);
  // Three plain cards of three suits cannot be led together, so the right click has no effect.
  EXPECT_EQ(plays, 0);
  ClickCard(0);
  ClickCard(1);
  EXPECT_EQ(Selected(), "..x.");
  // The click lands on card 3, which is not selected. What is played is the existing selection,
  // card 2, and the hand leaves it selected after the callback.
  ClickCard(3, TMouseButton::mbRight);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(Selected(), "..x.");
}

TEST_F(HandClickTest, TheFreeAreaOfTheHandSelectsNothingButTakesTheRightClick) {
  Deal({S(1), C(1)});
  hand->SetLeadMode();
  // Right of the centred cards, inside the hand.
  ClickAt(TMouseButton::mbLeft, 390, 30);
  EXPECT_EQ(Selected(), "..");
  EXPECT_TRUE(changes.empty());
  ClickAt(TMouseButton::mbRight, 390, 30);
  // An empty selection is not legal, so the same right click that plays below does nothing here.
  EXPECT_EQ(plays, 0);
  ClickCard(1);
  ClickAt(TMouseButton::mbRight, 390, 30);
  EXPECT_EQ(plays, 1);
  // Not selectable: clicks do nothing at all.
  hand->SetSelectable(false);
  // Turning selection off also clears what was selected; the play count then stays at 1.
  EXPECT_EQ(Selected(), "..");
  ClickCard(0);
  ClickAt(TMouseButton::mbRight, 390, 30);
  EXPECT_EQ(Selected(), "..");
  EXPECT_EQ(plays, 1);
}

TEST_F(HandClickTest, RemovingASelectedCardForgetsItsSelection) {
  Deal({S(1), C(1), C(2)});
  // No mode has been set, and a left click selects all the same.
  ClickCard(0);
  hand->RemoveCard(hand->GetCard(0));
  TCardNoArray selected;
  hand->GetSelectedCards(selected);
  EXPECT_TRUE(selected.empty());
  // A card made later never inherits a freed card's selection.
  Deal({S(1)});
  // The new card may be given the address of the freed one, so a selection remembered by pointer
  // would show up here if it had not been erased.
  EXPECT_EQ(Selected(), "...");
}

}  // namespace
