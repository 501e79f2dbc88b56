// Our span loops beside pixman on whole 1024x768 surfaces, one span per row, in pixels
// per second. pixman works premultiplied, so each pair does the same work per pixel, not
// the same arithmetic. Run with KORVATH_PLAIN_PIXELS=1 to measure the plain forms.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "graphics/Y_Blend.h"
#include "graphics/Y_BlendVector.h"
#include "graphics/Y_DrawZoom.h"
#include "graphics/Y_Graphic.h"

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

// Copies whose destination starts Offset pixels past a 4096-byte multiple from the
// source (the library's memmove slows down badly at some of these distances on some
// processors), of all 768 rows or of 32 rows that stay in the cache.
struct OffsetCopy {
  std::vector<uint32_t> storage;
  uint32_t* src;
  uint32_t* dst;
  explicit OffsetCopy(int offset) : storage(size_t(kW) * kH * 2 + 2048) {
    auto base = reinterpret_cast<uintptr_t>(storage.data());
    src = storage.data() + ((4096 - base % 4096) % 4096) / 4;
    dst = src + size_t(kW) * kH + offset;
    std::mt19937 rng(6);
    for (size_t i = 0; i < size_t(kW) * kH; ++i) src[i] = rng();
  }
};

OffsetCopy& offsetCopy(int offset) {
  static std::map<int, std::unique_ptr<OffsetCopy>> copies;
  auto& c = copies[offset];
  if (!c) c = std::make_unique<OffsetCopy>(offset);
  return *c;
}

void copyAtOffset(benchmark::State& state, const TSpanRoutines& routines) {
  OffsetCopy& c = offsetCopy(static_cast<int>(state.range(0)));
  const int rows = static_cast<int>(state.range(1));
  const auto copy = routines.CopySpan;
  for (auto _ : state) {
    for (int y = 0; y < rows; ++y) copy(c.dst + size_t(y) * kW, c.src + size_t(y) * kW, kW);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * rows);
}

void oursCopyOffset(benchmark::State& state) { copyAtOffset(state, SpanRoutines); }
void oursSse2CopyOffset(benchmark::State& state) { copyAtOffset(state, VectorSpanRoutines(false)); }

void memmoveCopyOffset(benchmark::State& state) {
  OffsetCopy& c = offsetCopy(static_cast<int>(state.range(0)));
  const int rows = static_cast<int>(state.range(1));
  for (auto _ : state) {
    for (int y = 0; y < rows; ++y) std::memmove(c.dst + size_t(y) * kW, c.src + size_t(y) * kW, size_t(kW) * 4);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * rows);
}

void pixmanCopyOffset(benchmark::State& state) {
  OffsetCopy& c = offsetCopy(static_cast<int>(state.range(0)));
  const int rows = static_cast<int>(state.range(1));
  for (auto _ : state) {
    pixman_blt(c.src, c.dst, kW, kW, 32, 32, 0, 0, 0, 0, kW, rows);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * rows);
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

// ---- Zoom and surface drawing ------------------------------------------------------------
// A 512x384 picture drawn 2x onto the whole surface, and a 256x256 picture alpha-drawn at
// 40 random places. pixman samples at pixel centres with REPEAT_PAD, the closest to ours.

struct Picture {
  int w, h;
  std::vector<uint32_t> px, premultiplied;
  pixman_image_t* image;
  Picture(int width, int height, uint32_t seed) : w(width), h(height), px(size_t(w) * h), premultiplied(px.size()) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < px.size(); ++i) {
      px[i] = rng();
      premultiplied[i] = premultiply(px[i]);
    }
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
  }
  ~Picture() { pixman_image_unref(image); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  TPixelsBuf buf() { return TPixelsBuf{px.data(), w * 4, w, h}; }
};

Picture& halfPicture() {
  static Picture p(kW / 2, kH / 2, 2);
  return p;
}

TPixelsBuf dstBuf() { return TPixelsBuf{scene().dst.px.data(), kStride, kW, kH}; }

