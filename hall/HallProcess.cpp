/*
 * Builds the hall screen from sprites, fills it from the borrowed hall data and turns clicks into
 * the document's events or listener calls. Resources and data must be given before the start;
 * refreshes that come earlier return without effect. The sprites belong to the controller, while
 * the user list keeps pointers into the hall data and to the contact names held here. Handlers and
 * modal boxes can lead to the hall being left while they run, so they hold a busy count, and
 * deletion waits until that count is back at zero.
 */
#include "hall/HallProcess.h"

#include <algorithm>
#include <array>

#include "foundation/IniFile.h"
#include "foundation/LocalCfg.h"
#include "foundation/NumberText.h"
#include "graphics/ScreenScale.h"
#include "hall/ChatSprite.h"
#include "hall/ConsortiaCompeteSprite.h"
#include "hall/HallViews.h"
#include "hall/PlayerInfoSprite.h"
#include "hall/PlayerVisualize.h"
#include "hall/ReplaySprite.h"
#include "hall/ZelvarLeagueSprite.h"
#include "model/InHallType.h"
#include "platform/DebugOutput.h"
#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"
#include "protocol/ProtoDataContain.h"
#include "shell/ServerListSprite.h"
#include "shell/SystemTool.h"
#include "sprites/ScreenInter.h"
#include "widgets/HintSprite.h"
#include "widgets/MemoSprite.h"
#include "widgets/ScrollBarSprite.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

// Must equal the number of places ringPlaces returns: 4 in row 0, 2 in row 1 and 4 in row 2.
constexpr int32_t kRoomCells = 10;
// Before scaling. Four columns make 720 and three rows 540, the grid size set in buildRoomGrid.
constexpr int32_t kRoomCellSize = 180;

// Takes unscaled layout coordinates and scales them here, so callers must not scale them first.
void place(AbstractSprite& s, int32_t x, int32_t y) { s.SetPos(ScaleSize(x), ScaleSize(y)); }

// The ring of the grid: rows 0-2, columns 0-3, without the middle of row 1.
std::vector<TPoint> ringPlaces() {
  // The places run row by row, and a cell's index picks its place. Before scaling, index 3 is at
  // (540, 0), index 4 at (0, 180), index 5 at (540, 180) and index 6 at (0, 360).
  std::vector<TPoint> places;
  for (int32_t row = 0; row <= 2; ++row)
    for (int32_t col = 0; col <= 3; ++col)
      if (row != 1 || col == 0 || col == 3) places.push_back({col * ScaleSize(kRoomCellSize), row * ScaleSize(kRoomCellSize)});
  return places;
}

std::unique_ptr<VBitmapSprite> picture(AbstractSurface* surface, int32_t x, int32_t y) {
  auto sprite = std::make_unique<VBitmapSprite>(surface);
  sprite->FitToSurface();
  place(*sprite, x, y);
  return sprite;
}

// Uses the sizes as given; unlike place, it leaves any scaling to the caller.
std::unique_ptr<AbstractSprite> plainSprite(int32_t width, int32_t height) {
  auto sprite = std::make_unique<AbstractSprite>();
  sprite->SetWidth(width);
  sprite->SetHeight(height);
  return sprite;
}

// The colour tags of the hall's boxes.
constexpr std::string_view kGreyTag = "{\\\\style=\\c$D3D5E1}";
constexpr std::string_view kBlueTag = "{\\\\style=\\c$7C89ED}";
constexpr std::string_view kTitleTag = "{\\\\style=\\c$98E1FF}";
constexpr std::string_view kGuildTag = "{\\\\style=\\c$FB85FD}";

constexpr std::string_view kPlayerMoney = "[s_Player_Money]";

}  // namespace

// Marks the controller as in use for the length of a scope. Handlers declare it first, so it is
// destroyed last, after their other locals.
class THallProcess::TBusy {
 public:
  explicit TBusy(THallProcess& process) : process_(process) { ++process_.busy_; }
  ~TBusy() {
    // Scopes nest: going from 2 to 1 does nothing, and only the step from 1 to 0 lets a postponed
    // deletion go ahead.
    if (--process_.busy_ == 0) process_.released();
  }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  THallProcess& process_;
};

THallProcess::THallProcess(VObject* owner, AbstractScreen* screen) : TKRTGameProcess(owner, screen) {}

// The sprites are cleared in the body because the chat user list holds a pointer to contacts_, and
// members are destroyed only after the body has run.
THallProcess::~THallProcess() {
  contacts_.clear();
  PlayerVisualizeFactory().Clear();
  SaveLeaveServerTime();
  ClearSprites();
}

// Deletes an idle controller at once and only marks a busy one, whose last TBusy then starts the
// deletion. Null is ignored. The caller must not use the pointer afterwards in either case.
void FreeHallProcess(THallProcess* process) {
  if (!process) return;
  if (process->busy_ == 0) {
    delete process;
    return;
  }
  // A box or handler of the controller is still on the stack: it must return first.
  process->doomed_ = true;
}

