/*
 * Runs one stay in the hall, from logon to the moment the main form takes over. Text from the link
 * goes through the dispatcher to the message methods, which change hallData_ and ask the screen to
 * refresh. User actions come back through the listener or the controller's callbacks and leave as
 * commands on the link. Endings set finishCode_ and post a finish message, which waits until no
 * box or modal loop is open before the controller is freed. Since boxes run their own message
 * loops, code after one checks life_ before touching the document.
 */
#include "hall/HallDocBase.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>

#include "foundation/GamePublic.h"
#include "hall/BadManListFile.h"
#include "shell/MainFormControl.h"
#include "model/ClientGlobals.h"
#include "model/ReplayServer.h"
#include "model/UnitPassword.h"
#include "model/VemmoReplay.h"
#include "net/DebugLog.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"
#include "protocol/ClientLogon.h"
#include "shell/AddReplayData.h"
#include "sprites/ScreenInter.h"
#include "widgets/MemoSprite.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

// The virtual key of the letter O, for the way back to the server list.
constexpr uint16_t kKeyD = 0x44;
constexpr uint16_t kKeyO = 0x4F;
constexpr uint16_t kKeyR = 0x52;

std::string queueReadyText() { return Gbk("你预定的位置正在等你，过去吧！"); }
std::string noDigestText() { return Gbk("保存的密码无法使用，请重新输入密码！"); }

// A box text with one outside name in it, put in through the memo's literal path.
std::string withName(std::string_view before, std::string_view name, std::string_view after) {
  // The fixed parts are converted by Gbk, the name is not; MemoLiteral keeps markup characters in
  // it from being read as memo tags.
  return Gbk(before) + MemoLiteral(name) + Gbk(after);
}

// The number the whole text is, or 0.
int32_t leadingInt(std::string_view text) {
  int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check turns "12a" into 0.
  // Empty text, a leading space or plus sign and a number too large for 32 bits give 0 too; "-7"
  // gives -7.
  return ec == std::errc() && ptr == text.data() + text.size() ? value : 0;
}

// Strips spaces and control characters from both ends. The unsigned casts matter: with a signed
// char, the bytes of Chinese text would be negative and be cut off as if they were blanks.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool sameNoCase(std::string_view a, std::string_view b) { return GbkEqualsNoCase(a, b); }

}  // namespace

// Pads with zeros to three digits and leaves longer numbers alone: 7 becomes "007", 1000 stays
// "1000".
std::string PlaceholderTableName(int32_t number) {
  std::string name = std::to_string(number);
  if (name.size() < 3) name.insert(0, 3 - name.size(), '0');
  return name;
}

// Replaces the table list with count tables named from 1 up, so 12 gives "001" to "012". A count
// of 0 is accepted and empties the list. The range is checked before the clear, so a refused count
// leaves the old list as it was and the caller gets false.
bool FillPlaceholderTables(TRoomList& rooms, int64_t count) {
  if (count < 0 || count > kMaxHallTables) {
    DebugOutput("hall: a table count of " + std::to_string(count) + " is refused");
    return false;
  }
  rooms.Clear();
  for (int64_t n = 1; n <= count; ++n) {
    TtagRoom room;
    room.Name = PlaceholderTableName(static_cast<int32_t>(n));
    rooms.AddOrUpdate(room);
  }
  return true;
}

// What the hall screen's panels reach the document by. A class of its own, since a few
// of its operations share their names and arguments with hall messages of another meaning.
class THallDocBase::ListenerAdapter final : public IHallListener {
 public:
  explicit ListenerAdapter(THallDocBase& doc) : doc_(doc) {}

  void JoinRoom(const std::string& room, const std::string& user, const std::string& third) override {
    doc_.command_->SendQijuJoin(room, user, third);
  }
  void ExitHall() override { doc_.ExitHall(); }
  void BackToServerList() override { doc_.BackToServerList(); }
  void Chat(const std::string&, const std::string& target, const std::string& text) override { doc_.SendChat(target, text); }
  void ChannelChat(const std::string& a, const std::string& text, uint8_t channel) override {
    doc_.SendChannelChat(a, text, channel);
  }
  bool AddFriend(const std::string& name) override { return doc_.AddFriend(name); }
  bool DeleteFriend(const std::string& name) override { return doc_.DeleteFriend(name); }
  bool AddBadMan(const std::string& name) override { return doc_.AddBadMan(name); }
  bool DeleteBadMan(const std::string& name) override { return doc_.DeleteBadMan(name); }
  void AutoJoin() override { doc_.command_->SendAutoJoin(); }
  void CreateRoom(const std::string& room, const std::string& user, const std::string& third) override {
    doc_.command_->SendQijuCreate(room, user, third);
  }
  void Queue(uint8_t join) override { doc_.command_->SendQueue(join); }
  void RequestGroupUserList() override { doc_.command_->SendGroupUserList(); }
  // Whatever non-zero value the screen passes goes out as 1.
  void GroupQueue(uint8_t flag) override { doc_.command_->SendGroupQueue(flag != 0 ? 1 : 0); }
  void GroupInvite(const std::string& name) override {
    // An invited player counts as a contact from the moment of asking, whatever the answer will
    // be.
    doc_.AddRecentContact(name);
    doc_.command_->SendGroupInvite(name);
  }
  void GroupInviteResult(const std::string& inviter, int32_t accepted) override {
    doc_.command_->SendGroupInviteResult(inviter, static_cast<int8_t>(accepted));
  }
  void GroupBreak() override { doc_.command_->SendGroupBreak(); }
  void RoomPageChanged(int32_t page) override { doc_.RoomPageChanged(page); }
  void ConsortiaInvite(const std::string& name, const std::string& guild, const std::string& invitee) override {
    doc_.command_->SendConsortiaInvite(name, guild, invitee);
  }
  void ConsortiaLeaguer(const std::string& name, const std::string& guild) override {
    doc_.command_->SendConsortiaLeaguer(name, guild);
  }
  void ConsortiaReplyInvite(const std::string& inviter, const std::string& guild, const std::string& invitee,
                            bool accepted) override {
    doc_.command_->SendConsortiaReplyInvite(inviter, guild, invitee, accepted);
  }
  int32_t GetHallVariant() override { return doc_.GetHallVariant(); }
  bool IsInitFinished() override { return doc_.initFinished_; }
  int32_t GetServerValue() override { return doc_.hallData_->ServerValue; }
  void UpdatePlayerMoney(const std::string& name) override { doc_.command_->SendUpdatePlayerMoney(name); }
  void UpdatePlayerGrade(const std::string& name) override { doc_.command_->SendUpdatePlayerGrade(name); }

 private:
  THallDocBase& doc_;
};

// Counts one open box; when the last one closes, a finish decided meanwhile is posted.
struct THallDocBase::BoxScope {
  explicit BoxScope(THallDocBase& doc) : doc_(doc), life_(doc.life_) { ++doc_.boxDepth_; }
  ~BoxScope() {
    // The document can be destroyed while the box is open. Then doc_ refers to freed memory and
    // neither the counter nor the flag may be touched.
    if (life_.expired()) return;
    // With two nested boxes and a finish decided in the inner one, closing the inner takes the
    // depth from 2 to 1 and nothing happens; closing the outer reaches 0 and posts the finish.
    if (--doc_.boxDepth_ > 0 || !doc_.finishWaiting_) return;
    doc_.finishWaiting_ = false;
    doc_.PostMessage(WM_HALL_DOC_FINISH);
  }
  BoxScope(const BoxScope&) = delete;
  BoxScope& operator=(const BoxScope&) = delete;
  THallDocBase& doc_;
  std::weak_ptr<char> life_;
};

