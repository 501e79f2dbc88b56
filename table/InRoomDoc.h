#pragma once
// The document of one joined table. It lives from the hall's join to the leave: it owns
// the table's command builders, disposers and data, reads every table message into the
// data and then drives the table controller, and sends what the user does at the table.
// It never waits: it holds messages back with the hall dispatcher's counted locks, each
// taken and released exactly once. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/InHallType.h"
#include "model/InPetType.h"
#include "model/InRoomType.h"
#include "net/ProcessCtrl.h"
#include "protocol/BusinessHelperInterface.h"
#include "protocol/ClientCommand_Game.h"
#include "protocol/ConsortiaDisposer.h"
#include "protocol/Disposer_Game.h"
#include "shell/SceneFactories.h"
#include "table/PaiRoomController.h"

// ---- The table data's values by the names the table uses ----
// The model keeps them under the names of their places; these name them once.
namespace RoomData {

inline void SetGameId(TPaiShiData_Base& d, std::string_view id) { d.SetText64(id); }
inline const std::string& GetGameId(const TPaiShiData_Base& d) { return d.GetText64(); }
inline void SetJoinText(TPaiShiData_Base& d, std::string_view text) { d.SetText28(text); }
inline const std::string& GetJoinText(const TPaiShiData_Base& d) { return d.GetText28(); }
inline void SetJoinValue(TPaiShiData_Base& d, int32_t value) { d.SetValue16(value); }
inline int32_t GetJoinValue(const TPaiShiData_Base& d) { return d.GetValue16(); }
inline void SetBalanceValue(TPaiShiData_Base& d, int32_t value) { d.SetValue52(value); }
inline int32_t GetBalanceValue(const TPaiShiData_Base& d) { return d.GetValue52(); }
// The four values of "[sg_Begin_Play]" in their order.
inline void SetStartValues(TPaiShiData_Base& d, int32_t v1, int32_t v2, int32_t v3, int32_t v4) {
  d.SetStartValue36(v1);
  d.SetStartValue40(v2);
  d.SetStartValue48(v3);
  d.SetStartValue44(v4);
}
inline int32_t GetStartValue3(const TPaiShiData_Base& d) { return d.GetStartValue48(); }
inline void SetPetFeedPoints(TPaiShiData_Base& d, int32_t points) { d.SetPetValue32(points); }
inline void SetPetFeedLimit(TPaiShiData_Base& d, int64_t value) { d.SetPetValue64(value); }

inline void SetCanShareReplay(TPlayer_Base& p, bool can) { p.SetFlag32(can); }
inline bool GetCanShareReplay(const TPlayer_Base& p) { return p.GetFlag32(); }
inline void SetGradeGain(TPlayer_Base& p, int32_t gain) { p.SetValue28(gain); }
inline int32_t GetGradeGain(const TPlayer_Base& p) { return p.GetValue28(); }
// The value the controller reads for the seat's time-bank balls.
inline void SetBankMillis(TPlayer& p, int32_t ms) { p.SetBankMillis(ms); }
inline int32_t GetBankMillis(const TPlayer& p) { return p.GetBankMillis(); }

// One player's guild-match values. The match state's reset value (3) is what a match end
// writes, the first value's (2) likewise.
inline void SetTitle(TConsortiaMatchData& m, std::string_view title) { m.SetText4(title); }
inline const std::string& GetTitle(const TConsortiaMatchData& m) { return m.Text4(); }
inline void SetTagged(TConsortiaMatchData& m, bool tagged) { m.SetFlag8(tagged ? 1 : 0); }
inline bool GetTagged(const TConsortiaMatchData& m) { return m.Flag8() != 0; }
inline void SetEvolveText(TConsortiaMatchData& m, std::string_view text) { m.SetText12(text); }
inline const std::string& GetEvolveText(const TConsortiaMatchData& m) { return m.Text12(); }
inline void SetInfoValue1(TConsortiaMatchData& m, int32_t value) { m.SetFlag37(static_cast<uint8_t>(value)); }
inline int32_t GetInfoValue1(const TConsortiaMatchData& m) { return m.Flag37(); }
inline void SetInfoValue2(TConsortiaMatchData& m, int32_t value) { m.SetValue16(value); }
inline int32_t GetInfoValue2(const TConsortiaMatchData& m) { return m.Value16(); }
inline void SetRemainTime(TConsortiaMatchData& m, int64_t ms) { m.SetValue24(ms); }
inline int64_t GetRemainTime(const TConsortiaMatchData& m) { return m.Value24(); }
inline void SetCountDownTick(TConsortiaMatchData& m, uint32_t tick) { m.SetValue48(tick); }
inline uint32_t GetCountDownTick(const TConsortiaMatchData& m) { return static_cast<uint32_t>(m.Value48()); }
// 1 started, 2 cup, 3 ended.
inline void SetMatchState(TConsortiaMatchData& m, uint8_t state) { m.SetFlag36(state); }
inline uint8_t GetMatchState(const TConsortiaMatchData& m) { return m.Flag36(); }
inline void SetCupText(TConsortiaMatchData& m, std::string_view text) { m.SetText64(text); }
inline const std::string& GetCupText(const TConsortiaMatchData& m) { return m.Text64(); }
inline void SetCupValue(TConsortiaMatchData& m, int64_t value) { m.SetValue56(value); }
inline int64_t GetCupValue(const TConsortiaMatchData& m) { return m.Value56(); }
inline void SetCupTick(TConsortiaMatchData& m, uint32_t tick) { m.SetValue40(static_cast<int32_t>(tick)); }
inline uint32_t GetCupTick(const TConsortiaMatchData& m) { return static_cast<uint32_t>(m.Value40()); }
inline void SetRepute(TConsortiaMatchData& m, int32_t value) { m.SetValue32(value); }
inline int32_t GetRepute(const TConsortiaMatchData& m) { return m.Value32(); }
inline void SetLastRank(TConsortiaMatchData& m, int32_t rank) { m.SetValue100(rank); }
inline int32_t GetLastRank(const TConsortiaMatchData& m) { return m.Value100(); }
inline void SetLastFirstPlace(TConsortiaMatchData& m, std::string_view name) { m.SetText96(name); }
inline const std::string& GetLastFirstPlace(const TConsortiaMatchData& m) { return m.Text96(); }

}  // namespace RoomData

