/*
 * Each update moves a head flash to a point on a path and starts particle flashes from there,
 * until the elapsed time passes a whole number of head periods. The subclass replaces only the
 * path, so timing, shedding and the ending are shared. At the end the head is hidden and the
 * particles are cleared before the finish handler runs, and that handler may destroy the sprite.
 */
#include "sprites/LightFlashEffect.h"

#include <algorithm>
#include <cmath>

namespace {

// round(v) - round(w) particles fall due between two times, halves to even.
int64_t dueBetween(double now, double before) {
  // Each time is rounded before subtracting, so the counts of successive ticks add up without
  // drift. At density 1 and 10 ms ticks the running totals 3.33, 6.67 and 10 give 3, 4 and 3
  // particles.
  return static_cast<int64_t>(std::nearbyint(now)) - static_cast<int64_t>(std::nearbyint(before));
}

}  // namespace

// Only whole head passes count: period 400 and duration 1000 give Loops 2, so the effect ends
// after 800 ms. A period of 0 or less gives no loops instead of a division by zero.
VLightFlashEffectSprite::VLightFlashEffectSprite(VBitmapClip* particleClip, VBitmapClip* headClip,
                                                 int32_t period, int32_t duration, bool autoFree,
                                                 TRandomGenerator* random)
    : Random(random ? *random : DefaultRandomGenerator()),
      Period(period),
      Duration(duration),
      Loops(period > 0 ? duration / period : 0),
      AutoFree(autoFree) {
  Particles = std::make_unique<TColorFlashParticleArray>(particleClip, *this, 10);
  Head = AddChild(std::make_unique<VColorFlash>(headClip, period, VColorFlash::Endless, WhiteColor32, 1.0));
  Head->SetOnLoopStart([this](VColorFlash*) { UpdateHeadTint(); });
}

VLightFlashEffectSprite::~VLightFlashEffectSprite() {
  // The particles go first: their flashes are children of this sprite.
  Particles.reset();
  // The handler captures this, so it is detached while the object is still whole.
  Head->SetOnLoopStart(nullptr);
}

void VLightFlashEffectSprite::PathPoint(int64_t, int32_t, int32_t& x, int32_t& y) {
  // The time is ignored: the head jumps to a fresh random point on each tick.
  x = Random.Random(GetWidth());
  y = Random.Random(GetHeight());
}

void VLightFlashEffectSprite::UpdateHeadTint() {
  const int32_t c = Head->FrameCount();
  const int32_t f = Head->CurrentFrame();
  int64_t level = 255;
  if (c > 0) {
    if (Loops == 1) {
      const double half = c / 2.0;
      // A single pass rises and falls within itself: with 10 frames, frame 0 gives 0, frame 2
      // gives 102 and frame 5 gives 255.
      level = RoundToInt32((half - std::fabs(f - half)) * 255 / half);
    } else if (Loops == Head->GetLoopsLeft()) {
      level = int64_t{f} * 255 / c;
    } else if (Head->GetLoopsLeft() == 1) {
      level = (int64_t{c} - f) * 255 / c;
    }
  }
  const auto grey = static_cast<uint32_t>(std::clamp<int64_t>(level, 0, 255));
  Head->SetColor(MakeARGBColor32(grey, grey, grey, 255));
}

void VLightFlashEffectSprite::emit(int32_t& x, int32_t& y) {
  TColorFlashParticle* p = Particles->AcquireFlash();
  VColorFlash* flash = p->GetFlash();
  if (!flash) {
    // Without a flash to play, the particle goes straight back to the array.
    Particles->Release(p);
    return;
  }
  flash->SetPeriod(Random.Random(Period / 2) + Period / 4);
  const int32_t loops = Random.Random(2) + 1;
  // The channels are drawn in separate statements because the evaluation order of function
  // arguments is unspecified; this keeps a seeded sequence repeatable.
  const uint32_t r = static_cast<uint32_t>(Random.Random(200) + 56);
  const uint32_t g = static_cast<uint32_t>(Random.Random(200) + 56);
  const uint32_t b = static_cast<uint32_t>(Random.Random(200) + 56);
  flash->SetColor(MakeARGBColor32(r, g, b, 255));
  flash->Play(loops);
  flash->SetVisible(true);
  flash->SetReverse(Random.Random(2) > 0);
  p->OnEndOnce = [this](TColorFlashParticle* ended) { Particles->Release(ended); };
  const double dx = Random.RandomReal() - 0.5;
  // Squaring makes the step non-negative and favours small ones: with dx at most 0.5 either way,
  // Scatter 9 moves x by 0 to 2 pixels.
  x += RoundToInt32(dx * dx * Scatter);
  const double dy = Random.RandomReal() - 0.5;
  y += RoundToInt32(dy * dy * Scatter);
  p->SetX(x);
  p->SetY(y);
  flash->SetPos(x, y);
}

void VLightFlashEffectSprite::Update(int ms) {
  AbstractSprite::Update(ms);
  if (Finished) return;
  Elapsed += ms;
  // The comparison is strict, so with a limit of 800 ms the tick that lands on 800 still moves the
  // head.
  if (Elapsed > int64_t{Loops} * Period) {
    // Once: a sprite that lives on after its end is not finished again on every tick.
    Finished = true;
    Head->SetLoops(0);
    Head->SetVisible(false);
    Particles->Clear();
    if (OnFinish) {
      // The handler may free the effect.
      const std::weak_ptr<const void> alive = GetLifeToken();
      OnFinish(this);
      if (alive.expired()) return;
    }
    if (AutoFree) Kill();
    return;
  }
  int32_t x = 0, y = 0;
  PathPoint(Elapsed, Duration, x, y);
  // The handler gets the computed point by reference and may replace it before the head and
  // particles use it.
  if (OnPath) OnPath(Elapsed, Duration, x, y);
  Head->SetPos(x, y);

  const int64_t due = dueBetween(static_cast<double>(Elapsed) * Density / 3,
                                 static_cast<double>(Elapsed - ms) * Density / 3);
  // A long tick (the window was dragged, the machine stalled) would start hundreds at once.
  const int64_t count = std::clamp<int64_t>(due, 0, MaxParticlesPerTick);
  // All particles of a tick share x and y, so their steps add up to a trail. Those above the cap
  // are dropped, not carried over: 300 ms at density 1 makes 100 due and starts 32.
  for (int64_t i = 0; i < count; ++i) emit(x, y);
}

VCircleLightFlashEffectSprite::VCircleLightFlashEffectSprite(VBitmapClip* particleClip, VBitmapClip* headClip,
                                                             int32_t period, int32_t duration, int32_t radius,
                                                             bool autoFree, TRandomGenerator* random)
    : VLightFlashEffectSprite(particleClip, headClip, period, duration, autoFree, random), Radius(radius) {}

// The circle fills the box from 0 to twice Radius. With duration 9000 one turn takes 8000 ms, so
// at 2000 ms theta is minus pi and the head is at the far left, (0, Radius).
void VCircleLightFlashEffectSprite::PathPoint(int64_t elapsed, int32_t duration, int32_t& x, int32_t& y) {
  const double pi = std::acos(-1.0);
  // Without a duration the head stays at the start, the bottom of the circle.
  const double turns = duration > 0 ? static_cast<double>(elapsed) / (duration / 1.125) : 0.0;
  const double theta = -(turns * 2 * pi + pi / 2);
  x = RoundToInt32(Radius + Radius * std::cos(theta));
  y = RoundToInt32(Radius - Radius * std::sin(theta));
}
