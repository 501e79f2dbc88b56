/*
 * Plays out one fixed card hand for four seats and turns it into script text: the messages a
 * client receives and the answers awaited from it. makeHand deals, decides the tricks and settles
 * the money once. PracticeGuidedHand keeps that result, and the script builders and GuidedOwnCards
 * read it, so the cards, points and money they give agree. Nothing is random, so the same hand
 * comes out on each run. Each step function returns its own piece of text, and
 * PracticeGuidedHandScript joins them in playing order: seating, opening, play, next game.
 */
#include "tools/practice-server/PracticeTable.h"

#include <algorithm>

#include "platform/TextCodec.h"

namespace {

constexpr uint8_t kSmallJokerCard = 53;
constexpr uint8_t kBigJokerCard = 54;

// The suit codes do not follow the card order: 1 to 13 give 2, while 14 to 26 give 1. Jokers and
// numbers outside 1 to 54 give 0. TGuidedHand::Trump uses the same codes, so its 4 means cards 40
// to 52.
uint8_t suitOf(uint8_t card) {
  // The blocks as the client numbers them: clubs, diamonds, hearts, spades.
  if (card >= 1 && card <= 13) return 2;
  if (card >= 14 && card <= 26) return 1;
  if (card >= 27 && card <= 39) return 3;
  if (card >= 40 && card <= 52) return 4;
  return 0;
}

// Ace is 1 and king is 13 in each block of thirteen: card 22 gives 21 % 13 + 1 = 9. A joker or an
// out-of-range number comes back unchanged, so callers test for jokers first where the rank
// matters.
int32_t rankOf(uint8_t card) { return card >= 1 && card <= 52 ? (card - 1) % 13 + 1 : card; }

// Fives count 5, tens and kings 10, everything else 0. That makes 100 points in one deck and 200
// in the two decks dealt here.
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
// jokers, then the trumps, then the rank (ace high); the earlier play wins a tie.
int32_t strength(uint8_t card, uint8_t trump) {
  if (card == kBigJokerCard) return 300;
  if (card == kSmallJokerCard) return 299;
  const int32_t rank = rankOf(card);
  // The offset of 100 puts the weakest trump above the best plain card: a 2 scores 102, a plain
  // ace 14. A trump-suit ace reaches 114, still below the jokers. Sevens of different suits all
  // score 107 and so tie.
  return (isTrump(card, trump) ? 100 : 0) + (rank == 1 ? 14 : rank);
}

// The player's leads before any single card: a pair of club aces, then the tractor of the
// diamond nines and eights (level 7 lies below them, so they join), each in the order the
// client's hand sends it.
const std::vector<std::vector<uint8_t>>& ownShapedLeads() {
  static const std::vector<std::vector<uint8_t>> leads = {{1, 1}, {22, 22, 21, 21}};
  return leads;
}

// Takes out one copy for each card listed, so {1, 1} removes both club aces. Each listed card must
// be present in that number, because erase needs a valid position and not end().
void removeCards(std::vector<uint8_t>& from, const std::vector<uint8_t>& cards) {
  for (uint8_t card : cards) from.erase(std::find(from.begin(), from.end(), card));
}

// A follow as the client's hand allows it: cards of the led suit first, in the order they
// are held, then any others once the suit runs out.
std::vector<uint8_t> follow(const std::vector<uint8_t>& left, uint8_t ledSuit, size_t count, uint8_t trump) {
  std::vector<uint8_t> play;
  // The led suit is compared through playSuit, so a 7 or 2 is no club even when its number lies
  // among the clubs. In the first trick seat 1 holds 3, 7, 11 and more; against two club aces it
  // skips the 7 and plays 3, 11.
  for (uint8_t card : left)
    if (play.size() < count && playSuit(card, trump) == ledSuit) play.push_back(card);
  std::vector<uint8_t> rest = left;
  removeCards(rest, play);
  // The fill-up takes the first cards held, whatever their suit or value. The result reaches count
  // only if the seat holds that many cards, which makeHand keeps true by having the hands shrink
  // together.
  for (size_t i = 0; play.size() < count && i < rest.size(); ++i) play.push_back(rest[i]);
  return play;
}

// Whether the play has the lead's shape (equal cards where the lead has them) and can take
// the trick: all of the led suit, or all trumps.
bool contends(const std::vector<uint8_t>& play, const std::vector<uint8_t>& lead, uint8_t trump) {
  if (play.size() != lead.size()) return false;
  // Neighbours are compared pairwise, so the order of the cards matters. A lead of 22, 22, 21, 21
  // asks for equal, different, equal; the answer 19, 25, 16, 26 fails at the first pair.
  for (size_t i = 0; i + 1 < lead.size(); ++i)
    if ((lead[i] == lead[i + 1]) != (play[i] == play[i + 1])) return false;
  const uint8_t led = playSuit(lead.front(), trump);
  const bool ofLedSuit =
      std::all_of(play.begin(), play.end(), [&](uint8_t card) { return playSuit(card, trump) == led; });
  const bool allTrumps = std::all_of(play.begin(), play.end(), [&](uint8_t card) { return isTrump(card, trump); });
  return ofLedSuit || allTrumps;
}

// A play is worth its strongest card. That is enough for ranking because contends has already
// checked the shape and suit of the followers' plays.
int32_t playStrength(const std::vector<uint8_t>& play, uint8_t trump) {
  int32_t best = 0;
  for (uint8_t card : play) best = std::max(best, strength(card, trump));
  return best;
}

// Another card of the lead's suit that the leader holds, when the lead is no trump: with it
// the lead becomes a throw the table refuses.
std::vector<uint8_t> refusedThrow(const std::vector<uint8_t>& left, uint8_t lead, uint8_t trump) {
  if (isTrump(lead, trump)) return {};
  // The stronger of the two cards goes first. With seat 3 leading 13 and 6 as the next plain club
  // it holds, the throw is {13, 6}; its 2 is passed over as a trump. Nothing is returned when no
  // second card of the suit is left.
  for (uint8_t card : left)
    if (card != lead && playSuit(card, trump) == playSuit(lead, trump))
      return strength(card, trump) > strength(lead, trump) ? std::vector<uint8_t>{card, lead}
                                                           : std::vector<uint8_t>{lead, card};
  return {};
}

// Partners sit two seats apart, so an odd distance from the banker means the catching side.
// Comparing with 0 and not with 1 matters, since a negative odd difference leaves -1 in C++.
bool catching(int32_t seat, int32_t banker) { return (seat - banker) % 2 != 0; }

TGuidedHand makeHand() {
  TGuidedHand hand;
  hand.Names = {"", Gbk("玩家1"), Gbk("玩家2"), Gbk("玩家3")};
  // Two decks. The player holds the cards of the shaped leads; the rest is dealt round the
  // table to the seats still short of 25, and the last eight are the bottom.
  std::vector<uint8_t> deck;
  for (int copy = 0; copy < 2; ++copy) {
    for (int card = 1; card <= 54; ++card) deck.push_back(static_cast<uint8_t>(card));
  }
  // The shaped leads stand first in the player's hand and leave the deck before the deal, so
  // neither can be dealt a second time. The own seat thus starts with 6 cards and needs 19 more,
  // the other seats 25 each.
  std::vector<uint8_t>& own = hand.Hands[TGuidedHand::kOwnSeat];
  for (const std::vector<uint8_t>& lead : ownShapedLeads()) {
    own.insert(own.end(), lead.begin(), lead.end());
    removeCards(deck, lead);
  }
  constexpr size_t kHandSize = 25;
  size_t next = 0;
  for (uint8_t card : deck) {
    // This test comes before the search for a free seat, which would never end once all four hands
    // are full. Of the 102 cards left in the deck 94 are dealt, and the last eight, 47 to 54, go
    // to the bottom.
    if (std::all_of(hand.Hands.begin(), hand.Hands.end(), [](const auto& h) { return h.size() == kHandSize; })) {
      hand.Bottom.push_back(card);
      continue;
    }
    while (hand.Hands[next].size() == kHandSize) next = (next + 1) % 4;
    hand.Hands[next].push_back(card);
    next = (next + 1) % 4;
  }
  hand.Buried = hand.Bottom;

  int32_t leader = hand.Banker;
  int32_t catcherPoints = 0;
  size_t ownLeads = 0;
  bool refusedOnce = false;
  // Tricks are played from a copy, because the opening script still needs hand.Hands as dealt.
  std::array<std::vector<uint8_t>, 4> left = hand.Hands;
  // Each seat gives up as many cards as the lead has, so the four hands run out together and
  // testing the player's is enough.
  while (!left[TGuidedHand::kOwnSeat].empty()) {
    TGuidedTrick trick;
    trick.Leader = leader;
    std::vector<uint8_t>& leaderLeft = left[static_cast<size_t>(leader)];
    // The lead is copied, not referenced: leaderLeft loses these cards when the leader's own play
    // is removed below, while the followers are still measured against the lead.
    std::vector<uint8_t> lead = {leaderLeft.front()};
    // The shaped leads are used up in order on the player's first leads, and their cards must
    // still be in hand by then. That holds here because the two aces win the first trick, so the
    // tractor follows at once, before any follow could spend its cards.
    if (leader == TGuidedHand::kOwnSeat && ownLeads < ownShapedLeads().size()) lead = ownShapedLeads()[ownLeads++];
    if (leader != TGuidedHand::kOwnSeat && !refusedOnce) {
      trick.Refused = refusedThrow(leaderLeft, lead.front(), hand.Trump);
      // The flag is set only when a throw was really found. A trump lead, such as seat 1's 15,
      // yields none, and the next lead by another seat tries again.
      refusedOnce = !trick.Refused.empty();
    }
    const uint8_t ledSuit = playSuit(lead.front(), hand.Trump);
    // Starting below any strength lets the leader's play take the trick first, so Winner is always
    // set. The strict comparison then keeps the earlier play on a tie: in the third trick the 7 of
    // seat 1 and the 20 of seat 2 both score 107, and seat 1 wins.
    int32_t best = -1;
    for (int32_t k = 0; k < 4; ++k) {
      const auto seat = static_cast<size_t>((leader + k) % 4);
      std::vector<uint8_t> play = k == 0 ? lead : follow(left[seat], ledSuit, lead.size(), hand.Trump);
      removeCards(left[seat], play);
      for (uint8_t card : play)
        if (pointsOf(card) > 0) trick.PointCards.push_back(card);
      const int32_t s = playStrength(play, hand.Trump);
      if ((k == 0 || contends(play, lead, hand.Trump)) && s > best) {
        best = s;
        trick.Winner = static_cast<int32_t>(seat);
      }
      trick.Cards[seat] = std::move(play);
    }
    int32_t points = 0;
    for (uint8_t card : trick.PointCards) points += pointsOf(card);
    // PointCards lists the trick's point cards whoever wins, but they count only for the catching
    // side. A trick the banker's side wins, or one without points, leaves HasPoints false.
    trick.HasPoints = catching(trick.Winner, hand.Banker) && points > 0;
    if (trick.HasPoints) catcherPoints += points;
    leader = trick.Winner;
    hand.Tricks.push_back(trick);
  }
  // The side that wins the last trick decides the bottom, so this can only follow the whole play.
  hand.BottomToCatchers = catching(hand.Tricks.back().Winner, hand.Banker);
  for (uint8_t card : hand.Buried) {
    if (pointsOf(card) > 0) hand.BottomPoints.push_back(card);
  }
  // The buried cards 49 and 52 are a ten and a king, 20 points; with the factor 2 the catching
  // side would gain 40.
  if (hand.BottomToCatchers) {
    for (uint8_t card : hand.BottomPoints) catcherPoints += pointsOf(card) * hand.BottomFactor;
  }
  hand.Points = catcherPoints;
  // With the bid at 80 the steps are: 0 points give 0, 5 to 35 give 1, 40 to 75 give 2, and 80 or
  // more give 3. Only the last is a win for the catching side, matching bankerWins below.
  hand.Result = catcherPoints == 0 ? 0 : catcherPoints < 40 ? 1 : catcherPoints < hand.Bid ? 2 : 3;
  const int64_t stake = int64_t{hand.Bid} * 100;
  const bool bankerWins = catcherPoints < hand.Bid;
  for (int32_t seat = 0; seat < 4; ++seat) {
    const bool bankerSide = !catching(seat, hand.Banker);
    // A seat gains when its side is the winning one. Two seats are on each side, so the four
    // amounts add up to zero: at a bid of 80, 8000 each way.
    hand.Money[static_cast<size_t>(seat)] = bankerSide == bankerWins ? stake : -stake;
  }
  return hand;
}

// Cards are written as numbers in the order given, for example "22;22;21;21". An empty list gives
// an empty field.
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

// Collects script lines in the client's log form, so the direction is the client's: recv writes
// what the client receives, expect what it is to send. Calls append, which makes their order the
// order of the script.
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
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const TGuidedHand hand = makeHand();
  return hand;
}

