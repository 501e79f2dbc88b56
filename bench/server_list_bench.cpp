// One frame of the server list at 1024 x 768 with every animation running: ten twinkles,
// the four flash buttons, the title strip of a recently left server and the hover strip of
// the big cell, ticked by 16 ms and repainted by dirty regions (record, compare, repaint
// the changed rectangles, put them on the window). The resources are the kit's, written
// into a program folder of the run's own. The window is SDL's dummy one unless
// SDL_VIDEODRIVER says else.

#include <benchmark/benchmark.h>

#include "bench/BenchScreen.h"
#include "foundation/LocalCfg.h"
#include "platform/LocalTime.h"
#include "shell/ServerProcess.h"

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
  TBenchScreen bench(state);
  if (!bench.Ready()) return;
  AbstractScreen* screen = bench.Screen();
  {
    TServerProcess scene(nullptr, screen);
    screen->GetTimer().SetEnabled(false);
    scene.SetMainServerData(benchData());
    scene.Start();
    screen->Repaint();
    ProcessWindowEvents();
    for (auto _ : state) {
      scene.Engine().Tick(16);
      bench.Repaint();
    }
    bench.ReportPainted(state);
  }
  SetLocalTimeSource(nullptr);
}

BENCHMARK(BM_ServerListFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
