#include "table/InRoomDoc.h"

#include <limits>
#include <utility>

#include "foundation/LocalCfg.h"
#include "model/ReplayServer.h"
#include "model/UnitSystemFunc.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"
#include "protocol/ReenterState.h"
#include "widgets/MemoSprite.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

constexpr std::string_view kAllPlayers = "<所有人>";
constexpr std::string_view kDeskColourGame = "KRT";
constexpr std::string_view kDeskColourSetting = "_PaiRoomColor";

// Sums of money from outside stop at the ends of the range instead of wrapping.
int64_t addMoney(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int32_t clampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A GBK text with one outside name in it, escaped for the markup every box and memo reads.
std::string withName(std::string_view before, std::string_view name, std::string_view after) {
  return Gbk(before) + MemoLiteral(name) + Gbk(after);
}

void logSkip(std::string_view what, int32_t seat) {
  DebugOutput("table: " + std::string(what) + " for seat " + std::to_string(seat) + ", which names no player: skipped");
}

}  // namespace

std::string MatchKindTitle(std::string_view kind) {
  if (kind == "LianShengWang") return Gbk("连胜王");
  if (kind == "DaYingJia") return Gbk("大赢家");
  if (kind == "QingGuangWang") return Gbk("清光王");
  if (kind == "Pk") return Gbk("PK赛");
  return {};
}

// ---- TRoomDoc_Base ----

TRoomDoc_Base::TRoomDoc_Base(VObject* owner) : TProcessCtrl(owner) {
  SetMessageHandler(WM_ROOM_LEAVE, [this](WParam, LParam) { leaveMSG(); });
}

TRoomDoc_Base::~TRoomDoc_Base() {
  process_ = nullptr;
  waitProcess_ = nullptr;
  if (TReplayServer* replay = ReplayServer(); replay && data_) replay->Recorder().SetPaiShiData(nullptr);
  command_ = nullptr;
  disposer_ = nullptr;
  data_ = nullptr;
}

void TRoomDoc_Base::attach(TGameCommand_Base& command, const TtagJoinSelf& join, TDisposerBase& disposer,
                           TPaiShiData_Base& data) {
  command_ = &command;
  disposer_ = &disposer;
  data_ = &data;
  data.SetPlaying(join.IsPlaying);
  RoomData::SetJoinText(data, join.ServerText);
  data.SetRoomName(join.RoomName);
  RoomData::SetJoinValue(data, join.ServerValue);
  data.SetMyName(join.OwnUser.Name);
  data.SetPlayer(join.Seat, join.OwnUser);
  data.SetFriendList(join.Friends);
  data.SetNameList(join.NameList);
  data.SetChatList(join.Chat);
  data.SetMoneyRef(join.SavedMoney);
  if (TReplayServer* replay = ReplayServer()) replay->Recorder().SetPaiShiData(&data);
}

void TRoomDoc_Base::SetBoxes(TRoomBoxes boxes) { boxes_ = std::move(boxes); }

void TRoomDoc_Base::SetProcess(IPaiRoomProcess_Base* process) {
  process_ = process;
  if (!process) return;
  TGameCommand_Base& c = *command_;
  process->SetAnimated(catchUp_ == 0);
  process->SetOnLockMessages([this] { GenericLock(); });
  process->SetOnUnlockMessages([this] { GenericUnlock(); });
  process->SetOnChat([&c](const std::string& a, const std::string& b, const std::string& t) { c.SendChat(a, b, t); });
  process->SetOnConsortiaChat(
      [&c](const std::string& a, const std::string& b, const std::string& t) { c.OnConsortiaChat(a, b, t); });
  process->SetOnGroupChat(
      [&c](const std::string& a, const std::string& b, const std::string& t) { c.OnGroupChat(a, b, t); });
  process->SetOnChannelChat(
      [&c](const std::string& a, const std::string& t, uint8_t channel) { c.SendChannelChat(a, t, channel); });
  process->SetOnPlayerOut(
      [&c](const std::string& room, const std::string& name, int32_t seat) { c.SendQijuPlayerOut(room, name, seat); });
  process->SetOnAddFriend([this](const std::string& name) { AddFriend(name); });
  process->SetOnBlacklist([this](const std::string& name) { AddBadMan(name); });
  process->SetOnChooseSeat([&c](const std::string& t, int32_t v1, int32_t v2) { c.SendChooseSeat(t, v1, v2); });
}

void TRoomDoc_Base::SetWaitProcess(IRoomWaitProcess_Base* waitProcess) {
  waitProcess_ = waitProcess;
  if (!waitProcess) return;
  TGameCommand_Base& c = *command_;
  waitProcess->SetOnLockMessages([this] { GenericLock(); });
  waitProcess->SetOnUnlockMessages([this] { GenericUnlock(); });
  waitProcess->SetOnChat(
      [&c](const std::string& a, const std::string& b, const std::string& t) { c.SendChat(a, b, t); });
  waitProcess->SetOnConsortiaChat(
      [&c](const std::string& a, const std::string& b, const std::string& t) { c.OnConsortiaChat(a, b, t); });
  waitProcess->SetOnGroupChat(
      [&c](const std::string& a, const std::string& b, const std::string& t) { c.OnGroupChat(a, b, t); });
  waitProcess->SetOnPlayerOut(
      [&c](const std::string& room, const std::string& name, int32_t seat) { c.SendQijuPlayerOut(room, name, seat); });
  waitProcess->SetOnAddFriend([this](const std::string& name) { AddFriend(name); });
  waitProcess->SetOnBlacklist([this](const std::string& name) { AddBadMan(name); });
  waitProcess->SetOnQijuStart([&c](const std::string& room, int32_t seat) { c.SendQijuStart(room, seat); });
  waitProcess->SetOnChooseSeat([&c](const std::string& t, int32_t v1, int32_t v2) { c.SendChooseSeat(t, v1, v2); });
}

void TRoomDoc_Base::UnlockDispatcher() { disposer_->Unlock(); }

void TRoomDoc_Base::ForceCloseIfPlaying() {
  if (data_->GetPlaying()) command_->SendForceClose();
}

void TRoomDoc_Base::LeaveTable() {
  disposer_->Lock();
  disposer_->Lock();
  PostMessage(WM_ROOM_LEAVE, 0, WM_ROOM_LEAVE);
}

