// Seats, chat, table swap, the friend and blacklist requests, and seats from outside that
// name no player.
#include <limits>

#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "widgets/MemoSprite.h"
#include "tests/table/TableFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Captures the debugger output while it lives.
struct DebugLines {
  Lines lines;
  // The hook keeps a pointer to this object, so it must stay where it was built and must not be
  // copied. Each line is copied into a string, since a view need not outlast the call.
  DebugLines() {
    SetDebugOutputHook([this](std::string_view line) { lines.emplace_back(line); });
  }
  // The hook is cleared, not set back to an earlier one, so two of these must not be alive at
  // once.
  ~DebugLines() { SetDebugOutputHook(nullptr); }
};

class SeatedTable : public SeatedTableDocTest {};

TEST_F(SeatedTable, SeatsFromOutsideThatNameNoPlayerAreSkipped) {
  // An onlooker at index 4, so that 4 names a player where an onlooker may be meant.
  post("[sg_Qiju_Join]", {"x", "watcher", "4", "0"});
  pump();
  takeLog();
  // The largest value would catch a bound test that adds to the seat and overflows.
  const std::string big = std::to_string(std::numeric_limits<int32_t>::max());
  struct Case {
    std::string name;
    std::vector<std::string> fields;  // "S" stands for the seat
    bool onlookerMeant;
  };
  // Nearly all of these messages mean one of the four playing seats. The last one may also mean an
  // onlooker, so seat 4 is valid for it and for no other row.
  const Case cases[] = {
      {"[sg_Fa_Pai]", {"x", "S", "1", "2"}, false},
      {"[sg_CountDown]", {"x", "1", "S", "500", "0"}, false},
      {"[sg_Runaway]", {"x", "S", "1"}, false},
      {"[sg_Qiju_Start]", {"x", "S"}, false},
      {"[sg_Hit_ActivePlayer]", {"x", "S"}, false},
      {"[sg_TimeBank_Cur]", {"S", "500", "0"}, false},
      {"[sg_TimeBank_OtherInfo]", {"S", "500"}, false},
      {"[sg_Da_Pai]", {"x", "S", "0", "0", "5"}, false},
      {"[sg_IsCanShareReplay]", {"x", "S", "1"}, true},
  };
  for (const Case& c : cases) {
    // These are one below the range, the first index past the four seats, the value -1 takes in an
    // unsigned byte, and the upper limit.
    for (const std::string& seat : {std::string("-1"), std::string("4"), std::string("255"), big}) {
      SCOPED_TRACE(c.name + " seat " + seat);
      // The row is used for four seats, so the placeholder is replaced in a copy.
      std::vector<std::string> fields = c.fields;
      for (std::string& f : fields) {
        if (f == "S") f = seat;
      }
      // A fresh capture for each message makes the count below belong to that message alone.
      DebugLines debug;
      post(c.name, fields);
      pump();
      const bool accepted = seat == "4" && c.onlookerMeant;
      // A skipped seat leaves exactly one debug line and nothing on the screen. The one accepted
      // message is silent in both places, so its effect is checked after the loop.
      EXPECT_EQ(debug.lines.size(), accepted ? 0u : 1u);
      EXPECT_TRUE(takeLog().empty());
    }
  }
  EXPECT_TRUE(RoomData::GetCanShareReplay(*doc->Table().GetPlayer(4)));
  // The skipped messages must not have landed on a real seat either, for instance through a seat
  // number cut down to a smaller type.
  for (int32_t seat = 0; seat < 4; ++seat) {
    EXPECT_FALSE(doc->Table().GetPlayer(seat)->HasPaiInfo()) << seat;
    EXPECT_FALSE(doc->Table().GetPlayer(seat)->GetStatus1Flag()) << seat;
  }
  // A valid seat still gets through.
  post("[sg_Runaway]", {"x", "2", "1"});
  pump();
  EXPECT_EQ(takeLog(), (Lines{"PlayerStatusChanged 2", "RefreshPlayers", "RefreshPlayers"}));
  EXPECT_TRUE(doc->Table().GetPlayer(2)->GetStatus1Flag());
}

TEST_F(SeatedTable, SurplusMoneyChangesAreDropped) {
  DebugLines debug;
  // Eight amounts meet four seats. The first four are stored as 1 to 4; the other four make no new
  // players and are reported in a single debug line.
  post("[sg_Win_MoneyChange]", {"x", "1", "2", "3", "4", "5", "6", "7", "8"});
  pump();
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(doc->Table().GetPlayer(i)->GetRoundMoney(), i + 1);
  EXPECT_EQ(doc->Table().PlayerCount(), 4);
  EXPECT_EQ(debug.lines.size(), 1u);
}

