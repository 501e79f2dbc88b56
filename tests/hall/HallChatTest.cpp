// The chat bar on the hall screen: the history loaded once, the memo's clear emptying the
// hall's history, the send events the document sets after the start, the guild channel and
// the user list's sources from the hall data, and its request and refresh paths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hall/ChatSprite.h"
#include "hall/ChatState.h"
#include "model/ConsortiaLeagueData.h"
#include "platform/TextCodec.h"
#include "tests/hall/HallScreenFixture.h"

namespace {

// Drives the chat bar through a started hall, with the hall's data as the source and the memo, the
// send events and the user list as the places to look. The data goes in before Start, which loads
// the history and asks for the guild members; lines, events and clicks follow. This helper parses
// each paragraph's markup and keeps just the text, so the expected lines need no styles, and
// markup typed by a player still shows as characters.
std::vector<std::string> shownLines(VChatMemoSprite& memo) {
  VDocument& document = memo.GetText()->GetDocument();
  std::vector<std::string> lines;
  for (const auto& p : document.Paragraphs) {
    std::string text;
    for (const auto& run : VParseText::Parse(p->Text, *document.DefaultAttribute)) text += run->Text;
    lines.push_back(text);
  }
  return lines;
}

// The shared chat state and the expanded groups outlive a hall. Were a group of kinds 0 to 5 left
// collapsed, a later test would not find the rows it lists.
struct THallChatFixture : THallScreenFixture {
  ~THallChatFixture() {
    ChatSharedState() = TChatSharedState{};
    for (uint8_t k = 0; k < 6; ++k) VChatUserListSprite::SetGroupExpanded(k, true);
  }
  VHallChatSprite& chat() { return *hall->ChatTool(); }
};

TEST(HallChat, TheHistoryIsLoadedOnceAndNewLinesFollowIt) {
  THallChatFixture f;
  f.data.Chat().AddLine("amy", "", "earlier", 0, 0);
  f.data.Chat().AddLine("bob", "me", "to you", 5, 1);
  f.Start();
  const std::string header = "----------------<" + Gbk("大厅") + ">-----------------";
  VChatMemoSprite& memo = *f.chat().GetMemo();
  EXPECT_EQ(shownLines(memo), (std::vector<std::string>{"amy" + Gbk(" 说：") + "earlier",
                                                         Gbk("[好友] ") + "bob" + Gbk(" 对 ") + "me" + Gbk(" 说：") + "to you",
                                                         header}));
  EXPECT_EQ(memo.GetSelfName(), "me");
  f.hall->AddChatLine("cid", "", "{\\\\anchor=x;file:///bin/sh}now{//}", 0, false);
  const std::vector<std::string> lines = shownLines(memo);
  // Two lines of history, the hall's header and the new line make four.
  ASSERT_EQ(lines.size(), 4u) << "the history is not loaded a second time";
  EXPECT_EQ(lines.back(), "cid" + Gbk(" 说：") + "{\\\\anchor=x;file:///bin/sh}now{//}");
  // The memo's clear empties the hall's history too.
  f.chat().GetMemo()->GetClearButton()->Click();
  EXPECT_EQ(f.data.Chat().Count(), 0);
  EXPECT_TRUE(shownLines(memo).empty());
}

TEST(HallChat, SendingGoesThroughTheDocumentsEventsByChannel) {
  THallChatFixture f;
  TtagUser own = HallUser("me");
  own.Consortia.Name = "Owls";
  f.data.Users().AddOrUpdate(own, false);
  f.Start();
  std::vector<std::string> sent;
  f.hall->SetOnChat([&](const std::string& a, const std::string& b, const std::string& c) {
    sent.push_back("chat(" + a + "|" + b + "|" + c + ")");
  });
  f.hall->SetOnConsortiaChat([&](const std::string& a, const std::string& b, const std::string& c) {
    sent.push_back("guild(" + a + "|" + b + "|" + c + ")");
  });
  VHallChatSprite& chat = f.chat();
  EXPECT_TRUE(chat.GetGuildChannelEnabled());
  // The target is set once and has to survive the first send and the change of channel, as amy
  // appears in both events.
  chat.GetTargetField()->SetText("amy");
  chat.GetTextField()->SetText("hello");
  chat.Send();
  chat.GetChannelButton()->Click();  // to the guild channel
  chat.GetTextField()->SetText("owls");
  chat.Send();
  EXPECT_EQ(sent, (std::vector<std::string>{"chat(|amy|hello)", "guild(|amy|owls)"}));
  EXPECT_FALSE(chat.GetAddFriendButton()->GetVisible());
}

TEST(HallChat, TheUserListShowsTheHallsGuildFriendsAndContacts) {
  THallChatFixture f;
  TtagUser own = HallUser("me");
  own.Consortia.Name = "Owls";
  f.data.Users().AddOrUpdate(own, false);
  f.data.Users().AddOrUpdate(HallUser("amy"), false);
  // bea is a friend but not among the hall's users, so she gets no row below. amy is both, and
  // stands under the friends without appearing again among the contacts, where the own name and
  // the second dan are dropped too.
  f.data.Friends().SetFriends({"amy", "bea"}, {});
  f.data.NameList() = {"me", "amy", "dan", "dan", "eve"};
  f.Start();
  // The start asked for the guild members once.
  EXPECT_EQ(std::count(f.listener.Calls.begin(), f.listener.Calls.end(), "ConsortiaLeaguer(me|Owls)"), 1);
  VChatUserListSprite* users = f.chat().GetUserList();
  // Bits 0, 2 and 5 are set, and these are the kinds whose headers appear below: #2, #5 and #0.
  EXPECT_EQ(users->GetFilter(), 0x25);

  bool added = false;
  f.data.TaskProps().GetLeagueList().AddOrUpdateByName(ParseConsortiaLeagueData("gus,lead,9"), added);
  f.hall->RefreshLeagueList(0, 0);
  std::vector<std::string> rows;
  for (const TChatUserData& row : users->GetRows()) rows.push_back(row.Header ? "#" + std::to_string(row.Kind) : row.Name);
  EXPECT_EQ(rows, (std::vector<std::string>{"#2", "gus", "#5", "amy", "#0", "dan", "eve"}));

  // The button asks again only after a minute, and the contacts are refreshed first.
  f.data.NameList().push_back("fay");
  f.chat().GetUserListButton()->Click();
  EXPECT_EQ(std::count(f.listener.Calls.begin(), f.listener.Calls.end(), "ConsortiaLeaguer(me|Owls)"), 1);
  EXPECT_EQ(users->GetRows().back().Name, "fay");
  // One past the waiting time by the fixture's own clock, so the next click may ask again without
  // the test waiting.
  f.tick += kGuildMemberRequestMs + 1;
  f.chat().GetUserListButton()->Click();
  EXPECT_EQ(std::count(f.listener.Calls.begin(), f.listener.Calls.end(), "ConsortiaLeaguer(me|Owls)"), 2);
  EXPECT_TRUE(users->GetVisible());
}

}  // namespace
