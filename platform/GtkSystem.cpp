#include "platform/GtkSystem.h"

#include "platform/PlatformWindow.h"

#if KORVATH_HAVE_GTK
#include <gtk/gtk.h>
#endif

namespace {

struct GtkState {
  bool started = false;
  int waitCaps = 0;
  std::function<void()> turnHook;
};

GtkState& gtkState() {
  static GtkState s;
  return s;
}

}  // namespace

bool GtkBuiltIn() { return KORVATH_HAVE_GTK != 0; }

bool StartGtk(std::string& error) {
  GtkState& s = gtkState();
  if (s.started) return true;
#if KORVATH_HAVE_GTK
  // SDL's windows are X11 ones; the GTK windows that lie over them must be too.
  gdk_set_allowed_backends("x11");
  // Numbers are read and written in the C locale everywhere in the client.
  gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "GTK cannot open the display";
    return false;
  }
  s.started = true;
  SetLoopPump(PumpGtk, GtkLoopWaitCap);
  return true;
#else
  error = "built without GTK";
  return false;
#endif
}

bool GtkStarted() { return gtkState().started; }

void PumpGtk() {
#if KORVATH_HAVE_GTK
  if (!gtkState().started) return;
  // Bounded: a source that is always ready must not hold the client's own loop.
  for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
#endif
  if (const std::function<void()> hook = gtkState().turnHook; hook) hook();
}

void SetGtkTurnHook(std::function<void()> hook) { gtkState().turnHook = std::move(hook); }

TGtkWaitCap::TGtkWaitCap() { ++gtkState().waitCaps; }
TGtkWaitCap::~TGtkWaitCap() { --gtkState().waitCaps; }

uint32_t GtkLoopWaitCap() { return gtkState().waitCaps > 0 ? kGtkLoopWaitMs : 0; }
