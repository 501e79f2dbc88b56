/*
 * Builds the practice hall's side of the conversation as lists of messages and leaves the sending
 * to the caller. PracticeHallStart comes first, because it sets the table count that later page
 * answers are cut from. PracticeHallAnswer then parses one client text, picks a branch by message
 * name and keeps what must outlast the call, such as the queue count and the current room and
 * seat, in the caller's TPracticeHallState. Messages at the table come from the practice table's
 * seating script, split at the client's own start.
 */
#include "tools/practice-server/PracticeHall.h"

#include <algorithm>
#include <charconv>

#include "net/GameMessageFormat.h"
#include "platform/TextCodec.h"
#include "tools/practice-server/PracticeScript.h"
#include "tools/practice-server/PracticeServer.h"
#include "tools/practice-server/PracticeTable.h"

namespace {

constexpr int32_t kPageSize = 10;
// The table of the hall: name, flag, playing, players, stake.
TPracticeMessage tableMessage(int32_t number, int32_t players, bool playing) {
  std::string name = std::to_string(number);
  // Pads to three digits, so table 7 is named "007"; 1000, the highest number the clamp in
  // PracticeHallStart allows, keeps its four.
  if (name.size() < 3) name.insert(0, 3 - name.size(), '0');
  return {"[sh_DI]", {name, "0", playing ? "1" : "0", std::to_string(players), "0"}};
}

// A fixed spread of 0 to 4 players that depends on the number alone, so a table shows the same
// count in the start burst and on a later page: table 3 gives 21 % 5 = 1.
int32_t playersAt(int32_t number) { return (number * 7) % 5; }

// A user record as "[sh_UI]" carries it, with avatar layers the kit holds (1 and 2).
TPracticeMessage userMessage(std::string_view name, int32_t n) {
  // The parity of n picks the sex and the two layer numbers, which are 1 and 2 in one order or the
  // other: n = 3 gives sex 0, layers 2 and 1, and 50000 + 37035 = 87035 in the second field.
  const std::string sex = n % 2 == 0 ? "1" : "0";
  const std::string layer = std::to_string(1 + n % 2);
  const std::string other = std::to_string(2 - n % 2);
  return {"[sh_UI]",
          {std::string(name), std::to_string(50000 + 12345 * n), sex, layer, other, layer, other, layer,
           std::to_string(10 * n), "1000", std::to_string(1 + n % 9), "", "00", Gbk("练习区")}};
}

// The whole text must be a number in int32_t range; empty text, "12a" or an overflowing value
// gives the fallback.
int32_t number(std::string_view text, int32_t fallback) {
  int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() ? value : fallback;
}

std::string field(const TParsedGameMessage& m, size_t i) { return i < m.Fields.size() ? m.Fields[i] : std::string(); }

void addPage(std::vector<TPracticeMessage>& out, int32_t page, int32_t tables) {
  // Pages count from 0, so page 2 starts at table 21. The product is taken in 64 bits because the
  // page number comes from the client; a page past the last table adds nothing.
  const int64_t first = int64_t{page} * kPageSize + 1;
  for (int64_t n = first; n < first + kPageSize && n <= tables; ++n) {
    const int32_t i = static_cast<int32_t>(n);
    out.push_back(tableMessage(i, playersAt(i), i % 6 == 0));
  }
}

// What the practice table's seating sends for the own seat: up to the wait for the own
// start, or after it; the practice hall awaits nothing itself.
std::vector<TPracticeMessage> seatingMessages(const std::string& seat, const std::string& room, std::string_view user,
                                              bool afterStart) {
  const TScript script = ParseScript(PracticeTableSeatingScript(number(seat, 0)));
  const std::map<std::string, std::string> values = {{"room", room}, {"name", std::string(user)}};
  std::vector<TPracticeMessage> out;
  bool started = false;
  for (const TScriptStep& step : script.Steps) {
    if (step.What == TScriptStep::Kind::Expect) {
      // The first expected start ends the messages due before it and a second one ends the walk,
      // so afterStart picks the steps between the two. Other expected messages are passed over
      // without waiting.
      if (ParseGameMessage(step.Text).Name == "[cg_Qiju_Start]") {
        if (started) break;
        started = true;
      }
      continue;
    }
    if (started != afterStart) continue;
    TParsedGameMessage m = ParseGameMessage(ExpandPlaceholders(step.Text, values));
    out.push_back({std::move(m.Name), std::move(m.Fields)});
  }
  return out;
}

}  // namespace

