// The table's guild messages: every name through the real dispatcher into a recording
// document, the list parsers, the second lock and the table's two guild answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/GameMessageFormat.h"
#include "platform/MessageLoop.h"
#include "protocol/ConsortiaDisposer.h"
#include "protocol/HallCommand.h"
#include "tests/protocol/DisposerCases.h"

namespace {

using Fields = std::vector<std::string>;

// Keeps one line of text per callback, so a test can compare which calls came and in what order.
// The three list callbacks put just the size in the line and store a copy of the list, which
// ListsAreFilledFromTheirFields then compares item by item.
class RecordingGuildDoc : public IConsortiaDisposerDoc {
 public:
  std::vector<std::string> calls;
  TArrayMatchTag tags;
  TArrayMatchCupTag cupTags;
  TArrayConsortiaMatchScore scores;

  void ConsortiaInvite(std::string_view a, std::string_view b, std::string_view c, std::string_view d) override {
    note("ConsortiaInvite " + j({a, b, c, d}));
  }
  void ConsortiaAutoReplyInvite(std::string_view a, std::string_view b, std::string_view c, int32_t v) override {
    note("ConsortiaAutoReplyInvite " + j({a, b, c, std::to_string(v)}));
  }
  // The last number has no field of its own in these tests: a message with the four fields m, 1,
  // -2 and 3 is expected as m|1|-2|3|0.
  void MatchInfo(std::string_view t, int32_t a, int32_t b, int32_t c, int32_t d) override {
    note("MatchInfo " + j({t, std::to_string(a), std::to_string(b), std::to_string(c), std::to_string(d)}));
  }
  void MatchStart(std::string_view t) override { note("MatchStart " + std::string(t)); }
  void MatchEvolve(std::string_view t) override { note("MatchEvolve " + std::string(t)); }
  // The arguments come in a different order from the fields: a, -60, c arrives as a, c, -60. The L
  // marks a 64-bit argument, though the field itself must fit in 32 bits, since 9000000000 is
  // expected to raise.
  void MatchComplete(std::string_view a, std::string_view c, int64_t s) override {
    note("MatchComplete " + j({a, c, std::to_string(s) + "L"}));
  }
  void MatchEnd(std::string_view t) override { note("MatchEnd " + std::string(t)); }
  void MatchCountDown(int64_t s) override { note("MatchCountDown " + std::to_string(s) + "L"); }
  void GainPoint(int32_t p) override { note("GainPoint " + std::to_string(p)); }
  void MatchTag(const TArrayMatchTag& t) override {
    // The copy replaces the previous list as a whole, so a test sees just the entries of the last
    // message.
    tags = t;
    note("MatchTag " + std::to_string(t.size()));
  }
  void MatchCupTag(const TArrayMatchCupTag& t) override {
    cupTags = t;
    note("MatchCupTag " + std::to_string(t.size()));
  }
  void Repute(int32_t r) override { note("Repute " + std::to_string(r)); }
  void MatchScoreTable(const TArrayConsortiaMatchScore& s) override {
    scores = s;
    note("MatchScoreTable " + std::to_string(s.size()));
  }

 private:
  // The views may point into std::to_string temporaries made in the caller's braces. Those live
  // until the end of the caller's whole expression, so the text is copied into out here and no
  // view may be kept.
  static std::string j(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) {
      if (!out.empty()) out += "|";
      out += p;
    }
    return out;
  }
  void note(std::string line) { calls.push_back(std::move(line)); }
};

class GuildHandlers : public TDisposerTest<RecordingGuildDoc> {
 protected:
  // The base class is built first, so dispatcher and doc already exist when this initializer hands
  // them to the new disposer.
  std::unique_ptr<TConsortiaDisposer> disposer = CreateDisposer<TConsortiaDisposer>(dispatcher, &doc);
};

