// What the practice table adds during the guided hand, after the bury and before the first
// trick: chat, the player's pet, the server playing for the player until the player cancels
// it, a guild invitation, and a guild match with two cups.

#include <string>
#include <vector>

#include "platform/TextCodec.h"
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
  s.comment("Around the game: two chat lines, the second one to the player.");
  s.recv("[sg_Chat]", {room, hand.Names[1], "", Gbk("大家好，好好打！"), "0"});
  s.recv("[sg_Chat]", {room, PracticeGuildPlayer(), "{name}", Gbk("该你了，加油！"), "0"});
  s.comment("The player's pet: an egg that hatches, is fed 500 and spits money in units of 100.");
  s.recv("[s_Pet_Info]", {"{name}", pet, kPracticePetKind, "0", "0", "100", "1", "1.0"});
  s.recv("[s_Pet_Info]", {"{name}", pet, kPracticePetKind, "1", "20", "100", "1", "1.0"});
  s.recv("[s_Pet_Feed_Select]", {"{name}", pet, "1", "100"});
  s.recv("[s_Pet_Feed]", {"{name}", pet, "500"});
  s.recv("[s_Pet_SpitMoney]", {"{name}", pet, "", "2000"});
  s.comment("The server plays for the player until the player cancels it.");
  s.recv("[sg_Svr_Replace]", {room, own, "1"});
  s.expect("[cg_Svr_Replace]", {room, own, "0"});
  s.recv("[sg_Svr_Replace]", {room, own, "0"});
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
