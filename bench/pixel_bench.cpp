// Our span loops beside pixman on whole 1024x768 surfaces, one span per row (the fills
// one rectangle a call, as both libraries fill a surface), in pixels per second: ours/<op> with the forms this processor picks, ours_sse2/<op> with the AVX2
// forms switched off (as a processor without them runs), pixman/<op> with pixman's own
// choice. The context and each label say which paths ran. pixman works premultiplied, so
// each pair does the same work per pixel, not the same arithmetic. Run with
// KORVATH_PLAIN_PIXELS=1 to measure our plain forms, with PIXMAN_DISABLE to turn pixman's
// paths off.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "graphics/CPUInf.h"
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

// The whole surface, whose rows lie end to end, and a rectangle 8 pixels in from either
// side, whose rows do not.
constexpr int kRectInset = 8, kRectW = kW - 2 * kRectInset;

void oursFill(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    SpanRoutines.FillRows(s.dst.row(0), kStride, 0xFF336699, kW, kH);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void oursFillRect(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    SpanRoutines.FillRows(s.dst.row(0) + kRectInset, kStride, 0xFF336699, kRectW, kH);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kRectW) * kH);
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

void pixmanFillRect(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    pixman_fill(s.dst.px.data(), kW, 32, kRectInset, 0, kRectW, kH, 0xFF336699);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kRectW) * kH);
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

// The source of a zoom to the whole surface at scale/100.
Picture& zoomPicture(int scale) {
  static std::map<int, std::unique_ptr<Picture>> pictures;
  auto& p = pictures[scale];
  if (!p) p = std::make_unique<Picture>(kW * 100 / scale, kH * 100 / scale, 2);
  return *p;
}

TPixelsBuf dstBuf() { return TPixelsBuf{scene().dst.px.data(), kStride, kW, kH}; }

void pixmanZoom(benchmark::State& state, pixman_filter_t filter, pixman_op_t op) {
  Picture& p = zoomPicture(static_cast<int>(state.range(0)));
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(p.w) / kW), pixman_double_to_fixed(double(p.h) / kH));
  pixman_image_set_transform(p.image, &t);
  pixman_image_set_filter(p.image, filter, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(op, p.image, nullptr, scene().dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_set_transform(p.image, nullptr);
  finish(state, int64_t(kW) * kH);
}

template <class Zoom>
void oursZoom(benchmark::State& state, Zoom zoom) {
  const TPixelsBuf src = zoomPicture(static_cast<int>(state.range(0))).buf(), dst = dstBuf();
  for (auto _ : state) {
    zoom(dst, src);
    benchmark::ClobberMemory();
  }
  finish(state, int64_t(kW) * kH);
}

void oursZoomNearest(benchmark::State& state) {
  oursZoom(state, [](const TPixelsBuf& dst, const TPixelsBuf& src) {
    ZoomNearest(dst, 0, 0, kW, kH, src, 0, 0, src.Width, src.Height);
  });
}

void oursZoomBilinear(benchmark::State& state) {
  oursZoom(state, [](const TPixelsBuf& dst, const TPixelsBuf& src) {
    ZoomBilinear(dst, 0, 0, kW, kH, src, 0, 0, src.Width, src.Height);
  });
}

void oursZoomBilinearBlend(benchmark::State& state) {
  oursZoom(state, [](const TPixelsBuf& dst, const TPixelsBuf& src) { StretchBlendBilinear(dst, 0, 0, kW, kH, src); });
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

// Which of our forms run now, and what pixman was left to choose from.
std::string oursPaths() {
  const TPixelSwitches& sw = PixelSwitches();
  const std::string forms = sw.UseAVX2 ? "avx2" : sw.UseSSE2 ? "sse2" : "plain";
  // Long copies and end-to-end fills take the processor's block moves where it has fast ones.
  return sw.UseSSE2 && CPUFeatures().HasERMS ? forms + ", block moves" : forms;
}

std::string pixmanPaths() {
  const char* disabled = std::getenv("PIXMAN_DISABLE");
  return std::string("pixman ") + pixman_version_string() +
         (disabled && *disabled ? std::string(" without ") + disabled : std::string(" own choice"));
}

using Run = void (*)(benchmark::State&);

// Ours as the processor picks, ours with the AVX2 forms off, then pixman.
void registerOp(const std::string& op, Run ours, Run pixman, void (*args)(benchmark::internal::Benchmark*)) {
  auto* a = benchmark::RegisterBenchmark(("ours/" + op).c_str(), [ours](benchmark::State& state) {
    state.SetLabel(oursPaths());
    ours(state);
  });
  auto* b = benchmark::RegisterBenchmark(("ours_sse2/" + op).c_str(), [ours](benchmark::State& state) {
    ForceNoAVX2Routines(true);
    state.SetLabel(oursPaths());
    ours(state);
    ForceNoAVX2Routines(false);
  });
  benchmark::internal::Benchmark* c = nullptr;
  if (pixman)
    c = benchmark::RegisterBenchmark(("pixman/" + op).c_str(), [pixman](benchmark::State& state) {
      state.SetLabel(pixmanPaths());
      pixman(state);
    });
  if (args)
    for (auto* x : {a, b, c})
      if (x) args(x);
}

void zoomScales(benchmark::internal::Benchmark* b) {
  b->ArgName("scale_percent");
  for (int scale : {75, 150, 200, 300}) b->Arg(scale);
}

void spanWidths(benchmark::internal::Benchmark* b) { b->RangeMultiplier(2)->Range(64, 1024); }

const bool registered = [] {
  benchmark::AddCustomContext("ours", "ours/: " + oursPaths() + "; ours_sse2/: the AVX2 forms off");
  benchmark::AddCustomContext("pixman", pixmanPaths() + " (its SSE2 and SSSE3 paths unless PIXMAN_DISABLE says)");
  registerOp("fill", oursFill, pixmanFill, nullptr);
  registerOp("fill_rect", oursFillRect, pixmanFillRect, nullptr);
  registerOp("copy", oursCopy, pixmanCopy, nullptr);
  registerOp("copy_offset", oursCopyOffset, pixmanCopyOffset, copyOffsets);
  benchmark::RegisterBenchmark("memmove/copy_offset", memmoveCopyOffset)->Apply(copyOffsets);
  registerOp("alpha_blend", oursAlphaBlend, pixmanAlphaBlend, nullptr);
  registerOp("blend_color", oursBlendColor, pixmanBlendColor, nullptr);
  registerOp("add", oursAdd, pixmanAdd, nullptr);
  registerOp("zoom_nearest", oursZoomNearest, pixmanZoomNearest, zoomScales);
  registerOp("zoom_bilinear", oursZoomBilinear, pixmanZoomBilinear, zoomScales);
  registerOp("zoom_bilinear_blend", oursZoomBilinearBlend, pixmanZoomBilinearBlend, zoomScales);
  registerOp("draw_alpha", oursDrawAlpha, pixmanDrawAlpha, nullptr);
  benchmark::RegisterBenchmark("stores/fill_then_blend", fillThenBlend<false>)->Apply(spanWidths);
  benchmark::RegisterBenchmark("stream/fill_then_blend", fillThenBlend<true>)->Apply(spanWidths);
  benchmark::RegisterBenchmark("stores/copy_then_blend", copyThenBlend<false>)->Apply(spanWidths);
  benchmark::RegisterBenchmark("stream/copy_then_blend", copyThenBlend<true>)->Apply(spanWidths);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
