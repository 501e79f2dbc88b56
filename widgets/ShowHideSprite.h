#pragma once
// An invisible container around one sprite, with the action chain that shows it, fades it
// in, holds it and fades it out again: the popups of the table and the player cards.

#include <cstdint>
#include <memory>

#include "sprites/ActionList.h"
#include "sprites/Sprites.h"

class VShowHideSprite : public AbstractSprite {
 public:
  // Opacity 0, the sprite's size, hidden; the sprite becomes its one child.
  explicit VShowHideSprite(std::unique_ptr<AbstractSprite> sprite);

  // A new chain that the caller runs and owns. Cancelling it makes the pending calls at
  // once, so the container ends hidden. The last argument is not used.
  std::unique_ptr<TAbstractAction> CreateShowHideAction(int32_t fadeInTime, int32_t holdTime,
                                                        int32_t fadeOutTime, int32_t reserved);
};
