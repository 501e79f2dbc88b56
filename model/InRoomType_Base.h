#pragma once
// One game table as every card game of the platform sees it: the players on the seats and
// the onlookers after them, each with a copy of the server's user record and the state of
// the current round, and the join data of the table. The model stores what the server
// reports and decides no rule of play. GUI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/unitInter.h"
#include "model/ConsortiaMatchData.h"
#include "model/InPetType.h"
#include "protocol/ServerRecords.h"

class TFriendList;
class TChatList;

using TGradeInfoArray = std::vector<TGradeInfo>;
using TIntegerArray = std::vector<int32_t>;

// Seat -1: the user sits at no seat of this table; a normal value, never an index.
inline constexpr int32_t kNoSeat = -1;
// Seats and onlookers together; a player index from outside at or above it is refused, so
// a bad seat message cannot make the table allocate without bound.
inline constexpr int32_t kMaxPlayerCount = 256;

class TPlayer_Base : public VObject {
 public:
  // The table's pet values, borrowed for the pet this player makes (either may be null).
  explicit TPlayer_Base(const int64_t* petValue64 = nullptr, const int32_t* petValue32 = nullptr);
  ~TPlayer_Base() override;

  // Clears the round flags, books the round money into the money and takes the last grade
  // of the round as the grade.
  virtual void ResetRound();
  // The empty seat: a zero record with sex 255, every flag and value of the round cleared,
  // pet and guild-match data freed.
  virtual void Clear();

  void GetName(std::string& name) const { name = user_.Name; }
  const std::string& Name() const { return user_.Name; }
  uint8_t GetSex() const { return user_.Sex; }
  int64_t GetMoney() const { return user_.Money; }
  void SetMoney(int64_t money) { user_.Money = money; }
  void GetUserValues(TVisualizeInfo& values) const { values = user_.Visualize; }
  void GetSoundRegion(std::string& folder) const { folder = user_.RegionFolder; }
  void GetText56(std::string& text) const { text = user_.RegionText; }
  void GetGradeInfo(TGradeInfo& grade) const { grade = user_.Grade; }
  void SetGradeInfo(const TGradeInfo& grade) { user_.Grade = grade; }
  // Appends to the grade history and raises the best gain of grade numbers in the round.
  void AddGradeChange(const TGradeInfo& grade);
  void SetConsortiaInfo(const TConsortiaInfo& info) { user_.Consortia = info; }
  bool IsEmpty() const { return user_.Name.empty(); }

  // The whole record, as a seat message stores it; the associator flag follows the record.
  void SetUser(const TtagUser& user);
  const TtagUser& GetUser() const { return user_; }

  void SetReady(bool flag) { ready_ = flag; }
  bool GetReady() const { return ready_; }
  // State 0 and state 1 exclude each other: setting one clears the other.
  void SetStatus0Flag(bool flag);
  void SetStatus1Flag(bool flag);
  void SetStatus2Flag(bool flag) { status2_ = flag; }
  bool GetStatus0Flag() const { return status0_; }
  bool GetStatus1Flag() const { return status1_; }
  bool GetStatus2Flag() const { return status2_; }
  void SetRoundMoney(int64_t money) { roundMoney_ = money; }
  int64_t GetRoundMoney() const { return roundMoney_; }
  const TGradeInfoArray& GetGradeHistory() const { return gradeHistory_; }
  void SetAssociator(bool flag) { associator_ = flag; }
  bool GetAssociator() const { return associator_; }
  void SetValue28(int32_t value) { bestGradeGain_ = value; }
  int32_t GetValue28() const { return bestGradeGain_; }
  void SetFlag32(bool flag) { roundFlag_ = flag; }
  bool GetFlag32() const { return roundFlag_; }

  // Made on first use, with the table's pet values and the player's name as its owner.
  TPet& GetPet();
  bool HasPet() const { return pet_ != nullptr; }
  // Made on first use.
  TConsortiaMatchData& GetConsortiaMatchData();
  bool HasConsortiaMatchData() const { return consortiaMatch_ != nullptr; }

 private:
  void clearBase();

  bool ready_ = false;
  bool status1_ = false;
  bool status0_ = false;
  int64_t roundMoney_ = 0;
  TGradeInfoArray gradeHistory_;
  bool status2_ = false;
  bool associator_ = false;
  int32_t bestGradeGain_ = 0;
  bool roundFlag_ = false;
  TtagUser user_;
  std::unique_ptr<TPet> pet_;
  std::unique_ptr<TConsortiaMatchData> consortiaMatch_;
  const int64_t* petValue64_;
  const int32_t* petValue32_;
};

