/*
 * Builds the player cards: avatar, name, grade, money and experience, and on some cards a member
 * sign and consortia parts. The base class fixes the build steps, and the card classes supply
 * pictures and positions. build() creates the parts in a set order, since later ones hang on
 * earlier ones, and ends with LayOut; after that the setters pass values to the sprites, and a
 * changed TVisualizeInfo has the avatar drawn again. Where a card has consortia parts, a
 * TReplaceAnimation lets the subtitle and the consortia name take turns in one place, with the
 * grade following the name.
 */
#include "hall/PlayerInfoSprite.h"

#include <cmath>

#include "graphics/ScreenScale.h"
#include "graphics/Y_Types.h"
#include "hall/PetSprite.h"
#include "hall/PlayerVisualize.h"
#include "platform/TextCodec.h"

namespace {

const TARGBColor32 kNameColour = 0xFFE1B84E;
const TARGBColor32 kMemberNameColour = 0xFF00FC9A;
const TARGBColor32 kGlowColour = 0xFF000000;
// The alternation's slide, in pixels of the screen as it is (never scaled).
constexpr int32_t kSlide = 20;

// The alignment set here is a default; the hall and winner cards change it to 0 in LayOut. Size is
// given in base pixels and scaled.
std::unique_ptr<VBlareLabelSprite> newCardLabel(int32_t fontSize) {
  auto label = std::make_unique<VBlareLabelSprite>();
  label->SetWidth(ScaleSize(124));
  label->SetHeight(ScaleSize(24));
  label->SetFontColor(kNameColour);
  label->SetGlowColor(kGlowColour);
  label->SetEnabled(false);
  label->SetAlignment(1);
  label->SetFontSize(fontSize);
  return label;
}

// The clip must not be null, as its cell height is read. The advance is in base pixels and is
// scaled here, so pass it unscaled.
std::unique_ptr<VBmpNumberSprite> newNumber(VBitmapClip* clip, uint8_t align, int32_t advance) {
  auto number = std::make_unique<VBmpNumberSprite>(clip, 0);
  number->SetWidth(0);
  number->SetHeight(clip->GetCellHeight());
  number->SetEnabled(false);
  number->SetAlign(align);
  number->SetDigitSpacing(ScaleSize(advance));
  return number;
}

// A hint bubble centred above its anchor that takes no input and starts hidden.
std::unique_ptr<VHintSprite> newSignHint(VGameBase& game, int32_t maxWidth, const std::string& text) {
  auto hint = std::make_unique<VHintSprite>(game, maxWidth, 24, true, 0);
  hint->SetEnabled(false);
  hint->SetVisible(false);
  // An empty text leaves the bubble without content; the experience hint is made this way and gets
  // its text on hover.
  if (!text.empty()) hint->ShowText(text);
  return hint;
}

// Takes an unsigned char on purpose: the bytes of Chinese text are 0x80 and above, and as negative
// signed chars they would compare below the space and count as blank.
bool isBlank(unsigned char c) { return c <= ' '; }

}  // namespace

// Follows a quarter circle, slow at first and steep at the end: with a total of 800, t = 400 gives
// 34 and t = 640 gives 102. The two early returns leave 0 < t < total for the division, so a total
// of 0 does not reach it.
uint8_t FadeInAlpha(int32_t t, int32_t total) {
  if (t <= 0) return 0;
  if (t >= total) return 255;
  const double r = static_cast<double>(t) / total;
  return static_cast<uint8_t>(RoundToInt32(255.0 * (1.0 - std::sqrt(1.0 - r * r))));
}

// FadeInAlpha run backwards, dropping steeply at first: with a total of 800, t = 160 gives 102 and
// t = 400 gives 34. Halfway through a switch both labels therefore stand at 34.
uint8_t FadeOutAlpha(int32_t t, int32_t total) {
  if (t <= 0) return 255;
  if (t >= total) return 0;
  const double r = static_cast<double>(total - t) / total;
  return static_cast<uint8_t>(RoundToInt32(255.0 * (1.0 - std::sqrt(1.0 - r * r))));
}

// ---- TReplaceAnimation ---------------------------------------------------------------------