void TRoomDoc_Base::leaveMSG() {
  process_ = nullptr;
  waitProcess_ = nullptr;
  disposer_->Unlock();
  // The finish callback may free the document: nothing of it is touched afterwards.
  DoFinish();
}

void TRoomDoc_Base::ResetTable() {
  data_->ResetRound();
  PlayersChanged();
}

void TRoomDoc_Base::PlayersChanged() {
  if (process_) process_->RefreshPlayers();
  if (waitProcess_) waitProcess_->RefreshPlayers();
}

void TRoomDoc_Base::GameBegins() {
  if (!data_->IsLookOn(data_->GetMyName())) {
    SetGameStartedFlag(1);
    if (IsAutoReenterEnabled()) SetReenterCount(4);
  }
  if (waitProcess_) waitProcess_->WaitGameStarted();
}

void TRoomDoc_Base::GameOver() {
  SetGameStartedFlag(0);
  data_->SetPlaying(false);
}

TPlayer_Base* TRoomDoc_Base::seatPlayer(int32_t seat, std::string_view what, bool onlookers) const {
  const int32_t limit = onlookers ? data_->PlayerCount() : data_->SeatCount();
  if (seat < 0 || seat >= limit) {
    logSkip(what, seat);
    return nullptr;
  }
  return data_->GetPlayerByIndex(seat);
}

// Both boxes run a message loop that may free the document: they run on copies.
void TRoomDoc_Base::infoBox(const std::string& text) {
  if (auto box = boxes_.Info) {
    box(text, kRoomInfoBoxMs);
  } else {
    ShowInfoBox(text, kRoomInfoBoxMs);
  }
}

bool TRoomDoc_Base::confirmBox(const std::string& text) {
  if (auto box = boxes_.Confirm) return box(text, kRoomConfirmBoxMs);
  return ShowConfirmBoxEx(text, kRoomConfirmBoxMs, false);
}

bool TRoomDoc_Base::replayReading() const {
  TReplayServer* replay = ReplayServer();
  return replay && replay->Player().State() != TReplayState::Stopped;
}

void TRoomDoc_Base::ShowMessage(const std::string& text, int32_t code) { TProcessCtrl::ShowMessage(text, code); }

void TRoomDoc_Base::OnQiJuID(const std::string& gameId) {
  RoomData::SetGameId(*data_, gameId);
  if (waitProcess_) waitProcess_->QiJuIdChanged();
  if (process_) process_->QiJuIdChanged();
  if (TReplayServer* replay = ReplayServer()) replay->Recorder().BuildPrelude();
}

void TRoomDoc_Base::OnSwapRoom(const std::string& oldRoom, const std::string& newRoom, int32_t seat) {
  data_->ResetRound();
  data_->ClearOthers();
  data_->SetRoomName(newRoom);
  data_->SwapSeats(data_->GetMySeat(), seat);
  std::string line;
  if (oldRoom != newRoom) {
    line = Gbk("轮回旋转，您的对手更换！  ") + Gbk("{\\style=\\c$98ACA5}您从原来的{\\style=\\c$00FFFF}") +
           MemoLiteral(oldRoom) + Gbk("{//}房间转换到了现在的{\\style=\\c$00FFFF}") + MemoLiteral(newRoom) +
           Gbk("{//}房间。{//}");
  } else {
    line = Gbk("轮回旋转，您的对手更换！");
  }
  OnChat("", "", line, 0);
  PlayersChanged();
}

void TRoomDoc_Base::OnPlayerMoney(const std::string& name, int64_t money) {
  TPlayer_Base* player = data_->FindPlayerByName(name);
  if (!player) return;
  player->SetMoney(money);
  player->SetRoundMoney(0);
  PlayersChanged();
}

void TRoomDoc_Base::OnUpdatePlayerGrade(const std::string& name, const TGradeInfo& grade) {
  TPlayer_Base* player = data_->FindPlayerByName(name);
  if (!player) return;
  player->SetGradeInfo(grade);
  PlayersChanged();
}

void TRoomDoc_Base::OnQijuJoin(const TtagUser& user, int32_t seat, bool ready) {
  if (!data_->SetPlayer(seat, user)) return;
  data_->GetPlayerByIndex(seat)->SetReady(ready);
  PlayersChanged();
  TFriendList* friends = data_->GetFriendList();
  if (user.Name != data_->GetMyName() && friends && friends->IsBlackMan(user.Name)) {
    OnChat("", "", withName("同桌玩家“", user.Name, "”在您的黑名单中！"), 0);
  }
}

void TRoomDoc_Base::OnQijuPlayerOut(int32_t seat) {
  // -1 is also the own seat while the own name was never found: that is no leave.
  if (seat >= 0 && seat == data_->GetMySeat()) {
    LeaveTable();
    return;
  }
  data_->ClearPlayer(seat);
  PlayersChanged();
}

void TRoomDoc_Base::OnChat(const std::string& from, const std::string& to, const std::string& text, int32_t kind) {
  TFriendList* friends = data_->GetFriendList();
  if (!from.empty() && friends && friends->IsBlackMan(from)) return;
  if (TStringArray* names = data_->GetNameList()) {
    for (const std::string* name : {&from, &to}) {
      if (name->empty()) continue;
      bool known = false;
      for (const std::string& n : *names) known = known || n == *name;
      if (!known) names->push_back(*name);
    }
  }
  const bool fromAtTable = data_->FindSeatByName(from) >= 0;
  const bool toAtTable = data_->FindSeatByName(to) >= 0;
  const bool isPrivate = !from.empty() && !to.empty() && from != to && !(fromAtTable && toAtTable);
  const uint8_t kindByte = static_cast<uint8_t>(kind);
  if (TChatList* chat = data_->GetChatList()) chat->AddLine(from, to, text, kindByte, isPrivate ? 1 : 0);
  if (process_) {
    process_->AddChatLine(from, to, text, kindByte, isPrivate);
  } else if (waitProcess_) {
    waitProcess_->AddChatLine(from, to, text, kindByte, isPrivate);
  }
}

void TRoomDoc_Base::OnQijuWaitStart(bool flag, int32_t millis, uint32_t tick) {
  if (waitProcess_) waitProcess_->SeatCountDown(flag, millis, tick);
}

