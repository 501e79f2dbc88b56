// The guild compete board, the match banners and the guild notice strip on the kit's table
// and hall lists, driven by the engine's tick: which line the window shows when, the rank
// line and its light, the prize roll, the count-down, and the notice's one marquee.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "hall/ConsortiaCompeteSprite.h"
#include "platform/TextCodec.h"
#include "tests/hall/HallTestKit.h"

namespace {

// Puts each sprite into a freshly loaded game and moves it by engine ticks alone, so a state can
// be checked at an exact millisecond. Load or MakeBoard has to run before Tick, which uses the
// game they set up. Standings go in through SetEvolveInfo; what comes out is read from getters,
// from surface pixels and from callbacks that record the rank queries, rank moves and titles. The
// roll's arithmetic is also checked by itself, without a game, at the ends of the 64-bit range.
class ConsortiaCompeteTest : public HallKitTest {
 protected:
  VGameBase& Load() { return LoadGame({"PaiRoom.xml", "Hall.xml"}); }

  TConsortiaCompeteSprite& MakeBoard() {
    VGameBase& g = Load();
    board = g.GetEngine().AddSprite(std::make_unique<TConsortiaCompeteSprite>(g));
    return *board;
  }

  // Runs whole steps until ms is reached, so an ms that is no multiple of step overshoots: 120 at
  // 50 makes three ticks, 150 ms.
  void Tick(int32_t ms, int32_t step = 50) {
    for (int32_t t = 0; t < ms; t += step) game->GetEngine().Tick(static_cast<uint32_t>(step));
  }

  TConsortiaCompeteSprite* board = nullptr;
};

// The rank counts from 0, so 2 is third place, and -1 means no rank. The default score and the
// fixed title are what later checks expect.
TMatchEvolveInfo Standing(const std::string& first, const std::string& second, const std::string& third,
                          int32_t rank, int32_t score = 120) {
  TMatchEvolveInfo info;
  info.FirstText = first;
  info.SecondText = second;
  info.ThirdText = third;
  info.RankIndex = rank;
  info.Score = score;
  info.Title = "guild";
  return info;
}

// The alpha byte of a 32-bit pixel.
uint8_t AlphaAt(AbstractSurface& surface, int32_t x, int32_t y) {
  const TPixelsBuf buf = SurfacePixels(surface);
  uint32_t pixel = 0;
  // The pitch counts bytes per row, and a pixel takes four. Copying avoids reading through a cast
  // pointer; the shift then takes the top byte, so 0x80FF0000 gives 0x80.
  std::memcpy(&pixel, static_cast<const uint8_t*>(buf.Bits) + static_cast<ptrdiff_t>(y) * buf.Pitch + 4 * x, 4);
  return static_cast<uint8_t>(pixel >> 24);
}

// The rows spell out the choice. A blank second text leaves the first text, kind 1, repeating.
// Otherwise kind 2, the second text, repeats alone without a rank, and with one the rank line,
// kind 3, leads. A third text follows it as kind 4, and then first place skips kind 2. Each kind 3
// in view commits one query, each kind 2 reports the title once.
TEST_F(ConsortiaCompeteTest, LinesTakeTurnsByWhatTheStandingHolds) {
  struct Case {
    const char* Name;
    TMatchEvolveInfo Info;
    // The kinds that come into view, in order, and how many rank queries commit meanwhile.
    std::vector<uint8_t> Shown;
    int Commits;
    int TitlesShown;
  };
  const std::vector<Case> cases = {
      {"only the first text", Standing("first", "", "third", 3), {1, 1, 1, 1, 1}, 0, 0},
      {"blank second text counts as none", Standing("first", "  ", "", 3), {1, 1, 1, 1, 1}, 0, 0},
      {"second text without rank", Standing("first", "second", "third", -1), {2, 2, 2, 2, 2}, 0, 5},
      {"rank without third text", Standing("", "second", "", 4), {3, 2, 3, 2, 3}, 3, 2},
      {"first place with third text", Standing("", "second", "third", 0), {3, 4, 3, 4, 3}, 3, 0},
      {"other place with third text", Standing("", "second", "third", 2), {3, 4, 2, 3, 4}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TConsortiaCompeteSprite& b = MakeBoard();
    int commits = 0, queries = 0, titles = 0;
    b.SetOnRankQuery([&](int32_t, bool commit, int32_t&) {
      ++queries;
      if (commit) ++commits;
    });
    b.SetOnTitleShown([&](const std::string& title) {
      EXPECT_EQ(title, "guild");
      ++titles;
    });
    b.SetEvolveInfo(c.Info);
    EXPECT_TRUE(b.GetInTransition());
    // A line slides in over 500 ms and holds 4000 ms: each comes into view 4500 ms after the last.
    std::vector<uint8_t> shown;
    std::vector<int32_t> at;
    int32_t now = 0;
    bool sliding = b.GetInTransition();
    while (shown.size() < c.Shown.size() && now < 30000) {
      Tick(50);
      now += 50;
      // A line counts as shown on the tick its slide ends, so the state from before the tick is
      // kept to compare with.
      if (sliding && !b.GetInTransition()) {
        shown.push_back(b.GetKindShown());
        at.push_back(now);
      }
      sliding = b.GetInTransition();
    }
    EXPECT_EQ(shown, c.Shown);
    for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], 500 + 4500 * static_cast<int32_t>(i));
    EXPECT_EQ(commits, c.Commits);
    EXPECT_EQ(titles, c.TitlesShown);
    if (c.Info.RankIndex == -1 || c.Info.SecondText.find_first_not_of(' ') == std::string::npos) {
      EXPECT_EQ(queries, 0);
    }
  }
}