TReplaceAnimation::TReplaceAnimation(VLabelSprite* first, VLabelSprite* second, AbstractSprite* holder,
                                     VBmpNumberSprite* number, int32_t holdMs, int32_t transitionMs)
    : First(first),
      Second(second),
      Holder(holder),
      Number(number),
      HoldTime(holdMs),
      TransitionTime(transitionMs),
      BaseY(first->GetY()),
      HolderBaseY(holder ? holder->GetY() : 0) {}

void TReplaceAnimation::place(VLabelSprite* label, int32_t y, uint8_t alpha) {
  label->SetY(y);
  label->SetAlpha(alpha);
}

void TReplaceAnimation::followSecond() {
  // Keeps the holder at its first distance from the second label. With the label's base at 47 and
  // the holder's at 50, a label at 27 puts the holder at 30. Call it after each move of Second,
  // since it reads the label's present place and alpha.
  if (Holder) Holder->SetY(Second->GetY() + HolderBaseY - BaseY);
  if (Number) Number->SetAlpha(Second->GetLabelAlpha());
}

bool TReplaceAnimation::Step(AbstractSprite* /*sprite*/, int ms) {
  // While stopped no time is counted, so the labels keep the places SetStopped gave them. Step
  // returns false on every path, at the end of a switch too.
  if (Stopped) return false;
  if (!InTransition) {
    // Time adds up until the hold is over. What goes beyond HoldTime is dropped, as the counter
    // restarts at 0 when the switch begins.
    HoldElapsed += ms;
    if (HoldElapsed < HoldTime) return false;
    InTransition = true;
    TransitionElapsed = 0;
    // Both labels are set to their exact starting places. This matters for the other one: the last
    // switch left it 20 pixels below the base, and it has to come in from 20 above.
    VLabelSprite* showing = FirstShowing ? First : Second;
    VLabelSprite* other = FirstShowing ? Second : First;
    place(showing, BaseY, 255);
    place(other, BaseY - kSlide, 0);
    followSecond();
    // Flipped at the start of the switch, so during the slide and the next hold FirstShowing names
    // the incoming label.
    FirstShowing = !FirstShowing;
    HoldElapsed = 0;
    return false;
  }
  TransitionElapsed += ms;
  // These starting values are the end of the switch, used as they are once the time is up: the
  // incoming label exactly on the base, the outgoing one 20 below and invisible.
  uint8_t incomingAlpha = 255, outgoingAlpha = 0;
  int32_t slide = kSlide;
  if (TransitionElapsed < TransitionTime) {
    incomingAlpha = FadeInAlpha(TransitionElapsed, TransitionTime);
    outgoingAlpha = FadeOutAlpha(TransitionElapsed, TransitionTime);
    slide = RoundToInt32(static_cast<double>(TransitionElapsed) * kSlide / TransitionTime);
  } else {
    InTransition = false;
  }
  VLabelSprite* incoming = FirstShowing ? First : Second;
  VLabelSprite* outgoing = FirstShowing ? Second : First;
  // Both labels move down together, 20 pixels apart. At 400 of 800 ms slide is 10, so the incoming
  // label is 10 above the base and the outgoing one 10 below.
  place(incoming, BaseY + slide - kSlide, incomingAlpha);
  place(outgoing, BaseY + slide, outgoingAlpha);
  followSecond();
  return false;
}

void TReplaceAnimation::SetStopped(bool stopped) {
  Stopped = stopped;
  // Clearing the stop changes no place, so calling it on a running alternation does not disturb
  // it.
  if (!stopped) return;
  // When stopped, the first label is shown in full and the second waits invisible above it, taking
  // the holder and the number along.
  place(First, BaseY, 255);
  place(Second, BaseY - kSlide, 0);
  followSecond();
}

// ---- VAssociatorSprite, VSavvySprite ---------------------------------------------------------

void VHintedSignSprite::AttachHint(VGameBase& game, AbstractSprite* face, const std::string& text) {
  // The sign copies the size of its face, so the face must have its final size before this call.
  // The hint becomes the face's child and sits at the middle of its top edge.
  SetWidth(face->GetWidth());
  SetHeight(face->GetHeight());
  Hint = face->AddChild(newSignHint(game, 119, text));
  Hint->SetPos(GetWidth() / 2, 0);
  // The handlers capture this and use the Hint member. An outside listener is told after the hint
  // has changed, and may be unset.
  face->SetOnMouseEnter([this](AbstractSprite*) {
    Hint->SetVisible(true);
    if (OnEnterEvent) OnEnterEvent(this);
  });
  face->SetOnMouseLeave([this](AbstractSprite*) {
    Hint->SetVisible(false);
    if (OnLeaveEvent) OnLeaveEvent(this);
  });
}

