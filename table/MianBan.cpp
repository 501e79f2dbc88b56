/*
 * Builds and animates three table displays: the bid panel, the score panel and a two-layer sign
 * with a factor. Each constructor hands its child sprites to AddChild and keeps raw pointers for
 * later changes. Movement is described as action chains, where the last argument of the chain
 * helpers tells whether the next step waits for this one (true) or starts alongside it (false).
 * The score panel holds a single chain in Running, so a new roll or new point cards end the one
 * before, while the bid panel returns its chain to the caller.
 */
#include "table/MianBan.h"

#include <algorithm>
#include <string>

#include "graphics/ScreenScale.h"
#include "model/SoundManager.h"
#include "sprites/ActionHelper.h"
#include "sprites/Animations.h"
#include "sprites/GameAction.h"
#include "sprites/MotiveFrame.h"
#include "table/CardSprite.h"
#include "table/HandCard.h"
#include "widgets/ControlSprite.h"

namespace {

std::unique_ptr<VBitmapSprite> picture(VGameBase& game, const std::string& name) {
  return std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface(name, 1, 1, true));
}

std::unique_ptr<TAbstractAction> waitStep(AbstractSprite* sprite, int ms) {
  return std::make_unique<TAnimationAction>(sprite, std::make_unique<VSleepAnimation>(ms));
}

std::unique_ptr<TAbstractAction> fade(AbstractSprite* sprite, int from, int to, int ms = 100) {
  return std::make_unique<TAnimationAction>(sprite, std::make_unique<VAlphaAnimation>(from, to, ms, false));
}

std::unique_ptr<TAbstractFunctor> call(std::function<void()> f) { return TAbstractFunctor::Create(std::move(f)); }

// A call that runs only while the sprite lives.
std::unique_ptr<TAbstractFunctor> callOn(AbstractSprite* sprite, std::function<void()> f) {
  // The token is taken now and tested when the call runs, since a chain can outlive the sprite it
  // works on.
  return call([alive = sprite->GetLifeToken(), f = std::move(f)] {
    if (!alive.expired()) f();
  });
}

// Leaves the strip paused on its last frame, not stopped, which is why the play methods stop it
// before starting again. The max keeps the frame at 0 for a strip without frames.
void restStrip(VStrMotiveFrame* strip) {
  if (strip->GetState() != VMotiveFrame::StateStopped) strip->Stop();
  strip->PlayFor(0);
  strip->Pause();
  strip->SetFrame(std::max(strip->FrameCount() - 1, 0));
}

std::unique_ptr<VBmpNumberSprite> number(VBitmapClip* clip, int32_t spacing, uint8_t align) {
  auto n = std::make_unique<VBmpNumberSprite>(clip, 0);
  n->SetDigitSpacing(ScaleSize(spacing));
  n->SetAlign(align);
  n->SetEnabled(false);
  return n;
}

struct TKindPictures {
  const char* Background;
  int32_t X, Y;
  const char* Digits;
  const char* Motive;
  const char* Sound;
};

// Kinds 4 and 5 have their own pictures; every other value, 3 included, falls back to the first
// set. The entries are static, so the returned reference stays valid after the call.
const TKindPictures& kindPictures(uint8_t kind) {
  static constexpr TKindPictures kLevel2{"DeFenMianBanBg2", 13, -66, "DeFenNum2", "DeMotive2", "ScoreErJi"};
  static constexpr TKindPictures kLevel3{"DeFenMianBanBg3", 0, -85, "DeFenNum3", "DeMotive2", "ScoreSanJi"};
  static constexpr TKindPictures kLevel1{"DeFenMianBanBg1", 0, 0, "DeFenNum1", "DeMotive1", "ScoreYiJi"};
  if (kind == 4) return kLevel2;
  if (kind == 5) return kLevel3;
  return kLevel1;
}

}  // namespace

// ---- VJiaoFenMianBan -----------------------------------------------------------------------

