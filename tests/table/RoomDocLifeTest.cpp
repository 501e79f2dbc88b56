// The table document's life in order: creation, start under the busy lock, the release of
// the hall's lock, a settled game and its rebuild, the leave, the shut-down, and the lock
// counts after each.
#include <stdexcept>

#include "foundation/LocalCfg.h"
#include "model/UnitSystemFunc.h"
#include "tests/table/TableFixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(TableDocTest, CreationSendsTheDeskColourOnceAndTakesTheJoin) {
  WriteCookieInt("me", "KRT", "_PaiRoomColor", 3);
  savedMoney = 9'000'000'000;
  joinRecord.IsPlaying = true;
  joinRecord.ServerText = "server";
  joinRecord.ServerValue = 50;
  join();
  EXPECT_EQ(takeSent(), Lines{"0000[c_PaiRoom_Color]3"});
  TPaiShiData& table = doc->Table();
  EXPECT_EQ(table.GetDeskColor(), 3);
  EXPECT_TRUE(table.GetPlaying());
  EXPECT_EQ(table.GetRoomName(), "T1");
  EXPECT_EQ(RoomData::GetJoinText(table), "server");
  EXPECT_EQ(RoomData::GetJoinValue(table), 50);
  EXPECT_EQ(table.GetMySeat(), 0);
  EXPECT_EQ(table.GetMoneyRefValue(), 9'000'000'000);
  EXPECT_EQ(table.GetFriendList(), &friends);
  EXPECT_EQ(controllersMade, 0);  // no controller before the start
  EXPECT_EQ(dispatcher.BusyCount(), 1);

  // Without a stored colour the table asks for colour 0.
  doc.reset();
  joinRecord.OwnUser.Name = "other";
  dispatcher.Unlock();
  join();
  EXPECT_EQ(takeSent(), Lines{"0000[c_PaiRoom_Color]0"});
}

TEST_F(TableDocTest, StartBuildsTheControllerUnderTheBusyLockAndQueuedMessagesFollowInOrder) {
  join();
  post("[sg_Qiju_Join]", {"x", "p1", "1", "1"});  // arrive before the table is ready
  post("[sg_Chat]", {"x", "p1", "", "hello", "0"});
  pump();
  EXPECT_TRUE(log.empty());

  doc->Start();
  EXPECT_EQ(dispatcher.BusyCount(), 1);  // Start's own lock is gone again, the hall's stays
  const Lines started = takeLog();
  ASSERT_GE(started.size(), 3u);
  EXPECT_EQ(started[0], "Start");
  EXPECT_EQ(started[1], "SetAnimated 1");
  // One object serves both seat interfaces, so each refresh reaches it twice.
  EXPECT_EQ(Lines(started.end() - 8, started.end()),
            (Lines{"SetPetListener", "SetListener", "RefreshPet 0", "RefreshPet 1", "RefreshPet 2", "RefreshPet 3",
                   "RefreshPlayers", "RefreshPlayers"}));
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->Listener, static_cast<IPaiRoomListener*>(doc.get()));

  pump();
  EXPECT_TRUE(log.empty());
  doc->UnlockDispatcher();
  EXPECT_EQ(dispatcher.BusyCount(), 0);
  pump();
  EXPECT_EQ(takeLog(), (Lines{"RefreshPlayers", "RefreshPlayers", "AddChatLine p1||hello|0|0"}));
  EXPECT_EQ(doc->Table().FindSeatByName("p1"), 1);
}

TEST_F(TableDocTest, TheHandedCallbacksSendTheirCommands) {
  join();
  startAndUnlock();
  takeSent();
  controller->OnChat("T1", "p1", "hi   there");
  controller->OnConsortiaChat("T1", "g", "x");
  controller->OnGroupChat("T1", "g", "y");
  controller->OnChannelChat("T1", "z", 3);
  controller->OnPlayerOut("T1", "me", 0);
  controller->OnQijuStart("T1", 0);
  controller->OnChooseSeat("T1", 2, 1);
  controller->OnAddFriend("buddy");
  EXPECT_EQ(takeSent(), (Lines{"0000[cg_Chat]T1\rp1\rhi there", "0000[c_Consortia_Chat]g\rx", "0000[c_Group_Chat]g\ry",
                               "0000[c_Channel_Chat]T1\rz\r3", "0000[cg_Qiju_PlayerOut]T1\rme\r0",
                               "0000[cg_Qiju_Start]T1\r0", "0000[cg_Choose_Seat]T1\r2\r1",
                               "0000[ch_Friends_Add]buddy"}));
  controller->OnLock();
  EXPECT_EQ(dispatcher.GenericCount(), 1);
  controller->OnUnlock();
  EXPECT_EQ(dispatcher.GenericCount(), 0);
  // The listener's lock operations of the game table change no count.
  doc->HoldMessages();
  doc->HoldGameMessages();
  doc->ReleaseMessages();
  doc->ReleaseGameMessages();
  EXPECT_EQ(dispatcher.BusyCount(), 0);
  EXPECT_EQ(dispatcher.GenericCount(), 0);
  EXPECT_EQ(dispatcher.SecondCount(), 0);
}

