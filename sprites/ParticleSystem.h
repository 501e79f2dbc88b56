#pragma once
// A small pooled particle system: particles are records in slots that are taken and given
// back, never freed while the pool lives, so a running effect allocates only when more
// particles are alive at once than ever before. The colour-flash particles each carry a
// flash sprite, kept hidden in the owner's child list while the particle is free.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/GraphicInter.h"
#include "sprites/ColorFlash.h"

class TParticle {
 public:
  virtual ~TParticle() = default;

  // Alive: X, Y, VX, VY and Age of other; otherwise this one is marked dead.
  virtual void Assign(const TParticle& other);
  // Moves by the velocity and ages by ms.
  virtual void Update(int32_t ms);

  // 16.16 fixed point.
  void SetX(double v) { X = TruncToInt32(v * 65536); }
  void SetY(double v) { Y = TruncToInt32(v * 65536); }

  bool Alive = false;
  int32_t X = 0, Y = 0;    // 16.16
  int32_t VX = 0, VY = 0;  // 16.16 per ms
  int32_t Age = 0;         // ms
  int32_t Index = 0;       // the slot in the pool
};

class TAbstractParticleArray {
 public:
  virtual ~TAbstractParticleArray() = default;
  virtual void Update(int32_t ms) = 0;
};

class TParticleArray : public TAbstractParticleArray {
 public:
  ~TParticleArray() override;

  // Every alive particle updates.
  void Update(int32_t ms) override;
  virtual std::unique_ptr<TParticle> CreateParticle();
  virtual void FreeParticle(std::unique_ptr<TParticle> particle);
  // A free particle, marked alive; the pool grows by one when none is free.
  virtual TParticle* Acquire();
  // Back to the pool; a particle that is not alive is left alone.
  virtual void Release(TParticle* particle);

  // Grows the pool to count particles, each new one free.
  void EnsureCount(int32_t count);
  // Frees every particle.
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(Particles.size()); }
  int32_t FreeCount() const { return Top; }
  TParticle* GetParticle(int32_t i) const { return Particles.at(static_cast<size_t>(i)).get(); }

 protected:
  std::vector<std::unique_ptr<TParticle>> Particles;
  std::vector<int32_t> FreeStack;
  int32_t Top = 0;
};

class TColorFlashParticle : public TParticle {
 public:
  using ParticleEvent = std::function<void(TColorFlashParticle* particle)>;

  // The flash is made here and handed to owner's children.
  TColorFlashParticle(VBitmapClip* clip, AbstractSprite& owner);
  // Stops and hides the flash, then kills it in its tree (freed at the next tick).
  ~TColorFlashParticle() override;

  // Null once the owner's tree freed it.
  VColorFlash* GetFlash() const;

  // Told when the particle's flash starts a pass, and when it ends (the array's wiring).
  ParticleEvent OnLoopStarted;
  ParticleEvent OnEnded;
  // Told once, at the next end before OnEnded, then cleared: for whoever took the particle.
  ParticleEvent OnEndOnce;

 private:
  VColorFlash* Flash;
  std::weak_ptr<const void> FlashLife;
};

class TColorFlashParticleArray : public TParticleArray {
 public:
  using ParticleEvent = TColorFlashParticle::ParticleEvent;

  // Count particles on clip (borrowed), their flashes children of owner.
  TColorFlashParticleArray(VBitmapClip* clip, AbstractSprite& owner, int32_t count);
  ~TColorFlashParticleArray() override;

  std::unique_ptr<TParticle> CreateParticle() override;
  // Stops and hides the particle's flash, then gives it back.
  void Release(TParticle* particle) override;
  virtual void ParticleLoopStarted(TColorFlashParticle* /*particle*/) {}
  virtual void ParticleEnded(TColorFlashParticle* particle) { Release(particle); }

  TColorFlashParticle* AcquireFlash() { return static_cast<TColorFlashParticle*>(Acquire()); }

  ParticleEvent OnParticleLoopStart;
  ParticleEvent OnParticleEnd;

 private:
  VBitmapClip* Clip;
  AbstractSprite& Owner;
};
