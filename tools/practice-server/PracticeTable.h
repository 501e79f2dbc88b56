#pragma once
// The practice table's guided hand: one whole hand with fixed cards, bids, bottom, trump,
// every trick, the bottom reveal, the points and the money, for a player at seat 0, and
// the table script that plays it from "[sh_Qiju_Join_Self]" to "[sg_Win_Balance]". The
// player leads a pair and then a tractor, and another seat's throw is refused once. The
// script waits for each of the player's answers; the bid, trump and bury stand as the
// script says whatever the player sends, and a play other than the script's cards gets
// "[sg_Da_Pai_Error]" with the cards tried and the same ask again.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TGuidedTrick {
  int32_t Leader = 0;
  // By seat, all of one length: one card, a pair or a tractor. The player's cards are in the
  // order the client's hand sends them (higher first).
  std::array<std::vector<uint8_t>, 4> Cards{};
  // A throw the leader tried first and the table refused (empty: none); its lead follows.
  std::vector<uint8_t> Refused;
  int32_t Winner = 0;
  std::vector<uint8_t> PointCards;  // the trick's 5s, 10s and kings
  bool HasPoints = false;           // they went to the catching side
};

struct TGuidedHand {
  static constexpr int32_t kOwnSeat = 0;
  std::array<std::string, 4> Names;          // GBK; seat 0 is "{name}" in the script
  std::array<std::vector<uint8_t>, 4> Hands;  // as dealt, 25 each
  std::vector<uint8_t> Bottom;               // 8
  int32_t Banker = 0;
  int32_t Bid = 80;
  uint8_t Trump = 4;
  std::vector<uint8_t> Buried;  // what the script buries: the bottom as it came
  std::vector<TGuidedTrick> Tricks;
  bool BottomToCatchers = false;  // the last trick went to the catching side
  std::vector<uint8_t> BottomPoints;
  int32_t BottomFactor = 2;
  int32_t Points = 0;  // of the catching side
  int32_t Result = 0;
  std::array<int64_t, 4> Money{};
};

const TGuidedHand& PracticeGuidedHand();
// The cards the player at seat 0 is to play in trick t (none outside the hand).
std::vector<uint8_t> GuidedOwnCards(int32_t trick);

// The table's script in steps, each in the log form of the practice server's scripts with
// {room} and {name} for the table and the player; one after the other they make the guided
// hand, and a later phase is one more step appended in PracticeGuidedHandScript.
//
// Seating: the own join at ownSeat and the three other players at the seats after it,
// none ready; the desk colour awaited; the time banks; everybody's count-down to the start,
// two of the others starting at once, the own seat's turn; the own start awaited, then the
// own and the last seat's start.
std::string PracticeTableSeatingScript(int32_t ownSeat);
// The opening of the hand for the player at seat 0: the deal, the bidding, the bottom, the
// trump call and the bury, each of the player's answers awaited.
std::string PracticeGuidedOpeningScript();
// The trump information of a seat, the tricks (the player's first-trick money event after
// it), the bottom's reveal, the points and the money.
std::string PracticeGuidedPlayScript();
// After the settlement: the table's count-down to the next game, sent as the hand's money
// ends, before the player has left the settlement.
inline constexpr int32_t kNextGameWaitMs = 15000;
std::string PracticeNextGameScript();
// The whole hand: the steps above in order.
std::string PracticeGuidedHandScript();

// Around the game, after the bury: the server's substitute until the player cancels it, chat
// (one line to the player), the player's pet of the kit's kind (hatched, fed 500, spitting
// money), a guild invitation, and a guild match with two cups for the guild at the table.
inline constexpr const char* kPracticePetKind = "K";
std::string PracticeGuildName();    // GBK
std::string PracticeGuildPlayer();  // the hall user of that guild, who sits at the table
std::string PracticePetName();
std::string PracticeGuidedExtrasScript();
// The whole hand with those before the first trick.
std::string PracticeGuidedHandWithExtrasScript();

// The guided hand as the client's replay file keeps a game the player at seat 0 played at
// table room: its received messages from the join to the settlement in the stored line form,
// the seating and deal at the first second and one message a second after them; and the
// hand's game id, which the replay's header is made from ("_"-separated, the join value 100
// fourth).
std::string PracticeGuidedReplayText(const std::string& room, const std::string& name);
std::string PracticeGuidedReplayId(const std::string& room);