// Zero-filled at creation; its meaning lies with the table document and the server.
struct RModePlay_Data {
  std::array<int32_t, 8> Values{};
};

class TPaiShiData_Base : public VObject {
 public:
  // A table with SeatCount empty players, after a round reset.
  TPaiShiData_Base();
  ~TPaiShiData_Base() override;

  virtual std::unique_ptr<TPlayer_Base> CreatePlayer();
  // The local user watches: the own index is an onlooker's.
  virtual bool IsMeLookOn() const;
  // name watches; false for a name at no index.
  virtual bool IsLookOn(std::string_view name) const;
  // Exchanges the players at a and b; nothing (logged) when either is not a player index.
  virtual void SwapSeats(int32_t a, int32_t b);
  // Clears the player at index; nothing when index is not a player index.
  virtual void ClearPlayer(int32_t index);
  virtual int32_t SeatCount() const { return 0; }
  virtual void ResetRound();

  int32_t PlayerCount() const { return static_cast<int32_t>(players_.size()); }
  // nullptr for an index that is not a player index.
  TPlayer_Base* GetPlayerByIndex(int32_t index) const;
  // The first index whose player bears name exactly (case-sensitive); -1 when none.
  int32_t FindSeatByName(std::string_view name) const;
  TPlayer_Base* FindPlayerByName(std::string_view name) const;
  // The index of the own name, searched on every call. When the own name is at no index
  // (a seat message replaced the local user's record) the index where it was last found is
  // kept, so callers never get a different seat by surprise; -1 before it was ever found.
  int32_t GetMySeat() const;

  // Grows the players to index + 1 when needed and copies user into the player at index.
  // An index below 0 or at kMaxPlayerCount or above is logged and refused (false).
  bool SetPlayer(int32_t index, const TtagUser& user);
  // Clears every player but the own one.
  void ClearOthers();
  // Copies info into the pet of the player named by its owner name; nullptr (nothing stored)
  // when no player has that name.
  TPlayer_Base* SetPetInfo(const TtagPetInfo& info);

  void SetPlaying(bool value) { playing_ = value; }
  bool GetPlaying() const { return playing_; }
  void SetFriendList(TFriendList* value) { friendList_ = value; }
  TFriendList* GetFriendList() const { return friendList_; }
  void SetValue16(int32_t value) { joinValue_ = value; }
  int32_t GetValue16() const { return joinValue_; }
  void SetRoomName(std::string_view value) { roomName_ = value; }
  const std::string& GetRoomName() const { return roomName_; }
  // A new own name forgets the seat the old one was found at.
  void SetMyName(std::string_view value);
  const std::string& GetMyName() const { return myName_; }
  void SetText28(std::string_view value) { joinText_ = value; }
  const std::string& GetText28() const { return joinText_; }
  void SetChatList(TChatList* value) { chatList_ = value; }
  TChatList* GetChatList() const { return chatList_; }
  // The four values of the game-start message: 36 the first, 40 the second, 48 the third,
  // 44 the fourth.
  void SetStartValue36(int32_t value) { startValue36_ = value; }
  void SetStartValue40(int32_t value) { startValue40_ = value; }
  void SetStartValue44(int32_t value) { startValue44_ = value; }
  void SetStartValue48(int32_t value) { startValue48_ = value; }
  int32_t GetStartValue36() const { return startValue36_; }
  int32_t GetStartValue40() const { return startValue40_; }
  int32_t GetStartValue44() const { return startValue44_; }
  int32_t GetStartValue48() const { return startValue48_; }
  void SetValue52(int32_t value) { endValue_ = value; }
  int32_t GetValue52() const { return endValue_; }
  void SetNameList(TStringArray* value) { nameList_ = value; }
  TStringArray* GetNameList() const { return nameList_; }
  int32_t GetResetConstant() const { return resetConstant_; }
  void SetText64(std::string_view value) { roundText_ = value; }
  const std::string& GetText64() const { return roundText_; }
  const std::string& GetLotteryText() const { return lotteryText_; }
  // The hall's own money, borrowed; the hall data outlives the table.
  void SetMoneyRef(const int64_t* value) { moneyRef_ = value; }
  // 0 while no reference is set.
  int64_t GetMoneyRefValue() const { return moneyRef_ ? *moneyRef_ : 0; }
  RModePlay_Data& GetModePlayData() { return *modePlay_; }
  int32_t GetModeValue() const { return modeValue_; }
  void SetPetValue64(int64_t value) { petValue64_ = value; }
  void SetPetValue32(int32_t value) { petValue32_ = value; }
  int64_t GetPetValue64() const { return petValue64_; }
  int32_t GetPetValue32() const { return petValue32_; }
  // Where every pet of the table reads the two values (a pet event is made like a pet).
  const int64_t* GetPetValue64Ref() const { return &petValue64_; }
  const int32_t* GetPetValue32Ref() const { return &petValue32_; }
  // Called by the table document after it stored the end value; does nothing.
  void EmptyHook() {}

