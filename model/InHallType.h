#pragma once
// The data of one hall visit: the hall's lists and the logon and hall values the hall
// document writes and reads. The hall document makes one when the hall opens and frees it
// when the hall closes; the table borrows references into it and must not outlive it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/InHallType_.h"
#include "model/NewPlayerMissionData.h"
#include "model/TaskPropDataManager.h"
#include "protocol/ServerRecords.h"

class THallData : public VObject {
 public:
  THallData();
  ~THallData() override;

  TUserList& Users() { return *users_; }
  TRoomList& Rooms() { return *rooms_; }
  TFriendList& Friends() { return *friends_; }
  TChatList& Chat() { return *chat_; }
  // The names the hall document collects (recent contacts): exact, unsorted.
  TStringArray& NameList() { return *nameList_; }
  TNewPlayerMissionData& MissionData() { return *mission_; }
  TTaskPropDataManager& TaskProps() { return *taskProps_; }

  std::string LotteryText;

  std::string UserName;
  std::string Password;  // plain or stored form, as IsPlainPassword says; never logged
  bool IsPlainPassword = false;
  std::string Version;   // the two logon texts of the main server
  std::string GameCode;
  TServerInfo Server;    // the chosen game server
  // The own money; the table state's money reference points at it.
  int64_t SavedMoney = 0;
  int32_t LogonValue1 = 0;
  int32_t LogonValue2 = 0;
  std::string LogonText;
  std::string ServerText;  // the last "[sh_ServerInfo_Refresh]"
  int32_t ServerValue = 0;
  int32_t QueueCount = 0;
  uint8_t OwnQueued = 0;
  int32_t GroupQueueValue = 0;
  uint8_t GroupQueued = 0;
  int32_t TimeBankTotal = 0;
  int32_t TimeBankCurrent = 0;
  uint8_t ReplayShareDisabled = 0;
  std::array<uint8_t, 16> CipherState{};  // the hall link's running cipher state

 private:
  std::unique_ptr<TUserList> users_;
  std::unique_ptr<TRoomList> rooms_;
  std::unique_ptr<TFriendList> friends_;
  std::unique_ptr<TChatList> chat_;
  std::unique_ptr<TStringArray> nameList_;
  std::unique_ptr<TNewPlayerMissionData> mission_;
  std::unique_ptr<TTaskPropDataManager> taskProps_;
};
