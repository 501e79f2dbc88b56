#pragma once
// The signed login of the guild page (kind 2) and the avatar shop (kind 4): a one-time key
// is fetched for the user on a thread of its own, then the page opens with the user's name
// and the sign of name, password digest and key. A request that fails still opens the page,
// without the login. Each request carries its own copy of its page, so a second click while
// a key is on its way opens a second page with its own key; a result reaches the GUI thread
// as a posted call that is dropped once the login object is gone.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/MessageLoop.h"

struct TBrowserParams {
  uint8_t Kind = 0;             // 2 or 4
  std::string UserName;         // GBK
  std::string PasswordDigest;   // secret: never logged
  std::string Url;              // the page's own address
  std::string KeyUrlFormat;     // the setting LoginWebURL: "%s" the user, "%d" a number
  uint8_t Mode = 0;             // 0 the browser window, 1 "iexplore.exe", else the system's handler

  TBrowserParams() = default;
  TBrowserParams(const TBrowserParams&) = default;
  TBrowserParams& operator=(const TBrowserParams&) = default;
  ~TBrowserParams();
};

// Opens a final address of a signed login as the params' mode says; the embedded browser
// sets it. Without one the page is logged as not opened.
using TLoginWebOpen = std::function<void(const std::string& address, const TBrowserParams& params)>;

// The address of the page signed with key (GBK bytes as the service sent them):
// kind 2 Url + "?username=" + the GBK name encoded + "&signId=" + sign + "&randomId=" + n;
// kind 4 Url + "&userName=" + the UTF-8 name encoded + "&userCertificate=" + sign + "&randomId=" + n.
// Any other kind: UnsignedPageAddress.
std::string SignedPageAddress(const TBrowserParams& params, std::string_view key, int32_t randomId);
// Url + "?randomId=" + n: the page without the login.
std::string UnsignedPageAddress(std::string_view url, int32_t randomId);
// The key request's address: KeyUrlFormat with the UTF-8 name encoded and n; nothing when
// the format is not one of a text and a number.
bool KeyRequestAddress(const TBrowserParams& params, int32_t randomId, std::string& address);

// The key request: one GET, bounded by the web-service time-outs and a small answer.
class TLoginWebRandomThread {
 public:
  explicit TLoginWebRandomThread(std::string address) : address_(std::move(address)) {}
  ~TLoginWebRandomThread();
  // On the request's own thread.
  void Execute();
  bool Succeeded() const { return succeeded_; }
  // The key; secret.
  std::string& Reply() { return reply_; }

 private:
  std::string address_;
  std::string reply_;
  bool succeeded_ = false;
};

class TLoginWeb final : public IMessageTarget {
 public:
  TLoginWeb();
  // Joins the requests still running (each ends within its time-out); their results are
  // dropped.
  ~TLoginWeb();
  TLoginWeb(const TLoginWeb&) = delete;
  TLoginWeb& operator=(const TLoginWeb&) = delete;

  void SetOnOpen(TLoginWebOpen open) { open_ = std::move(open); }
  // Starts the signed login of this page.
  void Start(const TBrowserParams& params);
  // Requests whose result has not been handled yet.
  size_t Pending() const { return requests_.size(); }

  void HandleMessage(uint32_t, WParam, LParam) override {}

 private:
  struct Request;
  void finish(Request* request);
  void open(const std::string& address, const TBrowserParams& params);

  MessageTargetHandle handle_ = 0;
  TLoginWebOpen open_;
  std::list<std::unique_ptr<Request>> requests_;
};

// The process-wide signed login, made on first use on the GUI thread.
TLoginWeb& GetLoginWeb();
// Frees it at the program's end (and between tests), joining its requests.
void FreeLoginWeb();
