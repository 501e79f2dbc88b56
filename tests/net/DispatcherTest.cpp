// The dispatcher driven as the client drives it: texts added, the posted drain messages
// run headless through the message loop, handlers recording what reached them.
#include "net/Dispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "net/DebugLog.h"
#include "net/ExceptionReport.h"
#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "platform/Tick.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/LogFolder.h"

namespace {

using Fields = std::vector<std::string>;

// One letter per registration class; the second character of a label is its one field.
//   P plain, G passes the generic lock, S second lock group, T third lock group, B barrier.
std::string nameOf(char kind) {
  switch (kind) {
    case 'P': return "[sg_Da_Pai]";
    case 'G': return "[s_Delay]";
    case 'S': return "[s_Pet_Feed]";
    case 'T': return "[s_Third]";
    case 'B': return "[sh_UI]";
  }
  // Fallback for a letter outside the five; fresh() registers no handler under this name.
  return "[unknown]";
}

// Each test queues messages with add() or addText(), then calls drained() to run the posted drain
// and collect what the recorders saw. A recorder writes back the same label that add() took, so
// the expected lists read like the queued ones.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    DispatchMessages();  // nothing left over from another test
    SetDebugLogPrefix("t");
    fresh();
  }
  // The dispatcher goes first, then the loop runs once more, so a drain still posted for it is
  // used up here and cannot reach the next test.
  void TearDown() override {
    d.reset();
    DispatchMessages();
  }

  // A new dispatcher with one name of each registration class, empty logs: each case of
  // a table starts here.
  void fresh() {
    // The old dispatcher is freed before its posted messages are run and the records are cleared,
    // so nothing it still held can show up in the new case.
    d.reset();
    DispatchMessages();
    handled.clear();
    onHandled = nullptr;
    // The configuration is global; a test that switched the debug log on would otherwise leave it
    // on for the next one.
    LocalCfg = TLocalCfg{};
    logs.ClearErrorLog();
    std::filesystem::remove(logs.Path() / "t__c2026_12_19.log");
    d = std::make_unique<TDispatcher>();
    for (char kind : std::string("PGSTB")) {
      std::string name = nameOf(kind);
      // The true passed here is what lets a G message through the generic lock; the other four
      // names use the plain Register.
      if (kind == 'G') d->RegisterEx(name, true, recorder(kind));
      else d->Register(name, recorder(kind));
      // Group and barrier membership is set per name, apart from the registration. Each of these
      // three names belongs to exactly one group, so a case can tell which lock held it.
      if (kind == 'S') d->AddSecondLockName(name);
      if (kind == 'T') d->AddThirdLockName(name);
      if (kind == 'B') d->AddBarrier(name);
    }
  }

  // The first member is the owner that Unregister compares, the second the handler itself. For
  // kind 'P' and the field "1" the record is "P1"; without fields it is just "P".
  TMsgHandler recorder(char kind) {
    return {this, [this, kind](const Fields& fields, uint32_t) {
              handled.push_back(std::string(1, kind) + (fields.empty() ? "" : fields[0]));
              // Runs after the push, so a hook can read the current message from handled.back().
              if (onHandled) onHandled();
            }};
  }
  // "P1": the plain name with the field "1", as the link delivers it (length digits and
  // flag in front).
  void add(const std::string& label) {
    Fields fields;
    // Everything after the letter is the one field: "Gx" gives "x", and a bare "G" gives a message
    // without fields.
    if (label.size() > 1) fields.push_back(label.substr(1));
    addText("0000" + BuildGameMessage(nameOf(label[0]), fields));
  }
  void addText(const std::string& text) { d->AddMessage(text); }
  void addAll(const std::vector<std::string>& labels) {
    for (const std::string& l : labels) add(l);
  }
  // Runs the posted drain and returns only what was handled since the previous call, because the
  // swap leaves the record empty.
  std::vector<std::string> drained() {
    DispatchMessages();
    std::vector<std::string> out;
    out.swap(handled);
    return out;
  }
  std::string errorLog() const { return logs.ErrorLog(); }
  std::string debugLog() const { return ReadFileBytes(logs.Path() / "t__c2026_12_19.log"); }

  TLogFolder logs;
  std::unique_ptr<TDispatcher> d;
  std::vector<std::string> handled;
  std::function<void()> onHandled;
};

