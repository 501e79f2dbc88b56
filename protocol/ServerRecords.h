#pragma once
// The records the servers send, as the disposers fill them. They live only in memory and
// are copied whole between documents (value types: a copy shares nothing with its source),
// so the field order is their definition. A default-constructed record is the cleared one:
// texts empty, numbers 0, arrays empty.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/UnitCommInter.h"

using TStringArray = std::vector<std::string>;

// One ";"-separated list field of integers.
using TDiamondType = std::vector<int32_t>;

// Avatar picture numbers; all 0 is the default avatar.
struct TVisualizeInfo {
  int32_t Head = 0;
  int32_t FrontHair = 0;
  int32_t BackHair = 0;
  int32_t Body = 0;
  int32_t Decoration = 0;

  bool operator==(const TVisualizeInfo&) const = default;
};

struct TGradeInfo {
  int32_t Experience = 0;     // position of the experience bar
  int32_t ExperienceMax = 0;  // the bar's maximum; 1 for a user record without grade fields
  int32_t Grade = 0;
  TDiamondType Diamonds;

  bool operator==(const TGradeInfo&) const = default;
};

struct TConsortiaInfo {
  std::string Name;            // the guild name
  int32_t Grade = 0;           // the guild grade
  int32_t Value = 0;           // low 32 bits of the guild message's 64-bit fourth field
  bool HasConsortia = false;   // the name is not empty
  bool CanInvite = false;
  int32_t InviteValue = 0;

  bool operator==(const TConsortiaInfo&) const = default;
};

inline constexpr uint8_t kSexWoman = 0;
inline constexpr uint8_t kSexMan = 1;
inline constexpr uint8_t kSexClearedSeat = 255;

// The region folder of a user record whose message has no region fields.
inline constexpr std::string_view kDefaultRegionFolder = "00\\";

// The user record of "[sh_UI]" and "[sh_Player_Info]", copied whole into the hall's and the
// table's players. Name is the key of every user lookup (exact, case-sensitive).
struct TtagUser {
  std::string Name;
  uint8_t Sex = kSexWoman;     // 1 man, 0 woman, 255 a cleared seat
  int64_t Money = 0;
  TVisualizeInfo Visualize;
  TGradeInfo Grade;
  std::string RegionFolder;    // a sound sub-folder: the region code followed by "\"
  std::string RegionText;
  // Not in "[sh_UI]": the documents fill these from their own messages, and the guild
  // record with the three fields after it is kept when a later "[sh_UI]" updates a user.
  TConsortiaInfo Consortia;
  bool IsAssociator = false;   // member mark
  std::string ExtraText;
  int32_t ExtraValue = 0;
  std::string BindText;        // the own user's field 0 of "[s_BindEmail]"

  bool operator==(const TtagUser&) const = default;
};

// One table of the hall's table list, from "[sh_DI]"; Name is the list's key.
struct TtagRoom {
  std::string Name;
  bool Flag = false;
  bool IsPlaying = false;
  int32_t PlayerCount = 0;     // a table not playing with fewer than 4 players is free
  int32_t Value = 0;
  int32_t LocalValue = 0;      // the hall's own value, kept when a known table is updated

  bool operator==(const TtagRoom&) const = default;
};

// One game server of the main server's list, from "[sh_SI]".
struct TServerInfo {
  std::string Host;
  int32_t Port = 0;
  TSocksInfo Socks;            // no proxy from the message; the document fills in the client's
  std::string Name;
  int32_t OnlineCount = 0;     // position of the server's people bar
  int32_t Capacity = 0;        // the bar's maximum
  int32_t Value = 0;
  int32_t BetNumber = 0;       // the stake number of the server's cell
  int32_t MinBetMultiple = 0;  // 0 when the message has fewer than 8 fields
};
using TServerArray = std::vector<TServerInfo>;

// One entry of the automatic server-transfer list, from "[sh_ServerTransferIP]".
struct TAutoTransferServerInfo {
  std::string Name;
  std::string Host;
  int32_t Port = 0;
  int32_t Value = 0;
  int32_t Index = 0;           // the entry's position in the list

  bool operator==(const TAutoTransferServerInfo&) const = default;
};

// The guild match's lists, as the guild messages carry them.
struct TMatchTag {
  std::string Text1;
  std::string Text2;

  bool operator==(const TMatchTag&) const = default;
};
using TArrayMatchTag = std::vector<TMatchTag>;

struct TMatchCupTag {
  std::string Text1;
  std::string Text2;
  int32_t Value = 0;

  bool operator==(const TMatchCupTag&) const = default;
};
using TArrayMatchCupTag = std::vector<TMatchCupTag>;

// One guild of the match ranking.
struct TConsortiaMatchScore {
  std::string Name;
  int32_t Score = 0;
  int32_t Rank = 0;  // 0 = first place

  bool operator==(const TConsortiaMatchScore&) const = default;
};
using TArrayConsortiaMatchScore = std::vector<TConsortiaMatchScore>;

// The server's pet record, copied whole into a pet.
struct TtagPetInfo {
  std::string OwnerName;
  std::string PetName;
  std::string Kind;            // the pet's picture and sound folder (a name from outside)
  uint8_t State = 0;           // 0 egg, 1 happy, 2 normal, 3 hungry, 4 in danger, 5 none
  int32_t Experience = 0;
  int32_t ExperienceMax = 0;   // experience of a full bar
  int32_t Grade = 0;
  double Scale = 0;            // the pet's zoom, through PetScaleFactor
};

// One pet property as the pet information panel shows it.
struct TPetPropertyInfo {
  bool Allowed = false;
  std::string CurrentText;
  std::string NextText;
  int32_t Value = 0;
  int32_t MaxValue = 0;
  int32_t RequiredGrade = 0;
};
using TPetPropertyInfos = std::array<TPetPropertyInfo, 3>;

// What the main-server link collects for the later scenes; handed on at "[sh_Server_Finish]".
struct TtagMainServerData {
  std::string UserName;
  std::string Password;        // plain or stored form; never logged
  bool IsPlainPassword = false;
  TServerInfo MainServer;
  std::string Version;
  std::string GameCode;
  TServerArray Servers;
  TtagUser OwnUser;
  TStringArray Friends;
  TStringArray Managers;
  int32_t LogonValue1 = 0;
  int32_t LogonValue2 = 0;
  std::string LogonText;
  TStringArray BadMans;        // each name once
  std::string RegionCode;
  std::string BankMoney;       // as the server wrote it
  bool IsAssociator = false;
  TConsortiaInfo Consortia;
  std::string BindValue;
  int32_t ChosenServerIndex = -1;  // the server list's choice: an index into Servers
};
