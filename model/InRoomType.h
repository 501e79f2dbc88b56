#pragma once
// The table of the trick-taking game: each player's cards and plays of the hand, and the
// state of the hand (bid result, trump suit, bottom cards, trick counters, points, result).
// Seats are the absolute indexes 0-3 the server sends; the view seat puts the local player
// at 0. GUI thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/CardType.h"
#include "model/InRoomType_Base.h"

class TTaskPropDataManager;

// One seat's play in one trick.
struct THitPaiInfo {
  TCardNoArray Cards;
  uint8_t IsFirst = 0;      // the first play of the trick
  uint8_t IsWinner = 0;     // the seat won the trick
  uint8_t HasPoints = 0;    // the trick's point cards went to the catching side
  uint8_t Spare = 0;
};

class TPaiInfo : public VObject {
 public:
  // kNoCard for an index outside the hand.
  TCardNo GetHandCard(int32_t index) const;
  void SetHandCards(std::span<const TCardNo> cards) { hand_.assign(cards.begin(), cards.end()); }
  const TCardNoArray& GetHandCards() const { return hand_; }
  // False (hit left alone) for a trick that was never stored.
  bool GetHit(int32_t index, THitPaiInfo& hit) const;
  // Grows the plays to index + 1 when needed. A trick below 0 or at kMaxTrickCount or
  // above is logged and refused (false).
  bool SetHit(int32_t index, const THitPaiInfo& hit);
  int32_t HitCount() const { return static_cast<int32_t>(hits_.size()); }

 private:
  std::vector<THitPaiInfo> hits_;
  TCardNoArray hand_;
};

// Far above the tricks of any hand; a trick number from outside beyond it is refused.
inline constexpr int32_t kMaxTrickCount = 256;

class TPlayer : public TPlayer_Base {
 public:
  using TPlayer_Base::TPlayer_Base;

  void ResetRound() override;
  void Clear() override;

  // Made on first use; freed by the round reset and by clearing.
  TPaiInfo& GetPaiInfo();
  bool HasPaiInfo() const { return paiInfo_ != nullptr; }
  void SetValue168(int32_t value) { value168_ = value; }
  int32_t GetValue168() const { return value168_; }
  // The seat's time bank as the server last reported it (ms).
  void SetBankMillis(int32_t value) { bankMillis_ = value; }
  int32_t GetBankMillis() const { return bankMillis_; }

 private:
  std::unique_ptr<TPaiInfo> paiInfo_;
  int32_t value168_ = 0;
  int32_t bankMillis_ = 0;
};

// A point card won by the catching side, with its factor.
using TPointCard = std::pair<TCardNo, int32_t>;
using TPointCardArray = std::vector<TPointCard>;

inline constexpr uint8_t kResultDaGuang = 0;
inline constexpr uint8_t kResultXiaoGuang = 1;
inline constexpr uint8_t kResultGuoZhuang = 2;

class TPaiShiData final : public TPaiShiData_Base {
 public:
  TPaiShiData();

  std::unique_ptr<TPlayer_Base> CreatePlayer() override;
  int32_t SeatCount() const override { return 4; }
  void ResetRound() override;

  // The players are all TPlayer; nullptr for an index that is not a player index.
  TPlayer* GetPlayer(int32_t index) const { return static_cast<TPlayer*>(GetPlayerByIndex(index)); }
  // nullptr while the own name was never found at the table.
  TPlayer* GetMyPlayer() const { return GetPlayer(GetMySeat()); }
  // The place of seat on the screen relative to the local player, 0-3 for every seat and
  // own seat (also -1): (seat - own seat + 40000) mod 4.
  int32_t ToViewSeat(int32_t seat) const;