TEST_F(TableDocTest, ASettledGameLocksUntilTheRebuiltControllerRuns) {
  join();
  startAndUnlock();
  seatFour();
  post("[sg_Begin_Play]", {"x", "1", "2", "3", "4"});
  post("[sg_Win_MoneyChange]", {"x", "100", "-100", "50", "-50"});
  post("[sg_Win_Balance]", {"x", "7", "0"});
  post("[sg_Qiju_Start]", {"x", "1"});  // the next hand's: must wait for the new screen
  takeLog();
  pump();
  Lines seen = takeLog();
  EXPECT_EQ(seen.back(), "GameEnded");
  EXPECT_EQ(dispatcher.BusyCount(), 1);
  EXPECT_EQ(RoomData::GetBalanceValue(doc->Table()), 7);
  EXPECT_FALSE(doc->Table().GetPlaying());
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetRoundMoney(), -100);

  TRecordingController* first = controller;
  first->DoFinish();  // the settlement screen closed
  pump();
  EXPECT_EQ(controllersMade, 2);
  EXPECT_EQ(dispatcher.BusyCount(), 0);
  seen = takeLog();
  EXPECT_EQ(seen.front(), "~controller");
  EXPECT_EQ(seen.back(), "StartCountDown 1 0 0 0");  // the queued start, on the new controller
  // Seats stay; the hand's state was reset and the round money booked.
  EXPECT_EQ(doc->Table().FindSeatByName("p3"), 3);
  EXPECT_EQ(doc->Table().GetPlayer(1)->GetMoney(), 900);
  EXPECT_TRUE(doc->Table().GetPlayer(1)->GetReady());
  EXPECT_FALSE(doc->Table().GetPlayer(2)->GetReady());
}

TEST_F(TableDocTest, LeavingHoldsEverythingUntilTheHallReleasesIt) {
  join();
  startAndUnlock();
  seatFour();
  post("[sg_Qiju_PlayerOut]", {"x", "2"});
  pump();
  EXPECT_TRUE(doc->Table().GetPlayer(2)->IsEmpty());

  post("[sg_Qiju_PlayerOut]", {"x", "0"});
  post("[sg_Chat]", {"x", "p1", "", "late", "0"});
  takeLog();
  pump();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(dispatcher.BusyCount(), 1);  // the second is the hall's to release
  EXPECT_TRUE(takeLog().empty());        // the controller is not called any more
  EXPECT_EQ(dispatcher.Count(), 1);      // the late chat waits

  const std::string before = LocalCfg.LastLeaveServerDateTime;
  doc.reset();  // the main form frees the table
  EXPECT_NE(LocalCfg.LastLeaveServerDateTime, before);
  EXPECT_EQ(hall.RoomPlayerInfo, nullptr);
  dispatcher.Unlock();
  pump();
  EXPECT_EQ(dispatcher.Count(), 0);  // nobody listens for it any more
  EXPECT_TRUE(log.empty() || log == Lines{"~controller"});
}

TEST_F(TableDocTest, AJoinAtASeatFromOutsideLeavesNoOwnSeatToLeaveFrom) {
  joinRecord.Seat = 300;  // refused: the own name sits nowhere
  join();
  startAndUnlock();
  post("[sg_Qiju_PlayerOut]", {"x", "-1"});
  pump();
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(dispatcher.BusyCount(), 0);
}

TEST_F(TableDocTest, AStartThatFailsStillReleasesItsLock) {
  nextStartFailure = "no pictures";
  join();
  EXPECT_THROW(doc->Start(), std::runtime_error);
  EXPECT_EQ(dispatcher.BusyCount(), 1);  // only the hall's
  doc->UnlockDispatcher();
  EXPECT_EQ(dispatcher.BusyCount(), 0);
}