 protected:
  struct DeferCreate {};
  // For subclasses: fills nothing yet, so their own CreatePlayer and ResetRound can run
  // from Initialize once they are constructed.
  explicit TPaiShiData_Base(DeferCreate);
  void Initialize();

  const int64_t* petValue64Ref() const { return &petValue64_; }
  const int32_t* petValue32Ref() const { return &petValue32_; }

 private:
  std::vector<std::unique_ptr<TPlayer_Base>> players_;
  bool playing_ = false;
  TFriendList* friendList_ = nullptr;
  int32_t joinValue_ = 0;
  std::string roomName_;
  std::string myName_;
  std::string joinText_;
  TChatList* chatList_ = nullptr;
  int32_t startValue36_ = 0;
  int32_t startValue40_ = 0;
  int32_t startValue44_ = 0;
  int32_t startValue48_ = 0;
  int32_t endValue_ = 0;
  TStringArray* nameList_ = nullptr;
  int32_t resetConstant_ = 0;
  std::string roundText_;
  std::string lotteryText_;
  const int64_t* moneyRef_ = nullptr;
  std::unique_ptr<RModePlay_Data> modePlay_;
  int32_t modeValue_ = 3;
  int64_t petValue64_ = 0;
  int32_t petValue32_ = 0;
  mutable int32_t lastMySeat_ = kNoSeat;
};

// ---- The interfaces between the table document and the table controller ----
//
// The document drives the controller through IRoomWaitProcess_Base (while the table waits
// for a game) and IPaiRoomProcess_Base (the seats during a game; IPaiRoomProcess_Game in
// InRoomType.h adds the game). The controller hands every user action back through
// IPaiRoomListener_Base / IPaiRoomListener or through the callbacks below, which the
// document gives it. Seats are the table's absolute seat indexes; ticks are the
// millisecond tick at which the dispatcher received the message.

// A callback without arguments (the message locks of the chain runner, the two spare
// setters no caller uses).
using TRoomCallback = std::function<void()>;
// Chat tool send: the chat tool's three texts (at the table the first is the room name).
using TRoomChatEvent =
    std::function<void(const std::string& name, const std::string& target, const std::string& text)>;
// Channel chat send.
using TRoomChannelChatEvent = std::function<void(const std::string& name, const std::string& text, uint8_t channel)>;
// The start button: the room name and the own seat.
using TRoomStartEvent = std::function<void(const std::string& roomName, int32_t seat)>;
// The return button: the room name, the own name and the own seat.
using TRoomPlayerOutEvent =
    std::function<void(const std::string& roomName, const std::string& playerName, int32_t seat)>;
// Add friend, blacklist: a player's name.
using TRoomNameEvent = std::function<void(const std::string& name)>;
using TRoomChooseSeatEvent = std::function<void(const std::string& text, int32_t value1, int32_t value2)>;

// The user's actions, from the controller to the document.
class IPaiRoomListener_Base {
 public:
  // "[cg_Qiju_Start]".
  virtual void QijuStart(const std::string& roomName, int32_t seat) = 0;
  // "[cg_Chat]"; blank runs of the text become one space.
  virtual void SendChat(const std::string& name, const std::string& target, const std::string& text) = 0;
  // "[c_Channel_Chat]".
  virtual void SendChannelChat(const std::string& name, const std::string& text, uint8_t channel) = 0;
  // "[cg_Qiju_PlayerOut]".
  virtual void QijuPlayerOut(const std::string& roomName, const std::string& playerName, int32_t seat) = 0;
  // The friend and blacklist requests: the document checks them and may ask the user first.
  virtual void AddFriend(const std::string& name) = 0;
  virtual void DeleteFriend(const std::string& name) = 0;
  virtual void AddBadMan(const std::string& name) = 0;
  virtual void DeleteBadMan(const std::string& name) = 0;
  // "[cg_Choose_Seat]".
  virtual void ChooseSeat(const std::string& text, int32_t value1, int32_t value2) = 0;
  // The dispatcher's generic lock, held while the controller shows one message.
  virtual void GenericLock() = 0;
  virtual void GenericUnlock() = 0;
  // Change no lock at the game table.
  virtual void HoldMessages() = 0;
  virtual void ReleaseMessages() = 0;
  // "[c_Update_Player_Money]", "[c_Update_Player_Grade]".
  virtual void UpdatePlayerMoney(const std::string& name) = 0;
  virtual void UpdatePlayerGrade(const std::string& name) = 0;

