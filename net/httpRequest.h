#pragma once
// The small HTTP client of the shell's web-service calls. Every request carries the header
// "Content-Encoding: utf-8" and the header lines set on the object; the cookies an answer
// sets go with the object's later requests; the header lines of the last answer can be read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

class HttpClient;

using TFormatArg = std::variant<int64_t, std::string>;

// Format-style directives of a URL: "%s" takes a text, "%d" a number in decimal, "%x" a
// number in hexadecimal, "%%" is "%". nullopt when a directive is unknown, incomplete or
// has no argument of its kind; arguments left over are ignored.
std::optional<std::string> FormatUrl(std::string_view format, const std::vector<TFormatArg>& args);

// The class library's HTTP encoding of a query value: letters, digits and ! $ ' ( ) * - . _ @
// stay, a blank becomes "+", every other byte "%" and two lower-case hexadecimal digits.
std::string UrlEncode(std::string_view bytes);

class ThttpRequest {
 public:
  ThttpRequest();
  ~ThttpRequest();
  ThttpRequest(const ThttpRequest&) = delete;
  ThttpRequest& operator=(const ThttpRequest&) = delete;

  // "Name: value", sent with every later request of this object. False (nothing added) for
  // a line holding a line break or a NUL byte.
  bool AddHeaderLine(std::string line);
  // The Content-Type of posted bodies; empty (the default): none.
  void SetContentType(std::string type) { contentType_ = std::move(type); }

  // POSTs body to the formatted URL; true with the reply on success, false on any error
  // (a bad format, no connection, a time-out, a status other than 2xx). Never throws.
  bool Post(std::string& reply, std::string_view urlFormat, const std::vector<TFormatArg>& args,
            std::string_view body);
  // GETs the formatted URL into reply, with the same results.
  bool Get(std::string& reply, std::string_view urlFormat, const std::vector<TFormatArg>& args);
  // The header lines of the last answer ("Name: value"); empty when none arrived or the
  // request was not sent.
  const std::vector<std::string>& ReplyHeaderLines() const { return replyHeaders_; }
  // The body (GBK) posted as UTF-8; the reply, UTF-8, read as JSON after it has passed
  // through the ANSI code page as the client's other texts do. nullopt when the post
  // failed or the reply is not JSON. The URL is a format: a "%" in it is written "%%".
  std::optional<nlohmann::json> PostJson(std::string_view url, std::string_view body);

  // For tests and slow services; the defaults are 10 s to connect and 30 s in all.
  void SetTimeouts(long connectMs, long totalMs);
  // A longer reply fails the request; the default is 16 MiB.
  void SetMaxReplyBytes(size_t bytes);

 private:
  bool perform(std::string& reply, std::string_view urlFormat, const std::vector<TFormatArg>& args,
               const std::string_view* body);

  std::unique_ptr<HttpClient> client_;
  std::string contentType_;
  std::vector<std::string> replyHeaders_;
};
