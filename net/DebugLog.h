#pragma once
// The client's two text logs, both in the process's current folder: "cError.log", which
// always receives failures, and the daily debug log (prefix + "c" + "yyyy_mm_dd" + ".log"),
// written only while the local setting IsWriteDebugLog is on, which receives every sent
// and received message. Each line ends with "\n" and starts, where it has one, with a
// time stamp "yyyy-mm-dd hh:mm:ss" in local time.
//
// Logging never fails its caller: a log that cannot be opened or written is skipped, and
// the first failure after a success is reported once on the debugger output.
//
// The password field of a logon, the key material of the logon answer and the enciphered
// logon are written masked; every other text is written byte for byte.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LocalTime.h"

// Where sent and received texts go while the local setting IsWriteReplayFile is on; the
// logon exchange ("[ch_Logon]", "[sh_Logon_Validate]" and every enciphered sent text)
// never does.
class IReplayRecorder {
 public:
  virtual void AddLine(std::string_view text, bool received) = 0;

 protected:
  ~IReplayRecorder() = default;
};
// Borrowed; nullptr when there is none. The owner clears it before the recorder goes.
void SetReplayRecorder(IReplayRecorder* recorder);

inline constexpr std::string_view kErrorLogName = "cError.log";
// "cError.log" up to this size is appended to; a larger one starts anew.
inline constexpr uint64_t kErrorLogMaxBytes = 1048576;
inline constexpr std::string_view kMaskedField = "********";

std::string LogTimeStamp();

void WriteErrorLog(std::string_view text);
void WriteErrorLogLine(std::string_view label, std::string_view text);
// The message's lines (name first) joined as the wire text, carriage returns shown as "{/#13/}".
void WriteErrorLogList(std::string_view label, const std::vector<std::string>& lines);
// Line 0 directly followed by line 1, then separator before each later line.
std::string JoinMessageLines(const std::vector<std::string>& lines, std::string_view separator);

void WriteDebugLogC(std::string_view text);
// Prefix := user name + "__", each of * / : < > ? \ | (and NUL) replaced by "_".
void SetDebugLogPrefix(std::string_view userName);
// The debug log's file name (GBK) for a prefix and a day: prefix + "c" + "yyyy_mm_dd.log".
std::string DebugLogFileName(std::string_view prefix, const LocalDateTime& day);
// The file name of the current prefix and today.
std::string CurrentDebugLogFileName();

void LogSent(std::string_view text);
void LogReceived(std::string_view text);

// The text with the secret fields of the logon exchange masked, for any log.
std::string MaskSecretFields(std::string_view text);
