/*
 * Builds the playback bar and turns its buttons into calls on the reader of the global replay
 * server. The constructor hangs the pictures, the caption and the four buttons together and hands
 * the caption to a roll animation, which moves it as time passes. Pause and play swap which of the
 * two buttons is enabled, drive the reader when there is one, and then report through
 * OnPauseChanged. The reader is looked up at each click, so no pointer to it is held in between.
 */
#include "hall/ReplayControlSprite.h"

#include <string>

#include "graphics/ScreenScale.h"
#include "model/ReplayServer.h"
#include "platform/Clipboard.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

VBitmapSprite* addPicture(VGameBase& game, const std::string& name, AbstractSprite* parent) {
  auto sprite = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface(name, 1, 1, true));
  sprite->FitToSurface();
  return parent->AddChild(std::move(sprite));
}

VButtonSprite* addButton(VGameBase& game, const std::string& clip, int32_t x, int32_t y, AbstractSprite* parent) {
  auto button = std::make_unique<VButtonSprite>(game.GetClips().GetClip(clip), 0, 1);
  button->FitToClip();
  button->SetPos(ScaleSize(x), ScaleSize(y));
  return parent->AddChild(std::move(button));
}

TReplayReadFileEx* replayReader() {
  TReplayServer* server = ReplayServer();
  return server ? &server->Player() : nullptr;
}

}  // namespace

// ---- TCaptionRollAnimation ---------------------------------------------------------------

TCaptionRollAnimation::TCaptionRollAnimation(VProgressBarSprite* caption, int32_t left, int32_t rightEnd)
    : Caption(caption), Left(left), Width(caption->GetMax()), RightEnd(rightEnd) {
  Caption->SetX(-Width);
}

bool TCaptionRollAnimation::Step(AbstractSprite*, int ms) {
  Elapsed += ms;
  if (Elapsed < kStepMs) return false;
  // Time beyond 100 ms is dropped, so one late call of 250 ms still moves the caption a single
  // step.
  Elapsed = 0;
  Offset += kPixelStep;
  const int32_t span = RightEnd - Left;  // the offset at which the caption has left
  // With Left 140, a caption 100 wide and RightEnd 860, span is 720. Offset 40 shows 40 pixels
  // with the caption at x 80, so the part seen starts at 140. Offset 620 has the whole caption at
  // x 660, ending at 760. Offset 700 leaves 20 pixels, from 740 to 760.
  if (Offset < Width) {
    Caption->SetDirection(1);
    Caption->SetPosition(Offset);
  } else if (Offset <= span - Width) {
    Caption->SetDirection(1);
    Caption->SetPosition(Width);
  } else if (Offset < span) {
    Caption->SetDirection(0);
    Caption->SetPosition(span - Offset);
  } else {
    // The next step adds 2 and so starts the new round at offset 0.
    Offset = -kPixelStep;
    Caption->SetPosition(0);
    Caption->SetX(Left - Width);
    return false;
  }
  Caption->SetX(Left + Offset - Width);
  return false;
}

// ---- VReplayControlSprite ----------------------------------------------------------------

VReplayControlSprite::VReplayControlSprite(VGameBase& game) {
  Base = addPicture(game, "ReplayDt_MB", this);
  SetWidth(Base->GetWidth());
  SetHeight(Base->GetHeight());
  BackgroundBar = addPicture(game, "ReplayControlBG", this);
  BackgroundBar->SetAlpha(uint8_t{127});
  BackgroundBar->SetY(Base->GetHeight() - BackgroundBar->GetHeight());

  AbstractSurface* sign = game.GetSurfaces().GetSurface("ReplaySign", 1, 1, true);
  const int32_t width = sign->GetWidth();
  // The roll takes the bar's maximum as the caption's width, so the bar has to be made with the
  // picture's width for its positions to count pixels.
  auto caption = std::make_unique<VProgressBarSprite>(sign, 1, width, 0, 0);
  caption->FitToSurface();
  caption->SetEnabled(false);
  Caption = BackgroundBar->AddChild(std::move(caption));
  auto roll = std::make_unique<TCaptionRollAnimation>(Caption, ScaleSize(140), width + ScaleSize(760));
  CaptionRoll = roll.get();
  AddAnimation(std::move(roll));

  PlayButton = addButton(game, "BtnReplayPlay", 70, 4, BackgroundBar);
  PlayButton->SetButtonEnabled(false);
  PlayButton->SetOnClick([this](AbstractSprite*) { PlayClicked(); });
  PauseButton = addButton(game, "BtnReplayPause", 10, 4, BackgroundBar);
  PauseButton->SetOnClick([this](AbstractSprite*) { PauseClicked(); });
  SaveButton = addButton(game, "BtnReplaySave", 774, 4, BackgroundBar);
  SaveButton->SetOnClick([this](AbstractSprite*) { CopyClicked(); });
  ExitButton = addButton(game, "BtnReplayExit", 898, 4, BackgroundBar);
  ExitButton->SetOnClick([this](AbstractSprite*) { ExitClicked(); });
}

void VReplayControlSprite::DisablePlayPause() {
  // Disabling alone would not last: PauseClicked enables play again, and without its click the
  // button then has no action.
  PlayButton->SetOnClick(nullptr);
  PlayButton->SetButtonEnabled(false);
  PauseButton->SetButtonEnabled(false);
}

void VReplayControlSprite::PauseClicked() {
  PlayButton->SetButtonEnabled(true);
  PauseButton->SetButtonEnabled(false);
  if (TReplayReadFileEx* reader = replayReader()) reader->Pause();
  // Called through a copy, so a handler that replaces OnPauseChanged does not destroy the function
  // that is running.
  if (TPauseEvent changed = OnPauseChanged) changed(1);
}

void VReplayControlSprite::PlayClicked() {
  PauseButton->SetButtonEnabled(true);
  PlayButton->SetButtonEnabled(false);
  if (TReplayReadFileEx* reader = replayReader()) reader->Play();
  if (TPauseEvent changed = OnPauseChanged) changed(0);
}

void VReplayControlSprite::ExitClicked() {
  // Nothing in this class enables the button again, so it gives one stop.
  ExitButton->SetButtonEnabled(false);
  if (TReplayReadFileEx* reader = replayReader()) reader->Stop(true);
}

void VReplayControlSprite::CopyClicked() {
  // Emptied first, so that with no reader or an empty share text no older contents are left to be
  // pasted as the game.
  SetClipboardText("");
  if (TReplayReadFileEx* reader = replayReader()) {
    std::string text;
    reader->GetShareText(false, text);
    // The clipboard holds UTF-8: the recorder name in the text must come back as the same
    // GBK bytes, or the header digest fails where the text is imported.
    if (Utf8ToGbk(GbkToUtf8(text)) != text)
      DebugOutput("VReplayControlSprite: the share text does not pass the clipboard unchanged; it will not import");
    if (!text.empty()) SetClipboardText(text);
  }
  ShowInfoBox(Gbk(kReplayCopiedText), kReplayCopiedShowMs);
}