// Runs each time the busy count reaches zero. It does nothing unless deletion was asked for, and
// freePosted_ keeps a second call from being posted while one is waiting.
void THallProcess::released() {
  if (!doomed_ || freePosted_) return;
  freePosted_ = true;
  // The handler that held the controller may still be inside the sprites' dispatch: free
  // it from the loop, unless by then another of its boxes runs again.
  PostCallTo(0, [this] {
    // Reset before the test: if a box is running again at this moment, the end of that work must
    // be able to post a new call.
    freePosted_ = false;
    if (busy_ == 0) delete this;
  });
}

THallProcessPtr CreateHallProcess(VObject* owner, AbstractScreen* screen) {
  return THallProcessPtr(new THallProcess(owner, screen));
}

// ---- Resources and start ------------------------------------------------------------------

void THallProcess::LoadResources(THallData& HallData) {
  // Start and the refreshes read the hall data through this pointer without testing it, so this
  // method has to come before Start.
  data_ = &HallData;
  LoadPicRes("Hall.xml");
  for (const char* list : {"Pic\\Associator\\Associator.xml", "pic\\SystemTool\\SystemTool.xml", "pic\\Chat\\Chat.xml",
                           "pic\\DaTing2\\Queue\\Queue.xml", "pic\\Player\\Player.xml", "pic\\Replay\\HallReplay.xml",
                           "ZelvarLeague.xml"})
    AddPicRes(list);
}

// Old sprites are cleared before building, so the screen is not stacked on an earlier one. The
// base class starts last, when the sprites exist and are filled.
void THallProcess::Start() {
  SetLastLoginServer(data_->Server.Name);
  ClearSprites();
  buildScreen();
  RefreshAll();
  TKRTGameProcess::Start();
}

// The order matters: the background comes first because much of the screen hangs on it, and the
// steps that fill a part come after the sprites they use.
void THallProcess::buildScreen() {
  // With 0 as the last time, the first guild member request passes as soon as the tick count is
  // above kGuildMemberRequestMs.
  lastMemberRequest_ = 0;
  contacts_.clear();

  auto background = std::make_unique<VBitmapSprite>(GetSurface("HallBG"));
  background->FitToSurface();
  // From here on background_ is set, which the refreshes take as the sign that a screen exists.
  background_ = AddSprite(std::move(background));

  auto notice = picture(GetSurface("AfficheBg"), 252, 42);
  notice->SetEnabled(false);
  noticeBackground_ = background_->AddChild(std::move(notice));
  playerShadow_ = background_->AddChild(picture(GetSurface("PlayerShadow"), 20, 30));

  auto card = VPlayerInfoBaseSprite::Create<VHallPlayerInfoSprite>(GameBase());
  place(*card, 40, 250);
  ownCard_ = background_->AddChild(std::move(card));

  friendTab_ = kFriendTab;
  // A child of the shadow, so its place is relative to it: (20, 30) plus (40, 320) gives (60, 350)
  // on the background before scaling. The friend panel itself hangs on the background.
  friendPanelBackground_ = playerShadow_->AddChild(picture(GetSurface("FriendListBG"), 40, 320));
  buildFriendPanel();

  auto operateButton = [this](int32_t firstFrame, std::string_view hint, int32_t x) {
    auto button = std::make_unique<VButtonHintSprite>(GameBase(), FindClip("BtnChatOperate"), firstFrame, 5);
    button->FitToClip();
    button->SetHintText(Gbk(hint));
    button->SetHideHintOnClick(true);
    place(*button, x, 586);
    return background_->AddChild(std::move(button));
  };
  addButton_ = operateButton(3, "添加", 104);
  addButton_->SetOnClick([this](AbstractSprite*) { AddClicked(); });
  deleteButton_ = operateButton(4, "删除", 170);
  deleteButton_->SetOnClick([this](AbstractSprite*) { DeleteClicked(); });

  // Has to follow the panel and both operate buttons, since it uses them all. It also gives the
  // tab buttons and the list their heights on the panel, which buildFriendPanel leaves open.
  SelectFriendTab(friendsTabButton_);
  buildRoomGrid();

  auto queue = std::make_unique<VQueueSprite>(GameBase());
  place(*queue, 452, 232);
  // Goes through QueueClicked, which reads the stored event at the click, so an event set after
  // the start still takes effect.
  queue->SetOnQueue([this](uint8_t join) { QueueClicked(join); });
  queue_ = AddSprite(std::move(queue));

  buildChatTool();

  auto invite = std::make_unique<VButtonHintSprite>(GameBase(), FindClip("BtnInvite"), 0, 1);
  invite->FitToClip();
  invite->SetHintText(Gbk("邀请加入公会"));
  invite->SetHideHintOnClick(true);
  place(*invite, 756, 724);
  invite->SetOnClick([this](AbstractSprite*) { InviteClicked(); });
  inviteButton_ = AddSprite(std::move(invite));

  auto league = std::make_unique<VZelvarLeagueSprite>(GameBase(), GetZelvarLeagueData());
  place(*league, 666, 696);
  league->MovePanelBy(-33, 26);
  // The panel is built in any case; only its visibility depends on the league being shown.
  league->SetVisible(IsLeagueShown());
  league->SetOnLeagueClick([this](AbstractSprite*) { LeagueOpened(); });
  league_ = AddSprite(std::move(league));
  SetLeagueSprite(league_);

  auto replay = std::make_unique<VButtonSprite>(FindClip("BtnReplay"), 0, 1);
  replay->FitToClip();
  place(*replay, 864, 724);
  replay->SetVisible(LocalCfg.IsWriteReplayFile);
  replay->SetOnClick([this](AbstractSprite*) { ReplayClicked(); });
  replayButton_ = AddSprite(std::move(replay));
  auto replayList = std::make_unique<VReplayListSprite>(GameBase());
  // Starts hidden; ReplayClicked opens and closes it.
  replayList->SetVisible(false);
  replayList->SetOnPlay([this] { ReplayPlayRequested(); });
  replayList_ = AddSprite(std::move(replayList));

  auto toolBar = std::make_unique<VSystemTool>(GameBase(), Host() ? Host()->GetHandle() : nullptr, std::string(),
                                               kToolBarHall);
  // Leaving the hall from inside this event may free the controller while the button's handler is
  // still running. The busy scope turns that into a later deletion.
  toolBar->SetOnExit([this](AbstractSprite*) {
    TBusy busy(*this);
    if (onExit_) onExit_();
  });
  toolBar->SetOnReturn([this](AbstractSprite*) {
    TBusy busy(*this);
    if (onBack_) onBack_();
  });
  toolBar_ = AddSprite(std::move(toolBar));

  // Needs the chat tool, which is why it stands near the end of the build.
  LoadChatHistory();
  RefreshAll();
}

