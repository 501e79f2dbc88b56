// One frame of the server list at 1024 x 768 with every animation running: ten twinkles,
// the four flash buttons, the title strip of a recently left server and the hover strip of
// the big cell, ticked by 16 ms and repainted by dirty regions (record, compare, repaint
// the changed rectangles, put them on the window). The resources are the kit's, written
// into a program folder of the run's own. The window is SDL's dummy one unless
// SDL_VIDEODRIVER says else.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "foundation/LocalCfg.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "shell/ServerProcess.h"
#include "sprites/y_Impl.h"
#include "tests/support/TempFolder.h"
#include "tools/kit/KitWriter.h"

namespace {

TtagMainServerData benchData() {
  TtagMainServerData d = TServerProcess::DemoServerData();
  LocalCfg.UserName = LocalCfg.LastLoginServerUserName = d.UserName;
  LocalCfg.LastLoginServerName = d.Servers[2].Name;
  LocalCfg.LastLoginServerDelayTime = 300;
  LocalCfg.LastLeaveServerDateTime = "2026-12-19 12:00:00";
  SetLocalTimeSource([] { return LocalDateTime{2026, 12, 19, 12, 1, 0}; });
  return d;
}

void BM_ServerListFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::string error;
  if (!StartWindowSystem(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    TTempFolder folder;
    SetProgramFolder(folder.Path());
    SetScreenScale(1.0L);
    WriteKit(folder.Path());
    InitializeVFS({folder.Path() / kKitPackageName});
    auto window = PlatformWindow::Create("bench", 0, 0, 1024, 768, false, error);
    if (!window) {
      state.SkipWithError(error.c_str());
      FinalizeVFS();
      StopWindowSystem();
      return;
    }
    std::unique_ptr<AbstractScreen> screen = GraphicFactory().CreateScreen(*window);
    screen->GetTimer().SetEnabled(false);
    screen->SetWidth(1024);
    screen->SetHeight(768);
    {
      TServerProcess scene(nullptr, screen.get());
      screen->GetTimer().SetEnabled(false);
      scene.SetMainServerData(benchData());
      scene.Start();
      screen->Repaint();
      ProcessWindowEvents();
      int64_t rects = 0, pixels = 0;
      for (auto _ : state) {
        scene.Engine().Tick(16);
        screen->Repaint();
        for (const TRect& r : static_cast<VYScreen&>(*screen).GetHost().GetPaintedRects()) {
          ++rects;
          pixels += int64_t(r.Right - r.Left) * (r.Bottom - r.Top);
        }
        ProcessWindowEvents();
      }
      state.counters["rects"] = benchmark::Counter(double(rects), benchmark::Counter::kAvgIterations);
      state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
    }
    screen.reset();
    window.reset();
    SetLocalTimeSource(nullptr);
    FinalizeVFS();
  }
  StopWindowSystem();
}

BENCHMARK(BM_ServerListFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
