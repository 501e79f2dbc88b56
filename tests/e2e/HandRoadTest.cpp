// The road through a whole hand at the practice table: the player joins, starts, bids,
// calls the trump and buries, plays every trick of the guided hand through the hand and the
// play button (one refused play among them, and a double click that sends once), opens the
// trick history, sees the bottom turned and the settlement, continues, and finds the table
// rebuilt and waiting for the next game with the dispatcher's locks balanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ScreenScale.h"
#include "hall/HallDoc.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginProcess.h"
#include "shell/Main.h"
#include "shell/MainForm.h"
#include "shell/ScreenSetEx.h"
#include "shell/ServerListSprite.h"
#include "shell/ServerProcess.h"
#include "sprites/ScreenInter.h"
#include "table/BalanceSprite.h"
#include "table/CardSprite.h"
#include "table/HitHistorySprite.h"
#include "table/InRoomDoc.h"
#include "table/JiaoFenSprite.h"
#include "table/KRTHandCard.h"
#include "table/PaiRoomForm.h"
#include "table/TimeBank.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/FakeIntervalTimer.h"
#include "tests/support/LogFolder.h"
#include "tools/practice-server/PracticeTable.h"
#include "widgets/ControlSprite.h"

namespace {

template <class T>
T* findTopLevel(VSpriteEngine& engine) {
  for (int i = engine.GetSprites().Count() - 1; i >= 0; --i)
    if (auto* found = dynamic_cast<T*>(engine.GetSprites().GetItem(i)); found && !found->IsDead()) return found;
  return nullptr;
}

AbstractSprite* firstServerCell(VSpriteEngine& engine) {
  for (int i = 0; i < engine.GetSprites().Count(); ++i) {
    AbstractSprite* s = engine.GetSprites().GetItem(i);
    for (int j = 0; j < s->GetChildren().Count(); ++j)
      if (auto* list = dynamic_cast<VServerListSprite*>(s->GetChildren().GetItem(j)))
        return static_cast<VServerListCellSprite*>(list->Page().Line(0)->Cell(0))->Back();
  }
  return nullptr;
}

bool shown(const AbstractSprite* sprite) { return sprite != nullptr && sprite->GetVisible() && !sprite->IsDead(); }

class HandRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    TE2eOptions options;
    options.PracticeHall = true;
    options.GuidedTable = true;
    options.Halls = {{Gbk("练习场"), 5, 100, 25, 10}};
    driver = std::make_unique<TE2eDriver>(options);
    road = std::make_unique<TE2eRoad>("e2e", "secret", false);
    ASSERT_TRUE(road->Started()) << road->Error();
    TSceneFactories& factories = SceneFactories();
    factories.Table = CreateTableScene;
    factories.Hall = [this](const TSceneHost& host, const TtagMainServerData& data, std::string_view version,
                            std::string_view code, std::string_view gameCode) {
      THallDocServices services;
      services.CreateTimer = [this]() -> std::unique_ptr<IIntervalTimer> {
        timers.emplace_back();
        return std::make_unique<FakeIntervalTimer>(timers.back());
      };
      auto scene = CreateHallScene(host, data, version, code, gameCode, std::move(services));
      hall = HallDocOf(scene.get());
      return scene;
    };
    form = road->StartForm();
    driver->SetSceneProbe([this]() -> std::string {
      if (form->Table() != nullptr) return "table";
      if (form->Hall() != nullptr && hall != nullptr && hall->InitFinished()) return "hall";
      if (form->ServerList() != nullptr) return "server list";
      return "";
    });
  }
  void TearDown() override {
    form.reset();
    road.reset();
    driver.reset();
    SetScreenScale(1.0L);
  }

  AbstractScreen& screen() { return *form->GameScreen(); }
  VSpriteEngine& engine() { return *screen().GetEngine(); }
  TPaiRoomForm* table() { return findTopLevel<TPaiRoomForm>(engine()); }
  void click(AbstractSprite& sprite) { ClickSprite(*form->Window(), screen(), sprite); }
  size_t sentCount(const std::string& name) {
    const std::vector<std::string> sent = driver->Sent();
    return static_cast<size_t>(
        std::count_if(sent.begin(), sent.end(), [&](const std::string& line) { return line.find(name) != std::string::npos; }));
  }
  // Selects exactly the card (by number) in the own hand.
  bool select(TCardNo number) {
    VKRTHandCardSprite* hand = table() ? table()->GetHand() : nullptr;
    if (hand == nullptr) return false;
    hand->ClearSelection();
    for (int32_t i = 0; i < hand->CardCount(); ++i)
      if (hand->GetCard(i)->GetCardNumber() == number) {
        hand->ToggleCard(hand->GetCard(i));
        return true;
      }
    return false;
  }
  ::testing::AssertionResult waitForAsk(const std::string& what) {
    return driver->WaitFor(what, [&] {
      TPaiRoomForm* t = table();
      return t != nullptr && shown(t->GetPlayButton()) && t->GetHand() != nullptr;
    }, 30000);
  }
  // The own card of the trick through the hand and the play button; one send per ask.
  void play(TCardNo card, bool twice = false) {
    const size_t before = sentCount("[cg_Da_Pai]");
    ASSERT_TRUE(select(card)) << int(card);
    ASSERT_TRUE(driver->WaitFor("the play allowed", [&] { return table()->GetPlayButton()->GetButtonEnabled(); }));
    VButtonSprite& button = *table()->GetPlayButton();
    click(button);
    if (twice) click(button);
    ASSERT_TRUE(driver->WaitFor("the play sent", [&] { return sentCount("[cg_Da_Pai]") == before + 1; }));
    driver->WaitFor("a second play", [&] { return sentCount("[cg_Da_Pai]") > before + 1; }, 300);
    EXPECT_EQ(sentCount("[cg_Da_Pai]"), before + 1);
  }

  std::unique_ptr<TE2eDriver> driver;
  std::unique_ptr<TE2eRoad> road;
  std::list<FakeIntervalTimer::State> timers;
  TKRTHallDoc* hall = nullptr;
  std::unique_ptr<TfrmMain> form;
};

