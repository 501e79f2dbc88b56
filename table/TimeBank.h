#pragma once
// One seat's turn clock with its time bank: a count-down in seconds, a bar that drains
// with the time left, and a row of balls, one for each 5000 ms of bank time. When the own
// turn switches to bank time balls drop into the bar, the bar refills and the used balls
// go; bank time credited pops new balls in.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "sprites/ActionList.h"
#include "sprites/GameBase.h"
#include "sprites/Sprites.h"

class VBitmapSprite;
class VCountDownSprite;
class VProgressBarSprite;
class VStrMotiveFrame;

inline constexpr int32_t kTimeBankBallCount = 12;
inline constexpr int32_t kTimeBankMsPerBall = 5000;

// The ball positions of the big container, before the (-20, -12) shift.
inline constexpr std::array<int32_t, kTimeBankBallCount> kTimeBankBallX = {36, 50, 43, 31, 56, 38,
                                                                           47, 24, 61, 32, 51, 42};
inline constexpr std::array<int32_t, kTimeBankBallCount> kTimeBankBallY = {44, 44, 43, 33, 32, 32,
                                                                           33, 22, 21, 20, 21, 22};

class VBallContainer : public AbstractSprite {
 public:
  // The surface is borrowed. A small container (big false) shows its first three balls as
  // a triangle.
  VBallContainer(AbstractSurface* ball, int32_t ballCount, bool big);

  // Both are kept within the container's 12 balls and never below 0.
  void SetCapacity(int32_t n);
  void SetCount(int32_t n);
  // count := min(capacity, count + n), never below 0.
  void AddBalls(int32_t n);
  // count := count - n, never below 0.
  void RemoveBalls(int32_t n);
  // Hides balls count .. capacity - 1, then shows 0 .. count - 1.
  void Refresh();

  int32_t GetCapacity() const { return Capacity; }
  int32_t GetCount() const { return Count; }
  bool IsBig() const { return Big; }
  VBitmapSprite* GetBall(int32_t i) const { return Balls.at(static_cast<size_t>(i)); }
  // Balls shown now.
  int32_t VisibleBalls() const;

 private:
  AbstractSurface* BallSurface;
  int32_t Capacity;
  std::array<VBitmapSprite*, kTimeBankBallCount> Balls{};  // children
  int32_t Count = 0;
  bool Big;
};

// Fills a progress bar from 0 to Value over the duration; positions round half to even.
class VPushTimeAction : public AbstractAnimation {
 public:
  VPushTimeAction(int32_t value, int32_t durationMs) : Value(value), Duration(durationMs) {}
  bool Step(AbstractSprite* sprite, int ms) override;

 private:
  int32_t Value;
  int64_t Elapsed = 0;
  int32_t Duration;
  bool Done = false;
};

// A fall from BaseY by Distance in FallTime, then bounces losing energy by 0.2 each; only
// Y changes. It reports its end after the first bounce, so a chain goes on while the sprite
// keeps bouncing until the total time is over.
class VShiftMove : public AbstractAnimation {
 public:
  static constexpr int SegmentCount = 20;

  VShiftMove(int32_t baseY, int32_t distance, int32_t fallTimeMs);
  bool Step(AbstractSprite* sprite, int ms) override;

  double GetTotal() const { return Total; }
  double Segment(int i) const { return Segments.at(static_cast<size_t>(i)); }
  // The Y offset from BaseY after elapsed ms.
  double OffsetAt(double elapsed) const;

 private:
  int32_t BaseY;
  double Distance;
  double FallTime;
  double G = 0;
  double Q = 0;
  double Energy = 0.2;
  double Elapsed = 0;
  std::array<double, SegmentCount> Segments{};
  double Total = 0;
  bool Reported = false;
};

class VTimeBankCountDownSprite : public AbstractSprite {
 public:
  using WarningEvent = std::function<void(VCountDownSprite* digits)>;

  // View seat 0 is the own seat's big clock, 1-3 the small ones. Invisible until started.
  // A missing picture or clip raises.
  VTimeBankCountDownSprite(VGameBase& game, int32_t viewSeat);
  ~VTimeBankCountDownSprite() override;

  // Bar maximum and position := Seconds * 1000; the digits count down from Seconds.
  void Start(int32_t seconds, int32_t warning, int32_t digits, int32_t stepMs);
  // Digits stopped (hidden, events cleared, 0), then the clock hidden.
  void Stop();
  void SetPaused(bool paused);
  void SetTurnTime(int32_t ms);
  // capacity := BankMs div 5000.
  void SetBallCapacity(int64_t bankMs);
  // Own seat: (BankMs div 1000) div 5 balls; other seats always 3.
  void SetBankTime(int64_t bankMs);
  // The own seat's switch to bank time; nothing when enabled is false.
  void PushBankTime(int32_t seconds, int32_t warning, int32_t digits, int32_t stepMs, bool enabled);
  // The chain that pops new balls in; the caller runs it.
  std::unique_ptr<TAbstractAction> BuildBallGain(int64_t bankMs);
  void SetOnWarning(WarningEvent e) { OnWarning = std::move(e); }

  void Update(int ms) override;

  int32_t GetViewSeat() const { return ViewSeat; }
  VCountDownSprite* GetDigits() const { return Digits; }
  VProgressBarSprite* GetBar() const { return Bar; }
  VBallContainer* GetBalls() const { return Balls; }
  VBitmapSprite* GetBackground() const { return Background; }
  VBitmapSprite* GetFlyingBall(int i) const { return FlyingBalls.at(static_cast<size_t>(i)); }
  VStrMotiveFrame* GetPushBallStrip() const { return PushBallStrip; }
  TAbstractAction* GetPushChain() const { return PushChain.get(); }
  bool IsJiggling() const { return Jiggling != 0; }
  // The digits' rest position (scaled).
  TPoint DigitsRest() const { return {RestX, RestY}; }

 private:
  std::unique_ptr<TAbstractAction> buildBallFlight(VBitmapSprite* ball);
  void freeFlyingBalls();

  VGameBase& Game;
  VBitmapSprite* Background = nullptr;
  VCountDownSprite* Digits = nullptr;
  VProgressBarSprite* Bar = nullptr;
  VBallContainer* Balls = nullptr;
  int64_t JiggleClock = 0;
  WarningEvent OnWarning;
  uint8_t Jiggling = 0;
  int32_t ViewSeat;
  std::unique_ptr<TAbstractAction> PushChain;
  std::array<VBitmapSprite*, 2> FlyingBalls{};
  VStrMotiveFrame* PushBallStrip = nullptr;
  int32_t RestX = 0, RestY = 0;
};