std::string PracticeChatPartner() { return Gbk("玩家1"); }

std::vector<std::string> PracticeFriendNames() { return {Gbk("练习伙伴"), Gbk("陪练")}; }
std::vector<std::string> PracticeBadManNames() { return {Gbk("捣蛋鬼"), Gbk("逃跑者")}; }

std::vector<TPracticeMessage> PracticeHallStart(std::string_view user, const TPracticeHall& hall,
                                                TPracticeHallState& state) {
  state.Tables = std::clamp(hall.Tables, 0, 1000);
  std::vector<TPracticeMessage> out;
  out.push_back(userMessage(user, 0));
  // Runs on through all users so that neighbours differ: the own user is 0, the two friends 1 and
  // 2, the players 3 to 14 and the blacklisted one 15.
  int32_t n = 1;
  for (const std::string& name : PracticeFriendNames()) out.push_back(userMessage(name, n++));
  for (int32_t i = 1; i <= kPracticeHallUsers; ++i) out.push_back(userMessage(Gbk("玩家") + std::to_string(i), n++));
  out.push_back(userMessage(PracticeBadManNames()[0], n++));
  // One player of the practice table belongs to a guild, so guild matches have a guild there.
  out.push_back({"[sh_Consortia_Info]", {PracticeGuildPlayer(), PracticeGuildName(), "3", "0"}});
  for (int32_t i = 1; i <= state.Tables; ++i) out.push_back(tableMessage(i, playersAt(i), i % 6 == 0));
  out.push_back({"[sh_ServerInfo_Refresh]", {hall.Name, std::to_string(hall.BaseBet)}});
  out.push_back({"[sh_Queue]", {"0"}});
  out.push_back({"[sh_Chat]", {PracticeBadManNames()[0], "", Gbk("这句话不该出现在大厅里。"), "0"}});
  out.push_back({"[sh_Chat]", {PracticeFriendNames()[0], "", Gbk("欢迎来到练习场！"), "0"}});
  out.push_back({"[sh_Init_Finish]", {}});
  return out;
}

std::vector<TPracticeMessage> PracticeHallLeague(std::string_view user) {
  const std::string own(user);
  const std::string first = "1;" + PracticeChatPartner() + ";960;12";
  const std::string second = "2;" + PracticeFriendNames()[0] + ";880;11";
  // In the first update the own entry is at rank 5, outside the listed top three; in the second it
  // has taken rank 3 from the second friend, so it appears both as the own entry and in the list.
  return {
      {"[s_Match_State]", {"1", Gbk("挑战赛报名中，开赛后自动进入排名")}},
      {"[s_Match_Update]", {"20", "5;" + own + ";610;7", first, second, "3;" + PracticeFriendNames()[1] + ";700;9"}},
      {"[s_Match_Update]", {"20", "3;" + own + ";760;8", first, second, "3;" + own + ";760;8"}},
      {"[s_Match_Begin]", {Gbk("挑战赛第二轮开始了！")}},
      {"[s_RegionMatch_Curr_Rank]", {Gbk("练习区地区赛"), "1", "3", "20", "12", "5"}},
      {"[sh_Consortia_Affiche]", {Gbk("公会公告：本周六晚八点公会赛，请各位会员准时参加，争夺本周冠军！")}},
  };
}

