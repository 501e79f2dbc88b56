#include "tools/practice-server/PracticeTable.h"

#include <algorithm>

#include "platform/TextCodec.h"

namespace {

constexpr uint8_t kSmallJokerCard = 53;
constexpr uint8_t kBigJokerCard = 54;

uint8_t suitOf(uint8_t card) {
  // The blocks as the client numbers them: clubs, diamonds, hearts, spades.
  if (card >= 1 && card <= 13) return 2;
  if (card >= 14 && card <= 26) return 1;
  if (card >= 27 && card <= 39) return 3;
  if (card >= 40 && card <= 52) return 4;
  return 0;
}

int32_t rankOf(uint8_t card) { return card >= 1 && card <= 52 ? (card - 1) % 13 + 1 : card; }

int32_t pointsOf(uint8_t card) {
  if (card < 1 || card > 52) return 0;
  const int32_t rank = rankOf(card);
  return rank == 5 ? 5 : rank == 10 || rank == 13 ? 10 : 0;
}

// The client's trumps at the practice table's level (7): the jokers, the 7s and 2s of every
// suit, and the trump suit.
bool isTrump(uint8_t card, uint8_t trump) {
  if (card == kBigJokerCard || card == kSmallJokerCard) return true;
  const int32_t rank = rankOf(card);
  return rank == 7 || rank == 2 || suitOf(card) == trump;
}

// The suit a play follows, as the client's hand judges a follow: 0 for every trump.
uint8_t playSuit(uint8_t card, uint8_t trump) { return isTrump(card, trump) ? 0 : suitOf(card); }

// Not the game's rules, only an order that decides each trick the same way every time:
// jokers, then the trumps, then the rank; the earlier play wins a tie.
int32_t strength(uint8_t card, uint8_t trump) {
  if (card == kBigJokerCard) return 300;
  if (card == kSmallJokerCard) return 299;
  return (isTrump(card, trump) ? 100 : 0) + rankOf(card);
}

// What the player is to play of the cards left: the first of them for a lead, else the
// first that follows the lead's suit, or the first when none does, so the client's hand
// allows it.
uint8_t ownPlay(const std::vector<uint8_t>& left, bool leads, uint8_t lead, uint8_t trump) {
  if (!leads)
    for (uint8_t card : left)
      if (playSuit(card, trump) == playSuit(lead, trump)) return card;
  return left.front();
}

bool catching(int32_t seat, int32_t banker) { return (seat - banker) % 2 != 0; }

TGuidedHand makeHand() {
  TGuidedHand hand;
  hand.Names = {"", Gbk("玩家1"), Gbk("玩家2"), Gbk("玩家3")};
  // Two decks, dealt round the table; the last eight are the bottom.
  std::vector<uint8_t> deck;
  for (int copy = 0; copy < 2; ++copy) {
    for (int card = 1; card <= 54; ++card) deck.push_back(static_cast<uint8_t>(card));
  }
  for (size_t i = 0; i < 100; ++i) hand.Hands[i % 4].push_back(deck[i]);
  hand.Bottom.assign(deck.begin() + 100, deck.end());
  hand.Buried = hand.Bottom;

  int32_t leader = hand.Banker;
  int32_t catcherPoints = 0;
  std::vector<uint8_t> ownLeft = hand.Hands[TGuidedHand::kOwnSeat];
  for (size_t t = 0; t < 25; ++t) {
    TGuidedTrick trick;
    trick.Leader = leader;
    int32_t best = -1;
    uint8_t lead = 0;
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t seat = (leader + k) % 4;
      uint8_t card = hand.Hands[static_cast<size_t>(seat)][t];
      if (seat == TGuidedHand::kOwnSeat) {
        card = ownPlay(ownLeft, k == 0, lead, hand.Trump);
        ownLeft.erase(std::find(ownLeft.begin(), ownLeft.end(), card));
      }
      if (k == 0) lead = card;
      trick.Cards[static_cast<size_t>(seat)] = card;
      if (pointsOf(card) > 0) trick.PointCards.push_back(card);
      const int32_t s = strength(card, hand.Trump);
      if (s > best) {
        best = s;
        trick.Winner = seat;
      }
    }
    int32_t points = 0;
    for (uint8_t card : trick.PointCards) points += pointsOf(card);
    trick.HasPoints = catching(trick.Winner, hand.Banker) && points > 0;
    if (trick.HasPoints) catcherPoints += points;
    leader = trick.Winner;
    hand.Tricks.push_back(trick);
  }
  hand.BottomToCatchers = catching(hand.Tricks.back().Winner, hand.Banker);
  for (uint8_t card : hand.Buried) {
    if (pointsOf(card) > 0) hand.BottomPoints.push_back(card);
  }
  if (hand.BottomToCatchers) {
    for (uint8_t card : hand.BottomPoints) catcherPoints += pointsOf(card) * hand.BottomFactor;
  }
  hand.Points = catcherPoints;
  hand.Result = catcherPoints == 0 ? 0 : catcherPoints < 40 ? 1 : catcherPoints < hand.Bid ? 2 : 3;
  const int64_t stake = int64_t{hand.Bid} * 100;
  const bool bankerWins = catcherPoints < hand.Bid;
  for (int32_t seat = 0; seat < 4; ++seat) {
    const bool bankerSide = !catching(seat, hand.Banker);
    hand.Money[static_cast<size_t>(seat)] = bankerSide == bankerWins ? stake : -stake;
  }
  return hand;
}

