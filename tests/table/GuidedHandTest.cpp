// The practice table's guided hand played into the table document by a robot controller:
// once in-process from the script, and once over loopback TCP against the practice
// server, with one wrong play answered by the error and the same ask again.
#include <algorithm>

#include "tests/support/LoopbackPeers.h"
#include "tests/support/PracticeClient.h"
#include "tests/table/RobotController.h"
#include "tests/table/TableFixture.h"
#include "tools/practice-server/PracticeScript.h"
#include "tools/practice-server/PracticeServer.h"

namespace {

using Lines = std::vector<std::string>;

class GuidedHand : public TableDocTest {
 protected:
  // The document on the join, with the robot as its controller.
  void joinWithRobot(TSendEvent onSend, int32_t wrongAt) {
    TPaiRoomProcessFactory factory = [this, wrongAt](const TPaiRoomProcessArgs& args) {
      auto made = std::make_unique<TRobotController>(log, *args.Data, wrongAt);
      robot = made.get();
      controller = made.get();
      ++controllersMade;
      return MakePaiRoomController(std::move(made));
    };
    doc = std::make_unique<TRoomDoc>(TSceneHost{}, dispatcher, std::move(onSend), &hall, joinRecord, factory);
    doc->Start();
    doc->UnlockDispatcher();
  }

  // What the hand leaves in the table data, and what the player sent.
  void expectEndState(const Lines& texts, int32_t wrongPlays) {
    const TGuidedHand& hand = PracticeGuidedHand();
    TPaiShiData& table = doc->Table();
    ASSERT_EQ(table.GetMySeat(), 0);
    EXPECT_FALSE(table.GetPlaying());
    EXPECT_EQ(table.GetBankerSeat(), hand.Banker);
    EXPECT_EQ(table.GetBidPoints(), hand.Bid);
    EXPECT_EQ(table.GetTrumpSuit(), hand.Trump);
    EXPECT_EQ(table.GetPoints(), hand.Points);
    EXPECT_EQ(table.GetResultKind(), hand.Result);
    TCardNoArray bottom;
    table.GetBottomCards(bottom);
    TCardNoArray buried = hand.Buried;
    robot->SortCards(TCardNoArray(hand.Buried), buried);
    EXPECT_EQ(bottom, buried);
    for (int32_t seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(table.GetPlayer(seat)->GetRoundMoney(), hand.Money[static_cast<size_t>(seat)]) << seat;
      THitPaiInfo hit;
      for (size_t t = 0; t < hand.Tricks.size(); ++t) {
        ASSERT_TRUE(table.GetPlayer(seat)->GetPaiInfo().GetHit(static_cast<int32_t>(t), hit)) << seat << " " << t;
        EXPECT_EQ(hit.Cards, TCardNoArray{hand.Tricks[t].Cards[static_cast<size_t>(seat)]}) << seat << " " << t;
        EXPECT_EQ(hit.IsWinner, hand.Tricks[t].Winner == seat ? 1 : 0) << seat << " " << t;
        EXPECT_EQ(hit.IsFirst, hand.Tricks[t].Leader == seat ? 1 : 0) << seat << " " << t;
      }
    }
    EXPECT_EQ(robot->WrongPlays, wrongPlays);
    EXPECT_EQ(std::count(log.begin(), log.end(), "GameEnded"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "DealCards"), 1);

    // Every text the player sent, in order (the trick number of a lead is the trick before).
    ASSERT_EQ(texts.size(), 5u + hand.Tricks.size() + static_cast<size_t>(wrongPlays));
    EXPECT_EQ(texts[0], "0000[c_PaiRoom_Color]0");
    EXPECT_EQ(texts[1], "0000[cg_Qiju_Start]" + table.GetRoomName() + "\r0");
    EXPECT_EQ(texts[2], "0000[cg_JiaoFen_Select]" + table.GetRoomName() + "\r0\r80");
    EXPECT_EQ(texts[3], "0000[cg_JiaoZhu_Select]" + table.GetRoomName() + "\r0\r4");
    TCardNoArray firstEight = hand.Hands[0];
    firstEight.resize(8);
    EXPECT_EQ(texts[4], "0000[cg_Base_Pai]" + table.GetRoomName() + "\r0\r" + CardsText(firstEight));
    size_t at = 5;
    for (size_t t = 0; t < hand.Tricks.size(); ++t) {
      const std::string prefix = "0000[cg_Da_Pai]" + table.GetRoomName() + "\r0\r";
      if (static_cast<int32_t>(t) == kWrongAt && wrongPlays > 0) {
        EXPECT_EQ(texts[at].substr(texts[at].rfind('\r') + 1), std::to_string(GuidedOwnCard(kWrongAt + 1)));
        ++at;
      }
      ASSERT_EQ(texts[at].rfind(prefix, 0), 0u) << texts[at];
      EXPECT_EQ(texts[at].substr(texts[at].rfind('\r') + 1), std::to_string(hand.Tricks[t].Cards[0])) << t;
      ++at;
    }
  }

