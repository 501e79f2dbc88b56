#pragma once
// The hall kit with the two replay lists, a replay file written by the model's writer and
// the global replay server on a timer the test ticks.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "model/ReplayServer.h"
#include "tests/hall/HallTestKit.h"
#include "tests/support/FakeIntervalTimer.h"

// A game of the local player "me": the time "10:0k:00" (k the game's number) on
// 2026-12-19, and two playable lines.
inline TReplayRecordHeader ReplayGame(int32_t k, bool kept = false) {
  TReplayRecordHeader h;
  h.GameCode = "KRT";
  h.ClientVersion = "1.26";
  h.IdPart1 = "2026-12-19";
  h.IdPart2 = "10:0" + std::to_string(k % 10) + ":00";
  h.IdPart3 = "A1B2C3";
  h.RecorderName = "me";
  h.IdPart5 = "T17";
  h.JoinValue = 3;
  h.IdPart6 = 9000 + k;
  h.MoneyChange = 50 * k - 100;
  h.Seat = 1;
  h.WonBidding = k % 2 == 1;
  h.Kept = kept;
  h.Multiple = static_cast<int8_t>(k);
  h.LevelChange = 1;
  h.SeatCount = 4;
  return h;
}

inline std::string ReplayGameText(int32_t k) {
  std::string text = "2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]x\r20261219_0042_A1B2C3_3_T17_" +
                     std::to_string(9000 + k) + "\r\n2026-12-19 10:00:02 Received: 003D[sg_Begin_Play]1\r2\r3\r4";
  // A minute of chat later on: a share text needs a body of some length.
  for (int i = 0; i < 40; ++i)
    text += "\r\n2026-12-19 10:01:" + std::to_string(10 + i) + " Received: 003D[sg_Chat]x\r" +
            std::to_string((i + k) * 7919 % 10007) + std::to_string(i * 104729 % 99991);
  return text;
}

class ReplayKitTest : public HallKitTest {
 protected:
  void SetUp() override {
    HallKitTest::SetUp();
    savedWrite_ = LocalCfg.IsWriteReplayFile;
    LocalCfg.IsWriteReplayFile = true;
    CreateReplayServer(std::make_unique<FakeIntervalTimer>(timer));
    ASSERT_NE(ReplayServer(), nullptr);
    ReplayServer()->Player().SetTickSource([this] { return tick; });
  }
  void TearDown() override {
    FreeReplayServer();
    LocalCfg.IsWriteReplayFile = savedWrite_;
    HallKitTest::TearDown();
  }

  std::filesystem::path replayFile() const { return ReplayFilePath(kReplayGameCode); }
  void writeGames(const std::vector<TReplayRecordHeader>& games) {
    TReplayWriteFile writer(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept, replayFile());
    for (const TReplayRecordHeader& game : games)
      ASSERT_TRUE(writer.AppendRecord(ReplayGameText(game.IdPart6 - 9000), game));
  }
  // The file's games as a fresh reader finds them: (IdPart6, kept) in file order.
  std::vector<std::pair<int32_t, bool>> storedGames() const {
    TReplayReadFile reader(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept, replayFile());
    reader.Refresh();
    std::vector<std::pair<int32_t, bool>> games;
    for (int i = 0; i < reader.Count(); ++i) {
      TReplayDataEntry entry;
      reader.GetEntry(i, entry);
      games.emplace_back(entry.Header.IdPart6 - 9000, entry.Header.Kept);
    }
    return games;
  }
  // The hall's lists and its replay list, or the table's playback list.
  VGameBase& LoadReplayGame(bool table = false) {
    std::vector<std::string> lists = HallKitLists();
    lists.push_back(table ? "pic\\Replay\\PaiRoomReplay.xml" : "pic\\Replay\\HallReplay.xml");
    return LoadGame(lists);
  }

  FakeIntervalTimer::State timer;
  uint32_t tick = 1000;

 private:
  bool savedWrite_ = false;
};

// Presses and releases the left button in the middle of the sprite, after moving there.
inline void ClickSpriteCentre(VSpriteEngine& engine, AbstractSprite* sprite) {
  ASSERT_NE(sprite, nullptr);
  const TRect r = sprite->GetAbsoluteRect();
  const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  engine.MouseMove(0, x, y);
  engine.MouseDown(TMouseButton::mbLeft, 0, x, y);
  engine.MouseUp(TMouseButton::mbLeft, 0, x, y);
}

inline void HoverSprite(VSpriteEngine& engine, AbstractSprite* sprite) {
  const TRect r = sprite->GetAbsoluteRect();
  engine.MouseMove(0, r.Left + 1, r.Top + 1);
}
