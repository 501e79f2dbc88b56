// Whole links against loopback peers: connect, framing, cipher, proxies, faults.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"
#include "net/UnitCommManager.h"
#include "platform/DebugOutput.h"
#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/PeakMemory.h"

namespace {

class Listener : public VMsgObject, public ICommListener {
 public:
  std::vector<std::string> events;
  std::vector<std::string> received;
  std::string lastError;
  std::function<void(const std::string&)> onEvent;  // runs after recording, inside the event

  void OnConnected(IAbstractComm& comm) override { note("connected " + std::to_string(comm.GetState())); }
  void OnDisconnected(IAbstractComm&) override { note("disconnected"); }
  void OnError(IAbstractComm&, std::string_view text) override {
    lastError = std::string(text);
    note("error");
  }
  void OnReceive(IAbstractComm&, std::string_view text) override {
    received.emplace_back(text);
    note("receive");
  }
  VObject* GetListenerObject() override { return this; }

  bool has(const std::string& event) const {
    for (const std::string& e : events)
      if (e == event) return true;
    return false;
  }

 private:
  void note(const std::string& event) {
    events.push_back(event);
    if (onEvent) onEvent(event);
  }
};

TCommLinkInfo direct(uint16_t port) {
  TCommLinkInfo info;
  info.Host = "127.0.0.1";
  info.Port = port;
  return info;
}

TCommTimeouts quick() {
  TCommTimeouts t;
  t.ConnectMs = 2000;
  t.FrameMs = 300;
  t.WriteMs = 2000;
  return t;
}

struct Link {
  Listener listener;
  std::unique_ptr<VCommManager> manager;
  explicit Link(const TCommLinkInfo& info, TCommTimeouts timeouts = quick())
      : manager(std::make_unique<VCommManager>(info)) {
    manager->SetListener(&listener);
    manager->SetTimeouts(timeouts);
  }
  bool connect() {
    manager->Connect();
    size_t before = listener.events.size();
    // The texts and errors behind the connect may be handled in the same pump.
    return PumpUntil([&] { return listener.events.size() > before; }) && listener.events[before] == "connected 2";
  }
};

// Sees what the link hands to the replay recorder: every sent and received text.
struct Recorder : IReplayRecorder {
  std::vector<std::string> sent, received;
  Recorder() {
    LocalCfg.IsWriteReplayFile = true;
    SetReplayRecorder(this);
  }
  ~Recorder() {
    SetReplayRecorder(nullptr);
    LocalCfg.IsWriteReplayFile = false;
  }
  void AddLine(std::string_view text, bool isReceived) override {
    (isReceived ? received : sent).emplace_back(text);
  }
};

const std::string kErrorPrefix = Gbk("不能与服务器建立连接或连接发生错误!") + "      ";

TEST(CommLink, WholeExchangeWithFramingCheckValueAndCipher) {
  FrameServer server;
  Link link(direct(server.Port()));
  Recorder log;

  ASSERT_TRUE(link.connect());
  EXPECT_EQ(link.listener.events, std::vector<std::string>{"connected 2"});

  // Two texts in a row arrive in order, each whole, with ids 1 and 2 and good check values.
  const std::string logon = BuildGameMessage("[ch_Logon]", {"alice", "x"});
  const std::string delay = BuildGameMessage("[c_Delay]", {});
  EXPECT_TRUE(link.manager->Send(logon));
  EXPECT_TRUE(link.manager->Send(delay));
  ASSERT_TRUE(server.WaitForFrames(2));
  std::vector<TServerFrame> frames = server.Frames();
  EXPECT_EQ(frames[0].PackID, 1);
  EXPECT_EQ(frames[0].Text, logon);
  EXPECT_TRUE(frames[0].CheckOk);
  EXPECT_EQ(frames[1].PackID, 2);
  EXPECT_EQ(frames[1].Text, delay);
  EXPECT_TRUE(frames[1].CheckOk);
  EXPECT_EQ(log.sent, (std::vector<std::string>{delay}));  // the logon is no part of a recording

  // A plain text reaches OnReceive with its length digits and flag in front.
  const std::string plain = BuildGameMessage("[sh_UI]", {"a", "b"});
  ASSERT_TRUE(server.SendText(plain));
  ASSERT_TRUE(PumpUntil([&] { return link.listener.received.size() == 1; }));
  EXPECT_EQ(link.listener.received[0], ServerFrame(plain));

  // Enciphering starts after the flag (the four "1111" characters stay readable): the
  // server enciphers only what follows the flag, and the client gets it back plain.
  TCipherState clientState = CipherKeyFromString("alice"), serverState = clientState;
  link.manager->SetCipherKey(&clientState);
  const std::string secret = BuildGameMessageBody("[sh_Logon]", {"1", Gbk("欢迎")});
  ASSERT_TRUE(server.SendEnciphered(secret, serverState));
  ASSERT_TRUE(server.SendEnciphered(secret, serverState));
  ASSERT_TRUE(PumpUntil([&] { return link.listener.received.size() == 3; }));
  EXPECT_EQ(link.listener.received[1], ServerFrame("1111" + secret));
  EXPECT_EQ(link.listener.received[2], ServerFrame("1111" + secret));
  EXPECT_EQ(clientState, serverState);
  EXPECT_EQ(log.received, link.listener.received);  // logged after deciphering

  link.manager->Disconnect();
  EXPECT_EQ(link.listener.events.back(), "disconnected");
  EXPECT_EQ(link.manager->GetState(), kCommNotConnected);
  link.manager->Disconnect();  // state 0: nothing more
  EXPECT_EQ(std::count(link.listener.events.begin(), link.listener.events.end(), "disconnected"), 1);

  // After Disconnect the packet ids start at 1 again.
  ASSERT_TRUE(PumpUntil([&] { return server.Accepted() == 1; }));
  link.listener.events.clear();
  ASSERT_TRUE(link.connect());
  EXPECT_TRUE(link.manager->Send(delay));
  ASSERT_TRUE(server.WaitForFrames(3));
  EXPECT_EQ(server.Frames()[2].PackID, 1);
}

// The documents send their logon from inside OnConnected.
TEST(CommLink, SendFromInsideOnConnected) {
  FrameServer server;
  Link link(direct(server.Port()));
  const std::string logon = BuildGameMessage("[ch_Logon]", {"alice"});
  link.listener.onEvent = [&](const std::string& e) {
    if (e == "connected 2") {
      EXPECT_TRUE(link.manager->Send(logon));
    }
  };
  ASSERT_TRUE(link.connect());
  ASSERT_TRUE(server.WaitForFrames(1));
  EXPECT_EQ(server.Frames()[0].Text, logon);
  EXPECT_EQ(server.Frames()[0].PackID, 1);
}

TEST(CommLink, PacketIdCarriesOnAcrossConnect) {
  FrameServer server;
  Link link(direct(server.Port()));
  ASSERT_TRUE(link.connect());
  link.manager->Send("0000[c_Delay]");
  ASSERT_TRUE(server.WaitForFrames(1));
  link.manager->ConnectTo(direct(server.Port()));  // opens anew without Disconnect
  ASSERT_TRUE(PumpUntil([&] { return link.listener.events.size() == 2; }));
  ASSERT_EQ(link.manager->GetState(), kCommConnected);
  link.manager->Send("0000[c_Delay]");
  ASSERT_TRUE(server.WaitForFrames(2));
  EXPECT_EQ(server.Frames()[1].PackID, 2);
}

TEST(CommLink, EncipheredTextsWithoutStateOrFlagAreDroppedAndLogged) {
  FrameServer server;
  Link link(direct(server.Port()));
  std::vector<std::string> debug;
  SetDebugOutputHook([&](std::string_view line) { debug.emplace_back(line); });
  ASSERT_TRUE(link.connect());
  ASSERT_TRUE(server.SendText("1111[sh_Logon]x"));  // no cipher state yet
  ASSERT_TRUE(server.SendText("11"));               // shorter than a flag
  ASSERT_TRUE(server.SendText(""));                 // the digits alone pass
  ASSERT_TRUE(server.SendText("0000[s_Delay]"));
  ASSERT_TRUE(PumpUntil([&] { return link.listener.received.size() == 2; }));
  EXPECT_EQ(link.listener.received, (std::vector<std::string>{"0000", ServerFrame("0000[s_Delay]")}));
  ASSERT_EQ(debug.size(), 2u);
  EXPECT_NE(debug[0].find("cipher state"), std::string::npos);
  EXPECT_NE(debug[1].find("shorter than its flag"), std::string::npos);
  SetDebugOutputHook(nullptr);
}

TEST(CommLink, SendOutsideStateTwoDoesNothing) {
  FrameServer server;
  Recorder log;
  SocksProxy proxy(5, TProxyMode::Silent);
  TCommLinkInfo info = direct(server.Port());
  info.Socks.UseProxy = 1;
  info.Socks.Host = "127.0.0.1";
  info.Socks.Port = proxy.Port();
  Link link(info);
  EXPECT_FALSE(link.manager->Send("0000[c_Delay]"));  // state 0
  link.manager->Connect();
  EXPECT_EQ(link.manager->GetState(), kCommConnecting);
  EXPECT_FALSE(link.manager->Send("0000[c_Delay]"));  // state 1
  EXPECT_TRUE(log.sent.empty());
  link.manager->Disconnect();  // cancels the handshake at once
  EXPECT_EQ(link.listener.events, std::vector<std::string>{"disconnected"});
  PumpFor(50);
  EXPECT_EQ(link.listener.events, std::vector<std::string>{"disconnected"});  // nothing late
  EXPECT_EQ(server.Frames().size(), 0u);
}

TEST(CommLink, TooLongTextIsRefusedAndLogged) {
  FrameServer server;
  Link link(direct(server.Port()));
  ASSERT_TRUE(link.connect());
  std::vector<std::string> debug;
  SetDebugOutputHook([&](std::string_view line) { debug.emplace_back(line); });
  EXPECT_FALSE(link.manager->Send(std::string(kMaxFrameLength - kPacketOverhead + 1, 'a')));
  EXPECT_EQ(debug.size(), 1u);
  SetDebugOutputHook(nullptr);
  const std::string largest = "0000[c_Chat]" + std::string(kMaxFrameLength - kPacketOverhead - 12, 'b');
  EXPECT_TRUE(link.manager->Send(largest));
  ASSERT_TRUE(server.WaitForFrames(1));
  EXPECT_EQ(server.Frames()[0].Text, largest);
  EXPECT_EQ(server.Frames()[0].PackID, 1);  // the refused text took no id
  EXPECT_TRUE(server.Frames()[0].CheckOk);
}

struct ProxyCase {
  const char* what;
  int version;
  std::string user, password;  // the proxy's; empty: no log-on asked for
  bool authenticate;
  std::string host;
};

TEST(CommLink, ThroughSocksProxies) {
  const ProxyCase cases[] = {
      {"SOCKS 4", 4, "", "", false, "127.0.0.1"},
      {"SOCKS 4 with a user id", 4, "", "", true, "127.0.0.1"},
      {"SOCKS 4a with a name", 4, "", "", false, "localhost"},
      {"SOCKS 5", 5, "", "", false, "127.0.0.1"},
      {"SOCKS 5 with a name", 5, "", "", false, "localhost"},
      {"SOCKS 5 with user and password", 5, "bob", "s3cret", true, "127.0.0.1"},
  };
  for (const ProxyCase& c : cases) {
    SCOPED_TRACE(c.what);
    FrameServer server;
    SocksProxy proxy(c.version, TProxyMode::Relay, c.user, c.password);
    TCommLinkInfo info = direct(server.Port());
    info.Host = c.host;
    info.Socks = {1, "127.0.0.1", proxy.Port(), c.version, uint8_t(c.authenticate), "bob", "s3cret"};
    Link link(info);
    ASSERT_TRUE(link.connect());
    link.manager->Send("0000[c_Delay]");
    ASSERT_TRUE(server.WaitForFrames(1));
    EXPECT_TRUE(server.Frames()[0].CheckOk);
    ASSERT_TRUE(server.SendText("0000[s_Delay]"));
    ASSERT_TRUE(PumpUntil([&] { return link.listener.received.size() == 1; }));
    ASSERT_EQ(proxy.Requests().size(), 1u);
    const TProxyRequest r = proxy.Requests()[0];
    EXPECT_EQ(r.Host, c.host);
    EXPECT_EQ(r.Port, server.Port());
    EXPECT_EQ(r.User, c.authenticate ? "bob" : "");
    link.manager->Disconnect();
  }
}

struct FailureCase {
  const char* what;
  std::function<std::unique_ptr<LoopbackPeer>()> peer;
  int version;
  bool authenticate;
  std::string password;
  const char* message;  // part of the error text
};

// A failed attempt gives OnConnected (state 1), then OnDisconnected, then OnError.
TEST(CommLink, FailedConnectsReportInOrder) {
  const FailureCase cases[] = {
      {"SOCKS 4 refuses", [] { return std::make_unique<SocksProxy>(4, TProxyMode::Refuse); }, 4, false, "",
       "refused"},
      {"SOCKS 5 refuses", [] { return std::make_unique<SocksProxy>(5, TProxyMode::Refuse); }, 5, false, "",
       "connection refused"},
      {"SOCKS 5 wrong password", [] { return std::make_unique<SocksProxy>(5, TProxyMode::Relay, "bob", "pw"); },
       5, true, "wrong", "did not accept"},
      {"SOCKS 5 wants a log-on we lack",
       [] { return std::make_unique<SocksProxy>(5, TProxyMode::Relay, "bob", "pw"); }, 5, false, "",
       "none of our authentication"},
      {"silent proxy", [] { return std::make_unique<SocksProxy>(5, TProxyMode::Silent); }, 5, false, "",
       "did not answer in time"},
      {"no proxy listening", [] { return std::unique_ptr<LoopbackPeer>(); }, 5, false, "", "refused"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    FrameServer server;
    std::unique_ptr<LoopbackPeer> proxy = c.peer();
    TCommLinkInfo info = direct(server.Port());
    info.Socks = {1, "127.0.0.1", proxy ? proxy->Port() : UnusedLoopbackPort(), c.version,
                  uint8_t(c.authenticate), "bob", c.password};
    TCommTimeouts t = quick();
    // Only the silent proxy has to run into the time-out; the others answer, and on a
    // loaded machine a short time-out would beat their answer.
    const bool silent = std::string_view(c.message) == "did not answer in time";
    t.ConnectMs = silent ? 300 : 4000;
    Link link(info, t);
    link.manager->Connect();
    ASSERT_TRUE(PumpUntil([&] { return link.listener.has("error"); }));
    EXPECT_EQ(link.listener.events, (std::vector<std::string>{"connected 1", "disconnected", "error"}));
    EXPECT_EQ(link.listener.lastError.rfind(kErrorPrefix, 0), 0u) << link.listener.lastError;
    EXPECT_NE(link.listener.lastError.find(c.message), std::string::npos) << link.listener.lastError;
    EXPECT_EQ(link.listener.lastError.find("wrong"), std::string::npos) << "the password is never shown";
    EXPECT_EQ(link.manager->GetState(), kCommNotConnected);
  }
}

TEST(CommLink, DirectConnectRefusedAndBadPort) {
  for (int32_t port : {int32_t(UnusedLoopbackPort()), 0, 70000}) {
    Link link(direct(uint16_t(0)));
    link.manager->ConnectTo(direct(0));
    TCommLinkInfo info = direct(0);
    info.Port = port;
    link.manager->ConnectTo(info);
    ASSERT_TRUE(PumpUntil([&] { return link.listener.has("error"); }));
    EXPECT_EQ(link.listener.events, (std::vector<std::string>{"connected 1", "disconnected", "error"})) << port;
  }
}

struct BrokenPeerCase {
  const char* what;
  std::string bytes;
  bool closeAfter;
  size_t frames;        // whole frames before the fault
  const char* message;  // part of the error text
};

// A lost link or a broken stream: the frames before the fault, then OnDisconnected and
// OnError, the link closed.
TEST(CommLink, BrokenPeers) {
  std::string garbage;
  uint32_t seed = 7;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    garbage += char(seed >> 16);
  }
  garbage[0] = 'G';  // not a digit, whatever the seed gives
  const BrokenPeerCase cases[] = {
      {"cut in the middle of a frame", ServerFrame("0000[s_Delay]") + "00200000[s_", true, 1, "closed"},
      {"cut in the length field", "00", true, 0, "closed"},
      {"random bytes", garbage, false, 0, "not hexadecimal"},
      {"a frame that never completes", "00100000[s", false, 0, "did not arrive whole"},
      {"a length shorter than the text", "00080000[s_Delay]", false, 1, "not hexadecimal"},
  };
  for (const BrokenPeerCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPeer peer(c.bytes, c.closeAfter);
    Link link(direct(peer.Port()));
    ASSERT_TRUE(link.connect());
    ASSERT_TRUE(PumpUntil([&] { return link.listener.has("error"); }));
    EXPECT_EQ(link.listener.received.size(), c.frames);
    std::vector<std::string> tail(link.listener.events.end() - 2, link.listener.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"disconnected", "error"}));
    EXPECT_NE(link.listener.lastError.find(c.message), std::string::npos) << link.listener.lastError;
    EXPECT_EQ(link.manager->GetState(), kCommNotConnected);
  }
}

