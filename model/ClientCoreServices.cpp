/*
 * Connects the lower layers to the client's own message boxes, overlays, timers, crash handling
 * and shortcuts, then loads the sound settings and creates the replay server. The connections are
 * process-wide, so installing and removing belong in pairs.
 */
#include "model/ClientCoreServices.h"

#include <utility>

#include "foundation/IntervalTimer.h"
#include "model/ClientGlobals.h"
#include "model/ProcessMessageBoxes.h"
#include "model/ReplayServer.h"
#include "model/SoundCfg.h"
#include "net/ExceptionReport.h"
#include "net/ProcessCtrl.h"
#include "platform/PlatformWindow.h"
#include "protocol/DisposerBase.h"
#include "sprites/MMTimer.h"
#include "sprites/ShortCutEngine.h"
#include "sprites/y_Impl.h"
#include "widgets/HostOverlays.h"

void InstallClientCoreServices(TClientShellHooks shell) {
  InstallProcessMessageBoxes();
  RegisterHostOverlayMakers();
  SetRegionFolderRule(RegionSoundFolder);
  SetIntervalTimerFactory(CreateWindowIntervalTimer);

  TCrashHandlerHooks hooks;
  hooks.MainFormCaption = std::move(shell.MainFormCaption);
  hooks.ApplicationTitle = std::move(shell.ApplicationTitle);
  // The box takes only the text, so the caption passed by the crash handler is dropped.
  hooks.AskTerminate = [](std::string_view, std::string_view text) { return AskProcessOkCancel(text); };
  hooks.ShowError = std::move(shell.ShowError);
  hooks.Terminate = std::move(shell.Terminate);
  InstallCrashHandler(std::move(hooks));

  SetKeyDownPreview([](uint16_t key, uint16_t shift) {
    bool handled = false;
    // The event answers only through the reference, so the flag starts as false and is then passed
    // back as the result.
    ApplicationShortCutEvent(key, shift, handled);
    return handled;
  });
  LoadSoundConfig();
  // Last: its playback runs on a timer of the factory installed above.
  CreateReplayServer(nullptr);
}

void RemoveClientCoreServices() {
  // The replay server goes first because its playback timer comes from the factory that is cleared
  // below.
  FreeReplayServer();
  FreeSoundConfig();
  SetKeyDownPreview(nullptr);
  RemoveCrashHandler();
  SetIntervalTimerFactory(nullptr);
  SetRegionFolderRule(nullptr);
  SetHostOverlayMakers({});
  UninstallProcessMessageBoxes();
}
