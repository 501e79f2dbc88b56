#pragma once
// The frame clock of one screen. A 1 ms timer ticks it; a frame is due once the time since
// the last frame times the frame rate reaches a second, and then the attached sprite
// engine is ticked with the true elapsed time and the screen repaints what changed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sprites/MMTimer.h"
#include "sprites/Sprites.h"

class PlatformWindow;
class TCustomPaintBox32;

enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The highest frame rate a screen runs at: its timer ticks once a millisecond.
inline constexpr int32_t kMaxFrameRate = 1000;

// (elapsed ms) x frameRate reaches 1000, in floating point.
bool IsFrameDue(uint32_t elapsedMs, int32_t frameRate);

class AbstractScreen {
 public:
  using NotifyEvent = std::function<void(AbstractScreen* sender)>;
  using Clock = std::function<uint32_t()>;

  // Starts the timer; ETimerSetTimerError escapes when it cannot start.
  AbstractScreen();
  virtual ~AbstractScreen();
  AbstractScreen(const AbstractScreen&) = delete;
  AbstractScreen& operator=(const AbstractScreen&) = delete;

  virtual TAlign GetAlign() = 0;
  virtual void SetAlign(TAlign a) = 0;
  // Paints what changed and puts it on the window; runs after every engine tick.
  virtual void Repaint() {}
  virtual void SetHeight(int32_t v) = 0;
  virtual void SetLeft(int32_t v) = 0;
  virtual void SetTop(int32_t v) = 0;
  virtual void SetWidth(int32_t v) = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetLeft() = 0;
  virtual int32_t GetTop() = 0;
  virtual int32_t GetWidth() = 0;
  virtual TCursor GetCursor() = 0;
  virtual void SetCursor(TCursor c) = 0;
  // Fired after each put of the back buffer on the window.
  virtual void SetOnPaint(NotifyEvent handler) = 0;
  virtual NotifyEvent GetOnPaint() = 0;
  virtual PlatformWindow* GetHandle() = 0;
  virtual bool GetSoftCursor() { return false; }
  virtual void SetSoftCursor(bool) {}
  virtual void SetCursorPicture(const std::string& /*fileName*/, int32_t /*hotX*/, int32_t /*hotY*/) {}
  // Borrowed; null detaches.
  virtual void SetEngine(VSpriteEngine* engine) { Engine = engine; }
  // Repaints at once (the whole host first when FullRepaint).
  virtual void Refresh() = 0;
  virtual void InvalidateRect(const TRect& rect) = 0;
  virtual TCustomPaintBox32* GetHostControl() = 0;

  // Ignored when fps <= 0; above kMaxFrameRate it is kMaxFrameRate.
  void SetFrameRate(int32_t fps);
  int32_t GetFrameRate() const { return FrameRate; }
  void SetFullRepaint(bool b) { FullRepaint = b; }
  bool GetFullRepaint() const { return FullRepaint; }
  double GetMeasuredFps() const { return MeasuredFps; }
  VSpriteEngine* GetEngine() const { return Engine; }
  TMMTimer& GetTimer() { return *Timer; }

  // The timer's event: runs a frame when one is due; never nests.
  void OnTimerTick();
  // The millisecond clock the screen reads; tests set their own.
  void SetClock(Clock clock);

 protected:
  void Frame();

  int32_t FrameRate = 33;
  int32_t FrameCount = 0;
  double MeasuredFps = 33;
  uint32_t LastMeasureTime = 0;
  bool FullRepaint = false;
  std::unique_ptr<TMMTimer> Timer;
  VSpriteEngine* Engine = nullptr;
  uint32_t LastFrameTime = 0;
  bool InFrame = false;
  Clock Now;
};
