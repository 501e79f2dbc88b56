// The table controller around the game: chat, the seat pets and the own pet panels, the
// replay playback bar, the server-substitute overlay and the guild invitation boxes.

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "hall/ChatMemoSprite.h"
#include "hall/ChatSprite.h"
#include "hall/ChatUserListSprite.h"
#include "hall/ReplayControlSprite.h"
#include "model/InHallType_.h"
#include "model/ReplayServer.h"
#include "model/SoundManager.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "shell/SystemTool.h"
#include "sprites/ActionHelper.h"
#include "sprites/MotiveFrame.h"
#include "sprites/ShortCutEngine.h"
#include "table/PaiRoomForm.h"
#include "table/PaiRoomProcess.h"
#include "table/PetMotiveSprite.h"
#include "table/SvrReplace.h"
#include "table/TimeBank.h"
#include "widgets/MemoSprite.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

// Style tags of the memo markup, each put in front of the piece of text it colours.
constexpr std::string_view kGreyTag = "{\\\\style=\\c$D3D5E1}";
constexpr std::string_view kBlueTag = "{\\\\style=\\c$7C89ED}";
constexpr std::string_view kTitleTag = "{\\\\style=\\c$98E1FF}";
constexpr std::string_view kGuildTag = "{\\\\style=\\c$FB85FD}";
constexpr uint32_t kInviteFailedBoxMs = 2000;

}  // namespace

// Rounds to the nearest whole number; in the default rounding mode a tie goes to the even one, so
// 2.5 gives 2 and 3.5 gives 4.
int32_t ReplayJoinValue(double value) {
  // A value from a file or a shared text: anything that is no 32-bit number gives 0.
  if (!std::isfinite(value)) return 0;
  const double rounded = std::nearbyint(value);
  // The test must come before the cast, which is undefined for a value out of range. It looks at
  // the rounded value: 2147483647.4 becomes 2147483647 and passes, 2147483647.5 becomes 2147483648
  // and gives 0.
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(rounded);
}

// Added below the stored lines by loadChatHistory, to part them from those that arrive later.
std::string TableChatHistoryEnd() { return "----------------<" + Gbk("牌室") + ">-----------------"; }

// A box set in Boxes takes the place of the program's own. The call can run a message loop, so the
// caller must check afterwards that the controller still lives.
bool TPaiRoomProcess::okCancelBox(const std::string& text) {
  return Boxes.OkCancel ? Boxes.OkCancel(text) : ShowOkCancelBox(text);
}

void TPaiRoomProcess::infoBox(const std::string& text, uint32_t ms) {
  if (Boxes.Info) {
    Boxes.Info(text, ms);
  } else {
    ShowInfoBox(text, ms);
  }
}

// False for an onlooker whatever GetMySeat returns, so he gets none of the steps kept for the own
// pet.
bool TPaiRoomProcess::ownSeat(int32_t seat) const { return !Data.IsMeLookOn() && seat == Data.GetMySeat(); }

// ---- Chat ------------------------------------------------------------------------------------

void TPaiRoomProcess::wireChatExtras(VChatSprite& chat) {
  // Goes through the time limit in RequestGuildMembers, so repeated clicks do not send a request
  // each.
  chat.SetOnUserListRequest([this](AbstractSprite*, int32_t) { RequestGuildMembers(); });
  chat.SetOnUserListToggle([this](AbstractSprite*) { RefreshNameList(); });
  chat.GetMemo()->SetOnSlideEnd([this](AbstractSprite*, int32_t) { placeBoard(); });
}

// Does its work once, at the first call that finds a chat. The closing line is added even when
// there is no history.
void TPaiRoomProcess::loadChatHistory() {
  VChatSprite* chat = GetChatTool();
  // Kept unset until there is a memo: the lines wait in the table's history.
  if (ChatHistoryLoaded || chat == nullptr) return;
  ChatHistoryLoaded = true;
  VChatMemoSprite* memo = chat->GetMemo();
  if (const TChatList* history = Data.GetChatList()) {
    for (int32_t i = 0; i < history->Count(); ++i) {
      TChatInfo line;
      if (history->GetLine(i, line)) memo->AddChatLine(line.Sender, line.Target, line.Text, line.Kind, false);
    }
  }
  memo->AddChatLine("", "", TableChatHistoryEnd(), 0, false);
}

