// The practice table's guided hand played into the table document by a robot controller:
// once in-process from the script, and once over loopback TCP against the practice
// server, with one wrong play answered by the error and the same ask again.
#include <algorithm>
#include <array>

#include "model/CardType.h"
#include "table/KRTHandCard.h"

#include "tests/support/LoopbackPeers.h"
#include "tests/support/PracticeClient.h"
#include "tests/table/RobotController.h"
#include "tests/table/TableFixture.h"
#include "tools/practice-server/PracticeScript.h"
#include "tools/practice-server/PracticeServer.h"

namespace {

using Lines = std::vector<std::string>;

TCardNoArray sortedCards(TCardNoArray cards) {
  std::sort(cards.begin(), cards.end());
  return cards;
}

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
        EXPECT_EQ(sortedCards(hit.Cards), sortedCards(hand.Tricks[t].Cards[static_cast<size_t>(seat)])) << seat << " " << t;
        EXPECT_EQ(hit.IsWinner, hand.Tricks[t].Winner == seat ? 1 : 0) << seat << " " << t;
        EXPECT_EQ(hit.IsFirst, hand.Tricks[t].Leader == seat ? 1 : 0) << seat << " " << t;
      }
    }
    EXPECT_EQ(robot->WrongPlays, wrongPlays);
    EXPECT_EQ(robot->RefusedByTheHand, std::vector<int32_t>{}) << "the script's plays, judged by the client's hand";
    EXPECT_EQ(std::count(log.begin(), log.end(), "GameEnded"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "DealCards"), 1);
    expectPlaysDecoded(wrongPlays);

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
        EXPECT_EQ(texts[at].substr(texts[at].rfind('\r') + 1), CardsText(GuidedOwnCards(kWrongAt + 1)));
        ++at;
      }
      ASSERT_EQ(texts[at].rfind(prefix, 0), 0u) << texts[at];
      EXPECT_EQ(texts[at].substr(texts[at].rfind('\r') + 1), CardsText(hand.Tricks[t].Cards[0])) << t;
      ++at;
    }
  }

  // The controller got every play, the refused throw and each trick's end as the script
  // sent them (the recording controller's order of cards is reversed), in order, and no
  // message of the hand was refused by its reader.
  void expectPlaysDecoded(int32_t wrongPlays) {
    const TGuidedHand& hand = PracticeGuidedHand();
    Lines wanted;
    for (size_t t = 0; t < hand.Tricks.size(); ++t) {
      const TGuidedTrick& trick = hand.Tricks[t];
      const std::string no = std::to_string(t);
      for (int32_t k = 0; k < 4; ++k) {
        const auto seat = static_cast<size_t>((trick.Leader + k) % 4);
        const std::string cards = CardsText(reversed(trick.Cards[seat]));
        if (k == 0 && !trick.Refused.empty())
          wanted.push_back("PlayRejected " + std::to_string(seat) + " 0 " + CardsText(reversed(trick.Refused)) + " " +
                           cards + " 0");
        // The robot's wrong cards come back as the cards it tried.
        if (seat == 0 && static_cast<int32_t>(t) == kWrongAt && wrongPlays > 0)
          wanted.push_back("PlayRejected 0 0 " + CardsText(reversed(GuidedOwnCards(kWrongAt + 1))) + "  0");
        wanted.push_back("CardsPlayed " + std::to_string(seat) + " " + no + " 0 " + cards);
      }
      wanted.push_back("TrickResult " + no + " " + std::to_string(trick.Winner) + " " + (trick.HasPoints ? "1" : "0") +
                       " " + CardsText(trick.PointCards));
    }
    size_t found = 0;
    for (const std::string& line : log)
      if (found < wanted.size() && line == wanted[found]) ++found;
    EXPECT_EQ(found, wanted.size()) << "missing or out of order: " << (found < wanted.size() ? wanted[found] : "");
    EXPECT_EQ(logs.ErrorLog(), "");
  }

  static TCardNoArray reversed(const TCardNoArray& cards) { return TCardNoArray(cards.rbegin(), cards.rend()); }

  static constexpr int32_t kWrongAt = 3;
  TRobotController* robot = nullptr;
};

