// fuzz-deps: protocol
// Any field lists under every hall and guild name, with the second lock taken and released
// on the way: a handler either calls its document once or raises before it, and nothing
// is left queued once the locks are free and the dispatcher has been asked to drain.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/Dispatcher.h"
#include "platform/MessageLoop.h"
#include "protocol/ConsortiaDisposer.h"
#include "protocol/HallDisposer.h"
#include "tests/fuzz/FuzzMessages.h"
#include "tests/fuzz/FuzzScratchFolder.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

// The order matters to the seeds, which pick entries by position: 0x02 is "[sh_UI]", 0x2C is
// "[s_Delay]" and 0x40 is "[sg_Consortia_MatchTag]". Add new names at the end, or the existing
// seeds change their meaning. Positions 0xFE and 0xFF cannot be used, since those bytes are
// commands.
constexpr const char* kNames[] = {
    "[sh_Logon]", "[s_Error]", "[sh_UI]", "[sh_DI]", "[sh_Init_Finish]", "[sh_User_Leave]", "[sh_Qiju_Destroy]",
    "[sh_Chat]", "[s_Consortia_Chat]", "[s_Group_Chat]", "[sh_Qiju_Join_Self]", "[sh_NotEnough_Money]",
    "[s_presentation_qualification]", "[s_Update_Player_Money]", "[s_Update_Player_Grade]",
    "[sh_ServerInfo_Refresh]", "[s_Associator_Info]", "[sh_disable_vm]", "[sh_Friends_Add]", "[sh_Friends_Delete]",
    "[sh_BadMans_Add]", "[sh_BadMans_Delete]", "[sh_DI_Clear]", "[sh_UI_Clear]", "[sh_UI_Names]", "[sh_DI_Names]",
    "[sh_Queue]", "[sh_Queue_Ok]", "[sh_Queue_Self]", "[sh_Jackpot_Money]", "[sh_Jackpot_Text]",
    "[sh_Jackpot_GodWinner_Text]", "[sh_DI_Group_Names]", "[sh_UI_Group_Names]", "[sh_Group_UserList]",
    "[sh_Group_Invite]", "[sh_Group_Member]", "[sh_Group_Break]", "[sh_Group_Queue]", "[sh_Group_Queue_Self]",
    "[sh_Group_Queue_Ok]", "[sh_Room_Page]", "[sh_PaiJu_SvMoney]", "[sh_Logon_Validate]", "[s_Delay]",
    "[s_Channel_Chat]", "[sh_Consortia_Affiche]", "[sh_Consortia_Leaguer]", "[s_Consortia_Invite]",
    "[s_Consortia_AutoReplyInvite]", "[sh_Consortia_SucceedSendInvite]", "[sh_Consortia_Info]",
    "[sh_Consortia_CanInvite]", "[sg_TimeBank_Total]", "[sg_TimeBank_Cur]", "[sh_Player_Region]",
    // the guild match, handled by the table's guild disposer
    "[sg_Consortia_MatchInfo]", "[sg_Consortia_MatchStart]", "[sg_Consortia_MatchEvolve]",
    "[sg_Consortia_MatchComplete]", "[sg_Consortia_MatchEnd]", "[sg_Consortia_MatchCountDown]",
    "[sg_Consortia_GainPoint]", "[sg_Consortia_MatchCupTag]", "[sg_Consortia_MatchTag]", "[sg_Consortia_Repute]",
    "[sg_Consortia_MatchScoreTable]"};

struct NoUsers : IHallUserLookup {
  // Nobody is ever found, so a handler that looks up a user must manage with a null result.
  const TtagUser* FindUser(std::string_view) const override { return nullptr; }
};

