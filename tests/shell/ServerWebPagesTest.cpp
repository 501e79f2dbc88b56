#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "graphics/ScreenScale.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginData.h"
#include "shell/ServerProcess.h"
#include "shell/SystemTool.h"
#include "shell/WebBrowserSprite.h"
#include "tests/shell/WebServiceFixture.h"
#include "tests/support/FakeWebView.h"
#include "tests/support/KitFolder.h"
#include "tests/support/NullScreen.h"

namespace {

// A screen of 1024 x 768 at the window's corner, on a real (hidden) window.
class WindowScreen : public NullScreen {
 public:
  explicit WindowScreen(PlatformWindow* window) : window_(window) {}
  PlatformWindow* GetHandle() override { return window_; }
  int32_t GetWidth() override { return 1024; }
  int32_t GetHeight() override { return 768; }

 private:
  PlatformWindow* window_;
};

// The server list's pages on fake views, signed on to the fake web services; the league
// address and the news address are on the service's host, so their pages are heard.
class ServerWebPages : public TWebServiceFixture {
 protected:
  void SetUp() override {
    SetScreenScale(1.0L);
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    window = PlatformWindow::Create("main", 0, 0, 1024, 768, false, error);
    ASSERT_NE(window, nullptr) << error;
    screen = std::make_unique<WindowScreen>(window.get());
    LocalCfg.AutoLoginWebURL = service.Url("/sso");
    LocalCfg.ZelvarLeagueURL = service.Url("/league?key=%s");
    LocalCfg.HostSeverURL = service.Url("/news");
    service.SetToken("tok");
    service.SetKey("k 1");
    SetLoginData("me", "secret", true);
    scene = std::make_unique<TServerProcess>(nullptr, screen.get());
    TtagMainServerData data;
    data.UserName = "me";
    data.Password = "secret";
    data.IsPlainPassword = true;
    data.OwnUser.Money = 5;
    scene->SetMainServerData(data);
    scene->SetOnFinish([this](TProcessCtrl&) { ++finishes; });
    scene->Start();
    DispatchMessages();
    // The panel the first frame would make, made now: a sign-on's wait may run that frame,
    // and a page made in the middle of a case would be counted as its own.
    scene->CreateNewsPanel();
  }
  void TearDown() override {
    scene.reset();
    screen.reset();
    window.reset();
    StopWindowSystem();
  }
  FakeWebView& leagueView() { return *engine.Views.back(); }
  void pageSays(const std::string& command) {
    leagueView().Events.WebBridgeCall(command, true, service.Url("/league?key=x"));
  }

  TKitFolder kit;
  FakeWebEngine engine;
  std::unique_ptr<PlatformWindow> window;
  std::unique_ptr<WindowScreen> screen;
  std::unique_ptr<TServerProcess> scene;
  int finishes = 0;
};

TEST_F(ServerWebPages, TheNewsPanelSitsUnderTheList) {
  ASSERT_NE(scene->NewsPanel(), nullptr);
  ASSERT_EQ(engine.Views.size(), 1u);
  EXPECT_EQ(engine.Views[0]->Options.Host, window.get());
  EXPECT_EQ(engine.Views[0]->Rect, (FakeWebView::TRect{450, 560, 526, 138}));
  EXPECT_EQ(engine.Views[0]->Navigated, (std::vector<std::string>{LocalCfg.HostSeverURL}));
  EXPECT_TRUE(engine.Views[0]->Visible);
  scene->CreateNewsPanel();
  EXPECT_EQ(engine.Made, 1) << "one panel";
}

TEST_F(ServerWebPages, TheLeaguePageTalksBackAndReturnClosesItFirst) {
  scene->OpenLeaguePage();
  ASSERT_NE(scene->LeaguePage(), nullptr);
  EXPECT_EQ(leagueView().Rect, (FakeWebView::TRect{0, 32, 1024, 736}));
  EXPECT_EQ(leagueView().Navigated, (std::vector<std::string>{service.Url("/league?key=k+1")}))
      << "the one-time key, escaped";
  EXPECT_TRUE(leagueView().Visible);
  EXPECT_FALSE(scene->ToolBar()->GetSizeChoiceEnabled());

  struct TCase {
    std::string Command;
    int64_t Money;
  } cases[] = {
      {"command:updateWuXing,a{/#13/}9000000000", 9000000000},
      {"command:UPDATEWUXING,a{/#13/}12", 12},
      {"command:updateWuXing,a{/#13/}12x", 12},   // no number: ignored
      {"command:updateWuXing,12", 12},            // no separator: ignored
      {"command:updateWuXing,a{/#13/}99999999999999999999", 12},  // beyond 64 bits
  };
  for (const TCase& c : cases) {
    pageSays(c.Command);
    EXPECT_EQ(scene->GetMainServerData().OwnUser.Money, c.Money) << c.Command;
  }

  // Return: the page closes first, the list stays.
  scene->ReturnAction();
  EXPECT_FALSE(leagueView().Visible);
  EXPECT_TRUE(scene->ToolBar()->GetSizeChoiceEnabled());
  EXPECT_EQ(finishes, 0);
  scene->ReturnAction();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(scene->ResultCode(), 2);
}

TEST_F(ServerWebPages, CloseWinHidesThePageAndAFailedSignOnOpensNone) {
  scene->OpenLeaguePage();
  ASSERT_NE(scene->LeaguePage(), nullptr);
  pageSays("command:closeWin,");
  EXPECT_FALSE(leagueView().Visible);
  EXPECT_TRUE(scene->ToolBar()->GetSizeChoiceEnabled());
  // Opened again: a new page in place of the old, beside the news panel.
  scene->OpenLeaguePage();
  EXPECT_EQ(engine.Views.size(), 2u);
  EXPECT_EQ(engine.Made, 3);

  FreeSsoCertificate();
  service.SetStatus(500);
  scene->OpenLeaguePage();
  EXPECT_EQ(engine.Made, 3) << "no page without the sign-on";
}

}  // namespace
