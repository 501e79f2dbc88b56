/*
 * Checks the bundle that hands out a table controller: with no controller given, the owning
 * pointer and its views are null, and with one given, the raw views all point at the object that
 * Process owns.
 */
#include <gtest/gtest.h>

#include "RecordingController.h"
#include "table/PaiRoomController.h"

namespace {

TEST(PaiRoomController, NoControllerYetAndOneObjectFillsEveryView) {
  TPaiShiData data;
  TPaiRoomController none = CreatePaiRoomProcess(TPaiRoomProcessArgs{nullptr, nullptr, &data, nullptr});
  EXPECT_EQ(none.Process, nullptr);
  EXPECT_EQ(none.Game, nullptr);
  EXPECT_EQ(none.Wait, nullptr);
  EXPECT_EQ(none.PetView, nullptr);
  EXPECT_EQ(none.Public, nullptr);
  EXPECT_EQ(none.Business, nullptr);

  std::vector<std::string> log;
  auto recording = std::make_unique<TRecordingController>(log);
  TRecordingController* object = recording.get();
  TPaiRoomController made = MakePaiRoomController(std::move(recording));
  EXPECT_EQ(made.Process.get(), object);
  EXPECT_EQ(made.Game, object);
  EXPECT_EQ(made.Wait, object);
  EXPECT_EQ(made.PetView, object);
  EXPECT_EQ(made.Public, object);
  EXPECT_EQ(made.Business, object);
  // Both seat interfaces reach the same operations of the one object.
  made.Wait->StartCountDown(2, 500, 7, false);
  static_cast<IPaiRoomProcess_Base*>(made.Game)->StartCountDown(3, 0, 0, true);
  // Process is the sole owner, so the reset destroys the object and its destructor writes the last
  // log entry; the raw views dangle from here on.
  made.Process.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"StartCountDown 2 500 7 0", "StartCountDown 3 0 0 1", "~controller"}));
}

}  // namespace