std::string cardList(const std::vector<uint8_t>& cards) {
  std::string text;
  for (size_t i = 0; i < cards.size(); ++i) text += (i ? ";" : "") + std::to_string(cards[i]);
  return text;
}

std::string joined(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? "{/#13/}" : "") + fields[i];
  return text;
}

struct Lines {
  std::string text;
  void recv(const std::string& name, const std::vector<std::string>& fields) {
    text += "00:00:00 Received:0000" + name + joined(fields) + "\n";
  }
  void expect(const std::string& name, const std::vector<std::string>& fields) {
    text += "00:00:00 Send    : " + name + joined(fields) + "\n";
  }
  void otherwise(const std::string& name, const std::vector<std::string>& fields) {
    text += "#otherwise 0000" + name + joined(fields) + "\n";
  }
  void comment(const std::string& line) { text += "# " + line + "\n"; }
};

std::string seatText(int32_t seat) { return std::to_string(seat); }

}  // namespace

const TGuidedHand& PracticeGuidedHand() {
  static const TGuidedHand hand = makeHand();
  return hand;
}

uint8_t GuidedOwnCard(int32_t trick) {
  const TGuidedHand& hand = PracticeGuidedHand();
  if (trick < 0 || static_cast<size_t>(trick) >= hand.Tricks.size()) return 0;
  return hand.Tricks[static_cast<size_t>(trick)].Cards[TGuidedHand::kOwnSeat];
}

std::string PracticeTableSeatingScript(int32_t ownSeat) {
  const TGuidedHand& hand = PracticeGuidedHand();
  const std::string room = "{room}";
  const int32_t own = ownSeat >= 0 && ownSeat < 4 ? ownSeat : TGuidedHand::kOwnSeat;
  const std::string ownText = seatText(own);
  // The other players take the seats after the own one, round the table.
  std::array<int32_t, 3> others{};
  for (int32_t k = 0; k < 3; ++k) others[static_cast<size_t>(k)] = (own + 1 + k) % 4;
  Lines s;
  s.comment("Seating: the player joins, then the three others, none of them ready yet.");
  s.recv("[sh_Qiju_Join_Self]", {room, "{name}", ownText, "0"});
  s.recv("[sg_Qiju_Join]", {room, "{name}", ownText, "0"});
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t seat = others[static_cast<size_t>(k)];
    s.recv("[sg_Qiju_Join]", {room, hand.Names[static_cast<size_t>(k + 1)], seatText(seat), "0"});
  }
  s.expect("[c_PaiRoom_Color]", {"*"});
  s.recv("[sg_TimeBank_Total]", {"30000"});
  s.recv("[sg_TimeBank_Cur]", {ownText, "30000", "0"});
  std::vector<std::string> otherBanks;
  for (int32_t k = 0; k < 3; ++k) {
    otherBanks.push_back(seatText(others[static_cast<size_t>(k)]));
    otherBanks.push_back(std::to_string(10000 * (k + 1)));
  }
  s.recv("[sg_TimeBank_OtherInfo]", otherBanks);
  s.comment("Everybody's count-down to the start; two of the others start at once.");
  s.recv("[sg_Qiju_WaitStart]", {room, "1", "15000"});
  s.recv("[sg_Qiju_Start]", {room, seatText(others[0])});
  s.recv("[sg_Qiju_Start]", {room, seatText(others[1])});
  s.recv("[sg_CountDown]", {room, "2", ownText, "14000", "0", seatText(others[2]), "14000", "0"});
  s.recv("[sg_Hit_ActivePlayer]", {room, ownText});
  s.expect("[cg_Qiju_Start]", {room, ownText});
  s.recv("[sg_Qiju_Start]", {room, ownText});
  s.recv("[sg_Qiju_Start]", {room, seatText(others[2])});
  return s.text;
}

