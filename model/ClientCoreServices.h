#pragma once
// Start-up services: one call wires every seam the lower layers leave to the program, so
// the shell does not have to know them one by one.

#include <exception>
#include <functional>
#include <optional>
#include <string>

// What only the shell knows, for the crash handler. Every member may stay empty.
struct TClientShellHooks {
  // The main form's caption; nullopt while there is no main form.
  std::function<std::optional<std::string>()> MainFormCaption;
  std::string ApplicationTitle;
  // The crash box answered OK: the application ends as its main form closes.
  std::function<void()> Terminate;
  // The crash box answered Cancel: how the error is shown; empty: nothing more is shown.
  std::function<void(const std::exception& error)> ShowError;
};

// Call once the window system runs and before the first screen. It installs:
// - the documents' message boxes: the client's modal boxes;
// - the hosts' frame-rate label and software cursor: the widgets' sprites;
// - the disposers' voice region folder rule: RegionSoundFolder;
// - the interval timers of the documents: the window timer;
// - the crash handler, with the hooks above and its question in the OK/Cancel box;
// - every key-down to the application's shortcuts first (ApplicationShortCutEvent);
// - the sound configuration ("SoundCfg.vol", "RegionCfg.vol"), read;
// - the replay server, when the local settings write replays (read LocalCfg first).
// The machine serial needs nothing: the logons read it from the platform.
void InstallClientCoreServices(TClientShellHooks shell);
// Undoes it in reverse order: at shut-down, or at the end of a test.
void RemoveClientCoreServices();
