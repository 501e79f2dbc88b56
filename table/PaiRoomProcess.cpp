/*
 * Builds the sprites of the table screen and keeps them in step with the table data. Start makes
 * the form, chat tool and system tool, and AddSprite takes each over, so the controller holds a
 * plain pointer with a life token and tests the token before use. Events arrive with a seat
 * number, which viewSeat turns into the screen position the form's parts are indexed by. User
 * actions run the other way, from sprite callbacks to the listener. Sounds and timed effects
 * depend on the animation switch kept by the chain runner.
 */
#include "table/PaiRoomProcess.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "foundation/NumberText.h"
#include "graphics/ScreenScale.h"
#include "hall/ChatMemoSprite.h"
#include "hall/ChatSprite.h"
#include "hall/ChatUserListSprite.h"
#include "hall/PlayerVisualize.h"
#include "hall/ZelvarLeagueSprite.h"
#include "hall/ReplayControlSprite.h"
#include "model/InHallType_.h"
#include "model/TaskPropDataManager.h"
#include "model/ReplayServer.h"
#include "model/SoundManager.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/Tick.h"
#include "protocol/ProtoDataContain.h"
#include "shell/MainFormControl.h"
#include "shell/SystemTool.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "sprites/MotiveFrame.h"
#include "sprites/ScreenInter.h"
#include "table/AssistantTool.h"
#include "table/BalanceSprite.h"
#include "table/KRTHandCard.h"
#include "table/DeskEffects.h"
#include "table/PaiRoomForm.h"
#include "table/TimeBank.h"
#include "widgets/ControlSprite.h"

namespace {

// The lists the table loads after its own, in this order.
const char* const kTableLists[] = {
    "pic\\Associator\\Associator.xml",
    "pic\\SystemTool\\SystemTool.xml",
    "pic\\Player\\Player.xml",
    "pic\\Chat\\Chat.xml",
    "Pic\\PaiRoom\\AssistantTool\\AssistantTool.xml",
    "pic\\TimeBank\\TimeBank.xml",
    "pic\\Replay\\PaiRoomReplay.xml",
    "pic\\PaiRoom\\JiaoFenKuang\\JiaoFenKuang.xml",
    "pic\\PaiRoom\\JiaoZhuKuang\\JiaoZhuKuang.xml",
    "pic\\PaiRoom\\Popup\\Popup.xml",
    "pic\\PaiRoom\\JiaoFenMianBan\\JiaoFenMianBan.xml",
    "pic\\PaiRoom\\DeFenMianBan\\DeFenMianBan.xml",
    "pic\\Pet\\Pet.xml",
    "ZelvarLeague.xml",
};

constexpr int32_t kGradeAdvanceDelayMs = 2000;
constexpr int32_t kClockLoopMs = 3000;

}  // namespace

// args.Data must not be null and must outlive the controller, since it is kept as a reference. The
// hooks look up the listener and the form's layer when they are called, so both may be set after
// construction. Until then the lock calls do nothing and the layer is null.
TPaiRoomProcess::TPaiRoomProcess(const TPaiRoomProcessArgs& args)
    : TKRTGameProcess(args.Host, args.Screen),
      Data(*args.Data),
      DelayTester(args.DelayTester),
      Chains(TTableChainRunner::THooks{
          [this] {
            // The board goes first, so the overlays raised after it end up above it.
            raiseBoard();
            RaiseOverlays();
          },
          [this] {
            if (Listener) Listener->GenericLock();
          },
          [this] {
            if (Listener) Listener->GenericUnlock();
          },
          [this] { replayChainStarted(); }, [this] { replayChainEnded(); },
          [this]() -> AbstractSprite* { return FormLife.expired() ? nullptr : Form->GetLayer(); }}),
      Now(GetTickCount32) {
  LoadPicRes("PaiRoom.xml");
  for (const char* list : kTableLists) AddPicRes(list);
}

