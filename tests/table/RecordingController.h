/*
 * One object plays the whole table screen for the document. Calls come in through the interface
 * overrides and go through add into a vector the test owns. Actions go back when a test calls one
 * of the stored callbacks, or uses Listener or PetListener. These stay empty or null until the
 * document sets them, so code that may run earlier has to check first. A derived controller can
 * call the recording method first and then answer through Listener, as TRobotController does.
 */
#pragma once
// A table controller that records every call the document makes as one line of text, so
// tests compare whole call sequences. It keeps the callbacks the document hands it and
// can answer the pet animations late.

#include <string>
#include <vector>

#include "table/PaiRoomController.h"

// Where two of these interfaces declare the same method, such as RefreshPlayers, one override
// serves both. A document that refreshes through each interface therefore leaves two equal lines,
// and the tests count on the pair.
class TRecordingController : public TProcessCtrl,
                                   public IPaiRoomProcess_Game,
                                   public IRoomWaitProcess_Base,
                                   public IPetView,
                                   public IPaiRoomProcess_Public,
                                   public IBusinessHandlerInterface {
 public:
  // Every line goes to log, which outlives the controller (the document frees it).
  explicit TRecordingController(std::vector<std::string>& log) : log_(log) {}
  // This line shows when the document lets the controller go: after a settled game it has to come
  // before the lines of the rebuilt one. Since it writes to the log, the vector must still exist
  // at this point.
  ~TRecordingController() override { add("~controller"); }

  // The document calls this before it hands over its listeners, so Listener and PetListener are
  // still null here. The log of a start begins with "Start" and "SetAnimated 1", and the two
  // listener lines follow later.
  void Start() override;

  // IRoomWaitProcess_Base and IPaiRoomProcess_Base (lines start with "wait." or nothing).
  void RefreshPlayers() override { add("RefreshPlayers"); }
  void QiJuIdChanged() override { add("QiJuIdChanged"); }
  void AddChatLine(const std::string& from, const std::string& to, const std::string& text, uint8_t kind,
                   bool isPrivate) override;
  void PlayerReady(int32_t seat) override { add("PlayerReady " + std::to_string(seat)); }
  void SeatCountDown(bool start, int32_t ms, uint32_t tick) override;
  // The callback setters write no line, so handing them over does not show in the compared
  // sequences. Each takes its callback by value and moves it into the field.
  void SetOnQijuStart(TRoomStartEvent callback) override { OnQijuStart = std::move(callback); }
  // The plain, consortia and group chat callbacks share one type, so the compiler would not notice
  // a mix-up. They are kept apart because each sends a different command: [cg_Chat],
  // [c_Consortia_Chat] and [c_Group_Chat].
  void SetOnChat(TRoomChatEvent callback) override { OnChat = std::move(callback); }
  void SetOnConsortiaChat(TRoomChatEvent callback) override { OnConsortiaChat = std::move(callback); }
  void SetOnGroupChat(TRoomChatEvent callback) override { OnGroupChat = std::move(callback); }
  void SetOnPlayerOut(TRoomPlayerOutEvent callback) override { OnPlayerOut = std::move(callback); }
  void SetOnAddFriend(TRoomNameEvent callback) override { OnAddFriend = std::move(callback); }
  // The two extra callbacks are dropped at once, so a test has no way to raise them.
  void SetOnExtraA(TRoomCallback) override {}
  void SetOnBlacklist(TRoomNameEvent callback) override { OnBlacklist = std::move(callback); }
  void SetOnExtraB(TRoomCallback) override {}
  void SetOnChooseSeat(TRoomChooseSeatEvent callback) override { OnChooseSeat = std::move(callback); }
  void SetOnLockMessages(TRoomCallback callback) override { OnLock = std::move(callback); }
  void SetOnUnlockMessages(TRoomCallback callback) override { OnUnlock = std::move(callback); }
  void StartCountDown(int32_t seat, int32_t ms, uint32_t tick, bool bankFlag) override;
  void WaitGameStarted() override { add("WaitGameStarted"); }
  void PlayerStatusChanged(int32_t seat) override { add("PlayerStatusChanged " + std::to_string(seat)); }
  void PlayerReturned(int32_t seat) override { add("PlayerReturned " + std::to_string(seat)); }
  void GameEnded() override { add("GameEnded"); }
  // Written for every call, even when the seat is the same as before. A test can thus read the
  // turn from the last line, such as "SetActiveSeat 2".
  void SetActiveSeat(int32_t seat) override { add("SetActiveSeat " + std::to_string(seat)); }
  // The std::string around the first text is needed: both operands would otherwise be character
  // pointers, which cannot be added.
  void SetAnimated(bool flag) override { add(std::string("SetAnimated ") + (flag ? "1" : "0")); }
  void SetOnChannelChat(TRoomChannelChatEvent callback) override { OnChannelChat = std::move(callback); }
  void ServerReplace(int32_t seat, bool on) override;

  // IPaiRoomProcess_Game.
  void GameStarted() override { add("GameStarted"); }
  // Calls without arguments are logged as the bare method name, so an exact comparison must not
  // expect a blank at the end.
  void DealCards() override { add("DealCards"); }
  void AskBid(int32_t seat, bool mustBid, int32_t highestBid) override;
  void ShowBid(int32_t seat, int32_t points, int32_t value) override;
  void BidResult(int32_t bankerSeat, int32_t bidPoints, int32_t multiple) override;
  void ShowBottomCards(int32_t bankerSeat, const TCardNoArray& cards) override;
  void BuryDone(int32_t bankerSeat, const TCardNoArray& cards) override;
  void AskTrump(int32_t seat) override { add("AskTrump " + std::to_string(seat)); }
  void TrumpCalled(int32_t seat, uint8_t suit) override;
  void AllowGiveUp(int32_t seat, bool allowed) override;
  void GaveUp(int32_t seat) override { add("GaveUp " + std::to_string(seat)); }
  void AskPlay(int32_t seat, int32_t value2, bool follow, int32_t count, const TCardNoArray& forcedCards,
               const TCardNoArrayArray& followSets) override;
  void CardsPlayed(int32_t seat, int32_t trickNo, int32_t value3, const TCardNoArray& cards) override;
  void PlayRejected(int32_t seat, int32_t value2, const TCardNoArray& triedCards, const TCardNoArray& otherCards,
                    int32_t value5) override;
  void TrickResult(int32_t trickNo, int32_t winnerSeat, bool hasPoints, const TCardNoArray& pointCards) override;
  void BottomRevealed(int32_t seat, bool showPoints, const TCardNoArray& pointCards, int32_t factor,
                      const TCardNoArray& bottomCards) override;
  void ShowPoints(int32_t points, uint8_t resultKind) override;
  void SetListener(IPaiRoomListener* listener) override;
  // Reverses the list, so a test sees that the document used it.
  void SortCards(const TCardNoArray& cards, TCardNoArray& sorted) override;
  void AskGuildInvite(const std::string& inviter, const std::string& guild, const std::string& target,
                      const std::string& title) override;
  void GuildInviteFailed(const std::string& target, const std::string& value1, const std::string& value2,
                         int32_t reason) override;
  void SetMatchTitle(const std::string& title, int32_t value1, int32_t value2, int32_t value3,
                     int32_t showSound) override;
  void MatchStarted() override { add("MatchStarted"); }
  void MatchEvolveChanged() override { add("MatchEvolveChanged"); }
  void ShowMatchCup(const std::string& kind, int64_t value, const std::string& guildName) override;
  void MatchEnded() override { add("MatchEnded"); }
  void SetMatchRemainTime(int32_t ms) override { add("SetMatchRemainTime " + std::to_string(ms)); }
  void GuildGainPoint(bool gained, int32_t points) override;
  void SetMatchPrize(int32_t value) override { add("SetMatchPrize " + std::to_string(value)); }

  // IPetView: the animations keep their pet for AnswerPets.
  void SetPetListener(IPetEventListener* listener) override;
  void RefreshPet(int32_t seat) override { add("RefreshPet " + std::to_string(seat)); }
  void PetPropertyChanged(int32_t seat, bool canFeed, int64_t value) override;
  void PetHungry(int32_t seat) override { add("PetHungry " + std::to_string(seat)); }
  void PetActivated(int32_t seat) override { add("PetActivated " + std::to_string(seat)); }
  void PetDied(int32_t seat) override { add("PetDied " + std::to_string(seat)); }
  void PetFed(int32_t seat, TPetEx* pet, int64_t money) override;
  void PetUpgraded(int32_t seat, TPetEx* pet, const std::array<int32_t, 3>& oldValues,
                   const std::array<int32_t, 3>& newValues, double oldScale, double newScale) override;
  void PetSpitMoney(int32_t seat, TPetEx* pet, const std::string& text, int64_t money) override;
  // Hands every kept pet back through PetShown, oldest first.
  void AnswerPets();

  // IPaiRoomProcess_Public.
  void ShowChongGuan(int32_t seat, int32_t value, const TCardNoArray& cards, const std::vector<int64_t>& amounts,
                     int32_t revenue) override;
  void ShowZhuInfo(int32_t seat, int32_t count, int32_t points) override;
  void JackpotChanged() override { add("JackpotChanged"); }
  void TimeBankChanged(int32_t seat, int32_t bankMs, bool animate) override;

  bool HandleBusiness(std::string_view name) override;

  // Both listeners belong to the document and are not freed here. A null from the document clears
  // them again, so test the pointer before each use.
  IPaiRoomListener* Listener = nullptr;
  IPetEventListener* PetListener = nullptr;
  // These pointers are not owned either, so a pet has to stay alive until AnswerPets has run. A
  // pet that was fed and then upgraded stands here twice and is reported twice.
  std::vector<TPetEx*> PendingPets;
  // Start raises this text when it is not empty.
  std::string StartFailure;
  // Calling one of these callbacks acts as the user's press on the screen: OnQijuStart with room
  // T1 and seat 0 makes the document send [cg_Qiju_Start] with both values.
  TRoomStartEvent OnQijuStart;
  TRoomChatEvent OnChat, OnConsortiaChat, OnGroupChat;
  TRoomChannelChatEvent OnChannelChat;
  TRoomPlayerOutEvent OnPlayerOut;
  TRoomNameEvent OnAddFriend, OnBlacklist;
  TRoomChooseSeatEvent OnChooseSeat;
  // To be called in pairs: OnLock raises the dispatcher's generic count by one and OnUnlock lowers
  // it again, so a single call leaves the count off balance for the rest of the test.
  TRoomCallback OnLock, OnUnlock;

 private:
  // The recording methods all write through here, so the lines stand in the order of the calls.
  void add(std::string line) { log_.push_back(std::move(line)); }

  // A reference, so the lines stay readable after the controller is gone, and a rebuilt controller
  // given the same vector continues the same sequence.
  std::vector<std::string>& log_;
};

// "5;18;44": cards as their numbers.
std::string CardsText(const TCardNoArray& cards);