VAssociatorSprite::VAssociatorSprite(VGameBase& game) {
  VBitmapClip* clip = game.GetClips().GetClip("Associator");
  Frame = AddChild(std::make_unique<VStrMotiveFrame>(clip, 300, 1));
  // A motion strip gets its size by hand from the clip's cell; AttachHint below copies it.
  Frame->SetWidth(clip->GetCellWidth());
  Frame->SetHeight(clip->GetCellHeight());
  AttachHint(game, Frame, Gbk("会员"));
}

void VAssociatorSprite::StartPlay() {
  // Shows the sign as well as starting it; SetAssociator later sets the visibility by the flag.
  SetVisible(true);
  Frame->PlayFor(0);
}

VSavvySprite::VSavvySprite(VGameBase& game) {
  Sign = AddChild(std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("SavvySign", 1, 1, true)));
  Sign->FitToSurface();
  AttachHint(game, Sign, Gbk("悟性"));
}

// ---- VPlayerInfoBaseSprite -------------------------------------------------------------------

AbstractSurface* VPlayerInfoBaseSprite::Picture(const std::string& name) {
  return Game.GetSurfaces().GetSurface(name, 1, 1, true);
}

VBitmapClip* VPlayerInfoBaseSprite::Clip(const std::string& name) { return Game.GetClips().GetClip(name); }

std::unique_ptr<VBitmapSprite> VPlayerInfoBaseSprite::NewPicture(const std::string& name) {
  auto sprite = std::make_unique<VBitmapSprite>(Picture(name));
  sprite->FitToSurface();
  return sprite;
}

void VPlayerInfoBaseSprite::Place(AbstractSprite* sprite, int32_t x, int32_t y) {
  sprite->SetPos(ScaleSize(x), ScaleSize(y));
}

// The card classes replace some of these steps, and the order binds them: CreateCover may hang
// pictures on AvatarLayer, the labels and numbers need Cover, and LayOut moves what the earlier
// steps made, so it comes last.
void VPlayerInfoBaseSprite::build() {
  CreateAvatarLayer();
  CreateAvatarSprite();
  CreateCover();
  HintOffset = 0;
  NameLabel = Cover->AddChild(newCardLabel(11));
  SubTitleLabel = Cover->AddChild(newCardLabel(10));

  CreateExperienceArea();
  CreateExperienceBar();
  // The bar takes no input, so the mouse reaches the area around it, which carries the hover
  // handlers. The area has no picture of its own and borrows the bar's size.
  ExperienceBar->SetEnabled(false);
  ExperienceArea->SetWidth(ExperienceBar->GetWidth());
  ExperienceArea->SetHeight(ExperienceBar->GetHeight());
  ExperienceArea->SetOnMouseEnter([this](AbstractSprite*) { showExperienceHint(); });
  ExperienceArea->SetOnMouseLeave([this](AbstractSprite*) { ExperienceHint->SetVisible(false); });

  GradeLabel = Cover->AddChild(NewPicture("GradeLabel"));
  GradeLabel->SetEnabled(false);
  GradeNumber = GradeLabel->AddChild(newNumber(Clip("GradeNumber"), 2, 8));
  Place(GradeNumber, 38, 0);

  MoneyNumber = Cover->AddChild(newNumber(Clip("MoneyNumber"), 1, 11));
  // SetMoney ignores an amount equal to this one, so a first call with 0 leaves the number as it
  // was built.
  Money = 0;

  // A child of the card itself and not of Cover, which showExperienceHint has to allow for when it
  // places the bubble.
  ExperienceHint = AddChild(newSignHint(Game, 84, {}));
  SavvySign = AddChild(std::make_unique<VSavvySprite>(Game));
  LayOut();
}

void VPlayerInfoBaseSprite::CreateAvatarLayer() { AvatarLayer = AddChild(std::make_unique<AbstractSprite>()); }

void VPlayerInfoBaseSprite::CreateCover() { Cover = AddChild(std::make_unique<AbstractSprite>()); }

void VPlayerInfoBaseSprite::CreateExperienceArea() {
  ExperienceArea = Cover->AddChild(std::make_unique<AbstractSprite>());
}

