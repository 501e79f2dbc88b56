/*
 * Three animated titles share one place on screen and are all built up front, so a phase change
 * only switches which one is visible.
 */
#include "table/ButterFly.h"

#include <algorithm>
#include <memory>
#include <string>

#include "graphics/ScreenScale.h"
#include "sprites/MotiveFrame.h"

VButterFly::VButterFly(VGameBase& game) {
  SetPos(ScaleSize(406), ScaleSize(180));
  SetEnabled(false);
  auto strip = [&](const std::string& name, int32_t y) {
    VBitmapClip* clip = game.GetClips().GetClip(name);
    auto s = std::make_unique<VStrMotiveFrame>(clip, 50, 1);
    s->SetWidth(clip->GetCellWidth());
    s->SetHeight(clip->GetCellHeight());
    s->SetPos(0, ScaleSize(y));
    s->SetEnabled(false);
    s->PlayFor(0);
    // The parent grows to its largest strip: widths 200 and 260 leave it 260 wide.
    SetWidth(std::max(GetWidth(), s->GetWidth()));
    SetHeight(std::max(GetHeight(), s->GetHeight()));
    return AddChild(std::move(s));
  };
  BidTitle = strip("JiaoFenTitle", 0);
  TrumpTitle = strip("JiaoZhuTitle", 0);
  BuryTitle = strip("ZhuangJiaKouDi", -5);
  // Must follow the three assignments, since SetPhase dereferences every strip.
  SetPhase(0);
}

void VButterFly::SetPhase(uint8_t phase) {
  Phase = phase;
  BidTitle->SetVisible(phase == 0);
  TrumpTitle->SetVisible(phase == 1);
  BuryTitle->SetVisible(phase == 2);
}
