#pragma once
// The shared-replay argument: a web page starts the client with
// "Qi_Ju_ID=<game id>&Reply_ID=<reply id>" to play one recorded game at once. The argument
// comes from outside: ids with characters other than the ones below are refused.

#include <array>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kSharedGameIdKey = "Qi_Ju_ID=";
inline constexpr std::string_view kSharedReplyIdKey = "Reply_ID=";
inline constexpr size_t kSharedGameIdLength = 80;
inline constexpr size_t kSharedReplyIdLength = 40;
inline constexpr size_t kSharedGameIdPartLength = 20;

struct TSharedReplayParams {
  std::string GameId;   // letters, digits, "_", "." and "-"
  std::string ReplyId;  // letters and digits
  bool operator==(const TSharedReplayParams&) const = default;
};

// The first argument holding both keys, split at "&": the text after the first word's
// 9-character key (at most 80 characters) is the game id, the text after the second's (at
// most 40) the reply id. Both empty without such an argument, or when either id is empty
// or holds a character it may not.
TSharedReplayParams ReadSharedReplayArgument(const std::vector<std::string>& arguments);

// Six parts of a game id split at "_", each cut to 20 characters; missing ones are empty.
std::array<std::string, 6> SplitSharedGameId(std::string_view gameId);

// Whether the program's command line asks for a shared replay; read once, then kept.
bool HasSharedReplayParams();
// The six parts of the shared game id in this argument order; all empty without one.
void GetSharedReplayParams(std::string& part3, std::string& part4, std::string& part5, std::string& part6,
                           std::string& part1, std::string& part2);
