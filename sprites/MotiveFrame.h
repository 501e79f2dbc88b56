#pragma once
// Frame strips: sprites that show one frame of a sequence at a time, chosen from the time
// played (pets, banners, coins, count-down effects). VMotiveFrame keeps the timing and the
// play states; VStrMotiveFrame draws the frames from a clip's cells or from a list of frame
// pictures; VZoomBilInearMotiveFrame draws them scaled with bilinear sampling.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/GraphicInter.h"
#include "sprites/AnimationInterfaces.h"
#include "sprites/BitmapClip.h"
#include "sprites/Sprites.h"

class VMotiveFrame : public AbstractSprite {
 public:
  using NotifyEvent = std::function<void(VMotiveFrame* sender)>;
  enum : uint8_t { StatePlaying = 0, StateStopped = 1, StatePaused = 2 };

  VMotiveFrame();

  // The defaults of a new strip: frame 0 first, no stop frame, forwards, stopped.
  virtual void Init();
  virtual int32_t FrameCount() { return 0; }
  virtual void DrawFrame(AbstractSurface& /*surface*/, int32_t /*index*/) {}

  // From StartFrame, with Elapsed 0.
  void Restart();
  // Plays for ms (below 1: endless) from the start.
  void PlayFor(int32_t ms);
  void Stop();
  // Keeps the frame and the time played.
  void Pause();

  void SetFrame(int32_t index);
  void SetFrameTime(int32_t ms);
  void SetPlayTime(int32_t ms);
  void SetHoldLast(bool hold);
  void SetReserved(int32_t value);
  void SetStartFrame(int32_t index) { StartFrame = index; }
  void SetStopFrame(int32_t index) { StopFrame = index; }
  void SetReverse(bool reverse) { Reverse = reverse; }
  void SetShowWhenStopped(bool show) { ShowWhenStopped = show; }
  void SetOnEnd(NotifyEvent e) { OnEnd = std::move(e); }
  void SetOnStateChange(NotifyEvent e) { OnStateChange = std::move(e); }

  int32_t GetFrameTime() const { return FrameTime; }
  int32_t GetPlayTime() const { return PlayTime; }
  int32_t GetStartFrame() const { return StartFrame; }
  int32_t GetStopFrame() const { return StopFrame; }
  bool GetReverse() const { return Reverse; }
  bool GetHoldLast() const { return HoldLast; }
  bool GetShowWhenStopped() const { return ShowWhenStopped; }
  int64_t GetElapsed() const { return Elapsed; }
  int32_t GetCurrentFrame() const { return CurrentFrame; }
  uint8_t GetState() const { return State; }
  int32_t GetReserved() const { return Reserved; }

  void Update(int ms) override;
  void Paint(AbstractSurface& surface) override;

 protected:
  void setState(uint8_t state);

  int32_t FrameTime = 0;
  int32_t PlayTime = 0;
  int32_t StartFrame = 0;
  int32_t StopFrame = -1;
  bool Reverse = false;
  bool HoldLast = false;
  bool ShowWhenStopped = false;
  // 64-bit: an endless strip keeps counting for as long as the screen lives.
  int64_t Elapsed = 0;
  int32_t CurrentFrame = 0;
  uint8_t State = StateStopped;
  int32_t Reserved = 1;
  NotifyEvent OnStateChange;
  NotifyEvent OnEnd;
};

class VStrMotiveFrame : public VMotiveFrame, public ISpriteAlpha {
 public:
  // One pass over the clip's cells (borrowed); stopped.
  VStrMotiveFrame(VBitmapClip* clip, int32_t frameTime, int32_t reserved);
  // Without frames; a clip or frame pictures come later.
  static std::unique_ptr<VStrMotiveFrame> CreateEmpty(int32_t frameTime, int32_t reserved);
  ~VStrMotiveFrame() override;

  // Frees the frames the strip owns, then borrows clip.
  void SetClip(VBitmapClip* clip);
  VBitmapClip* GetClip() const { return Clip; }
  // The byte alpha of this sprite's own drawing; the sprite's opacity stays SetAlpha(float).
  using AbstractSprite::SetAlpha;
  void SetAlpha(uint8_t alpha) override;
  uint8_t GetStripAlpha() const { return Alpha; }

  // The frame pictures when there are any, else the clip's cells.
  int32_t FrameCount() override;
  void DrawFrame(AbstractSurface& surface, int32_t index) override;
  // Lets a subclass move where a frame of (width, height) is drawn.
  virtual void AdjustFrameRect(int32_t& /*x*/, int32_t& /*y*/, int32_t /*width*/, int32_t /*height*/) {}

  // Owned frame pictures, drawn before any clip; one that is still empty but names a file
  // is loaded on its first use.
  void AddFrame(std::unique_ptr<AbstractSurface> frame);
  // The strip owns both; the clip cuts picture.
  void SetOwnedClip(std::unique_ptr<VBitmapClip> clip, std::unique_ptr<AbstractSurface> picture);

 protected:
  // The frame picture (or clip cell) of index, or null outside the frames.
  AbstractSurface* framePicture(int32_t index);

  uint8_t Alpha = 255;
  VBitmapClip* Clip = nullptr;

 private:
  void releaseFrames();

  std::vector<std::unique_ptr<AbstractSurface>> Frames;
  std::vector<bool> FrameLoadTried;
  std::unique_ptr<VBitmapClip> OwnedClip;
  std::unique_ptr<AbstractSurface> OwnedPicture;
};

class VZoomBilInearMotiveFrame : public VStrMotiveFrame {
 public:
  VZoomBilInearMotiveFrame(VBitmapClip* clip, int32_t frameTime, int32_t reserved);

  void Init() override;
  void SetZoom(double zoom);
  void SetZoomX(double zoom);
  void SetZoomY(double zoom);
  double GetZoomX() const { return ZoomX; }
  double GetZoomY() const { return ZoomY; }
  // The clip's cell height zoomed; 0 without a clip.
  int32_t GetZoomedHeight();

  // Blended with bilinear sampling into the zoomed box; the strip's alpha is not applied.
  void DrawFrame(AbstractSurface& surface, int32_t index) override;

 private:
  double ZoomX = 1.0;
  double ZoomY = 1.0;
};