void TPaiRoomProcess::AddChatLine(const std::string& from, const std::string& to, const std::string& text,
                                  uint8_t kind, bool isPrivate) {
  // Just one branch may show the line. Loading the history already brings it in, so adding it as
  // well would show it twice.
  if (ChatHistoryLoaded) {
    // The memo puts other players' names and words in as literal text.
    if (VChatSprite* chat = GetChatTool()) chat->GetMemo()->AddChatLine(from, to, text, kind, isPrivate);
  } else {
    // The document stored the line in the table's history first.
    loadChatHistory();
  }
  // Only a line addressed to the player by name flashes the window; an empty target means
  // everyone.
  if (!to.empty() && to == Data.GetMyName()) FlashMainWindow();
}

// Rebuilds the list: first the players at the table, then the other names without the own one,
// friends, blanks and duplicates. A friend who sits at the table is therefore listed, while one
// found only in the name list is not.
void TPaiRoomProcess::RefreshNameList() {
  NameList.clear();
  auto listed = [this](const std::string& name) {
    return std::find(NameList.begin(), NameList.end(), name) != NameList.end();
  };
  for (int32_t i = 0; i < Data.PlayerCount(); ++i) {
    const TPlayer_Base* player = Data.GetPlayerByIndex(i);
    if (player != nullptr && !player->IsEmpty() && !listed(player->Name())) NameList.push_back(player->Name());
  }
  if (const TStringArray* names = Data.GetNameList()) {
    const TFriendList* friends = Data.GetFriendList();
    for (const std::string& name : *names) {
      if (name.empty() || name == Data.GetMyName() || listed(name)) continue;
      if (friends != nullptr && friends->FriendIndexOf(name) >= 0) continue;
      NameList.push_back(name);
    }
  }
  if (VChatSprite* chat = GetChatTool())
    if (VChatUserListSprite* users = chat->GetUserList()) {
      // The list is handed over by address and was rebuilt in place, so the Refresh after it is
      // needed to show the new names.
      users->SetNameList(&NameList);
      users->Refresh();
    }
}

void TPaiRoomProcess::RequestGuildMembers() {
  // The unsigned difference stays right when the tick wraps: from 4294967290 to 10 it is 16 ms,
  // not a negative number.
  const uint32_t now = Now();
  // Wrap-safe: the tick runs round every 49.7 days.
  if (LastMemberRequest && uint32_t(now - *LastMemberRequest) <= kTableMemberRequestMs) return;
  if (Listener) {
    // Without an own player the request goes out with an empty guild name.
    const TPlayer* own = Data.GetMyPlayer();
    Listener->ConsortiaLeaguer(Data.GetMyName(), own != nullptr ? own->GetUser().Consortia.Name : std::string());
  }
  // Noted even when there is no listener, so the pause starts then too. While it is unset, the
  // first request passes without a wait.
  LastMemberRequest = now;
}

// ---- Pets ------------------------------------------------------------------------------------

void TPaiRoomProcess::startPets() {
  // Every seat's sign gets its pet state and click handler, but the pet data and the listener go
  // only to the bottom card of someone who plays.
  const bool onlooker = Data.IsMeLookOn();
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    const int32_t view = viewSeat(seat);
    VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(view);
    TPlayer* player = Data.GetPlayer(seat);
    if (card == nullptr || player == nullptr) continue;
    if (VprPetSprite* sign = card->GetPetSign()) {
      sign->SetPetState(player->GetPet().GetState());
      // The view is stored here, not the table seat, because PetClicked looks its pet up by view.
      sign->SetSeat(static_cast<uint8_t>(view));
      sign->SetOnPetClick([this](uint8_t clicked) { PetClicked(clicked); });
    }
  }
  if (onlooker) return;
  TPlayer* own = Data.GetMyPlayer();
  VRoomPlayerInfoSprite* bottom = Form->GetPlayerInfo(0);
  if (own == nullptr || bottom == nullptr) return;
  if (VprPetSprite* sign = bottom->GetPetSign()) {
    // The sign and the panel get the address of the pet inside the player record; after a change
    // they need no new data, only the Refresh that RefreshPet calls.
    sign->SetData(&own->GetPet());
    sign->SetListener(this);
  }
  if (VPetInfoSprite* info = bottom->GetPetInfo()) {
    info->SetData(&own->GetPet());
    info->SetListener(this);
  }
}

