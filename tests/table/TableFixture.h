#pragma once
// A table document over the real dispatcher and disposers: the hall's objects it borrows,
// the join record, every text it sends, and a recording controller made anew at each start.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/InHallType.h"
#include "net/Dispatcher.h"
#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "table/InRoomDoc.h"
#include "tests/protocol/NullHallDoc.h"
#include "tests/support/LogFolder.h"
#include "tests/table/RecordingController.h"

// What a table borrows from the hall at the join, and the join record of "me" at seat 0 of
// "T1" pointing at it.
struct TTableJoinParts {
  TTableJoinParts();

  TDispatcher dispatcher;
  TNullHallDoc hall;
  TUserList users;
  TFriendList friends{users};
  TChatList chat;
  TStringArray names;
  int64_t savedMoney = 0;
  int32_t bankTotal = 0;
  int32_t bankCurrent = 0;
  TtagJoinSelf joinRecord;
};

class TableDocTest : public ::testing::Test, protected TTableJoinParts {
 protected:
  TableDocTest();
  ~TableDocTest() override;

  // The join of "me" at seat 0 of "T1", with the hall's join lock taken as the hall does.
  void join(bool withController = true);
  // Start and the release of the hall's lock, as the main form does.
  void startAndUnlock();
  void post(const std::string& name, const std::vector<std::string>& fields = {});
  // Handles what the dispatcher may hand out now, and posted messages.
  void pump() { DispatchMessages(); }
  // Seats the four players me, p1, p2, p3 at 0-3 (and the hall knows them).
  void seatFour();
  std::vector<std::string> takeSent();
  std::vector<std::string> takeLog();

  TLogFolder logs;
  std::vector<std::string> sent;
  std::vector<std::string> log;
  TRecordingController* controller = nullptr;
  int controllersMade = 0;
  std::string nextStartFailure;
  std::unique_ptr<TRoomDoc> doc;
  int finished = 0;
};

// Started with the four players seated, what that logged and sent taken.
class SeatedTableDocTest : public TableDocTest {
 protected:
  void SetUp() override {
    join();
    startAndUnlock();
    seatFour();
    takeLog();
    takeSent();
  }
  // The message posted and handled; what it logged.
  std::vector<std::string> handle(const std::string& name, const std::vector<std::string>& fields) {
    post(name, fields);
    pump();
    return takeLog();
  }
};
