#pragma once
// The program's start: the settings, the instance lock, the browser engine's preparation,
// the picture package, the one-client rule, the start-up seams of the lower layers, the
// main form and the message loop.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The browser engine's folder for an executable: its own folder when the upper-cased file
// name is "PXN.EXE" (the platform client's), else the folder above; always ending in "/".
std::string BrowserRootDirOf(const std::filesystem::path& executable);
// The same for this program.
void GetBrowserRootDir(std::string& folder);

// What the browser engine is handed before it loads.
struct TBrowserEngineSettings {
  std::string Locale = "zh_CN";
  std::string RootFolder;   // GetBrowserRootDir
  std::string CacheFolder;  // root + "Cache"
  bool SingleProcess = false;
};
// Prepares and loads the engine; false when it could not be loaded (an engine
// sub-process reports false after it has run). Set by the embedded browser; without one
// there is no engine and the client goes on without embedded pages.
using TBrowserEngineLoader = std::function<bool(const TBrowserEngineSettings& settings)>;
void SetBrowserEngineLoader(TBrowserEngineLoader loader);

// Takes the instance lock and loads the engine: true when this process goes on as a
// client; false when it must end at once (a sub-process of the engine).
bool InitBrowserProcess();
// Whether the instance lock was free when this process took it.
bool CreatedInstanceLock();

// "注意可以双开！" (GBK).
std::string TwoInstancesNoticeText();

// The one-client rule, after the lock: true when this process is to run as a client.
// With IsOnlyOne on and another client holding the lock, the running client is asked to
// come to the front (0xA005) and this process ends without a window when it answers.
// With IsOnlyOne off the two-instances notice is shown first.
bool ApplySingleInstanceRule(bool isOnlyOne, bool lockCreated);

// The start-up seams of the lower layers, through InstallClientCoreServices with what only
// the shell knows: the crash handler's caption is the main form's, its Terminate closes it.
void InstallStartUpServices();
void RemoveStartUpServices();

// The whole program; the process's exit code.
int ProgramMain();
