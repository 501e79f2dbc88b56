#pragma once
// Two small pieces of the table screen: the animation that shows the own seat's net-speed
// sign while no link-delay reply has come for a while, and the advertisement on the desk,
// which hides itself after a while and, once the player closed one, shows on no later table
// of the same program run.

#include <cstdint>
#include <functional>
#include <string>

#include "sprites/GameBase.h"
#include "sprites/Sprites.h"

class TTestDelay;
class VBitmapSprite;
class VButtonSprite;

class TDelaySprite : public AbstractAnimation {
 public:
  // Sets the tester's interval (which restarts it); the tester is borrowed and may be null.
  TDelaySprite(int32_t intervalMs, int32_t thresholdMs, TTestDelay* tester);
  // With another source of the milliseconds since the last reply.
  TDelaySprite(int32_t thresholdMs, std::function<uint32_t()> elapsed);

  // Shows the sprite once the time since the last reply reaches the threshold, hides it
  // before; never ends.
  bool Step(AbstractSprite* sprite, int ms) override;
  uint32_t GetLastElapsed() const { return LastElapsed; }
  int32_t GetThreshold() const { return Threshold; }

 private:
  std::function<uint32_t()> Elapsed;
  uint32_t LastElapsed = 0;
  int32_t Threshold;
};

inline constexpr const char* kAdvertismentList = "pic\\ad\\Advertisment.xml";

class VDeskAdvertisment : public AbstractSprite {
 public:
  // Loads the advertisement's list into the game's resources, builds itself at (x, y) with
  // its close button at (closeX, closeY) (all scaled) and adds itself to parent. It hides
  // after showMs. A missing picture raises.
  static VDeskAdvertisment* Create(VGameBase& game, AbstractSprite& parent, int32_t showMs, int32_t x, int32_t y,
                                   int32_t closeX, int32_t closeY);
  ~VDeskAdvertisment() override;

  VBitmapSprite* GetQRCode() const { return QRCode; }
  VButtonSprite* GetCloseButton() const { return CloseButton; }

 private:
  VDeskAdvertisment() = default;

  VBitmapSprite* QRCode = nullptr;
  VButtonSprite* CloseButton = nullptr;
};

// Makes the advertisement unless one exists or the player closed one in this run; the one
// made, or null.
VDeskAdvertisment* ShowDeskAdvertisment(VGameBase& game, AbstractSprite& parent, int32_t showMs, int32_t x,
                                        int32_t y, int32_t closeX, int32_t closeY);
VDeskAdvertisment* CurrentDeskAdvertisment();
bool DeskAdvertismentClosedByUser();
// Tests start each run afresh.
void SetDeskAdvertismentClosedByUser(bool closed);