void pixmanZoom(benchmark::State& state, pixman_filter_t filter, pixman_op_t op) {
  Picture& p = halfPicture();
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(p.image, &t);
  pixman_image_set_filter(p.image, filter, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(op, p.image, nullptr, scene().dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_set_transform(p.image, nullptr);
  finish(state, int64_t(kW) * kH);
}

void oursZoomNearest(benchmark::State& state) {
  const TPixelsBuf src = halfPicture().buf(), dst = dstBuf();
  for (auto _ : state) {
    ZoomNearest(dst, 0, 0, kW, kH, src, 0, 0, src.Width, src.Height);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void oursZoomBilinear(benchmark::State& state) {
  const TPixelsBuf src = halfPicture().buf(), dst = dstBuf();
  for (auto _ : state) {
    ZoomBilinear(dst, 0, 0, kW, kH, src, 0, 0, src.Width, src.Height);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void oursZoomBilinearBlend(benchmark::State& state) {
  const TPixelsBuf src = halfPicture().buf(), dst = dstBuf();
  for (auto _ : state) {
    StretchBlendBilinear(dst, 0, 0, kW, kH, src);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void pixmanZoomNearest(benchmark::State& state) { pixmanZoom(state, PIXMAN_FILTER_NEAREST, PIXMAN_OP_SRC); }
void pixmanZoomBilinear(benchmark::State& state) { pixmanZoom(state, PIXMAN_FILTER_BILINEAR, PIXMAN_OP_SRC); }
void pixmanZoomBilinearBlend(benchmark::State& state) { pixmanZoom(state, PIXMAN_FILTER_BILINEAR, PIXMAN_OP_OVER); }

struct Places {
  std::vector<std::pair<int, int>> xy;
  Places() {
    std::mt19937 rng(3);
    for (int i = 0; i < 40; ++i) xy.emplace_back(int(rng() % (kW - 256)), int(rng() % (kH - 256)));
  }
};

Picture& spritePicture() {
  static Picture p(256, 256, 4);
  return p;
}

void oursDrawAlpha(benchmark::State& state) {
  static const Places places;
  const TPixelsBuf src = spritePicture().buf(), dst = dstBuf();
  for (auto _ : state) {
    for (auto [x, y] : places.xy) AlphaDraw(dst, x, y, src, 0, 0, 256, 256);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(40) * 256 * 256);
}

void pixmanDrawAlpha(benchmark::State& state) {
  static const Places places;
  Picture& p = spritePicture();
  for (auto _ : state) {
    for (auto [x, y] : places.xy)
      pixman_image_composite32(PIXMAN_OP_OVER, p.image, nullptr, scene().dst.image, 0, 0, 0, 0, x, y, 256, 256);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(40) * 256 * 256);
}

void copyOffsets(benchmark::internal::Benchmark* b) {
  b->ArgNames({"offset", "rows"});
  for (int rows : {kH, 32})
    for (int offset : {0, 1, 4, 16}) b->Args({offset, rows});
}

}  // namespace

BENCHMARK(oursFill)->Name("ours/fill");
BENCHMARK(pixmanFill)->Name("pixman/fill");
BENCHMARK(oursCopy)->Name("ours/copy");
BENCHMARK(pixmanCopy)->Name("pixman/copy");
BENCHMARK(oursCopyOffset)->Name("ours/copy_offset")->Apply(copyOffsets);
BENCHMARK(oursSse2CopyOffset)->Name("ours_sse2/copy_offset")->Apply(copyOffsets);
BENCHMARK(memmoveCopyOffset)->Name("memmove/copy_offset")->Apply(copyOffsets);
BENCHMARK(pixmanCopyOffset)->Name("pixman/copy_offset")->Apply(copyOffsets);
BENCHMARK(oursAlphaBlend)->Name("ours/alpha_blend");
BENCHMARK(pixmanAlphaBlend)->Name("pixman/alpha_blend");
BENCHMARK(oursBlendColor)->Name("ours/blend_color");
BENCHMARK(pixmanBlendColor)->Name("pixman/blend_color");
BENCHMARK(oursAdd)->Name("ours/add");
BENCHMARK(pixmanAdd)->Name("pixman/add");
BENCHMARK(oursZoomNearest)->Name("ours/zoom_nearest");
BENCHMARK(pixmanZoomNearest)->Name("pixman/zoom_nearest");
BENCHMARK(oursZoomBilinear)->Name("ours/zoom_bilinear");
BENCHMARK(pixmanZoomBilinear)->Name("pixman/zoom_bilinear");
BENCHMARK(oursZoomBilinearBlend)->Name("ours/zoom_bilinear_blend");
BENCHMARK(pixmanZoomBilinearBlend)->Name("pixman/zoom_bilinear_blend");
BENCHMARK(oursDrawAlpha)->Name("ours/draw_alpha");
BENCHMARK(pixmanDrawAlpha)->Name("pixman/draw_alpha");
BENCHMARK(fillThenBlend<false>)->Name("stores/fill_then_blend")->RangeMultiplier(2)->Range(64, 1024);
BENCHMARK(fillThenBlend<true>)->Name("stream/fill_then_blend")->RangeMultiplier(2)->Range(64, 1024);
BENCHMARK(copyThenBlend<false>)->Name("stores/copy_then_blend")->RangeMultiplier(2)->Range(64, 1024);
BENCHMARK(copyThenBlend<true>)->Name("stream/copy_then_blend")->RangeMultiplier(2)->Range(64, 1024);

BENCHMARK_MAIN();