void TRoomDoc_Base::OnQijuStart(int32_t seat) {
  TPlayer_Base* player = seatPlayer(seat, "start");
  if (!player) return;
  player->SetReady(true);
  PlayersChanged();
  if (waitProcess_) {
    waitProcess_->PlayerReady(seat);
    waitProcess_->StartCountDown(seat, 0, 0, false);
  }
}

void TRoomDoc_Base::OnExchSeat(int32_t seatA, int32_t seatB) {
  data_->SwapSeats(seatA, seatB);
  PlayersChanged();
}

void TRoomDoc_Base::OnGradeChange(const std::string& name, const TGradeInfo& grade) {
  if (TPlayer_Base* player = data_->FindPlayerByName(name)) player->AddGradeChange(grade);
}

void TRoomDoc_Base::OnPaiPuStart() {
  if (replayReading()) return;
  catchUp_ = 1;
  if (process_) process_->SetAnimated(false);
}

void TRoomDoc_Base::OnPaiPuStop() {
  if (replayReading()) return;
  catchUp_ = 0;
  if (process_) process_->SetAnimated(true);
}

void TRoomDoc_Base::OnHitActivePlayer(int32_t seat) {
  if (!seatPlayer(seat, "active seat")) return;
  if (process_) process_->SetActiveSeat(seat);
}

void TRoomDoc_Base::OnRunaway(int32_t seat, int32_t state) {
  TPlayer_Base* player = seatPlayer(seat, "run-away");
  if (!player) return;
  player->SetStatus0Flag(state == 0);
  player->SetStatus1Flag(state == 1);
  player->SetStatus2Flag(state == 2);
  if (process_) process_->PlayerStatusChanged(seat);
  PlayersChanged();
}

void TRoomDoc_Base::OnReturn(const TtagUser& user, int32_t seat, bool) {
  OnQijuJoin(user, seat, true);
  TPlayer_Base* player = data_->GetPlayerByIndex(seat);
  if (!player || player->Name() != user.Name) return;  // the seat was refused
  player->SetStatus1Flag(false);
  player->SetStatus0Flag(false);
  if (process_) process_->PlayerReturned(seat);
  PlayersChanged();
}

void TRoomDoc_Base::OnBeginPlay(int32_t value1, int32_t value2, int32_t value3, int32_t value4) {
  data_->SetPlaying(true);
  RoomData::SetStartValues(*data_, value1, value2, value3, value4);
  GameBegins();
}

void TRoomDoc_Base::OnWinMoneyChange(const TGameMoneyArray& amounts) {
  for (size_t i = 0; i < amounts.size(); ++i) {
    TPlayer_Base* player = data_->GetPlayerByIndex(static_cast<int32_t>(i));
    if (!player) {
      DebugOutput("table: " + std::to_string(amounts.size() - i) + " money changes beyond the players dropped");
      break;
    }
    player->SetRoundMoney(amounts[i]);
  }
}

void TRoomDoc_Base::OnWinBalance(int32_t value, int32_t) {
  RoomData::SetBalanceValue(*data_, value);
  GameOver();
}

void TRoomDoc_Base::GetRoomName(std::string& text) { text = data_->GetRoomName(); }

int32_t TRoomDoc_Base::GetMySeat() { return data_->GetMySeat(); }

void TRoomDoc_Base::OnCountDown(int32_t seat, int32_t millis, uint32_t tick, bool flag) {
  if (!seatPlayer(seat, "count-down")) return;
  if (waitProcess_) waitProcess_->StartCountDown(seat, millis, tick, false);
  if (process_) process_->StartCountDown(seat, millis, tick, flag);
}

void TRoomDoc_Base::OnSvrReplace(int32_t seat, bool on) {
  if (process_) process_->ServerReplace(seat, on);
}

void TRoomDoc_Base::OnIsCanShareReplay(int32_t seat, bool can) {
  if (TPlayer_Base* player = seatPlayer(seat, "share flag", true)) RoomData::SetCanShareReplay(*player, can);
}

void TRoomDoc_Base::QijuStart(const std::string& roomName, int32_t seat) { command_->SendQijuStart(roomName, seat); }

void TRoomDoc_Base::SendChat(const std::string& name, const std::string& target, const std::string& text) {
  command_->SendChat(name, target, text);
}

void TRoomDoc_Base::SendChannelChat(const std::string& name, const std::string& text, uint8_t channel) {
  command_->SendChannelChat(name, text, channel);
}

void TRoomDoc_Base::QijuPlayerOut(const std::string& roomName, const std::string& playerName, int32_t seat) {
  command_->SendQijuPlayerOut(roomName, playerName, seat);
}

void TRoomDoc_Base::AddFriend(const std::string& name) {
  TFriendList* friends = data_->GetFriendList();
  if (name.empty() || name == Gbk(kAllPlayers)) {
    infoBox(Gbk("好友名称不能为空！"));
  } else if (friends && friends->FriendIndexOf(name) >= 0) {
    infoBox(withName("玩家“", name, "”已经是您的好友！"));
  } else {
    command_->AddFriend(name);
  }
}

void TRoomDoc_Base::DeleteFriend(const std::string& name) {
  if (name.empty()) {
    infoBox(Gbk("请先选择您想删除的好友。"));
    return;
  }
  std::weak_ptr<char> alive = life_;
  const bool confirmed = confirmBox(withName("您确定要将“", name, "”从好友名单中删除吗？"));
  // The box ran a message loop: the table may have ended meanwhile.
  if (alive.expired() || !confirmed) return;
  TFriendList* friends = data_->GetFriendList();
  if (friends && friends->IsManager(name)) {
    infoBox(Gbk("不能删除管理员。"));
  } else {
    command_->DeleteFriend(name);
  }
}

