// The hall link's disposer: every name's handler through the real dispatcher into a
// recording document, the lock classes and the names a table takes over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "protocol/HallDisposer.h"
#include "tests/protocol/DisposerCases.h"

namespace {

using Fields = std::vector<std::string>;

// The overloads stand before RecordingHallDoc because its note template looks them up by name.
// Pass text as a string_view or string: a bare literal would pick the bool overload, as pointer to
// bool is a built-in conversion and wins over one to string_view.
std::string arg(std::string_view text) { return std::string(text); }
std::string arg(bool value) { return value ? "true" : "false"; }
std::string arg(int32_t value) { return std::to_string(value); }
// The L suffix shows that a value came through as 64 bits, so a money amount cut to int32_t on its
// way cannot match the expected line.
std::string arg(int64_t value) { return std::to_string(value) + "L"; }
// Brackets around each name make an empty one visible: {"x", ""} prints as <x><>, while an empty
// list prints nothing at all.
std::string arg(const TStringArray& names) {
  std::string out;
  for (const std::string& n : names) out += "<" + n + ">";
  return out;
}
// Diamonds are shown by count alone, so a wrong entry in a list of the right length would pass
// unnoticed.
std::string arg(const TGradeInfo& g) {
  return std::to_string(g.Experience) + "/" + std::to_string(g.ExperienceMax) + "/" + std::to_string(g.Grade) + "/" +
         std::to_string(g.Diamonds.size());
}
// The order is name, flag, playing, player count, value, local value. The fields {"T1", "1", "0",
// "3", "-7"} come out as T1/true/false/3/-7/0, where the final 0 has no field of its own in the
// message.
std::string arg(const TtagRoom& r) {
  return r.Name + "/" + arg(r.Flag) + "/" + arg(r.IsPlaying) + "/" + std::to_string(r.PlayerCount) + "/" +
         std::to_string(r.Value) + "/" + std::to_string(r.LocalValue);
}
// Just the name and the money are printed. The remaining fields of [sh_UI] matter to these tests
// by being present, and their values do not show in the expected line.
std::string arg(const TtagUser& u) { return u.Name + "/" + std::to_string(u.Money) + "L"; }

class NoUsers : public IHallUserLookup {
 public:
  // No user is ever found, so a handler that asks the list has to cope with a null result.
  const TtagUser* FindUser(std::string_view) const override { return nullptr; }
};

// One line per call: the operation, then its arguments separated by "|".
class RecordingHallDoc : public IHallDisposerDoc {
 public:
  // TableNames writes into this same list, which lets one result show whether the table or the
  // hall handled a message.
  std::vector<std::string> calls;