// Copies the server record into hallData_ and builds the link, the dispatcher and the command
// sender, but does not connect; that is left to Start. The order matters where one part is built
// on another, as the disposer is on the dispatcher.
THallDocBase::THallDocBase(VObject* owner, AbstractScreen* screen, const TtagMainServerData& serverData,
                           std::string_view version, std::string_view code, std::string_view gameCode,
                           THallDocServices services)
    : TProcessCtrl(owner), screen_(screen), services_(std::move(services)) {
  (void)version;
  (void)code;
  shortCuts_ = std::make_unique<VShortCutEngine>(true);
  listener_ = std::make_unique<ListenerAdapter>(*this);

  hallData_ = std::make_unique<THallData>();
  THallData& d = *hallData_;
  d.UserName = serverData.UserName;
  d.Password = serverData.Password;
  d.IsPlainPassword = serverData.IsPlainPassword;
  // An index outside the server list leaves d.Server at its defaults, and the construction goes on
  // with a debug line.
  if (serverData.ChosenServerIndex >= 0 &&
      static_cast<size_t>(serverData.ChosenServerIndex) < serverData.Servers.size())
    d.Server = serverData.Servers[static_cast<size_t>(serverData.ChosenServerIndex)];
  else
    DebugOutput("hall: no chosen server in the record");
  d.Version = serverData.Version;
  d.GameCode = serverData.GameCode;
  gameCode2_ = gameCode;

  TtagUser own = serverData.OwnUser;
  // The own user is later looked up by UserName, so a record that came without a name takes that
  // one.
  if (own.Name.empty()) own.Name = d.UserName;
  d.Users().AddOrUpdate(own, true);
  d.Friends().SetFriends(serverData.Friends, serverData.Managers);
  d.Friends().AddBlackMans(serverData.BadMans);
  // The chosen server's Value is used as the number of tables, until the server sends page
  // messages that set another count.
  FillPlaceholderTables(d.Rooms(), d.Server.Value);
  d.ReplayShareDisabled = 0;
  photos_ = std::make_unique<THallPhotoListener>([this] { RefreshView(); });
  photos_->Attach(hallData_.get(), &join_);

  dispatcher_ = std::make_unique<TDispatcher>();
  TCommLinkInfo info;
  info.Host = d.Server.Host;
  info.Port = d.Server.Port;
  info.Socks = d.Server.Socks;
  link_ = std::make_unique<VCommManager>(info);
  link_->SetListener(this);

  command_ = std::make_unique<THallCommand>();
  command_->OnSend = GetSendFunctionOfLink();
  // The disposer is built on a reference to the dispatcher, so dispatcher_ must exist by now; the
  // destructor frees the two in the opposite order.
  disposer_ = CreateDisposer();

  // Link events, finishes and some boxes are posted to the document's own window and handled here,
  // after the callback that raised them has returned.
  SetMessageHandler(WM_HALL_DOC_FINISH, [this](WParam, LParam) { finishMessage(); });
  SetMessageHandler(WM_HALL_LINK_DISCONNECTED, [this](WParam, LParam) { linkLost(); });
  SetMessageHandler(WM_HALL_LINK_ERROR, [this](WParam, LParam) { linkLost(); });
  SetMessageHandler(WM_HALL_NOT_ENOUGH_MONEY, [this](WParam, LParam) { notEnoughMoneyMessage(); });
  SetMessageHandler(WM_HALL_QUEUE_READY, [this](WParam, LParam) { queueReady(); });
  SetMessageHandler(WM_HALL_REFRESH, [this](WParam, LParam) { gatheredRefresh(); });

  // The timer source is asked twice, here and for delay_ below, and each use needs a timer of its
  // own. A null keep-alive timer is tolerated.
  keepAlive_ = services_.CreateTimer ? services_.CreateTimer() : CreateIntervalTimer();
  if (keepAlive_) keepAlive_->Start(kHallKeepAliveMs, [this] { command_->SendLiving(); });

  finishCode_ = THallFinishCode::None;
  delay_ = std::make_unique<THallTestDelay>(this, services_.CreateTimer ? services_.CreateTimer()
                                                                        : CreateIntervalTimer());
}

THallDocBase::~THallDocBase() {
  // This comes first, so that code waiting behind an open box sees the document as gone before its
  // parts start to disappear.
  life_.reset();
  // The replay reader outlives the document: it must not feed a freed dispatcher.
  if (replayFeed_ && replayFeed_ == replays()) replayFeed_->Player().SetOnMessage(nullptr);
  roomPlayerInfo_ = nullptr;
  initFinished_ = false;
  // The photo listener was given the addresses of hallData_ and join_, so it lets go of both
  // before they are destroyed.
  if (photos_) photos_->Attach(nullptr, nullptr);
  try {
    if (shortCuts_) shortCuts_->UnregisterOwner(this);
    shortCuts_.reset();
    delay_.reset();
    // The timer's callback calls command_, so it stops before command_ is freed.
    if (keepAlive_) keepAlive_->Stop();
    keepAlive_.reset();
    command_.reset();
    if (link_) {
      // The link must not call back into a half-destroyed document, and it was given its cipher
      // state by pointer, so both are taken away before it closes.
      link_->SetListener(nullptr);
      link_->SetCipherKey(nullptr);
      link_.reset();
    }
    disposer_.reset();
    dispatcher_.reset();
  } catch (const std::exception& e) {
    DebugOutput(std::string("THallDocBase.Destroy: ") + e.what());
  }
  if (hallData_) {
    // Done last, when the link that worked with the cipher state no longer exists.
    WipeSecret(hallData_->Password);
    hallData_->CipherState.fill(0);
  }
  // The controller goes in the derived class's destructor, before this one runs.
}

std::unique_ptr<THallDisposer> THallDocBase::CreateDisposer() {
  return ::CreateDisposer<THallDisposer>(*dispatcher_, static_cast<IHallDisposerDoc&>(*this));
}

TSendEvent THallDocBase::GetSendFunctionOfLink() {
  // link_ is read when something is sent, not when the function is made. Holders of this function
  // must therefore be gone before link_ is, as command_ is in the destructor.
  return [this](std::string_view text) { link_->Send(text); };
}

TSendEvent THallDocBase::GetSendFunction() { return GetSendFunctionOfLink(); }

IHallListener& THallDocBase::Listener() { return *listener_; }

void THallDocBase::Start() {
  // The screen is put up before connecting, so the first messages from the server already find a
  // controller.
  EnterHall(true);
  link_->SetListener(this);
  // A shared replay needs no server. Start calls OnLogon itself with fixed values, so the replay
  // goes through the same set-up as a real logon, and the link is not opened.
  if (sharedReplay()) {
    OnLogon(hallData_->UserName, 3000, 50, "2.00");
    return;
  }
  link_->Connect();
}

