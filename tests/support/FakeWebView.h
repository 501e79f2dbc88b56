#pragma once
// Web views without an engine: FakeWebEngine puts its views in place of the engine's for
// as long as it lives; each records what its owner asks, and the test plays the page's
// part through the view's Events.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/WebView.h"

class FakeWebEngine;

class FakeWebView final : public IWebView {
 public:
  FakeWebView(FakeWebEngine& engine, IWebViewEvents& events, const TWebViewOptions& options)
      : Events(events), Options(options), engine_(engine) {}
  ~FakeWebView() override;

  void Navigate(const std::string& url) override {
    Navigated.push_back(url);
    url_ = url;
  }
  void RunScript(const std::string& script) override { Scripts.push_back(script); }
  std::string Url() const override { return url_; }
  void SetHostRect(int32_t left, int32_t top, int32_t width, int32_t height) override {
    Rect = {left, top, width, height};
  }
  void SetVisible(bool visible) override { Visible = visible; }
  bool IsVisible() const override { return Visible; }
  void SetTitle(const std::string& title) override { Title = title; }
  bool ScreenGeometry(int32_t&, int32_t&, int32_t&, int32_t&) const override { return false; }
  bool Snapshot(std::vector<uint32_t>&, int32_t&, int32_t&) override { return false; }
  void SetOnCloseRequest(std::function<void()> handler) override { OnClose = std::move(handler); }
  int32_t Popups() const override { return 0; }
  std::vector<std::pair<int32_t, int32_t>> PopupSizes() const override { return {}; }

  // The page at url finished loading (the address becomes the view's).
  void FinishLoad(const std::string& url) {
    url_ = url;
    Events.WebLoadEnd(url);
  }

  struct TRect {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
  };
  IWebViewEvents& Events;
  TWebViewOptions Options;
  std::vector<std::string> Navigated, Scripts;
  TRect Rect;
  bool Visible = false;
  std::string Title;
  std::function<void()> OnClose;

 private:
  FakeWebEngine& engine_;
  std::string url_;
};

class FakeWebEngine {
 public:
  FakeWebEngine() {
    SetWebViewFactory([this](IWebViewEvents& events, const TWebViewOptions& options) -> std::unique_ptr<IWebView> {
      auto view = std::make_unique<FakeWebView>(*this, events, options);
      Views.push_back(view.get());
      ++Made;
      return view;
    });
  }
  ~FakeWebEngine() { SetWebViewFactory(nullptr); }
  FakeWebEngine(const FakeWebEngine&) = delete;
  FakeWebEngine& operator=(const FakeWebEngine&) = delete;

  // The views alive now, oldest first.
  std::vector<FakeWebView*> Views;
  int Made = 0;
  void Forget(FakeWebView* view) { Views.erase(std::remove(Views.begin(), Views.end(), view), Views.end()); }
};

inline FakeWebView::~FakeWebView() { engine_.Forget(this); }
