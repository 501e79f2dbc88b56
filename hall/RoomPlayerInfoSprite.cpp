/*
 * Builds the cards shown at the table's seats and sets their parts in place. Each seat's
 * CreateCover names its pictures and calls BuildSeatCard, which makes the parts; its LayOut then
 * needs those parts to exist, runs the shared layout first and applies the seat's own positions
 * after it. Parts that a compact card goes without stay null, so code that touches them tests the
 * pointer or Compact. Stacking is settled by the order of the BringToFront calls, so moving one of
 * them changes what covers what.
 */
#include "hall/RoomPlayerInfoSprite.h"

#include "graphics/ScreenScale.h"
#include "hall/PlayerVisualize.h"
#include "model/SoundManager.h"
#include "sprites/ActionHelper.h"
#include "widgets/ShowHideSprite.h"

namespace {

// The stars round the sign, in star order, on the 1024 x 768 base.
constexpr TPoint kStarPlaces[10] = {{20, -7}, {50, -7}, {74, 10}, {82, 40}, {72, 66},
                                    {50, 82}, {20, 82}, {-2, 66}, {-12, 40}, {-4, 10}};

// The side seats dim to this when the mouse is elsewhere.
constexpr double kDimAlpha = 0.7;

// The clip is read for its cell size without a test, so it must not be null. The strip is sized to
// one cell.
std::unique_ptr<VStrMotiveFrame> newStrip(VBitmapClip* clip, int32_t frameTime) {
  auto strip = std::make_unique<VStrMotiveFrame>(clip, frameTime, 1);
  strip->SetWidth(clip->GetCellWidth());
  strip->SetHeight(clip->GetCellHeight());
  return strip;
}

// The raw pointer keeps its value after the sprite is destroyed, so the life token has to decide
// whether it may still be used. A null sprite or an expired token both give null.
template <class T>
T* alive(T* sprite, const std::weak_ptr<const void>& life) {
  return sprite && !life.expired() ? sprite : nullptr;
}

}  // namespace

// ---- VConsortiaGradeStarsSprite ------------------------------------------------------------

VConsortiaGradeStarsSprite::VConsortiaGradeStarsSprite(VGameBase& game) {
  auto sign = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("ConsortiaSign", 1, 1, true));
  sign->FitToSurface();
  Sign = AddChild(std::move(sign));
  VBitmapClip* clip = game.GetClips().GetClip("ConsortiaStar");
  // The stars are children of the sign, so their places count from the sign's corner; a negative
  // value such as (-12, 40) sticks out past its left edge.
  for (size_t i = 0; i < Stars.size(); ++i) {
    auto star = std::make_unique<VSpriteWithBitmapClip>(clip, 0);
    star->FitToClip();
    star->SetVisible(false);
    star->SetPos(ScaleSize(kStarPlaces[i].X), ScaleSize(kStarPlaces[i].Y));
    Stars[i] = Sign->AddChild(std::move(star));
  }
  // The size is the sign's alone; stars that stick out do not enlarge it.
  SetWidth(Sign->GetWidth());
  SetHeight(Sign->GetHeight());
  SetEnabled(false);
}

// Grade 10 gives ten stars of frame 0, 11 gives two of frame 1, 19 gives ten of frame 1 and 20
// gives one of frame 2. The count stays within 0 to 10, which SetGrade relies on when it indexes
// Stars.
void VConsortiaGradeStarsSprite::StarsOfGrade(int32_t grade, int32_t& count, int32_t& frame) {
  count = 0;
  frame = 0;
  if (grade >= 1 && grade <= 10) {
    count = grade;
  } else if (grade >= 11 && grade <= 19) {
    count = grade - 9;
    frame = 1;
  } else if (grade >= 20 && grade <= 29) {
    count = grade - 19;
    frame = 2;
  }
}

void VConsortiaGradeStarsSprite::SetGrade(int32_t grade) {
  // Hiding all ten first keeps stars of an earlier, higher count from staying on when the new
  // count is smaller.
  for (VSpriteWithBitmapClip* star : Stars) star->SetVisible(false);
  int32_t count = 0, frame = 0;
  StarsOfGrade(grade, count, frame);
  for (int32_t i = 0; i < count; ++i) {
    Stars[static_cast<size_t>(i)]->SetFrame(frame);
    Stars[static_cast<size_t>(i)]->SetVisible(true);
  }
}

