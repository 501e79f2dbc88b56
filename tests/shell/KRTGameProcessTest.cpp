/*
 * Drives the league part of the game scene through the message queue, with a fake sprite and
 * scripted query services. The scene subclass records calls and hands them on to the base class,
 * so the base's own behaviour is what gets checked. The open flags and the shown mark live outside
 * the scene and outlast it, so the fixture resets them before and after each test.
 */
#include "shell/KRTGameProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageLoop.h"

namespace {

struct FakeLeagueSprite final : IZelvarLeagueSprite {
  // Packs both flags into one number: an open match counts 2 and an open region match 1, so 3
  // means both and 1 the region match alone.
  void Update(const TZelvarLeagueData& data) override { updates.push_back(data.MatchOpen() * 2 + data.RegionMatchOpen()); }
  void SetVisible(bool v) override { visible = v; }
  bool HandleBusiness(std::string_view name) override {
    handled.emplace_back(name);
    return answer;
  }
  std::vector<int> updates;
  std::vector<std::string> handled;
  bool visible = false;
  bool answer = true;
};

class TScene : public TKRTGameProcess {
 public:
  TScene() : TKRTGameProcess(nullptr, nullptr) {}
  // Noting the step before calling the base keeps the list in order of arrival, and the base still
  // posts the steps that follow.
  void QueryLeague(WParam step) override {
    steps.push_back(static_cast<int>(step));
    TKRTGameProcess::QueryLeague(step);
  }
  void RefreshLeague(WParam step) override {
    ++refreshes;
    TKRTGameProcess::RefreshLeague(step);
  }
  bool HandlePlayerBusiness(std::string_view name) override {
    player.emplace_back(name);
    return TKRTGameProcess::HandlePlayerBusiness(name);
  }
  std::vector<int> steps;
  int refreshes = 0;
  std::vector<std::string> player;
};

struct LeagueFixture : ::testing::Test {
  LeagueFixture() {
    // Messages left in the queue are handled first; run later, they could change the flags that
    // the next lines set.
    DispatchMessages();
    GetZelvarLeagueData().OpenAll();
    TKRTGameProcess::ClearLeagueShown();
  }
  ~LeagueFixture() override {
    // The services capture locals of the test body by reference, and those are gone by now, so
    // they are dropped first.
    SetLeagueQueryServices({});
    GetZelvarLeagueData().OpenAll();
    TKRTGameProcess::ClearLeagueShown();
  }
};

TEST_F(LeagueFixture, StepOnePostsTwoAndThreeAndEveryStepRefreshes) {
  int signOns = 0;
  // In order: the sign-on, the match query and the region match query. Here the match answers
  // closed and the region match open.
  SetLeagueQueryServices({[&] { return ++signOns > 0; }, [] { return false; }, [] { return true; }});
  TScene scene;
  FakeLeagueSprite league;
  scene.SetLeagueSprite(&league);
  scene.Start();
  // More rounds than the three steps need, so an unwanted fourth step would show up too.
  for (int i = 0; i < 5; ++i) DispatchMessages();
  EXPECT_EQ(scene.steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(scene.refreshes, 3);
  EXPECT_EQ(signOns, 3) << "each step checks the sign-on first";
  EXPECT_FALSE(GetZelvarLeagueData().MatchOpen());
  EXPECT_TRUE(GetZelvarLeagueData().RegionMatchOpen());
  // Both kinds start open, so step one reports 2 + 1 = 3. Step two closes the match, leaving 0 + 1
  // = 1, and step three keeps the region match open.
  EXPECT_EQ(league.updates, (std::vector<int>{3, 1, 1}));
}

TEST_F(LeagueFixture, WithoutTheSignOnNoQueryRunsAndTheDataStays) {
  bool asked = false;
  // Both queries assign asked, so either one running is enough to fail the check below.
  SetLeagueQueryServices({[] { return false; }, [&] { return asked = true; }, [&] { return asked = true; }});
  TScene scene;
  scene.Start();
  for (int i = 0; i < 3; ++i) DispatchMessages();
  EXPECT_EQ(scene.steps, (std::vector<int>{1}));
  EXPECT_EQ(scene.refreshes, 1) << "the refresh runs all the same";
  EXPECT_FALSE(asked);
  EXPECT_TRUE(GetZelvarLeagueData().MatchOpen());

  SetLeagueQueryServices({});  // no web sign-on installed at all
  TScene bare;
  bare.Start();
  for (int i = 0; i < 3; ++i) DispatchMessages();
  EXPECT_EQ(bare.steps, (std::vector<int>{1}));
}

TEST_F(LeagueFixture, BusinessNamesRouteByTheirKind) {
  struct Case {
    const char* name;
    bool withSprite;
    bool result;
    const char* route;  // "league", "player" or ""
  };
  // The part between the underscores picks the route: "[s_Match_Update]" gives Match and goes to
  // the league. The third row takes the league route as well, yet returns false because no sprite
  // is there to answer.
  const Case cases[] = {
      {"[s_Match_Update]", true, true, "league"},
      {"[s_RegionMatch_Curr_Rank]", true, true, "league"},
      {"[s_Match_Update]", false, false, "league"},
      {"[s_Player_Money]", true, false, "player"},
      {"[s_Other_Kind]", true, false, ""},
      {"[s_Match]", true, false, ""},  // fewer than three parts
      {"Match", true, false, ""},
      {"", true, false, ""},
  };
  for (const Case& c : cases) {
    // Closed and cleared for each row, so a league row cannot leave the shown mark set for the
    // rows after it.
    GetZelvarLeagueData().CloseAll();
    TKRTGameProcess::ClearLeagueShown();
    TScene scene;
    FakeLeagueSprite league;
    if (c.withSprite) scene.SetLeagueSprite(&league);
    EXPECT_EQ(scene.HandleBusiness(c.name), c.result) << c.name;
    const std::string route = c.route;
    EXPECT_EQ(TKRTGameProcess::IsLeagueShown(), route == "league") << c.name;
    EXPECT_EQ(scene.player.size(), route == "player" ? 1u : 0u) << c.name;
    EXPECT_EQ(league.handled.size(), route == "league" && c.withSprite ? 1u : 0u) << c.name;
    EXPECT_EQ(league.visible, route == "league" && c.withSprite) << c.name;
    EXPECT_EQ(scene.refreshes, route == "league" ? 1 : 0) << c.name;
  }
}

TEST_F(LeagueFixture, ALeagueMessageForcesItsKindOpen) {
  GetZelvarLeagueData().CloseAll();
  TScene scene;
  scene.HandleBusiness("[s_RegionMatch_Curr_Rank]");
  EXPECT_TRUE(GetZelvarLeagueData().RegionMatchOpen());
  EXPECT_FALSE(GetZelvarLeagueData().MatchOpen());
  scene.HandleBusiness("[s_Match_Begin]");
  EXPECT_TRUE(GetZelvarLeagueData().MatchOpen());
}

}  // namespace
