#pragma once
// Sparkles and glints: the cells of a clip played a number of times, tinted by a colour
// and drawn additively over the scene (VColorFlash), and a flash that replays itself after
// random pauses, a twinkling gem (VRandomFlash).

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/RandomGenerator.h"
#include "graphics/GraphicInter.h"
#include "sprites/BitmapClip.h"
#include "sprites/Sprites.h"

class VColorFlash : public AbstractSprite {
 public:
  using NotifyEvent = std::function<void(VColorFlash* sender)>;
  // Passes of a flash that never stops by itself.
  static constexpr int32_t Endless = 2147483647;

  // The clip is borrowed. Period: ms for one pass over all cells.
  VColorFlash(VBitmapClip* clip, int32_t period, int32_t loopCount, TARGBColor32 colour, double zoom);
  ~VColorFlash() override;

  // Reset, then Loops passes from the first cell.
  void Play(int32_t loops);
  // Stopped: no passes left, no cell.
  void Reset();
  // Passes still to play; 0 stops.
  void SetLoops(int32_t loops);
  void SetColor(TARGBColor32 colour);
  // The pass in progress keeps its phase.
  void SetPeriod(int32_t period);
  void SetReverse(bool reverse) { Reverse = reverse; }
  void SetOnEnd(NotifyEvent e) { OnEnd = std::move(e); }
  void SetOnLoopStart(NotifyEvent e) { OnLoopStart = std::move(e); }
  // Elapsed, loops left, clip, colour, zoom, frame, loop-started and reverse flags and the
  // events of other; not its period.
  void Assign(const VColorFlash& other);

  int32_t FrameCount() const;
  // Frame within the clip, counted from the end when reversed; -1 without a cell.
  int32_t CurrentFrame() const;
  int32_t GetFrame() const { return Frame; }
  int32_t GetLoopsLeft() const { return LoopsLeft; }
  int32_t GetPeriod() const { return Period; }
  int64_t GetElapsed() const { return Elapsed; }
  bool GetReverse() const { return Reverse; }
  bool GetLoopStarted() const { return LoopStarted; }
  TARGBColor32 GetColor() const { return Colour; }
  double GetZoom() const { return Zoom; }
  VBitmapClip* GetClip() const { return Clip; }
  // The tinted, zoomed clip picture, rebuilt when dirty.
  AbstractSurface& GetPicture();

  virtual void DoFinish() {}
  virtual void DoLoopStart() {}

  void Update(int ms) override;
  void Paint(AbstractSurface& surface) override;

 private:
  void rebuildPicture();

  VBitmapClip* Clip = nullptr;
  int32_t Period = 0;
  int32_t LoopsLeft = 0;
  TARGBColor32 Colour = WhiteColor32;
  double Zoom = 1.0;
  bool Reverse = false;
  int64_t Elapsed = 0;
  int32_t Frame = -1;
  bool LoopStarted = false;
  std::unique_ptr<AbstractSurface> Picture;
  bool PictureDirty = true;
  NotifyEvent OnLoopStart;
  NotifyEvent OnEnd;
};

// Lives on its flash as long as the flash does: while the flash rests it waits out a
// random pause, then replays it with a probability of 0.3 per check.
class VRandomFlashAnimation : public AbstractAnimation {
 public:
  VRandomFlashAnimation(VColorFlash& flash, int32_t maxPause, TRandomGenerator& random);

  // Never done.
  bool Step(AbstractSprite* sprite, int ms) override;
  // One pass at a period within [P/2, 3P/2) of the flash's first period, in a random
  // direction, and a new pause.
  virtual void Replay();
  // Replay, forwards.
  virtual void ReplayForward();

  int32_t GetPause() const { return Pause; }
  int64_t GetAcc() const { return Acc; }
  int32_t GetBasePeriod() const { return BasePeriod; }

 private:
  void newPause();

  VColorFlash& Flash;
  int32_t BasePeriod;
  int64_t Acc = 0;
  int32_t Pause = 0;
  int32_t MaxPause;
  TRandomGenerator& Random;
};

class VRandomFlash : public VColorFlash {
 public:
  // Null random: the process's generator.
  VRandomFlash(VBitmapClip* clip, int32_t period, int32_t maxPause, TARGBColor32 colour, double zoom,
               TRandomGenerator* random = nullptr);
  VRandomFlashAnimation& GetRandomAnimation() { return *Animation; }

 private:
  VRandomFlashAnimation* Animation;  // owned by the sprite's animation list
};
