// The road to a practice table and back: in the hall a table is asked for, the main form
// makes the table document on the hall's hand-over, the table asks for its desk colour,
// the practice table clears the own seat, and the client is back in the hall, entered
// again with its dispatcher released.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "hall/HallDoc.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "table/InRoomDoc.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/FakeIntervalTimer.h"
#include "tests/support/LogFolder.h"

namespace {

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
  TE2eOptions options = PracticeHallOptions();
  options.TableSendsOut = true;
  TE2eDriver driver(options);
  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();

  std::list<FakeIntervalTimer::State> timers;
  road.MakeHallsAndTables([&timers] {
    THallDocServices services;
    // No keep-alive or delay probe runs on its own during the road.
    services.CreateTimer = [&timers]() -> std::unique_ptr<IIntervalTimer> {
      timers.emplace_back();
      return std::make_unique<FakeIntervalTimer>(timers.back());
    };
    return services;
  });
  bool tableStarted = false;
  bool tableFinished = false;
  SceneFactories().Table = [&](const TSceneHost& host, IHallScene& hallScene) -> std::unique_ptr<ITableScene> {
    return std::make_unique<WatchedTable>(CreateTableScene(host, hallScene), tableStarted, tableFinished);
  };
  std::unique_ptr<TfrmMain> form = road.StartForm(driver);
  ASSERT_TRUE(road.EnterHall(driver, *form));
  AbstractScreen& screen = *form->GameScreen();
  TKRTHallDoc* hall = road.Hall();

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
}

}  // namespace
