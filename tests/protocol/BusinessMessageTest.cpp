/*
 * Follows business messages from queued text to the stored VProtocolData and on to a handler. In
 * the fixture, send() queues a message and runs the loop; the disposer made by create() stores it
 * in the process-wide container and then calls the handler. That container and the message loop
 * outlive a single test, so the fixture drains and clears them before and after each one. The
 * tests without the fixture cover line splitting, the store and the name helpers by themselves.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "protocol/BusinessHelperInterface.h"
#include "protocol/MatchProto.h"
#include "protocol/ProtoDataContain.h"
#include "tests/support/LogFolder.h"

namespace {

using Lines = std::vector<std::string>;

// CR LF counts as one break, but LF CR as two, which is why "a\n\rb" has an empty line in the
// middle. A break ends a line instead of separating two, so "a\r\n" gives one line and not an
// empty second one.
TEST(BusinessStore, TextLines) {
  struct Case {
    std::string text;
    Lines lines;
  };
  for (const Case& c : {Case{"", {}}, Case{"a", {"a"}}, Case{"a\r\nb", {"a", "b"}}, Case{"a\rb\nc", {"a", "b", "c"}},
                        Case{"a\r\n", {"a"}}, Case{"a\r\n\r\n", {"a", ""}}, Case{"\n", {""}},
                        Case{"a\n\rb", {"a", "", "b"}}})
    EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

TEST(BusinessStore, LatestAndPreviousMessage) {
  VProtoDataContain store;
  EXPECT_EQ(store.Find("[s_Match_State]"), nullptr);
  store.Put("[s_Match_State]", "[s_Match_State]\r\n1\r\n2", 100);
  VProtocolData* data = store.Find("[s_Match_State]");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetCount(), 3);
  EXPECT_EQ(data->GetLine(0), "[s_Match_State]");
  EXPECT_EQ(data->GetLine(2), "2");
  EXPECT_EQ(data->Tick(), 100u);
  EXPECT_FALSE(data->HasOld());
  EXPECT_THROW(data->GetLine(3), std::out_of_range);
  EXPECT_THROW(data->GetOldLine(0), std::out_of_range);

  // The name is found without regard to ASCII case; the second arrival keeps the first.
  store.PutLines("[S_MATCH_STATE]", {"[s_Match_State]", "7"}, 250);
  // The same pointer as before: a new arrival updates the entry in place, and the former lines and
  // tick move to the old side.
  EXPECT_EQ(store.Find("[s_match_state]"), data);
  EXPECT_EQ(data->GetCount(), 2);
  EXPECT_EQ(data->GetLine(1), "7");
  EXPECT_EQ(data->Tick(), 250u);
  ASSERT_TRUE(data->HasOld());
  EXPECT_EQ(data->GetOldCount(), 3);
  EXPECT_EQ(data->GetOldLine(1), "1");
  EXPECT_EQ(data->OldTick(), 100u);
  data->ClearOld();
  EXPECT_FALSE(data->HasOld());

  // Lines are kept as given: an empty last field stays a line.
  store.PutLines("[s_Player_Money]", {"[s_Player_Money]", "bob", ""}, 1);
  // Split from text, a final empty field would be lost, because a closing break adds no line.
  // PutLines takes the fields one by one and keeps it.
  EXPECT_EQ(store.Find("[s_Player_Money]")->GetCount(), 3);

  store.Clear();
  EXPECT_EQ(store.Find("[s_Match_State]"), nullptr);
  // An entry that never received a message reports -1, which sets it apart from one with no lines.
  EXPECT_EQ(VProtocolData().GetCount(), -1);
  EXPECT_EQ(&GetProtoDataContain(), &GetProtoDataContain());
}

TEST(BusinessNames, ListAndKinds) {
  // The entry already in the list shows that names are appended and the list is not replaced.
  Lines names = {"kept"};
  GetMatchBusinessNames(names);
  EXPECT_EQ(names, (Lines{"kept", "[s_Match_State]", "[s_Match_QueueNum]", "[s_Match_QueueFail]", "[s_Match_Begin]",
                          "[s_Match_Update]", "[s_Match_Finish]", "[s_Match_LastRank]", "[s_RegionMatch_Curr_Rank]",
                          "[s_RegionMatch_Final_Rank]", "[s_Player_Money]"}));
  struct Case {
    std::string name;
    bool found;
    std::string kind;
  };
  // The kind is the text between the first two underscores: "[s_RegionMatch_Curr_Rank]" gives
  // "RegionMatch", and "a__b" gives an empty kind that still counts as found. With fewer than two
  // underscores the result is false and kind keeps its former value.
  for (const Case& c : {Case{"[s_Match_State]", true, "Match"}, Case{"[s_RegionMatch_Curr_Rank]", true, "RegionMatch"},
                        Case{"[s_Player_Money]", true, "Player"}, Case{"[s_Delay]", false, "before"},
                        Case{"Match", false, "before"}, Case{"a__b", true, ""}}) {
    std::string kind = "before";
    EXPECT_EQ(GetBusinessKind(c.name, kind), c.found) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

// Stands in for the owner's handler. The name is recorded before raise or answer takes effect, so
// a call that throws is counted as well.
struct Handler : IBusinessHandlerInterface {
  Lines names;
  bool answer = true;
  bool raise = false;
  bool HandleBusiness(std::string_view name) override {
    names.emplace_back(name);
    // The message is stored before it is announced.
    EXPECT_NE(GetProtoDataContain().Find(name), nullptr);
    if (raise) throw std::runtime_error("panel gone");
    return answer;
  }
};

class Business : public ::testing::Test {
 protected:
  void SetUp() override {
    DispatchMessages();
    GetProtoDataContain().Clear();
  }
  void TearDown() override {
    // The disposer goes first, so messages still queued no longer reach the handler while the loop
    // is drained; the container is cleared last, after anything the drain may have stored.
    disposer.reset();
    DispatchMessages();
    GetProtoDataContain().Clear();
  }
  void create(IBusinessHandlerInterface* h) {
    disposer = CreateDisposer<TBusinessDisposeDoc>(dispatcher, GetMatchBusinessNames, h);
  }
  void send(const std::string& name, const Lines& fields) {
    // Queues the message and runs the loop at once, so unless a lock holds it, its effects can be
    // checked as soon as send returns.
    dispatcher.AddMessage("0000" + BuildGameMessage(name, fields));
    DispatchMessages();
  }
  std::string errorLog() const { return logs.ErrorLog(); }

  TLogFolder logs;
  TDispatcher dispatcher;
  Handler handler;
  // Declared last and so destroyed first, while the dispatcher and handler it was given still
  // exist.
  std::unique_ptr<TBusinessDisposeDoc> disposer;
};

TEST_F(Business, StoredThenAnnounced) {
  create(&handler);
  send("[s_Match_State]", {"1", "2"});
  send("[s_Match_State]", {"3"});
  EXPECT_EQ(handler.names, (Lines{"[s_Match_State]", "[s_Match_State]"}));
  VProtocolData* data = GetProtoDataContain().Find("[s_Match_State]");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetCount(), 2);
  EXPECT_EQ(data->GetLine(1), "3");
  // The old side holds the first message: name, "1", "2". The current side holds the name and "3".
  EXPECT_EQ(data->GetOldLine(2), "2");
  EXPECT_EQ(errorLog(), "");
}

TEST_F(Business, TheSecondLockHoldsThemAndTheGenericLockDoesNot) {
  create(&handler);
  dispatcher.GenericLock();
  send("[s_Match_Begin]", {"a"});
  EXPECT_EQ(handler.names, Lines{"[s_Match_Begin]"});
  dispatcher.GenericUnlock();

  disposer->SecondLock();
  send("[s_Match_State]", {"1"});
  // While the second lock is held the message is neither stored nor announced. It is kept, and
  // both happen once the lock is released and the loop runs.
  EXPECT_EQ(GetProtoDataContain().Find("[s_Match_State]"), nullptr);
  disposer->SecondUnlock();
  DispatchMessages();
  EXPECT_NE(GetProtoDataContain().Find("[s_Match_State]"), nullptr);
  EXPECT_EQ(handler.names, (Lines{"[s_Match_Begin]", "[s_Match_State]"}));
}

TEST_F(Business, WhatIsWrittenWhenTheHandlerDoesNotTakeIt) {
  struct Case {
    const char* what;
    bool withHandler, answer, raise;
    std::string log;
  };
  const std::string stamp = "2026-12-19 03:04:05 ";
  // The log is compared as a whole, so an extra line fails too. A throwing handler leaves two
  // lines, first the exception's text and then the message, with the break between its fields
  // written as {/#13/}.
  const std::vector<Case> cases = {
      {"ignored", true, false, false, stamp + " Business Is ignored:  [s_Match_Finish]a{/#13/}b\n"},
      {"raising", true, true, true,
       stamp + " Business Handle  Exception:  panel gone\n" + stamp +
           " Business Handle  Exception:  [s_Match_Finish]a{/#13/}b\n"},
      {"no handler", false, true, false, stamp + " No BusinessHandler :  [s_Match_Finish]a{/#13/}b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logs.ClearErrorLog();
    // Without this, the message stored by the previous case would satisfy the check further down.
    GetProtoDataContain().Clear();
    handler.answer = c.answer;
    handler.raise = c.raise;
    create(c.withHandler ? &handler : nullptr);
    send("[s_Match_Finish]", {"a", "b"});
    EXPECT_EQ(errorLog(), c.log);
    ASSERT_NE(GetProtoDataContain().Find("[s_Match_Finish]"), nullptr);  // stored in every case
    EXPECT_EQ(GetProtoDataContain().Find("[s_Match_Finish]")->GetLine(2), "b");
    // Assigning in create() builds the new disposer before the old one is destroyed, so without
    // this reset two would be registered for the same names for a moment.
    disposer.reset();
  }
}

TEST_F(Business, RegistrationSkipsEmptyNamesAndGoesWithTheDisposer) {
  disposer = CreateDisposer<TBusinessDisposeDoc>(
      dispatcher, [](Lines& names) { names = {"", "[s_Match_Update]"}; }, &handler);
  Lines names;
  disposer->GetBusinessNames(names);
  // The list comes back as given, with its empty name; the skipping concerns registration only.
  EXPECT_EQ(names, (Lines{"", "[s_Match_Update]"}));
  send("[s_Match_Update]", {"1"});
  EXPECT_EQ(handler.names, Lines{"[s_Match_Update]"});
  disposer.reset();
  send("[s_Match_Update]", {"2"});
  EXPECT_EQ(handler.names.size(), 1u);
  // Once the disposer is gone nothing is registered for the name, so the message is logged and the
  // handler's count stays at one.
  EXPECT_NE(errorLog().find("no DisposeProc:[s_Match_Update]"), std::string::npos);
}

TEST_F(Business, PanelMethodsByName) {
  struct Panel : IBusinessPanel {
    std::map<std::string, int32_t> methods = {{"s_Match_State", 4}, {"Plain", 9}};
    Lines called;
    // False means there is no such method. The name is recorded first, so called is filled even
    // when the lookup fails or the method throws.
    bool CallPublishedMethod(std::string_view method, int32_t& result) override {
      called.emplace_back(method);
      if (method == "s_Match_Update") throw std::runtime_error("broken panel");
      auto it = methods.find(std::string(method));
      if (it == methods.end()) return false;
      result = it->second;
      return true;
    }
  } panel;
  struct Case {
    std::string name;
    int32_t result;
    std::string method;
  };
  // The method name is the text inside the brackets, or the whole string when there are none:
  // "x[Plain]y" calls "Plain". A missing method and a throwing one both give 0, so the result
  // alone cannot tell them from a method that returns 0.
  for (const Case& c : {Case{"[s_Match_State]", 4, "s_Match_State"}, Case{"Plain", 9, "Plain"},
                        Case{"x[Plain]y", 9, "Plain"}, Case{"[s_Match_Begin]", 0, "s_Match_Begin"},
                        Case{"[s_Match_Update]", 0, "s_Match_Update"}}) {
    panel.called.clear();
    EXPECT_EQ(InvokeBusinessMethod(&panel, c.name), c.result) << c.name;
    EXPECT_EQ(panel.called, Lines{c.method});
  }
  EXPECT_EQ(InvokeBusinessMethod(nullptr, "[s_Match_State]"), 0);
  // Only the throwing method leaves a line; the unknown method and the null panel are passed over
  // silently.
  EXPECT_EQ(errorLog(), "2026-12-19 03:04:05 DisposeHelper: [s_Match_Update]\n");
}

}  // namespace
