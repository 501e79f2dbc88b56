// One frame of a 1024x768 screen with 300 sprites of which 1, 5, 20, 50 or 100 move by a
// pixel: the dirty-region repaint (record, compare, repaint the changed rectangles, put
// them on the window) against the full repaint of every frame; and 100 scattered
// rectangles made one banded region, one by one and in one sweep. The window is SDL's
// dummy one unless SDL_VIDEODRIVER says else.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "platform/PlatformWindow.h"
#include "platform/Region.h"
#include "sprites/Sprites.h"
#include "sprites/y_Impl.h"

namespace {

constexpr int ScreenW = 1024;
constexpr int ScreenH = 768;

class FillSprite : public AbstractSprite {
 public:
  explicit FillSprite(TARGBColor32 colour) : colour_(colour) {}
  void Paint(AbstractSurface& surface) override {
    surface.GetCanvas().FillRect(GetAbsoluteRect(), colour_, AlphaOf(colour_) != 255);
  }

 private:
  TARGBColor32 colour_;
};

// The scene: a background and 300 sprites of 48 x 48 at random places, every fourth one
// translucent.
std::vector<AbstractSprite*> addScene(VSpriteEngine& engine) {
  AbstractSprite* background = engine.AddSprite(std::make_unique<FillSprite>(0xFF203040));
  background->SetWidth(ScreenW);
  background->SetHeight(ScreenH);
  std::mt19937 rng(5);
  std::vector<AbstractSprite*> sprites;
  for (int i = 0; i < 300; ++i) {
    const TARGBColor32 colour = (i % 4 == 0 ? 0x80000000u : 0xFF000000u) | (rng() & 0xFFFFFF);
    AbstractSprite* s = engine.AddSprite(std::make_unique<FillSprite>(colour));
    s->SetPos(int(rng() % (ScreenW - 48)), int(rng() % (ScreenH - 48)));
    s->SetWidth(48);
    s->SetHeight(48);
    sprites.push_back(s);
  }
  return sprites;
}

void frames(benchmark::State& state, bool full, int movers) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::string error;
  if (!StartWindowSystem(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    auto window = PlatformWindow::Create("bench", 0, 0, ScreenW, ScreenH, false, error);
    if (!window) {
      state.SkipWithError(error.c_str());
      StopWindowSystem();
      return;
    }
    std::unique_ptr<AbstractScreen> screen = GraphicFactory().CreateScreen(*window);
    screen->GetTimer().SetEnabled(false);
    screen->SetFullRepaint(full);
    VSpriteEngine engine(0);
    const std::vector<AbstractSprite*> sprites = addScene(engine);
    screen->SetEngine(&engine);
    screen->Repaint();
    ProcessWindowEvents();
    int step = 0;
    int64_t rects = 0, pixels = 0;
    for (auto _ : state) {
      for (int k = 0; k < movers; ++k) {
        AbstractSprite* s = sprites[size_t(k * 37 % 300)];
        s->SetX(s->GetX() + ((step & 64) ? -1 : 1));
      }
      ++step;
      screen->Repaint();
      for (const TRect& r : static_cast<VYScreen&>(*screen).GetHost().GetPaintedRects()) {
        ++rects;
        pixels += int64_t(r.Right - r.Left) * (r.Bottom - r.Top);
      }
      ProcessWindowEvents();
    }
    // What each frame painted: how many rectangles, how many of the screen's pixels.
    state.counters["rects"] = benchmark::Counter(double(rects), benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
    screen->SetEngine(nullptr);
  }
  StopWindowSystem();
}

void BM_DirtyRegionFrame(benchmark::State& state) { frames(state, false, int(state.range(0))); }
void BM_FullRepaintFrame(benchmark::State& state) { frames(state, true, 5); }

// One paint of the tree into a square of the given side, 300 sprites and the background
// drawing: beside the square's pixels, the cost of every sprite running its paint.
void BM_TreePaintSquare(benchmark::State& state) {
  VYSurface screen;
  screen.SetWidth(ScreenW);
  screen.SetHeight(ScreenH);
  screen.SetTransparent(false);
  VSpriteEngine engine(0);
  addScene(engine);
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    engine.Paint(&screen, {300, 200, 300 + side, 200 + side}, {});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

std::vector<TRegionRect> scatteredRects() {
  std::mt19937 rng(3);
  std::vector<TRegionRect> rects;
  for (int i = 0; i < 100; ++i) {
    const int x = int(rng() % ScreenW), y = int(rng() % ScreenH);
    rects.push_back({x, y, x + 4 + int(rng() % 60), y + 4 + int(rng() % 60)});
  }
  return rects;
}

void BM_RegionUniteScattered(benchmark::State& state) {
  const std::vector<TRegionRect> rects = scatteredRects();
  for (auto _ : state) {
    TRegion region;
    for (const TRegionRect& r : rects) region.Unite(r);
    benchmark::DoNotOptimize(region.Rects().data());
  }
}

void BM_RegionUnionOfScattered(benchmark::State& state) {
  const std::vector<TRegionRect> rects = scatteredRects();
  for (auto _ : state) {
    TRegion region = TRegion::UnionOf(rects);
    benchmark::DoNotOptimize(region.Rects().data());
  }
}

BENCHMARK(BM_DirtyRegionFrame)->ArgName("movers")->Arg(1)->Arg(5)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintFrame)->Unit(benchmark::kMicrosecond);
void BM_DisjointBoxesScattered(benchmark::State& state) {
  const std::vector<TRegionRect> rects = scatteredRects();
  for (auto _ : state) {
    std::vector<TRegionRect> boxes = DisjointBoxes(rects);
    benchmark::DoNotOptimize(boxes.data());
  }
}

BENCHMARK(BM_TreePaintSquare)->ArgName("side")->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionUniteScattered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionUnionOfScattered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisjointBoxesScattered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
