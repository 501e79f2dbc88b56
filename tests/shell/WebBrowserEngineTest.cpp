/*
 * Runs the page sprite and the browser window on a real web engine, with pages served by a
 * loopback server inside the test. Loading and page scripts finish in their own time, so each test
 * starts a navigation and then pumps window events until the expected result is there. What must
 * not happen is checked after a further second of pumping. The fixture points the configured web
 * host at the server and swaps the message boxes for a list, so a failed load can be read back
 * instead of stopping the run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/LocalCfg.h"
#include "net/ProcessCtrl.h"
#include "platform/GtkSystem.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/WebView.h"
#include "shell/WebBrowserForm.h"
#include "shell/WebBrowserSprite.h"
#include "shell/WebBrowserUtils.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowInput.h"

namespace {

THttpTestReply html(std::string body) {
  THttpTestReply r;
  r.Body = std::move(body);
  r.Headers = {"Content-Type: text/html; charset=utf-8"};
  return r;
}

// Calls the client's bridge function once the client has given it to the page.
std::string sending(const std::string& name, const std::string& params) {
  // The page's script may run before the function exists, so it tries again every 20 ms. Name and
  // parameters go between single quotes as they are and must not contain quotes or backslashes.
  return "<script>function go(){if(window.SendClientCommand)SendClientCommand('" + name + "','" + params +
         "');else setTimeout(go,20);}go();</script>";
}

// The page sprite and the browser window on the real engine, on the X display of the
// display tests (xvfb-run); skipped without one. The loopback server's host, 127.0.0.1,
// is the configured web host; "localhost" is another.
class WebBrowserEngineTest : public ::testing::Test {
 protected:
  // Takes a copy of the global configuration before SetUp changes it; the destructor puts it back,
  // after a skipped test too.
  WebBrowserEngineTest() : saved_(LocalCfg) {}
  ~WebBrowserEngineTest() override {
    // The recorder set in SetUp captures this fixture, so it has to be removed before the fixture
    // goes.
    SetProcessMessageBoxes({});
    LocalCfg = saved_;
  }
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    std::string error;
    // Without a built-in engine GTK is not started at all, and the error text stays empty.
    if (!WebEngineBuiltIn() || !StartGtk(error)) GTEST_SKIP() << "no web engine: " << error;
    TWebEngineSettings settings;
    // Kept in the scratch folder, so no page cached by an earlier run can answer for the server.
    settings.CacheFolder = (folder_.Path() / "Cache").string();
    if (!StartWebEngine(settings, error)) GTEST_SKIP() << error;
    // From here on a problem fails the test instead of skipping it.
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    host = PlatformWindow::Create("host", 0, 0, 782, 520, true, error);
    ASSERT_NE(host, nullptr) << error;
    LocalCfg.HostSeverURL = server.Url("/");
    TProcessMessageBoxes boxes;
    // The text is copied into a string, as the view need not outlive the call. The member needs
    // this-> because the local variable has the same name.
    boxes.ShowMessageBoxDefault = [this](std::string_view text) { this->boxes.emplace_back(text); };
    SetProcessMessageBoxes(std::move(boxes));
  }
  void TearDown() override {
    // Also runs when SetUp has skipped, with host still null. The window goes before the window
    // system it belongs to.
    host.reset();
    StopWindowSystem();
  }
  // Returns false when the time runs out, so callers assert on the result.
  bool pumpUntil(const std::function<bool()>& done, int seconds = 20) {
    return PumpWindowEventsUntil(done, static_cast<uint32_t>(seconds) * 1000, 5);
  }
  // The condition never holds, so this pumps for the full second and gives an unwanted event time
  // to arrive.
  void settle() { pumpUntil([] { return false; }, 1); }

  LoopbackHttpServer server;
  std::unique_ptr<PlatformWindow> host;
  std::vector<std::string> boxes;

 private:
  TTempFolder folder_;
  TLocalCfg saved_;
};

TEST_F(WebBrowserEngineTest, APagesCommandIsHeardOnceOnEveryLoadButNotFromFramesOrOtherHosts) {
  const std::string other = "http://localhost:" + std::to_string(server.Port());
  // The frame tries both ways in: the bridge function and a direct navigation to a command
  // address.
  server.Route("GET", "/frame", html(sending("fromFrame", "1") + "<script>location.href='command:raw,1';</script>"));
  server.Route("GET", "/", html("<iframe src='" + other + "/frame'></iframe>" + sending("closeWin", "x")));
  server.Route("GET", "/2", html(sending("again", "y")));
  VWebBrowserSprite sprite(host.get());
  ASSERT_TRUE(sprite.HasBrowser());
  std::vector<std::string> heard;
  sprite.OnCommand = [&](VWebBrowserSprite&, const std::string& name, const std::string& params) {
    heard.push_back(name + "|" + params);
  };
  sprite.SetLeft(10);
  sprite.SetTop(10);
  sprite.SetWidth(400);
  sprite.SetHeight(200);
  sprite.Show();
  sprite.Navigate(server.Url("/"));
  ASSERT_TRUE(pumpUntil([&] { return !heard.empty(); }));
  settle();
  EXPECT_EQ(heard, (std::vector<std::string>{"closeWin|x"})) << "once, and never the frame's";
  EXPECT_EQ(sprite.Browser()->Url(), server.Url("/")) << "the command's navigation is cancelled";
  // The function is there after a second load too.
  sprite.Navigate(server.Url("/2"));
  ASSERT_TRUE(pumpUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[1], "again|y");
  // A page on another host is not heard.
  sprite.Navigate(other + "/2");
  // Seeing the address proves that the page was reached, so the silence after it is not just a
  // load that failed.
  ASSERT_TRUE(pumpUntil([&] { return sprite.Browser()->Url() == other + "/2"; }));
  settle();
  EXPECT_EQ(heard.size(), 2u);
  // The engine asked in Chinese first.
  ASSERT_FALSE(server.Requests().empty());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(server.Requests()[0].Header("accept-language").rfind("zh-CN", 0), 0u)
      << server.Requests()[0].Header("accept-language");
}

TEST_F(WebBrowserEngineTest, PopupsAreAtLeast1024By768) {
  // The page asks for 200 by 100, well under the minimum in both directions.
  server.Route("GET", "/", html("<script>window.open('about:blank','_blank','width=200,height=100');</script>"));
  VWebBrowserSprite sprite(host.get());
  sprite.SetWidth(300);
  sprite.SetHeight(150);
  sprite.Show();
  sprite.Navigate(server.Url("/"));
  ASSERT_TRUE(pumpUntil([&] { return sprite.Browser()->Popups() == 1; }));
  const auto sizes = sprite.Browser()->PopupSizes();
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_GE(sizes[0].first, 1024);
  EXPECT_GE(sizes[0].second, 768);
}

TEST_F(WebBrowserEngineTest, TheBrowserWindowClosesAfterAFailedLoadButNotAfterAReplacedOne) {
  std::string refused;
  {
    // Lives just long enough to give an address; once the server is gone, nothing should answer
    // there.
    LoopbackHttpServer gone;
    refused = gone.Url("/");
  }
  ASSERT_TRUE(OpenWebBrowserForm(refused, "", "", true, 300, 400));
  // The count falls back to 0 without any call to close, so the window has closed itself.
  ASSERT_TRUE(pumpUntil([&] { return OpenWebBrowserForms() == 0; }));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0].empty());

  // A slow page replaced by a quick one: no box, the window stays.
  server.SetHandler([](const THttpTestRequest&) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return html("slow");
  });
  server.Route("GET", "/quick", html("quick"));
  TfrmWebBrowser form(server.Url("/slow"), "", "", 400, 300);
  form.ShowPage(false);
  // Replaced once its request has reached the server.
  ASSERT_TRUE(pumpUntil([&] {
    for (const THttpTestRequest& r : server.Requests())
      if (r.Path() == "/slow") return true;
    return false;
  }));
  form.BrowserSprite()->Navigate(server.Url("/quick"));
  ASSERT_TRUE(pumpUntil([&] { return form.BrowserSprite()->Browser()->Url() == server.Url("/quick"); }));
  settle();
  // The one box is still that of the refused load above.
  EXPECT_EQ(boxes.size(), 1u) << "a replaced load shows nothing";
  EXPECT_FALSE(form.Closed());
}

}  // namespace