// Feed and AddPropertyPoint use the stored pointer, the form uses its own for pet talk. With the
// form gone only the first is set.
void TPaiRoomProcess::SetPetListener(IPetEventListener* listener) {
  PetListener = listener;
  if (!FormLife.expired()) Form->SetPetTalkHandler(listener);
}

// Run at the start of the pet events. It creates missing pet sprites and hands all of them the
// current settings, so a switched sound or animation option takes effect with the next event.
void TPaiRoomProcess::petSync() {
  if (FormLife.expired()) return;
  const VSystemTool* tool = GetSystemTool();
  // Without a system tool the pets stay silent.
  const bool soundOn = tool != nullptr && !tool->GetSoundOff();
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    const int32_t view = viewSeat(seat);
    TPetMotiveSprite* pet = Form->FindPet(view);
    if (pet == nullptr) pet = Form->CreatePet(view);
    if (pet == nullptr) continue;
    pet->SetAnimated(IsAnimated());
    pet->SetSoundOn(soundOn);
  }
}

// Gives null for a missing form or a seat out of range, so events can pass their seat number
// unchecked.
TPetMotiveSprite* TPaiRoomProcess::petOf(int32_t seat) {
  if (FormLife.expired() || seat < 0 || seat >= Data.SeatCount()) return nullptr;
  const int32_t view = viewSeat(seat);
  TPetMotiveSprite* pet = Form->GetPet(view);
  return pet != nullptr ? pet : Form->CreatePet(view);
}

// Called before each animation that may bring money, as petOf may have only just created the
// sprite.
void TPaiRoomProcess::hookPetMoney(TPetMotiveSprite& pet) {
  pet.SetOnMoney([this](const std::string& owner, int64_t amount) { petMoney(owner, amount); });
}

void TPaiRoomProcess::petMoney(const std::string& owner, int64_t amount) {
  // The owner is looked up when the money arrives, not when the animation starts; a player who has
  // left by then gets no pop-up.
  const int32_t seat = Data.FindSeatByName(owner);
  if (seat < 0 || seat >= Data.SeatCount() || FormLife.expired()) return;
  const int32_t view = viewSeat(seat);
  if (view < 0 || view > 3) return;
  // One pop-up for each view: a newer amount ends the one still held there instead of running over
  // it.
  std::unique_ptr<TAbstractAction>& held = PetMoneyPopups[static_cast<size_t>(view)];
  if (held) FreeActionChain(held);
  VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(view);
  if (card == nullptr) return;
  // The controller keeps the chain, since nothing else here owns it while it runs.
  held = card->ShowPetMoney(amount);
  if (held) held->Invoke();
}

void TPaiRoomProcess::RefreshPet(int32_t seat) {
  // After the end of the game the pets keep their last state behind the settlement.
  if (PetsFrozen) return;
  petSync();
  if (FormLife.expired()) return;
  // The bottom card's sign and panel show the own pet in detail and are reread only for the own
  // seat. The plain state further down is set for whichever seat changed.
  if (ownSeat(seat))
    if (VRoomPlayerInfoSprite* bottom = Form->GetPlayerInfo(0)) {
      if (VprPetSprite* sign = bottom->GetPetSign()) sign->Refresh();
      if (VPetInfoSprite* info = bottom->GetPetInfo()) info->Refresh();
    }
  if (seat < 0 || seat >= Data.SeatCount()) return;
  TPlayer* player = Data.GetPlayer(seat);
  if (player == nullptr) return;
  TPet& petData = player->GetPet();
  if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(viewSeat(seat)))
    if (VprPetSprite* sign = card->GetPetSign()) sign->SetPetState(petData.GetState());
  TPetMotiveSprite* pet = petOf(seat);
  if (pet == nullptr) return;
  pet->SetOwn(ownSeat(seat));
  pet->SetData(petData.GetInfo());
  hookPetMoney(*pet);
}

// The amounts passed in are not used: the sign and the panel read the pet's data again.
void TPaiRoomProcess::PetPropertyChanged(int32_t seat, bool, int64_t) {
  if (PetsFrozen) return;
  petSync();
  if (FormLife.expired() || !ownSeat(seat)) return;
  if (VRoomPlayerInfoSprite* bottom = Form->GetPlayerInfo(0)) {
    if (VprPetSprite* sign = bottom->GetPetSign()) sign->Refresh();
    if (VPetInfoSprite* info = bottom->GetPetInfo()) info->Refresh();
  }
}

