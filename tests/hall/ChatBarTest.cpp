// The chat bar and its pop-ups: sending and the empty-text warning, the channel cycle with
// and without a guild, what carries from one bar to the next, fading by a fake cursor, the
// hall's variant, and the user list, channel list, phrases and three-slice box.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "hall/ChatSprite.h"
#include "hall/ChatState.h"
#include "model/ConsortiaLeagueData.h"
#include "model/InHallType_.h"
#include "platform/TextCodec.h"
#include "sprites/Animations.h"
#include "tests/hall/HallTestKit.h"

namespace {

// Handed to LoadGame by makeBar, and directly by the three-slice box test, which builds no bar.
const std::vector<std::string> kChatLists = {"pic\\SystemTool\\SystemTool.xml", "pic\\Chat\\Chat.xml"};

using TSent = std::tuple<std::string, std::string, std::string>;

// Joins the text of all runs the parser makes of one paragraph, so the result can be compared
// without its markup. A paragraph index out of range throws from at().
std::string shownText(VMemoSprite& memo, int32_t paragraph) {
  VDocument& document = memo.GetDocument();
  std::string text;
  for (const auto& run : VParseText::Parse(document.Paragraphs.at(static_cast<size_t>(paragraph))->Text,
                                           *document.DefaultAttribute))
    text += run->Text;
  return text;
}

// Owns nothing of the bar itself: the engine's sprite tree does, and bar is only a borrowed
// pointer into it. The sends are recorded in two lists, so a test can tell which event fired.
class ChatBarTest : public HallKitTest {
 protected:
  template <typename T = VChatSprite>
  T& makeBar(bool fadeWholeBar = true) {
    // Only the first call loads the game. A second bar in the same test is added to the same
    // engine, which is what the carry-over tests need.
    if (!game) LoadGame(kChatLists);
    bar = game->GetEngine().AddSprite(std::make_unique<T>(*game, fadeWholeBar));
    bar->SetOnSend([this](const std::string& a, const std::string& b, const std::string& c) { sent.emplace_back(a, b, c); });
    bar->SetOnSendGuild([this](const std::string& a, const std::string& b, const std::string& c) {
      guildSent.emplace_back(a, b, c);
    });
    return static_cast<T&>(*bar);
  }
  // The bar and its top-level parts go, as when the scene ends.
  void dropBar() {
    // Clears the whole root and not just the bar, because parts such as the memo are top-level
    // sprites too. References to the old bar are dead after this.
    game->GetEngine().GetRoot().ClearChildren();
    bar = nullptr;
  }
  void tick(int ms) { game->GetEngine().Tick(static_cast<uint32_t>(ms)); }
  // The channel, target, fade and expanded groups live outside any bar, so they would carry into
  // the next test. They are reset after the game is gone, so that nothing done while the sprites
  // are destroyed can change them again.
  void TearDown() override {
    bar = nullptr;
    game.reset();
    ChatSharedState() = TChatSharedState{};
    VChatMemoSprite::SetSavedExpanded(false);
    // Group kinds run from 0 to 5; the tests use 0 for contacts, 2 for the guild and 5 for
    // friends.
    for (uint8_t k = 0; k < 6; ++k) VChatUserListSprite::SetGroupExpanded(k, true);
    HallKitTest::TearDown();
  }
  VChatSprite* bar = nullptr;
  std::vector<TSent> sent, guildSent;
};

TEST_F(ChatBarTest, AnEmptyTextWarnsInGreyAndSendsNothing) {
  VChatSprite& b = makeBar();
  b.GetSendButton()->Click();
  EXPECT_TRUE(sent.empty());
  // The warning goes to the bar's own history memo, not through a send event, so sent stays empty.
  VMemoSprite& memo = *b.GetMemo()->GetText();
  ASSERT_EQ(memo.GetDocument().Paragraphs.size(), 1u);
  EXPECT_EQ(shownText(memo, 0), Gbk("聊天内容不能为空。"));
  const auto runs = VParseText::Parse(memo.GetDocument().Paragraphs[0]->Text, *memo.GetDocument().DefaultAttribute);
  // A single run means that the one colour checked below covers the whole warning.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->Attribute->GetFont().GetColor(), ColorToARGBColor32(0x98ACA5));
}

TEST_F(ChatBarTest, SendPicksTheEventByChannelAndEmptiesTheFieldOnlyWhenSent) {
  VChatSprite& b = makeBar();
  b.SetSelfName("room 7");
  // The target loses its outer spaces when sent, while the message keeps its own: "  bob " goes
  // out as "bob", " hello " unchanged.
  b.GetTargetField()->SetText("  bob ");
  b.GetTextField()->SetText(" hello ");
  b.Send();
  EXPECT_EQ(sent, (std::vector<TSent>{{"room 7", "bob", " hello "}}));
  EXPECT_EQ(b.GetTextField()->GetText(), "");

  // Enter in the text field sends as well; channel 5 (a friend picked) uses the default.
  b.UserPicked("amy", 5);
  b.GetTextField()->SetText("hi");
  uint16_t enter = 13;
  b.GetTextField()->KeyDown(enter, 0);
  EXPECT_EQ(sent.back(), (TSent{"room 7", "amy", "hi"}));

  // The event follows the current channel alone: this test never enables the guild channel, yet 2
  // still sends through the guild event. The target "amy" stays from the pick before.
  b.ChannelPicked(2);
  b.GetTextField()->SetText("guild");
  b.GetSendButton()->Click();
  EXPECT_EQ(guildSent, (std::vector<TSent>{{"room 7", "amy", "guild"}}));

  // Without an event for the channel nothing happens and the text stays.
  b.SetOnSendGuild(nullptr);
  b.GetTextField()->SetText("kept");
  b.Send();
  EXPECT_EQ(b.GetTextField()->GetText(), "kept");
  EXPECT_EQ(guildSent.size(), 1u);
  // The two are "hello" and "hi"; the text without a guild event did not fall back to the default
  // one.
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(ChatBarTest, TheChannelButtonCyclesThroughTheEnabledChannels) {
  VChatSprite& b = makeBar();
  VChannelButtonSprite* button = b.GetChannelButton();
  for (int i = 0; i < 4; ++i) {
    button->Click();
    // Only channel 0 is enabled, so each step wraps round to it.
    EXPECT_EQ(b.GetChannel(), 0) << "no guild: always the default channel";
  }
  b.SetGuildChannelEnabled(true);
  // One bit for each channel: bits 0 and 2 give 1 + 4 = 5.
  EXPECT_EQ(b.GetChannelList()->GetEnabledMask(), 5);
  // One bit for each group kind: contacts 0x01, guild 0x04 and friends 0x20 make 0x25. Without the
  // guild 0x21 is left.
  EXPECT_EQ(b.GetUserList()->GetFilter(), 0x25);
  // From 0 the step passes over the disabled 1 to 2, and from 2 it wraps to 0. Channel 5 is not in
  // the mask, so the button never lands on it.
  const uint8_t expected[] = {2, 0, 2, 0};
  for (uint8_t channel : expected) {
    button->Click();
    EXPECT_EQ(b.GetChannel(), channel);
    // Each step is written to the shared state at once, which is where the next bar finds it.
    EXPECT_EQ(ChatSharedState().Channel, channel);
    EXPECT_EQ(button->GetFrameIndex(), channel == 2 ? 1 : 0) << "guild look on channel 2 only";
  }
  // A friend's channel 5 steps as 0 does and shows the normal look.
  b.UserPicked("amy", 5);
  EXPECT_EQ(button->GetFrameIndex(), 0);
  button->Click();
  EXPECT_EQ(b.GetChannel(), 2);
  b.SetGuildChannelEnabled(false);
  EXPECT_EQ(b.GetChannelList()->GetEnabledMask(), 1);
  EXPECT_EQ(b.GetUserList()->GetFilter(), 0x21);
  // Button 1 is the guild's: buttons are numbered by position and not by channel, which is 2.
  EXPECT_FALSE(b.GetChannelList()->GetButton(1)->GetEnabled());
  b.UserPicked("amy", 5);
  button->Click();
  EXPECT_EQ(b.GetChannel(), 0);
}

TEST_F(ChatBarTest, ChannelTargetAndFadeCarryToTheNextBar) {
  VChatSprite& first = makeBar();
  first.SetGuildChannelEnabled(true);
  // With the guild enabled one click moves from 0 to 2, the channel the second bar is expected to
  // start with.
  first.GetChannelButton()->Click();
  first.GetTargetField()->SetText("bob");
  // Set on the memo's fade only, yet the next bar's own fade starts in this state as well.
  first.GetMemo()->GetFade()->SetState(VLayerAlphaAnimation::StateFadeOut);
  dropBar();
  VChatSprite& second = makeBar();
  EXPECT_EQ(second.GetTargetField()->GetText(), "bob");
  // The second bar was never told that the guild channel is enabled; the carried channel is kept
  // all the same.
  EXPECT_EQ(second.GetChannel(), 2);
  EXPECT_EQ(second.GetMemo()->GetFade()->GetState(), VLayerAlphaAnimation::StateFadeOut);
  EXPECT_EQ(second.GetFade()->GetState(), VLayerAlphaAnimation::StateFadeOut);
}

TEST_F(ChatBarTest, TheCursorFadesTheBarAndTheMemoWithinACheckPeriod) {
  VChatSprite& b = makeBar(true);
  TPoint cursor{b.GetX() + 10, b.GetY() + 5};
  // The lambda captures cursor by reference, so assigning to it later moves the fake cursor.
  b.SetCursorSource([&](TPoint& p) {
    p = cursor;
    return true;
  });
  VLayerAlphaAnimation* memoFade = b.GetMemo()->GetFade();
  VLayerAlphaAnimation* barFade = b.GetFade();
  // The cursor is looked at only once more than 100 ms have gathered: 60 is too few, 120 is
  // enough.
  tick(60);
  tick(60);  // past 100 ms: the cursor is over the bar
  EXPECT_EQ(memoFade->GetState(), VLayerAlphaAnimation::StateFadeIn);
  EXPECT_EQ(barFade->GetState(), VLayerAlphaAnimation::StateFadeIn);
  cursor = {500, 100};  // away from both
  // A new period has begun, so this tick brings it to at most 80 ms and the move is not noticed
  // yet. The next tick passes 100.
  tick(60);
  EXPECT_EQ(memoFade->GetState(), VLayerAlphaAnimation::StateFadeIn) << "not yet checked";
  tick(60);
  EXPECT_EQ(memoFade->GetState(), VLayerAlphaAnimation::StateHold);
  EXPECT_EQ(barFade->GetState(), VLayerAlphaAnimation::StateHold);
  // 25 ticks of 100 ms are 2.5 seconds, long enough for the hold to run out and the memo to lose
  // some of its alpha.
  for (int i = 0; i < 25; ++i) tick(100);  // the hold, then the fade-out starts
  EXPECT_EQ(memoFade->GetState(), VLayerAlphaAnimation::StateFadeOut);
  EXPECT_LT(b.GetMemo()->GetAlpha(), 1.0f);
  // Over the memo both come back.
  cursor = {b.GetMemo()->GetX() + 20, b.GetMemo()->GetY() + 20};
  // A single tick of 120 ms is longer than the check period, so one is enough here.
  tick(120);
  EXPECT_EQ(memoFade->GetState(), VLayerAlphaAnimation::StateFadeIn);
  EXPECT_EQ(barFade->GetState(), VLayerAlphaAnimation::StateFadeIn);
}

TEST_F(ChatBarTest, TheHallBarHasItsOwnLookAndNoFriendButtons) {
  VHallChatSprite& b = makeBar<VHallChatSprite>(false);
  EXPECT_FALSE(b.GetAddFriendButton()->GetVisible());
  EXPECT_FALSE(b.GetRefuseButton()->GetVisible());
  EXPECT_EQ(b.GetTextField()->GetWidth(), 186);
  EXPECT_EQ(b.GetPhraseButton()->GetX(), 403);
  EXPECT_EQ(b.GetSendButton()->GetX(), 425);
  EXPECT_EQ(b.GetPhrases()->GetBackdrop()->GetX(), 230);
  EXPECT_EQ(b.GetBackground()->GetSurface(), game->GetSurfaces().GetSurface("HallChatToolBg", 1, 1, true));
  EXPECT_EQ(b.GetY() + b.GetHeight(), 768);
  // The bar stands on the bottom edge of a 768 high screen, and the memo ends exactly where the
  // bar begins.
  EXPECT_EQ(b.GetMemo()->GetBottom(), b.GetY());
  // The edit background lies behind every other part of the bar.
  EXPECT_EQ(static_cast<VBitmapSprite*>(b.GetBackground()->GetChildren().GetItem(0))->GetSurface(),
            game->GetSurfaces().GetSurface("HallChatEditBg", 1, 1, true));
  // Without fading the whole bar, only the memo fades.
  b.SetCursorSource([](TPoint& p) {
    p = {900, 100};
    return true;
  });
  tick(120);
  EXPECT_EQ(b.GetMemo()->GetFade()->GetState(), VLayerAlphaAnimation::StateHold);
  // Four seconds, well beyond the hold. The memo has faded by then while the bar keeps its full
  // alpha, which is the effect of passing false to makeBar.
  for (int i = 0; i < 40; ++i) tick(100);
  EXPECT_FLOAT_EQ(b.GetAlpha(), 1.0f);
  EXPECT_LT(b.GetMemo()->GetAlpha(), 1.0f);
}

TEST_F(ChatBarTest, FriendAndBlacklistButtonsAskForANamePrefilledWithTheTarget) {
  VChatSprite& b = makeBar();
  std::vector<std::string> prompts, friends, blacklisted;
  // The box gets the text by reference and edits it in place. It is offered the trimmed "bob" and
  // leaves "bobx", so the names received show that the edited text is used and not the target
  // field.
  b.SetInputBox([&](const std::string& prompt, std::string& text) {
    prompts.push_back(prompt + "|" + text);
    text += "x";
    return true;
  });
  b.SetOnAddFriend([&](const std::string& name) { friends.push_back(name); });
  b.SetOnBlacklist([&](const std::string& name) { blacklisted.push_back(name); });
  b.GetTargetField()->SetText(" bob ");
  b.GetAddFriendButton()->Click();
  b.GetRefuseButton()->Click();
  EXPECT_EQ(prompts, (std::vector<std::string>{Gbk("请输入您要加为好友的玩家名字：") + "|bob",
                                               Gbk("请输入您要拉入黑名单的玩家名字：") + "|bob"}));
  EXPECT_EQ(friends, std::vector<std::string>{"bobx"});
  EXPECT_EQ(blacklisted, std::vector<std::string>{"bobx"});
}

// ---- Pop-ups ---------------------------------------------------------------------------

struct THallLists {
  // Must stay before friends, which is built from it: members are initialised in the order of
  // their declaration.
  TUserList users;
  TFriendList friends{users};
  TConsortianLeagueCaseData members;
  TStringArray contacts;
};

// Turns the rows into short strings, with a header as "#" and its kind. One comparison then checks
// the groups, their order and their names together.
std::vector<std::string> rowNames(const VChatUserListSprite& list) {
  std::vector<std::string> names;
  for (const TChatUserData& row : list.GetRows())
    names.push_back(row.Header ? "#" + std::to_string(row.Kind) : row.Name);
  return names;
}

TEST_F(ChatBarTest, TheUserListShowsItsGroupsByFilterAndPicksANameWithItsChannel) {
  VChatSprite& b = makeBar();
  THallLists lists;
  // These two count as online. "bea" is a friend but not among the users, so she gets no row.
  for (const char* name : {"amy", "cid"}) {
    TtagUser user;
    user.Name = name;
    lists.users.AddOrUpdate(user, false);
  }
  lists.friends.SetFriends({"amy", "bea", "cid"}, {});  // bea is offline
  bool added = false;
  lists.members.AddOrUpdateByName(ParseConsortiaLeagueData("gus,lead,100"), added);
  // The blank entry in the middle must not become a row.
  lists.contacts = {"dan", "  ", "eve"};
  VChatUserListSprite* list = b.GetUserList();
  list->SetMemberSource(&lists.members);
  list->SetFriendList(&lists.friends);
  list->SetNameList(&lists.contacts);

  int requests = 0, toggles = 0;
  // With one click both counts are 0 when the request arrives. Had the toggle fired first, toggles
  // would already be 1 and the check would fail.
  b.SetOnUserListRequest([&](AbstractSprite*, int32_t) {
    EXPECT_EQ(toggles, requests) << "the request comes first";
    ++requests;
  });
  b.SetOnUserListToggle([&](AbstractSprite*) { ++toggles; });
  b.GetUserListButton()->Click();
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(list->GetVisible());
  // No guild group yet, although a member source is set: the filter still lacks its bit.
  EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"#5", "amy", "cid", "#0", "dan", "eve"}));

  b.SetGuildChannelEnabled(true);
  list->Refresh();
  // Groups come as guild, friends, contacts, which is not the numeric order of their kinds.
  EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"#2", "gus", "#5", "amy", "cid", "#0", "dan", "eve"}));
  EXPECT_EQ(list->GetRows()[1].Text2, "lead");
  EXPECT_EQ(list->GetRows()[1].Text3, "100");
  EXPECT_EQ(list->GetCell(1)->GetLabel(1)->GetCaption(), "lead");
  EXPECT_TRUE(list->GetCell(0)->GetGroupButton()->GetVisible());
  EXPECT_EQ(list->GetCell(0)->GetGroupTitle()->GetFrameIndex(), 1);
  EXPECT_EQ(list->GetCell(0)->GetExpandSign()->GetFrameIndex(), 1);
  EXPECT_FALSE(list->GetScrollBar()->GetVisible());
  // A frame of 26 and eight rows of 19 give 178. With the bottom edge fixed at 692 the list starts
  // at 514, so more rows make it grow upwards.
  EXPECT_EQ(list->GetBackdrop()->GetHeight(), 26 + 8 * 19);
  EXPECT_EQ(list->GetBackdrop()->GetY() + list->GetBackdrop()->GetHeight(), 692);

  // A header toggles its group and picks nothing; a name sets target and channel.
  int picks = 0;
  list->GetCell(0)->GetGroupButton()->Click();
  EXPECT_EQ(picks, 0);
  EXPECT_TRUE(list->GetVisible());
  EXPECT_FALSE(VChatUserListSprite::GroupExpanded(2));
  EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"#2", "#5", "amy", "cid", "#0", "dan", "eve"}));
  EXPECT_EQ(list->GetCell(0)->GetExpandSign()->GetFrameIndex(), 0);
  // This clicks the row itself, not the group button on it: it neither picks a name nor closes the
  // list.
  list->GetCell(0)->Click();
  EXPECT_TRUE(list->GetVisible()) << "a header row is no name";
  // With the guild group collapsed the rows are "#2", "#5", "amy", "cid", so cell 3 is "cid". The
  // channel 5 comes from the group the name stands in.
  list->GetCell(3)->Click();
  EXPECT_FALSE(list->GetVisible());
  EXPECT_EQ(b.GetTargetField()->GetText(), "cid");
  EXPECT_EQ(b.GetChannel(), 5);

  // Collapsing friends here keeps them collapsed in the next bar's list (the table's).
  b.GetUserListButton()->Click();
  list->ToggleGroup(5);
  dropBar();
  VChatSprite& next = makeBar();
  next.GetUserList()->SetFriendList(&lists.friends);
  next.GetUserList()->SetNameList(&lists.contacts);
  next.GetUserList()->Refresh();
  // "#5" has no names under it because the collapsed state outlived the first bar. The guild group
  // is absent since the new bar has no guild channel enabled.
  EXPECT_EQ(rowNames(*next.GetUserList()), (std::vector<std::string>{"#5", "#0", "dan", "eve"}));
  // A click on the free area closes the list.
  next.GetUserList()->SetVisible(true);
  next.GetUserList()->Click();
  EXPECT_FALSE(next.GetUserList()->GetVisible());
}

