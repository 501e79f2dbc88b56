/*
 * Turns the text messages of the hall link into typed calls on the hall document. Registration
 * ties a callback to a message name; when the dispatcher delivers that name, the callback picks
 * out the fields by position, converts them and makes at most one document call. Nothing is kept
 * between messages: the borrowed document reference is the one piece of state the callbacks share,
 * so what a message means for the hall is decided by the document alone. Four chat messages meet
 * in the same document call and differ there just by their channel number.
 */
#include "protocol/HallDisposer.h"

namespace {

// "[sh_Chat]" passes only the channels 1 and 2; anything else is the hall channel.
int32_t hallChatChannel(const TMsgFields& fields) {
  // The channel is the fourth field, after sender, receiver and text. A 1 or 2 passes unchanged,
  // and 2 equals kChatChannelConsortia, so such a line reaches the document just like guild chat.
  // A 3 becomes 0, which keeps this message from posing as group chat.
  int32_t channel = FieldToInt32(fields, 3);
  return channel == 1 || channel == 2 ? channel : kChatChannelHall;
}

}  // namespace

// The callbacks capture this, so they must not run once the disposer is gone. Being virtual, this
// override is not reached from the base constructor; it has to be called on the finished object.
// Many callbacks read fields into locals before the document call because C++ leaves the
// evaluation order of arguments open: the locals fix which field is read first, and so which bad
// field is noticed first.
void THallDisposer::RegisterHandlers() {
  // Field 0 is not used; the user name starts at field 1. A message of five fields is therefore
  // the shortest that fills all four arguments, the text being field 4.
  Register("[sh_Logon]", [this](const TMsgFields& f, uint32_t) {
    const std::string& userName = FieldAt(f, 1);
    int32_t value1 = FieldToInt32(f, 2);
    int32_t value2 = FieldToInt32(f, 3);
    doc_.LogonResult(userName, value1, value2, FieldAt(f, 4));
  });
  Register("[s_Error]", [this](const TMsgFields& f, uint32_t) { doc_.ShowMessage(JoinFieldsOrError(f), 0); });
  // The user record goes through ParseUser, which the main-server link also uses for its player
  // message, so a change to that layout affects both links.
  Register("[sh_UI]", [this](const TMsgFields& f, uint32_t) { doc_.UserInfo(ParseUser(f)); });
  Register("[sh_DI]", [this](const TMsgFields& f, uint32_t) {
    // The room lives on the stack of this callback, and the document gets it by const reference:
    // it has to copy what it wants to keep. The same goes for the text views and name lists passed
    // by the other callbacks.
    TtagRoom room;
    room.Name = FieldAt(f, 0);
    room.Flag = FieldFlagAsNumber(f, 1);
    room.IsPlaying = FieldFlagAsNumber(f, 2);
    room.PlayerCount = FieldToInt32(f, 3);
    room.Value = FieldToInt32(f, 4);
    doc_.RoomInfo(room);
  });
  Register("[sh_Init_Finish]", [this](const TMsgFields&, uint32_t) { doc_.InitFinish(); });
  Register("[sh_User_Leave]", [this](const TMsgFields& f, uint32_t) { doc_.UserLeave(FieldAt(f, 0)); });
  Register("[sh_Qiju_Destroy]", [this](const TMsgFields& f, uint32_t) { doc_.QijuDestroy(FieldAt(f, 0)); });
  Register("[sh_Chat]", [this](const TMsgFields& f, uint32_t) {
    const std::string& sender = FieldAt(f, 0);
    const std::string& receiver = FieldAt(f, 1);
    const std::string& text = FieldAt(f, 2);
    doc_.Chat(sender, receiver, text, hallChatChannel(f));
  });
  // Here the channel follows from the message name, not from a field, so a fourth field would have
  // no effect. Group chat below works the same way.
  Register("[s_Consortia_Chat]", [this](const TMsgFields& f, uint32_t) {
    const std::string& sender = FieldAt(f, 0);
    const std::string& receiver = FieldAt(f, 1);
    doc_.Chat(sender, receiver, FieldAt(f, 2), kChatChannelConsortia);
  });
  Register("[s_Group_Chat]", [this](const TMsgFields& f, uint32_t) {
    const std::string& sender = FieldAt(f, 0);
    const std::string& receiver = FieldAt(f, 1);
    doc_.Chat(sender, receiver, FieldAt(f, 2), kChatChannelGroup);
  });
  Register("[sh_Qiju_Join_Self]", [this](const TMsgFields& f, uint32_t) {
    const std::string& tableName = FieldAt(f, 0);
    const std::string& userName = FieldAt(f, 1);
    int32_t seat = FieldToInt32(f, 2);
    doc_.QijuJoinSelf(tableName, userName, seat, FieldFlagAsNumber(f, 3));
  });
  Register("[sh_NotEnough_Money]", [this](const TMsgFields& f, uint32_t) { doc_.NotEnoughMoney(JoinFieldsOrError(f)); });
  Register("[s_presentation_qualification]", [this](const TMsgFields& f, uint32_t) {
    const std::string& text0 = FieldAt(f, 0);
    const std::string& text1 = FieldAt(f, 1);
    doc_.PresentationQualification(text0, text1, FieldFlagAsText(f, 2));
  });
  // Money is read as a 64-bit number, so amounts above 2147483647 survive; narrowing it here would
  // lose them before the document sees them.
  Register("[s_Update_Player_Money]", [this](const TMsgFields& f, uint32_t) {
    const std::string& userName = FieldAt(f, 0);
    doc_.UpdatePlayerMoney(userName, FieldToInt64(f, 1));
  });
  Register("[s_Update_Player_Grade]", [this](const TMsgFields& f, uint32_t) {
    const std::string& userName = FieldAt(f, 0);
    TGradeInfo grade;
    // Experience and its maximum come before the grade itself: fields 100, 250, 7 after the name
    // give Experience 100, ExperienceMax 250 and Grade 7.
    grade.Experience = FieldToInt32(f, 1);
    grade.ExperienceMax = FieldToInt32(f, 2);
    grade.Grade = FieldToInt32(f, 3);
    doc_.UpdatePlayerGrade(userName, grade);
  });
  Register("[sh_ServerInfo_Refresh]", [this](const TMsgFields& f, uint32_t) {
    const std::string& text = FieldAt(f, 0);
    doc_.ServerInfoRefresh(text, FieldToInt32(f, 1));
  });
  // The arrival of the message is itself the statement: the flag is a constant true, and no
  // callback here reports false.
  Register("[s_Associator_Info]", [this](const TMsgFields& f, uint32_t) { doc_.AssociatorInfo(FieldAt(f, 0), true); });
  Register("[sh_disable_vm]", [this](const TMsgFields& f, uint32_t) {
    const std::string& userName = FieldAt(f, 0);
    // This flag is read with FieldFlagAsText, while the room and queue flags use
    // FieldFlagAsNumber. The reader belongs to the message, so keep it when copying a callback.
    doc_.DisableFlag(userName, FieldFlagAsText(f, 1));
  });
  // All fields from 0 on form the list, so one message can carry several names and still makes a
  // single document call.
  Register("[sh_Friends_Add]", [this](const TMsgFields& f, uint32_t) { doc_.FriendsAdd(FieldsFrom(f, 0)); });
  Register("[sh_Friends_Delete]", [this](const TMsgFields& f, uint32_t) { doc_.FriendsDelete(FieldsFrom(f, 0)); });
  Register("[sh_BadMans_Add]", [this](const TMsgFields& f, uint32_t) { doc_.BadMansAdd(FieldsFrom(f, 0)); });
  Register("[sh_BadMans_Delete]", [this](const TMsgFields& f, uint32_t) { doc_.BadMansDelete(FieldsFrom(f, 0)); });
  Register("[sh_DI_Clear]", [this](const TMsgFields&, uint32_t) { doc_.DIClear(); });
  Register("[sh_UI_Clear]", [this](const TMsgFields&, uint32_t) { doc_.UIClear(); });
  Register("[sh_UI_Names]", [this](const TMsgFields& f, uint32_t) { doc_.UINames(FieldsFrom(f, 0)); });
  // Two leading fields come before the names, hence the list starts at 2: a message of five fields
  // gives the flag, the value and three names. The group variants further down have just the flag
  // in front, so their lists start at 1.
  Register("[sh_DI_Names]", [this](const TMsgFields& f, uint32_t) {
    bool flag = FieldFlagAsNumber(f, 0);
    int32_t value = FieldToInt32(f, 1);
    doc_.DINames(flag, value, FieldsFrom(f, 2));
  });
  Register("[sh_Queue]", [this](const TMsgFields& f, uint32_t) { doc_.Queue(FieldToInt32(f, 0)); });
  Register("[sh_Queue_Ok]", [this](const TMsgFields&, uint32_t) { doc_.QueueOk(); });
  Register("[sh_Queue_Self]", [this](const TMsgFields& f, uint32_t) { doc_.QueueSelf(FieldFlagAsNumber(f, 0)); });
  Register("[sh_Jackpot_Money]", [this](const TMsgFields& f, uint32_t) { doc_.JackpotMoney(FieldToInt32(f, 0)); });
  Register("[sh_Jackpot_Text]", [this](const TMsgFields& f, uint32_t) {
    int32_t value = FieldToInt32(f, 0);
    // Everything after the number is joined again into one text, so a text that was split into
    // several fields reaches the document as a whole.
    doc_.JackpotText(value, JoinFields(f, 1));
  });
  Register("[sh_Jackpot_GodWinner_Text]", [this](const TMsgFields& f, uint32_t) {
    doc_.JackpotGodWinnerText(FieldAt(f, 0));
  });
  Register("[sh_DI_Group_Names]", [this](const TMsgFields& f, uint32_t) {
    bool flag = FieldFlagAsNumber(f, 0);
    doc_.DIGroupNames(flag, FieldsFrom(f, 1));
  });
  Register("[sh_UI_Group_Names]", [this](const TMsgFields& f, uint32_t) {
    bool flag = FieldFlagAsNumber(f, 0);
    doc_.UIGroupNames(flag, FieldsFrom(f, 1));
  });
  Register("[sh_Group_UserList]", [this](const TMsgFields& f, uint32_t) { doc_.GroupUserList(FieldsFrom(f, 0)); });
  Register("[sh_Group_Invite]", [this](const TMsgFields& f, uint32_t) {
    const std::string& userName = FieldAt(f, 0);
    doc_.GroupInvite(userName, FieldToInt32(f, 1));
  });
  Register("[sh_Group_Member]", [this](const TMsgFields& f, uint32_t) { doc_.GroupMember(FieldsFrom(f, 0)); });
  Register("[sh_Group_Break]", [this](const TMsgFields& f, uint32_t) { doc_.GroupBreak(FieldsFrom(f, 0)); });
  Register("[sh_Group_Queue]", [this](const TMsgFields& f, uint32_t) { doc_.GroupQueue(FieldToInt32(f, 0)); });
  Register("[sh_Group_Queue_Self]", [this](const TMsgFields& f, uint32_t) {
    doc_.GroupQueueSelf(FieldFlagAsNumber(f, 0));
  });
  Register("[sh_Group_Queue_Ok]", [this](const TMsgFields&, uint32_t) { doc_.GroupQueueOk(); });
  Register("[sh_Room_Page]", [this](const TMsgFields& f, uint32_t) {
    int32_t value = FieldToInt32(f, 0);
    bool flag1 = FieldFlagAsNumber(f, 1);
    doc_.RoomPage(value, flag1, FieldFlagAsNumber(f, 2));
  });
  Register("[sh_PaiJu_SvMoney]", [this](const TMsgFields& f, uint32_t) { doc_.PaiJuSvMoney(FieldToInt64(f, 0)); });
  Register("[sh_Logon_Validate]", [this](const TMsgFields& f, uint32_t) {
    const std::string& text0 = FieldAt(f, 0);
    doc_.LogonValidate(text0, FieldAt(f, 1));
  });
  // Answered while a table holds the other messages back.
  RegisterLockPass("[s_Delay]", [this](const TMsgFields&, uint32_t) { doc_.Delay(); });
  // Unlike "[sh_Chat]", the channel number is handed on as received, so the document can get
  // values other than the named channel constants.
  Register("[s_Channel_Chat]", [this](const TMsgFields& f, uint32_t) {
    const std::string& sender = FieldAt(f, 0);
    const std::string& receiver = FieldAt(f, 1);
    const std::string& text = FieldAt(f, 2);
    doc_.Chat(sender, receiver, text, FieldToInt32(f, 3));
  });

  // Guild messages wait while a table step holds the second lock.
  RegisterSecondLock("[sh_Consortia_Affiche]", [this](const TMsgFields& f, uint32_t) {
    doc_.ConsortiaAffiche(FieldAt(f, 0));
  });
  // Field 1 is passed over; the second argument is field 2, which is why the document's parameter
  // is called text2.
  RegisterSecondLock("[sh_Consortia_Leaguer]", [this](const TMsgFields& f, uint32_t) {
    const std::string& text0 = FieldAt(f, 0);
    doc_.ConsortiaLeaguer(text0, FieldAt(f, 2));
  });
  RegisterSecondLock("[s_Consortia_Invite]", [this](const TMsgFields& f, uint32_t) {
    const std::string& text0 = FieldAt(f, 0);
    const std::string& text1 = FieldAt(f, 1);
    const std::string& text2 = FieldAt(f, 2);
    doc_.ConsortiaInvite(text0, text1, text2, FieldAt(f, 3));
  });
  RegisterSecondLock("[s_Consortia_AutoReplyInvite]", [this](const TMsgFields& f, uint32_t) {
    const std::string& text0 = FieldAt(f, 0);
    const std::string& text1 = FieldAt(f, 1);
    const std::string& text2 = FieldAt(f, 2);
    doc_.ConsortiaAutoReplyInvite(text0, text1, text2, FieldToInt32(f, 3));
  });
  // Field 2 is passed over: the number comes from field 3.
  RegisterSecondLock("[sh_Consortia_SucceedSendInvite]", [this](const TMsgFields& f, uint32_t) {
    const std::string& text0 = FieldAt(f, 0);
    const std::string& text1 = FieldAt(f, 1);
    doc_.ConsortiaSucceedSendInvite(text0, text1, FieldToInt32(f, 3));
  });
  // The document takes the guild name first although the message has it second, so fields 0 and 1
  // swap places. The main-server link reads its message of this name in the same way.
  RegisterSecondLock("[sh_Consortia_Info]", [this](const TMsgFields& f, uint32_t) {
    const std::string& consortiaName = FieldAt(f, 1);
    int32_t grade = FieldToInt32(f, 2);
    int64_t value = FieldToInt64(f, 3);
    doc_.ConsortiaInfo(consortiaName, grade, value, FieldAt(f, 0));
  });
  RegisterSecondLock("[sh_Consortia_CanInvite]", [this](const TMsgFields& f, uint32_t) {
    const std::string& userName = FieldAt(f, 0);
    bool canInvite = FieldFlagAsText(f, 1);
    doc_.ConsortiaCanInvite(userName, canInvite, FieldToInt32(f, 2));
  });

  Register("[sg_TimeBank_Total]", [this](const TMsgFields& f, uint32_t) { doc_.TimeBankTotal(FieldToInt32(f, 0)); });
  // The number is field 1 here but field 0 in the total above; the two messages do not share a
  // layout.
  Register("[sg_TimeBank_Cur]", [this](const TMsgFields& f, uint32_t) { doc_.TimeBankCur(FieldToInt32(f, 1)); });
  // Consumed on the hall link without a report.
  Register("[sh_Player_Region]", [](const TMsgFields&, uint32_t) {});
}
