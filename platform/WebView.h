#pragma once
// Embedded web pages: one web engine per process (WebKitGTK, with one web context) and
// views, each in a GTK window of its own: an undecorated one laid over a client window
// and kept on a rectangle of it, or an ordinary window. Addresses and texts are UTF-8.
// Everything runs on the GUI thread; the events arrive while the client's loop pumps GLib.
// Without a started engine CreateWebView makes nothing, and tests put a fake in its place
// with SetWebViewFactory.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PlatformWindow;

struct TWebEngineSettings {
  std::string CacheFolder;         // the engine's disk cache and site data
  std::string Language = "zh-CN";  // preferred language, sent as the requests' Accept-Language
  // Navigations to this scheme ("command:...") never load: they reach WebBridgeCall.
  std::string BridgeScheme = "command";
};
// Needs GTK started (StartGtk); false with error set when it cannot start. Once only.
bool StartWebEngine(const TWebEngineSettings& settings, std::string& error);
bool WebEngineStarted();
// Whether this build has the web engine at all.
bool WebEngineBuiltIn();

// What a view tells its owner.
class IWebViewEvents {
 public:
  // A navigation of the page or one of its frames is about to start; true cancels it.
  // Addresses of the bridge scheme go to WebBridgeCall instead.
  virtual bool WebBeforeBrowse(const std::string& url) = 0;
  // A navigation to the bridge scheme, heard once the engine knows which frame made it:
  // mainFrame false for a frame inside the page (or a pop-up). pageUrl is the address of
  // the page shown. It never loads.
  virtual void WebBridgeCall(const std::string& url, bool mainFrame, const std::string& pageUrl) = 0;
  // The page's main frame finished loading (also after a navigation that was cancelled).
  virtual void WebLoadEnd(const std::string& url) = 0;
  // A load failed. cancelled: it was stopped or replaced (the engine's cancelled and
  // policy-interrupted errors) rather than broken.
  virtual void WebLoadError(int code, const std::string& text, bool cancelled) = 0;
  // The page opens a pop-up window of the given size; the owner may change the size
  // before the view opens it.
  virtual void WebBeforePopup(const std::string& url, int32_t& width, int32_t& height) = 0;
  // A script dialog (alert, confirm, prompt); false lets the engine show its own.
  virtual bool WebScriptDialog(const std::string& message) = 0;

 protected:
  ~IWebViewEvents() = default;
};

struct TWebViewOptions {
  // Undecorated and kept over this client window (transient for it), at the rectangle set
  // with SetHostRect; null: an ordinary window with a title bar.
  PlatformWindow* Host = nullptr;
  std::string Title;
  int32_t Width = 526, Height = 384;  // an ordinary window's first size
};

class IWebView {
 public:
  virtual ~IWebView() = default;
  virtual void Navigate(const std::string& url) = 0;
  // Runs the script in the page's main frame.
  virtual void RunScript(const std::string& script) = 0;
  virtual std::string Url() const = 0;
  // The rectangle in the host window's client pixels; the view follows the host's moves,
  // minimising and hiding. A width or height of 0 or less fills the host's client area.
  virtual void SetHostRect(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The window's place on the desktop as the window system has it; false when unknown.
  virtual bool ScreenGeometry(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const = 0;
  // The page's visible part as 0xAARRGGBB pixels, row by row; false when it cannot be taken.
  virtual bool Snapshot(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) = 0;
  // The user asked to close the window (an ordinary window's close button).
  virtual void SetOnCloseRequest(std::function<void()> handler) = 0;
  // The pop-up windows the page opened that are still open.
  virtual int32_t Popups() const = 0;
  // Their sizes, oldest first (width, height).
  virtual std::vector<std::pair<int32_t, int32_t>> PopupSizes() const = 0;
};

using TWebViewFactory = std::function<std::unique_ptr<IWebView>(IWebViewEvents& events, const TWebViewOptions& options)>;
// A view with the engine, or the factory's when one is set; null when there is neither.
std::unique_ptr<IWebView> CreateWebView(IWebViewEvents& events, const TWebViewOptions& options);
// Tests: views come from factory (empty: from the engine again).
void SetWebViewFactory(TWebViewFactory factory);
// Whether CreateWebView can make a view now.
bool WebViewsAvailable();
