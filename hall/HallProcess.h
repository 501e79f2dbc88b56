#pragma once
// The hall screen's controller: the ring of ten tables a page with its paging, the own
// player card, the friend and blacklist panel, the queue panel, the guild-invite button
// and the window tool bar, all built in code on the hall's resource lists and filled from
// the hall data the document keeps. It never sends anything: user actions leave through
// the events the document sets and through the document's listener.
//
// Boxes run a nested message loop, and the hall may end while one is open. So the
// controller is freed through FreeHallProcess: while one of its boxes or handlers still
// runs, the free waits until the outermost has returned and then happens from the message
// loop; a handler never fires an event after a box once its controller is to go.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hall/HallInterfaces.h"
#include "shell/KRTGameProcess.h"

class THallData;
class TUser;
class VBitmapSprite;
class VButtonSprite;
class VButtonHintSprite;
class VFriendListSprite;
class VHallChatSprite;
class VHallPlayerInfoSprite;
class VQueueSprite;
class VReplayListSprite;
class VRoomListSprite;
class VScrollBarSprite;
class VSoundButtonSprite;
class VSystemTool;
class TConsortiaAffiche;
class VZelvarLeagueSprite;

// The boxes the controller shows; each member may run a nested loop. Empty members use
// the client's modal boxes (widgets/UnitfrmMessageBox.h). Texts are box markup.
struct THallBoxes {
  // True on OK, with text set to what was typed.
  std::function<bool(const std::string& prompt, std::string& text)> InputBox;
  // OK/Cancel; invite shows the invite button instead of OK. True on OK.
  std::function<bool(const std::string& text, bool invite)> ConfirmBox;
  std::function<void(const std::string& text)> MessageBox;
  // Closes itself after ms answering answerOk.
  std::function<bool(const std::string& text, uint32_t ms, bool answerOk)> TimedOkBox;
};

// The millisecond tick the guild member request is timed with.
using THallTickSource = std::function<uint32_t()>;

// The friend panel's tabs.
inline constexpr uint8_t kFriendTab = 0;
inline constexpr uint8_t kBlacklistTab = 1;
// The least time between two guild member requests, in ms.
inline constexpr uint32_t kGuildMemberRequestMs = 60000;

class THallProcess : public TKRTGameProcess, public IHallProcess {
 public:
  THallProcess(VObject* owner, AbstractScreen* screen);
  ~THallProcess() override;

  // ---- IHallProcess ---------------------------------------------------------------------
  void LoadResources(THallData& HallData) override;
  void Start() override;
  void RefreshAll() override;
  void RefreshFriendPanel() override;
  void RefreshRooms() override;
  void RefreshContacts() override;
  void SetJackpotMoney(int64_t) override {}
  void SetJackpotText(int32_t, const std::string&) override {}
  void SetLotteryText(const std::string&) override {}
  void SetListener(IHallListener* Listener) override { listener_ = Listener; }
  void AddChatLine(const std::string& From, const std::string& To, const std::string& Text, uint8_t Kind,
                   bool Directed) override;
  const THallFinishEvent& GetOnFinish() const override { return TProcessCtrl::GetOnFinish(); }
  void SetOnFinish(THallFinishEvent Event) override { TProcessCtrl::SetOnFinish(std::move(Event)); }
  void NotifyNotEnoughMoney() override {}
  void InitFinished() override {}
  std::string GetRoomListState() override;
  void SetRoomListState(const std::string& State) override;
  void ShowGroupUserList(const TStringArray&) override {}
  void AskGroupInvite(const std::string&, int32_t) override {}
  void OwnGroupJoined() override {}
  void SetRoomPage(int32_t Page) override;
  void ShowConsortiaAffiche(const std::string& Text) override;
  void AskConsortiaInvite(const std::string& Inviter, const std::string& Guild, const std::string& Invitee,
                          const std::string& Title) override;
  void RefreshLeagueList(int32_t Value, int32_t Ignored) override;
  void ShowInviteResult(int32_t Kind) override;
  void SetInviteLetterCount(int32_t Count) override;
  void SetOnJoinRoom(THallRoomEvent Event) override { onJoinRoom_ = std::move(Event); }
  void SetOnExit(THallNotifyEvent Event) override { onExit_ = std::move(Event); }
  void SetOnBack(THallNotifyEvent Event) override { onBack_ = std::move(Event); }
  void SetOnChat(THallChatEvent Event) override { onChat_ = std::move(Event); }
  void SetOnConsortiaChat(THallChatEvent Event) override { onConsortiaChat_ = std::move(Event); }
  void SetOnGroupChat(THallChatEvent) override {}
  void SetOnChannelChat(THallChannelChatEvent) override {}
  void SetOnAddFriend(THallNameEvent Event) override { onAddFriend_ = std::move(Event); }
  void SetOnDeleteFriend(THallNameEvent Event) override { onDeleteFriend_ = std::move(Event); }
  void SetOnAddBadMan(THallNameEvent Event) override { onAddBadMan_ = std::move(Event); }
  void SetOnDeleteBadMan(THallNameEvent Event) override { onDeleteBadMan_ = std::move(Event); }
  void SetOnAutoJoin(THallNotifyEvent Event) override { onAutoJoin_ = std::move(Event); }
  void SetOnCreateRoom(THallRoomEvent Event) override { onCreateRoom_ = std::move(Event); }
  void SetOnQueue(THallQueueEvent Event) override { onQueue_ = std::move(Event); }

