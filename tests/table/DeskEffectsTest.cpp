/*
 * Drives two time-based desk effects by hand and checks when they show and hide. The delay sign is
 * stepped directly, with the time since the last reply supplied by a lambda. The advertisement
 * runs inside a loaded game whose clock the fixture advances. Whether the user closed it is
 * remembered outside the game, so that state outlives a game and has to be cleared around each
 * test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "table/DeskEffects.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

TEST(DelaySign, ShowsAfterTheThresholdWithoutAReply) {
  uint32_t sinceReply = 0;
  VBitmapSprite sign(nullptr);
  sign.SetVisible(false);
  // The lambda reads the local by reference, so each assignment below is what the next step sees.
  TDelaySprite delay(8000, [&] { return sinceReply; });
  // A reply every few seconds: never shown.
  for (uint32_t t : {0u, 3000u, 6000u, 7999u, 2000u}) {
    sinceReply = t;
    EXPECT_FALSE(delay.Step(&sign, 16));
    EXPECT_FALSE(sign.GetVisible()) << t;
  }
  // The threshold itself counts: 7999 kept the sign hidden, 8000 shows it.
  sinceReply = 8000;
  EXPECT_FALSE(delay.Step(&sign, 16));
  EXPECT_TRUE(sign.GetVisible());
  EXPECT_EQ(delay.GetLastElapsed(), 8000u);
  // The next restart of the tester hides it again.
  sinceReply = 10;
  delay.Step(&sign, 16);
  EXPECT_FALSE(sign.GetVisible());
}

class AdvertismentTest : public TableKitTest {
 protected:
  void SetUp() override {
    TableKitTest::SetUp();
    SetDeskAdvertismentClosedByUser(false);
  }
  void TearDown() override {
    SetDeskAdvertismentClosedByUser(false);
    TableKitTest::TearDown();
  }
  // Loads a game and gives it an empty sprite to stand as the table. Take a new reference after
  // each game.reset(), as the old sprite belongs to the game that was dropped.
  AbstractSprite& Table() {
    LoadGame();
    return *game->GetEngine().AddSprite(std::make_unique<AbstractSprite>());
  }
};

TEST_F(AdvertismentTest, HidesAfterItsTimeAndComesBackOnTheNextTable) {
  AbstractSprite& table = Table();
  VDeskAdvertisment* ad = ShowDeskAdvertisment(*game, table, 60000, 750, 600, 125, 30);
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->GetX(), 750);
  EXPECT_EQ(ad->GetCloseButton()->GetX(), 125);
  // One exists: no second.
  EXPECT_EQ(ShowDeskAdvertisment(*game, table, 60000, 750, 600, 125, 30), nullptr);
  // 59000 leaves the advertisement one second short, and the next 1000 completes its 60000.
  Run(59000, 1000);
  EXPECT_TRUE(ad->GetVisible());
  Run(1000, 1000);
  EXPECT_FALSE(ad->GetVisible());
  // Expired, not closed: the next table shows it again.
  game.reset();
  EXPECT_EQ(CurrentDeskAdvertisment(), nullptr);
  AbstractSprite& next = Table();
  EXPECT_NE(ShowDeskAdvertisment(*game, next, 60000, 750, 600, 125, 30), nullptr);
}

TEST_F(AdvertismentTest, ClosedOnceMeansNoneForTheRestOfTheRun) {
  AbstractSprite& table = Table();
  VDeskAdvertisment* ad = ShowDeskAdvertisment(*game, table, 60000, 750, 600, 125, 30);
  ASSERT_NE(ad, nullptr);
  ad->GetCloseButton()->Click();
  EXPECT_FALSE(ad->GetVisible());
  EXPECT_TRUE(DeskAdvertismentClosedByUser());
  game.reset();
  AbstractSprite& next = Table();
  // A new game alone does not bring it back, because the click set the flag that outlives the
  // game.
  EXPECT_EQ(ShowDeskAdvertisment(*game, next, 60000, 750, 600, 125, 30), nullptr);
}

}  // namespace
