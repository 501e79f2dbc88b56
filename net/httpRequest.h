#pragma once
// The small HTTP client of the shell's web-service calls. Every request carries the header
// "Content-Encoding: utf-8"; the cookies an answer sets go with the object's later requests.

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

class ThttpRequest {
 public:
  ThttpRequest();
  ~ThttpRequest();
  ThttpRequest(const ThttpRequest&) = delete;
  ThttpRequest& operator=(const ThttpRequest&) = delete;

  // POSTs body to the formatted URL; true with the reply on success, false on any error
  // (a bad format, no connection, a time-out, a status other than 2xx). Never throws.
  bool Post(std::string& reply, std::string_view urlFormat, const std::vector<TFormatArg>& args,
            std::string_view body);
  // The body (GBK) posted as UTF-8; the reply, UTF-8, read as JSON after it has passed
  // through the ANSI code page as the client's other texts do. nullopt when the post
  // failed or the reply is not JSON. The URL is a format: a "%" in it is written "%%".
  std::optional<nlohmann::json> PostJson(std::string_view url, std::string_view body);

  // For tests and slow services; the defaults are 10 s to connect and 30 s in all.
  void SetTimeouts(long connectMs, long totalMs);

 private:
  std::unique_ptr<HttpClient> client_;
};
