/*
 * Plays sounds for numbered groups through SDL_mixer: sampled sounds on a growing set of channels,
 * MIDI as the single music stream. Opening the first group opens the audio device and starts a
 * worker thread; closing the last one joins the worker and closes the device. In between, calls
 * become commands in a locked queue that the worker takes in order, loading, starting and stopping
 * sounds. A query also goes through the queue, and its caller waits for the answer.
 */
#include "platform/SoundMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <variant>

#include "platform/DebugOutput.h"

namespace {

// The limits are 16, 32, 48 and 64 channels. The growth check looks only at the size before a
// step, so the step must land exactly on the maximum, or the array would pass it.
constexpr int kFirstChannels = 16;
constexpr int kChannelStep = 16;
constexpr int kMaxChannels = 64;

using Clock = std::chrono::steady_clock;

struct StopCommand {
  int Group;
};
// Answer points to a promise on the asking thread's stack. It stays valid because IsPlaying does
// not return before the value is set, so each queued query must be answered.
struct QueryCommand {
  int Group;
  std::promise<bool>* Answer;
};
using Command = std::variant<SoundRequest, StopCommand, QueryCommand>;

// Everything that touches SDL_mixer after the device is open runs on one worker, in the
// order asked; the caller's thread only queues. The channel and music state below belongs
// to the worker.
class SdlSoundBackend final : public ISoundBackend {
 public:
  SdlSoundBackend() = default;
  ~SdlSoundBackend() override { shutdown(); }

  // Numbers start at 1 and are not reused, so 0 in musicGroup_ can stand for no group.
  int OpenGroup() override {
    int group = nextGroup_++;
    if (open_.empty()) startup();
    open_.insert(group);
    return group;
  }

  // An unknown or already closed group is ignored, so closing twice cannot shut the device down
  // under another group.
  void CloseGroup(int group) override {
    if (open_.erase(group) == 0) return;
    StopAll(group);
    if (open_.empty()) shutdown();
  }

  void Play(SoundRequest request) override {
    if (!open_.contains(request.Group)) return;
    enqueue(std::move(request));
  }

  // Removing plays and adding the stop happen under one lock. With play 1, play 2, play 1 waiting,
  // StopAll(1) leaves play 2, stop 1; the stop then ends what group 1 already has running.
  void StopAll(int group) override {
    if (!worker_.joinable()) return;
    std::lock_guard lock(lock_);
    // A play still waiting for the worker would only start after the stop.
    std::erase_if(queue_, [group](const Command& c) {
      const auto* play = std::get_if<SoundRequest>(&c);
      return play != nullptr && play->Group == group;
    });
    queue_.push_back(StopCommand{group});
    wake_.notify_one();
  }

  // Blocks until the worker reaches the query. Plays queued earlier are handled first, so a sound
  // requested just before counts if it could be started.
  bool IsPlaying(int group) override {
    if (!worker_.joinable()) return false;
    std::promise<bool> answer;
    auto result = answer.get_future();
    enqueue(QueryCommand{group, &answer});
    return result.get();
  }

 private:
  static void log(const std::string& text) {
    DebugOutput("Sound: " + text);
  }

  void enqueue(Command command) {
    if (!worker_.joinable()) return;
    std::lock_guard lock(lock_);
    queue_.push_back(std::move(command));
    wake_.notify_one();
  }

