// Decoding speed of the client's own picture formats against libpng on the same pictures:
// a 1024 x 768 interface-like picture (flat areas, few colours, gradients, alpha edges)
// and a photo-like one (every pixel different).
#include <benchmark/benchmark.h>
#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/Y_RLE.h"
#include "graphics/fheReader.h"
#include "tools/writers/FhEncoder.h"
#include "tools/writers/FheEncoder.h"
#include "tests/support/PictureSamples.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// Both pictures are made on the first call, whichever is asked for, and then kept. The benchmarks
// call this before their loops, so making them is not timed.
const TSamplePicture& picture(int64_t kind) {
  static const TSamplePicture ui = MakeSamplePicture("mixed", kWidth, kHeight);
  static const TSamplePicture photo = MakeSamplePicture("gradient", kWidth, kHeight);
  return kind == 0 ? ui : photo;
}

// The pointer is good only while the string lives and is not resized, so callers keep the file in
// a local.
const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

void countPixels(benchmark::State& state, size_t fileSize) {
  // The value is for one iteration, 1024 * 768 / 1e6 = 0.786 Mpixel; this counter kind multiplies
  // it by the iterations and divides by the time.
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file KiB"] = double(fileSize) / 1024;
  state.SetLabel(state.range(0) == 0 ? "interface" : "photo");
}

void BM_FheDecode(benchmark::State& state) {
  const TSamplePicture& p = picture(state.range(0));
  TFheEncodeOptions options;
  options.AlphaLz4 = options.ColourLz4 = state.range(1) != 0;
  const std::string file = EncodeFhe(kWidth, kHeight, p.Pixels, options);
  TFheImageInfo info;
  FheReadHeader(bytes(file), bytes(file) + file.size(), &info);
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight);
  // The header tells how much scratch memory the decoder needs, so it is read first and the buffer
  // is allocated once, outside the timing.
  std::vector<uint8_t> work(info.WorkSize);
  const TFheTarget target{pixels.data(), kWidth, kHeight, kWidth * 4, 1};
  for (auto _ : state) {
    if (!FheDecode(bytes(file), bytes(file) + file.size(), target, work.data(), work.data() + work.size()))
      throw std::runtime_error("fhe decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  // Every iteration writes the same buffer, so this compares the last result, bit for bit, without
  // adding to the measured time.
  if (pixels != p.Pixels) throw std::runtime_error("fhe decode differs");
  countPixels(state, file.size());
}

void BM_FhLoadAndDraw(benchmark::State& state) {
  const TSamplePicture& p = picture(state.range(0));
  const std::string file = EncodeFh({kWidth, kHeight, p.Pixels}, {state.range(1) ? "0c" : "0a", "FH"});
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight);
  for (auto _ : state) {
    // Reading uses the stream up, so each iteration starts a new one. The picture object is new as
    // well, which puts its setup and release into the figure.
    TGameReadStream stream(bytes(file), bytes(file) + file.size());
    TRLEPixelsBuf pic;
    pic.LoadFromStream(TGameReadStream::ReadProc, stream);
    pic.DrawTo({pixels.data(), kWidth * 4, kWidth, kHeight}, 0, 0);
    benchmark::DoNotOptimize(pixels.data());
  }
  if (pixels != p.Pixels) throw std::runtime_error("fh draw differs");
  countPixels(state, file.size());
}

std::string encodePng(const TSamplePicture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_BGRA;  // the bytes of our ARGB words
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed. The second call writes the file and
  // sets size to the bytes really used, to which the string is then cut. A row stride of 0 means
  // rows without gaps.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, p.Pixels.data(), 0, nullptr)) throw std::runtime_error("png size");
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, p.Pixels.data(), 0, nullptr)) throw std::runtime_error("png write");
  out.resize(size);
  return out;
}

void BM_PngDecode(benchmark::State& state) {
  const TSamplePicture& p = picture(state.range(0));
  const std::string file = encodePng(p);
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight);
  for (auto _ : state) {
    // Finishing a read releases libpng's state for this image, so every iteration needs a fresh,
    // zeroed structure with its version set.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) throw std::runtime_error("png read");
    // Has to come after the begin call, which fills in the file's own format, and before the
    // finish call, which converts to the format found here. BGRA matches what encodePng wrote, so
    // the pixels can be compared exactly.
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) throw std::runtime_error("png decode");
    benchmark::DoNotOptimize(pixels.data());
  }
  if (pixels != p.Pixels) throw std::runtime_error("png decode differs");
  countPixels(state, file.size());
}

}  // namespace

// Arguments: picture (0 interface, 1 photo), packed (0 plain, 1 LZ4 / LZMA).
BENCHMARK(BM_FheDecode)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FhLoadAndDraw)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
// Only the picture is chosen here, with no packed argument. It must stay the first argument,
// because countPixels takes the label from range(0).
BENCHMARK(BM_PngDecode)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
