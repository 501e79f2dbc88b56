// Messages per second through the dispatcher: parse, queue, the posted drain and the
// handler call, with the hall's number of registered names; and the drain's scan when
// held-back messages are overtaken.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"

namespace {

constexpr int kNames = 60;

std::string nameOf(int i) { return "[sh_Name_" + std::to_string(i) + "]"; }

void registerAll(TDispatcher& d, int& handled) {
  for (int i = 0; i < kNames; ++i)
    d.Register(nameOf(i), {&d, [&handled](const TMsgFields& f, uint32_t) { handled += int(f.size()); }});
  d.RegisterEx("[s_Delay]", true, {&d, [&handled](const TMsgFields&, uint32_t) { ++handled; }});
}

std::vector<std::string> texts(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("00400000" + BuildGameMessage(nameOf(i % kNames), {"bob", "100", "3;5"}));
  return out;
}

void rate(benchmark::State& state, int perIteration) {
  state.counters["msgs/s"] =
      benchmark::Counter(double(state.iterations()) * perIteration, benchmark::Counter::kIsRate);
}

// A burst of messages queued while busy, handed out by one drain.
void BM_QueueAndDrain(benchmark::State& state) {
  const int burst = int(state.range(0));
  TDispatcher d;
  int handled = 0;
  registerAll(d, handled);
  const std::vector<std::string> burstTexts = texts(burst);
  for (auto _ : state) {
    d.Lock();
    for (const std::string& t : burstTexts) d.AddMessage(t);
    d.Unlock();
    DispatchMessages();
  }
  benchmark::DoNotOptimize(handled);
  rate(state, burst);
}
BENCHMARK(BM_QueueAndDrain)->Arg(1)->Arg(100);

// The generic lock holds a backlog; each arriving pass-generic message overtakes all of it.
void BM_OvertakeBacklog(benchmark::State& state) {
  const int backlog = int(state.range(0));
  TDispatcher d;
  int handled = 0;
  registerAll(d, handled);
  d.GenericLock();
  for (const std::string& t : texts(backlog)) d.AddMessage(t);
  DispatchMessages();
  const std::string delay = "00130000[s_Delay]";
  for (auto _ : state) {
    d.AddMessage(delay);
    DispatchMessages();
  }
  benchmark::DoNotOptimize(handled);
  rate(state, 1);
}
BENCHMARK(BM_OvertakeBacklog)->Arg(10)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