// Stands in for the hall and only counts the calls that report a message. The limits in
// LLVMFuzzerTestOneInput rest on this count, so a new reporting method must raise it too, or a
// handler calling it twice would go unnoticed.
struct HallDoc : IHallDisposerDoc {
  int calls = 0;
  // Kept as a member because GetUserList returns a reference to it, which stays valid as long as
  // the document does.
  NoUsers users;
  void ShowMessage(std::string_view, int32_t) override { ++calls; }
  void LogonResult(std::string_view, int32_t, int32_t, std::string_view) override { ++calls; }
  void UserInfo(const TtagUser&) override { ++calls; }
  void RoomInfo(const TtagRoom&) override { ++calls; }
  void InitFinish() override { ++calls; }
  void UserLeave(std::string_view) override { ++calls; }
  void QijuDestroy(std::string_view) override { ++calls; }
  void Chat(std::string_view, std::string_view, std::string_view, int32_t) override { ++calls; }
  void QijuJoinSelf(std::string_view, std::string_view, int32_t, bool) override { ++calls; }
  void NotEnoughMoney(std::string_view) override { ++calls; }
  void PresentationQualification(std::string_view, std::string_view, bool) override { ++calls; }
  void ServerInfoRefresh(std::string_view, int32_t) override { ++calls; }
  void FriendsAdd(const TStringArray&) override { ++calls; }
  void FriendsDelete(const TStringArray&) override { ++calls; }
  void BadMansAdd(const TStringArray&) override { ++calls; }
  void BadMansDelete(const TStringArray&) override { ++calls; }
  void UIClear() override { ++calls; }
  void DIClear() override { ++calls; }
  void UINames(const TStringArray&) override { ++calls; }
  void DINames(bool, int32_t, const TStringArray&) override { ++calls; }
  void Queue(int32_t) override { ++calls; }
  void QueueSelf(bool) override { ++calls; }
  void QueueOk() override { ++calls; }
  void JackpotMoney(int32_t) override { ++calls; }
  void JackpotText(int32_t, std::string_view) override { ++calls; }
  void JackpotGodWinnerText(std::string_view) override { ++calls; }
  void DIGroupNames(bool, const TStringArray&) override { ++calls; }
  void UIGroupNames(bool, const TStringArray&) override { ++calls; }
  void GroupUserList(const TStringArray&) override { ++calls; }
  void GroupInvite(std::string_view, int32_t) override { ++calls; }
  void GroupMember(const TStringArray&) override { ++calls; }
  void GroupBreak(const TStringArray&) override { ++calls; }
  void GroupQueue(int32_t) override { ++calls; }
  void GroupQueueSelf(bool) override { ++calls; }
  void GroupQueueOk() override { ++calls; }
  void RoomPage(int32_t, bool, bool) override { ++calls; }
  void PaiJuSvMoney(int64_t) override { ++calls; }
  void Delay() override { ++calls; }
  // Not counted: a handler may look up users on its way to the one call it is allowed.
  const IHallUserLookup& GetUserList() const override { return users; }
  void AssociatorInfo(std::string_view, bool) override { ++calls; }
  void DisableFlag(std::string_view, bool) override { ++calls; }
  void ConsortiaAffiche(std::string_view) override { ++calls; }
  void ConsortiaInvite(std::string_view, std::string_view, std::string_view, std::string_view) override { ++calls; }
  void ConsortiaLeaguer(std::string_view, std::string_view) override { ++calls; }
  void ConsortiaAutoReplyInvite(std::string_view, std::string_view, std::string_view, int32_t) override { ++calls; }
  void ConsortiaSucceedSendInvite(std::string_view, std::string_view, int32_t) override { ++calls; }
  void ConsortiaInfo(std::string_view, int32_t, int64_t, std::string_view) override { ++calls; }
  void ConsortiaCanInvite(std::string_view, bool, int32_t) override { ++calls; }
  void TimeBankTotal(int32_t) override { ++calls; }
  void TimeBankCur(int32_t) override { ++calls; }
  void LogonValidate(std::string_view, std::string_view) override { ++calls; }
  void UpdatePlayerMoney(std::string_view, int64_t) override { ++calls; }
  void UpdatePlayerGrade(std::string_view, const TGradeInfo&) override { ++calls; }
  // This and the release below receive a player info interface and do not report a message, so
  // they stay outside the count.
  void SetRoomPlayerInfo(IUpdateRoomPlayerInfo*) override {}
  void ReleaseRoomPlayerInfo(IUpdateRoomPlayerInfo*) override {}
};

// Counts like HallDoc. Both documents have ConsortiaInvite and ConsortiaAutoReplyInvite; the
// checks add the two counters, so it does not matter which disposer answered such a message.
struct GuildDoc : IConsortiaDisposerDoc {
  int calls = 0;
  void ConsortiaInvite(std::string_view, std::string_view, std::string_view, std::string_view) override { ++calls; }
  void ConsortiaAutoReplyInvite(std::string_view, std::string_view, std::string_view, int32_t) override { ++calls; }
  void MatchInfo(std::string_view, int32_t, int32_t, int32_t, int32_t) override { ++calls; }
  void MatchStart(std::string_view) override { ++calls; }
  void MatchEvolve(std::string_view) override { ++calls; }
  void MatchComplete(std::string_view, std::string_view, int64_t) override { ++calls; }
  void MatchEnd(std::string_view) override { ++calls; }
  void MatchCountDown(int64_t) override { ++calls; }
  void GainPoint(int32_t) override { ++calls; }
  void MatchTag(const TArrayMatchTag&) override { ++calls; }
  void MatchCupTag(const TArrayMatchCupTag&) override { ++calls; }
  void Repute(int32_t) override { ++calls; }
  void MatchScoreTable(const TArrayConsortiaMatchScore&) override { ++calls; }
};

}  // namespace