// ---- Boxes ------------------------------------------------------------------------------

void THallDocBase::infoBox(const std::string& text, uint32_t ms) {
  // The scope counts the box whether it comes from services_ or is the real one, so a finish
  // decided under either waits for it to close.
  BoxScope scope(*this);
  if (services_.Boxes.Info) services_.Boxes.Info(text, ms);
  else ShowInfoBox(text, ms);
}

bool THallDocBase::confirmBox(const std::string& text, uint32_t ms) {
  BoxScope scope(*this);
  if (services_.Boxes.Confirm) return services_.Boxes.Confirm(text, ms);
  return ShowConfirmBoxEx(text, ms, false);
}

void THallDocBase::messageBox(const std::string& text, int code) {
  BoxScope scope(*this);
  if (services_.Boxes.Message) services_.Boxes.Message(text, code);
  else TProcessCtrl::ShowMessage(text, code);
}

// ---- Link and logon ---------------------------------------------------------------------

void THallDocBase::OnConnected(IAbstractComm& comm) {
  // The event also ends a failed attempt, whose error follows.
  if (comm.GetState() != kCommConnected) return;
  // The delay measurement starts afresh with the connection.
  delay_->Restart();
  sendPlainLogon();
}

// First step of the logon. The user's own password is not part of it: kLogonWord goes in its
// place, and the password's digest follows in LogonValidate once the server has sent its key list.
void THallDocBase::sendPlainLogon() {
  const THallData& d = *hallData_;
  command_->Logon(d.UserName, kLogonWord, d.Version, d.GameCode, kLogonNumber);
  // Until the server validates the logon, nothing else goes out.
  command_->OnSend = nullptr;
}

void THallDocBase::LogonValidate(std::string_view, std::string_view keyList) {
  // Sending was shut off after the plain logon and has to be open again before SendRaw below is
  // used.
  command_->OnSend = GetSendFunctionOfLink();
  THallData& d = *hallData_;
  TEncipheredLogon logon;
  logon.UserName = d.UserName;
  logon.Version = d.Version;
  logon.GameCode = d.GameCode;
  // The digest is worked out when the logon asks for it. A false result means the stored password
  // could not be turned into one.
  logon.PasswordDigest = [&d](std::string& digest) { return PasswordDigest(d.IsPlainPassword, d.Password, digest); };
  logon.HandStateToLink = [this](TCipherState& state) { link_->SetCipherKey(&state); };
  logon.SendRaw = [this](std::string_view text) { command_->SendRaw(text); };
  if (!SendEncipheredLogon(logon, keyList, d.CipherState)) {
    // Nothing went out, so the hall cannot be entered with this password.
    linkErrorText_ = noDigestText();
    // The failure takes the same road as a link error: linkLost shows linkErrorText_ and ends the
    // hall, so the text has to be set before the message is posted.
    PostMessage(WM_HALL_LINK_ERROR);
    return;
  }
  logonSent_ = true;
}

void THallDocBase::LogonResult(std::string_view userName, int32_t value1, int32_t value2, std::string_view text) {
  OnLogon(userName, value1, value2, text);
}

// Reached from the server's answer and, without a link, from Start for a shared replay. It stores
// the logon values, connects the replay player to the dispatcher and registers the hot keys.
void THallDocBase::OnLogon(std::string_view, int32_t value2, int32_t value3, std::string_view text4) {
  // The shared replay path does not pass through LogonValidate, so the send function is set here
  // as well.
  command_->OnSend = GetSendFunctionOfLink();
  THallData& d = *hallData_;
  d.LogonValue1 = value2;
  d.LogonValue2 = value3;
  d.LogonText = text4;
  d.Chat().SetMaxCount(kHallChatHistoryLines);
  // The server's answers put the names on the blacklist; the file only waits to be sent.
  // A shared replay has no link: its names stay in the file for a real logon.
  if (!sharedReplay())
    UploadPendingBadMans(d.UserName, [this](const std::string& name) { command_->AddBadMan(name); });
  RefreshView();
  if (TReplayServer* server = replays()) {
    // The server is remembered so that the destructor unhooks the player it hooked here, and does
    // so only if that is still the current one.
    replayFeed_ = server;
    // Replayed texts enter the dispatcher just like texts from the link, so the same message
    // methods handle both.
    server->Player().SetOnMessage([this](const std::string& text) { dispatcher_->AddMessage(text); });
    if (sharedReplay()) startSharedReplay();
  }
  // A second logon would otherwise register the same keys again.
  shortCuts_->UnregisterOwner(this);
  // Under a modal form or box the hall's hot keys do nothing: the forms are modal over
  // the hall, and a second one would open inside the first.
  constexpr TShiftState all = ssCtrl | ssShift | ssAlt;
  shortCuts_->Register(this, MakeShortCut(kKeyD, all), [this](VObject*, TShortCut) {
    if (ModalLoopDepth() == 0) showMsgTestServer();
  });
  shortCuts_->Register(this, MakeShortCut(kKeyO, all), [this](VObject*, TShortCut) {
    if (ModalLoopDepth() == 0) BackToServerList();
  });
  shortCuts_->Register(this, MakeShortCut(kKeyR, all), [this](VObject*, TShortCut) {
    if (ModalLoopDepth() == 0) showAddReplayData();
  });
}

void THallDocBase::showMsgTestServer() {
  // The document outlives the form: documents are freed only once no modal loop runs.
  TMsgTestServerFeed feed = [this](const std::string& text) { dispatcher_->AddMessage(text); };
  if (services_.ShowMsgTestServer) services_.ShowMsgTestServer(std::move(feed));
  else ShowMsgTestServer(std::move(feed), screen_ ? screen_->GetHandle() : nullptr);
}

void THallDocBase::showAddReplayData() {
  if (services_.ShowAddReplayData) services_.ShowAddReplayData();
  else ShowAddReplayDataForm(screen_ ? screen_->GetHandle() : nullptr);
}

// Tells whether the program was started to show a shared replay; services_ can answer in place of
// the program's parameters. The six parts are copied out only when the caller passes an array, so
// most callers use it as a plain yes or no.
bool THallDocBase::sharedReplay(std::array<std::string, 6>* parts) const {
  std::array<std::string, 6> p;
  bool active = false;
  if (services_.SharedReplay) {
    active = services_.SharedReplay(p);
  } else {
    active = HasSharedReplayParams();
    if (active) GetSharedReplayParams(p[0], p[1], p[2], p[3], p[4], p[5]);
  }
  if (parts) *parts = std::move(p);
  return active;
}

TReplayServer* THallDocBase::replays() const { return services_.Replays ? services_.Replays() : ReplayServer(); }

