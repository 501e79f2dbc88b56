#pragma once
// The speech bubble beside a seat: a background picture and any items, each growing out of
// one pop-out point to its place, staying, and shrinking back, after which the bubble hides.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Y_Types.h"
#include "sprites/ActionList.h"
#include "sprites/Sprites.h"

class AbstractSurface;

class VPopupOperateSprite : public AbstractSprite {
 public:
  // The picture is borrowed; the pop-out point is in bubble coordinates. Hidden.
  VPopupOperateSprite(AbstractSurface* picture, int32_t popX, int32_t popY, int32_t outMs, int32_t holdMs,
                      int32_t backMs);

  // A stretched picture of the surface (borrowed), sized to it.
  AbstractSprite* AddPicture(AbstractSurface* picture, int32_t x, int32_t y);
  // Placed at (x, y) on top; its bounds there are where it grows to.
  AbstractSprite* AddItem(std::unique_ptr<AbstractSprite> sprite, int32_t x, int32_t y);

  int32_t TotalTime() const { return OutTime + HoldTime + BackTime; }
  // Shows the bubble 2 ms after the start and hides it after the total time; calls added to
  // the chain run once the background has shrunk back. The items present now move.
  std::unique_ptr<TAbstractAction> BuildShowAction();
  // Shows the bubble and leaves it open.
  std::unique_ptr<TAbstractAction> BuildShowStayAction();

  int32_t ItemCount() const { return static_cast<int32_t>(Items.size()); }
  AbstractSprite* GetItem(int32_t i) const { return Items.at(static_cast<size_t>(i)); }
  const TRect& GetItemRect(int32_t i) const { return ItemRects.at(static_cast<size_t>(i)); }
  const TRect& GetOriginRect() const { return OriginRect; }
  TRect GetBackgroundRect() const { return BackgroundRect; }

 private:
  std::unique_ptr<TAbstractAction> build(bool stay);

  TRect OriginRect;
  TRect BackgroundRect;
  int32_t OutTime, HoldTime, BackTime;
  int32_t PopX, PopY;
  std::vector<AbstractSprite*> Items;  // children
  std::vector<TRect> ItemRects;
  int32_t PictureWidth = 0, PictureHeight = 0;
};