void TRoomDoc_Base::AddBadMan(const std::string& name) {
  TFriendList* friends = data_->GetFriendList();
  if (name.empty() || name == Gbk(kAllPlayers)) {
    infoBox(Gbk("要拉入黑名单中的玩家名称不能为空。"));
    return;
  }
  if (name == data_->GetMyName()) {
    infoBox(Gbk("不能把自己拉入黑名单中！"));
    return;
  }
  if (friends && friends->IsBlackMan(name)) {
    infoBox(withName("玩家“", name, "”已经在您的黑名单中！"));
    return;
  }
  if (friends && friends->IsManager(name)) {
    infoBox(Gbk("不能将管理员拉入到黑名单中。"));
    return;
  }
  std::weak_ptr<char> alive = life_;
  if (!confirmBox(withName("您确定要将“", name, "”拉入到黑名单中吗？确定后该玩家发送给你的聊天消息将会被屏蔽！")) ||
      alive.expired()) {
    return;
  }
  friends = data_->GetFriendList();
  if (friends && friends->FriendIndexOf(name) >= 0) {
    if (!confirmBox(withName("玩家“", name, "”是您的好友，您确定要将他拉入到黑名单中吗？")) || alive.expired()) {
      return;
    }
  }
  command_->AddBadMan(name);
}

void TRoomDoc_Base::DeleteBadMan(const std::string& name) {
  TFriendList* friends = data_->GetFriendList();
  if (name.empty()) {
    infoBox(Gbk("请先选择您想从黑名单中删除的玩家。"));
    return;
  }
  if (!friends || !friends->IsBlackMan(name)) {
    infoBox(withName("黑名单中没有找到玩家“", name, "”。"));
    return;
  }
  std::weak_ptr<char> alive = life_;
  if (!confirmBox(withName("您确定要将“", name, "”从黑名单中删除吗？")) || alive.expired()) return;
  command_->DeleteBadMan(name);
  PlayersChanged();
}

void TRoomDoc_Base::ChooseSeat(const std::string& text, int32_t value1, int32_t value2) {
  command_->SendChooseSeat(text, value1, value2);
}

void TRoomDoc_Base::GenericLock() { disposer_->GenericLock(); }

void TRoomDoc_Base::GenericUnlock() { disposer_->GenericUnlock(); }

void TRoomDoc_Base::UpdatePlayerMoney(const std::string& name) { command_->SendUpdatePlayerMoney(name); }

void TRoomDoc_Base::UpdatePlayerGrade(const std::string& name) { command_->SendUpdatePlayerGrade(name); }

// ---- TRoomDoc ----

TRoomDoc::TRoomDoc(const TSceneHost& host, IMsgRegister& dispatcher, TSendEvent onSend, IHallDisposerDoc* hallDoc,
                   const TtagJoinSelf& join, TPaiRoomProcessFactory makeController)
    : TRoomDoc_Base(host.Owner), makeController_(std::move(makeController)) {
  gameCommand_ = std::make_unique<TGameCommand>();
  gameCommand_->OnSend = onSend;
  gameDisposer_ = CreateDisposer<TGameDisposer>(dispatcher, *this, hallDoc, this);
  consortiaCommand_ = std::make_unique<TConsortiaCommand>();
  consortiaCommand_->OnSend = std::move(onSend);
  consortiaDisposer_ = CreateDisposer<TConsortiaDisposer>(dispatcher, this);
  table_ = std::make_unique<TPaiShiData>();
  screen_ = host.GameScreen;
  mainForm_ = host.Owner;
  attach(*gameCommand_, join, *gameDisposer_, *table_);
  delayTester_ = join.Delay;
  const int32_t colour = ReadCookieInt(join.OwnUser.Name, kDeskColourGame, kDeskColourSetting, 0);
  table_->SetDeskColor(static_cast<uint8_t>(colour));
  gameCommand_->SendPaiRoomColor(table_->GetDeskColor());
  table_->SetTaskPropManager(join.TaskProps);
  table_->SetTimeBankRef(join.TimeBankTotal, join.TimeBankCurrent);

  SetMessageHandler(WM_ROOM_RESTART, [this](WParam, LParam) { restartMSG(); });
  SetMessageHandler(WM_ROOM_IGNORED, [](WParam, LParam) {});
}

TRoomDoc::~TRoomDoc() {
  try {
    petView_ = nullptr;
    hall_ = nullptr;
    SetProcess(nullptr);
    SetWaitProcess(nullptr);
    game_ = nullptr;
    controller_ = {};
    // Pet events the view never handed back still hold the second lock.
    for (size_t i = 0; i < pendingPets_.size(); ++i) gameDisposer_->SecondUnlock();
    pendingPets_.clear();
    gameCommand_.reset();
    consortiaCommand_.reset();
    try {
      gameDisposer_.reset();
      consortiaDisposer_.reset();
    } catch (const std::exception& e) {
      DebugOutput(std::string("table: freeing the disposers failed: ") + e.what());
    }
  } catch (const std::exception& e) {
    DebugOutput(std::string("table: shut-down failed: ") + e.what());
  }
  try {
    if (TReplayServer* replay = ReplayServer()) replay->Recorder().SetPaiShiData(nullptr);
    data_ = nullptr;
    table_.reset();
    SaveLeaveServerTime();
  } catch (const std::exception& e) {
    DebugOutput(std::string("table: shut-down failed: ") + e.what());
  }
}

void TRoomDoc::Start() {
  gameDisposer_->Lock();
  // The busy lock goes whatever happens below.
  struct Unlock {
    TDisposerBase& disposer;
    ~Unlock() { disposer.Unlock(); }
  } unlock{*gameDisposer_};

  petView_ = nullptr;
  controller_ = makeController_ ? makeController_(TPaiRoomProcessArgs{mainForm_, screen_, table_.get(), delayTester_})
                                : TPaiRoomController{};
  if (controller_.Process) {
    controller_.Process->SetOnFinish([this](TProcessCtrl&) { controllerFinished(); });
    controller_.Process->Start();
  }
  game_ = controller_.Game;
  SetProcess(controller_.Game);
  SetWaitProcess(controller_.Wait);
  petView_ = controller_.PetView;
  if (petView_) petView_->SetPetListener(this);
  if (game_) game_->SetListener(this);
  if (petView_) {
    for (int32_t seat = 0; seat < table_->SeatCount(); ++seat) petView_->RefreshPet(seat);
  }
  PlayersChanged();
}

void TRoomDoc::controllerFinished() { PostMessage(WM_ROOM_RESTART, 0, WM_ROOM_RESTART); }

void TRoomDoc::dropController() {
  SetProcess(nullptr);
  SetWaitProcess(nullptr);
  game_ = nullptr;
  petView_ = nullptr;
  controller_ = {};
}