// ---- VRoomPlayerInfoSprite -----------------------------------------------------------------

void VRoomPlayerInfoSprite::BuildSeatCard(const std::string& coverName, const std::string& shadowName) {
  Cover = AddChild(NewPicture(coverName));
  // The card starts at the cover's size; the right and left seats replace it with the shadow's
  // size in their LayOut.
  SetWidth(Cover->GetWidth());
  SetHeight(Cover->GetHeight());

  PetSign = AddChild(std::make_unique<VprPetSprite>(Game));
  PetSign->SetButtonsAllowed(OwnCard);
  PetSign->SetOnInfoClick([this] { TogglePetInfo(); });

  // AvatarLayer is used but not made here, so the base class must have created it before
  // CreateCover runs.
  AvatarFrame = AvatarLayer->AddChild(NewPicture("VisualizeCover"));
  AvatarFrame->SetOnClick([this](AbstractSprite*) { ToggleBigAvatar(); });

  CreateAssociatorSign();
  CreateConsortiaParts();
  GuildStars = AvatarLayer->AddChild(std::make_unique<VConsortiaGradeStarsSprite>(Game));

  DealerSign = AddChild(NewPicture("ZhuangSign"));
  DealerSign->SetEnabled(false);
  DealerSign->SetVisible(false);

  // On a compact card the pointers filled in this block stay null. The sign setters, cup() and
  // DrawAvatar each test for that.
  if (!Compact) {
    // Looping over the addresses of the members lets one body fill each pointer and also choose
    // its picture by which member it is. Both signs share one place in the avatar layer.
    for (VBitmapSprite** sign : {&RunAwaySign, &BreakLineSign}) {
      *sign = AvatarLayer->AddChild(NewPicture(sign == &RunAwaySign ? "RunAway" : "BreakLine"));
      Place(*sign, -2, 34);
      (*sign)->SetEnabled(false);
      (*sign)->SetVisible(false);
    }
    auto window = NewPicture("BigVisualizeCover");
    window->SetVisible(false);
    BigAvatarWindow = Game.GetEngine().AddSprite(std::move(window));
    // The token is taken while the window surely lives. The background, the picture and the close
    // button are the window's descendants, so their getters rely on this token too.
    BigAvatarWindowLife = BigAvatarWindow->GetLifeToken();
    BigAvatarBg = BigAvatarWindow->AddChild(NewPicture("BigVisualizeBg"));
    Place(BigAvatarBg, 18, 20);
    BigAvatarBg->SetEnabled(false);
    // The picture has no surface yet; DrawAvatar supplies one.
    BigAvatar = BigAvatarBg->AddChild(std::make_unique<VBitmapSprite>(nullptr));
    BigAvatar->SetEnabled(false);
    auto close = std::make_unique<VButtonSprite>(Clip("BigVisualizeBtnClose"), 0, 1);
    close->FitToClip();
    BigAvatarClose = BigAvatarWindow->AddChild(std::move(close));
    Place(BigAvatarClose, 129, 5);
    // The window may outlive the card: the click reaches the card only while it lives.
    BigAvatarClose->SetOnClick([this, life = GetLifeToken()](AbstractSprite*) {
      if (!life.expired()) CloseBigAvatar();
    });
    for (VBitmapSprite** cupSign : {&PKCup, &GeneralCup}) {
      *cupSign = AddChild(NewPicture(cupSign == &PKCup ? "PKCupSign" : "GeneralCupSign"));
      (*cupSign)->SetVisible(false);
      (*cupSign)->SetEnabled(false);
    }
  }

  // The shadow is made on compact cards too, so SetReady and the layouts use it without a test.
  Shadow = AddChild(NewPicture(shadowName));
  Shadow->SetEnabled(false);
}

