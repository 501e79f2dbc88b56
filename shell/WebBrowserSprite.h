#pragma once
// A web page laid over a client window (the server list's news panel and league page) or
// filling a browser window, with the page's bridge: a page navigates to "command:" + name
// + "," + parameters and the owner hears the command. Only the page's own frame of a page
// on one of the configured web hosts is heard. Without the web engine the sprite stays
// empty and every operation does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/WebView.h"

class PlatformWindow;

// What the page side gets on every finished load (CR LF line ends).
inline constexpr std::string_view kSendClientCommandScript =
    "function SendClientCommand(command, params){\r\nwindow.location.href='command:' + command + ',' + params;\r\n}\r\n";

// The class library's alignment that fills the host.
inline constexpr int32_t kAlignClient = 5;

class VWebBrowserSprite final : private IWebViewEvents {
 public:
  // Name and parameters in GBK.
  using TCommandEvent =
      std::function<void(VWebBrowserSprite& sender, const std::string& name, const std::string& params)>;
  // The engine's text (GBK). Stopped and replaced loads never come here.
  using TLoadErrorEvent = std::function<void(int32_t code, const std::string& text)>;

  // Over host (a client window), at the rectangle set below.
  explicit VWebBrowserSprite(PlatformWindow* host);
  // The view of a browser window of its own: options without a host.
  explicit VWebBrowserSprite(const TWebViewOptions& options);
  ~VWebBrowserSprite();
  VWebBrowserSprite(const VWebBrowserSprite&) = delete;
  VWebBrowserSprite& operator=(const VWebBrowserSprite&) = delete;

  bool HasBrowser() const { return browser_ != nullptr; }
  IWebView* Browser() const { return browser_.get(); }

  void SetLeft(int32_t left);
  void SetTop(int32_t top);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void SetAlign(int32_t align);
  void Show();
  void SetVisible(bool visible);
  bool IsVisible() const;
  // A GBK address.
  void Navigate(const std::string& url);
  void SetLoginInfo(const std::string& userName, const std::string& passwordDigest);
  // How many loads of the page's main frame finished.
  int32_t Loads() const { return loads_; }

  TCommandEvent OnCommand;
  TLoadErrorEvent OnLoadError;

 private:
  bool WebBeforeBrowse(const std::string& url) override;
  void WebBridgeCall(const std::string& url, bool mainFrame, const std::string& pageUrl) override;
  void WebLoadEnd(const std::string& url) override;
  void WebLoadError(int code, const std::string& text, bool cancelled) override;
  void WebBeforePopup(const std::string& url, int32_t& width, int32_t& height) override;
  bool WebScriptDialog(const std::string& message) override;

  void handleCommand(const std::string& name, const std::string& params);
  void place();

  std::unique_ptr<IWebView> browser_;
  std::string userName_, passwordDigest_;
  bool inCommand_ = false;
  int32_t loads_ = 0;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0, align_ = 0;
};