void TRoomDoc::restartMSG() {
  // Releases the lock the settlement took, whatever happens below.
  struct Unlock {
    TDisposerBase& disposer;
    ~Unlock() { disposer.Unlock(); }
  } unlock{*gameDisposer_};
  dropController();
  ResetTable();
  Start();
}

bool TRoomDoc::HandleBusiness(std::string_view name) {
  return controller_.Business ? controller_.Business->HandleBusiness(name) : false;
}

void TRoomDoc::GameBegins() {
  TRoomDoc_Base::GameBegins();
  for (int32_t seat = 0; seat < table_->SeatCount(); ++seat) table_->GetPlayer(seat)->SetReady(true);
  PlayersChanged();
  if (game_) game_->GameStarted();
}

void TRoomDoc::GameOver() {
  TRoomDoc_Base::GameOver();
  if (!game_) return;
  gameDisposer_->Lock();
  game_->GameEnded();
}

void TRoomDoc::OnQijuWaitStart(bool flag, int32_t millis, uint32_t tick) {
  for (int32_t seat = 0; seat < table_->SeatCount(); ++seat) {
    const TPlayer* player = table_->GetPlayer(seat);
    const int32_t value = flag && !player->IsEmpty() && !player->GetReady() ? millis : 0;
    OnCountDown(seat, value, tick, false);
  }
}

void TRoomDoc::OnQijuStart(int32_t seat) {
  if (!seatPlayer(seat, "start")) return;
  TRoomDoc_Base::OnQijuStart(seat);
  OnCountDown(seat, 0, 0, false);
}

TPlayer* TRoomDoc::seated(int32_t seat, std::string_view what) const {
  return static_cast<TPlayer*>(seatPlayer(seat, what));
}

TCardNoArray TRoomDoc::sortCards(const TCardNoArray& cards) {
  if (!game_) return cards;
  TCardNoArray sorted;
  game_->SortCards(cards, sorted);
  return sorted;
}

void TRoomDoc::OnFaPai(int32_t seat, const TGameCards& cards) {
  TPlayer* player = seated(seat, "deal");
  if (!player) return;
  player->GetPaiInfo().SetHandCards(cards);
  if (++dealCounter_ < table_->SeatCount()) return;
  dealCounter_ = 0;
  if (game_) game_->DealCards();
}

void TRoomDoc::OnJiaoFenSelect(int32_t seat, bool mustBid, int32_t highest) {
  if (game_) game_->AskBid(seat, mustBid, highest);
}

void TRoomDoc::OnJiaoFen(int32_t seat, int32_t points, int32_t value) {
  if (game_) game_->ShowBid(seat, points, value);
}

void TRoomDoc::OnJiaoFenResult(int32_t banker, int32_t points, int32_t multiple) {
  table_->SetBankerSeat(banker);
  table_->SetBidPoints(points);
  table_->SetMultiple(multiple);
  if (game_) game_->BidResult(banker, points, multiple);
}

void TRoomDoc::OnBasePaiGet(int32_t seat, const TGameCards& cards) {
  const TCardNoArray sorted = sortCards(cards);
  table_->SetBottomCards(sorted);
  if (game_) game_->ShowBottomCards(seat, sorted);
}

void TRoomDoc::OnBasePai(int32_t seat, const TGameCards& cards) {
  const TCardNoArray sorted = sortCards(cards);
  table_->SetBottomCards(sorted);
  if (game_) game_->BuryDone(seat, sorted);
}

void TRoomDoc::OnJiaoZhuSelect(int32_t seat) {
  if (game_) game_->AskTrump(seat);
}

void TRoomDoc::OnJiaoZhu(int32_t seat, int32_t suit) {
  table_->SetTrumpSuit(static_cast<uint8_t>(suit));
  if (game_) game_->TrumpCalled(seat, static_cast<uint8_t>(suit));
}

void TRoomDoc::OnGiveUpAllow(int32_t seat, bool allowed) {
  table_->SetGiveUpAllowed(allowed);
  if (game_) game_->AllowGiveUp(seat, allowed);
}

void TRoomDoc::OnGiveUp(int32_t seat) {
  table_->SetGaveUp(true);
  if (game_) game_->GaveUp(seat);
}

void TRoomDoc::OnDaPaiSelect(int32_t seat, int32_t value2, bool follow, uint8_t mode, int32_t value5,
                             const TGameCards& cards, const TGameCardGroups& groups) {
  if (seat != table_->GetMySeat()) return;
  table_->SetPlayMode(mode);
  if (game_) game_->AskPlay(seat, value2, follow, value5, cards, groups);
}

void TRoomDoc::OnDaPai(int32_t seat, int32_t trickNo, int32_t value3, const TGameCards& cards) {
  TPlayer* player = seated(seat, "play");
  if (!player) return;
  THitPaiInfo hit;
  table_->SetTrickNo(trickNo);
  hit.Cards = sortCards(cards);
  hit.IsFirst = table_->GetPlayCount() == 0 ? 1 : 0;
  table_->IncPlayCount();
  hit.IsWinner = 0;
  hit.HasPoints = 0;
  player->GetPaiInfo().SetHit(trickNo, hit);
  if (game_) game_->CardsPlayed(seat, trickNo, value3, hit.Cards);
}

void TRoomDoc::OnDaPaiError(int32_t seat, int32_t value2, const TGameCards& shown, const TGameCards& after,
                            int32_t value5) {
  if (game_) game_->PlayRejected(seat, value2, sortCards(shown), sortCards(after), value5);
}

void TRoomDoc::OnDaPaiResult(int32_t trickNo, int32_t winner, bool hasPoints, const TGameCards& cards) {
  table_->SetTrickNo(trickNo);
  if (hasPoints) table_->AddPointCards(cards, 1);
  for (int32_t seat = 0; seat < table_->SeatCount(); ++seat) {
    TPlayer* player = table_->GetPlayer(seat);
    THitPaiInfo hit;
    // A seat that did not play in this trick has no record to mark.
    if (!player->HasPaiInfo() || !player->GetPaiInfo().GetHit(trickNo, hit) || hit.Cards.empty()) continue;
    hit.IsWinner = seat == winner ? 1 : 0;
    hit.HasPoints = hasPoints ? 1 : 0;
    player->GetPaiInfo().SetHit(trickNo, hit);
  }
  if (game_) game_->TrickResult(trickNo, winner, hasPoints, cards);
}

