// Pets and the guild match at the table: the pet transitions, the pet animations that
// hold the second lock until the view hands the pet back, and the guild-match values.
#include <algorithm>

#include "platform/TextCodec.h"
#include "tests/table/TableFixture.h"

namespace {

using Lines = std::vector<std::string>;

// The eight fields follow the order of a full pet record: the state is the fourth, the grade the
// seventh and the scale the last. [s_Pet_Info] and [s_Pet_GradeChange] are both built from it, so
// two calls for one owner differ just in the values a test passes.
std::vector<std::string> petFields(const std::string& owner, int state, int grade = 1, const std::string& scale = "1") {
  return {owner, "rex", "dog", std::to_string(state), "10", "20", std::to_string(grade), scale};
}

class Pets : public SeatedTableDocTest {
 protected:
  // The lines about pets, without the refreshes every stored record brings.
  static Lines petLines(const Lines& lines) {
    Lines out;
    for (const std::string& l : lines) {
      // RefreshPet is matched by prefix because a seat number follows it; RefreshPlayers has no
      // argument and must match as a whole.
      if (l.rfind("RefreshPet", 0) != 0 && l != "RefreshPlayers") out.push_back(l);
    }
    return out;
  }
};

TEST_F(Pets, StateTransitionsTellTheView) {
  struct Case {
    int from, to;
    Lines view;
  };
  // What counts is the step between the two states. From 0 to 3 the pet is announced first and its
  // hunger second, while 4 to 3 is silent because the pet was hungry already. A step into or out
  // of 5 says nothing, even when the other side is 0.
  const Case cases[] = {
      {0, 1, {"PetActivated 1"}},
      {2, 3, {"PetHungry 1"}},
      {3, 4, {"PetHungry 1"}},
      {4, 4, {}},
      {4, 3, {}},
      {2, 0, {"PetDied 1"}},
      {0, 3, {"PetActivated 1", "PetHungry 1"}},
      {5, 0, {}},
      {0, 5, {}},
  };
  for (const Case& c : cases) {
    // The first message just brings the pet to the starting state, and its lines are thrown away.
    // The pet at this seat carries over from the case before, so without this step a case would
    // start from the last one's end state.
    handle("[s_Pet_Info]", petFields("p1", c.from));
    EXPECT_EQ(petLines(handle("[s_Pet_Info]", petFields("p1", c.to))), c.view) << c.from << "->" << c.to;
  }
  // The life-state message goes the same way, with the record otherwise as it was.
  handle("[s_Pet_Info]", petFields("p1", 2, 7));
  // Grade 7 differs from the helper's default of 1, so a handler that built a fresh record instead
  // of changing the state would be caught by the grade check below.
  EXPECT_EQ(petLines(handle("[s_Pet_LifeState]", {"p1", "rex", "0"})), Lines{"PetDied 1"});
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetPet().GetInfo().Grade, 7);
}

TEST_F(Pets, AFedPetAddsTheMoneyOnlyAfterItsAnimationAndHoldsThePetMessagesMeanwhile) {
  handle("[s_Pet_Info]", petFields("p1", 2));
  // The view hears of the 500 at once, but the money stays at 1000 and the second lock is counted
  // once until the pet is handed back.
  EXPECT_EQ(petLines(handle("[s_Pet_Feed]", {"p1", "rex", "500"})), Lines{"PetFed 1 500"});
  EXPECT_EQ(dispatcher.SecondCount(), 1);
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetMoney(), 1000);
  // Both messages are queued while the lock is held. The pet message has to stay in the queue, and
  // the ready message behind it has to get past it, so the lock stops pet messages without
  // stopping the table.
  post("[s_Pet_Info]", petFields("p1", 3));
  post("[sg_Qiju_Start]", {"x", "2"});
  pump();
  Lines seen = takeLog();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "PetHungry 1"), 0);  // waits for the feed
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "PlayerReady 2"), 1);

  // Handing the pet back finishes the feed: 1000 + 500 gives 1500, the lock count returns to 0 and
  // no pet is pending. The waiting hunger message still needs the next pump to be handled.
  controller->AnswerPets();
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetMoney(), 1500);
  EXPECT_EQ(dispatcher.SecondCount(), 0);
  EXPECT_EQ(doc->PendingPetCount(), 0u);
  pump();
  EXPECT_EQ(petLines(takeLog()), Lines{"PetHungry 1"});
}

TEST_F(Pets, WithoutAViewTheAnimationsCompleteAtOnce) {
  doc.reset();
  // The table is joined again without a view, so nobody could hand a pet back; each handler has to
  // complete its own change.
  join(false);
  startAndUnlock();
  seatFour();
  // Three owners are used so that each effect can be read on its own seat. Had the first message
  // kept the lock, the two after it would wait and their checks would fail too. The negative
  // amount is subtracted: 1000 - 200 gives 800.
  handle("[s_Pet_Feed]", {"p1", "rex", "500"});
  handle("[s_Pet_SpitMoney]", {"p2", "rex", "coins", "-200"});
  handle("[s_Pet_GradeChange]", petFields("p3", 2, 9, "2"));
  EXPECT_EQ(dispatcher.SecondCount(), 0);
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetMoney(), 1500);
  EXPECT_EQ(doc->Table().GetPlayer(2)->GetMoney(), 800);
  EXPECT_EQ(doc->Table().GetPlayer(3)->GetPet().GetInfo().Grade, 9);
}