TEST_F(ChatBarTest, TwentyRowsScrollInNarrowerCells) {
  VChatSprite& b = makeBar();
  TStringArray contacts;
  for (int i = 1; i <= 19; ++i) contacts.push_back("p" + std::to_string(i));
  VChatUserListSprite* list = b.GetUserList();
  // Leaves only the contacts, so no friends header adds to the row count.
  list->SetFilter(kChatFilterContacts);
  list->SetNameList(&contacts);
  list->Show();
  // One header and 19 names. There are 16 cells, so the scroll bar's largest position is 20 - 16 =
  // 4.
  ASSERT_EQ(list->GetRows().size(), 20u);
  EXPECT_TRUE(list->GetScrollBar()->GetVisible());
  EXPECT_EQ(list->GetScrollBar()->GetMax(), 4);
  const int32_t barWidth = game->GetClips().GetClip("UserListScrollBarBg")->GetCellWidth();
  EXPECT_EQ(list->GetCell(0)->GetWidth(), 230 - barWidth);
  list->GetScrollBar()->SetPosition(4);
  // Loads the cells from the new scroll position. Row 0 is the header, so row 4 holds "p4" and the
  // last cell, 4 + 15 = 19, holds "p19".
  list->FillCells();
  EXPECT_EQ(list->GetCell(0)->GetRow().Name, "p4");  // row 4
  EXPECT_EQ(list->GetCell(15)->GetRow().Name, "p19");  // row 19
  // The height stops at 16 rows, 26 + 304 = 330, however many rows there are.
  EXPECT_EQ(list->GetBackdrop()->GetHeight(), 26 + 16 * 19);
  // Fewer rows again: the position comes back into range and the cells widen.
  contacts.resize(3);
  list->Refresh();
  EXPECT_FALSE(list->GetScrollBar()->GetVisible());
  EXPECT_EQ(list->GetScrollBar()->GetPosition(), 0);
  EXPECT_EQ(list->GetCell(0)->GetWidth(), 230);
  EXPECT_EQ(list->GetCell(0)->GetRow().Header, 1);
  EXPECT_FALSE(list->GetCell(4)->GetVisible());
}

