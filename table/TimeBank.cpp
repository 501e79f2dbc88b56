/*
 * Runs a seat's turn clock and the ball animations round it. Start gives the bar and the digits
 * the same time, and from then on the digits' ticks drive the bar. PushBankTime plays a chain of
 * ball drops and a bar refill that ends by calling Start, and the clock keeps that chain so that
 * the destructor or the next push can free it. BuildBallGain hands its chain to the caller
 * instead. Update shakes the digits once the warning has come, until the bar is empty.
 */
#include "table/TimeBank.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/ScreenScale.h"
#include "sprites/ActionHelper.h"
#include "sprites/GameAction.h"
#include "sprites/Animations.h"
#include "sprites/MotiveFrame.h"
#include "widgets/ControlSprite.h"

namespace {

// Takes 64 bits so that a sum or quotient is limited to 0..12 before it is narrowed.
int32_t clampBalls(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, kTimeBankBallCount)); }

// Per view seat: own seat 0 has the big clock.
struct TSeatLayout {
  const char* Suffix;
  TPoint BallsAt, BarAt, DigitsAt;
};
constexpr TSeatLayout kBigLayout{"_B", {20, 12}, {20, 59}, {33, 69}};
constexpr TSeatLayout kSmallLayout{"_S", {12, 9}, {12, 36}, {13, 44}};

std::unique_ptr<TAbstractAction> waitStep(AbstractSprite* sprite, int ms) {
  return std::make_unique<TAnimationAction>(sprite, std::make_unique<VSleepAnimation>(ms));
}

std::unique_ptr<TAbstractFunctor> call(std::function<void()> f) { return TAbstractFunctor::Create(std::move(f)); }

}  // namespace

// ---- VBallContainer --------------------------------------------------------------------

VBallContainer::VBallContainer(AbstractSurface* ball, int32_t ballCount, bool big)
    : BallSurface(ball), Capacity(clampBalls(ballCount)), Big(big) {
  SetWidth(ScaleSize(58));
  SetHeight(ScaleSize(47));
  // All 12 sprites exist whatever the capacity, so Refresh can index any count. In the big layout
  // ball 0 sits at (36 - 20, 44 - 12) = (16, 32) before scaling.
  for (int32_t i = 0; i < kTimeBankBallCount; ++i) {
    auto sprite = std::make_unique<VBitmapSprite>(BallSurface);
    sprite->SetVisible(false);
    sprite->SetEnabled(false);
    sprite->SetPos(ScaleSize(kTimeBankBallX[i] - 20), ScaleSize(kTimeBankBallY[i] - 12));
    Balls[i] = AddChild(std::move(sprite));
  }
  if (!Big) {
    // Three balls in a small triangle.
    Balls[0]->SetPos(ScaleSize(10), ScaleSize(12));
    Balls[1]->SetPos(ScaleSize(16), ScaleSize(4));
    Balls[2]->SetPos(ScaleSize(5), ScaleSize(4));
  }
}

void VBallContainer::SetCapacity(int32_t n) { Capacity = clampBalls(n); }

void VBallContainer::SetCount(int32_t n) {
  Count = clampBalls(n);
  Refresh();
}

void VBallContainer::AddBalls(int32_t n) {
  // With capacity 4 and count 3, adding 2 gives 4.
  Count = std::clamp<int64_t>(std::min<int64_t>(Capacity, int64_t{Count} + n), 0, kTimeBankBallCount);
  Refresh();
}

void VBallContainer::RemoveBalls(int32_t n) {
  Count = clampBalls(int64_t{Count} - n);
  Refresh();
}

void VBallContainer::Refresh() {
  for (int32_t i = Count; i < Capacity; ++i) Balls[i]->SetVisible(false);
  for (int32_t i = 0; i < Count; ++i) Balls[i]->SetVisible(true);
}

int32_t VBallContainer::VisibleBalls() const {
  return static_cast<int32_t>(std::count_if(Balls.begin(), Balls.end(), [](VBitmapSprite* b) { return b->GetVisible(); }));
}

// ---- VPushTimeAction -------------------------------------------------------------------

bool VPushTimeAction::Step(AbstractSprite* sprite, int ms) {
  if (Done) return true;
  Elapsed += ms;
  // A sprite that is not a progress bar is only timed. For a bar, 100 of 400 ms with Value 30000
  // gives position 7500.
  auto* bar = dynamic_cast<VProgressBarSprite*>(sprite);
  if (Elapsed < Duration) {
    if (bar) bar->SetPosition(static_cast<int32_t>(std::nearbyint(static_cast<double>(Elapsed) * Value / Duration)));
    return false;
  }
  if (bar) bar->SetPosition(Value);
  Elapsed = 0;
  Done = true;
  return true;
}