TEST_F(Pets, AnUpgradeShowsTheOldNumbersFirstAndTheNewOnesWhenItsShown) {
  handle("[s_Pet_Info]", petFields("p1", 2, 4, "0.5"));
  // The line carries old and new values together, with the scales as numbers of six decimals, so
  // "0.5" reads 0.500000. The stored record keeps grade 4 until the hand-back.
  EXPECT_EQ(petLines(handle("[s_Pet_GradeChange]", petFields("p1", 2, 5, "1"))),
            Lines{"PetUpgraded 1 4->5 0.500000->1.000000"});
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetPet().GetInfo().Grade, 4);
  EXPECT_EQ(dispatcher.SecondCount(), 1);
  controller->AnswerPets();
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetPet().GetInfo().Grade, 5);
  // An upgrade is handed back the same way as a feed but brings no money, so the 1000 must be
  // untouched.
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetMoney(), 1000);
  EXPECT_EQ(dispatcher.SecondCount(), 0);
}

TEST_F(Pets, MessagesForOwnersAtNoSeatAreDroppedBeforeTheLock) {
  // An empty result means that not even a refresh is sent. If the lock were taken before the owner
  // was looked up, there would be no pet to hand back and the count below would stay above 0.
  EXPECT_TRUE(handle("[s_Pet_Feed]", {"nobody", "rex", "500"}).empty());
  EXPECT_TRUE(handle("[s_Pet_SpitMoney]", {"nobody", "rex", "x", "5"}).empty());
  EXPECT_TRUE(handle("[s_Pet_GradeChange]", petFields("nobody", 2)).empty());
  EXPECT_TRUE(handle("[s_Pet_Info]", petFields("nobody", 2)).empty());
  EXPECT_EQ(dispatcher.SecondCount(), 0);
  // A pet handed back twice changes nothing the second time.
  handle("[s_Pet_Feed]", {"p1", "rex", "500"});
  // The pointer is taken while the pet is pending, so that the same pet can be passed to PetShown
  // again after AnswerPets has handed it back.
  TPetEx* pet = controller->PendingPets.at(0);
  controller->AnswerPets();
  doc->PetShown(pet);
  // A second completion would show here as a count below 0, or as 2000 instead of 1500 in the
  // money.
  EXPECT_EQ(dispatcher.SecondCount(), 0);
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetMoney(), 1500);
}

TEST_F(Pets, ATableFreedWithAPetOnItsWayGivesTheSecondLockBack) {
  handle("[s_Pet_Feed]", {"p1", "rex", "500"});
  EXPECT_EQ(dispatcher.SecondCount(), 1);
  // The dispatcher outlives the table, so a lock left behind would go on holding pet messages for
  // the next table that uses it.
  doc.reset();
  EXPECT_EQ(dispatcher.SecondCount(), 0);
}

TEST_F(Pets, FeedChoicePropertiesAndLimits) {
  // 9000000000 does not fit in 32 bits, so parsing, storing and printing all have to keep 64 bits.
  EXPECT_EQ(handle("[s_Pet_Feed_Select]", {"p1", "rex", "1", "9000000000"}),
            Lines{"PetPropertyChanged 1 1 9000000000"});
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetPet().GetFlag(), 1);
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetPet().GetValue64(), 9'000'000'000);
  // After owner, pet and the value 6 the fields run in groups of six: a flag, two texts and three
  // numbers. The third group is 1, e, f, 7, 8, 9, so index 2 has 8 as its MaxValue.
  EXPECT_EQ(handle("[s_Pet_Property_Select]", {"me", "rex", "6", "1", "a", "b", "1", "2", "3", "0", "c", "d", "4", "5",
                                              "6", "1", "e", "f", "7", "8", "9"}),
            Lines{"RefreshPet 0"});
  EXPECT_EQ(doc->Table().GetPlayer(0)->GetPet().GetValue(), 6);
  EXPECT_EQ(doc->Table().GetPlayer(0)->GetPet().GetProperties()[2].MaxValue, 8);
  handle("[s_Pet_Feed_Limit]", {"3", "9000000000"});
  EXPECT_EQ(doc->Table().GetPetValue32(), 3);
  EXPECT_EQ(doc->Table().GetPetValue64(), 9'000'000'000);
  doc->PetFeed("rex");
  doc->PetPropertyAdd("me", "rex", 2);
  // A request is "0000", the bracketed name and then the fields, parted by carriage returns with
  // none before the first.
  EXPECT_EQ(takeSent(), (Lines{"0000[c_Pet_Feed]rex", "0000[c_Pet_Property_Add]me\rrex\r2"}));
}

