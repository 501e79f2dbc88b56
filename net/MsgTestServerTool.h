#pragma once
// Reading the debug log back: the "Received:" lines of a saved log as the texts the server
// sent, for the message test server (which feeds them to the hall's dispatcher) and the
// practice server (which sends them), so a log that plays in one plays in the other.
// The log writes a received text after "Received:" with its carriage returns shown as
// "{/#13/}"; a line feed inside a text is written as it is and so starts a log line
// without a time stamp: a continuation line.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A log larger than this is refused without being read.
inline constexpr uint64_t kMaxMessageLogBytes = 64u << 20;

// A log that cannot be read or written; what() is UTF-8.
class EMessageLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A log over kMaxMessageLogBytes.
class EMessageLogTooLarge : public EMessageLogError {
 public:
  using EMessageLogError::EMessageLogError;
};

class TMsgTestServerTool {
 public:
  // One leading and then one trailing CR or LF dropped; IsStart when the line holds
  // "Received:", and then Text is what follows its first one; "{/#13/}" becomes CR.
  static void ParseLogLine(std::string_view line, bool& isStart, std::string& text);
  // The line from its first "Received:" to its end, the label included; empty without one.
  static std::string ExtractReceived(std::string_view line);
  // The whole file, read under a shared lock. EMessageLogTooLarge over the bound,
  // EMessageLogError when it cannot be read.
  static std::string LoadFromFile(const std::filesystem::path& fileName);
  // Creates or replaces the file with text (through a temporary file, under the file's
  // lock). EMessageLogError when it cannot be written or text is over the bound.
  static void SaveToFile(std::string_view text, const std::filesystem::path& fileName);

  // A log's lines (split at LF, a CR before it dropped) as the memo keeps them: each
  // received line from its "Received:" on, and each continuation line of a received text
  // as it stands. Sent texts, lock changes, errors and their continuation lines are dropped.
  static std::vector<std::string> ReceivedLines(std::string_view logText);
  // Whether the line starts with the log's time stamp "yyyy-mm-dd hh:mm:ss".
  static bool StartsWithTimeStamp(std::string_view line);
};
