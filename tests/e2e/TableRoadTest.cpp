// The road to a practice table and back: in the hall a table is asked for, the main form
// makes the table document on the hall's hand-over, the table asks for its desk colour,
// the practice table clears the own seat, and the client is back in the hall, entered
// again with its dispatcher released.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ScreenScale.h"
#include "hall/HallDoc.h"
#include "hall/ServerListCard.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginProcess.h"
#include "shell/Main.h"
#include "shell/MainForm.h"
#include "shell/ScreenSetEx.h"
#include "shell/ServerListSprite.h"
#include "shell/ServerProcess.h"
#include "sprites/ScreenInter.h"
#include "sprites/y_Impl.h"
#include "table/InRoomDoc.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/FakeIntervalTimer.h"
#include "tests/support/LogFolder.h"

namespace {

AbstractSprite* firstServerCell(VSpriteEngine& engine) {
  for (int i = 0; i < engine.GetSprites().Count(); ++i) {
    AbstractSprite* s = engine.GetSprites().GetItem(i);
    for (int j = 0; j < s->GetChildren().Count(); ++j)
      if (auto* list = dynamic_cast<VServerListSprite*>(s->GetChildren().GetItem(j)))
        return static_cast<VServerListCellSprite*>(list->Page().Line(0)->Cell(0))->Back();
  }
  return nullptr;
}

// The table scene the program makes, watched: whether it started and whether it finished
// (as the leave does) rather than being given up by the main form.
class WatchedTable final : public ITableScene {
 public:
  WatchedTable(std::unique_ptr<ITableScene> inner, bool& started, bool& finished)
      : inner_(std::move(inner)), started_(started), finished_(finished) {}
  void SetOnFinish(TSceneFinishEvent onFinish) override {
    inner_->SetOnFinish([this, onFinish = std::move(onFinish)] {
      finished_ = true;
      if (onFinish) onFinish();
    });
  }
  void Start() override {
    inner_->Start();
    started_ = true;
  }
  void UnlockDispatcher() override { inner_->UnlockDispatcher(); }
  void ForceCloseIfPlaying() override { inner_->ForceCloseIfPlaying(); }
  IBusinessHandlerInterface* BusinessHandler() override { return inner_->BusinessHandler(); }

 private:
  std::unique_ptr<ITableScene> inner_;
  bool& started_;
  bool& finished_;
};

TEST(TableRoad, APracticeTableSendsThePlayerBackToTheHall) {
  TLogFolder logs;
  TE2eOptions options;
  options.PracticeHall = true;
  options.TableSendsOut = true;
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
  TKRTHallDoc* hall = nullptr;
  std::unique_ptr<TfrmMain> form;
  TSceneFactories& factories = SceneFactories();
  factories.ServerList = CreateServerListScene;
  factories.ScreenTypeChooser = CreateScreenTypeChooser;
  factories.ServerListCard = CreateServerListCard;
  bool tableStarted = false;
  bool tableFinished = false;
  factories.Table = [&](const TSceneHost& host, IHallScene& hallScene) -> std::unique_ptr<ITableScene> {
    return std::make_unique<WatchedTable>(CreateTableScene(host, hallScene), tableStarted, tableFinished);
  };
  factories.Hall = [&](const TSceneHost& host, const TtagMainServerData& data, std::string_view version,
                       std::string_view code, std::string_view gameCode) {
    THallDocServices services;
    // No keep-alive or delay probe runs on its own during the road.
    services.CreateTimer = [&timers]() -> std::unique_ptr<IIntervalTimer> {
      timers.emplace_back();
      return std::make_unique<FakeIntervalTimer>(timers.back());
    };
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

  hall->Listener().JoinRoom("005", "e2e", "");
  ASSERT_TRUE(driver.WaitForSend("[ch_Qiju_Join]", "hall"));
  // The table made on the hand-over asks for its desk colour; there is none for this user.
  ASSERT_TRUE(driver.WaitForSend("[c_PaiRoom_Color]", "hall"));
  // The hall is entered again (its finish code cleared) and its dispatcher released.
  ASSERT_TRUE(driver.WaitFor("back in the hall", [&] {
    return form->Table() == nullptr && hall->FinishCode() == THallFinishCode::None &&
           hall->Dispatcher().BusyCount() == 0;
  }));
  EXPECT_TRUE(tableStarted);
  EXPECT_TRUE(tableFinished) << "the table left through its own leave";
  EXPECT_EQ(hall->Dispatcher().GenericCount(), 0);
  EXPECT_EQ(hall->Dispatcher().SecondCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-left", screen)));

  form.reset();
  SceneFactories() = {};
  SetLoginDialogRunner(nullptr);
  RemoveStartUpServices();
  StopWindowSystem();
  SetScreenScale(1.0L);
}

}  // namespace