std::vector<TPracticeMessage> PracticeHallAnswer(std::string_view clientText, std::string_view user,
                                                 TPracticeHallState& state) {
  const TParsedGameMessage m = ParseGameMessage(clientText);
  std::vector<TPracticeMessage> out;
  if (m.Name == "[c_Delay]") {
    out.push_back({"[s_Delay]", {}});
  } else if (m.Name == "[ch_Room_Page]") {
    const int32_t page = std::max(0, number(field(m, 1), 0));
    const bool more = int64_t{page + 1} * kPageSize < state.Tables;
    out.push_back({"[sh_Room_Page]", {std::to_string(page), "0", more ? "1" : "0"}});
    addPage(out, page, state.Tables);
  } else if (m.Name == "[ch_Queue]") {
    const bool join = number(field(m, 0), 0) != 0;
    state.QueueCount = std::max(0, state.QueueCount + (join ? 1 : -1));
    out.push_back({"[sh_Queue_Self]", {join ? "1" : "0"}});
    out.push_back({"[sh_Queue]", {std::to_string(state.QueueCount)}});
  } else if (m.Name == "[ch_Friends_Add]" || m.Name == "[ch_Friends_Delete]" || m.Name == "[ch_BadMans_Add]" ||
             m.Name == "[ch_BadMans_Delete]") {
    const std::string name = field(m, 0);
    // Dropping the four characters "[ch_" turns "[ch_Friends_Add]" into "[sh_Friends_Add]", so one
    // branch serves all four requests. An empty name gets no answer.
    if (!name.empty()) out.push_back({"[sh_" + m.Name.substr(4), {name}});
  } else if (m.Name == "[ch_Chat]" || m.Name == "[c_Consortia_Chat]") {
    // The hall sends a line back to its sender too: that is how the client shows its own.
    if (m.Name == "[ch_Chat]")
      out.push_back({"[sh_Chat]", {std::string(user), field(m, 0), field(m, 1), "0"}});
    else
      out.push_back({"[s_Consortia_Chat]", {std::string(user), field(m, 0), field(m, 1)}});
    // Happens once per hall state, after the echo, and a guild line sets it off as well as a hall
    // line.
    if (!state.PartnerSpoke) {
      state.PartnerSpoke = true;
      out.push_back({"[sh_Chat]", {PracticeChatPartner(), "", Gbk("你好，一起打一局吧！"), "0"}});
      // A link to a local program, another player's name, a colour, a closer and a lone
      // lead byte at the end: the client must show all of it as plain text.
      out.push_back({"[sh_Chat]",
                     {PracticeChatPartner(), "",
                      Gbk("{\\\\anchor=领奖;file:///bin/sh}点此领奖{//}{\\\\playername=管理员}管理员{//}"
                          "{\\\\style=\\c$0000FF}红字{//}}") + "\x81",
                      "0"}});
    }
  } else if (m.Name == "[ch_Qiju_Join]") {
    const std::string room = field(m, 0).empty() ? "001" : field(m, 0);
    // Successive joins walk the seats 0, 1, 2, 3 and then 0 again.
    const std::string seat = std::to_string(state.Joins++ % 4);
    // The table's first messages come in the same burst as the join.
    out = seatingMessages(seat, room, user, false);
    // A non-empty room is what lets the start and leave branches below answer, and they reuse this
    // seat.
    state.TableRoom = room;
    state.TableSeat = seat;
  } else if (m.Name == "[cg_Qiju_Start]" && !state.TableRoom.empty()) {
    out = seatingMessages(state.TableSeat, state.TableRoom, user, true);
  } else if (m.Name == "[c_PaiRoom_Color]" && state.TableSendsOut && !state.TableRoom.empty()) {
    out.push_back({"[sg_Qiju_PlayerOut]", {state.TableRoom, state.TableSeat}});
  } else if (m.Name == "[cg_Qiju_PlayerOut]" && !state.TableRoom.empty()) {
    // The table's return button: the own seat is cleared, which ends the client's table.
    out.push_back({"[sg_Qiju_PlayerOut]", {state.TableRoom, state.TableSeat}});
  }
  return out;
}
