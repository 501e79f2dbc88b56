#pragma once
// Recording and playing back the games the local user plays, while the local setting
// IsWriteReplayFile is on. The recorder gets every sent and received text from the debug
// log and keeps one game from its game id to its settlement (or the local player's leaving)
// in the replay file. The player loads a recorded game and feeds its received messages, at
// their recorded pace, to the hall dispatcher as if they arrived live. Everything runs on
// the GUI thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/IntervalTimer.h"
#include "foundation/unitInter.h"
#include "model/InRoomType_Base.h"
#include "model/ReplayFile.h"
#include "net/DebugLog.h"
#include "platform/LocalTime.h"
#include "protocol/ServerRecords.h"

inline constexpr std::string_view kReplayGameCode = "KRT";
inline constexpr std::string_view kReplayClientVersion = "1.26";
inline constexpr int kReplayMaxKept = 200;
inline constexpr int kReplayMaxUnkept = 20;
inline constexpr int32_t kReplaySeats = 4;
// How a carriage return inside a message is written in a game text.
inline constexpr std::string_view kReplayShownCr = "{/#13/}";
inline constexpr uint32_t kReplayTimerIntervalMs = 200;

// A message text's name (between the first "[" and "]", or "<" and ">") and its
// carriage-return-separated fields.
struct TReplayMsgParts {
  std::string Name;
  std::vector<std::string> Fields;
  // The field's text, empty when it is missing.
  const std::string& Field(size_t index) const;
};
TReplayMsgParts SplitReplayMessage(std::string_view text);

class TReceivedMsgs : public VObject, public IReplayRecorder {
 public:
  explicit TReceivedMsgs(std::filesystem::path fileName);

  void AddLine(std::string_view text, bool received) override;
  // The table document attaches its table on creation and detaches it (nullptr) on
  // destruction; the table is borrowed.
  void SetPaiShiData(const TPaiShiData_Base* table) { table_ = table; }
  // The opening lines of the game, from the attached table.
  void BuildPrelude();
  void SetKeepFlag(bool flag) { kept_ = flag; }
  void ClearLiveLines();
  void SetSuspended(bool flag) { suspended_ = flag; }

  bool Recording() const { return recording_; }
  bool Suspended() const { return suspended_; }
  const TReplayRecordHeader& Header() const { return header_; }
  const std::string& Lines() const { return lines_; }
  const std::string& Prelude() const { return prelude_; }
  const std::string& OwnUiLine() const { return ownUiLine_; }
  const std::string& OwnName() const { return ownName_; }
  const std::string& GuildLine() const { return guildLine_; }
  const std::string& AfficheLine() const { return afficheLine_; }
  const std::string& ChipsLine() const { return chipsLine_; }
  int32_t MoneyChange() const { return moneyChange_; }
  int32_t OwnSeat() const { return ownSeat_; }
  int32_t BankerSeat() const { return bankerSeat_; }
  TReplayWriteFile& File() { return file_; }

 private:
  void updateLiveState(const TReplayMsgParts& msg, std::string_view text);
  void takeGameId(const TReplayMsgParts& msg);
  void addReceived(const TReplayMsgParts& msg, std::string_view text);
  void appendLine(std::string_view marker, std::string_view text);
  bool ownPlayerSeated() const;
  void SaveGame();
  void Reset();

  TReplayRecordHeader header_;
  std::string lines_;
  std::string prelude_;
  LocalDateTime startTime_;
  bool recording_ = false;
  bool suspended_ = false;
  std::string ownUiLine_;
  std::string ownName_;
  int32_t moneyChange_ = 0;
  std::string guildLine_;
  std::string afficheLine_;
  std::string chipsLine_;
  bool kept_ = false;
  int8_t multiple_ = 0;
  int8_t levelChange_ = 0;
  int32_t bankerSeat_ = -1;
  int32_t ownSeat_ = -1;
  const TPaiShiData_Base* table_ = nullptr;
  TReplayWriteFile file_;
};

class TReceivedMsgsEx final : public TReceivedMsgs {
 public:
  using TReceivedMsgs::TReceivedMsgs;
};

// Seconds since 1970-01-01 of a line's leading "yyyy-mm-dd hh:mm:ss"; a line that does not
// start with a date counts as 2000-01-01 00:00:00.
int64_t ReplayLineTime(std::string_view line);
// The playable messages of a game text: its lines holding " Received: ", each with its time
// and its trimmed text after the marker.
TReplayMsgArray SplitReplayGameText(std::string_view gameText);

enum class TReplayState : uint8_t { Playing = 0, Paused = 1, Stopped = 2 };

