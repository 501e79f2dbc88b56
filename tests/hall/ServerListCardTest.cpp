// The server list with the card factory start-up registers: the own card in the left
// column, filled from the logon's own record.

#include <gtest/gtest.h>

#include "hall/ServerListCard.h"
#include "graphics/ScreenScale.h"
#include "platform/MessageLoop.h"
#include "shell/ServerProcess.h"
#include "shell/ZelvarLeagueData.h"
#include "tests/support/KitFolder.h"
#include "tools/kit/KitManifest.h"

namespace {

TEST(ServerListCard, TheListShowsTheOwnCardFromTheRegisteredFactory) {
  for (long double scale : {1.0L, 800.0L / 1024.0L}) {
    SCOPED_TRACE(testing::Message() << "scale " << static_cast<double>(scale));
    TKitFolder kit;
    SetScreenScale(scale);
    LocalCfg.VisualizePath = kKitVisualizePath;
    SceneFactories().ServerListCard = CreateServerListCard;
    TtagUser own;
    own.RegionText = "north";
    own.Money = 7'000'000'000;
    own.Grade.Experience = 30;
    own.Grade.ExperienceMax = 120;
    own.Grade.Grade = 9;
    own.Visualize = {1, 2, 1, 2, 1};
    TtagMainServerData data;
    data.UserName = "me";
    data.OwnUser = own;
    TServerProcess scene{nullptr, nullptr};
    scene.SetMainServerData(data);
    scene.Start();
    DispatchMessages();
    auto* card = dynamic_cast<VServerListPlayerCard*>(scene.PlayerCard());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetParent(), scene.Background());
    const bool league = GetZelvarLeagueData().AnyOpen();  // the column's upper place with the league
    EXPECT_EQ(card->GetX(), ScaleSize(league ? 19 : 26));
    EXPECT_EQ(card->GetY(), ScaleSize(league ? 237 : 250));
    EXPECT_EQ(card->GetPlayerName(), "me");
    EXPECT_EQ(card->GetSubTitleLabel()->GetCaption(), "north");
    EXPECT_EQ(card->GetMoney(), 7'000'000'000);
    EXPECT_EQ(card->GetExperienceBar()->GetMax(), 120);
    EXPECT_EQ(card->GetExperienceBar()->GetPosition(), 30);
    EXPECT_EQ(card->GetGradeNumber()->GetValue(), 9);
    EXPECT_FALSE(card->GetAssociatorSign()->GetVisible());
    ASSERT_NE(card->GetAvatarSprite()->GetSurface(), nullptr);
    EXPECT_GT(card->GetAvatarSprite()->GetWidth(), 0);
    // Start again builds a new card the same way.
    scene.Start();
    EXPECT_NE(scene.PlayerCard(), nullptr);
    SceneFactories().ServerListCard = nullptr;
  }
  // Without a factory the list has no card.
  TKitFolder kit;
  TServerProcess scene{nullptr, nullptr};
  scene.Start();
  EXPECT_EQ(scene.PlayerCard(), nullptr);
}

}  // namespace
