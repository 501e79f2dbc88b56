// The road through a whole hand at the practice table: the player joins, starts, bids,
// calls the trump and buries, plays every trick of the guided hand by clicking its cards in
// the hand and the play button (a pair and a tractor led, one refused play of the player's
// and one throw of another seat's, and a double click that sends once), opens the trick
// history, sees the bottom turned and the settlement, continues, and finds the table
// rebuilt and waiting for the next game with the dispatcher's locks balanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "hall/HallDoc.h"
#include "platform/PlatformWindow.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "table/BalanceSprite.h"
#include "table/CardSprite.h"
#include "table/HitHistorySprite.h"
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

bool shown(const AbstractSprite* sprite) { return sprite != nullptr && sprite->GetVisible() && !sprite->IsDead(); }

template <class T>
bool alive(T& sprite) {
  return !sprite.IsDead();
}

// How many cards the player has played in the first tricks of the guided hand.
size_t ownCardsIn(size_t tricks) {
  size_t count = 0;
  for (size_t t = 0; t < tricks; ++t) count += GuidedOwnCards(static_cast<int32_t>(t)).size();
  return count;
}

class HandRoad : public ::testing::Test {
 protected:
  HandRoad() : driver(GuidedTableOptions()), road("e2e", "secret", false) {}

  void SetUp() override {
    ASSERT_TRUE(road.Started()) << road.Error();
    // The hall's own timers stay still while the hand is played.
    road.MakeHallsAndTables([this] {
      THallDocServices services;
      services.CreateTimer = [this]() -> std::unique_ptr<IIntervalTimer> {
        timers.emplace_back();
        return std::make_unique<FakeIntervalTimer>(timers.back());
      };
      return services;
    });
    form = road.StartForm();
    driver.SetSceneProbe([this] { return road.Scene(*form); });
  }

  AbstractScreen& screen() { return *form->GameScreen(); }
  VSpriteEngine& engine() { return *screen().GetEngine(); }
  TPaiRoomForm* table() { return FindSprite<TPaiRoomForm>(engine(), alive<TPaiRoomForm>); }
  VBalanceSprite* settlement() { return FindSprite<VBalanceSprite>(engine(), alive<VBalanceSprite>); }
  void click(AbstractSprite& sprite) { ClickSprite(*form->Window(), screen(), sprite); }
  size_t sentCount(const std::string& name) {
    const std::vector<std::string> sent = driver.Sent();
    return static_cast<size_t>(
        std::count_if(sent.begin(), sent.end(), [&](const std::string& line) { return line.find(name) != std::string::npos; }));
  }

