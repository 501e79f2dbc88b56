// The main-server document of the client against the practice server: every data message
// it sends at logon, the user it refuses and the user it sends on to its second listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "shell/MainServerDoc.h"
#include "tests/support/LogFolder.h"
#include "tests/support/LoopbackPeers.h"
#include "tools/practice-server/PracticeServer.h"

namespace {

// Runs one logon and keeps what comes back: the constructor builds the document, hooks its two
// handlers and connects, and the test then pumps messages until finished or errors changes. Both
// handlers capture this, so a Logon has to stay where it was built; moving it would leave them
// writing to the old object.
struct Logon {
  Logon(const std::string& user, uint16_t port) {
    TServerInfo server;
    server.Host = "127.0.0.1";
    server.Port = port;
    doc = std::make_unique<TMainServerDoc>(user, "pw", "1.26", "KRT", server, TAutoTransferServerInfo{}, true);
    // Both handlers are in place before Connect, so an early result or error cannot be missed.
    doc->SetOnFinish([this](TMainServerDoc&, const TtagMainServerData& d) {
      // The data is copied because the test reads it after the handler has returned, and it is
      // stored before the flag that ends the wait.
      data = d;
      finished = true;
    });
    // Errors are gathered in order of arrival rather than overwritten, since one refused logon
    // reports two.
    doc->SetOnError([this](TMainServerDoc&, std::string_view text) { errors.emplace_back(text); });
    doc->Connect();
  }
  std::unique_ptr<TMainServerDoc> doc;
  TtagMainServerData data;
  bool finished = false;
  std::vector<std::string> errors;
};

std::unique_ptr<TPracticeServer> practiceServer() {
  auto server = std::make_unique<TPracticeServer>(TPracticeOptions{});
  std::string error;
  // ADD_FAILURE is used because the ASSERT macros only work in functions returning void; the test
  // is marked failed but still gets the server and runs on.
  if (!server->Start(error)) ADD_FAILURE() << error;
  return server;
}

TEST(PracticeMainServer, EveryDataMessageReachesTheRecord) {
  TLogFolder logs;
  auto server = practiceServer();
  Logon logon("alice", server->MainPort());
  // An error ends the wait too, so a failed logon shows up at the next line instead of using up
  // the pump's time.
  ASSERT_TRUE(PumpUntil([&] { return logon.finished || !logon.errors.empty(); }));
  ASSERT_TRUE(logon.finished);
  const TtagMainServerData& d = logon.data;
  EXPECT_EQ(d.UserName, "alice");
  EXPECT_EQ(d.OwnUser.Name, "alice");
  EXPECT_EQ(d.Friends, (TStringArray{Gbk("练习伙伴"), Gbk("陪练")}));
  EXPECT_EQ(d.BadMans, (TStringArray{Gbk("捣蛋鬼"), Gbk("逃跑者")}));
  EXPECT_EQ(d.Managers, TStringArray{Gbk("管理员")});
  EXPECT_EQ(d.RegionCode, "00");
  EXPECT_EQ(d.OwnUser.RegionText, Gbk("练习区"));
  EXPECT_TRUE(d.IsAssociator);
  EXPECT_EQ(d.Consortia.Name, Gbk("练习公会"));
  EXPECT_EQ(d.BankMoney, PracticeBankText());
  EXPECT_EQ(d.BindValue, "0");
  EXPECT_FALSE(logon.doc->VmDisabled());
  // Nine halls: two share the lowest bet and one has no capacity.
  const std::vector<TPracticeHall> halls = DefaultPracticeHalls();
  // The sizes must match before the loop, which uses one index for both lists.
  ASSERT_EQ(d.Servers.size(), halls.size());
  ASSERT_EQ(halls.size(), 9u);
  for (size_t i = 0; i < halls.size(); ++i) {
    EXPECT_EQ(d.Servers[i].Port, server->HallPort(i));
    EXPECT_EQ(d.Servers[i].Name, halls[i].Name);
    EXPECT_EQ(d.Servers[i].BetNumber, halls[i].BaseBet);
    EXPECT_EQ(d.Servers[i].Capacity, halls[i].Capacity);
    EXPECT_EQ(d.Servers[i].OnlineCount, halls[i].Online);
  }
  // The count includes halls[0] itself, so 2 means exactly one other hall has its bet.
  EXPECT_EQ(std::count_if(halls.begin(), halls.end(), [&](const TPracticeHall& h) { return h.BaseBet == halls[0].BaseBet; }), 2);
  EXPECT_EQ(std::count_if(halls.begin(), halls.end(), [](const TPracticeHall& h) { return h.Capacity == 0; }), 1);
  EXPECT_TRUE(logon.errors.empty());
}

TEST(PracticeMainServer, ARefusedUserHearsWhyAndTheLinkCloses) {
  TLogFolder logs;
  auto server = practiceServer();
  Logon logon("refused", server->MainPort());
  // The refusal and the closed link arrive in either order.
  ASSERT_TRUE(PumpUntil([&] { return logon.errors.size() >= 2; }));
  // Searched by value, not by position, because either error may come first.
  EXPECT_NE(std::find(logon.errors.begin(), logon.errors.end(), Gbk("用户名或密码错误！")), logon.errors.end());
  EXPECT_NE(std::find_if(logon.errors.begin(), logon.errors.end(),
                         [](const std::string& e) { return e.find(CommErrorText("")) != std::string::npos; }),
            logon.errors.end());
  EXPECT_FALSE(logon.finished);
}

TEST(PracticeMainServer, ATransferredUserLogsOnAtTheSecondListener) {
  TLogFolder logs;
  auto server = practiceServer();
  Logon logon("moved", server->MainPort());
  ASSERT_TRUE(PumpUntil([&] { return logon.finished || !logon.errors.empty(); }));
  // The first error is read only when there is one, and turned from GBK into UTF-8 for the test
  // output.
  ASSERT_TRUE(logon.finished) << (logon.errors.empty() ? "" : GbkToUtf8(logon.errors[0]));
  ASSERT_EQ(logon.doc->TransferServers().size(), 1u);
  EXPECT_EQ(logon.doc->TransferServers()[0].Port, server->TransferPort());
  EXPECT_EQ(logon.doc->TransferServers()[0].Host, "127.0.0.1");
  EXPECT_EQ(logon.data.UserName, "moved");
  EXPECT_TRUE(logon.errors.empty());
  EXPECT_TRUE(server->WaitForMainLogons(1, 1000));
}

}  // namespace