TEST_F(ConsortiaCompeteTest, WindowSlidesTheNewLineDownAndStopsWithoutText) {
  TConsortiaCompeteSprite& b = MakeBoard();
  EXPECT_TRUE(b.GetLinesStopped());
  b.SetEvolveInfo(Standing("first", "", "", -1));
  EXPECT_EQ(b.GetWindowOffset(), 12);  // the empty previous line first
  // The offsets fit an even slide of 12 px over 500 ms, cut to whole pixels: at 100 ms 12 - 2.4 =
  // 9.6 gives 9, at 400 ms 2.4 gives 2.
  const std::vector<std::pair<int32_t, int32_t>> offsets = {{100, 9}, {250, 6}, {400, 2}, {500, 0}};
  int32_t now = 0;
  for (auto [t, offset] : offsets) {
    Tick(t - now);
    now = t;
    EXPECT_EQ(b.GetWindowOffset(), offset) << t;
  }
  // The window shows the line's pixels, the renderer below it the previous (empty) one.
  bool drawn = false;
  for (int32_t x = 0; x < 60 && !drawn; ++x)
    for (int32_t y = 0; y < 12 && !drawn; ++y) drawn = AlphaAt(*b.GetLineWindow()->GetSurface(), x, y) != 0;
  EXPECT_TRUE(drawn);

  b.SetEvolveInfo(Standing("", "", "", -1));
  EXPECT_TRUE(b.GetLinesStopped());
  const int32_t kept = b.GetWindowOffset();
  Tick(9000);
  EXPECT_EQ(b.GetWindowOffset(), kept);
  EXPECT_EQ(b.GetKindsAvailable(), 0);
}

