/*
 * Plays the practice hall's messages through the client's debug log and returns the bytes of the
 * file that results. The log settings, the clock and the current folder belong to the whole
 * process, so KitSampleLog keeps one TScratchLog alive from the first logged message until the
 * bytes are read. Messages go in as start, chat line sent, answer.
 */
#include "tools/kit/KitSampleLog.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "foundation/LocalCfg.h"
#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"
#include "platform/LocalTime.h"
#include "platform/TextCodec.h"
#include "tools/practice-server/PracticeHall.h"
#include "tools/practice-server/PracticeServer.h"

namespace {

constexpr const char* kSampleUser = "e2e";

// The debug log writes into the current folder: a scratch one for the time of the writing,
// with the settings, the clock and the folder put back however it ends.
class TScratchLog {
 public:
  TScratchLog() : savedCfg_(LocalCfg), savedFolder_(std::filesystem::current_path()) {
    folder_ = std::filesystem::temp_directory_path() / ("korvath-kit-log-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    // Each reading moves the clock on by one second, so a stamp depends only on how many readings
    // came before: the 65th gives 20:01:04.
    savedClock_ = SetLocalTimeSource([this] {
      const int n = seconds_++;
      return LocalDateTime{2026, 12, 19, 20, n / 60 % 60, n % 60};
    });
    LocalCfg.IsWriteDebugLog = true;
    LocalCfg.IsWriteReplayFile = false;
  }
  ~TScratchLog() {
    LocalCfg = savedCfg_;
    // The lambda holds this object's address, so the saved clock has to be back before the object
    // is gone.
    SetLocalTimeSource(savedClock_);
    std::error_code ec;
    std::filesystem::current_path(savedFolder_, ec);
    std::filesystem::remove_all(folder_, ec);
  }
  TScratchLog(const TScratchLog&) = delete;
  TScratchLog& operator=(const TScratchLog&) = delete;

  std::string Bytes() const {
    // Read this while the object lives, as its destructor deletes the folder; a log that cannot be
    // opened gives an empty string.
    std::ifstream in(folder_ / GbkToUtf8(CurrentDebugLogFileName()), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  TLocalCfg savedCfg_;
  std::filesystem::path savedFolder_;
  std::filesystem::path folder_;
  std::function<LocalDateTime()> savedClock_;
  int seconds_ = 0;
};

void logAll(const std::vector<TPracticeMessage>& messages) {
  for (const TPracticeMessage& m : messages) LogReceived(BuildGameMessage(m.Name, m.Fields));
}

}  // namespace

std::string KitSampleLog() {
  TScratchLog log;
  TPracticeHallState state;
  TPracticeHall hall;
  hall.Name = Gbk("练习场");
  logAll(PracticeHallStart(kSampleUser, hall, state));
  const std::string chat = BuildGameMessage("[ch_Chat]", {"", Gbk("大家好")});
  LogSent(chat);
  logAll(PracticeHallAnswer(chat, kSampleUser, state));
  return log.Bytes();
}
