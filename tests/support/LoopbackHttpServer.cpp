/*
 * Reads one HTTP request per connection, records it and writes one answer. The base class calls
 * serve() on a thread per client, while the test sets replies and fetches the recorded requests
 * from its own thread, so mutex_ guards the replies, the routes, the handler and the record.
 * Header names are lowered once on arrival, and the later lookups rely on that.
 * ParseMultipartForm() works afterwards on a request already recorded.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <charconv>

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

// Lowers just the wanted name, since serve() has stored the others in lower case; a request built
// by hand must do the same to be found.
std::string THttpTestRequest::Header(std::string_view name) const {
  std::string key = lower(name);
  for (const auto& [n, v] : Headers)
    if (n == key) return v;
  return {};
}

std::string THttpTestRequest::Path() const { return Target.substr(0, Target.find('?')); }

// Walks the pairs between "&" signs without decoding them. For "/a?x=1&y", "x" gives "1", "y"
// gives an empty string because it has no "=", and "z" gives nullopt.
std::optional<std::string> THttpTestRequest::Query(std::string_view name) const {
  size_t q = Target.find('?');
  if (q == std::string::npos) return std::nullopt;
  std::string_view query = std::string_view(Target).substr(q + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name) return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer(THttpTestReply reply)
    : LoopbackPeer([this](PeerConnection& c) { serve(c); }), reply_(std::move(reply)) {}

void LoopbackHttpServer::SetReply(THttpTestReply reply) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

void LoopbackHttpServer::Route(std::string method, std::string path, THttpTestReply reply) {
  std::lock_guard lock(mutex_);
  routes_[{std::move(method), std::move(path)}] = std::move(reply);
}

void LoopbackHttpServer::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void LoopbackHttpServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

std::vector<THttpTestRequest> LoopbackHttpServer::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + std::string(path);
}

void LoopbackHttpServer::serve(PeerConnection& c) {
  std::string data;
  size_t headerEnd;
  // The blank line may arrive split over several reads, so the whole buffer is searched again
  // after each one. An endless or stalled header ends the connection without an answer.
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > 65536 || !c.ReadSome(data, 5000)) return;
  }
  THttpTestRequest request;
  std::string_view head(data.data(), headerEnd);
  size_t lineEnd = head.find("\r\n");
  std::string_view first = head.substr(0, lineEnd);
  size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
  // Needs two separate spaces: with one, both searches find the same place and there is no target
  // to cut out.
  if (sp1 == std::string_view::npos || sp2 <= sp1) return;
  request.Method = first.substr(0, sp1);
  request.Target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  // lineEnd starts at the end of the request line, so each round first steps over that line and
  // its CRLF. The last header has no CRLF left in head, which makes lineEnd npos and ends the loop
  // after that header is stored.
  while (lineEnd != std::string_view::npos) {
    head.remove_prefix(lineEnd + 2);
    lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    size_t colon = line.find(':');
    if (colon != std::string_view::npos)
      request.Headers.emplace_back(lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
  }
  // Stays 0 when the header is missing or not a number, and the body is then empty.
  size_t length = 0;
  std::string lengthText = request.Header("content-length");
  std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
  if (length > (64u << 20)) return;
  // The header reads may already have taken in part of the body; it begins after the 4 bytes of
  // the blank line.
  request.Body = data.substr(headerEnd + 4);
  while (request.Body.size() < length)
    if (!c.ReadSome(request.Body, 5000)) return;
  // Cuts off what was read beyond the announced length.
  request.Body.resize(length);

  THttpTestReply reply;
  Handler handler;
  {
    // Recorded before the answer is written, so a client that has its reply can count on finding
    // the request in Requests().
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    auto route = routes_.find({request.Method, request.Path()});
    if (route != routes_.end()) reply = route->second;
    else if (handler_) handler = handler_;
    else reply = reply_;
  }
  // Outside the lock: a handler may ask the server for what it recorded.
  if (handler) reply = handler(request);
  std::string answer = "HTTP/1.1 " + std::to_string(reply.Status) + " " + reason(reply.Status) + "\r\n";
  for (const std::string& h : reply.Headers) answer += h + "\r\n";
  answer += "Content-Length: " + std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" + reply.Body;
  c.WriteAll(answer);
}

std::vector<THttpFormPart> ParseMultipartForm(const THttpTestRequest& request) {
  std::string type = request.Header("content-type");
  size_t at = type.find("boundary=");
  if (type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos) return {};
  std::string boundary = "--" + type.substr(at + 9);
  std::vector<THttpFormPart> parts;
  std::string_view body = request.Body;
  size_t pos = body.find(boundary);
  // At the top of each round pos stands on a boundary. "--" right after it marks the end of the
  // form; a part without a blank line or a following boundary voids the whole result.
  while (pos != std::string_view::npos) {
    pos += boundary.size();
    if (body.substr(pos, 2) == "--") break;
    size_t headersEnd = body.find("\r\n\r\n", pos);
    size_t next = body.find("\r\n" + boundary, pos);
    if (headersEnd == std::string_view::npos || next == std::string_view::npos || headersEnd > next) return {};
    std::string_view headers = body.substr(pos, headersEnd - pos);
    THttpFormPart part;
    size_t name = headers.find("name=\"");
    if (name != std::string_view::npos) {
      name += 6;
      part.Name = headers.substr(name, headers.find('"', name) - name);
    }
    // The value lies between the blank line and the CRLF before the next boundary: with headersEnd
    // at 50 and next at 60 it is the 6 bytes from 54 on.
    part.Value = body.substr(headersEnd + 4, next - headersEnd - 4);
    parts.push_back(std::move(part));
    // Steps over the CRLF only, so that pos is on the boundary again.
    pos = next + 2;
  }
  return parts;
}
