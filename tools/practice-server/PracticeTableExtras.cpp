// What the practice table adds during the guided hand, after the bury and before the first
// trick: the server playing for the player until the player cancels it, chat, the player's
// pet, a guild invitation, and a guild match with two cups. The substitute's overlay is gone
// before the rest comes: the client shows what arrives at once, and the pet's messages wait
// for each other's animations while later ones are handed out.

#include <map>
#include <string>
#include <vector>

#include "net/GameMessageFormat.h"
#include "platform/TextCodec.h"
#include "tools/practice-server/PracticeScript.h"
#include "tools/practice-server/PracticeTable.h"

namespace {

std::string joinedFields(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? "{/#13/}" : "") + fields[i];
  return text;
}

struct ExtraLines {
  std::string text;
  void recv(const std::string& name, const std::vector<std::string>& fields) {
    text += "00:00:00 Received:0000" + name + joinedFields(fields) + "\n";
  }
  void expect(const std::string& name, const std::vector<std::string>& fields) {
    text += "00:00:00 Send    : " + name + joinedFields(fields) + "\n";
  }
  void comment(const std::string& line) { text += "# " + line + "\n"; }
};

// "2026-12-19 10:mm:ss", second seconds after ten o'clock.
std::string replayStamp(int32_t second) {
  auto two = [](int32_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  return "2026-12-19 " + two(10 + second / 3600) + ":" + two(second / 60 % 60) + ":" + two(second % 60);
}

}  // namespace

std::string PracticeGuildName() { return Gbk("红枫"); }
std::string PracticeGuildPlayer() { return Gbk("玩家2"); }
std::string PracticePetName() { return Gbk("小K"); }

std::string PracticeGuidedExtrasScript() {
  const std::string room = "{room}";
  const std::string own = std::to_string(TGuidedHand::kOwnSeat);
  const std::string pet = PracticePetName();
  const TGuidedHand& hand = PracticeGuidedHand();
  ExtraLines s;
  s.comment("Around the game: the server plays for the player until the player cancels it.");
  s.recv("[sg_Svr_Replace]", {room, own, "1"});
  s.expect("[cg_Svr_Replace]", {room, own, "0"});
  s.recv("[sg_Svr_Replace]", {room, own, "0"});
  s.comment("Two chat lines, the second one to the player.");
  s.recv("[sg_Chat]", {room, hand.Names[1], "", Gbk("大家好，好好打！"), "0"});
  s.recv("[sg_Chat]", {room, PracticeGuildPlayer(), "{name}", Gbk("该你了，加油！"), "0"});
  s.comment("The player's pet: an egg that hatches, may be fed (its feed value 100), is fed 500 and spits 2000.");
  s.recv("[s_Pet_Info]", {"{name}", pet, kPracticePetKind, "0", "0", "100", "1", "1.0"});
  s.recv("[s_Pet_Info]", {"{name}", pet, kPracticePetKind, "1", "20", "100", "1", "1.0"});
  s.recv("[s_Pet_Feed_Select]", {"{name}", pet, "1", "100"});
  s.recv("[s_Pet_Feed]", {"{name}", pet, "500"});
  s.recv("[s_Pet_SpitMoney]", {"{name}", pet, "", "2000"});
  s.comment("A guild invitation, answered either way.");
  s.recv("[s_Consortia_Invite]", {PracticeGuildPlayer(), PracticeGuildName(), "{name}", Gbk("会长")});
  s.expect("[c_Consortia_ReplyInvite]", {PracticeGuildPlayer(), PracticeGuildName(), "{name}", "*"});
  s.comment("A guild match: its board, the start, points, two cups in a row for the guild at the table, the end.");
  s.recv("[sg_Consortia_MatchInfo]", {"DaYingJia", "1", "0", "1"});
  s.recv("[sg_Consortia_Repute]", {"1200"});
  s.recv("[sg_Consortia_MatchCountDown]", {"", "600"});
  s.recv("[sg_Consortia_MatchStart]", {""});
  s.recv("[sg_Consortia_GainPoint]", {"5"});
  s.recv("[sg_Consortia_MatchComplete]", {"DaYingJia", "5", PracticeGuildName()});
  s.recv("[sg_Consortia_MatchComplete]", {"Pk", "3", PracticeGuildName()});
  s.recv("[sg_Consortia_MatchEnd]", {"DaYingJia"});
  return s.text;
}

std::string PracticeGuidedHandWithExtrasScript() {
  std::string script = PracticeGuidedHandScript();
  const std::string play = PracticeGuidedPlayScript();
  const size_t at = script.find(play);
  script.insert(at == std::string::npos ? script.size() : at, PracticeGuidedExtrasScript());
  return script;
}

std::string PracticeGuidedReplayId(const std::string& room) { return "20261219_1000_PRACTICE_100_" + room + "_1"; }

std::string PracticeGuidedReplayText(const std::string& room, const std::string& name) {
  const TScript script = ParseScript(PracticeGuidedHandScript());
  const std::map<std::string, std::string> values = {
      {"room", room}, {"name", name}, {"seat", std::to_string(TGuidedHand::kOwnSeat)}};
  std::string text;
  int32_t second = 0;
  bool paced = false;
  for (const TScriptStep& step : script.Steps) {
    if (step.What != TScriptStep::Kind::Send) continue;
    std::string message = ExpandPlaceholders(step.Text, values);
    const std::string messageName = ParseGameMessage(message).Name;
    // Seating and deal at once, then a message a second, as a table plays.
    if (messageName == "[sg_JiaoFen_Select]") paced = true;
    if (paced) ++second;
    if (!text.empty()) text += "\r\n";
    // The script's texts keep their carriage returns written as the stored form writes them.
    text += replayStamp(second) + " Received: " + message;
    if (messageName == "[sg_Win_Balance]") break;
  }
  return text;
}
