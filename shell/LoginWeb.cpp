/*
 * Opens a web page with a signed address, after fetching a one-time key for it. Start builds the
 * key address and runs the request on a thread; the thread posts finish to the GUI thread, which
 * signs the address and passes it to the installed opener. When no key can be had, the page is
 * opened unsigned instead. The request list belongs to the GUI thread, while a worker touches only
 * its own request until it has posted. Digest, key and signed text are wiped after use.
 */
#include "shell/LoginWeb.h"

#include <system_error>
#include <thread>

#include "net/httpRequest.h"
#include "platform/DebugOutput.h"
#include "platform/Random.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"
#include "shell/SsoCertificate.h"

namespace {

// A one-time key is a short text; anything longer is no key.
constexpr size_t kMaxKeyBytes = 4096;

std::unique_ptr<TLoginWeb>& instance() {
  static std::unique_ptr<TLoginWeb> loginWeb;
  return loginWeb;
}

std::string decimal(int32_t value) { return std::to_string(value); }

}  // namespace

TBrowserParams::~TBrowserParams() { WipeSecret(PasswordDigest); }

std::string UnsignedPageAddress(std::string_view url, int32_t randomId) {
  return std::string(url) + "?randomId=" + decimal(randomId);
}

std::string SignedPageAddress(const TBrowserParams& params, std::string_view key, int32_t randomId) {
  if (params.Kind != 2 && params.Kind != 4) return UnsignedPageAddress(params.Url, randomId);
  // The sign of this login covers the client's own (GBK) text.
  std::string text = params.UserName + params.PasswordDigest + std::string(key);
  // The order name, digest, key is part of the sign; changing it changes the result. The joined
  // text holds the digest, so it is wiped as soon as the sign exists.
  const std::string sign = LowerCaseSign(text, true);
  WipeSecret(text);
  // The page address is the setting's text: joined, never used as a format.
  if (params.Kind == 2)
    return params.Url + "?username=" + UrlEncode(params.UserName) + "&signId=" + sign + "&randomId=" +
           decimal(randomId);
  // Kind 2 starts the query with "?", kind 4 continues one with "&". The name travels here as
  // UTF-8, though the sign was made over its GBK bytes.
  return params.Url + "&userName=" + UrlEncode(GbkToUtf8(params.UserName)) + "&userCertificate=" + sign +
         "&randomId=" + decimal(randomId);
}

bool KeyRequestAddress(const TBrowserParams& params, int32_t randomId, std::string& address) {
  if (params.KeyUrlFormat.empty()) return false;
  std::optional<std::string> url =
      FormatUrl(params.KeyUrlFormat, {UrlEncode(GbkToUtf8(params.UserName)), int64_t{randomId}});
  // On failure address is left as the caller passed it.
  if (!url) return false;
  address = std::move(*url);
  return true;
}

TLoginWebRandomThread::~TLoginWebRandomThread() { WipeSecret(reply_); }

void TLoginWebRandomThread::Execute() {
  ThttpRequest request;
  request.AddHeaderLine("Accept: */*");
  request.AddHeaderLine("User-Agent: Mozilla/3.0 (compatible; IndyLibrary)");
  request.AddHeaderLine("Content-Type: application/octet-stream");
  request.AddHeaderLine("Connection: Keep-Alive");
  request.SetTimeouts(kWebConnectTimeoutMs, kWebTotalTimeoutMs);
  request.SetMaxReplyBytes(kMaxKeyBytes);
  // The address is a finished URL: "%" in it is no directive.
  std::string format;
  // Get takes a format, so each "%" is doubled: "%E5" becomes "%%E5" and is sent as "%E5" again.
  for (char c : address_) {
    format += c;
    if (c == '%') format += '%';
  }
  succeeded_ = request.Get(reply_, format, {});
}

// Held by unique_ptr, so its address stays the same when the pointer moves into the list; the
// thread and the posted call both rely on that.
struct TLoginWeb::Request {
  TBrowserParams Params;
  std::unique_ptr<TLoginWebRandomThread> Work;
  std::thread Thread;
};

TLoginWeb::TLoginWeb() : handle_(RegisterMessageTarget(*this)) {}

TLoginWeb::~TLoginWeb() {
  // Results still on their way are dropped from here on.
  UnregisterMessageTarget(handle_);
  // A worker uses the Work object its request owns, so it must be joined before requests_ is
  // destroyed; destroying a joinable std::thread would also end the program.
  for (auto& request : requests_)
    if (request->Thread.joinable()) request->Thread.join();
}

void TLoginWeb::open(const std::string& address, const TBrowserParams& params) {
  if (!open_) {
    DebugOutput("signed login: no browser is there to open the page");
    return;
  }
  open_(address, params);
}

void TLoginWeb::Start(const TBrowserParams& params) {
  std::string address;
  if (!KeyRequestAddress(params, RandomInt(10000), address)) {
    DebugOutput("signed login: the key request address (LoginWebURL) is not set or no format of a text and a number");
    open(UnsignedPageAddress(params.Url, RandomInt(10000)), params);
    return;
  }
  auto request = std::make_unique<Request>();
  request->Params = params;
  request->Work = std::make_unique<TLoginWebRandomThread>(std::move(address));
  Request* raw = request.get();
  try {
    // The handle is copied, so the post names its target by value and can be dropped if the object
    // has gone.
    const MessageTargetHandle target = handle_;
    raw->Thread = std::thread([this, raw, target] {
      raw->Work->Execute();
      // The thread's last act: after this only the GUI thread touches the request.
      PostCallTo(target, [this, raw] { finish(raw); });
    });
  } catch (const std::system_error&) {
    DebugOutput("signed login: the key request cannot start");
    open(params.Url, params);
    return;
  }
  // Adding it after the thread starts is in time: finish arrives as a posted call on this same
  // thread, so it cannot run before Start returns.
  requests_.push_back(std::move(request));
}

void TLoginWeb::finish(Request* request) {
  auto it = requests_.begin();
  while (it != requests_.end() && it->get() != request) ++it;
  if (it == requests_.end()) return;
  // Taken out of the list before the page opens, so Pending no longer counts it and the opener may
  // start another login. done keeps Params alive until open returns.
  std::unique_ptr<Request> done = std::move(*it);
  requests_.erase(it);
  // The post was the thread's last step, so this wait is for its return only.
  if (done->Thread.joinable()) done->Thread.join();
  const std::string address = done->Work->Succeeded()
                                  ? SignedPageAddress(done->Params, done->Work->Reply(), RandomInt(10000))
                                  : UnsignedPageAddress(done->Params.Url, RandomInt(10000));
  open(address, done->Params);
}

TLoginWeb& GetLoginWeb() {
  if (!instance()) instance() = std::make_unique<TLoginWeb>();
  return *instance();
}

void FreeLoginWeb() { instance().reset(); }
