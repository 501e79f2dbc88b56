/*
 * Checks the state of a card table: its seats and onlookers, the round and hand values, each
 * player's record, pets and played cards. TPaiShiData starts with four TPlayer seats, and higher
 * indexes hold onlookers. Players are found by name, and the own seat comes from searching for the
 * own name. ResetRound books the round's money and clears what belongs to one hand, while
 * ClearPlayer empties a seat but keeps the player object. Refused indexes leave the table
 * unchanged, and some of those calls write a debug line, which the tests count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/InRoomType.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"

namespace {

TtagUser makeUser(std::string name, int64_t money = 0) {
  TtagUser u;
  u.Name = std::move(name);
  u.Sex = kSexMan;
  u.Money = money;
  u.Visualize = TVisualizeInfo{1, 2, 3, 4, 5};
  u.Grade = TGradeInfo{10, 20, 100, {7}};
  u.RegionFolder = "21\\";
  u.RegionText = "region";
  u.Consortia.Name = "guild";
  return u;
}

// Captures the debugger output while it lives.
struct DebugLines {
  std::vector<std::string> lines;
  DebugLines() {
    // The hook captures this, so the object must stay where it was built. The destructor sets the
    // hook to null and does not restore an earlier one, so two of these must not overlap.
    SetDebugOutputHook([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~DebugLines() { SetDebugOutputHook(nullptr); }
};

TEST(TPaiShiData, NewTableHasFourEmptySeatsAfterARoundReset) {
  TPaiShiData table;
  ASSERT_EQ(table.PlayerCount(), 4);
  EXPECT_EQ(table.SeatCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    TPlayer* player = table.GetPlayer(i);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsEmpty());
    EXPECT_EQ(player->GetSex(), kSexClearedSeat);
    EXPECT_EQ(player->GetMoney(), 0);
  }
  // A new table already has the values that ResetRound restores: -1 for the banker, the bid and
  // the first trick, and 1 for the multiple and the level change.
  EXPECT_EQ(table.GetBankerSeat(), -1);
  EXPECT_EQ(table.GetBidPoints(), -1);
  EXPECT_EQ(table.GetMultiple(), 1);
  EXPECT_EQ(table.GetLevelChange(), 1);
  EXPECT_EQ(table.GetStartValue36(), -1);
  EXPECT_EQ(table.GetFirstTrickNo(), -1);
  EXPECT_EQ(table.GetResetConstant(), 8000);
  EXPECT_EQ(table.GetModeValue(), 3);
  EXPECT_EQ(table.GetLotteryText(), Gbk("桌面彩票系统，投币后拿到获奖牌型按牌桌写明的规则兑奖。"));
  EXPECT_EQ(table.GetModePlayData().Values, RModePlay_Data{}.Values);
  EXPECT_EQ(table.GetMoneyRefValue(), 0);  // no reference yet

  TPaiShiData_Base plain;  // the shared level has no seats
  EXPECT_EQ(plain.PlayerCount(), 0);
  EXPECT_EQ(plain.GetStartValue36(), -1);
}

TEST(TPaiShiData, ViewSeatForEveryOwnSeat) {
  // view = (seat - own + 40000) mod 4 in 0-3; own seat -1 is the user at no seat.
  struct Case { int32_t own; std::vector<int32_t> views; };  // views of seats -1, 0, 1, 2, 3, 4
  const Case cases[] = {
      {0, {3, 0, 1, 2, 3, 0}},
      {1, {2, 3, 0, 1, 2, 3}},
      {2, {1, 2, 3, 0, 1, 2}},
      {3, {0, 1, 2, 3, 0, 1}},
      {-1, {0, 1, 2, 3, 0, 1}},
      {5, {2, 3, 0, 1, 2, 3}},  // an onlooker's index
  };
  // With own seat 1, seat 0 gives (0 - 1 + 40000) mod 4 = 3 and seat 1 gives 0, so the own seat is
  // always view 0. The added 40000 is a multiple of 4: it changes no result and keeps small
  // negative differences from giving a negative remainder.
  for (const Case& c : cases) {
    TPaiShiData table;
    table.SetMyName("me");
    // Own seat -1 is reached by placing nobody under the own name. Seat 5 lies beyond the four
    // seats, so SetPlayer first extends the list.
    if (c.own >= 0) {
      ASSERT_TRUE(table.SetPlayer(c.own, makeUser("me")));
    }
    ASSERT_EQ(table.GetMySeat(), c.own);
    for (int32_t seat = -1; seat <= 4; ++seat) {
      // The expected views start at seat -1, hence the shift by one.
      EXPECT_EQ(table.ToViewSeat(seat), c.views[static_cast<size_t>(seat + 1)]) << c.own << " " << seat;
    }
    // Here the plain formula breaks down: INT32_MAX + 40000 does not fit in 32 bits, and -40001
    // stays negative after the addition. The result must still be usable as a view from 0 to 3.
    for (int32_t seat : {INT32_MIN, INT32_MAX, -40001}) {
      int32_t view = table.ToViewSeat(seat);
      EXPECT_TRUE(view >= 0 && view <= 3) << c.own << " " << seat;
    }
  }
}

TEST(TPaiShiData, OwnSeatFollowsTheOwnNameAndKeepsTheLastOneFound) {
  TPaiShiData table;
  table.SetMyName("me");
  EXPECT_EQ(table.GetMySeat(), kNoSeat);
  EXPECT_EQ(table.GetMyPlayer(), nullptr);
  EXPECT_FALSE(table.IsMeLookOn());

  table.SetPlayer(2, makeUser("me"));
  EXPECT_EQ(table.GetMySeat(), 2);
  EXPECT_EQ(table.GetMyPlayer(), table.GetPlayer(2));
  table.SwapSeats(2, 0);
  EXPECT_EQ(table.GetMySeat(), 0);  // searched again on every call

  // No seat carries the own name any more. GetMySeat then falls back on the last seat it found, 0,
  // while FindSeatByName reports kNoSeat. Code that needs the name to be present now has to use
  // the latter.
  table.SetPlayer(0, makeUser("someone else"));  // the own record replaced
  EXPECT_EQ(table.GetMySeat(), 0);
  EXPECT_EQ(table.FindSeatByName("me"), kNoSeat);

  // A new match replaces the remembered seat. Index 6 is past the four seats, so the own user
  // counts as an onlooker.
  table.SetPlayer(6, makeUser("me"));
  EXPECT_EQ(table.GetMySeat(), 6);
  EXPECT_TRUE(table.IsMeLookOn());

  // A new own name also drops the remembered seat, so the fallback does not carry over from one
  // name to another.
  table.SetMyName("other");
  EXPECT_EQ(table.GetMySeat(), kNoSeat);
  EXPECT_EQ(table.FindSeatByName("ME"), kNoSeat);  // case-sensitive
}

TEST(TPaiShiData, PlayersGrowIntoOnlookersAndRefuseIndexesFromOutside) {
  TPaiShiData table;
  TtagUser watcher = makeUser("watcher");
  watcher.IsAssociator = true;
  // Setting index 5 on a table of four creates index 4 as well, as an empty player.
  ASSERT_TRUE(table.SetPlayer(5, watcher));
  EXPECT_EQ(table.PlayerCount(), 6);
  EXPECT_TRUE(table.GetPlayer(4)->IsEmpty());
  // GetPlayerByIndex returns the base type; the cast proves that the filler entry is a full
  // TPlayer like the seats.
  EXPECT_NE(dynamic_cast<TPlayer*>(table.GetPlayerByIndex(4)), nullptr);
  EXPECT_EQ(table.GetPlayer(5)->GetUser(), watcher);
  EXPECT_TRUE(table.GetPlayer(5)->GetAssociator());
  EXPECT_TRUE(table.IsLookOn("watcher"));
  EXPECT_FALSE(table.IsLookOn("unknown"));
  table.SetPlayer(1, makeUser("sitter"));
  EXPECT_FALSE(table.IsLookOn("sitter"));
  EXPECT_EQ(table.FindPlayerByName("sitter"), table.GetPlayer(1));
  EXPECT_EQ(table.FindPlayerByName("nobody"), nullptr);

  DebugLines debug;
  for (int32_t index : {-1, INT32_MIN, kMaxPlayerCount, INT32_MAX}) {
    EXPECT_FALSE(table.SetPlayer(index, makeUser("x"))) << index;
  }
  EXPECT_EQ(table.PlayerCount(), 6);
  // One line for each refused SetPlayer. GetPlayer and ClearPlayer refuse silently in the next
  // loop, so the fifth line comes from SwapSeats alone.
  EXPECT_EQ(debug.lines.size(), 4u);
  for (int32_t index : {-1, 6, INT32_MAX}) {
    EXPECT_EQ(table.GetPlayer(index), nullptr) << index;
    table.ClearPlayer(index);  // nothing
  }
  // Index 6 is one past the last of six players, and the valid half of the pair must not move
  // either.
  table.SwapSeats(1, 6);  // refused, logged
  EXPECT_EQ(table.FindSeatByName("sitter"), 1);
  EXPECT_EQ(debug.lines.size(), 5u);
}

TEST(TPaiShiData, ClearOthersKeepsTheOwnPlayer) {
  TPaiShiData table;
  table.SetMyName("me");
  for (int32_t i = 0; i < 6; ++i) table.SetPlayer(i, makeUser(i == 1 ? "me" : "p" + std::to_string(i), 50));
  table.GetPlayer(1)->SetReady(true);
  // GetPet returns a reference, so the player has a pet from here on, which the clearing must
  // leave in place.
  table.GetPlayer(1)->GetPet();
  table.ClearOthers();
  // Onlookers 4 and 5 are emptied too, but their entries remain in the list.
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(table.GetPlayer(i)->IsEmpty(), i != 1) << i;
  EXPECT_EQ(table.GetPlayer(1)->GetMoney(), 50);
  EXPECT_TRUE(table.GetPlayer(1)->GetReady());
  EXPECT_TRUE(table.GetPlayer(1)->HasPet());
}

TEST(TPlayer, RoundResetBooksTheRoundMoneyInSixtyFourBits) {
  // ResetRound adds the round money to the player's money and then sets it to 0, so a second reset
  // would add nothing. 1000 with -300 gives 700. The sums in the middle rows need more than 32
  // bits, and the last two stop at the limits of int64_t.
  struct Case { int64_t money; int64_t round; int64_t after; };
  const Case cases[] = {
      {1000, -300, 700},
      {3'000'000'000, 3'000'000'000, 6'000'000'000},
      {-5, -7'000'000'000, -7'000'000'005},
      {INT64_MAX - 1, 5, INT64_MAX},  // stops at the end of the range, no wrap
      {INT64_MIN + 1, -5, INT64_MIN},
  };
  for (const Case& c : cases) {
    TPaiShiData table;
    table.SetPlayer(0, makeUser("a", c.money));
    table.GetPlayer(0)->SetRoundMoney(c.round);
    table.ResetRound();
    EXPECT_EQ(table.GetPlayer(0)->GetMoney(), c.after) << c.money << " " << c.round;
    EXPECT_EQ(table.GetPlayer(0)->GetRoundMoney(), 0);
  }
}

TEST(TPlayer, RoundResetClearsTheRoundAndClearingEmptiesTheSeat) {
  TPaiShiData table;
  table.SetPetValue64(9'000'000'000);
  table.SetPetValue32(12);
  TtagUser user = makeUser("a", 500);
  user.IsAssociator = true;
  table.SetPlayer(0, user);
  // The reference stays usable to the end of the test because ClearPlayer empties this object and
  // does not replace it.
  TPlayer& p = *table.GetPlayer(0);
  p.SetReady(true);
  p.SetStatus0Flag(true);
  p.SetStatus2Flag(true);
  p.SetFlag32(true);
  p.SetValue28(40);
  p.SetValue168(8);
  // makeUser gives grade 100, so these changes gain at most 2. That is below the 40 set above,
  // which therefore stays. The second change supplies the grade expected after the reset.
  p.AddGradeChange(TGradeInfo{1, 2, 101, {}});
  p.AddGradeChange(TGradeInfo{3, 4, 102, {5}});
  p.GetPaiInfo().SetHandCards(std::vector<TCardNo>{1, 2, 3});
  p.GetConsortiaMatchData().SetOwnName("guild");
  // The pet gets its owner's name from the player's record and the two owner values from the
  // table.
  TPet& pet = p.GetPet();
  EXPECT_EQ(pet.GetOwnerValue64(), 9'000'000'000);
  EXPECT_EQ(pet.GetOwnerValue32(), 12);
  std::string owner;
  pet.GetOwner(owner);
  EXPECT_EQ(owner, "a");

  // The reset drops the flags, the grade history and the card data. The pet, the guild match data,
  // the best gain and the associator mark pass into the next round.
  table.ResetRound();
  EXPECT_FALSE(p.GetReady() || p.GetStatus0Flag() || p.GetStatus1Flag() || p.GetStatus2Flag() || p.GetFlag32());
  TGradeInfo grade;
  p.GetGradeInfo(grade);
  EXPECT_EQ(grade, (TGradeInfo{3, 4, 102, {5}}));  // the last grade of the round
  EXPECT_TRUE(p.GetGradeHistory().empty());
  EXPECT_FALSE(p.HasPaiInfo());
  EXPECT_TRUE(p.HasPet());  // kept across rounds
  EXPECT_TRUE(p.HasConsortiaMatchData());
  EXPECT_EQ(p.GetValue28(), 40);
  EXPECT_TRUE(p.GetAssociator());
  EXPECT_EQ(p.GetMoney(), 500);

  // The round reset removed the card data, so it is created again to give ClearPlayer something to
  // remove.
  p.GetPaiInfo();
  p.SetRoundMoney(7);
  table.ClearPlayer(0);
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.GetUser().Sex, kSexClearedSeat);
  // A cleared record equals a default one except for its sex, which marks the seat as cleared.
  TtagUser cleared;
  cleared.Sex = kSexClearedSeat;
  EXPECT_EQ(p.GetUser(), cleared);
  EXPECT_EQ(p.GetRoundMoney(), 0);
  EXPECT_EQ(p.GetValue28(), 0);
  EXPECT_FALSE(p.GetAssociator());
  EXPECT_FALSE(p.HasPet());
  EXPECT_FALSE(p.HasConsortiaMatchData());
  EXPECT_FALSE(p.HasPaiInfo());
}

TEST(TPlayer, SeatStatesZeroAndOneExcludeEachOther) {
  TPlayer p;
  p.SetStatus1Flag(true);
  // Setting either flag clears the other, so both can be off but not both on.
  p.SetStatus0Flag(true);
  EXPECT_TRUE(p.GetStatus0Flag());
  EXPECT_FALSE(p.GetStatus1Flag());
  p.SetStatus1Flag(true);
  EXPECT_FALSE(p.GetStatus0Flag());
  p.SetStatus1Flag(false);
  p.SetStatus0Flag(false);
  EXPECT_FALSE(p.GetStatus0Flag() || p.GetStatus1Flag());
  p.SetStatus0Flag(true);
  p.SetStatus1Flag(false);  // clearing one leaves the other
  EXPECT_TRUE(p.GetStatus0Flag());
}

TEST(TPlayer, BestGradeGainOfTheRound) {
  struct Case { int32_t current; int32_t best; int32_t received; int32_t after; };
  // The gain is the received grade minus the current one, and it replaces the stored best only
  // when larger: 120 - 100 = 20 beats 19 but not 25. A drop to 90 leaves 0.
  const Case cases[] = {
      {100, 0, 120, 20},
      {100, 19, 120, 20},
      {100, 20, 120, 20},
      {100, 25, 120, 25},
      {100, 0, 90, 0},
      {INT32_MIN, 0, INT32_MAX, INT32_MAX},  // beyond 32 bits: the largest gain that fits
  };
  for (const Case& c : cases) {
    TPlayer p;
    TtagUser user = makeUser("a");
    user.Grade.Grade = c.current;
    p.SetUser(user);
    p.SetValue28(c.best);
    p.AddGradeChange(TGradeInfo{0, 0, c.received, {}});
    EXPECT_EQ(p.GetValue28(), c.after) << c.current << " " << c.received;
    // The change enters the history whether or not it raised the best gain.
    EXPECT_EQ(p.GetGradeHistory().size(), 1u);
  }
}

TEST(TPlayer, RecordGetters) {
  TPlayer p;
  p.SetUser(makeUser("name", 42));
  std::string text;
  p.GetName(text);
  EXPECT_EQ(text, "name");
  p.GetSoundRegion(text);
  EXPECT_EQ(text, "21\\");
  p.GetText56(text);
  EXPECT_EQ(text, "region");
  TVisualizeInfo values;
  p.GetUserValues(values);
  EXPECT_EQ(values, (TVisualizeInfo{1, 2, 3, 4, 5}));
  p.SetMoney(-8'000'000'000);
  EXPECT_EQ(p.GetMoney(), -8'000'000'000);
  p.SetConsortiaInfo(TConsortiaInfo{"new", 2, 0, true, false, 0});
  EXPECT_EQ(p.GetUser().Consortia.Name, "new");
  p.SetGradeInfo(TGradeInfo{5, 6, 7, {}});
  TGradeInfo grade;
  p.GetGradeInfo(grade);
  EXPECT_EQ(grade.Grade, 7);
}

TEST(TPaiShiData, TrickCounting) {
  TPaiShiData table;
  struct Step { int32_t trick; int incs; int32_t trickAfter; int32_t playsAfter; int32_t firstAfter; };
  // The steps share one table, so each starts from the state the last one left. A different trick
  // number sets the plays to 0, and the same number keeps them. The first trick stays 3 even when
  // a lower number, 2, follows.
  const Step steps[] = {
      {3, 2, 3, 2, 3},  // first call of the round: the first trick
      {3, 0, 3, 2, 3},  // the same trick again keeps the plays
      {4, 0, 4, 0, 3},
      {4, 1, 4, 1, 3},
      {2, 0, 2, 0, 3},
  };
  for (const Step& s : steps) {
    table.SetTrickNo(s.trick);
    for (int i = 0; i < s.incs; ++i) table.IncPlayCount();
    EXPECT_EQ(table.GetTrickNo(), s.trickAfter) << s.trick;
    EXPECT_EQ(table.GetPlayCount(), s.playsAfter) << s.trick;
    EXPECT_EQ(table.GetFirstTrickNo(), s.firstAfter) << s.trick;
  }
  table.ResetRound();
  EXPECT_EQ(table.GetFirstTrickNo(), -1);
  // Trick 0 is also the number a reset leaves behind, so these three plays would survive if the
  // first call were treated as a repeat of the same trick.
  table.SetPlayCount(3);
  table.SetTrickNo(0);  // the first call after a reset starts the plays again
  EXPECT_EQ(table.GetPlayCount(), 0);
  EXPECT_EQ(table.GetFirstTrickNo(), 0);
}

TEST(TPaiShiData, HandResetRestoresTheHandAndKeepsTheTableValues) {
  TPaiShiData table;
  table.SetBankerSeat(2);
  table.SetBidPoints(80);
  table.SetBottomCards(std::vector<TCardNo>{5, 10});
  table.SetTrumpSuit(kSuitHearts);
  table.SetGiveUpAllowed(true);
  table.SetTrickNo(5);
  table.IncPlayCount();
  table.AddPointCard(10, 2);
  // Every card in the list is stored with the same second number, so 5 and 13 both get 4, after
  // the earlier entry for card 10.
  table.AddPointCards({5, 13}, 4);
  table.SetPoints(40);
  table.SetResultKind(4);
  table.SetSeatResults({1, -1, 1, -1});
  table.SetGaveUp(true);
  table.SetMultiple(3);
  table.SetLevelChange(2);
  table.SetPlayMode(7);
  table.SetJackpotValue(10'000'000'000);
  table.SetJackpotFlag(1);
  table.SetDeskColor(2);
  table.SetPlaying(true);
  table.SetText64("round");
  table.SetStartValue36(9);
  int64_t money = 123'456'789'012;
  // The table keeps the pointer, not the amount. The variable has to outlive its use by the table,
  // and the change to -1 at the end is seen without another call.
  table.SetMoneyRef(&money);

  EXPECT_EQ(table.GetPointCards(), (TPointCardArray{{10, 2}, {5, 4}, {13, 4}}));
  TCardNoArray bottom;
  table.GetBottomCards(bottom);
  EXPECT_EQ(bottom, (TCardNoArray{5, 10}));

  table.ResetRound();
  EXPECT_EQ(table.GetBankerSeat(), -1);
  EXPECT_EQ(table.GetBidPoints(), -1);
  table.GetBottomCards(bottom);
  EXPECT_TRUE(bottom.empty());
  EXPECT_EQ(table.GetTrumpSuit(), kSuitNone);
  EXPECT_FALSE(table.GetGiveUpAllowed());
  EXPECT_EQ(table.GetTrickNo(), 0);
  EXPECT_EQ(table.GetPlayCount(), 0);
  EXPECT_TRUE(table.GetPointCards().empty());
  EXPECT_EQ(table.GetPoints(), 0);
  // A reset returns the result kind to this constant, so reading it does not prove that a hand has
  // been finished.
  EXPECT_EQ(table.GetResultKind(), kResultDaGuang);
  EXPECT_TRUE(table.GetSeatResults().empty());
  EXPECT_FALSE(table.GetGaveUp());
  EXPECT_EQ(table.GetMultiple(), 1);
  EXPECT_EQ(table.GetLevelChange(), 1);
  EXPECT_FALSE(table.GetPlaying());
  EXPECT_TRUE(table.GetText64().empty());
  EXPECT_EQ(table.GetStartValue36(), -1);
  // Kept across hands.
  EXPECT_EQ(table.GetPlayMode(), 7);
  EXPECT_EQ(table.GetJackpotValue(), 10'000'000'000);
  EXPECT_EQ(table.GetJackpotFlag(), 1);
  EXPECT_EQ(table.GetDeskColor(), 2);
  EXPECT_EQ(table.GetMoneyRefValue(), 123'456'789'012);
  money = -1;
  EXPECT_EQ(table.GetMoneyRefValue(), -1);
}

TEST(TPaiShiData, PetRecordsFindTheirOwner) {
  TPaiShiData table;
  table.SetPetValue32(3);
  table.SetPlayer(2, makeUser("owner"));
  TtagPetInfo info{"owner", "rex", "dog", kPetStateHappy, 1, 2, 3, 1.0};
  // The record is matched to a player by its OwnerName, and the player found is returned through
  // the base type.
  TPlayer_Base* player = table.SetPetInfo(info);
  ASSERT_EQ(player, table.GetPlayer(2));
  EXPECT_EQ(player->GetPet().GetInfo().PetName, "rex");
  EXPECT_EQ(player->GetPet().GetOwnerValue32(), 3);
  table.SetPetValue32(4);
  EXPECT_EQ(player->GetPet().GetOwnerValue32(), 4);  // read through the table's value

  // With no such player the call returns null and gives nobody a pet, as the loop confirms.
  info.OwnerName = "nobody";
  EXPECT_EQ(table.SetPetInfo(info), nullptr);
  for (int32_t i = 0; i < table.PlayerCount(); ++i) EXPECT_EQ(table.GetPlayer(i)->HasPet(), i == 2) << i;
}

TEST(TPaiInfo, HandAndPlaysByTrick) {
  TPaiInfo cards;
  cards.SetHandCards(std::vector<TCardNo>{53, 54, 1});
  struct Case { int32_t index; TCardNo card; };
  // An index outside the three cards yields kNoCard, so callers can ask without checking the
  // hand's size.
  for (const Case& c : {Case{0, 53}, Case{2, 1}, Case{3, kNoCard}, Case{-1, kNoCard}}) {
    EXPECT_EQ(cards.GetHandCard(c.index), c.card) << c.index;
  }

  THitPaiInfo hit{{5, 10}, 1, 0, 1, 0};
  // Storing trick 3 first makes four entries, with 0 to 2 left empty.
  EXPECT_TRUE(cards.SetHit(3, hit));
  EXPECT_EQ(cards.HitCount(), 4);
  THitPaiInfo read;
  ASSERT_TRUE(cards.GetHit(3, read));
  EXPECT_EQ(read.Cards, hit.Cards);
  EXPECT_EQ(read.IsFirst, 1);
  EXPECT_EQ(read.HasPoints, 1);
  ASSERT_TRUE(cards.GetHit(1, read));  // grown over, empty
  EXPECT_TRUE(read.Cards.empty());

  DebugLines debug;
  // A marker value: a refused GetHit must leave the caller's record as it was.
  read.Cards = {9};
  for (int32_t index : {-1, kMaxTrickCount, INT32_MAX}) {
    EXPECT_FALSE(cards.SetHit(index, hit)) << index;
    EXPECT_FALSE(cards.GetHit(index, read)) << index;
  }
  EXPECT_EQ(read.Cards, (TCardNoArray{9}));
  EXPECT_EQ(cards.HitCount(), 4);
  // Six calls were refused but three lines written, so a refused SetHit and GetHit do not both
  // log.
  EXPECT_EQ(debug.lines.size(), 3u);
}

}  // namespace