TPaiRoomProcess::~TPaiRoomProcess() {
  // Chain calls and side actions may throw, and an exception that leaves a destructor ends the
  // program. It is logged here instead, and the teardown below still runs.
  try {
    // The running chain's calls run while the screen still lives.
    Chains.RunChain(nullptr);
    cancelSideActions();
  } catch (const std::exception& e) {
    DebugOutput(std::string("Table: a call of the last chain failed: ") + e.what());
  }
  stopExtras();
  // The token tells whether the form still exists. If it has already gone, Form points at nothing
  // and must not be touched.
  if (!FormLife.expired()) Form->Kill();
  Form = nullptr;
  PlayerVisualizeFactory().Clear();
}

// The form's cards, clocks and rows take this view seat, while Data and the listener take the
// document's seat. Mixing the two addresses the wrong player.
int32_t TPaiRoomProcess::viewSeat(int32_t seat) const { return Data.ToViewSeat(seat); }

// The tool belongs to the sprite tree and can go before the controller does. Callers therefore ask
// again each time and test for null, and do not keep the pointer.
VSystemTool* TPaiRoomProcess::GetSystemTool() const { return SystemToolLife.expired() ? nullptr : SystemTool; }

VChatSprite* TPaiRoomProcess::GetChatTool() const { return ChatToolLife.expired() ? nullptr : ChatTool; }

// With the form gone the action is still made, on a null layer, so callers get a chain in either
// case.
std::unique_ptr<TAbstractAction> TPaiRoomProcess::NewChain(int ms) {
  AbstractSprite* layer = FormLife.expired() ? nullptr : Form->GetLayer();
  return std::make_unique<TAnimationAction>(layer, std::make_unique<VSleepAnimation>(ms));
}

// The order matters. The form and its token come before the helpers that test FormLife, and the
// seat cards before the pets. The chat and system tools must exist before RefreshPlayers, which
// skips a missing tool and would leave it unfilled.
void TPaiRoomProcess::Start() {
  startReplay();
  auto form = std::make_unique<TPaiRoomForm>(GameBase(), Data);
  form->SetPos(0, 0);
  // Given as a function, so the form reads the total of the moment and not the one at the start.
  form->SetTimeBankTotalSource([this] { return int64_t{Data.GetTimeBankTotal()}; });
  Form = AddSprite(std::move(form));
  FormLife = Form->GetLifeToken();
  if (PetListener) Form->SetPetTalkHandler(PetListener);

  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) Form->CreatePlayerInfo(viewSeat(seat));
  startPets();
  VKRTHandCardSprite* hand = Form->CreateHand();
  hand->SetOnPlay([this](VCtrlHandCardSprite*) { playCards(); });
  // Done once the hand exists, so that the card at view 0 lies above it.
  if (VRoomPlayerInfoSprite* bottom = Form->GetPlayerInfo(0)) bottom->BringToFront();
  Form->GetBottomCardsRow()->SetEnabled(false);
  for (int32_t view = 0; view < 4; ++view) Form->GetPlayedCards(view)->SetEnabled(false);
  Form->GetStartButton()->SetOnClick([this](AbstractSprite*) { startClicked(); });
  if (VRoomPlayerInfoSprite* bottom = Form->GetPlayerInfo(0); bottom && bottom->GetNetSpeed())
    bottom->GetNetSpeed()->AddAnimation(std::make_unique<TDelaySprite>(5000, 8000, DelayTester));

  auto chat = std::make_unique<VChatSprite>(GameBase(), true);
  chat->GetMemo()->SetOnClear([this](AbstractSprite*, int32_t) {
    if (TChatList* list = Data.GetChatList()) list->Clear();
  });
  chat->SetOnSend([this](const std::string& self, const std::string& target, const std::string& text) {
    if (Listener) Listener->SendChat(self, target, text);
  });
  // Guild chat does not go through the listener as other chat does. It goes to the callback from
  // SetOnConsortiaChat, and is dropped while none is set.
  chat->SetOnSendGuild([this](const std::string& self, const std::string& target, const std::string& text) {
    if (OnConsortiaChat) OnConsortiaChat(self, target, text);
  });
  chat->SetOnAddFriend([this](const std::string& name) {
    if (Listener) Listener->AddFriend(name);
  });
  chat->SetOnBlacklist([this](const std::string& name) {
    if (Listener) Listener->AddBadMan(name);
  });
  chat->GetMemo()->SetSelfName(Data.GetMyName());
  // Must come before the move below, which leaves the local pointer empty.
  wireChatExtras(*chat);
  ChatTool = AddSprite(std::move(chat));
  ChatToolLife = ChatTool->GetLifeToken();

  PlatformWindow* window = Host() != nullptr ? Host()->GetHandle() : nullptr;
  auto tool = std::make_unique<VSystemTool>(GameBase(), window, std::string(), 2);
  tool->SetOnReturn([this](AbstractSprite*) {
    if (Listener) Listener->QijuPlayerOut(Data.GetRoomName(), Data.GetMyName(), Data.GetMySeat());
  });
  tool->SetOnExit([this](AbstractSprite*) {
    // An owner that is no main form gives a null cast, and the exit click then does nothing.
    if (auto* form = dynamic_cast<IMainFormControl*>(Owner())) form->ToCloseForm();
  });
  SystemTool = AddSprite(std::move(tool));
  SystemToolLife = SystemTool->GetLifeToken();

  ShowDeskAdvertisment(GameBase(), *Form, 60000, 750, 600, 125, 30);

  loadChatHistory();
  RaiseOverlays();
  RefreshPlayers();
  JackpotChanged();
  TKRTGameProcess::Start();
}

