// The business panel base: names reach the published operations without their brackets,
// a panel that publishes nothing answers false, and the command and notice events reach the
// owner. Also the league flags the panels read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hall/BusinessAbstractSprite.h"
#include "shell/ZelvarLeagueData.h"

namespace {

// Publishes two operations: one that answers 1 and one that answers 0.
class TCountingPanel : public VBusinessAbstractSprite {
 public:
  // The two counters tell an operation that ran and answered 0 from a name that was not found,
  // since HandleBusiness returns false for both.
  int StateCalls = 0;
  int EmptyCalls = 0;

 protected:
  TPublishedTable PublishedMethods() const override {
    // Static, so the array outlives the call whatever the returned table keeps of it.
    static const TPublishedMethod methods[] = {
        {"s_Match_State", [](VBusinessAbstractSprite& self) {
           // The operation gets the panel as its base type. The downcast holds because this table
           // is handed out by TCountingPanel alone.
           ++static_cast<TCountingPanel&>(self).StateCalls;
           return int32_t{1};
         }},
        {"s_Match_Empty", [](VBusinessAbstractSprite& self) {
           ++static_cast<TCountingPanel&>(self).EmptyCalls;
           // An answer of 0 makes HandleBusiness return false although the operation ran.
           return int32_t{0};
         }},
    };
    return {methods, std::size(methods)};
  }
};

// A handler that only records the names it is given, so a test can prove that nothing was passed
// on to it.
class TNames : public IBusinessHandlerInterface {
 public:
  virtual ~TNames() = default;
  bool HandleBusiness(std::string_view name) override {
    Names.emplace_back(name);
    return true;
  }
  std::vector<std::string> Names;
};

TEST(BusinessSprite, BaseWithoutPublishedOperationsAnswersFalse) {
  VBusinessAbstractSprite sprite;
  for (std::string_view name : {"[s_Match_State]", "s_Match_State", "", "[]"})
    EXPECT_FALSE(sprite.HandleBusiness(name)) << name;
  // 7 is an arbitrary start value: finding it again shows that a failed call leaves the result
  // untouched.
  int32_t result = 7;
  EXPECT_FALSE(sprite.CallPublishedMethod("s_Match_State", result));
  EXPECT_EQ(result, 7);
}

TEST(BusinessSprite, NamesReachPublishedOperationsWithoutBrackets) {
  struct Case {
    std::string_view name;
    bool handled;
    int state;
    int empty;
  };
  // A missing closing bracket is tolerated, but upper case is not matched. "[s_Match_Empty]" and
  // "[s_Match_Begin]" both answer false, and only the empty count, 1 against 0, tells them apart.
  for (const Case& c : {Case{"[s_Match_State]", true, 1, 0}, Case{"s_Match_State", true, 1, 0},
                        Case{"[s_Match_Empty]", false, 0, 1}, Case{"[s_Match_Begin]", false, 0, 0},
                        Case{"[s_Match_State", true, 1, 0}, Case{"[S_MATCH_STATE]", false, 0, 0}}) {
    // A new panel for each case, so the counts start from 0.
    TCountingPanel panel;
    EXPECT_EQ(panel.HandleBusiness(c.name), c.handled) << c.name;
    EXPECT_EQ(panel.StateCalls, c.state) << c.name;
    EXPECT_EQ(panel.EmptyCalls, c.empty) << c.name;
  }
}

TEST(BusinessSprite, EventsReachTheOwnerOnlyWhenSet) {
  TCountingPanel panel;
  // Unset events do nothing.
  panel.DoCommand(1, 2, "x");
  panel.DoNotify();
  panel.DoNotifyOther();

  std::vector<std::string> seen;
  panel.SetOnCommand([&](int32_t a, int32_t b, const std::string& c) {
    seen.push_back("command " + std::to_string(a) + " " + std::to_string(b) + " " + c);
  });
  // The sender is compared with the panel's address, so an event that passed some other sprite
  // would record "?".
  panel.SetOnNotify([&](AbstractSprite* sender) { seen.push_back(sender == &panel ? "first" : "?"); });
  panel.SetOnNotifyOther([&](AbstractSprite* sender) { seen.push_back(sender == &panel ? "second" : "?"); });
  panel.DoCommand(3, -4, "challenge");
  panel.DoNotify();
  panel.DoNotifyOther();
  EXPECT_EQ(seen, (std::vector<std::string>{"command 3 -4 challenge", "first", "second"}));

  // Through the interface: the stored event comes back and fires the same owner.
  ICommandHelper& helper = panel;
  ICommandHelper::CommandEvent event;
  helper.GetOnCommand(event);
  ASSERT_TRUE(event);
  // Calling the fetched event directly runs the same lambda and adds the fourth entry to seen.
  event(5, 6, "area");
  EXPECT_EQ(seen.back(), "command 5 6 area");
  helper.SetOnCommand(nullptr);
  helper.DoCommand(7, 8, "none");
  // Still three entries from the panel's own calls and one from the fetched event: the cleared
  // event added none.
  EXPECT_EQ(seen.size(), 4u);
}

TEST(BusinessSprite, ActiveHandlerIsStoredNotCalledByTheBase) {
  TCountingPanel panel;
  EXPECT_EQ(panel.GetActiveHandler(), nullptr);
  TNames sub;
  panel.SetActiveHandler(&sub);
  EXPECT_EQ(panel.GetActiveHandler(), &sub);
  EXPECT_TRUE(panel.HandleBusiness("[s_Match_State]"));
  EXPECT_TRUE(sub.Names.empty());
  // Cleared while sub still exists: sub is declared after the panel and is therefore destroyed
  // before it.
  panel.SetActiveHandler(nullptr);
  EXPECT_EQ(panel.GetActiveHandler(), nullptr);
}

TEST(ZelvarLeagueDataTest, AnyOpenIsFalseOnlyWhenBothKindsAreClosed) {
  TZelvarLeagueData data;
  EXPECT_TRUE(data.MatchOpen());
  EXPECT_TRUE(data.RegionMatchOpen());
  struct Case {
    bool match, region, any;
  };
  for (const Case& c : {Case{true, true, true}, Case{true, false, true}, Case{false, true, true},
                        Case{false, false, false}}) {
    // Both flags are set in every case, so no case depends on what the one before it left behind.
    data.SetMatchOpen(c.match);
    data.SetRegionMatchOpen(c.region);
    EXPECT_EQ(data.AnyOpen(), c.any) << c.match << c.region;
  }
  data.OpenAll();
  EXPECT_TRUE(data.MatchOpen() && data.RegionMatchOpen());
  data.CloseAll();
  EXPECT_FALSE(data.MatchOpen() || data.RegionMatchOpen() || data.AnyOpen());
}

}  // namespace