TEST_F(ConsortiaCompeteTest, RankLineSaysTheMoveAndTheLightSweepsFromTheRight) {
  const std::string head =
      Gbk("{\\\\style=\\c$D3D5E1}本公会第{\\\\style=\\c$ADFD01}3{//}名，成绩：{\\\\style=\\c$ADFD01}120{//}{//}");
  struct Case {
    // Positive is a rise, shown in red, negative a fall, in green. The sign goes into the word, so
    // -3 shows as 3.
    int32_t Change;
    std::string Tail;
    uint8_t Move;  // 0 none
  };
  const std::vector<Case> cases = {
      {2, Gbk("{\\\\style=\\c$D3D5E1}，上升{\\\\style=\\c$0000FF}2{//}名。{//}"), 1},
      {-3, Gbk("{\\\\style=\\c$D3D5E1}，下降{\\\\style=\\c$00FF00}3{//}名。{//}"), 2},
      {0, Gbk("{\\\\style=\\c$D3D5E1}。{//}"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Change);
    TConsortiaCompeteSprite& b = MakeBoard();
    std::vector<bool> commits;
    std::vector<uint8_t> moves;
    // The callback answers through change. The first call, while the line is built, does not
    // commit; the second comes when the line is in view, so a line replaced before that has
    // committed nothing.
    b.SetOnRankQuery([&](int32_t rank, bool commit, int32_t& change) {
      EXPECT_EQ(rank, 2);
      commits.push_back(commit);
      change = c.Change;
    });
    b.SetOnRankMove([&](uint8_t move) { moves.push_back(move); });
    b.SetEvolveInfo(Standing("", "second", "", 2));
    EXPECT_EQ(b.GetCurrentLine(), head + c.Tail);
    EXPECT_EQ(commits, std::vector<bool>{false});
    Tick(500);  // the rank line is in view: asked again, now committing
    EXPECT_EQ(commits, (std::vector<bool>{false, true}));
    EXPECT_EQ(moves, c.Move ? std::vector<uint8_t>{c.Move} : std::vector<uint8_t>{});
    EXPECT_EQ(b.GetLightState(), c.Move ? TConsortiaCompeteSprite::kLightEntering : TConsortiaCompeteSprite::kLightIdle);
  }

  // The sweep of a 60 px light over the 224 px strip, one step each 50 ms.
  TConsortiaCompeteSprite& b = MakeBoard();
  b.SetOnRankQuery([](int32_t, bool, int32_t& change) { change = 1; });
  b.SetEvolveInfo(Standing("", "second", "", 2));
  Tick(500);
  struct Step {
    uint8_t State;
    int32_t Shown;
    int32_t Count;
  };
  std::vector<Step> expected;
  // The light enters in steps of 12 up to its full 60, crosses, and leaves the same way. The
  // crossing takes 14 steps because 224 - 60 = 164 px remain: 13 steps cover 156, the 14th passes
  // the end. The count then stays at 14, even when idle.
  for (int32_t shown = 12; shown < 60; shown += 12) expected.push_back({1, shown, 0});
  expected.push_back({3, 60, 0});
  for (int32_t count = 1; count < 14; ++count) expected.push_back({3, 60, count});
  expected.push_back({2, 60, 14});
  for (int32_t shown = 48; shown > 0; shown -= 12) expected.push_back({2, shown, 14});
  expected.push_back({0, 0, 14});
  // The tick that brought the line into view took the first step already.
  AbstractSurface& strip = *b.GetLightStrip()->GetSurface();
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) Tick(50);
    EXPECT_EQ(b.GetLightState(), expected[i].State);
    EXPECT_EQ(b.GetLightShown(), expected[i].Shown);
    EXPECT_EQ(b.GetLightCount(), expected[i].Count);
    if (i == 0) {  // entering: only the right end lit
      EXPECT_NE(AlphaAt(strip, 223, 18), 0);
      EXPECT_EQ(AlphaAt(strip, 200, 18), 0);
    }
    if (i == 10) {  // crossing, 6 steps in: lit from 92 to 152
      EXPECT_EQ(AlphaAt(strip, 90, 18), 0);
      EXPECT_NE(AlphaAt(strip, 120, 18), 0);
      EXPECT_EQ(AlphaAt(strip, 154, 18), 0);
    }
  }
  Tick(50);
  EXPECT_EQ(AlphaAt(strip, 5, 18), 0);  // idle: the strip blank
}

