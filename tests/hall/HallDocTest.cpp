// The hall document against a loopback hall server and through its real dispatcher, with a
// recording controller, scripted boxes and timers the test ticks.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "hall/HallDoc.h"
#include "model/UnitPassword.h"
#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"
#include "platform/DebugOutput.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "protocol/ClientLogon.h"
#include "protocol/ProtoDataContain.h"
#include "model/ReplayServer.h"
#include "tests/support/ReplayFileWriter.h"
#include "tests/support/FakeIntervalTimer.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/HallFixtures.h"
#include "tests/support/LogFolder.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/TempFolder.h"
#include "graphics/GraphicInter.h"
#include "hall/HallProcess.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/support/KitFolder.h"
#include "widgets/MemoSprite.h"

namespace {

using Calls = std::vector<std::string>;

// Every controller call as one text; the events the document binds, kept to be fired.
class RecordingController final : public TProcessCtrl, public IHallProcess, public IBusinessHandlerInterface {
 public:
  // The call list belongs to the fixture and is held by reference, so entries outlive the
  // controller, including the one its destructor writes. The serial tells successive controllers
  // apart: a hall entered again builds a second one, whose end would read "~controller2".
  RecordingController(Calls& calls, int serial) : calls_(calls), serial_(serial) {}
  // Recorded so that a test can place the freeing of the controller among the other calls, such as
  // before the finish event that follows it.
  ~RecordingController() override { rec("~controller" + std::to_string(serial_)); }
  void Start() override { rec("Start"); }

  void LoadResources(THallData&) override { rec("LoadResources"); }
  void RefreshAll() override { rec("RefreshAll"); }
  void RefreshFriendPanel() override { rec("RefreshFriendPanel"); }
  void RefreshRooms() override { rec("RefreshRooms"); }
  void RefreshContacts() override { rec("RefreshContacts"); }
  void SetJackpotMoney(int64_t money) override { rec("SetJackpotMoney " + std::to_string(money)); }
  void SetJackpotText(int32_t kind, const std::string& text) override {
    rec("SetJackpotText " + std::to_string(kind) + " " + text);
  }
  void SetLotteryText(const std::string& text) override { rec("SetLotteryText " + text); }
  // Keeps the pointer but records just whether there is one, as an address would differ from run
  // to run and could not stand in an expected list.
  void SetListener(IHallListener* listener) override {
    this->listener = listener;
    rec(listener ? "SetListener" : "SetListener(none)");
  }
  void AddChatLine(const std::string& from, const std::string& to, const std::string& text, uint8_t kind,
                   bool directed) override {
    rec("AddChatLine " + from + "|" + to + "|" + text + "|" + std::to_string(kind) + "|" + (directed ? "1" : "0"));
  }
  // The finish event has one store, in TProcessCtrl; both accessors forward there, so it makes no
  // difference through which base the event is set or read.
  const THallFinishEvent& GetOnFinish() const override { return TProcessCtrl::GetOnFinish(); }
  void SetOnFinish(THallFinishEvent event) override { TProcessCtrl::SetOnFinish(std::move(event)); }
  void NotifyNotEnoughMoney() override { rec("NotifyNotEnoughMoney"); }
  void InitFinished() override { rec("InitFinished"); }
  // Answers with the text the fixture's factory planted and records nothing, so reading the state
  // leaves no entry in the expected call lists.
  std::string GetRoomListState() override { return roomListState; }
  void SetRoomListState(const std::string& state) override { rec("SetRoomListState " + state); }
  // Joins the names in the order received, each followed by a comma, so the expected text also
  // checks the order the document put them in.
  void ShowGroupUserList(const TStringArray& names) override {
    std::string all;
    for (const auto& n : names) all += n + ",";
    rec("ShowGroupUserList " + all);
  }
  void AskGroupInvite(const std::string& inviter, int32_t value) override {
    rec("AskGroupInvite " + inviter + " " + std::to_string(value));
  }
  void OwnGroupJoined() override { rec("OwnGroupJoined"); }
  void SetRoomPage(int32_t page) override { rec("SetRoomPage " + std::to_string(page)); }
  void ShowConsortiaAffiche(const std::string& text) override { rec("ShowConsortiaAffiche " + text); }
  void AskConsortiaInvite(const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d) override {
    rec("AskConsortiaInvite " + a + "|" + b + "|" + c + "|" + d);
  }
  void RefreshLeagueList(int32_t value, int32_t ignored) override {
    rec("RefreshLeagueList " + std::to_string(value) + " " + std::to_string(ignored));
  }
  void ShowInviteResult(int32_t kind) override { rec("ShowInviteResult " + std::to_string(kind)); }
  void SetInviteLetterCount(int32_t count) override { rec("SetInviteLetterCount " + std::to_string(count)); }
  // The event setters below store their handler without recording it. A test fires the stored
  // handler to play the part of a user acting in the view, and the binding itself adds nothing to
  // the call lists.
  void SetOnJoinRoom(THallRoomEvent e) override { onJoinRoom = std::move(e); }
  void SetOnExit(THallNotifyEvent e) override { onExit = std::move(e); }
  void SetOnBack(THallNotifyEvent e) override { onBack = std::move(e); }
  void SetOnChat(THallChatEvent e) override { onChat = std::move(e); }
  void SetOnConsortiaChat(THallChatEvent e) override { onConsortiaChat = std::move(e); }
  void SetOnGroupChat(THallChatEvent e) override { onGroupChat = std::move(e); }
  void SetOnChannelChat(THallChannelChatEvent e) override { onChannelChat = std::move(e); }
  void SetOnAddFriend(THallNameEvent e) override { onAddFriend = std::move(e); }
  void SetOnDeleteFriend(THallNameEvent e) override { onDeleteFriend = std::move(e); }
  void SetOnAddBadMan(THallNameEvent e) override { onAddBadMan = std::move(e); }
  void SetOnDeleteBadMan(THallNameEvent e) override { onDeleteBadMan = std::move(e); }
  void SetOnAutoJoin(THallNotifyEvent e) override { onAutoJoin = std::move(e); }
  void SetOnCreateRoom(THallRoomEvent e) override { onCreateRoom = std::move(e); }
  void SetOnQueue(THallQueueEvent e) override { onQueue = std::move(e); }

  // The return value is the controller's claim to have handled the message. A test sets
  // businessAnswer to false to make the document fall through to its log line.
  bool HandleBusiness(std::string_view name) override {
    rec("HandleBusiness " + std::string(name));
    return businessAnswer;
  }

  IHallListener* listener = nullptr;
  std::string roomListState;
  bool businessAnswer = true;
  THallRoomEvent onJoinRoom, onCreateRoom;
  THallNotifyEvent onExit, onBack, onAutoJoin;
  THallChatEvent onChat, onConsortiaChat, onGroupChat;
  THallChannelChatEvent onChannelChat;
  THallNameEvent onAddFriend, onDeleteFriend, onAddBadMan, onDeleteBadMan;
  THallQueueEvent onQueue;

 private:
  void rec(std::string call) { calls_.push_back(std::move(call)); }
  Calls& calls_;
  int serial_;
};

// A user with nothing but a name, for comparing whole records: any other field that was filled in
// makes the comparison fail.
TtagUser named(std::string name) {
  TtagUser user;
  user.Name = std::move(name);
  return user;
}

// The own hall: "e2e" with the friend "pal", the manager "boss", the blacklisted "pest".
TtagMainServerData serverRecord(uint16_t port, int32_t tables) {
  TtagMainServerData d = OneHallServerRecord("e2e", port, tables);
  // A value the messages in the tests do not repeat for this user, so finding 500 again after the
  // user list is cleared shows it came from this record.
  d.OwnUser.Money = 500;
  d.Friends = {"pal"};
  d.Managers = {"boss"};
  d.BadMans = {"pest"};
  return d;
}

// Owns one document at a time together with everything the document reports into: controller
// calls, boxes, sent commands, timers and debug lines. A test builds the document with make() or
// enter(), drives it with feed() or by firing controller events, and compares the recorded lists.
// Tests that loop over cases must reset the document and clear the lists themselves.
class HallDocTest : public ::testing::Test {
 protected:
  // The logon text contains the machine serial as eight hex digits. With this fixed source it is
  // "075BCD15" on any machine, so whole frames can be compared.
  void SetUp() override {
    SetMachineSerialSource([] { return 0x075BCD15u; });
    SetDebugOutputHook([this](std::string_view line) { debugLines.emplace_back(line); });
  }
  // The document goes first, while the hooks, timer states and lists it may still touch exist. The
  // dispatch then runs what it left posted. After that the hooks are taken off, since one of them
  // captures this fixture, and the process-wide message store is emptied for the next test.
  void TearDown() override {
    doc.reset();
    DispatchMessages();
    SetDebugOutputHook(nullptr);
    SetMachineSerialSource(nullptr);
    GetProtoDataContain().Clear();
  }

