#include "net/DebugLog.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "foundation/LocalCfg.h"
#include "net/GameMessageFormat.h"
#include "platform/DebugOutput.h"
#include "platform/SharedFile.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::string_view kShownCarriageReturn = "{/#13/}";

// The logon carries the password word, later its digest, in field 1; the server's answer
// carries the session key bytes in field 1.
constexpr size_t kSecretField = 1;
bool holdsSecret(std::string_view name) { return name == "[ch_Logon]" || name == "[sh_Logon_Validate]"; }

struct LogState {
  std::mutex mutex;
  std::string prefix = "_";
  IReplayRecorder* recorder = nullptr;
  bool errorLogFailing = false;
  bool debugLogFailing = false;
};

LogState& state() {
  static LogState s;
  return s;
}

// Reports the first failure of a run of failures; a success ends the run.
void noteResult(const std::optional<std::string>& error, bool& failing, std::string_view log) {
  if (!error) {
    failing = false;
    return;
  }
  if (failing) return;
  failing = true;
  DebugOutput(std::string(log) + " is not written: " + Utf8ToGbk(*error));
}

std::string showCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == kFieldSeparator) out += kShownCarriageReturn;
    else out += c;
  }
  return out;
}

// The logon exchange (the logon word, the session key list, the enciphered logon that
// both together decipher) is no part of a game, and a replay file is shared.
bool isLogonExchange(std::string_view text) {
  return text.substr(0, kFlagLength) == kCipherFlag || holdsSecret(ParseGameMessage(text).Name);
}

IReplayRecorder* replayRecorder(std::string_view text) {
  if (!LocalCfg.IsWriteReplayFile || isLogonExchange(text)) return nullptr;
  std::lock_guard lock(state().mutex);
  return state().recorder;
}

}  // namespace

void SetReplayRecorder(IReplayRecorder* recorder) {
  std::lock_guard lock(state().mutex);
  state().recorder = recorder;
}

std::string LogTimeStamp() { return FormatLocalDateTime(CurrentLocalTime()); }

void WriteErrorLog(std::string_view text) {
  std::string line(text);
  line += '\n';
  auto error = AppendToSharedFile(std::filesystem::path(kErrorLogName), line, kErrorLogMaxBytes);
  std::lock_guard lock(state().mutex);
  noteResult(error, state().errorLogFailing, kErrorLogName);
}

void WriteErrorLogLine(std::string_view label, std::string_view text) {
  WriteErrorLog(LogTimeStamp() + " " + std::string(label) + " " + std::string(text));
}

void WriteErrorLogList(std::string_view label, const std::vector<std::string>& lines) {
  if (lines.size() > kSecretField + 1 && holdsSecret(lines[0])) {
    std::vector<std::string> masked = lines;
    masked[kSecretField + 1] = std::string(kMaskedField);  // line 0 is the name
    WriteErrorLogLine(label, JoinMessageLines(masked, kShownCarriageReturn));
    return;
  }
  WriteErrorLogLine(label, JoinMessageLines(lines, kShownCarriageReturn));
}

std::string JoinMessageLines(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i >= 2) out += separator;
    out += lines[i];
  }
  return out;
}

std::string DebugLogFileName(std::string_view prefix, const LocalDateTime& day) {
  return std::string(prefix) + "c" + FormatLocalDate(day, '_') + ".log";
}

std::string CurrentDebugLogFileName() {
  LocalDateTime now = CurrentLocalTime();
  std::lock_guard lock(state().mutex);
  return DebugLogFileName(state().prefix, now);
}

void WriteDebugLogC(std::string_view text) {
  if (!LocalCfg.IsWriteDebugLog) return;
  std::string line(text);
  line += '\n';
  // The prefix is a GBK user name; the file system gets its UTF-8 form.
  auto error = AppendToSharedFile(std::filesystem::path(GbkToUtf8(CurrentDebugLogFileName())), line, UINT64_MAX);
  std::lock_guard lock(state().mutex);
  noteResult(error, state().debugLogFailing, "The debug log");
}

void SetDebugLogPrefix(std::string_view userName) {
  std::string prefix;
  for (size_t i = 0; i < userName.size();) {
    size_t n = GbkCharLength(userName, i);
    std::string_view c = userName.substr(i, n);
    if (n == 1 && std::string_view("*/:<>?\\|", 8).find(c[0]) != std::string_view::npos) prefix += '_';
    else if (n == 1 && c[0] == '\0') prefix += '_';  // would cut the file name short
    else prefix += c;
    i += n;
  }
  prefix += "__";
  std::lock_guard lock(state().mutex);
  state().prefix = std::move(prefix);
}

std::string MaskSecretFields(std::string_view text) {
  TParsedGameMessage message = ParseGameMessage(text);
  if (!holdsSecret(message.Name) || message.Fields.size() <= kSecretField) return std::string(text);
  message.Fields[kSecretField] = std::string(kMaskedField);
  // Everything up to the name as it was, then the fields joined again as the parse split them.
  std::string out(text.substr(0, text.find('[') + message.Name.size()));
  for (size_t i = 0; i < message.Fields.size(); ++i) {
    if (i > 0) out += kFieldSeparator;
    out += message.Fields[i];
  }
  return out;
}

void LogSent(std::string_view text) {
  if (LocalCfg.IsWriteDebugLog) {
    // The enciphered logon holds the digest, and the session key is in the log beside it.
    std::string shown = text.substr(0, kFlagLength) == kCipherFlag ? std::string(kCipherFlag) + std::string(kMaskedField)
                                                                     : MaskSecretFields(text);
    WriteDebugLogC(LogTimeStamp() + " Send    : " + shown);
  }
  if (IReplayRecorder* recorder = replayRecorder(text)) recorder->AddLine(text, false);
}

void LogReceived(std::string_view text) {
  if (IReplayRecorder* recorder = replayRecorder(text)) recorder->AddLine(text, true);
  if (LocalCfg.IsWriteDebugLog) WriteDebugLogC(LogTimeStamp() + " Received:" + showCarriageReturns(MaskSecretFields(text)));
}