  void startup() {
    deviceOpen_ = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log(std::string("no audio: ") + SDL_GetError());
    } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      log(std::string("cannot open the audio device: ") + Mix_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      deviceOpen_ = true;
      Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MID);
      channels_.assign(kFirstChannels, Channel{});
      Mix_AllocateChannels(kFirstChannels);
      soundFont_ = FindGeneralMidiSoundFont();
      if (!soundFont_.empty()) Mix_SetSoundFonts(soundFont_.c_str());
    }
    // shutdown leaves this true, so it must be reset before a new thread starts, or the worker
    // would return at once. The worker runs even without a device: it then drops plays and answers
    // queries with false.
    stopping_ = false;
    worker_ = std::thread([this] { run(); });
  }

  void shutdown() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
      wake_.notify_one();
    }
    // Once the worker has ended, this thread may touch the channel and music state without a lock.
    // Commands still queued are discarded, as everything is halted below.
    worker_.join();
    for (Command& c : queue_)
      if (auto* query = std::get_if<QueryCommand>(&c)) query->Answer->set_value(false);
    queue_.clear();
    if (!deviceOpen_) return;
    Mix_HaltChannel(-1);
    stopMusic();
    // Chunks and music are freed while the mixer is still open; Mix_CloseAudio has to come after
    // them.
    for (Channel& channel : channels_) freeChunk(channel);
    channels_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen_ = false;
  }

  void run() {
    // SDL keeps each thread's error text in thread-local data that only its own threads free.
    struct TlsCleanup {
      ~TlsCleanup() { SDL_TLSCleanup(); }
    } tlsCleanup;
    for (;;) {
      std::optional<Command> command;
      bool musicExpired = false;
      {
        std::unique_lock lock(lock_);
        for (;;) {
          // Stopping comes first, then an expired deadline, then the queue, so a steady flow of
          // commands cannot keep timed music playing. The conditions are tested again after each
          // wake-up, which also covers spurious ones.
          if (stopping_) return;
          if (musicDeadline_ && Clock::now() >= *musicDeadline_) {
            musicExpired = true;
            break;
          }
          if (!queue_.empty()) {
            command = std::move(queue_.front());
            queue_.pop_front();
            break;
          }
          if (musicDeadline_) wake_.wait_until(lock, *musicDeadline_);
          else wake_.wait(lock);
        }
      }
      // Runs with lock_ released: stopMusic takes it itself, and callers can go on queueing while
      // a sound loads.
      if (musicExpired) stopMusic();
      else std::visit([this](auto& c) { execute(c); }, *command);
    }
  }

  void execute(SoundRequest& request) {
    if (!deviceOpen_) return;
    // A loop lasting zero milliseconds ends here, before its bytes are loaded.
    if (request.Repeat == SoundRepeat::LoopForTime && request.TimeMs == 0) return;
    if (!LoadSoundBytes(request)) return;  // the loader has said why
    if (request.Bytes->empty()) {
      log(request.Name + ": empty file");
      return;
    }
    // SDL_RWFromConstMem takes the size as an int, so a larger one would not survive the cast in
    // memoryOf.
    if (request.Bytes->size() > static_cast<size_t>(INT_MAX)) {
      log(request.Name + ": file too large");
      return;
    }
    if (request.Type == SoundFileType::Midi) playMusic(request);
    else playChunk(request);
  }

  void execute(const StopCommand& stop) {
    if (!deviceOpen_) return;
    Mix_HaltGroup(stop.Group);
    if (musicGroup_ == stop.Group) stopMusic();
    sweep();
  }

  void execute(const QueryCommand& query) {
    bool playing = false;
    if (deviceOpen_) {
      // A finished channel keeps its Chunk until the next sweep, so the record alone does not
      // prove that it is still playing.
      for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].Chunk && channels_[i].Group == query.Group && Mix_Playing(static_cast<int>(i)))
          playing = true;
      if (music_ && musicGroup_ == query.Group && Mix_PlayingMusic()) playing = true;
    }
    query.Answer->set_value(playing);
  }

  // The stream refers to the request's bytes without copying them, so they must outlive whatever
  // reads from it.
  SDL_RWops* memoryOf(const SoundRequest& request) {
    return SDL_RWFromConstMem(request.Bytes->data(), static_cast<int>(request.Bytes->size()));
  }

  void playChunk(const SoundRequest& request) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(memoryOf(request), 1);
    if (chunk == nullptr) {
      log(request.Name + ": " + Mix_GetError());
      return;
    }
    int ch = freeChannel();
    if (ch < 0) {
      Mix_FreeChunk(chunk);
      log(request.Name + ": every channel is busy");
      return;
    }
    // SDL_mixer takes 0 loops as one playing and -1 as endless, and -1 ticks as no time limit.
    // LoopForTime with 3000 ms gives -1 and 3000; a time above INT_MAX is capped to it.
    int loops = request.Repeat == SoundRepeat::Once ? 0 : -1;
    int ticks = request.Repeat == SoundRepeat::LoopForTime
                    ? static_cast<int>(std::min<uint32_t>(request.TimeMs, INT_MAX))
                    : -1;
    Mix_GroupChannel(ch, request.Group);
    if (Mix_PlayChannelTimed(ch, chunk, loops, ticks) < 0) {
      Mix_FreeChunk(chunk);
      log(request.Name + ": " + Mix_GetError());
      return;
    }
    // Recorded only once playing has begun; from here sweep, or shutdown, frees the chunk.
    channels_[static_cast<size_t>(ch)] = Channel{chunk, request.Group};
  }

  void playMusic(const SoundRequest& request) {
    if (soundFont_.empty()) {
      log(request.Name + ": MIDI skipped, no General MIDI sound font");
      return;
    }
    // There is one music stream for all groups, so a new MIDI file ends the one playing, even
    // another group's.
    stopMusic();
    // The music reads its source while it plays, so the bytes stay with it.
    Mix_Music* music = Mix_LoadMUS_RW(memoryOf(request), 1);
    if (music == nullptr) {
      log(request.Name + ": " + Mix_GetError());
      return;
    }
    if (Mix_PlayMusic(music, request.Repeat == SoundRepeat::Once ? 0 : -1) != 0) {
      log(request.Name + ": " + Mix_GetError());
      Mix_FreeMusic(music);
      return;
    }
    music_ = music;
    musicBytes_ = request.Bytes;
    musicGroup_ = request.Group;
    // Mix_PlayMusic has no time limit, so the music loops endlessly and run stops it at this
    // deadline.
    if (request.Repeat == SoundRepeat::LoopForTime) {
      std::lock_guard lock(lock_);
      musicDeadline_ = Clock::now() + std::chrono::milliseconds(request.TimeMs);
    }
  }

  // The music is freed before its bytes are released, since it may still read them. Must not be
  // called with lock_ held, because the mutex is not recursive.
  void stopMusic() {
    if (music_) {
      Mix_HaltMusic();
      Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    musicBytes_.reset();
    musicGroup_ = 0;
    std::lock_guard lock(lock_);
    musicDeadline_.reset();
  }

  struct Channel {
    Mix_Chunk* Chunk = nullptr;
    int Group = 0;
  };

  static void freeChunk(Channel& channel) {
    if (channel.Chunk) Mix_FreeChunk(channel.Chunk);  // halts the channel first if it still plays it
    channel = Channel{};
  }

  // Frees the chunks of channels that have finished.
  void sweep() {
    for (size_t i = 0; i < channels_.size(); ++i)
      if (channels_[i].Chunk && !Mix_Playing(static_cast<int>(i))) freeChunk(channels_[i]);
  }

  // Returns the lowest free channel, or -1 when all 64 are busy. With 16 busy channels the array
  // grows to 32 and channel 16 is returned.
  int freeChannel() {
    sweep();
    for (size_t i = 0; i < channels_.size(); ++i)
      if (!channels_[i].Chunk) return static_cast<int>(i);
    if (channels_.size() >= static_cast<size_t>(kMaxChannels)) return -1;
    int first = static_cast<int>(channels_.size());
    channels_.resize(channels_.size() + kChannelStep);
    Mix_AllocateChannels(static_cast<int>(channels_.size()));
    return first;
  }

  // Caller's thread (the GUI thread).
  std::set<int> open_;
  int nextGroup_ = 1;
  std::thread worker_;

  // Shared with the worker.
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Command> queue_;
  bool stopping_ = false;
  std::optional<Clock::time_point> musicDeadline_;

  // Set before the worker starts and read only after it stopped, or by the worker.
  bool deviceOpen_ = false;
  std::string soundFont_;
  // The index is SDL_mixer's channel number, so the size must match what Mix_AllocateChannels was
  // last given.
  std::vector<Channel> channels_;
  Mix_Music* music_ = nullptr;
  std::shared_ptr<const std::vector<uint8_t>> musicBytes_;
  int musicGroup_ = 0;
};

