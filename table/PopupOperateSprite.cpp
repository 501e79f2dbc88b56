/*
 * Animates a speech bubble whose children all grow out of a single point and can shrink back into
 * it. Items and ItemRects run in parallel, one entry per added child, and AddPicture fills them
 * through AddItem. The private build turns the lists as they stand into a tree of actions: one
 * chain per item, plus timers that show and hide the bubble. The caller owns the returned tree, so
 * its calls check that the bubble still exists.
 */
#include "table/PopupOperateSprite.h"

#include "graphics/GraphicInter.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "widgets/ControlSprite.h"

namespace {

std::unique_ptr<TAbstractAction> step(AbstractSprite* sprite, std::unique_ptr<AbstractAnimation> animation) {
  return std::make_unique<TAnimationAction>(sprite, std::move(animation));
}

std::unique_ptr<TAbstractAction> waitThen(AbstractSprite* sprite, int ms, std::function<void()> then) {
  std::unique_ptr<TAbstractAction> wait = step(sprite, std::make_unique<VSleepAnimation>(ms));
  wait->AddCompletion(TAbstractFunctor::Create(std::move(then)));
  return wait;
}

}  // namespace

VPopupOperateSprite::VPopupOperateSprite(AbstractSurface* picture, int32_t popX, int32_t popY, int32_t outMs,
                                         int32_t holdMs, int32_t backMs)
    : OriginRect{popX, popY, popX, popY},
      OutTime(outMs),
      HoldTime(holdMs),
      BackTime(backMs),
      PopX(popX),
      PopY(popY),
      PictureWidth(picture ? picture->GetWidth() : 0),
      PictureHeight(picture ? picture->GetHeight() : 0) {
  BackgroundRect = {0, 0, PictureWidth, PictureHeight};
  SetWidth(PictureWidth);
  SetHeight(PictureHeight);
  // Must be the first item added: build takes the chain of item 0 as the background's.
  AddPicture(picture, 0, 0);
  SetVisible(false);
}

AbstractSprite* VPopupOperateSprite::AddPicture(AbstractSurface* picture, int32_t x, int32_t y) {
  auto sprite = std::make_unique<VBitmapSprite>(picture);
  sprite->SetStretch(true);
  return AddItem(std::move(sprite), x, y);
}

AbstractSprite* VPopupOperateSprite::AddItem(std::unique_ptr<AbstractSprite> sprite, int32_t x, int32_t y) {
  // Null adds to neither list, so an index stays valid for both.
  if (!sprite) return nullptr;
  sprite->SetPos(x, y);
  ItemRects.push_back(sprite->GetBoundsRect());
  AbstractSprite* raw = AddChild(std::move(sprite));
  Items.push_back(raw);
  return raw;
}

std::unique_ptr<TAbstractAction> VPopupOperateSprite::build(bool stay) {
  auto head = std::make_unique<TAbstractAction>();
  TAbstractAction* backgroundChain = nullptr;
  // Counts down to 0 inclusive. Testing before the decrement keeps the unsigned index from
  // wrapping, and an empty list skips the loop.
  for (size_t k = Items.size(); k-- > 0;) {
    AbstractSprite* item = Items[k];
    std::unique_ptr<TAbstractAction> chain =
        step(item, std::make_unique<VSimpleMoveAnimation>(OriginRect, ItemRects[k], OutTime));
    if (!stay) {
      TAbstractAction::Chain(chain.get(), step(item, std::make_unique<VSleepAnimation>(HoldTime)));
      TAbstractAction::Chain(chain.get(),
                             step(item, std::make_unique<VSimpleMoveAnimation>(ItemRects[k], OriginRect, BackTime)));
    }
    if (k == 0) backgroundChain = chain.get();
    head->AddFollower(std::move(chain));
  }
  const std::weak_ptr<const void> alive = GetLifeToken();
  head->AddFollower(waitThen(this, 2, [this, alive] {
    if (!alive.expired()) SetVisible(true);
  }));
  if (!stay) {
    // Timed from the head's start beside the item chains, not after them: with 200, 1000 and 200
    // ms the bubble hides at 1400 ms.
    head->AddFollower(waitThen(this, TotalTime(), [this, alive] {
      if (!alive.expired()) SetVisible(false);
    }));
  }
  // Whatever the caller adds waits for the background.
  if (backgroundChain) head->Append(backgroundChain);
  return head;
}

std::unique_ptr<TAbstractAction> VPopupOperateSprite::BuildShowAction() { return build(false); }

std::unique_ptr<TAbstractAction> VPopupOperateSprite::BuildShowStayAction() { return build(true); }