void TRoomDoc::OnDigPaiResult(int32_t seat, bool flag, const TGameCards& pointCards, int32_t factor,
                              const TGameCards& bottom) {
  const TCardNoArray sorted = sortCards(bottom);
  table_->SetBottomCards(sorted);
  if (flag) table_->AddPointCards(pointCards, factor);
  if (game_) game_->BottomRevealed(seat, flag, pointCards, factor, sorted);
}

void TRoomDoc::OnAchievement(int32_t points, int32_t result) {
  table_->SetPoints(points);
  table_->SetResultKind(static_cast<uint8_t>(result));
  if (game_) game_->ShowPoints(points, static_cast<uint8_t>(result));
}

void TRoomDoc::OnWinFan(int32_t banker, int32_t bidPoints, bool gaveUp, int32_t points, int32_t result,
                        const TGameIntArray& seatResults, int32_t levelChange) {
  table_->SetBankerSeat(banker);
  table_->SetBidPoints(bidPoints);
  table_->SetGaveUp(gaveUp);
  table_->SetPoints(points);
  table_->SetResultKind(static_cast<uint8_t>(result));
  table_->SetSeatResults(seatResults);
  table_->SetLevelChange(levelChange);
}

void TRoomDoc::OnChongGuan(int32_t seat, int32_t value2, const TGameCards& cards, const TGameMoneyArray& amounts,
                           int32_t value5) {
  for (int32_t i = 0; i < table_->SeatCount(); ++i) {
    // A short list adds nothing for the seats it does not reach.
    const int64_t amount = static_cast<size_t>(i) < amounts.size() ? amounts[static_cast<size_t>(i)] : 0;
    TPlayer* player = table_->GetPlayer(i);
    player->SetMoney(addMoney(player->GetMoney(), amount));
  }
  if (controller_.Public) controller_.Public->ShowChongGuan(seat, value2, cards, amounts, value5);
}

void TRoomDoc::OnZhuInfo(int32_t seat, int32_t count, int32_t points) {
  if (controller_.Public) controller_.Public->ShowZhuInfo(seat, count, points);
}

void TRoomDoc::OnJackpotMoney(bool flag, int64_t value) {
  table_->SetJackpotValue(value);
  table_->SetJackpotFlag(flag ? 1 : 0);
  if (controller_.Public) controller_.Public->JackpotChanged();
}

void TRoomDoc::OnTimeBankTotal(int32_t millis) {
  table_->SetTimeBankTotal(millis);
  PlayersChanged();
}

void TRoomDoc::OnTimeBankCur(int32_t seat, int32_t millis, bool animate) {
  if (seat == table_->GetMySeat() && seat >= 0) {
    table_->SetTimeBankCurrent(millis);
  } else if (TPlayer* player = seated(seat, "time bank")) {
    RoomData::SetBankMillis(*player, millis);
  } else {
    return;
  }
  if (controller_.Public) controller_.Public->TimeBankChanged(seat, millis, animate);
}

void TRoomDoc::OnTimeBankOtherInfo(const TTimeBankOtherArray& pairs) {
  for (const auto& [seat, millis] : pairs) {
    if (TPlayer* player = seated(seat, "time bank")) RoomData::SetBankMillis(*player, millis);
  }
}

void TRoomDoc::JiaoFenSelect(const std::string& roomName, int32_t seat, int32_t points) {
  gameCommand_->SendJiaoFenSelect(roomName, seat, points);
}

void TRoomDoc::BasePai(const std::string& roomName, int32_t seat, const TCardNoArray& cards) {
  gameCommand_->SendBasePai(roomName, seat, cards);
}

void TRoomDoc::JiaoZhuSelect(const std::string& roomName, int32_t seat, uint8_t suit) {
  gameCommand_->SendJiaoZhuSelect(roomName, seat, suit);
}

void TRoomDoc::DaPai(const std::string& roomName, int32_t seat, int32_t trickNo, const TCardNoArray& cards) {
  gameCommand_->SendDaPai(roomName, seat, trickNo, cards);
}

void TRoomDoc::GiveUp(const std::string& roomName, int32_t seat) { gameCommand_->SendGiveUp(roomName, seat); }

void TRoomDoc::SvrReplace(const std::string& roomName, int32_t seat, uint8_t on) {
  gameCommand_->SendSvrReplace(roomName, seat, on);
}

void TRoomDoc::ConsortiaLeaguer(const std::string& name, const std::string& guildName) {
  consortiaCommand_->SendLeaguer(name, guildName);
}

void TRoomDoc::ConsortiaReplyInvite(const std::string& inviter, const std::string& guild, const std::string& target,
                                    bool accept) {
  consortiaCommand_->SendReplyInvite(inviter, guild, target, accept);
}

void TRoomDoc::SecondLock() { gameDisposer_->SecondLock(); }

void TRoomDoc::SecondUnlock() { gameDisposer_->SecondUnlock(); }

// ---- Pets ----

int32_t TRoomDoc::ownerSeat(std::string_view owner, std::string_view what) const {
  const int32_t seat = table_->FindSeatByName(owner);
  if (seat < 0) DebugOutput("table: " + std::string(what) + " for a pet owner at no seat: dropped");
  return seat;
}

void TRoomDoc::storePetRecord(int32_t seat, const TtagPetInfo& info) {
  table_->SetPetInfo(info);
  if (petView_) petView_->RefreshPet(seat);
}

TPetEx* TRoomDoc::newPetEvent(const TtagPetInfo& info, int64_t money) {
  auto pet = std::make_unique<TPetEx>(info, table_->GetPetValue32Ref(), table_->GetPetValue64Ref());
  pet->Money = money;
  pendingPets_.push_back(std::move(pet));
  return pendingPets_.back().get();
}

void TRoomDoc::OnPetInfo(const TtagPetInfo& info) {
  const int32_t seat = ownerSeat(info.OwnerName, "pet record");
  if (seat < 0) return;
  const uint8_t oldState = table_->GetPlayerByIndex(seat)->GetPet().GetState();
  storePetRecord(seat, info);
  if (!petView_) return;
  const uint8_t state = info.State;
  if (oldState != kPetStateEgg && oldState != kPetStateNone && state == kPetStateEgg) {
    petView_->PetDied(seat);
    return;
  }
  if (oldState == kPetStateEgg && state != kPetStateEgg && state != kPetStateNone) petView_->PetActivated(seat);
  if ((state == kPetStateHungry && oldState != kPetStateHungry && oldState != kPetStateInDanger) ||
      (state == kPetStateInDanger && oldState != kPetStateInDanger)) {
    petView_->PetHungry(seat);
  }
}

