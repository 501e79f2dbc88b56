#pragma once
// Opening the platform's web pages: in the browser window, in the system's browser, or
// (signed first) as the page kind says; and the page side's bridge ("command:" addresses).
// Only http and https addresses leave the client, and only pages on the configured web
// hosts may talk to it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A "command:" + name + "," + parameters navigation, decoded: trimmed, %-decoded, read as
// UTF-8 and kept as GBK. False (the navigation goes on) for any other address and for one
// without a ",".
struct TBridgeCommand {
  std::string Name;    // GBK
  std::string Params;  // GBK
};
bool ParseBridgeCommand(std::string_view address, TBridgeCommand& command);

// "ActivitiesPage": the parameters are a mode word and an address, separated by "{/#13/}"
// (whatever follows a second separator is dropped).
enum class TActivitiesMode : uint8_t {
  Outside,  // "IE": the outside browser
  Embed,    // "Embed": signed, in the same browser
  System,   // any other word: the system's handler
};
struct TActivitiesPage {
  TActivitiesMode Mode = TActivitiesMode::System;
  std::string Address;
};
bool IsActivitiesPageCommand(std::string_view name);
TActivitiesPage ParseActivitiesPage(std::string_view params);

// The host of an http or https address, lower case, without user info or port; false
// for any other address.
bool WebHostOf(std::string_view address, std::string& host);
// The hosts of the configured web addresses (the LocalCfg settings).
std::vector<std::string> ConfiguredWebHosts();
// An http(s) address whose host is one of the configured ones.
bool IsConfiguredWebAddress(std::string_view address);

// Where pages go. Tests and the browser layer replace them; empty ones fall back to the
// defaults: the browser window (none yet: logged, the page then goes to the system) and
// the system's handler through xdg-open.
struct TWebPageHooks {
  std::function<void(const std::string& url, const std::string& userName, const std::string& digest, bool modal,
                     int32_t height, int32_t width)>
      OpenBrowserWindow;
  std::function<bool(int32_t mode, const std::string& url)> RunProgram;
};
void SetWebPageHooks(TWebPageHooks hooks);

// Mode 1 (an outside browser) and any other mode open the address with the system's
// handler; only http and https addresses, as one argument, never a file or a program.
// False when refused (logged) or not opened.
bool RunProgram(int32_t mode, const std::string& url);

inline constexpr int32_t kWebPageStore = 0;
inline constexpr int32_t kWebPageConsortia = 2;
inline constexpr int32_t kWebPageShop = 4;
inline constexpr int32_t kWebPagePlain = 5;

// Kind 0 signed on (SsoPageUrl), 2 and 4 through the signed login (TLoginWeb), 5 as it is;
// mode 0 the browser window of 1024 x 768, any other mode RunProgram. Other kinds: nothing.
void OpenWebPage(int32_t kind, int32_t mode, const std::string& url, const std::string& extra,
                 const std::string& passwordDigest, const std::string& userName);
void OpenBrowserWindow(const std::string& url, const std::string& userName, const std::string& digest, bool modal,
                       int32_t height, int32_t width);
inline void OpenPlainPage(const std::string& url) { OpenWebPage(kWebPagePlain, 0, url, {}, {}, {}); }

// The address an "ActivitiesPage" of a page is opened at: signed (kind 0) only when it is
// an http(s) address on a configured host; any other goes unsigned, as the page gave it.
std::string ActivitiesPageAddress(const std::string& address, const std::string& userName,
                                  const std::string& digest);

// Hands the page openers of the screens (registration, help, store, guild, avatar shop)
// to these operations.
void InstallWebPageOpeners();
// Takes them back (the screens' buttons then log that no page opener is installed).
void UninstallWebPageOpeners();

// The league page's "updateWuXing": a text, "{/#13/}" and the new money as a 64-bit
// number; false (ignored) without the separator or with anything but a number after it.
bool ParseWuXingAmount(std::string_view params, int64_t& amount);

// What a failed load of the browser window shows (GBK): the engine's text, or
// "加载网页失败，请稍后重试！" when it is shorter than two characters.
std::string WebLoadFailedText(std::string_view errorText);