  void SetBankerSeat(int32_t value) { bankerSeat_ = value; }
  int32_t GetBankerSeat() const { return bankerSeat_; }
  void SetBidPoints(int32_t value) { bidPoints_ = value; }
  int32_t GetBidPoints() const { return bidPoints_; }
  void SetBottomCards(std::span<const TCardNo> cards) { bottomCards_.assign(cards.begin(), cards.end()); }
  void GetBottomCards(TCardNoArray& cards) const { cards = bottomCards_; }
  void SetTrumpSuit(uint8_t value) { trumpSuit_ = value; }
  uint8_t GetTrumpSuit() const { return trumpSuit_; }
  void SetGiveUpAllowed(bool value) { giveUpAllowed_ = value; }
  bool GetGiveUpAllowed() const { return giveUpAllowed_; }
  // The first call of a round takes T as the first trick; a new T starts its plays at 0,
  // the same T again changes nothing.
  void SetTrickNo(int32_t trick);
  int32_t GetTrickNo() const { return trickNo_; }
  int32_t GetFirstTrickNo() const { return firstTrickNo_; }
  void SetPlayCount(int32_t count) { playCount_ = count; }
  void IncPlayCount() { ++playCount_; }
  int32_t GetPlayCount() const { return playCount_; }
  void AddPointCard(TCardNo card, int32_t factor) { pointCards_.emplace_back(card, factor); }
  void AddPointCards(const TCardNoArray& cards, int32_t factor);
  const TPointCardArray& GetPointCards() const { return pointCards_; }
  void SetPoints(int32_t value) { points_ = value; }
  int32_t GetPoints() const { return points_; }
  void SetResultKind(uint8_t value) { resultKind_ = value; }
  uint8_t GetResultKind() const { return resultKind_; }
  void SetSeatResults(const TIntegerArray& results) { seatResults_ = results; }
  const TIntegerArray& GetSeatResults() const { return seatResults_; }
  void SetGaveUp(bool value) { gaveUp_ = value; }
  bool GetGaveUp() const { return gaveUp_; }
  void SetPlayMode(uint8_t value) { playMode_ = value; }
  uint8_t GetPlayMode() const { return playMode_; }
  void SetMultiple(int32_t value) { multiple_ = value; }
  int32_t GetMultiple() const { return multiple_; }
  void SetLevelChange(int32_t value) { levelChange_ = value; }
  int32_t GetLevelChange() const { return levelChange_; }
  void SetJackpotValue(int64_t value) { jackpotValue_ = value; }
  int64_t GetJackpotValue() const { return jackpotValue_; }
  void SetJackpotFlag(uint8_t value) { jackpotFlag_ = value; }
  uint8_t GetJackpotFlag() const { return jackpotFlag_; }
  void SetDeskColor(uint8_t value) { deskColor_ = value; }
  uint8_t GetDeskColor() const { return deskColor_; }
  // Borrowed from the hall data, which outlives the table.
  void SetTaskPropManager(TTaskPropDataManager* value) { taskProps_ = value; }
  TTaskPropDataManager* GetTaskPropManager() const { return taskProps_; }
  void SetHallRef200(void* value) { hallRef_ = value; }
  void* GetHallRef200() const { return hallRef_; }
  // The hall's own time-bank values (total and current ms), borrowed from the hall data,
  // which outlives the table; either may be null (then it reads 0 and takes nothing).
  void SetTimeBankRef(int32_t* total, int32_t* current) {
    bankTotal_ = total;
    bankCurrent_ = current;
  }
  int32_t GetTimeBankTotal() const { return bankTotal_ ? *bankTotal_ : 0; }
  int32_t GetTimeBankCurrent() const { return bankCurrent_ ? *bankCurrent_ : 0; }
  void SetTimeBankTotal(int32_t ms) {
    if (bankTotal_) *bankTotal_ = ms;
  }
  void SetTimeBankCurrent(int32_t ms) {
    if (bankCurrent_) *bankCurrent_ = ms;
  }

 private:
  void resetHand();

  int32_t bankerSeat_ = kNoSeat;
  int32_t bidPoints_ = -1;
  TCardNoArray bottomCards_;
  uint8_t trumpSuit_ = kSuitNone;
  bool giveUpAllowed_ = false;
  int32_t trickNo_ = 0;
  int32_t playCount_ = 0;
  TPointCardArray pointCards_;
  int32_t points_ = 0;
  uint8_t resultKind_ = kResultDaGuang;
  TIntegerArray seatResults_;
  bool gaveUp_ = false;
  int32_t firstTrickNo_ = -1;
  uint8_t playMode_ = 0;
  int32_t multiple_ = 1;
  int32_t levelChange_ = 1;
  int64_t jackpotValue_ = 0;
  uint8_t jackpotFlag_ = 0;
  uint8_t deskColor_ = 0;
  TTaskPropDataManager* taskProps_ = nullptr;
  void* hallRef_ = nullptr;
  int32_t* bankTotal_ = nullptr;
  int32_t* bankCurrent_ = nullptr;
};

// The user's game actions, from the controller to the document (after the base's). Room
// name is the table's room name, seat the own seat.
class IPaiRoomListener : public IPaiRoomListener_Base {
 public:
  // "[cg_JiaoFen_Select]": the bid, -5 a pass.
  virtual void JiaoFenSelect(const std::string& roomName, int32_t seat, int32_t points) = 0;
  // "[cg_Base_Pai]": the eight buried cards.
  virtual void BasePai(const std::string& roomName, int32_t seat, const TCardNoArray& cards) = 0;
  // "[cg_JiaoZhu_Select]".
  virtual void JiaoZhuSelect(const std::string& roomName, int32_t seat, uint8_t suit) = 0;
  // "[cg_Da_Pai]": the table's current trick number and the selected cards.
  virtual void DaPai(const std::string& roomName, int32_t seat, int32_t trickNo, const TCardNoArray& cards) = 0;
  // "[cg_GiveUp]".
  virtual void GiveUp(const std::string& roomName, int32_t seat) = 0;
  // "[cg_Svr_Replace]": 0 cancels the server's substitute.
  virtual void SvrReplace(const std::string& roomName, int32_t seat, uint8_t on) = 0;
  // "[ch_Consortia_Leaguer]".
  virtual void ConsortiaLeaguer(const std::string& name, const std::string& guildName) = 0;
  // "[c_Consortia_ReplyInvite]".
  virtual void ConsortiaReplyInvite(const std::string& inviter, const std::string& guild, const std::string& target,
                                    bool accept) = 0;
  // The dispatcher's second lock: guild and pet messages wait while a cup celebration waits.
  virtual void SecondLock() = 0;
  virtual void SecondUnlock() = 0;
  // Change no lock.
  virtual void HoldGameMessages() = 0;
  virtual void ReleaseGameMessages() = 0;

