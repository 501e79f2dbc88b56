#pragma once
// The program's command-line arguments after its own name, byte for byte.

#include <string>
#include <vector>

// Read once from /proc/self/cmdline, unless they were set before.
const std::vector<std::string>& ProgramArguments();
// Replaces the arguments (start-up code that has argv, and tests).
void SetProgramArguments(std::vector<std::string> arguments);