TEST_F(TableDocTest, WithoutAControllerTheDataStillChangesAndNothingIsLocked) {
  join(false);
  startAndUnlock();
  seatFour();
  post("[sg_Begin_Play]", {"x", "1", "2", "3", "4"});
  post("[sg_Win_Balance]", {"x", "7", "0"});
  pump();
  EXPECT_EQ(dispatcher.BusyCount(), 0);
  EXPECT_EQ(doc->Table().FindSeatByName("p2"), 2);
  EXPECT_FALSE(doc->HandleBusiness("[s_Player_Money]"));
}

TEST_F(TableDocTest, ForceCloseOnlyWhileAGameRuns) {
  join();
  startAndUnlock();
  takeSent();
  doc->ForceCloseIfPlaying();
  EXPECT_TRUE(takeSent().empty());
  post("[sg_Begin_Play]", {"x", "1", "2", "3", "4"});
  pump();
  doc->ForceCloseIfPlaying();
  EXPECT_EQ(takeSent(), Lines{"0000[cg_Force_Close]"});
}

// A hall whose release of the update receiver fails.
class FailingReleaseHall : public TNullHallDoc {
 public:
  void ReleaseRoomPlayerInfo(IUpdateRoomPlayerInfo*) override { throw std::runtime_error("hall gone"); }
};

TEST_F(TableDocTest, AFailureWhileFreeingADisposerStillFreesTheRestAndSavesTheLeaveTime) {
  FailingReleaseHall failing;
  dispatcher.Lock();
  doc = std::make_unique<TRoomDoc>(TSceneHost{}, dispatcher, [](std::string_view) {}, &failing, joinRecord,
                                   TPaiRoomProcessFactory{});
  LocalCfg.LastLeaveServerDateTime.clear();
  doc.reset();
  EXPECT_EQ(LocalCfg.LastLeaveServerDateTime, TLogFolder::kStamp);
  dispatcher.Unlock();
  // Every table name went with the disposers.
  post("[sg_Qiju_Start]", {"x", "1"});
  pump();
  EXPECT_EQ(dispatcher.Count(), 0);
}

TEST_F(TableDocTest, BusinessMessagesGoToTheController) {
  join();
  startAndUnlock();
  takeLog();
  EXPECT_TRUE(doc->HandleBusiness("[s_Player_Money]"));
  EXPECT_EQ(takeLog(), Lines{"HandleBusiness [s_Player_Money]"});
}

TEST_F(TableDocTest, TheSceneFactoryMakesATableOnTheHallsHandOver) {
  TtagJoinSelf record = joinRecord;
  class Hall : public IHallScene {
   public:
    Hall(TDispatcher& d, TNullHallDoc& h, const TtagJoinSelf& j, std::vector<std::string>& s)
        : d_(d), h_(h), j_(j), s_(s) {}
    void SetOnFinish(TSceneFinishEvent) override {}
    void Start() override {}
    THallFinishCode FinishCode() const override { return THallFinishCode::JoinTable; }
    void EnterHall(bool) override {}
    void SetBusinessHandler(IBusinessHandlerInterface*) override {}
    void ReleaseDispatcher() override {}
    IMsgRegister& GetDispatcher() override { return d_; }
    TSendEvent GetSendFunction() override {
      return [this](std::string_view t) { s_.emplace_back(t); };
    }
    IHallDisposerDoc& GetHallDisposerDoc() override { return h_; }
    const TtagJoinSelf& GetJoinRecord() const override { return j_; }

   private:
    TDispatcher& d_;
    TNullHallDoc& h_;
    const TtagJoinSelf& j_;
    std::vector<std::string>& s_;
  } hallScene(dispatcher, hall, record, sent);

  dispatcher.Lock();
  std::unique_ptr<ITableScene> scene = CreateTableScene(TSceneHost{}, hallScene);
  EXPECT_EQ(takeSent(), Lines{"0000[c_PaiRoom_Color]0"});
  int ended = 0;
  scene->SetOnFinish([&] { ++ended; });
  scene->Start();
  scene->UnlockDispatcher();
  EXPECT_EQ(dispatcher.BusyCount(), 0);
  EXPECT_FALSE(scene->BusinessHandler()->HandleBusiness("[s_Player_Money]"));  // no controller yet
  post("[sg_Qiju_PlayerOut]", {"x", "0"});
  pump();
  EXPECT_EQ(ended, 1);
  scene.reset();
  dispatcher.Unlock();
}

}  // namespace
