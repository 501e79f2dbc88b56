/*
 * Builds small sound files in memory and swaps in a backend that notes requests instead of
 * sounding them. The scope and the backend share one log, so tests read through the scope what the
 * backend wrote.
 */
#include "tests/support/SoundFixtures.h"

#include <algorithm>
#include <cstdint>

#include "tools/writers/WavWriter.h"

namespace {

// Most significant byte first, as MIDI chunk lengths need: 6 becomes 00 00 00 06.
void put32be(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A group counts as playing from a successful Play until StopAll or CloseGroup; no sound ends by
// itself.
class RecordingSoundBackend final : public ISoundBackend {
 public:
  explicit RecordingSoundBackend(std::shared_ptr<SoundLog> log) : log_(std::move(log)) {}

  int OpenGroup() override {
    int group = next_++;
    log_->Opened.push_back(group);
    return group;
  }
  void CloseGroup(int group) override {
    log_->Closed.push_back(group);
    playing_.erase(std::remove(playing_.begin(), playing_.end(), group), playing_.end());
  }
  void Play(SoundRequest request) override {
    // Carried out at once: the loader runs here, as the real backend runs it on its worker.
    if (!LoadSoundBytes(request)) return;
    std::string bytes = request.Bytes ? std::string(request.Bytes->begin(), request.Bytes->end()) : std::string();
    log_->Plays.push_back({request.Group, request.Name, request.Type, request.Repeat, request.TimeMs, bytes});
    playing_.push_back(request.Group);
  }
  void StopAll(int group) override {
    log_->Stops.push_back(group);
    // Removes every entry of the group, since each Play adds one.
    playing_.erase(std::remove(playing_.begin(), playing_.end(), group), playing_.end());
  }
  bool IsPlaying(int group) override {
    return std::find(playing_.begin(), playing_.end(), group) != playing_.end();
  }

 private:
  std::shared_ptr<SoundLog> log_;
  std::vector<int> playing_;
  int next_ = 1;
};

}  // namespace

std::string BuildWav(uint32_t sampleRate, uint32_t frames) {
  std::vector<int16_t> samples(frames);
  // A sawtooth repeating every 64 frames; its top, 63 x 256 = 16128, fits 16 bits.
  for (uint32_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>((i % 64) * 256);
  return BuildWavFile(sampleRate, samples);
}

std::string BuildMidi() {
  std::string track;
  // delta 0: note on C4; delta 96 ticks (a quarter note at 120 bpm): note off; end of track.
  track += std::string("\x00\x90\x3c\x64", 4);
  // The explicit length keeps the zero bytes, where a plain C string would stop.
  track += std::string("\x60\x80\x3c\x00", 4);
  track += std::string("\x00\xff\x2f\x00", 4);
  std::string out = "MThd";
  put32be(out, 6);
  out += std::string("\x00\x00\x00\x01\x00\x60", 6);
  out += "MTrk";
  // Taken from the finished track: three events of 4 bytes give 12.
  put32be(out, static_cast<uint32_t>(track.size()));
  return out + track;
}

RecordingSoundBackendScope::RecordingSoundBackendScope() : log_(std::make_shared<SoundLog>()) {
  SetSoundBackend(std::make_unique<RecordingSoundBackend>(log_));
}

RecordingSoundBackendScope::~RecordingSoundBackendScope() { SetSoundBackend(nullptr); }
