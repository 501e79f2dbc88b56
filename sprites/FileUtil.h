#pragma once
// The path-delimiter rule of the resource-list loader, on the client's "\" names.

#include <string>
#include <string_view>

// Empty stays empty; a path ending in ":" or "\" is kept; a lone letter is a drive and
// gets ":\"; anything else gets "\".
std::string IncludePathDelimiter(std::string_view path);
