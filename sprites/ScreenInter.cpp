/*
 * Paces a sprite engine from a fast timer: each timer tick checks whether a frame is due, and a
 * due frame passes the elapsed time to the engine before repainting.
 */
#include "sprites/ScreenInter.h"

#include "platform/Tick.h"

bool IsFrameDue(uint32_t elapsedMs, int32_t frameRate) {
  // At 33 frames per second 30 ms gives 990, not yet due, and 31 ms gives 1023.
  return static_cast<double>(elapsedMs) * static_cast<double>(frameRate) >= 1000.0;
}

AbstractScreen::AbstractScreen() : Timer(std::make_unique<TMMTimer>()), Now(GetTickCount32) {
  Timer->SetInterval(1);
  Timer->SetOnTimer([this](TAbstractTimer*) { OnTimerTick(); });
  LastFrameTime = Now();
  LastMeasureTime = LastFrameTime;
  Timer->SetEnabled(true);
}

AbstractScreen::~AbstractScreen() {
  // The timer stops before anything it calls goes away.
  Timer.reset();
}

void AbstractScreen::SetClock(Clock clock) {
  Now = std::move(clock);
  // Both marks restart, since times from two clocks cannot be compared.
  LastFrameTime = Now();
  LastMeasureTime = LastFrameTime;
}

void AbstractScreen::SetFrameRate(int32_t fps) {
  if (fps <= 0) return;
  if (fps > kMaxFrameRate) fps = kMaxFrameRate;
  FrameRate = fps;
  MeasuredFps = fps;
  FrameCount = 0;
  LastMeasureTime = Now();
}

void AbstractScreen::OnTimerTick() {
  if (InFrame) return;
  InFrame = true;
  // The destructor clears the flag even when Frame throws; otherwise no later frame would run.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{InFrame};
  if (IsFrameDue(TickElapsed(Now(), LastFrameTime), FrameRate)) Frame();
}

void AbstractScreen::Frame() {
  // Without an engine the last frame time stays: the first frame after one is attached
  // gets the whole time since.
  if (Engine == nullptr) return;
  const uint32_t now = Now();
  ++FrameCount;
  if (FrameCount % 15 == 0) {
    const uint32_t span = TickElapsed(now, LastMeasureTime);
    // Fifteen frames in 450 ms measure as 33.3 per second.
    MeasuredFps = span == 0 ? 0.0 : 15000.0 / span;
    LastMeasureTime = now;
    FrameCount = 0;
  }
  const uint32_t elapsed = TickElapsed(now, LastFrameTime);
  LastFrameTime = now;
  if (elapsed == 0) return;
  Engine->Tick(elapsed);
  Repaint();
}
