/*
 * Finds the proxy settings file and turns it into a TSocksInfo record. ReadProxyConfig asks
 * ProxyConfigPath for the file and reads its numbers through integerKey, whose exception it passes
 * on after clearing the record.
 */
#include "shell/ProxyCfg.h"

#include <optional>
#include <string>

#include "foundation/IniFile.h"
#include "foundation/UnitFastIniFile.h"
#include "net/PacketCipher.h"
#include "platform/Paths.h"

namespace {

constexpr std::string_view kSection = "general";

// defaultText stands in only for a missing key; text that is present but not a number throws.
int32_t integerKey(TCustomIniFile& file, std::string_view key, std::string_view defaultText) {
  const std::string text = file.FindValue(kSection, key).value_or(std::string(defaultText));
  const std::optional<int32_t> value = IniTextToInteger(text);
  if (!value) throw EConvertError("'" + text + "' is not a valid integer value (" + std::string(key) + ")");
  return *value;
}

}  // namespace

std::filesystem::path ProxyConfigPath() {
  // With an error code, a failed check counts as a missing file instead of throwing.
  std::error_code ec;
  const std::filesystem::path own = ClientPath("Y_Proxy.vol");
  if (std::filesystem::exists(own, ec)) return own;
  const std::filesystem::path shared = ClientPath("..\\Y_Proxy.vol");
  if (std::filesystem::exists(shared, ec)) return shared;
  return own;
}

void ReadProxyConfig(TSocksInfo& info) {
  info = TSocksInfo{};
  try {
    const std::filesystem::path path = ProxyConfigPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    TFastIniFile file(path);
    // Returning here leaves the other keys unread, so a bad port cannot fail while the proxy is
    // off.
    if (integerKey(file, "IsUseProxy", "0") == 0) return;
    info.UseProxy = 1;
    info.Host = file.ReadString(kSection, "ProxyAddress", "");
    info.Port = integerKey(file, "ProxyPort", "");
    info.Version = integerKey(file, "ProxyLevel", "");
    info.User = file.ReadString(kSection, "ProxyUserName", "");
    info.Password = file.ReadString(kSection, "ProxyPassword", "");
    info.Authenticate = !info.User.empty() || !info.Password.empty();
  } catch (...) {
    // Drops fields already filled, so the caller never sees half a configuration.
    info = TSocksInfo{};
    throw;
  }
}