void VPlayerInfoBaseSprite::CreateExperienceBar() {
  auto bar = std::make_unique<VProgressBarSprite>(Picture("Experience"), 0, 100, 0, 0);
  bar->FitToSurface();
  ExperienceBar = ExperienceArea->AddChild(std::move(bar));
}

// Optional parts: a card that does not call this keeps null pointers here, and the consortia
// setters test for them.
void VPlayerInfoBaseSprite::CreateConsortiaParts() {
  ConsortiaGradeBg = Cover->AddChild(NewPicture("ConsortiaGradeBg"));
  ConsortiaGradeBg->SetEnabled(false);
  ConsortiaGradeBg->SetVisible(false);
  ConsortiaGradeHolder = Cover->AddChild(std::make_unique<AbstractSprite>());
  ConsortiaGradeHolder->SetEnabled(false);
  ConsortiaLabel = Cover->AddChild(newCardLabel(10));
  // The name and its grade number start invisible because the subtitle has the first turn;
  // TReplaceAnimation fades them in.
  ConsortiaLabel->SetAlpha(uint8_t{0});
  ConsortiaGradeNumber = ConsortiaGradeHolder->AddChild(newNumber(Clip("ConsortiaGradeNumber"), 2, 8));
  ConsortiaGradeNumber->SetAlpha(uint8_t{0});
}

void VPlayerInfoBaseSprite::CreateAssociatorSign() {
  auto sign = std::make_unique<VAssociatorSprite>(Game);
  sign->SetVisible(false);
  AssociatorSign = AddChild(std::move(sign));
  AssociatorSign->StartPlay();
}

void VPlayerInfoBaseSprite::showExperienceHint() {
  // The area's place is relative to Cover and the hint's to the card, so the sum fits while Cover
  // stands at the card's origin. The 5 and 4 are pixels of the screen and are not scaled.
  ExperienceHint->SetPos(ExperienceArea->GetX() + ExperienceArea->GetWidth() / 2 + 5,
                         ExperienceArea->GetY() + HintOffset + 4);
  ExperienceHint->ShowText(std::to_string(ExperienceBar->GetPosition()) + "/" +
                           std::to_string(ExperienceBar->GetMax()));
  ExperienceHint->BringToFront();
  ExperienceHint->SetVisible(true);
}

void VPlayerInfoBaseSprite::SetPlayerName(const std::string& text) { NameLabel->SetCaption(text); }

void VPlayerInfoBaseSprite::SetSubTitle(const std::string& text) { SubTitleLabel->SetCaption(text); }

void VPlayerInfoBaseSprite::SetGrade(int32_t grade) { GradeNumber->SetValue(grade); }

void VPlayerInfoBaseSprite::SetMoney(int64_t money) {
  if (money == Money) return;
  Money = money;
  MoneyNumber->SetValue(money);
}

void VPlayerInfoBaseSprite::SetVisualize(const TVisualizeInfo& record) {
  // Drawing renders a new surface, so a record equal to the one held is skipped.
  if (record == Visualize) return;
  Visualize = record;
  DrawAvatar();
}

void VPlayerInfoBaseSprite::SetExperienceMax(int32_t maximum) { ExperienceBar->SetMax(maximum); }

void VPlayerInfoBaseSprite::SetExperience(int32_t value) { ExperienceBar->SetPosition(value); }

void VPlayerInfoBaseSprite::SetAssociator(uint8_t flag) {
  // The flag is kept on every card, but one without the sign returns here and keeps its name
  // colour too.
  Associator = flag;
  if (AssociatorSign == nullptr) return;
  AssociatorSign->SetVisible(flag != 0);
  NameLabel->SetFontColor(flag != 0 ? kMemberNameColour : kNameColour);
}

void VPlayerInfoBaseSprite::SetConsortia(const std::string& name) {
  // The caption must be set first, because HasConsortia reads it back from the label.
  if (ConsortiaLabel) ConsortiaLabel->SetCaption(name);
  const bool has = HasConsortia();
  if (ConsortiaGradeBg) ConsortiaGradeBg->SetVisible(has);
  if (has) {
    // The alternation is created at the first real name and then reused: a later name just clears
    // the stop. Creating it reads the subtitle's and the holder's place as the base, so LayOut
    // must have run by then.
    if (Replace) {
      Replace->SetStopped(false);
    } else {
      auto alternation = std::make_unique<TReplaceAnimation>(SubTitleLabel, ConsortiaLabel, ConsortiaGradeHolder,
                                                             ConsortiaGradeNumber, 5000, 800);
      // The raw pointer is taken before ownership passes to the card's animations; Replace only
      // borrows it.
      Replace = alternation.get();
      AddAnimation(std::move(alternation));
    }
  } else if (Replace) {
    Replace->SetStopped(true);
  }
  // Called for every SetConsortia, even when the name is the same or blank.
  ConsortiaChanged();
}