  // Each box writes its entry before it calls inBox, so a test acting inside an open box already
  // finds that box in the list, and boxes caused by it come later.
  THallDocServices services() {
    THallDocServices s;
    s.Boxes.Info = [this](const std::string& text, uint32_t ms) {
      boxes.push_back("info " + std::to_string(ms) + " " + text);
      if (inBox) inBox();
    };
    s.Boxes.Confirm = [this](const std::string& text, uint32_t ms) {
      boxes.push_back("confirm " + std::to_string(ms) + " " + text);
      if (inBox) inBox();
      // No scripted answer left counts as a refusal, the way a box that nobody answers is played.
      // Answers are used up from the front, one for each confirm box.
      if (answers.empty()) return false;
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    };
    s.Boxes.ConfirmLeave = [this] {
      boxes.push_back("leave?");
      return leave;
    };
    s.Boxes.Message = [this](const std::string& text, int code) {
      boxes.push_back("message " + std::to_string(code) + " " + text);
      if (inBox) inBox();
    };
    s.CreateTimer = [this]() -> std::unique_ptr<IIntervalTimer> {
      // The state lives in the fixture, not in the timer, so a test can tick it or read it after
      // the document has destroyed the timer. Adding to a std::list leaves references to earlier
      // states valid.
      timers.emplace_back();
      return std::make_unique<FakeIntervalTimer>(timers.back());
    };
    // Runs last, so a test can replace a service set above as well as add one.
    if (moreServices) moreServices(s);
    return s;
  }