void VRoomPlayerInfoSprite::CreateNetSpeedAndPetInfo() {
  if (Compact) return;
  NetSpeed = AvatarLayer->AddChild(newStrip(Clip("NetSpeed"), 200));
  Place(NetSpeed, -2, 40);
  if (!OwnCard) return;
  // The panel is handed to the engine and not to the card, so 636, 626 is a place on the screen
  // and does not follow the card when it moves.
  auto panel = std::make_unique<VPetInfoSprite>(Game);
  Place(panel.get(), 636, 626);
  PetInfo = Game.GetEngine().AddSprite(std::move(panel));
  PetInfoLife = PetInfo->GetLifeToken();
}

// Create calls this after RunConstruction, so SendToBack puts the marker behind what the avatar
// layer already holds.
void VRoomPlayerInfoSprite::addTurnMarker() {
  TurnMarker = AvatarLayer->AddChild(newStrip(Clip("HittingPlayer"), 300));
  TurnMarker->SetEnabled(false);
  TurnMarker->SendToBack();
}

VPetInfoSprite* VRoomPlayerInfoSprite::GetPetInfo() const { return alive(PetInfo, PetInfoLife); }

VBitmapSprite* VRoomPlayerInfoSprite::GetBigAvatarWindow() const {
  return alive(BigAvatarWindow, BigAvatarWindowLife);
}

void VRoomPlayerInfoSprite::DrawAvatar() {
  VSmallPlayerInfoSprite::DrawAvatar();
  VBitmapSprite* big = GetBigAvatar();
  if (!big) return;
  // release() gives up the rendered surface, and SetOwnsSurface hands its freeing to the sprite;
  // without that flag nobody would own it. The fit comes last because the size follows the new
  // surface.
  big->SetSurface(RenderVisualize(Visualize).release());
  big->SetOwnsSurface(true);
  big->FitToSurface();
}

void VRoomPlayerInfoSprite::SetConsortiaGrade(int32_t grade) {
  VSmallPlayerInfoSprite::SetConsortiaGrade(grade);
  if (GuildStars) GuildStars->SetGrade(grade);
}

void VRoomPlayerInfoSprite::ConsortiaChanged() {
  // BuildSeatCard makes the guild parts before the stars, so a change reported in between finds
  // GuildStars still null.
  if (!GuildStars) return;
  const bool has = HasConsortia();
  GuildStars->SetVisible(has);
  // Clearing the stars keeps a former guild's grade from showing up again with the next guild;
  // they reappear once SetGrade is called with a grade that has stars.
  if (!has) GuildStars->SetGrade(0);
}

void VRoomPlayerInfoSprite::LayOut() {
  VSmallPlayerInfoSprite::LayOut();
  ExperienceArea->SetVisible(OwnCard);
  Place(AvatarFrame, -10, -9);
  Place(GuildStars, -10, -8);
  // Each call lifts its part over its siblings, so the last one raised lies on top: on the card
  // the pet sign is lowest of these, then come the avatar layer, the member sign, the dealer sign
  // and the shadow.
  PetSign->BringToFront();
  AvatarLayer->BringToFront();
  AssociatorSign->BringToFront();
  // The parts have different parents: the run-away and connection-lost signs rise within the
  // avatar layer, the window among the engine's sprites. The casts give the list one element type,
  // and the test skips parts this card lacks.
  for (AbstractSprite* part : {static_cast<AbstractSprite*>(DealerSign), static_cast<AbstractSprite*>(RunAwaySign),
                               static_cast<AbstractSprite*>(BreakLineSign),
                               static_cast<AbstractSprite*>(GetBigAvatarWindow()),
                               static_cast<AbstractSprite*>(Shadow)})
    if (part) part->BringToFront();
}

