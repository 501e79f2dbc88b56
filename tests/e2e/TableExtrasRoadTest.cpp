// The road around the game at the practice table: after the bury of the guided hand the
// server plays for the player until its overlay's button cancels it, the table's chat shows
// a line to the player, the player's pet hatches, eats and spits money, a guild
// invitation is answered in its OK/Cancel box, and a guild match ends with two cups for the guild at
// the table; the hand then goes on to its first trick. Then a guided hand from the hall's
// replay list plays back at the table with the playback bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "hall/ChatMemoSprite.h"
#include "hall/ChatSprite.h"
#include "hall/ConsortiaCompeteSprite.h"
#include "hall/HallDoc.h"
#include "hall/HallProcess.h"
#include "hall/HallViews.h"
#include "hall/ReplayControlSprite.h"
#include "hall/ReplaySprite.h"
#include "hall/RoomPlayerInfoSprite.h"
#include "model/InRoomType.h"
#include "model/ReplayServer.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "table/JiaoFenSprite.h"
#include "table/KRTHandCard.h"
#include "table/PaiRoomForm.h"
#include "table/PetMotiveSprite.h"
#include "table/PetsMotiveList.h"
#include "table/SvrReplace.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"
#include "tools/practice-server/PracticeTable.h"
#include "widgets/MemoSprite.h"
#include "widgets/MessageBox.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

bool shown(const AbstractSprite* sprite) { return sprite != nullptr && sprite->GetVisible() && !sprite->IsDead(); }

TE2eOptions practiceHall() {
  TE2eOptions o;
  o.PracticeHall = true;
  o.Halls = {{Gbk("练习场"), 5, 100, 25, 10}};
  return o;
}

class TableExtrasRoad : public ::testing::Test {
 protected:
  TableExtrasRoad() : driver(options()), road("e2e", "secret") {}

  static TE2eOptions options() {
    TE2eOptions o = practiceHall();
    o.GuidedTable = true;
    o.TableExtras = true;
    return o;
  }

  AbstractScreen& screen() { return *form->GameScreen(); }
  PlatformWindow& window() { return *form->Window(); }
  VSpriteEngine& engine() { return *screen().GetEngine(); }
  TPaiRoomForm* table() { return FindSprite<TPaiRoomForm>(engine()); }
  void click(AbstractSprite& sprite) { ClickSprite(window(), screen(), sprite); }

  // The last field of the last text of this name the client sent; "" when none.
  std::string lastFieldSent(std::string_view name) {
    std::string last;
    for (const std::string& line : driver.Sent())
      if (line.find(name) != std::string::npos) last = line.substr(line.rfind('\r') + 1);
    return last;
  }

  // From the server list into table "005" of the practice hall, started, bid, trump called
  // and the bottom buried as the guided hand has it; the table's screen.
  TPaiRoomForm& intoTheBuriedHand() {
    road.MakeHallsAndTables();
    form = road.StartForm(driver);
    EXPECT_TRUE(road.EnterHall(driver, *form));
    auto* hall = dynamic_cast<THallProcess*>(road.Hall()->Controller());
    EXPECT_NE(hall, nullptr);
    click(*hall->RoomGrid()->Cell(4)->Button());
    EXPECT_TRUE(driver.WaitForScene("table"));
    EXPECT_TRUE(driver.WaitFor("the start button", [&] { return table() && shown(table()->FindStartButton()); }));
    TPaiRoomForm& desk = *table();
    click(*desk.FindStartButton());
    EXPECT_TRUE(driver.WaitForSend("[cg_Qiju_Start]", "hall"));
    engine().SetTimeScale(10.0);

    EXPECT_TRUE(driver.WaitFor("the bid box", [&] { return shown(desk.FindBidBox()); }, 20000));
    click(*desk.FindBidBox()->GetBidButton(8));
    EXPECT_TRUE(driver.WaitForSend("[cg_JiaoFen_Select]", "hall"));
    EXPECT_TRUE(driver.WaitFor("the trump box", [&] { return shown(desk.FindTrumpBox()); }, 20000));
    click(*desk.FindTrumpBox()->GetSuitButton(0));
    EXPECT_TRUE(driver.WaitForSend("[cg_JiaoZhu_Select]", "hall"));

    VKRTHandCardSprite& hand = *desk.GetHand();
    EXPECT_TRUE(driver.WaitFor("bury mode", [&] {
      return hand.GetMode() == VMBNHandCardSprite::ModeBury && shown(desk.FindKouDiButton());
    }, 20000));
    TCardNoArray wanted = PracticeGuidedHand().Bottom;
    hand.ClearSelection();
    for (int32_t i = 0; i < hand.CardCount() && !wanted.empty(); ++i) {
      const auto at = std::find(wanted.begin(), wanted.end(), hand.GetCard(i)->GetCardNumber());
      if (at == wanted.end()) continue;
      hand.ToggleCard(hand.GetCard(i));
      wanted.erase(at);
    }
    EXPECT_TRUE(driver.WaitFor("the bury allowed", [&] { return desk.FindKouDiButton()->GetButtonEnabled(); }));
    click(*desk.FindKouDiButton());
    EXPECT_TRUE(driver.WaitForSend("[cg_Base_Pai]", "hall"));
    return desk;
  }

