// Messages per second through the link's per-message work: framing with the check value
// on the way out, cutting the stream into frames and deciphering on the way in.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/DataPackage.h"
#include "net/GameMessageFormat.h"
#include "net/PacketCipher.h"

namespace {

// The padding letter depends only on the current size, so the text is the same on every call. The
// closing resize cuts a message that was already longer than length.
std::string messageText(size_t length) {
  std::string text = BuildGameMessage("[sg_Da_Pai]", {"3", "12;25;38;51", "0"});
  while (text.size() < length) text += char('a' + text.size() % 26);
  text.resize(length);
  return text;
}

// The body is exactly length characters: four plain ones, then length - 4 enciphered ones. length
// must be at least 4, or the subtraction wraps round to a huge size.
std::string incomingFrame(size_t length) {
  std::string body = "1111" + messageText(length - 4);
  TCipherState state = CipherKeyFromString("bench");
  EncipherBuffer(body.data() + 4, body.data() + 4, body.size() - 4, state);
  static const char* digits = "0123456789ABCDEF";
  std::string frame;
  // Writes the body size as four hex digits, highest first: 60 becomes 003C and 600 becomes 0258.
  // Four digits reach no further than 65535.
  for (int shift = 12; shift >= 0; shift -= 4) frame += digits[(body.size() >> shift) & 15];
  return frame + body;
}

void rate(benchmark::State& state) {
  state.counters["msgs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Frame(benchmark::State& state) {
  const std::string text = messageText(size_t(state.range(0)));
  TDataPackCheck packer;
  std::string frame;
  for (auto _ : state) {
    packer.Pack(text, frame);
    benchmark::DoNotOptimize(frame.data());
  }
  rate(state);
}

void BM_ReadAndDecipher(benchmark::State& state) {
  // Many frames back to back, as the reader gets them from one socket read.
  const std::string one = incomingFrame(size_t(state.range(0)));
  std::string stream;
  // At length 60 a frame is 4 + 60 = 64 bytes, so one Feed takes 4096 bytes.
  for (int i = 0; i < 64; ++i) stream += one;
  TIncomingFrameReader reader;
  std::vector<std::string> frames;
  std::string error;
  TCipherState cipher = CipherKeyFromString("bench");
  size_t messages = 0;
  for (auto _ : state) {
    frames.clear();
    reader.Feed(stream.data(), stream.size(), frames, error);
    // Offset 8 passes over the four size digits and the four plain characters, so it relies on the
    // reader leaving the size in the frame.
    for (std::string& f : frames) DecipherBuffer(f.data() + 8, f.data() + 8, f.size() - 8, cipher);
    // Summed from what the reader cut out, because rate() would count one message per iteration.
    messages += frames.size();
    benchmark::DoNotOptimize(frames.data());
  }
  state.counters["msgs/s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
}

// Framing + check value out, frame cutting + decipher in: one message each way.
void BM_RoundOfLinkWork(benchmark::State& state) {
  const size_t length = size_t(state.range(0));
  const std::string text = messageText(length);
  const std::string in = incomingFrame(length);
  TDataPackCheck packer;
  TIncomingFrameReader reader;
  TCipherState cipher = CipherKeyFromString("bench");
  std::string frame, error;
  std::vector<std::string> frames;
  for (auto _ : state) {
    packer.Pack(text, frame);
    frames.clear();
    reader.Feed(in.data(), in.size(), frames, error);
    // front() needs at least one frame, which is why each Feed is given a whole one.
    std::string& f = frames.front();
    DecipherBuffer(f.data() + 8, f.data() + 8, f.size() - 8, cipher);
    benchmark::DoNotOptimize(frame.data());
    benchmark::DoNotOptimize(f.data());
  }
  rate(state);
}

BENCHMARK(BM_Frame)->Arg(60)->Arg(600);
BENCHMARK(BM_ReadAndDecipher)->Arg(60)->Arg(600);
BENCHMARK(BM_RoundOfLinkWork)->Arg(60)->Arg(600);

}  // namespace

BENCHMARK_MAIN();
