// The league and the guild notice on the road into the hall: the practice hall's match
// messages show the league button, the match's begin pulses it, plays the start banner and
// opens the panel on the challenge tab with the rank board, and the guild notice rolls in
// its strip.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "hall/ConsortiaCompeteSprite.h"
#include "hall/HallDoc.h"
#include "hall/HallProcess.h"
#include "hall/ZelvarLeagueSprite.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"

namespace {

TEST(HallLeagueRoad, TheMatchMessagesShowTheLeagueAndTheBeginOpensItsPanel) {
  TLogFolder logs;
  TE2eOptions options = PracticeHallOptions();
  options.LeagueMessages = true;
  TE2eDriver driver(options);
  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  GetZelvarLeagueViewState() = {};

  road.MakeHallsAndTables();
  std::unique_ptr<TfrmMain> form = road.StartForm(driver);
  ASSERT_TRUE(road.EnterHall(driver, *form));
  AbstractScreen& screen = *form->GameScreen();
  TKRTHallDoc* hall = road.Hall();
  auto* process = dynamic_cast<THallProcess*>(hall->Controller());
  ASSERT_NE(process, nullptr);
  VZelvarLeagueSprite* league = process->League();
  ASSERT_NE(league, nullptr);

  // The pumps of the waits run no frames here: each wait steps the hall's engine itself.
  VSpriteEngine& engine = *screen.GetEngine();
  auto stepped = [&engine](std::function<bool()> done) {
    return [&engine, done] {
      engine.Tick(10);
      return done();
    };
  };
  ASSERT_TRUE(driver.WaitFor("the league button shown", [&] { return league->GetVisible(); }));
  ASSERT_TRUE(driver.WaitFor("the start banner",
                             stepped([&] { return league->GetStartAnimation()->GetFrameIndex() >= 12; })));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("league-begin", screen)));
  ASSERT_TRUE(driver.WaitFor("the panel opened on the challenge tab", stepped([&] {
    return league->GetPanelHost()->GetVisible() && !league->GetStartAnimation()->GetVisible();
  })));
  VChallengeMatchPanel& challenge = *league->GetPanel()->GetChallengePanel();
  EXPECT_TRUE(challenge.GetVisible());
  EXPECT_EQ(challenge.GetShownPanel(), challenge.GetRankPanel());
  ASSERT_TRUE(driver.WaitFor("the climb to third shown", stepped([&] {
    return challenge.GetRankPanel()->GetLabel(3, 0)->GetCaption() == "3";
  })));
  EXPECT_EQ(challenge.GetRankPanel()->GetLabel(3, 1)->GetCaption(), "e2e");
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("league", screen)));

  // The area tab holds the area standing the hall sent.
  league->GetPanel()->ChooseAreaTab();
  EXPECT_EQ(league->GetPanel()->GetAreaPanel()->GetBoard()->GetRankNumber()->GetValue(), 12);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("league-area", screen)));
  league->GetPanel()->ChooseChallengeTab();
  league->HidePanel();

  ASSERT_TRUE(driver.WaitFor("the guild notice rolling", stepped([&] {
    TConsortiaAffiche* notice = process->GuildNotice();
    return notice != nullptr && notice->GetLabel()->GetCaption().size() > 20;
  })));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("hall-affiche", screen)));

  form.reset();
  GetZelvarLeagueViewState() = {};
}

}  // namespace
