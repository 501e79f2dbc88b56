// The hand's phases: what each message stores in the table data and which controller
// operation follows, with the recording controller's card order (it reverses every list).
#include "tests/table/TableFixture.h"

namespace {

using Lines = std::vector<std::string>;

class Hand : public SeatedTableDocTest {
 protected:
  // The pointer is dereferenced without a test, so the seat must be one that the fixture has
  // filled.
  TPlayer& player(int32_t seat) { return *doc->Table().GetPlayer(seat); }
};

TEST_F(Hand, FourHandsMakeOneDealShow) {
  int deals = 0;
  // Eight messages make two rounds of four seats. DealCards may come just with the fourth hand of
  // a round, at i = 3 and i = 7, which also shows that the count starts again after a deal.
  for (int i = 0; i < 8; ++i) {
    Lines seen = handle("[sg_Fa_Pai]", {"x", std::to_string(i % 4), "1", "2", "", "3"});
    deals += seen == Lines{"DealCards"} ? 1 : 0;
    EXPECT_EQ(seen.empty(), (i % 4) != 3) << i;
  }
  EXPECT_EQ(deals, 2);
  // The empty field between 2 and 3 is skipped rather than read as card 0. Three cards, not six,
  // show that the second deal replaces the first.
  EXPECT_EQ(player(2).GetPaiInfo().GetHandCards(), (TCardNoArray{1, 2, 3}));
}

TEST_F(Hand, BiddingBottomAndTrumpAreStoredThenShown) {
  EXPECT_EQ(handle("[sg_JiaoFen_Select]", {"x", "1", "1", "100"}), Lines{"AskBid 1 1 100"});
  // The negative bid must pass through with its sign.
  EXPECT_EQ(handle("[sg_JiaoFen]", {"x", "1", "-5", "0"}), Lines{"ShowBid 1 -5 0"});
  EXPECT_EQ(handle("[sg_JiaoFen_Result]", {"x", "2", "85", "2"}), Lines{"BidResult 2 85 2"});
  EXPECT_EQ(doc->Table().GetBankerSeat(), 2);
  EXPECT_EQ(doc->Table().GetBidPoints(), 85);
  EXPECT_EQ(doc->Table().GetMultiple(), 2);
  // The controller's order is applied before the cards are stored: 1;2;3 is reversed to 3;2;1, and
  // the table data below holds that same order.
  EXPECT_EQ(handle("[sg_Base_Pai_Get]", {"x", "2", "1;2;3"}), Lines{"ShowBottomCards 2 3;2;1"});
  TCardNoArray bottom;
  doc->Table().GetBottomCards(bottom);
  EXPECT_EQ(bottom, (TCardNoArray{3, 2, 1}));  // as the screen orders them
  EXPECT_EQ(handle("[sg_Base_Pai]", {"x", "2", "4;5"}), Lines{"BuryDone 2 5;4"});
  EXPECT_EQ(handle("[sg_JiaoZhu_Select]", {"x", "2"}), Lines{"AskTrump 2"});
  EXPECT_EQ(handle("[sg_JiaoZhu]", {"x", "2", "3"}), Lines{"TrumpCalled 2 3"});
  EXPECT_EQ(doc->Table().GetTrumpSuit(), 3);
  EXPECT_EQ(handle("[sg_GiveUp_Allow]", {"x", "2", "1"}), Lines{"AllowGiveUp 2 1"});
  EXPECT_TRUE(doc->Table().GetGiveUpAllowed());
  EXPECT_EQ(handle("[sg_GiveUp]", {"x", "2"}), Lines{"GaveUp 2"});
  EXPECT_TRUE(doc->Table().GetGaveUp());
}

TEST_F(Hand, OnlyTheOwnSeatIsAskedToPlay) {
  // The message for seat 1 must leave the play mode at 0 as well as ask nothing, so the seat is
  // tested before anything is stored.
  EXPECT_TRUE(handle("[sg_Da_Pai_Select]", {"x", "1", "0", "0", "3", "1", "5", "5"}).empty());
  EXPECT_EQ(doc->Table().GetPlayMode(), 0);
  // The fourth field reaches the view inverted: 0 here gives 1, and the 1 in the next message
  // gives 0. The fifth is the play mode. Both card texts are passed on unreversed.
  EXPECT_EQ(handle("[sg_Da_Pai_Select]", {"x", "0", "7", "0", "3", "1", "5;6", "5,6"}),
            Lines{"AskPlay 0 7 1 1 5;6 5,6"});
  EXPECT_EQ(doc->Table().GetPlayMode(), 3);
  // An empty mode is stored as 255, which keeps it apart from a real 0. The two empty card texts
  // leave just their separating spaces at the end of the line.
  EXPECT_EQ(handle("[sg_Da_Pai_Select]", {"x", "0", "7", "1", "", "1", "", ""}), Lines{"AskPlay 0 7 0 1  "});
  EXPECT_EQ(doc->Table().GetPlayMode(), 255);
}

TEST_F(Hand, PlaysMarkTheLeadAndTheTrickResultMarksTheWinner) {
  // The first play seen for trick 3 is the lead, whatever the seat; the plays of seats 2 and 3
  // that follow are not.
  EXPECT_EQ(handle("[sg_Da_Pai]", {"x", "1", "3", "0", "5;6"}), Lines{"CardsPlayed 1 3 0 6;5"});
  handle("[sg_Da_Pai]", {"x", "2", "3", "0", "10"});
  handle("[sg_Da_Pai]", {"x", "3", "3", "0", "13"});
  // Seat 0 does not play in this trick.
  THitPaiInfo hit;
  // The lookup is asserted because hit is reused: after a failed lookup the checks below could
  // read the values of the play before.
  ASSERT_TRUE(player(1).GetPaiInfo().GetHit(3, hit));
  EXPECT_EQ(hit.IsFirst, 1);
  EXPECT_EQ(hit.Cards, (TCardNoArray{6, 5}));
  ASSERT_TRUE(player(2).GetPaiInfo().GetHit(3, hit));
  EXPECT_EQ(hit.IsFirst, 0);

  // The result reaches back into the plays stored for trick 3. Seat 2 becomes the winner, while
  // the points flag goes on every play of the trick. The point cards 10;13 are shown in the order
  // they came.
  EXPECT_EQ(handle("[sg_Da_Pai_Result]", {"x", "3", "2", "1", "10;13"}), Lines{"TrickResult 3 2 1 10;13"});
  for (int32_t seat = 1; seat < 4; ++seat) {
    ASSERT_TRUE(player(seat).GetPaiInfo().GetHit(3, hit)) << seat;
    EXPECT_EQ(hit.IsWinner, seat == 2 ? 1 : 0) << seat;
    EXPECT_EQ(hit.HasPoints, 1) << seat;
  }
  // Marking the winner must not create a record for a seat just by looking it up.
  EXPECT_FALSE(player(0).HasPaiInfo());  // no record made for the seat that did not play
  EXPECT_EQ(doc->Table().GetPointCards(), (TPointCardArray{{10, 1}, {13, 1}}));

  // A new trick starts its count again; a result without points adds no point cards.
  handle("[sg_Da_Pai]", {"x", "2", "4", "0", "7"});
  ASSERT_TRUE(player(2).GetPaiInfo().GetHit(4, hit));
  EXPECT_EQ(hit.IsFirst, 1);
  // With the points flag at 0 the card 7 is not added, so the two entries from trick 3 remain.
  handle("[sg_Da_Pai_Result]", {"x", "4", "2", "0", "7"});
  EXPECT_EQ(doc->Table().GetPointCards().size(), 2u);
  // Both card lists go through the controller's order separately, each reversed within itself.
  EXPECT_EQ(handle("[sg_Da_Pai_Error]", {"x", "0", "1", "1;2", "3;4", "9"}), Lines{"PlayRejected 0 1 2;1 4;3 9"});
}

TEST_F(Hand, TheBottomPointsAndResultAreStored) {
  // The points flag is 0, so the 5 is shown but not stored. In the next message the flag is 1 and
  // each listed card is stored with the 4 beside it, so 5;10 gives {5, 4} and {10, 4}.
  EXPECT_EQ(handle("[sg_Dig_Pai_Result]", {"x", "2", "0", "5", "4", "1;2"}), Lines{"BottomRevealed 2 0 5 4 2;1"});
  EXPECT_TRUE(doc->Table().GetPointCards().empty());
  handle("[sg_Dig_Pai_Result]", {"x", "2", "1", "5;10", "4", "1;2"});
  EXPECT_EQ(doc->Table().GetPointCards(), (TPointCardArray{{5, 4}, {10, 4}}));
  EXPECT_EQ(handle("[sg_Achievement]", {"x", "85", "4"}), Lines{"ShowPoints 85 4"});
  EXPECT_EQ(doc->Table().GetPoints(), 85);
  EXPECT_EQ(doc->Table().GetResultKind(), 4);
  // The hand's result is stored without a word to the screen.
  EXPECT_TRUE(handle("[sg_Win_Fan]", {"x", "1", "80", "1", "90", "5", "1,-1,1,-1", "3"}).empty());
  EXPECT_EQ(doc->Table().GetBankerSeat(), 1);
  EXPECT_EQ(doc->Table().GetBidPoints(), 80);
  EXPECT_TRUE(doc->Table().GetGaveUp());
  EXPECT_EQ(doc->Table().GetPoints(), 90);
  EXPECT_EQ(doc->Table().GetResultKind(), 5);
  EXPECT_EQ(doc->Table().GetSeatResults(), (TIntegerArray{1, -1, 1, -1}));
  EXPECT_EQ(doc->Table().GetLevelChange(), 3);
}

TEST_F(Hand, ChongGuanAddsEachSeatsAmountAndNothingForSeatsAShortListMisses) {
  // Each amount is added to the 1000 of the seat at its place in the list: 10 gives 1010, -20
  // gives 980 and -1 gives 999. The third needs 64-bit sums.
  EXPECT_EQ(handle("[sg_ChongGuan]", {"x", "1", "2", "5", "10;-20;9000000000;-1", "7"}),
            Lines{"ShowChongGuan 1 2 5 10;-20;9000000000;-1 7"});
  EXPECT_EQ(player(0).GetMoney(), 1010);
  EXPECT_EQ(player(1).GetMoney(), 980);
  EXPECT_EQ(player(2).GetMoney(), 9'000'001'000);
  EXPECT_EQ(player(3).GetMoney(), 999);
  // The one amount goes to seat 0, 1010 + 10 = 1020, and the other seats keep their money. The
  // last field is left out too, and the view gets -1 for it.
  EXPECT_EQ(handle("[sg_ChongGuan]", {"x", "1", "2", "5", "10"}), Lines{"ShowChongGuan 1 2 5 10 -1"});
  EXPECT_EQ(player(0).GetMoney(), 1020);
  EXPECT_EQ(player(3).GetMoney(), 999);
  EXPECT_EQ(handle("[sg_ZhuInfo]", {"x", "1", "2", "3"}), Lines{"ShowZhuInfo 1 2 3"});
  EXPECT_EQ(handle("[sg_Jackpot_Money]", {"12345678901", "1"}), Lines{"JackpotChanged"});
  EXPECT_EQ(doc->Table().GetJackpotValue(), 12'345'678'901);
  EXPECT_EQ(doc->Table().GetJackpotFlag(), 1);
}

TEST_F(Hand, TheOwnTimeBankGoesToTheHallsValuesAndTheOthersToTheirPlayers) {
  EXPECT_EQ(handle("[sg_TimeBank_Total]", {"30000"}), (Lines{"RefreshPlayers", "RefreshPlayers"}));
  EXPECT_EQ(bankTotal, 30000);
  EXPECT_EQ(doc->Table().GetTimeBankTotal(), 30000);
  // Seat 0 is the own seat, so 7000 goes to the hall's value and the player record stays at 0. For
  // seat 2 below it is the other way round, and the hall's 7000 must survive.
  EXPECT_EQ(handle("[sg_TimeBank_Cur]", {"0", "7000", "1"}), Lines{"TimeBankChanged 0 7000 1"});
  EXPECT_EQ(bankCurrent, 7000);
  EXPECT_EQ(RoomData::GetBankMillis(player(0)), 0);
  EXPECT_EQ(handle("[sg_TimeBank_Cur]", {"2", "5000", "0"}), Lines{"TimeBankChanged 2 5000 0"});
  EXPECT_EQ(bankCurrent, 7000);
  EXPECT_EQ(RoomData::GetBankMillis(player(2)), 5000);
  // The fields are pairs of seat and amount. The last 2 has no amount after it, and that must not
  // spoil the pairs for seats 1 and 3.
  EXPECT_TRUE(handle("[sg_TimeBank_OtherInfo]", {"1", "100", "3", "300", "2"}).empty());
  EXPECT_EQ(RoomData::GetBankMillis(player(1)), 100);
  EXPECT_EQ(RoomData::GetBankMillis(player(3)), 300);
}

TEST_F(Hand, TheGameStartMarksEverySeatReady) {
  // No seat has sent a start message of its own here, so the ready flags below can come just from
  // the game start. The four different numbers would show a mix-up between the stored start
  // values.
  const Lines seen = handle("[sg_Begin_Play]", {"x", "1", "2", "3", "4"});
  EXPECT_EQ(seen, (Lines{"WaitGameStarted", "RefreshPlayers", "RefreshPlayers", "GameStarted"}));
  for (int32_t seat = 0; seat < 4; ++seat) EXPECT_TRUE(player(seat).GetReady()) << seat;
  EXPECT_TRUE(doc->Table().GetPlaying());
  EXPECT_EQ(RoomData::GetStartValue3(doc->Table()), 3);
  EXPECT_EQ(doc->Table().GetStartValue36(), 1);
}

}  // namespace