// A server that stops reading: the writer's time-out fires and the link closes.
TEST(CommLink, WriteThatCannotFinishTimesOut) {
  DeafPeer peer;
  TCommTimeouts t = quick();
  t.WriteMs = 300;
  Link link(direct(peer.Port()), t);
  ASSERT_TRUE(link.connect());
  const std::string chunk = "0000[c_Chat]" + std::string(60000, 'c');
  for (int i = 0; i < 400 && link.manager->GetState() == kCommConnected; ++i) {
    link.manager->Send(chunk);
    DispatchMessages();
  }
  ASSERT_TRUE(PumpUntil([&] { return link.listener.has("error"); }));
  std::vector<std::string> tail(link.listener.events.end() - 2, link.listener.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"disconnected", "error"}));
  EXPECT_NE(link.listener.lastError.find("timed out"), std::string::npos) << link.listener.lastError;
}

TEST(CommLink, SilentServerIsNoError) {
  ScriptedPeer peer("", false);
  Link link(direct(peer.Port()));
  ASSERT_TRUE(link.connect());
  PumpFor(400);  // longer than the frame time-out: an idle link is fine
  EXPECT_EQ(link.listener.events, std::vector<std::string>{"connected 2"});
}

TEST(CommLink, ClosingFromInsideItsOwnEvents) {
  FrameServer server;
  Link link(direct(server.Port()));
  link.listener.onEvent = [&](const std::string& e) {
    if (e == "receive") link.manager->Disconnect();
  };
  ASSERT_TRUE(link.connect());
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(server.SendText("0000[s_Delay]"));
  ASSERT_TRUE(PumpUntil([&] { return link.listener.has("disconnected"); }));
  PumpFor(50);
  // The texts still queued after the close never arrive.
  EXPECT_EQ(link.listener.events, (std::vector<std::string>{"connected 2", "receive", "disconnected"}));
}