  TLogFolder logs;
  TE2eDriver driver;
  TE2eRoad road;
  std::unique_ptr<TfrmMain> form;
};

TEST_F(TableExtrasRoad, SubstituteChatPetInvitationAndCupsAroundTheGuidedHand) {
  ASSERT_TRUE(road.Started()) << road.Error();
  // The invitation's box, answered OK once its picture is taken.
  std::string invitation;
  TE2eWatcher answerBoxes([&] {
    TfrmMessageBox* box = TfrmMessageBox::Active();
    if (box == nullptr || box->GetModalResult() != kModalResultNone) return;
    invitation = "shown";
    EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("guild-invite", box->GetBox().GetScreen())));
    box->SetModalResult(kModalResultOk);
  });
  TPaiRoomForm& desk = intoTheBuriedHand();
  ASSERT_FALSE(HasFailure());

  // The server plays for the player: its overlay, and its button cancels it.
  ASSERT_TRUE(driver.WaitFor("the substitute overlay", [&] { return shown(desk.FindSvrReplace()); }, 20000));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("server-substitute", screen())));
  click(*desk.FindSvrReplace()->GetCancelButton());
  ASSERT_TRUE(driver.WaitForSend("[cg_Svr_Replace]", "hall"));
  EXPECT_EQ(lastFieldSent("[cg_Svr_Replace]"), "0");
  ASSERT_TRUE(driver.WaitFor("the overlay gone", [&] { return desk.FindSvrReplace() == nullptr; }));

  // The table's chat: the history, then the line to the player.
  auto* chat = FindSprite<VChatSprite>(engine());
  ASSERT_NE(chat, nullptr);
  const std::string toMe = Gbk("该你了，加油！");
  ASSERT_TRUE(driver.WaitFor("the chat line to the player", [&] {
    for (const auto& p : chat->GetMemo()->GetText()->GetDocument().Paragraphs)
      if (p->Text.find(toMe) != std::string::npos) return true;
    return false;
  }));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("table-chat", screen())));

  // The own pet hatches and eats, then spits its coins.
  ASSERT_TRUE(driver.WaitFor("the own pet eating", [&] {
    TPetMotiveSprite* pet = desk.FindPet(0);
    return pet != nullptr && pet->GetFrame() != nullptr && pet->GetFrame()->GetClip() == pet->MotionClip("eat");
  }, 20000));
  EXPECT_EQ(desk.FindPet(0)->GetInfo().PetName, PracticePetName());
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("pet-fed", screen())));
  ASSERT_TRUE(driver.WaitFor("the coins in the air", [&] {
    auto* spit = FindSprite<TSpitMoneySprite>(engine());
    return spit != nullptr && spit->GetStarted() && spit->GetActiveCount() > 0;
  }, 20000));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("pet-spit", screen())));

  // The invitation was shown and accepted.
  ASSERT_TRUE(driver.WaitForSend("[c_Consortia_ReplyInvite]", "hall", 20000));
  EXPECT_EQ(invitation, "shown");
  EXPECT_EQ(lastFieldSent("[c_Consortia_ReplyInvite]"), "1");

  // The guild match: its board, then the first cup's crowd in place over the table.
  ASSERT_TRUE(driver.WaitFor("the guild board", [&] { return FindSprite<TConsortiaCompeteSprite>(engine()); }));
  VBitmapClip* crowdClip = desk.GetGame().GetClips().GetClip("RenQun");
  ASSERT_TRUE(driver.WaitFor("the cup's crowd in place", [&] {
    auto* crowd = FindSprite<VStrMotiveFrame>(engine(), [&](VStrMotiveFrame& f) { return f.GetClip() == crowdClip; });
    return crowd != nullptr && crowd->GetX() >= 0;
  }, 20000));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("guild-cup", screen())));

  // Both cups played and gave the second lock back, so the match's end got through; the
  // hand went on to the first trick's ask meanwhile.
  ASSERT_TRUE(driver.WaitFor("the match's end", [&] {
    return road.Hall()->Dispatcher().SecondCount() == 0 && FindSprite<TConsortiaCompeteSprite>(engine()) == nullptr;
  }, 30000));
  EXPECT_TRUE(driver.WaitFor("the first trick's ask", [&] { return shown(desk.GetPlayButton()); }, 30000));
  form.reset();
}