// "连胜王", "大赢家", "清光王", "PK赛" (GBK) for the four match kind codes; empty for any other.
std::string MatchKindTitle(std::string_view kind);

// The two boxes of the friend and blacklist checks; either may run a nested message loop.
// Empty members: the client's own boxes.
struct TRoomBoxes {
  std::function<void(const std::string& text, uint32_t ms)> Info;
  // True only when the user pressed OK.
  std::function<bool(const std::string& text, uint32_t ms)> Confirm;
};

inline constexpr uint32_t kRoomInfoBoxMs = 5000;
inline constexpr uint32_t kRoomConfirmBoxMs = 15000;
// The document's own window messages.
inline constexpr uint32_t WM_ROOM_RESTART = 0xA051;
inline constexpr uint32_t WM_ROOM_IGNORED = 0xA03D;
inline constexpr uint32_t WM_ROOM_LEAVE = 0xA05C;

// The seat-and-chat half of the table document: the seats, chat, table swap, start and
// end of a game, the friend and blacklist requests and the leave.
class TRoomDoc_Base : public TProcessCtrl, public IPaiRoomListener, public IGameDisposerDoc {
 public:
  explicit TRoomDoc_Base(VObject* owner);
  // Forgets the controller without calling it; frees nothing of the derived document's.
  ~TRoomDoc_Base() override;

  void Start() override {}

  // The controller's interfaces, or nullptr; a set one gets the document's callbacks.
  void SetProcess(IPaiRoomProcess_Base* process);
  void SetWaitProcess(IRoomWaitProcess_Base* waitProcess);
  // Releases the busy lock the hall took at the join.
  void UnlockDispatcher();
  // "[cg_Force_Close]" while a game runs.
  void ForceCloseIfPlaying();
  // Two busy locks, then the leave posted to itself.
  void LeaveTable();
  void ResetTable();
  void SetBoxes(TRoomBoxes boxes);

