/*
 * Runs the practice web services on one background thread. Start opens the listener and launches
 * acceptLoop, which passes each accepted connection to serve; serve reads one bounded request,
 * lets Answer build the reply and writes it back. Sign-on needs an order of calls: RememberDigest
 * stores the digest of the game logon, login-start creates a session with a start key, and login
 * checks a sign made from both. After that the session's token opens valid-user, generate-key and
 * the server API. Digests and sessions are shared with callers of RememberDigest, so mutex_ guards
 * both.
 */
#include "tools/practice-server/PracticeWeb.h"

#include <charconv>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "foundation/Gamemd5.h"
#include "foundation/MyCrypt.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"

namespace {

// Limits the header part and the declared body length separately. The header check runs before
// each read, so the collected bytes can pass it by at most one 4096-byte buffer.
constexpr size_t kMaxRequestBytes = 64 * 1024;
constexpr uint32_t kReadTimeoutMs = 2000;

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// Each draw is cut to its low 8 bits and gives one byte, shown as two hex digits: randomHex(8)
// returns 16 digits.
std::string randomHex(size_t bytes) {
  std::random_device device;
  std::string raw;
  for (size_t i = 0; i < bytes; ++i) raw += static_cast<char>(device());
  return Utf8LowerAscii(StrToHex(raw));
}

// Lower-cases the whole text before hashing, so the case of the name or of a hex digest inside it
// does not change the sign. The result is lower case too, and login compares it exactly.
std::string signOf(std::string_view text) {
  const TMd5Digest d = Md5Digest(Utf8LowerAscii(text));
  return Utf8LowerAscii(BytesToHex(d.data(), d.size()));
}

// A query value: "%xx" and "+" undone; the raw text when an escape is broken.
std::string queryValue(std::string_view target, std::string_view name) {
  const size_t q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    // The first pair with the name wins. A pair without '=' is skipped, so a missing name and an
    // empty value both come back as an empty string.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      std::string out;
      const std::string_view v = pair.substr(eq + 1);
      // For "ab%2Bc" the two digits after '%' are read as 0x2B and skipped, which gives "ab+c". A
      // '%' with fewer than two characters behind it stays as it is.
      for (size_t i = 0; i < v.size(); ++i) {
        unsigned x = 0;
        if (v[i] == '+') out += ' ';
        else if (v[i] == '%' && i + 2 < v.size() && std::from_chars(v.data() + i + 1, v.data() + i + 3, x, 16).ec == std::errc())
          out += static_cast<char>(x), i += 2;
        else out += v[i];
      }
      return out;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// The value of "pxn-token" in a Cookie header.
std::string cookieToken(std::string_view cookie) {
  const size_t at = cookie.find("pxn-token=");
  if (at == std::string_view::npos) return {};
  // 10 is the length of "pxn-token=". In "a=1; pxn-token=ab12; b=2" the rest is "ab12; b=2" and
  // the cut at ';' leaves "ab12"; without a ';' the whole rest is taken.
  std::string_view rest = cookie.substr(at + 10);
  return trim(rest.substr(0, rest.find(';')));
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    default: return "Not Found";
  }
}

// A plain page of the practice web: a title and a line, in the colours of the client.
std::string plainPage(std::string_view title, std::string_view line, std::string_view extra = {}) {
  std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>";
  page += title;
  page += "</title><style>body{margin:0;padding:8px;background:#20305a;color:#f0e6c0;font:14px sans-serif}"
          "h1{font-size:18px;margin:0 0 6px}button{margin:4px;padding:6px 12px}</style></head><body><h1>";
  page += title;
  page += "</h1><p>";
  page += line;
  page += "</p>";
  page += extra;
  page += "</body></html>";
  return page;
}

// These names are the paths PracticePageAddresses hands out after "/page/", so both lists must
// change together. An unknown name gives nullopt, which Answer turns into a 404.
std::optional<std::string> practicePage(std::string_view name) {
  if (name == "news")
    return plainPage("练习服务器公告", "欢迎来到练习服务器：这里的对局只为练习，不计输赢。");
  if (name == "league")
    // The client's bridge function arrives once the page has loaded.
    return plainPage("联赛", "练习联赛的页面。",
                     "<button id=\"wuxing\" onclick=\"SendClientCommand('updateWuXing','练习{/#13/}123456')\">"
                     "领取悟性</button><button id=\"close\" onclick=\"SendClientCommand('closeWin','')\">关闭"
                     "</button>");
  if (name == "store") return plainPage("道具商场", "练习服务器的商场里没有东西出售。");
  if (name == "guild") return plainPage("家族", "练习服务器没有家族。");
  if (name == "shop") return plainPage("形象商店", "练习服务器的形象都是免费的。");
  if (name == "register") return plainPage("注册新用户", "练习服务器不用注册：任何名字都能登录。");
  if (name == "help") return plainPage("帮助", "出牌、叫分和埋底的规则请看游戏里的提示。");
  return std::nullopt;
}

}  // namespace

