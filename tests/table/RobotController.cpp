/*
 * Answers the table's requests for the own seat at once, from inside the call, through Listener.
 * Each override records first, so the request stands in the log before whatever its answer causes.
 * The position in the script, trick_ and left_, moves only in CardsPlayed, so a repeated ask gets
 * the same trick's cards.
 */
#include "tests/table/RobotController.h"

#include <algorithm>

#include "table/KRTHandCard.h"

void TRobotController::StartCountDown(int32_t seat, int32_t ms, uint32_t tick, bool bankFlag) {
  TRecordingController::StartCountDown(seat, ms, tick, bankFlag);
  // A time of 0 is a clock being stopped, not one that runs.
  if (!Listener || started_ || seat != table_.GetMySeat() || ms <= 0 || table_.GetPlaying()) return;
  // Set before the call, so a count-down that arrives while QijuStart is still running cannot
  // start a second time.
  started_ = true;
  Listener->QijuStart(table_.GetRoomName(), seat);
}

void TRobotController::AskBid(int32_t seat, bool mustBid, int32_t highestBid) {
  TRecordingController::AskBid(seat, mustBid, highestBid);
  if (Listener && seat == table_.GetMySeat()) {
    Listener->JiaoFenSelect(table_.GetRoomName(), seat, PracticeGuidedHand().Bid);
  }
}

void TRobotController::AskTrump(int32_t seat) {
  TRecordingController::AskTrump(seat);
  if (Listener && seat == table_.GetMySeat()) {
    Listener->JiaoZhuSelect(table_.GetRoomName(), seat, PracticeGuidedHand().Trump);
  }
}

void TRobotController::TrumpCalled(int32_t seat, uint8_t suit) {
  TRecordingController::TrumpCalled(seat, suit);
  if (!Listener || seat != table_.GetMySeat() || table_.GetBankerSeat() != seat) return;
  TCardNoArray hand = table_.GetMyPlayer()->GetPaiInfo().GetHandCards();
  // Works on a copy, so the table's hand stays whole. It needs at least eight cards, since resize
  // would fill a shorter hand with zeros.
  hand.resize(8);
  Listener->BasePai(table_.GetRoomName(), seat, hand);
}

void TRobotController::AskPlay(int32_t seat, int32_t value2, bool follow, int32_t count,
                               const TCardNoArray& forcedCards, const TCardNoArrayArray& followSets) {
  TRecordingController::AskPlay(seat, value2, follow, count, forcedCards, followSets);
  if (!Listener) return;
  const TCardNoArray wanted = GuidedOwnCards(trick_);
  // The table's hand of the own seat, as it is set for this ask.
  VKRTHandCardSprite rules(1, 1, 1, 1, 0);
  rules.SetTrumpSuit(table_.GetTrumpSuit());
  if (follow) rules.SetFollowMode(count, table_.GetPlayMode(), forcedCards, followSets);
  else rules.SetLeadMode();
  if (!rules.IsLegal(left_, wanted)) RefusedByTheHand.push_back(trick_);
  TCardNoArray cards = wanted;
  // With wrongAt 3, the first ask of trick 3 gets the cards of trick 4. WrongPlays is then 1, so
  // the next ask gets the right ones.
  if (trick_ == wrongAt_ && WrongPlays == 0) {
    ++WrongPlays;
    cards = GuidedOwnCards(trick_ + 1);
  }
  Listener->DaPai(table_.GetRoomName(), seat, table_.GetTrickNo(), cards);
}

void TRobotController::CardsPlayed(int32_t seat, int32_t trickNo, int32_t value3, const TCardNoArray& cards) {
  TRecordingController::CardsPlayed(seat, trickNo, value3, cards);
  if (seat != table_.GetMySeat()) return;
  ++trick_;
  // Erases one copy per played card, so equal cards stay: 5, 5, 18 less a 5 leaves 5, 18.
  for (TCardNo card : cards)
    if (const auto at = std::find(left_.begin(), left_.end(), card); at != left_.end()) left_.erase(at);
}
