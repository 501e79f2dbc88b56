#pragma once
// The scene controller of the game table. The table document makes it at its start and
// drives it through the table interfaces; the controller builds and changes the sprites of
// the table screen and plays sounds, and hands every user action back to the listener. It
// never sends a server command itself. Every event is shown as one chain of animation
// steps, one at a time, while the document's generic lock holds the next table message.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hall/ConsortiaCompeteSprite.h"
#include "hall/PetSprite.h"
#include "model/InPetType.h"
#include "model/InRoomType.h"
#include "shell/KRTGameProcess.h"
#include "table/ChainRunner.h"
#include "table/PaiRoomController.h"

class AbstractGraphicFactory;
class AbstractScreen;
class AbstractSurface;
class VBalanceSprite;
class VBitmapSprite;
class TPaiRoomForm;
class TTestDelay;
class VChatSprite;
class VRoomPlayerInfoSprite;
class VHandCardSpriteEx;
class VMBNHandCardSprite;
class VSystemTool;
class VZelvarLeagueSprite;
class VReplayControlSprite;
class TConsortiaMatchData;
class TPetMotiveSprite;

// Milliseconds of a count-down still to run: ms less the time since the message arrived at
// arrivalTick (across the tick's wrap), signed; 0 or less when its end lies in the past.
int64_t RemainingCountDownMs(int32_t ms, uint32_t arrivalTick, uint32_t now);

// The join value a replay's header carries, rounded; 0 when it is no number or does not fit
// in 32 bits.
int32_t ReplayJoinValue(double value);

// The controller's modal boxes; tests script them. Empty members show the real boxes.
struct TTableBoxes {
  // True for OK.
  std::function<bool(const std::string& text)> OkCancel;
  // Closes itself after ms.
  std::function<void(const std::string& text, uint32_t ms)> Info;
};
// The least time between two guild member requests, in ms.
inline constexpr uint32_t kTableMemberRequestMs = 60000;
// The line after the table's chat history.
std::string TableChatHistoryEnd();

// A cup's kind code: "LianShengWang" 0, "DaYingJia" 1, "QingGuangWang" 2, any other 3 (PK).
int32_t MatchCupKind(std::string_view kind);
// The PK cup's sign text, in either letter case (the match code is "Pk").
bool IsPKCupText(std::string_view text);
// span less the ms since `since` (across the tick's wrap); 0 or less once over.
int64_t MatchTimeLeft(int64_t span, uint32_t since, uint32_t now);

// The tint of the point cards won in a trick: redder once the result kind is 4 or 5.
TARGBColor32 PointCardTint(uint8_t resultKind);
// The voice a play earns, by the hand's rules (its trump suit and level), and the wait
// before its cards show: 400 ms with a voice or a lead of several cards, else 1 ms.
enum class TPlayVoice : uint8_t { None, Butt, SeriateButt, DiaoZhu, ShuaiCard };
TPlayVoice ChoosePlayVoice(VMBNHandCardSprite& rules, const TCardNoArray& cards, bool lead, int32_t& waitMs);

// The coins a losing seat's change flies to the money event's seat: one per join value
// begun, none for a gain, a change of 0 or a join value below 1, at most kMaxCoinsPerSeat.
inline constexpr int32_t kMaxCoinsPerSeat = 50;
int32_t CoinCount(int64_t change, int32_t unit);
// The sound a seat hears at the game's end: the banker's side wins with result kinds 0-2,
// the catching side with 3-5; other kinds play nothing.
inline constexpr uint8_t kResultSoundNone = 0, kResultSoundVictory = 1, kResultSoundLose = 2;
uint8_t ResultSoundFor(uint8_t resultKind, bool isBanker);
// A copy of what the screen's host control shows (its back buffer); null without a host.
std::unique_ptr<AbstractSurface> FreezeScreenPicture(AbstractScreen& screen, AbstractGraphicFactory& factory);