void THallProcess::buildChatTool() {
  auto chat = std::make_unique<VHallChatSprite>(GameBase(), false);
  VChatMemoSprite* memo = chat->GetMemo();
  // Clearing the memo also empties the history in the hall data; otherwise the cleared lines would
  // return when a later screen loads that history.
  memo->SetOnClear([this](AbstractSprite*, int32_t) {
    if (data_) data_->Chat().Clear();
  });
  memo->SetSelfName(data_->UserName);
  // May fire often; RequestGuildMembers limits how often a request really goes out.
  chat->SetOnUserListRequest([this](AbstractSprite*, int32_t) { RequestGuildMembers(); });
  // Brings contacts_ up to date for the user list, but only while the friend tab is open;
  // RefreshContacts returns early on the blacklist tab.
  chat->SetOnUserListToggle([this](AbstractSprite*) { RefreshContacts(); });
  // The events are read when a line is sent: the document sets them after the start.
  chat->SetOnSend([this](const std::string& self, const std::string& target, const std::string& text) {
    TBusy busy(*this);
    if (onChat_) onChat_(self, target, text);
  });
  chat->SetOnSendGuild([this](const std::string& self, const std::string& target, const std::string& text) {
    TBusy busy(*this);
    if (onConsortiaChat_) onConsortiaChat_(self, target, text);
  });
  chatTool_ = AddSprite(std::move(chat));
}

void THallProcess::buildFriendPanel() {
  auto panel = plainSprite(ScaleSize(156), ScaleSize(200));
  place(*panel, 73, 377);
  friendPanel_ = background_->AddChild(std::move(panel));

  auto tabButton = [this](const char* clip) {
    auto button = std::make_unique<VSoundButtonSprite>(FindClip(clip), 0, 1);
    button->FitToClip();
    button->SetX(ScaleSize(8));
    // One handler serves both tabs, because SelectFriendTab tells them apart by the sender. The
    // cast holds since this handler is set on VSoundButtonSprite objects only.
    button->SetOnClick([this](AbstractSprite* sender) { SelectFriendTab(static_cast<VSoundButtonSprite*>(sender)); });
    return friendPanel_->AddChild(std::move(button));
  };
  friendsTabButton_ = tabButton("btnPageFriend");
  blacklistTabButton_ = tabButton("btnPageBadMan");

  auto bar = VScrollBarSprite::CreateWithClips(FindClip("FLScrollBG"), FindClip("FLScrollUp"), FindClip("FLScrollDown"),
                                               FindClip("FLScrollBar"), 1, 0, 0, 100);
  friendScrollBar_ = friendPanel_->AddChild(std::move(bar));

  // The row height comes from this picture, so it must be in the loaded resources: the surface is
  // used without a null test.
  AbstractSurface* hover = GetSurface("FLMoveBmp");
  auto list = VFriendListSprite::Create(ScaleSize(114), 6, hover->GetHeight());
  list->SetX(ScaleSize(7));
  list->SetFontSize(13);
  list->SetHeight(ScaleSize(140));
  list->SetSurfaceMode(true);
  list->SetHoverSurface(hover);
  list->SetSelectedSurface(GetSurface("FLSelectedBmp"));
  friendList_ = friendPanel_->AddChild(std::move(list));
  friendList_->AttachScrollBar(friendScrollBar_, true);
  // The bar overlaps the list's right edge by one pixel: a list at 7 that is 114 wide puts it at
  // 120.
  friendScrollBar_->SetPos(friendList_->GetX() + friendList_->GetWidth() - 1, friendList_->GetY());
  friendScrollBar_->SetWidth(FindClip("FLScrollUp")->GetCellWidth());
  friendScrollBar_->SetHeight(friendList_->GetHeight());
  // Counts the rows that fit, so the list's height must be set before this.
  friendScrollBar_->SetPageStep(friendList_->VisibleCount());
}

