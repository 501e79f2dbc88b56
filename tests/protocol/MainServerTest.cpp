// The main-server link: its disposer's handlers, the shared builder base, the logon
// builders and a whole two-stage logon against a loopback server.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"
#include "net/UnitCommManager.h"
#include "platform/DebugOutput.h"
#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "protocol/ClientLogon.h"
#include "protocol/MainServerCommand.h"
#include "protocol/MainServerDisposer.h"
#include "tests/protocol/DisposerCases.h"
#include "tests/support/LogFolder.h"
#include "tests/support/LoopbackPeers.h"

namespace {

using Fields = std::vector<std::string>;

// Each name is wrapped in angle brackets so that an empty name still shows: {"a", ""} gives
// "<a><>", while an empty list gives an empty string.
std::string joinNames(const TStringArray& names) {
  std::string out;
  for (const std::string& n : names) out += "<" + n + ">";
  return out;
}

// Writes one line per call.
class RecordingDoc : public IServerDisposerDoc {
 public:
  // One entry per document call, in call order: the method name, a space, then the arguments
  // joined by "|". Tests compare these strings exactly, so a change of format here changes the
  // expectations below.
  std::vector<std::string> calls;
  // The last record received, kept whole because the line in calls holds just its name. Both
  // optionals stay empty until the matching message has been handled.
  std::optional<TtagUser> user;
  std::optional<TServerInfo> server;

  void ShowMessage(std::string_view text, int32_t kind) override {
    note("ShowMessage " + std::string(text) + "|" + std::to_string(kind));
  }
  void ServerFinish() override { note("ServerFinish"); }
  void LogonResult(std::string_view userName, int32_t v1, int32_t v2, std::string_view text) override {
    note("LogonResult " + std::string(userName) + "|" + std::to_string(v1) + "|" + std::to_string(v2) + "|" +
         std::string(text));
  }
  void PlayerInfo(const TtagUser& u) override {
    user = u;
    note("PlayerInfo " + u.Name);
  }
  void FriendList(const TStringArray& names) override { note("FriendList " + joinNames(names)); }
  void BadManList(const TStringArray& names) override { note("BadManList " + joinNames(names)); }
  void ManagerList(const TStringArray& names) override { note("ManagerList " + joinNames(names)); }
  void ServerInfo(const TServerInfo& info) override {
    server = info;
    note("ServerInfo " + info.Name);
  }
  void Start(std::string_view a, std::string_view b, std::string_view c) override {
    note("Start " + std::string(a) + "|" + std::string(b) + "|" + std::string(c));
  }
  void LogonValidate(std::string_view text0, std::string_view keyList) override {
    note("LogonValidate " + std::string(text0) + "|" + std::string(keyList));
  }
  void PlayerRegion(std::string_view code, std::string_view text) override {
    note("PlayerRegion " + std::string(code) + "|" + std::string(text));
  }
  void ServerTransferIP(std::string_view name, std::string_view host, int32_t port, int32_t value) override {
    note("ServerTransferIP " + std::string(name) + "|" + std::string(host) + "|" + std::to_string(port) + "|" +
         std::to_string(value));
  }
  void AssociatorInfo(std::string_view userName, bool is) override {
    note("AssociatorInfo " + std::string(userName) + "|" + (is ? "true" : "false"));
  }
  // The user name comes last here although it is the first field of the message: {"bob", "Guild",
  // "3", "9000000000"} is recorded as "Guild|3|9000000000|bob".
  void ConsortiaInfo(std::string_view name, int32_t grade, int64_t value, std::string_view userName) override {
    note("ConsortiaInfo " + std::string(name) + "|" + std::to_string(grade) + "|" + std::to_string(value) + "|" +
         std::string(userName));
  }
  void BankMoney(std::string_view text) override { note("BankMoney " + std::string(text)); }
  void DisableFlag(std::string_view userName, bool disabled) override {
    note("DisableFlag " + std::string(userName) + "|" + (disabled ? "true" : "false"));
  }
  void RealNameError(std::string_view a, std::string_view b) override {
    note("RealNameError " + std::string(a) + "|" + std::string(b));
  }
  void BindEmail(std::string_view a, std::string_view b) override {
    note("BindEmail " + std::string(a) + "|" + std::string(b));
  }