// Looks up the replay named by the six shared parts and plays it. Without a replay server or
// shared parts, or with an empty replay list, it returns and does nothing more.
void THallDocBase::startSharedReplay() {
  TReplayServer* server = replays();
  std::array<std::string, 6> parts;
  if (!server || !sharedReplay(&parts)) return;
  TReplayReadFileEx& player = server->Player();
  player.Refresh();
  if (player.Count() == 0) return;
  const int32_t second = leadingInt(parts[1]);
  const int32_t fourth = leadingInt(parts[3]);
  TReplayDataEntry entry;
  bool found = false;
  for (int i = 0; i < player.Count() && !found; ++i) {
    if (!player.GetEntry(i, entry)) continue;
    const TReplayRecordHeader& h = entry.Header;
    // The first entry in which all six parts agree wins. Four are compared as text; the second and
    // fourth are numbers, where unreadable text counts as 0. JoinValue is a double, hence the
    // cast.
    found = h.IdPart3 == parts[0] && h.JoinValue == static_cast<double>(second) && h.IdPart5 == parts[2] &&
            h.IdPart6 == fourth && h.IdPart1 == parts[4] && h.IdPart2 == parts[5];
  }
  if (!found || trimmed(hallData_->UserName).empty()) {
    // Nothing to show: the program closes without a word.
    if (services_.CloseProgram) services_.CloseProgram();
    else if (MainFormControl) MainFormControl->ToCloseForm();
    return;
  }
  // A replay that is still running is stopped before another is loaded into the same player.
  if (player.State() != TReplayState::Stopped) player.Stop(true);
  player.SetViewerName(hallData_->UserName);
  server->HandOverLiveState();
  player.SetRestoreOnStop(false);
  player.LoadGame(entry.Header);
  if (player.CanPlay()) player.Play();
}

void THallDocBase::OnReceive(IAbstractComm&, std::string_view text) {
  // Received text of whatever kind shows that the link is alive, so the delay measurement restarts
  // before the text is handled.
  delay_->Restart();
  dispatcher_->AddMessage(text);
}

// Posted, not handled here: linkLost opens a box and takes the listener off the link, which is
// left until the link's own callback has returned.
void THallDocBase::OnDisconnected(IAbstractComm&) { PostMessage(WM_HALL_LINK_DISCONNECTED); }

void THallDocBase::OnError(IAbstractComm&, std::string_view text) {
  // Outside a started game the count of re-entries goes back to zero.
  if (GetGameStartedFlag() == 0) SetReenterCount(0);
  linkErrorText_ = text;
  PostMessage(WM_HALL_LINK_ERROR);
}

// A broken link can report both an error and a disconnect, and both end here. linkLossShown_ lets
// the first one show the box and finish the hall; the second repeats the finish code and returns.
void THallDocBase::linkLost() {
  finishCode_ = THallFinishCode::LinkLost;
  link_->SetListener(nullptr);
  if (linkLossShown_) return;
  linkLossShown_ = true;
  // Taken before the box, because afterwards the member itself may no longer exist.
  const std::weak_ptr<char> alive = life_;
  messageBox(linkErrorText_, 0);
  if (alive.expired()) return;
  FinishHall();
}

void THallDocBase::OnDelayTimer() {
  if (command_) command_->SendDelay();
}

// ---- Finish and the controller ----------------------------------------------------------

void THallDocBase::FinishHall() {
  // The room list's state is saved while the controller still exists; EnterHall hands it to the
  // next one, so the player finds the list as it was left.
  if (IHallProcess* p = controller()) roomListState_ = p->GetRoomListState();
  else roomListState_.clear();
  PostMessage(WM_HALL_DOC_FINISH);
}

void THallDocBase::finishMessage() {
  // Only the outermost loop frees the controller and lets the main form act.
  if (boxDepth_ > 0) {
    // The innermost open box belongs to this document. BoxScope posts the finish again when the
    // last of them closes.
    finishWaiting_ = true;
    return;
  }
  if (ModalLoopDepth() > 0) {
    // A form that is not one of the document's boxes is open. The retry holds the window handle
    // and not this, because the document may be gone by the time the loops have ended.
    RunOutsideModalLoops([target = Handle()] { PostMessageTo(target, WM_HALL_DOC_FINISH, 0, 0); });
    return;
  }
  // The controller is freed before the main form hears of the end, and nothing here touches the
  // document after DoFinish.
  FreeProcess();
  DoFinish();
}

// Puts up a new hall screen, for the first entry and for a return from a table alike. What belongs
// to the last stay is reset: the message registrations, the old controller and the finish code.
// The data, the link and the saved room list state stay.
void THallDocBase::EnterHall(bool) {
  presentation_ = false;
  disposer_->Reregister();
  if (process_) FreeProcess();
  finishCode_ = THallFinishCode::None;
  // A shared replay has no hall screen, so process_ stays null; code that talks to the screen has
  // to check for that.
  if (!sharedReplay()) {
    CreateProcess(Owner(), process_);
    if (process_) {
      // The controller gets its data, listener and finish handler before Start, so it can use them
      // from its first moment. The saved room list state follows once it is running.
      process_->LoadResources(*hallData_);
      HandListener();
      process_->SetOnFinish([this](TProcessCtrl&) { FinishHall(); });
      process_->Start();
      process_->SetRoomListState(roomListState_);
      bindControllerEvents();
    }
  }
  // linkLost takes the listener off, so entering the hall puts it back.
  link_->SetListener(this);
}

void THallDocBase::HandListener() {
  if (process_) process_->SetListener(listener_.get());
}

// Where the listener adapter offers the same action, these callbacks end in the same method or
// command, so it behaves alike whichever way the screen reports it. The chat callbacks that name a
// target drop their first argument.
void THallDocBase::bindControllerEvents() {
  IHallProcess& p = *process_;
  p.SetOnJoinRoom([this](const std::string& room, const std::string& user, const std::string& third) {
    command_->SendQijuJoin(room, user, third);
  });
  p.SetOnCreateRoom([this](const std::string& room, const std::string& user, const std::string& third) {
    command_->SendQijuCreate(room, user, third);
  });
  p.SetOnAutoJoin([this] { command_->SendAutoJoin(); });
  p.SetOnDeleteFriend([this](const std::string& name) { DeleteFriend(name); });
  p.SetOnAddFriend([this](const std::string& name) { AddFriend(name); });
  p.SetOnDeleteBadMan([this](const std::string& name) { DeleteBadMan(name); });
  p.SetOnAddBadMan([this](const std::string& name) { AddBadMan(name); });
  p.SetOnChat([this](const std::string&, const std::string& target, const std::string& text) { SendChat(target, text); });
  p.SetOnConsortiaChat([this](const std::string&, const std::string& target, const std::string& text) {
    command_->SendConsortiaChat(target, text);
  });
  p.SetOnGroupChat([this](const std::string&, const std::string& target, const std::string& text) {
    command_->SendGroupChat(target, text);
  });
  p.SetOnChannelChat([this](const std::string& a, const std::string& text, uint8_t channel) {
    SendChannelChat(a, text, channel);
  });
  p.SetOnBack([this] { BackToServerList(); });
  p.SetOnExit([this] { ExitHall(); });
  p.SetOnQueue([this](uint8_t join) { command_->SendQueue(join); });
}

void THallDocBase::refreshRooms() {
  if (!process_) return;
  // Without gathering, the screen is redrawn at once. With it, the wish is noted in a flag and one
  // posted message serves the whole burst.
  if (!services_.GatherRefreshes) {
    process_->RefreshRooms();
    return;
  }
  roomsPending_ = true;
  // The result of the post is kept, so if posting fails the next request tries again instead of
  // waiting for a message that will not come.
  if (!refreshPosted_) refreshPosted_ = PostMessage(WM_HALL_REFRESH);
}