TPracticeWebAddresses PracticeWebAddresses(uint16_t port) {
  // "%s" and "%d" stay in the text; nothing is formatted here. The values are assigned by
  // position, so their order must stay that of the fields in TPracticeWebAddresses.
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  return {base + "/sso", base + "/key?user=%s&randomId=%d", base + "/api/match", base + "/api/area"};
}

std::vector<std::pair<std::string, std::string>> PracticePageAddresses(uint16_t port) {
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/page/";
  return {{"HostSeverURL", base + "news"},          {"ZelvarLeagueURL", base + "league?key=%s"},
          {"BankURL", base + "store?r=%d&key=%s"}, {"ConsortiaURL", base + "guild"},
          {"ShopURL", base + "shop"},              {"RegularURL", base + "register"},
          {"GuideURL", base + "help"}};
}

TPracticeWeb::TPracticeWeb(TPracticeWebOptions options) : options_(std::move(options)) {}

TPracticeWeb::~TPracticeWeb() {
  Stop();
  for (auto& [user, digest] : digests_) WipeSecret(digest);
}

void TPracticeWeb::log(std::string_view line) const {
  if (options_.Log) options_.Log(line);
}

bool TPracticeWeb::Start(std::string& error) {
  // The listener must be up before the thread starts, because acceptLoop uses it at once. The port
  // is read back after Listen, so ask for Port() once Start has returned true.
  if (!listener_.Listen(0, error)) return false;
  log("web services on 127.0.0.1:" + std::to_string(listener_.Port()));
  acceptThread_ = std::thread([this] { acceptLoop(); });
  return true;
}

void TPracticeWeb::Stop() {
  // The exchange lets just the first call do the work. Cancel must come before join: the thread
  // waits in Accept with the largest timeout value and leaves on the Cancelled result. stopping_
  // is not reset, so a stopped object does not serve again.
  if (stopping_.exchange(true)) return;
  listener_.Cancel();
  if (acceptThread_.joinable()) acceptThread_.join();
}

void TPracticeWeb::RememberDigest(std::string_view gbkUser, std::string_view digest) {
  std::lock_guard lock(mutex_);
  // The key is the lower-case name in UTF-8, the form login looks up. An earlier digest of the
  // same user is wiped before the new one replaces it.
  std::string& kept = digests_[GbkToUtf8(GbkLowerAscii(gbkUser))];
  WipeSecret(kept);
  kept = digest;
}

void TPracticeWeb::acceptLoop() {
  while (!stopping_.load()) {
    std::unique_ptr<TcpSocket> peer;
    std::string error;
    const TcpResult result = listener_.Accept(peer, UINT32_MAX, error);
    if (result == TcpResult::Cancelled) return;
    if (result != TcpResult::Ok) {
      log("web: accept failed: " + error);
      return;
    }
    // One at a time: the client asks one thing after another, and every read is bounded.
    serve(*peer);
  }
}

void TPracticeWeb::serve(TcpSocket& peer) {
  std::string data, error;
  char buffer[4096];
  size_t headerEnd;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    size_t got = 0;
    // A timeout, a closed connection or too much data ends in a plain return, with no HTTP reply.
    if (data.size() > kMaxRequestBytes ||
        peer.ReadSome(buffer, sizeof(buffer), got, kReadTimeoutMs, error) != TcpResult::Ok)
      return;
    data.append(buffer, got);
  }
  TPracticeHttpRequest request;
  std::string_view head(data.data(), headerEnd);
  size_t lineEnd = head.find("\r\n");
  const std::string_view first = head.substr(0, lineEnd);
  // In "GET /key HTTP/1.1" the first space is at 3 and the last at 8, so the target is the 4
  // characters from position 4.
  const size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 <= sp1) return;
  request.Method = first.substr(0, sp1);
  request.Target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  while (lineEnd != std::string_view::npos) {
    head.remove_prefix(lineEnd + 2);
    lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos)
      request.Headers.emplace(Utf8LowerAscii(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
  }
  size_t length = 0;
  const std::string lengthText = request.Headers.count("content-length") ? request.Headers["content-length"] : "0";
  if (std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length).ec != std::errc() ||
      length > kMaxRequestBytes)
    return;
  // Part of the body may have arrived with the headers, so it starts with what follows the 4-byte
  // blank line. The resize after the loop drops bytes read beyond the declared length.
  request.Body = data.substr(headerEnd + 4);
  while (request.Body.size() < length) {
    size_t got = 0;
    if (peer.ReadSome(buffer, sizeof(buffer), got, kReadTimeoutMs, error) != TcpResult::Ok) return;
    request.Body.append(buffer, got);
  }
  request.Body.resize(length);

  const TPracticeHttpReply reply = Answer(request);
  std::string answer = "HTTP/1.1 " + std::to_string(reply.Status) + " " + reason(reply.Status) + "\r\n" +
                       reply.ExtraHeaders + "Content-Type: " + reply.ContentType + "\r\nContent-Length: " +
                       std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" + reply.Body;
  peer.WriteAll(answer.data(), answer.size(), kReadTimeoutMs, error);
}