// Hunger, like the activation and death below, is played for the own pet only; another seat's
// state reaches its sign through RefreshPet.
void TPaiRoomProcess::PetHungry(int32_t seat) {
  petSync();
  if (!ownSeat(seat)) return;
  if (TPetMotiveSprite* pet = petOf(seat)) pet->Hungry();
}

void TPaiRoomProcess::PetActivated(int32_t seat) {
  petSync();
  if (!ownSeat(seat)) return;
  if (TPetMotiveSprite* pet = petOf(seat)) {
    hookPetMoney(*pet);
    pet->Activate();
  }
}

void TPaiRoomProcess::PetDied(int32_t seat) {
  petSync();
  if (!ownSeat(seat)) return;
  if (TPetMotiveSprite* pet = petOf(seat)) {
    hookPetMoney(*pet);
    pet->Die();
  }
}

void TPaiRoomProcess::PetFed(int32_t seat, TPetEx* pet, int64_t money) {
  petSync();
  TPetMotiveSprite* sprite = ownSeat(seat) ? petOf(seat) : nullptr;
  // The pet is passed on in either case: to the animation, or straight to petShown when no sprite
  // can play it.
  if (sprite == nullptr) return petShown(pet);
  hookPetMoney(*sprite);
  sprite->Eat(pet, money);
}

void TPaiRoomProcess::PetUpgraded(int32_t seat, TPetEx* pet, const std::array<int32_t, 3>& oldValues,
                                  const std::array<int32_t, 3>& newValues, double oldScale, double newScale) {
  petSync();
  // The own seat's upgrade is played whatever changed, another seat's only when the third value
  // rose: {5, 5, 1} to {6, 5, 1} is not played, to {6, 5, 2} is. The seat is compared directly, so
  // unlike ownSeat this does not leave out an onlooker.
  const bool animated = seat >= 0 && seat < Data.SeatCount() && (seat == Data.GetMySeat() || oldValues[2] < newValues[2]);
  TPetMotiveSprite* sprite = animated ? petOf(seat) : nullptr;
  if (sprite == nullptr) return petShown(pet);
  hookPetMoney(*sprite);
  sprite->Upgrade(pet, oldValues, newValues, oldScale, newScale);
}

void TPaiRoomProcess::PetSpitMoney(int32_t seat, TPetEx* pet, const std::string&, int64_t money) {
  petSync();
  TPetMotiveSprite* sprite = petOf(seat);
  // Played for any seat, not just the own one. The pet is checked as well because its value is
  // read for the animation.
  if (sprite == nullptr || pet == nullptr) return petShown(pet);
  hookPetMoney(*sprite);
  sprite->SpitMoney(pet, pet->GetValue64(), money);
}

// Takes a view as the signs report it, so there is no conversion from a table seat.
void TPaiRoomProcess::PetClicked(int32_t view) {
  petSync();
  if (FormLife.expired()) return;
  // The own pet says a phrase; another seat's talks unless it is busy (which SayRandom is).
  if (TPetMotiveSprite* pet = Form->GetPet(view)) pet->SayRandom();
}

void TPaiRoomProcess::ShowPet() {
  if (!FormLife.expired() && !Data.IsMeLookOn())
    if (TPetMotiveSprite* pet = Form->GetPet(0)) pet->SayRandom();
}

// The effect on the sign plays at once and without a listener too; the value itself does not
// change here, as the listener is only asked for it.
void TPaiRoomProcess::AddPropertyPoint(int32_t property) {
  if (!Data.IsMeLookOn() && !FormLife.expired())
    if (VRoomPlayerInfoSprite* bottom = Form->GetPlayerInfo(0))
      if (VprPetSprite* sign = bottom->GetPetSign()) sign->PlayAddPoint();
  if (PetListener == nullptr) return;
  TPlayer* own = Data.GetMyPlayer();
  std::string petName;
  if (own != nullptr) own->GetPet().GetPetName(petName);
  PetListener->PetPropertyAdd(Data.GetMyName(), petName, property);
}

// Only passes the wish on. The eating is played when PetFed is called.
void TPaiRoomProcess::Feed() {
  if (PetListener == nullptr) return;
  TPlayer* own = Data.GetMyPlayer();
  std::string petName;
  if (own != nullptr) own->GetPet().GetPetName(petName);
  PetListener->PetFeed(petName);
}

// ---- Replay playback ---------------------------------------------------------------------------

