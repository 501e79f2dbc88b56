/*
 * Checks how a shared replay is asked for on the command line: an argument gives a game id and a
 * reply id or nothing, and the game id splits into six parts. The last test goes through the
 * process-wide arguments, whose first reading is kept, so a test that queried them earlier would
 * change its outcome.
 */
#include "model/VemmoReplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace {

TEST(SharedReplayArgument, OnlyAWellFormedArgumentAsksForAReplay) {
  const std::string longId(100, '7');
  struct Case {
    std::vector<std::string> args;
    TSharedReplayParams expected;
  };
  // Long ids are cut, not refused: 100 digits leave 80 for the game id and 40 for the reply id. An
  // underscore is allowed in the former only.
  const std::vector<Case> cases = {
      {{"Qi_Ju_ID=20261219_0042_A1B2C3_3_T17_9001&Reply_ID=55"}, {"20261219_0042_A1B2C3_3_T17_9001", "55"}},
      {{"-x", "Qi_Ju_ID=1&Reply_ID=2", "Qi_Ju_ID=3&Reply_ID=4"}, {"1", "2"}},  // the first one counts
      {{"Qi_Ju_ID=1.5_-2&Reply_ID=ab12&more"}, {"1.5_-2", "ab12"}},
      {{"Qi_Ju_ID=" + longId + "&Reply_ID=" + longId}, {longId.substr(0, 80), longId.substr(0, 40)}},
      // An empty game id gives nothing, whatever the reply id.
      {{"Qi_Ju_ID=&Reply_ID=55"}, {}},
      {{"Qi_Ju_ID=1&Reply_ID="}, {}},
      {{"Qi_Ju_ID=1Reply_ID=2"}, {}},  // no "&": no reply id
      {{"Qi_Ju_ID=1"}, {}},
      {{}, {}},
      // Ids come from outside: nothing that could reach a path or a command.
      {{"Qi_Ju_ID=../../etc&Reply_ID=1"}, {}},
      {{"Qi_Ju_ID=1;rm -rf&Reply_ID=1"}, {}},
      {{"Qi_Ju_ID=1&Reply_ID=1_2"}, {}},
      {{"Qi_Ju_ID=1\xB0\xA1&Reply_ID=1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(ReadSharedReplayArgument(c.args), c.expected);
  }
}

TEST(SharedReplayArgument, GameIdSplitsIntoSixCutParts) {
  using Parts = std::array<std::string, 6>;
  const std::string part21(21, 'a');
  // Missing parts stay empty, a seventh is dropped, and each is cut to 20 characters.
  EXPECT_EQ(SplitSharedGameId("1_2_3_4_5_6"), (Parts{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(SplitSharedGameId("1_2_3_4_5_6_7"), (Parts{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(SplitSharedGameId("1__3"), (Parts{"1", "", "3", "", "", ""}));
  EXPECT_EQ(SplitSharedGameId(part21 + "_b"), (Parts{part21.substr(0, 20), "b", "", "", "", ""}));
  EXPECT_EQ(SplitSharedGameId(""), Parts{});
}

TEST(SharedReplayArgument, TheCommandLineIsReadOnce) {
  SetProgramArguments({"Qi_Ju_ID=d1_t2_id3_4_T5_6&Reply_ID=9"});
  EXPECT_TRUE(HasSharedReplayParams());
  // With the arguments emptied, a second yes can only come from the kept result.
  SetProgramArguments({});
  EXPECT_TRUE(HasSharedReplayParams());
  std::string p3, p4, p5, p6, p1, p2;
  // Parts 3 to 6 come before 1 and 2; all are strings, so a wrong order would still compile.
  GetSharedReplayParams(p3, p4, p5, p6, p1, p2);
  EXPECT_EQ(p1, "d1");
  EXPECT_EQ(p2, "t2");
  EXPECT_EQ(p3, "id3");
  EXPECT_EQ(p4, "4");
  EXPECT_EQ(p5, "T5");
  EXPECT_EQ(p6, "6");
}

}  // namespace
