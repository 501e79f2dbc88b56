/*
 * Wraps one engine view and answers its events for an owner. A bridge navigation passes the frame
 * and host checks in WebBridgeCall, is parsed and reaches handleCommand, which opens activities
 * pages itself and gives other commands to OnCommand. The inCommand_ flag ties the events
 * together: an accepted command sets it, the next browse or bridge call clears it, and while it is
 * set load errors are not reported. Signing uses the login stored at that moment, so SetLoginInfo
 * has to come before the page's commands.
 */
#include "shell/WebBrowserSprite.h"

#include <algorithm>
#include <exception>

#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "shell/WebBrowserUtils.h"

namespace {

constexpr int32_t kPopupMinWidth = 1024;
constexpr int32_t kPopupMinHeight = 768;

}  // namespace

VWebBrowserSprite::VWebBrowserSprite(PlatformWindow* host) {
  TWebViewOptions options;
  options.Host = host;
  // A null host leaves browser_ empty, because options without a host would ask for a window of
  // its own.
  if (host != nullptr) browser_ = CreateWebView(*this, options);
}

VWebBrowserSprite::VWebBrowserSprite(const TWebViewOptions& options) { browser_ = CreateWebView(*this, options); }

VWebBrowserSprite::~VWebBrowserSprite() {
  // The handlers go before the view, so an event raised while it is hidden or destroyed no longer
  // reaches the owner.
  OnCommand = nullptr;
  OnLoadError = nullptr;
  if (browser_) browser_->SetVisible(false);
  browser_.reset();
}

void VWebBrowserSprite::place() {
  if (!browser_) return;
  // Client alignment passes zeros in place of the stored rectangle, which is kept and applies
  // again once the alignment changes.
  if (align_ == kAlignClient)
    browser_->SetHostRect(0, 0, 0, 0);
  else
    browser_->SetHostRect(left_, top_, width_, height_);
}

void VWebBrowserSprite::SetLeft(int32_t left) {
  left_ = left;
  place();
}

void VWebBrowserSprite::SetTop(int32_t top) {
  top_ = top;
  place();
}

void VWebBrowserSprite::SetWidth(int32_t width) {
  width_ = width;
  place();
}

void VWebBrowserSprite::SetHeight(int32_t height) {
  height_ = height;
  place();
}

void VWebBrowserSprite::SetAlign(int32_t align) {
  align_ = align;
  place();
}

void VWebBrowserSprite::Show() { SetVisible(true); }

void VWebBrowserSprite::SetVisible(bool visible) {
  if (browser_) browser_->SetVisible(visible);
}

bool VWebBrowserSprite::IsVisible() const { return browser_ != nullptr && browser_->IsVisible(); }

void VWebBrowserSprite::Navigate(const std::string& url) {
  if (browser_) browser_->Navigate(GbkToUtf8(url));
}

void VWebBrowserSprite::SetLoginInfo(const std::string& userName, const std::string& passwordDigest) {
  userName_ = userName;
  passwordDigest_ = passwordDigest;
}

bool VWebBrowserSprite::WebBeforeBrowse(const std::string& url) {
  (void)url;
  // An ordinary navigation ends the command state, so its own load errors are reported again.
  inCommand_ = false;
  return false;
}

void VWebBrowserSprite::WebBridgeCall(const std::string& url, bool mainFrame, const std::string& pageUrl) {
  // Cleared before the checks, so a refused or unreadable command does not silence later load
  // errors.
  inCommand_ = false;
  // OnCommand runs the owner's code; a standard exception from it is logged here rather than
  // passed up into the engine's callback.
  try {
    // Only the page itself, and only a page of our own web hosts, talks to the client.
    if (!mainFrame) {
      DebugOutput("web page: a command from a frame inside the page or a pop-up refused");
      return;
    }
    if (!IsConfiguredWebAddress(pageUrl)) {
      DebugOutput("web page: a command from a page on another host refused");
      return;
    }
    TBridgeCommand command;
    if (!ParseBridgeCommand(url, command)) return;
    inCommand_ = true;
    handleCommand(command.Name, command.Params);
  } catch (const std::exception& e) {
    DebugOutput(std::string("web page: a command failed: ") + e.what());
  }
}

void VWebBrowserSprite::handleCommand(const std::string& name, const std::string& params) {
  if (!IsActivitiesPageCommand(name)) {
    if (OnCommand) OnCommand(*this, name, params);
    return;
  }
  const TActivitiesPage page = ParseActivitiesPage(params);
  // Signed only for an address on our own hosts; the page's address is never a format.
  const std::string address = ActivitiesPageAddress(page.Address, userName_, passwordDigest_);
  // Modes 1 and 2 differ for an installed RunProgram hook; the default opens both alike.
  switch (page.Mode) {
    case TActivitiesMode::Outside: RunProgram(1, address); break;
    case TActivitiesMode::Embed: Navigate(address); break;
    case TActivitiesMode::System: RunProgram(2, address); break;
  }
}

void VWebBrowserSprite::WebLoadEnd(const std::string& url) {
  (void)url;
  ++loads_;
  // A new document starts without the function, so it is defined again after each finished load.
  if (browser_) browser_->RunScript(std::string(kSendClientCommandScript));
}

void VWebBrowserSprite::WebLoadError(int code, const std::string& text, bool cancelled) {
  // A stopped or replaced load is no failure, and the bridge's own navigations never are.
  if (inCommand_ || cancelled || !OnLoadError) return;
  OnLoadError(code, Utf8ToGbk(text));
}

void VWebBrowserSprite::WebBeforePopup(const std::string& url, int32_t& width, int32_t& height) {
  (void)url;
  // Each side is raised on its own: 800 x 900 becomes 1024 x 900.
  width = std::max(width, kPopupMinWidth);
  height = std::max(height, kPopupMinHeight);
}

bool VWebBrowserSprite::WebScriptDialog(const std::string& message) {
  (void)message;
  return false;  // the engine's own dialogs
}
