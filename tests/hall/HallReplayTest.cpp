// The hall screen's replay button and list: the button only while replays are written and
// without input while queued, the list toggled and reloaded with the own name, and a game
// started from it covering the hall.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/LocalCfg.h"
#include "hall/ReplaySprite.h"
#include "model/ReplayServer.h"
#include "tests/hall/HallScreenFixture.h"
#include "tests/hall/ReplayTestKit.h"
#include "tests/support/FakeIntervalTimer.h"

namespace {

// Holds one hall screen and, for tests that write replays, the process-wide replay server beside
// it. A test writes its games first, then calls start, then clicks.
class HallReplayTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed. The server was given a timer built on the timer
  // member's state, so it has to go while that state and the hall still exist.
  void TearDown() override { FreeReplayServer(); }

  // The setting and the server are in place before the hall starts. With false no server is made.
  void start(bool writeReplays) {
    LocalCfg.IsWriteReplayFile = writeReplays;
    if (writeReplays) CreateReplayServer(std::make_unique<FakeIntervalTimer>(timer));
    f.Start();
  }
  // Both ends count: (1, 2) writes two games, (3, 3) one. A failed ASSERT leaves just this helper,
  // so the test goes on with fewer games.
  void writeGames(int32_t from, int32_t to) {
    TReplayWriteFile writer(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept,
                            ReplayFilePath(kReplayGameCode));
    for (int32_t k = from; k <= to; ++k) ASSERT_TRUE(writer.AppendRecord(ReplayGameText(k), ReplayGame(k)));
  }
  // The last sprite in the engine's list is the topmost. An empty list gives false.
  bool onTop(AbstractSprite* sprite) {
    VSpriteList& top = f.hall->Engine().GetSprites();
    return top.Count() > 0 && top.GetItem(top.Count() - 1) == sprite;
  }

  THallScreenFixture f;  // puts the local settings back
  FakeIntervalTimer::State timer;
};

TEST_F(HallReplayTest, TheButtonShowsOnlyWhileReplaysAreWritten) {
  for (const bool writeReplays : {false, true}) {
    THallScreenFixture screen;
    // Set after the fixture is built, so that its end restores the setting before the next pass.
    LocalCfg.IsWriteReplayFile = writeReplays;
    screen.Start();
    VButtonSprite* button = screen.hall->ReplayButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetVisible(), writeReplays);
    EXPECT_EQ(button->GetX(), 864);
    EXPECT_EQ(button->GetY(), 724);
    ASSERT_NE(screen.hall->ReplayList(), nullptr);
    EXPECT_FALSE(screen.hall->ReplayList()->GetVisible());
  }
}

TEST_F(HallReplayTest, QueuedTheButtonTakesNoInput) {
  writeGames(1, 2);
  start(true);
  // The button follows the data at the next RefreshAll, not at the assignment.
  f.data.OwnQueued = 1;
  f.hall->RefreshAll();
  EXPECT_TRUE(f.hall->ReplayButton()->GetVisible());
  EXPECT_FALSE(f.hall->ReplayButton()->GetEnabled());
  f.Click(f.hall->ReplayButton());
  EXPECT_FALSE(f.hall->ReplayList()->GetVisible());
  f.data.OwnQueued = 0;
  f.hall->RefreshAll();
  f.Click(f.hall->ReplayButton());
  EXPECT_TRUE(f.hall->ReplayList()->GetVisible());
}

TEST_F(HallReplayTest, TheButtonTogglesTheListReloadedWithTheOwnName) {
  writeGames(1, 2);
  start(true);
  VReplayListSprite* list = f.hall->ReplayList();
  f.Click(f.hall->ReplayButton());
  EXPECT_TRUE(list->GetVisible());
  EXPECT_EQ(list->GetFilter(), "me");
  EXPECT_EQ(list->GetEntries().size(), 2u);
  EXPECT_TRUE(onTop(list));
  // A game recorded meanwhile shows at the next opening.
  writeGames(3, 3);
  f.hall->ReplayClicked();
  EXPECT_FALSE(list->GetVisible());
  // Closing does not reload: game 3 is on disk, yet the list still holds two entries until it
  // opens again.
  EXPECT_EQ(list->GetEntries().size(), 2u);
  f.hall->ReplayClicked();
  EXPECT_TRUE(list->GetVisible());
  EXPECT_EQ(list->GetEntries().size(), 3u);
}

TEST_F(HallReplayTest, AGameStartedFromTheListCoversTheHall) {
  writeGames(1, 1);
  start(true);
  ReplayServer()->Player().SetOnMessage([](const std::string&) {});
  f.hall->ReplayClicked();
  // The blocker does not exist until a game starts, so the later non-null pointer comes from the
  // click.
  EXPECT_EQ(f.hall->Blocker(), nullptr);
  f.Click(f.hall->ReplayList()->GetCell(0)->GetBackground());
  EXPECT_EQ(ReplayServer()->Player().State(), TReplayState::Playing);
  AbstractSprite* blocker = f.hall->Blocker();
  ASSERT_NE(blocker, nullptr);
  EXPECT_EQ(blocker->GetBoundsRect(), (TRect{0, 0, 1024, 768}));
  EXPECT_TRUE(onTop(blocker));
  // Ends the playback here, while the hall is still there.
  ReplayServer()->Player().Stop(true);
}

}  // namespace