void VRoomPlayerInfoSprite::CreateCoverFade() {
  // LayOut calls this each time it runs; the test on CoverFade keeps a second pass from adding
  // another pair of animations.
  if (Compact || CoverFade) return;
  auto fade = [](AbstractSprite* sprite) {
    // AddAnimation takes ownership, so the raw pointer is read out first; the handlers below steer
    // the fade through it.
    auto animation = std::make_unique<VLayerAlphaAnimation>(200, 400, 800, 1.0, kDimAlpha, true);
    VLayerAlphaAnimation* raw = animation.get();
    sprite->AddAnimation(std::move(animation));
    return raw;
  };
  CoverFade = fade(Cover);
  MemberFade = fade(AssociatorSign);
  CoverFade->FadeOut();
  MemberFade->FadeOut();
  // Cover, member sign and savvy sign share these handlers, so moving from the cover onto one of
  // the signs starts the fade-in again, and the two fades stay in step.
  auto enter = [this](AbstractSprite*) {
    CoverFade->FadeIn();
    MemberFade->FadeIn();
  };
  auto leave = [this](AbstractSprite*) {
    CoverFade->FadeOut();
    MemberFade->FadeOut();
  };
  Cover->SetOnMouseEnter(enter);
  Cover->SetOnMouseLeave(leave);
  AssociatorSign->SetOnEnter(enter);
  AssociatorSign->SetOnLeave(leave);
  SavvySign->SetOnEnter(enter);
  SavvySign->SetOnLeave(leave);
}

void VRoomPlayerInfoSprite::SetReady(bool ready) { Shadow->SetVisible(!ready); }

void VRoomPlayerInfoSprite::SetDealerSign(bool visible) {
  if (DealerSign) DealerSign->SetVisible(visible);
}

void VRoomPlayerInfoSprite::SetRunAwaySign(bool visible) {
  if (RunAwaySign) RunAwaySign->SetVisible(visible);
}

void VRoomPlayerInfoSprite::SetBreakLineSign(bool visible) {
  if (BreakLineSign) BreakLineSign->SetVisible(visible);
}

// An unknown kind and a card built without cups both give null, so ShowCupSign and GetCupRect
// handle the two cases with one test.
VBitmapSprite* VRoomPlayerInfoSprite::cup(int32_t kind) const {
  if (kind == kPKCup) return PKCup;
  if (kind == kGeneralCup) return GeneralCup;
  return nullptr;
}

void VRoomPlayerInfoSprite::ShowCupSign(int32_t kind, int32_t ms) {
  VBitmapSprite* sign = cup(kind);
  if (!sign) return;
  if (ms <= 0) {
    sign->SetVisible(false);
    return;
  }
  sign->BringToFront();
  sign->SetVisible(true);
  // The sleep serves as the timer, and its end hides the cup. It runs on the card, which is also
  // the sign's parent.
  auto sleep = std::make_unique<VSleepAnimation>(ms);
  sleep->SetOnFinish([sign] { sign->SetVisible(false); });
  AddAnimation(std::move(sleep));
}

TRect VRoomPlayerInfoSprite::GetCupRect(int32_t kind) const {
  VBitmapSprite* sign = cup(kind);
  if (!sign) return {};
  // A card at (500, 200) with a cup at (262, 4) gives a rectangle whose corner is (762, 204).
  return TRect::FromSize(GetX() + sign->GetX(), GetY() + sign->GetY(), sign->GetWidth(), sign->GetHeight());
}

void VRoomPlayerInfoSprite::HideWithPetInfo() {
  SetVisible(false);
  // The panel is not a child of the card, so hiding the card alone would leave it on the screen.
  if (VPetInfoSprite* panel = GetPetInfo()) panel->SetVisible(false);
}

void VRoomPlayerInfoSprite::TogglePetInfo() {
  VPetInfoSprite* panel = GetPetInfo();
  if (!panel || !OwnCard) return;
  // Refreshing and raising come before the toggle, so a panel that opens shows current data from
  // the start; on closing they make no visible difference.
  panel->Refresh();
  panel->BringToFront();
  panel->SetVisible(!panel->GetVisible());
}

void VRoomPlayerInfoSprite::ToggleBigAvatar() {
  VBitmapSprite* window = GetBigAvatarWindow();
  if (!window) return;
  window->BringToFront();
  window->SetVisible(!window->GetVisible());
}

void VRoomPlayerInfoSprite::CloseBigAvatar() {
  if (VBitmapSprite* window = GetBigAvatarWindow()) window->SetVisible(false);
}

