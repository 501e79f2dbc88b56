/*
 * Writes each call the document makes as one line: the method's name, then its arguments in order.
 * Numbers and flags are parted by spaces, free text mostly by bars, and cards go through
 * CardsText. The tests match these texts exactly or by prefix, so a changed separator or argument
 * order breaks them. Beyond recording, SetListener and SetPetListener keep their pointer, Start
 * can throw, and the pet animations keep their pet until AnswerPets reports them to the pet
 * listener.
 */
#include "RecordingController.h"

#include <algorithm>
#include <stdexcept>

// The separator goes in front of each card but the first, so one card gives just its number and an
// empty list gives an empty text. In a longer line the empty text leaves two spaces side by side,
// or one at the end.
std::string CardsText(const TCardNoArray& cards) {
  std::string text;
  for (size_t i = 0; i < cards.size(); ++i) {
    if (i > 0) text += ';';
    text += std::to_string(cards[i]);
  }
  return text;
}

namespace {

// The integer types passed here all widen to int64_t without loss: a uint32_t tick keeps its
// value, and a uint8_t 3 is written as the digit 3, not as a character.
std::string n(int64_t value) { return std::to_string(value); }
std::string b(bool value) { return value ? "1" : "0"; }

}  // namespace

// The line is written before the throw, so a start that fails still shows in the log.
void TRecordingController::Start() {
  add("Start");
  if (!StartFailure.empty()) throw std::runtime_error(StartFailure);
}

// Bars keep the fields apart because a chat text may hold spaces, and they keep an empty target
// visible: p1 saying hello to nobody gives "AddChatLine p1||hello|0|0".
void TRecordingController::AddChatLine(const std::string& from, const std::string& to, const std::string& text,
                                       uint8_t kind, bool isPrivate) {
  add("AddChatLine " + from + "|" + to + "|" + text + "|" + n(kind) + "|" + b(isPrivate));
}

void TRecordingController::SeatCountDown(bool start, int32_t ms, uint32_t tick) {
  add("SeatCountDown " + b(start) + " " + n(ms) + " " + n(tick));
}

// The tick comes after the seat and the time, so a test that cannot know it can match the prefix
// "StartCountDown 0 15000 ". The blank at the prefix's end keeps 15000 from also matching 150000.
void TRecordingController::StartCountDown(int32_t seat, int32_t ms, uint32_t tick, bool bankFlag) {
  add("StartCountDown " + n(seat) + " " + n(ms) + " " + n(tick) + " " + b(bankFlag));
}

void TRecordingController::ServerReplace(int32_t seat, bool on) { add("ServerReplace " + n(seat) + " " + b(on)); }

void TRecordingController::AskBid(int32_t seat, bool mustBid, int32_t highestBid) {
  add("AskBid " + n(seat) + " " + b(mustBid) + " " + n(highestBid));
}

void TRecordingController::ShowBid(int32_t seat, int32_t points, int32_t value) {
  add("ShowBid " + n(seat) + " " + n(points) + " " + n(value));
}

void TRecordingController::BidResult(int32_t bankerSeat, int32_t bidPoints, int32_t multiple) {
  add("BidResult " + n(bankerSeat) + " " + n(bidPoints) + " " + n(multiple));
}

void TRecordingController::ShowBottomCards(int32_t bankerSeat, const TCardNoArray& cards) {
  add("ShowBottomCards " + n(bankerSeat) + " " + CardsText(cards));
}

void TRecordingController::BuryDone(int32_t bankerSeat, const TCardNoArray& cards) {
  add("BuryDone " + n(bankerSeat) + " " + CardsText(cards));
}

void TRecordingController::TrumpCalled(int32_t seat, uint8_t suit) { add("TrumpCalled " + n(seat) + " " + n(suit)); }

void TRecordingController::AllowGiveUp(int32_t seat, bool allowed) {
  add("AllowGiveUp " + n(seat) + " " + b(allowed));
}

void TRecordingController::AskPlay(int32_t seat, int32_t value2, bool follow, int32_t count,
                                   const TCardNoArray& forcedCards, const TCardNoArrayArray& followSets) {
  // Commas part the sets and semicolons the cards within one: the sets {5, 6} and {7} become
  // "5;6,7". With no forced cards and no sets the line ends in two blanks, which an exact
  // comparison must include.
  std::string sets;
  for (size_t i = 0; i < followSets.size(); ++i) {
    if (i > 0) sets += ',';
    sets += CardsText(followSets[i]);
  }
  add("AskPlay " + n(seat) + " " + n(value2) + " " + b(follow) + " " + n(count) + " " + CardsText(forcedCards) + " " +
      sets);
}

void TRecordingController::CardsPlayed(int32_t seat, int32_t trickNo, int32_t value3, const TCardNoArray& cards) {
  add("CardsPlayed " + n(seat) + " " + n(trickNo) + " " + n(value3) + " " + CardsText(cards));
}

void TRecordingController::PlayRejected(int32_t seat, int32_t value2, const TCardNoArray& triedCards,
                                        const TCardNoArray& otherCards, int32_t value5) {
  // The tried cards come first, then the other list. If the tried cards are empty, two blanks
  // stand before the other list, so the position still tells which one was filled.
  add("PlayRejected " + n(seat) + " " + n(value2) + " " + CardsText(triedCards) + " " + CardsText(otherCards) + " " +
      n(value5));
}