  void ShowMessage(std::string_view text, int32_t kind) override { note("ShowMessage", text, kind); }
  void LogonResult(std::string_view u, int32_t v1, int32_t v2, std::string_view t) override {
    note("LogonResult", u, v1, v2, t);
  }
  void UserInfo(const TtagUser& user) override { note("UserInfo", user); }
  void RoomInfo(const TtagRoom& room) override { note("RoomInfo", room); }
  void InitFinish() override { note("InitFinish"); }
  void UserLeave(std::string_view u) override { note("UserLeave", u); }
  void QijuDestroy(std::string_view t) override { note("QijuDestroy", t); }
  // The channel comes last, and the chat handlers share this one call. The number is what tells
  // them apart: [s_Consortia_Chat] gives 2 and [s_Group_Chat] gives 3, even when the latter
  // carries a fourth field of 9.
  void Chat(std::string_view s, std::string_view r, std::string_view t, int32_t channel) override {
    note("Chat", s, r, t, channel);
  }
  void QijuJoinSelf(std::string_view t, std::string_view u, int32_t seat, bool flag) override {
    note("QijuJoinSelf", t, u, seat, flag);
  }
  void NotEnoughMoney(std::string_view t) override { note("NotEnoughMoney", t); }
  void PresentationQualification(std::string_view a, std::string_view b, bool f) override {
    note("PresentationQualification", a, b, f);
  }
  void ServerInfoRefresh(std::string_view t, int32_t v) override { note("ServerInfoRefresh", t, v); }
  void FriendsAdd(const TStringArray& n) override { note("FriendsAdd", n); }
  void FriendsDelete(const TStringArray& n) override { note("FriendsDelete", n); }
  void BadMansAdd(const TStringArray& n) override { note("BadMansAdd", n); }
  void BadMansDelete(const TStringArray& n) override { note("BadMansDelete", n); }
  void UIClear() override { note("UIClear"); }
  void DIClear() override { note("DIClear"); }
  void UINames(const TStringArray& n) override { note("UINames", n); }
  void DINames(bool f, int32_t v, const TStringArray& n) override { note("DINames", f, v, n); }
  void Queue(int32_t v) override { note("Queue", v); }
  void QueueSelf(bool f) override { note("QueueSelf", f); }
  void QueueOk() override { note("QueueOk"); }
  void JackpotMoney(int32_t v) override { note("JackpotMoney", v); }
  void JackpotText(int32_t v, std::string_view t) override { note("JackpotText", v, t); }
  void JackpotGodWinnerText(std::string_view t) override { note("JackpotGodWinnerText", t); }
  void DIGroupNames(bool f, const TStringArray& n) override { note("DIGroupNames", f, n); }
  void UIGroupNames(bool f, const TStringArray& n) override { note("UIGroupNames", f, n); }
  void GroupUserList(const TStringArray& n) override { note("GroupUserList", n); }
  void GroupInvite(std::string_view u, int32_t v) override { note("GroupInvite", u, v); }
  void GroupMember(const TStringArray& n) override { note("GroupMember", n); }
  void GroupBreak(const TStringArray& n) override { note("GroupBreak", n); }
  void GroupQueue(int32_t v) override { note("GroupQueue", v); }
  void GroupQueueSelf(bool f) override { note("GroupQueueSelf", f); }
  void GroupQueueOk() override { note("GroupQueueOk"); }
  void RoomPage(int32_t v, bool a, bool b) override { note("RoomPage", v, a, b); }
  void PaiJuSvMoney(int64_t m) override { note("PaiJuSvMoney", m); }
  void Delay() override { note("Delay"); }
  // A reference is handed out, so the list is a member that lives as long as the document.
  const IHallUserLookup& GetUserList() const override { return users_; }
  void AssociatorInfo(std::string_view u, bool is) override { note("AssociatorInfo", u, is); }
  void DisableFlag(std::string_view u, bool d) override { note("DisableFlag", u, d); }
  void ConsortiaAffiche(std::string_view t) override { note("ConsortiaAffiche", t); }
  void ConsortiaInvite(std::string_view a, std::string_view b, std::string_view c, std::string_view d) override {
    note("ConsortiaInvite", a, b, c, d);
  }
  void ConsortiaLeaguer(std::string_view a, std::string_view c) override { note("ConsortiaLeaguer", a, c); }
  void ConsortiaAutoReplyInvite(std::string_view a, std::string_view b, std::string_view c, int32_t v) override {
    note("ConsortiaAutoReplyInvite", a, b, c, v);
  }
  void ConsortiaSucceedSendInvite(std::string_view a, std::string_view b, int32_t v) override {
    note("ConsortiaSucceedSendInvite", a, b, v);
  }
  // The user name comes last here although the message carries it first: {"bob", "G", "3",
  // "9000000000"} is recorded as G|3|9000000000L|bob.
  void ConsortiaInfo(std::string_view n, int32_t g, int64_t v, std::string_view u) override {
    note("ConsortiaInfo", n, g, v, u);
  }
  void ConsortiaCanInvite(std::string_view u, bool c, int32_t v) override { note("ConsortiaCanInvite", u, c, v); }
  void TimeBankTotal(int32_t v) override { note("TimeBankTotal", v); }
  void TimeBankCur(int32_t v) override { note("TimeBankCur", v); }
  void LogonValidate(std::string_view t, std::string_view k) override { note("LogonValidate", t, k); }
  void UpdatePlayerMoney(std::string_view u, int64_t m) override { note("UpdatePlayerMoney", u, m); }
  void UpdatePlayerGrade(std::string_view u, const TGradeInfo& g) override { note("UpdatePlayerGrade", u, g); }
  // These two calls leave no trace, so an empty call list does not prove that a handler stayed
  // away from them.
  void SetRoomPlayerInfo(IUpdateRoomPlayerInfo*) override {}
  void ReleaseRoomPlayerInfo(IUpdateRoomPlayerInfo*) override {}

