// The road into the hall: the server list's cell opens the hall on the practice server,
// which logs the hall on in its two stages and sends its start; the keep-alive goes out
// after 60 s of the keep-alive timer; a table cell's click joins, and the join reaches the
// main form's hand-over; the hot key
// goes back to the server list; a dropped hall link shows one box and goes back too.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "hall/HallDoc.h"
#include "hall/HallProcess.h"
#include "hall/HallViews.h"
#include "platform/TextCodec.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "sprites/ShortCutEngine.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/FakeIntervalTimer.h"
#include "tests/support/LogFolder.h"

namespace {

TEST(HallRoad, IntoTheHallKeptAliveToATableBackAndLinkLost) {
  TLogFolder logs;
  TE2eDriver driver(PracticeHallOptions());
  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();

  std::list<FakeIntervalTimer::State> timers;
  std::vector<std::string> boxes;
  std::unique_ptr<TfrmMain> form;
  road.MakeHallsAndTables([&] {
    THallDocServices services;
    // The keep-alive and delay timers are the test's: 60 s pass when it says so.
    timers.clear();
    services.CreateTimer = [&timers]() -> std::unique_ptr<IIntervalTimer> {
      timers.emplace_back();
      return std::make_unique<FakeIntervalTimer>(timers.back());
    };
    // The link-loss box: its text kept and the screen under it taken.
    services.Boxes.Message = [&](const std::string& text, int) {
      boxes.push_back(text);
      ScreenshotOf("hall-link-lost", *form->GameScreen());
    };
    return services;
  });
  form = road.StartForm(driver);
  ASSERT_TRUE(road.EnterHall(driver, *form));
  AbstractScreen& screen = *form->GameScreen();
  ASSERT_TRUE(driver.WaitForSend("[ch_Logon]", "hall"));
  TKRTHallDoc* hall = road.Hall();
  // The practice hall's start: its 25 tables, the own user, the friends online, and the
  // blacklisted sender's chat kept out of the history.
  THallData& data = hall->HallData();
  EXPECT_EQ(data.Rooms().Count(), 25);
  EXPECT_NE(hall->FindUser("e2e"), nullptr);
  EXPECT_NE(hall->FindUser(Gbk("练习伙伴")), nullptr);
  EXPECT_TRUE(data.Friends().IsBlackMan(Gbk("捣蛋鬼")));
  EXPECT_EQ(data.Chat().Count(), 1) << "only the friend's line";
  ASSERT_NE(hall->Controller(), nullptr) << "the hall screen shows";
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("hall", screen)));

  // 60 s of the keep-alive timer.
  ASSERT_FALSE(timers.empty());
  timers.front().onTimer();
  EXPECT_TRUE(driver.WaitForSend("[ch_Living]", "hall"));

  // A table asked for: the join comes back with the table's first messages, and the main
  // form makes the table on the hall's hand-over.
  auto* process = dynamic_cast<THallProcess*>(hall->Controller());
  ASSERT_NE(process, nullptr);
  ASSERT_NE(process->RoomGrid(), nullptr);
  ClickSprite(*form->Window(), screen, *process->RoomGrid()->Cell(4)->Button());
  ASSERT_TRUE(driver.WaitForSend("[ch_Qiju_Join]", "hall"));
  ASSERT_TRUE(driver.WaitFor("the join at the main form", [&] { return hall->GetJoinRecord().RoomName == "005"; }));
  ASSERT_TRUE(driver.WaitFor("the table made on the hall's hand-over", [&] { return form->Table() != nullptr; }));
  // The table's own screen: the seats, the start button and the tool bar of the table.
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-joined", screen)));
  EXPECT_EQ(hall->FinishCode(), THallFinishCode::JoinTable);
  EXPECT_EQ(hall->GetJoinRecord().OwnUser.Name, "e2e");

  // The hot key: back to the server list.
  bool handled = false;
  ApplicationShortCutEvent(0x4F, ssCtrl | ssShift | ssAlt, handled);
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  EXPECT_EQ(form->Table(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("hall-back", screen)));

  // In again, then the server drops the hall's link: one box, then the server list.
  ASSERT_TRUE(road.EnterHall(driver, *form));
  EXPECT_EQ(driver.Server().DropHallLinks(), 1);
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(TE2eDriver::ScreensFolder() / "hall-link-lost.png"));

  form.reset();
}

}  // namespace