  virtual void PlayersChanged();
  virtual void GameBegins();
  virtual void GameOver();

  // IGameDisposerDoc_Base.
  void ShowMessage(const std::string& text, int32_t code) override;
  void OnQiJuID(const std::string& gameId) override;
  void OnSwapRoom(const std::string& oldRoom, const std::string& newRoom, int32_t seat) override;
  void OnPlayerMoney(const std::string& name, int64_t money) override;
  void OnUpdatePlayerGrade(const std::string& name, const TGradeInfo& grade) override;
  void OnQijuJoin(const TtagUser& user, int32_t seat, bool ready) override;
  void OnQijuPlayerOut(int32_t seat) override;
  void OnChat(const std::string& from, const std::string& to, const std::string& text, int32_t kind) override;
  void OnQijuWaitStart(bool flag, int32_t millis, uint32_t tick) override;
  void OnQijuStart(int32_t seat) override;
  void OnExchSeat(int32_t seatA, int32_t seatB) override;
  void OnGradeChange(const std::string& name, const TGradeInfo& grade) override;
  void OnPaiPuStart() override;
  void OnPaiPuStop() override;
  void OnHitActivePlayer(int32_t seat) override;
  void OnRunaway(int32_t seat, int32_t state) override;
  void OnReturn(const TtagUser& user, int32_t seat, bool ready) override;
  void OnBeginPlay(int32_t value1, int32_t value2, int32_t value3, int32_t value4) override;
  void OnWinMoneyChange(const TGameMoneyArray& amounts) override;
  void OnWinBalance(int32_t value, int32_t extra) override;
  void GetRoomName(std::string& text) override;
  int32_t GetMySeat() override;
  void OnCountDown(int32_t seat, int32_t millis, uint32_t tick, bool flag) override;
  void OnSvrReplace(int32_t seat, bool on) override;
  void OnIsCanShareReplay(int32_t seat, bool can) override;

  // IPaiRoomListener_Base.
  void QijuStart(const std::string& roomName, int32_t seat) override;
  void SendChat(const std::string& name, const std::string& target, const std::string& text) override;
  void SendChannelChat(const std::string& name, const std::string& text, uint8_t channel) override;
  void QijuPlayerOut(const std::string& roomName, const std::string& playerName, int32_t seat) override;
  void AddFriend(const std::string& name) override;
  void DeleteFriend(const std::string& name) override;
  void AddBadMan(const std::string& name) override;
  void DeleteBadMan(const std::string& name) override;
  void ChooseSeat(const std::string& text, int32_t value1, int32_t value2) override;
  void GenericLock() override;
  void GenericUnlock() override;
  void HoldMessages() override {}
  void ReleaseMessages() override {}
  void UpdatePlayerMoney(const std::string& name) override;
  void UpdatePlayerGrade(const std::string& name) override;

  TPaiShiData_Base& Data() { return *data_; }

 protected:
  // The derived document's objects, in the order it makes them; the join record is copied
  // into the data.
  void attach(TGameCommand_Base& command, const TtagJoinSelf& join, TDisposerBase& disposer,
              TPaiShiData_Base& data);
  // The player at a table seat (0 to SeatCount - 1) or, with onlookers, at any player
  // index; nullptr (logged with what) for an index that names none.
  TPlayer_Base* seatPlayer(int32_t seat, std::string_view what, bool onlookers = false) const;
  // Lives while the document does: what runs after a nested message loop checks it.
  std::weak_ptr<char> lifeToken() const { return life_; }
  void infoBox(const std::string& text);
  bool confirmBox(const std::string& text);

  TPaiShiData_Base* data_ = nullptr;
  IPaiRoomProcess_Base* process_ = nullptr;
  IRoomWaitProcess_Base* waitProcess_ = nullptr;
  uint8_t catchUp_ = 0;
  TGameCommand_Base* command_ = nullptr;
  TDisposerBase* disposer_ = nullptr;

 private:
  void leaveMSG();
  bool replayReading() const;

