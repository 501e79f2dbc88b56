// The road into the practice table's guided hand: a table cell of the hall joins, the three
// other players sit down and everybody's count-down runs; the desk colour chooser re-tints
// the desk and keeps the colour in the cookie file; the start button starts, the hand is
// dealt, the box bids, the box calls the trump, eight cards are raised and buried, and the
// bottom lies face down. Back through the server list, the next join of the table sends the
// kept desk colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hall/HallDoc.h"
#include "hall/HallProcess.h"
#include "hall/HallViews.h"
#include "hall/RoomPlayerInfoSprite.h"
#include "model/InRoomType.h"
#include "model/UnitSystemFunc.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "sprites/ShortCutEngine.h"
#include "table/AssistantTool.h"
#include "table/JiaoFenSprite.h"
#include "table/KRTHandCard.h"
#include "table/PaiRoomForm.h"
#include "table/TimeBank.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"
#include "tools/practice-server/PracticeTable.h"

namespace {

bool visible(const AbstractSprite* sprite) { return sprite != nullptr && sprite->GetVisible(); }

// The count of the card in the cards.
size_t copiesOf(const TCardNoArray& cards, TCardNo card) {
  return static_cast<size_t>(std::count(cards.begin(), cards.end(), card));
}

class GuidedTableRoad : public ::testing::Test {
 protected:
  GuidedTableRoad() : driver(GuidedTableOptions()), road("e2e", "secret") {}

  // From the server list into the hall, then a join of table "005" by its cell.
  void joinFromTheServerList() {
    ASSERT_TRUE(driver.WaitForScene("server list", 20000));
    AbstractSprite* cell = FirstServerCell(screen());
    ASSERT_NE(cell, nullptr);
    ClickSprite(window(), screen(), *cell);
    ASSERT_TRUE(driver.WaitForScene("hall"));
    auto* hall = dynamic_cast<THallProcess*>(road.Hall()->Controller());
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(hall->RoomGrid(), nullptr);
    ClickSprite(window(), screen(), *hall->RoomGrid()->Cell(4)->Button());
    ASSERT_TRUE(driver.WaitForScene("table"));
  }

  // The table's screen, once its controller has built it.
  TPaiRoomForm* table() { return FindSprite<TPaiRoomForm>(*screen().GetEngine()); }
  TPaiRoomForm& waitForTable() {
    EXPECT_TRUE(driver.WaitFor("the table's screen", [&] { return table() != nullptr; }));
    return *table();
  }

  // Clicks the visible strip of the hand's card at index: the cards overlap to the right.
  void clickCard(VKRTHandCardSprite& hand, int32_t index) {
    const TRect r = hand.GetCard(index)->GetAbsoluteRect();
    const int32_t strip = std::max<int32_t>(1, static_cast<int32_t>(hand.GetStepX()));
    ClickAt(window(), screen(), r.Left + std::min(strip, r.Right - r.Left) / 2, (r.Top + r.Bottom) / 2);
  }

  // The texts the client sent of this message name, in order.
  std::vector<std::string> sentOf(std::string_view name) {
    std::vector<std::string> out;
    for (const std::string& line : driver.Sent()) {
      const std::string text = line.substr(line.find(' ') + 1);
      if (text.find(name) != std::string::npos) out.push_back(text);
    }
    return out;
  }

  // The last field of each text.
  static std::vector<std::string> lastFields(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& text : texts) out.push_back(text.substr(text.rfind('\r') + 1));
    return out;
  }

  AbstractScreen& screen() { return *form->GameScreen(); }
  PlatformWindow& window() { return *form->Window(); }

  TLogFolder logs;
  TE2eDriver driver;
  TE2eRoad road;
  std::unique_ptr<TfrmMain> form;
};