std::string PracticeGuidedOpeningScript() {
  const TGuidedHand& hand = PracticeGuidedHand();
  const std::string room = "{room}";
  const std::string own = seatText(TGuidedHand::kOwnSeat);
  Lines s;
  s.comment("The deal.");
  s.recv("[sg_QiJu_ID]", {room, "PRACTICE-1"});
  s.recv("[sg_Begin_Play]", {room, "1", "0", "0", "0"});
  for (int32_t seat = 0; seat < 4; ++seat) {
    std::vector<std::string> fields = {room, seatText(seat)};
    for (uint8_t card : hand.Hands[static_cast<size_t>(seat)]) {
      // The other seats' hands come face down.
      fields.push_back(seat == TGuidedHand::kOwnSeat ? std::to_string(card) : "0");
    }
    s.recv("[sg_Fa_Pai]", fields);
  }
  s.comment("Bidding: the player bids first; the script's bid stands, the others pass.");
  s.recv("[sg_JiaoFen_Select]", {room, own, "0", "120"});
  s.expect("[cg_JiaoFen_Select]", {room, own, "*"});
  s.recv("[sg_JiaoFen]", {room, own, std::to_string(hand.Bid), "0"});
  for (int32_t seat = 1; seat < 4; ++seat) s.recv("[sg_JiaoFen]", {room, seatText(seat), "-5", "0"});
  s.recv("[sg_JiaoFen_Result]", {room, own, std::to_string(hand.Bid), "1"});
  s.recv("[sg_Base_Pai_Get]", {room, own, cardList(hand.Bottom)});
  s.recv("[sg_JiaoZhu_Select]", {room, own});
  s.expect("[cg_JiaoZhu_Select]", {room, own, "*"});
  s.recv("[sg_JiaoZhu]", {room, own, std::to_string(hand.Trump)});
  s.comment("Whatever eight the player buries, the script's bury stands.");
  s.expect("[cg_Base_Pai]", {room, own, "*"});
  s.recv("[sg_Base_Pai]", {room, own, cardList(hand.Buried)});
  return s.text;
}

std::string PracticeGuidedPlayScript() {
  const TGuidedHand& hand = PracticeGuidedHand();
  const std::string room = "{room}";
  const std::string own = seatText(TGuidedHand::kOwnSeat);
  Lines s;
  s.recv("[sg_GiveUp_Allow]", {room, own, "0"});
  s.comment("The trump information of the seat across.");
  s.recv("[sg_ZhuInfo]", {room, seatText(2), "3", "45"});
  for (size_t t = 0; t < hand.Tricks.size(); ++t) {
    const TGuidedTrick& trick = hand.Tricks[t];
    const std::string trickNo = std::to_string(t);
    s.comment("Trick " + trickNo + ".");
    const uint8_t lead = trick.Cards[static_cast<size_t>(trick.Leader)];
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t seat = (trick.Leader + k) % 4;
      const std::string card = std::to_string(trick.Cards[static_cast<size_t>(seat)]);
      s.recv("[sg_Hit_ActivePlayer]", {room, seatText(seat)});
      if (seat == TGuidedHand::kOwnSeat) {
        s.recv("[sg_CountDown]", {room, "1", own, "15000", "1"});
        const std::vector<std::string> ask =
            k == 0 ? std::vector<std::string>{room, own, "0", "1", "", "1", "", ""}
                   : std::vector<std::string>{room, own, "0", "0", std::to_string(playSuit(lead, hand.Trump)), "1", "", ""};
        s.recv("[sg_Da_Pai_Select]", ask);
        s.expect("[cg_Da_Pai]", {room, own, "*", card});
        s.otherwise("[sg_Da_Pai_Error]", {room, own, "0", "", card, "0"});
        s.otherwise("[sg_Da_Pai_Select]", ask);
      }
      s.recv("[sg_Da_Pai]", {room, seatText(seat), trickNo, "0", card});
    }
    s.recv("[sg_Da_Pai_Result]",
           {room, trickNo, seatText(trick.Winner), trick.HasPoints ? "1" : "0", cardList(trick.PointCards)});
    if (t == 0) {
      s.comment("A money event of the player's: two others pay, the revenue shown.");
      std::vector<uint8_t> cards(trick.Cards.begin(), trick.Cards.end());
      s.recv("[sg_ChongGuan]", {room, own, "88", cardList(cards), "200;0;-100;-100", "20"});
    }
  }
  s.recv("[sg_Dig_Pai_Result]", {room, own, hand.BottomToCatchers ? "1" : "0", cardList(hand.BottomPoints),
                                 std::to_string(hand.BottomFactor), cardList(hand.Buried)});
  s.recv("[sg_Achievement]", {room, std::to_string(hand.Points), std::to_string(hand.Result)});
  std::vector<std::string> results;
  std::string seatResults;
  for (int32_t seat = 0; seat < 4; ++seat) {
    seatResults += (seat ? "," : "") + std::string(hand.Money[static_cast<size_t>(seat)] > 0 ? "1" : "-1");
  }
  s.recv("[sg_Win_Fan]", {room, own, std::to_string(hand.Bid), "0", std::to_string(hand.Points),
                          std::to_string(hand.Result), seatResults, "1"});
  std::vector<std::string> money = {room};
  for (int64_t amount : hand.Money) money.push_back(std::to_string(amount));
  s.recv("[sg_Win_MoneyChange]", money);
  s.recv("[sg_Win_Balance]", {room, "1", "0"});
  return s.text;
}

std::string PracticeNextGameScript() {
  Lines s;
  s.comment("The table waits for the next game.");
  s.recv("[sg_Qiju_WaitStart]", {"{room}", "1", "15000"});
  return s.text;
}

std::string PracticeGuidedHandScript() {
  std::string script = "# The practice table's guided hand, for the player at seat 0.\n#timeout 30000\n";
  script += PracticeTableSeatingScript(TGuidedHand::kOwnSeat);
  script += PracticeGuidedOpeningScript();
  script += PracticeGuidedPlayScript();
  script += PracticeNextGameScript();
  return script;
}
