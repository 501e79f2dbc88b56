#pragma once
// The incoming side of a table: the table's messages arrive on the hall link's dispatcher,
// which the table shares. TGameDisposer_Base reads what every table game has (seats, joins,
// chat, start, count-downs, settlement, the server substitute, replay sharing, pets);
// TGameDisposer adds the card game's phases. Each message is read whole and converted
// before its one document call, so a short or broken message changes nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/DisposerBase.h"
#include "protocol/HallDisposer.h"

using TGameCards = std::vector<uint8_t>;
using TGameCardGroups = std::vector<TGameCards>;
using TGameMoneyArray = std::vector<int64_t>;
using TGameIntArray = std::vector<int32_t>;
// (seat, milliseconds) of another seat's time bank.
using TTimeBankOtherArray = std::vector<std::pair<int32_t, int32_t>>;

// Chat kinds as the table document receives them.
inline constexpr int32_t kTableChatKindTable = 0;
inline constexpr int32_t kTableChatKindConsortia = 2;
inline constexpr int32_t kTableChatKindGroup = 3;

// Card numbers separated by ";", empty pieces skipped ("5;;18;" gives [5, 18]). A piece
// that is no integer, or a number that names no card (outside 0..54), throws EConvertError.
TGameCards ParseCardList(std::string_view text);
// Card lists separated by ",", empty groups skipped.
TGameCardGroups ParseCardGroups(std::string_view text);
// Every non-empty field from first on is one card number (checked as above).
TGameCards CardsFromFields(const TMsgFields& fields, size_t first);
// Integers separated by separator, empty pieces skipped.
TGameIntArray ParseIntegerList(std::string_view text, char separator);
TGameMoneyArray ParseMoneyList(std::string_view text, char separator);
// A decimal floating-point number, read whole; anything else throws EConvertError.
double TextToDouble(std::string_view text);

// The seat and table half, implemented by the table document.
class IGameDisposerDoc_Base {
 public:
  virtual void ShowMessage(const std::string& text, int32_t code) = 0;
  virtual void OnQiJuID(const std::string& gameId) = 0;
  virtual void OnSwapRoom(const std::string& oldRoom, const std::string& newRoom, int32_t seat) = 0;
  virtual void OnPlayerMoney(const std::string& name, int64_t money) = 0;
  virtual void OnUpdatePlayerGrade(const std::string& name, const TGradeInfo& grade) = 0;
  // user: the hall's record of the name when the hall lists it, else only the name.
  virtual void OnQijuJoin(const TtagUser& user, int32_t seat, bool ready) = 0;
  virtual void OnQijuPlayerOut(int32_t seat) = 0;
  // kind: 0 the table, 1 and 2 as "[sg_Chat]" says, 2 guild, 3 group, or the channel.
  virtual void OnChat(const std::string& from, const std::string& to, const std::string& text, int32_t kind) = 0;
  virtual void OnQijuWaitStart(bool flag, int32_t millis, uint32_t tick) = 0;
  virtual void OnQijuStart(int32_t seat) = 0;
  virtual void OnExchSeat(int32_t seatA, int32_t seatB) = 0;
  virtual void OnGradeChange(const std::string& name, const TGradeInfo& grade) = 0;
  virtual void OnPaiPuStart() = 0;
  virtual void OnPaiPuStop() = 0;
  virtual void OnHitActivePlayer(int32_t seat) = 0;
  virtual void OnRunaway(int32_t seat, int32_t state) = 0;
  virtual void OnReturn(const TtagUser& user, int32_t seat, bool ready) = 0;
  virtual void OnBeginPlay(int32_t value1, int32_t value2, int32_t value3, int32_t value4) = 0;
  virtual void OnWinMoneyChange(const TGameMoneyArray& amounts) = 0;
  virtual void OnWinBalance(int32_t value, int32_t extra) = 0;
  virtual void GetRoomName(std::string& text) = 0;
  virtual int32_t GetMySeat() = 0;
  // tick: when the dispatcher received the message.
  virtual void OnCountDown(int32_t seat, int32_t millis, uint32_t tick, bool flag) = 0;
  virtual void OnSvrReplace(int32_t seat, bool on) = 0;
  virtual void OnIsCanShareReplay(int32_t seat, bool can) = 0;

 protected:
  ~IGameDisposerDoc_Base() = default;
};