// ---- VShiftMove ------------------------------------------------------------------------

VShiftMove::VShiftMove(int32_t baseY, int32_t distance, int32_t fallTimeMs)
    : BaseY(baseY), Distance(distance), FallTime(std::max(1, fallTimeMs)) {
  // The fall follows G / 2 * t * t, so G is chosen to cover Distance in FallTime: 53 in 200 ms
  // gives 0.00265. Q is the squared landing speed, and bounce k keeps 0.2 to the power k of it.
  // Bounce 1 then lasts 2 * sqrt(0.2 * 0.2809) / 0.00265, about 179 ms. The lower limit of 1 on
  // FallTime keeps the division defined.
  G = 2 * Distance / (FallTime * FallTime);
  Q = (FallTime * G) * (FallTime * G);
  Segments[0] = FallTime;
  Total = FallTime;
  for (int k = 1; k < SegmentCount; ++k) {
    // No fall (distance 0) means no bounce either.
    Segments[k] = G > 0 ? 2 * std::sqrt(std::pow(Energy, k) * Q) / G : 0;
    Total += Segments[k];
  }
}

double VShiftMove::OffsetAt(double elapsed) const {
  double start = 0;
  for (int i = 0; i < SegmentCount; ++i) {
    if (elapsed < start + Segments[i]) {
      const double c = elapsed - start;
      if (i == 0) return G / 2 * c * c;
      const double e = Segments[i] / 2;
      // A bounce is a parabola round its midpoint e. At either end the two G terms cancel and the
      // offset is Distance. For a fall of 53 in 200 ms, e is about 89.4 in the first bounce, so it
      // rises 10.6, to offset 42.4.
      return Distance - G / 2 * e * e + G / 2 * (c - e) * (c - e);
    }
    start += Segments[i];
  }
  return Distance;
}

bool VShiftMove::Step(AbstractSprite* sprite, int ms) {
  Elapsed += ms;
  const bool finished = Elapsed >= Total;
  if (!Reported && Elapsed >= Segments[0] + Segments[1]) {
    // Inside the second bounce: the chain goes on, the ball keeps bouncing.
    Reported = true;
    FireOnFinish();
    // Cleared so that the end of the last bounce has no callback left to fire a second time.
    SetOnFinish(nullptr);
  }
  if (sprite) sprite->SetY(static_cast<int32_t>(std::nearbyint(OffsetAt(Elapsed))) + BaseY);
  return finished;
}

// ---- VTimeBankCountDownSprite ------------------------------------------------------------

VTimeBankCountDownSprite::VTimeBankCountDownSprite(VGameBase& game, int32_t viewSeat)
    : Game(game), ViewSeat(viewSeat) {
  SetVisible(false);
  SetEnabled(false);
  const TSeatLayout& layout = viewSeat == 0 ? kBigLayout : kSmallLayout;
  const std::string suffix = layout.Suffix;
  VSurfaceList& surfaces = game.GetSurfaces();
  VBitmapClipList& clips = game.GetClips();

  auto balls = std::make_unique<VBallContainer>(surfaces.GetSurface("TmBall", 1, 1, true), kTimeBankBallCount,
                                                viewSeat == 0);
  balls->SetPos(ScaleSize(layout.BallsAt.X), ScaleSize(layout.BallsAt.Y));
  balls->SetEnabled(false);

  VBitmapClip* barClip = clips.GetClip("TmCountDownPic" + suffix);
  auto bar = std::make_unique<VProgressBarSprite>(barClip->GetCellSurface(1), 3, 10000, 0, 0);
  bar->FitToSurface();
  bar->SetPos(ScaleSize(layout.BarAt.X), ScaleSize(layout.BarAt.Y));
  bar->SetEnabled(false);

  auto background = std::make_unique<VBitmapSprite>(surfaces.GetSurface("TmBackground" + suffix, 1, 1, true));
  background->SetEnabled(false);

  auto digits = std::make_unique<VCountDownSprite>(clips.GetClip("TmCountDownNum" + suffix));
  RestX = ScaleSize(layout.DigitsAt.X);
  RestY = ScaleSize(layout.DigitsAt.Y);
  digits->SetPos(RestX, RestY);
  digits->SetEnabled(false);
  if (viewSeat != 0) digits->SetDigitSpacing(ScaleSize(14));

  // Read before the moves below, which leave these pointers empty.
  SetWidth(background->GetWidth());
  SetHeight(background->GetHeight());
  Balls = AddChild(std::move(balls));
  Bar = AddChild(std::move(bar));
  Background = AddChild(std::move(background));
  Digits = AddChild(std::move(digits));
}