TEST(CommLink, FreeingTheManagerFromInsideItsEvents) {
  for (const char* when : {"connected 2", "receive", "disconnected", "error"}) {
    SCOPED_TRACE(when);
    FrameServer server;
    Link link(direct(server.Port()));
    bool freed = false;
    link.listener.onEvent = [&](const std::string& e) {
      if (e == when) {
        link.manager.reset();
        freed = true;
      }
    };
    link.manager->Connect();
    ASSERT_TRUE(PumpUntil([&] { return !link.listener.events.empty(); }));
    if (!freed) {
      server.SendText("0000[s_Delay]");
      PumpUntil([&] { return freed || link.listener.has("receive"); });
    }
    if (!freed) {
      server.DropClient();
      ASSERT_TRUE(PumpUntil([&] { return freed; }));
    }
    PumpFor(30);
    EXPECT_FALSE(link.listener.has("error") && std::string(when) != "error");
  }
}

TEST(CommLink, DestroyingAConnectedLinkFiresNothing) {
  FrameServer server;
  Link link(direct(server.Port()));
  ASSERT_TRUE(link.connect());
  ASSERT_TRUE(server.SendText("0000[s_Delay]"));
  ASSERT_TRUE(server.SendText("0000[s_Delay]"));
  PumpFor(0);
  link.manager.reset();
  PumpFor(50);
  EXPECT_FALSE(link.listener.has("disconnected"));
}

