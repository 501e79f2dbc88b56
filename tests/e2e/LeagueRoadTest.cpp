// The league's availability on the way to the server list: the client signs on to the
// practice server's web services with the logon it just made, asks the server API with the
// token cookie whether the two match kinds run, and lays the server list out with the
// league button when they do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/MainForm.h"
#include "shell/ServerListSprite.h"
#include "shell/SsoCertificate.h"
#include "shell/ZelvarLeagueData.h"
#include "sprites/ScreenInter.h"
#include "sprites/y_Impl.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"

namespace {

TEST(LeagueRoad, TheServerApiOpensTheLeagueButtonWithTheTokenCookie) {
  TLogFolder logs;
  TE2eDriver driver;
  TE2eRoad road("league", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  // Closed until the server API says otherwise.
  GetZelvarLeagueData().CloseAll();

  auto form = road.StartForm(driver);
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  ASSERT_TRUE(driver.WaitFor("both availability queries with the token cookie",
                             [&] { return driver.Server().Web().ApiRequestsWithToken() >= 2; }));
  ASSERT_TRUE(driver.WaitFor("the league data open", [] {
    return GetZelvarLeagueData().MatchOpen() && GetZelvarLeagueData().RegionMatchOpen();
  }));
  AbstractScreen& screen = *form->GameScreen();
  VSpriteEngine* engine = screen.GetEngine();
  ASSERT_NE(engine, nullptr);
  VFlashButton* league = FindFlashButton(*engine, "ZelvarLeague");
  ASSERT_NE(league, nullptr);
  EXPECT_TRUE(league->GetVisible());
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("server-list-league", screen)));
  ASSERT_NE(GetSsoCertificate(), nullptr);
  EXPECT_FALSE(GetSsoCertificate()->Token().empty());

  form.reset();
  FreeSsoCertificate();
  GetZelvarLeagueData().OpenAll();
}

}  // namespace
