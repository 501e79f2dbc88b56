// The league entry and the guild notice on the hall screen: the entry shows once a league
// message was handled, its button and the replay list make way for each other, and the
// notice strip is made once and rolls the latest text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "hall/ConsortiaCompeteSprite.h"
#include "hall/ReplaySprite.h"
#include "hall/ZelvarLeagueSprite.h"
#include "model/ReplayServer.h"
#include "platform/TextCodec.h"
#include "protocol/ProtoDataContain.h"
#include "tests/hall/HallScreenFixture.h"
#include "tests/support/FakeIntervalTimer.h"

namespace {

class HallLeagueTest : public ::testing::Test {
 protected:
  HallLeagueTest() { reset(); }
  ~HallLeagueTest() override {
    reset();
    FreeReplayServer();
  }
  static void reset() {
    GetZelvarLeagueViewState() = {};
    GetZelvarLeagueData().OpenAll();
    GetProtoDataContain().Clear();
    TKRTGameProcess::ClearLeagueShown();
  }

  THallScreenFixture f;
  FakeIntervalTimer::State timer;
};

TEST_F(HallLeagueTest, EntryShowsAfterALeagueMessageAndMakesWayForTheReplayList) {
  LocalCfg.IsWriteReplayFile = true;
  CreateReplayServer(std::make_unique<FakeIntervalTimer>(timer));
  f.Start();
  VZelvarLeagueSprite* league = f.hall->League();
  ASSERT_NE(league, nullptr);
  EXPECT_EQ(f.hall->LeagueSprite(), league);
  EXPECT_EQ(league->GetX(), 666);
  EXPECT_EQ(league->GetY(), 696);
  EXPECT_EQ(league->GetPanelHost()->GetX(), -33);
  EXPECT_EQ(league->GetPanelHost()->GetY(), -league->GetPanel()->GetHeight() - 6 + 26);
  EXPECT_FALSE(league->GetVisible());

  GetProtoDataContain().PutLines("[s_Match_State]", {"[s_Match_State]", "1", Gbk("报名中")}, 0);
  EXPECT_TRUE(f.hall->HandleBusiness("[s_Match_State]"));
  EXPECT_TRUE(league->GetVisible());
  EXPECT_TRUE(TKRTGameProcess::IsLeagueShown());

  // The replay list open (its cells reach over the button), the league's click closes it
  // and opens the panel.
  f.Click(league->GetEntryButton()->GetButton());
  EXPECT_TRUE(league->GetPanelHost()->GetVisible());
  league->HidePanel();
  f.hall->ReplayClicked();
  ASSERT_TRUE(f.hall->ReplayList()->GetVisible());
  league->TogglePanel();
  EXPECT_FALSE(f.hall->ReplayList()->GetVisible());
  EXPECT_TRUE(league->GetPanelHost()->GetVisible());
  // And the replay button closes the panel again.
  f.hall->ReplayClicked();
  EXPECT_TRUE(f.hall->ReplayList()->GetVisible());
  EXPECT_FALSE(league->GetPanelHost()->GetVisible());

  // A hall built later shows the entry at once.
  THallScreenFixture again;
  again.Start();
  EXPECT_TRUE(again.hall->League()->GetVisible());
}

TEST_F(HallLeagueTest, GuildNoticeStripIsMadeOnceAndRollsTheLatestText) {
  f.Start();
  EXPECT_EQ(f.hall->GuildNotice(), nullptr);
  f.hall->ShowConsortiaAffiche(Gbk("本周六晚八点公会赛，请准时参加"));
  TConsortiaAffiche* strip = f.hall->GuildNotice();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetParent(), f.hall->Background());
  EXPECT_EQ(strip->GetX(), 282);
  EXPECT_EQ(strip->GetY(), 49);
  AbstractAnimation* marquee = strip->GetMarquee();
  f.hall->ShowConsortiaAffiche(Gbk("本周六晚八点公会赛，请准时参加"));
  EXPECT_EQ(strip->GetMarquee(), marquee);
  strip->SetVisible(false);
  f.hall->ShowConsortiaAffiche(Gbk("改到周日"));
  EXPECT_EQ(f.hall->GuildNotice(), strip);
  EXPECT_TRUE(strip->GetVisible());
  EXPECT_EQ(strip->GetLabel()->AnimationCount(), 1);
  EXPECT_EQ(strip->GetLastText(), Gbk("改到周日"));
}

}  // namespace