VJiaoFenMianBan::VJiaoFenMianBan(VGameBase& game) : Game(game) {
  auto background = picture(game, "JiaoFenMianBanBg");
  // The size is read before the move below gives the picture away.
  SetWidth(background->GetWidth());
  SetHeight(background->GetHeight());
  SetPos(ScaleSize(-40), ScaleSize(12));
  SetEnabled(false);
  Background = AddChild(std::move(background));

  auto word = picture(game, "JiaoZi");
  word->SetPos(ScaleSize(102), ScaleSize(26));
  BidWord = Background->AddChild(std::move(word));

  VBitmapClip* digits = game.GetClips().GetClip("JiaoFenSmallNumber");
  auto bid = number(digits, 22, 2);
  bid->SetWidth(ScaleSize(70));
  bid->SetHeight(digits->GetCellHeight());
  bid->SetPos(ScaleSize(78), ScaleSize(40));
  bid->SetVisible(false);
  BidNumber = Background->AddChild(std::move(bid));

  auto light = number(game.GetClips().GetClip("JiaoFenSmallNumberLight"), 22, 2);
  light->SetWidth(BidNumber->GetWidth());
  light->SetHeight(BidNumber->GetHeight());
  light->SetAlpha(uint8_t{0});
  // As a child of the number, the light follows its position; only its alpha is animated, from 0
  // up and back.
  BidLight = BidNumber->AddChild(std::move(light));

  VBitmapClip* spade = game.GetClips().GetClip("SpadeMotive");
  auto strip = std::make_unique<VStrMotiveFrame>(spade, 50, 1);
  strip->SetWidth(spade->GetCellWidth());
  strip->SetHeight(spade->GetCellHeight());
  strip->SetPos(ScaleSize(170), ScaleSize(18));
  strip->SetEnabled(false);
  TrumpStrip = Background->AddChild(std::move(strip));

  VBitmapClip* multiple = game.GetClips().GetClip("JiaoFenBeiShu");
  auto sign = std::make_unique<VSpriteWithBitmapClip>(multiple, -1);
  sign->FitToClip();
  sign->SetPos(ScaleSize(142), ScaleSize(66));
  sign->SetVisible(false);
  sign->SetEnabled(false);
  MultipleSign = Background->AddChild(std::move(sign));
}

void VJiaoFenMianBan::SetBid(int32_t points) {
  BidNumber->SetValue(points);
  BidLight->SetValue(points);
}

void VJiaoFenMianBan::SetMultipleKind(int32_t kind) {
  // Kinds 2, 3 and 4 map to frames 0, 1 and 2. Others get -1, the frame the sign is built with.
  // Visibility is separate and changes in ShowMultiple.
  MultipleSign->SetFrame(kind >= 2 && kind <= 4 ? kind - 2 : -1);
}

void VJiaoFenMianBan::ShowMultiple() { MultipleSign->SetVisible(true); }

void VJiaoFenMianBan::SetTrumpSuit(uint8_t suit) {
  static constexpr const char* kStrips[4] = {"DiamondsMotive", "ClubMotive", "HeartsMotive", "SpadeMotive"};
  // The suit table has four entries: anything else keeps what is shown.
  if (suit < 1 || suit > 4) return;
  TrumpStrip->SetClip(Game.GetClips().GetClip(kStrips[suit - 1]));
}

void VJiaoFenMianBan::PlayTrump() { TrumpStrip->PlayFor(0); }

// Acts only on a playing strip, so one that was never started keeps its frame.
void VJiaoFenMianBan::StopTrumpAtLast() {
  if (TrumpStrip->GetState() != VMotiveFrame::StatePlaying) return;
  TrumpStrip->Pause();
  TrumpStrip->SetFrame(std::max(TrumpStrip->FrameCount() - 1, 0));
}

TRect VJiaoFenMianBan::GetTrumpRect() { return TrumpStrip->GetAbsoluteRect(); }

TRect VJiaoFenMianBan::GetBidRect() { return BidNumber->GetAbsoluteRect(); }

