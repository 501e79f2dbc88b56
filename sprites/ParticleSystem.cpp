/*
 * Keeps particles in numbered slots and a stack of the free slot numbers. Acquire pops a slot and
 * marks it alive, Update moves only the alive ones, and Release marks a particle dead and pushes
 * its slot back. In the flash variant the end of a flash travels through the particle's events to
 * the array, which by default releases the particle.
 */
#include "sprites/ParticleSystem.h"

namespace {

// 16.16 sums wrap as the fixed-point registers do, without signed overflow.
int32_t wrapAdd(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

}  // namespace

// ---- TParticle ---------------------------------------------------------------------------

void TParticle::Assign(const TParticle& other) {
  if (!other.Alive) {
    Alive = false;
    return;
  }
  // Neither Alive nor Index is copied: the target keeps its own slot, and a dead target stays
  // dead.
  X = other.X;
  Y = other.Y;
  VX = other.VX;
  VY = other.VY;
  Age = other.Age;
}

void TParticle::Update(int32_t ms) {
  // A velocity of 6554 is about 0.1 pixel per ms, so 10 ms adds 65540, roughly one pixel.
  X = wrapAdd(X, int64_t{ms} * VX);
  Y = wrapAdd(Y, int64_t{ms} * VY);
  Age = wrapAdd(Age, ms);
}

// ---- TParticleArray ----------------------------------------------------------------------

TParticleArray::~TParticleArray() = default;

void TParticleArray::Update(int32_t ms) {
  for (auto& p : Particles) {
    if (p->Alive) p->Update(ms);
  }
}

std::unique_ptr<TParticle> TParticleArray::CreateParticle() { return std::make_unique<TParticle>(); }

void TParticleArray::FreeParticle(std::unique_ptr<TParticle> particle) { particle.reset(); }

void TParticleArray::EnsureCount(int32_t count) {
  while (Count() < count) {
    std::unique_ptr<TParticle> p = CreateParticle();
    TParticle* raw = p.get();
    raw->Index = Count();
    // Release ignores a particle that is not alive, so a new one is marked alive first to reach
    // the free stack.
    raw->Alive = true;
    Particles.push_back(std::move(p));
    Release(raw);
  }
}

TParticle* TParticleArray::Acquire() {
  if (Top == 0) EnsureCount(Count() + 1);
  // Top equals the size of FreeStack between calls, and the slot released last is taken first.
  const int32_t index = FreeStack[static_cast<size_t>(--Top)];
  FreeStack.pop_back();
  TParticle* p = Particles[static_cast<size_t>(index)].get();
  p->Alive = true;
  return p;
}

void TParticleArray::Release(TParticle* particle) {
  if (!particle || !particle->Alive) return;
  particle->Alive = false;
  FreeStack.push_back(particle->Index);
  Top = static_cast<int32_t>(FreeStack.size());
}

void TParticleArray::Clear() {
  // The slots are moved out first, so FreeParticle runs against a pool that is already empty.
  std::vector<std::unique_ptr<TParticle>> all = std::move(Particles);
  Particles.clear();
  FreeStack.clear();
  Top = 0;
  for (auto& p : all) FreeParticle(std::move(p));
}

// ---- TColorFlashParticle -------------------------------------------------------------------

TColorFlashParticle::TColorFlashParticle(VBitmapClip* clip, AbstractSprite& owner)
    : Flash(owner.AddChild(std::make_unique<VColorFlash>(clip, 1000, 0, WhiteColor32, 1.0))),
      FlashLife(Flash->GetLifeToken()) {
  Flash->SetOnLoopStart([this](VColorFlash*) {
    if (OnLoopStarted) OnLoopStarted(this);
  });
  Flash->SetOnEnd([this](VColorFlash*) {
    if (OnEndOnce) {
      // Moved out and cleared before the call, so the handler can set a new OnEndOnce for the next
      // end.
      ParticleEvent once = std::move(OnEndOnce);
      OnEndOnce = nullptr;
      once(this);
    }
    if (OnEnded) OnEnded(this);
  });
}

TColorFlashParticle::~TColorFlashParticle() {
  VColorFlash* flash = GetFlash();
  if (!flash) return;
  // The handlers capture this particle, so they go before the flash is stopped and killed.
  flash->SetOnLoopStart(nullptr);
  flash->SetOnEnd(nullptr);
  flash->SetLoops(0);
  flash->SetVisible(false);
  flash->Kill();
}

VColorFlash* TColorFlashParticle::GetFlash() const { return FlashLife.expired() ? nullptr : Flash; }

// ---- TColorFlashParticleArray --------------------------------------------------------------

TColorFlashParticleArray::TColorFlashParticleArray(VBitmapClip* clip, AbstractSprite& owner, int32_t count)
    : Clip(clip), Owner(owner) {
  // Filled here and not in the base constructor, where the virtual call would not reach this
  // class's CreateParticle.
  EnsureCount(count);
}

// Particles hold callbacks into this array, so they are freed while it is still whole.
TColorFlashParticleArray::~TColorFlashParticleArray() { Clear(); }

std::unique_ptr<TParticle> TColorFlashParticleArray::CreateParticle() {
  auto p = std::make_unique<TColorFlashParticle>(Clip, Owner);
  p->OnLoopStarted = [this](TColorFlashParticle* particle) {
    if (OnParticleLoopStart) OnParticleLoopStart(particle);
    ParticleLoopStarted(particle);
  };
  p->OnEnded = [this](TColorFlashParticle* particle) {
    if (OnParticleEnd) OnParticleEnd(particle);
    ParticleEnded(particle);
  };
  return p;
}

void TColorFlashParticleArray::Release(TParticle* particle) {
  if (!particle || !particle->Alive) return;
  if (VColorFlash* flash = static_cast<TColorFlashParticle*>(particle)->GetFlash()) {
    flash->SetLoops(0);
    flash->SetVisible(false);
  }
  TParticleArray::Release(particle);
}