void VPlayerInfoBaseSprite::SetConsortiaGrade(int32_t grade) {
  if (ConsortiaGradeNumber) ConsortiaGradeNumber->SetValue(grade);
}

// The reference points into the label's caption, so copy it if it has to outlive the next
// SetPlayerName.
const std::string& VPlayerInfoBaseSprite::GetPlayerName() const { return NameLabel->GetCaption(); }

bool VPlayerInfoBaseSprite::HasConsortia() const {
  // False as well on a card without consortia parts. A name of spaces or control characters counts
  // as none, so it stops the alternation.
  if (ConsortiaLabel == nullptr) return false;
  for (char c : ConsortiaLabel->GetCaption())
    if (!isBlank(static_cast<unsigned char>(c))) return true;
  return false;
}

// ---- Big cards -------------------------------------------------------------------------------

void VBigPlayerInfoSprite::CreateAvatarLayer() { AvatarLayer = AddChild(NewPicture("WinnerVisualizeBg")); }

void VBigPlayerInfoSprite::CreateAvatarSprite() {
  // Starts without a surface; DrawAvatar supplies the first one.
  AvatarSprite = AvatarLayer->AddChild(std::make_unique<VBitmapSprite>(nullptr));
}

void VBigPlayerInfoSprite::DrawAvatar() {
  std::unique_ptr<AbstractSurface> avatar = RenderVisualize(Visualize);
  // release() gives up the pointer, so SetOwnsSurface(true) has to follow for the sprite to free
  // the picture. Fitting comes last, as the size depends on the new surface.
  AvatarSprite->SetSurface(avatar.release());
  AvatarSprite->SetOwnsSurface(true);
  AvatarSprite->FitToSurface();
}

void VHallPlayerInfoSprite::CreateCover() {
  CoverBackground = AddChild(NewPicture("HallCoverBg"));
  Place(CoverBackground, 7, -185);
  CoverBackground->SendToBack();
  Cover = AddChild(NewPicture("HallCover"));
  // The hall card is as large as its cover; the avatar and the cover's background reach above it
  // at negative y.
  SetWidth(Cover->GetWidth());
  SetHeight(Cover->GetHeight());
  ExperienceBackground = Cover->AddChild(NewPicture("ExperienceBG"));
  Place(ExperienceBackground, 76, 73);
  ExperienceBackground->SetEnabled(false);
  ExperienceBackground->SendToBack();
  // Added to AvatarLayer after the avatar sprite, which build() has already created there.
  AvatarFrame = AvatarLayer->AddChild(NewPicture("WinnerVisualizeCover"));
  Place(AvatarFrame, -10, -7);
  CreateAssociatorSign();
  CreateConsortiaParts();
}

void VHallPlayerInfoSprite::LayOut() {
  Place(AvatarLayer, 49, -141);
  AvatarLayer->BringToFront();
  Place(NameLabel, 30, 23);
  NameLabel->SetAlignment(0);
  // Both labels share one place because TReplaceAnimation takes a single base from the first of
  // them.
  for (VBlareLabelSprite* label : {SubTitleLabel, ConsortiaLabel}) {
    Place(label, 30, 47);
    label->SetAlignment(0);
  }
  Place(ExperienceArea, 81, 77);
  Place(GradeLabel, 26, 72);
  Place(MoneyNumber, 180, 94);
  Place(ConsortiaGradeBg, 112, 50);
  Place(ConsortiaGradeHolder, 144, 50);
  Place(SavvySign, 33, 96);
  Place(AssociatorSign, 172, 24);
  // Brought forward after AvatarLayer was, so the avatar does not end up over the sign.
  AssociatorSign->BringToFront();
}