void TRoomDoc::OnPetLifeState(const std::string& owner, const std::string&, int32_t state) {
  const int32_t seat = ownerSeat(owner, "pet life state");
  if (seat < 0) return;
  TtagPetInfo info = table_->GetPlayerByIndex(seat)->GetPet().GetInfo();
  info.OwnerName = owner;
  info.State = static_cast<uint8_t>(state);
  OnPetInfo(info);
}

void TRoomDoc::OnPetFeedSelect(const std::string& owner, const std::string&, bool canFeed, int64_t value) {
  const int32_t seat = ownerSeat(owner, "pet feed choice");
  if (seat < 0) return;
  TPet& pet = table_->GetPlayerByIndex(seat)->GetPet();
  pet.SetFlag(canFeed ? 1 : 0);
  pet.SetValue64(value);
  if (petView_) petView_->PetPropertyChanged(seat, canFeed, value);
}

void TRoomDoc::OnPetFeed(const std::string& owner, const std::string&, int64_t money) {
  const int32_t seat = ownerSeat(owner, "pet feed");
  if (seat < 0) return;
  gameDisposer_->SecondLock();
  TtagPetInfo info = table_->GetPlayerByIndex(seat)->GetPet().GetInfo();
  info.OwnerName = owner;
  TPetEx* pet = newPetEvent(info, money);
  storePetRecord(seat, pet->GetInfo());
  if (petView_) {
    petView_->PetFed(seat, pet, money);
  } else {
    PetShown(pet);
  }
}

void TRoomDoc::OnPetGradeChange(const TtagPetInfo& info) {
  const int32_t seat = ownerSeat(info.OwnerName, "pet grade");
  if (seat < 0) return;
  const TtagPetInfo old = table_->GetPlayerByIndex(seat)->GetPet().GetInfo();
  TtagPetInfo mixed = info;
  mixed.Experience = old.Experience;
  mixed.ExperienceMax = old.ExperienceMax;
  mixed.Grade = old.Grade;
  mixed.Scale = old.Scale;
  OnPetInfo(mixed);
  if (!petView_) {
    OnPetInfo(info);
    return;
  }
  gameDisposer_->SecondLock();
  TPetEx* pet = newPetEvent(info, 0);
  petView_->PetUpgraded(seat, pet, {old.Experience, old.ExperienceMax, old.Grade},
                        {info.Experience, info.ExperienceMax, info.Grade}, old.Scale, info.Scale);
}

void TRoomDoc::OnPetSpitMoney(const std::string& owner, const std::string&, const std::string& text, int64_t money) {
  const int32_t seat = ownerSeat(owner, "pet money");
  if (seat < 0) return;
  gameDisposer_->SecondLock();
  TtagPetInfo info = table_->GetPlayerByIndex(seat)->GetPet().GetInfo();
  info.OwnerName = owner;
  TPetEx* pet = newPetEvent(info, money);
  storePetRecord(seat, pet->GetInfo());
  if (petView_) {
    petView_->PetSpitMoney(seat, pet, text, money);
  } else {
    PetShown(pet);
  }
}

void TRoomDoc::OnPetPropertySelect(const std::string& owner, const std::string&, int32_t points,
                                   const TPetPropertyInfos& properties) {
  const int32_t seat = ownerSeat(owner, "pet properties");
  if (seat < 0) return;
  TPet& pet = table_->GetPlayerByIndex(seat)->GetPet();
  pet.SetValue(points);
  pet.SetProperties(properties);
  const int32_t own = table_->GetMySeat();
  if (petView_ && own >= 0) petView_->RefreshPet(own);
}

void TRoomDoc::OnPetFeedLimit(int32_t points, int64_t value) {
  RoomData::SetPetFeedPoints(*table_, points);
  RoomData::SetPetFeedLimit(*table_, value);
}

void TRoomDoc::PetFeed(const std::string& petName) { gameCommand_->SendPetFeed(petName); }

void TRoomDoc::PetPropertyAdd(const std::string& ownerName, const std::string& petName, int32_t kind) {
  gameCommand_->SendPetPropertyAdd(ownerName, petName, kind);
}

void TRoomDoc::PetShown(TPetEx* pet) {
  auto it = pendingPets_.begin();
  while (it != pendingPets_.end() && it->get() != pet) ++it;
  if (it == pendingPets_.end()) {
    DebugOutput("table: a pet event handed back twice or never sent: ignored");
    return;
  }
  std::unique_ptr<TPetEx> event = std::move(*it);
  pendingPets_.erase(it);
  const int32_t seat = table_->FindSeatByName(event->GetInfo().OwnerName);
  if (seat >= 0) {
    storePetRecord(seat, event->GetInfo());
    TPlayer_Base* owner = table_->GetPlayerByIndex(seat);
    owner->SetMoney(addMoney(owner->GetMoney(), event->Money));
  }
  PlayersChanged();
  gameDisposer_->SecondUnlock();
}

// ---- Guild match ----

TConsortiaMatchData* TRoomDoc::ownMatchData() const {
  TPlayer* own = table_->GetMyPlayer();
  return own ? &own->GetConsortiaMatchData() : nullptr;
}

void TRoomDoc::ConsortiaInvite(std::string_view inviter, std::string_view guild, std::string_view target,
                               std::string_view title) {
  if (game_) game_->AskGuildInvite(std::string(inviter), std::string(guild), std::string(target), std::string(title));
}

void TRoomDoc::ConsortiaAutoReplyInvite(std::string_view target, std::string_view value1, std::string_view value2,
                                        int32_t reason) {
  if (game_) game_->GuildInviteFailed(std::string(target), std::string(value1), std::string(value2), reason);
}

