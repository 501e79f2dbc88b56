// A full frame of a busy screen: a 1024x768 background and 500 sprites showing pictures
// with alpha, 40% of them overlapping others, some grouped under translucent parents,
// painted by the sprite engine into a 1024x768 surface on one core; beside it the same
// pixels copied and blended as long spans, and the frame painted band by band.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_map>

#include "graphics/Y_Blend.h"
#include "sprites/Sprites.h"
#include "sprites/y_Impl.h"

namespace {

constexpr int ScreenW = 1024;
constexpr int ScreenH = 768;
constexpr int Cell = 48;

class PictureSprite : public AbstractSprite {
 public:
  PictureSprite(AbstractSurface& picture, int x, int y) : picture_(picture) {
    SetPos(x, y);
    SetWidth(picture.GetWidth());
    SetHeight(picture.GetHeight());
  }
  void Paint(AbstractSurface& surface) override {
    const TPoint p = GetAbsolutePos();
    surface.GetCanvas().DrawSurface(picture_, p.X, p.Y, 255);
  }

 private:
  AbstractSurface& picture_;
};

// A round picture with soft edges: alpha from 255 in the middle to 0 at the corners.
std::unique_ptr<VYSurface> makePicture(int size, TARGBColor32 colour) {
  auto s = std::make_unique<VYSurface>();
  s->SetWidth(size);
  s->SetHeight(size);
  s->SetTransparent(true);
  TPixelsBuf buf;
  s->GetCanvas().GetPixelsBuf(buf);
  const int c = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
      const int a = std::max(0, 255 - d2 * 255 / (c * c * 2));
      PixelsBufSetPixel(buf, x, y, (colour & 0x00FFFFFF) | static_cast<TARGBColor32>(a) << 24);
    }
  }
  return s;
}

struct Frame {
  VYSurface screen;
  std::unique_ptr<VYSurface> background;
  std::vector<std::unique_ptr<VYSurface>> pictures;
  VSpriteEngine engine{1};
  std::unordered_map<TPaintId, TRect> covered;

  Frame() {
    screen.SetWidth(ScreenW);
    screen.SetHeight(ScreenH);
    background = std::make_unique<VYSurface>();
    background->SetWidth(ScreenW);
    background->SetHeight(ScreenH);
    background->GetCanvas().Clear(0xFF204060, false);
    for (TARGBColor32 c : {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u}) {
      pictures.push_back(makePicture(Cell, c));
    }
    engine.AddSprite(std::make_unique<PictureSprite>(*background, 0, 0));

    const int cols = ScreenW / Cell;  // 21 x 16 cells
    int made = 0;
    // 300 sprites each in a cell of their own, 20 of them translucent parents of 4
    // children that overlap each other inside the parent.
    for (int i = 0; i < 220; ++i) {
      const int x = (i % cols) * Cell, y = (i / cols) * Cell;
      auto* s = engine.AddSprite(std::make_unique<PictureSprite>(*pictures[i % 4], x, y));
      ++made;
      if (i % 11 == 0 && made + 4 <= 500) {
        s->SetAlpha(0.6f);
        for (int k = 0; k < 4; ++k) {
          s->AddChild(std::make_unique<PictureSprite>(*pictures[(i + k + 1) % 4], (k % 2) * 8,
                                                      (k / 2) * 8));
          ++made;
        }
      }
    }
    // The rest sit across cell corners, overlapping the sprites below them.
    for (int i = 0; made < 500; ++i, ++made) {
      const int x = (i % (cols - 1)) * Cell + Cell / 2, y = (i / (cols - 1)) % 15 * Cell + Cell / 2;
      engine.AddSprite(std::make_unique<PictureSprite>(*pictures[i % 4], x, y));
    }
    recordCoverage(engine.GetSprites());
  }

  // What the dirty-region engine would answer.
  TRegionQuery query() {
    return [this](TPaintId id, TRect& r) {
      auto it = covered.find(id);
      if (it == covered.end()) return false;
      r = it->second;
      return true;
    };
  }

  // Each sprite's absolute rectangle.
  void recordCoverage(VSpriteList& list) {
    for (int i = 0; i < list.Count(); ++i) {
      AbstractSprite* s = list.GetItem(i);
      covered[s->GetPaintId()] = s->GetAbsoluteRect();
      recordCoverage(s->GetChildren());
    }
  }
};

void BM_FullFrame500Sprites(benchmark::State& state) {
  Frame frame;
  const TRegionQuery query = frame.query();
  for (auto _ : state) {
    frame.engine.Paint(&frame.screen, {0, 0, ScreenW, ScreenH}, query);
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullFrame500Sprites)->Unit(benchmark::kMillisecond);

// The same frame painted band by band, each band a walk of the whole tree (band height
// in rows): the cost of the walks against what keeping a band in the cache saves.
void BM_FullFrameInBands(benchmark::State& state) {
  Frame frame;
  const TRegionQuery query = frame.query();
  const int band = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int y = 0; y < ScreenH; y += band) frame.engine.Paint(&frame.screen, {0, y, ScreenW, std::min(ScreenH, y + band)}, query);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullFrameInBands)->ArgName("rows")->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// The same pixels as long spans: the background copied row by row, then as many
// picture pixels blended, in rows of the screen's width.
void BM_SamePixelsAsLongSpans(benchmark::State& state) {
  Frame frame;
  TPixelsBuf screen, background, picture;
  frame.screen.GetCanvas().GetPixelsBuf(screen);
  frame.background->GetCanvas().GetPixelsBuf(background);
  // 500 pictures of Cell x Cell pixels, as rows of the screen's width taken from a
  // strip of pictures side by side.
  std::vector<TARGBColor32> strip(size_t(ScreenW) * Cell);
  for (int y = 0; y < Cell; ++y)
    for (int x = 0; x < ScreenW; ++x) {
      TPixelsBuf p;
      frame.pictures[size_t(x / Cell) % 4]->GetCanvas().GetPixelsBuf(p);
      strip[size_t(y) * ScreenW + x] = PixelsBufGetPixel(p, x % Cell, y);
    }
  const int64_t blended = int64_t(500) * Cell * Cell;
  for (auto _ : state) {
    for (int y = 0; y < ScreenH; ++y)
      SpanRoutines.CopySpan(GetPixelPtr(screen, 0, y), GetPixelPtr(background, 0, y), ScreenW);
    int64_t left = blended;
    for (int y = 0; left > 0; y = (y + 1) % ScreenH) {
      const int n = static_cast<int>(std::min<int64_t>(left, ScreenW));
      SpanRoutines.AlphaBlendSpan(GetPixelPtr(screen, 0, y), strip.data() + size_t(y % Cell) * ScreenW, n);
      left -= n;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SamePixelsAsLongSpans)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
