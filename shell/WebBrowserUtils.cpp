/*
 * Decides where a web address is opened and reads what a page sends to the client. OpenWebPage
 * chooses the signing by kind: the store address is signed at once, while consortia and shop pages
 * go through GetLoginWeb, which hands the result to openSignedPage. These routes end in
 * OpenBrowserWindow or RunProgram, which prefer an installed hook to the default. The host check
 * behind bridge commands and activities signing compares a parsed host with those in LocalCfg,
 * read anew on each call. The hooks are shared state behind a mutex.
 */
#include "shell/WebBrowserUtils.h"

#include <charconv>
#include <mutex>
#include <utility>

#include "foundation/LocalCfg.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "platform/WebAddress.h"
#include "shell/LoginForm.h"
#include "shell/LoginWeb.h"
#include "shell/ServerProcess.h"
#include "shell/SsoCertificate.h"
#include "shell/SystemTool.h"
#include "shell/WebBrowserForm.h"

namespace {

constexpr std::string_view kCommandPrefix = "command:";
constexpr std::string_view kActivitiesSeparator = "{/#13/}";
constexpr int32_t kBrowserWindowWidth = 1024;
constexpr int32_t kBrowserWindowHeight = 768;

std::mutex& hooksLock() {
  static std::mutex lock;
  return lock;
}

TWebPageHooks& hooks() {
  static TWebPageHooks h;
  return h;
}

// Returns a copy, so the lock is free again before a hook is called. A hook can then replace the
// hooks without a deadlock, and the one being run stays alive until it returns.
TWebPageHooks currentHooks() {
  std::lock_guard<std::mutex> hold(hooksLock());
  return hooks();
}

// The value 0 to 15, or -1 for any other character, which is how httpDecoded recognises a "%" to
// be left alone.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The usual HTTP decoding: "%XX" is the byte, "+" a blank; a "%" without two hex digits
// stays as it is.
std::string httpDecoded(std::string_view s) {
  // "a%2Cb+c%4" becomes "a,b c%4": the last "%" has one character after it, so it is copied
  // unchanged.
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Bytes are compared as unsigned: where char is signed, GBK bytes from 0x80 up would be negative
// and be cut off as blanks.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

bool hasPrefixNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && GbkEqualsNoCase(s.substr(0, prefix.size()), prefix);
}

void defaultBrowserWindow(const std::string& url, const std::string& userName, const std::string& digest, bool modal,
                          int32_t height, int32_t width) {
  // False means no form was made, so the fallback cannot open the page twice.
  if (OpenWebBrowserForm(url, userName, digest, modal, height, width)) return;
  // Without the web engine the page goes to the system's browser.
  // The address may carry a sign-on key, so it is not logged.
  DebugOutput("web page: no browser window, the page goes to the system's browser");
  RunProgram(2, url);
}

// Called by the signed login with the finished address; params are those OpenWebPage gave to
// Start, so the mode chosen there still decides between the window and RunProgram.
void openSignedPage(const std::string& address, const TBrowserParams& params) {
  if (params.Mode == 0)
    OpenBrowserWindow(address, params.UserName, params.PasswordDigest, true, kBrowserWindowHeight,
                      kBrowserWindowWidth);
  else
    RunProgram(params.Mode, address);
}

}  // namespace

bool ParseBridgeCommand(std::string_view address, TBridgeCommand& command) {
  // The order matters: the UTF-8 bytes exist only after the %-decoding, and the prefix and comma
  // are looked for in the decoded text. "command:Buy%2C5" therefore gives the name "Buy" and the
  // parameters "5". Blanks are trimmed before decoding, so an encoded blank at the end is kept.
  const std::string text = Utf8ToGbk(httpDecoded(trimmed(address)));
  if (!hasPrefixNoCase(text, kCommandPrefix)) return false;
  const std::string_view rest = std::string_view(text).substr(kCommandPrefix.size());
  // The first comma splits, later ones belong to the parameters: "command:Open,1,2" gives "Open"
  // and "1,2". Without a comma, command is left untouched.
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  command.Name = std::string(rest.substr(0, comma));
  command.Params = std::string(rest.substr(comma + 1));
  return true;
}

bool IsActivitiesPageCommand(std::string_view name) { return GbkEqualsNoCase(name, "ActivitiesPage"); }

