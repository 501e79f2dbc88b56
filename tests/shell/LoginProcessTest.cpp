// The login scene with the real main-server document against a loopback server and a
// scripted login dialog; the proxy file as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/LocalCfg.h"
#include "foundation/Errors.h"
#include "model/UserLogonData.h"
#include "net/GameMessageFormat.h"
#include "platform/CommandLine.h"
#include "platform/DebugOutput.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "protocol/ClientCommandBase.h"
#include "shell/LoginData.h"
#include "shell/LoginProcess.h"
#include "shell/ProxyCfg.h"
#include "tests/support/LogFolder.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/TempFolder.h"

namespace {

const TCipherState kSession = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 22, 33, 44, 55, 66};

struct LoginFixture : ::testing::Test {
  LoginFixture() {
    std::filesystem::create_directories(program);
    SetProgramFolder(program);
    // A fixed serial makes the logon message predictable; it appears there as the hex digits
    // 12345678.
    SetMachineSerialSource([] { return 0x12345678u; });
    SetDebugOutputHook([this](std::string_view line) { output.emplace_back(line); });
    ResetHandOverRead();
    SetProgramArguments({"korvath"});
  }
  ~LoginFixture() override {
    // The scene goes first, while the hooks it may call are still in place. The messages it left
    // are handled next, and only then are the hooks removed, since they point into this fixture.
    process.reset();
    DispatchMessages();
    SetLoginDialogRunner(nullptr);
    SetDebugOutputHook(nullptr);
    SetMachineSerialSource(nullptr);
    SetProgramFolder({});
    GetUserLogonData() = TUserLogonData{};
    ClearLoginData();
  }
  // The dialog answers from the script, one answer per question; past the end it cancels.
  void dialogAnswers(std::vector<std::pair<std::string, std::string>> answers) {
    // The answers are captured by value because the runner outlives this call. Questions past the
    // end are counted too: with one answer, the second question has i = 1, is cancelled and leaves
    // asked at 2.
    SetLoginDialogRunner([this, answers](std::string& name, std::string& password) {
      shownNames.push_back(name);
      const size_t i = asked++;
      if (i >= answers.size()) return false;
      name = answers[i].first;
      password = answers[i].second;
      return true;
    });
  }
  void start() {
    process = std::make_unique<TLoginProcess>();
    // Set before Start, because a cancelled dialog finishes the scene while Start is still
    // running.
    process->SetOnFinish([this](TProcessCtrl&) { ++finished; });
    process->Start();
  }
  size_t boxes() const {
    size_t n = 0;
    // Searching backwards from position 0 can only match at the start of the line, so this is a
    // prefix test, and each match adds 1.
    for (const std::string& line : output) n += line.rfind("MessageBox: ", 0) == 0;
    return n;
  }

  TLogFolder logs;
  // Built from logs, so it has to stay declared below it: members are initialised in order of
  // declaration.
  std::filesystem::path program = logs.Path() / "run";
  std::vector<std::string> output;
  std::vector<std::string> shownNames;
  size_t asked = 0;
  int finished = 0;
  std::unique_ptr<TLoginProcess> process;
};

using LoginScene = LoginFixture;

TEST_F(LoginScene, ATypedLogonSucceedsWithTheDataTheServerSent) {
  FrameServer server;
  LocalCfg.HostAddress = "127.0.0.1";
  LocalCfg.HostPort = server.Port();
  // The last used name is what the dialog offers first; the typed one replaces it once the logon
  // has succeeded.
  LocalCfg.UserName = "last";
  dialogAnswers({{"alice", "pw"}});
  start();
  EXPECT_EQ(shownNames, std::vector<std::string>{"last"});
  ASSERT_TRUE(PumpUntil([&] { return !server.Frames().empty(); }));
  // The first frame is readable text: four leading characters, the command, then fields parted by
  // carriage returns. The typed password is not among them.
  EXPECT_EQ(server.Frames()[0].Text, "0000[ch_Logon]alice\rQUILTWARDENPROX\r1.26\rKRT\r12345678\r10");
  ASSERT_TRUE(server.SendText(BuildGameMessage("[sh_Logon_Validate]", {"t", LogonKeyList("alice", kSession)})));
  ASSERT_TRUE(PumpUntil([&] { return server.Frames().size() == 2; }));
  // A copy, because kSession is constant and the state is carried through the calls below.
  TCipherState state = kSession;
  std::string body = server.Frames()[1].Text.substr(4);
  // The deciphered text itself is not checked. The client's frame is run through state so that the
  // replies are enciphered from where it leaves off, which is why these calls keep their order.
  DecipherBuffer(body.data(), body.data(), body.size(), state);
  ASSERT_TRUE(server.SendEnciphered(BuildGameMessageBody("[sh_Friend_List]", {"bob"}), state));
  // Ends the server's data, so the friend list has to be sent before it to be part of the result.
  ASSERT_TRUE(server.SendEnciphered(BuildGameMessageBody("[sh_Server_Finish]", {}), state));
  ASSERT_TRUE(PumpUntil([&] { return finished == 1; }));
  EXPECT_TRUE(process->Succeeded());
  EXPECT_EQ(process->MainServerData().Friends, TStringArray{"bob"});
  // The document is already gone when the scene has finished; its data stays available through the
  // scene.
  EXPECT_EQ(process->MainServerDoc(), nullptr);
  EXPECT_EQ(LocalCfg.UserName, "alice");
  EXPECT_TRUE(GetUserLogonData().PasswordIsPlain);
  EXPECT_EQ(boxes(), 0u);
}