// The way to the screen for code that is about to tell it something. It first carries out
// refreshes still waiting, so a chat line from a newly added user meets a screen that already
// knows the user. The result can be null.
IHallProcess* THallDocBase::controller() {
  // Whatever the screen is told next comes after the refreshes asked for before it.
  if (allPending_ || roomsPending_) runGatheredRefresh();
  return process_;
}

void THallDocBase::gatheredRefresh() {
  // Cleared before the refresh runs, so a request made during it posts a new message. If
  // controller() has done the work already, this finds nothing pending and does no harm.
  refreshPosted_ = false;
  runGatheredRefresh();
}

void THallDocBase::runGatheredRefresh() {
  const bool all = allPending_, rooms = roomsPending_;
  // The flags are cleared before the screen is called. A nested call to controller() then does not
  // start the same refresh again, and a new request made meanwhile is not wiped out.
  allPending_ = roomsPending_ = false;
  if (!process_) return;
  if (rooms) process_->RefreshRooms();
  // process_ is tested again because the first refresh may have led to the controller being freed.
  if (all && process_) process_->RefreshAll();
}

void THallDocBase::RefreshView() {
  if (!process_) return;
  if (!services_.GatherRefreshes) {
    process_->RefreshAll();
    return;
  }
  // A burst of hall messages asks for thousands of refreshes; the screen shows the data
  // once they are all in.
  allPending_ = true;
  if (!refreshPosted_) refreshPosted_ = PostMessage(WM_HALL_REFRESH);
}

// Counterpart of the disposer_->Lock() in QijuJoinSelf.
void THallDocBase::ReleaseDispatcher() { disposer_->Unlock(); }

void THallDocBase::queueReady() {
  // Gives back the lock QueueOk took, when the box closes and also if it throws. If the document
  // died under the box, the dispatcher went with it and the reference must not be used.
  struct Unlock {
    std::weak_ptr<char> alive;
    TDispatcher& dispatcher;
    ~Unlock() {
      if (!alive.expired()) dispatcher.Unlock();
    }
  } unlock{life_, *dispatcher_};
  infoBox(queueReadyText(), kHallQueueReadyBoxMs);
}

void THallDocBase::notEnoughMoneyMessage() {
  const std::weak_ptr<char> alive = life_;
  // The box code depends on whether PresentationQualification came first. That mark serves one box
  // and is cleared after it.
  messageBox(notEnoughMoneyText_, presentation_ ? WM_HALL_NOT_ENOUGH_MONEY_PRESENTATION : WM_HALL_NOT_ENOUGH_MONEY);
  if (alive.expired()) return;
  presentation_ = false;
  // A link lost under the box has decided the end already.
  if (linkLossShown_) return;
  finishCode_ = THallFinishCode::NotEnoughMoney;
  FinishHall();
}

// ---- User actions -------------------------------------------------------------------------

bool THallDocBase::AddFriend(std::string_view name) {
  if (name.empty()) {
    infoBox(Gbk("好友名称不能为空！"), kHallInfoBoxMs);
    return false;
  }
  // A name already on the list is turned down here, without asking the server.
  if (hallData_->Friends().FriendIndexOf(name) >= 0) {
    infoBox(withName("玩家“", name, "”已经是您的好友！"), kHallInfoBoxMs);
    return false;
  }
  // This only sends the request; the list itself changes when the server answers through
  // FriendsAdd.
  command_->AddFriend(name);
  RefreshView();
  return true;
}

bool THallDocBase::DeleteFriend(std::string_view name) {
  if (name.empty()) {
    infoBox(Gbk("请先选择您想删除的好友。"), kHallInfoBoxMs);
    return false;
  }
  const std::string kept(name);  // the caller's text may go with the controller
  const std::weak_ptr<char> alive = life_;
  if (!confirmBox(withName("您确定要将“", kept, "”从好友名单中删除吗？"), kHallConfirmBoxMs)) return false;
  // Up to this point only locals were used after the box; hallData_ may be read again from here
  // on.
  if (alive.expired()) return false;
  // The manager test comes after the question, so it judges the list as it stands once the player
  // has answered.
  if (hallData_->Friends().IsManager(kept)) {
    infoBox(Gbk("不能删除管理员。"), kHallInfoBoxMs);
    return false;
  }
  command_->DeleteFriend(kept);
  RefreshView();
  return true;
}

bool THallDocBase::AddBadMan(std::string_view name) {
  if (name.empty()) {
    infoBox(Gbk("要拉入黑名单中的玩家名称不能为空。"), kHallInfoBoxMs);
    return false;
  }
  // The name is copied because the boxes below run message loops, during which the caller's text
  // may disappear.
  const std::string kept(name);
  TFriendList& friends = hallData_->Friends();
  // Three cases end with a notice before the player is asked: the own name, a name already
  // blacklisted and a manager.
  if (kept == hallData_->UserName) {
    infoBox(Gbk("不能把自己拉入黑名单中！"), kHallInfoBoxMs);
    return false;
  }
  if (friends.IsBlackMan(kept)) {
    infoBox(withName("玩家“", kept, "”已经在您的黑名单中！"), kHallInfoBoxMs);
    return false;
  }
  if (friends.IsManager(kept)) {
    infoBox(Gbk("不能将管理员拉入到黑名单中。"), kHallInfoBoxMs);
    return false;
  }
  const std::weak_ptr<char> alive = life_;
  if (!confirmBox(withName("您确定要将“", kept, "”拉入到黑名单中吗？确定后该玩家发送给你的聊天消息将会被屏蔽！"),
                  kHallConfirmBoxMs))
    return false;
  if (alive.expired()) return false;
  // A friend takes a second confirmation. The list is asked again after the first box, since it
  // may have changed while the box was open, and life_ is checked after the second box too.
  if (hallData_->Friends().FriendIndexOf(kept) >= 0) {
    if (!confirmBox(withName("玩家“", kept, "”是您的好友，您确定要将他拉入到黑名单中吗？"), kHallConfirmBoxMs))
      return false;
    if (alive.expired()) return false;
  }
  // The blacklist changes when BadMansAdd brings the server's answer.
  command_->AddBadMan(kept);
  return true;
}

bool THallDocBase::DeleteBadMan(std::string_view name) {
  if (name.empty()) {
    infoBox(Gbk("请先选择您想从黑名单中删除的玩家。"), kHallInfoBoxMs);
    return false;
  }
  const std::string kept(name);
  // A name not on the blacklist is reported without a question to the player or a message to the
  // server.
  if (!hallData_->Friends().IsBlackMan(kept)) {
    infoBox(withName("黑名单中没有找到玩家“", kept, "”。"), kHallInfoBoxMs);
    return false;
  }
  const std::weak_ptr<char> alive = life_;
  if (!confirmBox(withName("您确定要将“", kept, "”从黑名单中删除吗？"), kHallConfirmBoxMs)) return false;
  if (alive.expired()) return false;
  command_->DeleteBadMan(kept);
  return true;
}