TEST_F(HandRoad, TheGuidedHandPlaysToTheSettlementAndTheNextGame) {
  ASSERT_TRUE(driver->WaitForScene("server list", 20000));
  AbstractSprite* cell = firstServerCell(engine());
  ASSERT_NE(cell, nullptr);
  click(*cell);
  ASSERT_TRUE(driver->WaitForScene("hall"));
  hall->Listener().JoinRoom("005", "e2e", "");
  ASSERT_TRUE(driver->WaitForScene("table"));

  // The opening, as the player answers it.
  ASSERT_TRUE(driver->WaitFor("the start button", [&] { return table() && shown(table()->FindStartButton()); }));
  click(*table()->FindStartButton());
  ASSERT_TRUE(driver->WaitForSend("[cg_Qiju_Start]", "hall"));
  ASSERT_TRUE(driver->WaitFor("the bid box", [&] { return shown(table()->FindBidBox()); }, 30000));
  VJiaoFenSprite& bids = *table()->FindBidBox();
  VButtonSprite* bid = nullptr;
  for (int32_t i = 0; i < VJiaoFenSprite::kBidButtons && bid == nullptr; ++i)
    if (shown(bids.GetBidButton(i)) && bids.GetBidButton(i)->GetButtonEnabled()) bid = bids.GetBidButton(i);
  ASSERT_NE(bid, nullptr);
  click(*bid);
  ASSERT_TRUE(driver->WaitForSend("[cg_JiaoFen_Select]", "hall"));
  ASSERT_TRUE(driver->WaitFor("the trump box", [&] { return shown(table()->FindTrumpBox()); }, 30000));
  click(*table()->FindTrumpBox()->GetSuitButton(0));
  ASSERT_TRUE(driver->WaitForSend("[cg_JiaoZhu_Select]", "hall"));
  ASSERT_TRUE(driver->WaitFor("the bury button", [&] { return shown(table()->FindKouDiButton()); }, 30000));
  ASSERT_TRUE(driver->WaitFor("the bottom in the hand", [&] { return table()->GetHand()->CardCount() == 33; }));
  // The script's own bury, so the hand left is the one the tricks play.
  VKRTHandCardSprite* hand = table()->GetHand();
  hand->ClearSelection();
  std::vector<TCardNo> buried(PracticeGuidedHand().Buried.begin(), PracticeGuidedHand().Buried.end());
  for (int32_t i = 0; i < hand->CardCount(); ++i) {
    auto at = std::find(buried.begin(), buried.end(), hand->GetCard(i)->GetCardNumber());
    if (at == buried.end()) continue;
    buried.erase(at);
    hand->ToggleCard(hand->GetCard(i));
  }
  ASSERT_TRUE(buried.empty());
  ASSERT_TRUE(driver->WaitFor("the bury allowed", [&] { return table()->FindKouDiButton()->GetButtonEnabled(); }));
  click(*table()->FindKouDiButton());
  ASSERT_TRUE(driver->WaitForSend("[cg_Base_Pai]", "hall"));

  const TGuidedHand& guided = PracticeGuidedHand();
  const int busyAtPlay = hall->Dispatcher().BusyCount();
  for (size_t t = 0; t < guided.Tricks.size(); ++t) {
    SCOPED_TRACE("trick " + std::to_string(t));
    ASSERT_TRUE(waitForAsk("the ask to play"));
    if (t == 0) {
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("first-lead", screen())));
      // A card the script does not want: refused, shown, taken back, and asked again.
      ASSERT_NO_FATAL_FAILURE(play(GuidedOwnCard(1)));
      ASSERT_TRUE(driver->WaitFor("the refusal shown", [&] { return shown(table()->GetPlayErrorPicture()); }));
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("play-error", screen())));
      ASSERT_TRUE(driver->WaitFor("the refused card back in the hand", [&] {
        return table()->GetHand()->CardCount() == 25 && shown(table()->GetPlayButton());
      }));
    }
    ASSERT_NO_FATAL_FAILURE(play(GuidedOwnCard(static_cast<int32_t>(t)), t == 1));
    if (t == 1) {
      // The first trick's history over the table.
      ASSERT_TRUE(driver->WaitFor("the history button", [&] { return shown(table()->GetFirstHitHistoryButton()); }));
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("trick-won", screen())));
      click(*table()->GetFirstHitHistoryButton());
      ASSERT_TRUE(driver->WaitFor("the trick history", [&] { return shown(table()->GetHitHistory()); }));
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("trick-history", screen())));
      click(*table()->GetHitHistory());
      ASSERT_TRUE(driver->WaitFor("the history closed", [&] { return table()->GetHitHistory() == nullptr; }));
    }
  }

  // The last trick: the hand goes, the bottom is turned, the settlement follows.
  ASSERT_TRUE(driver->WaitFor("the bottom turned", [&] { return table()->GetHand() == nullptr; }, 30000));
  ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("bottom-revealed", screen())));
  ASSERT_TRUE(driver->WaitFor("the settlement's continue", [&] {
    VBalanceSprite* s = findTopLevel<VBalanceSprite>(engine());
    return s != nullptr && s->GetContinueArea() != nullptr;
  }, 60000));
  ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("settlement", screen())));
  TPaiRoomForm* played = table();
  click(*findTopLevel<VBalanceSprite>(engine())->GetContinueArea());

  // The table rebuilt for the next game, waiting for the start, its messages flowing.
  ASSERT_TRUE(driver->WaitFor("the next table", [&] {
    TPaiRoomForm* next = table();
    return next != nullptr && next != played && findTopLevel<VBalanceSprite>(engine()) == nullptr &&
           shown(next->FindStartButton()) && shown(next->FindTimeBank(0));
  }, 30000));
  EXPECT_EQ(hall->Dispatcher().BusyCount(), busyAtPlay);
  ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("next-game", screen())));
}

}  // namespace
