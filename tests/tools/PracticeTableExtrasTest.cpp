/*
 * Checks the practice server's scripted hand three ways: where the extra messages sit among the
 * steps, what those messages carry, and whether the replay tells the same hand. The script text is
 * parsed into steps, the steps are reduced to names marked by direction, and positions in that
 * list are compared. The replay test derives its expected names from the same script, then feeds
 * the replay's texts to a recorder to see that the game id can be read back from them.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "model/ReplayServer.h"
#include "net/GameMessageFormat.h"
#include "tools/practice-server/PracticeScript.h"
#include "tools/practice-server/PracticeTable.h"

namespace {

// The names of the script's steps, "<" for what the server sends and ">" for what it awaits.
std::vector<std::string> stepNames(const TScript& script) {
  std::vector<std::string> names;
  for (const TScriptStep& step : script.Steps) {
    // An awaited step's text gets four characters in front so that it can go through the same
    // parser as a sent text.
    const std::string text = step.What == TScriptStep::Kind::Send ? step.Text : "0000" + step.Text;
    names.push_back((step.What == TScriptStep::Kind::Send ? "<" : ">") + ParseGameMessage(text).Name);
  }
  return names;
}

// Gives the first match, or names.size() when there is none. A result must be checked against the
// size before it is used as an index.
size_t indexOf(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  return names.size();
}

TEST(PracticeTableExtras, TheExtrasComeAfterTheBuryAndBeforeTheFirstTrickWithTheirTwoWaits) {
  std::vector<std::string> skipped;
  const TScript whole = ParseScript(PracticeGuidedHandWithExtrasScript(), &skipped);
  EXPECT_TRUE(skipped.empty());
  const std::vector<std::string> names = stepNames(whole);
  const size_t bury = indexOf(names, "<[sg_Base_Pai]");
  const size_t firstTrick = indexOf(names, "<[sg_Da_Pai_Select]");
  ASSERT_LT(bury, names.size());
  ASSERT_LT(firstTrick, names.size());
  const std::vector<std::string> inOrder = {"<[sg_Svr_Replace]",  ">[cg_Svr_Replace]",   "<[sg_Chat]",
                                            "<[s_Pet_Info]",      "<[s_Pet_Feed]",       "<[s_Pet_SpitMoney]",
                                            ">[c_Consortia_ReplyInvite]", "<[sg_Consortia_MatchInfo]",
                                            "<[sg_Consortia_MatchComplete]", "<[sg_Consortia_MatchEnd]"};
  // Every name must lie after the one before it, though other steps may stand between them. A
  // missing name yields names.size(), which passes the first check but fails the one against
  // firstTrick.
  size_t last = bury;
  for (const std::string& name : inOrder) {
    const size_t at = indexOf(names, name);
    EXPECT_GT(at, last) << name;
    EXPECT_LT(at, firstTrick) << name;
    last = at;
  }
  // The plain hand has none of them, and otherwise the same steps.
  const TScript plain = ParseScript(PracticeGuidedHandScript());
  // There is one name per step, so an index equal to the step count means that the name is absent.
  EXPECT_EQ(indexOf(stepNames(plain), "<[sg_Svr_Replace]"), plain.Steps.size());
  EXPECT_EQ(whole.Steps.size(), plain.Steps.size() + ParseScript(PracticeGuidedExtrasScript()).Steps.size());
}

TEST(PracticeTableExtras, TheSecondChatLineAndThePetAreThePlayersAndTheCupsGoToTheGuildAtTheTable) {
  const TScript extras = ParseScript(PracticeGuidedExtrasScript());
  int chatsToPlayer = 0, cups = 0;
  for (const TScriptStep& step : extras.Steps) {
    if (step.What != TScriptStep::Kind::Send) continue;
    // The placeholders are filled in before parsing, so that fields can be compared with the
    // player name "e2e".
    const TParsedGameMessage m = ParseGameMessage(ExpandPlaceholders(step.Text, {{"name", "e2e"}, {"room", "005"}}));
    // The size test comes first because it guards the access to Fields[2].
    if (m.Name == "[sg_Chat]" && m.Fields.size() > 2 && m.Fields[2] == "e2e") ++chatsToPlayer;
    if (m.Name == "[s_Pet_Info]") {
      // The ASSERT form leaves the test here, before a short message could be indexed past its
      // end.
      ASSERT_GE(m.Fields.size(), 8u);
      EXPECT_EQ(m.Fields[0], "e2e");
      EXPECT_EQ(m.Fields[2], kPracticePetKind);
    }
    if (m.Name == "[sg_Consortia_MatchComplete]") {
      ASSERT_GE(m.Fields.size(), 3u);
      EXPECT_EQ(m.Fields[2], PracticeGuildName());
      ++cups;
    }
  }
  EXPECT_EQ(chatsToPlayer, 1);
  EXPECT_EQ(cups, 2);
}

TEST(PracticeTableExtras, TheGuidedReplayIsTheHandsMessagesToTheSettlementAsTheReplayFileKeepsThem) {
  std::vector<std::string> wanted;
  for (const std::string& name : stepNames(ParseScript(PracticeGuidedHandScript()))) {
    if (name[0] != '<') continue;
    // Drops the direction mark and both brackets: "<[sg_Chat]" has 10 characters, so substr(2, 7)
    // gives "sg_Chat".
    wanted.push_back(name.substr(2, name.size() - 3));
    // Leaves the loop after the push, so the settlement is the last name expected.
    if (name == "<[sg_Win_Balance]") break;
  }
  const TReplayMsgArray messages = SplitReplayGameText(PracticeGuidedReplayText("005", "e2e"));
  std::vector<std::string> names;
  for (const TReplayMsg& m : messages) names.push_back(SplitReplayMessage(m.Text).Name);
  ASSERT_EQ(names, wanted);

  // Seated and dealt at once, then a message a second.
  size_t paced = 0;
  while (paced < names.size() && names[paced] != "sg_JiaoFen_Select") ++paced;
  // From here paced is the first message with a delay. Were it 3, messages 1 and 2 would share the
  // time of message 0, and message 3 would come one later.
  ASSERT_LT(paced, names.size());
  for (size_t i = 1; i < messages.size(); ++i)
    EXPECT_EQ(messages[i].Time - messages[i - 1].Time, i < paced ? 0 : 1) << names[i];

  // The recorder takes the game id as a game of table "005" with the join value 100 (up to
  // the settlement, which ends the game it records).
  TReceivedMsgsEx recorder("/nonexistent/KRTReplay.rpy");
  for (const TReplayMsg& m : messages) {
    if (SplitReplayMessage(m.Text).Name == "sg_Win_Balance") break;
    std::string live = m.Text;
    // The replay text keeps carriage returns in a shown form; the recorder is given real ones.
    for (size_t at = live.find(kReplayShownCr); at != std::string::npos; at = live.find(kReplayShownCr, at))
      live.replace(at, kReplayShownCr.size(), "\r");
    recorder.AddLine(live, true);
  }
  EXPECT_TRUE(recorder.Recording());
  EXPECT_EQ(recorder.Header().IdPart5, "005");
  EXPECT_EQ(recorder.Header().JoinValue, 100);
  // Parts 1 to 3 and 6 come from the recorder itself, so this line fixes the layout of the id and
  // its "_100_005_" middle.
  EXPECT_EQ(PracticeGuidedReplayId("005"), recorder.Header().IdPart1 + "_" + recorder.Header().IdPart2 + "_" +
                                               recorder.Header().IdPart3 + "_100_005_" +
                                               std::to_string(recorder.Header().IdPart6));
}

}  // namespace
