#pragma once
// GTK beside SDL on the GUI thread: the embedded web views and the file choosers are GTK
// windows on the same X11 display as SDL's (XWayland under Wayland). GTK is started once,
// at start-up; when it cannot start (no display, or a build without GTK) it stays off and
// whatever needs it does nothing. Once started, GLib's main context runs on every turn of
// every loop (PlatformWindow's SetLoopPump).

#include <cstdint>
#include <functional>
#include <string>

// Whether this build has GTK at all.
bool GtkBuiltIn();
// Starts GTK on the X11 display; false with error set when it cannot. The C locale is
// left as it is (GTK would otherwise set it from the environment). Calling it again after
// a success does nothing.
bool StartGtk(std::string& error);
bool GtkStarted();
// Runs what GLib's default main context has ready now, without waiting, then the turn hook.
void PumpGtk();
// Runs after GLib on every pump (the web views follow their host windows there). One hook;
// empty removes it.
void SetGtkTurnHook(std::function<void()> hook);

// While one lives (a web view, an open file chooser), no loop waits longer than
// kGtkLoopWaitMs at a time: GTK's timers and the web process's answers arrive on GLib's
// context, which an SDL event wait does not watch.
inline constexpr uint32_t kGtkLoopWaitMs = 10;
class TGtkWaitCap {
 public:
  TGtkWaitCap();
  ~TGtkWaitCap();
  TGtkWaitCap(const TGtkWaitCap&) = delete;
  TGtkWaitCap& operator=(const TGtkWaitCap&) = delete;
};
// kGtkLoopWaitMs while a TGtkWaitCap lives, else 0 (no cap).
uint32_t GtkLoopWaitCap();
