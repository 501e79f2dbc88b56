#pragma once
// A controller that plays the practice table's guided hand: it presses start when its
// seat's clock runs, bids, calls trump, buries the first eight cards of its hand (not the
// script's) once the trump is called, and plays the script's cards of each trick, except
// that it may first try a wrong one once. Each of the script's plays is judged first as the
// client's own hand judges it for the ask. Every call is recorded as the recording
// controller does.

#include "tests/table/RecordingController.h"
#include "tools/practice-server/PracticeTable.h"

class TRobotController final : public TRecordingController {
 public:
  // wrongAt: the trick whose first ask gets a card other than the script's (-1: none).
  TRobotController(std::vector<std::string>& log, TPaiShiData& table, int32_t wrongAt)
      : TRecordingController(log), table_(table), wrongAt_(wrongAt), left_(PracticeGuidedHand().Hands[0]) {}

  void StartCountDown(int32_t seat, int32_t ms, uint32_t tick, bool bankFlag) override;
  void AskBid(int32_t seat, bool mustBid, int32_t highestBid) override;
  void AskTrump(int32_t seat) override;
  void TrumpCalled(int32_t seat, uint8_t suit) override;
  void AskPlay(int32_t seat, int32_t value2, bool follow, int32_t count, const TCardNoArray& forcedCards,
               const TCardNoArrayArray& followSets) override;
  void CardsPlayed(int32_t seat, int32_t trickNo, int32_t value3, const TCardNoArray& cards) override;

  int32_t WrongPlays = 0;
  // The tricks whose script play the client's hand would not have allowed for its ask.
  std::vector<int32_t> RefusedByTheHand;

 private:
  TPaiShiData& table_;
  int32_t wrongAt_;
  bool started_ = false;
  int32_t trick_ = 0;    // the next trick the own seat plays in
  TCardNoArray left_;    // the own hand after the script's bury, less what was played
};
