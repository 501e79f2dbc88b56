// The league entry at the table: made once by the first seat refresh at its place, shown as
// the program-wide flag of a handled league message says, and handed the table's match
// messages through the controller's league interface.

#include <gtest/gtest.h>

#include "hall/ZelvarLeagueSprite.h"
#include "protocol/ProtoDataContain.h"
#include "table/PaiRoomProcess.h"
#include "tests/table/TableProcessFixture.h"

namespace {

using TableLeagueTest = PaiRoomProcessTest;

TEST_F(TableLeagueTest, TheEntryIsMadeOnceAtItsPlaceAndTakesTheMatchMessages) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    process.reset();
    GetZelvarLeagueViewState() = {};
    if (shown) TKRTGameProcess::MarkLeagueShown();
    else TKRTGameProcess::ClearLeagueShown();
    TPaiRoomProcess& table = Make();
    VZelvarLeagueSprite* league = table.GetLeague();
    ASSERT_NE(league, nullptr);
    EXPECT_EQ(table.LeagueSprite(), league);
    EXPECT_EQ(table.Engine().GetSprites().FindByName("ZelvarLeague"), league);
    EXPECT_EQ(league->GetX(), 805);
    EXPECT_EQ(league->GetY(), 688);
    EXPECT_EQ(league->GetPanelHost()->GetX(), -91);
    EXPECT_EQ(league->GetVisible(), shown);
    table.RefreshPlayers();
    EXPECT_EQ(table.GetLeague(), league);

    GetProtoDataContain().PutLines("[s_Match_QueueNum]", {"[s_Match_QueueNum]", "8", "2"}, 0);
    EXPECT_TRUE(table.HandleBusiness("[s_Match_QueueNum]"));
    EXPECT_TRUE(league->GetVisible());
    EXPECT_EQ(league->GetPanel()->GetChallengePanel()->GetQueuePanel()->GetLeftNumber()->GetValue(), 2);
  }
  GetProtoDataContain().Clear();
  TKRTGameProcess::ClearLeagueShown();
  GetZelvarLeagueViewState() = {};
}

}  // namespace
