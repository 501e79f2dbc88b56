#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (OS-picked port) for tests: it records each request
// and answers it, then closes the connection. The answer is the one routed to the request's
// method and path, else the handler's, else the reply set for every request.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/LoopbackPeers.h"

struct THttpTestRequest {
  std::string Method;
  std::string Target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> Headers;  // names in lower case
  std::string Body;
  // The first value of a header (name in any case); empty when missing.
  std::string Header(std::string_view name) const;
  // The target up to its "?".
  std::string Path() const;
  // The raw value of a query parameter (up to the next "&"); nullopt when it is missing.
  std::optional<std::string> Query(std::string_view name) const;
};

struct THttpTestReply {
  int Status = 200;
  std::string Body = "OK";
  std::vector<std::string> Headers;  // extra "Name: value" lines
};

class LoopbackHttpServer : public LoopbackPeer {
 public:
  explicit LoopbackHttpServer(THttpTestReply reply = {});
  ~LoopbackHttpServer() override { Stop(); }

  void SetReply(THttpTestReply reply);
  // The answer to every request of this method ("GET", "POST") and path.
  void Route(std::string method, std::string path, THttpTestReply reply);
  // Answers the requests no route takes; runs on the server's threads.
  using Handler = std::function<THttpTestReply(const THttpTestRequest&)>;
  void SetHandler(Handler handler);
  std::vector<THttpTestRequest> Requests();
  void ClearRequests();
  std::string Url(std::string_view path) const;

 private:
  void serve(PeerConnection& c);
  std::mutex mutex_;
  THttpTestReply reply_;
  std::map<std::pair<std::string, std::string>, THttpTestReply> routes_;
  Handler handler_;
  std::vector<THttpTestRequest> requests_;
};

struct THttpFormPart {
  std::string Name;
  std::string Value;
};
// The parts of a multipart/form-data body, in order; empty when it is not one.
std::vector<THttpFormPart> ParseMultipartForm(const THttpTestRequest& request);
