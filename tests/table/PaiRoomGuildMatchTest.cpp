/*
 * Tests guild matches on a running table: cup celebrations, the board and the cup signs on the
 * player cards. With animation on, each ShowMatchCup call takes a second lock and gives it back
 * when its celebration ends, so most tests here move time with Tick and watch
 * listener.secondLocks. SetUp gives two seats a guild, because a cup is shown for a guild's seats.
 * The board comes with SetMatchTitle and goes after MatchEnded or GameEnded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hall/ChatMemoSprite.h"
#include "hall/ChatSprite.h"
#include "hall/ConsortiaCompeteSprite.h"
#include "platform/TextCodec.h"
#include "table/InRoomDoc.h"
#include "table/PaiRoomForm.h"
#include "tests/table/TableProcessFixture.h"

namespace {

class TableGuildMatchTest : public PaiRoomProcessTest {
 protected:
  void SetUp() override {
    PaiRoomProcessTest::SetUp();
    // East (seat 2) plays for the guild "Red", the own player for "Blue".
    SetGuild(2, "Red");
    SetGuild(1, "Blue");
  }
  void SetGuild(int32_t seat, const std::string& guild) {
    // The user is copied, changed and written back, so the seat keeps its name and other data.
    TtagUser user = data.GetPlayer(seat)->GetUser();
    user.Consortia.Name = guild;
    data.GetPlayer(seat)->SetUser(user);
  }
  // Ticks until the second lock is back at 0 (at most limit ms); the time it took.
  int RunUntilUnlocked(int limit = 20000) {
    // Time moves in steps of 10 ms, so the result is a multiple of 10, and a lock that is never
    // released shows up as a result of at least limit.
    int t = 0;
    while (listener.secondLocks != 0 && t < limit) {
      Tick(10);
      t += 10;
    }
    return t;
  }
};

TEST_F(TableGuildMatchTest, TwoCupsInARowPlayOneAfterTheOtherUnderTheSecondLock) {
  TPaiRoomProcess& table = Make();
  table.ShowMatchCup("DaYingJia", 5, "Red");
  table.ShowMatchCup("Pk", 5, "Red");
  // The second cup takes its lock at once, although it has to wait for the first to finish.
  EXPECT_EQ(listener.secondLocks, 2);
  // The first celebration's layer is on the table after its first step.
  Tick(20);
  ASSERT_NE(table.GetCupLayer(), nullptr);
  int firstEnded = -1;
  for (int t = 20; t < 20000 && listener.secondLocks > 0; t += 10) {
    Tick(10);
    // This catches the first step with one lock left. If both cups ended in the same step,
    // firstEnded would stay -1 and fail the check below, which proves that they run in turn.
    if (firstEnded < 0 && listener.secondLocks == 1) firstEnded = t;
  }
  EXPECT_GT(firstEnded, 2500);  // the general cup's 2500 ms wait, then the flight
  EXPECT_EQ(listener.secondLocks, 0);
  // The last flight refreshed the seats: the PK cup shows on east's card until its time runs.
  EXPECT_TRUE(listener.actions.empty());
}

TEST_F(TableGuildMatchTest, WithAnimationOffACupCompletesAtOnce) {
  TPaiRoomProcess& table = Make();
  table.SetAnimated(false);
  table.ShowMatchCup("LianShengWang", 1, "Red");
  EXPECT_EQ(listener.secondLocks, 0);
  // A guild without a seat must not leave a lock behind either.
  table.ShowMatchCup("Pk", 1, "Nobody");
  EXPECT_EQ(listener.secondLocks, 0);
}

TEST_F(TableGuildMatchTest, ACupOfAGuildNotAtTheTableIsAShortEmptyChain) {
  TPaiRoomProcess& table = Make();
  table.ShowMatchCup("DaYingJia", 1, "Nobody");
  EXPECT_EQ(listener.secondLocks, 1);
  // 30 ms is three steps of the loop, far below the 2500 ms wait of a cup that is really shown.
  EXPECT_LE(RunUntilUnlocked(), 30);
  EXPECT_EQ(table.GetCupLayer(), nullptr);
}

TEST_F(TableGuildMatchTest, ATableFreedMidCelebrationGivesEverySecondLockBack) {
  TPaiRoomProcess& table = Make();
  table.ShowMatchCup("QingGuangWang", 1, "Red");
  table.ShowMatchCup("DaYingJia", 1, "Blue");
  table.ShowMatchCup("Pk", 1, "Red");
  // After 800 ms one cup is running and two are waiting, so the reset has to return the locks of
  // both kinds. The table reference is dead after it.
  Tick(800);
  EXPECT_EQ(listener.secondLocks, 3);
  process.reset();
  EXPECT_EQ(listener.secondLocks, 0);
}

TEST_F(TableGuildMatchTest, TheBoardSitsAboveTheMemoAndGoesAtTheMatchEnd) {
  TPaiRoomProcess& table = Make();
  EXPECT_EQ(table.GetCompeteBoard(), nullptr);
  // Points without a board: nothing shows.
  const int before = table.GetForm()->GetLayer()->GetChildren().Count();
  table.GuildGainPoint(true, 4);
  EXPECT_EQ(table.GetForm()->GetLayer()->GetChildren().Count(), before);

  table.SetMatchTitle(Gbk("大赢家"), 0, 0, 0, 1);
  TConsortiaCompeteSprite* board = table.GetCompeteBoard();
  ASSERT_NE(board, nullptr);
  const VChatMemoSprite* memo = table.GetChatTool()->GetMemo();
  EXPECT_EQ(board->GetX(), memo->GetX());
  // The board's bottom edge meets the memo's top edge.
  EXPECT_EQ(board->GetY() + board->GetHeight(), memo->GetY());
  table.SetMatchPrize(1200);
  table.SetMatchRemainTime(90000);
  table.GuildGainPoint(false, 3);
  // The count before was taken without a board and rises by just one, so the board is not a direct
  // child of this layer; the extra child is the points display, gone 3400 ms later.
  EXPECT_EQ(table.GetForm()->GetLayer()->GetChildren().Count(), before + 1);
  Tick(3200);
  Tick(200);
  EXPECT_EQ(table.GetForm()->GetLayer()->GetChildren().Count(), before);

  table.MatchEnded();
  Tick(20);
  EXPECT_EQ(table.GetCompeteBoard(), nullptr);
}

TEST_F(TableGuildMatchTest, CupSignsShowForTheTimeLeftAcrossTheTicksWrap) {
  TPaiRoomProcess& table = Make();
  struct Case {
    std::string cup;
    // Unsigned subtraction wraps modulo 2^32, so now - since stays right across the wrap: 0x800 -
    // 0xFFFFF000 = 0x1800, or 6144 ms, still within the span of 10000.
    uint32_t since, now;
    int64_t span;
    bool pk, general;
  };
  const Case cases[] = {
      {"PK", 100000, 102000, 5000, true, false},
      {"Pk", 100000, 102000, 5000, true, false},
      {"DaYingJia", 0xFFFFF000u, 0x00000800u, 10000, false, true},
      {"DaYingJia", 0xFFFFF000u, 0x00002800u, 10000, false, false},  // 14336 ms gone
      {"", 100000, 100000, 5000, false, false},
  };
  // Player cards are found by view seat, so the table seat 2 is converted first.
  VRoomPlayerInfoSprite* card = table.GetForm()->GetPlayerInfo(data.ToViewSeat(2));
  for (const Case& c : cases) {
    TConsortiaMatchData& m = data.GetPlayer(2)->GetConsortiaMatchData();
    RoomData::SetCupText(m, c.cup);
    RoomData::SetCupValue(m, c.span);
    RoomData::SetCupTick(m, c.since);
    // The clock is set before RefreshPlayers, which decides from it whether a sign still shows.
    now = c.now;
    table.RefreshPlayers();
    EXPECT_EQ(card->GetPKCup()->GetVisible(), c.pk) << c.cup << " " << c.now;
    EXPECT_EQ(card->GetGeneralCup()->GetVisible(), c.general) << c.cup << " " << c.now;
  }
  EXPECT_EQ(MatchTimeLeft(10000, 0xFFFFF000u, 0x00000800u), 10000 - 6144);
}

TEST_F(TableGuildMatchTest, TheGamesEndFreesTheBoard) {
  TPaiRoomProcess& table = Make();
  table.SetMatchTitle("x", 0, 0, 0, 0);
  ASSERT_NE(table.GetCompeteBoard(), nullptr);
  // MatchEnded is not called here: the end of the game alone has to remove the board.
  table.GameEnded();
  Tick(20);
  EXPECT_EQ(table.GetCompeteBoard(), nullptr);
}

}  // namespace
