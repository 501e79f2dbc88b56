#include "table/AssistantTool.h"

#include <memory>
#include <string>

#include "graphics/ScreenScale.h"
#include "model/ReplayServer.h"
#include "platform/TextCodec.h"
#include "sprites/Animations.h"
#include "sprites/MotiveFrame.h"
#include "widgets/ControlSprite.h"
#include "widgets/HintSprite.h"

namespace {

constexpr int kFadeInMs = 200, kFadeHoldMs = 2000, kFadeOutMs = 800;
constexpr double kFadeMax = 1.0, kFadeMin = 0.4;

std::unique_ptr<VBitmapSprite> picture(VGameBase& game, const std::string& name) {
  return std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface(name, 1, 1, true));
}

}  // namespace

// ---- VColorSelectSprite --------------------------------------------------------------------

VColorSelectSprite::VColorSelectSprite(VGameBase& game) {
  SetPos(0, ScaleSize(42));
  SetWidth(ScaleSize(1024));
  SetHeight(ScaleSize(726));
  auto background = picture(game, "ColorSelectBg");
  background->SetPos(ScaleSize(936), ScaleSize(581));
  Background = AddChild(std::move(background));
  VBitmapClip* clip = game.GetClips().GetClip("BtnColorSelect");
  for (int32_t i = 0; i < 4; ++i) {
    auto button = std::make_unique<VButtonSprite>(clip, i, 4);
    button->FitToClip();
    button->SetPos(ScaleSize(3), ScaleSize(9 + 28 * i));
    button->SetOnClick([this, i](AbstractSprite*) { colorButtonClick(i); });
    Buttons[i] = Background->AddChild(std::move(button));
  }
  SetSelected(0);
}

void VColorSelectSprite::SetSelected(int32_t index) {
  Selected = static_cast<uint8_t>(index);
  for (int32_t i = 0; i < 4; ++i) Buttons[i]->SetDown(i == index);
}

void VColorSelectSprite::colorButtonClick(int32_t index) {
  if (OnColorSelected) OnColorSelected(index);
  SetSelected(index);
  SetVisible(false);
}

void VColorSelectSprite::DoClick() {
  AbstractSprite::DoClick();
  SetVisible(false);
}

// ---- VPaiRoomAssistantToolSprite -------------------------------------------------------------

VPaiRoomAssistantToolSprite::VPaiRoomAssistantToolSprite(VGameBase& game) {
  auto background = picture(game, "AssistantToolBg");
  background->SetOnMouseEnter([this](AbstractSprite*) { hoverIn(); });
  background->SetOnMouseLeave([this](AbstractSprite*) { hoverOut(); });
  SetWidth(background->GetWidth());
  SetHeight(background->GetHeight());
  SetPos(ScaleSize(812), ScaleSize(692));
  Background = AddChild(std::move(background));

  auto colour = std::make_unique<VButtonHintSprite>(game, game.GetClips().GetClip("BtnColor"), 0, 1);
  colour->FitToClip();
  colour->SetPos(ScaleSize(78), ScaleSize(13));
  colour->SetHintText(Gbk("桌面模式"));
  colour->SetOnMouseEnter([this](AbstractSprite*) { hoverIn(); });
  colour->SetOnMouseLeave([this](AbstractSprite*) { hoverOut(); });
  colour->SetOnClick([this](AbstractSprite*) { colorButtonClick(); });
  ColorButton = Background->AddChild(std::move(colour));

  auto sign = picture(game, "RecordSign");
  sign->SetPos(ScaleSize(130), ScaleSize(13));
  sign->SetVisible(false);
  sign->SetOnMouseEnter([this](AbstractSprite*) { saveHoverIn(); });
  sign->SetOnMouseLeave([this](AbstractSprite*) { saveHoverOut(); });
  RecordSign = Background->AddChild(std::move(sign));

  auto strip = std::make_unique<VStrMotiveFrame>(game.GetClips().GetClip("SaveMotive"), 50, 1);
  strip->SetPos(ScaleSize(-7), ScaleSize(-7));
  strip->SetEnabled(false);
  SaveStrip = RecordSign->AddChild(std::move(strip));

  auto save = std::make_unique<VButtonSprite>(game.GetClips().GetClip("BtnSave"), 0, 1);
  save->FitToClip();
  save->SetPos(RecordSign->GetX(), RecordSign->GetY());
  save->SetOnClick([this](AbstractSprite*) { saveButtonClick(); });
  save->SetOnMouseEnter([this](AbstractSprite*) { saveHoverIn(); });
  save->SetOnMouseLeave([this](AbstractSprite*) { saveHoverOut(); });
  SaveButton = Background->AddChild(std::move(save));

  auto hint = std::make_unique<VHintSprite>(game, 160, 59, true, 0);
  hint->ShowText(Gbk("永久保存当前牌局"));
  hint->SetPos(ScaleSize(140), ScaleSize(13));
  hint->SetVisible(false);
  hint->SetEnabled(false);
  Hint = Background->AddChild(std::move(hint));

  auto chooser = std::make_unique<VColorSelectSprite>(game);
  chooser->SetVisible(false);
  Chooser = game.GetEngine().AddSprite(std::move(chooser));

  auto fade = std::make_unique<VLayerAlphaAnimation>(kFadeInMs, kFadeHoldMs, kFadeOutMs, kFadeMax, kFadeMin, true);
  Fade = fade.get();
  Fade->SetState(VLayerAlphaAnimation::StateFadeOut);
  AddAnimation(std::move(fade));
  SetSaveEnabled(false);
}

void VPaiRoomAssistantToolSprite::SetSaveEnabled(bool enabled) {
  SaveEnabled = enabled ? 1 : 0;
  SaveButton->SetButtonEnabled(enabled);
}

void VPaiRoomAssistantToolSprite::hoverIn() { Fade->FadeIn(); }
void VPaiRoomAssistantToolSprite::hoverOut() { Fade->FadeOut(); }

void VPaiRoomAssistantToolSprite::saveHoverIn() {
  Hint->SetVisible(true);
  Fade->FadeIn();
}

void VPaiRoomAssistantToolSprite::saveHoverOut() {
  Hint->SetVisible(false);
  Fade->FadeOut();
}

void VPaiRoomAssistantToolSprite::colorButtonClick() {
  Chooser->BringToFront();
  Chooser->SetVisible(!Chooser->GetVisible());
}

void VPaiRoomAssistantToolSprite::saveButtonClick() {
  if (!SaveEnabled) return;
  RecordSign->SetVisible(true);
  SaveButton->SetVisible(false);
  // One pass, then it disappears.
  SaveStrip->PlayFor(SaveStrip->FrameCount() * SaveStrip->GetFrameTime());
  Hint->ShowText(Gbk("正在录像中……"));
  if (TReplayServer* server = ReplayServer()) server->Recorder().SetKeepFlag(true);
}