using Action = std::function<void(TDispatcher&)>;

// Each case takes a lock, queues messages, drains, releases and drains again. Nothing is added
// between the two drains, so the release itself has to bring out what was held.
TEST_F(Dispatch, LocksAndBarriersHoldMessagesBack) {
  struct Case {
    const char* what;
    Action hold;
    std::vector<std::string> queue;
    // Handed out while the lock is held, in this order.
    std::vector<std::string> first;
    Action release;
    // Handed out after the release; empty when nothing was left or a second lock still holds it.
    std::vector<std::string> then;
  };
  // Held messages keep their place while later ones may overtake them, but nothing overtakes a
  // waiting barrier. Under the second lock, P1 S2 P3 gives P1 P3 at once and S2 later, while S1 B2
  // P3 gives nothing, since B2 waits for S1 and P3 waits for B2. With B1 at the head nothing is in
  // front of it, so B1 P2 P4 go out and only S3 stays.
  const std::vector<Case> cases = {
      {"no lock: arrival order in one drain", [](TDispatcher&) {}, {"P1", "P2", "P3"}, {"P1", "P2", "P3"},
       [](TDispatcher&) {}, {}},
      {"generic lock: only the pass-generic name", [](TDispatcher& x) { x.GenericLock(); }, {"P1", "G2", "P3"},
       {"G2"}, [](TDispatcher& x) { x.GenericUnlock(); }, {"P1", "P3"}},
      {"generic lock and a queued barrier: even the pass-generic names wait",
       [](TDispatcher& x) { x.GenericLock(); }, {"G1", "P2", "B3", "G4"}, {},
       [](TDispatcher& x) { x.GenericUnlock(); }, {"G1", "P2", "B3", "G4"}},
      {"a barrier behind a held message waits, and so does what follows it",
       [](TDispatcher& x) { x.SecondLock(); }, {"S1", "B2", "P3"}, {},
       [](TDispatcher& x) { x.SecondUnlock(); }, {"S1", "B2", "P3"}},
      {"a barrier at the head is handled, then what follows", [](TDispatcher& x) { x.SecondLock(); },
       {"B1", "P2", "S3", "P4"}, {"B1", "P2", "P4"}, [](TDispatcher& x) { x.SecondUnlock(); }, {"S3"}},
      {"second lock: table messages around a held guild message go first",
       [](TDispatcher& x) { x.SecondLock(); }, {"P1", "S2", "P3"}, {"P1", "P3"},
       [](TDispatcher& x) { x.SecondUnlock(); }, {"S2"}},
      {"the second group passes the generic lock, even with a barrier queued behind",
       [](TDispatcher& x) { x.GenericLock(); }, {"P1", "S2", "B3", "P4"}, {"S2"},
       [](TDispatcher& x) { x.GenericUnlock(); }, {"P1", "B3", "P4"}},
      {"third lock holds its group only", [](TDispatcher& x) { x.ThirdLock(); }, {"T1", "S2", "P3"},
       {"S2", "P3"}, [](TDispatcher& x) { x.ThirdUnlock(); }, {"T1"}},
      {"the third group passes the generic lock", [](TDispatcher& x) { x.GenericLock(); }, {"P1", "T2"}, {"T2"},
       [](TDispatcher& x) { x.GenericUnlock(); }, {"P1"}},
      {"busy lock twice, unlock once: nothing", [](TDispatcher& x) { x.Lock(); x.Lock(); }, {"P1", "G2"}, {},
       [](TDispatcher& x) { x.Unlock(); }, {}},
      {"second lock taken twice needs two unlocks", [](TDispatcher& x) { x.SecondLock(); x.SecondLock(); },
       {"S1"}, {}, [](TDispatcher& x) { x.SecondUnlock(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two cases end with a lock taken and messages queued, so every case needs a
    // dispatcher of its own.
    fresh();
    c.hold(*d);
    addAll(c.queue);
    EXPECT_EQ(drained(), c.first);
    c.release(*d);
    EXPECT_EQ(drained(), c.then);
  }
}

// Locks are counted: two locks need two unlocks, and only the step from 1 to 0 lets messages out.
// No message arrives after the last unlock, so the held ones must come out without a new arrival.
TEST_F(Dispatch, TheLastUnlockDrainsWhatWasHeld) {
  d->Lock();
  d->Lock();
  addAll({"P1", "G2"});
  d->Unlock();
  EXPECT_EQ(drained(), Fields{});
  d->Unlock();
  EXPECT_EQ(drained(), (Fields{"P1", "G2"}));

  d->SecondLock();
  d->SecondLock();
  add("S3");
  d->SecondUnlock();
  EXPECT_EQ(drained(), Fields{});
  d->SecondUnlock();
  EXPECT_EQ(drained(), Fields{"S3"});
}

// An extra unlock must not leave a debt behind. If the count went to -2, the next lock would only
// bring it to -1 and would hold nothing.
TEST_F(Dispatch, AnUnlockAtZeroIsLoggedAndIgnored) {
  using Op = std::pair<Action, Action>;  // unlock, lock of one group
  // The text is also the method name expected in the logged line, so it has to match the method
  // that the first action calls.
  const std::vector<std::pair<const char*, Op>> groups = {
      {"Unlock", {[](TDispatcher& x) { x.Unlock(); }, [](TDispatcher& x) { x.Lock(); }}},
      {"GenericUnlock", {[](TDispatcher& x) { x.GenericUnlock(); }, [](TDispatcher& x) { x.GenericLock(); }}},
      {"SecondUnlock", {[](TDispatcher& x) { x.SecondUnlock(); }, [](TDispatcher& x) { x.SecondLock(); }}},
      {"ThirdUnlock", {[](TDispatcher& x) { x.ThirdUnlock(); }, [](TDispatcher& x) { x.ThirdLock(); }}},
  };
  for (const auto& [operation, ops] : groups) {
    SCOPED_TRACE(operation);
    DebugOutputCapture output;
    ops.first(*d);
    ops.first(*d);
    EXPECT_TRUE(output.Contains(std::string("TDispatcher.") + operation + ": the count is already 0, ignored"));
    // One sum is enough, since no lock of the other three groups is held here.
    EXPECT_EQ(d->BusyCount() + d->GenericCount() + d->SecondCount() + d->ThirdCount(), 0);
    // One lock still holds its messages: the count did not go below 0.
    ops.second(*d);
    addAll({"P1", "S2", "T3"});
    // One message of each kind makes this check fit all four locks: the busy lock holds all three,
    // the generic lock holds P1, the second S2 and the third T3. Fewer than three handled means
    // that the lock works.
    EXPECT_NE(drained().size(), 3u);
    // Releases the lock and empties the queue, because the next group goes on with the same
    // dispatcher.
    ops.first(*d);
    drained();
  }
}

TEST_F(Dispatch, LockChangesGoToTheDebugLogOnlyWhenItIsOn) {
  d->Lock();
  d->Unlock();
  // With the setting off the file is not even created; fresh() removed any earlier one.
  EXPECT_FALSE(std::filesystem::exists(logs.Path() / "t__c2026_12_19.log"));

  LocalCfg.IsWriteDebugLog = true;
  d->Lock();
  d->Lock();
  d->Unlock();
  d->Unlock();
  d->GenericLock();
  d->GenericUnlock();
  d->SecondLock();
  d->SecondUnlock();
  d->ThirdLock();
  d->ThirdUnlock();
  // The whole file is compared, so an additional line would fail too. The number is the count
  // after the change. ThirdLock and ThirdUnlock write the same words as the second group, which is
  // why the last two pairs are equal.
  EXPECT_EQ(debugLog(),
            "Locked  :1\nLocked  :2\nUnLocked:1\nUnLocked:0\n"
            "Generic Locked :1\nGeneric UnLocked:0\n"
            "Second Locked  :1\nSecond UnLocked:0\n"
            "Second Locked  :1\nSecond UnLocked:0\n");
}

// The logged text starts at the name, without the length digits and flag, and each separator byte
// 13 is spelled out as {/#13/}, which keeps a message on one line.
TEST_F(Dispatch, EachHandledMessageIsWrittenToTheDebugLog) {
  LocalCfg.IsWriteDebugLog = true;
  addText("00200000[sg_Da_Pai]1\r\r2;3");
  addText("0000[s_Delay]");
  // The logon answer's key bytes are never logged.
  d->Register("[sh_Logon_Validate]", {this, [](const Fields&, uint32_t) {}});
  // The second field of this message is replaced by eight stars, while the user name in front of
  // it stays readable.
  addText("0000[sh_Logon_Validate]bob\r1,2,3,4");
  drained();
  EXPECT_EQ(debugLog(),
            "toDisposeMsg:[sg_Da_Pai]1{/#13/}{/#13/}2;3\n"
            "toDisposeMsg:[s_Delay]\n"
            "toDisposeMsg:[sh_Logon_Validate]bob{/#13/}********\n");
}

TEST_F(Dispatch, HandlersGetFieldsAndTheArrivalTick) {
  Fields seen;
  uint32_t tick = 0;
  // Replaces the recorder that fresh() registered for this name.
  d->Register("[sh_UI]", {this, [&](const Fields& fields, uint32_t t) {
                            seen = fields;
                            tick = t;
                          }});
  uint32_t before = GetTickCount32();
  addText("0000[sh_UI]bob\r100\r\r1\r");
  // Read before the drain runs, so the check below passes only if the tick was taken when the
  // message was added and not when it was handled.
  uint32_t after = GetTickCount32();
  drained();
  // Four separators make five fields; the one at the end still opens an empty last field.
  EXPECT_EQ(seen, (Fields{"bob", "100", "", "1", ""}));
  EXPECT_LE(TickElapsed(tick, before), TickElapsed(after, before));
}

// A proxy is registered under the name with ":proxy" appended. It takes effect only if the plain
// name has a handler as well, and it receives the message name as an additional first field: the
// fields 1 and 2 arrive as [s_Match_State],1,2.
TEST_F(Dispatch, RegistrationsAndTheProxyRule) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> registrations;  // name, label of its handler
    std::string text;
    Fields handled;
    bool loggedNoProc;
  };
  const std::vector<Case> cases = {
      {"a later registration replaces the earlier", {{"[sh_Chat]", "first"}, {"[sh_Chat]", "second"}},
       "0000[sh_Chat]hi", {"second:hi"}, false},
      {"a proxy takes over a name that has its own handler",
       {{"[s_Match_State]", "plain"}, {"[s_Match_State]:proxy", "proxy"}}, "0000[s_Match_State]1\r2",
       {"proxy:[s_Match_State],1,2"}, false},
      {"a proxy alone is no handler", {{"[s_Match_Begin]:proxy", "proxy"}}, "0000[s_Match_Begin]1", {}, true},
      {"an unregistered name is dropped", {}, "0000[sh_Nobody]1", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    Fields got;
    // The label is copied into the lambda by an init capture, since C++17 does not allow a
    // structured binding to be captured by its name alone.
    for (const auto& [name, label] : c.registrations)
      d->Register(name, {this, [&got, label = label](const Fields& fields, uint32_t) {
                           std::string line = label + ":";
                           for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
                           got.push_back(line);
                         }});
    addText(c.text);
    add("P9");  // the drain goes on after a dropped message
    drained();
    EXPECT_EQ(got, c.handled);
    std::string name = ParseGameMessage(c.text).Name;
    // The full log is compared: one line for a dropped message, nothing at all for a handled one.
    EXPECT_EQ(errorLog(), c.loggedNoProc ? "2026-12-19 03:04:05 DisposeMessage Error no DisposeProc:" + name + "\n" : "");
    d.reset();  // before the handlers' captures go
  }
}

// An exception ends the current drain. The failing message is gone from the queue, the ones behind
// it stay, and the busy count is back at 0, so the next arrival can start a new drain.
TEST_F(Dispatch, AFailingHandlerIsLoggedAndTheRestWaitsForTheNextArrival) {
  LocalCfg.IsWriteDebugLog = true;
  // The message has two fields, so at(5) throws std::out_of_range.
  d->Register("[sg_Fa_Pai]", {this, [](const Fields& fields, uint32_t) { (void)fields.at(5); }});
  d->Lock();  // one drain for all four
  addAll({"P1"});
  addText("0000[sg_Fa_Pai]a\rb");
  addAll({"P2", "P3"});
  DebugOutputCapture output;
  d->Unlock();
  EXPECT_EQ(drained(), Fields{"P1"});
  // P2 and P3 are left; the failed message is not tried again.
  EXPECT_EQ(d->Count(), 2);
  EXPECT_EQ(d->BusyCount(), 0);
  EXPECT_EQ(LastFailedMessageName(), "[sg_Fa_Pai]");
  EXPECT_EQ(CrashReportContext().LastFailedMessage, "[sg_Fa_Pai]");  // the crash line's "|I="
  // The text is the name followed by each field with a line feed of its own, then the end of the
  // log line. The fields a and b thus give "a\nb\n" and one more "\n".
  std::string line = "2026-12-19 03:04:05 DisposeMessage Error :[sg_Fa_Pai]a\nb\n\n";
  EXPECT_EQ(errorLog(), line);
  EXPECT_NE(debugLog().find(line), std::string::npos);
  ASSERT_EQ(output.Lines().size(), 1u);
  EXPECT_TRUE(output.Contains("MsgObject Dispatch Error(40961):"));

  // P4 only starts the drain; the two older messages are handed out before it.
  add("P4");
  EXPECT_EQ(drained(), (Fields{"P2", "P3", "P4"}));
}

TEST_F(Dispatch, AMessageWithoutANameRaisesInItsBuiltInHandler) {
  DebugOutputCapture output;
  d->Lock();
  // Without a bracket the parser returns an empty name, and the dispatcher has a handler of its
  // own for that, which raises. The drain stops there as for any failing handler, so P1 stays
  // queued.
  addText("no name at all");
  add("P1");
  d->Unlock();
  EXPECT_EQ(drained(), Fields{});
  EXPECT_TRUE(output.Contains("MsgObject Dispatch Error(40961):TDispatcher.DisposeNULLMsg: NULL Message !"));
  EXPECT_EQ(errorLog(), "2026-12-19 03:04:05 DisposeMessage Error :\n");
  EXPECT_EQ(d->Count(), 1);  // waits for the next arrival
  add("P2");
  EXPECT_EQ(drained(), (Fields{"P1", "P2"}));
}

TEST_F(Dispatch, AFailedLogonAnswerIsLoggedWithoutItsKey) {
  d->Register("[sh_Logon_Validate]", {this, [](const Fields&, uint32_t) { throw std::runtime_error("bad"); }});
  // Only the second field is masked: the name in front and the "x" behind it are logged as they
  // came. The key here is shorter than in the debug log test, yet the stars are again eight.
  addText("0000[sh_Logon_Validate]bob\r1,2,3\rx");
  DispatchMessages();
  EXPECT_EQ(errorLog(), "2026-12-19 03:04:05 DisposeMessage Error :[sh_Logon_Validate]bob\n********\nx\n\n");
}

// Listeners run inside AddMessage, handlers only in the later drain. That is why both messages are
// seen before the first is handled, each with a busy count of 1 while the listener runs.
TEST_F(Dispatch, ListenersSeeEachMessageOnceBeforeAnyHandler) {
  struct Listener {
    Fields seen;
    TDispatcher* d = nullptr;
    void OnMsg(const TGameMsg& msg) {
      seen.push_back(msg.Name + (msg.Fields.empty() ? "" : msg.Fields[0]) + " busy " + std::to_string(d->BusyCount()));
    }
  } listener{{}, d.get()};
  std::shared_ptr<IMultiEvent> event = d->GetMultiEvent();
  // Repeated calls return the same event object, so a listener added through one pointer can be
  // removed through another.
  EXPECT_EQ(event, d->GetMultiEvent());
  event->Add(MakeGameMsgListener<&Listener::OnMsg>(listener));
  // Writes into the listener's own list, which puts both kinds of call into one order that can be
  // compared.
  onHandled = [&] { listener.seen.push_back("handled " + handled.back()); };
  addAll({"P1", "G2"});
  drained();
  EXPECT_EQ(listener.seen, (Fields{"[sg_Da_Pai]1 busy 1", "[s_Delay]2 busy 1", "handled P1", "handled G2"}));

  // A listener is identified by its object and method, so a newly made equal one finds it. The
  // second call returns false because nothing is left to remove.
  EXPECT_TRUE(event->Remove(MakeGameMsgListener<&Listener::OnMsg>(listener)));
  EXPECT_FALSE(event->Remove(MakeGameMsgListener<&Listener::OnMsg>(listener)));
  listener.seen.clear();
  add("P3");
  EXPECT_EQ(drained(), Fields{"P3"});
  EXPECT_EQ(listener.seen, Fields{"handled P3"});
}

// The event keeps the listeners in the order added and passes each to the owner's callback, which
// supplies the message. No dispatcher is needed for this.
TEST(MultiEvent, OrderRemovalAndTheOwnerCallback) {
  struct Target {
    std::vector<std::string>* log;
    std::string tag;
    void A(const TGameMsg& m) { log->push_back(tag + "A" + m.Name); }
    void B(const TGameMsg& m) { log->push_back(tag + "B" + m.Name); }
  };
  std::vector<std::string> log;
  Target x{&log, "x"}, y{&log, "y"};
  TGameMsg msg{"[m]", {}, 0};
  TMultiEvent event([&](const TGameMsgListener& l) { l(msg); });
  event.Add(MakeGameMsgListener<&Target::A>(x));
  event.Add(MakeGameMsgListener<&Target::B>(x));
  event.Add(MakeGameMsgListener<&Target::A>(y));
  // The same listener may be added twice and is then called twice, each time at its own place in
  // the order.
  event.Add(MakeGameMsgListener<&Target::A>(x));
  event.Fire();
  EXPECT_EQ(log, (std::vector<std::string>{"xA[m]", "xB[m]", "yA[m]", "xA[m]"}));

  EXPECT_TRUE(event.Remove(MakeGameMsgListener<&Target::A>(x)));  // both occurrences
  EXPECT_EQ(event.Count(), 2u);
  log.clear();
  event.Fire();
  EXPECT_EQ(log, (std::vector<std::string>{"xB[m]", "yA[m]"}));

  // With an empty owner callback Fire does nothing, although two listeners are still in the list.
  event.SetOwnerCallback({});
  log.clear();
  event.Fire();
  EXPECT_TRUE(log.empty());
}

TEST_F(Dispatch, QueueAccessAndLateBarriers) {
  // The busy lock keeps the queue still, so positions and counts can be checked before anything is
  // handed out.
  d->Lock();
  addAll({"P1", "P2", "P3"});
  EXPECT_EQ(d->Count(), 3);
  EXPECT_EQ(d->GetMsg(1).Fields, Fields{"2"});
  // Valid positions are 0 to 2 here. Both ends are checked, and SetMsg refuses the position just
  // past the end in the same way.
  EXPECT_THROW(d->GetMsg(3), std::out_of_range);
  EXPECT_THROW(d->GetMsg(-1), std::out_of_range);
  EXPECT_THROW(d->SetMsg(3, {}), std::out_of_range);

  // A name that becomes a barrier counts the messages of it already queued, once.
  d->AddBarrier("[sg_Da_Pai]");
  d->AddBarrier("[sg_Da_Pai]");
  EXPECT_EQ(d->QueuedBarriers(), 3);
  // Replacing a queued barrier message keeps the count true to the queue.
  d->SetMsg(2, TGameMsg{"[s_Delay]", {"x"}, 0});
  EXPECT_EQ(d->QueuedBarriers(), 2);
  d->Unlock();
  // The replacement is handled under its new name, so the G recorder writes "Gx" where P3 had
  // been.
  EXPECT_EQ(drained(), (Fields{"P1", "P2", "Gx"}));
  EXPECT_EQ(d->QueuedBarriers(), 0);
}

TEST_F(Dispatch, UnregisterRemovesOnlyTheOwnersRegistration) {
  int other = 0;
  // The address of other serves only to tell this owner from the fixture; its value is not used.
  d->Register("[sh_Chat]", {&other, [this](const Fields&, uint32_t) { handled.push_back("other"); }});
  // A different owner gets false and the handler stays, as the next message shows.
  EXPECT_FALSE(d->Unregister("[sh_Chat]", this));
  EXPECT_FALSE(d->Unregister("[sh_None]", &other));
  addText("0000[sh_Chat]");
  EXPECT_EQ(drained(), Fields{"other"});
  EXPECT_TRUE(d->Unregister("[sh_Chat]", &other));
  addText("0000[sh_Chat]");
  EXPECT_EQ(drained(), Fields{});
  EXPECT_NE(errorLog().find("no DisposeProc:[sh_Chat]"), std::string::npos);
}

TEST_F(Dispatch, AHandlerThatShowsAModalBoxHoldsEverythingElse) {
  // The box's nested loop runs the posted drain again: it must hand out nothing.
  d->Register("[sg_Win_Balance]", {this, [this](const Fields&, uint32_t) {
                                   handled.push_back("box open");
                                   add("P2");  // arrives while the box is shown
                                   // Stands for the message loop of the box. P1 and P2 are both
                                   // waiting by now, so a drain that ignored the running handler
                                   // would record them before "box closed".
                                   DispatchMessages();
                                   handled.push_back("box closed");
                                 }});
  addText("0000[sg_Win_Balance]");
  add("P1");
  EXPECT_EQ(drained(), (Fields{"box open", "box closed", "P1", "P2"}));
  EXPECT_EQ(d->BusyCount(), 0);
}

// The owner may go away in the middle of a drain or of AddMessage. After that the dispatcher must
// not touch its own state, and P1, queued behind, must never be handled.
TEST_F(Dispatch, AHandlerOrListenerMayFreeTheDispatchersOwner) {
  struct Case {
    const char* what;
    bool fromListener;
    bool raise;
  };
  for (const Case& c : {Case{"handler", false, false}, Case{"raising handler", false, true},
                        Case{"listener", true, false}}) {
    SCOPED_TRACE(c.what);
    fresh();
    // c.raise is read after d is gone, although the dispatcher held this lambda. The captures of
    // the running call therefore have to outlive the dispatcher.
    auto freeOwner = [this, c] {
      d.reset();
      if (c.raise) throw std::runtime_error("after the owner went");
    };
    struct Listener {
      std::function<void()> call;
      void OnMsg(const TGameMsg&) { call(); }
    } listener{freeOwner};
    std::shared_ptr<IMultiEvent> event;
    if (c.fromListener) {
      event = d->GetMultiEvent();
      event->Add(MakeGameMsgListener<&Listener::OnMsg>(listener));
    } else {
      d->Register("[sh_Server_Finish]", {this, [freeOwner](const Fields&, uint32_t) { freeOwner(); }});
      // Holds the first message back until P1 is queued as well, so both belong to the same drain.
      d->Lock();
    }
    DebugOutputCapture output;
    addText("0000[sh_Server_Finish]");
    // In the listener case d is already null here, because the listener ran inside addText.
    if (d) {
      add("P1");
      d->Unlock();
    }
    DispatchMessages();
    EXPECT_EQ(d, nullptr);
    EXPECT_TRUE(handled.empty());
    if (event) event->Fire();  // the listener's holder outlives the dispatcher: calls nothing
    // An exception thrown after the dispatcher has gone is still reported to the debug output.
    EXPECT_EQ(output.Contains("after the owner went"), c.raise);
  }
}

TEST_F(Dispatch, AListenerThatQueuesAMessageOfItsOwn) {
  struct Listener {
    TDispatcher* d;
    Fields seen;
    void OnMsg(const TGameMsg& msg) {
      seen.push_back(msg.Name);
      // Only the first name triggers the echo; without this condition the echo would answer itself
      // without end.
      if (msg.Name == "[sg_Da_Pai]") d->AddMessage("0000[s_Delay]echo");
      // Reads msg again after the nested AddMessage, so the reference must stay valid while the
      // queue grows.
      seen.push_back("still " + msg.Name);
    }
  } listener{d.get(), {}};
  d->GetMultiEvent()->Add(MakeGameMsgListener<&Listener::OnMsg>(listener));
  add("P1");
  EXPECT_EQ(d->BusyCount(), 0);
  // P1 keeps its place in front, though its own AddMessage had not returned when the echo was
  // queued.
  EXPECT_EQ(drained(), (Fields{"P1", "Gecho"}));
  // The calls nest: the echo's listener pass starts and ends inside the pass for the first
  // message.
  EXPECT_EQ(listener.seen, (Fields{"[sg_Da_Pai]", "[s_Delay]", "still [s_Delay]", "still [sg_Da_Pai]"}));
}

}  // namespace