 private:
  void note(std::string line) { calls.push_back(std::move(line)); }
};

// Fixture with one disposer wired between a dispatcher and a recording document. A test feeds
// message texts into the dispatcher and reads back which document methods were called.
class MainServerHandlers : public ::testing::Test {
 protected:
  // The message queue outlives a single test, so it is drained before the test begins and again
  // after it, while the dispatcher and the disposer still exist.
  void SetUp() override { DispatchMessages(); }
  void TearDown() override { DispatchMessages(); }

  // The document's calls for one message; each message drained on its own.
  std::vector<std::string> handle(const std::string& name, const Fields& fields) {
    dispatcher.AddMessage(BuildGameMessage(name, fields));
    DispatchMessages();
    std::vector<std::string> out;
    // The swap leaves doc.calls empty, so the next message starts with a clean list. The records
    // in doc.user and doc.server are not reset and stay readable after the call.
    out.swap(doc.calls);
    return out;
  }

  TLogFolder logs;
  TDispatcher dispatcher;
  RecordingDoc doc;
  // Declared after dispatcher and doc because it is built from both. Members are destroyed in
  // reverse order, so the disposer goes first, while both are still there.
  std::unique_ptr<TMainServerDisposer> disposer = CreateDisposer<TMainServerDisposer>(dispatcher, doc);
};

// Gives the first count of fourteen player fields, so one list serves the short and the full
// forms: 8 fields are accepted by the handler and 7 are not. A count above 14 would pad with empty
// strings. The second field lies outside the 32-bit range on purpose.
Fields userFields(size_t count) {
  Fields all = {"bob", "-9000000000", "1", "11", "12", "13", "14", "15", "3", "9", "2", "4;5", "21", "Nord"};
  all.resize(count);
  return all;
}

TEST_F(MainServerHandlers, GoodAndMalformedFieldLists) {
  const std::string cr = "\r\n";
  // Each row holds a message name, its fields and the expected call line, which is empty when a
  // malformed list must not reach the document. Numbers have to parse as a whole, so "x", "4.0",
  // "9e9" and an empty port all drop the message. Surplus fields may be ignored, as for
  // [sh_Server_Finish], but the optional eighth field of [sh_SI] must be a number or the message
  // is dropped. The flag of [sh_disable_vm] is a text comparison: "1" is true, while "01", "2" and
  // an empty field are false.
  const std::vector<TDisposerCase> cases = {
      {"[s_Error]", {"bad", "worse"}, "ShowMessage bad" + cr + "worse|0"},
      {"[s_Error]", {}, "ShowMessage " + UnknownErrorText() + "|0"},
      {"[sh_Server_Finish]", {}, "ServerFinish"},
      {"[sh_Server_Finish]", {"x", "y"}, "ServerFinish"},
      {"[sh_Logon]", {"ignored", "bob", "3", "-4", Gbk("欢迎")}, "LogonResult bob|3|-4|" + Gbk("欢迎")},
      {"[sh_Logon]", {"ignored", "bob", "3", "-4"}, ""},
      {"[sh_Logon]", {"ignored", "bob", "x", "4", "t"}, ""},
      {"[sh_Logon]", {"ignored", "bob", "3", "4.0", "t"}, ""},
      {"[sh_Player_Info]", userFields(8), "PlayerInfo bob"},
      {"[sh_Player_Info]", userFields(7), ""},
      {"[sh_Player_Info]", {"bob", "rich", "1", "1", "1", "1", "1", "1"}, ""},
      {"[sh_Friend_List]", {"a", Gbk("乙"), ""}, "FriendList <a><" + Gbk("乙") + "><>"},
      {"[sh_Friend_List]", {}, "FriendList "},
      {"[sh_BadMan_List]", {"x"}, "BadManList <x>"},
      {"[sh_Manager_List]", {"m1", "m2"}, "ManagerList <m1><m2>"},
      {"[sh_SI]", {"North", "10.0.0.1", "8000", "5", "300", "120", "7"}, "ServerInfo North"},
      {"[sh_SI]", {"North", "10.0.0.1", "8000", "5", "300", "120"}, ""},
      {"[sh_SI]", {"North", "10.0.0.1", "port", "5", "300", "120", "7"}, ""},
      {"[sh_SI]", {"North", "10.0.0.1", "8000", "5", "300", "120", "7", "x"}, ""},
      {"[s_Start]", {"a", "b", "c"}, "Start a|b|c"},
      {"[s_Start]", {"a", "b"}, ""},
      {"[sh_Logon_Validate]", {"t", "1,2,3"}, "LogonValidate t|1,2,3"},
      {"[sh_Logon_Validate]", {"t"}, ""},
      {"[sh_Player_Region]", {"21", "Nord"}, "PlayerRegion 21|Nord"},
      {"[sh_Player_Region]", {"21"}, ""},
      {"[sh_ServerTransferIP]", {"n", "h.example", "9000", "-1"}, "ServerTransferIP n|h.example|9000|-1"},
      {"[sh_ServerTransferIP]", {"n", "h.example", "9000"}, ""},
      {"[sh_ServerTransferIP]", {"n", "h.example", "", "1"}, ""},
      {"[sh_Consortia_Info]", {"bob", "Guild", "3", "9000000000"}, "ConsortiaInfo Guild|3|9000000000|bob"},
      {"[sh_Consortia_Info]", {"bob", "Guild", "3"}, ""},
      {"[sh_Consortia_Info]", {"bob", "Guild", "3", "9e9"}, ""},
      {"[s_Associator_Info]", {"bob"}, "AssociatorInfo bob|true"},
      {"[s_Associator_Info]", {}, ""},
      {"[s_BankMoney]", {"12,345"}, "BankMoney 12,345"},
      {"[s_BankMoney]", {}, ""},
      {"[sh_disable_vm]", {"bob", "1"}, "DisableFlag bob|true"},
      {"[sh_disable_vm]", {"bob", "01"}, "DisableFlag bob|false"},
      {"[sh_disable_vm]", {"bob", ""}, "DisableFlag bob|false"},
      {"[sh_disable_vm]", {"bob", "2"}, "DisableFlag bob|false"},
      {"[sh_disable_vm]", {"bob"}, ""},
      {"[s_RealName_Error]", {"a", "b"}, "RealNameError a|b"},
      {"[s_RealName_Error]", {"a"}, ""},
      {"[s_BindEmail]", {"a", "b"}, "BindEmail a|b"},
      {"[s_BindEmail]", {"a"}, ""},
  };
  TDisposerMessages(dispatcher, doc.calls).ExpectCases(logs, cases);
}

TEST_F(MainServerHandlers, RecordsAreFilledFromTheirFields) {
  handle("[sh_SI]", {"North", "10.0.0.1", "8000", "5", "300", "120", "7"});
  // An assertion rather than an expectation, because the lines below dereference the optional and
  // must not run when it is empty.
  ASSERT_TRUE(doc.server);
  EXPECT_EQ(doc.server->Name, "North");
  EXPECT_EQ(doc.server->Host, "10.0.0.1");
  EXPECT_EQ(doc.server->Port, 8000);
  EXPECT_EQ(doc.server->BetNumber, 5);
  EXPECT_EQ(doc.server->Capacity, 300);
  EXPECT_EQ(doc.server->OnlineCount, 120);
  EXPECT_EQ(doc.server->Value, 7);
  // With seven fields the optional ones keep their defaults: a multiple of 0 and an empty proxy
  // host. The eight-field message below then sets the multiple to 40.
  EXPECT_EQ(doc.server->MinBetMultiple, 0);
  EXPECT_TRUE(doc.server->Socks.Host.empty());
  handle("[sh_SI]", {"North", "10.0.0.1", "8000", "5", "300", "120", "7", "40"});
  EXPECT_EQ(doc.server->MinBetMultiple, 40);

  handle("[sh_Player_Info]", userFields(14));
  ASSERT_TRUE(doc.user);
  // This shows that the handler passes on what ParseUser returns, but it would not notice an error
  // in ParseUser itself. The literal check on Money does that for one field, with a value that 32
  // bits would truncate.
  EXPECT_EQ(*doc.user, TDisposerBase::ParseUser(userFields(14)));
  EXPECT_EQ(doc.user->Money, -9000000000LL);
}

TEST_F(MainServerHandlers, TheDisposerTakesItsRegistrationsWithIt) {
  // The dispatcher and the document stay alive, so the next message is still delivered but finds
  // no handler. That has to end in an error log entry, not in a call through a dangling disposer.
  disposer.reset();
  EXPECT_EQ(handle("[sh_Server_Finish]", {}), std::vector<std::string>{});
  EXPECT_NE(logs.ErrorLog().find("no DisposeProc:[sh_Server_Finish]"), std::string::npos);
}

// Scope guard for the process-wide serial source. The destructor clears the source instead of
// restoring an earlier one, so when guards are nested, the end of the inner one also ends the
// effect of the outer one.
struct FixedMachineSerial {
  explicit FixedMachineSerial(uint32_t serial) {
    // The serial is captured by value, so the installed source does not refer back to this object.
    SetMachineSerialSource([serial] { return serial; });
  }
  ~FixedMachineSerial() { SetMachineSerialSource(nullptr); }
};

TEST(ClientCommands, ValuesFormOneTextBehindTheFlag) {
  TClientCommandBase builder;
  builder.SendValues({std::string("[x]")}, "0000");  // no OnSend: dropped, no crash
  std::vector<std::string> sent;
  builder.OnSend = [&](std::string_view text) { sent.emplace_back(text); };
  // The flag and the first value are joined directly, and a carriage return goes before each
  // further value. An empty value keeps its separator, hence the two returns in a row in
  // "0000[ch_X]a\r-12\r\r0".
  builder.SendValues({std::string("[ch_X]"), std::string("a"), int64_t{-12}, std::string(""), int64_t{0}}, "0000");
  builder.SendValues({std::string("[ch_Y]")}, "0000");
  // The smallest 64-bit value has no positive counterpart, so formatting it by negating first
  // would overflow.
  builder.SendValues({std::string("[ch_Z]"), int64_t{INT64_MIN}}, "0000");
  builder.SendText("as it is");
  EXPECT_EQ(sent, (std::vector<std::string>{"0000[ch_X]a\r-12\r\r0", "0000[ch_Y]", "0000[ch_Z]-9223372036854775808",
                                            "as it is"}));
  // Clearing the callback brings back the dropping behaviour of a new builder. The count of 4
  // below proves that nothing more was sent.
  builder.OnSend = nullptr;
  builder.SendText("dropped");
  EXPECT_EQ(sent.size(), 4u);

  EXPECT_EQ(YesNoValue(true), "1");
  EXPECT_EQ(YesNoValue(false), "0");
  EXPECT_EQ(CardListText({}), "");
  EXPECT_EQ(CardListText({7}), "7");
  // The separator stands between cards, with none at the end, and the order given is kept: the 0
  // stays last.
  EXPECT_EQ(CardListText({1, 54, 255, 0}), "1;54;255;0");
}

TEST(ClientCommands, MachineId) {
  // The text is eight upper-case hexadecimal digits padded with zeros, so a small serial keeps the
  // same width as a large one.
  EXPECT_EQ(MachineIdText(0), "00000000");
  EXPECT_EQ(MachineIdText(0xDEADBEEF), "DEADBEEF");
  EXPECT_EQ(MachineIdText(kUnreadableMachineSerial), "075BCD15");
  // No source: the machine's own serial, never a fixed one.
  EXPECT_EQ(CurrentMachineId(), MachineIdText(MachineSerial()));
  // Installed after the check without a source, because the guard stays in force until the end of
  // the test.
  FixedMachineSerial serial(0x00AB12CD);
  EXPECT_EQ(CurrentMachineId(), "00AB12CD");
}

TEST(ClientCommands, MainServerLogonBuilders) {
  TLogFolder logs;
  TMainServerCommand command;
  std::vector<std::string> sent;
  command.OnSend = [&](std::string_view text) { sent.emplace_back(text); };
  FixedMachineSerial unreadable(kUnreadableMachineSerial);
  // Five arguments become six values: the builder inserts the machine id itself, between "KRT" and
  // the number 10.
  command.Logon(Gbk("张三"), std::string(kLogonWord), "1.26", "KRT", 10);
  EXPECT_EQ(sent.back(), "0000[ch_Logon]" + Gbk("张三") + "\rQUILTWARDENPROX\r1.26\rKRT\r075BCD15\r10");
  // Logon also switches the debug log to a file named after the user. The comparison stops at the
  // known prefix, so the rest of the file name is left open.
  EXPECT_EQ(CurrentDebugLogFileName().substr(0, Gbk("张三__c").size()), Gbk("张三__c"));
  {
    FixedMachineSerial serial(0x1234ABCD);
    command.Logon("bob", "W", "1.26", "KRT", 10);
    EXPECT_EQ(sent.back(), "0000[ch_Logon]bob\rW\r1.26\rKRT\r1234ABCD\r10");
  }
  // SendRaw puts "1111" in front where Logon uses "0000", and passes the body on byte for byte.
  // Control and high bytes must survive, since an enciphered body can contain them.
  command.SendRaw("[ch_Logon]a\rb\r\x01\xFF");
  EXPECT_EQ(sent.back(), "1111[ch_Logon]a\rb\r\x01\xFF");
  // An empty body is still sent, as the bare flag.
  command.SendRaw("");
  EXPECT_EQ(sent.back(), "1111");
}

// What a server sends for a session state: the bytes enciphered with the user's state.
TEST(ClientLogon, SessionStateIsTheKeyListDecipheredWithTheUserState) {
  const TCipherState session = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
  // LogonKeyList is the server's half and SessionCipherState the client's. The round trip returns
  // the state for the same user name, and a different name yields a different state from the same
  // list.
  const std::string list = LogonKeyList("bob", session);
  EXPECT_EQ(SessionCipherState("bob", list), session);
  EXPECT_NE(SessionCipherState("bobby", list), session);

  // The conversion error names no key byte.
  try {
    // The third entry is not a number, so the conversion throws. The message may contain neither
    // that entry nor a valid neighbour such as 200, because error texts end up in logs.
    SessionCipherState("bob", "12,200,secret7,1");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()).find("secret7"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find("200"), std::string::npos);
  }
}

