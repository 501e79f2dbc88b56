#pragma once
// The practice server's web services, on 127.0.0.1 only: the single sign-on's JSON-RPC on
// "/sso" ("login-start" sets the "pxn-token" cookie and gives a start key, "login" checks
// the sign of the user's name, the password digest of the game logon and that key,
// "valid-user" and "generate-key" answer a signed-on token only), the key request of
// signed pages ("GET /key"), and the server API ("/api/match", "/api/area") that answers
// a signed-on token cookie only. One request per connection; every read is bounded.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/TcpListener.h"
#include "tools/practice-server/PracticeLink.h"

struct TPracticeWebOptions {
  bool LeagueOpen = true;     // what "is-server-start" answers
  bool AreaMatchOpen = true;  // what "server-info" answers
  TPracticeLog Log;
};

struct TPracticeHttpRequest {
  std::string Method, Target, Body;
  std::map<std::string, std::string> Headers;  // names in lower case, the first of each
};
struct TPracticeHttpReply {
  int Status = 200;
  std::string Body;
  std::string ExtraHeaders;  // "Name: value\r\n" lines
  std::string ContentType = "text/plain; charset=UTF-8";
};

class TPracticeWeb {
 public:
  explicit TPracticeWeb(TPracticeWebOptions options = {});
  ~TPracticeWeb();
  TPracticeWeb(const TPracticeWeb&) = delete;
  TPracticeWeb& operator=(const TPracticeWeb&) = delete;

  bool Start(std::string& error);
  void Stop();
  uint16_t Port() const { return listener_.Port(); }

  // The digest a user logged on to the game with (kept in memory only, for the sign check).
  void RememberDigest(std::string_view gbkUser, std::string_view digest);
  // Server API requests that carried a signed-on token cookie.
  int ApiRequestsWithToken() const { return apiWithToken_.load(); }

  // One request's answer; public for tests.
  TPracticeHttpReply Answer(const TPracticeHttpRequest& request);

 private:
  struct Session {
    std::string StartKey;
    std::string User;  // UTF-8, lower case, once signed on
    bool SignedOn = false;
  };
  void acceptLoop();
  void serve(TcpSocket& peer);
  TPracticeHttpReply sso(const TPracticeHttpRequest& request, const std::string& token);
  TPracticeHttpReply api(const TPracticeHttpRequest& request, bool area);
  void log(std::string_view line) const;

  TPracticeWebOptions options_;
  TcpListener listener_;
  std::thread acceptThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> apiWithToken_{0};
  mutable std::mutex mutex_;
  std::map<std::string, std::string> digests_;  // lower-case UTF-8 user -> digest
  std::map<std::string, Session> sessions_;     // token -> session
};

// The four web addresses of the client's settings pointed at a practice web service.
struct TPracticeWebAddresses {
  std::string AutoLoginWebURL, LoginWebURL, MatchApiUrl, AreaMatchApiUrl;
};
TPracticeWebAddresses PracticeWebAddresses(uint16_t port);
// The practice pages ("GET /page/<name>", static HTML) by the setting that names them: the
// news panel, the league page (whose buttons send "updateWuXing" and "closeWin" through
// the client's bridge), the store, the guild, the avatar shop, the registration and help.
std::vector<std::pair<std::string, std::string>> PracticePageAddresses(uint16_t port);