  // ---- The scene-controller base ---------------------------------------------------------
  // Only "[s_Player_Money]", while the own card exists: the stored message's money for the
  // name on the card. A short message or a money that is no number changes nothing.
  bool HandlePlayerBusiness(std::string_view name) override;
  // The hall asks nothing of the league services.
  void QueryLeague(WParam) override {}

  // ---- The screen's own operations -------------------------------------------------------
  void SelectFriendTab(VSoundButtonSprite* button);
  void RefreshBlacklist();
  // Filter off, then the tables.
  void ShowAllRooms();
  // A table's name, or empty for a cell without a table.
  void RoomClicked(const std::string& roomName);
  void AddClicked();
  void DeleteClicked();
  void InviteClicked();
  void QueueClicked(uint8_t join);
  void RoomPageChanged();
  // At most once per kGuildMemberRequestMs while the own user has a guild.
  void RequestGuildMembers();
  void LoadChatHistory();
  // A blank sprite over the whole screen until the scene ends; made once.
  void ShowBlocker();
  // Hides a shown replay list; shows a hidden one reloaded with the own games, in front.
  void ReplayClicked();
  // The league button was clicked: the replay list makes way for its panel.
  void LeagueOpened();
  // A recorded game starts playing: the hall below takes no more input.
  void ReplayPlayRequested();
  // Free when the name is empty, or fewer than 4 players and not playing.
  static bool IsFreeRoom(const TtagRoom& room);

  void SetBoxes(THallBoxes boxes) { boxes_ = std::move(boxes); }
  void SetTickSource(THallTickSource source) { tick_ = std::move(source); }
  bool ChatHistoryLoaded() const { return chatHistoryLoaded_; }
  bool FreeTablesOnly() const { return freeTablesOnly_; }
  uint8_t FriendTab() const { return friendTab_; }
  const TStringArray& Contacts() const { return contacts_; }
  THallData* HallData() const { return data_; }
  IHallListener* Listener() const { return listener_; }

  // The parts, for the document's panels and for tests; null before Start.
  VBitmapSprite* Background() const { return background_; }
  VBitmapSprite* PlayerShadow() const { return playerShadow_; }
  VBitmapSprite* NoticeBackground() const { return noticeBackground_; }
  VHallPlayerInfoSprite* OwnCard() const { return ownCard_; }
  VBitmapSprite* FriendPanelBackground() const { return friendPanelBackground_; }
  AbstractSprite* FriendPanel() const { return friendPanel_; }
  VSoundButtonSprite* FriendsTabButton() const { return friendsTabButton_; }
  VSoundButtonSprite* BlacklistTabButton() const { return blacklistTabButton_; }
  VFriendListSprite* FriendList() const { return friendList_; }
  VScrollBarSprite* FriendScrollBar() const { return friendScrollBar_; }
  VButtonHintSprite* AddButton() const { return addButton_; }
  VButtonHintSprite* DeleteButton() const { return deleteButton_; }
  VRoomListSprite* RoomGrid() const { return roomGrid_; }
  VSoundButtonSprite* PriorButton() const { return priorButton_; }
  VSoundButtonSprite* NextButton() const { return nextButton_; }
  AbstractSprite* MaskLayer() const { return maskLayer_; }
  VQueueSprite* Queue() const { return queue_; }
  VButtonHintSprite* InviteButton() const { return inviteButton_; }
  VSystemTool* ToolBar() const { return toolBar_; }
  VHallChatSprite* ChatTool() const { return chatTool_; }
  AbstractSprite* Blocker() const { return blocker_; }
  // Shown only while replays are written.
  VButtonSprite* ReplayButton() const { return replayButton_; }
  VReplayListSprite* ReplayList() const { return replayList_; }
  VZelvarLeagueSprite* League() const { return league_; }
  // Null until the first guild notice.
  TConsortiaAffiche* GuildNotice() const { return guildNotice_; }