// The card game's phases, after the base's.
class IGameDisposerDoc : public IGameDisposerDoc_Base {
 public:
  virtual void OnFaPai(int32_t seat, const TGameCards& cards) = 0;
  virtual void OnJiaoFenSelect(int32_t seat, bool mustBid, int32_t highest) = 0;
  virtual void OnJiaoFen(int32_t seat, int32_t points, int32_t value) = 0;
  virtual void OnJiaoFenResult(int32_t banker, int32_t points, int32_t multiple) = 0;
  virtual void OnBasePaiGet(int32_t seat, const TGameCards& cards) = 0;
  virtual void OnBasePai(int32_t seat, const TGameCards& cards) = 0;
  virtual void OnJiaoZhuSelect(int32_t seat) = 0;
  virtual void OnJiaoZhu(int32_t seat, int32_t suit) = 0;
  virtual void OnGiveUpAllow(int32_t seat, bool allowed) = 0;
  virtual void OnGiveUp(int32_t seat) = 0;
  // follow: the seat follows a led suit, mode; otherwise it leads and mode is 255.
  virtual void OnDaPaiSelect(int32_t seat, int32_t value2, bool follow, uint8_t mode, int32_t value5,
                             const TGameCards& cards, const TGameCardGroups& groups) = 0;
  virtual void OnDaPai(int32_t seat, int32_t trickNo, int32_t value3, const TGameCards& cards) = 0;
  virtual void OnDaPaiError(int32_t seat, int32_t value2, const TGameCards& shown, const TGameCards& after,
                            int32_t value5) = 0;
  virtual void OnDaPaiResult(int32_t trickNo, int32_t winner, bool hasPoints, const TGameCards& cards) = 0;
  virtual void OnDigPaiResult(int32_t seat, bool flag, const TGameCards& pointCards, int32_t factor,
                              const TGameCards& bottom) = 0;
  virtual void OnAchievement(int32_t points, int32_t result) = 0;
  virtual void OnWinFan(int32_t banker, int32_t bidPoints, bool gaveUp, int32_t points, int32_t result,
                        const TGameIntArray& seatResults, int32_t levelChange) = 0;
  // value5: -1 unless the message had exactly six fields.
  virtual void OnChongGuan(int32_t seat, int32_t value2, const TGameCards& cards, const TGameMoneyArray& amounts,
                           int32_t value5) = 0;
  virtual void OnZhuInfo(int32_t seat, int32_t count, int32_t points) = 0;
  virtual void OnJackpotMoney(bool flag, int64_t value) = 0;
  virtual void OnTimeBankTotal(int32_t millis) = 0;
  virtual void OnTimeBankCur(int32_t seat, int32_t millis, bool animate) = 0;
  virtual void OnTimeBankOtherInfo(const TTimeBankOtherArray& pairs) = 0;

 protected:
  ~IGameDisposerDoc() = default;
};

// The pet messages, implemented by the table document. The second argument of the
// owner-keyed messages is read and passed, the document ignores it.
class IGamePetDisposerDoc {
 public:
  virtual void OnPetInfo(const TtagPetInfo& info) = 0;
  virtual void OnPetLifeState(const std::string& owner, const std::string& ignored, int32_t state) = 0;
  virtual void OnPetFeedSelect(const std::string& owner, const std::string& ignored, bool canFeed, int64_t value) = 0;
  virtual void OnPetFeed(const std::string& owner, const std::string& ignored, int64_t money) = 0;
  virtual void OnPetGradeChange(const TtagPetInfo& info) = 0;
  virtual void OnPetSpitMoney(const std::string& owner, const std::string& ignored, const std::string& text,
                              int64_t money) = 0;
  virtual void OnPetPropertySelect(const std::string& owner, const std::string& ignored, int32_t points,
                                   const TPetPropertyInfos& properties) = 0;
  virtual void OnPetFeedLimit(int32_t points, int64_t value) = 0;

 protected:
  ~IGamePetDisposerDoc() = default;
};

// Fields 0 to 7 of "[s_Pet_Info]" and "[s_Pet_GradeChange]".
TtagPetInfo ParsePetInfo(const TMsgFields& fields);
// Three properties of six fields each from field 3.
TPetPropertyInfos ParsePetProperties(const TMsgFields& fields);

class TGameDisposer_Base : public TDisposerBase, public IUpdateRoomPlayerInfo {
 public:
  // Made through CreateDisposer. doc, hallDoc and petDoc are borrowed and outlive the
  // disposer; hallDoc and petDoc may be null (no money and grade updates from the hall; no
  // pet handling). With a hall document, it hands the hall this disposer for updates.
  TGameDisposer_Base(IMsgRegister& dispatcher, IGameDisposerDoc_Base& doc, IHallDisposerDoc* hallDoc,
                     IGamePetDisposerDoc* petDoc);
  // Takes its update receiver back from the hall (only if the hall still holds this one).
  ~TGameDisposer_Base() override;

  void UpdatePlayerMoney(std::string_view userName, int64_t money) override;
  void UpdatePlayerGrade(std::string_view userName, const TGradeInfo& grade) override;

 protected:
  void RegisterHandlers() override;
  void RegisterBarriers() override;

  virtual void OnBeginPlay(const TMsgFields& fields, uint32_t tick);
  virtual void OnWinMoneyChange(const TMsgFields& fields, uint32_t tick);
  virtual void OnWinBalance(const TMsgFields& fields, uint32_t tick);

  // The record of "[sg_Qiju_Join]" and "[sg_Return]": the hall's record of the name in
  // field 1 when it lists one.
  TtagUser hallUser(const std::string& name, bool foundKeepsHallName) const;

 private:
  void countDown(const TMsgFields& fields, uint32_t tick);

  IGameDisposerDoc_Base& doc_;
  IHallDisposerDoc* hallDoc_;
  IGamePetDisposerDoc* petDoc_;
};

class TGameDisposer : public TGameDisposer_Base {
 public:
  TGameDisposer(IMsgRegister& dispatcher, IGameDisposerDoc& gameDoc, IHallDisposerDoc* hallDoc,
                IGamePetDisposerDoc* petDoc)
      : TGameDisposer_Base(dispatcher, gameDoc, hallDoc, petDoc), gameDoc_(gameDoc) {}

 protected:
  void RegisterHandlers() override;

 private:
  IGameDisposerDoc& gameDoc_;
};