TEST_F(SeatedTable, ChatDropsBlacklistedSendersAndMarksPrivateLines) {
  friends.AddBlackMan("pest");
  struct Case {
    std::string from, to;
    Lines shown;
  };
  // The last digit marks a private line, and it is 1 just for the pair in which one name is not at
  // the table. Two players at the table, a player addressing himself or a missing receiver all
  // give 0.
  const Case cases[] = {
      {"pest", "", {}},
      {"", "", {"AddChatLine ||line|0|0"}},
      {"p1", "p2", {"AddChatLine p1|p2|line|0|0"}},          // both at the table
      {"p1", "hallguy", {"AddChatLine p1|hallguy|line|0|1"}},  // one in the hall
      {"p1", "p1", {"AddChatLine p1|p1|line|0|0"}},
      {"p1", "", {"AddChatLine p1||line|0|0"}},
  };
  for (const Case& c : cases) {
    // The chat store fills up over the cases, so each case compares with the count before it. The
    // blacklisted sender's line must not be stored either, not just left unshown.
    const int32_t before = chat.Count();
    post("[sg_Chat]", {"x", c.from, c.to, "line", "0"});
    pump();
    EXPECT_EQ(takeLog(), c.shown) << c.from << ">" << c.to;
    EXPECT_EQ(chat.Count(), before + (c.shown.empty() ? 0 : 1));
  }
  // Each name is kept once, in the order it first appeared, though p1 speaks four times. The
  // blacklisted sender and the empty names are missing.
  EXPECT_EQ(names, (TStringArray{"p1", "p2", "hallguy"}));
  post("[s_Channel_Chat]", {"g1", "", "guild", "7"});
  pump();
  EXPECT_EQ(takeLog(), Lines{"AddChatLine g1||guild|7|0"});
}

TEST_F(SeatedTable, ABlacklistedPlayerJoiningIsAnnouncedWithTheNameEscaped) {
  // Braces start style marks in a chat line, so an unescaped name could change how the line is
  // drawn.
  const std::string name = "b{ad}";
  friends.AddBlackMan(name);
  post("[sg_Qiju_Join]", {"x", name, "5", "0"});
  pump();
  const std::string line = Gbk("同桌玩家“") + MemoLiteral(name) + Gbk("”在您的黑名单中！");
  EXPECT_EQ(takeLog(), (Lines{"RefreshPlayers", "RefreshPlayers", "AddChatLine ||" + line + "|0|0"}));
}

TEST_F(SeatedTable, ATableSwapKeepsOnlyTheOwnSeatAndEscapesTheRoomNames) {
  doc->Table().GetPlayer(0)->SetRoundMoney(5);
  post("[sg_Swap_Room]", {"T{1}", "T2", "2"});
  pump();
  TPaiShiData& table = doc->Table();
  EXPECT_EQ(table.GetRoomName(), "T2");
  EXPECT_EQ(table.GetMySeat(), 2);
  for (int32_t seat : {0, 1, 3}) EXPECT_TRUE(table.GetPlayer(seat)->IsEmpty()) << seat;
  // The line has style marks of its own, which must keep working, so just the two room names are
  // escaped and not the whole text.
  const std::string line = Gbk("轮回旋转，您的对手更换！  {\\style=\\c$98ACA5}您从原来的{\\style=\\c$00FFFF}") +
                           MemoLiteral("T{1}") + Gbk("{//}房间转换到了现在的{\\style=\\c$00FFFF}") + MemoLiteral("T2") +
                           Gbk("{//}房间。{//}");
  EXPECT_EQ(takeLog(), (Lines{"AddChatLine ||" + line + "|0|0", "RefreshPlayers", "RefreshPlayers"}));

  // With the same room name on both sides there is no move to tell of, and the line stops after
  // its first sentence.
  post("[sg_Swap_Room]", {"T2", "T2", "0"});
  pump();
  EXPECT_EQ(takeLog().front(), "AddChatLine ||" + Gbk("轮回旋转，您的对手更换！") + "|0|0");
}

TEST_F(SeatedTable, CatchUpPlaysWithoutAnimationAcrossTheRebuild) {
  post("[sg_Pai_Pu]", {"Start"});
  pump();
  EXPECT_EQ(takeLog(), Lines{"SetAnimated 0"});
  // A hand is started and settled so that DoFinish below has a finished hand to close. The log is
  // emptied first, which leaves the rebuild's lines at its front.
  post("[sg_Begin_Play]", {"x", "1", "2", "3", "4"});
  post("[sg_Win_Balance]", {"x", "0", "0"});
  pump();
  takeLog();
  controller->DoFinish();
  pump();
  const Lines rebuilt = takeLog();
  EXPECT_EQ(rebuilt[0], "~controller");
  ASSERT_GE(rebuilt.size(), 3u);
  EXPECT_EQ(rebuilt[1], "Start");
  EXPECT_EQ(rebuilt[2], "SetAnimated 0");  // the new controller starts skipping too
  // The stop has to reach the controller made by the rebuild, and the skipping it took over ends
  // there.
  post("[sg_Pai_Pu]", {"Stop"});
  pump();
  EXPECT_EQ(takeLog(), Lines{"SetAnimated 1"});
}