// Sound hangs on the animation switch too: with animation off the table is silent whatever the
// sound button says. It is also silent before the system tool is made and after it has gone.
bool TPaiRoomProcess::IsSoundOn() const {
  const VSystemTool* tool = GetSystemTool();
  return IsAnimated() && tool != nullptr && !tool->GetSoundOff();
}

void TPaiRoomProcess::FlashMainWindow() {
  // Only a running replay holds the flash back; in any other replay state it goes on to the checks
  // below.
  if (TReplayServer* server = ReplayServer(); server && server->Player().State() == TReplayState::Playing) return;
  // The hook stands in for the focus test as well as the flash, so it is called even when the
  // window has the focus.
  if (FlashHook) {
    FlashHook();
    return;
  }
  PlatformWindow* window = Host() != nullptr ? Host()->GetHandle() : nullptr;
  if (window == nullptr || window->HasInputFocus()) return;
  window->Flash();
}

// The order of calls is the stacking order, as the last one raised lies on top: the system tool
// over the settlement, that over the replay bar.
void TPaiRoomProcess::RaiseOverlays() {
  if (!FormLife.expired()) Form->SvrReplaceToFront();
  if (VReplayControlSprite* control = GetReplayControl()) control->BringToFront();
  if (VBalanceSprite* settlement = GetSettlement()) settlement->BringToFront();
  if (VSystemTool* tool = GetSystemTool()) tool->BringToFront();
}

// The panels go first and the overlays last, so raising the panels does not cover the settlement
// or the system tool.
void TPaiRoomProcess::RaisePanels() {
  if (!FormLife.expired()) Form->HitHistoryToFront();
  if (VChatSprite* chat = GetChatTool()) chat->BringToFront();
  raiseBoard();
  RaiseOverlays();
}

void TPaiRoomProcess::startClicked() {
  // The button stays as it is after the click. PlayerReady frees it once the own seat is reported
  // ready.
  if (Listener) Listener->QijuStart(Data.GetRoomName(), Data.GetMySeat());
}

// ---- Seats and waiting -----------------------------------------------------------------

