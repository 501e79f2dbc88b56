/*
 * Turns an exception into one line of text, logs and uploads it, then lets the user choose between
 * going on and ending the program. HandleApplicationException drives it all: it counts the error,
 * copies the hooks, has the small text builders make the line, and calls the hooks. Hooks and
 * context texts share one mutex, which is released before a hook or builder runs. The error count
 * is a separate atomic, so removing the handler does not restart it.
 */
#include "net/ExceptionReport.h"

#include <cxxabi.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "net/DebugLog.h"
#include "net/UnitSendReport.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SystemInfo.h"
#include "platform/TextCodec.h"

namespace {

// This many errors are reported; the next one ends the process.
constexpr int kReportedErrors = 7;
// Subtracted from an address that lies in no loaded file: 0x5000 is shown as 00004000.
constexpr uintptr_t kProgramImageOffset = 0x1000;

struct CrashState {
  std::mutex mutex;
  TCrashReportContext context;
  TCrashHandlerHooks hooks;
  bool installed = false;
};

// Built on first use, so a setter may run before InstallCrashHandler and its text is still kept.
CrashState& state() {
  static CrashState s;
  return s;
}

std::atomic<int> calls{0};

// Pads to eight digits but never cuts: 0x1a2b becomes "00001A2B", and a longer offset keeps all
// its digits. The buffer holds two digits per byte of the value, so the conversion cannot run out
// of room.
std::string hexOffset(uintptr_t value) {
  char digits[2 * sizeof(uintptr_t)];
  auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), value, 16);
  (void)ec;
  std::string text(digits, end);
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  if (text.size() < 8) text.insert(0, 8 - text.size(), '0');
  return text;
}

// Path bytes as the client's text.
std::string fileNameText(const std::filesystem::path& file) { return Utf8ToGbk(file.filename().string()); }

// Falls back to the application title both when the hook is empty and when it returns nullopt.
// Calls into the shell, so the state mutex must not be held here.
std::string captionOf(const TCrashHandlerHooks& hooks) {
  if (hooks.MainFormCaption)
    if (std::optional<std::string> caption = hooks.MainFormCaption()) return *caption;
  return hooks.ApplicationTitle;
}

}  // namespace

void SetCrashReportUser(std::string_view userName) {
  std::lock_guard lock(state().mutex);
  state().context.User = userName;
}

void SetCrashReportLastFailedMessage(std::string_view messageName) {
  std::lock_guard lock(state().mutex);
  state().context.LastFailedMessage = messageName;
}

void SetCrashReportGameId(std::string_view gameId) {
  std::lock_guard lock(state().mutex);
  state().context.GameId = gameId;
}

// Returns a copy made under the lock, so the caller can read the three texts while other code
// replaces them.
TCrashReportContext CrashReportContext() {
  std::lock_guard lock(state().mutex);
  return state().context;
}

std::string CrashCodeLocation(const void* address) {
  if (std::optional<ModuleAddress> module = FindModuleOfAddress(address))
    return fileNameText(module->File) + "$" + hexOffset(module->Offset);
  std::error_code ignored;
  // The error code overload keeps a failed link read from throwing; the offset is still reported.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ignored);
  return fileNameText(program) + "$" + hexOffset(reinterpret_cast<uintptr_t>(address) - kProgramImageOffset);
}

std::string CrashSystemName() {
  std::optional<OperatingSystemInfo> os = CurrentOperatingSystem();
  if (!os) return "unknown";
  std::string name = os->Name + "(" + os->Release + ")";
  // Only the exact machine name "x86_64" earns the suffix, as in "Linux(6.1.0)x64"; other machines
  // add nothing.
  if (os->Machine == "x86_64") name += "x64";
  return name;
}