TEST_F(SeatedTable, WaitingSeatsCountDownUntilTheyStart) {
  post("[sg_Qiju_Start]", {"x", "1"});
  pump();
  EXPECT_EQ(takeLog(), (Lines{"RefreshPlayers", "RefreshPlayers", "PlayerReady 1", "StartCountDown 1 0 0 0",
                              "StartCountDown 1 0 0 0", "StartCountDown 1 0 0 0"}));
  post("[sg_Qiju_WaitStart]", {"x", "1", "15000"});
  // The expected tick is read from the queued message, because the pump takes the message off the
  // queue. It is at index 0 since the pump before left nothing waiting.
  const std::string tick = std::to_string(dispatcher.GetMsg(0).Tick);
  pump();
  const Lines seen = takeLog();
  ASSERT_EQ(seen.size(), 8u);
  // Seat 0 is still waiting and gets the full 15000. Seat 1 started above, so its time is 0
  // although the message's tick is the same.
  EXPECT_EQ(seen[0], "StartCountDown 0 15000 " + tick + " 0");
  EXPECT_EQ(seen[2], "StartCountDown 1 0 " + tick + " 0");  // already started
}

// The friend and blacklist requests, with the boxes' answers scripted.
class FriendRequests : public SeatedTable {
 protected:
  void SetUp() override {
    // The base set-up makes the table and must run first, since installBoxes needs doc. boss is in
    // both lists, the friends and those that may not be deleted or blacklisted.
    SeatedTable::SetUp();
    friends.SetFriends({"pal", "boss"}, {"boss"});
    friends.AddBlackMan("pest");
    installBoxes();
  }
  // This is separate from the set-up because the boxes belong to one table; a test that joins
  // again has to install them again.
  void installBoxes() {
    doc->SetBoxes(TRoomBoxes{
        [this](const std::string& text, uint32_t ms) { boxes.push_back("info " + std::to_string(ms) + " " + text); },
        [this](const std::string& text, uint32_t ms) {
          boxes.push_back("confirm " + std::to_string(ms) + " " + text);
          // With no scripted answer left the box says no, so a confirm that a test did not expect
          // cannot send a request by accident.
          bool answer = answers.empty() ? false : answers.front();
          if (!answers.empty()) answers.erase(answers.begin());
          // The hook runs while the calling request is still waiting for its answer, which is how
          // a test changes the table in the middle of a confirm.
          if (onConfirm) onConfirm();
          return answer;
        }});
  }
  std::string info(std::string_view text) { return "info 5000 " + Gbk(text); }
  // The name alone is escaped; the texts around it are just converted. A request that escaped the
  // whole sentence, or nothing, would not match for a name with braces.
  std::string confirm(std::string_view before, std::string_view name, std::string_view after) {
    return "confirm 15000 " + Gbk(before) + MemoLiteral(name) + Gbk(after);
  }

  Lines boxes;
  std::vector<bool> answers;
  std::function<void()> onConfirm;
};

