#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/GtkSystem.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"

#if KORVATH_HAVE_GTK
#include <glib.h>
#endif

namespace {

// The loops' pump is process-wide: every test leaves it as it found it.
struct PumpGuard {
  ~PumpGuard() { SetLoopPump(nullptr, nullptr); }
};

TEST(LoopPump, RunsOnEveryTurnOfTheLoopsAndCapsTheirWaits) {
  PumpGuard guard;
  int pumped = 0;
  uint32_t cap = 0;
  SetLoopPump([&] { ++pumped; }, [&] { return cap; });
  ProcessWindowEvents();
  EXPECT_EQ(pumped, 1);
  // A message posted wakes the wait at once; the pump still runs on that turn.
  ASSERT_TRUE(PostCallTo(0, [] {}));
  WaitAndProcessWindowEvents(60000);
  EXPECT_EQ(pumped, 2);
  // Nothing posted: without the cap this turn would wait a whole minute.
  cap = 5;
  for (int i = 0; i < 3; ++i) WaitAndProcessWindowEvents(60000);
  EXPECT_EQ(pumped, 5);
  SetLoopPump(nullptr, nullptr);
  ProcessWindowEvents();
  EXPECT_EQ(pumped, 5) << "a removed pump is not called";
}

TEST(LoopPump, AlsoTurnsInsideModalLoops) {
  PumpGuard guard;
  std::string error;
  ASSERT_TRUE(StartWindowSystem(error)) << error;
  {
    auto box = PlatformWindow::Create("box", 0, 0, 20, 20, false, error);
    ASSERT_NE(box, nullptr) << error;
    int pumped = 0;
    SetLoopPump([&] { ++pumped; }, [] { return uint32_t{1}; });
    RunModalLoop(*box, [&] { return pumped >= 3; }, 60000);
    EXPECT_EQ(pumped, 3);
  }
  StopWindowSystem();
}

TEST(GtkSystem, TheWaitCapHoldsWhileAnyHolderLives) {
  EXPECT_EQ(GtkLoopWaitCap(), 0u);
  {
    TGtkWaitCap view;
    EXPECT_EQ(GtkLoopWaitCap(), kGtkLoopWaitMs);
    {
      TGtkWaitCap chooser;
      EXPECT_EQ(GtkLoopWaitCap(), kGtkLoopWaitMs);
    }
    EXPECT_EQ(GtkLoopWaitCap(), kGtkLoopWaitMs);
  }
  EXPECT_EQ(GtkLoopWaitCap(), 0u);
}

TEST(GtkSystem, WithoutADisplayItStaysOffAndNothingBreaks) {
  PumpGuard guard;
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string error;
  EXPECT_FALSE(StartGtk(error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(GtkStarted());
  PumpGtk();
  ProcessWindowEvents();
}

#if KORVATH_HAVE_GTK
// Needs an X display (the display tests run under xvfb-run).
TEST(GtkSystem, OnADisplayGLibRunsFromTheClientsLoopAndTheLocaleStays) {
  PumpGuard guard;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
  const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
  std::string error;
  ASSERT_TRUE(StartGtk(error)) << error;
  EXPECT_TRUE(GtkStarted());
  EXPECT_TRUE(StartGtk(error)) << "a second start does nothing";
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
  int fired = 0;
  g_timeout_add(
      1,
      [](gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return G_SOURCE_REMOVE;
      },
      &fired);
  // No SDL event and no posted message: only the capped wait lets GLib's timer come due.
  TGtkWaitCap cap;
  for (int i = 0; i < 1000 && fired == 0; ++i) WaitAndProcessWindowEvents(60000);
  EXPECT_EQ(fired, 1);
}
#endif

}  // namespace
