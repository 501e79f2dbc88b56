// The chat history with a long past: one more chat line (its layout, the scroll to the end
// and the repaint of the memo's rectangle) at 1,000 and at 10,000 lines, and scrolling a page
// a frame through 10,000 lines. The memo lays out only the new paragraph and finds lines by
// their kept tops, so the three figures should not grow with the history. The pictures are
// the kit's, written into a program folder of the run's own.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "hall/ChatMemoSprite.h"
#include "platform/TextCodec.h"
#include "sprites/GameBase.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/support/NullScreen.h"
#include "tests/support/KitFolder.h"

namespace {

// A program folder with the kit, a resource set with the chat list, a memo with lines.
struct TChatBench {
  explicit TChatBench(int lines) {
    game = std::make_unique<VGameBase>(GraphicFactory(), &screen, 1);
    game->LoadXml("pic\\SystemTool\\SystemTool.xml");
    game->LoadXml("pic\\Chat\\Chat.xml");
    memo = game->GetEngine().AddSprite(std::make_unique<VChatMemoSprite>(*game, 10));
    memo->SetBottom(738);
    surface = GraphicFactory().CreateSurface();
    surface->SetWidth(1024);
    surface->SetHeight(768);
    memo->GetText()->MeasureLines(*surface);
    for (int i = 0; i < lines; ++i) addLine(i);
  }
  void addLine(int i) {
    memo->AddChatLine("player" + std::to_string(i % 17), i % 3 ? "" : "friend", said + std::to_string(i),
                      static_cast<uint8_t>(i % 6), false);
  }
  void repaint() { game->GetEngine().Paint(surface.get(), memo->GetBoundsRect(), {}); }

  TKitFolder kit;
  NullScreen screen;
  std::unique_ptr<VGameBase> game;
  VChatMemoSprite* memo = nullptr;
  std::unique_ptr<AbstractSurface> surface;
  const std::string said = Gbk("大家好，今天的牌真不错，再来一局吧 ") + "round ";
};

void BM_AddChatLine(benchmark::State& state) {
  TChatBench bench(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    bench.addLine(i++);
    bench.repaint();
  }
  state.counters["lines"] = static_cast<double>(bench.memo->GetText()->GetDocument().GetLineCount());
}

void BM_ScrollPagePerFrame(benchmark::State& state) {
  TChatBench bench(static_cast<int>(state.range(0)));
  VScrollBarSprite* bar = bench.memo->CurrentBar();
  for (auto _ : state) {
    int32_t next = bar->GetPosition() - bar->GetPageStep();
    if (next < 0) next = bar->GetMax();
    bar->SetPosition(next);
    bench.memo->Layout(bar->GetTrack());
    bench.repaint();
  }
}

BENCHMARK(BM_AddChatLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScrollPagePerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
