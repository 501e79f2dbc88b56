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

// The own user's photo as the photo server described it.
struct THallPhotoRecord {
  std::string Name;
  bool Custom = false;  // not the stock "photo" kind
  std::string Key;
  uint8_t Loaded = 0;
  int32_t Value = 0;
};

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
  // The photo server the hall was told of.
  uint8_t PhotoServerFlag = 0;
  std::string PhotoServerText1;
  int32_t PhotoServerValue = 0;
  std::string PhotoServerText2;
  THallPhotoRecord OwnPhoto;

 private:
  std::unique_ptr<TUserList> users_;
  std::unique_ptr<TRoomList> rooms_;
  std::unique_ptr<TFriendList> friends_;
  std::unique_ptr<TChatList> chat_;
  std::unique_ptr<TStringArray> nameList_;
  std::unique_ptr<TNewPlayerMissionData> mission_;
  std::unique_ptr<TTaskPropDataManager> taskProps_;
};

// The hall's latency probe; the table arms it through the join record.
class THallTestDelay : public TTestDelay {
 public:
  using TTestDelay::TTestDelay;
};

// What the hall hands the table document at the own join. Every reference points into
// objects the hall document owns and keeps alive while the table is open.
struct TtagJoinSelf {
  bool IsPlaying = false;
  std::string RoomName;
  int32_t Seat = 0;
  std::string ServerText;
  int32_t ServerValue = 0;
  TFriendList* Friends = nullptr;
  TChatList* Chat = nullptr;
  TtagUser OwnUser;  // only the name is set
  TStringArray* NameList = nullptr;
  int64_t* SavedMoney = nullptr;
  THallTestDelay* Delay = nullptr;
  THallPhotoRecord* Photo = nullptr;
  int32_t* TimeBankTotal = nullptr;
  int32_t* TimeBankCurrent = nullptr;
  TTaskPropDataManager* TaskProps = nullptr;
  TNewPlayerMissionData* MissionData = nullptr;
};
