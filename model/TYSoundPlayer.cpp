#include "model/TYSoundPlayer.h"

#include <memory>
#include <vector>

#include "foundation/VirtualFileSystem.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace {

// The longest music loop is a few megabytes; anything beyond this is no sound of the client.
constexpr int64_t kMaxSoundFileBytes = int64_t(64) << 20;

using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

// The package first, the disk second; nullptr (logged) when neither gives the whole file.
SoundBytes readSoundFile(std::string_view fileName) {
  TClientFile file = ReadClientFile(fileName, kMaxSoundFileBytes);
  if (file.Status == TClientFileStatus::Read) return std::make_shared<const std::vector<uint8_t>>(std::move(file.Bytes));
  DebugOutput("Sound file cannot be read: " + std::string(fileName));
  return nullptr;
}

}  // namespace

TYSoundPlayer::TYSoundPlayer() : group_(CurrentSoundBackend().OpenGroup()) {}

TYSoundPlayer::~TYSoundPlayer() { CurrentSoundBackend().CloseGroup(group_); }

void TYSoundPlayer::Play(std::string_view fileName) { start(fileName, SoundRepeat::Once, 0); }

void TYSoundPlayer::LoopPlay(std::string_view fileName) { start(fileName, SoundRepeat::Loop, 0); }

void TYSoundPlayer::LoopPlayForTime(std::string_view fileName, int32_t time) {
  if (time <= 0) return;
  start(fileName, SoundRepeat::LoopForTime, static_cast<uint32_t>(time));
}

void TYSoundPlayer::StopAll() { CurrentSoundBackend().StopAll(group_); }

SoundFileType TYSoundPlayer::FileTypeOf(std::string_view fileName) {
  const std::vector<std::string> parts = SplitClientName(fileName);
  if (parts.empty()) return SoundFileType::Unknown;
  const size_t dot = parts.back().rfind('.');
  if (dot == std::string::npos) return SoundFileType::Unknown;
  const std::string ext = GbkLowerAscii(std::string_view(parts.back()).substr(dot));
  if (ext == ".wav") return SoundFileType::Wav;
  if (ext == ".ogg") return SoundFileType::Ogg;
  if (ext == ".mp3") return SoundFileType::Mp3;
  if (ext == ".mid" || ext == ".midi") return SoundFileType::Midi;
  return SoundFileType::Unknown;
}

void TYSoundPlayer::start(std::string_view fileName, SoundRepeat repeat, uint32_t timeMs) {
  // A timed loop of no time plays nothing: nothing to read either.
  if (repeat == SoundRepeat::LoopForTime && timeMs == 0) return;
  SoundRequest request;
  request.Group = group_;
  request.Name = std::string(fileName);
  request.Type = FileTypeOf(fileName);
  request.Repeat = repeat;
  request.TimeMs = timeMs;
  // Read where the sound is decoded, never on the caller's (the GUI) thread.
  request.Load = [name = std::string(fileName)] { return readSoundFile(name); };
  CurrentSoundBackend().Play(std::move(request));
}