void THallDocBase::ExitHall() {
  const std::weak_ptr<char> alive = life_;
  bool leave = false;
  {
    BoxScope scope(*this);
    leave = services_.Boxes.ConfirmLeave ? services_.Boxes.ConfirmLeave() : ConfirmLeaveGame();
  }
  if (!leave || alive.expired()) return;
  finishCode_ = THallFinishCode::Exit;
  FinishHall();
}

void THallDocBase::BackToServerList() {
  // Leaves without asking, unlike ExitHall; the two differ otherwise in the finish code alone.
  finishCode_ = THallFinishCode::BackToServerList;
  FinishHall();
}

void THallDocBase::SendChat(std::string_view target, std::string_view text) { command_->SendChat(target, text); }

void THallDocBase::SendChannelChat(std::string_view a, std::string_view text, uint8_t channel) {
  command_->SendChannelChat(a, text, channel);
}

void THallDocBase::RoomPageChanged(int32_t page) {
  controller();  // the table list is rebuilt: what the screen was asked to show goes first
  // Pages hold ten tables and count from 0, so page 2 needs tables 1 to 30. The sum is done in 64
  // bits so that a very large page cannot overflow before the range check. A refused page changes
  // nothing and is not sent.
  if (!FillPlaceholderTables(hallData_->Rooms(), (int64_t{page} + 1) * 10)) return;
  RefreshView();
  // controller() first runs the refresh just asked for, so the screen has the new tables before it
  // is told to turn to the page. The second refresh then shows that page.
  if (IHallProcess* p = controller()) p->SetRoomPage(page);
  RefreshView();
  command_->SendRoomPage(10, page);
}

