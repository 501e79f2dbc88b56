// One frame of a 1024x768 screen with 300 sprites of which 5 move by a pixel: the
// dirty-region repaint (record, compare, repaint the changed rectangles, put them on the
// window) against the full repaint of every frame; and 100 scattered rectangles made one
// banded region, one by one and in one sweep. The window is SDL's dummy one unless SDL_VIDEODRIVER says else.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "platform/PlatformWindow.h"
#include "platform/Region.h"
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

void frames(benchmark::State& state, bool full) {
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
    screen->SetEngine(&engine);
    screen->Repaint();
    ProcessWindowEvents();
    int step = 0;
    for (auto _ : state) {
      for (int k = 0; k < 5; ++k) {
        AbstractSprite* s = sprites[size_t(k * 37 % 300)];
        s->SetX(s->GetX() + ((step & 64) ? -1 : 1));
      }
      ++step;
      screen->Repaint();
      ProcessWindowEvents();
    }
    screen->SetEngine(nullptr);
  }
  StopWindowSystem();
}

void BM_DirtyRegionFrame(benchmark::State& state) { frames(state, false); }
void BM_FullRepaintFrame(benchmark::State& state) { frames(state, true); }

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

BENCHMARK(BM_DirtyRegionFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionUniteScattered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionUnionOfScattered)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
