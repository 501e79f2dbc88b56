// Text drawing from the glyph cache, and the cost of a cold cache.
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/Y_DrawText.h"
#include "graphics/Y_DrawTextCache.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/TextCodec.h"

namespace {

// 20 GBK characters, Han and Latin mixed, as a chat line has them.
const std::string& line20() {
  static const std::string line = Gbk("玩家进入房间准备开始游戏Ready 12");
  return line;
}

// 9 pt: 12 px on the renderer's 96 pixels per inch.
void BM_DrawCachedLine(benchmark::State& state) {
  TPixelsSurface surface;
  surface.SetSize(400, 30);
  TYFont font;
  font.SetSize(9);
  font.SetSmooth(static_cast<uint8_t>(state.range(0)));
  surface.SetFont(font);
  surface.TextOut(0, 0, line20(), false);  // fills the cache
  for (auto _ : state) {
    surface.TextOut(2, 4, line20(), false);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(GbkToUtf16(line20()).size()));
  state.SetLabel("glyphs/s");
}
BENCHMARK(BM_DrawCachedLine)->Name("text/draw_cached_line_20")->Arg(0)->Arg(1);

// 500 distinct Han characters into a cold cache (its rasteriser opens the face first).
void BM_FirstRender500(benchmark::State& state) {
  std::u16string chars;
  for (char16_t c = u'一'; chars.size() < 500; ++c) chars.push_back(c);
  TCharKey key;
  MakeCharKey(Gbk("宋体"), 9, 0, static_cast<uint8_t>(state.range(0)), key);
  for (auto _ : state) {
    TDrawTextCache cache(0);
    cache.RasterizeText(key, chars);
    benchmark::DoNotOptimize(cache.Count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chars.size()));
  state.SetLabel("glyphs/s");
}
BENCHMARK(BM_FirstRender500)->Name("text/first_render_500")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