class TPaiRoomProcess : public TKRTGameProcess,
                        public IPaiRoomProcess_Game,
                        public IRoomWaitProcess_Base,
                        public IPetView,
                        public IPetControlListener,
                        public IPaiRoomProcess_Public {
 public:
  // Loads the table's resource lists; a missing list entry raises.
  explicit TPaiRoomProcess(const TPaiRoomProcessArgs& args);
  // Cuts the running chain (its calls run) before the screen goes.
  ~TPaiRoomProcess() override;

  // Builds the table, then the base's start.
  void Start() override;

  // ---- Seats and waiting --------------------------------------------------------------
  void RefreshPlayers() override;
  void QiJuIdChanged() override {}
  void AddChatLine(const std::string& from, const std::string& to, const std::string& text, uint8_t kind,
                   bool isPrivate) override;
  void PlayerReady(int32_t seat) override;
  void SeatCountDown(bool start, int32_t ms, uint32_t tick) override;
  void SetOnQijuStart(TRoomStartEvent) override {}
  void SetOnChat(TRoomChatEvent) override {}
  void SetOnConsortiaChat(TRoomChatEvent callback) override { OnConsortiaChat = std::move(callback); }
  void SetOnGroupChat(TRoomChatEvent) override {}
  void SetOnPlayerOut(TRoomPlayerOutEvent) override {}
  void SetOnAddFriend(TRoomNameEvent) override {}
  void SetOnExtraA(TRoomCallback) override {}
  void SetOnBlacklist(TRoomNameEvent) override {}
  void SetOnExtraB(TRoomCallback) override {}
  void SetOnChooseSeat(TRoomChooseSeatEvent) override {}
  // Stored, never called.
  void SetOnLockMessages(TRoomCallback callback) override { OnLockMessages = std::move(callback); }
  void SetOnUnlockMessages(TRoomCallback callback) override { OnUnlockMessages = std::move(callback); }
  void StartCountDown(int32_t seat, int32_t ms, uint32_t tick, bool bankFlag) override;
  void WaitGameStarted() override {}
  void PlayerStatusChanged(int32_t seat) override;
  void PlayerReturned(int32_t /*seat*/) override { RefreshPlayers(); }
  void GameEnded() override;
  void SetActiveSeat(int32_t seat) override;
  void SetAnimated(bool flag) override { Chains.SetAnimated(flag); }
  void SetOnChannelChat(TRoomChannelChatEvent) override {}
  void ServerReplace(int32_t seat, bool on) override;

  // ---- The game's phases ---------------------------------------------------------------
  void GameStarted() override;
  void DealCards() override;
  void AskBid(int32_t seat, bool mustBid, int32_t highestBid) override;
  void ShowBid(int32_t seat, int32_t points, int32_t value) override;
  void BidResult(int32_t bankerSeat, int32_t bidPoints, int32_t multiple) override;
  void ShowBottomCards(int32_t bankerSeat, const TCardNoArray& cards) override;
  void BuryDone(int32_t bankerSeat, const TCardNoArray& cards) override;
  void AskTrump(int32_t seat) override;
  void TrumpCalled(int32_t seat, uint8_t suit) override;
  void AllowGiveUp(int32_t seat, bool allowed) override;
  void GaveUp(int32_t seat) override;
  void AskPlay(int32_t seat, int32_t value2, bool follow, int32_t count, const TCardNoArray& forcedCards,
               const TCardNoArrayArray& followSets) override;
  void CardsPlayed(int32_t seat, int32_t trickNo, int32_t value3, const TCardNoArray& cards) override;
  void PlayRejected(int32_t seat, int32_t value2, const TCardNoArray& triedCards, const TCardNoArray& otherCards,
                    int32_t value5) override;
  void TrickResult(int32_t trickNo, int32_t winnerSeat, bool hasPoints, const TCardNoArray& pointCards) override;
  void BottomRevealed(int32_t seat, bool showPoints, const TCardNoArray& pointCards, int32_t factor,
                      const TCardNoArray& bottomCards) override;
  void ShowPoints(int32_t points, uint8_t resultKind) override;
  void SetListener(IPaiRoomListener* listener) override { Listener = listener; }
  void SortCards(const TCardNoArray& cards, TCardNoArray& sorted) override;
  void AskGuildInvite(const std::string& inviter, const std::string& guild, const std::string& target,
                      const std::string& title) override;
  void GuildInviteFailed(const std::string& target, const std::string& value1, const std::string& value2,
                         int32_t reason) override;
  void SetMatchTitle(const std::string& title, int32_t value1, int32_t value2, int32_t value3,
                     int32_t showSound) override;
  void MatchStarted() override;
  void MatchEvolveChanged() override;
  void ShowMatchCup(const std::string& kind, int64_t value, const std::string& guildName) override;
  void MatchEnded() override;
  void SetMatchRemainTime(int32_t ms) override;
  void GuildGainPoint(bool gained, int32_t points) override;
  void SetMatchPrize(int32_t value) override;

  // ---- Pets: each animation hands its pet back at once ---------------------------------
  void SetPetListener(IPetEventListener* listener) override;
  void RefreshPet(int32_t seat) override;
  void PetPropertyChanged(int32_t seat, bool canFeed, int64_t value) override;
  void PetHungry(int32_t seat) override;
  void PetActivated(int32_t seat) override;
  void PetDied(int32_t seat) override;
  void PetFed(int32_t seat, TPetEx* pet, int64_t money) override;
  void PetUpgraded(int32_t seat, TPetEx* pet, const std::array<int32_t, 3>& oldValues,
                   const std::array<int32_t, 3>& newValues, double oldScale, double newScale) override;
  void PetSpitMoney(int32_t seat, TPetEx* pet, const std::string& text, int64_t money) override;

  // ---- The pet panels of the own card ----------------------------------------------------
  void ShowPet() override;
  void AddPropertyPoint(int32_t property) override;
  void Feed() override;
  // The seat card's pet picture was clicked.
  void PetClicked(int32_t viewSeat);

  // ---- Replay playback at the table ------------------------------------------------------
  // Paused: sounds stop, and while no chain runs the clocks and turn markers pause; resumed:
  // they run again.
  void SetReplayPaused(bool paused);
  VReplayControlSprite* GetReplayControl() const;

  // ---- Chat --------------------------------------------------------------------------------
  // The user-list button's toggle: the names the picker offers, rebuilt.
  void RefreshNameList();
  // The user-list button's request: at most once per kTableMemberRequestMs.
  void RequestGuildMembers();
  const TStringArray& GetNameList() const { return NameList; }
  bool GetChatHistoryLoaded() const { return ChatHistoryLoaded; }
  void SetBoxes(TTableBoxes boxes) { Boxes = std::move(boxes); }

  // ---- The guild match --------------------------------------------------------------------
  TConsortiaCompeteSprite* GetCompeteBoard() const;
  // The queued cup celebrations (null when none runs) and the layer of the one playing.
  TAbstractAction* GetCupChain() const;
  AbstractSprite* GetCupLayer() const;

  // ---- Public operations --------------------------------------------------------------
  void ShowChongGuan(int32_t seat, int32_t value, const TCardNoArray& cards, const std::vector<int64_t>& amounts,
                     int32_t revenue) override;
  void ShowZhuInfo(int32_t seat, int32_t count, int32_t points) override;
  void JackpotChanged() override {}
  void TimeBankChanged(int32_t seat, int32_t bankMs, bool animate) override;

  // "[s_Player_Money]" only.
  bool HandlePlayerBusiness(std::string_view name) override;
  // The table asks the league nothing.
  void QueryLeague(WParam) override {}

  // ---- Used by every table show ----------------------------------------------------------
  void RunChain(std::unique_ptr<TAbstractAction> chain) { Chains.RunChain(std::move(chain)); }
  // A 1 ms wait on the layer: the head of most chains.
  std::unique_ptr<TAbstractAction> NewChain(int ms = 1);
  bool IsAnimated() const { return Chains.IsAnimated(); }
  bool IsSoundOn() const;
  void FlashMainWindow();
  void RaiseOverlays();
  void RaisePanels();
  // The league entry, made once at the table's place; null before the first refresh.
  VZelvarLeagueSprite* GetLeague() const;

  TPaiRoomForm* GetForm() const { return Form; }
  VSystemTool* GetSystemTool() const;
  VChatSprite* GetChatTool() const;
  TPaiShiData& GetData() const { return Data; }
  TTableChainRunner& GetChains() { return Chains; }
  bool GetSettlementShown() const { return SettlementShown; }
  // The settlement screen while it lives; the frozen table picture behind it.
  VBalanceSprite* GetSettlement() const;
  VBitmapSprite* GetFrozenPicture() const;
  // Tests replace the millisecond clock and the window flash.
  void SetTickSource(std::function<uint32_t()> now) { Now = std::move(now); }
  void SetFlashHook(std::function<void()> flash) { FlashHook = std::move(flash); }

 private:
  int32_t viewSeat(int32_t seat) const;
  void startClicked();
  void scheduleGradeAdvance(int32_t viewSeat);
  void refreshDeskColour();
  void refreshLeague();
  void fillCard(VRoomPlayerInfoSprite& card, const TPlayer& player);
  // The play button and the hand's play gesture: the selected cards, when there are any,
  // once per ask.
  void playCards();
  // The seat's pet animation is over at once: its pet goes back to the listener.
  void petShown(TPetEx* pet);
  // The opening's user actions and the bottom peek of the centre area.
  void bidChosen(int32_t points);
  void trumpChosen(uint8_t suit);
  void buryClicked();
  void bottomPeek();
  void bottomClose();
  // A replay is playing or paused (not stopped).
  bool replayPlaying() const;

  // ---- Chat, pets, replay, substitute (the table's extras) ---------------------------------
  void loadChatHistory();
  void wireChatExtras(VChatSprite& chat);
  // Every seat's pet sprite exists and follows the animation and sound switches.
  void petSync();
  TPetMotiveSprite* petOf(int32_t seat);
  void hookPetMoney(TPetMotiveSprite& pet);
  void petMoney(const std::string& owner, int64_t amount);
  // The pet signs and panels of the seat cards, at the start.
  void startPets();
  bool ownSeat(int32_t seat) const;
  // The playback bar and the table texts of the replay's header, at the start.
  void startReplay();
  void replayChainStarted();
  void replayChainEnded();
  // Stops the pets and the money pop-ups, unhooks the replay: the destructor's part.
  void stopExtras();
  bool okCancelBox(const std::string& text);

  // ---- The guild match ----------------------------------------------------------------------
  TConsortiaMatchData* ownMatch() const;
  std::string ownGuild() const;
  TMatchEvolveInfo ownEvolve() const;
  // Made on first use (its sound with the flag); placed above the memo every time.
  TConsortiaCompeteSprite* getBoard(bool withSound);
  void placeBoard();
  void raiseBoard();
  void titleShown(const std::string& guild);
  void rankQuery(int32_t rank, bool commit, int32_t& change);
  TMatchStartSprite* flare(bool start);
  void addCelebration(std::unique_ptr<TAbstractAction>& chain, int32_t kind);
  void addCupFlight(std::unique_ptr<TAbstractAction>& chain, const std::string& guild, int32_t sign);
  // Behind the running celebration, under the second lock until it ends.
  void queueCupChain(std::unique_ptr<TAbstractAction> chain);
  // RefreshPlayers' part: the cup signs and the own match on the board.
  void refreshMatchSigns();
  void stopGuildMatch();
  // The game's end: the board goes; the replay bar and the pets hide with the table.
  void freeCompeteBoard();
  void hideTableExtras();
  void infoBox(const std::string& text, uint32_t ms);
  // The big picture grows out of its centre, waits, and flies to target; then the calls.
  void flyIn(std::unique_ptr<TAbstractAction>& chain, AbstractSprite* picture, const TRect& target, bool withAlpha);

  // ---- Trick play ------------------------------------------------------------------------
  void giveUpClicked();
  void openHitHistory();
  // Cancels the trick-clear action (its rows are emptied now) and frees it on the layer.
  void retireTrickClear();
  // The seat's played row at its start place: shifted back by the slide when animated.
  VHandCardSpriteEx* placePlayedRow(int32_t view);
  // The own hand back to no mode, when there is one.
  void resetHandMode();
  // The points-won panel takes the point cards.
  void showPointCards(const TCardNoArray& pointCards);

  // ---- The hand's end ----------------------------------------------------------------------
  // An action that runs at once, outside the chains, kept until it is done.
  void runBeside(std::unique_ptr<TAbstractAction> action);
  void cancelSideActions();
  // The coins of the losing seats fly to the event's seat.
  void flyCoins(std::unique_ptr<TAbstractAction>& chain, int32_t seat, const std::vector<int64_t>& amounts);
  void playResultSound();
  // The table's picture behind the settlement, and every part of the table hidden.
  void freezeTable();

  TPaiShiData& Data;
  TTestDelay* DelayTester;
  TPaiRoomForm* Form = nullptr;  // a top-level sprite of the engine
  std::weak_ptr<const void> FormLife;
  std::weak_ptr<const void> SystemToolLife;
  VSystemTool* SystemTool = nullptr;
  VChatSprite* ChatTool = nullptr;
  std::weak_ptr<const void> ChatToolLife;
  VZelvarLeagueSprite* League = nullptr;
  std::weak_ptr<const void> LeagueLife;
  // Names the chat tool's user picker offers.
  TStringArray NameList;
  IPaiRoomListener* Listener = nullptr;
  IPetEventListener* PetListener = nullptr;
  bool SettlementShown = false;
  // The bury button's cards went out; set again by the next trump call.
  bool BurySent = false;
  bool PetsFrozen = false;
  TRoomChatEvent OnConsortiaChat;
  TRoomCallback OnLockMessages, OnUnlockMessages;
  TTableChainRunner Chains;
  std::function<uint32_t()> Now;
  std::function<void()> FlashHook;
  // The 4000 ms wait after a trick that empties the played rows; outside the chains.
  std::unique_ptr<TAbstractAction> TrickClear;
  // A play was sent and no answer or new ask has come yet.
  bool PlaySent = false;
  std::vector<std::unique_ptr<TAbstractAction>> SideActions;
  VBalanceSprite* SettlementScreen = nullptr;
  std::weak_ptr<const void> SettlementLife;
  VBitmapSprite* FrozenPicture = nullptr;
  std::weak_ptr<const void> FrozenLife;

  bool ChatHistoryLoaded = false;
  // The tick of the last guild member request; none before the first.
  std::optional<uint32_t> LastMemberRequest;
  std::array<std::unique_ptr<TAbstractAction>, 4> PetMoneyPopups;
  VReplayControlSprite* ReplayControl = nullptr;
  std::weak_ptr<const void> ReplayControlLife;
  TTableBoxes Boxes;
  TConsortiaCompeteSprite* Board = nullptr;
  std::weak_ptr<const void> BoardLife;
  TMatchStartSprite* StartFlare = nullptr;
  TMatchStartSprite* EndFlare = nullptr;
  std::weak_ptr<const void> StartFlareLife, EndFlareLife;
  std::unique_ptr<TActionManager> CupChains;
  // Finished celebrations while no layer was there to free them.
  std::vector<std::unique_ptr<TAbstractAction>> DoneCupChains;
  AbstractSprite* CupLayer = nullptr;
  std::weak_ptr<const void> CupLayerLife;
  std::unique_ptr<TAbstractAction> GainBanner;
  // Expires with the controller: a box's nested loop may free it.
  std::shared_ptr<const void> Life = std::make_shared<char>();
};
