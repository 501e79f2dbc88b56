// Our span loops beside pixman on whole 1024x768 surfaces, one span per row, in pixels
// per second. pixman works premultiplied, so each pair does the same work per pixel, not
// the same arithmetic. Run with KORVATH_PLAIN_PIXELS=1 to measure the plain forms.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/Y_Blend.h"
#include "graphics/Y_BlendVector.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kStride = kW * 4;

struct Surface {
  std::vector<uint32_t> px = std::vector<uint32_t>(size_t(kW) * kH);
  pixman_image_t* image = nullptr;
  Surface() { image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, px.data(), kStride); }
  ~Surface() { pixman_image_unref(image); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  uint32_t* row(int y) { return px.data() + size_t(y) * kW; }
};

uint32_t premultiply(uint32_t c) {
  const uint32_t a = c >> 24;
  auto m = [a](uint32_t v) { return (v * a + 127) / 255; };
  return a << 24 | m((c >> 16) & 0xFF) << 16 | m((c >> 8) & 0xFF) << 8 | m(c & 0xFF);
}

// A source with random alpha (ours unpremultiplied, pixman's the same pixels premultiplied)
// and an opaque random destination.
struct Scene {
  Surface src, srcPremultiplied, dst;
  Scene() {
    std::mt19937 rng(1);
    for (size_t i = 0; i < src.px.size(); ++i) {
      src.px[i] = rng();
      srcPremultiplied.px[i] = premultiply(src.px[i]);
      dst.px[i] = rng() | 0xFF000000;
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void finish(benchmark::State& state, int64_t pixelsPerIteration) {
  state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
}

// ---- ours -----------------------------------------------------------------------------

// One span per row of the whole surface per iteration.
template <class Row>
void everyRow(benchmark::State& state, Row row) {
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) row(y);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void oursFill(benchmark::State& state) {
  Scene& s = scene();
  everyRow(state, [&](int y) { SpanRoutines.FillSpan(s.dst.row(y), 0xFF336699, kW); });
}

void oursCopy(benchmark::State& state) {
  Scene& s = scene();
  everyRow(state, [&](int y) { SpanRoutines.CopySpan(s.dst.row(y), s.src.row(y), kW); });
}

void oursAlphaBlend(benchmark::State& state) {
  Scene& s = scene();
  everyRow(state, [&](int y) { SpanRoutines.AlphaBlendSpan(s.dst.row(y), s.src.row(y), kW); });
}

void oursBlendColor(benchmark::State& state) {
  Scene& s = scene();
  everyRow(state, [&](int y) { SpanRoutines.BlendColorSpan(s.dst.row(y), 0x80336699, kW); });
}

void oursAdd(benchmark::State& state) {
  Scene& s = scene();
  everyRow(state, [&](int y) { SpanRoutines.AddSpan(s.dst.row(y), s.src.row(y), kW); });
}

// ---- pixman ---------------------------------------------------------------------------

void pixmanFill(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    pixman_fill(s.dst.px.data(), kW, 32, 0, 0, kW, kH, 0xFF336699);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void pixmanCopy(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    pixman_blt(s.src.px.data(), s.dst.px.data(), kW, kW, 32, 32, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void pixmanComposite(benchmark::State& state, pixman_op_t op, pixman_image_t* src) {
  Scene& s = scene();
  for (auto _ : state) {
    pixman_image_composite32(op, src, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void pixmanAlphaBlend(benchmark::State& state) {
  pixmanComposite(state, PIXMAN_OP_OVER, scene().srcPremultiplied.image);
}

void pixmanBlendColor(benchmark::State& state) {
  // 0x80336699 premultiplied.
  const pixman_color_t colour{0x3333 * 128 / 255, 0x6666 * 128 / 255, 0x9999 * 128 / 255, 0x8080};
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  pixmanComposite(state, PIXMAN_OP_OVER, solid);
  pixman_image_unref(solid);
}

void pixmanAdd(benchmark::State& state) { pixmanComposite(state, PIXMAN_OP_ADD, scene().srcPremultiplied.image); }

// ---- Streaming or ordinary stores --------------------------------------------------------
// Spans of n pixels on every row, then the blend that reads them next, as a frame does.

template <class Write>
void spansThenBlend(benchmark::State& state, Write write) {
  Scene& s = scene();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) write(y, n);
    for (int y = 0; y < kH; ++y) SpanRoutines.AlphaBlendSpan(s.dst.row(y), s.src.row(y), n);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(n) * kH);
}

template <bool stream>
void fillThenBlend(benchmark::State& state) {
  Scene& s = scene();
  spansThenBlend(state, [&](int y, int n) {
    if (stream)
      StreamFillSpan(s.dst.row(y), 0xFF336699, n);
    else
      SpanRoutines.FillSpan(s.dst.row(y), 0xFF336699, n);
  });
}

template <bool stream>
void copyThenBlend(benchmark::State& state) {
  Scene& s = scene();
  spansThenBlend(state, [&](int y, int n) {
    if (stream)
      StreamCopySpan(s.dst.row(y), s.src.row(y), n);
    else
      SpanRoutines.CopySpan(s.dst.row(y), s.src.row(y), n);
  });
}

}  // namespace

BENCHMARK(oursFill)->Name("ours/fill");
BENCHMARK(pixmanFill)->Name("pixman/fill");
BENCHMARK(oursCopy)->Name("ours/copy");
BENCHMARK(pixmanCopy)->Name("pixman/copy");
BENCHMARK(oursAlphaBlend)->Name("ours/alpha_blend");
BENCHMARK(pixmanAlphaBlend)->Name("pixman/alpha_blend");
BENCHMARK(oursBlendColor)->Name("ours/blend_color");
BENCHMARK(pixmanBlendColor)->Name("pixman/blend_color");
BENCHMARK(oursAdd)->Name("ours/add");
BENCHMARK(pixmanAdd)->Name("pixman/add");
BENCHMARK(fillThenBlend<false>)->Name("stores/fill_then_blend")->RangeMultiplier(2)->Range(64, 1024);
BENCHMARK(fillThenBlend<true>)->Name("stream/fill_then_blend")->RangeMultiplier(2)->Range(64, 1024);
BENCHMARK(copyThenBlend<false>)->Name("stores/copy_then_blend")->RangeMultiplier(2)->Range(64, 1024);
BENCHMARK(copyThenBlend<true>)->Name("stream/copy_then_blend")->RangeMultiplier(2)->Range(64, 1024);

BENCHMARK_MAIN();