TEST(ClientLogon, NoDigestSendsNothing) {
  TLogFolder logs;
  std::vector<std::string> sent;
  bool handed = false;
  // The three callbacks are, in order, the digest supplier, the receiver of the cipher state and
  // the sender. Here the supplier refuses by returning false.
  TEncipheredLogon logon{"bob", "1.26", "KRT", [](std::string&) { return false; },
                         [&](TCipherState&) { handed = true; }, [&](std::string_view t) { sent.emplace_back(t); }};
  TCipherState session{};
  EXPECT_FALSE(SendEncipheredLogon(logon, "1,2,3", session));
  // An absent supplier must behave like one that refuses: the function returns false, hands over
  // no state, sends nothing and leaves session all zero.
  logon.PasswordDigest = nullptr;
  EXPECT_FALSE(SendEncipheredLogon(logon, "1,2,3", session));
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(handed);
  EXPECT_EQ(session, TCipherState{});
  EXPECT_NE(logs.ErrorLog().find("no password digest"), std::string::npos);
}

// What a main-server document does with the link, its builder and its disposer.
class LogonDoc : public VMsgObject, public ICommListener, public RecordingDoc {
 public:
  // Wires the parts together without connecting. The listener is set before the caller can call
  // Connect, so OnConnected is not missed. The lambda captures this, so the object must stay where
  // it was built.
  LogonDoc(uint16_t port, std::string digest) : digest_(std::move(digest)) {
    TCommLinkInfo info;
    info.Host = "127.0.0.1";
    info.Port = port;
    link = std::make_unique<VCommManager>(info);
    link->SetListener(this);
    command.OnSend = [this](std::string_view text) { link->Send(text); };
    disposer = CreateDisposer<TMainServerDisposer>(dispatcher, *this);
  }

