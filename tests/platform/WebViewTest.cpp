/*
 * Drives a real web engine against a loopback HTTP server and checks what the owner of a view
 * hears and decides. A typical test sets up a page, navigates a view to it and pumps window events
 * until the lists in RecordingWebEvents show the expected callbacks. Nothing arrives unless the
 * loop is pumped, so each expectation about the engine follows a pumpUntil. The last test stands
 * outside the fixture and expects that no engine has been started in its process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/GtkSystem.h"
#include "platform/PlatformWindow.h"
#include "platform/WebView.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowInput.h"

namespace {

struct RecordingWebEvents : IWebViewEvents {
  struct Bridge {
    std::string Url;
    bool MainFrame;
    std::string Page;
  };
  // True refuses the navigation. The address is recorded first, so a refused one still counts in
  // browsed.
  bool WebBeforeBrowse(const std::string& url) override {
    browsed.push_back(url);
    return url.find("/refused-by-owner") != std::string::npos;
  }
  void WebBridgeCall(const std::string& url, bool mainFrame, const std::string& page) override {
    bridge.push_back({url, mainFrame, page});
  }
  void WebLoadEnd(const std::string& url) override { loaded.push_back(url); }
  void WebLoadError(int code, const std::string& text, bool cancelled) override {
    errors.push_back({code, text, cancelled});
  }
  // Raises the requested size to at least 1024 by 768: 200 by 100 becomes 1024 by 768, while a
  // larger request is kept.
  void WebBeforePopup(const std::string&, int32_t& width, int32_t& height) override {
    width = std::max(width, 1024);
    height = std::max(height, 768);
  }
  bool WebScriptDialog(const std::string&) override { return true; }

  struct Error {
    int Code;
    std::string Text;
    bool Cancelled;
  };
  std::vector<std::string> browsed, loaded;
  std::vector<Bridge> bridge;
  std::vector<Error> errors;
};

THttpTestReply html(std::string body) {
  THttpTestReply r;
  r.Body = std::move(body);
  r.Headers = {"Content-Type: text/html; charset=utf-8"};
  return r;
}

// A real engine on the X display the display tests run on (xvfb-run); skipped without one.
class WebEngineTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests can take a
  // started engine for granted.
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    // Not even GTK is started in a build without the engine.
    if (!WebEngineBuiltIn()) GTEST_SKIP() << "built without the web engine";
    std::string error;
    ASSERT_TRUE(StartGtk(error)) << error;
    TWebEngineSettings settings;
    settings.CacheFolder = (folder.Path() / "Cache").string();
    if (!StartWebEngine(settings, error)) GTEST_SKIP() << error;
  }
  // Returns whether done came true within the given seconds. A condition that is never true simply
  // lets that much time pass with events still handled.
  bool pumpUntil(const std::function<bool()>& done, int seconds = 20) {
    return PumpWindowEventsUntil(done, static_cast<uint32_t>(seconds) * 1000, 5);
  }
  TTempFolder folder;
  LoopbackHttpServer server;
  // Views report to this object. They are locals of the test bodies, so they are gone before it is
  // destroyed.
  RecordingWebEvents events;
};

TEST_F(WebEngineTest, BridgeCallsAreHeardOnceWithTheirFrameAndNeverLoad) {
  server.Route("GET", "/frame", html("<script>location.href='command:fromFrame,1';</script>"));
  server.Route("GET", "/",
               html("<p>main</p><iframe src='http://localhost:" + std::to_string(server.Port()) +
                    "/frame'></iframe><script>setTimeout(function(){location.href='command:fromMain,2';},300);</script>"));
  auto view = CreateWebView(events, {});
  ASSERT_NE(view, nullptr);
  view->Navigate(server.Url("/"));
  // Waits for two calls, one from the frame and one from the main page's timer.
  ASSERT_TRUE(pumpUntil([&] { return events.bridge.size() >= 2; }));
  pumpUntil([] { return false; }, 1);  // nothing more comes
  ASSERT_EQ(events.bridge.size(), 2u);
  // The order of arrival is not assumed: the frame's call is found by its text, and the main
  // page's is whichever entry is left.
  const auto& frame = events.bridge[0].Url.find("fromFrame") != std::string::npos ? events.bridge[0] : events.bridge[1];
  const auto& main = &frame == &events.bridge[0] ? events.bridge[1] : events.bridge[0];
  EXPECT_EQ(main.Url, "command:fromMain,2");
  EXPECT_TRUE(main.MainFrame);
  EXPECT_EQ(main.Page, server.Url("/"));
  EXPECT_EQ(frame.Url, "command:fromFrame,1");
  EXPECT_FALSE(frame.MainFrame);
  EXPECT_EQ(view->Url(), server.Url("/")) << "the page stays";
  // The engine may report the dropped command: navigations as errors, but only as cancelled ones.
  for (const auto& e : events.errors) EXPECT_TRUE(e.Cancelled) << e.Text;
  // The language the engine asks for.
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_NE(server.Requests()[0].Header("accept-language").find("zh-CN"), std::string::npos)
      << server.Requests()[0].Header("accept-language");
}

TEST_F(WebEngineTest, OwnersCancelNavigationsAndHearErrorsAndSupersededLoads) {
  server.Route("GET", "/", html("<a id=a href='/refused-by-owner'>x</a>"));
  auto view = CreateWebView(events, {});
  ASSERT_NE(view, nullptr);
  view->Navigate(server.Url("/"));
  ASSERT_TRUE(pumpUntil([&] { return !events.loaded.empty(); }));
  view->RunScript("location.href='/refused-by-owner';");
  // The first entry is the page itself and the second the refused address; the extra second then
  // gives a wrongly allowed load time to change Url().
  ASSERT_TRUE(pumpUntil([&] { return events.browsed.size() >= 2; }));
  pumpUntil([] { return false; }, 1);
  EXPECT_EQ(view->Url(), server.Url("/"));
  for (const auto& e : events.errors) EXPECT_TRUE(e.Cancelled) << e.Text;

  // Nothing listens on this port.
  std::string refused;
  {
    // The server lives only in this block. Its destructor frees the port, which leaves a
    // well-formed address that refuses connections.
    LoopbackHttpServer gone;
    refused = gone.Url("/");
  }
  events.errors.clear();
  view->Navigate(refused);
  ASSERT_TRUE(pumpUntil([&] { return !events.errors.empty(); }));
  EXPECT_FALSE(events.errors[0].Cancelled);

  // A slow page replaced by another load.
  server.SetHandler([](const THttpTestRequest&) {
    // The delay keeps /slow unanswered long enough for the next Navigate to replace it while it is
    // still loading.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return html("slow");
  });
  events.errors.clear();
  view->Navigate(server.Url("/slow"));
  // Replaced once its request has reached the server.
  ASSERT_TRUE(pumpUntil([&] {
    for (const THttpTestRequest& r : server.Requests())
      if (r.Path() == "/slow") return true;
    return false;
  })) << [&] {
    // The streamed text is built only when the assertion fails, and lists what had been seen by
    // then.
    std::string seen;
    for (const auto& u : events.browsed) seen += " browsed " + u;
    for (const auto& e : events.errors) seen += " error " + e.Text;
    for (const auto& r : server.Requests()) seen += " req " + r.Target;
    return seen;
  }();
  view->Navigate(server.Url("/"));
  // The list was emptied before /slow was requested, so the first entry belongs to the replaced
  // load.
  ASSERT_TRUE(pumpUntil([&] { return !events.errors.empty(); }));
  EXPECT_TRUE(events.errors[0].Cancelled) << events.errors[0].Text;
}

TEST_F(WebEngineTest, PopupsOpenAtTheSizeTheOwnerGives) {
  server.Route("GET", "/", html("<script>window.open('about:blank','_blank','width=200,height=100');</script>"));
  auto view = CreateWebView(events, {nullptr, "", 300, 200});
  ASSERT_NE(view, nullptr);
  view->SetVisible(true);
  view->Navigate(server.Url("/"));
  ASSERT_TRUE(pumpUntil([&] { return view->Popups() == 1; }));
  const auto sizes = view->PopupSizes();
  ASSERT_EQ(sizes.size(), 1u);
  // The page asks for 200 by 100 and WebBeforePopup raises that to 1024 by 768; a still larger
  // window would pass too.
  EXPECT_GE(sizes[0].first, 1024);
  EXPECT_GE(sizes[0].second, 768);
}

TEST_F(WebEngineTest, AnOverlayFollowsItsHostWindow) {
  // SDL reads this when its video part starts, so it has to be set before StartWindowSystem. The
  // last argument replaces a value that is already there.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  ASSERT_TRUE(StartWindowSystem(error)) << error;
  {
    // Host and view live in this inner block so that both are gone before StopWindowSystem. The
    // view is declared later and is therefore destroyed first, while its host still exists.
    auto host = PlatformWindow::Create("host", 100, 50, 400, 300, true, error);
    ASSERT_NE(host, nullptr) << error;
    TWebViewOptions options;
    options.Host = host.get();
    auto view = CreateWebView(events, options);
    ASSERT_NE(view, nullptr);
    view->SetHostRect(10, 20, 200, 100);
    view->SetVisible(true);
    int32_t x = 0, y = 0, w = 0, h = 0;
    // Window moves take effect asynchronously under X11, so the geometry is polled for up to five
    // seconds. The last values read stay in x, y, w and h for the failure message.
    const auto at = [&](int32_t ex, int32_t ey) {
      return pumpUntil([&] { return view->ScreenGeometry(x, y, w, h) && x == ex && y == ey && w == 200 && h == 100; }, 5);
    };
    int32_t hx = 0, hy = 0;
    host->GetPosition(hx, hy);
    EXPECT_TRUE(at(hx + 10, hy + 20)) << x << "," << y << " " << w << "x" << h;
    host->SetPosition(hx + 40, hy + 30);
    // The host moved by 40, 30 and the view sits at 10, 20 inside it, which makes 50, 50 from the
    // old host position.
    EXPECT_TRUE(at(hx + 50, hy + 50)) << x << "," << y << " " << w << "x" << h;
    host->Hide();
    // A view hidden through its host has no screen geometry, yet IsVisible keeps the owner's own
    // setting, which is what brings it back at Show.
    EXPECT_TRUE(pumpUntil([&] { return !view->ScreenGeometry(x, y, w, h); }, 5)) << "hidden with its host";
    EXPECT_TRUE(view->IsVisible()) << "and shown again with it";
    host->Show();
    EXPECT_TRUE(at(hx + 50, hy + 50));
  }
  StopWindowSystem();
}

TEST(WebViews, WithoutAnEngineNoViewIsMade) {
  RecordingWebEvents events;
  EXPECT_FALSE(WebEngineStarted());
  EXPECT_FALSE(WebViewsAvailable());
  EXPECT_EQ(CreateWebView(events, {}), nullptr);
}

}  // namespace