TEST_F(FriendRequests, AddAndDeleteFriends) {
  struct Case {
    std::function<void()> call;
    std::vector<bool> answers;
    Lines boxes;
    Lines sent;
  };
  // This entry stands for everybody in the chat's receiver list, and the requests treat it like an
  // empty name.
  const std::string all = Gbk("<所有人>");
  // Each row gives the call, the answers, the boxes expected in order and what is sent. For boss
  // the question comes first, and the refusal follows after a yes.
  const std::vector<Case> cases = {
      {[&] { doc->AddFriend(""); }, {}, {info("好友名称不能为空！")}, {}},
      {[&] { doc->AddFriend(all); }, {}, {info("好友名称不能为空！")}, {}},
      {[&] { doc->AddFriend("pal"); }, {}, {"info 5000 " + Gbk("玩家“") + MemoLiteral("pal") + Gbk("”已经是您的好友！")}, {}},
      {[&] { doc->AddFriend("new"); }, {}, {}, {"0000[ch_Friends_Add]new"}},
      {[&] { doc->DeleteFriend(""); }, {}, {info("请先选择您想删除的好友。")}, {}},
      {[&] { doc->DeleteFriend("pal"); }, {false}, {confirm("您确定要将“", "pal", "”从好友名单中删除吗？")}, {}},
      {[&] { doc->DeleteFriend("pal"); }, {true}, {confirm("您确定要将“", "pal", "”从好友名单中删除吗？")},
       {"0000[ch_Friends_Delete]pal"}},
      {[&] { doc->DeleteFriend("boss"); }, {true},
       {confirm("您确定要将“", "boss", "”从好友名单中删除吗？"), info("不能删除管理员。")}, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    answers = cases[i].answers;
    cases[i].call();
    EXPECT_EQ(boxes, cases[i].boxes);
    EXPECT_EQ(takeSent(), cases[i].sent);
    // The boxes are cleared by hand between rows, while takeSent empties its own list.
    boxes.clear();
  }
}

TEST_F(FriendRequests, AddAndDeleteBlacklistedPlayers) {
  struct Case {
    std::function<void()> call;
    std::vector<bool> answers;
    Lines boxes;
    Lines sent;
  };
  const std::string all = Gbk("<所有人>");
  const std::string ask = "”拉入到黑名单中吗？确定后该玩家发送给你的聊天消息将会被屏蔽！";
  // The checks run from cheap to asking: empty name, own name, already listed, administrator, then
  // the question. Unlike deleting a friend, an administrator is refused here before any question.
  // A friend needs two yes answers, and yes then no sends nothing.
  const std::vector<Case> cases = {
      {[&] { doc->AddBadMan(""); }, {}, {info("要拉入黑名单中的玩家名称不能为空。")}, {}},
      {[&] { doc->AddBadMan(all); }, {}, {info("要拉入黑名单中的玩家名称不能为空。")}, {}},
      {[&] { doc->AddBadMan("me"); }, {}, {info("不能把自己拉入黑名单中！")}, {}},
      {[&] { doc->AddBadMan("pest"); }, {}, {"info 5000 " + Gbk("玩家“") + MemoLiteral("pest") + Gbk("”已经在您的黑名单中！")},
       {}},
      {[&] { doc->AddBadMan("boss"); }, {}, {info("不能将管理员拉入到黑名单中。")}, {}},
      {[&] { doc->AddBadMan("p1"); }, {false}, {confirm("您确定要将“", "p1", ask)}, {}},
      {[&] { doc->AddBadMan("p1"); }, {true}, {confirm("您确定要将“", "p1", ask)}, {"0000[ch_BadMans_Add]p1"}},
      {[&] { doc->AddBadMan("pal"); }, {true, false},
       {confirm("您确定要将“", "pal", ask), confirm("玩家“", "pal", "”是您的好友，您确定要将他拉入到黑名单中吗？")}, {}},
      {[&] { doc->AddBadMan("pal"); }, {true, true},
       {confirm("您确定要将“", "pal", ask), confirm("玩家“", "pal", "”是您的好友，您确定要将他拉入到黑名单中吗？")},
       {"0000[ch_BadMans_Add]pal"}},
      {[&] { doc->DeleteBadMan(""); }, {}, {info("请先选择您想从黑名单中删除的玩家。")}, {}},
      {[&] { doc->DeleteBadMan("p1"); }, {},
       {"info 5000 " + Gbk("黑名单中没有找到玩家“") + MemoLiteral("p1") + Gbk("”。")}, {}},
      {[&] { doc->DeleteBadMan("pest"); }, {false}, {confirm("您确定要将“", "pest", "”从黑名单中删除吗？")}, {}},
      {[&] { doc->DeleteBadMan("pest"); }, {true}, {confirm("您确定要将“", "pest", "”从黑名单中删除吗？")},
       {"0000[ch_BadMans_Delete]pest"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    answers = cases[i].answers;
    cases[i].call();
    EXPECT_EQ(boxes, cases[i].boxes);
    EXPECT_EQ(takeSent(), cases[i].sent);
    boxes.clear();
  }
}

TEST_F(FriendRequests, ATableThatEndsDuringAConfirmBoxSendsNothing) {
  for (int op = 0; op < 3; ++op) {
    SCOPED_TRACE(op);
    // The first round uses the table from the set-up. Each later round finds it freed by the one
    // before and builds a new one, boxes included.
    if (!doc) {
      join();
      startAndUnlock();
      installBoxes();
    }
    // Joining may have sent requests of its own; they are dropped so that the check below concerns
    // this call alone.
    takeSent();
    // Every question would be answered with yes, so an empty result can come just from the table
    // being gone.
    answers = {true, true};
    // The box's own message loop frees the table.
    onConfirm = [this] { doc.reset(); };
    // doc is freed while its own method is still running. After the box returns, the method must
    // notice this before it touches a member or sends.
    if (op == 0) doc->DeleteFriend("pal");
    if (op == 1) doc->AddBadMan("p1");
    if (op == 2) doc->DeleteBadMan("pest");
    // This proves that the box was really shown; a call that returned before asking would also
    // have sent nothing.
    EXPECT_EQ(doc, nullptr);
    EXPECT_TRUE(takeSent().empty());
    onConfirm = nullptr;
  }
}

}  // namespace
