// One refresh of the hall screen with the frame it repaints: 150 tables, 300 friends (half
// of them online), 100 recent contacts and a user list of 5,000 or 500 users, the queue
// count changing every time so the refresh has something to show. The resources are the
// kit's, written into a program folder of the run's own; the window is SDL's dummy one
// unless SDL_VIDEODRIVER says else. The friend passes ask the user list about every friend,
// so the two sizes show what a lookup costs.
//
// And the hall's entry burst: what a busy hall sends after the logon (the users present,
// the tables, the friends) from the dispatcher's AddMessage through the hall disposer and
// the hall document into the hall screen, drained as the message loop drains it. Its
// arguments are the users (150 tables and 300 friends each time) and whether the document
// gathers the screen's refreshes of one drain (1) or refreshes at every message (0).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchScreen.h"
#include "hall/HallDoc.h"
#include "hall/HallProcess.h"
#include "model/InHallType.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "tests/support/HallFixtures.h"

namespace {

void fill(THallData& data, int32_t users) {
  data.UserName = "me";
  data.Server.Name = "Bench";
  data.Users().AddOrUpdate(HallUser("me"), false);
  TStringArray friends, managers;
  for (int32_t i = 0; i < 300; ++i) {
    friends.push_back("friend" + std::to_string(i));
    // Half the friends are online: they are among the users.
    if (i % 2 == 0) data.Users().AddOrUpdate(HallUser(friends.back()), false);
  }
  for (int32_t i = 0; i < 5; ++i) managers.push_back("manager" + std::to_string(i));
  for (int32_t i = data.Users().Count(); i < users; ++i)
    data.Users().AddOrUpdate(HallUser("user" + std::to_string(i)), false);
  data.Friends().SetFriends(friends, managers);
  for (int32_t i = 0; i < 100; ++i) data.NameList().push_back("contact" + std::to_string(i));
  for (int32_t i = 1; i <= 150; ++i) data.Rooms().AddOrUpdate(HallRoom(PlaceholderTableName(i), i % 5, i % 3 == 0));
}

void BM_HallRefreshAll(benchmark::State& state) {
  TBenchScreen bench(state);
  if (!bench.Ready()) return;
  AbstractScreen* screen = bench.Screen();
  THallData data;
  fill(data, static_cast<int32_t>(state.range(0)));
  THallProcessPtr hall = CreateHallProcess(nullptr, screen);
  hall->LoadResources(data);
  hall->Start();
  DispatchMessages();
  screen->Repaint();
  ProcessWindowEvents();
  for (auto _ : state) {
    ++data.QueueCount;
    hall->RefreshAll();
    bench.Repaint();
  }
  bench.ReportPainted(state);
  hall.reset();
  DispatchMessages();
}

BENCHMARK(BM_HallRefreshAll)->Arg(5000)->Arg(500)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr int kTables = 150;
constexpr int kFriends = 300;

std::string userText(int n) {
  const std::string layer = std::to_string(1 + n % 2);
  return "0000[sh_UI]user" + std::to_string(n) + "\r" + std::to_string(1000 + n) + "\r" + std::to_string(n % 2) +
         "\r" + layer + "\r" + layer + "\r" + layer + "\r" + layer + "\r" + layer + "\r10\r1000\r3\r\r00\rpractice";
}

std::vector<std::string> burst(int users) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(users + kTables + 2));
  for (int n = 0; n < users; ++n) texts.push_back(userText(n));
  for (int n = 1; n <= kTables; ++n)
    texts.push_back("0000[sh_DI]" + PlaceholderTableName(n) + "\r0\r" + std::to_string(n % 2) + "\r" +
                    std::to_string(n % 5) + "\r0");
  std::string friends = "0000[sh_Friends_Add]";
  for (int n = 0; n < kFriends; ++n) friends += (n ? "\r" : "") + std::string("user") + std::to_string(n * 7);
  texts.push_back(friends);
  texts.push_back("0000[sh_Init_Finish]");
  return texts;
}

void BM_HallEntryBurst(benchmark::State& state) {
  TBenchScreen bench(state);
  if (!bench.Ready()) return;
  const std::vector<std::string> texts = burst(static_cast<int>(state.range(0)));
  const TtagMainServerData record = OneHallServerRecord("bench", 1, kTables);
  for (auto _ : state) {
    state.PauseTiming();
    THallDocServices services;
    services.GatherRefreshes = state.range(1) != 0;
    auto doc = std::make_unique<TKRTHallDoc>(nullptr, bench.Screen(), record, "1.26", "KRT", "KRT", services);
    doc->EnterHall(true);
    DispatchMessages();
    state.ResumeTiming();
    for (const std::string& text : texts) doc->Dispatcher().AddMessage(text);
    while (doc->Dispatcher().Count() > 0 || IsMessageWaiting()) DispatchMessages();
    state.PauseTiming();
    if (doc->HallData().Users().Count() != state.range(0) + 1) state.SkipWithError("users missing");
    doc.reset();
    DispatchMessages();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_HallEntryBurst)
    ->ArgNames({"users", "gather"})
    ->ArgsProduct({{5000, 10000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