  // Starts the first logon stage, so a test has to call nothing but Connect. The later stages
  // follow from incoming messages: OnReceive passes them to the dispatcher, and the disposer calls
  // back into this document.
  void OnConnected(IAbstractComm&) override { command.Logon("alice", std::string(kLogonWord), "1.26", "KRT", 10); }
  void OnDisconnected(IAbstractComm&) override {}
  void OnError(IAbstractComm&, std::string_view text) override { errors.emplace_back(text); }
  void OnReceive(IAbstractComm&, std::string_view text) override { dispatcher.AddMessage(text); }
  VObject* GetListenerObject() override { return this; }

  void LogonValidate(std::string_view text0, std::string_view keyList) override {
    // Recorded before the logon is attempted, so the call is visible even when a malformed list
    // makes the next step throw. The fixed text "(keys)" keeps key material out of the recorded
    // calls.
    RecordingDoc::LogonValidate(text0, "(keys)");
    // The state goes to the link before the enciphered logon is sent, and SendRaw is used because
    // the body is already a finished text that needs just its flag.
    TEncipheredLogon logon{"alice", "1.26", "KRT",
                           [this](std::string& digest) {
                             digest = digest_;
                             return true;
                           },
                           [this](TCipherState& state) { link->SetCipherKey(&state); },
                           [this](std::string_view text) { command.SendRaw(text); }};
    SendEncipheredLogon(logon, keyList, session);
  }

