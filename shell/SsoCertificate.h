#pragma once
// The single sign-on to the platform's web services: a JSON-RPC conversation that logs the
// kept user on, holds the service's token and hands out one-time keys, and the page
// addresses signed with such a key. Every request is made on the calling (GUI) thread and
// bounded by the web-service time-outs; a failure of any kind is false or an empty text,
// never a message. The password digest, the sign, the keys and the token reach no log.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/httpRequest.h"

// The web services' time-outs: to connect, and for a whole request.
inline constexpr long kWebConnectTimeoutMs = 2000;
inline constexpr long kWebTotalTimeoutMs = 5000;

// The value at a "/"-separated path of member names in a JSON document: a string gives its
// text, any other value its JSON text. False when json is no JSON or a member is missing.
bool GetJsonPath(std::string_view json, std::string_view path, std::string& value);
// The same in a parsed document; nullptr when a member is missing.
const nlohmann::json* JsonValueAt(const nlohmann::json& json, std::string_view path);
std::string JsonValueText(const nlohmann::json& value);

// text (UTF-8) as it stands between the quotes of a JSON string: a quote and a backslash
// get a backslash, control characters their escapes, so the result is always valid.
void JsonEscapeName(std::string_view text, std::string& escaped);

// The token of the service's "pxn-token=" cookie in the answer's header lines: the value
// up to the next ";" inside the first line naming it. Empty when that line has no ";" after
// it, when no line names it, or when the value holds a byte outside printable ASCII.
std::string SsoTokenFromHeaders(const std::vector<std::string>& headerLines);

// Lower-case hexadecimal MD5 of text with its ASCII letters lower-cased first: the sign of
// the web logins. Only single-byte characters fold: in GBK text (isGbk) the second byte of
// a character is left alone even where it looks like a letter.
std::string LowerCaseSign(std::string_view text, bool isGbk);

class TSsoCertificate {
 public:
  explicit TSsoCertificate(std::string serviceUrl);
  ~TSsoCertificate();
  TSsoCertificate(const TSsoCertificate&) = delete;
  TSsoCertificate& operator=(const TSsoCertificate&) = delete;

  // True when the token still names a signed-on user, else the result of a new Login.
  bool Validate();
  // The "valid-user" request: the answer names a user.
  bool ValidUser();
  // A one-time key from the "generate-key" request (GBK); empty on failure.
  void GenerateKey(std::string& key);
  // "login-start", which brings the token and a start key, then LoginWithKey.
  bool Login();
  // The "login" request signed with the start key; a request the service took is success.
  bool LoginWithKey(std::string_view startKey);

  void SetCredentials(std::string_view userName, std::string_view passwordDigest);
  const std::string& ServiceUrl() const { return serviceUrl_; }
  const std::string& UserName() const { return userName_; }
  const std::string& Token() const { return token_; }

 private:
  bool call(std::string_view query, std::vector<TFormatArg> args, std::string_view method,
            const nlohmann::ordered_json& params, std::string& reply);
  bool callWithToken(std::string_view method, const nlohmann::ordered_json& params, std::string& reply);

  std::string serviceUrl_;
  std::string passwordDigest_;  // secret: wiped when replaced and at the end
  std::string userName_;        // GBK
  std::string token_;           // secret
  ThttpRequest request_;
};

// The process-wide certificate; nullptr until EnsureSso made it.
TSsoCertificate* GetSsoCertificate();
// Frees it (at the program's end, and between tests).
void FreeSsoCertificate();

// Makes the certificate for serviceUrl when there is none.
void EnsureSso(std::string_view serviceUrl);
// EnsureSso, then the user name (GBK) and password digest it signs on with.
void SetSsoCredentials(std::string_view serviceUrl, std::string_view userName, std::string_view passwordDigest);
// The sign-on of the kept logon (GetLoginData): credentials from it when no certificate
// exists yet, then Validate.
bool EnsureSsoSignOn(std::string_view serviceUrl);
// EnsureSsoSignOn, then the token.
bool GetSsoToken(std::string_view serviceUrl, std::string& token);
// The address of a signed page of kind 0: url unchanged without a digest; with one, signed
// on as userName, url used as a format with a fresh random number and a one-time key
// (its "%d" and "%s", in that order). Unchanged when the sign-on fails or url is no
// format of those two.
void SsoPageUrl(int32_t kind, std::string_view url, std::string_view userName, std::string& address,
                std::string_view extra, std::string_view passwordDigest);
