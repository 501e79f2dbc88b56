// The road into the hall: the server list's cell opens the hall on the practice server,
// which logs the hall on in its two stages and sends its start; the keep-alive goes out
// after 60 s of the keep-alive timer; a table cell's click joins, and the join reaches the
// main form's hand-over; the hot key
// goes back to the server list; a dropped hall link shows one box and goes back too.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ScreenScale.h"
#include "hall/HallDoc.h"
#include "hall/HallProcess.h"
#include "hall/HallViews.h"
#include "hall/ServerListCard.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginProcess.h"
#include "shell/Main.h"
#include "shell/MainForm.h"
#include "shell/ScreenSetEx.h"
#include "shell/ServerListSprite.h"
#include "shell/ServerProcess.h"
#include "sprites/ScreenInter.h"
#include "sprites/ShortCutEngine.h"
#include "sprites/y_Impl.h"
#include "table/InRoomDoc.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/FakeIntervalTimer.h"
#include "tests/support/LogFolder.h"

namespace {

// The first cell of the server list's page.
AbstractSprite* firstServerCell(VSpriteEngine& engine) {
  for (int i = 0; i < engine.GetSprites().Count(); ++i) {
    AbstractSprite* s = engine.GetSprites().GetItem(i);
    for (int j = 0; j < s->GetChildren().Count(); ++j)
      if (auto* list = dynamic_cast<VServerListSprite*>(s->GetChildren().GetItem(j)))
        return static_cast<VServerListCellSprite*>(list->Page().Line(0)->Cell(0))->Back();
  }
  return nullptr;
}

TEST(HallRoad, IntoTheHallKeptAliveToATableBackAndLinkLost) {
  TLogFolder logs;
  TE2eOptions options;
  options.PracticeHall = true;
  options.Halls = {{Gbk("练习场"), 5, 100, 25, 10}};
  TE2eDriver driver(options);
  std::string error;
  ASSERT_TRUE(StartWindowSystem(error)) << error;
  InstallStartUpServices();
  SetLoginDialogRunner([](std::string& name, std::string& password) {
    name = "e2e";
    password = "secret";
    return true;
  });

  std::list<FakeIntervalTimer::State> timers;
  std::vector<std::string> boxes;
  TKRTHallDoc* hall = nullptr;
  std::unique_ptr<TfrmMain> form;
  TSceneFactories& factories = SceneFactories();
  factories.ServerList = CreateServerListScene;
  factories.ScreenTypeChooser = CreateScreenTypeChooser;
  factories.ServerListCard = CreateServerListCard;
  factories.Table = CreateTableScene;
  factories.Hall = [&](const TSceneHost& host, const TtagMainServerData& data, std::string_view version,
                       std::string_view code, std::string_view gameCode) {
    THallDocServices services;
    // The keep-alive and delay timers are the test's: 60 s pass when it says so.
    services.CreateTimer = [&timers]() -> std::unique_ptr<IIntervalTimer> {
      timers.emplace_back();
      return std::make_unique<FakeIntervalTimer>(timers.back());
    };
    // The link-loss box: its text kept and the screen under it taken.
    services.Boxes.Message = [&](const std::string& text, int) {
      boxes.push_back(text);
      ScreenshotOf("hall-link-lost", *form->GameScreen());
    };
    timers.clear();
    auto scene = CreateHallScene(host, data, version, code, gameCode, std::move(services));
    hall = HallDocOf(scene.get());
    return scene;
  };

  TMainFormServices services;
  services.ListenForOtherInstances = false;
  form = std::make_unique<TfrmMain>(services);
  driver.SetSceneProbe([&]() -> std::string {
    if (form->Hall() != nullptr && hall != nullptr && hall->InitFinished()) return "hall";
    if (form->Hall() == nullptr && form->ServerList() != nullptr) return "server list";
    return "";
  });
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  AbstractScreen& screen = *form->GameScreen();
  AbstractSprite* cell = firstServerCell(*screen.GetEngine());
  ASSERT_NE(cell, nullptr);
  ClickSprite(*form->Window(), screen, *cell);
  ASSERT_TRUE(driver.WaitForScene("hall"));
  ASSERT_TRUE(driver.WaitForSend("[ch_Logon]", "hall"));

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
  hall = nullptr;
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  EXPECT_EQ(form->Table(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("hall-back", screen)));

  // In again, then the server drops the hall's link: one box, then the server list.
  cell = firstServerCell(*screen.GetEngine());
  ASSERT_NE(cell, nullptr);
  ClickSprite(*form->Window(), screen, *cell);
  ASSERT_TRUE(driver.WaitForScene("hall"));
  EXPECT_EQ(driver.Server().DropHallLinks(), 1);
  hall = nullptr;
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(TE2eDriver::ScreensFolder() / "hall-link-lost.png"));

  form.reset();
  SceneFactories() = {};
  SetLoginDialogRunner(nullptr);
  RemoveStartUpServices();
  StopWindowSystem();
  SetScreenScale(1.0L);
}

}  // namespace
