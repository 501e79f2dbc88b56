#pragma once
// The launcher's command line, the per-user settings file "Cookie.tmp" and small system
// routines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LocalTime.h"

// The command line: arguments[0] is the program, arguments[1] parameter 1 (the
// launcher's path); a later parameter whose first "&"-separated word is "RondomID=" and
// ten letters or digits gives the launcher id. False with fewer than two parameters;
// otherwise the launcher path is kept, and with an id the hand-over block is read into the
// logon data: true when one was read.
bool ReadLauncherCommandLine(const std::vector<std::string>& arguments);
// The launcher id of a command line; empty when none is given (or it is not a plain id).
std::string FindLauncherId(const std::vector<std::string>& arguments);

// At exit: the logon goes back to the launcher through a new hand-over block (never on its
// command line), the launcher is started with "RondomID=" + id and the block is held until
// the launcher takes it or 20 s have passed. False when there is no launcher or no block.
bool HandLogonBackToLauncher();

// "Cookie.tmp" in the folder above the program folder; section "PXN", key
// user + "_" + game code + setting name.
std::filesystem::path CookieFilePath();
// Never throws: a value that cannot be stored is logged and left out.
void WriteCookieInt(std::string_view user, std::string_view gameCode, std::string_view setting, int32_t value);
int32_t ReadCookieInt(std::string_view user, std::string_view gameCode, std::string_view setting,
                      int32_t defaultValue);

// "yyyy-mm-dd hh:nn:ss" (any characters at the five separator places): the date and time.
// Any other text gives 2000-01-01 00:00:00; a field out of range throws EConvertError.
LocalDateTime ParseDateTime19(std::string_view text);

// head := the text before the first separator, text := the rest after it; without a
// separator head := the whole text and text := "".
void SplitFirst(std::string& text, std::string_view separator, std::string& head);

// Starts the program with these parameters in its own folder; failures are logged and
// otherwise ignored.
void ShellOpen(const std::filesystem::path& file, const std::vector<std::string>& parameters);
