/*
 * Finds a shared replay's two ids in the program's arguments and splits the game id into six
 * parts. The arguments are parsed on first use and the result is kept, so HasSharedReplayParams
 * and GetSharedReplayParams see the same values.
 */
#include "model/VemmoReplay.h"

#include <algorithm>

#include "platform/CommandLine.h"
#include "platform/DebugOutput.h"

namespace {

bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// An empty text passes, so the caller tests for emptiness separately. The "_" is allowed because
// it separates the parts of the id.
bool isGameIdText(std::string_view text) {
  for (char c : text)
    if (!isAsciiAlnum(c) && c != '_' && c != '.' && c != '-') return false;
  return true;
}

bool isReplyIdText(std::string_view text) {
  for (char c : text)
    if (!isAsciiAlnum(c)) return false;
  return true;
}

// The text of a word after its key's place, cut to length.
std::string afterKey(std::string_view word, size_t keyLength, size_t length) {
  if (word.size() <= keyLength) return {};
  return std::string(word.substr(keyLength, length));
}

// The returned reference stays valid until the program ends.
const TSharedReplayParams& commandLineParams() {
  static const TSharedReplayParams params = ReadSharedReplayArgument(ProgramArguments());
  return params;
}

}  // namespace

TSharedReplayParams ReadSharedReplayArgument(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // The first argument that contains both keys decides; if its ids turn out unusable, later
    // arguments are not tried.
    if (argument.find(kSharedGameIdKey) == std::string::npos || argument.find(kSharedReplyIdKey) == std::string::npos)
      continue;
    const std::string_view text(argument);
    const size_t amp = text.find('&');
    const std::string_view first = text.substr(0, amp);
    std::string_view second;
    // For "A=x&B=y&c" the signs stand at 3 and 7, so 7 - 3 - 1 = 3 characters are taken: "B=y".
    // Without a second "&" the count becomes huge and substr stops at the end of the text.
    if (amp != std::string_view::npos) second = text.substr(amp + 1, text.find('&', amp + 1) - amp - 1);
    TSharedReplayParams params;
    params.GameId = afterKey(first, kSharedGameIdKey.size(), kSharedGameIdLength);
    params.ReplyId = afterKey(second, kSharedReplyIdKey.size(), kSharedReplyIdLength);
    if (params.GameId.empty() || params.ReplyId.empty()) return {};
    if (!isGameIdText(params.GameId) || !isReplyIdText(params.ReplyId)) {
      DebugOutput("Shared replay: the argument's ids hold characters an id cannot have; no replay is started");
      return {};
    }
    return params;
  }
  return {};
}

std::array<std::string, 6> SplitSharedGameId(std::string_view gameId) {
  std::array<std::string, 6> parts;
  size_t start = 0;
  for (std::string& part : parts) {
    // After the last part start is one past the size, which ends the loop and leaves the remaining
    // parts empty. "a_b__d" gives "a", "b", "", "d", "", ""; text after a sixth "_" is dropped.
    if (start > gameId.size()) break;
    size_t end = gameId.find('_', start);
    if (end == std::string_view::npos) end = gameId.size();
    part = std::string(gameId.substr(start, std::min(end - start, kSharedGameIdPartLength)));
    start = end + 1;
  }
  return parts;
}

bool HasSharedReplayParams() {
  const TSharedReplayParams& params = commandLineParams();
  return !params.GameId.empty() && !params.ReplyId.empty();
}

// Parts 3 to 6 come before 1 and 2 in the parameter list, and as all are strings the compiler
// cannot catch a mix-up. Without a shared replay all six are set to empty.
void GetSharedReplayParams(std::string& Part3, std::string& Part4, std::string& Part5, std::string& Part6,
                           std::string& Part1, std::string& Part2) {
  const std::array<std::string, 6> parts = SplitSharedGameId(commandLineParams().GameId);
  Part1 = parts[0];
  Part2 = parts[1];
  Part3 = parts[2];
  Part4 = parts[3];
  Part5 = parts[4];
  Part6 = parts[5];
}