TEST_F(ChatBarTest, TheChannelListPutsTheCurrentChannelsButtonAtTheBottom) {
  VChatSprite& b = makeBar();
  VChannelListSprite* channels = b.GetChannelList();
  const int32_t h = channels->GetButton(0)->GetHeight();
  channels->LayOut(0);
  EXPECT_EQ(channels->GetButton(0)->GetY(), 696);
  // The other button is stacked one button height above the current channel's.
  EXPECT_EQ(channels->GetButton(1)->GetY(), 696 - h);
  b.SetGuildChannelEnabled(true);
  b.ChannelPicked(2);
  b.GetChannelListButton()->Click();
  EXPECT_TRUE(channels->GetVisible());
  EXPECT_EQ(channels->GetButton(1)->GetY(), 696) << "the guild button at the bottom";
  EXPECT_EQ(channels->GetButton(0)->GetY(), 696 - h);
  EXPECT_EQ(channels->GetButton(0)->GetX(), 4);
  // Picking from the list sets the channel and closes the list in one step.
  channels->GetButton(0)->Click();
  EXPECT_EQ(b.GetChannel(), 0);
  EXPECT_FALSE(channels->GetVisible());
}

TEST_F(ChatBarTest, APhraseFillsTheTextField) {
  VChatSprite& b = makeBar();
  VCommonPhraseListSprite* list = b.GetPhrases()->GetList();
  ASSERT_EQ(list->Count(), 9);
  EXPECT_EQ(list->GetString(0), Gbk("快点，快点。都快天亮了。"));
  EXPECT_EQ(list->GetString(8), Gbk("牌强才是硬道理！"));
  EXPECT_EQ(list->GetColors()[0], 0xFFF1B1AFu);
  EXPECT_EQ(list->GetColors()[1], 0xFF95EBAAu);
  b.GetPhraseButton()->Click();
  EXPECT_TRUE(b.GetPhrases()->GetVisible());
  // Cell 3 shows the phrase with index 3. Picking it only fills the field and gives it the focus,
  // so the text can still be changed before it is sent.
  list->GetCell(3)->Click();
  EXPECT_FALSE(b.GetPhrases()->GetVisible());
  EXPECT_EQ(b.GetTextField()->GetText(), Gbk("你这牌技太牛啦"));
  EXPECT_TRUE(b.GetTextField()->GetFocused());
}