std::vector<uint8_t> GuidedOwnCards(int32_t trick) {
  const TGuidedHand& hand = PracticeGuidedHand();
  if (trick < 0 || static_cast<size_t>(trick) >= hand.Tricks.size()) return {};
  return hand.Tricks[static_cast<size_t>(trick)].Cards[TGuidedHand::kOwnSeat];
}

std::string PracticeTableSeatingScript(int32_t ownSeat) {
  const TGuidedHand& hand = PracticeGuidedHand();
  const std::string room = "{room}";
  // A seat outside 0 to 3 falls back to the player's usual seat. For ownSeat 2 the others become
  // 3, 0 and 1, and the names go by that order, not by seat number.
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
  // Only the own seat and the last of the others are counted down here, as the other two have just
  // started.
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
  // A game id the client's replay recorder reads, so a played hand lands in the replay list.
  s.recv("[sg_QiJu_ID]", {room, PracticeGuidedReplayId(room)});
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
  // These passes cover seats 1 to 3, which takes the player to be at seat 0, unlike the seating
  // step, which accepts other seats.
  for (int32_t seat = 1; seat < 4; ++seat) s.recv("[sg_JiaoFen]", {room, seatText(seat), "-5", "0"});
  s.recv("[sg_JiaoFen_Result]", {room, own, std::to_string(hand.Bid), "1"});
  s.recv("[sg_Base_Pai_Get]", {room, own, cardList(hand.Bottom)});
  s.recv("[sg_JiaoZhu_Select]", {room, own});
  s.expect("[cg_JiaoZhu_Select]", {room, own, "*"});
  // The answer before this may be anything, but the trump sent is the one makeHand used. Another
  // suit would not fit the trick winners already worked out.
  s.recv("[sg_JiaoZhu]", {room, own, std::to_string(hand.Trump)});
  s.comment("Whatever eight the player buries, the script's bury stands.");
  s.expect("[cg_Base_Pai]", {room, own, "*"});
  // The bury is fixed for the same reason: the bottom's points were counted from these eight
  // cards.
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
    const std::vector<uint8_t>& lead = trick.Cards[static_cast<size_t>(trick.Leader)];
    const std::string count = std::to_string(lead.size());
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t seat = (trick.Leader + k) % 4;
      const std::string cards = cardList(trick.Cards[static_cast<size_t>(seat)]);
      s.recv("[sg_Hit_ActivePlayer]", {room, seatText(seat)});
      if (seat == TGuidedHand::kOwnSeat) {
        s.recv("[sg_CountDown]", {room, "1", own, "15000", "1"});
        // A leader is asked with the suit and count left blank, a follower with both filled in.
        // The suit is the one playSuit gives, so after seat 1's diamond 2 the player is asked for
        // suit 0, the trumps, and one card.
        const std::vector<std::string> ask =
            k == 0 ? std::vector<std::string>{room, own, "0", "1", "", "1", "", ""}
                   : std::vector<std::string>{room, own, "0", "0", std::to_string(playSuit(lead.front(), hand.Trump)),
                                              count, "", ""};
        s.recv("[sg_Da_Pai_Select]", ask);
        // The answer is matched against the card text, so the order within a play counts as well
        // as the cards.
        s.expect("[cg_Da_Pai]", {room, own, "*", cards});
        // The cards the player tried go back, nothing is forced, and the ask comes again.
        s.otherwise("[sg_Da_Pai_Error]", {room, own, "0", "{sent3}", "", "0"});
        s.otherwise("[sg_Da_Pai_Select]", ask);
      } else if (k == 0 && !trick.Refused.empty()) {
        s.comment("A throw the table refuses: only its lead card stands.");
        s.recv("[sg_Da_Pai_Error]", {room, seatText(seat), "0", cardList(trick.Refused), cards, "0"});
      }
      s.recv("[sg_Da_Pai]", {room, seatText(seat), trickNo, "0", cards});
    }
    s.recv("[sg_Da_Pai_Result]",
           {room, trickNo, seatText(trick.Winner), trick.HasPoints ? "1" : "0", cardList(trick.PointCards)});
    if (t == 0) {
      s.comment("A money event of the player's: two others pay, the revenue shown.");
      std::vector<uint8_t> cards;
      // Gathers the first trick by seat number, not by playing order: 1, 1, 3, 11, 4, 8, 5, 9.
      for (const std::vector<uint8_t>& play : trick.Cards) cards.insert(cards.end(), play.begin(), play.end());
      s.recv("[sg_ChongGuan]", {room, own, "88", cardList(cards), "200;0;-100;-100", "20"});
    }
  }
  s.recv("[sg_Dig_Pai_Result]", {room, own, hand.BottomToCatchers ? "1" : "0", cardList(hand.BottomPoints),
                                 std::to_string(hand.BottomFactor), cardList(hand.Buried)});
  s.recv("[sg_Achievement]", {room, std::to_string(hand.Points), std::to_string(hand.Result)});
  std::vector<std::string> results;
  std::string seatResults;
  for (int32_t seat = 0; seat < 4; ++seat) {
    // Only the sign of the money is used. A win for the banker at seat 0 gives "1,-1,1,-1".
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
  s.recv("[sg_Qiju_WaitStart]", {"{room}", "1", std::to_string(kNextGameWaitMs)});
  return s.text;
}

std::string PracticeGuidedHandScript() {
  std::string script = "# The practice table's guided hand, for the player at seat 0.\n#timeout 30000\n";
  script += PracticeTableSeatingScript(TGuidedHand::kOwnSeat);
  script += PracticeGuidedOpeningScript();
  // PracticeGuidedHandWithExtrasScript searches the whole script for this step's text to insert
  // its own before it, so the step has to go in unchanged.
  script += PracticeGuidedPlayScript();
  // PracticeGuidedReplayText stops after "[sg_Win_Balance]", the end of the play step, so this
  // step and later ones stay out of the replay.
  script += PracticeNextGameScript();
  return script;
}