  // Clicks the visible strip of each card wanted (by number, a copy for each time it is
  // named) in the own hand: the cards overlap to the right, the later one on top.
  ::testing::AssertionResult select(const std::vector<uint8_t>& cards) {
    VKRTHandCardSprite* hand = table() ? table()->GetHand() : nullptr;
    if (hand == nullptr) return ::testing::AssertionFailure() << "no hand";
    hand->ClearSelection();
    std::vector<uint8_t> wanted = cards;
    for (int32_t i = 0; i < hand->CardCount() && !wanted.empty(); ++i) {
      const auto at = std::find(wanted.begin(), wanted.end(), hand->GetCard(i)->GetCardNumber());
      if (at == wanted.end()) continue;
      wanted.erase(at);
      const TRect r = hand->GetCard(i)->GetAbsoluteRect();
      const int32_t strip = std::max<int32_t>(1, static_cast<int32_t>(hand->GetStepX()));
      ClickAt(*form->Window(), screen(), r.Left + std::min(strip, r.Right - r.Left) / 2, (r.Top + r.Bottom) / 2);
    }
    TCardNoArray selected;
    hand->GetSelectedCards(selected);
    if (!wanted.empty() || selected.size() != cards.size())
      return ::testing::AssertionFailure() << selected.size() << " of " << cards.size() << " cards selected";
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult waitForAsk() {
    return driver.WaitFor("the ask to play", [&] {
      TPaiRoomForm* t = table();
      return t != nullptr && shown(t->GetPlayButton()) && t->GetHand() != nullptr;
    }, 30000);
  }
  // The own cards of the trick through the hand and the play button; one send per ask.
  void play(const std::vector<uint8_t>& cards, bool twice = false) {
    const size_t before = sentCount("[cg_Da_Pai]");
    ASSERT_TRUE(select(cards));
    ASSERT_TRUE(driver.WaitFor("the play allowed", [&] { return table()->GetPlayButton()->GetButtonEnabled(); }));
    VButtonSprite& button = *table()->GetPlayButton();
    click(button);
    if (twice) click(button);
    ASSERT_TRUE(driver.WaitFor("the play sent", [&] { return sentCount("[cg_Da_Pai]") == before + 1; }));
    driver.WaitFor("a second play", [&] { return sentCount("[cg_Da_Pai]") > before + 1; }, 300);
    EXPECT_EQ(sentCount("[cg_Da_Pai]"), before + 1);
  }

  // From the server list into the hall, the join, and the opening as the player answers it:
  // start, the first bid the box allows, the first suit, and the script's own bury, so the
  // hand left is the one the tricks play.
  void joinAndOpen() {
    ASSERT_TRUE(driver.WaitForScene("server list", 20000));
    AbstractSprite* cell = FirstServerCell(screen());
    ASSERT_NE(cell, nullptr);
    click(*cell);
    ASSERT_TRUE(driver.WaitForScene("hall"));
    road.Hall()->Listener().JoinRoom("005", "e2e", "");
    ASSERT_TRUE(driver.WaitForScene("table"));

    ASSERT_TRUE(driver.WaitFor("the start button", [&] { return table() && shown(table()->FindStartButton()); }));
    click(*table()->FindStartButton());
    ASSERT_TRUE(driver.WaitForSend("[cg_Qiju_Start]", "hall"));
    // The deal and the boxes at ten times the animations' pace: the road waits for each.
    engine().SetTimeScale(10.0);
    ASSERT_TRUE(driver.WaitFor("the bid box", [&] { return shown(table()->FindBidBox()); }, 30000));
    VJiaoFenSprite& bids = *table()->FindBidBox();
    VButtonSprite* bid = nullptr;
    for (int32_t i = 0; i < VJiaoFenSprite::kBidButtons && bid == nullptr; ++i)
      if (shown(bids.GetBidButton(i)) && bids.GetBidButton(i)->GetButtonEnabled()) bid = bids.GetBidButton(i);
    ASSERT_NE(bid, nullptr);
    click(*bid);
    ASSERT_TRUE(driver.WaitForSend("[cg_JiaoFen_Select]", "hall"));
    ASSERT_TRUE(driver.WaitFor("the trump box", [&] { return shown(table()->FindTrumpBox()); }, 30000));
    click(*table()->FindTrumpBox()->GetSuitButton(0));
    ASSERT_TRUE(driver.WaitForSend("[cg_JiaoZhu_Select]", "hall"));
    ASSERT_TRUE(driver.WaitFor("the bury button", [&] { return shown(table()->FindKouDiButton()); }, 30000));
    ASSERT_TRUE(driver.WaitFor("the bottom in the hand", [&] { return table()->GetHand()->CardCount() == 33; }));
    ASSERT_TRUE(select(PracticeGuidedHand().Buried));
    ASSERT_TRUE(driver.WaitFor("the bury allowed", [&] { return table()->FindKouDiButton()->GetButtonEnabled(); }));
    click(*table()->FindKouDiButton());
    ASSERT_TRUE(driver.WaitForSend("[cg_Base_Pai]", "hall"));
    engine().SetTimeScale(1.0);
  }

  TLogFolder logs;
  TE2eDriver driver;
  TE2eRoad road;
  std::list<FakeIntervalTimer::State> timers;
  std::unique_ptr<TfrmMain> form;
};

TEST_F(HandRoad, TheGuidedHandPlaysToTheSettlementAndTheNextGame) {
  ASSERT_NO_FATAL_FAILURE(joinAndOpen());

  const TGuidedHand& guided = PracticeGuidedHand();
  const int busyAtPlay = road.Hall()->Dispatcher().BusyCount();
  std::chrono::steady_clock::time_point lastPlayAt;
  size_t refusedAt = 0;
  while (refusedAt < guided.Tricks.size() && guided.Tricks[refusedAt].Refused.empty()) ++refusedAt;
  ASSERT_LT(refusedAt, guided.Tricks.size());
  for (size_t t = 0; t < guided.Tricks.size(); ++t) {
    SCOPED_TRACE("trick " + std::to_string(t));
    if (t == refusedAt) {
      // Another seat's throw: its cards in its row under the refusal, taken back for its lead.
      const TGuidedTrick& trick = guided.Tricks[t];
      const int32_t view = table()->GetData().ToViewSeat(trick.Leader);
      ASSERT_TRUE(driver.WaitFor("the refused throw shown", [&] {
        VHandCardSpriteEx* row = table()->FindPlayedCards(view);
        return shown(table()->GetPlayErrorPicture()) && row != nullptr &&
               row->CardCount() == static_cast<int32_t>(trick.Refused.size());
      }));
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("throw-refused", screen())));
      engine().SetTimeScale(10.0);
    }
    ASSERT_TRUE(waitForAsk());
    if (t == 0) {
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("first-lead", screen())));
      // A card the script does not want: refused, shown in the own row, back in the hand,
      // and asked again.
      ASSERT_NO_FATAL_FAILURE(play({GuidedOwnCards(2).front()}));
      ASSERT_TRUE(driver.WaitFor("the refusal shown", [&] {
        VHandCardSpriteEx* row = table()->FindPlayedCards(0);
        return shown(table()->GetPlayErrorPicture()) && row != nullptr && row->CardCount() == 1 &&
               table()->GetHand()->CardCount() == 24;
      }));
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("play-error", screen())));
      ASSERT_TRUE(driver.WaitFor("the ask again", [&] {
        return table()->GetHand()->CardCount() == 25 && table()->FindPlayedCards(0)->CardCount() == 0 &&
               shown(table()->GetPlayButton());
      }));
    }
    if (t == 1) {
      // The first trick won, still on the table, and its history over it.
      ASSERT_TRUE(driver.WaitFor("the history button", [&] { return shown(table()->GetFirstHitHistoryButton()); }));
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("trick-won", screen())));
      click(*table()->GetFirstHitHistoryButton());
      ASSERT_TRUE(driver.WaitFor("the trick history", [&] { return shown(table()->GetHitHistory()); }));
      ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("trick-history", screen())));
      click(*table()->GetHitHistory());
      ASSERT_TRUE(driver.WaitFor("the history closed", [&] { return table()->GetHitHistory() == nullptr; }));
    }
    const std::vector<uint8_t> cards = GuidedOwnCards(static_cast<int32_t>(t));
    lastPlayAt = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(play(cards, t == 1));
    // The pair and the tractor leave the hand whole.
    ASSERT_TRUE(driver.WaitFor("the cards played", [&] {
      VKRTHandCardSprite* hand = table()->GetHand();
      return hand == nullptr || hand->CardCount() == static_cast<int32_t>(25 - ownCardsIn(t + 1));
    }));
  }
  engine().SetTimeScale(1.0);

  // The last trick: the hand goes, the bottom is turned, the settlement follows.
  ASSERT_TRUE(driver.WaitFor("the bottom turned", [&] { return table()->GetHand() == nullptr; }, 30000));
  ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("bottom-revealed", screen())));
  ASSERT_TRUE(driver.WaitFor("the settlement's continue", [&] {
    VBalanceSprite* s = settlement();
    return s != nullptr && s->GetContinueArea() != nullptr;
  }, 60000));
  ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("settlement", screen())));
  // The played form's token, not its address: the next form may be made where it lay.
  const std::weak_ptr<const void> played = table()->GetLifeToken();
  click(*settlement()->GetContinueArea());

  // The table rebuilt for the next game, waiting for the start, its messages flowing. The
  // next game's count-down came after the last play and runs on the wall clock, so on a
  // slow machine it may have run out while the settlement showed: then no clock is due.
  const auto clockDue = [&] {
    return std::chrono::steady_clock::now() - lastPlayAt < std::chrono::milliseconds(kNextGameWaitMs - 2000);
  };
  ASSERT_TRUE(driver.WaitFor("the next table", [&] {
    TPaiRoomForm* next = table();
    return next != nullptr && played.expired() && settlement() == nullptr && shown(next->FindStartButton()) &&
           (shown(next->FindTimeBank(0)) || !clockDue());
  }, 30000));
  EXPECT_EQ(road.Hall()->Dispatcher().BusyCount(), busyAtPlay);
  ASSERT_TRUE(std::filesystem::exists(ScreenshotOf("next-game", screen())));
  form.reset();
}

}  // namespace
