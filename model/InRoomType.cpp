/*
 * Keeps the state of one hand for the four-seat trick game on top of the base table. The base
 * fills its player list through this class's CreatePlayer, which hands each player pointers to the
 * table's pet values. A round reset runs the base part first, then puts the hand fields back to
 * their starting values. Each player's cards and plays sit in an object made on first request, so
 * a reference to it ends with the round.
 */
#include "model/InRoomType.h"

#include "platform/DebugOutput.h"

// ---- TPaiInfo ----

TCardNo TPaiInfo::GetHandCard(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= hand_.size()) return kNoCard;
  return hand_[static_cast<size_t>(Index)];
}

bool TPaiInfo::GetHit(int32_t Index, THitPaiInfo& Hit) const {
  if (Index < 0 || static_cast<size_t>(Index) >= hits_.size()) return false;
  Hit = hits_[static_cast<size_t>(Index)];
  return true;
}

bool TPaiInfo::SetHit(int32_t Index, const THitPaiInfo& Hit) {
  if (Index < 0 || Index >= kMaxTrickCount) {
    DebugOutput("TPaiInfo.SetHit: trick " + std::to_string(Index) + " out of range, ignored");
    return false;
  }
  // Storing trick 3 first also creates plays 0 to 2 as empty entries, and GetHit then returns true
  // for those too.
  if (hits_.size() <= static_cast<size_t>(Index)) hits_.resize(static_cast<size_t>(Index) + 1);
  hits_[static_cast<size_t>(Index)] = Hit;
  return true;
}

// ---- TPlayer ----

void TPlayer::ResetRound() {
  TPlayer_Base::ResetRound();
  paiInfo_.reset();
}

void TPlayer::Clear() {
  TPlayer_Base::Clear();
  paiInfo_.reset();
}

TPaiInfo& TPlayer::GetPaiInfo() {
  if (!paiInfo_) paiInfo_ = std::make_unique<TPaiInfo>();
  return *paiInfo_;
}

// ---- TPaiShiData ----

TPaiShiData::TPaiShiData() : TPaiShiData_Base(DeferCreate{}) { Initialize(); }

std::unique_ptr<TPlayer_Base> TPaiShiData::CreatePlayer() {
  return std::make_unique<TPlayer>(petValue64Ref(), petValue32Ref());
}

void TPaiShiData::ResetRound() {
  TPaiShiData_Base::ResetRound();
  resetHand();
}

void TPaiShiData::resetHand() {
  bankerSeat_ = kNoSeat;
  bidPoints_ = -1;
  bottomCards_.clear();
  trumpSuit_ = kSuitNone;
  giveUpAllowed_ = false;
  trickNo_ = 0;
  playCount_ = 0;
  pointCards_.clear();
  points_ = 0;
  resultKind_ = kResultDaGuang;
  seatResults_.clear();
  gaveUp_ = false;
  firstTrickNo_ = -1;
  multiple_ = 1;
  // Play mode, jackpot, desk colour and the hall references are not touched here and carry over
  // into the next round.
  levelChange_ = 1;
}

int32_t TPaiShiData::ToViewSeat(int32_t Seat) const {
  // In 64 bits and taken into 0-3: any seat from outside, and the own seat -1, give a place.
  const int64_t place = (int64_t{Seat} - int64_t{GetMySeat()} + 40000) % 4;
  // Seat 1 seen from own seat 3 gives 39998 % 4 = 2, the place opposite.
  return static_cast<int32_t>(place < 0 ? place + 4 : place);
}

void TPaiShiData::SetTrickNo(int32_t Trick) {
  // After a reset trickNo_ is 0, so without this branch a first trick numbered 0 would pass for a
  // repeat and never be recorded as the first.
  if (firstTrickNo_ == -1) {
    firstTrickNo_ = Trick;
    playCount_ = 0;
    trickNo_ = Trick;
    return;
  }
  if (Trick == trickNo_) return;
  playCount_ = 0;
  trickNo_ = Trick;
}

void TPaiShiData::AddPointCards(const TCardNoArray& Cards, int32_t Factor) {
  for (TCardNo card : Cards) AddPointCard(card, Factor);
}