 private:
  template <typename... Args>
  void note(std::string_view op, const Args&... args) {
    // The first argument follows a space and later ones a bar, as in "RoomPage 3|true|false". A
    // call without arguments is the bare name, while a single empty argument leaves a trailing
    // space, which is why "FriendsAdd " ends in one.
    std::string line(op);
    std::vector<std::string> parts = {arg(args)...};
    for (size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " " : "|") + parts[i];
    calls.push_back(std::move(line));
  }

  NoUsers users_;
};

class HallHandlers : public TDisposerTest<RecordingHallDoc> {
 protected:
  // As a member of the derived fixture it is built after the base's dispatcher and document and
  // destroyed before them, so the handlers never outlive what they use. Tests may also free it
  // early with reset.
  std::unique_ptr<THallDisposer> disposer = CreateDisposer<THallDisposer>(dispatcher, doc);
};

// The seven names a table's disposers also know.
const char* const kTableSharedNames[] = {"[s_Consortia_Chat]", "[s_Group_Chat]", "[s_Channel_Chat]",
                                         "[sg_TimeBank_Total]", "[sg_TimeBank_Cur]", "[s_Consortia_Invite]",
                                         "[s_Consortia_AutoReplyInvite]"};

// A one-line fixture for any field list that every name above accepts.
Fields goodFieldsFor(const std::string& name) {
  // The total is read from the first field, so that one has to be a number.
  if (name == "[sg_TimeBank_Total]") return {"30"};
  // The current value is read from the second field; the zeros around it are filler.
  if (name == "[sg_TimeBank_Cur]") return {"0", "7", "0"};
  // Four fields meet the longest need among the other names. The last is numeric because
  // [s_Channel_Chat] and [s_Consortia_AutoReplyInvite] parse it, and those that need less ignore
  // it.
  return {"a", "b", "c", "4"};
}

// An empty third column means that the document must not be called at all. Handlers therefore have
// to parse their fields before the call: {"3", "1", "z"} for [sh_Room_Page] fails on its last
// field and still leaves nothing recorded.
TEST_F(HallHandlers, EveryNameGivesItsCallOrRaisesBeforeIt) {
  // Handlers that take free text join the remaining fields with this, so {"3", "one", "two"} for
  // [sh_Jackpot_Text] gives the number 3 and a text of two lines.
  const std::string cr = "\r\n";
  // Flags are read in two ways. [sh_Queue_Self] parses a number and takes nonzero as true, so "7"
  // is true and "" raises. [sh_disable_vm] and [s_presentation_qualification] compare with the
  // text "1", so "2" and "01" are false and raise nothing. [sh_Chat] passes channels 1 and 2 on,
  // and turns 5 and -1 into 0.
  const std::vector<TDisposerCase> cases = {
      {"[s_Error]", {"bad", "worse"}, "ShowMessage bad" + cr + "worse|0"},
      {"[s_Error]", {}, "ShowMessage " + UnknownErrorText() + "|0"},
      {"[sh_Logon]", {"x", "bob", "3", "-4", "hi"}, "LogonResult bob|3|-4|hi"},
      {"[sh_Logon]", {"x", "bob", "3", "-4"}, ""},
      {"[sh_Logon]", {"x", "bob", "3", "four", "hi"}, ""},
      {"[sh_UI]", {"bob", "-9000000000", "1", "1", "2", "3", "4", "5"}, "UserInfo bob/-9000000000L"},
      {"[sh_UI]", {"bob", "9", "1", "1", "2", "3", "4"}, ""},
      {"[sh_UI]", {"bob", "rich", "1", "1", "2", "3", "4", "5"}, ""},
      {"[sh_DI]", {"T1", "1", "0", "3", "-7"}, "RoomInfo T1/true/false/3/-7/0"},
      {"[sh_DI]", {"T1", "2", "5", "3", "7"}, "RoomInfo T1/true/true/3/7/0"},
      {"[sh_DI]", {"T1", "1", "0", "3"}, ""},
      {"[sh_DI]", {"T1", "yes", "0", "3", "7"}, ""},
      {"[sh_Init_Finish]", {}, "InitFinish"},
      {"[sh_User_Leave]", {"bob"}, "UserLeave bob"},
      {"[sh_User_Leave]", {}, ""},
      {"[sh_Qiju_Destroy]", {"T9"}, "QijuDestroy T9"},
      {"[sh_Qiju_Destroy]", {}, ""},
      {"[sh_Chat]", {"a", "b", "hi", "1"}, "Chat a|b|hi|1"},
      {"[sh_Chat]", {"a", "b", "hi", "2"}, "Chat a|b|hi|2"},
      {"[sh_Chat]", {"a", "b", "hi", "5"}, "Chat a|b|hi|0"},
      {"[sh_Chat]", {"a", "b", "hi", "-1"}, "Chat a|b|hi|0"},
      {"[sh_Chat]", {"a", "b", "hi"}, ""},
      {"[sh_Chat]", {"a", "b", "hi", "x"}, ""},
      {"[s_Consortia_Chat]", {"a", "b", "hi"}, "Chat a|b|hi|2"},
      {"[s_Consortia_Chat]", {"a", "b"}, ""},
      {"[s_Group_Chat]", {"a", "b", "hi", "9"}, "Chat a|b|hi|3"},
      {"[s_Group_Chat]", {"a", "b"}, ""},
      {"[s_Channel_Chat]", {"a", "b", "hi", "5"}, "Chat a|b|hi|5"},
      {"[s_Channel_Chat]", {"a", "b", "hi"}, ""},
      {"[sh_Qiju_Join_Self]", {"T1", "me", "2", "1"}, "QijuJoinSelf T1|me|2|true"},
      {"[sh_Qiju_Join_Self]", {"T1", "me", "-3", "0"}, "QijuJoinSelf T1|me|-3|false"},
      {"[sh_Qiju_Join_Self]", {"T1", "me", "2"}, ""},
      {"[sh_Qiju_Join_Self]", {"T1", "me", "2.5", "1"}, ""},
      {"[sh_NotEnough_Money]", {"poor", "really"}, "NotEnoughMoney poor" + cr + "really"},
      {"[sh_NotEnough_Money]", {}, "NotEnoughMoney " + UnknownErrorText()},
      {"[s_presentation_qualification]", {"a", "b", "1"}, "PresentationQualification a|b|true"},
      {"[s_presentation_qualification]", {"a", "b", "01"}, "PresentationQualification a|b|false"},
      {"[s_presentation_qualification]", {"a", "b"}, ""},
      {"[s_Update_Player_Money]", {"bob", "9000000000"}, "UpdatePlayerMoney bob|9000000000L"},
      {"[s_Update_Player_Money]", {"bob"}, ""},
      {"[s_Update_Player_Money]", {"bob", "9e9"}, ""},
      {"[s_Update_Player_Grade]", {"bob", "5", "10", "3"}, "UpdatePlayerGrade bob|5/10/3/0"},
      {"[s_Update_Player_Grade]", {"bob", "5", "10"}, ""},
      {"[s_Update_Player_Grade]", {"bob", "5", "ten", "3"}, ""},
      {"[sh_ServerInfo_Refresh]", {"srv", "12"}, "ServerInfoRefresh srv|12"},
      {"[sh_ServerInfo_Refresh]", {"srv"}, ""},
      {"[s_Associator_Info]", {"bob"}, "AssociatorInfo bob|true"},
      {"[s_Associator_Info]", {}, ""},
      {"[sh_disable_vm]", {"bob", "1"}, "DisableFlag bob|true"},
      {"[sh_disable_vm]", {"bob", "2"}, "DisableFlag bob|false"},
      {"[sh_disable_vm]", {"bob"}, ""},
      {"[sh_Friends_Add]", {"a", Gbk("乙")}, "FriendsAdd <a><" + Gbk("乙") + ">"},
      {"[sh_Friends_Add]", {}, "FriendsAdd "},
      {"[sh_Friends_Delete]", {"a"}, "FriendsDelete <a>"},
      {"[sh_BadMans_Add]", {"x", ""}, "BadMansAdd <x><>"},
      {"[sh_BadMans_Delete]", {"x"}, "BadMansDelete <x>"},
      {"[sh_DI_Clear]", {}, "DIClear"},
      {"[sh_UI_Clear]", {"ignored"}, "UIClear"},
      {"[sh_UI_Names]", {"a", "b"}, "UINames <a><b>"},
      {"[sh_DI_Names]", {"1", "4", "T1", "T2"}, "DINames true|4|<T1><T2>"},
      {"[sh_DI_Names]", {"0", "4"}, "DINames false|4|"},
      {"[sh_DI_Names]", {"1"}, ""},
      {"[sh_DI_Names]", {"1", "x", "T1"}, ""},
      {"[sh_Queue]", {"-2"}, "Queue -2"},
      {"[sh_Queue]", {}, ""},
      {"[sh_Queue_Ok]", {}, "QueueOk"},
      {"[sh_Queue_Self]", {"7"}, "QueueSelf true"},
      {"[sh_Queue_Self]", {"0"}, "QueueSelf false"},
      {"[sh_Queue_Self]", {""}, ""},
      {"[sh_Jackpot_Money]", {"2147483647"}, "JackpotMoney 2147483647"},
      {"[sh_Jackpot_Money]", {"2147483648"}, ""},
      {"[sh_Jackpot_Text]", {"3", "one", "two"}, "JackpotText 3|one" + cr + "two"},
      {"[sh_Jackpot_Text]", {"3"}, "JackpotText 3|"},
      {"[sh_Jackpot_Text]", {}, ""},
      {"[sh_Jackpot_GodWinner_Text]", {"<b>x</b>"}, "JackpotGodWinnerText <b>x</b>"},
      {"[sh_Jackpot_GodWinner_Text]", {}, ""},
      {"[sh_DI_Group_Names]", {"1", "T1"}, "DIGroupNames true|<T1>"},
      {"[sh_DI_Group_Names]", {}, ""},
      {"[sh_UI_Group_Names]", {"0"}, "UIGroupNames false|"},
      {"[sh_UI_Group_Names]", {"n", "a"}, ""},
      {"[sh_Group_UserList]", {"a", "b"}, "GroupUserList <a><b>"},
      {"[sh_Group_Invite]", {"bob", "3"}, "GroupInvite bob|3"},
      {"[sh_Group_Invite]", {"bob"}, ""},
      {"[sh_Group_Member]", {"a"}, "GroupMember <a>"},
      {"[sh_Group_Break]", {}, "GroupBreak "},
      {"[sh_Group_Queue]", {"1"}, "GroupQueue 1"},
      {"[sh_Group_Queue]", {"1x"}, ""},
      {"[sh_Group_Queue_Self]", {"1"}, "GroupQueueSelf true"},
      {"[sh_Group_Queue_Self]", {}, ""},
      {"[sh_Group_Queue_Ok]", {}, "GroupQueueOk"},
      {"[sh_Room_Page]", {"3", "1", "0"}, "RoomPage 3|true|false"},
      {"[sh_Room_Page]", {"3", "1"}, ""},
      {"[sh_Room_Page]", {"3", "1", "z"}, ""},
      {"[sh_PaiJu_SvMoney]", {"-9000000000"}, "PaiJuSvMoney -9000000000L"},
      {"[sh_PaiJu_SvMoney]", {}, ""},
      {"[sh_Logon_Validate]", {"t", "1,2,3"}, "LogonValidate t|1,2,3"},
      {"[sh_Logon_Validate]", {"t"}, ""},
      {"[s_Delay]", {}, "Delay"},
      {"[sh_Consortia_Affiche]", {"notice"}, "ConsortiaAffiche notice"},
      {"[sh_Consortia_Affiche]", {}, ""},
      {"[sh_Consortia_Leaguer]", {"a", "skipped", "c"}, "ConsortiaLeaguer a|c"},
      {"[sh_Consortia_Leaguer]", {"a", "b"}, ""},
      {"[s_Consortia_Invite]", {"a", "b", "c", "d"}, "ConsortiaInvite a|b|c|d"},
      {"[s_Consortia_Invite]", {"a", "b", "c"}, ""},
      {"[s_Consortia_AutoReplyInvite]", {"a", "b", "c", "-1"}, "ConsortiaAutoReplyInvite a|b|c|-1"},
      {"[s_Consortia_AutoReplyInvite]", {"a", "b", "c", "d"}, ""},
      {"[sh_Consortia_SucceedSendInvite]", {"a", "b", "skipped", "5"}, "ConsortiaSucceedSendInvite a|b|5"},
      {"[sh_Consortia_SucceedSendInvite]", {"a", "b", "5"}, ""},
      {"[sh_Consortia_Info]", {"bob", "G", "3", "9000000000"}, "ConsortiaInfo G|3|9000000000L|bob"},
      {"[sh_Consortia_Info]", {"bob", "G", "3"}, ""},
      {"[sh_Consortia_CanInvite]", {"bob", "1", "4"}, "ConsortiaCanInvite bob|true|4"},
      {"[sh_Consortia_CanInvite]", {"bob", "2", "4"}, "ConsortiaCanInvite bob|false|4"},
      {"[sh_Consortia_CanInvite]", {"bob", "1"}, ""},
      {"[sg_TimeBank_Total]", {"30"}, "TimeBankTotal 30"},
      {"[sg_TimeBank_Total]", {}, ""},
      {"[sg_TimeBank_Cur]", {"junk", "12", "junk"}, "TimeBankCur 12"},
      {"[sg_TimeBank_Cur]", {"0"}, ""},
  };
  // The number cases mark the limits: 2147483647 is accepted for an int32_t and 2147483648 is not,
  // while money fields take 9000000000. Text such as "9e9", "2.5" or "1x" is refused as a whole,
  // not read up to the first bad character.
  messages.ExpectCases(logs, cases);
}

TEST_F(HallHandlers, RegionMessageIsConsumedWithoutAReport) {
  // The message is accepted with or without fields and makes no call on the document.
  EXPECT_TRUE(handle("[sh_Player_Region]", {"21", "Nord"}).empty());
  EXPECT_TRUE(handle("[sh_Player_Region]", {}).empty());
  // An empty call list would also fit a handler that raised, so the log is checked too, and the
  // count shows that nothing stays queued.
  EXPECT_EQ(logs.ErrorLog(), "");
  EXPECT_EQ(dispatcher.Count(), 0);
}

TEST_F(HallHandlers, LockClasses) {
  // The generic lock holds all but the delay answer and the guild names.
  dispatcher.GenericLock();
  // The queue message is posted first on purpose: the delay answer must get past it while the lock
  // is on.
  post("[sh_Queue]", {"1"});
  post("[s_Delay]");
  EXPECT_EQ(drain(), std::vector<std::string>{"Delay"});
  dispatcher.GenericUnlock();
  // The held message is delivered after the unlock, so the lock postpones messages and does not
  // drop them.
  EXPECT_EQ(drain(), std::vector<std::string>{"Queue 1"});

  // The second lock holds the seven guild names, and what comes after them keeps its turn.
  dispatcher.SecondLock();
  post("[sh_Consortia_Affiche]", {"n1"});
  post("[s_Consortia_Invite]", {"a", "b", "c", "d"});
  post("[sh_Consortia_Leaguer]", {"a", "b", "c"});
  post("[s_Consortia_AutoReplyInvite]", {"a", "b", "c", "1"});
  post("[sh_Consortia_SucceedSendInvite]", {"a", "b", "c", "2"});
  post("[sh_Consortia_CanInvite]", {"u", "1", "3"});
  post("[sh_Consortia_Info]", {"u", "G", "1", "2"});
  // None of the seven may come through before the unlock, and the check after it expects them in
  // the order they were posted.
  EXPECT_TRUE(drain().empty());
  dispatcher.SecondUnlock();
  EXPECT_EQ(drain(), (std::vector<std::string>{"ConsortiaAffiche n1", "ConsortiaInvite a|b|c|d", "ConsortiaLeaguer a|c",
                                               "ConsortiaAutoReplyInvite a|b|c|1", "ConsortiaSucceedSendInvite a|b|2",
                                               "ConsortiaCanInvite u|true|3", "ConsortiaInfo G|1|2L|u"}));

  // The busy lock the join takes holds everything, the delay answer too.
  disposer->Lock();
  // The delay answer passed the generic lock earlier in this test, so its being held here is what
  // sets the busy lock apart.
  post("[s_Delay]");
  post("[sh_Init_Finish]");
  EXPECT_TRUE(drain().empty());
  disposer->Unlock();
  EXPECT_EQ(drain(), (std::vector<std::string>{"Delay", "InitFinish"}));
}

TEST_F(HallHandlers, ABarrierDoesNotOvertakeAHeldGuildMessage) {
  dispatcher.SecondLock();
  // This message is held and stays at the front, which gives the later ones something to pass or
  // to wait behind.
  post("[sh_Consortia_Affiche]", {"n1"});
  post("[sh_Queue]", {"1"});  // not a barrier: passes the held message
  EXPECT_EQ(drain(), std::vector<std::string>{"Queue 1"});
  // [sh_UI] is not a guild name, so the second lock does not hold it by itself. It waits because a
  // held message is ahead of it.
  post("[sh_UI]", {"bob", "5", "1", "1", "2", "3", "4", "5"});  // a barrier: waits, and so does all after it
  // The same name got through a moment ago. The only difference is the waiting barrier, which it
  // may not overtake.
  post("[sh_Queue]", {"2"});
  EXPECT_TRUE(drain().empty());
  dispatcher.SecondUnlock();
  // Once unlocked, the three come out in posting order, so user data never arrives ahead of an
  // older guild message.
  EXPECT_EQ(drain(), (std::vector<std::string>{"ConsortiaAffiche n1", "UserInfo bob/5L", "Queue 2"}));
}

// A table's disposer on the same dispatcher: it takes the shared names, the hall takes them
// back with Reregister, and the table's going leaves the hall's handlers in place.
class TableNames : public TDisposerBase {
 public:
  // The list is kept by reference and must outlive the table. Here it belongs to the fixture's
  // document, which outlasts a table local to the test body.
  TableNames(IMsgRegister& dispatcher, std::vector<std::string>& calls) : TDisposerBase(dispatcher), calls_(calls) {}