// The hand adds up: two decks dealt, every card played once, one shape of play per trick,
// each trick's points where its winner sits, the bottom and the money after them.
TEST(GuidedHandData, DealtPlayedAndCountedConsistently) {
  const TGuidedHand& hand = PracticeGuidedHand();
  TCardNoArray all = hand.Bottom, decks;
  for (int copy = 0; copy < 2; ++copy)
    for (int card = 1; card <= 54; ++card) decks.push_back(static_cast<TCardNo>(card));
  std::array<TCardNoArray, 4> played;
  for (size_t seat = 0; seat < 4; ++seat) {
    EXPECT_EQ(hand.Hands[seat].size(), 25u) << seat;
    all.insert(all.end(), hand.Hands[seat].begin(), hand.Hands[seat].end());
  }
  EXPECT_EQ(sortedCards(all), sortedCards(decks));
  EXPECT_EQ(hand.Bottom.size(), 8u);
  EXPECT_EQ(hand.Buried, hand.Bottom);

  // The client's rules of the table: the trump suit named, level 7.
  VKRTHandCardSprite rules(1, 1, 1, 1, 0);
  rules.SetTrumpSuit(hand.Trump);
  auto catching = [&](int32_t seat) { return (seat - hand.Banker + 4) % 2 == 1; };
  int32_t leader = hand.Banker, points = 0, pairLeads = 0, tractorLeads = 0, refused = 0;
  for (size_t t = 0; t < hand.Tricks.size(); ++t) {
    SCOPED_TRACE(t);
    const TGuidedTrick& trick = hand.Tricks[t];
    EXPECT_EQ(trick.Leader, leader);
    const TCardNoArray& lead = trick.Cards[static_cast<size_t>(trick.Leader)];
    TCardNoArray pointCards;
    for (size_t seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(trick.Cards[seat].size(), lead.size()) << seat;
      played[seat].insert(played[seat].end(), trick.Cards[seat].begin(), trick.Cards[seat].end());
      for (TCardNo card : trick.Cards[seat])
        if (IsPointCard(card)) pointCards.push_back(card);
    }
    EXPECT_EQ(sortedCards(trick.PointCards), sortedCards(pointCards));
    int32_t trickPoints = 0;
    for (TCardNo card : pointCards) trickPoints += CardRankOf(card) == 5 ? 5 : 10;
    EXPECT_EQ(trick.HasPoints, catching(trick.Winner) && trickPoints > 0);
    if (trick.HasPoints) points += trickPoints;
    if (trick.Leader == TGuidedHand::kOwnSeat) {
      pairLeads += rules.IsPair(lead) ? 1 : 0;
      tractorLeads += rules.IsTractor(lead) ? 1 : 0;
    }
    if (!trick.Refused.empty()) {
      ++refused;
      // Another seat's throw of one plain suit; its lead card alone stands.
      EXPECT_NE(trick.Leader, TGuidedHand::kOwnSeat);
      ASSERT_EQ(lead.size(), 1u);
      EXPECT_GE(trick.Refused.size(), 2u);
      EXPECT_NE(std::find(trick.Refused.begin(), trick.Refused.end(), lead[0]), trick.Refused.end());
      for (TCardNo card : trick.Refused) EXPECT_EQ(rules.PlaySuit(card), rules.PlaySuit(lead[0])) << int(card);
      EXPECT_NE(rules.PlaySuit(lead[0]), 0) << "not a trump";
    }
    leader = trick.Winner;
  }
  EXPECT_EQ(pairLeads, 1);
  EXPECT_EQ(tractorLeads, 1);
  EXPECT_EQ(refused, 1);
  for (size_t seat = 0; seat < 4; ++seat)
    EXPECT_EQ(sortedCards(played[seat]), sortedCards(hand.Hands[seat])) << seat;

  // The last trick's winner takes the bottom's points, doubled by the factor, to its side.
  EXPECT_EQ(hand.BottomToCatchers, catching(hand.Tricks.back().Winner));
  TCardNoArray bottomPoints;
  for (TCardNo card : hand.Buried)
    if (IsPointCard(card)) bottomPoints.push_back(card);
  EXPECT_EQ(hand.BottomPoints, bottomPoints);
  if (hand.BottomToCatchers)
    for (TCardNo card : bottomPoints) points += (CardRankOf(card) == 5 ? 5 : 10) * hand.BottomFactor;
  EXPECT_EQ(hand.Points, points);
  // The money: the stake each way, the banker's side winning below the bid.
  const bool bankerWins = hand.Points < hand.Bid;
  int64_t sum = 0;
  for (int32_t seat = 0; seat < 4; ++seat) {
    const int64_t stake = catching(seat) == bankerWins ? -100 * hand.Bid : 100 * hand.Bid;
    EXPECT_EQ(hand.Money[static_cast<size_t>(seat)], stake) << seat;
    sum += hand.Money[static_cast<size_t>(seat)];
  }
  EXPECT_EQ(sum, 0);
}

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
        const TParsedGameMessage m = ParseGameMessage(ExpandAnswer(reply, values, texts[seen - 1]));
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
