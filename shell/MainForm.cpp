/*
 * Drives the client's main window from scene to scene: login, server list, hall and table, plus
 * the demo list. A scene's finish callback only posts a message; the matching handler later reads
 * the scene's result, frees it and opens the next one, so no scene is destroyed inside its own
 * call. Handlers that switch scenes are registered through onSwitch, which holds them back while a
 * modal box is open. The last main-server data is kept in mainServerData_ to rebuild the list or
 * renew the link. Closing only sets flags; the destructor tears the scenes down in a fixed order.
 */
#include "shell/MainForm.h"

#include <chrono>
#include <thread>

#include "foundation/LocalCfg.h"
#include "foundation/ScreenType.h"
#include "model/SoundManager.h"
#include "model/UnitSystemFunc.h"
#include "model/UserLogonData.h"
#include "platform/CursorFile.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/ScreenInter.h"
#include "sprites/graphicFactoryInter.h"
#include "shell/LoginProcess.h"
#include "shell/MainServerDoc.h"
#include "shell/SoundVersion.h"
#include "shell/ZelvarLeagueData.h"

namespace {

// Before the chooser exists: the two smallest sizes may be chosen, all three types shown.
constexpr uint8_t kScreenTypeSetWithoutChooser = 3;
constexpr uint8_t kScreenTypeWithoutChooser = 7;

// A scene whose destructor fails must not stop the rest of the shut-down. The object is
// taken out of ptr first, so ptr is empty whatever happens.
template <typename T>
void SafeFreeAndNil(std::unique_ptr<T>& ptr) {
  T* object = ptr.release();
  try {
    delete object;
  } catch (const std::exception& e) {
    DebugOutput(std::string("SafeFreeAndNil: ") + e.what());
  } catch (...) {
    DebugOutput("SafeFreeAndNil: unknown error");
  }
}

// Adapts TLoginProcess to the scene interface the form uses, so that a test can supply another
// scene through CreateLogin.
class TLoginScene final : public ILoginScene {
 public:
  void SetOnFinish(TSceneFinishEvent onFinish) override {
    process_.SetOnFinish([onFinish = std::move(onFinish)](TProcessCtrl&) {
      if (onFinish) onFinish();
    });
  }
  void Start() override { process_.Start(); }
  bool Succeeded() const override { return process_.Succeeded(); }
  TtagMainServerData MainServerData() const override { return process_.MainServerData(); }