// Uses one set of places for the table cells and for the mask pictures, which keeps each mask
// exactly over its cell.
void THallProcess::buildRoomGrid() {
  const std::vector<TPoint> places = ringPlaces();
  auto grid = std::make_unique<VRoomListSprite>(GameBase());
  place(*grid, 284, 96);
  grid->SetWidth(ScaleSize(720));
  grid->SetHeight(ScaleSize(540));
  grid->Page().AddLine(kRoomCells, ScaleSize(kRoomCellSize), ScaleSize(kRoomCellSize), ScaleSize(720), ScaleSize(540),
                       places);
  grid->FirstPage();
  grid->SetOnRoomClick([this](const std::string& name) { RoomClicked(name); });
  grid->SetOnPageChanged([this](VPageListViewSprite*, VButtonSprite*) { RoomPageChanged(); });
  roomGrid_ = background_->AddChild(std::move(grid));
  // Only after roomGrid_ is set, because the refill works on that pointer.
  ShowAllRooms();

  auto pageButton = [this](const char* clip, int32_t x, int32_t y) {
    auto button = std::make_unique<VSoundButtonSprite>(FindClip(clip), 0, 1);
    button->FitToClip();
    place(*button, x, y);
    // The page buttons are added to the controller and not to the grid, so their coordinates count
    // from the screen and not from the grid's corner.
    return AddSprite(std::move(button));
  };
  priorButton_ = pageButton("Prior", 730, 610);
  roomGrid_->SetPriorButton(priorButton_);
  nextButton_ = pageButton("Next", 832, 610);
  nextButton_->SetY(priorButton_->GetY());
  roomGrid_->SetNextButton(nextButton_);

  // Same size and place as the grid, hidden until RefreshAll finds the own user in the queue. The
  // cell pictures are its children, so the ring places can be used unchanged.
  auto mask = plainSprite(roomGrid_->GetWidth(), roomGrid_->GetHeight());
  mask->SetPos(roomGrid_->GetX(), roomGrid_->GetY());
  mask->SetVisible(false);
  AbstractSurface* cellMask = GetSurface("RoomCellMB");
  for (const TPoint& at : places) {
    auto sprite = std::make_unique<VBitmapSprite>(cellMask);
    sprite->FitToSurface();
    sprite->SetPos(at.X, at.Y);
    mask->AddChild(std::move(sprite));
  }
  maskLayer_ = background_->AddChild(std::move(mask));
}

// ---- Refreshes --------------------------------------------------------------------------

TUser* THallProcess::ownUser() const { return data_ ? data_->Users().FindByName(data_->UserName) : nullptr; }

// Empty both when the user has no guild and when the own record is not listed yet. Returns a copy,
// which stays valid if a handler changes the hall data.
std::string THallProcess::ownGuild() const {
  const TUser* own = ownUser();
  return own ? own->user.Consortia.Name : std::string();
}

// The name set on the card is also the one HandlePlayerBusiness compares with, so money messages
// are matched only once the card has been filled.
void THallProcess::showOwnUser(const TtagUser& user) {
  ownCard_->SetPlayerName(user.Name);
  ownCard_->SetMoney(user.Money);
  ownCard_->SetSubTitle(user.RegionText);
  ownCard_->SetExperienceMax(user.Grade.ExperienceMax);
  ownCard_->SetExperience(user.Grade.Experience);
  ownCard_->SetGrade(user.Grade.Grade);
  ownCard_->SetVisualize(user.Visualize);
  ownCard_->SetConsortia(user.Consortia.Name);
  ownCard_->SetConsortiaGrade(user.Consortia.Grade);
  ownCard_->SetAssociator(user.IsAssociator ? 1 : 0);
}