// The caller owns and starts the returned chain. The steps take about 900 ms: 1 ms wait, 100 ms
// for the word to fade out, two blinks of 200 ms, then a 400 ms wait during which the word fades
// back in. The bid number stays visible afterwards.
std::unique_ptr<TAbstractAction> VJiaoFenMianBan::BuildBidShowAction() {
  std::unique_ptr<TAbstractAction> chain = waitStep(this, 1);
  VBmpNumberSprite* bid = BidNumber;
  ActionChainAddCall(chain, callOn(bid, [bid] { bid->SetVisible(true); }), false);
  ActionChainAddAction(chain, fade(BidWord, 255, 0), true);
  // Word and light blink together twice, then the word comes back.
  for (int k = 0; k < 2; ++k) {
    ActionChainAddAction(chain, fade(BidLight, 0, 255), false);
    ActionChainAddAction(chain, fade(BidWord, 0, 255), true);
    ActionChainAddAction(chain, fade(BidLight, 255, 0), false);
    ActionChainAddAction(chain, fade(BidWord, 255, 0), true);
  }
  ActionChainAddAction(chain, fade(BidWord, 0, 255), false);
  ActionChainAddAction(chain, waitStep(this, 400), true);
  return chain;
}

// ---- VDeFenMianBan ---------------------------------------------------------------------------

VDeFenMianBan::VDeFenMianBan(VGameBase& game) : Game(game) {
  SetPos(ScaleSize(650), ScaleSize(16));
  VBitmapClipList& clips = game.GetClips();

  VBitmapClip* first = clips.GetClip("DeFenMianBanBg1");
  auto background = std::make_unique<VStrMotiveFrame>(first, 50, 1);
  background->SetWidth(first->GetCellWidth());
  background->SetHeight(first->GetCellHeight());
  BackgroundStrip = AddChild(std::move(background));
  restBackground();

  auto motive = std::make_unique<VStrMotiveFrame>(clips.GetClip("DeMotive1"), 50, 1);
  motive->SetWidth(clips.GetClip("DeMotive1")->GetCellWidth());
  motive->SetHeight(clips.GetClip("DeMotive1")->GetCellHeight());
  motive->SetPos(ScaleSize(296), ScaleSize(14));
  motive->SetEnabled(false);
  MotiveStrip = AddChild(std::move(motive));
  restMotive();

  VBitmapClip* digits = clips.GetClip("DeFenNum1");
  VBitmapClip* lightDigits = clips.GetClip("DeFenNumLight");
  // Taken once from the first digit clip and used as the roll distance for all kinds, even after
  // the digits change.
  DigitHeight = digits->GetCellHeight();
  auto makeNumber = [&](VBmpNumberSprite*& target, VBmpNumberSprite*& light, uint8_t alpha) {
    auto n = number(digits, 30, 2);
    n->SetPos(ScaleSize(300), ScaleSize(40));
    n->SetAlpha(alpha);
    auto l = number(lightDigits, 30, 2);
    l->SetAlpha(uint8_t{0});
    target = AddChild(std::move(n));
    light = target->AddChild(std::move(l));
  };
  // Two numbers take part in a roll: the shown one slides out while the hidden one brings in the
  // new value. Both start at the same place; resetNumbers puts the hidden one a digit height
  // higher.
  makeNumber(Number, NumberLight, 255);
  makeNumber(NextNumber, NextLight, 0);

  auto area = std::make_unique<AbstractSprite>();
  area->SetWidth(BackgroundStrip->GetWidth());
  area->SetHeight(BackgroundStrip->GetHeight());
  area->SetAlpha(0.8f);
  area->SetEnabled(false);
  CardArea = AddChild(std::move(area));
  auto makeRow = [&] {
    auto row = std::make_unique<VHandCardSprite>(ScaleSize(69), ScaleSize(15), 0, ScaleSize(15), 0, ScaleSize(93), 0,
                                                 0, false);
    // Without sorting, the point cards stay in the order in which they were added.
    row->SetAutoSort(false);
    row->SetAlign(1);
    row->SetPos(ScaleSize(245), ScaleSize(110));
    row->SetEnabled(false);
    return CardArea->AddChild(std::move(row));
  };
  FirstRow = makeRow();
  SecondRow = makeRow();
}

