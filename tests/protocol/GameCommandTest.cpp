// The table's builders: each call's exact text, and the same text read back by the
// message parser into the fields the table meant.
#include "protocol/ClientCommand_Game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/GameMessageFormat.h"
#include "protocol/ReenterState.h"

namespace {

// Each case makes one call and checks it twice: the raw text must match to the byte, and the
// parser must turn that text back into the expected fields.
TEST(GameCommands, EachBuilderSendsItsExactText) {
  TGameCommand command;
  std::vector<std::string> sent;
  // The view does not own its characters, so the text is copied into sent.
  command.OnSend = [&](std::string_view text) { sent.emplace_back(text); };
  // Fields are separated by a carriage return, so the line break in this chat would split it in
  // two. The four chat builders are expected to turn each run of blanks and breaks into one blank,
  // giving "a b c".
  const std::string chat = "a   b\r\nc";
  struct Case {
    std::function<void()> call;
    std::string text;
    std::vector<std::string> fields;  // as the parser reads the text back
  };
  // OnConsortiaChat and OnGroupChat take T1 but leave it out of the message. An empty card list
  // still sends its field: the text ends in a separator and is read back with "" as the fourth
  // field.
  const std::vector<Case> cases = {
      {[&] { command.SendChat("T1", "bob", chat); }, "0000[cg_Chat]T1\rbob\ra b c", {"T1", "bob", "a b c"}},
      {[&] { command.SendChannelChat("T1", chat, 7); }, "0000[c_Channel_Chat]T1\ra b c\r7", {"T1", "a b c", "7"}},
      {[&] { command.OnConsortiaChat("T1", "g", chat); }, "0000[c_Consortia_Chat]g\ra b c", {"g", "a b c"}},
      {[&] { command.OnGroupChat("T1", "g", chat); }, "0000[c_Group_Chat]g\ra b c", {"g", "a b c"}},
      {[&] { command.SendChooseSeat("T1", 2, -1); }, "0000[cg_Choose_Seat]T1\r2\r-1", {"T1", "2", "-1"}},
      {[&] { command.SendQijuStart("T1", 3); }, "0000[cg_Qiju_Start]T1\r3", {"T1", "3"}},
      {[&] { command.SendQijuPlayerOut("T1", "me", 3); }, "0000[cg_Qiju_PlayerOut]T1\rme\r3", {"T1", "me", "3"}},
      {[&] { command.SendForceClose(); }, "0000[cg_Force_Close]", {}},
      {[&] { command.SendSvrReplace("T1", 1, 0); }, "0000[cg_Svr_Replace]T1\r1\r0", {"T1", "1", "0"}},
      {[&] { command.SendPetFeed("rex"); }, "0000[c_Pet_Feed]rex", {"rex"}},
      {[&] { command.SendPetPropertyAdd("me", "rex", 2); }, "0000[c_Pet_Property_Add]me\rrex\r2", {"me", "rex", "2"}},
      {[&] { command.SendPaiRoomColor(255); }, "0000[c_PaiRoom_Color]255", {"255"}},
      {[&] { command.SendUpdatePlayerGrade("bob"); }, "0000[c_Update_Player_Grade]bob", {"bob"}},
      {[&] { command.SendUpdatePlayerMoney("bob"); }, "0000[c_Update_Player_Money]bob", {"bob"}},
      {[&] { command.AddFriend("bob"); }, "0000[ch_Friends_Add]bob", {"bob"}},
      {[&] { command.DeleteFriend("bob"); }, "0000[ch_Friends_Delete]bob", {"bob"}},
      {[&] { command.AddBadMan("bob"); }, "0000[ch_BadMans_Add]bob", {"bob"}},
      {[&] { command.DeleteBadMan("bob"); }, "0000[ch_BadMans_Delete]bob", {"bob"}},
      {[&] { command.SendJiaoFenSelect("T1", 0, 85); }, "0000[cg_JiaoFen_Select]T1\r0\r85", {"T1", "0", "85"}},
      {[&] { command.SendJiaoFenSelect("T1", 0, -5); }, "0000[cg_JiaoFen_Select]T1\r0\r-5", {"T1", "0", "-5"}},
      {[&] { command.SendJiaoZhuSelect("T1", 0, 4); }, "0000[cg_JiaoZhu_Select]T1\r0\r4", {"T1", "0", "4"}},
      {[&] { command.SendBasePai("T1", 0, {5, 18, 44}); }, "0000[cg_Base_Pai]T1\r0\r5;18;44", {"T1", "0", "5;18;44"}},
      {[&] { command.SendDaPai("T1", 0, 12, {31, 53}); }, "0000[cg_Da_Pai]T1\r0\r12\r31;53",
       {"T1", "0", "12", "31;53"}},
      {[&] { command.SendDaPai("T1", 0, 12, {}); }, "0000[cg_Da_Pai]T1\r0\r12\r", {"T1", "0", "12", ""}},
      {[&] { command.SendGiveUp("T1", 2); }, "0000[cg_GiveUp]T1\r2", {"T1", "2"}},
  };
  for (const Case& c : cases) {
    sent.clear();
    c.call();
    // An assertion that ends the test, because sent[0] is read next and must exist.
    ASSERT_EQ(sent, std::vector<std::string>{c.text});
    TParsedGameMessage parsed = ParseGameMessage(sent[0]);
    // Skips the four-character prefix and keeps the name with its brackets. In "0000[cg_Chat]T1"
    // the closing bracket is at 12, so the length is 12 - 3 = 9.
    EXPECT_EQ(parsed.Name, c.text.substr(4, c.text.find(']') - 3));
    EXPECT_EQ(parsed.Fields, c.fields) << c.text;
  }
}

TEST(GameCommands, StartRaisesTheStartedFlagEvenWhenNothingCanBeSent) {
  // Flag and counter live outside the command object, so both are zeroed first to make the change
  // visible.
  SetGameStartedFlag(0);
  SetReenterCount(0);
  TGameCommand command;  // no OnSend: the message is dropped
  command.SendQijuStart("T1", 0);
  EXPECT_EQ(GetGameStartedFlag(), 1);
  EXPECT_EQ(GetReenterCount(), 4);
  // Puts the shared values back so that later tests do not find a started game.
  SetGameStartedFlag(0);
  SetReenterCount(0);
}

}  // namespace
