#pragma once
// The crash report: an error that reaches the application's message loop (no guard caught
// it) is written as one crash line to "cError.log", uploaded, and the user is asked whether
// to end the program; the eighth such error of a run ends the process at once.
//
// The crash line is "|A=" caption "|U=" user "|D=" code location "|S=" system "|I=" last
// failed message "|K=" current game "|E=" class ":" message, with every NUL, LF and CR
// replaced by "_".

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The three texts of the crash line that others keep up to date (GBK).
void SetCrashReportUser(std::string_view userName);
// The name of the last message whose handler raised; the dispatcher calls it.
void SetCrashReportLastFailedMessage(std::string_view messageName);
// Field 1 of the last "[sg_QiJu_ID]".
void SetCrashReportGameId(std::string_view gameId);

struct TCrashReportContext {
  std::string User;
  std::string LastFailedMessage;
  std::string GameId;
};
TCrashReportContext CrashReportContext();

// "file$OFFSET": the loaded file holding the address (without its folder), "$" and the
// offset inside it in upper-case hex, at least eight digits. An address in no loaded file
// names the program itself with the address minus 0x1000.
std::string CrashCodeLocation(const void* address);

// uname's system name and release in brackets, "Linux(6.1.0-18-amd64)", then "x64" on a
// 64-bit x86 machine.
std::string CrashSystemName();

// The error's class name as the source spells it, "std::runtime_error", "EConvertError".
std::string ErrorClassName(const std::exception& error);

std::string BuildCrashLine(std::string_view caption, const TCrashReportContext& context,
                           std::string_view codeLocation, std::string_view systemName,
                           std::string_view className, std::string_view message);

// "程序检测到一个运行时错误！要终止该程序的运行吗? " CR LF CR LF "错误描述:" class ":" message.
std::string CrashQuestionText(std::string_view className, std::string_view message);

// What the crash handler asks of the application shell. Every member may stay empty.
struct TCrashHandlerHooks {
  // The main form's caption; nullopt while there is no main form.
  std::function<std::optional<std::string>()> MainFormCaption;
  std::string ApplicationTitle;
  // The modal box with OK and Cancel and the error icon; true for OK. Empty: Cancel.
  std::function<bool(std::string_view caption, std::string_view text)> AskTerminate;
  // Cancel: the standard error display of the error.
  std::function<void(const std::exception& error)> ShowError;
  // OK: the application is asked to end (its main form shuts down as usual).
  std::function<void()> Terminate;
  // The crash line's upload; empty: SendCrashReport.
  std::function<void(std::string_view crashLine)> Upload;
  // The eighth error; empty: EndProcessNow.
  std::function<void(int exitCode)> EndProcess;
};

void InstallCrashHandler(TCrashHandlerHooks hooks);
// Forgets the hooks and clears the three context texts.
void RemoveCrashHandler();
// InstallCrashHandler has run since the last RemoveCrashHandler.
bool CrashHandlerInstalled();

// The application's exception event. address: where the error arose, when the shell
// knows; nullptr names the caller of this function.
void HandleApplicationException(const std::exception& error, const void* address = nullptr);

// How many errors have reached the handler in this run; tests reset it.
int CrashHandlerCalls();
void ResetCrashHandlerCalls();