void VWinnerPlayerInfoSprite::CreateCover() {
  VBitmapClip* light = Clip("BalanceWinnerLight");
  WinnerLight = AddChild(std::make_unique<VStrMotiveFrame>(light, 50, 1));
  WinnerLight->SetWidth(light->GetCellWidth());
  WinnerLight->SetHeight(light->GetCellHeight());
  WinnerLight->SetEnabled(false);
  Place(WinnerLight, -72, -222);
  // The light goes behind the parts that exist so far, the avatar layer included.
  WinnerLight->SendToBack();
  WinnerLight->PlayFor(0);
  Cover = AddChild(NewPicture("WinnerCover"));
  ExperienceBackground = Cover->AddChild(NewPicture("ExperienceBG"));
  Place(ExperienceBackground, 58, 58);
  ExperienceBackground->SetEnabled(false);
  ExperienceBackground->SendToBack();
  AvatarFrame = AvatarLayer->AddChild(NewPicture("WinnerVisualizeCover"));
  Place(AvatarFrame, -10, -7);
  // Starts in the none state with its buttons hidden, until SetPetState and SetButtonsAllowed are
  // called on it.
  PetSign = AddChild(std::make_unique<VprPetSprite>(Game));
  Place(PetSign, 104, -42);
  CreateAssociatorSign();
  CreateConsortiaParts();
  DealerSign = AddChild(NewPicture("ZhuangSign"));
  DealerSign->SetVisible(false);
}

void VWinnerPlayerInfoSprite::LayOut() {
  Place(AvatarLayer, 24, -155);
  // The name is placed before the member sign below, whose position is worked out from it.
  // Unscaled, the name's x of 13 puts the sign's right edge at 115, so a sign 20 wide starts at
  // 95.
  Place(NameLabel, 13, 8);
  NameLabel->SetAlignment(0);
  for (VBlareLabelSprite* label : {SubTitleLabel, ConsortiaLabel}) {
    Place(label, 13, 32);
    label->SetAlignment(0);
  }
  Place(ExperienceArea, 63, 62);
  Place(GradeLabel, 9, 57);
  Place(MoneyNumber, 163, 79);
  Place(ConsortiaGradeBg, 95, 35);
  Place(ConsortiaGradeHolder, 127, 35);
  Place(SavvySign, 16, 81);
  // The 1 is a pixel of the screen as it is.
  AssociatorSign->SetPos(NameLabel->GetX() + ScaleSize(102) - AssociatorSign->GetWidth(),
                         Cover->GetY() + NameLabel->GetY() - 1);
  Place(DealerSign, -5, -50);
}

void VWinnerPlayerInfoSprite::SetExperienceVisible(bool visible) {
  // The bar and its hover area go with ExperienceArea, while the grade stays, being a child of
  // Cover.
  ExperienceBackground->SetVisible(visible);
  ExperienceArea->SetVisible(visible);
}

void VWinnerPlayerInfoSprite::SetDealerSign(bool visible) { DealerSign->SetVisible(visible); }

// ---- Small cards -----------------------------------------------------------------------------

void VSmallPlayerInfoSprite::CreateAvatarLayer() {
  // The frame picture is the avatar layer itself, taken from the clip's first cell; the face
  // becomes its child.
  auto frame = std::make_unique<VBitmapSprite>(Clip("HittingPlayer")->GetCellSurface(0));
  frame->FitToSurface();
  AvatarLayer = AddChild(std::move(frame));
}

void VSmallPlayerInfoSprite::CreateAvatarSprite() {
  AvatarSprite = AvatarLayer->AddChild(std::make_unique<VBitmapSprite>(nullptr));
  // The face takes no input, which leaves the mouse to the layer under it.
  AvatarSprite->SetEnabled(false);
}

void VSmallPlayerInfoSprite::DrawAvatar() {
  // The round face is rendered at its scaled size of 85 by 85 base pixels, and the sprite takes
  // ownership as on the big cards.
  std::unique_ptr<AbstractSurface> face = RenderRoundFace(Visualize, ScaleSize(85), ScaleSize(85), -1);
  AvatarSprite->SetSurface(face.release());
  AvatarSprite->SetOwnsSurface(true);
  AvatarSprite->FitToSurface();
}

void VSmallPlayerInfoSprite::LayOut() {
  // At base scale the face covers 10 to 95 inside the frame. The other parts get no place here.
  Place(AvatarSprite, 10, 10);
  AvatarLayer->BringToFront();
}