  TDispatcher dispatcher;
  std::unique_ptr<VCommManager> link;
  TMainServerCommand command;
  std::unique_ptr<TMainServerDisposer> disposer;
  // Shared with the link by address once the logon succeeds, so it advances with the link's
  // traffic. It has to be a member, since the link goes on using it after LogonValidate has
  // returned.
  TCipherState session{};
  std::vector<std::string> errors;

 private:
  std::string digest_;
};

// Binary mode and stream-buffer iterators keep each byte, including line ends and blanks, so a
// search sees the exact file content. A file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every text the link hands to the replay recorder while a game is recorded.
struct TextRecorder : IReplayRecorder {
  // Outgoing texts are added to both strings, received ones to all alone. The test can therefore
  // check that nothing sent was recorded while the answers were.
  std::string all, sent;
  void AddLine(std::string_view text, bool received) override {
    all += std::string(text) + "\n";
    if (!received) sent += std::string(text) + "\n";
  }
};

TEST(ClientLogon, WholeTwoStageLogonAgainstALoopbackServer) {
  TLogFolder logs;
  // Both switches are global, as are the recorder and the output hook installed below. They are
  // turned on before the link exists so that the whole exchange is covered, and are put back after
  // it.
  LocalCfg.IsWriteDebugLog = true;
  LocalCfg.IsWriteReplayFile = true;
  TextRecorder recorder;
  SetReplayRecorder(&recorder);
  std::string debugOutput;
  SetDebugOutputHook([&](std::string_view line) { debugOutput += std::string(line) + "\n"; });
  FixedMachineSerial serial(0xC0FFEE01);
  const std::string digest = "9F86D081884C7D659A2FEAA0C55AD015";
  // The server picks the session state.
  const TCipherState serverSession = {201, 7, 99, 13, 250, 0, 64, 18, 77, 5, 180, 33, 2, 141, 96, 222};
  // The list is bound to the user name, so "alice" must match the name LogonDoc uses. With another
  // name the client would arrive at a different state.
  const std::string keyList = LogonKeyList("alice", serverSession);

  FrameServer server;
  // Declared outside the block because the recorder check needs it after the document and its link
  // are gone.
  std::string encipheredBody;
  {
    LogonDoc doc(server.Port(), digest);
    doc.link->Connect();

    // Stage 1: the plain logon with the logon word.
    ASSERT_TRUE(PumpUntil([&] { return server.Frames().size() == 1; }));
    EXPECT_EQ(server.Frames()[0].Text, "0000[ch_Logon]alice\rQUILTWARDENPROX\r1.26\rKRT\rC0FFEE01\r10");
    EXPECT_TRUE(server.Frames()[0].CheckOk);

    // Stage 2 and 3: the key material, then the enciphered logon with the digest.
    ASSERT_TRUE(server.SendText(BuildGameMessage("[sh_Logon_Validate]", {"t", keyList})));
    ASSERT_TRUE(PumpUntil([&] { return server.Frames().size() == 2; }));
    TServerFrame logon = server.Frames()[1];
    // The flag itself travels in clear and the enciphered part begins at offset 4. It is cut off
    // first, so that it does not take part in the deciphering.
    ASSERT_EQ(logon.Text.substr(0, 4), "1111");
    EXPECT_TRUE(logon.CheckOk);
    std::string body = logon.Text.substr(4);
    // Copied now because DecipherBuffer overwrites body in place, and the bytes as sent are
    // searched for later.
    encipheredBody = body;
    const std::string expected = "[ch_Logon]alice\r" + digest + "\r1.26\rKRT\rC0FFEE01\r10";
    EXPECT_NE(body, expected);  // enciphered on the wire
    // A working copy of the server's starting state. Deciphering advances it, and the answers
    // below continue from that point, so the logon must be deciphered before anything is
    // enciphered and the order of the sends matters.
    TCipherState serverState = serverSession;
    DecipherBuffer(body.data(), body.data(), body.size(), serverState);
    EXPECT_EQ(body, expected);
    EXPECT_EQ(doc.session, serverState);  // both ends advanced alike

    // Stage 4: the server's enciphered answer reaches the document through the link's state.
    ASSERT_TRUE(server.SendEnciphered(BuildGameMessageBody("[sh_Logon]", {"0", "alice", "1", "2", Gbk("欢迎")}),
                                      serverState));
    ASSERT_TRUE(server.SendEnciphered(BuildGameMessageBody("[sh_Server_Finish]", {}), serverState));
    // Three calls are expected: the key message and the two answers. The leading "0" of [sh_Logon]
    // is ignored by the handler, which is why the recorded line starts with "alice".
    ASSERT_TRUE(PumpUntil([&] { return doc.calls.size() == 3; }));
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"LogonValidate t|(keys)", "LogonResult alice|1|2|" + Gbk("欢迎"),
                                                   "ServerFinish"}));
    // The state has moved on since the comparison above. Equality here shows that receiving
    // advances the client's state as much as sending advanced the server's.
    EXPECT_EQ(doc.session, serverState);
    EXPECT_TRUE(doc.errors.empty());
    doc.link->Disconnect();
  }
  SetDebugOutputHook(nullptr);
  SetReplayRecorder(nullptr);
  LocalCfg.IsWriteDebugLog = false;
  LocalCfg.IsWriteReplayFile = false;

  // The recorder saw the server's answers only: no logon word, no key bytes, no enciphered
  // logon ("1111" and its body), nor the digest it carries.
  EXPECT_NE(recorder.all.find("[sh_Logon]"), std::string::npos);
  // Two frames left the client, yet neither may be recorded as sent. The search for [sh_Logon]
  // just above proves that the recorder was active, so this emptiness means something.
  EXPECT_EQ(recorder.sent, "");
  for (const std::string& secret : {std::string("[ch_Logon]"), std::string("QUILTWARDENPROX"), keyList,
                                    std::string("[sh_Logon_Validate]"), encipheredBody, digest})
    EXPECT_EQ(recorder.all.find(secret), std::string::npos) << secret;

  // Neither the digest nor the key material reached a log or the debugger output.
  std::string debugLog;
  // Reads each file in the log folder, not just the current debug log, because the logon switches
  // to another file name along the way.
  for (const auto& entry : std::filesystem::directory_iterator(logs.Path())) debugLog += readFile(entry.path());
  EXPECT_NE(debugLog.find("[ch_Logon]alice"), std::string::npos);  // the plain logon is logged
  // Shorter than the recorder's list, because the plain logon is expected in the debug log.
  for (const std::string& secret : {digest, keyList}) {
    EXPECT_EQ(debugLog.find(secret), std::string::npos);
    EXPECT_EQ(debugOutput.find(secret), std::string::npos);
  }
}

