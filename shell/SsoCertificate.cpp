/*
 * Signs the user on to a JSON web service and puts the keys it issues into page addresses. One
 * shared certificate object holds the credentials and the session token. Validate reuses a token
 * the service still knows and otherwise logs in with two calls: the first brings a start key and a
 * token cookie, the second answers with a hash over name, password digest and start key.
 * GenerateKey then works under that token. Credentials must therefore be set before Validate, and
 * Validate must run before GenerateKey.
 */
#include "shell/SsoCertificate.h"

#include "foundation/Gamemd5.h"
#include "foundation/LocalCfg.h"
#include "foundation/MyCrypt.h"
#include "model/UnitPassword.h"
#include "platform/DebugOutput.h"
#include "platform/Random.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"
#include "shell/LoginData.h"

namespace {

using ojson = nlohmann::ordered_json;

constexpr std::string_view kTokenCookie = "pxn-token=";
// A reply of the sign-on service is a small JSON object.
constexpr size_t kMaxReplyBytes = 64 * 1024;

// JSON text of our own bodies: UTF-8 as it stands; a byte that is no UTF-8 cannot come
// from the GBK conversion, and would be replaced rather than thrown over.
std::string dumpJson(const ojson& json) { return json.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// Holds the one shared certificate; null until EnsureSso makes it and again after
// FreeSsoCertificate.
std::unique_ptr<TSsoCertificate>& certificate() {
  static std::unique_ptr<TSsoCertificate> instance;
  return instance;
}

}  // namespace

// Follows object names separated by slashes: "result/username" enters "result" and then looks up
// "username". The pointer leads into the given document and is valid only while that lives. Null
// when a name is missing or a step on the way is no object.
const nlohmann::json* JsonValueAt(const nlohmann::json& json, std::string_view path) {
  const nlohmann::json* at = &json;
  for (;;) {
    const size_t slash = path.find('/');
    const std::string name(path.substr(0, slash));
    if (!at->is_object()) return nullptr;
    auto member = at->find(name);
    if (member == at->end()) return nullptr;
    at = &*member;
    if (slash == std::string_view::npos) return at;
    path.remove_prefix(slash + 1);
  }
}

// Strings come without quotes, other values as their JSON text: the number 5 gives "5" and a JSON
// null gives "null".
std::string JsonValueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool GetJsonPath(std::string_view json, std::string_view path, std::string& value) {
  // Parsing with exceptions off marks bad text as discarded instead of throwing. On each failure
  // value keeps what it held.
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded()) return false;
  const nlohmann::json* at = JsonValueAt(parsed, path);
  if (!at) return false;
  value = JsonValueText(*at);
  return true;
}

void JsonEscapeName(std::string_view text, std::string& escaped) {
  const std::string quoted =
      nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The library escapes the text as a JSON string, and the enclosing quotes are cut off. Even an
  // empty text has both quotes, so the length cannot go below zero.
  escaped = quoted.substr(1, quoted.size() - 2);
}

// The first header line naming the cookie decides. "pxn-token=abc; path=/" gives "abc"; a value
// with no closing semicolon gives an empty token.
std::string SsoTokenFromHeaders(const std::vector<std::string>& headerLines) {
  for (const std::string& line : headerLines) {
    const size_t at = line.find(kTokenCookie);
    if (at == std::string::npos) continue;
    const std::string_view rest = std::string_view(line).substr(at + kTokenCookie.size());
    const size_t end = rest.find(';');
    if (end == std::string_view::npos) return {};
    const std::string_view token = rest.substr(0, end);
    for (char c : token) {
      // The casts matter where char is signed: bytes above 0x7F would otherwise compare as
      // negative numbers.
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
        DebugOutput("single sign-on: the service's token holds bytes outside printable ASCII; refused");
        return {};
      }
    }
    return std::string(token);
  }
  return {};
}

// MD5 of the lowered text, as lower-case hex. The encoding must be told, because the second byte
// of a GBK character can have the value of an ASCII capital and must not be lowered.
std::string LowerCaseSign(std::string_view text, bool isGbk) {
  std::string lower = isGbk ? GbkLowerAscii(text) : Utf8LowerAscii(text);
  const TMd5Digest digest = Md5Digest(lower);
  WipeSecret(lower);
  return Utf8LowerAscii(BytesToHex(digest.data(), digest.size()));
}

// The timeouts and the size limit are set once on the request object that each call reuses.
TSsoCertificate::TSsoCertificate(std::string serviceUrl) : serviceUrl_(std::move(serviceUrl)) {
  request_.AddHeaderLine("Accept-Encoding: UTF-8");
  request_.SetContentType("text/json; charset=UTF-8");
  request_.SetTimeouts(kWebConnectTimeoutMs, kWebTotalTimeoutMs);
  request_.SetMaxReplyBytes(kMaxReplyBytes);
}

TSsoCertificate::~TSsoCertificate() {
  WipeSecret(passwordDigest_);
  WipeSecret(token_);
}

void TSsoCertificate::SetCredentials(std::string_view userName, std::string_view passwordDigest) {
  userName_ = userName;
  // Wiped before the assignment, which could otherwise leave the old digest's bytes behind in
  // memory.
  WipeSecret(passwordDigest_);
  passwordDigest_ = passwordDigest;
}

