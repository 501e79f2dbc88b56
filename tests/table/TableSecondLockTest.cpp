// The second lock through the whole table: the real dispatcher, the table document and its
// disposers, and the real controller over the kit's pictures. Pet and cup animations take
// the lock and must give it back, so the pet messages held behind it flow again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/InHallType.h"
#include "model/InPetType.h"
#include "net/Dispatcher.h"
#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "table/InRoomDoc.h"
#include "table/PaiRoomProcess.h"
#include "table/PetsMotiveList.h"
#include "tests/protocol/NullHallDoc.h"
#include "tests/table/TableFixture.h"
#include "tests/table/TableTestKit.h"

namespace {

class TableSecondLockTest : public TableKitTest, protected TTableJoinParts {
 protected:
  void SetUp() override {
    TableKitTest::SetUp();
    FreePetsMotiveList();
    DispatchMessages();
    open();
  }
  void TearDown() override {
    doc.reset();
    DispatchMessages();
    FreePetsMotiveList();
    TableKitTest::TearDown();
  }

  // The table joined and started, with four seated players that each have a grown pet of
  // the kit's kind; east (seat 2) plays for "Red".
  void open() {
    dispatcher.Lock();  // the hall's, at the join
    TPaiRoomProcessFactory factory = [this](const TPaiRoomProcessArgs& args) {
      auto made = std::make_unique<TPaiRoomProcess>(args);
      made->SetTickSource([this] { return now; });
      made->SetFlashHook([] {});
      table = made.get();
      return MakePaiRoomController(std::move(made));
    };
    doc = std::make_unique<TRoomDoc>(TSceneHost{nullptr, &screen}, dispatcher, [](std::string_view) {}, &hall,
                                     joinRecord, factory);
    doc->Start();
    doc->UnlockDispatcher();
    ASSERT_NE(table, nullptr);

    const char* const seated[] = {"me", "p1", "p2", "p3"};
    for (int32_t seat = 0; seat < 4; ++seat) {
      TtagUser user;
      user.Name = seated[seat];
      user.Money = 1000;
      if (seat == 2) user.Consortia.Name = "Red";
      hall.AddUser(user);
      post("[sg_Qiju_Join]", {"x", seated[seat], std::to_string(seat), "0"});
    }
    for (int32_t seat = 0; seat < 4; ++seat)
      post("[s_Pet_Info]", {seated[seat], petName(seat), kKitPetKind, std::to_string(kPetStateNormal), "10", "100",
                            "3", "1"});
    DispatchMessages();
    EXPECT_EQ(dispatcher.SecondCount(), 0);
  }
  static std::string petName(int32_t seat) { return "pet" + std::to_string(seat); }
  void post(const std::string& name, const std::vector<std::string>& fields) {
    dispatcher.AddMessage(BuildGameMessage(name, fields));
  }
  int64_t money(int32_t seat) { return doc->Table().GetPlayer(seat)->GetMoney(); }
  // Ticks the table (and hands out what the dispatcher lets through) until the second lock
  // is back at 0; the milliseconds it took, or -1 when it never came back.
  int runUntilUnlocked(int limit = 30000) {
    for (int t = 0; t <= limit; t += 20) {
      DispatchMessages();
      if (dispatcher.SecondCount() == 0) return t;
      table->Engine().Tick(20);
      now += 20;
    }
    return -1;
  }