void TPaiRoomProcess::RefreshPlayers() {
  // While the settlement is up the live cards are left alone. A grade gain is not reset either, so
  // it is still there for the next refresh that gets through.
  if (SettlementShown || FormLife.expired()) return;
  const bool onlooker = Data.IsMeLookOn();
  if (onlooker) {
    if (VButtonSprite* start = Form->FindStartButton()) start->SetVisible(false);
  }
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    TPlayer* player = Data.GetPlayer(seat);
    if (player == nullptr) continue;
    if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(viewSeat(seat))) fillCard(*card, *player);
    if (!onlooker && seat == Data.GetMySeat() && !player->GetReady()) {
      // The button may have been freed by PlayerReady, hence the test for null.
      if (VButtonSprite* start = Form->FindStartButton()) start->SetVisible(true);
    }
    if (player->GetValue28() > 0) {
      // Once: the gain is reset whether the effect shows or not.
      player->SetValue28(0);
      scheduleGradeAdvance(viewSeat(seat));
    }
  }
  refreshDeskColour();
  refreshLeague();
  refreshMatchSigns();
  if (VChatSprite* chat = GetChatTool()) {
    chat->SetHostControl(Host() != nullptr ? Host()->GetHostControl() : nullptr);
    // The chat tool sends the room name as the first field of every chat message.
    chat->SetSelfName(Data.GetRoomName());
    const TPlayer* own = Data.GetMyPlayer();
    // The guild channel needs an own player who has a guild name.
    chat->SetGuildChannelEnabled(own != nullptr && !own->GetUser().Consortia.Name.empty());
    if (VChatUserListSprite* users = chat->GetUserList()) {
      TTaskPropDataManager* props = Data.GetTaskPropManager();
      users->SetMemberSource(props ? &props->GetLeagueList() : nullptr);
      users->SetFriendList(Data.GetFriendList());
      users->SetNameList(&NameList);
    }
  }
  if (VSystemTool* tool = GetSystemTool()) {
    tool->SetCaption(Data.GetText28());
    tool->SetNumber(Data.GetValue16());
    tool->SetDeskNumber(Data.GetRoomName());
  }
}

void TPaiRoomProcess::fillCard(VRoomPlayerInfoSprite& card, const TPlayer& player) {
  card.SetPlayerName(player.Name());
  card.SetMoney(player.GetMoney());
  TVisualizeInfo visualize;
  player.GetUserValues(visualize);
  card.SetVisualize(visualize);
  TGradeInfo grade;
  player.GetGradeInfo(grade);
  card.SetExperienceMax(grade.ExperienceMax);
  card.SetExperience(grade.Experience);
  card.SetGrade(grade.Grade);
  card.SetSubTitle(player.GetUser().RegionText);
  card.SetConsortia(player.GetUser().Consortia.Name);
  card.SetConsortiaGrade(player.GetUser().Consortia.Grade);
  // While the table plays every seat shows ready: no shadow.
  card.SetReady(Data.GetPlaying() || player.GetReady());
  // The first status flag drives the break-line sign and the second the run-away sign.
  // PlayerStatusChanged chooses its sound by the first flag, so keep the two places in step.
  card.SetRunAwaySign(player.GetStatus2Flag());
  card.SetBreakLineSign(player.GetStatus1Flag());
  card.SetAssociator(player.GetAssociator() ? 1 : 0);
}

void TPaiRoomProcess::playCards() {
  VKRTHandCardSprite* hand = FormLife.expired() ? nullptr : Form->GetHand();
  if (hand == nullptr || Listener == nullptr || PlaySent) return;
  TCardNoArray cards;
  hand->GetSelectedCards(cards);
  // An empty selection returns before PlaySent is set, so it does not use up the ask. The flag is
  // set before the listener is called, so a call that comes back in here stops at the check above.
  if (cards.empty()) return;
  // One play per ask: a second send would put the same cards back as phantoms when the
  // server refuses the first.
  PlaySent = true;
  Listener->DaPai(Data.GetRoomName(), Data.GetMySeat(), Data.GetTrickNo(), cards);
}

// Uses Form without a test; RefreshPlayers has already made sure that it lives.
void TPaiRoomProcess::refreshDeskColour() {
  const int32_t colour = Data.GetDeskColor();
  Form->GetAssistantTool()->GetColorChooser()->SetSelected(colour);
  // Only a change re-tints the desk and writes the per-user file.
  if (colour != Form->GetAppliedDeskColor()) Form->SetDeskColor(colour);
}

VZelvarLeagueSprite* TPaiRoomProcess::GetLeague() const { return LeagueLife.expired() ? nullptr : League; }

void TPaiRoomProcess::refreshLeague() {
  // Runs at every refresh, so an entry is made only when there is none or the last one has gone.
  if (GetLeague() != nullptr) return;
  auto league = std::make_unique<VZelvarLeagueSprite>(GameBase(), GetZelvarLeagueData());
  league->SetPos(ScaleSize(805), ScaleSize(688));
  league->MovePanelBy(-91, 19);
  league->SetVisible(IsLeagueShown());
  League = AddSprite(std::move(league));
  LeagueLife = League->GetLifeToken();
  SetLeagueSprite(League);
}