  TRoomBoxes boxes_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

// The document of the joined table.
class TRoomDoc final : public TRoomDoc_Base,
                       public IBusinessHandlerInterface,
                       public IConsortiaDisposerDoc,
                       public IPetEventListener,
                       public IGamePetDisposerDoc {
 public:
  // Registers every table name with dispatcher (the hall's, which the hall holds busy until
  // UnlockDispatcher) and sends the desk colour. hallDoc may be null (no updates from the
  // hall and no hall users); makeController builds each controller.
  TRoomDoc(const TSceneHost& host, IMsgRegister& dispatcher, TSendEvent onSend, IHallDisposerDoc* hallDoc,
           const TtagJoinSelf& join, TPaiRoomProcessFactory makeController = CreatePaiRoomProcess);
  // Never lets an error out; frees the data and saves the leave time whatever fails before.
  ~TRoomDoc() override;

  // Builds the controller under the busy lock.
  void Start() override;
  void SetHallInterface(VObject* hall) { hall_ = hall; }

  bool HandleBusiness(std::string_view name) override;

  void PlayersChanged() override { TRoomDoc_Base::PlayersChanged(); }
  void GameBegins() override;
  void GameOver() override;
  void OnQijuWaitStart(bool flag, int32_t millis, uint32_t tick) override;
  void OnQijuStart(int32_t seat) override;

  // IGameDisposerDoc.
  void OnFaPai(int32_t seat, const TGameCards& cards) override;
  void OnJiaoFenSelect(int32_t seat, bool mustBid, int32_t highest) override;
  void OnJiaoFen(int32_t seat, int32_t points, int32_t value) override;
  void OnJiaoFenResult(int32_t banker, int32_t points, int32_t multiple) override;
  void OnBasePaiGet(int32_t seat, const TGameCards& cards) override;
  void OnBasePai(int32_t seat, const TGameCards& cards) override;
  void OnJiaoZhuSelect(int32_t seat) override;
  void OnJiaoZhu(int32_t seat, int32_t suit) override;
  void OnGiveUpAllow(int32_t seat, bool allowed) override;
  void OnGiveUp(int32_t seat) override;
  void OnDaPaiSelect(int32_t seat, int32_t value2, bool follow, uint8_t mode, int32_t value5, const TGameCards& cards,
                     const TGameCardGroups& groups) override;
  void OnDaPai(int32_t seat, int32_t trickNo, int32_t value3, const TGameCards& cards) override;
  void OnDaPaiError(int32_t seat, int32_t value2, const TGameCards& shown, const TGameCards& after,
                    int32_t value5) override;
  void OnDaPaiResult(int32_t trickNo, int32_t winner, bool hasPoints, const TGameCards& cards) override;
  void OnDigPaiResult(int32_t seat, bool flag, const TGameCards& pointCards, int32_t factor,
                      const TGameCards& bottom) override;
  void OnAchievement(int32_t points, int32_t result) override;
  void OnWinFan(int32_t banker, int32_t bidPoints, bool gaveUp, int32_t points, int32_t result,
                const TGameIntArray& seatResults, int32_t levelChange) override;
  void OnChongGuan(int32_t seat, int32_t value2, const TGameCards& cards, const TGameMoneyArray& amounts,
                   int32_t value5) override;
  void OnZhuInfo(int32_t seat, int32_t count, int32_t points) override;
  void OnJackpotMoney(bool flag, int64_t value) override;
  void OnTimeBankTotal(int32_t millis) override;
  void OnTimeBankCur(int32_t seat, int32_t millis, bool animate) override;
  void OnTimeBankOtherInfo(const TTimeBankOtherArray& pairs) override;

  // IPaiRoomListener.
  void JiaoFenSelect(const std::string& roomName, int32_t seat, int32_t points) override;
  void BasePai(const std::string& roomName, int32_t seat, const TCardNoArray& cards) override;
  void JiaoZhuSelect(const std::string& roomName, int32_t seat, uint8_t suit) override;
  void DaPai(const std::string& roomName, int32_t seat, int32_t trickNo, const TCardNoArray& cards) override;
  void GiveUp(const std::string& roomName, int32_t seat) override;
  void SvrReplace(const std::string& roomName, int32_t seat, uint8_t on) override;
  void ConsortiaLeaguer(const std::string& name, const std::string& guildName) override;
  void ConsortiaReplyInvite(const std::string& inviter, const std::string& guild, const std::string& target,
                            bool accept) override;
  void SecondLock() override;
  void SecondUnlock() override;
  void HoldGameMessages() override {}
  void ReleaseGameMessages() override {}

  // IGamePetDisposerDoc.
  void OnPetInfo(const TtagPetInfo& info) override;
  void OnPetLifeState(const std::string& owner, const std::string& ignored, int32_t state) override;
  void OnPetFeedSelect(const std::string& owner, const std::string& ignored, bool canFeed, int64_t value) override;
  void OnPetFeed(const std::string& owner, const std::string& ignored, int64_t money) override;
  void OnPetGradeChange(const TtagPetInfo& info) override;
  void OnPetSpitMoney(const std::string& owner, const std::string& ignored, const std::string& text,
                      int64_t money) override;
  void OnPetPropertySelect(const std::string& owner, const std::string& ignored, int32_t points,
                           const TPetPropertyInfos& properties) override;
  void OnPetFeedLimit(int32_t points, int64_t value) override;

  // IPetEventListener.
  void PetFeed(const std::string& petName) override;
  void PetPropertyAdd(const std::string& ownerName, const std::string& petName, int32_t kind) override;
  void PetShown(TPetEx* pet) override;

  // IConsortiaDisposerDoc.
  void ConsortiaInvite(std::string_view inviter, std::string_view guild, std::string_view target,
                       std::string_view title) override;
  void ConsortiaAutoReplyInvite(std::string_view target, std::string_view value1, std::string_view value2,
                                int32_t reason) override;
  void MatchInfo(std::string_view kind, int32_t value1, int32_t value2, int32_t value3, int32_t value4) override;
  void MatchStart(std::string_view text) override;
  void MatchEvolve(std::string_view text) override;
  void MatchComplete(std::string_view kind, std::string_view guild, int64_t value) override;
  void MatchEnd(std::string_view kind) override;
  void MatchCountDown(int64_t seconds) override;
  void GainPoint(int32_t points) override;
  void MatchTag(const TArrayMatchTag& tags) override;
  void MatchCupTag(const TArrayMatchCupTag& tags) override;
  void Repute(int32_t repute) override;
  void MatchScoreTable(const TArrayConsortiaMatchScore& scores) override;

  TPaiShiData& Table() { return *table_; }
  // Pet events on their way through the pet view.
  size_t PendingPetCount() const { return pendingPets_.size(); }

 private:
  void controllerFinished();
  void restartMSG();
  // Frees the controller after taking every reference back.
  void dropController();
  TCardNoArray sortCards(const TCardNoArray& cards);
  TPlayer* seated(int32_t seat, std::string_view what) const;
  // The owner's seat, or -1 (logged) when the name sits nowhere at the table.
  int32_t ownerSeat(std::string_view owner, std::string_view what) const;
  void storePetRecord(int32_t seat, const TtagPetInfo& info);
  TPetEx* newPetEvent(const TtagPetInfo& info, int64_t money);
  TConsortiaMatchData* ownMatchData() const;

  VObject* hall_ = nullptr;
  std::unique_ptr<TPaiShiData> table_;
  AbstractScreen* screen_ = nullptr;
  VObject* mainForm_ = nullptr;
  TPaiRoomController controller_;
  IPaiRoomProcess_Game* game_ = nullptr;
  int32_t dealCounter_ = 0;
  std::unique_ptr<TGameCommand> gameCommand_;
  std::unique_ptr<TGameDisposer> gameDisposer_;
  std::unique_ptr<TConsortiaDisposer> consortiaDisposer_;
  std::unique_ptr<TConsortiaCommand> consortiaCommand_;
  IPetView* petView_ = nullptr;
  TTestDelay* delayTester_ = nullptr;
  TPaiRoomProcessFactory makeController_;
  std::vector<std::unique_ptr<TPetEx>> pendingPets_;
};

// The main form's table scene: a table document on the hall's hand-over.
std::unique_ptr<ITableScene> CreateTableScene(const TSceneHost& host, IHallScene& hall);
