#pragma once
// The browser window: a web page in a window of its own, shown normally or modally (the
// client's nested loop runs until it closes); a failed load shows a box and closes it.

#include <cstdint>
#include <memory>
#include <string>

#include "shell/WebBrowserSprite.h"

class TfrmWebBrowser {
 public:
  // The client size is limited to the desktop. Nothing shows until ShowPage.
  TfrmWebBrowser(std::string url, std::string userName, std::string passwordDigest, int32_t width, int32_t height);
  ~TfrmWebBrowser();
  TfrmWebBrowser(const TfrmWebBrowser&) = delete;
  TfrmWebBrowser& operator=(const TfrmWebBrowser&) = delete;

  // Opens the page in the window and shows it; modal: returns once the window closed.
  void ShowPage(bool modal);
  void Close();
  bool Closed() const { return closed_; }
  VWebBrowserSprite* BrowserSprite() const { return browser_.get(); }

  // Freed once closed (OpenBrowserWindow's windows are).
  bool AutoFree = false;

 private:
  void WebLoadFailed(int32_t code, const std::string& text);

  std::string url_, userName_, passwordDigest_;
  int32_t width_, height_;
  std::unique_ptr<VWebBrowserSprite> browser_;
  bool closed_ = false;
};

// A browser window freeing itself once closed, shown after the current message (modal:
// in the client's nested loop). False when there is no web engine.
bool OpenWebBrowserForm(const std::string& url, const std::string& userName, const std::string& digest, bool modal,
                        int32_t height, int32_t width);
// How many of those are open now; the one at index (oldest first), null past the end.
int OpenWebBrowserForms();
TfrmWebBrowser* OpenWebBrowserFormAt(int index);
// Frees every one of them (at the program's end, while the window system still runs).
void FreeWebBrowserForms();