std::string ErrorClassName(const std::exception& error) {
  // The reference is to a polymorphic type, so typeid yields the class of the object thrown and
  // not std::exception.
  const char* mangled = typeid(error).name();
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the mangled name is returned, so the report still has a class.
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

std::string BuildCrashLine(std::string_view caption, const TCrashReportContext& context,
                           std::string_view codeLocation, std::string_view systemName,
                           std::string_view className, std::string_view message) {
  std::string line;
  // The seven labels and the colon take 22 bytes, so 64 covers them and the line is built without
  // growing.
  line.reserve(64 + caption.size() + context.User.size() + context.LastFailedMessage.size() +
               context.GameId.size() + codeLocation.size() + systemName.size() + className.size() + message.size());
  line.append("|A=").append(caption);
  line.append("|U=").append(context.User);
  line.append("|D=").append(codeLocation);
  line.append("|S=").append(systemName);
  line.append("|I=").append(context.LastFailedMessage);
  line.append("|K=").append(context.GameId);
  line.append("|E=").append(className).append(":").append(message);
  // None of these bytes is ever the second byte of a GBK character.
  for (char& c : line)
    if (c == '\0' || c == '\n' || c == '\r') c = '_';
  return line;
}

std::string CrashQuestionText(std::string_view className, std::string_view message) {
  return Gbk("程序检测到一个运行时错误！要终止该程序的运行吗? ") + "\r\n\r\n" + Gbk("错误描述:") +
         std::string(className) + ":" + std::string(message);
}

// Replaces earlier hooks as a whole but leaves the context texts alone, so a user name set before
// the install survives it.
void InstallCrashHandler(TCrashHandlerHooks hooks) {
  std::lock_guard lock(state().mutex);
  state().hooks = std::move(hooks);
  state().installed = true;
}

void RemoveCrashHandler() {
  std::lock_guard lock(state().mutex);
  state().hooks = {};
  state().context = {};
  state().installed = false;
}

bool CrashHandlerInstalled() {
  std::lock_guard lock(state().mutex);
  return state().installed;
}

void HandleApplicationException(const std::exception& error, const void* address) {
  // This must be asked in this very function: inside a helper, the return address would point back
  // into this handler.
  if (!address) address = __builtin_return_address(0);
  // fetch_add returns the count before this error: the first sees 0, the seventh 6, and the eighth
  // sees 7 and takes the ending branch below.
  int earlier = calls.fetch_add(1);
  TCrashHandlerHooks hooks;
  {
    // The hooks are copied so that they run unlocked. The mutex is not recursive, and
    // CrashReportContext below takes it again, as would a hook that calls a setter.
    std::lock_guard lock(state().mutex);
    hooks = state().hooks;
  }
  if (earlier >= kReportedErrors) {
    if (hooks.EndProcess) hooks.EndProcess(1);
    else EndProcessNow(1);
    // Needed when the EndProcess hook returns, as a test's may; without it the error would be
    // reported after all.
    return;
  }
  // Class and message are taken outside the try block because the question to the user needs them
  // even when the report fails.
  std::string className = ErrorClassName(error);
  std::string message = error.what();
  std::string caption = captionOf(hooks);
  // A failure while reporting must not replace the original error, so it goes to the debug output
  // and the user is still asked.
  try {
    std::string line = BuildCrashLine(caption, CrashReportContext(), CrashCodeLocation(address), CrashSystemName(),
                                      className, message);
    // The log comes before the upload, so a failing upload leaves the line on disk.
    WriteErrorLog(line);
    if (hooks.Upload) hooks.Upload(line);
    else SendCrashReport(line);
  } catch (const std::exception& failure) {
    DebugOutput("The crash report failed: " + std::string(failure.what()));
  } catch (...) {
    DebugOutput("The crash report failed");
  }
  // With no AskTerminate hook this is false, which counts as Cancel: the error is shown and the
  // program goes on.
  bool terminate = hooks.AskTerminate && hooks.AskTerminate(hooks.ApplicationTitle, CrashQuestionText(className, message));
  if (!terminate) {
    if (hooks.ShowError) hooks.ShowError(error);
  } else if (hooks.Terminate) {
    hooks.Terminate();
  }
}

int CrashHandlerCalls() { return calls.load(); }
// After a reset the next error counts as the first again, with seven reports ahead of it.
void ResetCrashHandlerCalls() { calls = 0; }