TEST_F(ConsortiaCompeteTest, PrizeRollsFromTheShownValueInTwoSeconds) {
  TConsortiaCompeteSprite& b = MakeBoard();
  b.SetPrizeNumber(1000);
  EXPECT_EQ(b.GetPrizeNumber()->GetValue(), 1000);
  b.SetPrizeNumber(3000);
  // Halfway through the 2000 ms, 1000 + 2000 / 2 = 2000 shows. The next prize starts a full two
  // seconds again from there, so one second later it is 2000 + 3000 / 2 = 3500.
  Tick(1000);
  EXPECT_EQ(b.GetPrizeNumber()->GetValue(), 2000);
  b.SetPrizeNumber(5000);  // a second prize within the roll: from what shows now
  EXPECT_EQ(b.GetPrizeRoll()->GetStartValue(), 2000);
  Tick(1000);
  EXPECT_EQ(b.GetPrizeNumber()->GetValue(), 3500);
  Tick(1000);
  EXPECT_EQ(b.GetPrizeNumber()->GetValue(), 5000);
  EXPECT_FALSE(b.GetPrizeRoll()->IsRunning());

  // The widest roll the server's values allow: no overflow on the way.
  b.SetPrizeNumber(INT64_MIN);
  Tick(2000);
  b.SetPrizeNumber(INT64_MAX);
  Tick(1000);
  // The distance is 2^64 - 1, more than an int64_t holds. Half of it, cut to a whole number, is
  // 2^63 - 1, and added to INT64_MIN that gives -1.
  EXPECT_EQ(b.GetPrizeNumber()->GetValue(), -1);
  Tick(1000);
  EXPECT_EQ(b.GetPrizeNumber()->GetValue(), INT64_MAX);
}

