/*
 * Exercises the guild match data, which turns a score table into marked-up ranking lines, and the
 * guild league list, which parses, merges and sorts its items. For match data, the own name is set
 * first and each score update then refreshes the leader's line, the own place and the line of the
 * place behind it. League items are handed over by pointer and either stay in the list or come
 * back after their values were copied. Sorting shares one process-wide lock among lists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "model/ConsortiaLeagueData.h"
#include "model/ConsortiaMatchData.h"
#include "platform/TextCodec.h"
#include "widgets/MemoSprite.h"

namespace {

// Builds the expected markup for a place counted from 1. The fixed parts are converted to GBK,
// while the name goes in byte for byte, so a caller must pass it already escaped if it contains
// braces. Raw string literals keep both backslashes of the style tags.
std::string line(int place, const std::string& name, int score) {
  return Gbk(R"({\\style=\c$D3D5E1}第{\\style=\c$ADFD01})") + std::to_string(place) +
         Gbk(R"({//}名：{\\style=\c$FB85FD})") + name + Gbk(R"({//}，成绩：{\\style=\c$ADFD01})") +
         std::to_string(score) + Gbk(R"({//}。{//})");
}

// The third value is the place counted from 0, so Me at place 1 is shown as number 2.
const TArrayConsortiaMatchScore kRanking = {{"A", 900, 0}, {"Me", 700, 1}, {"C", 650, 2}};

TEST(ConsortiaMatchData, StartsReset) {
  TConsortiaMatchData d;
  EXPECT_EQ(d.Flag36(), 3);
  EXPECT_EQ(d.Flag37(), 2);
  EXPECT_EQ(d.OwnScore(), -1);
  EXPECT_EQ(d.OwnRank(), -1);
  EXPECT_EQ(d.Value100(), -1);
  EXPECT_EQ(d.Value24(), 0);
  EXPECT_EQ(d.Text4(), "");
  EXPECT_FALSE(d.UpdatedAgain());

  d.SetOwnName("Me");
  d.SetScores(kRanking);
  // The second update with the same leader is what raises the updated-again flag checked after the
  // reset.
  d.SetScores(kRanking);
  // The operand must be 64 bits wide, as shifting a 32-bit int by 40 is undefined.
  d.SetValue48(int64_t{1} << 40);
  d.SetFlag36(9);
  d.SetText96("x");
  d.Reset();
  EXPECT_EQ(d.Value48(), 0);
  EXPECT_EQ(d.Flag36(), 3);
  EXPECT_EQ(d.Text96(), "");
  EXPECT_EQ(d.FirstPlaceLine(), "");
  EXPECT_EQ(d.LastFirstPlaceName(), "");
  EXPECT_TRUE(d.Ranking().empty());
  EXPECT_EQ(d.OwnRank(), -1);
  // The updated-again flag and the own guild name survive a reset.
  EXPECT_TRUE(d.UpdatedAgain());
  EXPECT_EQ(d.OwnName(), "Me");
}

TEST(ConsortiaMatchData, RankingLinesForFirstPlaceAndThePlaceBehindOwnGuild) {
  TConsortiaMatchData d;
  d.SetOwnName("Me");
  d.SetScores(kRanking);
  EXPECT_EQ(d.FirstPlaceLine(), line(1, "A", 900));
  EXPECT_EQ(d.OwnScore(), 700);
  EXPECT_EQ(d.OwnRank(), 1);
  // Own place 1 makes place 2 the one behind it, which the line shows as 3.
  EXPECT_EQ(d.NextPlaceLine(), line(3, "C", 650));
  EXPECT_FALSE(d.UpdatedAgain());
  EXPECT_EQ(d.LastFirstPlaceName(), "A");

  d.SetScores(kRanking);
  EXPECT_TRUE(d.UpdatedAgain());
  d.SetScores({{"B", 10, 1}});  // no first place: flag cleared, first-place line kept
  EXPECT_FALSE(d.UpdatedAgain());
  EXPECT_EQ(d.FirstPlaceLine(), line(1, "A", 900));
  // Own guild not ranked: own score, rank and next-place line keep their values.
  EXPECT_EQ(d.OwnRank(), 1);
  EXPECT_EQ(d.NextPlaceLine(), line(3, "C", 650));

  // Own guild last: the next-place line is cleared.
  d.SetScores({{"A", 900, 0}, {"C", 650, 1}, {"Me", 100, 2}});
  EXPECT_EQ(d.OwnScore(), 100);
  EXPECT_EQ(d.OwnRank(), 2);
  EXPECT_EQ(d.NextPlaceLine(), "");

  // The first entry bearing the own name counts, exactly as written.
  d.SetScores({{"me", 1, 0}, {"Me", 5, 3}, {"Me", 6, 1}, {"X", 2, 4}});
  EXPECT_EQ(d.OwnScore(), 5);
  // The own place is 3, so the line is for place 4, shown as 5. It is found by place, not by
  // position in the array, where the second Me comes next.
  EXPECT_EQ(d.NextPlaceLine(), line(5, "X", 2));
  EXPECT_EQ(d.FirstPlaceLine(), line(1, "me", 1));
}

TEST(ConsortiaMatchData, GuildNamesCannotOpenOrCloseTags) {
  TConsortiaMatchData d;
  const std::string gbkWithBraceTrail = "\x81\x7B";  // a GBK character whose second byte is "{"
  // The name carries a closing tag, an anchor tag and a character whose second byte would look
  // like an opening brace to a bytewise scan.
  const std::string name = "x{//}{\\\\anchor=a;b}" + gbkWithBraceTrail;
  d.SetScores({{name, 1, 0}});
  EXPECT_EQ(d.FirstPlaceLine(), line(1, MemoLiteral(name), 1));
  // Only the line is escaped; the remembered leader name stays as received.
  EXPECT_EQ(d.LastFirstPlaceName(), name);
  // Shown, the line holds the name as written, and nothing in it links anywhere.
  VTextAttribute plain;
  std::string shown;
  for (const auto& run : VParseText::Parse(d.FirstPlaceLine(), plain)) {
    // The parser may split the text into several runs, so they are joined before the name is
    // searched for.
    shown += run->Text;
    EXPECT_TRUE(run->Attribute->GetAnchor().empty()) << run->Text;
  }
  EXPECT_NE(shown.find(name), std::string::npos);
}

TEST(ConsortiaLeagueData, ParseTakesNameTextAAndTextB) {
  struct Case {
    const char* text;
    bool made;
    const char* name;
    const char* a;
    const char* b;
  };
  // Empty text makes no item, but two bare commas make one with empty fields. Anything after the
  // third comma is dropped.
  const std::vector<Case> cases = {
      {"", false, "", "", ""},
      {"League", true, "League", "", ""},
      {"League,alpha", true, "League", "alpha", ""},
      {"League,alpha,beta", true, "League", "alpha", "beta"},
      {"League,alpha,beta,dropped", true, "League", "alpha", "beta"},
      {",,", true, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto item = ParseConsortiaLeagueData(c.text);
    ASSERT_EQ(item != nullptr, c.made);
    // For empty text the null result is the expected one, and there is nothing further to check.
    if (!item) continue;
    EXPECT_EQ(item->Name, c.name);
    EXPECT_EQ(item->TextA, c.a);
    EXPECT_EQ(item->TextB, c.b);
    // TextC and Value are not read from the text; these are the values a fresh item starts with.
    EXPECT_EQ(item->TextC, "");
    EXPECT_EQ(item->Value, 1);
  }
}

// The parts are joined with commas and parsed again, so none of them may contain a comma. TextC is
// derived from the id, which lets a test see whose value was copied.
std::unique_ptr<TConsortiaLeagueData> league(int32_t id, const char* name, const char* a, const char* b) {
  auto item = ParseConsortiaLeagueData(std::string(name) + "," + a + "," + b);
  item->SetId(id);
  item->SetTextC("c" + std::to_string(id));
  return item;
}

TEST(ConsortiaLeagueData, AddOrUpdateByIdAndByName) {
  TConsortianLeagueCaseData list;
  bool added = false;
  // A null result means the list has taken the item; when an item with the same id exists, its
  // values are updated and the passed item is returned.
  EXPECT_EQ(list.AddOrUpdateById(league(7, "n7", "a7", "b7"), added), nullptr);
  EXPECT_TRUE(added);
  EXPECT_EQ(list.AddOrUpdateById(league(8, "n8", "a8", "b8"), added), nullptr);
  EXPECT_EQ(list.GetItem(1)->ListIndex, 1);

  auto update = league(7, "renamed", "A", "B");
  update->SetText2("second");
  update->SetValue(5);
  std::unique_ptr<TDataBase> back = list.AddOrUpdateById(std::move(update), added);
  EXPECT_FALSE(added);
  ASSERT_NE(back, nullptr);  // the caller keeps its item
  EXPECT_EQ(list.Count(), 2);
  auto* stored = dynamic_cast<TConsortiaLeagueData*>(list.GetItem(0));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Name, "renamed");
  EXPECT_EQ(stored->Text2, "second");
  EXPECT_EQ(stored->Value, 5);
  EXPECT_EQ(stored->TextA, "A");
  EXPECT_EQ(stored->TextC, "c7");
  // The stored object is still the original one, so pointers and positions held by others survive
  // an update.
  EXPECT_NE(stored, back.get());

  // By name, byte for byte: the id is copied over as well.
  back = list.AddOrUpdateByName(league(99, "n8", "x", "y"), added);
  EXPECT_FALSE(added);
  EXPECT_EQ(list.GetItem(1)->Id, 99);
  // N8 differs from n8 in case alone and is therefore a new entry.
  back = list.AddOrUpdateByName(league(100, "N8", "x", "y"), added);
  EXPECT_TRUE(added);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetItem(3), nullptr);

  // The plain list copies only the base fields.
  TDataBaseList plain;
  plain.AddOrUpdateById(league(1, "p", "a", "b"), added);
  plain.AddOrUpdateById(league(1, "q", "changed", "b"), added);
  EXPECT_EQ(dynamic_cast<TConsortiaLeagueData*>(plain.GetItem(0))->TextA, "a");
  EXPECT_EQ(plain.GetItem(0)->Name, "q");

  TDataBase item;
  // The plain list ignores the request and the id stays 0; the league list carries it out.
  plain.SetItemId(item, 4);
  EXPECT_EQ(item.Id, 0);
  list.SetItemId(item, 4);
  EXPECT_EQ(item.Id, 4);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ConsortiaLeagueData, SortByNameTextBOrTextA) {
  struct Case {
    int kind;
    std::vector<int32_t> ids;
  };
  // Kind 1 sorts by Name, 2 by TextB and 3 by TextA; 0 and 4 leave the order alone. The GBK texts
  // compare by byte value, 0x81 before 0xB0 before 0xD5, giving 2, 3, 1.
  const std::vector<Case> cases = {{1, {3, 1, 2}}, {2, {1, 3, 2}}, {3, {2, 3, 1}}, {0, {1, 2, 3}}, {4, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TConsortianLeagueCaseData list;
    bool added;
    list.AddOrUpdateById(league(1, "b", "\xD5\xC5", "a"), added);
    list.AddOrUpdateById(league(2, "c", "\x81\x40", "z"), added);
    list.AddOrUpdateById(league(3, "a", "\xB0\xA1", "m"), added);
    list.Sort(c.kind);
    std::vector<int32_t> ids;
    for (int i = 0; i < list.Count(); ++i) ids.push_back(list.GetItem(i)->Id);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST(ConsortiaLeagueData, SortTakesTheProcessWideLockOnlyForTwoOrMoreItems) {
  TConsortianLeagueCaseData one, two;
  bool added;
  one.AddOrUpdateById(league(1, "b", "", ""), added);
  two.AddOrUpdateById(league(1, "b", "", ""), added);
  two.AddOrUpdateById(league(2, "a", "", ""), added);

  // Holding the lock here makes a sort that needs it wait on its own thread.
  std::unique_lock<std::mutex> held(ConsortiaLeagueSortLock());
  auto single = std::async(std::launch::async, [&] { one.Sort(1); });
  // The long limit only matters on failure; a sort that skips the lock finishes at once.
  EXPECT_EQ(single.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto pair = std::async(std::launch::async, [&] { two.Sort(1); });
  EXPECT_EQ(pair.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // The lock must be released before waiting for the pair, or both threads would wait forever. The
  // wait also ensures the sort is finished before the list is read.
  held.unlock();
  pair.get();
  EXPECT_EQ(two.GetItem(0)->Id, 2);
}

}  // namespace