TActivitiesPage ParseActivitiesPage(std::string_view params) {
  TActivitiesPage page;
  std::string_view mode = params;
  std::string_view address;
  const size_t first = params.find(kActivitiesSeparator);
  if (first != std::string_view::npos) {
    mode = params.substr(0, first);
    address = params.substr(first + kActivitiesSeparator.size());
    const size_t second = address.find(kActivitiesSeparator);
    if (second != std::string_view::npos) address = address.substr(0, second);
  }
  if (mode == "IE")
    page.Mode = TActivitiesMode::Outside;
  else if (mode == "Embed")
    page.Mode = TActivitiesMode::Embed;
  else
    page.Mode = TActivitiesMode::System;
  page.Address = std::string(address);
  return page;
}

bool WebHostOf(std::string_view address, std::string& host) {
  address = trimmed(address);
  size_t start = 0;
  if (hasPrefixNoCase(address, "http://"))
    start = 7;
  else if (hasPrefixNoCase(address, "https://"))
    start = 8;
  else
    return false;
  std::string_view authority = address.substr(start);
  // A backslash ends the host too, because browsers read it as a slash in http addresses; the host
  // found here then agrees with the one they would contact.
  const size_t end = authority.find_first_of("/?#\\");
  if (end != std::string_view::npos) authority = authority.substr(0, end);
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view name = authority;
  if (!name.empty() && name.front() == '[') {
    // The colons inside brackets belong to an IPv6 address, so the cut is made at the bracket:
    // "[::1]:80" gives "[::1]".
    const size_t close = name.find(']');
    if (close == std::string_view::npos) return false;
    name = name.substr(0, close + 1);
  } else {
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) name = name.substr(0, colon);
  }
  if (name.empty()) return false;
  host = GbkLowerAscii(name);
  return true;
}

std::vector<std::string> ConfiguredWebHosts() {
  const TLocalCfg& c = LocalCfg;
  const std::string* addresses[] = {
      &c.BankURL,          &c.ShopURL,           &c.RegularURL,    &c.GuideURL,        &c.HostSeverURL,
      &c.ModelsURL,        &c.HomePageURL,       &c.CACURL,        &c.ForumURL,        &c.MatchURL,
      &c.BindEmailURL,     &c.ConsortiaURL,      &c.AreaMatchURL,  &c.ZelvarLeagueURL, &c.LoginWebURL,
      &c.AutoLoginWebURL,  &c.TouSuZiXunWebURL,  &c.VemmoWebURL,   &c.VemmoPlayURL,    &c.VemmoGameDataURL,
      &c.CertificateKeyURL, &c.CertificateURL,   &c.CheckCertificateURL, &c.MatchApiUrl, &c.AreaMatchApiUrl,
      &c.GameRoomAdURL,    &c.SsoJumpURL,        &c.ForgetPassword,
  };
  std::vector<std::string> hosts;
  for (const std::string* address : addresses) {
    std::string host;
    // Empty settings and those that are not http or https addresses add no host.
    if (!WebHostOf(*address, host)) continue;
    bool known = false;
    // WebHostOf has lowered the case already, so plain comparison finds duplicates; the first
    // occurrence keeps its place.
    for (const std::string& h : hosts) known = known || h == host;
    if (!known) hosts.push_back(std::move(host));
  }
  return hosts;
}

bool IsConfiguredWebAddress(std::string_view address) {
  std::string host;
  if (!IsWebAddress(trimmed(address)) || !WebHostOf(address, host)) return false;
  for (const std::string& h : ConfiguredWebHosts())
    if (h == host) return true;
  return false;
}

void SetWebPageHooks(TWebPageHooks h) {
  std::lock_guard<std::mutex> hold(hooksLock());
  hooks() = std::move(h);
}

bool RunProgram(int32_t mode, const std::string& url) {
  const TWebPageHooks h = currentHooks();
  // Checked before the hook is consulted, so a replacement also receives nothing but web
  // addresses.
  if (!IsWebAddress(url)) {
    DebugOutput("web page: not an http or https address, not opened");
    return false;
  }
  if (h.RunProgram) return h.RunProgram(mode, url);
  // There is no "iexplore.exe" here: mode 1 opens in the system's browser as well.
  return OpenWebAddress(url);
}

