/*
 * Wraps a sprite in a container that starts transparent and hidden, and builds an action chain
 * that plays one appearance of it. Calls in the chain switch the visibility, while alpha
 * animations between them change the opacity of the container.
 */
#include "widgets/ShowHideSprite.h"

#include "sprites/ActionHelper.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"

VShowHideSprite::VShowHideSprite(std::unique_ptr<AbstractSprite> sprite) {
  SetAlpha(0.0f);
  if (sprite) {
    // The size must be read before the move gives the sprite away. A null sprite leaves the
    // container empty.
    SetWidth(sprite->GetWidth());
    SetHeight(sprite->GetHeight());
    AddChild(std::move(sprite));
  }
  SetVisible(false);
}

std::unique_ptr<TAbstractAction> VShowHideSprite::CreateShowHideAction(int32_t fadeInTime,
                                                                       int32_t holdTime,
                                                                       int32_t fadeOutTime,
                                                                       int32_t /*reserved*/) {
  // The chain may outlive the container: its calls check that it still lives.
  const std::weak_ptr<const void> life = GetLifeToken();
  auto showOrHide = [this, life](bool visible) {
    return TAbstractFunctor::Create([this, life, visible] {
      if (!life.expired()) SetVisible(visible);
    });
  };
  std::unique_ptr<TAbstractAction> chain =
      std::make_unique<TAnimationAction>(this, std::make_unique<VSleepAnimation>(1));
  // Made visible before the fade starts, or the fade would run unseen.
  ActionChainAddCall(chain, showOrHide(true), false);
  ActionChainAddAnimation(chain, this, std::make_unique<VAlphaExAnimation>(fadeInTime, 0.0, 1.0),
                          true);
  // Holding is a fade from 1.0 to 1.0: the opacity stays while holdTime passes.
  ActionChainAddAnimation(chain, this, std::make_unique<VAlphaExAnimation>(holdTime, 1.0, 1.0),
                          true);
  ActionChainAddAnimation(chain, this, std::make_unique<VAlphaExAnimation>(fadeOutTime, 1.0, 0.0),
                          true);
  ActionChainAddCall(chain, showOrHide(false), false);
  return chain;
}
