/*
 * Sends requests over one libcurl easy handle that lives as long as the client, which is how
 * cookies carry from one exchange to the next. Get, Post and PostForm set the method and body on
 * the handle; perform then adds headers and limits, runs the transfer and sorts the outcome into
 * an HttpResult. Two callbacks fill the result's body and header lines during the transfer and
 * stop it once a size limit is passed. After the transfer, perform clears the handle's pointers to
 * its locals.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/Secrets.h"

namespace {

// curl_global_init has to come before the first easy handle; call_once keeps clients built on
// several threads from running it twice.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Answer {
  std::string* body;
  size_t limit;
  bool tooLong = false;
};

// Called by curl for each piece of the body. The limit is tested before appending, so the body
// never grows past it: with a limit of 10 and 8 bytes held, a piece of 2 fits and one of 3 ends
// the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  size_t n = size * count;
  if (answer->body->size() + n > answer->limit) {
    answer->tooLong = true;
    return 0;  // ends the transfer with a write error
  }
  answer->body->append(data, n);
  return n;
}

// The answer's header lines; a new status line (an interim answer) starts them again.
struct Headers {
  std::vector<std::string>* lines;
  size_t limit;
  size_t bytes = 0;
  bool tooLong = false;
};

size_t collectHeader(char* data, size_t size, size_t count, void* user) {
  auto* headers = static_cast<Headers*>(user);
  size_t n = size * count;
  // The count is not reset by a new status line, so interim answers use up the same limit.
  headers->bytes += n;
  if (headers->bytes > headers->limit) {
    headers->tooLong = true;
    return 0;
  }
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // After "HTTP/1.1 100 Continue" and then "HTTP/1.1 200 OK", just the lines following the second
  // remain.
  if (line.rfind("HTTP/", 0) == 0) {
    headers->lines->clear();
  } else if (!line.empty()) {
    headers->lines->emplace_back(line);
  }
  return n;
}

// Header lines of an answer are bounded apart from its body.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

// Owns a curl_slist. A failed append returns null and leaves the old list intact, so Add keeps the
// old pointer and the destructor can still free it.
struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool Add(const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) return false;
    list = next;
    return true;
  }
};

struct Mime {
  curl_mime* mime = nullptr;
  ~Mime() { curl_mime_free(mime); }
};

}  // namespace

struct HttpClient::Handle {
  CURL* curl = nullptr;
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

// curl_easy_init may fail; the constructor does not report it, and each request method tests for
// the null handle instead.
HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {
  globalInit();
  handle_->curl = curl_easy_init();
  if (handle_->curl) curl_easy_setopt(handle_->curl, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read
}

HttpClient::~HttpClient() {
  // Header lines may carry a cookie with a session token.
  for (std::string& line : headers_) WipeSecret(line);
}

// Values below 1 are raised because curl reads 0 specially: no limit for the whole transfer, its
// own default for connecting.
void HttpClient::SetTimeouts(long connectMs, long totalMs) {
  connectMs_ = connectMs > 0 ? connectMs : 1;
  totalMs_ = totalMs > 0 ? totalMs : 1;
}

bool HttpClient::IsSafeHeaderLine(std::string_view line) {
  // The explicit length of 3 brings the NUL into the set; built from the bare literal, the view
  // would end before it.
  return line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool HttpClient::AddHeader(std::string line) {
  if (!IsSafeHeaderLine(line)) return false;
  headers_.push_back(std::move(line));
  return true;
}

// Expects a non-null handle with method and body already set. The header list is not copied by
// curl, so it stays alive until the transfer is over.
HttpResult HttpClient::perform(const std::string& url, std::vector<std::string> extraHeaders) {
  HttpResult result;
  CURL* curl = handle_->curl;
  HeaderList headers;
  // An "Expect: 100-continue" round trip only delays small posts.
  extraHeaders.push_back("Expect:");
  for (const std::string& line : headers_)
    if (!headers.Add(line)) return result.Error = "out of memory", result;
  for (const std::string& line : extraHeaders) {
    if (!IsSafeHeaderLine(line)) return result.Error = "a header line holds a line break", result;
    if (!headers.Add(line)) return result.Error = "out of memory", result;
  }

  Answer answer{&result.Body, maxAnswerBytes_};
  Headers answerHeaders{&result.HeaderLines, kMaxHeaderBytes};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  // The string form of this option exists from libcurl 7.85.0 (0x075500); older ones take the bit
  // mask.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
  // Keeps curl from using signals for its time-outs, which matters in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs_);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs_);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // A redirect therefore comes back as an answer of its own: a 302 ends below as "HTTP status
  // 302".
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answerHeaders);
  // Zeroed because curl may fail without writing a message; an empty buffer falls back to
  // curl_easy_strerror.
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

  CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
  // The handle outlives these; leave it pointing at nothing of ours.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, nullptr);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  // PostForm frees its form after this function returns, so the handle must let go of it here.
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);

  // The size limits are tested before the curl code, since both show up there as a plain write
  // error.
  if (answer.tooLong) {
    result.Error = "answer longer than " + std::to_string(maxAnswerBytes_) + " bytes";
  } else if (answerHeaders.tooLong) {
    result.Error = "answer headers longer than " + std::to_string(kMaxHeaderBytes) + " bytes";
    result.HeaderLines.clear();
  } else if (code != CURLE_OK) {
    result.Error = error[0] ? error : curl_easy_strerror(code);
  } else if (result.Status < 200 || result.Status > 299) {
    result.Error = "HTTP status " + std::to_string(result.Status);
  } else {
    result.Ok = true;
  }
  // A failed request hands back no body, even for a complete 404 answer; its header lines stay.
  if (!result.Ok) result.Body.clear();
  return result;
}

HttpResult HttpClient::Get(const std::string& url, const std::vector<std::string>& extraHeaders) {
  if (!handle_->curl) return {false, 0, {}, "no HTTP handle", {}};
  // Also puts the handle back to GET after an earlier POST.
  curl_easy_setopt(handle_->curl, CURLOPT_HTTPGET, 1L);
  return perform(url, extraHeaders);
}

// An empty contentType yields the bare line "Content-Type:", which makes curl leave the header
// out.
HttpResult HttpClient::Post(const std::string& url, std::string_view body, std::string_view contentType,
                            const std::vector<std::string>& extraHeaders) {
  if (!handle_->curl) return {false, 0, {}, "no HTTP handle", {}};
  CURL* curl = handle_->curl;
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once; without it
  // curl would stop at the first NUL.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // An empty view may have no data pointer; curl must still see an (empty) body.
  curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : body.data());
  // curl's own default would be a form type.
  std::vector<std::string> lines = {"Content-Type:" + (contentType.empty() ? std::string() : " " + std::string(contentType))};
  lines.insert(lines.end(), extraHeaders.begin(), extraHeaders.end());
  return perform(url, std::move(lines));
}

HttpResult HttpClient::PostForm(const std::string& url, const std::vector<HttpFormField>& fields) {
  if (!handle_->curl) return {false, 0, {}, "no HTTP handle", {}};
  CURL* curl = handle_->curl;
  // Declared here so that the form outlives perform and is freed on the early returns too.
  Mime mime;
  mime.mime = curl_mime_init(curl);
  if (!mime.mime) return {false, 0, {}, "out of memory", {}};
  for (const HttpFormField& field : fields) {
    curl_mimepart* part = curl_mime_addpart(mime.mime);
    // curl copies name and value; the explicit size lets a value hold NUL bytes.
    if (!part || curl_mime_name(part, field.Name.c_str()) != CURLE_OK ||
        curl_mime_data(part, field.Value.data(), field.Value.size()) != CURLE_OK)
      return {false, 0, {}, "out of memory", {}};
  }
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.mime);
  return perform(url, {});
}