void OpenBrowserWindow(const std::string& url, const std::string& userName, const std::string& digest, bool modal,
                       int32_t height, int32_t width) {
  const TWebPageHooks h = currentHooks();
  if (h.OpenBrowserWindow)
    h.OpenBrowserWindow(url, userName, digest, modal, height, width);
  else
    defaultBrowserWindow(url, userName, digest, modal, height, width);
}

void OpenWebPage(int32_t kind, int32_t mode, const std::string& url, const std::string& extra,
                 const std::string& passwordDigest, const std::string& userName) {
  switch (kind) {
    case kWebPageStore: {
      std::string address;
      SsoPageUrl(0, url, userName, address, extra, passwordDigest);
      if (mode == 0)
        OpenBrowserWindow(address, userName, passwordDigest, true, kBrowserWindowHeight, kBrowserWindowWidth);
      else
        RunProgram(mode, address);
      return;
    }
    case kWebPageConsortia:
    case kWebPageShop: {
      TBrowserParams params;
      params.Kind = static_cast<uint8_t>(kind);
      params.Mode = static_cast<uint8_t>(mode);
      params.Url = url;
      params.UserName = userName;
      params.PasswordDigest = passwordDigest;
      params.KeyUrlFormat = LocalCfg.LoginWebURL;
      // Set on every start: the process-wide login is made anew after it was freed.
      GetLoginWeb().SetOnOpen(openSignedPage);
      GetLoginWeb().Start(params);
      return;
    }
    case kWebPagePlain:
      // The address goes out unsigned, but the login still travels to the window, where the page's
      // bridge may need it to sign an activities page.
      if (mode == 0)
        OpenBrowserWindow(url, userName, passwordDigest, true, kBrowserWindowHeight, kBrowserWindowWidth);
      else
        RunProgram(mode, url);
      return;
    default:
      return;
  }
}

std::string ActivitiesPageAddress(const std::string& address, const std::string& userName,
                                  const std::string& digest) {
  // An address on another host comes back unchanged, so the login is not used for it;
  // handleCommand still opens it.
  if (!IsConfiguredWebAddress(address)) return address;
  std::string signedAddress;
  SsoPageUrl(0, address, userName, signedAddress, {}, digest);
  return signedAddress;
}

void InstallWebPageOpeners() {
  SetRegisterPageOpener([](const std::string& url) { OpenPlainPage(url); });
  // The help opener gives width first and OpenBrowserWindow takes height first, hence the swap.
  // Help pages get no login and do not block the caller.
  SetHelpPageOpener([](const std::string& url, int32_t width, int32_t height) {
    OpenBrowserWindow(url, {}, {}, false, height, width);
  });
  SetSignedPageOpener([](int32_t kind, const std::string& url, const std::string& userName,
                         const std::string& digest) { OpenWebPage(kind, 0, url, {}, digest, userName); });
}

void UninstallWebPageOpeners() {
  // Each opener set by InstallWebPageOpeners is cleared here; one added there needs its
  // counterpart.
  SetRegisterPageOpener(nullptr);
  SetHelpPageOpener(nullptr);
  SetSignedPageOpener(nullptr);
}

bool ParseWuXingAmount(std::string_view params, int64_t& amount) {
  const size_t separator = params.find(kActivitiesSeparator);
  if (separator == std::string_view::npos) return false;
  const std::string_view number = params.substr(separator + kActivitiesSeparator.size());
  int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The number must fill the rest of the text: "x{/#13/}250" gives 250, while "250 ", "+250", a
  // second separator or a value beyond 64 bits gives false. A minus sign is accepted. On failure
  // amount is not written.
  if (error != std::errc{} || end != number.data() + number.size() || number.empty()) return false;
  amount = value;
  return true;
}

std::string WebLoadFailedText(std::string_view errorText) {
  size_t characters = 0;
  // Steps by GBK characters, not bytes, so a single two-byte character counts as one and still
  // gets the standard text. Counting stops at two, which is all the test needs.
  for (size_t i = 0; i < errorText.size() && characters < 2; i += GbkCharLength(errorText, i)) ++characters;
  if (characters < 2) return Gbk("加载网页失败，请稍后重试！");
  return std::string(errorText);
}
