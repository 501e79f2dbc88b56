/*
 * Builds the bidding and trump panels and turns a click on them into one number for the hook. Each
 * constructor hangs the buttons, a cover picture and a running title strip on a background child
 * and keeps plain pointers to them, while the sprite tree owns the objects. A click handler finds
 * its sender by comparing those pointers and derives the points or the suit from the index. It
 * then calls the hook, which has to be set first, since clicks without one are dropped.
 */
#include "table/JiaoFenSprite.h"

#include <algorithm>
#include <memory>
#include <string>

#include "graphics/ScreenScale.h"
#include "sprites/MotiveFrame.h"
#include "widgets/ControlSprite.h"

namespace {

std::unique_ptr<VBitmapSprite> picture(VGameBase& game, const std::string& name) {
  return std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface(name, 1, 1, true));
}

// The buttons of a panel share one clip: each passes its own index as first and the number of
// buttons as step.
std::unique_ptr<VButtonSprite> clipButton(VBitmapClip* clip, int32_t first, int32_t step) {
  auto button = std::make_unique<VButtonSprite>(clip, first, step);
  button->FitToClip();
  return button;
}

// A title strip that takes no input and plays for ever.
std::unique_ptr<VStrMotiveFrame> title(VGameBase& game, const std::string& clipName, int32_t x, int32_t y) {
  VBitmapClip* clip = game.GetClips().GetClip(clipName);
  auto strip = std::make_unique<VStrMotiveFrame>(clip, 50, 1);
  strip->SetWidth(clip->GetCellWidth());
  strip->SetHeight(clip->GetCellHeight());
  strip->SetEnabled(false);
  strip->SetPos(ScaleSize(x), ScaleSize(y));
  strip->PlayFor(0);
  return strip;
}

}  // namespace

// ---- VJiaoFenSprite ----------------------------------------------------------------------

VJiaoFenSprite::VJiaoFenSprite(VGameBase& game) {
  auto background = picture(game, "JiaoFenBg");
  // The size is read before the move into AddChild, which leaves the local pointer null.
  SetWidth(background->GetWidth());
  SetHeight(background->GetHeight());
  SetPos(ScaleSize(288), ScaleSize(130));
  Background = AddChild(std::move(background));

  VBitmapClip* bidClip = game.GetClips().GetClip("BtnJiaoFen");
  for (int32_t i = 0; i < kBidButtons; ++i) {
    auto button = clipButton(bidClip, i, kBidButtons);
    button->SetOnClick([this](AbstractSprite* sender) { BidButtonClick(sender); });
    BidButtons[i] = Background->AddChild(std::move(button));
  }
  // 120 is never offered.
  BidButtons[0]->SetVisible(false);
  // Index 0 is skipped, so the other 24 buttons fill four rows of six. Button 1 (115 points) sits
  // at 98, 112, button 7 (85) opens the second row at 98, 157, and button 24 (0) ends the last at
  // 318, 247, before scaling.
  for (int32_t i = 1; i < kBidButtons; ++i) {
    const int32_t column = (i - 1) % 6, row = (i - 1) / 6;
    BidButtons[i]->SetPos(ScaleSize(98 + 44 * column), ScaleSize(112 + 45 * row));
  }

  // Drawn over the buttons, but clicks go through to them.
  auto cover = picture(game, "JiaoFenCover");
  cover->SetEnabled(false);
  Cover = Background->AddChild(std::move(cover));

  auto pass = clipButton(game.GetClips().GetClip("BtnBuJiaoFen"), 0, 1);
  pass->SetPos(ScaleSize(270), ScaleSize(296));
  pass->SetOnClick([this](AbstractSprite* sender) { PassButtonClick(sender); });
  PassButton = Background->AddChild(std::move(pass));

  Title = Background->AddChild(title(game, "JiaoFenTitle", 118, 18));
}

// With 100 points n is 4, so buttons 0 to 3 (120 to 105) go dead and 100 stays open. The
// subtraction is done in 64 bits so that an extreme negative value cannot overflow before the
// clamp.
void VJiaoFenSprite::SetMaxBid(int32_t points) {
  const int64_t n = std::clamp<int64_t>((int64_t{120} - points) / 5, 0, kBidButtons);
  for (int64_t i = 0; i < n; ++i) BidButtons[static_cast<size_t>(i)]->SetEnabled(false);
}

void VJiaoFenSprite::SetMustBid(bool flag) { PassButton->SetEnabled(!flag); }

void VJiaoFenSprite::SetOnBid(BidEvent e) {
  OnBid = std::move(e);
  Reported = false;
}

void VJiaoFenSprite::report(int32_t points) {
  if (!OnBid || Reported) return;
  // Set before the call, so a click that arrives while the handler is still running is already
  // refused.
  Reported = true;
  // The handler may free the panel: nothing of it is used afterwards.
  BidEvent handler = OnBid;
  handler(points);
}

void VJiaoFenSprite::BidButtonClick(AbstractSprite* sender) {
  for (int32_t i = 0; i < kBidButtons; ++i) {
    if (sender == BidButtons[i]) {
      report(120 - 5 * i);
      return;
    }
  }
}

// One step below the lowest bid of 0, so a pass can't be mistaken for a bid.
void VJiaoFenSprite::PassButtonClick(AbstractSprite* /*sender*/) { report(-5); }

// ---- VJiaoZhuSprite ----------------------------------------------------------------------

VJiaoZhuSprite::VJiaoZhuSprite(VGameBase& game) {
  auto background = picture(game, "JiaoZhuBg");
  SetWidth(background->GetWidth());
  SetHeight(background->GetHeight());
  SetPos(ScaleSize(350), ScaleSize(160));
  Background = AddChild(std::move(background));

  // Spades top left, hearts top right, clubs bottom right, diamonds bottom left.
  constexpr TPoint kAt[4] = {{61, 55}, {164, 55}, {164, 136}, {61, 136}};
  VBitmapClip* suitClip = game.GetClips().GetClip("BtnJiaoZhu");
  for (int32_t i = 0; i < 4; ++i) {
    // Button i, place kAt[i] and suit 4 - i belong together; changing the order of one means
    // changing all three.
    auto button = clipButton(suitClip, i, 4);
    button->SetPos(ScaleSize(kAt[i].X), ScaleSize(kAt[i].Y));
    button->SetOnClick([this](AbstractSprite* sender) { SuitButtonClick(sender); });
    SuitButtons[i] = Background->AddChild(std::move(button));
  }

  auto cover = picture(game, "JiaoZhuCover");
  cover->SetEnabled(false);
  Cover = Background->AddChild(std::move(cover));

  // The negative y lets the title stick out above the background's top edge.
  Title = Background->AddChild(title(game, "JiaoZhuTitle", 55, -13));
}

void VJiaoZhuSprite::SetOnTrump(TrumpEvent e) {
  OnTrump = std::move(e);
  Reported = false;
}

void VJiaoZhuSprite::SuitButtonClick(AbstractSprite* sender) {
  for (int32_t i = 0; i < 4; ++i) {
    if (sender != SuitButtons[i]) continue;
    if (!OnTrump || Reported) return;
    Reported = true;
    // The local copy keeps the hook callable even if it frees this panel.
    TrumpEvent handler = OnTrump;
    handler(static_cast<uint8_t>(4 - i));
    return;
  }
}