// Posts one method call as JSON; query is a format that args fill in. True means the request
// itself went through, while the content of the reply is for the caller to judge.
bool TSsoCertificate::call(std::string_view query, std::vector<TFormatArg> args, std::string_view method,
                           const ojson& params, std::string& reply) {
  // An address that is not set answers at once instead of holding the GUI thread.
  if (serviceUrl_.empty()) return false;
  ojson body;
  // Two ids are in use: "login-start" for that method and "login" for the others, "generate-key"
  // and "valid-user" included.
  body["id"] = method == "login-start" ? "login-start" : "login";
  body["method"] = std::string(method);
  body["params"] = params;
  std::string text = dumpJson(body);
  const bool sent = request_.Post(reply, serviceUrl_ + std::string(query), args, text);
  WipeSecret(text);
  if (!sent) DebugOutput("single sign-on: the \"" + std::string(method) + "\" request failed");
  return sent;
}

bool TSsoCertificate::callWithToken(std::string_view method, const ojson& params, std::string& reply) {
  // Escaped because the token goes into the query, where a character such as & would end the
  // parameter early.
  std::string token = UrlEncode(token_);
  const bool sent = call("?token=%s&randomId=%d", {token, int64_t{RandomInt(10000)}}, method, params, reply);
  WipeSecret(token);
  return sent;
}

bool TSsoCertificate::Validate() {
  // Without a token the service is not asked at all, and the login follows directly.
  if (!token_.empty() && ValidUser()) return true;
  return Login();
}

// The token counts as valid only when the reply names a non-empty user; unreadable JSON or a name
// of another type means no.
bool TSsoCertificate::ValidUser() {
  std::string reply;
  if (!callWithToken("valid-user", ojson::array(), reply)) return false;
  const nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
  if (parsed.is_discarded()) return false;
  const nlohmann::json* name = JsonValueAt(parsed, "result/username");
  return name && name->is_string() && !name->get_ref<const std::string&>().empty();
}

void TSsoCertificate::GenerateKey(std::string& key) {
  // Cleared first, so an empty key tells the caller of failure.
  key.clear();
  std::string reply;
  if (!callWithToken("generate-key", ojson::array(), reply)) return;
  std::string code;
  if (GetJsonPath(reply, "result/code", code)) key = Utf8ToGbk(code);
  WipeSecret(code);
  WipeSecret(reply);
}

bool TSsoCertificate::Login() {
  std::string reply;
  if (!call("?randomId=%d", {int64_t{RandomInt(10000)}}, "login-start", ojson::array(), reply)) return false;
  std::string startKey;
  GetJsonPath(reply, "result", startKey);
  WipeSecret(token_);
  // The headers belong to the login-start reply and must be read before LoginWithKey posts through
  // the same request object. The token must also be set by then, since callWithToken sends it.
  token_ = SsoTokenFromHeaders(request_.ReplyHeaderLines());
  const bool ok = LoginWithKey(startKey);
  WipeSecret(startKey);
  WipeSecret(reply);
  return ok;
}

bool TSsoCertificate::LoginWithKey(std::string_view startKey) {
  // The sign covers the UTF-8 text; the start key came as UTF-8 already.
  const std::string name = GbkToUtf8(GbkLowerAscii(userName_));
  // The order of name, digest and start key is part of the sign. LowerCaseSign lowers the whole
  // text, the start key included.
  std::string text = name + passwordDigest_ + std::string(startKey);
  std::string sign = LowerCaseSign(text, false);
  WipeSecret(text);
  std::string reply;
  const bool ok = callWithToken("login", ojson::array({name, sign}), reply);
  WipeSecret(sign);
  return ok;
}

TSsoCertificate* GetSsoCertificate() { return certificate().get(); }

void FreeSsoCertificate() { certificate().reset(); }

// The address counts only when the object is made; an existing certificate keeps the one it has.
void EnsureSso(std::string_view serviceUrl) {
  if (!certificate()) certificate() = std::make_unique<TSsoCertificate>(std::string(serviceUrl));
}

void SetSsoCredentials(std::string_view serviceUrl, std::string_view userName, std::string_view passwordDigest) {
  EnsureSso(serviceUrl);
  certificate()->SetCredentials(userName, passwordDigest);
}

bool EnsureSsoSignOn(std::string_view serviceUrl) {
  const TLoginData& login = GetLoginData();
  // The login data is read only when there is no certificate yet; later calls use the credentials
  // already stored in it.
  if (!certificate()) {
    std::string digest;
    if (!PasswordDigest(login.IsPlain, login.Password, digest)) {
      DebugOutput("single sign-on: the kept password cannot be used");
      return false;
    }
    SetSsoCredentials(serviceUrl, login.UserName, digest);
    WipeSecret(digest);
  }
  return certificate()->Validate();
}

// On failure token is left untouched.
bool GetSsoToken(std::string_view serviceUrl, std::string& token) {
  if (!EnsureSsoSignOn(serviceUrl) || !certificate()) return false;
  token = certificate()->Token();
  return true;
}

void SsoPageUrl(int32_t /*kind*/, std::string_view url, std::string_view userName, std::string& address,
                std::string_view /*extra*/, std::string_view passwordDigest) {
  // The plain address is the fallback: it stays in place when there is no digest, the sign-on
  // fails or the format does not fit.
  address = url;
  if (passwordDigest.empty()) return;
  SetSsoCredentials(LocalCfg.AutoLoginWebURL, userName, passwordDigest);
  if (!certificate()->Validate()) return;
  std::string key;
  certificate()->GenerateKey(key);
  // The key is the service's text: escaped, it cannot add parameters or leave the query.
  std::string encoded = UrlEncode(key);
  WipeSecret(key);
  // The address must take a number first and a text second, as in "page?r=%d&k=%s".
  std::optional<std::string> signedUrl = FormatUrl(url, {int64_t{RandomInt(10000)}, encoded});
  WipeSecret(encoded);
  if (signedUrl) address = std::move(*signedUrl);
  else DebugOutput("single sign-on: the page address is no format of a number and a text");
}