 protected:
  ~IPaiRoomListener() = default;
};

// One operation per game event, from the document to the controller (after the base's).
// The document has stored the message in the table data before it calls.
class IPaiRoomProcess_Game : public IPaiRoomProcess_Base {
 public:
  // "[sg_Begin_Play]", after every seat was marked ready.
  virtual void GameStarted() = 0;
  // The last seat's hand arrived; the controller reads the hands from the table data.
  virtual void DealCards() = 0;
  virtual void AskBid(int32_t seat, bool mustBid, int32_t highestBid) = 0;
  // points below 0: a pass.
  virtual void ShowBid(int32_t seat, int32_t points, int32_t value) = 0;
  virtual void BidResult(int32_t bankerSeat, int32_t bidPoints, int32_t multiple) = 0;
  virtual void ShowBottomCards(int32_t bankerSeat, const TCardNoArray& cards) = 0;
  virtual void BuryDone(int32_t bankerSeat, const TCardNoArray& cards) = 0;
  virtual void AskTrump(int32_t seat) = 0;
  virtual void TrumpCalled(int32_t seat, uint8_t suit) = 0;
  virtual void AllowGiveUp(int32_t seat, bool allowed) = 0;
  virtual void GaveUp(int32_t seat) = 0;
  // The own seat's turn. follow: the own seat follows a led suit (stored as the play mode);
  // count, forcedCards and followSets as the server sent them (fields 5, 6 and 7).
  virtual void AskPlay(int32_t seat, int32_t value2, bool follow, int32_t count, const TCardNoArray& forcedCards,
                       const TCardNoArrayArray& followSets) = 0;
  virtual void CardsPlayed(int32_t seat, int32_t trickNo, int32_t value3, const TCardNoArray& cards) = 0;
  virtual void PlayRejected(int32_t seat, int32_t value2, const TCardNoArray& triedCards,
                            const TCardNoArray& otherCards, int32_t value5) = 0;
  virtual void TrickResult(int32_t trickNo, int32_t winnerSeat, bool hasPoints, const TCardNoArray& pointCards) = 0;
  virtual void BottomRevealed(int32_t seat, bool showPoints, const TCardNoArray& pointCards, int32_t factor,
                              const TCardNoArray& bottomCards) = 0;
  virtual void ShowPoints(int32_t points, uint8_t resultKind) = 0;
  // User actions go to listener; none are sent while it is null.
  virtual void SetListener(IPaiRoomListener* listener) = 0;
  // Orders cards as the screen shows them.
  virtual void SortCards(const TCardNoArray& cards, TCardNoArray& sorted) = 0;
  virtual void AskGuildInvite(const std::string& inviter, const std::string& guild, const std::string& target,
                              const std::string& title) = 0;
  virtual void GuildInviteFailed(const std::string& target, const std::string& value1, const std::string& value2,
                                 int32_t reason) = 0;
  virtual void SetMatchTitle(const std::string& title, int32_t value1, int32_t value2, int32_t value3,
                             int32_t showSound) = 0;
  virtual void MatchStarted() = 0;
  virtual void MatchEvolveChanged() = 0;
  // value: the cup value in thousandths.
  virtual void ShowMatchCup(const std::string& kind, int64_t value, const std::string& guildName) = 0;
  virtual void MatchEnded() = 0;
  virtual void SetMatchRemainTime(int32_t ms) = 0;
  virtual void GuildGainPoint(bool gained, int32_t points) = 0;
  virtual void SetMatchPrize(int32_t value) = 0;

 protected:
  ~IPaiRoomProcess_Game() = default;
};

// The controller's operations the document calls outside the interfaces above.
class IPaiRoomProcess_Public {
 public:
  // "[sg_ChongGuan]": amounts per seat (already added to the players' money); revenue -1
  // when the message did not carry one.
  virtual void ShowChongGuan(int32_t seat, int32_t value, const TCardNoArray& cards,
                             const std::vector<int64_t>& amounts, int32_t revenue) = 0;
  virtual void ShowZhuInfo(int32_t seat, int32_t count, int32_t points) = 0;
  virtual void JackpotChanged() = 0;
  virtual void TimeBankChanged(int32_t seat, int32_t bankMs, bool animate) = 0;

 protected:
  ~IPaiRoomProcess_Public() = default;
};