void TPaiRoomProcess::scheduleGradeAdvance(int32_t view) {
  AbstractSprite* layer = Form->GetLayer();
  if (layer == nullptr || !IsAnimated()) return;
  auto wait = std::make_unique<VSleepAnimation>(kGradeAdvanceDelayMs);
  wait->SetName("GradeAdvance" + std::to_string(view));
  TPaiRoomForm* form = Form;
  // The callback runs 2000 ms later, when the form may have gone. It therefore carries the token
  // and the form pointer instead of this, and looks the card up again by its view seat.
  const std::weak_ptr<const void> alive = FormLife;
  wait->SetOnFinish([form, alive, view] {
    if (alive.expired()) return;
    if (VRoomPlayerInfoSprite* card = form->GetPlayerInfo(view)) card->PlayGradeAdvance();
  });
  layer->AddAnimation(std::move(wait));
}

void TPaiRoomProcess::PlayerReady(int32_t seat) {
  // The sound does not need the form, so it comes before the test.
  if (IsSoundOn()) GetSoundManager()->PlaySomeOneStart();
  if (FormLife.expired()) return;
  if (seat == Data.GetMySeat()) Form->FreeStartButton();
  if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(viewSeat(seat))) card->SetReady(true);
}

void TPaiRoomProcess::SeatCountDown(bool start, int32_t ms, uint32_t tick) {
  // Full means that each seat has a player who is not empty. One gap is enough to stop the clocks
  // of all seats.
  bool full = true;
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    const TPlayer* player = Data.GetPlayer(seat);
    if (player == nullptr || player->IsEmpty()) full = false;
  }
  for (int32_t seat = 0; seat < Data.SeatCount(); ++seat) {
    if (!(start && full)) {
      // With 0 ms nothing is left to run, so StartCountDown stops the clock and returns.
      StartCountDown(seat, 0, 0, false);
      continue;
    }
    // No test for null is needed, because full has ruled out missing players. Seats that are ready
    // get no count-down.
    if (Data.GetPlayer(seat)->GetReady()) continue;
    StartCountDown(seat, ms, tick, false);
    if (seat == Data.GetMySeat()) FlashMainWindow();
  }
}

void TPaiRoomProcess::PlayerStatusChanged(int32_t seat) {
  RefreshPlayers();
  const TPlayer* player = Data.GetPlayer(seat);
  if (player == nullptr || !IsSoundOn()) return;
  std::string region;
  player->GetSoundRegion(region);
  if (player->GetStatus1Flag()) {
    GetSoundManager()->PlayDuanXian(player->GetSex(), region);
  } else {
    GetSoundManager()->PlayTaoPao(player->GetSex(), region);
  }
}

// With ms 15000 and arrival at tick 1000, now 4000 leaves 12000 and now 20000 gives -4000. Across
// the wrap, arrival at 4294966296 and now 500 are 1500 ms apart, which leaves 13500.
int64_t RemainingCountDownMs(int32_t ms, uint32_t arrivalTick, uint32_t now) {
  // Signed and in 64 bits: an end already in the past gives a negative value.
  return int64_t{ms} - int64_t{TickElapsed(now, arrivalTick)};
}

