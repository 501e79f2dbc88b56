#pragma once
// The debugger output channel: one line per call, to stderr with a fixed prefix.

#include <functional>
#include <string_view>

inline constexpr std::string_view kDebugOutputPrefix = "[korvath] ";

// Writes one line (text is GBK; it is written as UTF-8). Safe from any thread.
void DebugOutput(std::string_view text);

// Tests capture the channel: while a hook is set, lines go to it instead of stderr.
using DebugOutputHook = std::function<void(std::string_view line)>;
void SetDebugOutputHook(DebugOutputHook hook);
