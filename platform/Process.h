#pragma once
// Starting another program and ending this one. Programs are started from an argument
// vector, never through a shell, so no argument can become a command.

#include <filesystem>
#include <string>
#include <vector>

// Starts program (a path to an executable file; the search path is not used) with these
// arguments after its name, in workingFolder when not empty. The child is not waited for.
// False, with why (UTF-8), when it cannot be started.
bool SpawnProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingFolder, std::string& error);

// Ends the process at once with this exit code: no destructors, no handlers at exit.
[[noreturn]] void EndProcessNow(int exitCode);