// Refreshes everything except the table grid, which has its own RefreshRooms. Called at the end of
// the build, by Start and by the document.
void THallProcess::RefreshAll() {
  if (!background_) return;  // no screen before the start
  const TUser* own = ownUser();
  toolBar_->SetCaption(data_->Server.Name);
  toolBar_->SetNumber(data_->ServerValue);
  chatTool_->SetHostControl(Host() ? Host()->GetHostControl() : nullptr);
  chatTool_->SetGuildChannelEnabled(own && !own->user.Consortia.Name.empty());
  VChatUserListSprite* users = chatTool_->GetUserList();
  // The user list is given addresses, not copies. contacts_ is therefore always changed in place,
  // and the hall data must outlive the chat tool.
  users->SetMemberSource(&data_->TaskProps().GetLeagueList());
  users->SetFriendList(&data_->Friends());
  users->SetNameList(&contacts_);
  if (own) {
    const bool hasGuild = !own->user.Consortia.Name.empty();
    // Set at the first refresh that finds a guild, so later refreshes do not ask again. Further
    // requests come from the chat tool's user list.
    if (hasGuild && !memberRequestSent_) {
      RequestGuildMembers();
      memberRequestSent_ = true;
    }
    // The request may have run a handler that freed the hall's data.
    own = ownUser();
  }
  if (own) {
    showOwnUser(own->user);
    // Needs both a guild name that is not blank and the right to invite.
    inviteButton_->SetVisible(!TrimIni(own->user.Consortia.Name).empty() && own->user.Consortia.CanInvite);
  } else {
    // Without the own record (not yet listed) the card keeps what it shows.
    DebugOutput("hall: the own user is not in the user list; the card is left as it is");
  }
  // Any value of OwnQueued other than 0 counts as queued: the mask then covers the tables and the
  // replay button is disabled.
  queue_->SetCount(data_->QueueCount);
  queue_->SetQueued(data_->OwnQueued != 0);
  replayButton_->SetEnabled(data_->OwnQueued == 0);
  maskLayer_->SetVisible(data_->OwnQueued != 0);
  RefreshFriendPanel();
  RefreshContacts();
}

// Calls both, but each returns unless its own tab is open, so just one of them refills the shared
// list.
void THallProcess::RefreshFriendPanel() {
  RefreshContacts();
  RefreshBlacklist();
}

namespace {

// The list refreshes its cells once, when the refill is done.
class TListUpdate {
 public:
  // Tied to a scope so that EndUpdate is also reached when the refill is left by an exception.
  explicit TListUpdate(VStrListSprite& list) : list_(list) { list_.BeginUpdate(); }
  ~TListUpdate() { list_.EndUpdate(); }
  TListUpdate(const TListUpdate&) = delete;
  TListUpdate& operator=(const TListUpdate&) = delete;

 private:
  VStrListSprite& list_;
};

}  // namespace

// Refills the friend list and, from the remaining hall names, contacts_. With the blacklist tab
// open neither is touched, and contacts_ keeps its earlier names.
void THallProcess::RefreshContacts() {
  if (!background_) return;  // no screen before the start
  if (friendTab_ != kFriendTab) return;
  TListUpdate update(*friendList_);
  // Must come before Clear: the selection is noted here and restored at the end, since a refill
  // can move names to other rows.
  friendList_->UpdateSelectedText();
  friendList_->Clear();
  contacts_.clear();

  const TFriendList& friends = data_->Friends();
  const std::string& ownName = data_->UserName;
  // The own name, if it is among the friends, goes in first and in an online colour. The passes
  // below then leave it where it is.
  if (friends.FriendIndexOf(ownName) >= 0) {
    if (friends.IsManager(ownName)) friendList_->AddOnlineManager(ownName);
    else friendList_->AddOnline(ownName);
  }
  // Each pass lists its names; a name already listed keeps its place and colour.
  struct TPass {
    bool Online;
    bool ManagersOnly;
    TARGBColor32 Colour;
  };
  // Gives the order online managers, online friends, offline managers, offline friends. The second
  // and fourth passes also offer managers again: with manager A and friend B online, pass one adds
  // A, and pass two offers both but adds only B.
  const std::array<TPass, 4> passes = {{{true, true, kOnlineManagerColor},
                                        {true, false, kOnlineColor},
                                        {false, true, kOfflineManagerColor},
                                        {false, false, kOfflineColor}}};
  // One look-up of each friend serves all four passes.
  std::vector<TFriendInfo> infos(static_cast<size_t>(friends.FriendCount()));
  for (int32_t i = 0; i < friends.FriendCount(); ++i) friends.GetFriendInfo(i, infos[static_cast<size_t>(i)]);
  for (const TPass& pass : passes)
    for (const TFriendInfo& info : infos)
      if (info.Online == pass.Online && (!pass.ManagersOnly || info.IsManager))
        friendList_->AddColorString(info.Name, pass.Colour);

  // Keeps the order of the hall's names and drops the own name, friends and repeats. For the own
  // name M and friend A, the names M, A, C, C leave just C.
  for (const std::string& name : data_->NameList()) {
    if (name == ownName || friends.FriendIndexOf(name) >= 0) continue;
    if (std::find(contacts_.begin(), contacts_.end(), name) != contacts_.end()) continue;
    contacts_.push_back(name);
  }
  friendList_->RestoreSelection();
}

