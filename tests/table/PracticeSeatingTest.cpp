// The practice hall's table join, read by the table document as the client reads a server:
// the four players seated, the time banks, the count-downs of the seats still to start, the
// own turn, and the starts that follow the own start.
#include <algorithm>

#include "net/GameMessageFormat.h"
#include "tests/table/TableFixture.h"
#include "tools/practice-server/PracticeHall.h"
#include "tools/practice-server/PracticeTable.h"

namespace {

class PracticeSeating : public TableDocTest {
 protected:
  // The answers' table messages posted to the document; the hall's own join made the document.
  void feed(const std::vector<TPracticeMessage>& answer) {
    for (const TPracticeMessage& m : answer) {
      if (m.Name == "[sh_Qiju_Join_Self]") {
        joinRecord.RoomName = m.Fields.at(0);
        joinRecord.OwnUser.Name = m.Fields.at(1);
        joinRecord.Seat = std::stoi(m.Fields.at(2));
        join();
        startAndUnlock();
        continue;
      }
      post(m.Name, m.Fields);
    }
    pump();
  }

  bool logged(const std::string& prefix) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  }
};

TEST_F(PracticeSeating, AJoinSeatsFourCountsDownTheSeatsNotStartedAndStartsAfterTheOwnStart) {
  struct Case {
    int32_t joinsBefore;  // the practice hall seats the n-th join at n mod 4
    int32_t ownSeat;
    std::array<int32_t, 2> startedAtOnce;
    int32_t lastToStart;
  };
  for (const Case& c : {Case{0, 0, {1, 2}, 3}, Case{2, 2, {3, 0}, 1}}) {
    SCOPED_TRACE(c.ownSeat);
    doc.reset();
    log.clear();
    sent.clear();
    TPracticeHallState state;
    state.Joins = c.joinsBefore;
    feed(PracticeHallAnswer(BuildGameMessage("[ch_Qiju_Join]", {"005", "me", ""}), "me", state));
    ASSERT_NE(doc, nullptr);
    TPaiShiData& table = doc->Table();
    ASSERT_EQ(table.GetMySeat(), c.ownSeat);
    EXPECT_EQ(table.GetRoomName(), "005");
    std::vector<std::string> seated;
    for (int32_t seat = 0; seat < 4; ++seat) {
      ASSERT_NE(table.GetPlayer(seat), nullptr);
      EXPECT_FALSE(table.GetPlayer(seat)->IsEmpty()) << seat;
      table.GetPlayer(seat)->GetName(seated.emplace_back());
      const bool started = seat == c.startedAtOnce[0] || seat == c.startedAtOnce[1];
      EXPECT_EQ(table.GetPlayer(seat)->GetReady(), started) << seat;
    }
    EXPECT_EQ(seated[static_cast<size_t>(c.ownSeat)], "me");
    std::sort(seated.begin(), seated.end());
    EXPECT_EQ(std::unique(seated.begin(), seated.end()), seated.end()) << "four different players";
    // The time banks: the own pair in the hall's record, the others on their players.
    EXPECT_EQ(table.GetTimeBankTotal(), 30000);
    EXPECT_EQ(table.GetTimeBankCurrent(), 30000);
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(table.GetPlayer((c.ownSeat + 1 + k) % 4)->GetBankMillis(), 10000 * (k + 1)) << k;
    }
    // Everybody's count-down first, the two who started stopped, the rest counted again;
    // the own seat has the turn.
    for (int32_t seat = 0; seat < 4; ++seat) {
      EXPECT_TRUE(logged("StartCountDown " + std::to_string(seat) + " 15000 ")) << seat;
    }
    for (int32_t seat : c.startedAtOnce) {
      EXPECT_TRUE(logged("PlayerReady " + std::to_string(seat)));
      EXPECT_TRUE(logged("StartCountDown " + std::to_string(seat) + " 0 0 0"));
    }
    EXPECT_TRUE(logged("StartCountDown " + std::to_string(c.ownSeat) + " 14000 "));
    EXPECT_TRUE(logged("StartCountDown " + std::to_string(c.lastToStart) + " 14000 "));
    EXPECT_EQ(log.back(), "SetActiveSeat " + std::to_string(c.ownSeat));
    EXPECT_EQ(sent, (std::vector<std::string>{"0000[c_PaiRoom_Color]0"}));

    // The own start: it and the last seat's follow, and nobody waits any more.
    ASSERT_TRUE(controller->OnQijuStart);
    controller->OnQijuStart(table.GetRoomName(), c.ownSeat);
    ASSERT_EQ(sent.size(), 2u);
    feed(PracticeHallAnswer(sent[1], "me", state));
    for (int32_t seat = 0; seat < 4; ++seat) EXPECT_TRUE(table.GetPlayer(seat)->GetReady()) << seat;
    EXPECT_TRUE(logged("PlayerReady " + std::to_string(c.ownSeat)));
    EXPECT_TRUE(logged("PlayerReady " + std::to_string(c.lastToStart)));
    EXPECT_FALSE(table.GetPlaying()) << "the practice hall deals nothing";
  }
}

TEST(PracticeTableScript, TheGuidedHandIsItsStepsInOrder) {
  const std::string hand = PracticeGuidedHandScript();
  const std::string steps[] = {PracticeTableSeatingScript(TGuidedHand::kOwnSeat), PracticeGuidedOpeningScript(),
                               PracticeGuidedPlayScript(), PracticeNextGameScript()};
  size_t at = 0;
  for (const std::string& step : steps) {
    const size_t found = hand.find(step, at);
    ASSERT_NE(found, std::string::npos);
    at = found + step.size();
  }
  EXPECT_EQ(at, hand.size());
  // The deal comes only after the own start was awaited.
  EXPECT_LT(hand.find("Send    : [cg_Qiju_Start]"), hand.find("[sg_Fa_Pai]"));
}

}  // namespace
