/*
 * Darkens the whole table and puts a bow animation and a cancel button over the dimming. The
 * dimming and the bow are disabled, the hit test claims every point, and a click on the button
 * goes on to the stored cancel handler.
 */
#include "table/SvrReplace.h"

#include <memory>

#include "graphics/ScreenScale.h"
#include "sprites/MotiveFrame.h"
#include "table/ColorAdjust.h"

VSvrReplace* VSvrReplace::Create(VGameBase& game) {
  return game.GetEngine().AddSprite(std::make_unique<VSvrReplace>(game));
}

VSvrReplace::VSvrReplace(VGameBase& game) {
  SetWidth(ScaleSize(1024));
  SetHeight(ScaleSize(768));
  // The dimming takes no input of its own: the overlay's own hit test takes every click.
  AddChild(MakeBrightnessOverlay(0.6, GetWidth(), GetHeight()))->SetEnabled(false);

  VBitmapClip* bow = game.GetClips().GetClip("BowknotReplace");
  auto strip = std::make_unique<VStrMotiveFrame>(bow, 50, 1);
  strip->SetWidth(bow->GetCellWidth());
  strip->SetHeight(bow->GetCellHeight());
  strip->SetPos(ScaleSize(406), ScaleSize(180));
  strip->SetEnabled(false);
  strip->PlayFor(0);
  Bow = AddChild(std::move(strip));

  auto cancel = std::make_unique<VButtonSprite>(game.GetClips().GetClip("CancelSvrReplaceBtn"), 0, 1);
  cancel->FitToClip();
  cancel->SetPos(ScaleSize(387), ScaleSize(380));
  // Reads OnCancel at click time, so the handler can be set or replaced after construction; an
  // empty one is skipped.
  cancel->SetOnClick([this](AbstractSprite*) {
    if (OnCancel) OnCancel();
  });
  CancelButton = AddChild(std::move(cancel));
}

bool VSvrReplace::HitTest(int, int) { return true; }
