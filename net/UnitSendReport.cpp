/*
 * Uploads a crash line as a form post to the configured server. The settings live in one record
 * guarded by a mutex; SendCrashReport works on a copy, builds the address and the fields from it,
 * and turns failures into false and a line of debugger output.
 */
#include "net/UnitSendReport.h"

#include <mutex>

#include "platform/DebugOutput.h"
#include "platform/HttpClient.h"
#include "platform/TextCodec.h"

namespace {

struct SendState {
  std::mutex mutex;
  TCrashReportSettings settings;
};

// Created at the first call, so it is ready even for a caller that runs during static
// initialisation.
SendState& state() {
  static SendState s;
  return s;
}

}  // namespace

void SetCrashReportSettings(TCrashReportSettings settings) {
  std::lock_guard lock(state().mutex);
  state().settings = std::move(settings);
}

TCrashReportSettings CrashReportSettings() {
  std::lock_guard lock(state().mutex);
  return state().settings;
}

// Trailing slashes are dropped because kCrashReportPath begins with one: "host/" and "host" give
// the same address.
std::string CrashReportUrl(std::string_view server) {
  std::string url(server);
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (url.find("://") == std::string::npos) url.insert(0, "http://");
  return url + std::string(kCrashReportPath);
}

bool SendCrashReport(std::string_view crashLine) {
  // The copy is taken under the lock and the lock released again, so a slow upload does not hold
  // up SetCrashReportSettings.
  TCrashReportSettings settings = CrashReportSettings();
  if (settings.Server.empty()) return false;
  try {
    std::vector<HttpFormField> fields;
    if (!settings.AccessCode.empty()) fields.push_back({"password", settings.AccessCode});
    fields.push_back({"msg", std::string(crashLine)});
    HttpClient client;
    client.SetTimeouts(settings.TimeoutMs, settings.TimeoutMs);
    HttpResult result = client.PostForm(CrashReportUrl(settings.Server), fields);
    if (!result.Ok) DebugOutput("The crash report was not uploaded: " + Utf8ToGbk(result.Error));
    return result.Ok;
  } catch (const std::exception& failure) {
    DebugOutput("The crash report was not uploaded: " + std::string(failure.what()));
    return false;
  }
}
