#pragma once
// The chain steps that run animations: one animation on one sprite, and the move of a sprite
// under a new parent. A step holds its animation until it starts it; from then on the sprite
// owns it. Sprites and animations are only borrowed across frames: a step checks that they
// still live before each use, so freeing a sprite while its step runs crashes nothing (the
// step then waits to be cancelled, which makes the calls it owed).

#include <memory>

#include "sprites/ActionList.h"
#include "sprites/Animations.h"
#include "sprites/Sprites.h"

// The animation of a step: held until started, then watched on its sprite.
class TStepAnimation {
 public:
  explicit TStepAnimation(std::unique_ptr<AbstractAnimation> animation)
      : owned_(std::move(animation)), animation_(owned_.get()) {}
  TStepAnimation(const TStepAnimation&) = delete;
  TStepAnimation& operator=(const TStepAnimation&) = delete;

  // Null once the animation has gone.
  AbstractAnimation* Get() const { return owned_ || IsRunning() ? animation_ : nullptr; }
  // Hands the animation to the sprite with a finish handler that is dropped when the
  // animation goes (or gets another handler).
  void Start(AbstractSprite& sprite, std::function<void()> onFinish);
  // Still on its sprite and reporting to this step.
  bool IsRunning() const { return !watch_.expired(); }
  // Stops it: taken off its sprite when started and still there, else freed.
  void Stop();
  // The animation has ended by itself; the sprite frees it.
  void Release();

 private:
  std::unique_ptr<AbstractAnimation> owned_;
  AbstractAnimation* animation_;
  AbstractSprite* host_ = nullptr;  // the sprite it was started on
  std::weak_ptr<const void> watch_;
};

class TAnimationAction : public TAbstractAction {
 public:
  TAnimationAction(AbstractSprite* sprite, std::unique_ptr<AbstractAnimation> animation);
  // A chain freed while its animation runs takes the animation off the sprite.
  ~TAnimationAction() override;

  // Puts the animation first on the sprite; the step completes when it finishes. A sprite
  // freed before the start has nothing to animate: the step completes at once.
  void Invoke() override;
  void Cancel() override;

  AbstractSprite* GetSprite() const { return sprite_.expired() ? nullptr : spriteRaw_; }
  AbstractAnimation* GetAnimation() const { return animation_.Get(); }
  bool GetStarted() const { return started_; }
  bool GetFinished() const { return finished_; }

 private:
  void animationFinished();

  AbstractSprite* spriteRaw_;
  std::weak_ptr<const void> sprite_;
  TStepAnimation animation_;
  bool started_ = false;
  bool finished_ = false;
};

class TMoveAction : public TAbstractAction {
 public:
  // The sprite sits in a tree (or is owned elsewhere); W and H are its size now.
  TMoveAction(AbstractSprite* parent, AbstractSprite* sprite, int fromX, int fromY, int toX,
              int toY, int duration, bool freeWhenDone);
  // A new sprite: the step holds it until it puts it under the parent.
  TMoveAction(AbstractSprite* parent, std::unique_ptr<AbstractSprite> sprite, int fromX, int fromY,
              int toX, int toY, int duration, bool freeWhenDone);
  ~TMoveAction() override;

  // Puts the sprite under the new parent (on top), then moves it from the start rectangle.
  void Invoke() override;
  // Ends the move at once: the sprite under the new parent on the end rectangle.
  void Cancel() override;

  AbstractSprite* GetSprite() const { return sprite_.expired() ? nullptr : spriteRaw_; }
  VSimpleMoveAnimation* GetAnimation() const {
    return static_cast<VSimpleMoveAnimation*>(animation_.Get());
  }
  bool GetStarted() const { return started_; }
  bool GetFinished() const { return finished_; }

 private:
  static std::unique_ptr<VSimpleMoveAnimation> makeMove(const AbstractSprite* sprite, int fromX,
                                                        int fromY, int toX, int toY, int duration);
  AbstractSprite* liveSprite() const { return sprite_.expired() ? nullptr : spriteRaw_; }
  // Under the new parent, unless it is already there or the parent is gone.
  void reparent();
  void moveFinished();
  // Kills a sprite in a tree (the engine frees it at its next tick), frees one the step
  // holds; then the step forgets the sprite.
  void freeWhenDone();

  AbstractSprite* newParentRaw_;
  std::weak_ptr<const void> newParent_;
  AbstractSprite* spriteRaw_;
  std::weak_ptr<const void> sprite_;
  std::unique_ptr<AbstractSprite> ownedSprite_;  // while it has no parent
  TRect toRect_;
  TStepAnimation animation_;
  bool freeWhenDone_;
  bool started_ = false;
  bool finished_ = false;
};