// Shares the list sprite with the friend tab. Online names come before offline ones, each group in
// stored order; contacts_ is not touched.
void THallProcess::RefreshBlacklist() {
  if (!background_) return;  // no screen before the start
  if (friendTab_ != kBlacklistTab) return;
  TListUpdate update(*friendList_);
  friendList_->UpdateSelectedText();
  friendList_->Clear();
  const TFriendList& friends = data_->Friends();
  std::vector<TFriendInfo> infos(static_cast<size_t>(friends.BlackManCount()));
  for (int32_t i = 0; i < friends.BlackManCount(); ++i) friends.GetBlackManInfo(i, infos[static_cast<size_t>(i)]);
  for (const TFriendInfo& info : infos)
    if (info.Online) friendList_->AddOnline(info.Name);
  for (const TFriendInfo& info : infos)
    if (!info.Online) friendList_->AddOffline(info.Name);
  friendList_->RestoreSelection();
}

// Opens the tab of the given button; anything but the blacklist button opens the friend tab. The
// sprites are stacked so that the list stands directly under the button of the open tab.
void THallProcess::SelectFriendTab(VSoundButtonSprite* button) {
  const uint8_t tab = button == blacklistTabButton_ ? kBlacklistTab : kFriendTab;
  // Clicking the tab that is already open keeps the scroll position.
  if (tab != friendTab_) friendScrollBar_->SetPosition(0);
  friendTab_ = tab;
  AbstractSprite* const friendsOrder[] = {friendsTabButton_, friendList_, blacklistTabButton_};
  AbstractSprite* const blacklistOrder[] = {friendsTabButton_, blacklistTabButton_, friendList_};
  int32_t y = 0;
  // Each item starts where the one before it ends. With buttons 30 high and a list of 140, the
  // friend tab gives 0, 30 and 170, and the blacklist tab gives 0, 30 and 60 with the list last.
  for (AbstractSprite* item : tab == kFriendTab ? friendsOrder : blacklistOrder) {
    item->SetY(y);
    y += item->GetHeight();
  }
  addButton_->SetVisible(true);
  deleteButton_->SetVisible(true);
  // The list may just have moved, and the bar has to stay beside it.
  friendScrollBar_->SetY(friendList_->GetY());
  RefreshFriendPanel();
}

// A table without a name counts as free whatever its other values. A named one needs fewer than 4
// players and no game running: 3 waiting is free, 4 waiting or 2 playing is not.
bool THallProcess::IsFreeRoom(const TtagRoom& room) {
  return room.Name.empty() || (room.PlayerCount < 4 && !room.IsPlaying);
}

void THallProcess::ShowAllRooms() {
  freeTablesOnly_ = false;
  RefreshRooms();
}

void THallProcess::RefreshRooms() {
  if (!background_) return;  // no screen before the start
  // Taken before the cells are cleared and set again after the refill, so a refresh keeps the user
  // on the same page.
  const int32_t page = roomGrid_->PageIndex();
  VCellDocument& cells = roomGrid_->CellDocument();
  cells.Clear();
  const TRoomList& rooms = data_->Rooms();
  for (int32_t i = 0; i < rooms.Count(); ++i) {
    const TtagRoom& room = rooms.GetRoom(i)->room;
    // Tables filtered out leave no gap: if A is playing and B and C are free, B takes the first
    // cell. A page can thus show other tables when the filter changes.
    if (freeTablesOnly_ && !IsFreeRoom(room)) continue;
    auto value = std::make_unique<VRoomListCellValue>();
    value->SetName(room.Name);
    value->SetState(room.IsPlaying ? kRoomPlaying : kRoomWaiting);
    value->PlayerCount = room.PlayerCount;
    value->SecondCount = room.Value;
    cells.Add(std::move(value));
  }
  roomGrid_->SetPage(page);
}

std::string THallProcess::GetRoomListState() {
  if (!roomGrid_) return {};
  // With the filter on and page 2 this gives "12"; with it off and page 10 it gives "010".
  return (freeTablesOnly_ ? "1" : "0") + std::to_string(roomGrid_->PageIndex());
}

void THallProcess::SetRoomListState(const std::string& State) {
  if (State.empty() || !roomGrid_) return;
  // The first character is the filter and the rest the page, so "010" means no filter and page 10.
  // Both are converted before anything is changed, so a conversion error leaves the list as it
  // was.
  const int32_t filter = StrToInt(std::string_view(State).substr(0, 1));
  const int32_t page = StrToInt(std::string_view(State).substr(1));
  freeTablesOnly_ = filter != 0;
  // Set before the refresh, which reads the current page and returns to it after the refill.
  roomGrid_->SetPage(page);
  RefreshRooms();
}

void THallProcess::SetRoomPage(int32_t Page) {
  if (roomGrid_) roomGrid_->SetPage(Page);
}

// Changes only the own user's record and redraws nothing; without that record the count is
// dropped.
void THallProcess::SetInviteLetterCount(int32_t Count) {
  if (TUser* own = ownUser()) own->user.Consortia.InviteValue = Count;
}

// The notice sprite is made at the first text and reused afterwards. A text that arrives before
// the screen exists is dropped.
void THallProcess::ShowConsortiaAffiche(const std::string& Text) {
  if (!background_) return;
  if (!guildNotice_) {
    auto notice = std::make_unique<TConsortiaAffiche>(GameBase());
    place(*notice, 282, 49);
    guildNotice_ = background_->AddChild(std::move(notice));
  }
  if (!guildNotice_->GetVisible()) guildNotice_->SetVisible(true);
  guildNotice_->SetText(Text);
}