VTimeBankCountDownSprite::~VTimeBankCountDownSprite() {
  if (PushChain) {
    // Its calls reach this clock's children, which still live here.
    try {
      // An exception leaving a destructor would end the program, so it is swallowed.
      FreeActionChain(PushChain);
    } catch (...) {
    }
  }
}

void VTimeBankCountDownSprite::Start(int32_t seconds, int32_t warning, int32_t digits, int32_t stepMs) {
  // The 64-bit product is capped because from 2147484 seconds on it no longer fits an int32_t.
  const int32_t ms = static_cast<int32_t>(std::clamp<int64_t>(int64_t{seconds} * 1000, 0, INT32_MAX));
  Bar->SetMax(ms);
  Bar->SetPosition(ms);
  Digits->SetPos(RestX, RestY);
  Jiggling = 0;
  SetVisible(true);
  VProgressBarSprite* bar = Bar;
  // The handlers are in place before Digits->Start, so the new count-down finds them from its
  // first event on.
  Digits->OnTick = [bar](VCountDownSprite*, int32_t msLeft) { bar->SetPosition(msLeft); };
  Digits->OnTimeOut = [bar](VCountDownSprite*) { bar->SetPosition(0); };
  Digits->OnWarning = [this](VCountDownSprite* sender) {
    Jiggling = 1;
    if (OnWarning) OnWarning(sender);
  };
  Digits->Start(seconds, warning, digits, stepMs);
}

void VTimeBankCountDownSprite::Stop() {
  Digits->Stop();
  Digits->OnTick = nullptr;
  SetVisible(false);
}

void VTimeBankCountDownSprite::SetPaused(bool paused) { Digits->SetPaused(paused); }

void VTimeBankCountDownSprite::SetTurnTime(int32_t ms) {
  // Emptied first, so the old position cannot lie above a smaller new maximum.
  Bar->SetPosition(0);
  Bar->SetMax(ms);
}

void VTimeBankCountDownSprite::SetBallCapacity(int64_t bankMs) {
  Balls->SetCapacity(clampBalls(bankMs / kTimeBankMsPerBall));
}

void VTimeBankCountDownSprite::SetBankTime(int64_t bankMs) {
  // For the own seat 23000 ms gives 23 s and 4 balls; from 60000 ms on it is 12.
  Balls->SetCount(ViewSeat == 0 ? clampBalls(bankMs / 1000 / 5) : 3);
}

void VTimeBankCountDownSprite::Update(int ms) {
  AbstractSprite::Update(ms);
  if (Jiggling && Bar->GetPosition() > 0) {
    JiggleClock += ms;
    const int64_t p = JiggleClock % 1000;
    // Each second of the shake has three parts: at rest up to 332 ms, 2 left and 2 up to 665, then
    // 2 right and 2 up. The clock advances only while the digits shake.
    if (p > 332) {
      Digits->SetPos(p <= 665 ? RestX - 2 : RestX + 2, RestY - 2);
    } else {
      Digits->SetPos(RestX, RestY);
    }
  } else if (Bar->GetPosition() == 0) {
    Digits->SetPos(RestX, RestY);
    Jiggling = 0;
  }
}

void VTimeBankCountDownSprite::freeFlyingBalls() {
  for (VBitmapSprite*& ball : FlyingBalls) {
    if (ball) ball->Kill();
    ball = nullptr;
  }
}

// Shows one ball, lets it fall, fades it out and hides it. VShiftMove reports its end after its
// first bounce, about 379 ms, so the fade runs while the ball still bounces. The calls check the
// life token because freeFlyingBalls can kill the ball.
std::unique_ptr<TAbstractAction> VTimeBankCountDownSprite::buildBallFlight(VBitmapSprite* ball) {
  std::unique_ptr<TAbstractAction> flight = waitStep(Background, 1);
  const std::weak_ptr<const void> alive = ball->GetLifeToken();
  ActionChainAddCall(flight, call([ball, alive] {
                       if (!alive.expired()) ball->SetVisible(true);
                     }),
                     false);
  ActionChainAddAnimation(flight, ball, std::make_unique<VShiftMove>(ScaleSize(43), ScaleSize(53), 200), true);
  ActionChainAddAnimation(flight, ball, std::make_unique<VAlphaAnimation>(255, 0, 200, false), true);
  ActionChainAddCall(flight, call([ball, alive] {
                       if (!alive.expired()) ball->SetVisible(false);
                     }),
                     false);
  return flight;
}

