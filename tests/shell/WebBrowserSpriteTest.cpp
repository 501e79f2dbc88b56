/*
 * Drives the page sprite and the browser window through a fake engine: a test raises a view's
 * events by hand and then reads what reached the fixture's recorders. The constructor swaps the
 * process-wide settings, page hooks and message boxes, and SetUp starts the window system and
 * creates the host, so sprites can be made from then on. Commands and load errors come back
 * through the sprite's callbacks, while programs and boxes come through the hooks. The window test
 * also needs DispatchMessages, because the window opens, runs and is freed from the message loop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "net/ProcessCtrl.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginWeb.h"
#include "shell/WebBrowserForm.h"
#include "shell/WebBrowserSprite.h"
#include "shell/WebBrowserUtils.h"
#include "tests/support/FakeWebView.h"

namespace {

// A page sprite over a client window, with fake views; the configured web hosts are
// "bank.example" and "guild.example"; pages and boxes go to recorders.
class WebBrowserSpriteTest : public ::testing::Test {
 protected:
  // The settings are copied before the body changes them, so the destructor can put them back.
  // ShopURL is emptied to leave exactly two configured hosts.
  WebBrowserSpriteTest() : saved_(LocalCfg) {
    LocalCfg.BankURL = "http://bank.example/store";
    LocalCfg.ConsortiaURL = "https://guild.example/g";
    LocalCfg.ShopURL.clear();
    TWebPageHooks hooks;
    hooks.RunProgram = [this](int32_t mode, const std::string& url) {
      programs.push_back(std::to_string(mode) + " " + url);
      return true;
    };
    SetWebPageHooks(std::move(hooks));
    TProcessMessageBoxes boxes;
    // The local "boxes" hides the recorder of the same name, so the recorder has to be reached
    // through "this".
    boxes.ShowMessageBoxDefault = [this](std::string_view text) { this->boxes.emplace_back(text); };
    SetProcessMessageBoxes(std::move(boxes));
  }
  // The hooks hold a pointer to this fixture, so they are cleared before the queue is drained; a
  // late message then finds no recorder to call. The settings go back last, after the queued work
  // has run.
  ~WebBrowserSpriteTest() override {
    SetWebPageHooks({});
    SetProcessMessageBoxes({});
    DispatchMessages();
    LocalCfg = saved_;
  }
  // A failed assertion here skips the test body but not TearDown, which therefore has to cope with
  // a null host.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    host = PlatformWindow::Create("host", 0, 0, 782, 520, false, error);
    ASSERT_NE(host, nullptr) << error;
  }
  // The host goes first, while the window system it was created in is still running.
  void TearDown() override {
    host.reset();
    StopWindowSystem();
  }
  // The callbacks write into the fixture, so the sprite must not outlive it. Each test keeps the
  // sprite in a local variable, which is gone before TearDown destroys the host window.
  std::unique_ptr<VWebBrowserSprite> makeSprite() {
    auto sprite = std::make_unique<VWebBrowserSprite>(host.get());
    sprite->OnCommand = [this](VWebBrowserSprite&, const std::string& name, const std::string& params) {
      commands.push_back(name + "|" + params);
    };
    sprite->OnLoadError = [this](int32_t code, const std::string& text) {
      errors.push_back(std::to_string(code) + " " + text);
    };
    return sprite;
  }

  // Being a member, the engine is still there while the destructor body drains the message queue.
  FakeWebEngine engine;
  std::unique_ptr<PlatformWindow> host;
  std::vector<std::string> commands, errors, programs, boxes;

 private:
  TLocalCfg saved_;
};

TEST_F(WebBrowserSpriteTest, TheBridgeHearsOnlyThePagesOwnFrameOnOurHosts) {
  auto sprite = makeSprite();
  ASSERT_EQ(engine.Views.size(), 1u);
  FakeWebView& view = *engine.Views[0];
  EXPECT_EQ(view.Options.Host, host.get());
  // The second address starts with the whole configured host name, so a comparison by prefix would
  // let it through.
  const std::string ours = "http://bank.example/news", theirs = "http://bank.example.evil.example/";
  // Heard lists the expected "name|params" entries. The text splits at the first comma, so "a,b,c"
  // gives "a|b,c". Escapes are undone and the UTF-8 result becomes GBK, so "%41" arrives as "A".
  struct TCase {
    std::string Url;
    bool MainFrame;
    std::string Page;
    std::vector<std::string> Heard;
  } cases[] = {
      {"command:closeWin,x", true, ours, {"closeWin|x"}},
      {"COMMAND:a,b,c", true, ours, {"a|b,c"}},
      {"command:closeWin", true, ours, {}},  // no ",": no command
      {"command:%E4%B8%AD%E6%96%87,%41", true, ours, {Gbk("中文") + "|A"}},
      {"command:closeWin,x", false, ours, {}},          // a frame inside the page
      {"command:closeWin,x", true, theirs, {}},         // a look-alike host
      {"command:closeWin,x", true, "file:///x", {}},    // no web page at all
      {"command:updateWuXing,1", true, "https://guild.example/p", {"updateWuXing|1"}},
  };
  for (const TCase& c : cases) {
    // The rows share one view and one recorder, so entries left from the previous row would spoil
    // the comparison.
    commands.clear();
    view.Events.WebBridgeCall(c.Url, c.MainFrame, c.Page);
    EXPECT_EQ(commands, c.Heard) << c.Url << " from " << c.Page << (c.MainFrame ? "" : " (frame)");
  }
}

TEST_F(WebBrowserSpriteTest, ActivitiesPagesAreSignedOnlyOnOurHosts) {
  auto sprite = makeSprite();
  sprite->SetLoginInfo("player", "digest");
  FakeWebView& view = *engine.Views[0];
  const std::string sep = "{/#13/}";
  // The text before the separator picks where the page opens: Embed loads it in the sprite's own
  // view, and IE hands it to RunProgram with mode 1.
  view.Events.WebBridgeCall("command:ActivitiesPage,Embed" + sep + "http://other.example/a", true,
                            "http://bank.example/");
  view.Events.WebBridgeCall("command:activitiespage,IE" + sep + "http://other.example/b", true,
                            "http://bank.example/");
  // "Other" is neither Embed nor IE, and the address is no web address, so neither the view nor
  // RunProgram gets anything.
  view.Events.WebBridgeCall("command:ActivitiesPage,Other" + sep + "file:///etc/passwd", true,
                            "http://bank.example/");
  view.Events.WebBridgeCall("command:ActivitiesPage,Embed" + sep + "http://bank.example/act?k=%d&u=%s", true,
                            "http://bank.example/");
  EXPECT_TRUE(commands.empty()) << "ActivitiesPage is the sprite's own";
  // Two of the four calls navigate, the first and the last.
  ASSERT_EQ(view.Navigated.size(), 2u);
  EXPECT_EQ(view.Navigated[0], "http://other.example/a") << "another host's page opens unsigned";
  // Our own page goes through the sign-on (which, without a sign-on service here, keeps it).
  EXPECT_EQ(view.Navigated[1], "http://bank.example/act?k=%d&u=%s");
  EXPECT_EQ(programs, (std::vector<std::string>{"1 http://other.example/b"})) << "a file never leaves the client";
}

TEST_F(WebBrowserSpriteTest, EveryFinishedLoadGetsTheBridgeFunction) {
  auto sprite = makeSprite();
  FakeWebView& view = *engine.Views[0];
  view.FinishLoad("http://bank.example/1");
  view.FinishLoad("http://bank.example/2");
  // The script must match byte for byte, line ends included. It is sent again after the second
  // load because a new page does not keep the functions of the one before.
  const std::string script =
      "function SendClientCommand(command, params){\r\nwindow.location.href='command:' + command + ',' + "
      "params;\r\n}\r\n";
  EXPECT_EQ(view.Scripts, (std::vector<std::string>{script, script}));
}

TEST_F(WebBrowserSpriteTest, LoadErrorsExceptStoppedOnesAndTheBridgesOwn) {
  auto sprite = makeSprite();
  FakeWebView& view = *engine.Views[0];
  // The third argument marks a load that was stopped, and such a load is not reported.
  view.Events.WebLoadError(302, "Load request cancelled", true);
  EXPECT_TRUE(errors.empty());
  // Following a command address interrupts the page's load, so the error raised after the bridge
  // call is a side effect and is swallowed.
  view.Events.WebBridgeCall("command:closeWin,x", true, "http://bank.example/");
  view.Events.WebLoadError(102, "Frame load interrupted", false);
  EXPECT_TRUE(errors.empty()) << "while a command is handled";
  // The next real navigation ends that quiet state, so the error after it is reported, its text
  // turned from UTF-8 into GBK.
  view.Events.WebBeforeBrowse("http://bank.example/next");
  view.Events.WebLoadError(2, "无法连接", false);
  EXPECT_EQ(errors, (std::vector<std::string>{"2 " + Gbk("无法连接")}));
}

TEST_F(WebBrowserSpriteTest, PlaceAndPopups) {
  auto sprite = makeSprite();
  FakeWebView& view = *engine.Views[0];
  sprite->SetLeft(10);
  sprite->SetTop(20);
  sprite->SetWidth(300);
  sprite->SetHeight(200);
  EXPECT_EQ(view.Rect, (FakeWebView::TRect{10, 20, 300, 200}));
  // Aligning replaces the placed rectangle with an all-zero one, which the view takes as the whole
  // host.
  sprite->SetAlign(kAlignClient);
  EXPECT_EQ(view.Rect, (FakeWebView::TRect{0, 0, 0, 0})) << "fills the host";
  sprite->Show();
  EXPECT_TRUE(sprite->IsVisible());
  sprite->SetVisible(false);
  EXPECT_FALSE(view.Visible);
  // Each side is raised on its own to at least 1024 by 768: 1300 by 100 becomes 1300 by 768, and 0
  // by 900 becomes 1024 by 900.
  struct TCase {
    int32_t W, H, ExpectW, ExpectH;
  } cases[] = {{300, 200, 1024, 768}, {1300, 100, 1300, 768}, {0, 900, 1024, 900}};
  for (const TCase& c : cases) {
    // The event rewrites both sizes in place, so each row passes copies.
    int32_t w = c.W, h = c.H;
    view.Events.WebBeforePopup("http://bank.example/pop", w, h);
    EXPECT_EQ(w, c.ExpectW);
    EXPECT_EQ(h, c.ExpectH);
  }
  EXPECT_FALSE(view.Events.WebScriptDialog("hi")) << "the engine's own dialogs";
}

TEST_F(WebBrowserSpriteTest, WithoutTheEngineEveryOperationDoesNothing) {
  // This has to come before the sprite is made, because the sprite asks for its view while it is
  // constructed.
  SetWebViewFactory(nullptr);
  auto sprite = makeSprite();
  EXPECT_FALSE(sprite->HasBrowser());
  sprite->SetLeft(1);
  sprite->SetAlign(kAlignClient);
  sprite->Navigate("http://bank.example/");
  sprite->Show();
  EXPECT_FALSE(sprite->IsVisible());
  // The browser window: no engine, so the page goes to the system's browser.
  EXPECT_FALSE(OpenWebBrowserForm("http://bank.example/", "", "", true, 768, 1024));
}

// The browser window on fake views: the page's errors and the window's life.
TEST_F(WebBrowserSpriteTest, TheBrowserWindowShowsABoxOnAFailedLoadAndCloses) {
  SetWebPageHooks({});
  // The form is counted at once, but its view is not created until the loop runs.
  OpenPlainPage("http://bank.example/help");
  EXPECT_EQ(OpenWebBrowserForms(), 1);
  EXPECT_EQ(engine.Views.size(), 0u) << "shown from the loop";
  // Modal: while the window's loop runs, the page loads, one load is replaced, one fails.
  int ranInside = 0;
  // A modal window keeps DispatchMessages from returning, so the checks are posted to run inside
  // its loop. Should the first assertion fail, it leaves just this lambda; ranInside then stays 0
  // and the check after the loop fails too.
  PostCallTo(0, [&] {
    ASSERT_EQ(engine.Views.size(), 1u);
    FakeWebView& view = *engine.Views[0];
    ranInside = ModalLoopDepth();
    EXPECT_EQ(view.Options.Host, nullptr);
    EXPECT_EQ(view.Options.Title, "");
    EXPECT_LE(view.Options.Width, 1024);
    EXPECT_EQ(view.Navigated, (std::vector<std::string>{"http://bank.example/help"}));
    EXPECT_TRUE(view.Visible);
    view.Events.WebLoadError(302, "cancelled", true);
    EXPECT_TRUE(boxes.empty()) << "a replaced load shows nothing";
    // An error without a text brings up the fallback message and closes the window, which lets the
    // outer DispatchMessages return.
    view.Events.WebLoadError(7, "", false);
  });
  DispatchMessages();
  EXPECT_EQ(ranInside, 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{Gbk("加载网页失败，请稍后重试！")}));
  DispatchMessages();
  EXPECT_EQ(OpenWebBrowserForms(), 0) << "freed once closed";
  EXPECT_TRUE(engine.Views.empty());

  // Not modal: the close button closes it.
  OpenBrowserWindow("http://bank.example/", "", "", false, 300, 400);
  DispatchMessages();
  ASSERT_EQ(engine.Views.size(), 1u);
  // The height comes before the width in the call, so 300, 400 means 400 wide.
  EXPECT_EQ(engine.Views[0]->Options.Width, 400);
  ASSERT_TRUE(engine.Views[0]->OnClose);
  engine.Views[0]->OnClose();
  DispatchMessages();
  EXPECT_EQ(OpenWebBrowserForms(), 0);
  // The one box is still that of the failed load; closing by the button adds none.
  EXPECT_TRUE(boxes.size() == 1u);
}

}  // namespace