TEST_F(GuildHandlers, EveryNameGivesItsCallOrRaisesBeforeIt) {
  // An incomplete last group is dropped: five fields make two tag pairs, and a, b, 1, c, d makes
  // one cup triple. The count-down value is the second field, so a lone 5 raises. In the score
  // table one bad entry stops the whole call, even with a good entry before it.
  const std::vector<TDisposerCase> cases = {
      {"[s_Consortia_Invite]", {"a", "b", "c", "d"}, "ConsortiaInvite a|b|c|d"},
      {"[s_Consortia_Invite]", {"a", "b", "c"}, ""},
      {"[s_Consortia_AutoReplyInvite]", {"a", "b", "c", "7"}, "ConsortiaAutoReplyInvite a|b|c|7"},
      {"[s_Consortia_AutoReplyInvite]", {"a", "b", "c", "x"}, ""},
      {"[sg_Consortia_MatchInfo]", {"m", "1", "-2", "3"}, "MatchInfo m|1|-2|3|0"},
      {"[sg_Consortia_MatchInfo]", {"m", "1", "2"}, ""},
      {"[sg_Consortia_MatchInfo]", {"m", "1", "2", "three"}, ""},
      {"[sg_Consortia_MatchStart]", {"go"}, "MatchStart go"},
      {"[sg_Consortia_MatchStart]", {}, ""},
      {"[sg_Consortia_MatchEvolve]", {"mid"}, "MatchEvolve mid"},
      {"[sg_Consortia_MatchEvolve]", {}, ""},
      {"[sg_Consortia_MatchComplete]", {"a", "-60", "c"}, "MatchComplete a|c|-60L"},
      {"[sg_Consortia_MatchComplete]", {"a", "60"}, ""},
      {"[sg_Consortia_MatchComplete]", {"a", "9000000000", "c"}, ""},
      {"[sg_Consortia_MatchEnd]", {"done"}, "MatchEnd done"},
      {"[sg_Consortia_MatchEnd]", {}, ""},
      {"[sg_Consortia_MatchCountDown]", {"unread", "-5"}, "MatchCountDown -5L"},
      {"[sg_Consortia_MatchCountDown]", {"5"}, ""},
      {"[sg_Consortia_GainPoint]", {"12"}, "GainPoint 12"},
      {"[sg_Consortia_GainPoint]", {""}, ""},
      {"[sg_Consortia_Repute]", {"-3"}, "Repute -3"},
      {"[sg_Consortia_Repute]", {}, ""},
      {"[sg_Consortia_MatchTag]", {"a", "b", "c", "d", "e"}, "MatchTag 2"},
      {"[sg_Consortia_MatchTag]", {"a"}, "MatchTag 0"},
      {"[sg_Consortia_MatchTag]", {}, "MatchTag 0"},
      {"[sg_Consortia_MatchCupTag]", {}, "MatchCupTag 0"},
      {"[sg_Consortia_MatchCupTag]", {"a", "b", "1", "c", "d"}, "MatchCupTag 1"},
      {"[sg_Consortia_MatchCupTag]", {"a", "b", "one"}, ""},
      {"[sg_Consortia_MatchScoreTable]", {"name,12,3"}, "MatchScoreTable 1"},
      {"[sg_Consortia_MatchScoreTable]", {}, "MatchScoreTable 0"},
      {"[sg_Consortia_MatchScoreTable]", {"name,12,3", "plain"}, ""},
      {"[sg_Consortia_MatchScoreTable]", {"name,12"}, ""},
  };
  messages.ExpectCases(logs, cases);
}

TEST_F(GuildHandlers, ListsAreFilledFromTheirFields) {
  handle("[sg_Consortia_MatchTag]", {"a", "b", "c", "d", "e"});
  EXPECT_EQ(doc.tags, (TArrayMatchTag{{"a", "b"}, {"c", "d"}}));
  // Eight fields give two triples; the remaining e and f are too few for a third and are left out
  // without an error.
  handle("[sg_Consortia_MatchCupTag]", {"a", "b", "1", "c", "d", "-2", "e", "f"});
  EXPECT_EQ(doc.cupTags, (TArrayMatchCupTag{{"a", "b", 1}, {"c", "d", -2}}));
  // An entry may have an empty name: ",5,6" gives "" with 5 and 6. The numbers may not be empty,
  // as GuildScores shows with "name,,3".
  handle("[sg_Consortia_MatchScoreTable]", {"name,12,3", "B,0,-1", ",5,6"});
  EXPECT_EQ(doc.scores, (TArrayConsortiaMatchScore{{"name", 12, 3}, {"B", 0, -1}, {"", 5, 6}}));
}

// The name is whatever stands before the first comma, blanks included, and two numbers must
// follow. In "a,b,1" the b falls in the first number's place, so a name that contains a comma
// raises.
TEST(GuildScores, SplitAtTheFirstTwoCommas) {
  EXPECT_EQ(ParseMatchScore("name,12,3"), (TConsortiaMatchScore{"name", 12, 3}));
  EXPECT_EQ(ParseMatchScore(" a b ,-1, 7"), (TConsortiaMatchScore{" a b ", -1, 7}));
  EXPECT_THROW(ParseMatchScore("a,b,1"), EConvertError);
  EXPECT_THROW(ParseMatchScore("name"), EConvertError);
  EXPECT_THROW(ParseMatchScore("name,12"), EConvertError);
  EXPECT_THROW(ParseMatchScore("name,12,3,4"), EConvertError);  // the rest is one number
  EXPECT_THROW(ParseMatchScore("name,,3"), EConvertError);
}

