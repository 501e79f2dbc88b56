/*
 * Controls the visibility of two table pieces by time. The delay animation compares the
 * milliseconds since the last reply with a threshold on each step. The advertisement is built with
 * a close button and a sleep timer, either of which hides it. Two function-local statics, shared
 * by all tables, hold the current advertisement and whether the player closed one;
 * ShowDeskAdvertisment consults both before it builds.
 */
#include "table/DeskEffects.h"

#include <memory>
#include <utility>

#include "graphics/ScreenScale.h"
#include "model/InHallType_.h"
#include "sprites/Animations.h"
#include "widgets/ControlSprite.h"

namespace {

VDeskAdvertisment*& currentAdvertisment() {
  static VDeskAdvertisment* current = nullptr;
  return current;
}

bool& closedByUser() {
  static bool closed = false;
  return closed;
}

}  // namespace

// ---- TDelaySprite ------------------------------------------------------------------------

TDelaySprite::TDelaySprite(int32_t intervalMs, int32_t thresholdMs, TTestDelay* tester) : Threshold(thresholdMs) {
  // Without a tester Elapsed stays empty, and Step then leaves the sprite alone.
  if (tester == nullptr) return;
  tester->SetInterval(intervalMs);
  Elapsed = [tester] { return tester->Elapsed(); };
}

TDelaySprite::TDelaySprite(int32_t thresholdMs, std::function<uint32_t()> elapsed)
    : Elapsed(std::move(elapsed)), Threshold(thresholdMs) {}

bool TDelaySprite::Step(AbstractSprite* sprite, int) {
  if (!Elapsed || sprite == nullptr) return false;
  LastElapsed = Elapsed();
  // The test for 0 or less comes first: a negative threshold cast to uint32_t would become a huge
  // number and keep the sprite hidden.
  if (Threshold <= 0 || LastElapsed >= static_cast<uint32_t>(Threshold)) {
    sprite->SetVisible(true);
  } else if (sprite->GetVisible()) {
    sprite->SetVisible(false);
  }
  return false;
}

// ---- VDeskAdvertisment ---------------------------------------------------------------------

VDeskAdvertisment* VDeskAdvertisment::Create(VGameBase& game, AbstractSprite& parent, int32_t showMs, int32_t x,
                                             int32_t y, int32_t closeX, int32_t closeY) {
  // Has to precede the lookups of the picture and the button clip, which come from this list.
  game.LoadXml(kAdvertismentList);
  std::unique_ptr<VDeskAdvertisment> ad(new VDeskAdvertisment());
  auto qr = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("QRCode", 1, 1, true));
  qr->SetPos(0, 0);
  ad->SetWidth(qr->GetWidth());
  ad->SetHeight(qr->GetHeight());
  ad->QRCode = ad->AddChild(std::move(qr));

  auto close = std::make_unique<VButtonSprite>(game.GetClips().GetClip("Close"), 0, 1);
  close->FitToClip();
  close->SetPos(ScaleSize(closeX), ScaleSize(closeY));
  // The handlers keep a plain pointer because ownership moves to parent below. The button and the
  // timer belong to the advertisement, so the pointer is good while they exist.
  VDeskAdvertisment* raw = ad.get();
  close->SetOnClick([raw](AbstractSprite*) {
    closedByUser() = true;
    raw->SetVisible(false);
  });
  ad->CloseButton = ad->AddChild(std::move(close));

  auto timer = std::make_unique<VSleepAnimation>(showMs);
  // Running out only hides the sprite; unlike the close button it leaves the closed flag unset.
  timer->SetOnFinish([raw] { raw->SetVisible(false); });
  ad->AddAnimation(std::move(timer));
  ad->SetPos(ScaleSize(x), ScaleSize(y));
  return parent.AddChild(std::move(ad));
}

VDeskAdvertisment::~VDeskAdvertisment() {
  // Create can also be called directly, so an advertisement that is not the registered one must
  // leave the pointer as it is.
  if (currentAdvertisment() == this) currentAdvertisment() = nullptr;
}

VDeskAdvertisment* ShowDeskAdvertisment(VGameBase& game, AbstractSprite& parent, int32_t showMs, int32_t x,
                                        int32_t y, int32_t closeX, int32_t closeY) {
  // A hidden advertisement still counts as current until it is destroyed.
  if (closedByUser() || currentAdvertisment() != nullptr) return nullptr;
  currentAdvertisment() = VDeskAdvertisment::Create(game, parent, showMs, x, y, closeX, closeY);
  return currentAdvertisment();
}

VDeskAdvertisment* CurrentDeskAdvertisment() { return currentAdvertisment(); }
bool DeskAdvertismentClosedByUser() { return closedByUser(); }
void SetDeskAdvertismentClosedByUser(bool closed) { closedByUser() = closed; }