void VTimeBankCountDownSprite::PushBankTime(int32_t seconds, int32_t warning, int32_t digits, int32_t stepMs,
                                            bool enabled) {
  if (!enabled) return;
  // The old chain goes before its balls, since its steps point at them.
  if (PushChain) FreeActionChain(PushChain);
  freeFlyingBalls();
  AbstractSurface* ballSurface = Game.GetSurfaces().GetSurface("TmBall", 1, 1, true);
  for (VBitmapSprite*& ball : FlyingBalls) {
    auto sprite = std::make_unique<VBitmapSprite>(ballSurface);
    sprite->SetPos(ScaleSize(43), ScaleSize(43));
    sprite->SetVisible(false);
    sprite->SetEnabled(false);
    ball = AddChild(std::move(sprite));
  }
  Bar->SetPosition(0);

  std::unique_ptr<TAbstractAction> chain = waitStep(Background, 1);
  ActionChainAddAction(chain, buildBallFlight(FlyingBalls[0]), false);
  // One ball stands for 5 seconds. With 5 to 9 seconds one ball drops; from 10 on a second follows
  // after a 100 ms wait. No more than two fly, but RemoveBalls below takes off the full number, 6
  // for 30 seconds.
  const int32_t used = seconds / 5;
  if (used > 1) {
    std::unique_ptr<TAbstractAction> second = waitStep(Background, 100);
    ActionChainAddAction(second, buildBallFlight(FlyingBalls[1]), true);
    ActionChainAddAction(chain, std::move(second), false);
  }
  ActionChainAddAction(chain, waitStep(this, 1), true);
  // Limited as in Start, so the bar fills to the very position Start then sets.
  const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{seconds} * 1000, 0, INT32_MAX));
  ActionChainAddAnimation(chain, Bar, std::make_unique<VPushTimeAction>(value, 400), true);
  VBallContainer* balls = Balls;
  ActionChainAddCall(chain, call([balls, used] { balls->RemoveBalls(used); }), false);
  ActionChainAddAction(chain, waitStep(this, 1), true);
  // Start comes last, so the digits begin to count only when the bar is full. Capturing this
  // without a life token relies on the destructor freeing PushChain.
  ActionChainAddCall(chain, call([this, seconds, warning, digits, stepMs] { Start(seconds, warning, digits, stepMs); }),
                     false);
  // Stored before it runs, so the clock already owns the chain when its first steps start.
  PushChain = std::move(chain);
  PushChain->Invoke();
}

std::unique_ptr<TAbstractAction> VTimeBankCountDownSprite::BuildBallGain(int64_t bankMs) {
  const int32_t n = clampBalls(bankMs / kTimeBankMsPerBall);
  // Slot of the last ball after the gain, kept at 0 when there is none. 27000 ms gives n = 5 and k
  // = 4, so the strip sits at (56 - 24, 32 - 28) = (32, 4) before scaling.
  const int32_t k = std::max(n - 1, 0);
  if (PushBallStrip) PushBallStrip->Kill();
  auto strip = std::make_unique<VStrMotiveFrame>(Game.GetClips().GetClip("TmPushBall"), 30, 1);
  strip->SetPos(ScaleSize(kTimeBankBallX[k] - 24), ScaleSize(kTimeBankBallY[k] - 28));
  strip->SetEnabled(false);
  strip->Stop();
  VStrMotiveFrame* raw = AddChild(std::move(strip));
  PushBallStrip = raw;
  const std::weak_ptr<const void> alive = raw->GetLifeToken();
  // The count is taken now, not when the chain runs: with 3 balls here and n = 5 the chain later
  // adds 2 to whatever count it finds, up to the capacity.
  const int32_t b = Balls->GetCount();
  VBallContainer* balls = Balls;
  const std::weak_ptr<const void> ballsAlive = balls->GetLifeToken();

  std::unique_ptr<TAbstractAction> chain = waitStep(this, 1);
  ActionChainAddCall(chain, call([raw, alive] {
                       if (!alive.expired()) raw->PlayFor(0);
                     }),
                     false);
  ActionChainAddAction(chain, waitStep(this, 180), true);
  // The caller owns this chain and may keep it longer than the sprites live, so strip and
  // container are checked separately.
  ActionChainAddCall(chain, call([raw, alive, balls, ballsAlive, n, b] {
                       if (!alive.expired()) raw->Stop();
                       if (!ballsAlive.expired()) balls->AddBalls(n - b);
                     }),
                     false);
  return chain;
}