// Never destroyed: players freed by other static objects at exit still close their groups
// here, and the last one closes the device.
std::unique_ptr<ISoundBackend>& backendSlot() {
  static auto* slot = new std::unique_ptr<ISoundBackend>();
  return *slot;
}

}  // namespace

// Bytes already present are kept and Load is not called. An empty vector still counts as loaded;
// only a null pointer gives false.
bool LoadSoundBytes(SoundRequest& request) {
  if (!request.Bytes && request.Load) request.Bytes = request.Load();
  return request.Bytes != nullptr;
}

ISoundBackend& CurrentSoundBackend() {
  auto& slot = backendSlot();
  if (!slot) slot = std::make_unique<SdlSoundBackend>();
  return *slot;
}

// The previous backend is destroyed, so references from CurrentSoundBackend become invalid. After
// a null one, the next CurrentSoundBackend call creates the SDL backend.
void SetSoundBackend(std::unique_ptr<ISoundBackend> backend) { backendSlot() = std::move(backend); }

std::string FindGeneralMidiSoundFont() {
  // The alternatives link first (the one the system chose), then the two Debian fonts.
  static const char* const candidates[] = {
      "/usr/share/sounds/sf2/default-GM.sf2",
      "/usr/share/sounds/sf2/FluidR3_GM.sf2",
      "/usr/share/sounds/sf2/TimGM6mb.sf2",
  };
  // The first regular file wins, with links followed. The error_code overload makes an unreadable
  // path count as absent instead of throwing; an empty result makes playMusic skip MIDI.
  for (const char* candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}