VReplayControlSprite* TPaiRoomProcess::GetReplayControl() const {
  return ReplayControlLife.expired() ? nullptr : ReplayControl;
}

void TPaiRoomProcess::startReplay() {
  TReplayServer* server = ReplayServer();
  // A stopped player means an ordinary game, which gets no playback bar and no speed keys.
  if (server == nullptr || server->Player().State() == TReplayState::Stopped) return;
  auto control = std::make_unique<VReplayControlSprite>(GameBase());
  control->SetPos(0, 0);
  control->SetOnPauseChanged([this](uint8_t paused) { SetReplayPaused(paused == 1); });
  ReplayControl = AddSprite(std::move(control));
  ReplayControlLife = ReplayControl->GetLifeToken();
  // The server is reached globally and can outlive this controller, so stopExtras has to take the
  // handler away again.
  server->SetOnPlayEnd([this](int32_t) {
    if (VReplayControlSprite* bar = GetReplayControl()) bar->DisablePlayPause();
  });
  const TReplayRecordHeader& header = server->Player().LoadedHeader();
  Data.SetText28(header.IdPart3);
  Data.SetRoomName(header.IdPart5);
  // Value16 is also the unit CoinCount divides by, so a header value that turns into 0 gives a
  // replay without flying coins.
  Data.SetValue16(ReplayJoinValue(header.JoinValue));

  IShortCutEngine* shortcuts = nullptr;
  GameBase().GetShortCutEngine(shortcuts);
  if (shortcuts == nullptr) return;
  // Makes the handler for either key. The server and its state are fetched at each press, since
  // playback may have stopped after the registration.
  auto speed = [](bool up) {
    return [up](VObject*, TShortCut) {
      TReplayServer* s = ReplayServer();
      if (s == nullptr || s->Player().State() == TReplayState::Stopped) return;
      if (up) {
        s->Player().SpeedUp();
      } else {
        s->Player().SlowDown();
      }
    };
  };
  // Registered in the bar's name, so stopExtras can remove both keys with one call.
  shortcuts->Register(ReplayControl, MakeShortCut('U', 0), speed(true));
  shortcuts->Register(ReplayControl, MakeShortCut('P', 0), speed(false));
}

void TPaiRoomProcess::replayChainStarted() {
  TReplayServer* server = ReplayServer();
  if (server == nullptr || server->Player().State() == TReplayState::Stopped) return;
  // While this hold is set, a pause stops the sounds but leaves clocks and markers running until
  // replayChainEnded.
  server->Player().SetStepHold(true);
  SetReplayPaused(false);
}

void TPaiRoomProcess::replayChainEnded() {
  TReplayServer* server = ReplayServer();
  if (server == nullptr) return;
  const TReplayState state = server->Player().State();
  // The hold must go first: with it still set, the SetReplayPaused call below would return before
  // it reached the clocks. A pause pressed in the middle of a chain takes full effect here.
  if (state != TReplayState::Stopped) server->Player().SetStepHold(false);
  if (state == TReplayState::Paused) SetReplayPaused(true);
}

void TPaiRoomProcess::SetReplayPaused(bool paused) {
  if (FormLife.expired()) return;
  TReplayServer* server = ReplayServer();
  if (paused) {
    if (IsSoundOn()) GetSoundManager()->StopAll();
    // A running chain lets the clocks and turn markers run; its end pauses them.
    if (server != nullptr && server->Player().StepHold()) return;
    for (int32_t view = 0; view < 4; ++view) {
      if (VTimeBankCountDownSprite* clock = Form->FindTimeBank(view)) clock->SetPaused(true);
      if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(view); card && card->GetTurnMarker()) {
        VStrMotiveFrame* marker = card->GetTurnMarker();
        // Only a playing marker is paused. A stopped one has to stay stopped, because resuming
        // starts every marker that is in another state.
        if (marker->GetState() == VMotiveFrame::StatePlaying) {
          marker->Pause();
          marker->SetFrame(0);
        }
      }
    }
    return;
  }
  for (int32_t view = 0; view < 4; ++view) {
    if (VTimeBankCountDownSprite* clock = Form->FindTimeBank(view)) clock->SetPaused(false);
    if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(view); card && card->GetTurnMarker()) {
      VStrMotiveFrame* marker = card->GetTurnMarker();
      if (marker->GetState() != VMotiveFrame::StateStopped) marker->PlayFor(0);
    }
  }
}

// ---- Server substitute and guild invitations -----------------------------------------------------

