// The message test server's text box with a day's log: 10,000 received lines loaded into it
// and the first frame painted, then one scroll step (a line down, by the bar's arrow) and its
// repaint. The box draws only the rows in view, so both should not grow with the log
// (goals: the load and paint under 100 ms, a scroll step under 2 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicInter.h"
#include "net/MsgTestServerTool.h"
#include "sprites/graphicFactoryInter.h"
#include "widgets/FormControls.h"
#include "widgets/FormMemo.h"
#include "widgets/FormWindow.h"
#include "widgets/ScrollBarSprite.h"

namespace {

constexpr int32_t kWidth = 567, kHeight = 238;  // the form's memo

// A day's log as the debug log writes it: received lines among sent ones.
std::string dayLog(int lines) {
  std::string log;
  for (int i = 0; i < lines; ++i) {
    const std::string stamp = "2026-12-19 10:" + std::to_string(10 + i / 600 % 50) + ":" + std::to_string(10 + i % 50);
    if (i % 5 == 4) log += stamp + " Send    : 0000[c_Delay]" + std::to_string(i) + "\n";
    log += stamp + " Received:0000[sh_Chat]player" + std::to_string(i % 17) + "{/#13/}{/#13/}" +
           std::string(static_cast<size_t>(20 + i % 60), 'x') + "{/#13/}0\n";
  }
  return log;
}

struct TMemoBench {
  TMemoBench() : memo(VFormMemoSprite::TScrollBars::Both) {
    SetFormFont(memo.GetFont());
    memo.SetWidth(kWidth);
    memo.SetHeight(kHeight);
    surface = GraphicFactory().CreateSurface();
    surface->SetWidth(kWidth);
    surface->SetHeight(kHeight);
  }
  // The box and its bars, as the form's screen paints them.
  void paint() { memo.PaintTo(*surface, {}, 0, 0); }
  VFormMemoSprite memo;
  std::unique_ptr<AbstractSurface> surface;
};

void BM_LoadDayLogAndPaint(benchmark::State& state) {
  const std::string log = dayLog(static_cast<int>(state.range(0)));
  TMemoBench bench;
  for (auto _ : state) {
    const std::vector<std::string> lines = TMsgTestServerTool::ReceivedLines(log);
    bench.memo.BeginUpdate();
    bench.memo.Clear();
    for (const std::string& line : lines) bench.memo.AddLine(line);
    bench.memo.EndUpdate();
    bench.paint();
    benchmark::DoNotOptimize(bench.memo.RowsPainted());
  }
  state.counters["lines"] = static_cast<double>(bench.memo.LineCount());
}
BENCHMARK(BM_LoadDayLogAndPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
  TMemoBench bench;
  bench.memo.BeginUpdate();
  for (const std::string& line : TMsgTestServerTool::ReceivedLines(dayLog(static_cast<int>(state.range(0)))))
    bench.memo.AddLine(line);
  bench.memo.EndUpdate();
  bench.paint();
  VScrollBarSprite& bar = *bench.memo.GetVerticalBar();
  for (auto _ : state) {
    if (bar.GetPosition() >= bar.GetMax()) bench.memo.SetTopLine(0);
    bar.GetDown()->DoMouseUp(TMouseButton::mbLeft, 0, 1, 1);
    bench.paint();
  }
}
BENCHMARK(BM_ScrollStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