  static constexpr int32_t kWrongAt = 3;
  TRobotController* robot = nullptr;
};

TEST_F(GuidedHand, TheScriptPlaysThroughTheDocument) {
  std::vector<std::string> skipped;
  const TScript script = ParseScript(PracticeGuidedHandScript(), &skipped);
  EXPECT_TRUE(skipped.empty());
  const std::map<std::string, std::string> values = {{"room", "T1"}, {"name", "me"}};
  TtagUser joined;
  joined.Name = PracticeGuidedHand().Names[1];
  joined.Money = 5000;
  hall.AddUser(joined);
  dispatcher.Lock();  // the hall's, at the join
  Lines texts;        // everything the player sent
  size_t seen = 0;
  for (const TScriptStep& step : script.Steps) {
    const std::string text = ExpandPlaceholders(step.Text, values);
    if (step.What == TScriptStep::Kind::Send) {
      if (ParseGameMessage(text).Name == "[sh_Qiju_Join_Self]") {
        joinWithRobot([&](std::string_view t) { texts.emplace_back(t); }, kWrongAt);
        continue;
      }
      post(ParseGameMessage(text).Name, ParseGameMessage(text).Fields);
      pump();
      continue;
    }
    ASSERT_LT(seen, texts.size()) << "line " << step.LineNumber << ": nothing sent for " << step.Line;
    while (!MatchesExpectation(text, texts[seen])) {
      // The script's answer to a play it does not want, as the practice server gives it.
      ASSERT_FALSE(step.Otherwise.empty()) << "line " << step.LineNumber << ": " << texts[seen];
      ++seen;
      for (const std::string& reply : step.Otherwise) {
        const TParsedGameMessage m = ParseGameMessage(ExpandPlaceholders(reply, values));
        post(m.Name, m.Fields);
      }
      pump();
      ASSERT_LT(seen, texts.size());
    }
    ++seen;
  }
  EXPECT_EQ(seen, texts.size());
  EXPECT_EQ(dispatcher.BusyCount(), 1);  // the settlement holds the table's messages
  expectEndState(texts, 1);
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetMoney(), 5000);  // the hall's record of the joined player
}

TEST_F(GuidedHand, OverLoopbackTcpAgainstThePracticeServer) {
  TPracticeOptions options;
  options.HallScript = ParseScript(PracticeGuidedHandScript());
  options.ReadTimeoutMs = 20000;
  TPracticeServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;

  TPracticeClient client(TPracticeClient::TKind::Hall, "me", server.HallPort(0));
  Lines texts;
  joinRecord.RoomName = "1";  // the script's room
  client.OnText = [&](std::string_view text) {
    if (ParseGameMessage(text).Name == "[sh_Qiju_Join_Self]") {
      dispatcher.Lock();  // as the hall does at the join
      joinWithRobot(
          [&](std::string_view t) {
            texts.emplace_back(t);
            client.Send(t);
          },
          kWrongAt);
      return;
    }
    if (doc) dispatcher.AddMessage(text);
  };
  client.Connect();
  std::optional<TScriptOutcome> outcome;
  ASSERT_TRUE(PumpUntil(
      [&] {
        outcome = server.WaitForScript(0);
        return outcome.has_value();
      },
      60000));
  EXPECT_TRUE(outcome->Passed) << outcome->Failure;
  // The last messages may still be on their way to the document.
  EXPECT_TRUE(PumpUntil([&] { return std::count(log.begin(), log.end(), "GameEnded") > 0; }));
  ASSERT_NE(doc, nullptr);
  expectEndState(texts, 1);
  client.Disconnect();
  server.Stop();
}

}  // namespace