// The header of the guided hand's replay, from the game id it carries, as the recorder makes it.
TReplayRecordHeader guidedReplayHeader(const std::string& room) {
  const std::string id = PracticeGuidedReplayId(room);
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t end = id.find('_', start);
    parts.push_back(id.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const TGuidedHand& hand = PracticeGuidedHand();
  TReplayRecordHeader h;
  h.GameCode = std::string(kReplayGameCode);
  h.ClientVersion = std::string(kReplayClientVersion);
  h.IdPart1 = parts.at(0);
  h.IdPart2 = parts.at(1);
  h.IdPart3 = parts.at(2);
  h.JoinValue = std::stod(parts.at(3));
  h.IdPart5 = parts.at(4);
  h.IdPart6 = std::stoi(parts.at(5));
  h.RecorderName = "e2e";
  h.Seat = static_cast<uint8_t>(TGuidedHand::kOwnSeat);
  h.SeatCount = 4;
  h.MoneyChange = static_cast<int32_t>(hand.Money[TGuidedHand::kOwnSeat]);
  h.WonBidding = hand.Banker == TGuidedHand::kOwnSeat;
  h.Multiple = 1;
  h.LevelChange = 1;
  return h;
}

TEST(TableReplayRoad, AGuidedHandFromTheReplayListPlaysBackAtTheTableWithItsBar) {
  TLogFolder logs;
  TE2eDriver driver(practiceHall());
  // Replays written: the start-up makes the replay server on the program's replay file,
  // which holds the guided hand as the client keeps a played game.
  LocalCfg.IsWriteReplayFile = true;
  const TReplayRecordHeader header = guidedReplayHeader("005");
  {
    TReplayWriteFile writer(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept,
                            ReplayFilePath(kReplayGameCode));
    ASSERT_TRUE(writer.AppendRecord(PracticeGuidedReplayText("005", "e2e"), header));
  }

  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  ASSERT_NE(ReplayServer(), nullptr);
  road.MakeHallsAndTables();
  std::unique_ptr<TfrmMain> form = road.StartForm(driver);
  ASSERT_TRUE(road.EnterHall(driver, *form));
  AbstractScreen& screen = *form->GameScreen();
  PlatformWindow& window = *form->Window();

  auto* hall = dynamic_cast<THallProcess*>(road.Hall()->Process());
  ASSERT_NE(hall, nullptr);
  VReplayListSprite* list = hall->ReplayList();
  ClickSprite(window, screen, *hall->ReplayButton());
  ASSERT_TRUE(driver.WaitFor("the replay list", [&] { return list->GetVisible(); }));
  ASSERT_EQ(list->GetEntries().size(), 1u);
  EXPECT_EQ(list->GetCell(0)->GetBlock().IdPart5, "005");
  ClickSprite(window, screen, *list->GetCell(0)->GetBackground());
  ASSERT_EQ(ReplayServer()->Player().State(), TReplayState::Playing);

  // The replayed join opens the table; the dealt hand shows under the playback bar.
  ASSERT_TRUE(driver.WaitForScene("table"));
  screen.GetEngine()->SetTimeScale(10.0);
  ASSERT_TRUE(driver.WaitFor("the replayed deal", [&] {
    auto* desk = FindSprite<TPaiRoomForm>(*screen.GetEngine());
    return desk != nullptr && desk->GetHand() != nullptr && desk->GetHand()->CardCount() == 25;
  }, 20000));
  auto* bar = FindSprite<VReplayControlSprite>(*screen.GetEngine());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(shown(bar));
  EXPECT_EQ(FindSprite<TPaiRoomForm>(*screen.GetEngine())->GetData().GetRoomName(), "005");
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("replay-playback", screen)));

  // Stopped, the replay leaves the table for the hall.
  ReplayServer()->Player().Stop(true);
  ASSERT_TRUE(driver.WaitForScene("hall"));
  form.reset();
}

}  // namespace