TEST_F(LoginScene, ARefusedUserSeesOneBoxMarksTheUpdateAndIsAskedAgain) {
  FrameServer server;
  LocalCfg.HostAddress = "127.0.0.1";
  LocalCfg.HostPort = server.Port();
  dialogAnswers({{"mallory", "pw"}});
  start();
  ASSERT_TRUE(PumpUntil([&] { return !server.Frames().empty(); }));
  // The refusal, then the dropped link: both report a failed logon, once.
  ASSERT_TRUE(server.SendText(BuildGameMessage("[s_Error]", {Gbk("用户不存在")})));
  server.DropClient();
  // The second question shows that the failure was handled. The script has one answer, so this
  // question is cancelled and the scene finishes.
  ASSERT_TRUE(PumpUntil([&] { return asked == 2; }));
  // Leaves time for a second report of the same failure to arrive, so that the counts of one below
  // mean something.
  PumpFor(100);
  EXPECT_EQ(process->ErrorCount(), 1);
  EXPECT_EQ(boxes(), 1u);
  EXPECT_NE(std::find(output.begin(), output.end(), "MessageBox: " + Gbk("用户不存在")), output.end());
  EXPECT_EQ(asked, 2u);  // the second question was cancelled
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(process->Succeeded());
  // The refusal also leaves a mark in a file in the program folder. The file is read whole, so the
  // key may stand anywhere in it.
  std::ifstream loader(program / "LoaderCfg.vol");
  const std::string text((std::istreambuf_iterator<char>(loader)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ProgramUpdateSign=1"), std::string::npos) << text;
}

TEST_F(LoginScene, ACancelledDialogEndsAtOnceWithoutAServer) {
  // An empty script cancels the first question. Nothing is pumped afterwards, so the scene has to
  // finish within Start itself.
  dialogAnswers({});
  start();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(process->Succeeded());
  EXPECT_EQ(process->MainServerDoc(), nullptr);
}

TEST_F(LoginScene, AHandedOverLogonIsTriedTwice) {
  GetUserLogonData().StartedByLauncher = true;
  GetUserLogonData().UserName = "alice";
  GetUserLogonData().Password = "pw";
  GetUserLogonData().MainServer.Host = "127.0.0.1";
  // Nobody listens on this port, so each attempt fails to connect: two attempts give two errors
  // and two boxes, and then the scene ends.
  GetUserLogonData().MainServer.Port = UnusedLoopbackPort();
  // The answer is there to go unused. With asked at 0, a scene that never opened the dialog
  // differs from one whose dialog was cancelled.
  dialogAnswers({{"never", "asked"}});
  start();
  ASSERT_TRUE(PumpUntil([&] { return finished == 1; }));
  EXPECT_EQ(asked, 0u);
  EXPECT_EQ(process->ErrorCount(), 2);
  EXPECT_EQ(boxes(), 2u);
  EXPECT_FALSE(process->Succeeded());
}

TEST_F(LoginScene, ATicketOfAnotherGameIsDropped) {
  struct Case {
    std::string code;
    bool kept;
  };
  // The code is compared whole and without regard to case: "krt" is kept, while "KRTX" is dropped
  // although it begins with the right letters.
  for (const Case& c : std::vector<Case>{{"KRT", true}, {"krt", true}, {"XYZ", false}, {"KRTX", false}}) {
    SCOPED_TRACE(c.code);
    // Reset for each row, so that ReadHandOver looks at the ticket set below and not at the
    // outcome of the row before.
    ResetHandOverRead();
    TUserLogonData& logon = GetUserLogonData();
    logon.TicketText = c.code;
    logon.TicketNumber = 5;
    ReadHandOver();
    EXPECT_EQ(logon.HasTicket(), c.kept);
  }
}

TEST(LoginSceneReplay, ASharedReplayNeedsNoServer) {
  TLogFolder logs;
  // The replay is named by a program argument. The user is still asked for a name, but no server
  // address is set up for this test.
  SetProgramArguments({"korvath", "Qi_Ju_ID=d1_t2_id3_4_T5_6&Reply_ID=9"});
  SetLoginDialogRunner([](std::string& name, std::string& password) {
    name = "viewer";
    password = "x";
    return true;
  });
  ResetHandOverRead();
  int finished = 0;
  {
    // The scene lives in its own block, so it is destroyed before the dialog runner and the logon
    // data are reset, and before the counter its handler refers to.
    TLoginProcess process;
    process.SetOnFinish([&](TProcessCtrl&) { ++finished; });
    process.Start();
    EXPECT_EQ(process.MainServerDoc(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return finished == 1; }));
    EXPECT_TRUE(process.Succeeded());
    // No server has been asked, so the list stays empty although the scene counts as a success.
    EXPECT_TRUE(process.MainServerData().Servers.empty());
  }
  SetLoginDialogRunner(nullptr);
  GetUserLogonData() = TUserLogonData{};
}

TEST(ProxyConfig, TheFileAndItsKeysAsATable) {
  struct Case {
    std::string name;
    std::string own;     // "Y_Proxy.vol" in the program folder; empty: none
    std::string shared;  // the one above; empty: none
    bool throws;
    TSocksInfo expected;
  };
  const auto socks = [](uint8_t use, std::string host, int32_t port, int32_t version, uint8_t auth, std::string user,
                        std::string password) {
    TSocksInfo s;
    s.UseProxy = use;
    s.Host = std::move(host);
    s.Port = port;
    s.Version = version;
    s.Authenticate = auth;
    s.User = std::move(user);
    s.Password = std::move(password);
    return s;
  };
  const std::string full =
      "[general]\r\nIsUseProxy=1\r\nProxyAddress=10.0.0.9\r\nProxyPort=1080\r\nProxyLevel=4\r\n"
      "ProxyUserName=u\r\nProxyPassword=p\r\n";
  // Section and key names match in either case, and a switch of 2 comes out as UseProxy 1. A user
  // or a password alone turns authentication on. An own file hides the shared one completely, even
  // when all it does is switch the proxy off.
  const std::vector<Case> cases = {
      {"no file anywhere", "", "", false, TSocksInfo{}},
      {"switched off", "[general]\r\nIsUseProxy=0\r\nProxyAddress=h\r\nProxyPort=1\r\nProxyUserName=u\r\n", "", false,
       TSocksInfo{}},
      {"switched off by default", "[general]\r\nProxyAddress=h\r\n", "", false, TSocksInfo{}},
      {"all keys", full, "", false, socks(1, "10.0.0.9", 1080, 4, 1, "u", "p")},
      {"no user: no authentication", "[GENERAL]\r\nisuseproxy=2\r\nProxyPort=8\r\nProxyLevel=5\r\n", "", false,
       socks(1, "", 8, 5, 0, "", "")},
      {"a password alone authenticates", "[general]\r\nIsUseProxy=1\r\nProxyPort=8\r\nProxyLevel=5\r\nProxyPassword=q\r\n",
       "", false, socks(1, "", 8, 5, 1, "", "q")},
      {"only the shared file", "", full, false, socks(1, "10.0.0.9", 1080, 4, 1, "u", "p")},
      {"the own file first", "[general]\r\nIsUseProxy=0\r\n", full, false, TSocksInfo{}},
      {"a port that is no number", "[general]\r\nIsUseProxy=1\r\nProxyPort=abc\r\nProxyLevel=4\r\n", "", true, {}},
      {"a missing level", "[general]\r\nIsUseProxy=1\r\nProxyPort=8\r\n", "", true, {}},
      {"a switch that is no number", "[general]\r\nIsUseProxy=yes\r\n", "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempFolder root;
    // The program folder lies one level below the root, so the shared file written to the root is
    // in its parent folder.
    const std::filesystem::path program = root.Path() / "run";
    std::filesystem::create_directories(program);
    SetProgramFolder(program);
    if (!c.own.empty()) root.Write("run/Y_Proxy.vol", c.own);
    if (!c.shared.empty()) root.Write("Y_Proxy.vol", c.shared);
    // Filled with stale values on purpose: a row that expects an empty record passes only if
    // ReadProxyConfig clears what was there.
    TSocksInfo info = socks(9, "stale", 1, 1, 1, "stale", "stale");
    if (c.throws) {
      EXPECT_THROW(ReadProxyConfig(info), EConvertError);
      // The old host and switch are gone even though reading failed, so a caller that catches the
      // error does not go on with the previous proxy.
      EXPECT_EQ(info.Host, "");
      EXPECT_EQ(info.UseProxy, 0);
    } else {
      ASSERT_NO_THROW(ReadProxyConfig(info));
      EXPECT_EQ(info.UseProxy, c.expected.UseProxy);
      EXPECT_EQ(info.Host, c.expected.Host);
      EXPECT_EQ(info.Port, c.expected.Port);
      EXPECT_EQ(info.Version, c.expected.Version);
      EXPECT_EQ(info.Authenticate, c.expected.Authenticate);
      EXPECT_EQ(info.User, c.expected.User);
      EXPECT_EQ(info.Password, c.expected.Password);
    }
    // Taken back before the temporary folder is destroyed at the end of this round.
    SetProgramFolder({});
  }
}

}  // namespace
