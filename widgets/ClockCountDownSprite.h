#pragma once
// A count-down drawn as seconds, minutes:seconds or hours:minutes:seconds with the digit
// cells of a clip (cells 0-9 the digits, cell 10 the colon), driven by the frame clock.

#include <cstdint>
#include <functional>

#include "sprites/BitmapClip.h"
#include "widgets/ControlSprite.h"

class VClockCountDownSprite : public VBaseSpriteWithBitmapClip {
 public:
  using NotifyEvent = std::function<void(VClockCountDownSprite* sender)>;

  // The clip is borrowed; DigitWidth starts as its cell width.
  VClockCountDownSprite(VBitmapClip* clip, int32_t colonOffsetY);

  // Counts timeMs (milliseconds, as servers send them) down in whole units of step ms,
  // firing OnWarning when warning units remain and OnTimeOut at 0.
  void Start(int64_t warning, int32_t step, int64_t timeMs);
  // Drops the time-out and warning handlers and shows nothing, without events.
  void Stop();
  void SetShowHours(bool on) { ShowHours = on; }
  void SetShowMinutes(bool on) { ShowMinutes = on; }
  void SetDigitWidth(int32_t w) { DigitWidth = w; }

  int64_t GetRemaining() const { return Remaining; }
  int64_t GetStartSeconds() const { return StartSeconds; }
  int64_t GetElapsed() const { return Elapsed; }
  int32_t GetStep() const { return Step; }
  int32_t GetDigitWidth() const { return DigitWidth; }
  int32_t GetColonOffsetY() const { return ColonOffsetY; }
  // The parts last handed to OnTick.
  int64_t GetHours() const { return Hours; }
  int64_t GetMinutes() const { return Minutes; }
  int64_t GetSeconds() const { return Seconds; }

  NotifyEvent OnTimeOut;
  NotifyEvent OnWarning;
  NotifyEvent OnTick;

  void Update(int ms) override;
  void Paint(AbstractSurface& surface) override;

 private:
  void setRemaining(int64_t r);
  // value with at least two digits, its last digit at cell position last, more digits
  // continuing to the left.
  void drawNumber(AbstractSurface& surface, int64_t value, int last, int32_t x, int32_t y);

  int32_t Step = 1000;
  int64_t Elapsed = 0;
  int64_t StartSeconds = 0;
  int64_t Remaining = 0;
  int64_t Warning = 0;
  int32_t DigitWidth = 0;
  int32_t ColonOffsetY = 0;
  bool ShowHours = false;
  bool ShowMinutes = false;
  int64_t Hours = 0;
  int64_t Minutes = 0;
  int64_t Seconds = 0;
};