 private:
  friend void FreeHallProcess(THallProcess* process);
  // Held by every handler and box of the controller: the controller is not freed while
  // one runs.
  class TBusy;

  void buildScreen();
  void buildFriendPanel();
  void buildChatTool();
  void buildRoomGrid();
  TUser* ownUser() const;
  std::string ownGuild() const;
  void showOwnUser(const TtagUser& user);
  // The box services, each falling back to the client's own box.
  bool inputBox(const std::string& prompt, std::string& text);
  bool confirmBox(const std::string& text, bool invite);
  void messageBox(const std::string& text);
  bool timedOkBox(const std::string& text, uint32_t ms, bool answerOk);
  uint32_t now() const;
  // Once the free waits, nothing more is fired.
  bool going() const { return doomed_; }
  void released();

  THallData* data_ = nullptr;
  IHallListener* listener_ = nullptr;
  VBitmapSprite* background_ = nullptr;
  VZelvarLeagueSprite* league_ = nullptr;
  TConsortiaAffiche* guildNotice_ = nullptr;
  VSystemTool* toolBar_ = nullptr;
  VHallChatSprite* chatTool_ = nullptr;
  TStringArray contacts_;
  VBitmapSprite* playerShadow_ = nullptr;
  VHallPlayerInfoSprite* ownCard_ = nullptr;
  uint8_t friendTab_ = kFriendTab;
  VButtonHintSprite* addButton_ = nullptr;
  VButtonHintSprite* deleteButton_ = nullptr;
  VSoundButtonSprite* friendsTabButton_ = nullptr;
  VSoundButtonSprite* blacklistTabButton_ = nullptr;
  VSoundButtonSprite* priorButton_ = nullptr;
  VSoundButtonSprite* nextButton_ = nullptr;
  VRoomListSprite* roomGrid_ = nullptr;
  VBitmapSprite* friendPanelBackground_ = nullptr;
  AbstractSprite* friendPanel_ = nullptr;
  VFriendListSprite* friendList_ = nullptr;
  VScrollBarSprite* friendScrollBar_ = nullptr;
  VQueueSprite* queue_ = nullptr;
  THallRoomEvent onJoinRoom_;
  THallNameEvent onAddFriend_, onDeleteFriend_, onAddBadMan_, onDeleteBadMan_;
  THallNotifyEvent onAutoJoin_;
  THallRoomEvent onCreateRoom_;
  bool freeTablesOnly_ = false;
  THallQueueEvent onQueue_;
  VButtonHintSprite* inviteButton_ = nullptr;
  VBitmapSprite* noticeBackground_ = nullptr;
  AbstractSprite* maskLayer_ = nullptr;
  AbstractSprite* blocker_ = nullptr;
  VButtonSprite* replayButton_ = nullptr;
  VReplayListSprite* replayList_ = nullptr;
  bool chatHistoryLoaded_ = false;
  uint32_t lastMemberRequest_ = 0;
  bool memberRequestSent_ = false;

  THallNotifyEvent onExit_, onBack_;
  THallChatEvent onChat_, onConsortiaChat_;
  THallBoxes boxes_;
  THallTickSource tick_;
  int32_t busy_ = 0;
  bool doomed_ = false;
  bool freePosted_ = false;
};

// Frees the controller now, or once its outermost running box or handler has returned
// (then from the message loop). Null does nothing.
void FreeHallProcess(THallProcess* process);

struct THallProcessDeleter {
  void operator()(THallProcess* process) const { FreeHallProcess(process); }
};
// How the hall document owns its controller.
using THallProcessPtr = std::unique_ptr<THallProcess, THallProcessDeleter>;

// A controller on the screen (may be null in tests) for the owner.
THallProcessPtr CreateHallProcess(VObject* owner, AbstractScreen* screen);
