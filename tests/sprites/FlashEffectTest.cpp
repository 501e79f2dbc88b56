/*
 * Checks timed flashes, their random replay, the particle pools and the light effects that shed
 * flashes as particles. Time moves only by the milliseconds passed to TickTree or to an engine's
 * Tick; the tests then read frames, counters, events and pixels. Seeded generators make the random
 * runs repeatable. Clips and generators are handed over as plain pointers, so they are declared
 * before the objects that use them and outlive them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RandomGenerator.h"
#include "sprites/ColorFlash.h"
#include "sprites/LightFlashEffect.h"
#include "sprites/ParticleSystem.h"
#include "tests/sprites/ClipTestKit.h"
#include "tests/widgets/WidgetTestKit.h"

namespace {

// What a flash reported, tick by tick.
struct FlashLog {
  std::vector<int> frames;
  int loopStarts = 0;
  int ends = 0;
};

// The callbacks hold a reference to the log, so it must exist for as long as the flash is ticked.
// The frames list is not filled here; a test that wants it adds to it after each tick.
void watch(VColorFlash& flash, FlashLog& log) {
  flash.SetOnLoopStart([&log](VColorFlash*) { ++log.loopStarts; });
  flash.SetOnEnd([&log](VColorFlash*) { ++log.ends; });
}

// ---- VColorFlash -------------------------------------------------------------------------

TEST(ColorFlash, OnePassOfTenCellsIn250MsTicks) {
  ClipFixture f(1, 10, 2, 2);
  VColorFlash flash(&f.clip, 1000, 1, WhiteColor32, 1.0);
  FlashLog log;
  watch(flash, log);
  std::vector<int> endsAt;
  for (int i = 0; i < 6; ++i) {
    // With 10 cells in 1000 ms the cell is elapsed * 10 / 1000, rounded down: 250 gives 2, 500
    // gives 5, 750 gives 7. The fourth tick completes the single pass, and from then on the frame
    // is -1.
    flash.TickTree(250);
    log.frames.push_back(flash.GetFrame());
    endsAt.push_back(log.ends);
  }
  EXPECT_EQ(log.frames, (std::vector<int>{2, 5, 7, -1, -1, -1}));
  EXPECT_EQ(endsAt, (std::vector<int>{0, 0, 0, 1, 1, 1})) << "OnEnd on the fourth tick, once";
  EXPECT_EQ(log.loopStarts, 1);
  EXPECT_EQ(flash.GetLoopsLeft(), 0);
}

TEST(ColorFlash, SecondPassStartsOnTheNextTickWithItsOwnLoopStart) {
  ClipFixture f(1, 10, 2, 2);
  VColorFlash flash(&f.clip, 1000, 2, WhiteColor32, 1.0);
  FlashLog log;
  watch(flash, log);
  // One tick overshoots the first pass by 100 ms. The rest is carried into the second pass, where
  // 100 * 10 / 1000 gives cell 1, but the loop start of that pass is held back until the next
  // tick.
  flash.TickTree(1100);
  EXPECT_EQ(flash.GetLoopsLeft(), 1);
  EXPECT_EQ(flash.GetElapsed(), 100);
  EXPECT_EQ(flash.GetFrame(), 1);
  EXPECT_EQ(log.loopStarts, 1);
  EXPECT_FALSE(flash.GetLoopStarted());
  flash.TickTree(100);
  EXPECT_EQ(log.loopStarts, 2);
  EXPECT_EQ(flash.GetFrame(), 2);
  // The second pass stood at 200 ms, so 900 more takes it past its end; no loops are left and the
  // flash stops.
  flash.TickTree(900);
  EXPECT_EQ(log.ends, 1);
  EXPECT_EQ(flash.GetFrame(), -1);
}

TEST(ColorFlash, PeriodKeepsThePhaseAndFramesCountFromTheEndWhenReversed) {
  ClipFixture f(1, 10, 2, 2);
  VColorFlash flash(&f.clip, 1000, 1, WhiteColor32, 1.0);
  flash.TickTree(300);
  // The elapsed time is scaled with the period: 300 of 1000 becomes 600 of 2000, so cell 3 stays
  // on show. Reversed, the same moment gives 10 - 1 - 3 = 6.
  flash.SetPeriod(2000);
  EXPECT_EQ(flash.GetElapsed(), 600);
  EXPECT_EQ(flash.GetPeriod(), 2000);
  EXPECT_EQ(flash.CurrentFrame(), 3);
  flash.SetReverse(true);
  EXPECT_EQ(flash.CurrentFrame(), 6);
  flash.Reset();
  EXPECT_EQ(flash.CurrentFrame(), -1) << "no cell, in either direction";

  // Nothing to divide by: no clip, no period.
  const struct {
    VBitmapClip* clip;
    int period;
  } odd[] = {{nullptr, 1000}, {&f.clip, 0}, {&f.clip, -5}, {nullptr, 0}};
  for (const auto& c : odd) {
    // Three loops are asked for, yet a flash without a clip or a positive period ends exactly once
    // and stays without a cell. The later SetPeriod must cope with an old period of 0 or less when
    // it rescales the elapsed time.
    VColorFlash g(c.clip, c.period, 3, WhiteColor32, 1.0);
    FlashLog log;
    watch(g, log);
    for (int i = 0; i < 4; ++i) g.TickTree(16);
    EXPECT_EQ(log.ends, 1);
    EXPECT_EQ(g.CurrentFrame(), -1);
    g.SetPeriod(100);
    EXPECT_EQ(g.GetElapsed(), 0);
  }
}

TEST(ColorFlash, PaintsItsCellAdditivelyCentredAndTinted) {
  ClipFixture f(1, 4, 4, 4);
  VColorFlash flash(&f.clip, 400, 1, WhiteColor32, 1.0);
  flash.SetPos(10, 10);  // a flash of no size is centred on its position
  auto target = MakeSurface(20, 20, 0xFF000000u);
  flash.Paint(*target);
  EXPECT_EQ(PixelAt(*target, 8, 8), 0xFF000000u) << "no cell before the first tick";

  // 150 * 4 / 400 is 1.5, so cell 1 shows. Its 4 pixels centred on 10 cover 8 to 11, which is why
  // row 12 must stay empty.
  flash.TickTree(150);  // cell 1
  ASSERT_EQ(flash.GetFrame(), 1);
  flash.Paint(*target);
  EXPECT_EQ(RowOf(*target, 8, cellColour(1)), "........####........");
  EXPECT_EQ(RowOf(*target, 11, cellColour(1)), "........####........");
  EXPECT_EQ(RowOf(*target, 12, cellColour(1)), "....................");
  // The second paint lands on the result of the first. Cell 1 is 0x010203 * 2 = 0x020406, so each
  // channel has to rise above 2, 4 and 6.
  flash.Paint(*target);
  const TARGBColor32 twice = PixelAt(*target, 8, 8);
  EXPECT_GT(RedOf(twice), 2u) << "additive: brighter than one cell";
  EXPECT_GT(GreenOf(twice), 4u);
  EXPECT_GT(BlueOf(twice), 6u);

  // A tint multiplies the picture; the picture is rebuilt after the change.
  auto tinted = MakeSurface(20, 20, 0xFF000000u);
  auto bright = MakeSurface(4, 4, 0xFFC8C8C8u);
  VBitmapClip brightClip;
  brightClip.SetSurface(1, 1, bright.get(), false);
  VColorFlash g(&brightClip, 100, 1, WhiteColor32, 1.0);
  g.SetPos(10, 10);
  g.TickTree(10);
  // The target is black, so the additive paint leaves just the tinted cell: red is 200 * 128 /
  // 255, about 100, with one step allowed for rounding, and the channels the tint has at 0 vanish.
  g.SetColor(0xFF800000u);
  g.Paint(*tinted);
  const TARGBColor32 p = PixelAt(*tinted, 9, 9);
  EXPECT_NEAR(static_cast<int>(RedOf(p)), 0xC8 * 0x80 / 255, 1);
  EXPECT_EQ(GreenOf(p), 0u);
  EXPECT_EQ(BlueOf(p), 0u);

  // Zoomed: the picture holds whole zoomed cells.
  VColorFlash big(&f.clip, 400, 1, WhiteColor32, 2.0);
  // Four cells of 4 pixels at zoom 2 make a picture 4 * 4 * 2 = 32 wide and 4 * 2 = 8 high.
  EXPECT_EQ(big.GetPicture().GetWidth(), 32);
  EXPECT_EQ(big.GetPicture().GetHeight(), 8);
  big.SetPos(10, 10);
  big.TickTree(150);
  auto zoomed = MakeSurface(20, 20, 0xFF000000u);
  big.Paint(*zoomed);
  const TARGBColor32 z = PixelAt(*zoomed, 10, 10);  // bicubic: within a step of the flat colour
  EXPECT_NEAR(static_cast<int>(RedOf(z)), 2, 1);
  EXPECT_NEAR(static_cast<int>(GreenOf(z)), 4, 1);
  EXPECT_NEAR(static_cast<int>(BlueOf(z)), 6, 1);
  // The zoomed cell is 8 pixels wide around 10 and covers 6 to 13, so column 5 keeps the
  // background.
  EXPECT_EQ(PixelAt(*zoomed, 5, 10), 0xFF000000u);
}

TEST(ColorFlash, AssignCopiesThePlayButNotThePeriod) {
  ClipFixture f(1, 10, 2, 2);
  VColorFlash a(&f.clip, 1000, 3, 0xFF102030u, 1.5);
  a.SetReverse(true);
  int ends = 0;
  a.SetOnEnd([&ends](VColorFlash*) { ++ends; });
  a.TickTree(450);
  VColorFlash b(nullptr, 500, 0, WhiteColor32, 1.0);
  b.Assign(a);
  EXPECT_EQ(b.GetPeriod(), 500);
  EXPECT_EQ(b.GetElapsed(), 450);
  EXPECT_EQ(b.GetLoopsLeft(), 3);
  EXPECT_EQ(b.GetClip(), &f.clip);
  EXPECT_EQ(b.GetColor(), 0xFF102030u);
  EXPECT_EQ(b.GetZoom(), 1.5);
  // GetFrame gives the forward cell even in reverse: 450 * 10 / 1000 is 4. It is copied as it
  // stands, since the receiver's own period of 500 would give 9.
  EXPECT_EQ(b.GetFrame(), 4);
  EXPECT_TRUE(b.GetLoopStarted());
  EXPECT_TRUE(b.GetReverse());
  b.Play(1);
  // The receiver runs on its own period, so 1000 ms is more than enough for one pass of 500.
  b.TickTree(1000);
  EXPECT_EQ(ends, 1) << "the events came along";
}

// ---- VRandomFlash ------------------------------------------------------------------------

TEST(RandomFlash, WithoutPauseItChecksEveryIdleTickAndStartsOnAboutThirtyPercent) {
  ClipFixture f(1, 4, 2, 2);
  TRandomGenerator random(12345);
  // A period short enough that every replay ends within its own tick.
  VRandomFlash flash(&f.clip, 10, 0, WhiteColor32, 1.0, &random);
  int plays = 0;
  std::set<int> periods;
  bool sawReverse = false, sawForward = false;
  flash.SetOnLoopStart([&](VColorFlash* s) {
    // The periods go into an ordered set, so its first and last elements are the shortest and
    // longest ones drawn.
    ++plays;
    periods.insert(s->GetPeriod());
    (s->GetReverse() ? sawReverse : sawForward) = true;
  });
  const int ticks = 4000;
  // The longest period is 14 ms, so a tick of 20 finishes any replay and the next tick finds the
  // flash idle again. About 1200 of 4000 ticks should start one; the bounds are 1000 and 1400.
  for (int i = 0; i < ticks; ++i) flash.TickTree(20);
  EXPECT_GT(plays, ticks * 25 / 100);
  EXPECT_LT(plays, ticks * 35 / 100);
  EXPECT_EQ(*periods.begin(), 5) << "periods within [P/2, 3P/2)";
  EXPECT_EQ(*periods.rbegin(), 14);
  EXPECT_TRUE(sawReverse && sawForward);
  EXPECT_EQ(flash.AnimationCount(), 1) << "the animation never ends";
}

TEST(RandomFlash, PausesAndForwardReplay) {
  ClipFixture f(1, 4, 2, 2);
  TRandomGenerator random(7);
  VRandomFlash flash(&f.clip, 1000, 200, WhiteColor32, 1.0, &random);
  VRandomFlashAnimation& a = flash.GetRandomAnimation();
  EXPECT_EQ(a.GetBasePeriod(), 1000);
  // Replaying many times in a row also shows that the period is drawn from the base of 1000 and
  // not from the last one drawn, which would let the range drift out of these bounds.
  for (int i = 0; i < 50; ++i) {
    a.ReplayForward();
    EXPECT_FALSE(flash.GetReverse());
    EXPECT_EQ(flash.GetLoopsLeft(), 1);
    EXPECT_GE(flash.GetPeriod(), 500);
    EXPECT_LT(flash.GetPeriod(), 1500);
    EXPECT_GE(a.GetPause(), 0);
    EXPECT_LE(a.GetPause(), 200);
  }
  // While the flash plays the pause does not run.
  const int64_t acc = a.GetAcc();
  // 10 ms is far below the shortest possible period of 500, so the flash is certainly still
  // playing.
  flash.TickTree(10);
  EXPECT_EQ(a.GetAcc(), acc);
}

// ---- Particles ---------------------------------------------------------------------------

TEST(ParticleArray, PoolGrowsOnlyWhenEveryParticleIsTaken) {
  TParticleArray pool;
  pool.EnsureCount(10);
  EXPECT_EQ(pool.Count(), 10);
  EXPECT_EQ(pool.FreeCount(), 10);
  std::set<TParticle*> taken;
  for (int i = 0; i < 10; ++i) {
    TParticle* p = pool.Acquire();
    EXPECT_TRUE(p->Alive);
    // The insertion fails for a pointer already in the set, so this catches a particle handed out
    // twice.
    EXPECT_TRUE(taken.insert(p).second);
  }
  TParticle* eleventh = pool.Acquire();
  EXPECT_EQ(pool.Count(), 11);
  EXPECT_EQ(eleventh->Index, 10);
  EXPECT_TRUE(taken.insert(eleventh).second);
  // The set is ordered by address, so this is just some taken particle, not necessarily the one
  // with index 0.
  TParticle* first = *taken.begin();
  pool.Release(first);
  pool.Release(first);  // a second release of a free particle is ignored
  // Counting the second release as well would put the particle on offer twice, and two callers
  // could then hold it at once.
  EXPECT_EQ(pool.FreeCount(), 1);
  EXPECT_EQ(pool.Acquire(), first);
  // The one free particle was just taken back, so this call has to grow the pool, from 11 to 12.
  EXPECT_NE(pool.Acquire(), eleventh) << "the grown particle is still taken";
  EXPECT_EQ(pool.Count(), 12);

  // Only the alive particles move and age.
  TParticle* moving = pool.GetParticle(3);
  moving->SetX(1.5);
  moving->SetY(-0.25);
  // Positions are fixed point with 16 fraction bits: 1.5 * 65536 is 98304 and -0.25 * 65536 is
  // -16384.
  EXPECT_EQ(moving->X, 98304);
  EXPECT_EQ(moving->Y, -16384);
  moving->VX = 65536;
  moving->VY = -32768;
  pool.Release(pool.GetParticle(4));
  // Kept by value, so the comparison after Update is against the old state and not against the
  // pool's own entry.
  const TParticle frozen = *pool.GetParticle(4);
  // Speeds are in the same fixed point per millisecond: 1 pixel per ms over 10 ms adds 655360, and
  // half a pixel per ms upwards takes away 327680.
  pool.Update(10);
  EXPECT_EQ(moving->X, 98304 + 655360);
  EXPECT_EQ(moving->Y, -16384 - 327680);
  EXPECT_EQ(moving->Age, 10);
  EXPECT_EQ(pool.GetParticle(4)->Age, frozen.Age);

  TParticle copy;
  copy.Alive = true;
  copy.Assign(*moving);
  EXPECT_EQ(copy.X, moving->X);
  // Assign carries the Alive flag along, so copying a released particle makes the copy dead too.
  copy.Assign(frozen);
  EXPECT_FALSE(copy.Alive);
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_EQ(pool.FreeCount(), 0);
}

TEST(ColorFlashParticleArray, FlashesLiveHiddenInTheOwnerAndReleaseAtTheirEnd) {
  ClipFixture f(1, 10, 2, 2);
  AbstractSprite owner;
  {
    // The pool lives in an inner block so that it is destroyed while the owner still exists; the
    // owner's children can then be checked for what the pool left behind.
    TColorFlashParticleArray pool(&f.clip, owner, 3);
    EXPECT_EQ(owner.GetChildren().Count(), 3);
    int starts = 0, ends = 0;
    pool.OnParticleLoopStart = [&starts](TColorFlashParticle*) { ++starts; };
    pool.OnParticleEnd = [&ends](TColorFlashParticle*) { ++ends; };
    TColorFlashParticle* p = pool.AcquireFlash();
    VColorFlash* flash = p->GetFlash();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetParent(), &owner);
    EXPECT_FALSE(flash->GetVisible());
    // An acquired flash comes hidden, so the caller shows it and starts it. After that the owner's
    // ticks drive it, because it is the owner's child.
    flash->SetVisible(true);
    flash->Play(1);
    owner.TickTree(600);
    EXPECT_EQ(starts, 1);
    owner.TickTree(600);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(p->Alive) << "its end gave it back";
    EXPECT_FALSE(flash->GetVisible());
    EXPECT_EQ(pool.FreeCount(), 3);

    // Three of these reuse the flashes made at the start, and the fourth makes the pool and the
    // owner's children grow by one.
    for (int i = 0; i < 4; ++i) pool.Acquire();
    EXPECT_EQ(owner.GetChildren().Count(), 4) << "one more flash for one more particle";
  }
  // The pool's flashes are killed when it goes; the owner frees them at its next pass.
  for (int i = 0; i < owner.GetChildren().Count(); ++i) EXPECT_TRUE(owner.GetChildren().GetItem(i)->IsDead());
}

// ---- Light flash effects -------------------------------------------------------------------

TEST(LightFlashEffect, EffectShorterThanItsPeriodEndsOnTheFirstTickAndFinishesOnce) {
  ClipFixture particles(1, 4, 2, 2), head(1, 8, 4, 4);
  TRandomGenerator random(3);
  for (bool autoFree : {false, true}) {
    VSpriteEngine engine(0);
    auto* effect = engine.AddSprite(
        std::make_unique<VLightFlashEffectSprite>(&particles.clip, &head.clip, 1000, 999, autoFree, &random));
    // A duration of 999 holds no whole period of 1000, so the loop count is 0 and the first tick
    // already finishes the effect.
    EXPECT_EQ(effect->GetLoops(), 0);
    int finishes = 0;
    effect->SetOnFinish([&finishes](VLightFlashEffectSprite*) { ++finishes; });
    engine.Tick(16);
    EXPECT_EQ(finishes, 1);
    if (autoFree) {
      EXPECT_TRUE(effect->IsDead());
      engine.Tick(16);
      EXPECT_EQ(engine.GetSprites().Count(), 0);
      // The engine has just dropped the sprite, so the effect pointer must not be used any more;
      // the remaining checks are for an effect that stays.
      continue;
    }
    EXPECT_TRUE(effect->IsFinished());
    EXPECT_FALSE(effect->GetHead().GetVisible());
    EXPECT_EQ(effect->GetParticles().Count(), 0);
    for (int i = 0; i < 5; ++i) engine.Tick(16);
    EXPECT_EQ(finishes, 1) << "not again on every later tick";
  }
}

// Counts the draws of one size: each particle draws its period from Random(Period div 2)
// once, and nothing else draws that size in these tests.
class CountingRandom : public TRandomGenerator {
 public:
  CountingRandom(uint32_t seed, int32_t counted) : TRandomGenerator(seed), counted_(counted) {}
  int32_t Random(int32_t n) override {
    // The count is kept beside the real draw, so the sequence of numbers is the same as with an
    // ordinary generator of that seed.
    if (n == counted_) ++count;
    return TRandomGenerator::Random(n);
  }
  int count = 0;

 private:
  int32_t counted_;
};

TEST(LightFlashEffect, ShedsParticlesByDensityWithinTheirRanges) {
  ClipFixture particles(1, 4, 2, 2), head(1, 8, 4, 4);
  // 500 is half the effect's period of 1000, and also the width of the range [250, 750) that the
  // particles' periods are checked against.
  CountingRandom random(11, 500);
  VSpriteEngine engine(0);
  auto* effect = engine.AddSprite(
      std::make_unique<VLightFlashEffectSprite>(&particles.clip, &head.clip, 1000, 4000, false, &random));
  effect->SetWidth(100);
  effect->SetHeight(60);
  effect->SetDensity(0.15);  // one particle every 20 ms
  int maxAlive = 0;
  for (int t = 0; t < 50; ++t) {
    engine.Tick(20);
    EXPECT_EQ(random.count, t + 1);
    int alive = 0;
    // Walks the whole pool, released particles included, since their flashes stay in the tree and
    // have to be hidden.
    for (int i = 0; i < effect->GetParticles().Count(); ++i) {
      auto* p = static_cast<TColorFlashParticle*>(effect->GetParticles().GetParticle(i));
      VColorFlash* flash = p->GetFlash();
      ASSERT_NE(flash, nullptr);
      if (!p->Alive) {
        EXPECT_FALSE(flash->GetVisible());
        continue;
      }
      ++alive;
      EXPECT_TRUE(flash->GetVisible());
      EXPECT_GE(flash->GetPeriod(), 250);
      EXPECT_LT(flash->GetPeriod(), 750);
      EXPECT_GE(flash->GetLoopsLeft(), 1);
      EXPECT_LE(flash->GetLoopsLeft(), 2);
      const TARGBColor32 c = flash->GetColor();
      EXPECT_EQ(AlphaOf(c), 255u);
      for (uint32_t ch : {RedOf(c), GreenOf(c), BlueOf(c)}) EXPECT_GE(ch, 56u);
      // The flash sits at the whole-pixel part of its particle's fixed-point position.
      EXPECT_EQ(flash->GetX(), p->X >> 16);
      EXPECT_EQ(flash->GetY(), p->Y >> 16);
    }
    maxAlive = std::max(maxAlive, alive);
    const TPoint h{effect->GetHead().GetX(), effect->GetHead().GetY()};
    EXPECT_TRUE(h.X >= 0 && h.X < 100 && h.Y >= 0 && h.Y < 60);
  }
  // Counted after each tick's ends: one more may have been alive while the tick emitted.
  EXPECT_LE(effect->GetParticles().Count(), std::max(10, maxAlive + 1)) << "the pool grew only for particles alive at once";
  // Fifty particles were started in all, so a smaller pool proves reuse.
  EXPECT_LT(effect->GetParticles().Count(), 50) << "released particles are used again";
}

TEST(LightFlashEffect, ALongTickStartsAtMostACappedNumberOfParticles) {
  ClipFixture particles(1, 4, 2, 2), head(1, 8, 4, 4);
  CountingRandom random(5, 5000);
  VSpriteEngine engine(0);
  auto* effect = engine.AddSprite(
      std::make_unique<VLightFlashEffectSprite>(&particles.clip, &head.clip, 10000, 100000, false, &random));
  effect->SetWidth(50);
  effect->SetHeight(50);
  // One particle is due every 3 ms here, and 5000 / 3 rounds to 1667.
  engine.Tick(5000);  // density 1.0: 1667 particles were due
  EXPECT_EQ(random.count, VLightFlashEffectSprite::MaxParticlesPerTick);
  EXPECT_EQ(effect->GetChildren().Count(), VLightFlashEffectSprite::MaxParticlesPerTick + 1) << "and the head";
  // 30 ms bring 10 new particles. Those cut off by the cap in the long tick are dropped, not made
  // up for later.
  engine.Tick(30);
  EXPECT_EQ(random.count, VLightFlashEffectSprite::MaxParticlesPerTick + 10);
}

TEST(CircleLightFlashEffect, HeadRunsClockwiseFromTheBottomAndIsTinted) {
  ClipFixture particles(1, 4, 2, 2), head(1, 8, 4, 4);
  TRandomGenerator random(9);
  VCircleLightFlashEffectSprite effect(&particles.clip, &head.clip, 1000, 4500, 50, false, &random);
  const struct {
    int64_t elapsed;
    TPoint at;
  } points[] = {{0, {50, 100}}, {1000, {0, 50}}, {2000, {50, 0}}, {3000, {100, 50}}, {4000, {50, 100}}};
  for (const auto& p : points) {
    int32_t x = -1, y = -1;
    // Y grows downwards, so bottom, left, top, right is clockwise. The circle closes at 4000 ms,
    // four whole passes of 1000, and not at the 4500 passed in.
    effect.PathPoint(p.elapsed, 4500, x, y);
    EXPECT_EQ((TPoint{x, y}), p.at) << p.elapsed;
  }
  int32_t x = -1, y = -1;
  effect.PathPoint(100, 0, x, y);
  EXPECT_EQ((TPoint{x, y}), (TPoint{50, 100})) << "no duration: the start";

  // OnPath may move the head.
  effect.SetOnPath([](int64_t, int32_t, int32_t& px, int32_t& py) {
    px += 1000;
    py += 1000;
  });
  // The callback gets the point by reference, so the start (50, 100) becomes (1050, 1100). In 1 ms
  // the head covers less than a tenth of a pixel of its 314-pixel circle, so the start still
  // holds.
  effect.TickTree(1);
  EXPECT_EQ(effect.GetHead().GetX(), 1050);
  EXPECT_EQ(effect.GetHead().GetY(), 1100);

  // Four passes of an endless head: full brightness.
  EXPECT_EQ(effect.GetLoops(), 4);
  EXPECT_EQ(effect.GetHead().GetColor(), 0xFFFFFFFFu);
  // One pass: dark at the ends, bright in the middle. At its first start the head has no
  // cell yet.
  VLightFlashEffectSprite one(&particles.clip, &head.clip, 1000, 1000, false, &random);
  one.GetHead().TickTree(500);  // frame 4 of 8, the middle
  // Ticking the head by itself moves its cell but leaves the tint at the black it began with;
  // UpdateHeadTint works it out from the current cell.
  EXPECT_EQ(one.GetHead().GetColor(), 0xFF000000u);
  one.UpdateHeadTint();
  EXPECT_EQ(one.GetHead().GetColor(), 0xFFFFFFFFu);
}

}  // namespace