VDeFenMianBan::~VDeFenMianBan() {
  if (!Running) return;
  try {
    // The chain ends here, in the derived destructor, because its calls use members that are gone
    // once this destructor has finished.
    FreeActionChain(Running);
  } catch (...) {
    // A call that throws while the roll is cancelled cannot leave a destructor.
  }
}

// NextNumber takes the new value as soon as SetPoints stores it, so this is already the target
// while the roll still shows the old points.
int32_t VDeFenMianBan::GetPoints() const { return static_cast<int32_t>(NextNumber->GetValue()); }

void VDeFenMianBan::playSound(const char* name) {
  // A set handler replaces the sound manager; the sound is not played twice.
  if (OnSound) {
    OnSound(name);
    return;
  }
  GetSoundManager()->Play(name);
}

void VDeFenMianBan::restBackground() { restStrip(BackgroundStrip); }

void VDeFenMianBan::restMotive() { restStrip(MotiveStrip); }

// Gives Number the value held by NextNumber, then hides NextNumber and lifts it one digit height
// above. This is both the end state of a roll and the start state of the next, so it can be
// repeated without harm.
void VDeFenMianBan::resetNumbers() {
  const TKindPictures& pictures = kindPictures(Kind);
  VBitmapClipList& clips = Game.GetClips();
  Number->SetValue(NextNumber->GetValue());
  NumberLight->SetValue(NextNumber->GetValue());
  Number->SetClip(clips.GetClip(pictures.Digits));
  NumberLight->SetClip(clips.GetClip("DeFenNumLight"));
  Number->SetAlpha(uint8_t{255});
  NumberLight->SetAlpha(uint8_t{0});
  Number->SetPos(ScaleSize(300), ScaleSize(40));
  NextNumber->SetAlpha(uint8_t{0});
  NextLight->SetAlpha(uint8_t{0});
  // The digit height is already in screen pixels.
  NextNumber->SetPos(ScaleSize(300), ScaleSize(40) - DigitHeight);
}

void VDeFenMianBan::applyBackground() {
  const TKindPictures& pictures = kindPictures(Kind);
  BackgroundStrip->SetClip(Game.GetClips().GetClip(pictures.Background));
  BackgroundStrip->SetPos(ScaleSize(pictures.X), ScaleSize(pictures.Y));
}

void VDeFenMianBan::playLevelBackground() {
  if (BackgroundStrip->GetState() != VMotiveFrame::StateStopped) BackgroundStrip->Stop();
  applyBackground();
  playSound(kindPictures(Kind).Sound);
  BackgroundStrip->PlayFor(0);
}

void VDeFenMianBan::playMotive() {
  if (MotiveStrip->GetState() != VMotiveFrame::StateStopped) MotiveStrip->Stop();
  MotiveStrip->SetAlpha(uint8_t{255});
  MotiveStrip->PlayFor(0);
}

