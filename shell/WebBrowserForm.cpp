/*
 * Keeps web pages open in windows of their own, owned by one process-wide list. OpenWebBrowserForm
 * stores a form there and posts its showing to the message loop; ShowPage then builds the view,
 * ties its load error and close request back to the form, and may run a nested loop. Close hides
 * the window and marks the form closed, but the form is freed later, outside the modal loops,
 * since its own methods may still be on the stack.
 */
#include "shell/WebBrowserForm.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "net/ProcessCtrl.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "shell/WebBrowserUtils.h"

namespace {

std::vector<std::unique_ptr<TfrmWebBrowser>>& openForms() {
  static std::vector<std::unique_ptr<TfrmWebBrowser>> forms;
  return forms;
}

// Compares addresses without reading through form, so it can be asked about one already freed.
bool isOpen(const TfrmWebBrowser* form) {
  for (const auto& f : openForms())
    if (f.get() == form) return true;
  return false;
}

}  // namespace

TfrmWebBrowser::TfrmWebBrowser(std::string url, std::string userName, std::string passwordDigest, int32_t width,
                               int32_t height)
    : url_(std::move(url)),
      userName_(std::move(userName)),
      passwordDigest_(std::move(passwordDigest)),
      width_(width),
      height_(height) {
  int32_t desktopWidth = 0, desktopHeight = 0;
  // When the desktop size is unknown the asked size stands. On an 800 x 600 desktop, 1024 x 768
  // becomes 800 x 600.
  if (GetDesktopSize(desktopWidth, desktopHeight)) {
    width_ = std::min(width_, desktopWidth);
    height_ = std::min(height_, desktopHeight);
  }
}

TfrmWebBrowser::~TfrmWebBrowser() { browser_.reset(); }

void TfrmWebBrowser::ShowPage(bool modal) {
  if (closed_) return;
  if (!browser_) {
    TWebViewOptions options;
    options.Title = "";  // a page shows no caption
    options.Width = std::max(width_, 1);
    options.Height = std::max(height_, 1);
    browser_ = std::make_unique<VWebBrowserSprite>(options);
    browser_->SetAlign(kAlignClient);
    browser_->SetLoginInfo(userName_, passwordDigest_);
    // Login and handlers are set before Navigate, so that an early failure or bridge command finds
    // them.
    browser_->OnLoadError = [this](int32_t code, const std::string& text) { WebLoadFailed(code, text); };
    if (IWebView* view = browser_->Browser()) view->SetOnCloseRequest([this] { Close(); });
    browser_->Navigate(url_);
    browser_->Show();
  }
  // Without a view no close request could end the nested loop, so it is not entered.
  if (modal && browser_->HasBrowser()) RunModalLoopForForeignWindow([this] { return closed_; });
}

void TfrmWebBrowser::Close() {
  if (closed_) return;
  // Set first: it ends the modal loop, and a Close called again from the hiding below returns at
  // once.
  closed_ = true;
  if (browser_) browser_->SetVisible(false);
  if (!AutoFree) return;
  // Freed from the program's own loop: the handler that closed it may still be running.
  TfrmWebBrowser* self = this;
  RunOutsideModalLoops([self] {
    auto& forms = openForms();
    // Finds nothing when FreeWebBrowserForms emptied the list first.
    forms.erase(std::remove_if(forms.begin(), forms.end(), [self](const auto& f) { return f.get() == self; }),
                forms.end());
  });
}

void TfrmWebBrowser::WebLoadFailed(int32_t code, const std::string& text) {
  (void)code;
  ShowProcessMessageBox(WebLoadFailedText(text));
  Close();
}

bool OpenWebBrowserForm(const std::string& url, const std::string& userName, const std::string& digest, bool modal,
                        int32_t height, int32_t width) {
  if (!WebViewsAvailable()) return false;
  // Height comes before width in this function's parameters, the reverse of the constructor's.
  auto form = std::make_unique<TfrmWebBrowser>(url, userName, digest, width, height);
  form->AutoFree = true;
  TfrmWebBrowser* shown = form.get();
  openForms().push_back(std::move(form));
  // Shown from the loop, as the window's own message would be.
  PostCallTo(0, [shown, modal] {
    if (isOpen(shown)) shown->ShowPage(modal);
  });
  return true;
}

int OpenWebBrowserForms() { return static_cast<int>(openForms().size()); }

TfrmWebBrowser* OpenWebBrowserFormAt(int index) {
  auto& forms = openForms();
  return index >= 0 && index < static_cast<int>(forms.size()) ? forms[static_cast<size_t>(index)].get() : nullptr;
}

void FreeWebBrowserForms() {
  std::vector<std::unique_ptr<TfrmWebBrowser>> forms;
  // Taken out of the shared list first, so code run by the destructors sees an empty list.
  forms.swap(openForms());
  forms.clear();
}