void TPaiRoomProcess::StartCountDown(int32_t seat, int32_t ms, uint32_t tick, bool bankFlag) {
  // Comes before every check, so a looping clock sound ends even when the seat is out of range or
  // no time is left.
  if (TSoundManager* clockSounds = GetSoundManager3()) clockSounds->StopAll();
  if (FormLife.expired() || seat < 0 || seat >= Data.SeatCount()) return;
  VTimeBankCountDownSprite* clock = Form->GetTimeBank(viewSeat(seat));
  // With bankFlag the clock is not stopped, since the own clock goes on from its present state
  // into bank time below.
  if (!bankFlag) clock->Stop();
  const int64_t remaining = RemainingCountDownMs(ms, tick, Now());
  if (remaining <= 0) return;
  const bool own = seat == Data.GetMySeat();
  if (own) {
    clock->SetBallCapacity(Data.GetTimeBankTotal());
    clock->SetBankTime(Data.GetTimeBankCurrent());
    if (IsSoundOn()) {
      // Captures nothing and fetches the sound manager when the warning fires, so it does not
      // depend on the controller still being there.
      clock->SetOnWarning([](VCountDownSprite*) {
        if (TSoundManager* clockSounds = GetSoundManager3()) clockSounds->LoopClock(kClockLoopMs);
      });
    }
  } else if (const TPlayer* player = Data.GetPlayer(seat)) {
    clock->SetBankTime(player->GetBankMillis());
  }
  // Part seconds are dropped: 12999 ms starts the clock at 12, and 500 ms at 0.
  const auto seconds = static_cast<int32_t>(remaining / 1000);
  // Only the own seat with bankFlag set moves on to bank time. Another seat gets a fresh start
  // with either flag.
  if (!bankFlag || !own) {
    clock->Start(seconds, 3, 2, 1000);
  } else {
    clock->PushBankTime(seconds, 3, 2, 1000, IsAnimated());
  }
}

void TPaiRoomProcess::TimeBankChanged(int32_t seat, int32_t bankMs, bool animate) {
  if (FormLife.expired() || seat < 0 || seat >= Data.SeatCount()) return;
  VTimeBankCountDownSprite* clock = Form->GetTimeBank(viewSeat(seat));
  if (seat != Data.GetMySeat()) {
    clock->SetBankTime(bankMs);
    return;
  }
  // The own clock's bank is not set here, only the gain is shown. With no animation nothing
  // happens, and the clock takes its bank from Data at the next StartCountDown.
  if (animate && IsAnimated()) RunChain(clock->BuildBallGain(bankMs));
}

void TPaiRoomProcess::SetActiveSeat(int32_t seat) {
  if (seat == Data.GetMySeat()) FlashMainWindow();
  if (!FormLife.expired()) {
    // Goes through all four screen positions whatever the seat count, so a card can be missing,
    // and so can its marker.
    for (int32_t view = 0; view < 4; ++view)
      if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(view); card && card->GetTurnMarker())
        if (card->GetTurnMarker()->GetState() == VMotiveFrame::StatePlaying) card->GetTurnMarker()->Stop();
    // A seat out of range, such as -1, leaves all the markers stopped.
    if (seat >= 0 && seat < Data.SeatCount())
      if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(viewSeat(seat)); card && card->GetTurnMarker())
        card->GetTurnMarker()->PlayFor(0);
  }
  // The event has no animation steps of its own, yet it still passes through the runner as a 1 ms
  // wait, also when the form has gone.
  RunChain(NewChain(1));
}

bool TPaiRoomProcess::HandlePlayerBusiness(std::string_view name) {
  if (name != "[s_Player_Money]") return false;
  VProtocolData* message = GetProtoDataContain().Find(name);
  if (message == nullptr || message->GetCount() < 2) return false;
  const std::string& user = message->GetLine(0);
  // An amount that is no 64-bit number is not this message.
  const std::optional<int64_t> amount = ParseInt64(message->GetLine(1));
  if (!amount) return false;
  const int32_t seat = Data.FindSeatByName(user);
  // Someone without a seat, or only looking on, has no card of their own here, so the message is
  // left unhandled.
  if (seat < 0 || seat >= Data.SeatCount() || Data.IsLookOn(user)) return false;
  if (!FormLife.expired())
    if (VRoomPlayerInfoSprite* card = Form->GetPlayerInfo(viewSeat(seat))) card->SetMoney(*amount);
  return true;
}

// ---- The game's phases: shown by the deal, bidding, trick and settlement shows ----------

void TPaiRoomProcess::SortCards(const TCardNoArray& cards, TCardNoArray& sorted) { sorted = cards; }

// ---- Pets ------------------------------------------------------------------------------

void TPaiRoomProcess::petShown(TPetEx* pet) {
  // Without a pet there is nothing to hand back, so the listener gets no null from here.
  if (PetListener && pet) PetListener->PetShown(pet);
}

