// The main-server document against loopback servers: the two-stage logon, what each data
// message leaves in the record, the transfers and their fall-backs, and the errors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/UnitPassword.h"
#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "protocol/ClientCommandBase.h"
#include "protocol/ClientLogon.h"
#include "shell/LoginData.h"
#include "shell/MainServerDoc.h"
#include "tests/support/LogFolder.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/TempFolder.h"

namespace {

using Fields = std::vector<std::string>;

// The session the loopback server hands out through LogonKeyList. It stays const, so a test that
// ciphers with it works on a copy and the next test starts from the same bytes.
const TCipherState kServerSession = {201, 7, 99, 13, 250, 0, 64, 18, 77, 5, 180, 33, 2, 141, 96, 222};

// No proxy file is found: the program folder is an empty temporary one.
struct ShellFixture : ::testing::Test {
  // Both settings are process-wide and have to be in place before a test builds its document. The
  // serial turns up in the logon text as eight hex digits without a prefix: 0xC0FFEE01 becomes
  // "C0FFEE01".
  ShellFixture() {
    SetProgramFolder(program.Path());
    SetMachineSerialSource([] { return 0xC0FFEE01u; });
  }
  // Calls still queued run first, while the serial source and the program folder are still set.
  // After that the globals go back, so that no test inherits the login data of the one before; the
  // test of the stored password relies on finding an empty user name.
  ~ShellFixture() override {
    DispatchMessages();
    SetMachineSerialSource(nullptr);
    SetProgramFolder({});
    ClearLoginData();
  }
  TLogFolder logs;
  TTempFolder program;
};

TServerInfo loopback(uint16_t port) {
  TServerInfo server;
  server.Host = "127.0.0.1";
  server.Port = port;
  return server;
}

TAutoTransferServerInfo transferTo(uint16_t port) {
  TAutoTransferServerInfo t;
  t.Name = "t";
  t.Host = "127.0.0.1";
  t.Port = port;
  return t;
}

// A document together with what its callbacks reported. The callbacks capture this, so a Doc has
// to stay where it was built: moved elsewhere, it would leave them writing to the old object.
struct Doc {
  // With the default transfer, whose host was never set, the document connects to the given port.
  // The plain flag tells whether the password is text as typed or in its stored form.
  Doc(uint16_t port, std::string password = "Secret", bool plain = true, TAutoTransferServerInfo transfer = {})
      : doc(std::make_unique<TMainServerDoc>("alice", password, "1.26", "KRT", loopback(port), transfer, plain)) {
    doc->SetOnFinish([this](TMainServerDoc&, const TtagMainServerData& d) {
      finished = true;
      data = d;
    });
    doc->SetOnError([this](TMainServerDoc&, std::string_view text) { errors.emplace_back(text); });
  }
  // Hands the document a message as if its link had received it.
  void receive(const std::string& name, const Fields& fields) {
    // No connection is needed for this. The loop is run at once, so the handlers are through by
    // the time the caller looks at the record.
    doc->Dispatcher()->AddMessage(BuildGameMessage(name, fields));
    DispatchMessages();
  }
  std::unique_ptr<TMainServerDoc> doc;
  bool finished = false;
  TtagMainServerData data;
  std::vector<std::string> errors;
};

// The leading "0000" marks a text that is not enciphered; the second logon starts with "1111"
// instead. The name, version and game code are the ones Doc passes to the constructor, and the
// serial is the fixture's.
const std::string kPlainLogon = "0000[ch_Logon]alice\rQUILTWARDENPROX\r1.26\rKRT\rC0FFEE01\r10";

// The body comes by value and is deciphered in place in that copy. The state comes by reference,
// so whatever the cipher does to it carries over into the caller's next message.
std::string decipher(std::string body, TCipherState& state) {
  DecipherBuffer(body.data(), body.data(), body.size(), state);
  return body;
}

using MainServerDoc = ShellFixture;

TEST_F(MainServerDoc, WholeExchangeFromPlainLogonToTheFinishedRecord) {
  FrameServer server;
  Doc d(server.Port());
  d.doc->Connect();

  // The plain logon carries the agreed word, never the password or its digest.
  ASSERT_TRUE(PumpUntil([&] { return !server.Frames().empty(); }));
  EXPECT_EQ(server.Frames()[0].Text, kPlainLogon);
  EXPECT_EQ(server.Frames()[0].Text.find("Secret"), std::string::npos);

  // The key list gives the client the session it needs for the second stage. Until it arrives the
  // client has sent one frame, and its answer to the list is the second.
  ASSERT_TRUE(server.SendText(BuildGameMessage("[sh_Logon_Validate]", {"t", LogonKeyList("alice", kServerSession)})));
  ASSERT_TRUE(PumpUntil([&] { return server.Frames().size() == 2; }));
  const TServerFrame logon = server.Frames()[1];
  // The marker itself stays readable; what is enciphered begins at the fifth character, hence the
  // substr(4) below.
  ASSERT_EQ(logon.Text.substr(0, 4), "1111");
  std::string digest;
  ASSERT_TRUE(PasswordDigest(true, "Secret", digest));
  // One state serves both directions in turn: it deciphers the client's logon here and then
  // enciphers the messages sent below. A fresh copy for those messages would not follow on from
  // the logon.
  TCipherState serverState = kServerSession;
  EXPECT_EQ(decipher(logon.Text.substr(4), serverState),
            "[ch_Logon]alice\r" + digest + "\r1.26\rKRT\rC0FFEE01\r10");
  // The login data keep the name and password as the user gave them, while the record further down
  // takes the spelling the server sent: "alice" here, "Alice" there.
  EXPECT_EQ(GetLoginData().UserName, "alice");
  EXPECT_EQ(GetLoginData().Password, "Secret");
  EXPECT_TRUE(GetLoginData().IsPlain);

  // The link deciphers what follows with the state it was handed by reference.
  for (const auto& [name, fields] : std::vector<std::pair<std::string, Fields>>{
           {"[sh_Logon]", {"0", "Alice", "1", "2", Gbk("欢迎")}},
           {"[sh_Friend_List]", {"bob", "carol"}},
           {"[sh_SI]", {"North", "10.0.0.1", "8000", "5", "300", "120", "7"}},
           {"[sh_SI]", {"South", "10.0.0.2", "8001", "6", "300", "80", "7"}},
           {"[sh_Server_Finish]", {}}})
    ASSERT_TRUE(server.SendEnciphered(BuildGameMessageBody(name, fields), serverState));
  ASSERT_TRUE(PumpUntil([&] { return d.finished; }));
  EXPECT_EQ(d.data.UserName, "Alice");
  EXPECT_EQ(d.data.LogonText, Gbk("欢迎"));
  EXPECT_EQ(d.data.Friends, (TStringArray{"bob", "carol"}));
  // Two [sh_SI] messages make two entries, in the order they arrived.
  ASSERT_EQ(d.data.Servers.size(), 2u);
  EXPECT_EQ(d.data.Servers[1].Name, "South");
  EXPECT_EQ(d.data.Version, "1.26");
  EXPECT_EQ(d.data.GameCode, "KRT");
  EXPECT_TRUE(d.errors.empty());
  // The finish closes the link: the server sees the client go.
  EXPECT_EQ(d.doc->Link()->GetState(), kCommNotConnected);
}

// One message per case, handed to a new document, so that nothing an earlier case left behind can
// satisfy a later check.
TEST_F(MainServerDoc, DataMessagesFillTheRecord) {
  struct Case {
    std::string name;
    Fields fields;
    std::function<bool(const TMainServerDoc&)> holds;
  };
  // Two cases pin the width of a number. The money 9000000000 does not fit in 32 bits and is kept
  // whole, while the consortia value 4294967298, which is 2^32 + 2, comes out as its low 32 bits,
  // 2. The last two cases check that a message is taken without an error and without touching the
  // servers or the VM flag.
  const std::vector<Case> cases = {
      {"[sh_Logon]", {"x", "Al", "-3", "4", "hi"},
       [](const TMainServerDoc& m) {
         const auto& d = m.Data();
         return d.UserName == "Al" && d.LogonValue1 == -3 && d.LogonValue2 == 4 && d.LogonText == "hi";
       }},
      {"[sh_Player_Info]", {"Zed", "9000000000", "1", "11", "12", "13", "14", "15"},
       [](const TMainServerDoc& m) { return m.Data().OwnUser.Name == "Zed" && m.Data().OwnUser.Money == 9000000000; }},
      {"[sh_Friend_List]", {"a", "b"}, [](const TMainServerDoc& m) { return m.Data().Friends == TStringArray{"a", "b"}; }},
      {"[sh_Manager_List]", {"m"}, [](const TMainServerDoc& m) { return m.Data().Managers == TStringArray{"m"}; }},
      {"[sh_Player_Region]", {"21", "Nord"},
       [](const TMainServerDoc& m) {
         return m.Data().RegionCode == "21" && m.Data().OwnUser.RegionFolder == "21" &&
                m.Data().OwnUser.RegionText == "Nord";
       }},
      {"[s_Associator_Info]", {"alice"}, [](const TMainServerDoc& m) { return m.Data().IsAssociator; }},
      {"[sh_Consortia_Info]", {"alice", "Guild", "3", "4294967298"},
       [](const TMainServerDoc& m) {
         const TConsortiaInfo& c = m.Data().Consortia;
         return c.Name == "Guild" && c.Grade == 3 && c.Value == 2 && m.Data().OwnUser.Consortia.Name == "Guild" &&
                m.Data().OwnUser.Consortia.Value == 2;
       }},
      {"[s_BankMoney]", {"12,345"}, [](const TMainServerDoc& m) { return m.Data().BankMoney == "12,345"; }},
      {"[sh_disable_vm]", {"alice", "1"}, [](const TMainServerDoc& m) { return m.VmDisabled(); }},
      {"[s_BindEmail]", {"mail", "two"},
       [](const TMainServerDoc& m) { return m.Data().OwnUser.BindText == "mail" && m.Data().BindValue == "two"; }},
      {"[s_Start]", {"a", "b", "c"}, [](const TMainServerDoc& m) { return m.Data().Servers.empty(); }},
      {"[s_RealName_Error]", {"a", "b"}, [](const TMainServerDoc& m) { return !m.VmDisabled(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Connect is never called here, so the port merely has to be a valid one.
    Doc d(UnusedLoopbackPort());
    d.receive(c.name, c.fields);
    EXPECT_TRUE(c.holds(*d.doc));
    EXPECT_TRUE(d.errors.empty());
  }
}

TEST_F(MainServerDoc, BlacklistNamesArriveOnceAndServersTakeTheClientsProxy) {
  // The file is written before the document is built, so it is there whenever the document reads
  // it. This replaces the fixture's usual state, a program folder without a proxy file.
  program.Write("Y_Proxy.vol", "[general]\r\nIsUseProxy=1\r\nProxyAddress=10.1.1.1\r\nProxyPort=1080\r\nProxyLevel=4\r\n");
  Doc d(UnusedLoopbackPort());
  d.receive("[sh_BadMan_List]", {"x", "y"});
  d.receive("[sh_BadMan_List]", {"y", "z", "x"});
  // The second list brings y, z and x; two of them are known already, so just z is added, at the
  // end. The order is that of first arrival.
  EXPECT_EQ(d.doc->Data().BadMans, (TStringArray{"x", "y", "z"}));
  d.receive("[sh_SI]", {"North", "10.0.0.1", "8000", "5", "300", "120", "7"});
  ASSERT_EQ(d.doc->Data().Servers.size(), 1u);
  // The [sh_SI] message carries no proxy. The entry gets its address from the client's own file,
  // and ProxyLevel=4 becomes the Socks version.
  EXPECT_EQ(d.doc->Data().Servers[0].Socks.Host, "10.1.1.1");
  EXPECT_EQ(d.doc->Data().Servers[0].Socks.Version, 4);
}

TEST_F(MainServerDoc, ErrorsReachTheErrorCallback) {
  Doc d(UnusedLoopbackPort());
  d.receive("[s_Error]", {Gbk("用户名或密码错误")});
  EXPECT_EQ(d.errors, (std::vector<std::string>{Gbk("用户名或密码错误")}));
  // A refused connection reaches the same callback, through the link's error event.
  d.errors.clear();
  d.doc->Connect();
  // The list was emptied before connecting, so errors[0] can only be the link's error and not the
  // server's text from above.
  ASSERT_TRUE(PumpUntil([&] { return !d.errors.empty(); }));
  // The report need only contain the text CommErrorText gives for an empty argument, so any detail
  // added around it does not matter.
  EXPECT_NE(d.errors[0].find(CommErrorText("")), std::string::npos);
}

TEST_F(MainServerDoc, AStoredPasswordThatIsNoHexAsksAgainAndSendsNothing) {
  FrameServer server;
  // The false says that the password is in its stored form, which has to be hex. The first logon
  // still goes out, since it carries nothing made from the password; the digest is first needed
  // after the key list.
  Doc d(server.Port(), "not hex!", false);
  d.doc->Connect();
  ASSERT_TRUE(PumpUntil([&] { return !server.Frames().empty(); }));
  ASSERT_TRUE(server.SendText(BuildGameMessage("[sh_Logon_Validate]", {"t", LogonKeyList("alice", kServerSession)})));
  ASSERT_TRUE(PumpUntil([&] { return !d.errors.empty(); }));
  // A second frame would take a moment to arrive. Without this wait the count below could be
  // checked too early and pass for the wrong reason.
  PumpFor(50);
  EXPECT_EQ(server.Frames().size(), 1u);
  // The login data are still empty, so the failed digest stops the logon before the name is
  // stored.
  EXPECT_EQ(GetLoginData().UserName, "");
}

TEST_F(MainServerDoc, AnInitialTransferHostIsConnectedInsteadOfTheMainServer) {
  FrameServer transfer;
  // Nobody listens on the main server's port, so an attempt to go there first would show up as an
  // error at the end.
  Doc d(UnusedLoopbackPort(), "Secret", true, transferTo(transfer.Port()));
  // Checked before Connect: the transfer host is chosen when the document is built.
  EXPECT_EQ(d.doc->LinkAddress().Port, transfer.Port());
  d.doc->Connect();
  ASSERT_TRUE(PumpUntil([&] { return !transfer.Frames().empty(); }));
  EXPECT_EQ(transfer.Frames()[0].Text, kPlainLogon);
  EXPECT_TRUE(d.errors.empty());
}

TEST_F(MainServerDoc, TransferToASecondListenerLogsOnThereAgain) {
  FrameServer first, second;
  Doc d(first.Port());
  d.doc->Connect();
  ASSERT_TRUE(PumpUntil([&] { return !first.Frames().empty(); }));
  // The fields are name, host, port and group, the same four that ServerTransferIP takes directly
  // in the tests below.
  ASSERT_TRUE(first.SendText(
      BuildGameMessage("[sh_ServerTransferIP]", {"second", "127.0.0.1", std::to_string(second.Port()), "0"})));
  ASSERT_TRUE(PumpUntil([&] { return !second.Frames().empty(); }));
  // The second server gets the plain logon again: the exchange starts over from its first stage
  // and does not go on with anything agreed with the first server.
  EXPECT_EQ(second.Frames()[0].Text, kPlainLogon);
  ASSERT_EQ(d.doc->TransferServers().size(), 1u);
  EXPECT_EQ(d.doc->TransferServers()[0].Name, "second");
  EXPECT_TRUE(d.errors.empty());
}

TEST_F(MainServerDoc, AServerThatSendsTheClientOnAndClosesMovesItWithoutAnError) {
  FrameServer first, second;
  Doc d(first.Port());
  d.doc->Connect();
  ASSERT_TRUE(PumpUntil([&] { return !first.Frames().empty(); }));
  // The close's error reaches the document before the transfer text is dispatched.
  ASSERT_TRUE(first.SendText(
      BuildGameMessage("[sh_ServerTransferIP]", {"second", "127.0.0.1", std::to_string(second.Port()), "0"})));
  first.DropClient();
  ASSERT_TRUE(PumpUntil([&] { return !second.Frames().empty(); }));
  EXPECT_EQ(second.Frames()[0].Text, kPlainLogon);
  // Leaves time for a late error from the closed first link, which would otherwise be missed by
  // the check that follows.
  PumpFor(50);
  EXPECT_TRUE(d.errors.empty());
}

TEST_F(MainServerDoc, AFailedTransferFallsBackToTheGroupZeroEntryFromTheSecondOn) {
  FrameServer skipped, fallback;
  Doc d(UnusedLoopbackPort());
  // Three transfers in one turn of the loop, as one burst of messages gives them: each
  // replaces the one before, and the last one's connect fails.
  d.doc->ServerTransferIP("a", "127.0.0.1", skipped.Port(), 0);
  d.doc->ServerTransferIP("b", "127.0.0.1", fallback.Port(), 0);
  d.doc->ServerTransferIP("c", "127.0.0.1", UnusedLoopbackPort(), 4);
  EXPECT_EQ(d.doc->TransferringIndex(), 2);
  ASSERT_TRUE(PumpUntil([&] { return !fallback.Frames().empty(); }));
  EXPECT_EQ(fallback.Frames()[0].Text, kPlainLogon);
  EXPECT_TRUE(skipped.Frames().empty());
  EXPECT_TRUE(d.errors.empty());
  // -1 means that no transfer is underway; the connection to the fall-back ended it.
  EXPECT_EQ(d.doc->TransferringIndex(), -1);
}

// The search has two steps: first an entry after the given index with the same group, then the
// first group-0 entry from index 1 on. For groups 1, 2, 1 from index 0, entry 1 is passed over for
// its group 2 and entry 2 is taken.
TEST_F(MainServerDoc, ReconnectChoosesByGroupAsWritten) {
  // (group of each entry, index to go on from, entry connected or -1)
  struct Case {
    std::vector<int> groups;
    size_t from;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {{1, 2, 1}, 0, 2},     // the next of the same group
      {{1, 1, 1}, 1, 2},     // after the index, not before
      {{3, 0, 0}, 0, 1},     // none of group 3 left: the first group-0 entry from index 1
      {{0, 3}, 1, -1},       // entry 0 has group 0, yet the search starts at index 1
      {{0, 0, 0}, 2, -1},    // group 0 itself: only later entries count
      {{2, 5}, 1, -1},       // nothing fits
      {{2}, 7, -1},          // an index beyond the list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from));
    Doc d(UnusedLoopbackPort());
    // Fills the list through the public call, which also starts a transfer for each entry.
    for (int g : c.groups) d.doc->ServerTransferIP("n", "127.0.0.1", UnusedLoopbackPort(), g);
    ASSERT_EQ(d.doc->TransferServers().size(), c.groups.size());
    // Drops the connection the last transfer began, so that what follows comes from Reconnect
    // alone.
    d.doc->Link()->Disconnect();
    const bool found = d.doc->Reconnect(c.from);
    EXPECT_EQ(found, c.expected >= 0);
    if (found) {
      EXPECT_EQ(d.doc->TransferringIndex(), c.expected);
    }
    d.doc->Link()->Disconnect();
  }
}

TEST_F(MainServerDoc, TransfersOutsideTheRulesAreIgnoredOrReported) {
  Doc d(UnusedLoopbackPort());
  // An entry needs a host and a port from 1 to 65535. The last two ports show that the range is
  // checked on the full number: cut to 16 bits, 65536 would become 0 and -1 would become 65535, a
  // valid port.
  d.doc->ServerTransferIP("n", "", 9000, 0);
  d.doc->ServerTransferIP("n", "127.0.0.1", 0, 0);
  d.doc->ServerTransferIP("n", "127.0.0.1", 65536, 0);
  d.doc->ServerTransferIP("n", "127.0.0.1", -1, 0);
  EXPECT_TRUE(d.doc->TransferServers().empty());
  const uint16_t nobody = UnusedLoopbackPort();
  // Exactly the allowed number is accepted without a report. The loop is not run between the
  // calls, so refused connections do not mix with the errors counted here.
  for (size_t i = 0; i < kMaxServerTransfers; ++i) d.doc->ServerTransferIP("n", "127.0.0.1", nobody, 0);
  EXPECT_TRUE(d.errors.empty());
  d.doc->ServerTransferIP("n", "127.0.0.1", nobody, 0);
  // The transfer beyond the limit is not stored and gives one error, unlike the bad addresses
  // above, which are dropped silently.
  EXPECT_EQ(d.doc->TransferServers().size(), kMaxServerTransfers);
  EXPECT_EQ(d.errors.size(), 1u);
  d.doc->Link()->Disconnect();
}

}  // namespace