TEST(NumberRollTest, ValueAtTruncatesLikeTheNarrowFormWhereThatFits) {
  struct Case {
    // The distance travelled is what gets truncated, not the result. That is why the two extreme
    // rows differ by one: rising, the cut falls on the 1999 parts covered and leaves
    // 9223372036854776 to go; falling, it falls on the single part covered, 9223372036854775. No
    // time elapsed gives the start, and a duration of 0 gives the target without dividing.
    int64_t Start, Target, Elapsed, Duration, Value;
  };
  const Case cases[] = {
      {0, 2000, 1, 2000, 1},
      {1000, 0, 1, 3, 667},  // 1000 - 1000 / 3, truncated toward zero
      {-7, 7, 1, 2, 0},
      {INT64_MIN, INT64_MAX, 1999, 2000, INT64_MAX - 9223372036854776},
      {INT64_MAX, INT64_MIN, 1, 2000, INT64_MAX - 9223372036854775},
      {5, 9, 0, 2000, 5},
      {5, 9, 10, 0, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TNumberRollAnimation::ValueAt(c.Start, c.Target, c.Elapsed, c.Duration), c.Value)
        << c.Start << " " << c.Target << " " << c.Elapsed;
}

TEST_F(ConsortiaCompeteTest, CountDownTitleAndSignPulse) {
  TConsortiaCompeteSprite& b = MakeBoard();
  b.SetRemainTime(7'200'000);
  EXPECT_EQ(b.GetCountDown()->GetRemaining(), 7200);
  Tick(3000, 1000);
  EXPECT_EQ(b.GetCountDown()->GetRemaining(), 7197);
  // The nine seconds are set first so that there is a running count for the zero or negative time
  // to end.
  for (int64_t stop : {int64_t{0}, int64_t{-5}}) {
    b.SetRemainTime(9000);
    b.SetRemainTime(stop);
    Tick(3000, 1000);
    EXPECT_EQ(b.GetCountDown()->GetRemaining(), 0) << stop;
  }

  // A title without a picture gives -1, also right after one that had a picture, so the old frame
  // must not stay.
  const std::vector<std::pair<std::string, int>> titles = {
      {"连胜王", 0}, {"大赢家", 1}, {"大胜王", 2}, {"清光王", -1}, {"PK赛", -1}, {"", -1}};
  for (const auto& [title, frame] : titles) {
    b.SetTitle(Gbk(title));
    EXPECT_EQ(b.GetTitleSprite()->GetFrameIndex(), frame) << title;
  }

  // The glow: in over 200 ms, out over 200 ms, resting 500 ms.
  TMatchTagFlareAnimation& fresh = *MakeBoard().GetSignPulse();
  // Phase 0 rises, 1 falls, 2 rests, and 900 ms make a round. At 100 ms 255 x 100 / 200 is cut to
  // 127; at 300 ms the same 127 is taken from 255, leaving 128.
  const std::vector<std::tuple<int32_t, uint8_t, uint8_t>> phases = {
      {100, 127, 0}, {200, 255, 1}, {300, 128, 1}, {400, 0, 2}, {850, 0, 2}, {900, 0, 0}, {1000, 127, 0}};
  int32_t now = 0;
  for (auto [t, alpha, phase] : phases) {
    Tick(t - now);
    now = t;
    EXPECT_EQ(fresh.GetGlowAlpha(), alpha) << t;
    EXPECT_EQ(fresh.GetPhase(), phase) << t;
  }
}

TEST_F(ConsortiaCompeteTest, BannerFlaresForItsTimeAndZeroChangesNothing) {
  VGameBase& g = Load();
  TMatchStartSprite* banner =
      g.GetEngine().AddSprite(std::make_unique<TMatchStartSprite>(g.GetClips().GetClip("MatchStart"), 200));
  EXPECT_FALSE(banner->GetBase()->GetVisible());
  for (int64_t ms : {int64_t{0}, int64_t{-100}}) {
    banner->StartFlare(ms);
    Tick(100);
    EXPECT_FALSE(banner->GetBase()->GetVisible());
    EXPECT_TRUE(banner->GetFlare()->IsFlareStopped());
  }
  banner->StartFlare(2000);
  EXPECT_TRUE(banner->GetBase()->GetVisible());
  // Unlike the sign's glow this one has no rest: a round is 400 ms, so 500 ms shows the same 127
  // as 100 ms.
  const std::vector<std::pair<int32_t, uint8_t>> alphas = {{100, 127}, {200, 255}, {300, 128}, {400, 0}, {500, 127}};
  int32_t now = 0;
  for (auto [t, alpha] : alphas) {
    Tick(t - now);
    now = t;
    EXPECT_EQ(banner->GetGlow()->GetClipAlpha(), alpha) << t;
  }
  Tick(2000 - now);
  EXPECT_FALSE(banner->GetBase()->GetVisible());
  EXPECT_EQ(banner->GetGlow()->GetClipAlpha(), 0);
}

TEST_F(ConsortiaCompeteTest, NoticeStripRunsOneMarqueeForTheLatestText) {
  VGameBase& g = Load();
  TConsortiaAffiche* strip = g.GetEngine().AddSprite(std::make_unique<TConsortiaAffiche>(g));
  EXPECT_EQ(strip->GetWindowLength(), 37);
  EXPECT_EQ(strip->GetLabel()->GetWidth(), 37 * 16);
  EXPECT_EQ(strip->GetMarquee(), nullptr);

  strip->SetText(Gbk("公会公告：今晚八点公会赛"));
  AbstractAnimation* first = strip->GetMarquee();
  ASSERT_NE(first, nullptr);
  // The same text again must leave the running marquee alone, so the pointer is compared. A
  // different text replaces it, and the count of 1 shows that the old one does not run on beside
  // it.
  strip->SetText(Gbk("公会公告：今晚八点公会赛"));
  EXPECT_EQ(strip->GetMarquee(), first);
  EXPECT_EQ(strip->GetLabel()->AnimationCount(), 1);

  strip->SetText(Gbk("新的公告"));
  Tick(400);
  EXPECT_EQ(strip->GetLabel()->AnimationCount(), 1);
  EXPECT_EQ(strip->GetLastText(), Gbk("新的公告"));
  // A short text fits the window: shown whole, never rolled.
  EXPECT_EQ(strip->GetLabel()->GetCaption(), Gbk("新的公告"));
}

}  // namespace