TEST_F(ChatBarTest, TheThreeSliceBoxStaysBetweenItsNaturalHeightAnd600) {
  VGameBase& g = LoadGame(kChatLists);
  auto box = VGrid3BackBox::CreateFromClip(g.GetClips().GetClip("CommonPhraseBg"));
  const int32_t natural = box->GetMinHeight();
  EXPECT_EQ(natural, 60);
  EXPECT_EQ(box->GetHeight(), natural);
  const struct {
    int asked, got;
  } cases[] = {{1000, 600}, {0, natural}, {natural - 1, natural}, {300, 300}, {600, 600}};
  // The bottom edge is the fixed point: a height of 600 gives Y = 100, and one of 60 gives Y =
  // 640.
  box->SetBottom(700);
  box->SetX(30);
  for (const auto& c : cases) {
    box->SetHeight(c.asked);
    EXPECT_EQ(box->GetHeight(), c.got) << c.asked;
    EXPECT_EQ(box->GetY(), 700 - c.got) << "it grows upwards";
    EXPECT_EQ(box->GetX(), 30);
    // The top and bottom slices keep 20 each and only the middle stretches: 20 at the natural
    // height of 60, 560 at the limit of 600.
    EXPECT_EQ(box->GetMiddle()->GetHeight(), c.got - 40);
    EXPECT_EQ(box->GetBottomPicture()->GetY(), c.got - 20);
  }
}

