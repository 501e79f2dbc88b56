// Replays on the road: with replays written, the hall's logon sends the pending blacklist
// name left for the practice user and the practice hall's answer puts it on the blacklist;
// the replay button opens the list of the recorded games (replay-list.png), a game is kept
// (its dot and date appear) and another played: the blocker covers the hall and the game's
// lines reach the hall's dispatcher as if received.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/LocalCfg.h"
#include "hall/HallDoc.h"
#include "hall/HallProcess.h"
#include "hall/ReplaySprite.h"
#include "model/ReplayServer.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/LogFolder.h"

namespace {

// A game of the practice user as the debug log and the practice scripts write it: the
// table's lines, and a queue count the hall shows.
std::string practiceGame(int32_t k) {
  std::string text = "2026-12-19 10:0" + std::to_string(k) + ":00 Received: 003D[sh_Chat]" + Gbk("练习伙伴") +
                     "\r\r" + Gbk("回放里的一句话") + "\r0";
  text += "\r\n2026-12-19 10:0" + std::to_string(k) + ":01 Received: 003D[sh_Queue]4" + std::to_string(k);
  // A minute of the table's chat after it, so the game lasts.
  for (int i = 0; i < 30; ++i)
    text += "\r\n2026-12-19 10:0" + std::to_string(k + 1) + ":" + std::to_string(10 + i) +
            " Received: 003D[sg_Chat]x\r" + std::to_string(i * 7919 % 10007);
  return text;
}

TReplayRecordHeader practiceHeader(int32_t k) {
  TReplayRecordHeader h;
  h.GameCode = "KRT";
  h.ClientVersion = "1.26";
  h.IdPart1 = "2026-12-19";
  h.IdPart2 = "10:0" + std::to_string(k) + ":00";
  h.IdPart3 = "P" + std::to_string(k);
  h.RecorderName = "e2e";
  h.IdPart5 = "00" + std::to_string(k);
  h.JoinValue = 100;
  h.IdPart6 = 7000 + k;
  h.MoneyChange = k == 1 ? 150 : -40;
  h.Seat = 1;
  h.WonBidding = k == 2;
  h.Multiple = 2;
  h.LevelChange = 1;
  h.SeatCount = 4;
  return h;
}

TEST(ReplayRoad, TheLogonSendsThePendingBlacklistAndTheListKeepsAndPlaysAGame) {
  TLogFolder logs;
  TE2eDriver driver(PracticeHallOptions());
  // Replays written: the start-up makes the replay server on the program's replay file.
  LocalCfg.IsWriteReplayFile = true;
  {
    TReplayWriteFile writer("KRT", kReplayMaxKept, kReplayMaxUnkept, ReplayFilePath("KRT"));
    for (int32_t k = 1; k <= 2; ++k) ASSERT_TRUE(writer.AppendRecord(practiceGame(k), practiceHeader(k)));
  }
  const std::string pest = Gbk("坏蛋");
  const std::filesystem::path pending = driver.Folder().parent_path() / "tmpBadMan.vol";
  WriteFileBytes(pending, "[e2e]\r\n" + pest + "=\r\n");

  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  ASSERT_NE(ReplayServer(), nullptr);
  road.MakeHallsAndTables();
  std::unique_ptr<TfrmMain> form = road.StartForm(driver);
  ASSERT_TRUE(road.EnterHall(driver, *form));
  AbstractScreen& screen = *form->GameScreen();
  PlatformWindow& window = *form->Window();
  TKRTHallDoc* hall = road.Hall();

  // The pending name went up with the logon, left the file, and came back as blacklisted.
  ASSERT_TRUE(driver.WaitForSend("[ch_BadMans_Add]", "hall"));
  EXPECT_FALSE(std::filesystem::exists(pending));
  ASSERT_TRUE(driver.WaitFor("the server's blacklist answer",
                             [&] { return hall->HallData().Friends().IsBlackMan(pest); }));

  auto* process = dynamic_cast<THallProcess*>(hall->Process());
  ASSERT_NE(process, nullptr);
  ASSERT_TRUE(process->ReplayButton()->GetVisible());
  VReplayListSprite* list = process->ReplayList();
  ClickSprite(window, screen, *process->ReplayButton());
  ASSERT_TRUE(driver.WaitFor("the replay list", [&] { return list->GetVisible(); }));
  ASSERT_EQ(list->GetEntries().size(), 2u);
  EXPECT_EQ(list->GetCell(0)->GetBlock().IdPart6, 7002);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("replay-list", screen)));

  // Keep the newest game: it moves behind the other, with its dot and date.
  VReplayCellSprite* newest = list->GetCell(0);
  HoverSprite(window, screen, *newest->GetBackground());
  ASSERT_TRUE(newest->GetKeepButton()->GetVisible());
  ClickSprite(window, screen, *newest->GetKeepButton());
  VReplayCellSprite* kept = list->GetCell(1);
  ASSERT_TRUE(kept->IsValid());
  EXPECT_EQ(kept->GetBlock().IdPart6, 7002);
  EXPECT_TRUE(kept->GetBlock().Kept);
  EXPECT_TRUE(kept->GetKeptDot()->GetVisible());
  EXPECT_TRUE(kept->GetDate()->GetVisible());
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("replay-list-kept", screen)));

  // Play the other: the hall is covered and the game's lines reach the dispatcher the hall
  // document handed to the player at its logon.
  ClickSprite(window, screen, *list->GetCell(0)->GetBackground());
  EXPECT_EQ(ReplayServer()->Player().State(), TReplayState::Playing);
  ASSERT_NE(process->Blocker(), nullptr);
  ASSERT_TRUE(driver.WaitFor("the replayed queue count", [&] { return hall->HallData().QueueCount == 41; }));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("replay-playing", screen)));
  ReplayServer()->Player().Stop(true);

  form.reset();
}

}  // namespace