TEST(CommLink, FreedListenerGetsNoEvents) {
  FrameServer server;
  auto listener = std::make_unique<Listener>();
  VCommManager manager(direct(server.Port()));
  manager.SetListener(listener.get());
  manager.SetTimeouts(quick());
  manager.Connect();
  ASSERT_TRUE(PumpUntil([&] { return manager.GetState() == kCommConnected; }));
  ASSERT_TRUE(server.SendText("0000[s_Delay]"));
  PumpFor(0);
  listener.reset();  // the owner forgot to clear it
  server.DropClient();
  PumpFor(200);  // the texts, the disconnect and the error find no listener
  EXPECT_EQ(manager.GetState(), kCommNotConnected);
}

TEST(CommLink, ManyTextsArriveInOrder) {
  FrameServer server;
  Link link(direct(server.Port()));
  ASSERT_TRUE(link.connect());
  std::string burst;
  for (int i = 0; i < 3000; ++i) burst += ServerFrame(BuildGameMessage("[sg_Da_Pai]", {std::to_string(i)}));
  ASSERT_TRUE(server.SendRaw(burst));
  ASSERT_TRUE(PumpUntil([&] { return link.listener.received.size() == 3000; }, 20000));
  for (int i = 0; i < 3000; ++i)
    ASSERT_EQ(ParseGameMessage(link.listener.received[i]).Fields, std::vector<std::string>{std::to_string(i)});
}