 private:
  TLoginProcess process_;
};

// Frees without a guard: a failure reaches the message handler's guard.
template <typename T>
void FreeNow(std::unique_ptr<T>& ptr) {
  // Released before the delete, so that a destructor that throws leaves ptr empty and the object
  // is not deleted a second time in the shut-down.
  T* object = ptr.release();
  delete object;
}

void waitMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

std::unique_ptr<ILoginScene> CreateLoginScene() { return std::make_unique<TLoginScene>(); }

// Hooks the caller filled in are kept; the empty ones get the real implementation. Handlers are
// registered before the listener and the first scene exist, so a message they cause finds its
// handler. InitScreen comes last because the login needs the hooks and, with a window, the game
// screen.
TfrmMain::TfrmMain(TMainFormServices services) : services_(std::move(services)) {
  if (!services_.CreateLogin) services_.CreateLogin = CreateLoginScene;
  if (!services_.Wait) services_.Wait = waitMs;
  if (!services_.CheckSoundVersion) services_.CheckSoundVersion = CheckSoundVersion;
  if (!services_.HandLogonBack) services_.HandLogonBack = [] { HandLogonBackToLauncher(); };
  if (!services_.CreateSound)
    services_.CreateSound = [] {
      GetSoundManager();
      GetSoundManager2();
      GetSoundManager3();
    };
  if (!services_.FreeSound)
    services_.FreeSound = [] {
      if (SceneFactories().FreeRunResources) SceneFactories().FreeRunResources();
      FreeSoundManager();
      FreeSoundManager2();
      FreeSoundManager3();
    };
  if (!services_.SetHandCursor)
    services_.SetHandCursor = [this] {
      if (!window_) return;
      // Number 1 is cleared first: the assignment below frees the previous cursor, and the table
      // must not point at it then.
      SetNumberedCursor(1, nullptr);
      handCursor_ = LoadHandCursor();
      if (handCursor_) SetNumberedCursor(1, handCursor_.get());
      window_->SetCursorNumber(1);
    };

  // These three run even while a modal box is open, since they free no scene. The ones registered
  // with onSwitch may destroy a scene whose code is still waiting on that box.
  SetMessageHandler(WM_HIDE_FORM, [this](WParam, LParam) { HideForm(); });
  SetMessageHandler(WM_REACTIVE, [this](WParam, LParam) { ReActive(); });
  SetMessageHandler(WM_CREATE_SOUND, [this](WParam, LParam) { services_.CreateSound(); });
  onSwitch(WM_CLOSE_FORM, [this](WParam, LParam) { CloseForm(); });
  onSwitch(WM_HALL_FINISH, [this](WParam, LParam) { HallFinishMSG(); });
  onSwitch(WM_DEMO_SERVER_LIST, [this](WParam, LParam) { DemoServerListMSG(); });
  onSwitch(WM_DEMO_SERVER_LIST_FINISH, [this](WParam, LParam) { DemoServerListFinishMSG(); });
  onSwitch(WM_LOGIN_FINISH, [this](WParam, LParam) { LoginFinishMSG(); });
  onSwitch(WM_SERVER_LIST_FINISH, [this](WParam, LParam) { ServerListFinishMSG(); });
  onSwitch(WM_MAIN_SERVER_FINISH, [this](WParam, LParam) { MainServerFinishMSG(); });
  onSwitch(WM_TABLE_FINISH, [this](WParam, LParam) { TableFinishMSG(); });
  onSwitch(WM_SCREEN_TYPE, [this](WParam w, LParam) { ScreenTypeMSG(w); });
  onSwitch(WM_BACK_TO_SERVER_LIST, [this](WParam, LParam) { BackToServerListMSG(); });

  // Without a window the form still runs its scenes; window_ stays empty, and the code that shows,
  // hides or moves the window checks for that.
  if (services_.WithWindow) {
    std::string error;
    window_ = PlatformWindow::Create(std::string(kMainFormCaption), 0, 0, kMainFormWidth, kMainFormHeight, false,
                                     error);
    if (!window_) throw std::runtime_error("the main window cannot be made: " + error);
    window_->CenterOnDesktop();
    window_->SetOnCloseRequest([this] { ToCloseForm(); });
  }
  // A failure to listen is logged and the client goes on; it then cannot be reached by a second
  // instance.
  if (services_.ListenForOtherInstances) {
    std::string error;
    if (!instanceListener_.Listen(InstanceSocketPath(RuntimeFolder(), kMainFormClassName), Handle(),
                                  {WM_HIDE_FORM, WM_REACTIVE, WM_DEMO_SERVER_LIST}, error))
      DebugOutput("main form: " + error);
  }
  MainFormControl = this;
  services_.SetHandCursor();
  services_.SetHandCursor();
  InitScreen();
  // Posted, so the sound managers are made from the message loop after the constructor has
  // returned.
  post(WM_CREATE_SOUND);
}

// Tears down in dependency order. The listener stops first, so no other process can send work to a
// dying form. A table still there is asked to close its game and is given time for it. The
// document, lists, table and hall go before gameScreen_, whose raw pointer host() gave to the
// scenes, and the table goes before the hall it was built on. Failures are logged so that the
// later steps still run.
TfrmMain::~TfrmMain() {
  instanceListener_.Stop();
  MainFormControl = nullptr;
  if (table_) {
    try {
      table_->ForceCloseIfPlaying();
    } catch (const std::exception& e) {
      DebugOutput(std::string("ForceCloseIfPlaying: ") + e.what());
    }
    services_.Wait(kForceCloseWaitMs);
  }
  SafeFreeAndNil(mainServerDoc_);
  SafeFreeAndNil(serverList_);
  for (auto& list : demoServerLists_) SafeFreeAndNil(list);
  SafeFreeAndNil(table_);
  SafeFreeAndNil(hall_);
  SafeFreeAndNil(gameScreen_);
  SafeFreeAndNil(login_);
  services_.FreeSound();
  SafeFreeAndNil(screenSet_);
  if (GetUserLogonData().StartedByLauncher) {
    // The launcher may take up to 20 s to pick the logon up: no window stays on screen meanwhile.
    if (services_.HideForm) services_.HideForm();
    else if (window_) window_->Hide();
    services_.HandLogonBack();
  }
  // handCursor_ is destroyed with the members after this body, so the number must stop pointing at
  // it here.
  SetNumberedCursor(1, nullptr);
}

// Wraps a handler so that it runs only with no modal loop on the stack. Otherwise the message is
// posted again with the same parameters after the boxes have closed, and it passes this check
// anew.
void TfrmMain::onSwitch(uint32_t msg, std::function<void(WParam, LParam)> handler) {
  SetMessageHandler(msg, [this, msg, handler = std::move(handler)](WParam w, LParam l) {
    if (ModalLoopDepth() > 0) {
      // Posted again once the outermost box has returned; dropped when the form has gone.
      RunOutsideModalLoops([target = Handle(), msg, w, l] { PostMessageTo(target, msg, w, l); });
      return;
    }
    handler(w, l);
  });
}

// Built anew for each scene; the screen pointer is null when the form has no window, and it is not
// owned by the scene.
TSceneHost TfrmMain::host() { return TSceneHost{this, gameScreen_.get()}; }

void TfrmMain::InitScreen() {
  if (window_) gameScreen_ = GraphicFactory().CreateScreen(*window_);
  StartLogin();
}

// Also used to return from the server list, so the data of the earlier logon is replaced by what
// the new scene holds before it has logged on.
void TfrmMain::StartLogin() {
  login_ = services_.CreateLogin();
  mainServerData_ = login_->MainServerData();
  login_->SetOnFinish([this] { post(WM_LOGIN_FINISH); });
  login_->Start();
}

void TfrmMain::LoginFinishMSG() {
  // A repeated or late finish message finds the scene already freed and does nothing. The other
  // finish handlers begin with the same kind of check.
  if (!login_) return;
  if (!login_->Succeeded()) {
    SafeFreeAndNil(login_);
    ToCloseForm();
    return;
  }
  if (services_.CheckSoundVersion) services_.CheckSoundVersion();
  // Copied before the scene that owns the data is freed.
  mainServerData_ = login_->MainServerData();
  SafeFreeAndNil(login_);
  EnsureScreenSet();
  if (services_.ShowForm) services_.ShowForm();
  else if (window_) {
    window_->Show();
    AppActivate();
  }
  if (!firstLoginDone_) {
    firstLoginDone_ = true;
    services_.SetHandCursor();
  }
  ShowServerList(mainServerData_);
}

// Creates the chooser once and gives it the configured type. If the factory is absent or returns
// nothing, a later login tries again, and the getters answer with their fixed defaults.
void TfrmMain::EnsureScreenSet() {
  if (screenSet_ || !SceneFactories().ScreenTypeChooser) return;
  screenSet_ = SceneFactories().ScreenTypeChooser(host());
  if (screenSet_) screenSet_->SetScreenType(StrToScreenType(LocalCfg.ScreenType));
}

// Has three outcomes: with a hall open only the data is stored; with a list on screen that list is
// updated in place; otherwise a new list is made and started. Callers may therefore call it
// repeatedly without getting two lists.
void TfrmMain::ShowServerList(const TtagMainServerData& data) {
  mainServerData_ = data;
  if (hall_) return;
  if (serverList_) {
    serverList_->SetMainServerData(mainServerData_);
    serverList_->PostLeagueQuery();
    serverList_->RefreshView();
    return;
  }
  if (!SceneFactories().ServerList) return;
  serverList_ = SceneFactories().ServerList(host(), false);
  if (!serverList_) return;
  serverList_->SetMainServerData(mainServerData_);
  serverList_->SetOnFinish([this] { post(WM_SERVER_LIST_FINISH); });
  serverList_->Start();
}

void TfrmMain::ServerListFinishMSG() {
  if (!serverList_) return;
  switch (serverList_->ResultCode()) {
    case kServerListQuit:
      SafeFreeAndNil(serverList_);
      CloseForm();
      break;
    case kServerListBackToLogin:
      SafeFreeAndNil(serverList_);
      // The launcher supplied this logon, so there is no dialog to go back to and the client
      // closes instead.
      if (GetUserLogonData().StartedByLauncher)
        CloseForm();
      else
        StartLogin();
      break;
    case kServerListRenewLink: RenewMainServerLink(); break;
    case kServerListEnterHall: {
      // A copy is needed, since the list that holds the choice is freed before the hall opens.
      const TtagMainServerData chosen = serverList_->MainServerData();
      SafeFreeAndNil(serverList_);
      OpenHall(chosen);
      break;
    }
    default: break;
  }
}

// Shows the list at once with the data already held, then logs on again in the background. When
// the new data arrives, MainServerFinishMSG calls ShowServerList a second time, which refreshes
// the same list. An earlier document is dropped first, so one renewal runs at a time.
void TfrmMain::RenewMainServerLink() {
  SafeFreeAndNil(mainServerDoc_);
  ShowServerList(mainServerData_);
  const TtagMainServerData& d = mainServerData_;
  mainServerDoc_ = std::make_unique<TMainServerDoc>(d.UserName, d.Password, d.Version, d.GameCode, d.MainServer,
                                                    TAutoTransferServerInfo{}, d.IsPlainPassword);
  mainServerDoc_->SetOnFinish([this](TMainServerDoc&, const TtagMainServerData& data) {
    // The data is stored now, but the document is freed by the posted handler, because this
    // callback runs inside it.
    mainServerData_ = data;
    post(WM_MAIN_SERVER_FINISH);
  });
  mainServerDoc_->Connect();
}

void TfrmMain::MainServerFinishMSG() {
  SafeFreeAndNil(mainServerDoc_);
  ShowServerList(mainServerData_);
}

// An open hall is entered again and the new data is not passed to it; otherwise a hall is made
// from data. The league connections are closed on both paths, and the ways back to the server list
// open them again.
void TfrmMain::OpenHall(const TtagMainServerData& data) {
  GetZelvarLeagueData().CloseAll();
  if (hall_) {
    hall_->EnterHall(true);
    return;
  }
  if (!SceneFactories().Hall) return;
  hall_ = SceneFactories().Hall(host(), data, data.Version, data.GameCode, data.GameCode);
  if (!hall_) return;
  hall_->SetOnFinish([this] { post(WM_HALL_FINISH); });
  hall_->Start();
  // No table exists yet; EnterTable sets the handler when one does.
  hall_->SetBusinessHandler(nullptr);
}

// The table was created with a reference to the hall, so it has to go first. If its destructor
// throws, the hall is left in place for the shut-down.
void TfrmMain::freeTableAndHall() {
  FreeNow(table_);
  FreeNow(hall_);
}

void TfrmMain::HallFinishMSG() {
  if (!hall_) return;
  switch (hall_->FinishCode()) {
    // An exception while freeing leaves this handler before CloseForm; the Kicked case catches it,
    // so the form closes there in any event.
    case THallFinishCode::Exit:
      freeTableAndHall();
      CloseForm();
      break;
    case THallFinishCode::Kicked:
      try {
        FreeNow(table_);
        FreeNow(hall_);
      } catch (const std::exception& e) {
        // What was not freed is left to the shut-down.
        DebugOutput(std::string("HallFinishMSG: ") + e.what());
      }
      CloseForm();
      break;
    // Leads to the same steps as BackToServerList, but one message later.
    case THallFinishCode::LinkLost: post(WM_BACK_TO_SERVER_LIST); break;
    case THallFinishCode::BackToServerList:
      freeTableAndHall();
      GetZelvarLeagueData().OpenAll();
      RenewMainServerLink();
      break;
    case THallFinishCode::NotEnoughMoney:
      freeTableAndHall();
      RenewMainServerLink();
      // RenewMainServerLink has already made the list through ShowServerList; it is missing only
      // when no list could be created.
      if (serverList_) serverList_->StoreAction();
      break;
    case THallFinishCode::JoinTable: EnterTable(); break;
    default: break;
  }
}

// Moves from the hall to a new table. The order matters: finish callback, business handler, start,
// and only then the dispatcher's release, so that held messages meet a running table. If the table
// cannot be made or started, the player is put back in the hall.
void TfrmMain::EnterTable() {
  SafeFreeAndNil(table_);
  if (!hall_) return;
  if (SceneFactories().Table) table_ = SceneFactories().Table(host(), *hall_);
  if (!table_) {
    DebugOutput("main form: no table to enter");
    handOverFailed();
    return;
  }
  table_->SetOnFinish([this] { post(WM_TABLE_FINISH); });
  hall_->SetBusinessHandler(table_->BusinessHandler());
  // The hall locked its dispatcher at the join; no table message may run before the table
  // has started, and the lock must not outlive a start that fails.
  ITableScene& table = *table_;
  try {
    table.Start();
  } catch (const std::exception& e) {
    DebugOutput(std::string("main form: the table did not start: ") + e.what());
    // The handler came from the table, so the hall has to let go of it before the table is freed.
    hall_->SetBusinessHandler(nullptr);
    FreeNow(table_);
    handOverFailed();
    return;
  }
  table.UnlockDispatcher();
}

void TfrmMain::handOverFailed() {
  // Back to the hall, which the join left without a screen and with its dispatcher held.
  hall_->EnterHall(true);
  hall_->ReleaseDispatcher();
}

void TfrmMain::TableFinishMSG() {
  if (!hall_) return;
  // Same order as after a failed start: handler off, table freed, hall shown again, and its
  // dispatcher released last, when no message can reach the old table.
  hall_->SetBusinessHandler(nullptr);
  SafeFreeAndNil(table_);
  hall_->EnterHall(true);
  hall_->ReleaseDispatcher();
}

// Takes the type from the low 8 bits, so 0x102 gives 2. The list is freed before the type changes
// and built again afterwards from the kept data; with a hall open no new list appears.
void TfrmMain::ScreenTypeMSG(WParam w) {
  if (!screenSet_) return;
  SafeFreeAndNil(serverList_);
  screenSet_->SetScreenType(static_cast<uint8_t>(w & 0xFF));
  ShowServerList(mainServerData_);
}

void TfrmMain::BackToServerListMSG() {
  freeTableAndHall();
  GetZelvarLeagueData().OpenAll();
  RenewMainServerLink();
}

void TfrmMain::DemoServerListMSG() {
  if (!SceneFactories().ServerList) return;
  // The message may come from another process; a demo's start would free the sprites of
  // the scene that shares the game screen.
  if (serverList_ || hall_ || table_ || !demoServerLists_.empty()) {
    DebugOutput("main form: the demo server list is refused while another scene shows");
    return;
  }
  if (services_.ShowForm) services_.ShowForm();
  else if (window_) window_->Show();
  ReActive();
  std::unique_ptr<IServerListScene> demo = SceneFactories().ServerList(host(), true);
  if (!demo) return;
  demo->SetOnFinish([this] { post(WM_DEMO_SERVER_LIST_FINISH); });
  // Stored before Start, so the form owns the scene even if starting it throws.
  demoServerLists_.push_back(std::move(demo));
  demoServerLists_.back()->Start();
}

void TfrmMain::DemoServerListFinishMSG() {
  for (auto& demo : demoServerLists_)
    if (demo && demo->ResultCode() != 0) SafeFreeAndNil(demo);
  std::erase(demoServerLists_, nullptr);
}

void TfrmMain::ReActive() {
  if (services_.RestoreForm) services_.RestoreForm();
  else if (window_) {
    window_->Restore();
    window_->Raise();
  }
}

void TfrmMain::HideForm() {
  if (services_.HideForm) services_.HideForm();
  else if (window_) window_->Hide();
}

// Moves the window to the corner only when its client area equals the desktop: 1024 x 768 on a
// desktop of that size goes to 0,0, while a smaller window stays where it is.
void TfrmMain::AppActivate() {
  if (!window_) return;
  int32_t w = 0, h = 0;
  if (GetDesktopSize(w, h) && window_->ClientWidth() == w && window_->ClientHeight() == h)
    window_->SetPosition(0, 0);
}

// Frees nothing, so a handler that calls it can still finish its work on the members. Calling it
// twice is harmless.
void TfrmMain::CloseForm() {
  // The first close query marks the form closing and closes once more; either way the loop ends.
  if (!closing_) closing_ = true;
  closed_ = true;
}

void TfrmMain::MinimizeForm() {
  if (services_.MinimizeForm) services_.MinimizeForm();
  else if (window_) window_->Minimize();
}

// Posted because ScreenTypeMSG frees the server list; a list that calls this can return from its
// own code first.
void TfrmMain::ChangeScreenType(uint8_t type) { post(WM_SCREEN_TYPE, type); }

uint8_t TfrmMain::GetScreenTypeSet() {
  return screenSet_ ? screenSet_->GetScreenTypeSet() : kScreenTypeSetWithoutChooser;
}

uint8_t TfrmMain::GetScreenType() { return screenSet_ ? screenSet_->GetScreenType() : kScreenTypeWithoutChooser; }

// The window disappears at once, but the close itself is a message that onSwitch holds back until
// open modal boxes have returned.
void TfrmMain::ToCloseForm() {
  HideForm();
  post(WM_CLOSE_FORM);
}
