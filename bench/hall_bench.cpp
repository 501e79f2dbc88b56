// One refresh of the hall screen with the frame it repaints: 150 tables, 300 friends (half
// of them online), 100 recent contacts and a user list of 5,000 or 500 users, the queue
// count changing every time so the refresh has something to show. The resources are the
// kit's, written into a program folder of the run's own; the window is SDL's dummy one
// unless SDL_VIDEODRIVER says else. The friend passes ask the user list about every friend,
// so the two sizes show what a lookup costs.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "hall/HallProcess.h"
#include "model/InHallType.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "sprites/y_Impl.h"
#include "tests/support/TempFolder.h"
#include "tools/kit/KitWriter.h"

namespace {

void fill(THallData& data, int32_t users) {
  data.UserName = "me";
  data.Server.Name = "Bench";
  auto user = [](const std::string& name) {
    TtagUser u;
    u.Name = name;
    u.Money = 1000;
    u.Grade.ExperienceMax = 100;
    return u;
  };
  data.Users().AddOrUpdate(user("me"), false);
  TStringArray friends, managers;
  for (int32_t i = 0; i < 300; ++i) {
    friends.push_back("friend" + std::to_string(i));
    // Half the friends are online: they are among the users.
    if (i % 2 == 0) data.Users().AddOrUpdate(user(friends.back()), false);
  }
  for (int32_t i = 0; i < 5; ++i) managers.push_back("manager" + std::to_string(i));
  for (int32_t i = data.Users().Count(); i < users; ++i) data.Users().AddOrUpdate(user("user" + std::to_string(i)), false);
  data.Friends().SetFriends(friends, managers);
  for (int32_t i = 0; i < 100; ++i) data.NameList().push_back("contact" + std::to_string(i));
  for (int32_t i = 1; i <= 150; ++i) {
    TtagRoom room;
    room.Name = (i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    room.PlayerCount = i % 5;
    room.IsPlaying = i % 3 == 0;
    data.Rooms().AddOrUpdate(room);
  }
}

void BM_HallRefreshAll(benchmark::State& state) {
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
      THallData data;
      fill(data, static_cast<int32_t>(state.range(0)));
      THallProcessPtr hall = CreateHallProcess(nullptr, screen.get());
      hall->LoadResources(data);
      hall->Start();
      DispatchMessages();
      screen->Repaint();
      ProcessWindowEvents();
      int64_t rects = 0, pixels = 0;
      for (auto _ : state) {
        ++data.QueueCount;
        hall->RefreshAll();
        screen->Repaint();
        for (const TRect& r : static_cast<VYScreen&>(*screen).GetHost().GetPaintedRects()) {
          ++rects;
          pixels += int64_t(r.Right - r.Left) * (r.Bottom - r.Top);
        }
        ProcessWindowEvents();
      }
      state.counters["rects"] = benchmark::Counter(double(rects), benchmark::Counter::kAvgIterations);
      state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
      hall.reset();
      DispatchMessages();
    }
    screen.reset();
    window.reset();
    FinalizeVFS();
  }
  StopWindowSystem();
}

BENCHMARK(BM_HallRefreshAll)->Arg(5000)->Arg(500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