void VRoomPlayerInfoSprite::PlayGradeAdvance() {
  GetSoundManager()->PlayAdvance();
  auto spark = std::make_unique<VCircleLightFlashEffectSprite>(Clip("FlashDiamond"), Clip("LightFlash"), 1000, 4000,
                                                               ScaleSize(50), false);
  spark->SetDensity(0.15);
  Spark = AvatarLayer->AddChild(std::move(spark));
  // The wait of 4000 ms repeats the figure given to the spark, so the label shakes after the spark
  // and not during it.
  auto sleep = std::make_unique<VSleepAnimation>(4000);
  sleep->SetOnFinish([this] {
    // The place is read when the wait ends, so a label moved meanwhile shakes round its new place.
    // It is kept in members because the shake's finish runs after this callback has returned.
    SavedGradeX = GradeLabel->GetX();
    SavedGradeY = GradeLabel->GetY();
    // Only Y swings, by 3 pixels each way: a label at Y 88 moves between 85 and 91 and is then set
    // back to exactly 88.
    auto shake = std::make_unique<VShakeAnimation>(300, SavedGradeX, SavedGradeY - 3, SavedGradeX, SavedGradeY + 3, 900);
    shake->SetOnFinish([this] { GradeLabel->SetPos(SavedGradeX, SavedGradeY); });
    GradeLabel->AddAnimation(std::move(shake));
  });
  AvatarLayer->AddAnimation(std::move(sleep));
}

std::unique_ptr<TAbstractAction> VRoomPlayerInfoSprite::ShowPetMoney(int64_t) { return nullptr; }

std::unique_ptr<TAbstractAction> VRoomPlayerInfoSprite::PetMoneyAt(int64_t value, int32_t x, int32_t y) {
  // Only a value above zero counts as a win: 500 uses PetMoneyInc, while -500 and 0 use
  // PetMoneyDec.
  VBitmapClip* clip = Clip(value > 0 ? "PetMoneyInc" : "PetMoneyDec");
  auto number = std::make_unique<VBmpNumberSprite>(clip, 0);
  number->SetDigitSpacing(clip->GetCellWidth() - 2);
  number->SetWidth(ScaleSize(200));
  number->SetHeight(clip->GetCellHeight());
  // The number draws "+0" with its plus flag on; a pop-up of nothing won shows "0".
  number->SetShowPlus(value > 0);
  number->SetAlign(2);
  number->SetValue(value);
  auto container = AddChild(std::make_unique<VShowHideSprite>(std::move(number)));
  Place(container, x, y);
  std::unique_ptr<TAbstractAction> chain = container->CreateShowHideAction(500, 1000, 300, 0);
  // The caller owns the chain, so it can outlast the card and this container; the token is tested
  // before the pointer is used.
  ActionChainAddCall(chain, TAbstractFunctor::Create([container, life = container->GetLifeToken()] {
                       if (!life.expired()) container->Kill();
                     }),
                     false);
  return chain;
}

// ---- The seats -----------------------------------------------------------------------------

void VBottomPlayerInfoSprite::CreateCover() {
  BuildSeatCard(OwnCard ? "BottomCover" : "TopCover", "BottomShadow");
  CreateNetSpeedAndPetInfo();
}

// Where a seat puts its parts, on the 1024 x 768 base, each in the parent it lives in.
struct TSeatPlaces {
  // The tables below fill these members by position, so a change of order here must be made in
  // each table too. BigAvatar is a place on the screen, since that window belongs to the engine.
  TPoint AvatarLayer, Name;
  uint8_t NameAlign;
  TPoint SubTitle, Experience, Grade, Money, GuildGradeBg, GuildGradeHolder, Savvy, Dealer, Pet;
  uint8_t PetSeat;
  TPoint BigAvatar, PKCup, GeneralCup, Shadow;
};