 protected:
  // Registration sits in a virtual method and not in the constructor, because a call from the
  // base's constructor would not reach this override.
  void RegisterHandlers() override {
    // The handlers capture this, so they must be gone from the dispatcher before the table is. The
    // name is captured as a pointer, which is fine because it points to a string literal. The
    // fields are ignored, so a table call records its name alone.
    for (const char* name : kTableSharedNames)
      Register(name, [this, name](const TMsgFields&, uint32_t) { calls_.push_back(std::string("table ") + name); });
  }

 private:
  std::vector<std::string>& calls_;
};

TEST_F(HallHandlers, ReregisterTakesBackTheNamesATableTook) {
  // The hall's disposer already holds these names, and the later registration wins.
  auto table = CreateDisposer<TableNames>(dispatcher, doc.calls);
  for (const char* name : kTableSharedNames)
    EXPECT_EQ(handle(name, goodFieldsFor(name)), std::vector<std::string>{std::string("table ") + name});
  // A name outside the shared list must still reach the hall while the table exists.
  EXPECT_EQ(handle("[sh_Queue]", {"1"}), std::vector<std::string>{"Queue 1"});

  // From here the hall's handlers replace the table's, though the table is still alive.
  disposer->Reregister();
  for (const char* name : kTableSharedNames) {
    std::vector<std::string> calls = handle(name, goodFieldsFor(name));
    // ASSERT stops the test here if nothing was recorded; the next line would otherwise index an
    // empty list.
    ASSERT_EQ(calls.size(), 1u) << name;
    // Searching backwards from position 0 can match only at the very start, so npos means that the
    // line lacks the table's prefix.
    EXPECT_EQ(calls[0].rfind("table ", 0), std::string::npos) << name;
  }

  // The table goes: the names the hall took back stay the hall's.
  table.reset();
  // The table registered this name once but no longer holds it. Its release may remove only
  // handlers that are still its own, or the hall would lose the name here.
  EXPECT_EQ(handle("[sg_TimeBank_Total]", {"30"}), std::vector<std::string>{"TimeBankTotal 30"});
  EXPECT_EQ(handle("[s_Consortia_Invite]", {"a", "b", "c", "d"}),
            std::vector<std::string>{"ConsortiaInvite a|b|c|d"});
}

// Registering replaces the earlier handler and does not stack on it. When the table goes without a
// Reregister, the hall's old handler does not come back, so whoever closes a table has to call
// Reregister to keep the shared names working.
TEST_F(HallHandlers, FreeingATableWithoutReregisterLeavesItsNamesUnhandled) {
  auto table = CreateDisposer<TableNames>(dispatcher, doc.calls);
  table.reset();
  // The fields are valid for this name, so the empty result comes from the missing handler and not
  // from a parse failure.
  EXPECT_TRUE(handle("[sg_TimeBank_Total]", {"30"}).empty());
  // Names the table never took are still the hall's.
  EXPECT_EQ(handle("[sh_Queue]", {"1"}), std::vector<std::string>{"Queue 1"});
  // Freeing the hall's disposer takes its names too.
  disposer.reset();
  // This name worked just above, so the disposer's release is what removed it.
  EXPECT_TRUE(handle("[sh_Queue]", {"1"}).empty());
}

}  // namespace
