// The web pages on the road: the server list's news panel, the league page opened by its
// button and closed by its own page, and the store window. The pages are the practice
// server's, shown by the real web engine on the X display of the display tests
// (xvfb-run); without a display the road is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "graphics/Y_Types.h"
#include "platform/GtkSystem.h"
#include "platform/WebView.h"
#include "shell/MainForm.h"
#include "shell/ServerListSprite.h"
#include "shell/ServerProcess.h"
#include "shell/SsoCertificate.h"
#include "shell/SystemTool.h"
#include "shell/WebBrowserForm.h"
#include "shell/WebBrowserSprite.h"
#include "shell/WebBrowserUtils.h"
#include "shell/ZelvarLeagueData.h"
#include "sprites/ScreenInter.h"
#include "sprites/y_Impl.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"

namespace {

// What the page shows, through the engine's snapshot; laid over the screen at the page's
// place when a screen is given.
::testing::AssertionResult pagePicture(std::string_view name, VWebBrowserSprite& page, AbstractScreen* screen,
                                       int32_t left, int32_t top) {
  std::vector<uint32_t> shot;
  int32_t width = 0, height = 0;
  if (!page.Browser() || !page.Browser()->Snapshot(shot, width, height) || width <= 0 || height <= 0)
    return ::testing::AssertionFailure() << "no snapshot of the page";
  std::vector<uint32_t> canvas;
  TPixelsBuf pixels;
  if (screen != nullptr) {
    const TPixelsBuf shown = PaintedPixels(*screen);
    canvas.resize(static_cast<size_t>(shown.Width) * static_cast<size_t>(shown.Height));
    for (int32_t y = 0; y < shown.Height; ++y)
      std::memcpy(&canvas[static_cast<size_t>(y) * static_cast<size_t>(shown.Width)],
                  static_cast<const uint8_t*>(shown.Bits) + static_cast<intptr_t>(y) * shown.Pitch,
                  static_cast<size_t>(shown.Width) * 4);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const int32_t cx = left + x, cy = top + y;
        if (cx < 0 || cy < 0 || cx >= shown.Width || cy >= shown.Height) continue;
        canvas[static_cast<size_t>(cy) * static_cast<size_t>(shown.Width) + static_cast<size_t>(cx)] =
            shot[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] | 0xFF000000u;
      }
    pixels = {canvas.data(), shown.Width * 4, shown.Width, shown.Height};
  } else {
    for (uint32_t& p : shot) p |= 0xFF000000u;
    pixels = {shot.data(), width * 4, width, height};
  }
  if (!std::filesystem::exists(TE2eDriver::Screenshot(name, pixels)))
    return ::testing::AssertionFailure() << "not written";
  return ::testing::AssertionSuccess();
}

TEST(WebPagesRoad, NewsPanelLeaguePageAndStoreWindow) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
  std::string error;
  if (!WebEngineBuiltIn() || !StartGtk(error)) GTEST_SKIP() << "no web engine: " << error;
  TLogFolder logs;
  TE2eDriver driver;
  TWebEngineSettings settings;
  settings.CacheFolder = (driver.Folder().parent_path() / "Cache").string();
  if (!StartWebEngine(settings, error)) GTEST_SKIP() << error;
  TE2eRoad road("webpages", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  // The store goes to the browser window, shown without its modal loop so that the road's
  // waits keep turning; nothing reaches a real browser.
  TWebPageHooks hooks;
  hooks.OpenBrowserWindow = [](const std::string& url, const std::string& user, const std::string& digest, bool,
                               int32_t height, int32_t width) {
    OpenWebBrowserForm(url, user, digest, false, height, width);
  };
  hooks.RunProgram = [](int32_t, const std::string&) { return true; };
  SetWebPageHooks(hooks);
  InstallWebPageOpeners();
  auto form = road.StartForm(driver);
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  TServerProcess* list = ServerProcessOf(form->ServerList());
  ASSERT_NE(list, nullptr);
  AbstractScreen& screen = *form->GameScreen();

  // The news panel, made after the first frame, with the practice server's notice.
  ASSERT_TRUE(driver.WaitFor("the news panel loaded", [&] {
    return list->NewsPanel() != nullptr && list->NewsPanel()->Browser()->Url() == LocalCfg.HostSeverURL &&
           list->NewsPanel()->Loads() > 0;
  }));
  EXPECT_TRUE(pagePicture("news", *list->NewsPanel(), &screen, 450, 560));

  // The league page, signed on first, covering the scene below the tool bar.
  ASSERT_TRUE(driver.WaitFor("the league button", [&] { return GetZelvarLeagueData().AnyOpen(); }));
  VFlashButton* leagueButton = FindFlashButton(*screen.GetEngine(), "ZelvarLeague");
  ASSERT_NE(leagueButton, nullptr);
  ClickSprite(*screen.GetHandle(), screen, *leagueButton);
  ASSERT_TRUE(driver.WaitFor("the league page loaded", [&] {
    return list->LeaguePage() != nullptr && list->LeaguePage()->Loads() > 0;
  }));
  EXPECT_TRUE(list->LeaguePage()->IsVisible());
  EXPECT_FALSE(list->ToolBar()->GetSizeChoiceEnabled());
  EXPECT_TRUE(pagePicture("league", *list->LeaguePage(), &screen, 0, 32));
  // Its two buttons talk back through the bridge.
  list->LeaguePage()->Browser()->RunScript("document.getElementById('wuxing').click();");
  ASSERT_TRUE(driver.WaitFor("the card's new money", [&] { return list->GetMainServerData().OwnUser.Money == 123456; }));
  list->LeaguePage()->Browser()->RunScript("document.getElementById('close').click();");
  ASSERT_TRUE(driver.WaitFor("the league page closed", [&] { return !list->LeaguePage()->IsVisible(); }));
  EXPECT_TRUE(list->ToolBar()->GetSizeChoiceEnabled());

  // The store: its window opens over the list (modal), and the list is renewed meanwhile.
  VFlashButton* storeButton = FindFlashButton(*screen.GetEngine(), "PropCity");
  ASSERT_NE(storeButton, nullptr);
  ClickSprite(*screen.GetHandle(), screen, *storeButton);
  TfrmWebBrowser* store = nullptr;
  ASSERT_TRUE(driver.WaitFor("the store window loaded", [&] {
    store = OpenWebBrowserFormAt(0);
    return store != nullptr && store->BrowserSprite() != nullptr && store->BrowserSprite()->Loads() > 0;
  }));
  EXPECT_TRUE(pagePicture("store", *store->BrowserSprite(), nullptr, 0, 0));
  ASSERT_TRUE(driver.WaitFor("the list renewed", [&] { return form->ServerList() != nullptr; }));
  store->Close();
  ASSERT_TRUE(driver.WaitFor("the store window gone", [] { return OpenWebBrowserForms() == 0; }));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("store-list-renewed", screen)));

  form.reset();
  FreeWebBrowserForms();
  UninstallWebPageOpeners();
  SetWebPageHooks({});
  FreeSsoCertificate();
}

}  // namespace