  // Builds the document without starting or entering it. Port 0 asks for an unused loopback port,
  // which suits tests that make no connection; a test with a FrameServer passes that server's
  // port.
  void make(int32_t tables = 12, uint16_t port = 0) {
    THallProcessFactory factory = [this](VObject*, AbstractScreen*) {
      auto c = std::make_unique<RecordingController>(calls, ++controllers);
      // A plain pointer for the test's use, taken before ownership moves into the result. It
      // dangles once the document frees its controller, so tests must use it only while the hall
      // is entered.
      controller = c.get();
      // Planted before the controller is handed over, so it is already there whenever the document
      // asks for it.
      c->roomListState = nextRoomListState;
      THallController out;
      // Process and Object name the same instance: the first is the hall interface, the second
      // carries the ownership.
      out.Process = c.get();
      out.Object = std::move(c);
      return out;
    };
    doc = std::make_unique<TKRTHallDoc>(nullptr, nullptr, serverRecord(port ? port : UnusedLoopbackPort(), tables),
                                        "1.26", "KRT", "KRT", services(), withController ? factory : nullptr);
    // The finish code goes into the same list as the controller's calls, so their order can be
    // compared: "~controller1" ahead of "finish 3" means the controller was freed before the owner
    // heard of the end.
    doc->SetOnFinish([this](TProcessCtrl&) {
      calls.push_back("finish " + std::to_string(static_cast<int>(doc->FinishCode())));
    });
  }
  // Entered, with the commands recorded instead of sent.
  void enter(int32_t tables = 12) {
    make(tables);
    doc->EnterHall(true);
    recordCommands();
    // Drops the calls that entering itself makes, such as LoadResources and Start, so a test's
    // expected list begins with its own first action.
    calls.clear();
  }
  void recordCommands() {
    // The view is copied into a string because the list is read after the call has returned.
    // Recorded texts keep their four-character header, as in "0000[ch_Queue]1".
    doc->Command().OnSend = [this](std::string_view text) { sent.emplace_back(text); };
  }
  // Puts "0000", the header of a plain text, before each message. The whole list is queued before
  // anything is dispatched, so it arrives as one burst. That matters to tests that count refreshes
  // or expect one message to hold back the next.
  void feed(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) doc->Dispatcher().AddMessage("0000" + t);
    pump();
  }
  // Several passes, because handling one message can post further work, such as a refresh or the
  // end of the hall, that needs a later pass.
  void pump() {
    for (int i = 0; i < 5; ++i) DispatchMessages();
  }
  // Swapping with an empty list leaves the source cleared, so consecutive cases on one document
  // each see their own entries alone.
  Calls take(Calls& c) {
    Calls out;
    out.swap(c);
    return out;
  }
  // Compares the whole text with its arguments, so "SetRoomPage" alone would not find "SetRoomPage
  // 2".
  bool called(std::string_view call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  IAbstractComm& comm() { return doc->Link().Comm(); }

  TLogFolder logs;
  std::unique_ptr<TKRTHallDoc> doc;
  Calls calls, boxes, sent;
  std::vector<std::string> debugLines;
  std::deque<bool> answers;
  bool leave = false;
  bool withController = true;
  std::function<void()> inBox;
  std::function<void(THallDocServices&)> moreServices;
  std::list<FakeIntervalTimer::State> timers;  // keep-alive first, then the delay tester's
  RecordingController* controller = nullptr;
  // Counts the controllers made. Tests that loop set it back to 0 so that each round's controller
  // is again number 1 in the expected texts.
  int controllers = 0;
  std::string nextRoomListState;
};

TEST_F(HallDocTest, CreationFillsTheHallFromTheServerRecordWithPlaceholderTables) {
  // 150 covers the step from padded to unpadded names, 099 to 100. 1001 and -3 lie just outside
  // and well below the accepted range and must give no tables at all.
  const std::vector<std::pair<int32_t, std::vector<std::string>>> cases = {
      {12, {"001", "012"}}, {150, {"001", "099", "100", "150"}}, {0, {}}, {1001, {}}, {-3, {}}};
  for (const auto& [count, names] : cases) {
    SCOPED_TRACE(count);
    make(count);
    TRoomList& rooms = doc->HallData().Rooms();
    // The accepted range is 0 to 1000. A count outside it is not cut down to the limit: 1001 gives
    // 0 tables, not 1000.
    EXPECT_EQ(rooms.Count(), count >= 0 && count <= 1000 ? count : 0);
    for (const std::string& n : names) EXPECT_NE(rooms.FindByName(n), nullptr) << n;
    if (count == 12) {
      // A placeholder equals a room that has nothing but its name set.
      EXPECT_EQ(rooms.GetRoom(0)->room, (TtagRoom{"001"}));
    }
    EXPECT_NE(doc->FindUser("e2e"), nullptr);
    // The record says "pal", so finding "PAL" shows that friend names are matched without regard
    // to case.
    EXPECT_GE(doc->HallData().Friends().FriendIndexOf("PAL"), 0);
    EXPECT_TRUE(doc->HallData().Friends().IsBlackMan("pest"));
    EXPECT_TRUE(doc->HallData().Friends().IsManager("boss"));
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_TRUE(timers.front().running);
    EXPECT_EQ(timers.front().interval, kHallKeepAliveMs);
    // Destroying the document must stop the keep-alive. The state can still be read here because
    // the fixture owns it, and the list is cleared only after the timers that refer to it are
    // gone.
    doc.reset();
    EXPECT_FALSE(timers.front().running);
    timers.clear();
  }
}

TEST_F(HallDocTest, TwoStageLogonOnTheLoopbackHallAndTheKeepAlive) {
  // Turned on so that the end of the test can examine what the log holds after a complete logon.
  LocalCfg.IsWriteDebugLog = true;
  FrameServer peer;
  make(12, peer.Port());
  doc->Start();
  ASSERT_TRUE(PumpUntil([&] { return peer.WaitForFrames(1, 0); }));
  // The first stage has a fixed word where the second has the password digest; the other fields
  // are the same in both.
  ASSERT_EQ(peer.Frames()[0].Text, "0000[ch_Logon]e2e\r" + std::string(kLogonWord) + "\r1.26\rKRT\r075BCD15\r10");
  // Between the stages nothing goes out: not the keep-alive, not a user action.
  timers.front().onTimer();
  doc->Listener().JoinRoom("001", "e2e", "");
  doc->OnDelayTimer();
  // Time for a wrongly sent frame to arrive. Without the wait the count below could pass simply
  // because it was read too early.
  PumpFor(100);
  EXPECT_EQ(peer.Frames().size(), 1u);

  TCipherState session{};
  // A fixed pattern with differing bytes, 3, 20, 37 and so on, the cast keeping the low eight
  // bits. An error in the order or position of the bytes would spoil the deciphered text.
  for (size_t i = 0; i < session.size(); ++i) session[i] = static_cast<uint8_t>(17 * i + 3);
  // The server side of the exchange: the session state packed into the validate message, from
  // which the client takes the state it enciphers its second logon with.
  const std::string keyList = LogonKeyList("e2e", session);
  ASSERT_TRUE(peer.SendText("0000[sh_Logon_Validate]0\r" + keyList));
  ASSERT_TRUE(PumpUntil([&] { return peer.WaitForFrames(2, 0); }));
  const TServerFrame logon = peer.Frames()[1];
  // "1111" marks an enciphered text. The four header characters are themselves plain, so they are
  // cut off before deciphering.
  ASSERT_EQ(logon.Text.substr(0, 4), "1111");
  std::string plain = logon.Text.substr(4);
  DecipherBuffer(plain.data(), plain.data(), plain.size(), session);
  std::string digest;
  ASSERT_TRUE(PasswordDigest(true, "secret", digest));
  EXPECT_EQ(plain, "[ch_Logon]e2e\r" + digest + "\r1.26\rKRT\r075BCD15\r10");
  EXPECT_TRUE(doc->LogonSent());

  // The server's next enciphered text is read with the same running state.
  ASSERT_TRUE(peer.SendEnciphered("[sh_Logon]0\re2e\r3\r4\rhi", session));
  // The reply causes no frame the peer could wait for, so the test waits for its effect. Of the
  // fields "0, e2e, 3, 4, hi", the last is the text and the two before it the values checked next.
  ASSERT_TRUE(PumpUntil([&] { return doc->HallData().LogonText == "hi"; }));
  EXPECT_EQ(doc->HallData().LogonValue1, 3);
  EXPECT_EQ(doc->HallData().LogonValue2, 4);
  EXPECT_EQ(doc->HallData().Chat().GetMaxCount(), kHallChatHistoryLines);
  EXPECT_TRUE(called("RefreshAll"));

  // The same tick that sent nothing between the stages now sends, which shows that the completed
  // logon opens the way. Its header is "0000": commands after the logon go out plain.
  timers.front().onTimer();
  ASSERT_TRUE(PumpUntil([&] { return peer.WaitForFrames(3, 0); }));
  EXPECT_EQ(peer.Frames()[2].Text, "0000[ch_Living]");
  doc->OnDelayTimer();
  ASSERT_TRUE(PumpUntil([&] { return peer.WaitForFrames(4, 0); }));
  EXPECT_EQ(peer.Frames()[3].Text, "0000[c_Delay]");

  // Switched off before the file is read. The setting is global, so leaving it on would also make
  // later tests write logs.
  LocalCfg.IsWriteDebugLog = false;
  std::ifstream in(logs.Path() / CurrentDebugLogFileName(), std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  // Proves that the log was really written and read. Without it, the checks that follow for absent
  // texts would also pass on an empty file.
  EXPECT_NE(log.find("[ch_Living]"), std::string::npos);
  EXPECT_EQ(log.find(digest), std::string::npos);
  EXPECT_EQ(log.find(keyList), std::string::npos);
  EXPECT_EQ(log.find(std::string(reinterpret_cast<const char*>(session.data()), 4)), std::string::npos);
}

// A program folder one below a scratch folder, so "..\tmpBadMan.vol" is the test's own.
class TScratchProgramFolder {
 public:
  // The current folder is saved before it is replaced, so that the destructor can put it back.
  TScratchProgramFolder() : saved_(ProgramFolder()) {
    std::filesystem::create_directories(scratch.Path() / "bin");
    SetProgramFolder(scratch.Path() / "bin");
  }
  // The body runs before the members are destroyed, so the program folder is restored while the
  // scratch folder still exists.
  ~TScratchProgramFolder() { SetProgramFolder(saved_); }
  TTempFolder scratch;

 private:
  std::filesystem::path saved_;
};

TEST_F(HallDocTest, TheHallLogonSendsTheOwnPendingBlacklistAndClearsIt) {
  TScratchProgramFolder program;
  const std::filesystem::path pending = program.scratch.Path() / "tmpBadMan.vol";
  // Two users' sections in one file. The own one is spelled "E2E" while the user is "e2e", so it
  // must be found without regard to case, and the other must survive.
  WriteFileBytes(pending, "[other]\r\nx=\r\n[E2E]\r\nbad1=\r\nbad2=\r\n");
  FrameServer peer;
  make(12, peer.Port());
  doc->Start();
  ASSERT_TRUE(PumpUntil([&] { return peer.WaitForFrames(1, 0); }));
  TCipherState session{};
  for (size_t i = 0; i < session.size(); ++i) session[i] = static_cast<uint8_t>(29 * i + 5);
  ASSERT_TRUE(peer.SendText("0000[sh_Logon_Validate]0\r" + LogonKeyList("e2e", session)));
  ASSERT_TRUE(PumpUntil([&] { return peer.WaitForFrames(2, 0); }));
  // Reading the enciphered logon moves the server's state on, as the client's moved.
  std::string logon = peer.Frames()[1].Text.substr(4);
  DecipherBuffer(logon.data(), logon.data(), logon.size(), session);
  // Nothing is sent before the hall's logon is complete.
  EXPECT_EQ(ReadFileBytes(pending), "[other]\r\nx=\r\n[E2E]\r\nbad1=\r\nbad2=\r\n");
  ASSERT_TRUE(peer.SendEnciphered("[sh_Logon]0\re2e\r3\r4\rhi", session));
  // Four frames in all: the two logon stages, then one command for each pending name, in the order
  // of the file.
  ASSERT_TRUE(PumpUntil([&] { return peer.WaitForFrames(4, 0); }));
  EXPECT_EQ(peer.Frames()[2].Text, "0000[ch_BadMans_Add]bad1");
  EXPECT_EQ(peer.Frames()[3].Text, "0000[ch_BadMans_Add]bad2");
  // Only the own section is cut out; the other user's section stays byte for byte.
  EXPECT_EQ(ReadFileBytes(pending), "[other]\r\nx=\r\n");
  // The server's answers change the blacklist, not the upload.
  EXPECT_FALSE(doc->HallData().Friends().IsBlackMan("bad1"));
}

TEST_F(HallDocTest, ALinkLossShowsOneBoxThenEndsWithCodeThreeOnce) {
  enter();
  // An error followed by a disconnect, both before anything is dispatched, as one lost connection
  // can report itself twice. One box with the error's text must come of it.
  doc->OnError(comm(), "boom");
  doc->OnDisconnected(comm());
  pump();
  EXPECT_EQ(boxes, Calls{"message 0 boom"});
  // The controller is freed before the finish event fires, so whoever receives the event finds the
  // hall's view already gone.
  EXPECT_EQ(calls, (Calls{"~controller1", "finish 3"}));
  // A further report after the end has to add neither a box nor a second finish.
  doc->OnDisconnected(comm());
  pump();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(HallDocTest, EachWayOutSetsItsFinishCode) {
  struct Case {
    std::string name;
    std::function<void()> act;
    int code;  // -1: the hall stays
  };
  const std::vector<Case> cases = {
      {"exit confirmed", [&] { leave = true; controller->onExit(); }, 1},
      {"exit cancelled", [&] { controller->onExit(); }, -1},
      {"own user leaves", [&] { feed({"[sh_User_Leave]e2e", "[sh_Queue]9"}); }, 2},
      {"another user leaves", [&] { feed({"[sh_User_Leave]pal"}); }, -1},
      {"link lost", [&] { doc->OnDisconnected(comm()); }, 3},
      {"back to the server list", [&] { controller->onBack(); }, 4},
      {"the hot key", [&] {
         // The logon is completed first and the chord pressed after it. 0x4F is the key code of
         // the letter O, so this is Ctrl+Shift+Alt+O.
         feed({"[sh_Logon]0\re2e\r0\r0\r"});
         doc->ShortCuts().Dispatch(MakeShortCut(0x4F, ssCtrl | ssShift | ssAlt));
       }, 4},
      {"not enough money", [&] { feed({"[sh_NotEnough_Money]poor"}); }, 5},
      {"join", [&] { feed({"[sh_Qiju_Join_Self]005\re2e\r2\r1"}); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The exit box refuses unless a case sets this, so it must not carry over from the confirmed
    // exit to the cancelled one.
    leave = false;
    enter();
    c.act();
    // Cases that call a handler directly have not dispatched anything yet, and the hall's end
    // arrives through posted work.
    pump();
    if (c.code < 0) {
      EXPECT_EQ(doc->FinishCode(), THallFinishCode::None);
      EXPECT_FALSE(called("finish 0"));
      EXPECT_EQ(doc->Process(), controller);
    } else {
      EXPECT_EQ(static_cast<int>(doc->FinishCode()), c.code);
      // Counted rather than searched for, so that an end reported twice fails as well.
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "finish " + std::to_string(c.code)), 1);
      EXPECT_EQ(doc->Process(), nullptr);
    }
    // The burst was the own leave followed by a queue count of 9. The count still reads 0 because
    // the leave locked the dispatcher before the second message came up.
    if (c.code == 2) {
      EXPECT_EQ(doc->HallData().QueueCount, 0) << "nothing is handled after the own leave";
    }
    // After the own leave and after a join the dispatcher stays locked once. Later messages wait
    // in it until somebody unlocks it.
    if (c.code == 6 || c.code == 2) {
      EXPECT_EQ(doc->Dispatcher().BusyCount(), 1);
    }
    // The document goes before the lists are cleared, because a controller still alive in the
    // cases that stay would otherwise record its end into the next round.
    doc.reset();
    boxes.clear();
    calls.clear();
  }
}

TEST_F(HallDocTest, NotEnoughMoneyShowsItsTextWithTheCodeOfThePresentationFlag) {
  for (bool presentation : {false, true}) {
    SCOPED_TRACE(presentation);
    enter();
    // The third field, 1, sets the flag, which moves the box code from 0xA034 to 0xA035. In the
    // recorded text these appear in decimal, 41012 and 41013.
    if (presentation) feed({"[s_presentation_qualification]a\rb\r1"});
    feed({"[sh_NotEnough_Money]poor\rreally"});
    // The message's two fields are shown as two lines: the "\r" between them becomes "\r\n".
    EXPECT_EQ(boxes, Calls{"message " + std::to_string(presentation ? 0xA035 : 0xA034) + " poor\r\nreally"});
    EXPECT_EQ(calls, (Calls{"NotifyNotEnoughMoney", "~controller1", "finish 5"}));
    // The flag reads false at the end in both rounds, so the one that had set it shows that
    // showing the box clears it.
    EXPECT_FALSE(doc->PresentationFlag());
    doc.reset();
    boxes.clear();
    calls.clear();
    controllers = 0;
  }
}

TEST_F(HallDocTest, TheQueueReadyBoxHoldsEveryLaterMessageUntilItCloses) {
  enter();
  inBox = [&] {
    // The box's own loop runs posted messages: the held ones stay held.
    pump();
    // The count of 7 came in the same burst but must not be applied while the box is open; the
    // lock count of 1 is what holds it back.
    EXPECT_EQ(doc->HallData().QueueCount, 0);
    EXPECT_EQ(doc->Dispatcher().BusyCount(), 1);
  };
  feed({"[sh_Queue_Ok]", "[sh_Queue]7"});
  EXPECT_EQ(boxes, Calls{"info 3000 " + Gbk("你预定的位置正在等你，过去吧！")});
  // Once the box has closed, the held message is delivered without being sent again, and the lock
  // is back to 0.
  EXPECT_EQ(doc->HallData().QueueCount, 7);
  EXPECT_EQ(doc->Dispatcher().BusyCount(), 0);
}

TEST_F(HallDocTest, ALinkLostUnderABoxEndsTheHallOnlyAfterTheBoxHasClosed) {
  // The queue box, the not-enough-money box and a controller event's confirm box: each
  // time the link goes while the box is open.
  struct Case {
    std::string name;
    std::function<void()> open;
    Calls boxes;
  };
  const std::vector<Case> cases = {
      {"queue ready", [&] { feed({"[sh_Queue_Ok]"}); },
       {"info 3000 " + Gbk("你预定的位置正在等你，过去吧！"), "message 0 gone"}},
      {"not enough money", [&] { feed({"[sh_NotEnough_Money]poor"}); },
       {"message " + std::to_string(WM_HALL_NOT_ENOUGH_MONEY) + " poor", "message 0 gone"}},
      {"delete a friend", [&] { controller->onDeleteFriend("pal"); },
       {"confirm 15000 " + Gbk("您确定要将“") + MemoLiteral("pal") + Gbk("”从好友名单中删除吗？"), "message 0 gone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enter();
    // The link-loss message is itself a box and calls inBox again. The flag keeps that second call
    // from reporting another error and nesting without end.
    bool first = true;
    inBox = [&] {
      if (!first) return;
      first = false;
      doc->OnError(comm(), "gone");
      pump();
      EXPECT_FALSE(called("~controller1")) << "nothing is freed under the open box";
      EXPECT_FALSE(called("finish 3"));
      EXPECT_NE(doc->Process(), nullptr);
    };
    // Only the friend case asks for a confirmation; the other two leave this answer unused, and it
    // is replaced in the next round.
    answers = {true};
    c.open();
    pump();
    // The link-loss box comes second: it waits for the open one to close instead of appearing on
    // top of it.
    EXPECT_EQ(boxes, c.boxes);
    // This holds for the not-enough-money case too. Its own code would be 5, but the link lost
    // under its box decides the end.
    EXPECT_EQ(doc->FinishCode(), THallFinishCode::LinkLost);
    // Only the last two calls are compared, as the cases differ before that: the money case, for
    // one, has also recorded NotifyNotEnoughMoney.
    Calls tail(calls.end() - 2, calls.end());
    EXPECT_EQ(tail, (Calls{"~controller1", "finish 3"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "finish 3"), 1);
    EXPECT_EQ(doc->Dispatcher().BusyCount(), 0);
    // The confirmed action still runs to its end after the box closes, so its command is issued
    // before the hall goes down.
    if (c.name == "delete a friend") {
      EXPECT_EQ(sent, Calls{"0000[ch_Friends_Delete]pal"});
    }
    doc.reset();
    boxes.clear();
    calls.clear();
    sent.clear();
    controllers = 0;
    // The handler refers to this round's local flag, so it must be taken off before that flag goes
    // out of scope.
    inBox = nullptr;
  }
}

TEST_F(HallDocTest, TheRoomListStateCrossesATableAndTheDispatcherIsReleased) {
  nextRoomListState = "13";
  enter();
  feed({"[sh_Qiju_Join_Self]005\re2e\r2\r1"});
  // By now the controller has been freed, so the text comes from the document's own copy, taken
  // before the controller went.
  EXPECT_EQ(doc->RoomListState(), "13");
  EXPECT_EQ(doc->Dispatcher().BusyCount(), 1);
  calls.clear();
  // Coming back from the table builds a new controller. The kept state is given to it after Start,
  // which the expected order below fixes.
  doc->EnterHall(true);
  // Takes back the lock the join left; entering the hall again is followed by this separate call.
  doc->ReleaseDispatcher();
  EXPECT_EQ(calls, (Calls{"LoadResources", "SetListener", "Start", "SetRoomListState 13"}));
  EXPECT_EQ(doc->Dispatcher().BusyCount(), 0);
  EXPECT_EQ(doc->FinishCode(), THallFinishCode::None);
}

TEST_F(HallDocTest, TheJoinRecordAndTheTableMessagesOfTheSameBurstAfterTheUnlock) {
  enter();
  // Sent ahead of the join, because the join record is expected to carry the server's text and
  // value and the saved money.
  feed({"[sh_ServerInfo_Refresh]srv\r42", "[sh_PaiJu_SvMoney]9000000000"});
  // Three messages are queued with no dispatch between them. The join locks the dispatcher while
  // it is handled, so the two table messages behind it stay queued for the table.
  doc->Dispatcher().AddMessage("0000[sh_Qiju_Join_Self]005\re2e\r2\r1");
  doc->Dispatcher().AddMessage("0000[sg_Qiju_Join]005\re2e\r2\r1");
  doc->Dispatcher().AddMessage("0000[sg_CountDown]2\r15000");
  pump();
  // Held as a reference through the whole test. The second join below is checked through it, so
  // the document must rewrite this same record rather than make another.
  const TtagJoinSelf& join = doc->GetJoinRecord();
  EXPECT_TRUE(join.IsPlaying);
  EXPECT_EQ(join.RoomName, "005");
  EXPECT_EQ(join.Seat, 2);
  EXPECT_EQ(join.OwnUser, named("e2e"));
  EXPECT_EQ(join.ServerText, "srv");
  EXPECT_EQ(join.ServerValue, 42);
  // These fields point into the hall's own data. The table therefore sees later changes to it, and
  // the record is valid only as long as the document lives.
  EXPECT_EQ(join.Friends, &doc->HallData().Friends());
  EXPECT_EQ(join.Chat, &doc->HallData().Chat());
  EXPECT_EQ(join.NameList, &doc->HallData().NameList());
  EXPECT_EQ(join.Delay, &doc->DelayTester());
  ASSERT_NE(join.SavedMoney, nullptr);
  EXPECT_EQ(*join.SavedMoney, 9000000000);
  EXPECT_EQ(join.Photo, &doc->HallData().OwnPhoto);
  EXPECT_EQ(join.TimeBankTotal, &doc->HallData().TimeBankTotal);
  EXPECT_EQ(join.TaskProps, &doc->HallData().TaskProps());
  EXPECT_EQ(join.MissionData, &doc->HallData().MissionData());

  // A table document made after the finish registers on the shared dispatcher; the
  // messages wait for its unlock and then come in their order.
  Calls table;
  IMsgRegister& dispatcher = doc->GetDispatcher();
  // Its address serves as the owner's identity: Unregister passes the same address so that this
  // owner's handlers are the ones removed.
  int owner = 0;
  for (const char* name : {"[sg_Qiju_Join]", "[sg_CountDown]"})
    dispatcher.Register(name, TMsgHandler{&owner, [&table, name](const TMsgFields& f, uint32_t) {
                                            table.push_back(std::string(name) + (f.empty() ? "" : f[0]));
                                          }});
  // Handlers are registered now, but the lock from the join is still held, so dispatching must
  // deliver nothing.
  pump();
  EXPECT_EQ(table, Calls{});
  dispatcher.Unlock();
  pump();
  EXPECT_EQ(table, (Calls{"[sg_Qiju_Join]005", "[sg_CountDown]2"}));
  // The handlers capture the local list by reference, so they are removed before the test feeds
  // the dispatcher again.
  dispatcher.Unregister("[sg_Qiju_Join]", &owner);
  dispatcher.Unregister("[sg_CountDown]", &owner);

  // A second join overwrites every field; the own user carries the new name only.
  doc->EnterHall(true);
  feed({"[sh_Qiju_Join_Self]007\rother\r0\r0"});
  EXPECT_FALSE(join.IsPlaying);
  EXPECT_EQ(join.RoomName, "007");
  EXPECT_EQ(join.Seat, 0);
  EXPECT_EQ(join.OwnUser, named("other"));
}

TEST_F(HallDocTest, HostileSeatsAndPagesAreLoggedAndChangeNothing) {
  struct Case {
    std::string text;
    bool joins;
    int32_t tables;  // the table list afterwards
  };
  // Seats up to 255 are accepted; -1 and 256 are refused. For pages, the expected counts follow
  // (page + third field + 1) * 10 with at most 1000 tables: page 2 with 1 gives 40 and page 99
  // with 0 gives 1000, while page 99 with 1 would need 1010 and is refused, leaving the 12.
  const std::vector<Case> cases = {
      {"[sh_Qiju_Join_Self]005\re2e\r-1\r0", false, 12},
      {"[sh_Qiju_Join_Self]005\re2e\r256\r0", false, 12},
      {"[sh_Qiju_Join_Self]005\re2e\r2147483647\r0", false, 12},
      {"[sh_Qiju_Join_Self]005\re2e\r255\r0", true, 12},
      {"[sh_Room_Page]-2\r0\r0", false, 12},
      {"[sh_Room_Page]99\r0\r0", false, 1000},
      {"[sh_Room_Page]99\r0\r1", false, 12},
      {"[sh_Room_Page]2147483647\r0\r1", false, 12},
      {"[sh_Room_Page]0\r0\r0", false, 10},
      {"[sh_Room_Page]2\r0\r1", false, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    enter();
    // Entering may have logged lines of its own; cleared so that the check below sees those of
    // this one message.
    debugLines.clear();
    feed({c.text});
    EXPECT_EQ(doc->FinishCode() == THallFinishCode::JoinTable, c.joins);
    EXPECT_EQ(doc->Dispatcher().BusyCount(), c.joins ? 1 : 0);
    EXPECT_EQ(doc->HallData().Rooms().Count(), c.tables);
    // A refused message leaves the 12 tables and no join, and must have left a debug line as well.
    // Accepted ones are not checked for lines.
    if (!c.joins && c.tables == 12) {
      EXPECT_FALSE(debugLines.empty());
    }
    doc.reset();
    calls.clear();
    controllers = 0;
  }
}

TEST_F(HallDocTest, IncomingHallMessagesChangeTheDataAndCallTheController) {
  enter();
  struct Case {
    std::vector<std::string> texts;
    Calls calls;
    std::function<void()> check;
  };
  THallData& d = doc->HallData();
  // The cases run in order on one document and build on each other: "bob" comes from the first and
  // is used until his leave near the end. Moving or dropping a case can break later ones. A null
  // check means that the call list is the whole test.
  const std::vector<Case> cases = {
      {{"[sh_UI]bob\r100\r1\r1\r2\r1\r2\r1"}, {"RefreshAll"}, [&] { EXPECT_EQ(doc->FindUser("bob")->Money, 100); }},
      {{"[sh_UI_Group_Names]1\rbob\rnobody"}, {"RefreshAll"},
       [&] { EXPECT_EQ(doc->FindUser("bob")->ExtraValue, 1); }},
      {{"[sh_UI]bob\r200\r1\r1\r2\r1\r2\r1"}, {"RefreshAll"}, [&] {
         // The second user record replaces the money, 100 by 200, but not the state set by the
         // group message between them.
         EXPECT_EQ(doc->FindUser("bob")->Money, 200);
         EXPECT_EQ(doc->FindUser("bob")->ExtraValue, 1) << "the state byte stays";
       }},
      {{"[sh_UI_Names]bob\rcarl"}, {"RefreshFriendPanel", "RefreshContacts"}, [&] {
         // A list of names does not overwrite a known user. "carl" was unknown, so he is created,
         // and his Sex of 255 shows that no record has filled him in.
         EXPECT_EQ(doc->FindUser("bob")->Money, 200);
         EXPECT_EQ(doc->FindUser("carl")->Sex, 255);
       }},
      {{"[sh_DI]003\r1\r1\r3\r9"}, {"RefreshRooms"}, nullptr},
      {{"[sh_DI_Group_Names]1\r003"}, {"RefreshAll"}, nullptr},
      {{"[sh_DI_Names]0\r2\r003\r077"}, {"RefreshRooms"}, [&] {
         // Table 003 had flag 1, playing 1, 3 players and value 9, then local value 1. The names
         // message sets playing to 0 and players to 2 and resets the value, but leaves the flag
         // and the local value. 077, beyond the 12 placeholders, is added.
         const TtagRoom& r = d.Rooms().FindByName("003")->room;
         EXPECT_TRUE(r.Flag);
         EXPECT_FALSE(r.IsPlaying);
         EXPECT_EQ(r.PlayerCount, 2);
         EXPECT_EQ(r.Value, 0);
         EXPECT_EQ(r.LocalValue, 1);
         EXPECT_NE(d.Rooms().FindByName("077"), nullptr);
       }},
      {{"[sh_Qiju_Destroy]003"}, {"RefreshRooms"},
       [&] { EXPECT_EQ(d.Rooms().FindByName("003")->room, (TtagRoom{"003"})); }},
      {{"[sh_Chat]pest\r\rspam\r1"}, {}, [&] { EXPECT_EQ(d.Chat().Count(), 0); }},
      {{"[sh_Chat]bob\re2e\rhi\r5"}, {"AddChatLine bob|e2e|hi|0|1", "RefreshContacts"}, [&] {
         // The line came with kind 5 but is stored, and passed to the controller, with kind 0.
         // Sender and receiver both enter the list of names.
         TChatInfo line;
         ASSERT_TRUE(d.Chat().GetLine(0, line));
         EXPECT_EQ(line.Kind, 0);
         EXPECT_EQ(d.NameList(), (TStringArray{"bob", "e2e"}));
       }},
      {{"[sh_Chat]bob\r\ragain\r2"}, {"AddChatLine bob||again|2|0"}, nullptr},
      {{"[s_Channel_Chat]pal\r\rch\r5"}, {"AddChatLine pal||ch|5|0"}, nullptr},
      {{"[s_Group_Chat]pal\r\rg"}, {"AddChatLine pal||g|3|0"}, nullptr},
      {{"[sh_Friends_Add]pest\rzed"}, {"RefreshAll"}, [&] {
         // Being added as a friend takes "pest" off the blacklist, so a name does not stay in both
         // lists.
         EXPECT_FALSE(d.Friends().IsBlackMan("pest"));
         EXPECT_GE(d.Friends().FriendIndexOf("zed"), 0);
       }},
      {{"[sh_Friends_Delete]zed\rboss"}, {"RefreshAll"}, [&] {
         // Two names were to be deleted. The manager stays although the server named him.
         EXPECT_LT(d.Friends().FriendIndexOf("zed"), 0);
         EXPECT_GE(d.Friends().FriendIndexOf("boss"), 0);
       }},
      {{"[sh_BadMans_Add]x"}, {"RefreshAll"}, [&] { EXPECT_TRUE(d.Friends().IsBlackMan("x")); }},
      {{"[sh_BadMans_Delete]x"}, {"RefreshAll"}, [&] { EXPECT_FALSE(d.Friends().IsBlackMan("x")); }},
      {{"[sh_Queue]4", "[sh_Queue_Self]1", "[sh_Group_Queue]2", "[sh_Group_Queue_Self]1"},
       {"RefreshAll"}, [&] {
         // Four messages, each changing its own field, and a single RefreshAll: within a burst the
         // refreshes are gathered into one.
         EXPECT_EQ(d.QueueCount, 4);
         EXPECT_EQ(d.OwnQueued, 1);
         EXPECT_EQ(d.GroupQueueValue, 2);
         EXPECT_EQ(d.GroupQueued, 1);
       }},
      {{"[sh_Jackpot_Money]-5", "[sh_Jackpot_Text]3\ra\rb"}, {"SetJackpotMoney -5", "SetJackpotText 3 a\r\nb"}, nullptr},
      {{"[sh_Jackpot_GodWinner_Text]{\\style=\\c$0000FF}evil"},
       {"SetLotteryText {\\\\style=\\c$FFB750}" + MemoLiteral("{\\style=\\c$0000FF}evil") + "{//}\r\n" +
        Gbk(kLotteryTextUtf8)},
       nullptr},
      {{"[sh_Group_UserList]zoe\rBob\re2e\rpal\ramy\rcarl"}, {"ShowGroupUserList pal,Bob,carl,amy,zoe,"}, nullptr},
      {{"[sh_Group_Invite]ivy\r3"}, {"AskGroupInvite ivy 3"}, [&] { EXPECT_EQ(d.NameList().back(), "ivy"); }},
      {{"[sh_Group_Member]e2e\rpal"}, {"OwnGroupJoined", "RefreshAll"}, nullptr},
      {{"[sh_Group_Member]e2e\rpal\rbob"}, {"RefreshAll"}, nullptr},
      {{"[sh_Group_Break]pal"}, {"RefreshAll"}, [&] { EXPECT_EQ(d.Friends().GroupCount(), 2); }},
      {{"[sh_PaiJu_SvMoney]-9000000000", "[sg_TimeBank_Total]30", "[sg_TimeBank_Cur]x\r20"}, {}, [&] {
         // Beyond the 32-bit range and negative, so the amount must be read and stored as a signed
         // 64-bit number.
         EXPECT_EQ(d.SavedMoney, -9000000000);
         EXPECT_EQ(d.TimeBankTotal, 30);
         EXPECT_EQ(d.TimeBankCurrent, 20);
       }},
      {{"[s_Associator_Info]bob"}, {"RefreshAll"}, [&] { EXPECT_TRUE(doc->FindUser("bob")->IsAssociator); }},
      {{"[sh_disable_vm]bob\r1", "[sh_disable_vm]e2e\r1"}, {"RefreshAll"}, [&] { EXPECT_EQ(d.ReplayShareDisabled, 1); }},
      {{"[sh_Consortia_Affiche]note", "[s_Consortia_Invite]a\rb\rc\rd"},
       {"ShowConsortiaAffiche note", "AskConsortiaInvite a|b|c|d"}, nullptr},
      {{"[sh_Consortia_Info]bob\rguild\r3\r4294967297"}, {"RefreshAll"}, [&] {
         // The last field sent was 4294967297, which is 2^32 + 1. The stored value is 1, its low
         // 32 bits.
         const TConsortiaInfo& g = doc->FindUser("bob")->Consortia;
         EXPECT_EQ(g.Name, "guild");
         EXPECT_EQ(g.Grade, 3);
         EXPECT_EQ(g.Value, 1);
         EXPECT_TRUE(g.HasConsortia);
       }},
      {{"[sh_Consortia_CanInvite]bob\r1\r7"}, {"RefreshAll"}, [&] {
         EXPECT_TRUE(doc->FindUser("bob")->Consortia.CanInvite);
         EXPECT_EQ(doc->FindUser("bob")->Consortia.InviteValue, 7);
       }},
      {{"[s_Consortia_AutoReplyInvite]a\rb\rc\r2", "[sh_Consortia_SucceedSendInvite]a\rb\rc\r4"},
       {"ShowInviteResult 2", "SetInviteLetterCount 4"}, nullptr},
      {{"[sh_Consortia_Leaguer]6\rx\rb,2,z;a,1,y;;c,3,x"}, {"RefreshLeagueList 6 0"},
       [&] { EXPECT_EQ(d.TaskProps().GetLeagueList().Count(), 2); }},
      {{"[s_Update_Player_Money]bob\r-7", "[s_Update_Player_Grade]bob\r1\r2\r3"}, {"RefreshAll"}, [&] {
         // A negative amount is taken as sent. Of the three grade fields 1, 2, 3, the last is the
         // one stored as Grade.
         EXPECT_EQ(doc->FindUser("bob")->Money, -7);
         EXPECT_EQ(doc->FindUser("bob")->Grade.Grade, 3);
       }},
      {{"[sh_ServerInfo_Refresh]srv\r9"}, {"RefreshAll"}, [&] { EXPECT_EQ(d.ServerValue, 9); }},
      {{"[sh_User_Leave]bob"}, {"RefreshAll"}, [&] { EXPECT_EQ(doc->FindUser("bob"), nullptr); }},
      {{"[sh_UI_Clear]"}, {"RefreshAll"}, [&] {
         // Clearing the users keeps the own one, with the money of the server record.
         EXPECT_EQ(d.Users().Count(), 1);
         EXPECT_EQ(doc->FindUser("e2e")->Money, 500);
       }},
      {{"[sh_DI_Clear]"}, {"RefreshAll"}, [&] { EXPECT_EQ(d.Rooms().Count(), 12); }},
      {{"[sh_Init_Finish]"}, {"InitFinished"}, [&] {
         EXPECT_TRUE(doc->InitFinished());
         EXPECT_TRUE(doc->Listener().IsInitFinished());
       }},
      {{"[s_Error]"}, {}, [&] { EXPECT_EQ(boxes, Calls{"message 0 " + UnknownErrorText()}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts.front());
    feed(c.texts);
    // The lists must match exactly, so an extra call fails a case just as a missing one does.
    // Taking the calls leaves the list empty for the next case.
    EXPECT_EQ(take(calls), c.calls);
    if (c.check) c.check();
  }
}

TEST_F(HallDocTest, ThePhotoReportsFillTheHallDataAndTheJoinRecord) {
  enter();
  // The photo reports arrive through a listener rather than as hall messages, so the test calls it
  // directly and then dispatches the work that follows.
  doc->PhotoServerListener().PhotoServerInfo(1, "host", 80, "path");
  doc->PhotoServerListener().OwnPhotoInfo("me.png", "custom", "k1", 0, 3);
  pump();
  const THallData& d = doc->HallData();
  EXPECT_EQ(d.PhotoServerText1, "host");
  EXPECT_EQ(d.PhotoServerValue, 80);
  EXPECT_TRUE(d.OwnPhoto.Custom);
  EXPECT_EQ(d.OwnPhoto.Key, "k1");
  EXPECT_EQ(doc->GetJoinRecord().Photo, &d.OwnPhoto);
  EXPECT_EQ(calls, Calls{"RefreshAll"}) << "a photo not loaded yet refreshes the view";
}

TEST_F(HallDocTest, GatheredRefreshesLeaveTheHallScreenAsRefreshingAtEachMessageDoes) {
  // This test paints the real hall screen, so it needs a folder of kit files, unlike the tests
  // with the recording controller.
  TKitFolder kit;
  std::vector<std::string> burst;
  // The burst mixes many records with clears, leaves and updates of the same users and tables, so
  // a gathered refresh that missed a step would leave other pixels. user7, for example, starts
  // with 700, is cleared and comes back with 6.
  for (int n = 0; n < 60; ++n)
    burst.push_back("[sh_UI]user" + std::to_string(n) + "\r" + std::to_string(100 * n) + "\r1\r1\r2\r1\r2\r1");
  for (int n = 1; n <= 25; ++n)
    burst.push_back("[sh_DI]" + PlaceholderTableName(n) + "\r0\r" + std::to_string(n % 2) + "\r" +
                    std::to_string(n % 5) + "\r0");
  burst.insert(burst.end(), {"[sh_DI_Clear]", "[sh_DI]004\r1\r1\r4\r0", "[sh_UI_Clear]", "[sh_UI]user3\r5\r1\r1\r1\r1\r1\r1",
                             "[sh_UI]user7\r6\r0\r2\r2\r2\r2\r2", "[sh_Friends_Add]user3\ruser7\rnobody", "[sh_BadMans_Add]user9", "[sh_Queue]3",
                             "[sh_Queue_Self]1", "[sh_ServerInfo_Refresh]srv\r8", "[sh_Chat]user3\r\rhello\r0",
                             "[sh_DI_Names]1\r4\r002\r003", "[sh_User_Leave]user5", "[sh_UI]e2e\r777\r1\r2\r1\r2\r1\r2",
                             "[sh_Room_Page]1\r0\r1", "[sh_Init_Finish]"});
  std::vector<std::string> shots;
  for (bool gather : {false, true}) {
    SCOPED_TRACE(gather);
    THallDocServices s = services();
    s.GatherRefreshes = gather;
    // The null factory makes the document build its own THallProcess, which the cast below relies
    // on. The document is made here rather than by make() for that reason and to pass the changed
    // services.
    doc = std::make_unique<TKRTHallDoc>(nullptr, nullptr, serverRecord(UnusedLoopbackPort(), 25), "1.26", "KRT",
                                        "KRT", std::move(s), nullptr);
    doc->EnterHall(true);
    recordCommands();
    feed(burst);
    auto* hall = dynamic_cast<THallProcess*>(doc->Controller());
    ASSERT_NE(hall, nullptr);
    std::unique_ptr<AbstractSurface> surface = GraphicFactory().CreateSurface();
    surface->SetWidth(1024);
    surface->SetHeight(768);
    // Opaque black under everything, so places the screen does not paint are equal in both
    // pictures and cannot cause a difference.
    surface->GetCanvas().Clear(0xFF000000, false);
    hall->Engine().GetRoot().PaintTo(*surface, {}, 0, 0);
    const TPixelsBuf pixels = SurfacePixels(*surface);
    std::string bytes;
    // Copied row by row because the pitch, the distance between rows, can be larger than the 4
    // bytes per pixel or negative. Padding bytes would otherwise enter the comparison. The offset
    // is computed in a signed pointer-sized type.
    for (int32_t y = 0; y < pixels.Height; ++y)
      bytes.append(static_cast<const char*>(pixels.Bits) + static_cast<ptrdiff_t>(y) * pixels.Pitch,
                   static_cast<size_t>(pixels.Width) * 4);
    shots.push_back(std::move(bytes));
    doc.reset();
    // Runs what the first document left posted before the second one is built.
    pump();
  }
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_FALSE(shots[0].empty());
  // Compared inside EXPECT_TRUE so that a failure prints the message and not megabytes of pixel
  // bytes.
  EXPECT_TRUE(shots[0] == shots[1]) << "the gathered refresh paints another screen";
}

TEST_F(HallDocTest, MoneyAndGradeUpdatesReachTheOpenTable) {
  struct Table : IUpdateRoomPlayerInfo {
    Calls calls;
    void UpdatePlayerMoney(std::string_view name, int64_t money) override {
      calls.push_back(std::string(name) + " " + std::to_string(money));
    }
    void UpdatePlayerGrade(std::string_view name, const TGradeInfo& grade) override {
      calls.push_back(std::string(name) + " grade " + std::to_string(grade.Grade));
    }
  } table, older;
  enter();
  // "ghost" is not a user of this hall. The updates must still reach the table, so forwarding does
  // not depend on finding the name in the user list.
  doc->SetRoomPlayerInfo(&table);
  feed({"[s_Update_Player_Money]ghost\r5", "[s_Update_Player_Grade]ghost\r1\r2\r3"});
  // An older table's disposer going does not take the newer table's receiver.
  doc->ReleaseRoomPlayerInfo(&older);
  feed({"[s_Update_Player_Money]ghost\r6"});
  doc->ReleaseRoomPlayerInfo(&table);
  feed({"[s_Update_Player_Money]ghost\r7"});
  // The amount 7 came after the table's own release and is missing; the 6 came after the other
  // one's and is there.
  EXPECT_EQ(table.calls, (Calls{"ghost 5", "ghost grade 3", "ghost 6"}));
  EXPECT_EQ(older.calls, Calls{});
}

TEST_F(HallDocTest, FriendAndBlacklistActionsAskAndRefuseInTheirOrder) {
  const std::string pal = MemoLiteral("pal");
  struct Case {
    std::string name;
    std::function<bool(IHallListener&)> act;
    std::deque<bool> answers;
    Calls boxes;
    Calls sent;
    bool result;
  };
  // Information boxes stay 5000 ms and confirmations 15000 ms. The name goes through MemoLiteral
  // so that a name like "{x}" is shown as text, while the command that is sent carries it
  // unchanged.
  auto info = [](std::string_view utf8) { return "info 5000 " + Gbk(utf8); };
  auto confirm = [](std::string_view before, std::string_view name, std::string_view after) {
    return "confirm 15000 " + Gbk(before) + MemoLiteral(name) + Gbk(after);
  };
  // The expected boxes fix the order of the checks. Deleting the manager first asks and then
  // refuses, whereas blacklisting him refuses without asking. Blacklisting a friend takes two
  // confirmations, and with one scripted answer the second box counts as refused, so nothing is
  // sent.
  const std::vector<Case> cases = {
      {"add nobody", [](IHallListener& l) { return l.AddFriend(""); }, {}, {info("好友名称不能为空！")}, {}, false},
      {"add a friend again", [](IHallListener& l) { return l.AddFriend("PAL"); }, {},
       {"info 5000 " + Gbk("玩家“") + MemoLiteral("PAL") + Gbk("”已经是您的好友！")}, {}, false},
      {"add a blacklisted one", [](IHallListener& l) { return l.AddFriend("pest"); }, {}, {},
       {"0000[ch_Friends_Add]pest"}, true},
      {"delete nobody", [](IHallListener& l) { return l.DeleteFriend(""); }, {}, {info("请先选择您想删除的好友。")},
       {}, false},
      {"delete a friend, cancelled", [](IHallListener& l) { return l.DeleteFriend("pal"); }, {false},
       {confirm("您确定要将“", "pal", "”从好友名单中删除吗？")}, {}, false},
      {"delete a friend", [](IHallListener& l) { return l.DeleteFriend("pal"); }, {true},
       {confirm("您确定要将“", "pal", "”从好友名单中删除吗？")}, {"0000[ch_Friends_Delete]pal"}, true},
      {"delete the manager", [](IHallListener& l) { return l.DeleteFriend("boss"); }, {true},
       {confirm("您确定要将“", "boss", "”从好友名单中删除吗？"), info("不能删除管理员。")}, {}, false},
      {"blacklist nobody", [](IHallListener& l) { return l.AddBadMan(""); }, {},
       {info("要拉入黑名单中的玩家名称不能为空。")}, {}, false},
      {"blacklist oneself", [](IHallListener& l) { return l.AddBadMan("e2e"); }, {}, {info("不能把自己拉入黑名单中！")},
       {}, false},
      {"blacklist again", [](IHallListener& l) { return l.AddBadMan("PEST"); }, {},
       {"info 5000 " + Gbk("玩家“") + MemoLiteral("PEST") + Gbk("”已经在您的黑名单中！")}, {}, false},
      {"blacklist the manager", [](IHallListener& l) { return l.AddBadMan("boss"); }, {},
       {info("不能将管理员拉入到黑名单中。")}, {}, false},
      {"blacklist a stranger", [](IHallListener& l) { return l.AddBadMan("{x}"); }, {true},
       {confirm("您确定要将“", "{x}", "”拉入到黑名单中吗？确定后该玩家发送给你的聊天消息将会被屏蔽！")},
       {"0000[ch_BadMans_Add]{x}"}, true},
      {"blacklist a friend, second box times out", [](IHallListener& l) { return l.AddBadMan("pal"); }, {true},
       {confirm("您确定要将“", "pal", "”拉入到黑名单中吗？确定后该玩家发送给你的聊天消息将会被屏蔽！"),
        confirm("玩家“", "pal", "”是您的好友，您确定要将他拉入到黑名单中吗？")},
       {}, false},
      {"blacklist a friend", [](IHallListener& l) { return l.AddBadMan("pal"); }, {true, true},
       {confirm("您确定要将“", "pal", "”拉入到黑名单中吗？确定后该玩家发送给你的聊天消息将会被屏蔽！"),
        confirm("玩家“", "pal", "”是您的好友，您确定要将他拉入到黑名单中吗？")},
       {"0000[ch_BadMans_Add]pal"}, true},
      {"unblacklist nobody", [](IHallListener& l) { return l.DeleteBadMan(""); }, {},
       {info("请先选择您想从黑名单中删除的玩家。")}, {}, false},
      {"unblacklist a stranger", [](IHallListener& l) { return l.DeleteBadMan("bob"); }, {},
       {"info 5000 " + Gbk("黑名单中没有找到玩家“") + MemoLiteral("bob") + Gbk("”。")}, {}, false},
      {"unblacklist", [](IHallListener& l) { return l.DeleteBadMan("pest"); }, {true},
       {confirm("您确定要将“", "pest", "”从黑名单中删除吗？")}, {"0000[ch_BadMans_Delete]pest"}, true},
  };
  (void)pal;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enter();
    answers = c.answers;
    EXPECT_EQ(c.act(doc->Listener()), c.result);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(sent, c.sent);
    // Every scripted answer must have been used; one left over means that an expected question was
    // not asked.
    EXPECT_TRUE(answers.empty());
    doc.reset();
    boxes.clear();
    sent.clear();
    calls.clear();
    controllers = 0;
  }
}

TEST_F(HallDocTest, TheListenerAndTheControllerEventsSendTheHallCommands) {
  enter();
  IHallListener& l = doc->Listener();
  struct Case {
    std::string name;
    std::function<void()> act;
    Calls sent;
  };
  // One document serves all the cases. Some go through the listener and some through the
  // controller's stored events, and both ways must end in the same kind of command. The page
  // change comes last, and the state it leaves is checked after the loop.
  const std::vector<Case> cases = {
      {"join", [&] { l.JoinRoom("001", "e2e", ""); }, {"0000[ch_Qiju_Join]001\re2e\r"}},
      {"join from the grid", [&] { controller->onJoinRoom("002", "e2e", ""); }, {"0000[ch_Qiju_Join]002\re2e\r"}},
      {"create", [&] { controller->onCreateRoom("", "e2e", ""); }, {"0000[ch_Qiju_Create]\re2e\r"}},
      {"auto join", [&] { l.AutoJoin(); }, {"0000[ch_Auto_Join] "}},
      {"chat", [&] { controller->onChat("me", "bob", "hi"); }, {"0000[ch_Chat]bob\rhi"}},
      {"guild chat", [&] { controller->onConsortiaChat("me", "g", "yo"); }, {"0000[c_Consortia_Chat]g\ryo"}},
      {"queue", [&] { controller->onQueue(1); }, {"0000[ch_Queue]1"}},
      {"leave the queue", [&] { l.Queue(0); }, {"0000[ch_Queue]0"}},
      {"group queue", [&] { l.GroupQueue(1); }, {"0000[ch_Group_Queue]1"}},
      {"group invite", [&] { l.GroupInvite("ivy"); }, {"0000[ch_Group_Invite]ivy"}},
      {"group answer", [&] { l.GroupInviteResult("ivy", 0); }, {"0000[ch_Group_Invite_Result]ivy\r0"}},
      {"group break", [&] { l.GroupBreak(); }, {"0000[ch_Group_Break]"}},
      {"guild invite", [&] { l.ConsortiaInvite("e2e", "g", "bob"); }, {"0000[ch_Consortia_Invite]e2e\rg\rbob"}},
      {"guild members", [&] { l.ConsortiaLeaguer("e2e", "g"); }, {"0000[ch_Consortia_Leaguer]e2e\rg"}},
      {"guild answer", [&] { l.ConsortiaReplyInvite("a", "g", "e2e", true); },
       {"0000[c_Consortia_ReplyInvite]a\rg\re2e\r1"}},
      {"money", [&] { l.UpdatePlayerMoney("bob"); }, {"0000[c_Update_Player_Money]bob"}},
      {"page", [&] { l.RoomPageChanged(2); }, {"0000[ch_Room_Page]10\r2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(take(sent), c.sent);
  }
  // Page 2 needs (2 + 1) * 10 = 30 tables, so the list grows from the initial 12 as soon as the
  // page is asked for.
  EXPECT_EQ(doc->HallData().Rooms().Count(), 30);
  EXPECT_TRUE(called("SetRoomPage 2"));
  // Inviting somebody to the group enters the name; the chat line to "bob" sent earlier has not
  // entered his.
  EXPECT_EQ(doc->HallData().NameList(), TStringArray{"ivy"});
  EXPECT_EQ(l.GetHallVariant(), 0);
  feed({"[sh_ServerInfo_Refresh]srv\r77"});
  EXPECT_EQ(l.GetServerValue(), 77);
}

TEST_F(HallDocTest, BusinessMessagesGoToTheTableElseTheControllerElseAreLogged) {
  struct Handler : IBusinessHandlerInterface {
    Calls calls;
    bool HandleBusiness(std::string_view name) override {
      calls.emplace_back(name);
      return true;
    }
  } table;
  enter();
  // While a table handler is set it gets the message first, and once it returns true the
  // controller is not asked.
  doc->SetBusinessHandler(&table);
  feed({"[s_Match_State]1"});
  EXPECT_EQ(table.calls, Calls{"[s_Match_State]"});
  EXPECT_FALSE(called("HandleBusiness [s_Match_State]"));
  doc->SetBusinessHandler(nullptr);
  feed({"[s_Player_Money]e2e\r5"});
  EXPECT_TRUE(called("HandleBusiness [s_Player_Money]"));
  // With no table handler and a controller that declines, the message has no taker left and is
  // logged.
  controller->businessAnswer = false;
  debugLines.clear();
  feed({"[s_Match_Finish]"});
  EXPECT_EQ(debugLines, Calls{"[s_Match_Finish]: is unHandled."});
  // Without a controller (the join freed it) the message is kept and logged.
  feed({"[sh_Qiju_Join_Self]005\re2e\r2\r1"});
  // The join left the dispatcher locked; without this release the next message would stay in the
  // queue and nothing would be logged.
  doc->ReleaseDispatcher();
  debugLines.clear();
  feed({"[s_Match_Begin]x"});
  EXPECT_EQ(debugLines, Calls{"[s_Match_Begin]: is unHandled."});
  // The store is process-wide, so the document has to remove its entries when it goes, which the
  // last check confirms.
  EXPECT_NE(GetProtoDataContain().Find("[s_Match_Begin]"), nullptr);
  doc.reset();
  EXPECT_EQ(GetProtoDataContain().Find("[s_Match_Begin]"), nullptr);
}

TEST_F(HallDocTest, ASharedReplayPlaysWithoutConnectingOrClosesTheProgramWhenItIsNotThere) {
  for (bool matching : {true, false}) {
    SCOPED_TRACE(matching);
    ReplayRecordFixture game;
    game.IdPart3 = "G3";
    game.JoinValue = 7;
    game.IdPart5 = "T17";
    game.IdPart6 = 9;
    game.IdPart1 = "P1";
    game.IdPart2 = "P2";
    game.GameText = "2026-12-19 10:00:00 Received: 003D[sh_Queue]5";
    const std::filesystem::path file = logs.Path() / "replays.dat";
    std::ofstream(file, std::ios::binary) << ReplayFixtureFileHeader() + ReplayFixtureRecord(game);
    // Declared before the server, whose timer refers to it, so it is destroyed after the server.
    FakeIntervalTimer::State playTimer;
    TReplayServer server(file, std::make_unique<FakeIntervalTimer>(playTimer));
    int closes = 0;
    THallDocServices s = services();
    // The six parts correspond to the record's IdPart3, JoinValue, IdPart5, IdPart6, IdPart1 and
    // IdPart2, in that order. Changing the third alone, T17 to T18, is enough for the record not
    // to be found.
    s.SharedReplay = [matching](std::array<std::string, 6>& parts) {
      parts = {"G3", "7", matching ? "T17" : "T18", "9", "P1", "P2"};
      return true;
    };
    s.Replays = [&server] { return &server; };
    s.CloseProgram = [&closes] { ++closes; };
    doc = std::make_unique<TKRTHallDoc>(nullptr, nullptr, serverRecord(UnusedLoopbackPort(), 12), "1.26", "KRT", "KRT",
                                        std::move(s), nullptr);
    doc->Start();
    pump();
    EXPECT_EQ(doc->Link().GetState(), kCommNotConnected) << "a shared replay never connects";
    EXPECT_EQ(doc->Process(), nullptr);
    // Without a matching record there is nothing to play and no connection to fall back on, so the
    // program is asked to close, once.
    EXPECT_EQ(closes, matching ? 0 : 1);
    EXPECT_EQ(server.Player().State(), matching ? TReplayState::Playing : TReplayState::Stopped);
    if (matching) {
      EXPECT_EQ(server.Player().ViewerName(), "e2e");
      EXPECT_EQ(server.Player().LoadedHeader().IdPart3, "G3");
    }
    // Playback is stopped and the document destroyed before the end of the round, because the
    // services refer to this round's server and counter.
    server.Player().Stop(true);
    doc.reset();
    EXPECT_TRUE(boxes.empty());
  }
}

// Ctrl+Shift+Alt+D hands the form the hall's dispatcher as its feed and Ctrl+Shift+Alt+R
// opens the replay data form; under a modal loop (a form already up) both do nothing.
TEST_F(HallDocTest, TheDevelopersHotKeysOpenTheirFormsOnlyOutsideModalLoops) {
  std::string error;
  // The modal loop further down needs a real window, unlike the other tests here.
  ASSERT_TRUE(StartWindowSystem(error)) << error;
  Calls opened;
  moreServices = [&](THallDocServices& s) {
    s.ShowMsgTestServer = [&](TMsgTestServerFeed feed) {
      opened.push_back("message test server");
      // Hands a text back through the feed while the form is being opened. It ends up in the hall
      // dispatcher's queue, which the count of 1 shows.
      feed("0000[sh_Queue]3");
    };
    s.ShowAddReplayData = [&] { opened.push_back("replay data"); };
  };
  enter();
  feed({"[sh_Logon]0\re2e\r0\r0\r"});
  const auto press = [&](uint16_t letter) { doc->ShortCuts().Dispatch(MakeShortCut(letter, ssCtrl | ssShift | ssAlt)); };
  press('D');
  EXPECT_EQ(doc->Dispatcher().Count(), 1);  // fed, waiting for its drain
  press('R');
  // A letter with no form behind it, to show that the chord alone opens nothing.
  press('A');
  EXPECT_EQ(opened, (Calls{"message test server", "replay data"}));

  std::unique_ptr<PlatformWindow> window = PlatformWindow::Create("modal", 0, 0, 10, 10, false, error);
  ASSERT_NE(window, nullptr) << error;
  bool done = false;
  // Posted before the modal loop starts, so the key presses run inside that loop.
  PostCallTo(0, [&] {
    press('D');
    press('R');
    // This chord ends the hall with code 4 elsewhere; under the modal loop it must not, which the
    // unset finish code shows.
    press('O');
    done = true;
  });
  RunModalLoop(*window, [&] { return done; });
  pump();
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(doc->FinishCode(), THallFinishCode::None);
  // Document and window are destroyed and their posted work is run before the window system stops.
  doc.reset();
  window.reset();
  pump();
  StopWindowSystem();
}

}  // namespace