// The playback speeds and the game seconds each one plays per 200 ms of the timer.
struct TReplaySpeed {
  int32_t Speed;
  double SecondsPerInterval;  // (speed + 7) x 250 / 8000
};
inline constexpr std::array<TReplaySpeed, 4> kReplaySpeeds = {{{1, 0.25}, {2, 0.28125}, {4, 0.34375}, {8, 0.46875}}};

class TReplayReadFileEx final : public TReplayReadFile {
 public:
  using TMessageSink = std::function<void(const std::string& text)>;
  using TEvent = std::function<void()>;

  // timer may be nullptr: the playback then moves only through PlayTick.
  TReplayReadFileEx(std::filesystem::path fileName, std::unique_ptr<IIntervalTimer> timer);
  ~TReplayReadFileEx() override;

  // Loads the game and splits it into its playable messages; speed 1, no viewer seat.
  bool LoadGame(const TReplayRecordHeader& header);
  void SetOnMessage(TMessageSink sink) { onMessage_ = std::move(sink); }
  void SetOnStart(TEvent event) { onStart_ = std::move(event); }
  void SetOnEnd(TEvent event) { onEnd_ = std::move(event); }
  bool CanPlay();
  void Play();
  void Pause();
  void Stop(bool force);
  void SpeedUp();
  void SlowDown();
  void SetViewerName(std::string_view name) { viewerName_ = name; }
  void SetRestoreOnStop(bool flag) { restoreOnStop_ = flag; }
  void SetStepHold(bool flag) { stepHold_ = flag; }
  void SetHoldFlag(uint8_t flag) { holdFlag_ = flag; }
  // The live lines the recorder hands over; a non-empty own UI line also names the viewer.
  void SetLiveLines(std::string_view ownUiLine, std::string_view guildLine, std::string_view afficheLine);

  // One timer tick: the clock moves on by the time since the last tick (or the start) at
  // the current speed, and every message due is played.
  void PlayTick();
  // Where the millisecond tick comes from (GetTickCount32 unless a test sets another).
  void SetTickSource(std::function<uint32_t()> source) { tickSource_ = std::move(source); }

  TReplayState State() const { return state_; }
  int32_t Speed() const { return kReplaySpeeds[speedIndex_].Speed; }
  double Clock() const { return clock_; }
  int32_t ViewerSeat() const { return viewerSeat_; }
  const std::string& ViewerName() const { return viewerName_; }
  bool Started() const { return started_; }
  size_t Next() const { return next_; }
  bool StepHold() const { return stepHold_; }
  uint8_t HoldFlag() const { return holdFlag_; }

 private:
  void startTimer();
  void playMessage(const TReplayMsg& msg);
  void send(std::string text);

  size_t next_ = 0;
  TReplayState state_ = TReplayState::Stopped;
  size_t speedIndex_ = 0;
  double clock_ = 0;
  uint32_t lastTick_ = 0;
  std::function<uint32_t()> tickSource_;
  uint64_t run_ = 0;  // renewed by every start and stop: a sink that stops or restarts ends the tick
  std::unique_ptr<IIntervalTimer> timer_;
  bool started_ = false;
  bool stopDone_ = true;  // a player that never played has nothing to restore
  bool restoreOnStop_ = true;
  std::string ownUiLine_;
  std::string guildLine_;
  std::string afficheLine_;
  std::string viewerName_;
  int32_t viewerSeat_ = -1;
  bool joinInjected_ = false;
  TMessageSink onMessage_;
  TEvent onStart_;
  TEvent onEnd_;
  bool stepHold_ = false;
  uint8_t holdFlag_ = 0;
};

class TReplayServer : public VObject {
 public:
  using TPlayEndEvent = std::function<void(int32_t)>;

  TReplayServer(const std::filesystem::path& fileName, std::unique_ptr<IIntervalTimer> timer);

  TReceivedMsgsEx& Recorder() { return recorder_; }
  TReplayReadFileEx& Player() { return player_; }
  // Gives the player the recorder's own UI line, guild line and affiche line.
  void HandOverLiveState();
  void SetOnPlayEnd(TPlayEndEvent event) { onPlayEnd_ = std::move(event); }

 private:
  TReceivedMsgsEx recorder_;
  TReplayReadFileEx player_;
  TPlayEndEvent onPlayEnd_;
};

// The one replay server; nullptr while replays are not written.
TReplayServer* ReplayServer();
// Creates it on ReplayFilePath("KRT") when the local setting IsWriteReplayFile is on, and
// hands its recorder to the debug log. Without a timer the playback runs on one of the
// installed factory (the window timer).
void CreateReplayServer(std::unique_ptr<IIntervalTimer> timer);
// Takes the recorder back from the debug log and frees the server.
void FreeReplayServer();