 protected:
  ~IPaiRoomListener_Base() = default;
};

// The document's orders to the controller while the table waits for a game.
class IRoomWaitProcess_Base {
 public:
  // After every seat or player change.
  virtual void RefreshPlayers() = 0;
  virtual void QiJuIdChanged() = 0;
  // isPrivate: sender and receiver given, different and not both at the table.
  virtual void AddChatLine(const std::string& from, const std::string& to, const std::string& text, uint8_t kind,
                           bool isPrivate) = 0;
  virtual void PlayerReady(int32_t seat) = 0;
  // The wait for the start: the seats not ready count down ms from tick when start is set.
  virtual void SeatCountDown(bool start, int32_t ms, uint32_t tick) = 0;
  virtual void SetOnQijuStart(TRoomStartEvent callback) = 0;
  virtual void SetOnChat(TRoomChatEvent callback) = 0;
  virtual void SetOnConsortiaChat(TRoomChatEvent callback) = 0;
  virtual void SetOnGroupChat(TRoomChatEvent callback) = 0;
  virtual void SetOnPlayerOut(TRoomPlayerOutEvent callback) = 0;
  virtual void SetOnAddFriend(TRoomNameEvent callback) = 0;
  virtual void SetOnExtraA(TRoomCallback callback) = 0;
  virtual void SetOnBlacklist(TRoomNameEvent callback) = 0;
  virtual void SetOnExtraB(TRoomCallback callback) = 0;
  virtual void SetOnChooseSeat(TRoomChooseSeatEvent callback) = 0;
  virtual void SetOnLockMessages(TRoomCallback callback) = 0;
  virtual void SetOnUnlockMessages(TRoomCallback callback) = 0;
  // One seat's clock: ms from tick; bankFlag lets the own time bank take over. (seat, 0, 0,
  // false) stops the seat's clock.
  virtual void StartCountDown(int32_t seat, int32_t ms, uint32_t tick, bool bankFlag) = 0;
  virtual void WaitGameStarted() = 0;

 protected:
  ~IRoomWaitProcess_Base() = default;
};

// The document's orders to the controller about the seats during a game.
class IPaiRoomProcess_Base {
 public:
  virtual void RefreshPlayers() = 0;
  virtual void QiJuIdChanged() = 0;
  virtual void AddChatLine(const std::string& from, const std::string& to, const std::string& text, uint8_t kind,
                           bool isPrivate) = 0;
  // A seat fled or lost its link, "[sg_Runaway]".
  virtual void PlayerStatusChanged(int32_t seat) = 0;
  virtual void PlayerReturned(int32_t seat) = 0;
  // The game is over: the settlement shows; the document holds its messages meanwhile.
  virtual void GameEnded() = 0;
  virtual void SetActiveSeat(int32_t seat) = 0;
  // False while the document skips ahead: every show then completes at once, silently.
  virtual void SetAnimated(bool flag) = 0;
  virtual void SetOnChat(TRoomChatEvent callback) = 0;
  virtual void SetOnConsortiaChat(TRoomChatEvent callback) = 0;
  virtual void SetOnGroupChat(TRoomChatEvent callback) = 0;
  virtual void SetOnChannelChat(TRoomChannelChatEvent callback) = 0;
  virtual void SetOnPlayerOut(TRoomPlayerOutEvent callback) = 0;
  virtual void SetOnAddFriend(TRoomNameEvent callback) = 0;
  virtual void SetOnExtraA(TRoomCallback callback) = 0;
  virtual void SetOnBlacklist(TRoomNameEvent callback) = 0;
  virtual void SetOnExtraB(TRoomCallback callback) = 0;
  virtual void SetOnChooseSeat(TRoomChooseSeatEvent callback) = 0;
  virtual void SetOnLockMessages(TRoomCallback callback) = 0;
  virtual void SetOnUnlockMessages(TRoomCallback callback) = 0;
  virtual void StartCountDown(int32_t seat, int32_t ms, uint32_t tick, bool bankFlag) = 0;
  // The server plays for seat (on) or stops doing so.
  virtual void ServerReplace(int32_t seat, bool on) = 0;

 protected:
  ~IPaiRoomProcess_Base() = default;
};