// A server that floods a busy client: the reader stops taking bytes once a bounded amount
// waits for the GUI thread, and goes on when the GUI thread catches up.
TEST(CommLink, FloodWaitsForTheGuiThreadWithBoundedMemory) {
  const std::string frame = ServerFrame(BuildGameMessage("[sh_Chat]", {std::string(590, 'x')}));
  const size_t limit = size_t(256) << 20;
  FloodPeer peer(frame, limit, 300);
  Link link(direct(peer.Port()));
  ASSERT_TRUE(link.connect());
  // The GUI thread is busy elsewhere: nothing is dispatched meanwhile.
  for (int i = 0; i < 1000 && !peer.Stalled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(peer.Stalled());
  EXPECT_LT(peer.BytesSent(), size_t(64) << 20);
  const size_t sentWhileBusy = peer.BytesSent();
  ASSERT_TRUE(PumpUntil([&] { return link.listener.received.size() * frame.size() > sentWhileBusy; }, 20000));
  for (const std::string& text : {link.listener.received.front(), link.listener.received.back()}) EXPECT_EQ(text, frame);
}

// A flood of empty frames: each posted text costs far more than its four bytes, and the
// budget counts that cost, so a busy GUI thread holds thousands of them, not a million.
TEST(CommLink, AFloodOfEmptyFramesIsBoundedByWhatItsPostsCost) {
  TPeakMemoryScope peak;
  FloodPeer peer(ServerFrame(""), size_t(64) << 20, 300);
  Link link(direct(peer.Port()));
  ASSERT_TRUE(link.connect());
  for (int i = 0; i < 1000 && !peer.Stalled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(peer.Stalled());
  const auto grown = peak.Grown();
  if (grown) {
    EXPECT_LT(*grown, size_t(48) << 20);
  }
  EXPECT_LT(peer.BytesSent(), size_t(32) << 20);
  // The budget holds about 15,000 of them; more arrive once the GUI thread takes them. One
  // message at a time: the flood would keep a full dispatch busy until it ends.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (link.listener.received.size() <= 40000 && std::chrono::steady_clock::now() < until)
    if (!DispatchOneMessage()) WaitForMessage(10);
  ASSERT_GT(link.listener.received.size(), 40000u);
  EXPECT_EQ(link.listener.received.back(), "0000");
}

// A connect that hangs in the TCP handshake runs into its time-out, and Close cuts it short.
TEST(CommLink, HangingConnectTimesOutOrIsCancelled) {
  StalledListener stalled;
  {
    TCommTimeouts t = quick();
    t.ConnectMs = 300;
    Link link(direct(stalled.Port()), t);
    link.manager->Connect();
    ASSERT_TRUE(PumpUntil([&] { return link.listener.has("error"); }));
    EXPECT_EQ(link.listener.events, (std::vector<std::string>{"connected 1", "disconnected", "error"}));
    EXPECT_NE(link.listener.lastError.find("timed out"), std::string::npos) << link.listener.lastError;
  }
  TCommTimeouts t = quick();
  t.ConnectMs = 120000;
  Link link(direct(stalled.Port()), t);
  link.manager->Connect();
  PumpFor(50);
  const auto start = std::chrono::steady_clock::now();
  link.manager->Disconnect();
  // Far below the connect time-out: Close did not wait for the connect.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(link.listener.events, std::vector<std::string>{"disconnected"});
}

TEST(CommLink, DirectByHostName) {
  FrameServer server;
  TCommLinkInfo info = direct(server.Port());
  info.Host = "localhost";  // looked up off the GUI thread; ::1 may come first and be refused
  Link link(info);
  ASSERT_TRUE(link.connect());
  link.manager->Send("0000[c_Delay]");
  ASSERT_TRUE(server.WaitForFrames(1));
}

}  // namespace