// The user list already has a pointer to the league list from RefreshAll, so redrawing it is
// enough and the arguments are not needed.
void THallProcess::RefreshLeagueList(int32_t, int32_t) {
  if (chatTool_) chatTool_->GetUserList()->Refresh();
}

void THallProcess::AddChatLine(const std::string& From, const std::string& To, const std::string& Text, uint8_t Kind,
                               bool Directed) {
  // Puts the stored history in first, so that the new line lands below it. Once the history is
  // loaded this does nothing.
  LoadChatHistory();
  // Before the screen is built the line stays only in the hall data's history.
  if (chatTool_) chatTool_->GetMemo()->AddChatLine(From, To, Text, Kind, Directed);
}

void THallProcess::LoadChatHistory() {
  // The flag is set only when both the chat tool and the data are there, so a call that comes too
  // early does not use up the single load.
  if (chatHistoryLoaded_ || !chatTool_ || !data_) return;
  chatHistoryLoaded_ = true;
  VChatMemoSprite* memo = chatTool_->GetMemo();
  const TChatList& history = data_->Chat();
  for (int32_t i = 0; i < history.Count(); ++i) {
    TChatInfo line;
    if (history.GetLine(i, line)) memo->AddChatLine(line.Sender, line.Target, line.Text, line.Kind, false);
  }
  // Separates the old lines above from those added on this screen. It goes to the memo only and
  // not into the stored history.
  memo->AddChatLine("", "", "----------------<" + Gbk("大厅") + ">-----------------", 0, false);
}

// ---- User actions ------------------------------------------------------------------------

void THallProcess::RoomClicked(const std::string& roomName) {
  TBusy busy(*this);
  const std::string& ownName = data_->UserName;
  // A cell without a name is an empty table, so clicking it asks for a new one instead of joining.
  if (!roomName.empty()) {
    if (onJoinRoom_) onJoinRoom_(roomName, ownName, std::string());
  } else if (onCreateRoom_) {
    onCreateRoom_(std::string(), ownName, std::string());
  }
}

void THallProcess::QueueClicked(uint8_t join) {
  TBusy busy(*this);
  if (onQueue_) onQueue_(join);
}

void THallProcess::RoomPageChanged() {
  TBusy busy(*this);
  if (listener_) listener_->RoomPageChanged(roomGrid_->PageIndex());
}

void THallProcess::AddClicked() {
  TBusy busy(*this);
  // Read before the box opens, so the name goes to the list the user was asked about even if the
  // tab changes meanwhile.
  const bool friends = friendTab_ == kFriendTab;
  std::string name;
  if (!inputBox(Gbk(friends ? "请输入您要加为好友的玩家名字：" : "请输入您要拉入黑名单的玩家名字："), name)) return;
  // The hall can be left while the box is open. The object still exists thanks to the busy scope,
  // but no event may be sent any more.
  if (going()) return;
  const THallNameEvent& event = friends ? onAddFriend_ : onAddBadMan_;
  if (event) event(name);
}

void THallProcess::DeleteClicked() {
  TBusy busy(*this);
  const int32_t selected = friendList_->GetSelected();
  // A copy, because the event may lead to a refill of the list. Without a selection the name is
  // empty and the event still fires.
  const std::string name = selected >= 0 ? friendList_->GetString(selected) : std::string();
  const THallNameEvent& event = friendTab_ == kFriendTab ? onDeleteFriend_ : onDeleteBadMan_;
  if (event) event(name);
}

// Asks for a name, then for a confirmation, and only then calls the listener. After each box
// going() is tested again, because the hall may have been left meanwhile.
void THallProcess::InviteClicked() {
  TBusy busy(*this);
  std::string name;
  if (!inputBox(Gbk("邀请加入公会的人的用户名:"), name) || going()) return;
  // Trimming serves only this test; the name goes on as typed.
  if (TrimIni(name).empty()) {
    messageBox(Gbk("被邀请的玩家名称不能为空。"));
    return;
  }
  // The question mixes colour tags with typed text, so the name passes through MemoLiteral before
  // it is joined in.
  const std::string question = std::string(kGreyTag) + Gbk("决定邀请") + std::string(kBlueTag) + MemoLiteral(name) +
                               std::string(kGreyTag) + Gbk("加入公会？");
  if (!confirmBox(question, true) || going()) return;
  // The guild is looked up after the boxes, so a change made while they were open is respected.
  if (listener_) listener_->ConsortiaInvite(data_->UserName, ownGuild(), name);
}

