#pragma once
// The overlay shown while the server plays for the local player: the table dimmed to 60 %,
// a bow strip, and a cancel button. It covers the whole table and takes every click, so
// only its cancel button answers while it is shown.

#include <functional>

#include "sprites/GameBase.h"
#include "sprites/Sprites.h"
#include "widgets/ControlSprite.h"

class VStrMotiveFrame;

class VSvrReplace : public AbstractSprite {
 public:
  using CancelEvent = std::function<void()>;

  // Builds the overlay and adds it to the game's engine at the top level; a missing picture
  // raises (nothing is added then).
  static VSvrReplace* Create(VGameBase& game);
  explicit VSvrReplace(VGameBase& game);

  void SetOnCancel(CancelEvent e) { OnCancel = std::move(e); }
  VStrMotiveFrame* GetBow() const { return Bow; }
  VButtonSprite* GetCancelButton() const { return CancelButton; }

  // Every point of the table is the overlay's.
  bool HitTest(int x, int y) override;

 private:
  VStrMotiveFrame* Bow = nullptr;
  VButtonSprite* CancelButton = nullptr;
  CancelEvent OnCancel;
};
