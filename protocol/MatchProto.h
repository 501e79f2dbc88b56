#pragma once
// This client's business messages (match and league state) and the split of their names.

#include <string>
#include <string_view>
#include <vector>

// Appends the ten business names in registration order.
void GetMatchBusinessNames(std::vector<std::string>& names);

// The name split at each "_": with at least three parts, kind is the second and the result
// true ("[s_Match_State]" gives "Match"); otherwise false and kind untouched.
bool GetBusinessKind(std::string_view name, std::string& kind);
