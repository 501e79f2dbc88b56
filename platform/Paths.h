#pragma once
// The program folder and the client's file names. The client writes names with "\"
// relative to its program folder ("pic\hand.cur"); they never depend on where the
// program was started from.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder of /proc/self/exe, unless a test has set another.
const std::filesystem::path& ProgramFolder();
void SetProgramFolder(std::filesystem::path folder);

// The components of a client name, split at "\" and "/" without ever splitting a GBK
// character (whose second byte may be 0x5C); empty components and "." are dropped.
std::vector<std::string> SplitClientName(std::string_view gbkName);

// One of the client's own names (it may climb to the folder above, as "..\Y_Proxy.vol")
// to a path under the program folder. Each component missing under its exact name is
// looked up without regard to ASCII case; a name found nowhere keeps its spelling, so
// it can be created.
std::filesystem::path ClientPath(std::string_view gbkName);

// A name with its components as SplitClientName gives them, "x\.." folded (a leading "..",
// the folder above the program folder, is kept), joined with "\"; a name that starts with
// "/" is an absolute path of this system and is joined with "/".
std::string NormalClientName(std::string_view gbkName);

// The file on disk that a name the client loads (a picture, a resource list, a sound)
// stands for: a name that starts with "/" is that absolute path (NormalClientName's form),
// any other the client's own name under the program folder (ClientPath).
std::filesystem::path DiskPath(std::string_view gbkName);

// A name from outside (a server message, a replay, a web page): refused when it is
// absolute, has a drive prefix or a ".." component, so it never leaves the program's folders.
std::optional<std::filesystem::path> OutsideClientPath(std::string_view gbkName);

// A single plain name that can become part of a path: not empty, no "\" or "/", no ":",
// not "." or "..".
bool IsPlainName(std::string_view gbkName);
