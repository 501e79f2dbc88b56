#pragma once
// The crash line's upload: a multipart form posted to the crash-report endpoint of the
// platform's service, "password" (the upload access code, only when one is set) and then
// "msg" (the crash line). The reply is not used.

#include <string>
#include <string_view>

inline constexpr std::string_view kCrashReportPath = "/clientLog/clientLog.php";

// Deployment settings of the platform's service.
struct TCrashReportSettings {
  // "host", "host:port" or with the scheme, "https://host"; empty: nothing is uploaded.
  std::string Server;
  // The number the endpoint expects; empty: the form has no "password" field.
  std::string AccessCode;
  long TimeoutMs = 10000;  // the upload blocks the GUI thread
};
void SetCrashReportSettings(TCrashReportSettings settings);
TCrashReportSettings CrashReportSettings();

// The endpoint's address for a server setting ("http://" unless it names a scheme).
std::string CrashReportUrl(std::string_view server);

// True when the endpoint accepted the form. Never throws; a failure goes to the debugger
// output (without the access code).
bool SendCrashReport(std::string_view crashLine);
