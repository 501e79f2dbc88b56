// fuzz-deps: model
// Share texts are pasted by players: any text must be refused or read without a crash or
// a large allocation, and a game's own share text must read back to the same game.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/MyZip.h"
#include "model/ReplayFile.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

TReplayRecordHeader sample() {
  TReplayRecordHeader h;
  h.GameCode = "KRT";
  h.ClientVersion = "1.26";
  h.IdPart1 = "20261219";
  h.IdPart2 = "0042";
  h.IdPart3 = "A1B2C3";
  h.RecorderName = "player";
  h.IdPart5 = "T17";
  h.JoinValue = 3;
  h.IdPart6 = 9001;
  h.Seat = 2;
  h.SeatCount = 4;
  return h;
}

std::string longText() {
  std::string text = "2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]a";
  for (int i = 0; i < 80; ++i) text += "\r\n2026-12-19 10:00:01 Received: 003D[sg_Da_Pai]" + std::to_string(i * 7919);
  return text;
}

// Takes bytes off the front of the input.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  template <typename T>
  T number() {
    T v{};
    uint8_t b[sizeof(T)];
    for (auto& x : b) x = byte();
    std::memcpy(&v, b, sizeof v);
    return v;
  }
  // Up to n bytes without the characters the share text uses as separators.
  std::string text(size_t n) {
    std::string s;
    for (size_t len = byte() % (n + 1); len > 0; --len) {
      char c = static_cast<char>(byte());
      if (c != ' ' && c != '|' && c != '\r' && c != '\n') s += c;
    }
    return s;
  }
  std::string rest() { return std::string(reinterpret_cast<const char*>(data_), size_); }

 private:
  const uint8_t* data_;
  size_t size_;
};

size_t withoutSeparatorsLength(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ') continue;
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      ++i;
      continue;
    }
    ++n;
  }
  return n;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  std::string text = longText();
  std::string hex = EncodeReplayShareText(sample(), text, true);
  TReplayRecordHeader other = sample();
  other.IdPart5 = "";
  other.RecorderName = "\xD5\xC5\xC8\xFD";
  return {EncodeReplayShareText(sample(), text, false), hex, EncodeReplayShareText(other, text, false),
          EncodeReplayShareText(sample(), "", false)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (bool check : {false, true}) {
    TReplayRecordHeader h;
    std::string game, error;
    if (!DecodeReplayShareText(input, check, check ? "krt" : "", h, game, error)) {
      if (!game.empty() || error.empty()) std::abort();
      continue;
    }
    if (game.size() > MaxUnzipLength || h.BodyLength < 0 || static_cast<size_t>(h.BodyLength) > size) std::abort();
  }

  // A header and game made of the input: its own share text reads back to the same game
  // whenever its header fits the first 400 characters and the whole text is long enough.
  Bytes in(data, size);
  TReplayRecordHeader h;
  h.GameCode = in.text(10);
  h.ClientVersion = in.text(10);
  h.IdPart1 = in.text(10);
  h.IdPart2 = in.text(8);
  h.IdPart3 = in.text(16);
  h.RecorderName = in.text(20);
  h.IdPart5 = in.text(7);
  h.JoinValue = in.number<double>();
  if (!std::isfinite(h.JoinValue)) h.JoinValue = 0;
  h.IdPart6 = in.number<int32_t>();
  h.MoneyChange = in.number<int32_t>();
  h.Seat = in.byte();
  h.Kept = in.byte() & 1;
  h.WonBidding = in.byte() & 1;
  h.Multiple = static_cast<int8_t>(in.byte());
  h.LevelChange = static_cast<int8_t>(in.byte());
  h.SeatCount = in.number<int16_t>();
  const std::string game = in.rest() + longText();
  h = UnpackReplayRecordHeader(PackReplayRecordHeader(h));

  const std::string share = EncodeReplayShareText(h, game, false);
  const size_t headerLength = share.find("\r\n") + 2 + 67 - 2;  // both lines without their CR LF
  if (headerLength > 400 || withoutSeparatorsLength(share) < 400) return 0;
  TReplayRecordHeader back;
  std::string text, error;
  if (!DecodeReplayShareText(share, true, "", back, text, error)) std::abort();
  if (text != game || !SameReplayRecord(back, h) || back.Kept != h.Kept || back.MoneyChange != h.MoneyChange)
    std::abort();
  return 0;
}