// Each line: one byte choosing the name (a byte of 0xFF toggles the second lock, 0xFE lets
// the table's guild disposer go and the hall take its names back), then the fields
// separated by "|".
std::vector<std::string> FuzzSeeds() {
  // The choice bytes are joined on as separate strings because a hex escape takes in every hex
  // digit after it: "\x02bob" would be read as \x02b followed by "ob". Where the next character is
  // no hex digit, as in "\x1B|1", the escape can stay inside the literal. The fourth seed sends
  // guild messages, then 0xFE, then an invite reply that the hall must answer.
  return {
      std::string(1, '\x02') + "bob|100|1|1|2|3|4|5|6|7|8|3;5|21|Nord\n" + std::string(1, '\x03') + "T1|1|0|3|7",
      std::string(1, '\x07') + "a|b|hi|5\n" + std::string(1, '\x2D') + "a|b|hi|5\n\x2C",
      std::string(1, '\xFF') + "\n" + std::string(1, '\x33') + "u|G|1|99999999999\n\x1B|1\n\xFF",
      std::string(1, '\x40') + "name,12,3|plain\n" + std::string(1, '\x3F') + "a|b|1|c\n\xFE\n" +
          std::string(1, '\x31') + "a|b|c|d",
      std::string(1, '\x3C') + "x|-5\n" + std::string(1, '\x3E') + "a|b|c|d|e",
  };
}

// Plays the lines against a fresh dispatcher with both disposers on it. Calls are checked after
// every message, then once more when the lock is free and the queue drained. A handler that raises
// makes no call, so the checks set only upper limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFuzzScratchFolder("fuzz-halldisposer-");
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // Dispatcher and documents are declared before the disposers, and locals are destroyed in
  // reverse order, so each disposer goes while what it was given still exists.
  TDispatcher dispatcher;
  HallDoc hall;
  GuildDoc guild;
  auto hallDisposer = CreateDisposer<THallDisposer>(dispatcher, hall);
  // Created after the hall disposer, so that the guild disposer holds the names they share until
  // 0xFE gives them back.
  auto guildDisposer = CreateDisposer<TConsortiaDisposer>(dispatcher, &guild);
  // Mirrors the second lock, so the script holds it at most once and never releases it without
  // having taken it.
  bool secondLocked = false;
  int messages = 0;
  while (!in.empty()) {
    const std::string_view line = TakeFuzzLine(in);
    // An empty line has no choice byte to read.
    if (line.empty()) continue;
    // char may be signed, in which case the byte 0xFF would be -1 and never equal 0xFF; the cast
    // makes both command comparisons work.
    uint8_t choice = static_cast<uint8_t>(line[0]);
    if (choice == 0xFF) {
      if (secondLocked) dispatcher.SecondUnlock();
      else dispatcher.SecondLock();
      secondLocked = !secondLocked;
      // Delivers what an unlock has set free before the next line takes its counts. Calls made
      // here are seen only by the total at the end.
      DispatchMessages();
      continue;
    }
    if (choice == 0xFE) {
      // The guild disposer goes first, so the hall registers names that are no longer held. A
      // repeated 0xFE finds the pointer empty, and only Reregister runs again.
      guildDisposer.reset();
      hallDisposer->Reregister();
      continue;
    }
    const std::string text = FuzzMessageText(line, kNames);
    int before = hall.calls + guild.calls;
    // Taken before AddMessage, so the new message is not in it; the check adds it as the 1. With
    // two messages held back by the lock, this dispatch may make three calls in all.
    int queuedBefore = dispatcher.Count();
    dispatcher.AddMessage(text);
    DispatchMessages();
    // Counts only lines that were queued, not the two commands, so it can serve as the upper limit
    // for all calls.
    ++messages;
    // One call at most for this message and each one still queued before it.
    if (hall.calls + guild.calls - before > 1 + queuedBefore) __builtin_trap();
  }
  // An odd number of 0xFF lines leaves the lock held; without this release, messages waiting for
  // it could not drain.
  if (secondLocked) dispatcher.SecondUnlock();
  // A drain stops at a handler that raises; every further request takes at least one more.
  for (int left = dispatcher.Count(); left >= 0 && dispatcher.Count() > 0; --left) {
    // Taking and releasing the generic lock requests a drain. The loop allows one pass more than
    // there are messages, so two queued messages get at most three, and a stuck queue ends in the
    // trap below instead of a hang.
    dispatcher.GenericLock();
    dispatcher.GenericUnlock();
    DispatchMessages();
  }
  if (dispatcher.Count() != 0) __builtin_trap();
  // Covers the whole run, including calls made while the lock was toggled and during the closing
  // drain, which the check after each message does not see. Five messages may lead to five calls
  // or fewer; a sixth means one was reported twice.
  if (hall.calls + guild.calls > messages) __builtin_trap();
  return 0;
}
