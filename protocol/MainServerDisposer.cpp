/*
 * Translates the messages of the main-server link into calls on its document, one call for each
 * message. The callbacks registered here read fields by position and pass them on at once, keeping
 * nothing themselves; the game-server record is the one message with a parser of its own in this
 * code. Texts and records are passed as views or references, so the document must copy whatever it
 * keeps after the call.
 */
#include "protocol/MainServerDisposer.h"

namespace {

// "[sh_SI]" has the minimum-money number from this many fields on.
constexpr size_t kServerFieldsWithMinBet = 8;

}  // namespace

// The order of the message differs from the order of the assignments. Fields "A", "h", 9000, 5,
// 300, 120, 1 give Name "A", Host "h", Port 9000, BetNumber 5, Capacity 300, OnlineCount 120 and
// Value 1; note that capacity comes before the online count.
TServerInfo ParseServerInfo(const TMsgFields& fields) {
  TServerInfo info;
  info.Host = FieldAt(fields, 1);
  info.Port = FieldToInt32(fields, 2);
  info.Name = FieldAt(fields, 0);
  info.OnlineCount = FieldToInt32(fields, 5);
  info.Capacity = FieldToInt32(fields, 4);
  info.Value = FieldToInt32(fields, 6);
  info.BetNumber = FieldToInt32(fields, 3);
  // Index 7 exists only from eight fields on. With seven, the message is still accepted and
  // MinBetMultiple keeps the value a new TServerInfo starts with.
  if (fields.size() >= kServerFieldsWithMinBet) info.MinBetMultiple = FieldToInt32(fields, 7);
  return info;
}

// The callbacks capture this and must not run after the disposer is gone.
void TMainServerDisposer::RegisterHandlers() {
  Register("[sh_Logon]", [this](const TMsgFields& f, uint32_t) {
    const std::string& userName = FieldAt(f, 1);
    int32_t value1 = FieldToInt32(f, 2);
    int32_t value2 = FieldToInt32(f, 3);
    doc_.LogonResult(userName, value1, value2, FieldAt(f, 4));
  });
  Register("[s_Error]", [this](const TMsgFields& f, uint32_t) { doc_.ShowMessage(JoinFieldsOrError(f), 0); });
  Register("[sh_Player_Info]", [this](const TMsgFields& f, uint32_t) { doc_.PlayerInfo(ParseUser(f)); });
  Register("[sh_Friend_List]", [this](const TMsgFields& f, uint32_t) { doc_.FriendList(FieldsFrom(f, 0)); });
  Register("[sh_BadMan_List]", [this](const TMsgFields& f, uint32_t) { doc_.BadManList(FieldsFrom(f, 0)); });
  Register("[sh_Manager_List]", [this](const TMsgFields& f, uint32_t) { doc_.ManagerList(FieldsFrom(f, 0)); });
  Register("[sh_SI]", [this](const TMsgFields& f, uint32_t) { doc_.ServerInfo(ParseServerInfo(f)); });
  Register("[sh_Server_Finish]", [this](const TMsgFields&, uint32_t) { doc_.ServerFinish(); });
  Register("[s_Start]", [this](const TMsgFields& f, uint32_t) {
    doc_.Start(FieldAt(f, 0), FieldAt(f, 1), FieldAt(f, 2));
  });
  Register("[sh_Logon_Validate]", [this](const TMsgFields& f, uint32_t) {
    doc_.LogonValidate(FieldAt(f, 0), FieldAt(f, 1));
  });
  // The region is reported on this link, while the hall link swallows its message of the same
  // name.
  Register("[sh_Player_Region]", [this](const TMsgFields& f, uint32_t) {
    doc_.PlayerRegion(FieldAt(f, 0), FieldAt(f, 1));
  });
  Register("[sh_ServerTransferIP]", [this](const TMsgFields& f, uint32_t) {
    const std::string& name = FieldAt(f, 0);
    const std::string& host = FieldAt(f, 1);
    int32_t port = FieldToInt32(f, 2);
    doc_.ServerTransferIP(name, host, port, FieldToInt32(f, 3));
  });
  // Field 0 is the user name and goes last, field 1 the guild name and goes first.
  Register("[sh_Consortia_Info]", [this](const TMsgFields& f, uint32_t) {
    const std::string& consortiaName = FieldAt(f, 1);
    int32_t grade = FieldToInt32(f, 2);
    int64_t value = FieldToInt64(f, 3);
    doc_.ConsortiaInfo(consortiaName, grade, value, FieldAt(f, 0));
  });
  Register("[s_Associator_Info]", [this](const TMsgFields& f, uint32_t) { doc_.AssociatorInfo(FieldAt(f, 0), true); });
  Register("[s_BankMoney]", [this](const TMsgFields& f, uint32_t) { doc_.BankMoney(FieldAt(f, 0)); });
  Register("[sh_disable_vm]", [this](const TMsgFields& f, uint32_t) {
    const std::string& userName = FieldAt(f, 0);
    doc_.DisableFlag(userName, FieldFlagAsText(f, 1));
  });
  Register("[s_RealName_Error]", [this](const TMsgFields& f, uint32_t) {
    doc_.RealNameError(FieldAt(f, 0), FieldAt(f, 1));
  });
  Register("[s_BindEmail]", [this](const TMsgFields& f, uint32_t) { doc_.BindEmail(FieldAt(f, 0), FieldAt(f, 1)); });
}
