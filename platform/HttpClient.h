#pragma once
// A small HTTP client over libcurl: GET, POST of a body or of a multipart form, with the
// cookies of earlier answers sent again by the same client, time-outs always set, TLS
// certificates verified, http and https only, no redirects followed and answers bounded.
// One client is used by one thread at a time.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct HttpFormField {
  std::string Name;
  std::string Value;  // sent byte for byte
};

struct HttpResult {
  bool Ok = false;        // the exchange completed with a 2xx status
  long Status = 0;        // the HTTP status, 0 when none arrived
  std::string Body;       // the answer's body
  std::string Error;      // why not Ok (UTF-8)
  // The answer's header lines ("Name: value", without the status line and the line ends),
  // in the order they came; also kept when the status is not 2xx.
  std::vector<std::string> HeaderLines;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Time to connect, and time for the whole exchange; both at least 1 ms.
  void SetTimeouts(long connectMs, long totalMs);
  // An answer longer than this fails the request.
  void SetMaxAnswerBytes(size_t bytes) { maxAnswerBytes_ = bytes; }
  // "Name: value", sent with every request. False (nothing added) for a line holding a
  // line break or a NUL byte, which would start another header.
  bool AddHeader(std::string line);

  // extraHeaders go with this request only, after the client's own; a line holding a line
  // break or a NUL byte fails the request before anything is sent.
  HttpResult Get(const std::string& url, const std::vector<std::string>& extraHeaders = {});
  // contentType empty: no Content-Type header at all.
  HttpResult Post(const std::string& url, std::string_view body, std::string_view contentType = {},
                  const std::vector<std::string>& extraHeaders = {});
  // multipart/form-data with the fields in this order.
  HttpResult PostForm(const std::string& url, const std::vector<HttpFormField>& fields);

  // Whether a header line can be sent as it is: no CR, LF or NUL byte.
  static bool IsSafeHeaderLine(std::string_view line);

 private:
  struct Handle;
  HttpResult perform(const std::string& url, std::vector<std::string> extraHeaders);

  std::unique_ptr<Handle> handle_;
  std::vector<std::string> headers_;
  long connectMs_ = 10000;
  long totalMs_ = 30000;
  size_t maxAnswerBytes_ = 16 * 1024 * 1024;
};