void VDeFenMianBan::SetPoints(int32_t points, uint8_t kind) {
  // The earlier roll ends first, its numbers settled on its own value: cancelled after the
  // new value is set, its settling call would show the new points before they roll in.
  setAction(nullptr);
  // Runs before Kind changes, so the old points roll out in the digits of the old kind.
  resetNumbers();
  const bool increased = GetPoints() < points;
  // Must be compared before Kind is overwritten. Going from 2 to 3 is a level-up although the
  // pictures stay the same; 3 to 3, 5 to 4 and 1 to 2 are not.
  const bool levelUp = Kind < kind && kind >= 3 && kind <= 5;
  Kind = kind;
  const TKindPictures& pictures = kindPictures(Kind);
  NextNumber->SetValue(points);
  NextNumber->SetClip(Game.GetClips().GetClip(pictures.Digits));
  NextLight->SetValue(points);
  MotiveStrip->SetClip(Game.GetClips().GetClip(pictures.Motive));
  // Equal or lower points, or animation switched off, go straight to the final state, with no roll
  // and no sound, even when the kind has risen.
  if (!Animated || !increased) {
    resetNumbers();
    applyBackground();
    restBackground();
    return;
  }

  // The short wait is a common root from which the background, motive and number branches start
  // together.
  std::unique_ptr<TAbstractAction> chain = waitStep(this, 1);
  if (levelUp) {
    std::unique_ptr<TAbstractAction> level = waitStep(this, 1);
    ActionChainAddCall(level, callOn(this, [this] { playLevelBackground(); }), false);
    // The background runs for 900 ms beside the roll and is then put to rest; the roll does not
    // wait for it.
    ActionChainAddAction(level, waitStep(this, 900), true);
    ActionChainAddCall(level, callOn(this, [this] { restBackground(); }), false);
    ActionChainAddAction(chain, std::move(level), false);
  } else {
    ActionChainAddCall(chain, callOn(this, [this] { playSound("AddScore"); }), false);
  }
  std::unique_ptr<TAbstractAction> motive = waitStep(this, 1);
  ActionChainAddCall(motive, callOn(this, [this] { playMotive(); }), false);
  ActionChainAddAction(motive, waitStep(this, 400), true);
  ActionChainAddCall(motive, callOn(this, [this] { restMotive(); }), false);
  ActionChainAddAction(chain, std::move(motive), false);

  const TRect shown = Number->GetBoundsRect();
  // Both numbers move down by one digit height in 100 ms, then fade for 100 ms. With a digit
  // height of 50 at scale 1, the old number goes from y 40 to 90 and the new one from -10 to 40,
  // still invisible until its fade.
  std::unique_ptr<TAbstractAction> out = std::make_unique<TAnimationAction>(
      Number, VSimpleMoveAnimation::CreateOffset(shown, 0, DigitHeight, 100));
  ActionChainAddAction(out, fade(Number, 255, 0), true);
  ActionChainAddAction(chain, std::move(out), false);

  const TRect above = NextNumber->GetBoundsRect();
  ActionChainAddAction(chain,
                       std::make_unique<TAnimationAction>(
                           NextNumber, VSimpleMoveAnimation::CreateOffset(above, 0, DigitHeight, 100)),
                       true);
  ActionChainAddAction(chain, fade(NextLight, 0, 255), false);
  ActionChainAddAction(chain, fade(NextNumber, 0, 255), true);
  // The light's second half of the blink runs on after the number has faded in.
  std::unique_ptr<TAbstractAction> blink = fade(NextLight, 255, 0);
  ActionChainAddAction(blink, fade(NextLight, 0, 255), true);
  ActionChainAddAction(blink, fade(NextLight, 255, 0), true);
  ActionChainAddAction(chain, std::move(blink), true);
  // Comes after the blink so that Number takes over the new value, in the new digits, at the spot
  // where NextNumber has arrived.
  ActionChainAddCall(chain, callOn(this, [this] { resetNumbers(); }), false);
  setAction(std::move(chain));
}