void TRecordingController::TrickResult(int32_t trickNo, int32_t winnerSeat, bool hasPoints,
                                       const TCardNoArray& pointCards) {
  add("TrickResult " + n(trickNo) + " " + n(winnerSeat) + " " + b(hasPoints) + " " + CardsText(pointCards));
}

void TRecordingController::BottomRevealed(int32_t seat, bool showPoints, const TCardNoArray& pointCards,
                                          int32_t factor, const TCardNoArray& bottomCards) {
  add("BottomRevealed " + n(seat) + " " + b(showPoints) + " " + CardsText(pointCards) + " " + n(factor) + " " +
      CardsText(bottomCards));
}

void TRecordingController::ShowPoints(int32_t points, uint8_t resultKind) {
  add("ShowPoints " + n(points) + " " + n(resultKind));
}

// The null call gets a text of its own, so a test can tell the document letting go from the
// document signing on.
void TRecordingController::SetListener(IPaiRoomListener* listener) {
  Listener = listener;
  add(listener ? "SetListener" : "SetListener null");
}

// Writes no log line. The two lists must be different objects, since assign may not read from the
// vector it is filling. The cards 5, 18, 44 come out as 44, 18, 5.
void TRecordingController::SortCards(const TCardNoArray& cards, TCardNoArray& sorted) {
  sorted.assign(cards.rbegin(), cards.rend());
}

void TRecordingController::AskGuildInvite(const std::string& inviter, const std::string& guild,
                                          const std::string& target, const std::string& title) {
  add("AskGuildInvite " + inviter + "|" + guild + "|" + target + "|" + title);
}

void TRecordingController::GuildInviteFailed(const std::string& target, const std::string& value1,
                                             const std::string& value2, int32_t reason) {
  add("GuildInviteFailed " + target + "|" + value1 + "|" + value2 + "|" + n(reason));
}

void TRecordingController::SetMatchTitle(const std::string& title, int32_t value1, int32_t value2, int32_t value3,
                                         int32_t showSound) {
  add("SetMatchTitle " + title + "|" + n(value1) + "|" + n(value2) + "|" + n(value3) + "|" + n(showSound));
}

void TRecordingController::ShowMatchCup(const std::string& kind, int64_t value, const std::string& guildName) {
  add("ShowMatchCup " + kind + "|" + n(value) + "|" + guildName);
}

void TRecordingController::GuildGainPoint(bool gained, int32_t points) {
  add("GuildGainPoint " + b(gained) + " " + n(points));
}

void TRecordingController::SetPetListener(IPetEventListener* listener) {
  PetListener = listener;
  add(listener ? "SetPetListener" : "SetPetListener null");
}

void TRecordingController::PetPropertyChanged(int32_t seat, bool canFeed, int64_t value) {
  add("PetPropertyChanged " + n(seat) + " " + b(canFeed) + " " + n(value));
}

// The pet itself is not in the line. Its pointer waits in PendingPets, which stands for an
// animation still running.
void TRecordingController::PetFed(int32_t seat, TPetEx* pet, int64_t money) {
  add("PetFed " + n(seat) + " " + n(money));
  PendingPets.push_back(pet);
}

void TRecordingController::PetUpgraded(int32_t seat, TPetEx* pet, const std::array<int32_t, 3>& oldValues,
                                       const std::array<int32_t, 3>& newValues, double oldScale, double newScale) {
  // Only the third of the three values is written, old and new. The scales have the six decimals
  // of std::to_string, so 1.5 reads "1.500000".
  add("PetUpgraded " + n(seat) + " " + n(oldValues[2]) + "->" + n(newValues[2]) + " " + std::to_string(oldScale) +
      "->" + std::to_string(newScale));
  PendingPets.push_back(pet);
}

void TRecordingController::PetSpitMoney(int32_t seat, TPetEx* pet, const std::string& text, int64_t money) {
  add("PetSpitMoney " + n(seat) + " " + text + " " + n(money));
  PendingPets.push_back(pet);
}

// The list is swapped out before the loop because PetShown may lead to another animation, whose
// push_back would otherwise change the vector being walked. A pet added that way waits for the
// next AnswerPets. Without a pet listener the kept pets are dropped unanswered.
void TRecordingController::AnswerPets() {
  std::vector<TPetEx*> pets;
  pets.swap(PendingPets);
  for (TPetEx* pet : pets) {
    if (PetListener) PetListener->PetShown(pet);
  }
}

void TRecordingController::ShowChongGuan(int32_t seat, int32_t value, const TCardNoArray& cards,
                                         const std::vector<int64_t>& amounts, int32_t revenue) {
  // The amounts are 64-bit, so they are joined here and not by CardsText, in the same form: 100
  // and -50 give "100;-50".
  std::string list;
  for (size_t i = 0; i < amounts.size(); ++i) {
    if (i > 0) list += ';';
    list += n(amounts[i]);
  }
  add("ShowChongGuan " + n(seat) + " " + n(value) + " " + CardsText(cards) + " " + list + " " + n(revenue));
}

void TRecordingController::ShowZhuInfo(int32_t seat, int32_t count, int32_t points) {
  add("ShowZhuInfo " + n(seat) + " " + n(count) + " " + n(points));
}

void TRecordingController::TimeBankChanged(int32_t seat, int32_t bankMs, bool animate) {
  add("TimeBankChanged " + n(seat) + " " + n(bankMs) + " " + b(animate));
}

// Accepts every name, so the document's own answer is true while this controller is there.
bool TRecordingController::HandleBusiness(std::string_view name) {
  add("HandleBusiness " + std::string(name));
  return true;
}
