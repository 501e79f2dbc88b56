/*
 * Tests the pet shown at the table from the bottom up: the cache of a kind's motions and sounds,
 * the coin effect, then the pet sprite that plays them. The fixtures write a small kind to disk,
 * and the sprite tests load a game and tick it in 10 ms steps while they watch the frame's clip,
 * the sounds played and the two callbacks. The pet queues its animations as chains, and the rule
 * behind many of the tests is that a tag handed in comes back exactly once. The cache is shared by
 * the whole process, so it is emptied around each test, after the game whose sprites use its clips
 * has gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "table/PetMotiveSprite.h"
#include "table/PetsMotiveList.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/SoundFixtures.h"
#include "tests/table/TableTestKit.h"
#include "widgets/MemoSprite.h"

namespace {

// Hands out the values a test scripts, then fixed ones.
class ScriptedRandom : public TRandomGenerator {
 public:
  ScriptedRandom() : TRandomGenerator(1) {}
  int32_t Random(int32_t n) override {
    if (ints.empty()) return 0;
    const int32_t v = ints.front();
    ints.pop_front();
    // The modulo keeps a scripted value inside the range asked for, e.g. 5 with n = 2 gives 1. A
    // range of 0 or less gives 0 but still uses up one scripted value.
    return n > 0 ? v % n : 0;
  }
  double RandomReal() override {
    if (reals.empty()) return fallback;
    const double v = reals.front();
    reals.pop_front();
    return v;
  }
  std::deque<int32_t> ints;
  std::deque<double> reals;
  double fallback = 0.9;
};

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

// Names the motions a full kind has; the sprite looks its clips up by these names.
const char* const kMotions[] = {"active", "dead", "eat", "talk", "upgrade", "spitmoney", "runout"};

std::string pngOf(uint32_t width, uint32_t height) {
  TPngFixture png;
  png.Width = width;
  png.Height = height;
  // Three bytes per pixel, all mid-grey: 80 x 30 takes 7200 bytes. Widening the first factor makes
  // the whole product run in size_t.
  png.Rows.assign(static_cast<size_t>(width) * height * 3, 0x80);
  return WritePng(png);
}

class PetResourcesTest : public TableKitTest {
 protected:
  void SetUp() override {
    TableKitTest::SetUp();
    // The cache outlives a single test, so a kind loaded by an earlier one would otherwise hide
    // the files written here.
    FreePetsMotiveList();
  }
  void TearDown() override {
    // The pets go before the motions they show; the sound players before the recording
    // backend does.
    game.reset();
    FreePetsMotiveList();
    TableKitTest::TearDown();
  }

  // The kind's resource list with every motion as a 4-cell clip of 20 x 30 (gbkKind is GBK).
  void WriteKindList(const std::string& gbkKind, const std::vector<std::string>& motions) {
    std::string xml = "<Pet><surfacelist><surface name=\"body\" filename=\"body.png\" transparent=\"1\"/>"
                      "</surfacelist><bitmapcliplist>";
    for (const std::string& m : motions) xml += "<c name=\"" + m + "\" rows=\"1\" cols=\"4\" surface=\"body\"/>";
    xml += "</bitmapcliplist></Pet>";
    writeFile(ClientPath(PetKindFile(gbkKind, ".xml")), xml);
    writeFile(ClientPath("pic\\Pet\\" + gbkKind + "\\body.png"), pngOf(80, 30));
  }
  // Writes the sound list and its files, with two gaps left on purpose: petEmpty has no value, and
  // gone.wav is named but not written.
  void WriteKindSounds(const std::string& gbkKind) {
    writeFile(ClientPath(PetKindFile(gbkKind, "Sound.vol")),
                   "[general]\r\npetAdvance=adv.wav\r\npetDead=dead.wav\r\npetEat0=eat0.wav\r\npetEat1=eat1.wav\r\n"
                   "petSpeak0=speak0.wav\r\npetSpeak1=speak1.wav\r\npetSpitMoney=spit.wav\r\npetEmpty=\r\n"
                   "petGone=gone.wav\r\n");
    for (const char* f : {"adv", "dead", "eat0", "eat1", "speak0", "speak1", "spit"})
      writeFile(ClientPath("pic\\Pet\\" + gbkKind + "\\" + f + ".wav"), BuildWav(8000, 80));
  }
  void WriteKind(const std::string& gbkKind) {
    WriteKindList(gbkKind, {std::begin(kMotions), std::end(kMotions)});
    WriteKindSounds(gbkKind);
  }
  // The names of the sounds played, in order.
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const SoundLog::Play& p : sounds.Log().Plays) names.push_back(p.Name);
    return names;
  }

  // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole life
  // of the sound managers.
  RecordingSoundBackendScope sounds;
};

// The cache must hand out the same object on each request, because running sprites keep pointers
// to its clips. A motion that is not in the list gives null.
TEST_F(PetResourcesTest, OneDocumentAndSoundManagerPerKindForTheRun) {
  WriteKind("K");
  TPetsMotiveList& cache = PetsMotiveList();
  TPetAnimationXmlFileDoc* doc = cache.GetDoc("K");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(cache.GetDoc("K"), doc);
  EXPECT_EQ(doc->GetFileName(), "pic\\Pet\\K\\K.xml");
  for (const char* m : kMotions) EXPECT_NE(doc->FindClip(m), nullptr) << m;
  EXPECT_EQ(doc->FindClip("sleep"), nullptr);
  TPetSoundManager* sound = cache.GetSound("K");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(cache.GetSound("K"), sound);
  EXPECT_EQ(cache.DocCount(), 1);
  EXPECT_EQ(cache.SoundCount(), 1);
}

// A miss is not remembered: kind Q is null at first and found once its files exist. A list that
// fails to load is reported by path and not stored.
TEST_F(PetResourcesTest, AMissingListIsLookedForAgainAndABrokenOneIsNotKept) {
  TPetsMotiveList& cache = PetsMotiveList();
  EXPECT_EQ(cache.GetDoc("Q"), nullptr);
  EXPECT_EQ(cache.GetSound("Q"), nullptr);
  EXPECT_EQ(cache.DocCount(), 0);
  WriteKind("Q");
  EXPECT_NE(cache.GetDoc("Q"), nullptr);
  EXPECT_NE(cache.GetSound("Q"), nullptr);

  writeFile(ClientPath(PetKindFile("B", ".xml")), "<Pet><surfacelist><surface name=\"x\"/></surfacelist></Pet>");
  DebugOutputCapture log;
  EXPECT_EQ(cache.GetDoc("B"), nullptr);
  // The one document counted is Q's; the broken B has added none.
  EXPECT_EQ(cache.DocCount(), 1);
  EXPECT_TRUE(log.Contains("pic\\Pet\\B\\B.xml"));
}

// The kind becomes part of a file path, so anything with a separator, a colon or only dots is
// refused before the disk is touched.
TEST_F(PetResourcesTest, OnlyAPlainKindBecomesAPath) {
  // Files a path-like kind could reach: none of them may be read.
  WriteKind("K");
  // This is the very file the kind ".." would lead to: the folder is "..", and ".." plus ".xml"
  // gives "...xml". If the check let it through, there would be something to read.
  writeFile(ClientPath("pic\\Pet\\..\\...xml"), "<Pet/>");
  TPetsMotiveList& cache = PetsMotiveList();
  for (const char* kind : {"", ".", "..", "a/b", "a\\b", "C:x", "K\\..\\K", "/K"}) {
    EXPECT_FALSE(IsPetKindUsable(kind)) << kind;
    EXPECT_EQ(cache.GetDoc(kind), nullptr) << kind;
    EXPECT_EQ(cache.GetSound(kind), nullptr) << kind;
  }
  // Characters outside ASCII are allowed in a kind; the check must not take their GBK bytes for
  // path signs.
  const std::string gbkKind = Gbk("小龙");
  EXPECT_TRUE(IsPetKindUsable(gbkKind));
  WriteKind(gbkKind);
  ASSERT_NE(cache.GetDoc(gbkKind), nullptr);
  EXPECT_NE(cache.GetDoc(gbkKind)->FindClip("eat"), nullptr);
  EXPECT_NE(cache.GetSound(gbkKind), nullptr);
}

TEST_F(PetResourcesTest, SoundKeysWithTheirRandomDigitAndMissingOnesSilent) {
  WriteKind("K");
  TPetSoundManager* sound = PetsMotiveList().GetSound("K");
  ASSERT_NE(sound, nullptr);
  ScriptedRandom random;
  // Used in order: 0 and 1 by the two key lookups, then 1 by the speech and 0 by the eating, hence
  // speak1 and eat0 below.
  random.ints = {0, 1, 1, 0};
  EXPECT_EQ(TPetSoundManager::RandomSoundKey("petEat", random), "petEat0");
  EXPECT_EQ(TPetSoundManager::RandomSoundKey("petEat", random), "petEat1");
  sound->PlaySpeak(random);
  sound->PlayEat(random);
  sound->PlayAdvance();
  sound->PlayDead();
  sound->PlaySpitMoney();
  // An empty value, a value naming a missing file, a missing key: nothing.
  sound->PlayFile(sound->ReadSound("petEmpty"));
  sound->PlayFile(sound->ReadSound("petGone"));
  sound->PlayFile(sound->ReadSound("petNone"));
  EXPECT_EQ(Played(), (std::vector<std::string>{"pic\\Pet\\K\\speak1.wav", "pic\\Pet\\K\\eat0.wav",
                                                "pic\\Pet\\K\\adv.wav", "pic\\Pet\\K\\dead.wav",
                                                "pic\\Pet\\K\\spit.wav"}));
}

// Up to 100 coins there is one for each unit begun; beyond that the count grows more slowly, so
// 105 units give 101 coins, and it stops at 500. A unit or amount of 0 or less still gives one
// coin. The rows near INT64_MAX need a rounding that does not add to the amount, since amount +
// unit - 1 would overflow.
TEST(SpitMoneyTest, CoinCountsAndDurations) {
  struct Count {
    int64_t unit, amount;
    int32_t coins;
  };
  const Count counts[] = {
      {100, 10500, 101}, {100, 1000000, 500}, {100, 1, 1},     {0, 500, 1},        {-5, 500, 1},
      {100, 0, 1},       {100, -300, 1},      {100, 10000, 100}, {100, 10100, 100}, {1, INT64_MAX, 500},
      {INT64_MAX, INT64_MAX, 1},             {INT64_MAX - 1, INT64_MAX, 2},
  };
  for (const Count& c : counts) EXPECT_EQ(SpitCoinCount(c.unit, c.amount), c.coins) << c.unit << " " << c.amount;
  struct Duration {
    int32_t coins, ms;
  };
  // The coin count is held between 1 and 500 first: 0 lasts as long as 1, and 9999 as long as 500.
  const Duration durations[] = {{1, 216}, {5, 415}, {100, 3200}, {101, 3232}, {500, 12000}, {0, 216}, {9999, 12000}};
  for (const Duration& d : durations) EXPECT_EQ(SpitMoneyDuration(d.coins), d.ms) << d.coins;
}

// Y grows downwards, so a negative VY rises. From y 30 at -0.2 with gravity 0.0002 the coin climbs
// 0.2 x 0.2 / 0.0004 = 100 and turns near y -70 after about 1000 ms, then falls to its ground at
// 60.
TEST(SpitMoneyTest, ACoinRisesFallsToItsGroundAndBouncesWeakerEachTime) {
  TSpitMoneySprite::TCoin coin;
  coin.Y = 30;
  coin.VX = -0.05;
  coin.VY = -0.2;
  coin.Ground = 60;
  coin.Gravity = 0.0002;
  double lowest = coin.Y;
  int bounces = 0;
  for (int t = 0; t < 6000; ++t) {
    const double vxBefore = coin.VX;
    TSpitMoneySprite::MoveCoin(coin, 1);
    lowest = std::min(lowest, coin.Y);
    EXPECT_LE(coin.Y, coin.Ground + 1e-9);
    // The sideways speed changes only at a bounce, where it drops to a quarter, so a change here
    // counts one.
    if (coin.VX != vxBefore) {
      ++bounces;
      EXPECT_DOUBLE_EQ(coin.VX, vxBefore * 0.25);
    }
  }
  EXPECT_LT(lowest, 30.0);  // it rose first
  EXPECT_GE(bounces, 2);

  // One long move bounces at most seven times and drops the rest of the time.
  TSpitMoneySprite::TCoin fast;
  fast.Y = 60;
  fast.VX = 1;
  fast.VY = -0.01;
  fast.Ground = 60;
  fast.Gravity = 0.01;
  // Each bounce is shorter than the last, so a long step could hold a great many of them; the cap
  // bounds the work of one call. Seven quarterings of 1 leave 1/16384.
  TSpitMoneySprite::MoveCoin(fast, 1e9);
  EXPECT_DOUBLE_EQ(fast.VX, std::pow(0.25, 7));
}

// Five coins give a launch time of 415 ms. The sprite outlives that by 2500 ms so that the last
// coins can land, then removes itself from the engine.
TEST_F(PetResourcesTest, TheEffectLaunchesEvenlyAndDiesTwoAndAHalfSecondsAfterItsDuration) {
  LoadGame({"PaiRoom.xml", "pic\\Pet\\Pet.xml"});
  ScriptedRandom random;
  random.fallback = 0.5;
  auto* effect = game->GetEngine().AddSprite(
      std::make_unique<TSpitMoneySprite>(game->GetSurfaces().GetSurface("petjinbi", 1, 1, true), true, 5, &random));
  const std::weak_ptr<const void> life = effect->GetLifeToken();
  EXPECT_EQ(effect->GetDuration(), 415);
  EXPECT_EQ(effect->GetTotalTime(), 1415);
  Run(100);
  EXPECT_EQ(effect->GetActiveCount(), 0);  // not started
  effect->Start();
  Run(170);
  // 850 div 415 is 2, so two coins are out after 170 ms; at 470 ms the launch time is over and all
  // five are.
  EXPECT_EQ(effect->GetActiveCount(), 2);  // 5 x 170 div 415
  // Mirrored: the coins fly right; each started at y 30 and is rising or back on the ground.
  for (int i = 0; i < 2; ++i) EXPECT_GT(effect->GetCoins()[static_cast<size_t>(i)].X, 0);
  Run(300);
  EXPECT_EQ(effect->GetActiveCount(), 5);
  Run(2400);
  // 2870 ms since the start, short of 415 + 2500 = 2915; the next run passes it. From then on only
  // the token may be asked, as `effect` dangles.
  EXPECT_FALSE(life.expired());
  Run(200);
  EXPECT_TRUE(life.expired());
}

// ---- The pet --------------------------------------------------------------------------------

class PetSpriteTest : public PetResourcesTest {
 protected:
  void SetUp() override {
    PetResourcesTest::SetUp();
    WriteKind("K");
    LoadGame({"PaiRoom.xml", "pic\\Pet\\Pet.xml"});
  }
  void TearDown() override {
    // The engine owns the sprite and the base class frees the game, so the bare pointer is dropped
    // first.
    pet = nullptr;
    PetResourcesTest::TearDown();
  }

  // Puts a fresh pet into the engine, which owns it from then on; `pet` only points to it. A test
  // that calls this repeatedly must kill the earlier pet itself. Experience is 10 of 100 and the
  // grade 3, the starting point for the upgrade tests.
  TPetMotiveSprite& Make(uint8_t state = kPetStateNormal, bool own = true) {
    auto sprite = std::make_unique<TPetMotiveSprite>(*game, &random);
    pet = game->GetEngine().AddSprite(std::move(sprite));
    TtagPetInfo info;
    info.OwnerName = "me";
    info.PetName = "Bobo";
    info.Kind = "K";
    info.State = state;
    info.Experience = 10;
    info.ExperienceMax = 100;
    info.Grade = 3;
    info.Scale = 1.0;
    pet->SetData(info);
    pet->SetOwn(own);
    pet->SetOnShown([this](TPetEx* tag) { shown.push_back(tag); });
    pet->SetOnMoney([this](const std::string& owner, int64_t amount) {
      money.push_back(owner + " " + std::to_string(amount));
    });
    return *pet;
  }
  // Ticks until the pet is idle (at most limit ms); the time it took.
  int RunUntilIdle(int limit = 30000) {
    int t = 0;
    // The limit keeps a pet that never comes to rest from hanging the test.
    while (pet->IsRunning() && t < limit) {
      Run(10);
      t += 10;
    }
    return t;
  }
  // Clips are compared by address, which works because the cache keeps a single document for the
  // kind.
  VBitmapClip* Clip(const char* motion) { return PetsMotiveList().GetDoc("K")->FindClip(motion); }
  // Runs, noting each clip the frame takes, without repeats in a row.
  std::vector<VBitmapClip*> TraceClips(int total) {
    std::vector<VBitmapClip*> clips;
    for (int t = 0; t < total; t += 10) {
      Run(10);
      VBitmapClip* c = pet->GetFrame()->GetClip();
      // Samples every 10 ms and merges equal neighbours, so a motion that follows itself directly
      // appears once.
      if (c != nullptr && (clips.empty() || clips.back() != c)) clips.push_back(c);
    }
    return clips;
  }

  ScriptedRandom random;
  TPetMotiveSprite* pet = nullptr;
  std::vector<TPetEx*> shown;
  std::vector<std::string> money;
  // The tags are only told apart by address; their contents play no part.
  TPetEx tagA{TtagPetInfo{}, nullptr, nullptr};
  TPetEx tagB{TtagPetInfo{}, nullptr, nullptr};
};

// A new pet is built with its data but stays hidden until a chain runs. The own look has the grade
// tag right under the experience bar; for another player's pet the bar is hidden and the tag takes
// its place.
TEST_F(PetSpriteTest, BuiltHiddenAndTheOtherLookMovesTheGradeUp) {
  TPetMotiveSprite& p = Make();
  EXPECT_FALSE(p.GetNamePlate()->GetVisible());
  EXPECT_FALSE(p.GetFrame()->GetVisible());
  EXPECT_FALSE(p.GetBubble()->GetVisible());
  EXPECT_EQ(p.GetNameLabel()->GetCaption(), "Bobo");
  EXPECT_EQ(p.GetGradeNumber()->GetValue(), 3);
  EXPECT_EQ(p.GetExperienceBar()->GetMax(), 100);
  EXPECT_EQ(p.GetExperienceBar()->GetPosition(), 10);
  EXPECT_DOUBLE_EQ(p.GetFrame()->GetZoomX(), 1.0);
  const int32_t ownTagY = p.GetGradeTag()->GetY();
  EXPECT_EQ(ownTagY, p.GetExperienceBar()->GetY() + p.GetExperienceBar()->GetHeight());
  p.SetOwn(false);
  EXPECT_FALSE(p.GetExperienceBar()->GetVisible());
  EXPECT_EQ(p.GetGradeTag()->GetY(), p.GetExperienceBar()->GetY());
  EXPECT_EQ(p.GetGradeNumber()->GetY(), p.GetGradeTag()->GetY() + 1);
  EXPECT_EQ(p.GetNamePlate()->GetSurface(), game->GetSurfaces().GetSurface("petothernameback", 1, 1, true));
}

// The run-in and the run-out use the same clip, so "runout" stands at both ends of the trace. With
// nothing scripted the random digit is 0, hence speak0.
TEST_F(PetSpriteTest, AChainFromIdleRunsInThenRunsOutAndHides) {
  TPetMotiveSprite& p = Make();
  p.Activate();
  EXPECT_TRUE(p.IsRunning());
  const std::vector<VBitmapClip*> clips = TraceClips(6000);
  EXPECT_EQ(clips, (std::vector<VBitmapClip*>{Clip("runout"), Clip("active"), Clip("runout")}));
  EXPECT_FALSE(p.IsRunning());
  EXPECT_FALSE(p.GetFrame()->GetVisible());
  EXPECT_FALSE(p.GetNamePlate()->GetVisible());
  EXPECT_EQ(Played(), std::vector<std::string>{"pic\\Pet\\K\\speak0.wav"});
}

// Small talk is dropped, not queued, while something more important plays, so the queue stays at
// 0.
TEST_F(PetSpriteTest, SayRandomOrShowIdleWhileBusyChangesNothing) {
  TPetMotiveSprite& p = Make();
  p.Hungry();
  p.SayRandom();
  p.ShowIdle();
  EXPECT_EQ(p.QueuedCount(), 0);
  RunUntilIdle();
  // Idle again: it talks.
  p.SayRandom();
  EXPECT_TRUE(p.IsRunning());
}

TEST_F(PetSpriteTest, AnEggOrNoPetMovesWithoutBubbleOrSound) {
  for (uint8_t state : {kPetStateEgg, kPetStateNone}) {
    TPetMotiveSprite& p = Make(state);
    p.SayRandom();
    bool bubble = false;
    for (int t = 0; t < 5000; t += 10) {
      Run(10);
      bubble = bubble || p.GetBubble()->GetVisible();
    }
    EXPECT_FALSE(bubble) << int{state};
    EXPECT_TRUE(sounds.Log().Plays.empty()) << int{state};
    EXPECT_FALSE(p.IsRunning());
    // The next round makes another pet, so this one is killed and the engine ticked once to let it
    // go.
    p.Kill();
    Run(10);
  }
}

// An eat that has to wait holds back its tag and money until its own chain begins, so the table's
// figures change when the pet is seen eating. If the chain is dropped before that, both are
// reported at once and not lost.
TEST_F(PetSpriteTest, AQueuedEatReportsAtItsOwnHeadAndAStopAllBeforeItStartsReportsAtOnce) {
  TPetMotiveSprite& p = Make();
  p.Activate();
  p.Eat(&tagA, 500);
  EXPECT_EQ(p.QueuedCount(), 1);
  // The activation's chain (run-in, active) is about 2.5 s; the eat reports after it.
  int reportedAt = -1;
  for (int t = 10; t <= 6000 && reportedAt < 0; t += 10) {
    Run(10);
    if (!shown.empty()) reportedAt = t;
  }
  // Well after the call, so the report waited for the activation and was not made on queueing.
  EXPECT_GT(reportedAt, 2000);
  EXPECT_EQ(shown, std::vector<TPetEx*>{&tagA});
  EXPECT_EQ(money, std::vector<std::string>{"me 500"});
  RunUntilIdle();
  EXPECT_EQ(shown.size(), 1u);

  shown.clear();
  money.clear();
  p.Activate();
  p.Eat(&tagB, 0);
  p.StopAll();
  // The animated eat's money event is raised also for 0.
  EXPECT_EQ(shown, std::vector<TPetEx*>{&tagB});
  EXPECT_EQ(money, std::vector<std::string>{"me 0"});
  EXPECT_FALSE(p.IsRunning());
  // Long enough for both dropped chains to have played, had StopAll left them; no second report
  // may come.
  Run(8000);
  EXPECT_EQ(shown.size(), 1u);
}

// Queues an upgrade, a spit and an untagged eat, then cuts them off in a different way each time.
// The caller waits for its tags, so each must return once and in order, even when the pet loses
// its owner or is freed. A null tag is not reported.
TEST_F(PetSpriteTest, EveryTagComesBackOnceHoweverItsChainEnds) {
  struct Case {
    const char* what;
    std::function<void(TPetMotiveSprite&)> cut;
    int runFirst;
  };
  const Case cases[] = {
      {"played out", [](TPetMotiveSprite&) {}, 0},
      {"stopped mid-way", [](TPetMotiveSprite& p) { p.StopAll(); }, 1500},
      {"finished", [](TPetMotiveSprite& p) { p.Finish(nullptr, 0); }, 300},
      {"owner gone", [](TPetMotiveSprite& p) { p.SetData(TtagPetInfo{}); }, 700},
      {"freed mid-way", [](TPetMotiveSprite& p) { p.Kill(); }, 900},
  };
  for (const Case& c : cases) {
    shown.clear();
    TPetMotiveSprite& p = Make();
    const std::weak_ptr<const void> life = p.GetLifeToken();
    // The three numbers are experience, its maximum and the grade.
    const std::array<int32_t, 3> before{10, 100, 3}, after{40, 120, 4};
    p.Upgrade(&tagA, before, after, 1.0, 1.5);
    p.SpitMoney(&tagB, 100, 700);
    p.Eat(nullptr, 5);
    Run(c.runFirst);
    c.cut(p);
    Run(25000);
    EXPECT_EQ(shown, (std::vector<TPetEx*>{&tagA, &tagB})) << c.what;
    // The pet may already have been freed by the cut, so the token is asked before `p` is touched.
    if (!life.expired()) {
      p.Kill();
      Run(10);
    }
  }
}

// Checks the order of the steps: the gain number, the upgrade motion, the zoom, then the report.
// The caller gets its tag only when the new size has been reached.
TEST_F(PetSpriteTest, AnOwnUpgradeShowsTheGainThenAdvancesThenZoomsAndOnlyThenReports) {
  TPetMotiveSprite& p = Make();
  const std::array<int32_t, 3> before{90, 100, 3}, after{20, 120, 4};
  p.Upgrade(&tagA, before, after, 1.0, 2.0);
  bool gainShown = false;
  int advanceAt = -1, reportedAt = -1;
  for (int t = 10; t <= 8000; t += 10) {
    Run(10);
    for (int i = 0; i < p.GetNamePlate()->GetChildren().Count(); ++i)
      if (auto* holder = p.GetNamePlate()->GetChildren().GetItem(i); holder->GetVisible() &&
                                                                    holder->GetChildren().Count() == 1)
        if (auto* number = dynamic_cast<VBmpNumberSprite*>(holder->GetChildren().GetItem(0))) {
          gainShown = true;
          EXPECT_EQ(number->GetValue(), 30);  // 20 + 100 - 90 across the grade
          // No upgrade clip has been seen up to now, so the gain has gone before the advance
          // begins.
          EXPECT_LT(advanceAt, 0);
        }
    if (advanceAt < 0 && p.GetFrame()->GetClip() == Clip("upgrade")) advanceAt = t;
    if (reportedAt < 0 && !shown.empty()) reportedAt = t;
  }
  EXPECT_TRUE(gainShown);
  ASSERT_GT(advanceAt, 0);
  // The motion and the zoom together take more than 1960 ms, and the tag may not come back sooner.
  EXPECT_GT(reportedAt, advanceAt + 1960);
  EXPECT_DOUBLE_EQ(p.GetFrame()->GetZoomX(), PetScaleFactor(2.0));
  EXPECT_EQ(Played(), std::vector<std::string>{"pic\\Pet\\K\\adv.wav"});
  EXPECT_EQ(shown, std::vector<TPetEx*>{&tagA});
}

// The experience bar is hidden for another player's pet, so no gain number may be added to the
// plate, checked on each step.
TEST_F(PetSpriteTest, AnotherPetsUpgradeShowsNoGain) {
  TPetMotiveSprite& p = Make(kPetStateNormal, false);
  const std::array<int32_t, 3> before{10, 100, 3}, after{60, 100, 3};
  p.Upgrade(&tagA, before, after, 1.0, 1.0);
  for (int t = 0; t < 3000; t += 10) {
    Run(10);
    EXPECT_EQ(p.GetNamePlate()->GetChildren().Count(), 4);  // label, bar, tag, grade: nothing more
  }
  EXPECT_EQ(shown, std::vector<TPetEx*>{&tagA});
}

// No time is run here: each call must apply its end state and make its reports before it returns.
// Motions that only entertain do nothing and leave the pet idle.
TEST_F(PetSpriteTest, WithAnimationOffEverythingCompletesAtOnce) {
  TPetMotiveSprite& p = Make();
  p.SetAnimated(false);
  p.Eat(&tagA, 500);
  EXPECT_EQ(shown, std::vector<TPetEx*>{&tagA});
  EXPECT_EQ(money, std::vector<std::string>{"me 500"});
  EXPECT_FALSE(p.GetFrame()->GetVisible());
  p.SpitMoney(&tagB, 100, 0);
  EXPECT_EQ(shown, (std::vector<TPetEx*>{&tagA, &tagB}));
  // Unlike the animated eat, which reports even 0, this spit of 0 raises no money event.
  EXPECT_EQ(money.size(), 1u);  // nothing for 0
  const std::array<int32_t, 3> before{10, 100, 3}, after{5, 150, 4};
  p.Upgrade(&tagA, before, after, 1.0, 3.0);
  EXPECT_EQ(p.GetGradeNumber()->GetValue(), 4);
  EXPECT_EQ(p.GetExperienceBar()->GetMax(), 150);
  EXPECT_DOUBLE_EQ(p.GetFrame()->GetZoomX(), PetScaleFactor(3.0));
  EXPECT_EQ(shown.size(), 3u);
  p.Activate();
  p.SayRandom();
  EXPECT_FALSE(p.IsRunning());
  EXPECT_TRUE(sounds.Log().Plays.empty());
}

// A carriage return starts a new line, so three of them give four lines. The bubble keeps its
// largest height, so a short text after a long one does not make it jump.
TEST_F(PetSpriteTest, TheBubbleShowsOneLinePerReturnAndGrowsButNeverShrinks) {
  TPetMotiveSprite& p = Make();
  const int32_t start = p.GetBubble()->GetHeight();
  p.ShowSpeech("one");
  EXPECT_EQ(p.GetBubble()->GetHeight(), start);
  EXPECT_EQ(p.GetMemo()->GetDocument().GetLineCount(), 1);
  p.ShowSpeech("one\rtwo\rthree\rfour");
  EXPECT_EQ(p.GetMemo()->GetDocument().GetLineCount(), 4);
  const int32_t grown = p.GetBubble()->GetHeight();
  EXPECT_GT(grown, start);
  // The bottom edge stays 10 pixels below the frame's top, so a taller bubble grows upwards.
  EXPECT_EQ(p.GetBubble()->GetY(), p.GetFrame()->GetY() - grown + 10);
  p.ShowSpeech("x");
  EXPECT_EQ(p.GetBubble()->GetHeight(), grown);
}

TEST_F(PetSpriteTest, AnAnimationQueuedDuringTheRunOutFollowsItWithoutANewRunIn) {
  TPetMotiveSprite& p = Make();
  p.Hungry();
  // Until the run-out has begun.
  std::vector<VBitmapClip*> clips;
  // The third clip change marks the start of the run-out, the moment at which the next animation
  // has to be queued.
  for (int t = 0; t < 6000 && clips.size() < 3; t += 10) {
    Run(10);
    VBitmapClip* c = p.GetFrame()->GetClip();
    if (c && (clips.empty() || clips.back() != c)) clips.push_back(c);
  }
  ASSERT_EQ(clips, (std::vector<VBitmapClip*>{Clip("runout"), Clip("talk"), Clip("runout")}));
  p.Die();
  const std::vector<VBitmapClip*> after = TraceClips(6000);
  // The trace starts in the run-out still playing, and the death follows it. Nothing comes after
  // "dead", as a dead pet does not walk off.
  EXPECT_EQ(after, (std::vector<VBitmapClip*>{Clip("runout"), Clip("dead")}));
  // Dead: hidden, without a run-out.
  EXPECT_FALSE(p.GetFrame()->GetVisible());
  EXPECT_FALSE(p.IsRunning());
}

// A kind whose list cannot be had, whether absent or refused as a path, falls back to the game's
// own clip. The eat still runs its course and returns its tag, only without sound.
TEST_F(PetSpriteTest, AKindWithoutItsListPlaysTheDefaultMotionSilently) {
  TPetMotiveSprite& p = Make();
  TtagPetInfo info = p.GetInfo();
  for (const char* kind : {"Nope", "..", "K/../K"}) {
    info.Kind = kind;
    p.SetData(info);
    EXPECT_EQ(p.MotionClip("eat"), game->GetClips().GetClip("petDefault")) << kind;
  }
  p.Eat(&tagA, 1);
  RunUntilIdle();
  EXPECT_TRUE(sounds.Log().Plays.empty());
  EXPECT_EQ(shown.size(), 1u);
}

// The coin effect is made together with the chain but started by it, so the coins do not fly while
// the pet is still running in.
TEST_F(PetSpriteTest, SpittingThrowsTheCoinsWhileTheSpitMotionPlays) {
  TPetMotiveSprite& p = Make();
  p.SetMirrored(true);
  p.SpitMoney(&tagA, 100, 10500);
  TSpitMoneySprite* effect = nullptr;
  for (int i = 0; i < p.GetChildren().Count(); ++i)
    if (auto* e = dynamic_cast<TSpitMoneySprite*>(p.GetChildren().GetItem(i))) effect = e;
  ASSERT_NE(effect, nullptr);
  // 10500 at 100 a coin gives 101 coins, which take 3232 ms; the effect therefore still exists
  // after the 1500 ms traced below.
  EXPECT_EQ(effect->GetDuration(), SpitMoneyDuration(101));
  EXPECT_FALSE(effect->GetStarted());
  const std::vector<VBitmapClip*> clips = TraceClips(1500);
  EXPECT_TRUE(effect->GetStarted());
  EXPECT_EQ(clips, (std::vector<VBitmapClip*>{Clip("runout"), Clip("spitmoney")}));
  EXPECT_EQ(Played(), std::vector<std::string>{"pic\\Pet\\K\\spit.wav"});
}

}  // namespace
