/*
 * Takes the logon over from the launcher at start, gives it back at exit, and keeps per-user
 * numbers in an ini file. At start the command line yields the launcher path and an id, and the id
 * leads to the hand-over block that fills the shared logon data. The way back uses that same data,
 * so it does nothing unless the path was stored before. The date parser and SplitFirst are
 * independent text helpers.
 */
#include "model/UnitSystemFunc.h"

#include "foundation/Errors.h"
#include "foundation/IniFile.h"
#include "foundation/NumberText.h"
#include "foundation/ProfileIniFile.h"
#include "model/UnitPassword.h"
#include "model/UserLogonData.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::string_view kLauncherIdKey = "RondomID=";
constexpr std::string_view kCookieName = "..\\Cookie.tmp";
constexpr std::string_view kCookieSection = "PXN";

// There is no separator between game code and setting: user "tom", code "12" and setting "Volume"
// give "tom_12Volume".
std::string cookieKey(std::string_view user, std::string_view gameCode, std::string_view setting) {
  return std::string(user) + "_" + std::string(gameCode) + std::string(setting);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int number(std::string_view text, size_t from, size_t count) {
  // The caller has seen that these are digits.
  return ParseInt32(text.substr(from, count)).value_or(0);
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; ParseDateTime19 tests the month before it
// calls this.
int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

}  // namespace

std::string FindLauncherId(const std::vector<std::string>& arguments) {
  // Parameter 1 is the launcher path, so the search starts at index 2.
  for (size_t i = 2; i < arguments.size(); ++i) {
    std::string rest = arguments[i], word;
    SplitFirst(rest, "&", word);
    if (word.rfind(kLauncherIdKey, 0) != 0) continue;
    // Text beyond ten characters is cut: "RondomID=AbCdE123456&x=1" gives the word
    // "RondomID=AbCdE123456" and the id "AbCdE12345". The first parameter with the key decides; a
    // bad id there ends the search.
    std::string id = word.substr(kLauncherIdKey.size(), kLauncherIdLength);
    if (IsLauncherId(id)) return id;
    DebugOutput("Command line: the launcher id is not a plain id");
    return {};
  }
  return {};
}

bool ReadLauncherCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3) return false;  // the program and fewer than two parameters
  TUserLogonData& logon = GetUserLogonData();
  // Stored before the id is looked for, so the path remains known when no block can be read.
  logon.LauncherPath = arguments[1];
  logon.StartedByLauncher = !logon.LauncherPath.empty();
  std::string id = FindLauncherId(arguments);
  if (id.empty()) return false;
  TPasswordCom communicator;
  if (!communicator.ReadBlock(id)) return false;
  logon.LoadFromBlock(communicator.Block());
  return true;
}

// The block is published before the launcher starts, so it is there when the launcher looks for
// it. The communicator must live until WaitTaken returns, because destroying it closes the block.
// The result is true once the block is published, even if the start fails or the wait runs out.
bool HandLogonBackToLauncher() {
  const TUserLogonData& logon = GetUserLogonData();
  if (!logon.StartedByLauncher || logon.LauncherPath.empty()) return false;
  TPasswordCom communicator;
  std::string id;
  if (!HandOverLogon(communicator, false, id)) return false;
  ShellOpen(std::filesystem::path(GbkToUtf8(logon.LauncherPath)), {std::string(kLauncherIdKey) + id});
  communicator.WaitTaken();
  return true;
}

std::filesystem::path CookieFilePath() { return ClientPath(kCookieName); }

void WriteCookieInt(std::string_view user, std::string_view gameCode, std::string_view setting, int32_t value) {
  try {
    // Opened inside the try, so a failure to open the file is caught like a failed write.
    TProfileIniFile ini(CookieFilePath());
    ini.WriteInteger(kCookieSection, cookieKey(user, gameCode, setting), value);
  } catch (const std::exception& failure) {
    DebugOutput("Cookie.tmp: " + std::string(failure.what()));
  }
}

int32_t ReadCookieInt(std::string_view user, std::string_view gameCode, std::string_view setting,
                      int32_t defaultValue) {
  try {
    TProfileIniFile ini(CookieFilePath());
    return ini.ReadInteger(kCookieSection, cookieKey(user, gameCode, setting), defaultValue);
  } catch (const std::exception& failure) {
    DebugOutput("Cookie.tmp: " + std::string(failure.what()));
    return defaultValue;
  }
}

LocalDateTime ParseDateTime19(std::string_view text) {
  std::string_view t = TrimIni(text);
  // Only the length and the digit places decide between the default date and a range check:
  // "2024-2-30" gives the default, while "2024-02-30 10:00:00" has the right shape and throws, as
  // that February has 29 days.
  bool shaped = t.size() == 19;
  for (size_t i = 0; shaped && i < t.size(); ++i)
    if (i != 4 && i != 7 && i != 10 && i != 13 && i != 16 && !isDigit(t[i])) shaped = false;
  if (!shaped) return LocalDateTime{2000, 1, 1, 0, 0, 0};
  LocalDateTime d{number(t, 0, 4), number(t, 5, 2), number(t, 8, 2), number(t, 11, 2), number(t, 14, 2),
                  number(t, 17, 2)};
  // The hour, minute and second need no lower bound, since digits alone cannot give a negative
  // number.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month) ||
      d.hour > 23 || d.minute > 59 || d.second > 59)
    throw EConvertError(NotADateTimeText(t));
  return d;
}

void SplitFirst(std::string& text, std::string_view separator, std::string& head) {
  // An empty separator counts as not found; find would report it at position 0, and a caller
  // splitting in a loop would never advance. Otherwise "a&b&c" gives the head "a" and leaves
  // "b&c".
  size_t at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos) {
    head = std::move(text);
    // A moved-from string has no specified content, so it is emptied explicitly.
    text.clear();
    return;
  }
  head = text.substr(0, at);
  text.erase(0, at + separator.size());
}

void ShellOpen(const std::filesystem::path& file, const std::vector<std::string>& parameters) {
  std::string error;
  if (!SpawnProgram(file, parameters, file.parent_path(), error)) DebugOutput("Cannot start: " + Utf8ToGbk(error));
}