namespace {

// The top seat starts from this table as well and then overrides the dealer sign, pet, window,
// cups and shadow.
constexpr TSeatPlaces kBottomPlaces = {{34, 24},   {162, 39},  1,          {162, 63}, {124, 93}, {236, 88},
                                       {282, 110}, {145, 66},  {174, 66},  {150, 103}, {114, 81}, {100, -16},
                                       0,          {496, 480}, {262, 4},   {260, 4},  {30, -20}};
// PetSeat follows the view seat: 0 in the bottom table, 1 here and 3 in the left one, while the
// top seat sets 2 itself.
constexpr TSeatPlaces kRightPlaces = {{19, 16},   {30, 31},   0,          {30, 55},  {80, 85},  {28, 80},
                                      {176, 102}, {112, 58},  {144, 58},  {33, 197}, {114, 210}, {106, 50},
                                      1,          {703, 126}, {-16, 86},  {-22, 54}, {20, 12}};
constexpr TSeatPlaces kLeftPlaces = {{94, 16},   {62, 31},   1,          {62, 55},  {26, 85},  {135, 80},
                                     {180, 102}, {36, 58},   {65, 58},   {40, 197}, {43, 210}, {27, 50},
                                     3,          {168, 126}, {165, 86},  {160, 54}, {27, 12}};

}  // namespace

void VRoomPlayerInfoSprite::PlaceParts(const TSeatPlaces& places) {
  auto place = [](AbstractSprite* sprite, TPoint p) { Place(sprite, p.X, p.Y); };
  place(AvatarLayer, places.AvatarLayer);
  place(NameLabel, places.Name);
  NameLabel->SetAlignment(places.NameAlign);
  // The subtitle and the guild label share one spot and one alignment.
  for (VBlareLabelSprite* label : {SubTitleLabel, ConsortiaLabel}) {
    place(label, places.SubTitle);
    label->SetAlignment(places.NameAlign);
  }
  place(ExperienceArea, places.Experience);
  place(GradeLabel, places.Grade);
  place(MoneyNumber, places.Money);
  place(ConsortiaGradeBg, places.GuildGradeBg);
  place(ConsortiaGradeHolder, places.GuildGradeHolder);
  place(SavvySign, places.Savvy);
  place(DealerSign, places.Dealer);
  place(PetSign, places.Pet);
  PetSign->SetSeat(places.PetSeat);
  if (VBitmapSprite* window = GetBigAvatarWindow()) place(window, places.BigAvatar);
  if (!Compact) {
    place(PKCup, places.PKCup);
    place(GeneralCup, places.GeneralCup);
    // The cups nearly coincide, at (262, 4) and (260, 4) on the bottom card, so the general cup is
    // lifted to lie over the other.
    GeneralCup->BringToFront();
  }
  place(Shadow, places.Shadow);
}

void VBottomPlayerInfoSprite::LayOut() {
  VRoomPlayerInfoSprite::LayOut();
  DealerSign->BringToFront();
  Shadow->BringToFront();
  // PlaceParts does not move the cover, so it is shifted here; HintOffset repeats the same -10.
  Cover->SetY(ScaleSize(-10));
  HintOffset = ScaleSize(-10);
  // This has to come before the member sign is placed, which reads the name label's position. At
  // scale 1 a name at (162, 39) and 150 wide puts the sign at (162 + 150 - 104, 39 - 11) = (208,
  // 28).
  PlaceParts(kBottomPlaces);
  if (VBitmapSprite* window = GetBigAvatarWindow()) window->BringToFront();
  // The 11 is a pixel of the screen as it is.
  AssociatorSign->SetPos(NameLabel->GetX() + NameLabel->GetWidth() - ScaleSize(104), NameLabel->GetY() - 11);
}

std::unique_ptr<TAbstractAction> VBottomPlayerInfoSprite::ShowPetMoney(int64_t value) {
  return PetMoneyAt(value, 250, 20);
}

void VRightPlayerInfoSprite::CreateCover() { BuildSeatCard("RightCover", "RightShadow"); }

void VRightPlayerInfoSprite::LayOut() {
  VRoomPlayerInfoSprite::LayOut();
  CreateCoverFade();
  SetWidth(Shadow->GetWidth());
  SetHeight(Shadow->GetHeight());
  // The member sign's height adds the cover's Y to the name's, so both must be set before it: at
  // scale 1, 93 + 31 - 1 = 123.
  Cover->SetPos(0, ScaleSize(93));
  Cover->SetAlpha(0.6f);
  PlaceParts(kRightPlaces);
  // The 1 is a pixel of the screen as it is.
  AssociatorSign->SetPos(NameLabel->GetX() + ScaleSize(102) - AssociatorSign->GetWidth(),
                         Cover->GetY() + NameLabel->GetY() - 1);
}

