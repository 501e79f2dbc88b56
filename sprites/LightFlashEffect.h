#pragma once
// A flash "head" moving along a path that sheds short coloured particle flashes behind it
// (VLightFlashEffectSprite: at random points of the sprite), and the same with the head
// running round a circle (VCircleLightFlashEffectSprite).

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/RandomGenerator.h"
#include "sprites/ColorFlash.h"
#include "sprites/ParticleSystem.h"
#include "sprites/Sprites.h"

class VLightFlashEffectSprite : public AbstractSprite {
 public:
  using NotifyEvent = std::function<void(VLightFlashEffectSprite* sender)>;
  using PathEvent = std::function<void(int64_t elapsed, int32_t duration, int32_t& x, int32_t& y)>;
  // However long a tick was, no more particles start in it than this.
  static constexpr int32_t MaxParticlesPerTick = 32;

  // Clips are borrowed. Runs from creation until Duration div Period head passes are over;
  // with AutoFree the sprite then frees itself. Null random: the process's generator.
  VLightFlashEffectSprite(VBitmapClip* particleClip, VBitmapClip* headClip, int32_t period,
                          int32_t duration, bool autoFree, TRandomGenerator* random = nullptr);
  ~VLightFlashEffectSprite() override;

  // Particles per 3 ms of elapsed time.
  void SetDensity(double density) { Density = density; }
  double GetDensity() const { return Density; }
  void SetScatter(int32_t scatter) { Scatter = scatter; }
  void SetOnFinish(NotifyEvent e) { OnFinish = std::move(e); }
  void SetOnPath(PathEvent e) { OnPath = std::move(e); }

  // Where the head is at elapsed ms.
  virtual void PathPoint(int64_t elapsed, int32_t duration, int32_t& x, int32_t& y);
  // Greys the head by its place in the effect; run at each of the head's pass starts.
  virtual void UpdateHeadTint();

  VColorFlash& GetHead() const { return *Head; }
  TColorFlashParticleArray& GetParticles() { return *Particles; }
  int32_t GetLoops() const { return Loops; }
  int64_t GetElapsed() const { return Elapsed; }
  bool IsFinished() const { return Finished; }

  void Update(int ms) override;

 protected:
  TRandomGenerator& Random;

 private:
  // One particle flash, placed a little right of and below (x, y), which moves there.
  void emit(int32_t& x, int32_t& y);

  std::unique_ptr<TColorFlashParticleArray> Particles;
  VColorFlash* Head;  // a child of this sprite
  int32_t Period;
  int32_t Duration;
  int32_t Loops;
  int64_t Elapsed = 0;
  bool AutoFree;
  bool Finished = false;
  double Density = 1.0;
  int32_t Scatter = 9;
  NotifyEvent OnFinish;
  PathEvent OnPath;
};

class VCircleLightFlashEffectSprite : public VLightFlashEffectSprite {
 public:
  VCircleLightFlashEffectSprite(VBitmapClip* particleClip, VBitmapClip* headClip, int32_t period,
                                int32_t duration, int32_t radius, bool autoFree,
                                TRandomGenerator* random = nullptr);
  // From the bottom of the circle, clockwise on the screen, 1.125 turns over Duration.
  void PathPoint(int64_t elapsed, int32_t duration, int32_t& x, int32_t& y) override;
  int32_t GetRadius() const { return Radius; }

 private:
  int32_t Radius;
};