void TPaiRoomProcess::ServerReplace(int32_t seat, bool on) {
  if (FormLife.expired() || seat != Data.GetMySeat()) return;
  // Removed for both on and off, so a repeated switch-on begins with a new overlay and a
  // switch-off is finished after the next line.
  Form->FreeSvrReplace();
  if (Form->IsDaiDa()) Form->SetDaiDa(false);
  if (!on) return;
  if (!Data.IsMeLookOn()) FlashMainWindow();
  VSvrReplace* overlay = Form->GetSvrReplace();
  // Cancelling only sends the request with 0. The overlay stays up until this method is called
  // again.
  overlay->SetOnCancel([this] {
    if (Listener) Listener->SvrReplace(Data.GetRoomName(), Data.GetMySeat(), 0);
  });
  RaiseOverlays();
}

void TPaiRoomProcess::AskGuildInvite(const std::string& inviter, const std::string& guild, const std::string& target,
                                     const std::string& title) {
  if (target != Data.GetMyName()) return;
  // The inviter's texts are shown as they are, never as markup.
  const std::string text = std::string(kTitleTag) + MemoLiteral(title) + " " + std::string(kBlueTag) +
                           MemoLiteral(inviter) + std::string(kGreyTag) + Gbk("邀请你加入") + std::string(kGuildTag) +
                           MemoLiteral(guild) + std::string(kGreyTag) + Gbk("公会，同意吗？");
  // Taken before the box opens. stopExtras resets Life, so an expired token afterwards means that
  // no member, Listener included, may be touched.
  const std::weak_ptr<const void> alive = Life;
  const bool accepted = okCancelBox(text);
  // The box's loop may have ended the table.
  if (alive.expired()) return;
  // A refusal is sent as well, with accepted false.
  if (Listener) Listener->ConsortiaReplyInvite(inviter, guild, target, accepted);
}

void TPaiRoomProcess::GuildInviteFailed(const std::string& target, const std::string&, const std::string&,
                                        int32_t reason) {
  if (target != Data.GetMyName()) return;
  // Only reasons 0 and 1 have a text; any other passes silently.
  if (reason == 0) {
    infoBox(std::string(kGreyTag) + Gbk("对方等级不够，暂不能加入公会。"), kInviteFailedBoxMs);
  } else if (reason == 1) {
    infoBox(std::string(kGreyTag) + Gbk("你输入的邀请人的用户名不存在！"), kInviteFailedBoxMs);
  }
}

// ---- Teardown -----------------------------------------------------------------------------------

void TPaiRoomProcess::hideTableExtras() {
  // The playback bar does not belong to the form, so it is hidden before the form is checked.
  if (VReplayControlSprite* control = GetReplayControl()) control->SetVisible(false);
  if (FormLife.expired()) return;
  // FindPet only looks a pet up, so hiding does not create sprites for seats without one.
  for (int32_t view = 0; view < 4; ++view)
    if (TPetMotiveSprite* pet = Form->FindPet(view)) pet->SetVisible(false);
}

void TPaiRoomProcess::stopExtras() {
  // From here no call of a box, a chain or a celebration reaches the controller's screen.
  Life.reset();
  // The handler captured this controller and must not be called after it is gone.
  if (TReplayServer* server = ReplayServer()) server->SetOnPlayEnd(nullptr);
  if (VReplayControlSprite* control = GetReplayControl()) {
    IShortCutEngine* shortcuts = nullptr;
    GameBase().GetShortCutEngine(shortcuts);
    // The keys are registered in the bar's name and have to go while the bar still exists to be
    // named.
    if (shortcuts != nullptr) shortcuts->UnregisterOwner(control);
  }
  if (!FormLife.expired()) {
    // Freeing a pet can still run its pending calls, and one of them may throw. It is caught and
    // logged so that the rest of the teardown goes on.
    try {
      Form->FreePets();
    } catch (const std::exception& e) {
      DebugOutput(std::string("Table: a stopped pet's call failed: ") + e.what());
    }
  }
  stopGuildMatch();
  // Each pop-up has its own try block, so one that fails does not keep the others from being
  // freed.
  for (std::unique_ptr<TAbstractAction>& popup : PetMoneyPopups) {
    try {
      if (popup) FreeActionChain(popup);
    } catch (const std::exception& e) {
      DebugOutput(std::string("Table: a pet money pop-up's call failed: ") + e.what());
    }
  }
}
