/*
 * Lets a test drive the table controller directly, with no document or dispatcher in between.
 * SetUp fills the shared data, Make() builds and starts a controller over it, and Tick() moves its
 * engine. The fake clock is separate from engine time: Tick() leaves it alone, and a test that
 * needs it to move changes it itself.
 */
#pragma once
// A started table controller over the kit's resources, with four seated players ("me" at
// seat 1), a fake millisecond clock and a listener that records every user action.

#include <memory>

#include "model/InRoomType.h"
#include "protocol/ProtoDataContain.h"
#include "table/DeskEffects.h"
#include "table/PaiRoomProcess.h"
#include "tests/table/RecordingListener.h"
#include "tests/table/TableTestKit.h"

class PaiRoomProcessTest : public TableKitTest {
 protected:
  void SetUp() override {
    TableKitTest::SetUp();
    // This flag is program-wide, so it is cleared before and after each test to keep one from
    // affecting the next.
    SetDeskAdvertismentClosedByUser(false);
    data.SetMyName("me");
    data.SetRoomName("12");
    data.SetTimeBankRef(&bankTotal, &bankCurrent);
    const char* names[] = {"west", "me", "east", "north"};
    for (int32_t seat = 0; seat < 4; ++seat) {
      TtagUser user;
      user.Name = names[seat];
      data.SetPlayer(seat, user);
    }
  }
  void TearDown() override {
    // The controller holds pointers to the data, screen and listener, so it goes before the rest
    // is torn down.
    process.reset();
    GetProtoDataContain().Clear();
    SetDeskAdvertismentClosedByUser(false);
    TableKitTest::TearDown();
  }

  TPaiRoomProcess& Make() {
    // On a second call the new controller is built before the old one is destroyed; reset process
    // first where the two must not overlap.
    process = std::make_unique<TPaiRoomProcess>(TPaiRoomProcessArgs{nullptr, &screen, &data, nullptr});
    process->SetTickSource([this] { return now; });
    process->SetFlashHook([this] { ++flashes; });
    process->Start();
    // Attached after Start(), so whatever the start itself raises is not recorded.
    process->SetListener(&listener);
    return *process;
  }
  void Tick(int total, int step = 10) {
    // Whole steps only, so the total is rounded up: Tick(25) makes three steps, 30 ms.
    for (int t = 0; t < total; t += step) process->Engine().Tick(static_cast<uint32_t>(step));
  }

  TPaiShiData data;
  int32_t bankTotal = 30000, bankCurrent = 15000;
  RecordingListener listener;
  std::unique_ptr<TPaiRoomProcess> process;
  uint32_t now = 100000;
  int flashes = 0;
};
