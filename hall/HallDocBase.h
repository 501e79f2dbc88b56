#pragma once
// The document of one game server's hall: its link, dispatcher, disposer, command builder
// and hall data; the plain logon, then the enciphered one; the keep-alive; the hall
// screen's controller, made and remade as the hall is entered; and the hall's end,
// reported through a finish code that the main form reads in its finish handler.
//
// Boxes run nested loops. The hall ends only from the outermost one: a finish decided
// while one of the document's boxes is open waits until the last box has closed, so
// neither the document nor its controller goes under a handler that still runs.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/IntervalTimer.h"
#include "hall/HallPhotoListener.h"
#include "hall/HallInterfaces.h"
#include "model/InHallType.h"
#include "net/Dispatcher.h"
#include "net/ProcessCtrl.h"
#include "net/UnitCommManager.h"
#include "protocol/HallCommand.h"
#include "protocol/HallDisposer.h"
#include "protocol/ServerRecords.h"
#include "shell/MsgTestServer.h"
#include "shell/SceneFactories.h"
#include "sprites/ShortCutEngine.h"

class AbstractScreen;

// The document's own window messages.
inline constexpr uint32_t WM_HALL_DOC_FINISH = 0xA029;
inline constexpr uint32_t WM_HALL_LINK_DISCONNECTED = 0xA02D;
inline constexpr uint32_t WM_HALL_LINK_ERROR = 0xA032;
inline constexpr uint32_t WM_HALL_NOT_ENOUGH_MONEY = 0xA034;
inline constexpr uint32_t WM_HALL_NOT_ENOUGH_MONEY_PRESENTATION = 0xA035;
inline constexpr uint32_t WM_HALL_QUEUE_READY = 0xA036;
// The gathered refresh of the hall screen.
inline constexpr uint32_t WM_HALL_REFRESH = 0xA03B;

inline constexpr uint32_t kHallKeepAliveMs = 60000;
inline constexpr uint32_t kHallInfoBoxMs = 5000;
inline constexpr uint32_t kHallConfirmBoxMs = 15000;
inline constexpr uint32_t kHallQueueReadyBoxMs = 3000;
// The table counts a server may give the hall (its record, "[sh_Room_Page]").
inline constexpr int64_t kMaxHallTables = 1000;
// The hall's chat history.
inline constexpr int32_t kHallChatHistoryLines = 50;
// The seats a join may name (the table state's seat limit).
inline constexpr int32_t kMaxJoinSeat = 255;

// The modal boxes the document shows; empty members take the client's own boxes. Texts
// are markup: outside words in them have gone through the memo's literal path.
struct THallDocBoxes {
  // An OK box that closes itself after ms.
  std::function<void(const std::string& text, uint32_t ms)> Info;
  // An OK/Cancel box that closes itself after ms answering Cancel; true for OK.
  std::function<bool(const std::string& text, uint32_t ms)> Confirm;
  // The question whether to leave the game; true for yes.
  std::function<bool()> ConfirmLeave;
  // The document's message box (link errors, server errors, not enough money).
  std::function<void(const std::string& text, int code)> Message;
};

class TReplayServer;

struct THallDocServices {
  THallDocBoxes Boxes;
  // The keep-alive and the delay tester's timers; empty: the installed window timers.
  TIntervalTimerFactory CreateTimer;
  // Whether the program runs one shared replay, and its six id parts in the order the
  // command line gives them; empty: the program's own command line.
  std::function<bool(std::array<std::string, 6>& parts)> SharedReplay;
  // The replay server; empty: the program's own (none while replays are not written).
  std::function<TReplayServer*()> Replays;
  // Asks the main form to close the program; empty: the process-wide main form.
  std::function<void()> CloseProgram;
  // The two developers' forms of the hot keys; empty: the shell's own, over the main form.
  std::function<void(TMsgTestServerFeed feed)> ShowMsgTestServer;
  std::function<void()> ShowAddReplayData;
  // The refreshes the screen is asked for while one drain of messages runs are made once,
  // after it; off: each at once.
  bool GatherRefreshes = true;
};

// The hall's placeholder table names: "001" ... "099", then "100" and up.
std::string PlaceholderTableName(int32_t number);
// The table list emptied and filled with count placeholder tables; false (list kept, a
// line logged) for a count below 0 or above kMaxHallTables.
bool FillPlaceholderTables(TRoomList& rooms, int64_t count);

