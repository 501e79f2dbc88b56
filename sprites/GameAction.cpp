#include "sprites/GameAction.h"

namespace {

std::weak_ptr<const void> lifeOf(AbstractSprite* sprite) {
  return sprite ? sprite->GetLifeToken() : std::weak_ptr<const void>();
}

bool isAncestorOrSelf(const AbstractSprite* candidate, const AbstractSprite* sprite) {
  for (const AbstractSprite* p = sprite; p; p = p->GetParent()) {
    if (p == candidate) return true;
  }
  return false;
}

}  // namespace

// ---- TStepAnimation --------------------------------------------------------------------

void TStepAnimation::Start(AbstractSprite& sprite, std::function<void()> onFinish) {
  if (!owned_) return;
  // The handler holds the watch: when the animation is freed, or its handler cleared or
  // replaced, the watch expires and the step knows the animation is no longer its own.
  auto watch = std::make_shared<char>();
  watch_ = watch;
  host_ = &sprite;
  animation_->SetOnFinish([watch, onFinish = std::move(onFinish)] { onFinish(); });
  sprite.AddAnimation(std::move(owned_));
}

void TStepAnimation::Stop() {
  if (owned_) {
    owned_.reset();
  } else if (IsRunning()) {
    // A live watch means the animation, and so the sprite that holds it, still exist.
    AbstractAnimation* a = animation_;
    a->SetOnFinish(nullptr);
    a->SetStopped(true);
    host_->RemoveAnimation(a);
  }
  Release();
}

void TStepAnimation::Release() {
  animation_ = nullptr;
  host_ = nullptr;
  watch_.reset();
}

// ---- TAnimationAction ------------------------------------------------------------------

TAnimationAction::TAnimationAction(AbstractSprite* sprite,
                                   std::unique_ptr<AbstractAnimation> animation)
    : spriteRaw_(sprite), sprite_(lifeOf(sprite)), animation_(std::move(animation)) {}

TAnimationAction::~TAnimationAction() {
  if (started_ && !finished_) animation_.Stop();
}

void TAnimationAction::Invoke() {
  if (started_ || finished_ || GetCancelled()) return;
  started_ = true;
  AbstractSprite* sprite = GetSprite();
  if (!sprite || !animation_.Get()) {
    finished_ = true;
    animation_.Stop();
    Complete();
    return;
  }
  const std::weak_ptr<const void> alive = LifeToken();
  animation_.Start(*sprite, [this, alive] {
    if (!alive.expired()) animationFinished();
  });
}

void TAnimationAction::animationFinished() {
  // An animation may report its end twice; the step completes once.
  if (finished_) return;
  finished_ = true;
  animation_.Release();
  Complete();
}

void TAnimationAction::Cancel() {
  if (!finished_) {
    finished_ = true;
    animation_.Stop();
  }
  DoCancel();
}

// ---- TMoveAction -----------------------------------------------------------------------

std::unique_ptr<VSimpleMoveAnimation> TMoveAction::makeMove(const AbstractSprite* sprite,
                                                            int fromX, int fromY, int toX, int toY,
                                                            int duration) {
  const int w = sprite ? sprite->GetWidth() : 0;
  const int h = sprite ? sprite->GetHeight() : 0;
  return std::make_unique<VSimpleMoveAnimation>(TRect{fromX, fromY, fromX + w, fromY + h},
                                                TRect{toX, toY, toX + w, toY + h}, duration);
}

TMoveAction::TMoveAction(AbstractSprite* parent, AbstractSprite* sprite, int fromX, int fromY,
                         int toX, int toY, int duration, bool freeWhenDone)
    : newParentRaw_(parent),
      newParent_(lifeOf(parent)),
      spriteRaw_(sprite),
      sprite_(lifeOf(sprite)),
      animation_(makeMove(sprite, fromX, fromY, toX, toY, duration)),
      freeWhenDone_(freeWhenDone) {
  toRect_ = GetAnimation()->GetRectCalculate().GetToRect();
}

TMoveAction::TMoveAction(AbstractSprite* parent, std::unique_ptr<AbstractSprite> sprite,
                         int fromX, int fromY, int toX, int toY, int duration, bool freeWhenDone)
    : TMoveAction(parent, sprite.get(), fromX, fromY, toX, toY, duration, freeWhenDone) {
  ownedSprite_ = std::move(sprite);
}

TMoveAction::~TMoveAction() {
  if (started_ && !finished_) animation_.Stop();
}

void TMoveAction::reparent() {
  AbstractSprite* sprite = liveSprite();
  AbstractSprite* parent = newParent_.expired() ? nullptr : newParentRaw_;
  if (!sprite || !parent || sprite->GetParent() == parent) return;
  // A sprite cannot go under itself or its own subtree; it then stays where it is.
  if (isAncestorOrSelf(sprite, parent)) return;
  if (sprite->GetParent()) ownedSprite_ = sprite->RemoveFromParent();
  if (ownedSprite_.get() == sprite) parent->AddChild(std::move(ownedSprite_));
}

void TMoveAction::Invoke() {
  if (started_ || finished_ || GetCancelled()) return;
  started_ = true;
  AbstractSprite* sprite = liveSprite();
  if (!sprite) {
    // Nothing left to move.
    finished_ = true;
    animation_.Stop();
    Complete();
    return;
  }
  reparent();
  VSimpleMoveAnimation* move = GetAnimation();
  const std::weak_ptr<const void> alive = LifeToken();
  animation_.Start(*sprite, [this, alive] {
    if (!alive.expired()) moveFinished();
  });
  // Last: a move handler of the sprite may free it or this step.
  move->MoveToStart(sprite);
}

void TMoveAction::moveFinished() {
  if (finished_) return;
  finished_ = true;
  animation_.Release();
  const std::weak_ptr<const void> alive = LifeToken();
  Complete();
  if (alive.expired()) return;
  freeWhenDone();
}

void TMoveAction::Cancel() {
  if (finished_) {
    DoCancel();
    return;
  }
  finished_ = true;
  // A move cancelled before it started ends where a finished one would: under the new
  // parent as well as on the end rectangle.
  if (!started_) reparent();
  VSimpleMoveAnimation::PlaceSprite(liveSprite(), toRect_);
  animation_.Stop();
  const std::weak_ptr<const void> alive = LifeToken();
  DoCancel();
  if (alive.expired()) return;
  freeWhenDone();
}

void TMoveAction::freeWhenDone() {
  AbstractSprite* sprite = liveSprite();
  if (freeWhenDone_ && sprite) {
    if (sprite->GetParent()) {
      sprite->Kill();
    } else if (ownedSprite_.get() == sprite) {
      ownedSprite_.reset();
    }
  }
  spriteRaw_ = nullptr;
  sprite_.reset();
}
