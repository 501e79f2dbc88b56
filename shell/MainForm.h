#pragma once
// The program's main window and its scene machine: login, server list, hall and table one
// after another. A scene's finish callback only posts; the form switches in its handler,
// and a switch that arrives while a modal box runs its nested loop is posted again once
// the outermost box has returned, so no scene is freed under a handler that still uses it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/unitInter.h"
#include "platform/InstanceChannel.h"
#include "protocol/ServerRecords.h"
#include "shell/MainFormControl.h"
#include "shell/SceneFactories.h"

class AbstractScreen;
class ColorCursor;
class PlatformWindow;
class TMainServerDoc;

// Window messages of the main form.
inline constexpr uint32_t WM_HIDE_FORM = 0xA002;
inline constexpr uint32_t WM_CLOSE_FORM = 0xA003;
inline constexpr uint32_t WM_REACTIVE = 0xA005;
inline constexpr uint32_t WM_CREATE_SOUND = 0xA006;
inline constexpr uint32_t WM_HALL_FINISH = 0xA009;
inline constexpr uint32_t WM_DEMO_SERVER_LIST = 0xA00A;
inline constexpr uint32_t WM_LOGIN_FINISH = 0xA015;
inline constexpr uint32_t WM_SERVER_LIST_FINISH = 0xA01F;
inline constexpr uint32_t WM_MAIN_SERVER_FINISH = 0xA023;
inline constexpr uint32_t WM_TABLE_FINISH = 0xA05B;
inline constexpr uint32_t WM_SCREEN_TYPE = 0xA05D;
inline constexpr uint32_t WM_BACK_TO_SERVER_LIST = 0xA064;
// A demo server list finished: the form frees it in the outermost loop.
inline constexpr uint32_t WM_DEMO_SERVER_LIST_FINISH = 0xA00B;

// The name another process finds the running client by, and what the form's caption says.
inline constexpr std::string_view kMainFormClassName = "KRT Program ClassName";
inline constexpr std::string_view kMainFormCaption = "Korvath1.26";
inline constexpr int32_t kMainFormWidth = 782;
inline constexpr int32_t kMainFormHeight = 520;
// After the force-close command, before the documents go.
inline constexpr uint32_t kForceCloseWaitMs = 500;

// The login scene as the form sees it.
class ILoginScene {
 public:
  virtual ~ILoginScene() noexcept(false) = default;
  virtual void SetOnFinish(TSceneFinishEvent onFinish) = 0;
  virtual void Start() = 0;
  virtual bool Succeeded() const = 0;
  virtual TtagMainServerData MainServerData() const = 0;
};

// What the form does beyond its scenes; empty members take the real services.
struct TMainFormServices {
  // False: no window and no game screen (the scene machine alone, as tests drive it).
  bool WithWindow = true;
  // Listen for the further process's messages on the per-user socket.
  bool ListenForOtherInstances = true;
  std::function<std::unique_ptr<ILoginScene>()> CreateLogin;
  std::function<void()> SetHandCursor;
  std::function<void()> CreateSound;
  std::function<void()> FreeSound;
  std::function<void()> CheckSoundVersion;
  // The pause after the force-close command.
  std::function<void(uint32_t ms)> Wait;
  // Hands the logon back to the launcher that started the program; it may wait up to 20 s.
  std::function<void()> HandLogonBack;
  // Window operations; tests record them.
  std::function<void()> ShowForm, HideForm, MinimizeForm, RestoreForm;
};

class TfrmMain : public VMsgObject, public IMainFormControl {
 public:
  // Creates the window and the game screen, then starts the login.
  explicit TfrmMain(TMainFormServices services = {});
  // Shut-down: the force-close of a running game, then every scene freed on its own.
  ~TfrmMain() override;

  // The form was closed: the message loop ends.
  bool Closed() const { return closed_; }

  PlatformWindow* Window() { return window_.get(); }
  AbstractScreen* GameScreen() { return gameScreen_.get(); }
  const TtagMainServerData& MainServerData() const { return mainServerData_; }
  ILoginScene* LoginScene() { return login_.get(); }
  IServerListScene* ServerList() { return serverList_.get(); }
  IHallScene* Hall() { return hall_.get(); }
  ITableScene* Table() { return table_.get(); }
  TMainServerDoc* MainServerDoc() { return mainServerDoc_.get(); }

  // IMainFormControl
  void MinimizeForm() override;
  void ChangeScreenType(uint8_t type) override;
  uint8_t GetScreenTypeSet() override;
  uint8_t GetScreenType() override;
  void ToCloseForm() override;

 private:
  void onSwitch(uint32_t msg, std::function<void(WParam, LParam)> handler);
  bool post(uint32_t msg, WParam w = 0) { return PostMessage(msg, w, static_cast<LParam>(msg)); }
  TSceneHost host();

  void InitScreen();
  void StartLogin();
  void ShowServerList(const TtagMainServerData& data);
  void RenewMainServerLink();
  void OpenHall(const TtagMainServerData& data);
  void EnterTable();
  void handOverFailed();
  void EnsureScreenSet();
  void AppActivate();
  void CloseForm();
  void freeTableAndHall();

  void LoginFinishMSG();
  void ServerListFinishMSG();
  void MainServerFinishMSG();
  void HallFinishMSG();
  void TableFinishMSG();
  void ScreenTypeMSG(WParam w);
  void BackToServerListMSG();
  void DemoServerListMSG();
  void DemoServerListFinishMSG();
  void ReActive();
  void HideForm();

  TMainFormServices services_;
  bool closing_ = false;
  bool closed_ = false;
  bool firstLoginDone_ = false;
  std::unique_ptr<PlatformWindow> window_;
  std::unique_ptr<ColorCursor> handCursor_;
  std::unique_ptr<IScreenTypeChooser> screenSet_;
  std::unique_ptr<AbstractScreen> gameScreen_;
  std::unique_ptr<TMainServerDoc> mainServerDoc_;
  TtagMainServerData mainServerData_;
  std::unique_ptr<IServerListScene> serverList_;
  std::unique_ptr<IHallScene> hall_;
  std::unique_ptr<ITableScene> table_;
  std::unique_ptr<ILoginScene> login_;
  std::vector<std::unique_ptr<IServerListScene>> demoServerLists_;
  TInstanceListener instanceListener_;
};

// The login scene over TLoginProcess.
std::unique_ptr<ILoginScene> CreateLoginScene();
