#pragma once
// The animated phase title of the opening: the bidding (0), the trump call (1) and the
// burying (2); any other phase shows nothing.

#include <cstdint>

#include "sprites/GameBase.h"
#include "sprites/Sprites.h"

class VStrMotiveFrame;

class VButterFly : public AbstractSprite {
 public:
  // A missing clip raises. Phase 0.
  explicit VButterFly(VGameBase& game);

  void SetPhase(uint8_t phase);
  uint8_t GetPhase() const { return Phase; }

  VStrMotiveFrame* GetBidTitle() const { return BidTitle; }
  VStrMotiveFrame* GetTrumpTitle() const { return TrumpTitle; }
  VStrMotiveFrame* GetBuryTitle() const { return BuryTitle; }

 private:
  VStrMotiveFrame* BidTitle = nullptr;
  VStrMotiveFrame* TrumpTitle = nullptr;
  VStrMotiveFrame* BuryTitle = nullptr;
  uint8_t Phase = 0;
};