class THallDocBase : public TProcessCtrl,
                     public IHallDisposerDoc,
                     public ICommListener,
                     public IDelayListener,
                     public IHallUserLookup {
 public:
  // owner: the main form; screen: the game screen, handed to the controller. version and
  // code are not read; gameCode is kept as the second game code.
  THallDocBase(VObject* owner, AbstractScreen* screen, const TtagMainServerData& serverData, std::string_view version,
               std::string_view code, std::string_view gameCode, THallDocServices services = {});
  ~THallDocBase() override;

  // Enters the hall view, listens on the link and connects (or starts the shared replay).
  void Start() override;
  // Builds or rebuilds the controller; the main form calls it with true when a table closes.
  virtual void EnterHall(bool ignored);
  // One busy-lock release on the shared dispatcher.
  void ReleaseDispatcher();
  // Stores the controller's room-list state and posts the finish; acted on later.
  void FinishHall();
  // The hall screen's RefreshAll, gathered with the others of the same drain.
  void RefreshView();

  THallFinishCode FinishCode() const { return finishCode_; }
  THallData& HallData() { return *hallData_; }
  TUserList& Users() { return hallData_->Users(); }
  TDispatcher& Dispatcher() { return *dispatcher_; }
  IMsgRegister& GetDispatcher() { return *dispatcher_; }
  // The link's send routine (through the builder, so a detached builder drops the text).
  TSendEvent GetSendFunction();
  const TtagJoinSelf& GetJoinRecord() const { return join_; }
  VCommManager& Link() { return *link_; }
  THallCommand& Command() { return *command_; }
  THallDisposer& Disposer() { return *disposer_; }
  THallTestDelay& DelayTester() { return *delay_; }
  IHallProcess* Process() const { return process_; }
  const std::string& RoomListState() const { return roomListState_; }
  bool InitFinished() const { return initFinished_; }
  bool PresentationFlag() const { return presentation_; }
  bool LogonSent() const { return logonSent_; }
  IHallListener& Listener();
  VShortCutEngine& ShortCuts() { return *shortCuts_; }
  // What a photo loader and the photo server report to.
  IPhotoLoadListener& PhotoLoadListener() { return *photos_; }
  IPhotoServerListener& PhotoServerListener() { return *photos_; }

  // The own user's actions (also offered to the hall's panels through IHallListener).
  virtual bool DeleteFriend(std::string_view name);
  virtual bool AddFriend(std::string_view name);
  virtual bool DeleteBadMan(std::string_view name);
  virtual bool AddBadMan(std::string_view name);
  void ExitHall();
  void BackToServerList();
  void SendChat(std::string_view target, std::string_view text);
  void SendChannelChat(std::string_view a, std::string_view text, uint8_t channel);
  void RoomPageChanged(int32_t page);
  void AddRecentContact(std::string_view name);
  virtual int32_t GetHallVariant() { return 0; }

  // ICommListener
  void OnConnected(IAbstractComm& comm) override;
  void OnDisconnected(IAbstractComm& comm) override;
  void OnError(IAbstractComm& comm, std::string_view text) override;
  void OnReceive(IAbstractComm& comm, std::string_view text) override;
  VObject* GetListenerObject() override { return this; }

  // IDelayListener
  void OnDelayTimer() override;

  // IHallUserLookup
  const TtagUser* FindUser(std::string_view name) const override;

  // IHallDisposerDoc
  void ShowMessage(std::string_view text, int32_t kind) override;
  void LogonResult(std::string_view userName, int32_t value1, int32_t value2, std::string_view text) override;
  void UserInfo(const TtagUser& user) override;
  void RoomInfo(const TtagRoom& room) override;
  void InitFinish() override;
  void UserLeave(std::string_view userName) override;
  void QijuDestroy(std::string_view tableName) override;
  void Chat(std::string_view sender, std::string_view receiver, std::string_view text, int32_t channel) override;
  void QijuJoinSelf(std::string_view tableName, std::string_view userName, int32_t seat, bool flag) override;
  void NotEnoughMoney(std::string_view text) override;
  void PresentationQualification(std::string_view text0, std::string_view text1, bool flag) override;
  void ServerInfoRefresh(std::string_view text, int32_t value) override;
  void FriendsAdd(const TStringArray& names) override;
  void FriendsDelete(const TStringArray& names) override;
  void BadMansAdd(const TStringArray& names) override;
  void BadMansDelete(const TStringArray& names) override;
  void UIClear() override;
  void DIClear() override;
  void UINames(const TStringArray& names) override;
  void DINames(bool flag, int32_t value, const TStringArray& names) override;
  void Queue(int32_t value) override;
  void QueueSelf(bool flag) override;
  void QueueOk() override;
  void JackpotMoney(int32_t money) override;
  void JackpotText(int32_t value, std::string_view text) override;
  void JackpotGodWinnerText(std::string_view text) override;
  void DIGroupNames(bool flag, const TStringArray& names) override;
  void UIGroupNames(bool flag, const TStringArray& names) override;
  void GroupUserList(const TStringArray& names) override;
  void GroupInvite(std::string_view userName, int32_t value) override;
  void GroupMember(const TStringArray& names) override;
  void GroupBreak(const TStringArray& names) override;
  void GroupQueue(int32_t value) override;
  void GroupQueueSelf(bool flag) override;
  void GroupQueueOk() override;
  void RoomPage(int32_t value, bool flag1, bool flag2) override;
  void PaiJuSvMoney(int64_t money) override;
  void Delay() override;
  const IHallUserLookup& GetUserList() const override { return *this; }
  void AssociatorInfo(std::string_view userName, bool isAssociator) override;
  void DisableFlag(std::string_view userName, bool disabled) override;
  void ConsortiaAffiche(std::string_view text) override;
  void ConsortiaInvite(std::string_view text0, std::string_view text1, std::string_view text2,
                       std::string_view text3) override;
  void ConsortiaLeaguer(std::string_view text0, std::string_view text2) override;
  void ConsortiaAutoReplyInvite(std::string_view text0, std::string_view text1, std::string_view text2,
                                int32_t value) override;
  void ConsortiaSucceedSendInvite(std::string_view text0, std::string_view text1, int32_t value) override;
  void ConsortiaInfo(std::string_view consortiaName, int32_t grade, int64_t value,
                     std::string_view userName) override;
  void ConsortiaCanInvite(std::string_view userName, bool canInvite, int32_t value) override;
  void TimeBankTotal(int32_t value) override;
  void TimeBankCur(int32_t value) override;
  void LogonValidate(std::string_view text0, std::string_view keyList) override;
  void UpdatePlayerMoney(std::string_view userName, int64_t money) override;
  void UpdatePlayerGrade(std::string_view userName, const TGradeInfo& grade) override;
  void SetRoomPlayerInfo(IUpdateRoomPlayerInfo* receiver) override { roomPlayerInfo_ = receiver; }
  void ReleaseRoomPlayerInfo(IUpdateRoomPlayerInfo* receiver) override {
    if (roomPlayerInfo_ == receiver) roomPlayerInfo_ = nullptr;
  }

 protected:
  // Frees the controller (process_ becomes nullptr).
  virtual void FreeProcess() = 0;
  // Makes the controller of the hall screen.
  virtual void CreateProcess(VObject* owner, IHallProcess*& process) = 0;
  virtual std::unique_ptr<THallDisposer> CreateDisposer();
  virtual void UserAdded(std::string_view) {}
  // The hall's logon is complete ("[sh_Logon]", or the shared replay's own call).
  virtual void OnLogon(std::string_view text1, int32_t value2, int32_t value3, std::string_view text4);
  virtual void HandListener();

  AbstractScreen* Screen() const { return screen_; }
  IHallProcess* process_ = nullptr;

 private:
  class ListenerAdapter;

  void linkLost();
  void refreshRooms();
  void gatheredRefresh();
  void runGatheredRefresh();
  // The controller (or nullptr), after any refreshes still gathered for it.
  IHallProcess* controller();
  void finishMessage();
  void queueReady();
  void notEnoughMoneyMessage();
  void bindControllerEvents();
  void startSharedReplay();
  // The hot keys' developers' forms, modal over the hall.
  void showMsgTestServer();
  void showAddReplayData();
  bool sharedReplay(std::array<std::string, 6>* parts = nullptr) const;
  TReplayServer* replays() const;
  void sendPlainLogon();
  TSendEvent GetSendFunctionOfLink();
  // The boxes, counted so that a finish waits for the outermost one.
  void infoBox(const std::string& text, uint32_t ms);
  bool confirmBox(const std::string& text, uint32_t ms);
  void messageBox(const std::string& text, int code);
  struct BoxScope;
  // Changes a user in place, then lets the list re-sort and fire its event.
  template <typename Change>
  void changeUser(std::string_view name, Change change);

  AbstractScreen* screen_;
  THallDocServices services_;
  std::string gameCode2_;
  std::unique_ptr<THallTestDelay> delay_;
  std::string notEnoughMoneyText_;
  bool presentation_ = false;
  std::unique_ptr<TDispatcher> dispatcher_;
  std::unique_ptr<VCommManager> link_;
  std::unique_ptr<THallCommand> command_;
  std::unique_ptr<THallDisposer> disposer_;
  THallFinishCode finishCode_ = THallFinishCode::None;
  std::unique_ptr<VShortCutEngine> shortCuts_;
  bool linkLossShown_ = false;
  std::string linkErrorText_;
  std::unique_ptr<IIntervalTimer> keepAlive_;
  std::unique_ptr<THallData> hallData_;
  TtagJoinSelf join_;
  IUpdateRoomPlayerInfo* roomPlayerInfo_ = nullptr;
  std::unique_ptr<ListenerAdapter> listener_;
  std::unique_ptr<THallPhotoListener> photos_;
  std::string roomListState_;
  bool initFinished_ = false;
  bool logonSent_ = false;
  // The replay server whose reader the document gave its dispatcher to.
  TReplayServer* replayFeed_ = nullptr;
  // Open boxes of the document, and a finish that waits for them to close.
  int boxDepth_ = 0;
  bool finishWaiting_ = false;
  bool refreshPosted_ = false;
  bool allPending_ = false;
  bool roomsPending_ = false;
  // Expires with the document: a handler that showed a box checks it before going on.
  std::shared_ptr<char> life_ = std::make_shared<char>();
};
