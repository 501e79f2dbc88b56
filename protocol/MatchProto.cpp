/*
 * Holds the fixed table of bracketed match and league message names, and cuts the kind out of such
 * a name by plain text search so a controller can route on it.
 */
#include "protocol/MatchProto.h"

namespace {

constexpr std::string_view kMatchBusinessNames[] = {
    "[s_Match_State]",  "[s_Match_QueueNum]", "[s_Match_QueueFail]",       "[s_Match_Begin]",
    "[s_Match_Update]", "[s_Match_Finish]",   "[s_Match_LastRank]",        "[s_RegionMatch_Curr_Rank]",
    "[s_RegionMatch_Final_Rank]", "[s_Player_Money]",
};

}  // namespace

void GetMatchBusinessNames(std::vector<std::string>& names) {
  for (std::string_view name : kMatchBusinessNames) names.emplace_back(name);
}

bool GetBusinessKind(std::string_view name, std::string& kind) {
  // "[s_RegionMatch_Curr_Rank]" has its first "_" at 2 and the next at 14, so the 11 characters
  // from 3 on give "RegionMatch".
  size_t first = name.find('_');
  if (first == std::string_view::npos) return false;
  size_t second = name.find('_', first + 1);
  if (second == std::string_view::npos) return false;
  kind = std::string(name.substr(first + 1, second - first - 1));
  return true;
}