TPracticeHttpReply TPracticeWeb::Answer(const TPracticeHttpRequest& request) {
  const std::string path = request.Target.substr(0, request.Target.find('?'));
  if (request.Method == "GET" && path.starts_with("/page/")) {
    std::optional<std::string> page = practicePage(std::string_view(path).substr(6));
    if (!page) return {404, "not here", {}};
    return {200, std::move(*page), {}, "text/html; charset=UTF-8"};
  }
  if (request.Method == "GET" && path == "/key") {
    // A key for the signed pages; the practice pages do not check it.
    return {200, randomHex(8), {}};
  }
  // What remains answers POST alone, so a GET on "/sso" ends in 404 too. "/sso" takes its token
  // from the query, the server API from the cookie.
  if (request.Method != "POST") return {404, "not here", {}};
  if (path == "/sso") return sso(request, queryValue(request.Target, "token"));
  if (path == "/api/match") return api(request, false);
  if (path == "/api/area") return api(request, true);
  return {404, "not here", {}};
}

TPracticeHttpReply TPracticeWeb::sso(const TPracticeHttpRequest& request, const std::string& token) {
  // With exceptions turned off, broken JSON comes back as a value that is no object and gets a
  // 400. Errors past this check go out as JSON-RPC replies with status 200.
  const auto body = nlohmann::json::parse(request.Body, nullptr, false);
  if (!body.is_object() || !body.contains("method") || !body["method"].is_string()) return {400, "no JSON-RPC", {}};
  const std::string method = body["method"].get<std::string>();
  nlohmann::json reply;
  reply["id"] = body.contains("id") ? body["id"] : nlohmann::json("login");
  // Held to the end, because the session found below lives in sessions_. The Log callback runs
  // under this lock, so it must not call RememberDigest or Answer: the mutex is not recursive.
  std::lock_guard lock(mutex_);
  if (method == "login-start") {
    const std::string newToken = randomHex(16);
    Session& session = sessions_[newToken];
    session.StartKey = randomHex(8);
    reply["result"] = session.StartKey;
    log("web: login-start");
    return {200, reply.dump(), "Set-Cookie: pxn-token=" + newToken + "; Path=/\r\n"};
  }
  auto session = sessions_.find(token);
  if (session == sessions_.end()) {
    reply["result"] = nullptr;
    reply["error"] = "unknown token";
    return {200, reply.dump(), {}};
  }
  if (method == "login") {
    const auto& params = body["params"];
    bool good = false;
    if (params.is_array() && params.size() == 2 && params[0].is_string() && params[1].is_string()) {
      const std::string name = params[0].get<std::string>();
      auto digest = digests_.find(Utf8LowerAscii(name));
      // signOf lower-cases the name as well, so "Tom" and "tom" need the same sign: the MD5 hex of
      // "tom", the digest and the start key run together. A user with no remembered digest is
      // refused.
      good = digest != digests_.end() && params[1].get<std::string>() == signOf(name + digest->second + session->second.StartKey);
      if (good) session->second.User = Utf8LowerAscii(name);
    }
    // Stored on failure too, so a refused login signs off a token that was signed on before. The
    // start key stays, and the same token can try again.
    session->second.SignedOn = good;
    log(good ? "web: signed on" : "web: login refused: the sign does not match");
    reply["result"] = good;
    return {200, reply.dump(), {}};
  }
  if (method == "valid-user") {
    if (session->second.SignedOn) reply["result"]["username"] = session->second.User;
    else reply["result"] = nullptr;
    return {200, reply.dump(), {}};
  }
  if (method == "generate-key") {
    if (session->second.SignedOn) reply["result"]["code"] = randomHex(8);
    else reply["result"] = nullptr;
    return {200, reply.dump(), {}};
  }
  reply["error"] = "unknown method";
  return {200, reply.dump(), {}};
}

TPracticeHttpReply TPracticeWeb::api(const TPracticeHttpRequest& request, bool area) {
  {
    std::lock_guard lock(mutex_);
    auto cookie = request.Headers.find("cookie");
    auto session = cookie == request.Headers.end() ? sessions_.end() : sessions_.find(cookieToken(cookie->second));
    if (session == sessions_.end() || !session->second.SignedOn) {
      log("web: server API refused: no signed-on token cookie");
      return {403, "no token", {}};
    }
  }
  // Counted before the body is parsed, so a signed-on request with a broken body counts as well.
  ++apiWithToken_;
  const auto body = nlohmann::json::parse(request.Body, nullptr, false);
  if (!body.is_object()) return {400, "no JSON-RPC", {}};
  nlohmann::json reply;
  reply["id"] = "server-info";
  // The state is sent as a JSON string, not a boolean: an open league gives
  // {"id":"server-info","result":"true"}, while the area reply wraps the same string in an object.
  const char* open = (area ? options_.AreaMatchOpen : options_.LeagueOpen) ? "true" : "false";
  if (area) reply["result"]["is-server-start"] = open;
  else reply["result"] = open;
  return {200, reply.dump(), {}};
}