  std::unique_ptr<TRoomDoc> doc;
  TPaiRoomProcess* table = nullptr;
  uint32_t now = 100000;
};

TEST_F(TableSecondLockTest, PetAnimationsHoldThePetMessagesUntilThePetIsHandedBack) {
  struct Case {
    const char* what;
    std::string message;
    std::vector<std::string> fields;
    int32_t seat;
    int64_t change;
  };
  const Case cases[] = {
      {"own pet fed", "[s_Pet_Feed]", {"me", petName(0), "500"}, 0, 500},
      {"other pet spitting", "[s_Pet_SpitMoney]", {"p3", petName(3), "coins", "300"}, 3, 300},
  };
  for (const Case& c : cases) {
    const int64_t before = money(c.seat), otherBefore = money(1);
    post(c.message, c.fields);
    // A second pet message waits behind the lock the first one took.
    post("[s_Pet_Feed]", {"p1", petName(1), "7"});
    DispatchMessages();
    EXPECT_EQ(dispatcher.SecondCount(), 1) << c.what;
    EXPECT_EQ(money(c.seat), before) << c.what;  // the money comes with the animation's end
    EXPECT_EQ(money(1), otherBefore) << c.what;
    EXPECT_GT(runUntilUnlocked(), 100) << c.what;
    EXPECT_EQ(dispatcher.SecondCount(), 0) << c.what;
    EXPECT_EQ(money(c.seat), before + c.change) << c.what;
    EXPECT_EQ(money(1), otherBefore + 7) << c.what;
    EXPECT_EQ(doc->PendingPetCount(), 0u) << c.what;
  }
}

TEST_F(TableSecondLockTest, TwoCupsInARowPlayOneAfterTheOtherAndThePetMessagesWaitForBoth) {
  post("[sg_Consortia_MatchInfo]", {"DaYingJia", "1", "2", "1"});
  post("[sg_Consortia_MatchComplete]", {"DaYingJia", "5", "Red"});
  post("[sg_Consortia_MatchComplete]", {"Pk", "5", "Red"});
  post("[s_Pet_Feed]", {"p1", petName(1), "7"});
  DispatchMessages();
  // The first celebration holds the lock; the second cup and the feed wait behind it.
  EXPECT_EQ(dispatcher.SecondCount(), 1);
  EXPECT_EQ(dispatcher.Count(), 2);
  int secondCupAt = -1, t = 0;
  for (; t < 30000 && (dispatcher.SecondCount() > 0 || dispatcher.Count() > 0); t += 20) {
    DispatchMessages();
    if (secondCupAt < 0 && dispatcher.Count() == 1) {
      secondCupAt = t;
      EXPECT_EQ(dispatcher.SecondCount(), 1);  // the second celebration's own
      EXPECT_EQ(money(1), 1000);
    }
    table->Engine().Tick(20);
    now += 20;
  }
  EXPECT_GT(secondCupAt, 2500);  // the general cup's wait and flight come first
  EXPECT_GT(t, secondCupAt + 500);
  EXPECT_EQ(dispatcher.SecondCount(), 0);
  EXPECT_EQ(dispatcher.Count(), 0);
  // The feed got through last and, for another seat's pet, came back at once.
  EXPECT_EQ(money(1), 1007);
}

TEST_F(TableSecondLockTest, WithAnimationOffEverySequenceGivesTheLockBackAtOnce) {
  table->SetAnimated(false);
  post("[s_Pet_Feed]", {"me", petName(0), "500"});
  post("[s_Pet_SpitMoney]", {"p3", petName(3), "coins", "300"});
  post("[sg_Consortia_MatchComplete]", {"DaYingJia", "5", "Red"});
  post("[sg_Consortia_MatchComplete]", {"Pk", "5", "Red"});
  DispatchMessages();
  EXPECT_EQ(dispatcher.SecondCount(), 0);
  EXPECT_EQ(dispatcher.Count(), 0);
  EXPECT_EQ(money(0), 1500);
  EXPECT_EQ(money(3), 1300);
  EXPECT_EQ(doc->PendingPetCount(), 0u);
}

TEST_F(TableSecondLockTest, ATableLeftMidAnimationGivesTheLockBack) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> messages = {
      {"[s_Pet_Feed]", {"me", petName(0), "500"}},
      {"[s_Pet_SpitMoney]", {"p3", petName(3), "coins", "300"}},
      {"[sg_Consortia_MatchComplete]", {"DaYingJia", "5", "Red"}},
  };
  for (const auto& [name, fields] : messages) {
    if (!doc) open();
    post(name, fields);
    DispatchMessages();
    table->Engine().Tick(400);
    EXPECT_EQ(dispatcher.SecondCount(), 1) << name;
    doc.reset();
    EXPECT_EQ(dispatcher.SecondCount(), 0) << name;
    DispatchMessages();
  }
}

}  // namespace