// Adds to the cards already shown; the first row fills up to kFirstRowCards and the rest go to the
// second. As the panel has one chain, a roll still running is ended when the new chain is set.
void VDeFenMianBan::SetPointCards(const TCardNoArray& cards) {
  std::unique_ptr<TAbstractAction> chain = waitStep(this, 1);
  VBitmapClip* clip = Game.GetClips().GetClip("FenCards");
  std::vector<VCardSprite*> added;
  for (TCardNo card : cards) {
    VHandCardSprite* row = FirstRow->CardCount() >= kFirstRowCards ? SecondRow : FirstRow;
    auto sprite = std::make_unique<VRotaryCardSprite>(clip, card, 2);
    sprite->SetStretched(true);
    sprite->SetWidth(row->GetCardWidth());
    sprite->SetHeight(row->GetCardHeight());
    VCardSprite* raw = sprite.get();
    row->AddCard(std::move(sprite));
    added.push_back(raw);
  }
  if (SecondRow->CardCount() == 0) {
    FirstRow->SetPos(ScaleSize(245), ScaleSize(110));
  } else {
    // The rows sit 15 above and 15 below the single-row height of 110, with the second 20 further
    // left.
    FirstRow->SetPos(ScaleSize(245), ScaleSize(95));
    SecondRow->SetPos(ScaleSize(225), ScaleSize(125));
  }
  if (Animated) {
    // The rectangles are read only after all cards are in their rows, as each bounce must return
    // to the final place. A card goes down 20 scaled units and back, 200 ms each way.
    for (VCardSprite* card : added) {
      const TRect at = card->GetBoundsRect();
      std::unique_ptr<TAbstractAction> bounce =
          std::make_unique<TAnimationAction>(card, VSimpleMoveAnimation::CreateOffset(at, 0, ScaleSize(20), 200));
      ActionChainAddAction(bounce,
                           std::make_unique<TAnimationAction>(
                               card, std::make_unique<VSimpleMoveAnimation>(
                                         TRect{at.Left, at.Top + ScaleSize(20), at.Right, at.Bottom + ScaleSize(20)},
                                         at, 200)),
                           true);
      // The pointer is taken before the move hands the bounce to the chain. All bounces follow the
      // root and so start together; only the last one becomes the end of the chain.
      TAbstractAction* raw = bounce.get();
      chain->AddFollower(std::move(bounce));
      if (card == added.back()) chain->Append(raw);
    }
  }
  setAction(std::move(chain));
}

void VDeFenMianBan::setAction(std::unique_ptr<TAbstractAction> chain) {
  // The old chain is freed before it is replaced, and its pending calls may run at that moment, so
  // state they read must still belong to it. Passing null only ends the current chain.
  if (Running) FreeActionChain(Running);
  Running = std::move(chain);
  if (!Running) return;
  if (Animated) {
    Running->Invoke();
  } else {
    // With animation off the chain is cancelled at once instead of being played over time.
    Running->Cancel();
  }
}

// ---- VKouDiSprite ----------------------------------------------------------------------------

VKouDiSprite::VKouDiSprite(VGameBase& game) {
  auto first = picture(game, "KouDiSign1");
  SetWidth(first->GetWidth());
  SetHeight(first->GetHeight());
  SetEnabled(false);
  FirstSign = AddChild(std::move(first));
  SecondSign = AddChild(picture(game, "KouDiSign2"));

  // The last two parameters are references to the members to fill, so both signs get the same
  // layout from their own clip.
  auto fill = [&](VBitmapSprite* sign, const char* clipName, VBitmapSprite*& cell, VBmpNumberSprite*& digits) {
    VBitmapClip* clip = game.GetClips().GetClip(clipName);
    // The y of 3 is not scaled.
    auto c = std::make_unique<VBitmapSprite>(clip->GetCellSurface(10));
    c->SetPos(ScaleSize(85), 3);
    c->SetVisible(false);
    c->SetEnabled(false);
    cell = sign->AddChild(std::move(c));
    auto n = number(clip, 20, 0);
    n->SetWidth(ScaleSize(60));
    n->SetHeight(clip->GetCellHeight());
    n->SetPos(ScaleSize(112), 3);
    n->SetVisible(false);
    digits = sign->AddChild(std::move(n));
  };
  fill(FirstSign, "KouDiNum1", FirstSignCell, FirstNumber);
  fill(SecondSign, "KouDiNum2", SecondSignCell, SecondNumber);
}

void VKouDiSprite::SetFactor(int32_t factor) {
  // A factor of 1 or less hides the digits and the cell beside them, leaving the plain signs; 2
  // shows them. Both signs get the same value so that they agree during a flash.
  const bool shown = factor > 1;
  for (VBmpNumberSprite* n : {FirstNumber, SecondNumber}) {
    n->SetValue(factor);
    n->SetVisible(shown);
  }
  FirstSignCell->SetVisible(shown);
  SecondSignCell->SetVisible(shown);
}

// Only the second sign is animated; its cell and digits are its children, and the first sign is
// left as it is.
void VKouDiSprite::Flash() { SecondSign->AddAnimation(std::make_unique<VFlareExAnimation>(5000, 200, 150, true)); }
