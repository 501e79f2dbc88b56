#include "shell/ServerApiQuery.h"

#include <string>

#include "foundation/LocalCfg.h"
#include "net/httpRequest.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"
#include "shell/LoginData.h"
#include "shell/SsoCertificate.h"

namespace {

// The body both queries post: the method with the kept user's lower-cased name.
std::string queryBody(std::string_view method) {
  nlohmann::ordered_json body;
  body["id"] = "server-info";
  body["method"] = std::string(method);
  body["params"] = nlohmann::ordered_json::array({GbkToUtf8(GbkLowerAscii(GetLoginData().UserName))});
  // ServerApiPost takes the client's text; the name came from it, so nothing is lost.
  return Utf8ToGbk(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool resultIsTrue(std::string_view address, std::string_view method, std::string_view path) {
  std::optional<nlohmann::json> json;
  ServerApiPost(address, queryBody(method), json);
  if (!json) return false;
  const nlohmann::json* value = JsonValueAt(*json, path);
  return value && Utf8LowerAscii(JsonValueText(*value)) == "true";
}

}  // namespace

void ServerApiPost(std::string_view address, std::string_view body, std::optional<nlohmann::json>& json) {
  json.reset();
  if (address.empty()) return;
  std::string token;
  if (!GetSsoToken(LocalCfg.AutoLoginWebURL, token) || token.empty()) return;
  ThttpRequest request;
  request.AddHeaderLine("Accept-Encoding: UTF-8");
  request.SetContentType("text/json; charset=UTF-8");
  request.SetTimeouts(kWebConnectTimeoutMs, kWebTotalTimeoutMs);
  request.SetMaxReplyBytes(64 * 1024);
  // The token holds printable ASCII only (SsoTokenFromHeaders), so it cannot end the line.
  std::string cookie = "Cookie: pxn-token=" + token;
  WipeSecret(token);
  const bool set = request.AddHeaderLine(cookie);
  WipeSecret(cookie);
  if (set) json = request.PostJson(address, body);
}

bool IsLeagueServerStart() { return resultIsTrue(LocalCfg.MatchApiUrl, "is-server-start", "result"); }

bool IsAreaMatchServerStart() {
  return resultIsTrue(LocalCfg.AreaMatchApiUrl, "server-info", "result/is-server-start");
}

TLeagueQueryServices WebLeagueQueryServices() {
  return {[] { return EnsureSsoSignOn(LocalCfg.AutoLoginWebURL); }, IsLeagueServerStart, IsAreaMatchServerStart};
}