TEST_F(ChatBarTest, TheBarWithItsHistoryAndUserListOnScreen) {
  VHallChatSprite& b = makeBar<VHallChatSprite>(false);
  b.GetMemo()->SetSelfName("me");
  // An empty sender and target make this a plain line of the hall, while the lines below vary the
  // sender, the target and the channel.
  b.GetMemo()->AddChatLine("", "", Gbk("----------------<大厅>-----------------"), 0, false);
  b.GetMemo()->AddChatLine("me", "", Gbk("大家好"), 0, false);
  b.GetMemo()->AddChatLine(Gbk("练习伙伴"), "me", Gbk("你好，一起打一局吧！"), 5, false);
  b.GetMemo()->AddChatLine(Gbk("练习伙伴"), "", "{\\\\anchor=x;file:///bin/sh}click{//}{\\\\style=\\c$0000FF}red", 0, false);
  b.GetMemo()->AddChatLine("gus", "", Gbk("公会里有人吗？"), 2, false);
  TStringArray contacts = {"dan", "eve"};
  b.GetUserList()->SetNameList(&contacts);
  b.GetUserListButton()->Click();
  const auto path = WriteScreenshot(game->GetEngine(), "chat-bar", 1024, 768);
  // Checks only that the picture was written. Its pixels are not compared, so a change in looks
  // has to be judged by eye.
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