std::unique_ptr<TAbstractAction> VRightPlayerInfoSprite::ShowPetMoney(int64_t value) {
  return PetMoneyAt(value, 0, 230);
}

void VTopPlayerInfoSprite::CreateCover() { BuildSeatCard("TopCover", "TopShadow"); }

void VTopPlayerInfoSprite::LayOut() {
  // The cover's shift, HintOffset, the labels and the member sign's place are kept as the bottom
  // layout leaves them.
  VBottomPlayerInfoSprite::LayOut();
  for (AbstractSprite* part : {static_cast<AbstractSprite*>(DealerSign), static_cast<AbstractSprite*>(RunAwaySign),
                               static_cast<AbstractSprite*>(BreakLineSign),
                               static_cast<AbstractSprite*>(GetBigAvatarWindow()),
                               static_cast<AbstractSprite*>(Shadow)})
    if (part) part->BringToFront();
  CreateCoverFade();
  // Only the parts whose place differs from the bottom card's move.
  Place(DealerSign, -10, 94);
  Place(PetSign, 110, 5);
  // Replaces the 0 that the bottom table has just set.
  PetSign->SetSeat(2);
  if (VBitmapSprite* window = GetBigAvatarWindow()) Place(window, 215, 28);
  if (!Compact) {
    Place(PKCup, -20, 27);
    Place(GeneralCup, -30, 10);
    // Lifted again, because the loop above has put the dealer sign and the shadow over it.
    GeneralCup->BringToFront();
  }
  Place(Shadow, 30, 6);
}

std::unique_ptr<TAbstractAction> VTopPlayerInfoSprite::ShowPetMoney(int64_t value) {
  return PetMoneyAt(value, 80, 140);
}

void VLeftPlayerInfoSprite::CreateCover() { BuildSeatCard("LeftCover", "LeftShadow"); }

void VLeftPlayerInfoSprite::LayOut() {
  VRoomPlayerInfoSprite::LayOut();
  CreateCoverFade();
  SetWidth(Shadow->GetWidth());
  SetHeight(Shadow->GetHeight());
  Cover->SetPos(0, ScaleSize(93));
  PlaceParts(kLeftPlaces);
  // The sign is measured back from the name's right edge: at scale 1 a name at X 62 and 110 wide
  // puts it at 62 + 110 - 102 = 70.
  AssociatorSign->SetPos(NameLabel->GetX() + NameLabel->GetWidth() - ScaleSize(102),
                         Cover->GetY() + NameLabel->GetY() - 1);
}

std::unique_ptr<TAbstractAction> VLeftPlayerInfoSprite::ShowPetMoney(int64_t value) {
  return PetMoneyAt(value, 0, 230);
}

void VLoserPlayerInfoSprite::CreateCover() {
  // The bottom card is built in full first; the lines below swap pictures on parts it has made.
  VBottomPlayerInfoSprite::CreateCover();
  LoserLight = AddChild(newStrip(Clip("BalanceLoserLight"), 50));
  Place(LoserLight, 0, -37);
  LoserLight->SetAlpha(uint8_t{100});
  // Sent behind the card's other children, so the cover and the rest lie over the light.
  LoserLight->SendToBack();
  LoserLight->PlayFor(0);
  AvatarFrame->SetSurface(Picture("LoserVisualizeCover"));
  AvatarFrame->FitToSurface();
  // The cast holds because BuildSeatCard made Cover with NewPicture, which yields a bitmap sprite.
  auto* cover = static_cast<VBitmapSprite*>(Cover);
  cover->SetSurface(Picture("LoserCover"));
  cover->FitToSurface();
  // The card took its size from the former cover, so it is set again from the new one.
  SetWidth(cover->GetWidth());
  SetHeight(cover->GetHeight());
  ExperienceBackground = Cover->AddChild(NewPicture("ExperienceBG"));
  Place(ExperienceBackground, 119, 89);
  ExperienceBackground->SetEnabled(false);
  ExperienceBackground->SetVisible(OwnCard);
  ExperienceBackground->SendToBack();
}