void TRoomDoc::MatchInfo(std::string_view kind, int32_t value1, int32_t value2, int32_t value3, int32_t) {
  TConsortiaMatchData* own = ownMatchData();
  if (!own) return;
  const std::string title = MatchKindTitle(kind);
  RoomData::SetTitle(*own, title);
  RoomData::SetInfoValue1(*own, value1);
  RoomData::SetInfoValue2(*own, value2);
  RoomData::SetMatchState(*own, static_cast<uint8_t>(value3));
  PlayersChanged();
  if (!table_->IsMeLookOn() && game_) game_->SetMatchTitle(title, value1, value2, value3, 1);
}

void TRoomDoc::MatchStart(std::string_view) {
  TConsortiaMatchData* own = ownMatchData();
  if (!own) return;
  RoomData::SetMatchState(*own, 1);
  if (game_) game_->MatchStarted();
}

void TRoomDoc::MatchEvolve(std::string_view text) {
  TConsortiaMatchData* own = ownMatchData();
  if (!own) return;
  RoomData::SetEvolveText(*own, text);
  if (game_) game_->MatchEvolveChanged();
}

void TRoomDoc::MatchComplete(std::string_view kind, std::string_view guild, int64_t value) {
  const std::string title = MatchKindTitle(kind);
  const int64_t cupValue = value * 1000;
  for (int32_t seat = 0; seat < table_->SeatCount(); ++seat) {
    TPlayer* player = table_->GetPlayer(seat);
    TConsortiaMatchData& match = player->GetConsortiaMatchData();
    if (RoomData::GetTitle(match) != title) continue;
    RoomData::SetMatchState(match, 2);
    if (player->GetUser().Consortia.Name == guild) {
      RoomData::SetCupText(match, kind);
      RoomData::SetCupValue(match, cupValue);
      RoomData::SetCupTick(match, GetTickCount32());
    }
  }
  if (game_) game_->ShowMatchCup(std::string(kind), cupValue, std::string(guild));
}

void TRoomDoc::MatchEnd(std::string_view kind) {
  const std::string title = MatchKindTitle(kind);
  for (int32_t seat = 0; seat < table_->SeatCount(); ++seat) {
    TConsortiaMatchData& match = table_->GetPlayer(seat)->GetConsortiaMatchData();
    if (RoomData::GetTitle(match) != title) continue;
    RoomData::SetTitle(match, "");
    RoomData::SetInfoValue2(match, 0);
    RoomData::SetRemainTime(match, 0);
    RoomData::SetCountDownTick(match, 0);
    RoomData::SetTagged(match, false);
    RoomData::SetInfoValue1(match, 2);
    RoomData::SetMatchState(match, 3);
  }
  PlayersChanged();
  if (game_) game_->MatchEnded();
}

void TRoomDoc::MatchCountDown(int64_t seconds) {
  TConsortiaMatchData* own = ownMatchData();
  if (!own) return;
  const int64_t ms = seconds * 1000;
  RoomData::SetRemainTime(*own, ms);
  RoomData::SetCountDownTick(*own, GetTickCount32());
  if (game_) game_->SetMatchRemainTime(clampToInt32(ms));
}

void TRoomDoc::GainPoint(int32_t points) {
  if (!game_) return;
  if (points < 1) {
    game_->GuildGainPoint(false, clampToInt32(-int64_t{points}));
  } else {
    game_->GuildGainPoint(true, points);
  }
}

void TRoomDoc::MatchTag(const TArrayMatchTag& tags) {
  for (const TMatchTag& tag : tags) {
    TPlayer_Base* player = table_->FindPlayerByName(tag.Text1);
    if (!player) continue;
    TConsortiaMatchData& match = player->GetConsortiaMatchData();
    RoomData::SetTitle(match, MatchKindTitle(tag.Text2));
    RoomData::SetTagged(match, !tag.Text2.empty());
    if (!tag.Text2.empty()) RoomData::SetMatchState(match, 1);
  }
  PlayersChanged();
}

void TRoomDoc::MatchCupTag(const TArrayMatchCupTag& tags) {
  for (const TMatchCupTag& tag : tags) {
    TPlayer_Base* player = table_->FindPlayerByName(tag.Text1);
    if (!player) continue;
    TConsortiaMatchData& match = player->GetConsortiaMatchData();
    RoomData::SetCupText(match, tag.Text2);
    RoomData::SetCupValue(match, tag.Value);
    RoomData::SetCupTick(match, GetTickCount32());
  }
  PlayersChanged();
}

void TRoomDoc::Repute(int32_t repute) {
  TConsortiaMatchData* own = ownMatchData();
  if (!own) return;
  RoomData::SetRepute(*own, repute);
  if (game_) game_->SetMatchPrize(repute);
}

void TRoomDoc::MatchScoreTable(const TArrayConsortiaMatchScore& scores) {
  TPlayer* ownPlayer = table_->GetMyPlayer();
  if (!ownPlayer || table_->IsMeLookOn()) return;
  TConsortiaMatchData& own = ownPlayer->GetConsortiaMatchData();
  if (RoomData::GetMatchState(own) != 1) return;
  own.SetOwnName(ownPlayer->GetUser().Consortia.Name);
  own.SetScores(scores);
  if (game_) game_->MatchEvolveChanged();
}

// ---- The main form's table scene ----

namespace {

class TTableScene final : public ITableScene {
 public:
  explicit TTableScene(std::unique_ptr<TRoomDoc> doc) : doc_(std::move(doc)) {}

  void SetOnFinish(TSceneFinishEvent onFinish) override {
    doc_->SetOnFinish([onFinish = std::move(onFinish)](TProcessCtrl&) {
      if (onFinish) onFinish();
    });
  }
  void Start() override { doc_->Start(); }
  void UnlockDispatcher() override { doc_->UnlockDispatcher(); }
  void ForceCloseIfPlaying() override { doc_->ForceCloseIfPlaying(); }
  IBusinessHandlerInterface* BusinessHandler() override { return doc_.get(); }

 private:
  std::unique_ptr<TRoomDoc> doc_;
};

}  // namespace

std::unique_ptr<ITableScene> CreateTableScene(const TSceneHost& host, IHallScene& hall) {
  auto doc = std::make_unique<TRoomDoc>(host, hall.GetDispatcher(), hall.GetSendFunction(), &hall.GetHallDisposerDoc(),
                                        hall.GetJoinRecord());
  return std::make_unique<TTableScene>(std::move(doc));
}