TEST_F(Pets, GuildMatchValues) {
  const std::string king = Gbk("连胜王");
  EXPECT_EQ(MatchKindTitle("LianShengWang"), king);
  EXPECT_EQ(MatchKindTitle("Pk"), Gbk("PK赛"));
  // The kind is matched with its case, and an unknown one gives an empty title.
  EXPECT_EQ(MatchKindTitle("pk"), "");
  EXPECT_EQ(handle("[sg_Consortia_MatchInfo]", {"LianShengWang", "1", "2", "1"}),
            (Lines{"RefreshPlayers", "RefreshPlayers", "SetMatchTitle " + king + "|1|2|1|1"}));
  TConsortiaMatchData& own = doc->Table().GetPlayer(0)->GetConsortiaMatchData();
  EXPECT_EQ(RoomData::GetTitle(own), king);
  EXPECT_EQ(RoomData::GetMatchState(own), 1);

  struct Gain {
    std::string points;
    std::string line;
  };
  // Zero counts as no gain. A loss is sent as flag 0 with its size, so -3 becomes "0 3". The
  // lowest int32_t has no positive counterpart in that type and is limited to 2147483647.
  for (const Gain& g : {Gain{"0", "GuildGainPoint 0 0"}, Gain{"-3", "GuildGainPoint 0 3"},
                        Gain{"4", "GuildGainPoint 1 4"}, Gain{"-2147483648", "GuildGainPoint 0 2147483647"}}) {
    EXPECT_EQ(handle("[sg_Consortia_GainPoint]", {g.points}), Lines{g.line}) << g.points;
  }

  // The fields are pairs of owner and kind. p2's empty kind leaves that seat untagged, and the
  // pair for an owner at no seat must not disturb the pairs before it.
  handle("[sg_Consortia_MatchTag]", {"p1", "LianShengWang", "p2", "", "nobody", "Pk"});
  EXPECT_EQ(RoomData::GetTitle(doc->Table().GetPlayer(1)->GetConsortiaMatchData()), king);
  EXPECT_TRUE(RoomData::GetTagged(doc->Table().GetPlayer(1)->GetConsortiaMatchData()));
  EXPECT_FALSE(RoomData::GetTagged(doc->Table().GetPlayer(2)->GetConsortiaMatchData()));

  // The 3 reaches the view as 3000. Seat 1 changes to state 2 because the tag above gave it the
  // title that this message names.
  EXPECT_EQ(handle("[sg_Consortia_MatchComplete]", {"LianShengWang", "3", "guild"}),
            Lines{"ShowMatchCup LianShengWang|3000|guild"});
  EXPECT_EQ(RoomData::GetMatchState(doc->Table().GetPlayer(1)->GetConsortiaMatchData()), 2);

  // The end resets the seats that hold its title, to the values a reset gives.
  EXPECT_EQ(handle("[sg_Consortia_MatchEnd]", {"LianShengWang"}),
            (Lines{"RefreshPlayers", "RefreshPlayers", "MatchEnded"}));
  // Seat 0 got the title from the match info and seat 1 from the tag, so both ways of getting it
  // are covered. The expected values come from a fresh object, which keeps the test right if the
  // defaults change.
  for (int32_t seat : {0, 1}) {
    TConsortiaMatchData& m = doc->Table().GetPlayer(seat)->GetConsortiaMatchData();
    EXPECT_EQ(RoomData::GetTitle(m), "") << seat;
    EXPECT_EQ(RoomData::GetMatchState(m), TConsortiaMatchData{}.Flag36()) << seat;
    EXPECT_EQ(RoomData::GetInfoValue1(m), TConsortiaMatchData{}.Flag37()) << seat;
  }
  // The 90 is multiplied by 1000 before it is both shown and stored.
  EXPECT_EQ(handle("[sg_Consortia_MatchCountDown]", {"x", "90"}), Lines{"SetMatchRemainTime 90000"});
  EXPECT_EQ(RoomData::GetRemainTime(doc->Table().GetPlayer(0)->GetConsortiaMatchData()), 90000);
  EXPECT_EQ(handle("[sg_Consortia_Repute]", {"12"}), Lines{"SetMatchPrize 12"});
  EXPECT_EQ(handle("[s_Consortia_Invite]", {"a", "b", "c", "d"}), Lines{"AskGuildInvite a|b|c|d"});
  EXPECT_EQ(handle("[s_Consortia_AutoReplyInvite]", {"a", "b", "c", "4"}), Lines{"GuildInviteFailed a|b|c|4"});
  doc->ConsortiaLeaguer("me", "guild");
  doc->ConsortiaReplyInvite("a", "b", "c", false);
  EXPECT_EQ(takeSent(), (Lines{"0000[ch_Consortia_Leaguer]me\rguild", "0000[c_Consortia_ReplyInvite]a\rb\rc\r0"}));
}

}  // namespace