TEST_F(GuildHandlers, AllNamesWaitForTheSecondLockAndKeepTheirOrder) {
  const std::vector<std::pair<std::string, Fields>> messages = {
      {"[s_Consortia_AutoReplyInvite]", {"a", "b", "c", "1"}},
      {"[s_Consortia_Invite]", {"a", "b", "c", "d"}},
      {"[sg_Consortia_MatchInfo]", {"m", "1", "2", "3"}},
      {"[sg_Consortia_MatchStart]", {"s"}},
      {"[sg_Consortia_MatchEvolve]", {"e"}},
      {"[sg_Consortia_MatchComplete]", {"a", "1", "c"}},
      {"[sg_Consortia_MatchEnd]", {"n"}},
      {"[sg_Consortia_MatchCountDown]", {"0", "9"}},
      {"[sg_Consortia_GainPoint]", {"4"}},
      {"[sg_Consortia_MatchCupTag]", {}},
      {"[sg_Consortia_MatchTag]", {}},
      {"[sg_Consortia_Repute]", {"5"}},
      {"[sg_Consortia_MatchScoreTable]", {}},
  };
  // Taken before the first post, so that no message can be handled early.
  disposer->SecondLock();
  for (const auto& [name, fields] : messages) post(name, fields);
  EXPECT_TRUE(drain().empty());
  // All thirteen messages are still queued: the lock delays them and loses none.
  EXPECT_EQ(dispatcher.Count(), 13);
  disposer->SecondUnlock();
  // Once the lock is gone they arrive in the order of posting, across different names.
  EXPECT_EQ(drain(), (std::vector<std::string>{
                         "ConsortiaAutoReplyInvite a|b|c|1", "ConsortiaInvite a|b|c|d", "MatchInfo m|1|2|3|0",
                         "MatchStart s", "MatchEvolve e", "MatchComplete a|c|1L", "MatchEnd n",
                         "MatchCountDown 9L", "GainPoint 4", "MatchCupTag 0", "MatchTag 0", "Repute 5",
                         "MatchScoreTable 0"}));

  // The generic lock does not hold them.
  disposer->GenericLock();
  EXPECT_EQ(handle("[sg_Consortia_Repute]", {"6"}), std::vector<std::string>{"Repute 6"});
  disposer->GenericUnlock();
}

TEST_F(GuildHandlers, WithoutADocumentMessagesAreConsumed) {
  TDispatcher own;
  auto none = CreateDisposer<TConsortiaDisposer>(own, nullptr);
  logs.ClearErrorLog();
  // The x cannot be converted to a number, so the empty log at the end shows that without a
  // document the handler raises no conversion error. Count() at 0 shows that the messages did
  // leave the queue.
  own.AddMessage(BuildGameMessage("[sg_Consortia_Repute]", {"x"}));
  own.AddMessage(BuildGameMessage("[sg_Consortia_MatchStart]", {"s"}));
  // DispatchMessages is given no dispatcher; the one call serves this local dispatcher as well as
  // it serves the fixture's.
  DispatchMessages();
  EXPECT_EQ(own.Count(), 0);
  EXPECT_EQ(logs.ErrorLog(), "");
}

TEST(GuildCommands, TheTableSendsWhatTheHallSends) {
  TConsortiaCommand guild;
  THallCommand hall;
  std::vector<std::string> sent;
  // Both senders write into one list and the prefix tells them apart. Behind the prefix the texts
  // must agree pair by pair.
  guild.OnSend = [&](std::string_view text) { sent.push_back("guild " + std::string(text)); };
  hall.OnSend = [&](std::string_view text) { sent.push_back("hall " + std::string(text)); };
  guild.SendLeaguer("a", "b");
  hall.SendConsortiaLeaguer("a", "b");
  guild.SendReplyInvite("a", "b", "c", false);
  hall.SendConsortiaReplyInvite("a", "b", "c", false);
  // The replies above send false as 0; this one shows that true goes out as 1.
  guild.SendReplyInvite("a", "b", "c", true);
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "guild 0000[ch_Consortia_Leaguer]a\rb", "hall 0000[ch_Consortia_Leaguer]a\rb",
                      "guild 0000[c_Consortia_ReplyInvite]a\rb\rc\r0", "hall 0000[c_Consortia_ReplyInvite]a\rb\rc\r0",
                      "guild 0000[c_Consortia_ReplyInvite]a\rb\rc\r1"}));
}

}  // namespace
