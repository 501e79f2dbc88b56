/*
 * Sends HTTP requests whose address is made from a format and arguments. Get and Post both go
 * through perform, which formats the address, converts it from GBK to UTF-8, runs the client and
 * keeps the reply's header lines. PostJson adds the body's conversion and the parsing of the
 * reply. Failures come back as false or an empty optional.
 */
#include "net/httpRequest.h"

#include <charconv>

#include "platform/DebugOutput.h"
#include "platform/HttpClient.h"
#include "platform/TextCodec.h"

namespace {

// False when the argument holds no integer. In base 16, 255 gives "FF" and -1 gives sixteen F
// digits.
bool appendNumber(std::string& out, const TFormatArg& arg, int base) {
  const int64_t* number = std::get_if<int64_t>(&arg);
  if (!number) return false;
  // Enough for the longest results, 20 characters for the lowest decimal and 16 hexadecimal
  // digits.
  char digits[24];
  // Hexadecimal shows the bits, as the format routines do for negative numbers.
  auto [end, ec] = base == 16 ? std::to_chars(digits, digits + sizeof(digits), static_cast<uint64_t>(*number), 16)
                              : std::to_chars(digits, digits + sizeof(digits), *number, 10);
  if (ec != std::errc()) return false;
  for (char* p = digits; p != end; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  out.append(digits, end);
  return true;
}

}  // namespace

// Knows %s, %d, %x and %%, without widths: "a=%d&b=%x" with 10 and 255 gives "a=10&b=FF". A
// missing argument, one of the wrong type, another directive or a lone "%" at the end gives
// nullopt; surplus arguments are ignored.
std::optional<std::string> FormatUrl(std::string_view format, const std::vector<TFormatArg>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (++i == format.size()) return std::nullopt;
    // Setting bit 0x20 makes a letter lower case, so %S, %D and %X work too.
    char directive = format[i] | 0x20;
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size()) return std::nullopt;
    const TFormatArg& arg = args[next++];
    if (directive == 's') {
      const std::string* text = std::get_if<std::string>(&arg);
      if (!text) return std::nullopt;
      out += *text;
    } else if (directive == 'd' || directive == 'x') {
      if (!appendNumber(out, arg, directive == 'x' ? 16 : 10)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Works byte by byte, so a multi-byte character becomes several escapes. A blank becomes "+",
// while a real "+" becomes "%2b", which keeps the two apart.
std::string UrlEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // Unsigned, because a negative char would give a negative index into kHex.
    const auto c = static_cast<unsigned char>(ch);
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("!$'()*-._@").find(static_cast<char>(c)) != std::string_view::npos;
    if (kept) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

ThttpRequest::ThttpRequest() : client_(std::make_unique<HttpClient>()) {
  client_->AddHeader("Content-Encoding: utf-8");
}

ThttpRequest::~ThttpRequest() = default;

void ThttpRequest::SetTimeouts(long connectMs, long totalMs) { client_->SetTimeouts(connectMs, totalMs); }

void ThttpRequest::SetMaxReplyBytes(size_t bytes) { client_->SetMaxAnswerBytes(bytes); }

bool ThttpRequest::AddHeaderLine(std::string line) { return client_->AddHeader(std::move(line)); }

// A null body selects GET; an empty but present one is still a POST. On failure reply keeps what
// it held before.
bool ThttpRequest::perform(std::string& reply, std::string_view urlFormat, const std::vector<TFormatArg>& args,
                           const std::string_view* body) {
  replyHeaders_.clear();
  try {
    std::optional<std::string> url = FormatUrl(urlFormat, args);
    if (!url) {
      DebugOutput("HTTP request: the address is not a valid format");
      return false;
    }
    HttpResult result = body ? client_->Post(GbkToUtf8(*url), *body, contentType_) : client_->Get(GbkToUtf8(*url));
    // Taken before the Ok test, so the header lines of a failed request stay available.
    replyHeaders_ = std::move(result.HeaderLines);
    if (!result.Ok) return false;
    reply = std::move(result.Body);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ThttpRequest::Post(std::string& reply, std::string_view urlFormat, const std::vector<TFormatArg>& args,
                        std::string_view body) {
  return perform(reply, urlFormat, args, &body);
}

bool ThttpRequest::Get(std::string& reply, std::string_view urlFormat, const std::vector<TFormatArg>& args) {
  return perform(reply, urlFormat, args, nullptr);
}

// The address is used as a format without arguments, so a literal "%" must be doubled: "%20" makes
// the call fail.
std::optional<nlohmann::json> ThttpRequest::PostJson(std::string_view url, std::string_view body) {
  std::string reply;
  if (!Post(reply, url, {}, GbkToUtf8(body))) return std::nullopt;
  // The last argument turns parse exceptions off; malformed text gives a discarded value, tested
  // next. Strings in the result are UTF-8.
  nlohmann::json json = nlohmann::json::parse(GbkToUtf8(Utf8ToGbk(reply)), nullptr, false);
  if (json.is_discarded()) {
    DebugOutput("HTTP request: the reply is not JSON");
    return std::nullopt;
  }
  return json;
}