void THallProcess::AskConsortiaInvite(const std::string& Inviter, const std::string& Guild, const std::string& Invitee,
                                      const std::string& Title) {
  // The texts are references that are used again after the box, so the caller must keep them alive
  // until this returns.
  TBusy busy(*this);
  // Blanks around the names do not count: "Tom " matches "Tom". An invitation for somebody else
  // gets neither a box nor an answer.
  if (!data_ || TrimIni(Invitee) != TrimIni(data_->UserName)) return;
  const std::string question = std::string(kTitleTag) + MemoLiteral(Title) + "  " + std::string(kBlueTag) +
                               MemoLiteral(Inviter) + std::string(kGreyTag) + Gbk("邀请您加入") +
                               std::string(kGuildTag) + MemoLiteral(Guild) + std::string(kGreyTag) +
                               Gbk("公会，同意吗？");
  const bool accepted = confirmBox(question, false);
  if (going()) return;
  // A refusal is sent as well, with false. No answer goes out if the hall was left during the box.
  if (listener_) listener_->ConsortiaReplyInvite(Inviter, Guild, Invitee, accepted);
}

void THallProcess::ShowInviteResult(int32_t Kind) {
  static constexpr std::string_view texts[] = {"对方等级不够，暂不能加入公会。", "您输入的邀请人的用户名不存在！",
                                               "公会的邀请函没有了，须重新购买！"};
  // Kind is the index into the three texts, so it must be checked before use.
  if (Kind < 0 || Kind > 2) return;
  TBusy busy(*this);
  // Up to 20 seconds; the result is ignored because the box only informs.
  timedOkBox(std::string(kGreyTag) + Gbk(texts[Kind]), 20000, false);
}

void THallProcess::RequestGuildMembers() {
  const std::string guild = ownGuild();
  if (guild.empty()) return;
  const uint32_t tick = now();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // gives 512 ms. A request at or below the limit is dropped, not delayed.
  if (uint32_t(tick - lastMemberRequest_) <= kGuildMemberRequestMs) return;
  // Stored before the listener is called, so a request made from inside that call is held back
  // too.
  lastMemberRequest_ = tick;
  TBusy busy(*this);
  if (listener_) listener_->ConsortiaLeaguer(data_->UserName, guild);
}

void THallProcess::ReplayClicked() {
  if (replayList_->GetVisible()) {
    replayList_->Hide();
  } else {
    // The filter is set before Reload, so the list is read for the own name each time it opens.
    replayList_->SetFilter(data_ ? data_->UserName : std::string());
    replayList_->Reload();
    replayList_->BringToFront();
    replayList_->SetVisible(true);
  }
  // Done on opening and on closing alike. LeagueOpened does the reverse, so the replay list and
  // the league panel do not stay open together.
  if (league_) league_->HidePanel();
}

void THallProcess::LeagueOpened() {
  // The league's click handler is set before the replay list is built, hence the null test.
  if (replayList_ && replayList_->GetVisible()) replayList_->Hide();
}

void THallProcess::ReplayPlayRequested() { ShowBlocker(); }

void THallProcess::ShowBlocker() {
  // One blocker is enough; further play requests leave the existing one in place.
  if (blocker_) return;
  auto blocker = plainSprite(1024, 768);
  blocker_ = AddSprite(std::move(blocker));
}

// Handles the money message for the own card. True means the message is dealt with, even if
// nothing changed; false means another message, no card yet or no stored data for it.
bool THallProcess::HandlePlayerBusiness(std::string_view name) {
  if (name != kPlayerMoney || !ownCard_) return false;
  const VProtocolData* message = GetProtoDataContain().Find(name);
  if (!message) return false;
  if (message->GetCount() < 3) {
    DebugOutput("hall: " + std::string(kPlayerMoney) + " without a name and a money; ignored");
    return true;
  }
  // Another player's money is accepted without effect, since only the own card shows a sum here.
  if (message->GetLine(1) != ownCard_->GetPlayerName()) return true;
  const std::optional<int64_t> money = ParseInt64(message->GetLine(2));
  if (!money) {
    DebugOutput("hall: " + std::string(kPlayerMoney) + " with a money that is no number; ignored");
    return true;
  }
  // Updates the card only. The next RefreshAll writes the sum from the own user's record over it.
  ownCard_->SetMoney(*money);
  return true;
}

// ---- Services -----------------------------------------------------------------------------

bool THallProcess::inputBox(const std::string& prompt, std::string& text) {
  // A box function set in boxes_ replaces the real one, which lets the dialogs be driven without a
  // window. The three box methods below work the same way.
  return boxes_.InputBox ? boxes_.InputBox(prompt, text) : ShowInputBox(prompt, text);
}

bool THallProcess::confirmBox(const std::string& text, bool invite) {
  return boxes_.ConfirmBox ? boxes_.ConfirmBox(text, invite) : ShowConfirmBox(text, invite);
}

void THallProcess::messageBox(const std::string& text) {
  if (boxes_.MessageBox) boxes_.MessageBox(text);
  else ShowMessageBoxDefault(text);
}

bool THallProcess::timedOkBox(const std::string& text, uint32_t ms, bool answerOk) {
  return boxes_.TimedOkBox ? boxes_.TimedOkBox(text, ms, answerOk) : ShowTimedOkBox(text, ms, answerOk);
}

uint32_t THallProcess::now() const { return tick_ ? tick_() : GetTickCount32(); }
