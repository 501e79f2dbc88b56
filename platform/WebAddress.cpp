/*
 * Checks that a text is an http or https address, converts it from GBK to UTF-8 and hands it to
 * the opener that was set, or to xdg-open when there is none. The check comes first, so a replaced
 * opener is not called for a refused address either. The opener is shared by all threads and is
 * read and replaced under one lock.
 */
#include "platform/WebAddress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/Process.h"
#include "platform/TextCodec.h"

namespace {

std::mutex& openerLock() {
  static std::mutex lock;
  return lock;
}

// Built on first use, so it can be set during static initialisation; hold openerLock while using
// the reference.
TWebAddressOpener& opener() {
  static TWebAddressOpener o;
  return o;
}

bool hasPrefixNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && GbkEqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// xdg-open on the search path; the program is started by its full path, never by name.
std::filesystem::path findXdgOpen() {
  const char* path = std::getenv("PATH");
  // An unset or empty PATH falls back to the usual folders. With "/usr/bin::bin:/bin" only
  // /usr/bin and /bin are tried, in that order.
  std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;  // a relative entry would depend on the folder
    std::filesystem::path candidate = std::filesystem::path(dir) / "xdg-open";
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

// The address is passed as a single argument of its own.
bool openWithXdgOpen(const std::string& address) {
  const std::filesystem::path program = findXdgOpen();
  if (program.empty()) {
    DebugOutput("OpenWebAddress: xdg-open not found");
    return false;
  }
  std::string error;
  if (!SpawnProgram(program, {address}, {}, error)) {
    DebugOutput("OpenWebAddress: " + Utf8ToGbk(error));
    return false;
  }
  return true;
}

// What a log line shows of a refused address: control characters would break the line.
std::string printable(std::string_view s) {
  std::string out(s.substr(0, 200));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace

bool IsWebAddress(std::string_view address) {
  size_t rest = 0;
  if (hasPrefixNoCase(address, "http://"))
    rest = 7;
  else if (hasPrefixNoCase(address, "https://"))
    rest = 8;
  else
    return false;
  // The scheme alone is refused; something must follow it.
  if (address.size() <= rest) return false;
  for (const char c : address) {
    // Without the unsigned cast, GBK bytes could be negative and fail the test below; as they are,
    // bytes from 0x80 up pass.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x21 || b == 0x7F) return false;
  }
  return true;
}

void SetWebAddressOpener(TWebAddressOpener o) {
  std::lock_guard<std::mutex> hold(openerLock());
  opener() = std::move(o);
}

bool OpenWebAddress(std::string_view address) {
  if (!IsWebAddress(address)) {
    DebugOutput("OpenWebAddress: not an http or https address, ignored: " + printable(address));
    return false;
  }
  TWebAddressOpener current;
  {
    // Only the copy is made under the lock; the opener runs after its release, so it may call
    // SetWebAddressOpener itself without a deadlock.
    std::lock_guard<std::mutex> hold(openerLock());
    current = opener();
  }
  const std::string utf8 = GbkToUtf8(address);
  return current ? current(utf8) : openWithXdgOpen(utf8);
}
