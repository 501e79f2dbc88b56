#include "shell/Main.h"

#include <memory>
#include <optional>

#include "foundation/GamePublic.h"
#include "foundation/LocalCfg.h"
#include "foundation/VirtualFileSystem.h"
#include "model/ClientCoreServices.h"
#include "net/ExceptionReport.h"
#include "net/ProcessCtrl.h"
#include "platform/DebugOutput.h"
#include "platform/FileDialog.h"
#include "platform/GtkFileDialog.h"
#include "platform/GtkSystem.h"
#include "platform/WebView.h"
#include "platform/InstanceChannel.h"
#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginWeb.h"
#include "shell/WebBrowserForm.h"
#include "shell/WebBrowserUtils.h"
#include "shell/MainForm.h"
#include "shell/SsoCertificate.h"

namespace {

struct TStartUpState {
  std::unique_ptr<TInstanceLock> lock;
  bool lockCreated = false;
  TBrowserEngineLoader engineLoader;
  std::string rootFolder;
  TfrmMain* form = nullptr;
};

TStartUpState& state() {
  static TStartUpState s;
  return s;
}

std::filesystem::path executablePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("korvath") : exe;
}

// The engine runs its helper processes from its own programs, never from this one, so this
// process goes on as a client whether the engine loads or not; without it the web pages
// stay empty.
bool loadWebEngine(const TBrowserEngineSettings& settings) {
  std::string error;
  TWebEngineSettings web;
  web.CacheFolder = settings.CacheFolder;
  if (!StartGtk(error) || !StartWebEngine(web, error)) {
    DebugOutput("browser engine not loaded: " + error);
    return true;
  }
  // The Flash plug-in switch has no counterpart here.
  DebugOutput("browser engine: no Flash plug-in, its switch skipped");
  return true;
}

}  // namespace

std::string BrowserRootDirOf(const std::filesystem::path& executable) {
  std::filesystem::path folder = executable.parent_path();
  if (GbkUpperAscii(executable.filename().string()) != "PXN.EXE") folder = folder.parent_path();
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

void GetBrowserRootDir(std::string& folder) { folder = BrowserRootDirOf(executablePath()); }

void SetBrowserEngineLoader(TBrowserEngineLoader loader) { state().engineLoader = std::move(loader); }

bool InitBrowserProcess() {
  TStartUpState& s = state();
  s.lock = std::make_unique<TInstanceLock>(RuntimeFolder(), executablePath().filename().string());
  s.lockCreated = s.lock->Created();
  GetBrowserRootDir(s.rootFolder);
  if (!s.engineLoader) return true;  // no engine: nothing runs as its sub-process
  TBrowserEngineSettings settings;
  settings.RootFolder = s.rootFolder;
  settings.CacheFolder = s.rootFolder + "Cache";
  bool loaded = false;
  try {
    loaded = s.engineLoader(settings);
  } catch (const std::exception& e) {
    DebugOutput(std::string("browser engine: ") + e.what());
  }
  return loaded || s.lockCreated;
}

bool CreatedInstanceLock() { return state().lockCreated; }

std::string TwoInstancesNoticeText() { return Gbk("注意可以双开！"); }

bool ApplySingleInstanceRule(bool isOnlyOne, bool lockCreated) {
  if (!isOnlyOne) {
    ShowProcessMessageBox(TwoInstancesNoticeText());
    return true;
  }
  // Holding the lock, this is the only client; a socket left behind answers nobody.
  if (lockCreated) return true;
  TInstanceMessage restore;
  restore.Msg = WM_REACTIVE;
  return !PostToRunningInstance(InstanceSocketPath(RuntimeFolder(), kMainFormClassName), restore);
}

void InstallStartUpServices() {
  TClientShellHooks shell;
  shell.MainFormCaption = []() -> std::optional<std::string> {
    if (state().form == nullptr) return std::nullopt;
    return std::string(kMainFormCaption);
  };
  shell.ApplicationTitle = std::string(kMainFormCaption);
  shell.ShowError = [](const std::exception& error) { DebugOutput(std::string("error: ") + error.what()); };
  shell.Terminate = [] {
    if (state().form != nullptr) state().form->ToCloseForm();
  };
  InstallClientCoreServices(std::move(shell));
}

void RemoveStartUpServices() { RemoveClientCoreServices(); }

int ProgramMain() {
  LoadLocalCfg();
  LoadGamePublic();
  if (!state().engineLoader) SetBrowserEngineLoader(loadWebEngine);
  if (!InitBrowserProcess()) return 0;
  // The open and save dialogs are GTK's chooser once GTK runs; without it they cancel.
  InstallFileDialogs(GtkFileDialogs());

  InitializeVFS({ProgramFolder() / "KRT_Pic.pak"});
  int exitCode = 0;
  std::string error;
  if (!StartWindowSystem(error)) {
    DebugOutput("the window system cannot start: " + error);
    FinalizeVFS();
    return 1;
  }
  InstallStartUpServices();
  // Only the program itself: tests drive the screens with their own recording openers.
  InstallWebPageOpeners();
  if (ApplySingleInstanceRule(LocalCfg.IsOnlyOne, CreatedInstanceLock())) {
    try {
      auto form = std::make_unique<TfrmMain>();
      state().form = form.get();
      if (!form->Closed() && form->Window() != nullptr) form->Window()->Show();
      bool quitting = false;
      while (!form->Closed()) {
        try {
          // SIGINT, SIGTERM or the session's end: the form closes as its own close would.
          if (QuitRequested() && !quitting) {
            quitting = true;
            form->ToCloseForm();
          }
          WaitAndProcessWindowEvents(50);
        } catch (const std::exception& e) {
          HandleApplicationException(e);
        }
      }
      state().form = nullptr;
      form.reset();
      FreeWebBrowserForms();
      // The key requests still running are joined, each bounded by its time-out.
      FreeLoginWeb();
      FreeSsoCertificate();
    } catch (const std::exception& e) {
      state().form = nullptr;
      DebugOutput(std::string("the client cannot start: ") + e.what());
      exitCode = 1;
    }
  }
  RemoveStartUpServices();
  StopWindowSystem();
  FinalizeVFS();
  state().lock.reset();
  CloseLocalCfg();
  return exitCode;
}