void THallDocBase::AddRecentContact(std::string_view name) {
  if (name.empty()) return;
  // The comparison is exact, and a name keeps the place of its first contact; later contacts do
  // not move it up.
  TStringArray& names = hallData_->NameList();
  if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

// ---- Incoming hall messages ---------------------------------------------------------------

const TtagUser* THallDocBase::FindUser(std::string_view name) const {
  const TUser* user = hallData_->Users().FindByName(name);
  return user ? &user->user : nullptr;
}

// Edits a user's record in place and then tells the list, which cannot notice such a change by
// itself. A name not in the list is ignored.
template <typename Change>
void THallDocBase::changeUser(std::string_view name, Change change) {
  TUser* user = hallData_->Users().FindByName(name);
  if (!user) return;
  change(user->user);
  hallData_->Users().Changed();
}

void THallDocBase::ShowMessage(std::string_view text, int32_t) { messageBox(std::string(text), 0); }

void THallDocBase::UserInfo(const TtagUser& user) {
  TUserList& users = hallData_->Users();
  TtagUser record = user;
  const TUser* known = users.FindByName(user.Name);
  // ExtraValue is the mark UIGroupNames sets. An incoming record would overwrite it, so the known
  // value is carried over.
  if (known) record.ExtraValue = known->user.ExtraValue;
  users.AddOrUpdate(record, true);
  // After the update, known serves as a yes or no and is not read through, because the list may
  // have moved its entries.
  if (!known) UserAdded(record.Name);
  RefreshView();
}

void THallDocBase::RoomInfo(const TtagRoom& room) {
  TtagRoom record = room;
  // LocalValue is set by DIGroupNames, so it survives a new record for the same table.
  if (const TRoom* known = hallData_->Rooms().FindByName(room.Name)) record.LocalValue = known->room.LocalValue;
  hallData_->Rooms().AddOrUpdate(record);
  refreshRooms();
}

void THallDocBase::InitFinish() {
  // Set before the screen is told, so a panel that asks IsInitFinished while it reacts gets true.
  initFinished_ = true;
  WriteDebugLogC("DisposeInit_Finish begin");
  if (IHallProcess* p = controller()) p->InitFinished();
  WriteDebugLogC("DisposeInit_Finish end");
}

void THallDocBase::UserLeave(std::string_view userName) {
  // Another player's leaving just shortens the list. The own name means the server has put this
  // player out, and the hall ends as Kicked.
  if (userName != hallData_->UserName) {
    hallData_->Users().Remove(userName);
    RefreshView();
    return;
  }
  finishCode_ = THallFinishCode::Kicked;
  dispatcher_->Lock();
  FinishHall();
}

void THallDocBase::QijuDestroy(std::string_view tableName) {
  // A closed table is overwritten with an empty record instead of being removed, so its name
  // remains in the list as a free table.
  TtagRoom empty;
  empty.Name = tableName;
  hallData_->Rooms().AddOrUpdate(empty);
  refreshRooms();
}

void THallDocBase::Chat(std::string_view sender, std::string_view receiver, std::string_view text, int32_t channel) {
  THallData& d = *hallData_;
  TFriendList& friends = d.Friends();
  // A blacklisted sender is dropped here, before the line can reach the screen, the history or the
  // contacts.
  if (!sender.empty() && friends.IsBlackMan(sender)) return;
  const TStringArray& names = d.NameList();
  auto unknown = [&](std::string_view name) {
    return !name.empty() && friends.FriendIndexOf(name) < 0 &&
           std::find(names.begin(), names.end(), name) == names.end();
  };
  // Worked out before the two names are added below; afterwards neither would count as new.
  const bool newContact = unknown(sender) || unknown(receiver);
  AddRecentContact(sender);
  AddRecentContact(receiver);
  // A line is directed when both sides are named and differ; a line to oneself or to nobody in
  // particular is not.
  const bool directed = !sender.empty() && !receiver.empty() && sender != receiver;
  const uint8_t kind = static_cast<uint8_t>(channel);
  if (IHallProcess* p = controller()) p->AddChatLine(std::string(sender), std::string(receiver), std::string(text), kind, directed);
  d.Chat().AddLine(sender, receiver, text, kind, directed ? 1 : 0);
  // The contact list is redrawn only when a stranger has appeared, not for ordinary talk.
  if (IHallProcess* p = newContact ? controller() : nullptr) p->RefreshContacts();
}

// Fills the record the table will start from and ends the hall with JoinTable. A seat outside 0 to
// kMaxJoinSeat is logged and the message dropped, so the player stays in the hall.
void THallDocBase::QijuJoinSelf(std::string_view tableName, std::string_view userName, int32_t seat, bool flag) {
  if (seat < 0 || seat > kMaxJoinSeat) {
    DebugOutput("[sh_Qiju_Join_Self]: seat " + std::to_string(seat) + " ignored");
    return;
  }
  THallData& d = *hallData_;
  join_.RoomName = tableName;
  // Starts from an empty user, so nothing of an earlier table's record is left over.
  join_.OwnUser = TtagUser{};
  join_.OwnUser.Name = userName;
  join_.Seat = seat;
  join_.IsPlaying = flag;
  join_.ServerText = d.ServerText;
  join_.ServerValue = d.ServerValue;
  // From here on the record holds addresses inside hallData_ and delay_, not copies. The table and
  // the hall share the same lists and numbers, and the record is valid only as long as the
  // document lives.
  join_.Friends = &d.Friends();
  join_.Chat = &d.Chat();
  join_.NameList = &d.NameList();
  join_.Delay = delay_.get();
  join_.TaskProps = &d.TaskProps();
  join_.MissionData = &d.MissionData();
  join_.SavedMoney = &d.SavedMoney;
  join_.Photo = &d.OwnPhoto;
  join_.TimeBankTotal = &d.TimeBankTotal;
  join_.TimeBankCurrent = &d.TimeBankCurrent;
  finishCode_ = THallFinishCode::JoinTable;
  WriteDebugLogC("lock sh_join_self first");
  // Locked before the finish is posted; ReleaseDispatcher undoes it later.
  disposer_->Lock();
  FinishHall();
}

void THallDocBase::NotEnoughMoney(std::string_view text) {
  // The screen hears of it at once, while the box and the finish wait for the posted message. The
  // text is stored before posting because the handler reads it from there.
  if (IHallProcess* p = controller()) p->NotifyNotEnoughMoney();
  notEnoughMoneyText_ = text;
  PostMessage(WM_HALL_NOT_ENOUGH_MONEY);
}

void THallDocBase::PresentationQualification(std::string_view, std::string_view, bool) { presentation_ = true; }

void THallDocBase::ServerInfoRefresh(std::string_view text, int32_t value) {
  hallData_->ServerText = text;
  hallData_->ServerValue = value;
  RefreshView();
}

void THallDocBase::FriendsAdd(const TStringArray& names) {
  TFriendList& friends = hallData_->Friends();
  for (const std::string& name : names) {
    // A player is not kept on both lists: becoming a friend takes the name off the blacklist.
    if (friends.IsBlackMan(name)) friends.RemoveBlackMan(name);
    friends.AddFriend(name);
  }
  RefreshView();
}

void THallDocBase::FriendsDelete(const TStringArray& names) {
  for (const std::string& name : names) hallData_->Friends().RemoveFriend(name);
  RefreshView();
}

void THallDocBase::BadMansAdd(const TStringArray& names) {
  hallData_->Friends().AddBlackMans(names);
  RefreshView();
}

void THallDocBase::BadMansDelete(const TStringArray& names) {
  for (const std::string& name : names) hallData_->Friends().RemoveBlackMan(name);
  RefreshView();
}

void THallDocBase::UIClear() {
  TUserList& users = hallData_->Users();
  const TUser* own = users.FindByName(hallData_->UserName);
  TtagUser copy;
  copy.Name = hallData_->UserName;
  // The own record is copied out before the clear, as the pointer refers into the list. If there
  // was none, a bare record with the name goes in, so the own user is present afterwards.
  if (own) copy = own->user;
  users.Clear();
  users.AddOrUpdate(copy, true);
  RefreshView();
}

void THallDocBase::DIClear() {
  // Called for its side effect: refreshes still waiting run against the old tables before these
  // are thrown away.
  controller();
  // This clear counts when the server's table count is refused: the fill then leaves the list as
  // it finds it, and here that is empty.
  hallData_->Rooms().Clear();
  FillPlaceholderTables(hallData_->Rooms(), hallData_->Server.Value);
  RefreshView();
}

void THallDocBase::UINames(const TStringArray& names) {
  TUserList& users = hallData_->Users();
  TtagUser record;
  record.Sex = 255;
  for (const std::string& name : names) {
    // These records carry little more than a name, so a user already known keeps the fuller
    // record.
    if (users.FindByName(name)) continue;
    record.Name = name;
    record.ExtraValue = 0;
    users.AddOrUpdate(record, true);
    UserAdded(name);
  }
  if (IHallProcess* p = controller()) {
    p->RefreshFriendPanel();
    p->RefreshContacts();
  }
}

void THallDocBase::DINames(bool flag, int32_t value, const TStringArray& names) {
  TRoomList& rooms = hallData_->Rooms();
  // One record serves for all the names. The playing flag and player count are common to the
  // message, while LocalValue and Flag are set anew for each table so they do not leak from the
  // one before.
  TtagRoom record;
  record.IsPlaying = flag;
  record.PlayerCount = value;
  for (const std::string& name : names) {
    const TRoom* known = rooms.FindByName(name);
    record.LocalValue = known ? known->room.LocalValue : 0;
    record.Flag = known ? known->room.Flag : false;
    record.Name = name;
    rooms.AddOrUpdate(record);
  }
  refreshRooms();
}

void THallDocBase::Queue(int32_t value) {
  hallData_->QueueCount = value;
  RefreshView();
}

void THallDocBase::QueueSelf(bool flag) {
  hallData_->OwnQueued = flag ? 1 : 0;
  RefreshView();
}

void THallDocBase::QueueOk() {
  // Locked as soon as the message arrives, while the box comes later through the posted message;
  // queueReady unlocks when it closes.
  dispatcher_->Lock();
  PostMessage(WM_HALL_QUEUE_READY);
}

void THallDocBase::JackpotMoney(int32_t money) {
  if (IHallProcess* p = controller()) p->SetJackpotMoney(int64_t{money});
}

void THallDocBase::JackpotText(int32_t value, std::string_view text) {
  if (IHallProcess* p = controller()) p->SetJackpotText(value, std::string(text));
}

void THallDocBase::JackpotGodWinnerText(std::string_view text) {
  // The winner line is the server's, with players' names in it: literal text only.
  hallData_->LotteryText = "{\\\\style=\\c$FFB750}" + MemoLiteral(text) + std::string(kMemoCloseTag) + "\r\n" +
                           Gbk(kLotteryTextUtf8);
  if (IHallProcess* p = controller()) p->SetLotteryText(hallData_->LotteryText);
}

void THallDocBase::DIGroupNames(bool flag, const TStringArray& names) {
  for (const std::string& name : names)
    if (const TRoom* known = hallData_->Rooms().FindByName(name)) {
      // Works on a copy and writes it back, so everything but the mark stays as it was. Names
      // without a table are skipped.
      TtagRoom record = known->room;
      record.LocalValue = flag ? 1 : 0;
      hallData_->Rooms().AddOrUpdate(record);
    }
  RefreshView();
}

void THallDocBase::UIGroupNames(bool flag, const TStringArray& names) {
  for (const std::string& name : names)
    if (TUser* user = hallData_->Users().FindByName(name)) user->user.ExtraValue = flag ? 1 : 0;
  RefreshView();
}

// Sorts the names for the invitation list: friends first, then recent contacts, then other users
// in the hall, then the rest. With friends "bob" and "Al" and a stranger "aaa" the order is Al,
// bob, aaa.
void THallDocBase::GroupUserList(const TStringArray& names) {
  THallData& d = *hallData_;
  const TStringArray& recent = d.NameList();
  auto inRecent = [&](std::string_view name) {
    return std::any_of(recent.begin(), recent.end(), [&](const std::string& n) { return sameNoCase(n, name); });
  };
  auto inUsers = [&](std::string_view name) {
    for (int32_t i = 0; i < d.Users().Count(); ++i)
      if (sameNoCase(d.Users().GetUser(i)->user.Name, name)) return true;
    return false;
  };
  std::array<TStringArray, 4> groups;
  for (const std::string& name : names) {
    // Starts in the last group; the tests below run in order of rank, so a friend who is also a
    // recent contact appears once, among the friends.
    size_t group = 3;
    if (hallData_->Friends().FriendIndexOf(name) >= 0) group = 0;
    else if (inRecent(name)) group = 1;
    else if (inUsers(name)) group = 2;
    groups[group].push_back(name);
  }
  TStringArray all;
  for (TStringArray& group : groups) {
    // Compares with ASCII letters in upper case; being stable, the sort keeps names that differ
    // only in case in the order they came.
    std::stable_sort(group.begin(), group.end(), [](const std::string& a, const std::string& b) {
      return GbkUpperAscii(a) < GbkUpperAscii(b);
    });
    all.insert(all.end(), group.begin(), group.end());
  }
  // The player cannot invite himself, so the own name is taken out.
  const auto own = std::find(all.begin(), all.end(), d.UserName);
  if (own != all.end()) all.erase(own);
  if (IHallProcess* p = controller()) p->ShowGroupUserList(all);
}

void THallDocBase::GroupInvite(std::string_view userName, int32_t value) {
  AddRecentContact(userName);
  if (IHallProcess* p = controller()) p->AskGroupInvite(std::string(userName), value);
}

void THallDocBase::GroupMember(const TStringArray& names) {
  for (const std::string& name : names) AddRecentContact(name);
  TFriendList& friends = hallData_->Friends();
  // Asked before the group is cleared, to tell a newly formed group from a changed one. Going from
  // the own name alone to the own name and another reports the group as formed; a third member
  // joining later does not.
  const bool hadOthers = friends.GroupHasOthers(hallData_->UserName);
  friends.ClearGroup();
  friends.AddGroupMembers(names);
  if (!hadOthers && friends.GroupHasOthers(hallData_->UserName)) {
    friends.DoGroupFormed();
    if (IHallProcess* p = controller()) p->OwnGroupJoined();
  }
  RefreshView();
}

void THallDocBase::GroupBreak(const TStringArray& names) {
  for (const std::string& name : names) hallData_->Friends().RemoveGroupMember(name);
  RefreshView();
}

void THallDocBase::GroupQueue(int32_t value) {
  hallData_->GroupQueueValue = value;
  RefreshView();
}

void THallDocBase::GroupQueueSelf(bool flag) {
  hallData_->GroupQueued = flag ? 1 : 0;
  RefreshView();
}

void THallDocBase::GroupQueueOk() { QueueOk(); }

void THallDocBase::RoomPage(int32_t value, bool, bool more) {
  // Covers the tables up to this page, plus ten more when another page follows: value 1 gives 20
  // tables, or 30 with more set. The 64-bit sum cannot overflow.
  const int64_t count = (int64_t{value} + 1) * 10 + (more ? 10 : 0);
  controller();
  if (!FillPlaceholderTables(hallData_->Rooms(), count)) return;
  RefreshView();
  // The same order as in RoomPageChanged, but nothing is sent back, since the server started this.
  if (IHallProcess* p = controller()) p->SetRoomPage(value);
  RefreshView();
}

// Stored without a refresh; the join record points at this value, so an open table sees the
// change.
void THallDocBase::PaiJuSvMoney(int64_t money) { hallData_->SavedMoney = money; }

void THallDocBase::Delay() { delay_->Restart(); }

void THallDocBase::AssociatorInfo(std::string_view userName, bool) {
  changeUser(userName, [](TtagUser& u) { u.IsAssociator = true; });
  RefreshView();
}

void THallDocBase::DisableFlag(std::string_view userName, bool disabled) {
  // The flag concerns this client alone, so messages about other users are ignored.
  if (userName != hallData_->UserName) return;
  hallData_->ReplayShareDisabled = disabled ? 1 : 0;
  RefreshView();
}

void THallDocBase::ConsortiaAffiche(std::string_view text) {
  if (IHallProcess* p = controller()) p->ShowConsortiaAffiche(std::string(text));
}

void THallDocBase::ConsortiaInvite(std::string_view text0, std::string_view text1, std::string_view text2,
                                   std::string_view text3) {
  if (IHallProcess* p = controller()) p->AskConsortiaInvite(std::string(text0), std::string(text1), std::string(text2), std::string(text3));
}

void THallDocBase::ConsortiaLeaguer(std::string_view text0, std::string_view text2) {
  TConsortianLeagueCaseData& list = hallData_->TaskProps().GetLeagueList();
  list.Clear();
  std::string_view rest = text2;
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    const std::string_view item = rest.substr(0, end);
    // Reading stops at the first empty item, so "a;b;" gives two entries and the closing semicolon
    // adds none.
    if (item.empty()) break;
    std::unique_ptr<TDataBase> entry = ParseConsortiaLeagueData(item);
    // An item that cannot be parsed is skipped and reading goes on. The ids come from the list's
    // count, so they run on from 0 without gaps as entries are added.
    if (entry) {
      entry->SetId(list.Count());
      bool added = false;
      entry = list.AddOrUpdateById(std::move(entry), added);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  list.Sort(1);
  list.Sort(2);
  list.Sort(3);
  if (IHallProcess* p = controller()) p->RefreshLeagueList(leadingInt(text0), 0);
}

void THallDocBase::ConsortiaAutoReplyInvite(std::string_view, std::string_view, std::string_view, int32_t value) {
  if (IHallProcess* p = controller()) p->ShowInviteResult(value);
}

void THallDocBase::ConsortiaSucceedSendInvite(std::string_view, std::string_view, int32_t value) {
  if (IHallProcess* p = controller()) p->SetInviteLetterCount(value);
}

void THallDocBase::ConsortiaInfo(std::string_view consortiaName, int32_t grade, int64_t value,
                                 std::string_view userName) {
  changeUser(userName, [&](TtagUser& u) {
    u.Consortia.Name = consortiaName;
    u.Consortia.Grade = grade;
    // Keeps the low 32 bits of the 64-bit value, so 4294967297 becomes 1.
    u.Consortia.Value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    // An empty name means the user belongs to none.
    u.Consortia.HasConsortia = !consortiaName.empty();
  });
  RefreshView();
}

void THallDocBase::ConsortiaCanInvite(std::string_view userName, bool canInvite, int32_t value) {
  changeUser(userName, [&](TtagUser& u) {
    u.Consortia.CanInvite = canInvite;
    u.Consortia.InviteValue = value;
  });
  RefreshView();
}

void THallDocBase::TimeBankTotal(int32_t value) { hallData_->TimeBankTotal = value; }

void THallDocBase::TimeBankCur(int32_t value) { hallData_->TimeBankCurrent = value; }

void THallDocBase::UpdatePlayerMoney(std::string_view userName, int64_t money) {
  if (TUser* user = hallData_->Users().FindByName(userName)) user->user.Money = money;
  RefreshView();
  // The player panel of an open table is told directly, even when the user is not in the hall's
  // list; the pointer is null when there is no such panel.
  if (roomPlayerInfo_) roomPlayerInfo_->UpdatePlayerMoney(userName, money);
}

void THallDocBase::UpdatePlayerGrade(std::string_view userName, const TGradeInfo& grade) {
  // The grade follows the same path as the money: the list entry if there is one, then the screen,
  // then the panel.
  if (TUser* user = hallData_->Users().FindByName(userName)) user->user.Grade = grade;
  RefreshView();
  if (roomPlayerInfo_) roomPlayerInfo_->UpdatePlayerGrade(userName, grade);
}