TEST(ClientLogon, MalformedKeyListRaisesInTheDispatcherWithoutShowingIt) {
  TLogFolder logs;
  std::string debugOutput;
  SetDebugOutputHook([&](std::string_view line) { debugOutput += std::string(line) + "\n"; });
  {
    // The link is never connected. The message is put straight into the dispatcher, so the outcome
    // depends on the handler alone.
    LogonDoc doc(UnusedLoopbackPort(), "D");
    doc.dispatcher.AddMessage(BuildGameMessage("[sh_Logon_Validate]", {"t", "1,2,topsecret,4"}));
    // Returns normally although the handler throws: the dispatcher catches the error and logs it
    // under the message name.
    DispatchMessages();
    // The third entry fails to convert, and the two valid ones before it must not leave a partly
    // filled state behind.
    EXPECT_EQ(doc.session, TCipherState{});
    EXPECT_EQ(doc.calls, std::vector<std::string>{"LogonValidate t|(keys)"});
  }
  SetDebugOutputHook(nullptr);
  EXPECT_NE(logs.ErrorLog().find("DisposeMessage Error :[sh_Logon_Validate]"), std::string::npos);
  // The log names the message that failed but not its content. The debugger output is checked as
  // well, since errors can be reported there too.
  EXPECT_EQ(logs.ErrorLog().find("topsecret"), std::string::npos);
  EXPECT_EQ(debugOutput.find("topsecret"), std::string::npos);
}

}  // namespace