TEST_F(GuidedTableRoad, SeatedStartedDealtBidTrumpCalledAndBuriedThenTheNextJoinKeepsTheDeskColour) {
  ASSERT_TRUE(road.Started()) << road.Error();
  road.MakeHallsAndTables();
  form = road.StartForm();
  driver.SetSceneProbe([&] { return road.Scene(*form); });
  joinFromTheServerList();
  TPaiRoomForm& desk = waitForTable();

  // Seated: four named cards, the start button, and the own turn (the last of the seating).
  ASSERT_TRUE(driver.WaitFor("the own seat's turn at the start", [&] {
    VRoomPlayerInfoSprite* own = desk.GetPlayerInfo(0);
    return own != nullptr && own->GetTurnMarker() != nullptr &&
           own->GetTurnMarker()->GetState() == VMotiveFrame::StatePlaying;
  }));
  const TPaiShiData& data = desk.GetData();
  for (int32_t seat = 0; seat < 4; ++seat) {
    ASSERT_NE(data.GetPlayer(seat), nullptr);
    EXPECT_FALSE(data.GetPlayer(seat)->IsEmpty()) << seat;
  }
  ASSERT_TRUE(visible(desk.FindStartButton()));
  // The own count-down and the one of the last seat still to start run.
  EXPECT_TRUE(visible(desk.FindTimeBank(0)));
  EXPECT_TRUE(visible(desk.FindTimeBank(data.ToViewSeat(3))));
  EXPECT_FALSE(visible(desk.FindTimeBank(data.ToViewSeat(1)))) << "seat 1 started at once";
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-waiting", screen())));

  // Desk colour 2 from the chooser: the desk re-tinted and the colour kept for the user.
  VPaiRoomAssistantToolSprite* tool = desk.GetAssistantTool();
  ClickSprite(window(), screen(), *tool->GetColorButton());
  VColorSelectSprite* chooser = tool->GetColorChooser();
  ASSERT_TRUE(visible(chooser));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-desk-chooser", screen())));
  ClickSprite(window(), screen(), *chooser->GetButton(2));
  EXPECT_FALSE(visible(chooser));
  EXPECT_EQ(desk.GetAppliedDeskColor(), 2);
  EXPECT_EQ(ReadCookieInt("e2e", "KRT", "_PaiRoomColor", 0), 2);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-desk-colour", screen())));

  // The own start: the server's answer frees the button, and the hand begins.
  ClickSprite(window(), screen(), *desk.FindStartButton());
  ASSERT_TRUE(driver.WaitForSend("[cg_Qiju_Start]", "hall"));
  ASSERT_TRUE(driver.WaitFor("the own start confirmed", [&] { return desk.FindStartButton() == nullptr; }));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-ready", screen())));
  // The hand's animations at ten times their pace from here: the road waits for each phase.
  screen().GetEngine()->SetTimeScale(10.0);

  ASSERT_TRUE(driver.WaitFor("the deal half done", [&] {
    VKRTHandCardSprite* hand = desk.GetHand();
    return hand != nullptr && hand->CardCount() >= 12;
  }));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-deal", screen())));

  // The bid box, and a bid from it.
  ASSERT_TRUE(driver.WaitFor("the bid box", [&] { return visible(desk.FindBidBox()); }, 20000));
  EXPECT_EQ(desk.GetHand()->CardCount(), 25);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-bid", screen())));
  VJiaoFenSprite& bidBox = *desk.FindBidBox();
  ClickSprite(window(), screen(), *bidBox.GetBidButton(8));
  ClickSprite(window(), screen(), *bidBox.GetBidButton(8));
  ASSERT_TRUE(driver.WaitForSend("[cg_JiaoFen_Select]", "hall"));

  // The bottom comes into the own hand, then the trump box; a suit from it.
  const TGuidedHand& guided = PracticeGuidedHand();
  ASSERT_TRUE(driver.WaitFor("the trump box", [&] { return visible(desk.FindTrumpBox()); }, 20000));
  EXPECT_EQ(desk.FindBidBox(), nullptr);
  // One bid for the double click, the ninth button's 80.
  EXPECT_EQ(lastFields(sentOf("[cg_JiaoFen_Select]")), (std::vector<std::string>{"80"}));
  EXPECT_EQ(desk.GetHand()->CardCount(), 33);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-trump", screen())));
  VJiaoZhuSprite& trumpBox = *desk.FindTrumpBox();
  ClickSprite(window(), screen(), *trumpBox.GetSuitButton(0));
  ClickSprite(window(), screen(), *trumpBox.GetSuitButton(0));
  ASSERT_TRUE(driver.WaitForSend("[cg_JiaoZhu_Select]", "hall"));

  // Bury mode: the bottom's eight cards raised by clicks, then the bury button.
  VKRTHandCardSprite& hand = *desk.GetHand();
  ASSERT_TRUE(driver.WaitFor("bury mode", [&] {
    return hand.GetMode() == VMBNHandCardSprite::ModeBury && visible(desk.FindKouDiButton());
  }, 20000));
  EXPECT_EQ(lastFields(sentOf("[cg_JiaoZhu_Select]")), (std::vector<std::string>{"4"})) << "spades, once";
  TCardNoArray wanted = guided.Bottom;
  for (int32_t i = 0; i < hand.CardCount() && !wanted.empty(); ++i) {
    const TCardNo card = hand.GetCard(i)->GetCardNumber();
    const auto at = std::find(wanted.begin(), wanted.end(), card);
    if (at == wanted.end()) continue;
    clickCard(hand, i);
    wanted.erase(at);
  }
  TCardNoArray selected;
  hand.GetSelectedCards(selected);
  ASSERT_EQ(selected.size(), 8u);
  for (TCardNo card : guided.Bottom) EXPECT_EQ(copiesOf(selected, card), copiesOf(guided.Bottom, card)) << card;
  ASSERT_TRUE(desk.FindKouDiButton()->GetButtonEnabled());
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-bury", screen())));
  ClickSprite(window(), screen(), *desk.FindKouDiButton());
  ClickSprite(window(), screen(), *desk.FindKouDiButton());
  ASSERT_TRUE(driver.WaitForSend("[cg_Base_Pai]", "hall"));

  // The buried bottom: face down in its row, out of the own hand, the bury button gone.
  ASSERT_TRUE(driver.WaitFor("the buried bottom", [&] {
    VHandCardSpriteEx* row = desk.FindBottomCardsRow();
    return row != nullptr && row->CardCount() == 8 && hand.CardCount() == 25;
  }, 20000));
  EXPECT_EQ(desk.FindKouDiButton(), nullptr);
  EXPECT_EQ(desk.FindBottomCardsRow()->GetCard(0)->GetCardNumber(), TCardNo{0});
  EXPECT_EQ(sentOf("[cg_Base_Pai]").size(), 1u) << "one bury for a double click";
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-buried", screen())));

  // Back to the server list by the hot key, into the hall again and the same table: the
  // new table asks for the kept colour.
  bool handled = false;
  ApplicationShortCutEvent(0x4F, ssCtrl | ssShift | ssAlt, handled);
  joinFromTheServerList();
  ASSERT_TRUE(driver.WaitFor("the second desk colour", [&] { return sentOf("[c_PaiRoom_Color]").size() == 2; }));
  EXPECT_EQ(sentOf("[c_PaiRoom_Color]"), (std::vector<std::string>{"0000[c_PaiRoom_Color]0", "0000[c_PaiRoom_Color]2"}));
  EXPECT_EQ(waitForTable().GetAppliedDeskColor(), 2);
  form.reset();
}

}  // namespace
