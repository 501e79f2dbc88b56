// The hall link's builders and the chat-text cleaning.
#include "protocol/HallCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/TextCodec.h"

namespace {

// The total pins the size of the table, so adding or dropping a character fails here even when the
// sampled units still pass.
TEST(ChatText, AllowedCharacterTable) {
  EXPECT_EQ(AllowedCharCount(), 22322u);
  struct Case {
    char16_t unit;
    bool blank;
  };
  // Control characters do not all count as blank: 0x0001, 0x0008, 0x000B and 0x001B are kept,
  // while 0x0000, tab, line feed, carriage return, 0x001C and 0x001F are blank. Close pairs such
  // as 0x00A1 (blank) and 0x00A2 (kept) catch a table shifted by one.
  const std::vector<Case> cases = {
      {u'A', false},  {0x0001, false}, {0x0008, false}, {0x000B, false}, {0x001B, false}, {u'~', false},
      {0x0000, true}, {0x0009, true},  {0x000A, true},  {0x000D, true},  {0x001C, true},  {0x001F, true},
      {0x0020, true}, {0x007F, true},  {0x3000, true},  {0x0080, true},  {0xD800, true},  {0xE000, true},
      {0xFFFF, true}, {0x00A2, false}, {0x20AC, false}, {0xFA2D, false},  {0x4E2D, false},
      {0x00A4, false}, {0x00A1, true}, {0x3192, false},  {0x00C2, true},
  };
  for (const Case& c : cases) {
    // The failing unit is printed in decimal, so u'A' shows as 65.
    SCOPED_TRACE(std::to_string(c.unit));
    EXPECT_EQ(IsBlankChar(c.unit), c.blank);
  }
}

TEST(ChatText, RunsOfBlanksCollapse) {
  struct Case {
    std::u16string in, out;
  };
  // A run of blanks becomes one space and is not trimmed at either end, so "  a b " keeps one
  // leading and one trailing space. The last case passes a length of 3 because a plain literal
  // would end at the embedded zero.
  const std::vector<Case> cases = {
      {u"a  \tb", u"a b"},
      {u"  a b ", u" a b "},
      {u" \t\r\n", u" "},
      {u"", u""},
      {u"line1\r\nline2", u"line1 line2"},
      {u"a\u3000\u3000b", u"a b"},
      {u"\u0001x\u0001", u"\u0001x\u0001"},
      {u"\u4E2D\uE000\u6587", u"\u4E2D \u6587"},
      {std::u16string(u"a\0b", 3), u"a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(CollapseBlanks(c.in), c.out);

  // The byte-string form takes GBK text: two ideographic spaces shrink to one ASCII space, and so
  // does the line break. A lone tab gives a space, not an empty string.
  EXPECT_EQ(CollapseChatText(Gbk("你好　　世界\r\n!")), Gbk("你好 世界 !"));
  EXPECT_EQ(CollapseChatText(""), "");
  EXPECT_EQ(CollapseChatText("\t"), " ");
}

TEST(HallCommands, EachBuilderSendsItsExactText) {
  THallCommand command;
  std::vector<std::string> sent;
  // The view is copied into a string, since the text behind it need not outlive the callback.
  command.OnSend = [&](std::string_view text) { sent.emplace_back(text); };
  // The carriage return separates fields on this link, so one left inside chat text would read as
  // a field break. Cleaning turns the final "\r\n" into the single trailing space of the expected
  // text.
  const std::string chat = "hi  \t there\r\n";
  const std::string cleaned = "hi there ";
  struct Case {
    std::function<void()> call;
    std::string text;
  };
  // SendRaw alone goes out under 1111 and keeps its bytes as given; the other builders use 0000.
  // Empty fields keep their separators, as in "c\r\r0", and a bool is written as 1 or 0.
  const std::vector<Case> cases = {
      {[&] { command.SendRaw("[ch_Logon]a\r\x80\x01"); }, "1111[ch_Logon]a\r\x80\x01"},
      {[&] { command.SendLiving(); }, "0000[ch_Living]"},
      {[&] { command.SendDelay(); }, "0000[c_Delay]"},
      {[&] { command.SendAutoJoin(); }, "0000[ch_Auto_Join] "},
      {[&] { command.AddFriend("bo b"); }, "0000[ch_Friends_Add]bo b"},
      {[&] { command.DeleteFriend("bob"); }, "0000[ch_Friends_Delete]bob"},
      {[&] { command.AddBadMan("bob"); }, "0000[ch_BadMans_Add]bob"},
      {[&] { command.DeleteBadMan("bob"); }, "0000[ch_BadMans_Delete]bob"},
      {[&] { command.SendChat("bob", chat); }, "0000[ch_Chat]bob\r" + cleaned},
      {[&] { command.SendConsortiaChat("g", chat); }, "0000[c_Consortia_Chat]g\r" + cleaned},
      {[&] { command.SendGroupChat("g", chat); }, "0000[c_Group_Chat]g\r" + cleaned},
      {[&] { command.SendChannelChat("c", chat, 255); }, "0000[c_Channel_Chat]c\r" + cleaned + "\r255"},
      {[&] { command.SendChannelChat("c", "", 0); }, "0000[c_Channel_Chat]c\r\r0"},
      {[&] { command.SendConsortiaInvite("a", "b", "c"); }, "0000[ch_Consortia_Invite]a\rb\rc"},
      {[&] { command.SendConsortiaLeaguer("a", "b"); }, "0000[ch_Consortia_Leaguer]a\rb"},
      {[&] { command.SendConsortiaReplyInvite("a", "b", "c", true); }, "0000[c_Consortia_ReplyInvite]a\rb\rc\r1"},
      {[&] { command.SendConsortiaReplyInvite("a", "b", "c", false); }, "0000[c_Consortia_ReplyInvite]a\rb\rc\r0"},
      {[&] { command.SendGroupInvite("bob"); }, "0000[ch_Group_Invite]bob"},
      {[&] { command.SendGroupInviteResult("bob", 1); }, "0000[ch_Group_Invite_Result]bob\r1"},
      {[&] { command.SendGroupInviteResult("bob", -1); }, "0000[ch_Group_Invite_Result]bob\r-1"},
      {[&] { command.SendGroupBreak(); }, "0000[ch_Group_Break]"},
      {[&] { command.SendGroupQueue(-128); }, "0000[ch_Group_Queue]-128"},
      {[&] { command.SendGroupUserList(); }, "0000[ch_Group_UserList]"},
      {[&] { command.SendQueue(200); }, "0000[ch_Queue]200"},
      {[&] { command.SendQijuCreate("t", "", "p"); }, "0000[ch_Qiju_Create]t\r\rp"},
      {[&] { command.SendQijuJoin("t", "2", "p"); }, "0000[ch_Qiju_Join]t\r2\rp"},
      {[&] { command.SendRoomPage(10, 3); }, "0000[ch_Room_Page]10\r3"},
      {[&] { command.SendUpdatePlayerGrade("bob"); }, "0000[c_Update_Player_Grade]bob"},
      {[&] { command.SendUpdatePlayerMoney("bob"); }, "0000[c_Update_Player_Money]bob"},
  };
  for (const Case& c : cases) {
    // Clearing first lets the comparison with a one-element list prove that a call sends exactly
    // once.
    sent.clear();
    c.call();
    EXPECT_EQ(sent, std::vector<std::string>{c.text});
  }

  // The serial source is shared by the whole process, so it is set just for this logon and reset
  // before the check. The serial becomes the fifth field, eight hex digits with the leading zero
  // kept.
  SetMachineSerialSource([] { return kUnreadableMachineSerial; });
  command.Logon("bob", "QUILTWARDENPROX", "1.26", "KRT", 10);
  SetMachineSerialSource(nullptr);
  EXPECT_EQ(sent.back(), "0000[ch_Logon]bob\rQUILTWARDENPROX\r1.26\rKRT\r075BCD15\r10");
}

TEST(HallCommands, DetachedBuilderAndSharedRoutines) {
  THallCommand command;
  command.SendLiving();  // no OnSend: dropped
  std::vector<std::string> sent;
  command.OnSend = [&](std::string_view text) { sent.emplace_back(text); };
  // Calling an empty std::function throws, so a builder has to test OnSend before using it. Chat
  // sent after the callback is cleared must vanish without an exception.
  command.OnSend = nullptr;  // cleared between the logon stages
  command.SendChat("a", "b");
  EXPECT_TRUE(sent.empty());

  // The friend routines work on any builder.
  TClientCommandBase other;
  other.OnSend = [&](std::string_view text) { sent.emplace_back(text); };
  // These free functions take the builder as an argument and give the same texts as the friend
  // methods of THallCommand in the table above.
  SendFriendsAdd(other, "x");
  SendFriendsDelete(other, "x");
  SendBadMansAdd(other, "x");
  SendBadMansDelete(other, "x");
  EXPECT_EQ(sent, (std::vector<std::string>{"0000[ch_Friends_Add]x", "0000[ch_Friends_Delete]x",
                                            "0000[ch_BadMans_Add]x", "0000[ch_BadMans_Delete]x"}));
}

}  // namespace
