/*
 * Answers sign-on requests from a handful of fields that a test can change between calls. The
 * handler and the test's accessors share those fields under one mutex. A session takes two steps:
 * "login-start" hands out the token as a cookie, and "login" must bring the same token back in its
 * query. After that the other two calls check both the signed-on flag and the token again, so
 * changing either ends the session.
 */
#pragma once
// A stand-in for the platform's web services on the loopback HTTP server: the single
// sign-on's JSON-RPC calls on "/sso" (a token cookie and a start key from "login-start",
// "login" taking the token back, "valid-user" and "generate-key" answering only a signed-on
// token) and whatever the test routes elsewhere. The fixture leaves the process-wide
// certificate, logon and web settings as it found them.

#include <gtest/gtest.h>

#include <charconv>
#include <cctype>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/Gamemd5.h"
#include "foundation/LocalCfg.h"
#include "foundation/MyCrypt.h"
#include "shell/LoginData.h"
#include "shell/SsoCertificate.h"
#include "tests/support/LoopbackHttpServer.h"

inline constexpr const char* kTestDigest = "0123456789ABCDEF0123456789ABCDEF";

// "%xx" and "+" undone.
inline std::string UrlDecoded(std::string_view text) {
  // An escape cut off by the end of the text is kept as it stands: "a%4" stays "a%4".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      unsigned value = 0;
      // Both digits have to be consumed. For "%4g" the conversion stops after the "4", and the
      // marker text returned instead will not match a token.
      auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      if (ec != std::errc() || p != text.data() + i + 3) return "(bad escape)";
      out += static_cast<char>(value);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A cache-defeating number as the client sends them: 0 to 9999 in decimal.
inline bool IsRandomId(const std::optional<std::string>& text) {
  // At most four digits gives the upper limit of 9999; leading zeros, as in "0007", pass too.
  if (!text || text->empty() || text->size() > 4) return false;
  for (char c : *text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Parsing is told not to throw, so a broken body gives a value that is no object and the result is
// an empty name.
inline std::string ParsedMethod(const THttpTestRequest& request) {
  const auto body = nlohmann::json::parse(request.Body, nullptr, false);
  if (!body.is_object() || !body.contains("method") || !body["method"].is_string()) return {};
  return body["method"].get<std::string>();
}

// The text is lowered before hashing as well as the hex after it, so the case of the digest in it
// makes no difference. The casts to unsigned char are needed because tolower is undefined for
// negative values.
inline std::string LowerHexMd5(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const TMd5Digest d = Md5Digest(text);
  std::string hex = BytesToHex(d.data(), d.size());
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

class TFakeWebServices {
 public:
  TFakeWebServices() {
    server_.SetHandler([this](const THttpTestRequest& r) { return answer(r); });
  }
  std::string Url(std::string_view path = "/sso") const { return server_.Url(path); }
  LoopbackHttpServer& Server() { return server_; }
  std::vector<THttpTestRequest> Requests() { return server_.Requests(); }
  void ClearRequests() { server_.ClearRequests(); }

  std::string Token() {
    std::lock_guard lock(mutex_);
    return token_;
  }
  // The signed-on flag stays, but a request still carrying the old token no longer matches.
  void SetToken(std::string token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }
  void SetKey(std::string key) {
    std::lock_guard lock(mutex_);
    key_ = std::move(key);
  }
  void SetStatus(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  // The service forgets who signed on.
  void ForgetTokens() {
    std::lock_guard lock(mutex_);
    signedOn_ = false;
  }
  // The last "login" carried the sign of name, digest and the start key.
  bool SignWasRightFor(const std::string& utf8Name, const std::string& digest) {
    std::lock_guard lock(mutex_);
    return lastSign_ == LowerHexMd5(utf8Name + digest + kStartKey);
  }
  bool SignWasRight() {
    // The name is copied in a block of its own so that the lock is released before SignWasRightFor
    // takes it; the mutex is not recursive.
    std::string name;
    {
      std::lock_guard lock(mutex_);
      name = lastName_;
    }
    return SignWasRightFor(name, kTestDigest);
  }

  static constexpr const char* kStartKey = "startkey-7";

 private:
  THttpTestReply answer(const THttpTestRequest& r) {
    std::lock_guard lock(mutex_);
    // The status comes first, so a test can make every request fail, whatever its path or body.
    if (status_ != 200) return {status_, "broken", {}};
    if (r.Method != "POST" || r.Path() != "/sso") return {404, "missing", {}};
    const auto body = nlohmann::json::parse(r.Body, nullptr, false);
    if (!body.is_object() || !body.contains("method")) return {200, "not json-rpc", {}};
    const std::string method = body["method"].get<std::string>();
    const std::optional<std::string> token = r.Query("token");
    // The token travels escaped in the query, so it is decoded before comparing; a request without
    // one never matches.
    const bool ours = token && UrlDecoded(*token) == token_;
    if (method == "login-start")
      return {200, R"({"id":"login-start","result":")" + std::string(kStartKey) + R"("})",
              {"Set-Cookie: pxn-token=" + token_ + "; Path=/"}};
    if (method == "login") {
      if (body["params"].size() == 2) {
        lastName_ = body["params"][0].get<std::string>();
        lastSign_ = body["params"][1].get<std::string>();
      }
      // Each login sets the flag anew: one with a wrong token signs the user off, although the
      // reply still says true.
      signedOn_ = ours;
      return {200, R"({"id":"login","result":true})", {}};
    }
    if (method == "valid-user")
      return {200, signedOn_ && ours ? R"({"result":{"username":"player"}})" : R"({"result":{"username":""}})", {}};
    if (method == "generate-key") {
      nlohmann::json reply;
      // Without a valid session the result is null and carries no code.
      if (signedOn_ && ours) reply["result"]["code"] = key_;
      else reply["result"] = nullptr;
      return {200, reply.dump(), {}};
    }
    return {200, R"({"error":"unknown method"})", {}};
  }

  LoopbackHttpServer server_;
  std::mutex mutex_;
  std::string token_ = "tok-123";
  std::string key_ = "key-1";
  int status_ = 200;
  bool signedOn_ = false;
  std::string lastName_, lastSign_;
};

class TWebServiceFixture : public ::testing::Test {
 protected:
  // The certificate is dropped at both ends, so a test neither inherits a sign-on nor leaves one
  // behind. The service is a member and still runs while the destructor body does this.
  TWebServiceFixture() : saved_(LocalCfg) { FreeSsoCertificate(); }
  ~TWebServiceFixture() override {
    FreeSsoCertificate();
    ClearLoginData();
    LocalCfg = saved_;
  }
  TFakeWebServices service;

 private:
  TLocalCfg saved_;
};
