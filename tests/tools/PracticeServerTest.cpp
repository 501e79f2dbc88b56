/*
 * Runs the practice server on real loopback sockets and checks what a test client receives from
 * it, next to direct tests of the script parser, the matching rules and the hall's answers. A
 * typical server test fills the options, starts the server, connects a client to a port the server
 * reports, and pumps events until an expected message or outcome appears. In a script, a text the
 * client once received becomes something the server sends, and a text it once sent becomes
 * something the server waits for. The hall's answers depend on a state passed from call to call,
 * so the order of messages within a test matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "foundation/LocalCfg.h"
#include "foundation/ProfileIniFile.h"
#include "net/DataPackage.h"
#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"
#include "platform/TcpSocket.h"
#include "platform/TextCodec.h"
#include "tests/support/LogFolder.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/PracticeClient.h"
#include "tests/support/TempFolder.h"
#include "tools/practice-server/PracticeServer.h"

namespace {

// The server's log, kept for the test.
struct ServerLog {
  // Guards the lines, as the sink may be called on another thread while the test is searching
  // them.
  std::mutex mutex;
  std::vector<std::string> lines;
  TPracticeLog Sink() {
    // The returned function keeps a pointer to this object, so the log has to outlive the server.
    // The tests declare the log first, and locals are destroyed in reverse order.
    return [this](std::string_view line) {
      std::lock_guard lock(mutex);
      // The text is copied, because a string_view need not stay valid once the call returns.
      lines.emplace_back(line);
    };
  }
  bool Holds(std::string_view part) {
    std::lock_guard lock(mutex);
    for (const auto& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

std::unique_ptr<TPracticeServer> startServer(TPracticeOptions options) {
  auto server = std::make_unique<TPracticeServer>(std::move(options));
  std::string error;
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
  // that has to return the server. A failed start is recorded and the test goes on.
  EXPECT_TRUE(server->Start(error)) << error;
  return server;
}

bool holds(const std::vector<std::string>& calls, std::string_view call) {
  // Compares whole entries, unlike ServerLog::Holds, which finds a part of a line.
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Waits for the next script outcome while the client's link events flow.
std::optional<TScriptOutcome> scriptOutcome(TPracticeServer& server) {
  std::optional<TScriptOutcome> outcome;
  // The server is asked without waiting, so that events are pumped between one question and the
  // next; a blocking wait would hold up the client that the script may be waiting for. The result
  // stays empty when the time runs out, so callers check it before reading it.
  PumpUntil([&] { return (outcome = server.WaitForScript(0)).has_value(); }, 10000);
  return outcome;
}

TEST(PracticeServer, TwoStageLogonThroughTheClientsOwnLinkAndBuilders) {
  TLogFolder logs;
  ServerLog log;
  TPracticeOptions options;
  // The two halls differ in each number, so a mix-up shows. The 50 and 300 of the second come back
  // below as its BetNumber and Capacity.
  options.Halls = {{Gbk("甲"), 5, 100, 20}, {"Two", 50, 300, 10}};
  options.Log = log.Sink();
  auto server = startServer(std::move(options));

  TPracticeClient client(TPracticeClient::TKind::MainServer, "alice", server->MainPort());
  client.Connect();
  ASSERT_TRUE(PumpUntil([&] { return holds(client.Calls, "ServerFinish"); }));
  EXPECT_TRUE(client.LogonSent);
  // The whole sequence is compared, so a missing, repeated or misplaced call fails. The hall ports
  // are asked of the server and not written down here.
  EXPECT_EQ(client.Calls,
            (std::vector<std::string>{"LogonResult alice", "PlayerInfo alice",
                                      "ServerInfo " + Gbk("甲") + "|127.0.0.1|" + std::to_string(server->HallPort(0)),
                                      "ServerInfo Two|127.0.0.1|" + std::to_string(server->HallPort(1)),
                                      "ServerFinish"}));
  ASSERT_EQ(client.Servers.size(), 2u);
  EXPECT_EQ(client.Servers[1].BetNumber, 50);
  EXPECT_EQ(client.Servers[1].Capacity, 300);
  EXPECT_TRUE(server->WaitForMainLogons(1, 5000));
  // The server's answers came enciphered with the session both ends derived.
  for (size_t i = 1; i < client.Received.size(); ++i) EXPECT_EQ(client.Received[i].substr(0, 4), "1111");

  // The hall logs on the same way, then finishes the hall's start.
  TPracticeClient hall(TPracticeClient::TKind::Hall, "alice", server->HallPort(1));
  hall.Connect();
  // With neither a script nor the practice hall chosen, the hall sends just two texts: its answer
  // to the logon and the finish.
  ASSERT_TRUE(PumpUntil([&] { return hall.Received.size() == 2; }));
  EXPECT_EQ(ParseGameMessage(hall.Received[0]).Name, "[sh_Logon]");
  EXPECT_EQ(hall.Received[1], "1111[sh_Init_Finish]");
  EXPECT_TRUE(client.Errors.empty());
  EXPECT_FALSE(log.Holds(client.Digest));  // the digest never reaches the server's log
  EXPECT_TRUE(log.Holds("logged on alice"));
}

TEST(PracticeServer, AnExpectationNeverMetFailsWithTheLineItWaitedFor) {
  TLogFolder logs;
  TPracticeOptions options;
  options.HallScript = ParseScript(
      "#timeout 200\n"
      "2026-12-19 03:04:05 Received:0000[sh_Hello]{name}\n"
      "2026-12-19 03:04:05 Send    : 0000[c_Never]*\n");
  auto server = startServer(std::move(options));
  TPracticeClient hall(TPracticeClient::TKind::Hall, "bob", server->HallPort(0));
  hall.Connect();
  const auto outcome = scriptOutcome(*server);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->Passed);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(outcome->Failure.rfind("line 3: 2026-12-19 03:04:05 Send    : 0000[c_Never]*", 0), 0u) << outcome->Failure;
  EXPECT_NE(outcome->Failure.find("200 ms"), std::string::npos);
  EXPECT_TRUE(holds(hall.Received, "0000[sh_Hello]bob"));  // the placeholder took the user's name
}

TEST(PracticeServer, ARecordedDebugLogPlaysBackByteForByte) {
  TLogFolder logs;
  // What the client's debug log wrote in one session: the logon, then the hall's texts and
  // one text the client sent in between.
  const std::vector<std::string> texts = {"0000[sh_Room_List]001\r" + Gbk("一号桌") + "\r\r4",
                                          "0000[sh_Init_Finish]",
                                          "1111[sh_Chat]bob\r" + Gbk("你好") + "\r{x}",
                                          "0000[sh_DI]1;2;3\r"};
  // The setting is shared by the whole process. It is switched off again before the file is read
  // and the server starts, so nothing more is added to the recording and later tests do not log by
  // accident.
  LocalCfg.IsWriteDebugLog = true;
  LogSent("0000[ch_Logon]bob\rQUILTWARDENPROX\r1.26\rKRT\r00000000\r10");
  LogReceived("0000[sh_Logon_Validate]0\r1,2,3");
  LogSent("1111[ch_Logon]secret");
  LogReceived("1111[sh_Logon]0\rbob\r0\r0\rhi");
  LogReceived(texts[0]);
  LogReceived(texts[1]);
  LogSent("0000[c_Ready]bob\r1");
  LogReceived(texts[2]);
  LogReceived(texts[3]);
  LocalCfg.IsWriteDebugLog = false;
  std::ifstream in(logs.Path() / CurrentDebugLogFileName(), std::ios::binary);
  const std::string recorded{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(recorded.empty());

  TPracticeOptions options;
  options.HallScript = ParseScript(recorded);
  // Nine texts were logged. The four of the logon are dropped, which leaves four received texts to
  // send and [c_Ready] to wait for.
  ASSERT_EQ(options.HallScript.Steps.size(), 5u);  // the logon is the server's own work
  auto server = startServer(std::move(options));
  TPracticeClient hall(TPracticeClient::TKind::Hall, "bob", server->HallPort(0));
  // Replies at the point where the recording has the sent text. The script waits there, so without
  // this reply the expectation would run out and the last two texts would not be played.
  hall.OnText = [&](std::string_view text) {
    if (text == texts[1]) hall.Send("0000[c_Ready]bob\r1");
  };
  hall.Connect();
  const auto outcome = scriptOutcome(*server);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->Passed) << outcome->Failure;
  // The server can report its outcome before the last text has reached the client, so the test
  // waits for the count: four played texts and the logon answer, five in all.
  ASSERT_TRUE(PumpUntil([&] { return hall.Received.size() == texts.size() + 1; }));
  const std::vector<std::string> played(hall.Received.begin() + 1, hall.Received.end());  // after "[sh_Logon]"
  EXPECT_EQ(played, texts);
}

TEST(PracticeScript, LinesOfTheDebugLogBecomeSendsAndExpectations) {
  std::vector<std::string> skipped;
  const TScript script = ParseScript(
      "2026-12-19 03:04:05 Received:0000[sh_A]1{/#13/}2\r\n"
      "{/#13/}3\n"                                     // continues the received text
      "2026-12-19 03:04:05 Received:001A0000[sh_B]x\n"  // with the four length digits
      "Received:[sh_C]\n"                              // no flag: a plain text
      "2026-12-19 03:04:05 Send    : 0000[c_D]{name}\n"
      "{seat}\n"                                       // a sent text's own line break
      "#set seat=3\n"
      "#timeout 50\n"
      "#timeout soon\n"
      "just words\n"
      "Send    : 0000no name\n"
      "2026-12-19 03:04:05 Send    : 1111********\n"    // the masked enciphered logon
      "Send    : 0000[c_E]\n",
      &skipped);
  // Thirteen lines give five steps. The masked logon is dropped without a word, while the three
  // lines that make no sense are reported in skipped.
  ASSERT_EQ(script.Steps.size(), 5u);
  // The second line has no mark of its own, so it is joined to the first with nothing in between.
  // The separators come from {/#13/}, which is read as a carriage return.
  EXPECT_EQ(script.Steps[0].Text, "0000[sh_A]1\r2\r3");
  EXPECT_EQ(script.Steps[0].LineNumber, 1);
  EXPECT_EQ(script.Steps[1].Text, "0000[sh_B]x");
  // A received text without a flag is given 0000.
  EXPECT_EQ(script.Steps[2].Text, "0000[sh_C]");
  EXPECT_EQ(script.Steps[3].What, TScriptStep::Kind::Expect);
  // In a sent text the line break itself becomes a carriage return, unlike in a received one. The
  // flag is dropped, because expectations do not compare it.
  EXPECT_EQ(script.Steps[3].Text, "[c_D]{name}\r{seat}");
  // A #timeout holds for the expectations after it: this one keeps the default and [c_E] gets 50.
  // The unreadable "#timeout soon" in between leaves the 50 in force.
  EXPECT_EQ(script.Steps[3].TimeoutMs, kDefaultExpectTimeoutMs);
  EXPECT_EQ(script.Steps[4].Text, "[c_E]");
  EXPECT_EQ(script.Steps[4].TimeoutMs, 50u);
  EXPECT_EQ(script.Values.at("seat"), "3");
  EXPECT_EQ(skipped, (std::vector<std::string>{"line 9: a #timeout that is no number",
                                               "line 10: neither a received nor a sent text",
                                               "line 11: an expectation without a message name"}));
  // A placeholder without a value, such as {other}, stays as written.
  EXPECT_EQ(ExpandPlaceholders("[c_D]{name}\r{seat}\r{other}", {{"name", "bob"}, {"seat", "3"}}),
            "[c_D]bob\r3\r{other}");
}

// The script reader takes "Received:" lines with the message test server's parser: a text
// that held a line feed plays as the test server feeds it, its lines joined as they stand.
TEST(PracticeScript, ReceivedLinesReadAsTheMessageTestServerReadsThem) {
  TLogFolder logs;
  LocalCfg.IsWriteDebugLog = true;
  LogReceived("0000[sh_Chat]0\rServer\rfirst\nsecond");
  LogSent("0000[ch_Chat]mine\nstill mine");
  LogReceived("001A0000[s_Delay]5");
  LocalCfg.IsWriteDebugLog = false;
  std::ifstream in(logs.Path() / CurrentDebugLogFileName(), std::ios::binary);
  const std::string recorded{std::istreambuf_iterator<char>(in), {}};
  const TScript script = ParseScript(recorded);
  ASSERT_EQ(script.Steps.size(), 3u);
  // The same line feed is treated in two ways: in the received text the halves are joined
  // directly, and in the sent one it becomes a carriage return.
  EXPECT_EQ(script.Steps[0].Text, "0000[sh_Chat]0\rServer\rfirstsecond");
  EXPECT_EQ(script.Steps[1].Text, "[ch_Chat]mine\rstill mine");
  EXPECT_EQ(script.Steps[2].Text, "0000[s_Delay]5");
}

TEST(PracticeScript, AnswersToATextOfTheAwaitedNameThatDoesNotMatch) {
  std::vector<std::string> skipped;
  const TScript script = ParseScript(
      "#otherwise 0000[sg_Lost]\n"  // no expectation yet
      "Send    : [cg_Da_Pai]{room}{/#13/}5\n"
      "#otherwise 0000[sg_Da_Pai_Error]{room}{/#13/}5\n"
      "#otherwise [sg_Da_Pai_Select]{room}\n",
      &skipped);
  ASSERT_EQ(script.Steps.size(), 1u);
  // Both answers belong to the one expectation, in the order they were written. The second had no
  // flag and gets 0000. {/#13/} is already a carriage return, while {room} stays, to be filled in
  // when the answer is sent.
  EXPECT_EQ(script.Steps[0].Otherwise,
            (std::vector<std::string>{"0000[sg_Da_Pai_Error]{room}\r5", "0000[sg_Da_Pai_Select]{room}"}));
  EXPECT_EQ(skipped, std::vector<std::string>{"line 1: an #otherwise after no expectation"});
}

TEST(PracticeScript, AnAnswerNamesTheClientsFields) {
  const std::map<std::string, std::string> values = {{"room", "T1"}};
  // Fields are counted from 0 after the name: sent0 is T1, sent1 is 0, sent2 is 3 and sent3 is
  // 5;5. There is no sent4, so that placeholder stays unchanged in the second case.
  const std::string client = "0000[cg_Da_Pai]T1\r0\r3\r5;5";
  const struct {
    const char* reply;
    const char* answer;
  } cases[] = {
      {"0000[sg_Da_Pai_Error]{room}\r{sent1}\r0\r{sent3}", "0000[sg_Da_Pai_Error]T1\r0\r0\r5;5"},
      {"[a]{sent4}{sent}{sentx}{sent-1}{sent3", "[a]{sent4}{sent}{sentx}{sent-1}{sent3"},  // none of them a field
      {"[a]{sent0}{sent0}", "[a]T1T1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandAnswer(c.reply, values, client), c.answer) << c.reply;
  // What the client sent is not expanded again.
  EXPECT_EQ(ExpandAnswer("[a]{sent0}", values, "0000[c]{room}{sent1}\rx"), "[a]{room}{sent1}");
}

TEST(PracticeScript, ExpectationsMatchByNameAndFields) {
  // A field * matches one field of any content, but the field has to be there: *, 2 fails against
  // a single 1. A final ** matches all remaining fields, even none. Without it the number of
  // fields must be equal, and a text with no bracketed name matches nothing.
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"[c_A]1\r2", "0000[c_A]1\r2", true},
      {"[c_A]1\r2", "1111[c_A]1\r2", true},  // the flag is not compared
      {"[c_A]1\r2", "0000[c_A]1\r3", false},
      {"[c_A]1\r2", "0000[c_A]1\r2\r3", false},
      {"[c_A]1\r*", "0000[c_A]1\rany", true},
      {"[c_A]*\r2", "0000[c_A]1", false},
      {"[c_A]1\r**", "0000[c_A]1", true},
      {"[c_A]1\r**", "0000[c_A]1\r2\r3", true},
      {"[c_A]", "0000[c_B]", false},
      {"[c_A]", "0000[c_A]", true},
      {"[c_A]", "garbage", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesExpectation(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

TEST(PracticeServer, BadPeersEndTheirLinkAndOthersAreStillServed) {
  TLogFolder logs;
  ServerLog log;
  TPracticeOptions options;
  options.Log = log.Sink();
  options.ReadTimeoutMs = 5000;
  auto server = startServer(std::move(options));
  // A frame with a wrong check value (a client with other check words).
  std::string badCheck = std::string(1, '\x01') + "0000[ch_Logon]x\rW\r1\rK\r0\r10" + std::string(8, '\0');
  // Three different faults: the first stops after two of the four length digits, the second has
  // letters that give no length, and the third is framed properly but fails its check value.
  const std::string frames[] = {"00", "ZZZZ", ServerFrameOf(badCheck)};
  for (const std::string& bytes : frames) {
    TcpSocket peer;
    std::string error;
    ASSERT_EQ(peer.Connect("127.0.0.1", server->MainPort(), 2000, error), TcpResult::Ok) << error;
    ASSERT_EQ(peer.WriteAll(bytes.data(), bytes.size(), 2000, error), TcpResult::Ok);
    // Leaving the round destroys the socket, which closes the link with the length only half sent.
    if (bytes == "00") continue;  // goes away mid-frame
    char c;
    size_t got = 0;
    EXPECT_EQ(peer.ReadSome(&c, 1, got, 5000, error), TcpResult::Closed);  // the server ended the link
  }
  // A proper client comes after the bad ones, so its full logon shows that the server is still
  // accepting links.
  TPracticeClient client(TPracticeClient::TKind::MainServer, "carol", server->MainPort());
  client.Connect();
  EXPECT_TRUE(PumpUntil([&] { return holds(client.Calls, "ServerFinish"); }));
  // The server notices the broken frame in its own time, so the log is polled and not read just
  // once.
  EXPECT_TRUE(PumpUntil([&] { return log.Holds("in the middle of a frame"); }));
  EXPECT_TRUE(log.Holds("refused: "));
  EXPECT_TRUE(log.Holds("check value does not match"));
}

TEST(PracticeServer, ListensOnTheLoopbackAddressOnly) {
  TPracticeOptions options;
  auto server = startServer(std::move(options));
  TcpSocket other;
  std::string error;
  // 127.0.0.2 reaches this machine too, but not a socket bound to 127.0.0.1 alone.
  EXPECT_NE(other.Connect("127.0.0.2", server->MainPort(), 2000, error), TcpResult::Ok);
  // A connection to the right address shows that the port is open, so the failure above is due to
  // the address and not to a server that is down.
  TcpSocket loopback;
  EXPECT_EQ(loopback.Connect("127.0.0.1", server->MainPort(), 2000, error), TcpResult::Ok) << error;
}

TEST(PracticeServer, TheProgramFolderSettingsPointAtItAndAtItsWebServicesOnly) {
  TTempFolder folder;
  // The file already has values, so the test can tell what is kept from what is replaced: UserName
  // must survive and HostPort must not.
  folder.Write("Y_LocalCfg.vol", "[general]\r\nUserName=bob\r\nBankURL=http://bank.example/\r\nHostPort=3000\r\n");
  auto server = startServer(TPracticeOptions{});
  server->WriteLocalSettings(folder.Path());
  // This object stays in use while the file is rewritten further down; the later checks rely on
  // FindValue giving what the file holds at that moment.
  TProfileIniFile ini(folder.Path() / "Y_LocalCfg.vol");
  EXPECT_EQ(ini.FindValue("general", "HostAddress"), "127.0.0.1");
  EXPECT_EQ(ini.FindValue("general", "HostPort"), std::to_string(server->MainPort()));
  EXPECT_EQ(ini.FindValue("general", "UserName"), "bob");
  const TPracticeWebAddresses web = PracticeWebAddresses(server->Web().Port());
  std::map<std::string, std::string> pointed = {{"AutoLoginWebURL", web.AutoLoginWebURL},
                                                {"LoginWebURL", web.LoginWebURL},
                                                {"MatchApiUrl", web.MatchApiUrl},
                                                {"AreaMatchApiUrl", web.AreaMatchApiUrl}};
  for (const auto& [key, address] : PracticePageAddresses(server->Web().Port())) pointed[key] = address;
  for (const std::string& key : PracticeWebAddressKeys()) {
    auto it = pointed.find(key);
    // A web address key for which the practice server has no page must be empty, so no address
    // from before is left in use.
    EXPECT_EQ(ini.FindValue("general", key), it == pointed.end() ? "" : it->second) << key;
  }
  EXPECT_EQ(web.AutoLoginWebURL, "http://127.0.0.1:" + std::to_string(server->Web().Port()) + "/sso");

  // Another main server ("./build.sh run --server"): only host and port change.
  folder.Write("Y_LocalCfg.vol", "[general]\r\nBankURL=http://bank.example/\r\n");
  // Here BankURL keeps its value, in contrast to the settings written for the practice server.
  WriteMainServerSettings(folder.Path(), "game.example", 4000, false);
  EXPECT_EQ(ini.FindValue("general", "HostAddress"), "game.example");
  EXPECT_EQ(ini.FindValue("general", "HostPort"), "4000");
  EXPECT_EQ(ini.FindValue("general", "BankURL"), "http://bank.example/");
  // None of these can be a host name. The third matters most for an ini file, where a line break
  // would begin another setting.
  for (const char* host : {"", "a b", "x\r\nHostPort=1", "a/b"})
    EXPECT_THROW(WriteMainServerSettings(folder.Path(), host, 4000, false), std::invalid_argument) << host;
  // The refused calls must leave the file untouched, so the last good host is still there.
  EXPECT_EQ(ini.FindValue("general", "HostAddress"), "game.example");
}

}  // namespace

TEST(PracticeServer, ThePracticeHallStartsItsHallAndAnswersTheHallScreen) {
  TLogFolder logs;
  TPracticeOptions options;
  options.PracticeHall = true;
  // The 25 is the number of [sh_DI] messages the start sends, and it also decides the page asked
  // for further down.
  options.Halls = {{Gbk("练习场"), 5, 100, 25, 10}};
  auto server = startServer(std::move(options));
  TPracticeClient hall(TPracticeClient::TKind::Hall, "e2e", server->HallPort(0));
  hall.Connect();
  // Parses the received texts anew on each call, so a condition given to PumpUntil sees what has
  // arrived since. The from index limits the view to what came after a chosen point.
  auto names = [&](size_t from) {
    std::vector<TParsedGameMessage> out;
    for (size_t i = from; i < hall.Received.size(); ++i) out.push_back(ParseGameMessage(hall.Received[i]));
    return out;
  };
  auto count = [&](const std::vector<TParsedGameMessage>& ms, std::string_view name) {
    return std::count_if(ms.begin(), ms.end(), [&](const TParsedGameMessage& m) { return m.Name == name; });
  };
  ASSERT_TRUE(PumpUntil([&] { return count(names(0), "[sh_Init_Finish]") == 1; }));
  // A copy taken once the start is complete, so the answers that arrive later do not change it.
  const auto start = names(0);
  EXPECT_EQ(count(start, "[sh_DI]"), 25);
  EXPECT_EQ(count(start, "[sh_UI]"), 2 + 1 + kPracticeHallUsers + 1);  // own, friends, others, a blacklisted one
  for (const auto& m : start) {
    if (m.Name != "[sh_UI]") continue;
    // The loop reads fields 3 to 7, so there must be at least eight; otherwise it would run past
    // the end.
    ASSERT_GE(m.Fields.size(), 8u);
    for (size_t layer = 3; layer <= 7; ++layer) EXPECT_TRUE(m.Fields[layer] == "1" || m.Fields[layer] == "2");
  }
  const auto chat = std::find_if(start.begin(), start.end(), [](const auto& m) { return m.Name == "[sh_Chat]"; });
  ASSERT_NE(chat, start.end());
  EXPECT_EQ(chat->Fields[0], PracticeBadManNames()[0]);
  EXPECT_EQ(start.back().Name, "[sh_Init_Finish]");

  struct Exchange {
    std::string sent;
    std::vector<std::string> answer;  // names in order
  };
  // All exchanges use one link and run in this order, so the start of table 005 comes after the
  // join to it. In the page request, pages of 10 are counted from 0: page 2 of 25 entries holds
  // the last 25 - 20 = 5, hence five [sh_DI].
  const std::vector<Exchange> exchanges = {
      {"0000[ch_Living]", {}},
      {"0000[c_Delay]", {"[s_Delay]"}},
      {"0000[ch_Room_Page]10\r2", {"[sh_Room_Page]", "[sh_DI]", "[sh_DI]", "[sh_DI]", "[sh_DI]", "[sh_DI]"}},
      {"0000[ch_Queue]1", {"[sh_Queue_Self]", "[sh_Queue]"}},
      {"0000[ch_Friends_Add]bob", {"[sh_Friends_Add]"}},
      {"0000[ch_BadMans_Delete]bob", {"[sh_BadMans_Delete]"}},
      {"0000[ch_Qiju_Join]005\re2e\r",
       {"[sh_Qiju_Join_Self]", "[sg_Qiju_Join]", "[sg_Qiju_Join]", "[sg_Qiju_Join]", "[sg_Qiju_Join]",
        "[sg_TimeBank_Total]", "[sg_TimeBank_Cur]", "[sg_TimeBank_OtherInfo]", "[sg_Qiju_WaitStart]",
        "[sg_Qiju_Start]", "[sg_Qiju_Start]", "[sg_CountDown]", "[sg_Hit_ActivePlayer]"}},
      {"0000[cg_Qiju_Start]005\r0", {"[sg_Qiju_Start]", "[sg_Qiju_Start]"}},
  };
  for (const Exchange& e : exchanges) {
    SCOPED_TRACE(e.sent);
    const size_t before = hall.Received.size();
    hall.Send(e.sent);
    hall.Send("0000[c_Delay]");  // its answer marks the end of the one before
    // When [c_Delay] is itself the message under test, two answers must arrive: its own and that
    // of the marker. The marker's is then taken off the end, which leaves the one expected.
    ASSERT_TRUE(PumpUntil([&] { return count(names(before), "[s_Delay]") >= (e.sent == "0000[c_Delay]" ? 2 : 1); }));
    std::vector<std::string> got;
    for (const auto& m : names(before)) got.push_back(m.Name);
    got.pop_back();
    EXPECT_EQ(got, e.answer);
  }
  // The return value is the number of links dropped, which is one as a single hall client is
  // connected.
  EXPECT_EQ(server->DropHallLinks(), 1);
  EXPECT_TRUE(PumpUntil([&] { return hall.Disconnected; }));
}
TEST(PracticeHallTable, TheOwnSeatIsClearedAfterTheDeskColourWhenAskedAndAtTheReturnButton) {
  for (bool sendsOut : {false, true}) {
    SCOPED_TRACE(sendsOut);
    TPracticeHallState state;
    state.TableSendsOut = sendsOut;
    // The request comes before any join, so there is no seat to clear and the answer is empty
    // whatever the setting.
    EXPECT_TRUE(PracticeHallAnswer(BuildGameMessage("[cg_Qiju_PlayerOut]", {"005", "me", "0"}), "me", state).empty())
        << "no table yet";
    // The answer is not looked at. The call is made for what it leaves in the state: the user now
    // sits at table 005.
    PracticeHallAnswer(BuildGameMessage("[ch_Qiju_Join]", {"005", "me", ""}), "me", state);
    const auto colour = PracticeHallAnswer(BuildGameMessage("[c_PaiRoom_Color]", {"0"}), "me", state);
    // Only with TableSendsOut does the desk colour bring a message that clears the seat; otherwise
    // it is answered with nothing.
    ASSERT_EQ(colour.size(), sendsOut ? 1u : 0u);
    if (sendsOut) {
      EXPECT_EQ(colour[0].Name, "[sg_Qiju_PlayerOut]");
      EXPECT_EQ(colour[0].Fields, (std::vector<std::string>{"005", "0"}));
    }
    const auto out = PracticeHallAnswer(BuildGameMessage("[cg_Qiju_PlayerOut]", {"005", "me", "0"}), "me", state);
    // The return button is answered in both rounds, even after the colour has already cleared the
    // seat. The answer carries the table and the last field but leaves out the user's name.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Fields, (std::vector<std::string>{"005", "0"}));
  }
}

TEST(PracticeServer, AJoinInTheGuidedPracticeHallPlaysTheGuidedHand) {
  TLogFolder logs;
  TPracticeOptions options;
  options.PracticeHall = true;
  options.GuidedTable = true;
  auto server = startServer(std::move(options));
  TPracticeClient hall(TPracticeClient::TKind::Hall, "e2e", server->HallPort(0));
  hall.Connect();
  auto has = [&](std::string_view name) {
    for (const std::string& text : hall.Received) {
      if (ParseGameMessage(text).Name == name) return true;
    }
    return false;
  };
  ASSERT_TRUE(PumpUntil([&] { return has("[sh_Init_Finish]"); }));
  hall.Send("0000[ch_Qiju_Join]007\re2e\r");
  // [sh_Qiju_Join_Self] is sent before the [sg_Qiju_Join] messages, so once one of these has
  // arrived the user's own join can be looked up.
  ASSERT_TRUE(PumpUntil([&] { return has("[sg_Qiju_Join]"); }));
  TParsedGameMessage joined;
  for (const std::string& text : hall.Received) {
    if (ParseGameMessage(text).Name == "[sh_Qiju_Join_Self]") joined = ParseGameMessage(text);
  }
  EXPECT_EQ(joined.Fields, (std::vector<std::string>{"007", "e2e", "0", "0"}));
  // Without the guided table the time bank follows the joins directly. Here the hand is held back
  // until the client reports its desk colour, which is sent next.
  EXPECT_FALSE(has("[sg_TimeBank_Total]")) << "the hand waits for the table first";
  hall.Send("0000[c_PaiRoom_Color]0");
  ASSERT_TRUE(PumpUntil([&] { return has("[sg_Qiju_WaitStart]"); }));
  hall.Disconnect();
}

namespace {

TEST(PracticeHallChat, ChatAndGuildLinesComeBackAndAnotherPlayerSpeaksOnce) {
  TPracticeHallState state;
  const auto names = [](const std::vector<TPracticeMessage>& ms) {
    std::vector<std::string> out;
    // Reduces a message to its name and first field, which in a chat is the speaker. The check for
    // no fields keeps the index valid.
    for (const TPracticeMessage& m : ms) out.push_back(m.Name + ":" + (m.Fields.empty() ? "" : m.Fields[0]));
    return out;
  };
  const auto chat = PracticeHallAnswer(BuildGameMessage("[ch_Chat]", {"bob", "hi there"}), "me", state);
  const std::string other = "[sh_Chat]:" + PracticeChatPartner();
  EXPECT_EQ(names(chat), (std::vector<std::string>{"[sh_Chat]:me", other, other}));
  // The speaker is put in front and a 0 at the end: bob, hi there becomes me, bob, hi there, 0.
  EXPECT_EQ(chat[0].Fields, (std::vector<std::string>{"me", "bob", "hi there", "0"}));
  EXPECT_NE(chat[2].Fields[2].find("file:///bin/sh"), std::string::npos) << "the hostile line";
  // The state remembers that the other player has spoken, so a second chat brings back only the
  // user's own line. A new state would give three messages again.
  EXPECT_EQ(names(PracticeHallAnswer(BuildGameMessage("[ch_Chat]", {"", "again"}), "me", state)),
            std::vector<std::string>{"[sh_Chat]:me"});
  const auto guild = PracticeHallAnswer(BuildGameMessage("[c_Consortia_Chat]", {"", "guild"}), "me", state);
  ASSERT_EQ(guild.size(), 1u);
  EXPECT_EQ(guild[0].Name, "[s_Consortia_Chat]");
  // A guild line also gets the speaker in front but no 0 at the end, so the two chats have
  // different field counts.
  EXPECT_EQ(guild[0].Fields, (std::vector<std::string>{"me", "", "guild"}));
  // A chat without fields is no trouble.
  EXPECT_EQ(PracticeHallAnswer(BuildGameMessage("[ch_Chat]", {}), "me", state)[0].Fields,
            (std::vector<std::string>{"me", "", "", "0"}));
}

}  // namespace

namespace {

// The league news follow the hall's start when asked for: the user climbs from 5th to 3rd
// between the two rank-board updates, then the match begins and the guild notice comes last.
TEST(PracticeHallLeague, TheLeagueNewsFollowTheStartWhenAskedFor) {
  // Built directly first, so that the names can be compared below with what the server really
  // sends over the link.
  const auto league = PracticeHallLeague("me");
  std::vector<std::string> names;
  for (const TPracticeMessage& m : league) names.push_back(m.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"[s_Match_State]", "[s_Match_Update]", "[s_Match_Update]",
                                             "[s_Match_Begin]", "[s_RegionMatch_Curr_Rank]",
                                             "[sh_Consortia_Affiche]"}));
  ASSERT_GE(league[1].Fields.size(), 2u);
  ASSERT_GE(league[2].Fields.size(), 2u);
  // The entry begins with the rank, then the name. Five characters cover exactly "5;me;", which
  // works because the name has two letters.
  EXPECT_EQ(league[1].Fields[1].substr(0, 5), "5;me;");
  EXPECT_EQ(league[2].Fields[1].substr(0, 5), "3;me;");
  EXPECT_EQ(league[4].Fields.size(), 6u);  // the area board reads fields 0 to 5

  // Both settings are run, so the test also shows that no league news come when they were not
  // asked for.
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    TLogFolder logs;
    TPracticeOptions options;
    options.PracticeHall = true;
    options.LeagueMessages = asked;
    options.Halls = {{Gbk("练习场"), 5, 100, 3, 10}};
    auto server = startServer(std::move(options));
    TPracticeClient hall(TPracticeClient::TKind::Hall, "me", server->HallPort(0));
    hall.Connect();
    auto has = [&](std::string_view name) {
      return std::any_of(hall.Received.begin(), hall.Received.end(),
                         [&](const std::string& t) { return ParseGameMessage(t).Name == name; });
    };
    ASSERT_TRUE(PumpUntil([&] { return has("[sh_Init_Finish]"); }));
    hall.Send("0000[c_Delay]");  // its answer comes after everything the start sent
    ASSERT_TRUE(PumpUntil([&] {
      return std::any_of(hall.Received.begin(), hall.Received.end(),
                         [](const std::string& t) { return ParseGameMessage(t).Name == "[s_Delay]"; });
    }));
    std::vector<std::string> after;
    bool finished = false;
    for (const std::string& text : hall.Received) {
      const std::string name = ParseGameMessage(text).Name;
      // The flag is updated after this check, so [sh_Init_Finish] itself is not collected. The
      // answer to the marker is left out by name.
      if (finished && name != "[s_Delay]") after.push_back(name);
      finished = finished || name == "[sh_Init_Finish]";
    }
    // The order counts as well: the news must arrive as PracticeHallLeague lists them, with
    // nothing else between the finish and the marker's answer.
    EXPECT_EQ(after, asked ? names : std::vector<std::string>{});
  }
}

}  // namespace
