/*
 * Builds the table's decor, buttons, clocks, seat cards and card rows, and tracks them through
 * references that turn null once a sprite has died. The getters that build on demand reuse a
 * living sprite and otherwise make a new one, while the Create functions hand ownership to the
 * caller and keep only the reference. Sprites placed on the layer go with it; those at the
 * engine's top level or added by the caller have to be freed one by one. Events flow back in here:
 * a hand selection drives the bury and play buttons, a colour choice re-tints and stores the desk,
 * and each sparkle loop picks a new rim point.
 */
#include "table/PaiRoomForm.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "graphics/ScreenScale.h"
#include "graphics/Y_Graphic.h"
#include "model/InRoomType.h"
#include "model/UnitSystemFunc.h"
#include "sprites/ColorFlash.h"
#include "sprites/MotiveFrame.h"
#include "table/AssistantTool.h"
#include "table/CardSprite.h"
#include "table/KRTHandCard.h"
#include "table/HitHistorySprite.h"
#include "table/TimeBank.h"
#include "widgets/ControlSprite.h"

namespace {

// Angles in extended precision, as the rim was laid out: cos 60 degrees is then just below
// 0.5 and sin 30 degrees just above it.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Per view seat 0 bottom, 1 right, 2 top, 3 left.
constexpr TPoint kTimeBankAt[4] = {{680, 362}, {800, 280}, {650, 66}, {162, 280}};
constexpr TPoint kPlayedRowAt[4] = {{348, 342}, {560, 240}, {348, 126}, {120, 240}};
// The bury button stays disabled until exactly this many cards are selected.
constexpr int32_t kBuryCount = 8;
// The left seat's x is negative, so that card begins 29 base pixels left of the screen's edge.
constexpr TPoint kSeatCardAt[4] = {{466, 638}, {841, 146}, {360, 2}, {-29, 146}};

// Cuts toward zero instead of rounding, so tiny differences in the factor matter: with r = 148 a
// factor just below 0.5 gives 73, while 0.5 or just above gives 74.
int32_t truncTimes(int32_t r, long double v) { return static_cast<int32_t>(std::trunc(r * v)); }

// Random(n) mod m for an m that may be 0.
int32_t modOf(int32_t value, int32_t m) { return m > 0 ? value % m : 0; }

}  // namespace

// Picks one of the two rims, one of eight segments and an angle in whole degrees, then computes
// the point. The angle is drawn even for a straight side that doesn't use it, so a corner takes
// three draws and a side four. Reordering or skipping a draw changes every later result of a
// seeded generator.
TPoint RimSparklePoint(TRandomGenerator& random, int32_t* segment) {
  const TRimShape& shape = random.Random(100) % 2 == 1 ? kRimInner : kRimOuter;
  const int32_t s = random.Random(360) % 8;
  const long double t = (random.Random(360) % 90) * kPi / 180.0L;
  if (segment) *segment = s;
  const int32_t l = shape.Left, top = shape.Top, w = shape.Width, h = shape.Height, r = shape.Radius;
  // Even cases are corner arcs and odd cases the straight sides between them. On each arc a
  // growing angle moves the point clockwise. For the inner rim, case 0 at 0 degrees gives (50 +
  // 148 - 148, 71 + 148 - 0) = (50, 219), the lower left end of the top-left arc.
  switch (s) {
    case 0: return {l + r - truncTimes(r, std::cos(t)), top + r - truncTimes(r, std::sin(t))};
    // Straight sides start one radius in and span the length less two radii. On the inner rim that
    // is 922 - 296 = 626, so x runs from 198 to 823.
    case 1: return {l + r + modOf(random.Random(10000), w - 2 * r), top};
    case 2: return {l + w - r + truncTimes(r, std::sin(t)), top + r - truncTimes(r, std::cos(t))};
    case 3: return {l + w, top + r + modOf(random.Random(10000), h - 2 * r)};
    case 4: return {l + w - r + truncTimes(r, std::cos(t)), top + h - r + truncTimes(r, std::sin(t))};
    case 5: return {l + r + modOf(random.Random(10000), w - 2 * r), top + h};
    case 6: return {l + r - truncTimes(r, std::sin(t)), top + h - r + truncTimes(r, std::cos(t))};
    default: return {l, top + r + modOf(random.Random(10000), h - 2 * r)};
  }
}

TPaiRoomForm::TPaiRoomForm(VGameBase& game, TPaiShiData& data, TRandomGenerator* random)
    : Game(game), Data(data), Random(random ? *random : DefaultRandomGenerator()) {
  // The raw pointer returned by AddSprite is what the rest of the constructor uses, since the
  // unique_ptr is empty after the move.
  auto layer = std::make_unique<AbstractSprite>();
  AbstractSprite* layerRaw = game.GetEngine().AddSprite(std::move(layer));
  Layer.Set(layerRaw);

  auto desk = std::make_unique<VBitmapSprite>(surface("Desk"));
  desk->SetPos(ScaleSize(40), ScaleSize(68));
  desk->SetEnabled(false);
  Desk = layerRaw->AddChild(std::move(desk));

  auto rule = std::make_unique<VBitmapSprite>(surface("Rule"));
  rule->SetPos(ScaleSize(215), ScaleSize(215));
  rule->SetEnabled(false);
  Rule = layerRaw->AddChild(std::move(rule));

  // The layer takes its size from the background, which must be read before the move on the last
  // line of this step empties the pointer.
  auto background = std::make_unique<VBitmapSprite>(surface("BackGround"));
  layerRaw->SetWidth(background->GetWidth());
  layerRaw->SetHeight(background->GetHeight());
  BackGround = layerRaw->AddChild(std::move(background));

  VBitmapClip* flash = clip("flashdiamond");
  for (TKeptSprite<VRandomFlash>& kept : RimSparkles) {
    // One level serves red, green and blue, so each sparkle is a shade of grey with its own
    // brightness, at least 50.
    const auto level = static_cast<uint32_t>(Random.Random(150) + 50);
    auto sparkle = std::make_unique<VRandomFlash>(flash, 1000, 1000, MakeARGBColor32(level, level, level, 255), 1.0,
                                                  &Random);
    // The sparkle gets no position here; the loop-start event sets it, so every new loop appears
    // at another point of the rim. The callback holds this form's address.
    sparkle->SetOnLoopStart([this](VColorFlash* sender) { PlaceRimSparkle(sender); });
    sparkle->SetEnabled(false);
    kept.Set(BackGround->AddChild(std::move(sparkle)));
  }
}

// Free does nothing for a sprite that is already gone, so buttons that were never made need no
// check. The sprites named here sit outside the layer or were handed to a caller; the clocks,
// hand, card rows and assistant tool are children of the layer and go with the last call.
TPaiRoomForm::~TPaiRoomForm() {
  for (TKeptSprite<VRoomPlayerInfoSprite>& card : SeatCards) card.Free();
  StartButton.Free();
  KouDiButton.Free();
  PlayButton.Free();
  GiveUpButton.Free();
  HitHistory.Free();
  FirstHistoryButton.Free();
  NextHistoryButton.Free();
  PlayErrorPicture.Free();
  StartAnimation.Free();
  DaiDaButton.Free();
  UnDaiDaButton.Free();
  FreeOpeningTopLevel();
  FreePets();
  FreeSvrReplace();
  Layer.Free();
}

AbstractSurface* TPaiRoomForm::surface(const std::string& name) { return Game.GetSurfaces().GetSurface(name, 1, 1, true); }

VBitmapClip* TPaiRoomForm::clip(const std::string& name) { return Game.GetClips().GetClip(name); }

// Sizes the button to its clip and places it. With scaled false, x and y are used as they are,
// without the screen scale.
std::unique_ptr<VButtonSprite> TPaiRoomForm::button(const std::string& clipName, int32_t x, int32_t y, bool scaled) {
  auto b = std::make_unique<VButtonSprite>(clip(clipName), 0, 1);
  b->FitToClip();
  b->SetPos(scaled ? ScaleSize(x) : x, scaled ? ScaleSize(y) : y);
  return b;
}

void TPaiRoomForm::PlaceRimSparkle(VColorFlash* flash) {
  if (flash == nullptr) return;
  const TPoint p = RimSparklePoint(Random);
  flash->SetPos(ScaleSize(p.X), ScaleSize(p.Y));
}

// Made again on the next call after ClearTable has freed it, so callers should fetch it anew and
// not hold the pointer across games.
AbstractSprite* TPaiRoomForm::GetCenterArea() {
  if (AbstractSprite* area = CenterArea.Get()) return area;
  auto area = std::make_unique<AbstractSprite>();
  area->SetPos(ScaleSize(492), ScaleSize(254));
  area->SetWidth(ScaleSize(67));
  area->SetHeight(ScaleSize(102));
  CenterArea.Set(Layer.Get()->AddChild(std::move(area)));
  return CenterArea.Get();
}

VButtonSprite* TPaiRoomForm::GetStartButton() {
  if (VButtonSprite* b = StartButton.Get()) return b;
  StartButton.Set(Game.GetEngine().AddSprite(button("BtnStart", 445, 394)));
  return StartButton.Get();
}

// Shares its place with the start and play buttons. HandSelectionChanged hides both bury and play
// before it shows one of them, so the two don't cover each other.
VButtonSprite* TPaiRoomForm::GetKouDiButton() {
  if (VButtonSprite* b = KouDiButton.Get()) return b;
  KouDiButton.Set(Game.GetEngine().AddSprite(button("KouDi", 445, 394)));
  return KouDiButton.Get();
}

// Set replaces the kept reference without killing the old sprite. An earlier play button that is
// still alive would stay on screen, out of reach of FreePlayButton. The reference is taken before
// ownership leaves, and turns null if the caller drops the button.
std::unique_ptr<VButtonSprite> TPaiRoomForm::CreatePlayButton() {
  auto b = button("HitCards", 445, 394);
  PlayButton.Set(b.get());
  return b;
}

std::unique_ptr<VButtonSprite> TPaiRoomForm::CreateGiveUpButton() {
  auto b = button("BtnGiveUp", 170, 394);
  GiveUpButton.Set(b.get());
  return b;
}

std::unique_ptr<VButtonSprite> TPaiRoomForm::CreateFirstHitHistoryButton() {
  auto b = button("BtnFirstHitHistory", 880, 512);
  b->SetAlpha(0.5f);
  FirstHistoryButton.Set(b.get());
  return b;
}

// Starts hidden and without input, so whoever uses it must switch on both.
std::unique_ptr<VButtonSprite> TPaiRoomForm::CreateNextHitHistoryButton() {
  auto b = button("BtnNextHitHistory", 725, 450, false);
  b->SetEnabled(false);
  b->SetVisible(false);
  NextHistoryButton.Set(b.get());
  return b;
}

// Needs CreateFirstHitHistoryButton to have run and its button to be alive. The next button is
// optional here: its reference is passed on even when it is null.
std::unique_ptr<VHitHistorySprite> TPaiRoomForm::CreateHitHistory() {
  VButtonSprite* first = FirstHistoryButton.Get();
  if (first == nullptr) return nullptr;
  auto panel = std::make_unique<VHitHistorySprite>(Game, Data, first, NextHistoryButton.Get(), 1);
  HitHistory.Set(panel.get());
  return panel;
}

VHitHistorySprite* TPaiRoomForm::GetHitHistory() const { return HitHistory.Get(); }
void TPaiRoomForm::FreeHitHistory() { HitHistory.Free(); }
void TPaiRoomForm::HitHistoryToFront() {
  if (VHitHistorySprite* panel = HitHistory.Get()) panel->BringToFront();
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::CreatePlayErrorPicture() {
  auto p = std::make_unique<VBitmapSprite>(surface("ShuiPaiError"));
  PlayErrorPicture.Set(p.get());
  return p;
}

VTimeBankCountDownSprite* TPaiRoomForm::FindTimeBank(int32_t viewSeat) const {
  if (viewSeat < 0 || viewSeat > 3) return nullptr;
  return TimeBanks[viewSeat].Get();
}

// Returns null for a seat outside 0-3, which also guards the array index. Every call brings the
// clock to the front, so use FindTimeBank just to look.
VTimeBankCountDownSprite* TPaiRoomForm::GetTimeBank(int32_t viewSeat) {
  if (viewSeat < 0 || viewSeat > 3) return nullptr;
  VTimeBankCountDownSprite* clock = TimeBanks[viewSeat].Get();
  if (clock == nullptr) {
    auto made = std::make_unique<VTimeBankCountDownSprite>(Game, viewSeat);
    made->SetEnabled(false);
    // The source is asked once, when the clock is made. Call SetTimeBankTotalSource before the
    // first GetTimeBank, or the capacity stays 0 until someone sets it on the clock.
    made->SetBallCapacity(TimeBankTotal ? TimeBankTotal() : 0);
    made->SetBankTime(0);
    made->SetTurnTime(Data.GetStartValue48());
    made->SetPos(ScaleSize(kTimeBankAt[viewSeat].X), ScaleSize(kTimeBankAt[viewSeat].Y));
    clock = Layer.Get()->AddChild(std::move(made));
    TimeBanks[viewSeat].Set(clock);
  }
  clock->BringToFront();
  return clock;
}

VPaiRoomAssistantToolSprite* TPaiRoomForm::GetAssistantTool() {
  if (VPaiRoomAssistantToolSprite* tool = AssistantTool.Get()) return tool;
  auto tool = std::make_unique<VPaiRoomAssistantToolSprite>(Game);
  // A choice in the tool goes straight to SetDeskColor, which changes the picture and stores the
  // colour in one step.
  tool->GetColorChooser()->SetOnColorSelected([this](int32_t colour) { SetDeskColor(colour); });
  AssistantTool.Set(Layer.Get()->AddChild(std::move(tool)));
  return AssistantTool.Get();
}

// Keeps one strip and replays it on later calls.
VStrMotiveFrame* TPaiRoomForm::PlayStartAnimation() {
  VStrMotiveFrame* strip = StartAnimation.Get();
  if (strip == nullptr) {
    auto made = std::make_unique<VStrMotiveFrame>(clip("gameStart"), 50, 1);
    made->SetEnabled(false);
    made->SetPos(ScaleSize(312), ScaleSize(130));
    strip = Game.GetEngine().AddSprite(std::move(made));
    StartAnimation.Set(strip);
  }
  // Frame count times frame time is the length of one full pass, so the play time follows the clip
  // if its number of frames changes.
  strip->PlayFor(strip->FrameCount() * strip->GetFrameTime());
  return strip;
}

// Hides the button on every call, not just when it is made. Callers must set the visibility
// afterwards, as SetDaiDa does, and code that only wants to know the state must read the kept
// reference.
VButtonSprite* TPaiRoomForm::GetDaiDaButton() {
  VButtonSprite* b = DaiDaButton.Get();
  if (b == nullptr) {
    auto made = button("btnDaiDa", 652, 558, false);
    made->SetOnClick([this](AbstractSprite* sender) { DaiDaButtonClick(sender); });
    b = Game.GetEngine().AddSprite(std::move(made));
    DaiDaButton.Set(b);
  }
  b->BringToFront();
  b->SetVisible(false);
  return b;
}

// Shares its place with the other button of the pair and is likewise hidden by each call.
VButtonSprite* TPaiRoomForm::GetUnDaiDaButton() {
  VButtonSprite* b = UnDaiDaButton.Get();
  if (b == nullptr) {
    auto made = button("btnUnDaiDa", 652, 558, false);
    made->SetOnClick([this](AbstractSprite* sender) { DaiDaButtonClick(sender); });
    b = Game.GetEngine().AddSprite(std::move(made));
    UnDaiDaButton.Set(b);
  }
  b->BringToFront();
  b->SetVisible(false);
  return b;
}

// Shows the button for the opposite action: with the flag on, the one that turns it off is
// visible. The getters hide their button first, so SetVisible has to come after them.
void TPaiRoomForm::SetDaiDa(bool flag) {
  DaiDa = flag ? 1 : 0;
  GetDaiDaButton()->SetVisible(!flag);
  GetUnDaiDaButton()->SetVisible(flag);
}

// The flag alone is not enough; one button of the pair must also be visible. It reads the
// references directly because the getters would hide the buttons and so change the answer.
bool TPaiRoomForm::IsDaiDa() {
  if (!DaiDa) return false;
  const VButtonSprite* on = DaiDaButton.Get();
  const VButtonSprite* off = UnDaiDaButton.Get();
  return (on && on->GetVisible()) || (off && off->GetVisible());
}

// Tells the two buttons apart by comparing the sender with the kept references. Only switching on
// raises the event; switching off just clears the flag. The visible button is not swapped here,
// that is the work of SetDaiDa.
void TPaiRoomForm::DaiDaButtonClick(AbstractSprite* sender) {
  if (sender != nullptr && sender == DaiDaButton.Get()) {
    DaiDa = 1;
    if (OnDaiDa) OnDaiDa();
  } else if (sender != nullptr && sender == UnDaiDaButton.Get()) {
    DaiDa = 0;
  }
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewGiveInPicture() {
  auto p = std::make_unique<VBitmapSprite>(surface("GiveIn"));
  p->SetPos(ScaleSize(224), ScaleSize(220));
  p->SetEnabled(false);
  return p;
}

// The picture takes over the surface it is given, so the caller must not free it. A null surface
// leaves the ownership flag off.
std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewOwnedPicture(AbstractSurface* owned) {
  auto p = std::make_unique<VBitmapSprite>(owned);
  p->SetOwnsSurface(owned != nullptr);
  p->SetStretch(true);
  p->SetEnabled(false);
  return p;
}

// Starts fully transparent; nothing shows until the caller raises the alpha.
std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewCentrePicture(AbstractSurface* owned) {
  auto p = NewOwnedPicture(owned);
  p->SetPos(ScaleSize(375), ScaleSize(230));
  p->SetAlpha(0.0f);
  return p;
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewCoinPicture() { return std::make_unique<VBitmapSprite>(surface("JinBi")); }

// Zero is handled first because the counting loop would find no digits in it. A negative value
// gets one sign place whether or not withSign is set: -120 gives 3 + 1 = 4. INT64_MIN has a
// magnitude of 9223372036854775808, so it gives 19 + 1 = 20.
int32_t TPaiRoomForm::DigitCount(int64_t value, bool withSign) {
  if (value == 0) return withSign ? 2 : 1;
  // Magnitudes in unsigned arithmetic: -INT64_MIN does not exist.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  int32_t digits = 0;
  for (; magnitude > 0; magnitude /= 10) ++digits;
  return digits + ((value < 0 || withSign) ? 1 : 0);
}

// Works on a fresh copy of the named picture each time, so the shifts don't add up: going from
// colour 1 to colour 2 shifts the original hue by 0.33, not by -0.139 + 0.33 = 0.191.
void TPaiRoomForm::SetDeskColor(int32_t colour) {
  AbstractSurface* desk = surface("Desk");
  std::unique_ptr<AbstractSurface> copy = Game.GetFactory().CreateSurface();
  copy->Assign(*desk);
  // This check also keeps the index inside the four entries of kDeskHues.
  if (colour >= 1 && colour <= 3) {
    const TPixelsBuf buf = SurfacePixels(*copy);
    ShiftHSLRect(buf, 0, 0, buf.Width, buf.Height, kDeskHues[colour], 0, kDeskSaturation);
  }
  // release gives up the copy, so the sprite has to be marked as its owner on the next line or
  // nobody would free it.
  Desk->SetSurface(copy.release());
  Desk->SetOwnsSurface(true);
  Desk->FitToSurface();
  AppliedDeskColor = colour;
  StoreDeskColor(colour);
}

// The table data holds the colour in one byte and the cookie as a full integer, so the two agree
// only for 0-255. The cookie is kept under the player's name.
void TPaiRoomForm::StoreDeskColor(int32_t colour) {
  Data.SetDeskColor(static_cast<uint8_t>(colour));
  WriteCookieInt(Data.GetMyName(), "KRT", "_PaiRoomColor", colour);
}

VRoomPlayerInfoSprite* TPaiRoomForm::CreatePlayerInfo(int32_t viewSeat) {
  if (viewSeat < 0 || viewSeat > 3) return nullptr;
  if (VRoomPlayerInfoSprite* card = SeatCards[viewSeat].Get()) return card;
  // Decided once, when the card is made. A later change between playing and watching doesn't reach
  // an existing card, because the call then returns it unchanged.
  const bool own = viewSeat == 0 && !Data.IsMeLookOn();
  std::unique_ptr<VRoomPlayerInfoSprite> card;
  switch (viewSeat) {
    case 0: card = VRoomPlayerInfoSprite::Create<VBottomPlayerInfoSprite>(Game, own, false); break;
    case 1: card = VRoomPlayerInfoSprite::Create<VRightPlayerInfoSprite>(Game, own, false); break;
    case 2: card = VRoomPlayerInfoSprite::Create<VTopPlayerInfoSprite>(Game, own, false); break;
    default: card = VRoomPlayerInfoSprite::Create<VLeftPlayerInfoSprite>(Game, own, false); break;
  }
  card->SetPos(ScaleSize(kSeatCardAt[viewSeat].X), ScaleSize(kSeatCardAt[viewSeat].Y));
  SeatCards[viewSeat].Set(Game.GetEngine().AddSprite(std::move(card)));
  return SeatCards[viewSeat].Get();
}

VRoomPlayerInfoSprite* TPaiRoomForm::GetPlayerInfo(int32_t viewSeat) const {
  if (viewSeat < 0 || viewSeat > 3) return nullptr;
  return SeatCards[viewSeat].Get();
}

// Whether the player only watches is read while the hand is being built, so a change of that state
// needs a new hand. ClearTable frees the old one.
VKRTHandCardSprite* TPaiRoomForm::CreateHand() {
  if (VKRTHandCardSprite* hand = Hand.Get()) return hand;
  auto hand = std::make_unique<VKRTHandCardSprite>(ScaleSize(22), ScaleSize(32), ScaleSize(92), ScaleSize(125),
                                                   ScaleSize(20));
  hand->SetWidth(ScaleSize(900));
  hand->SetHeight(ScaleSize(184));
  hand->SetPos(ScaleSize(62), ScaleSize(450));
  hand->SetCentred(true);
  if (Data.IsMeLookOn()) {
    hand->SetSelectable(false);
    hand->SetEnabled(false);
  }
  hand->SetOnSelectionChanged([this](VCtrlHandCardSprite*, VCardSprite*) { HandSelectionChanged(); });
  Hand.Set(Layer.Get()->AddChild(std::move(hand)));
  return Hand.Get();
}

VHandCardSpriteEx* TPaiRoomForm::GetBottomCardsRow() {
  VHandCardSpriteEx* row = BottomRow.Get();
  if (row == nullptr) {
    auto made = std::make_unique<VHandCardSpriteEx>(Game, 0, ScaleSize(-1), 0, 0, ScaleSize(69), ScaleSize(93), 0, 0,
                                                    true);
    // Without automatic sorting the cards keep the order in which they are added.
    made->SetAutoSort(false);
    made->SetWidth(ScaleSize(232));
    made->SetHeight(ScaleSize(93));
    made->SetPos(ScaleSize(396), ScaleSize(252));
    made->SetEnabled(false);
    row = Layer.Get()->AddChild(std::move(made));
    BottomRow.Set(row);
  }
  row->BringToFront();
  return row;
}

VHandCardSpriteEx* TPaiRoomForm::FindPlayedCards(int32_t viewSeat) const {
  if (viewSeat < 0 || viewSeat > 3) return nullptr;
  return PlayedRows[viewSeat].Get();
}

// Unlike the bottom row, an existing row is returned as it is, without being brought to the front.
VHandCardSpriteEx* TPaiRoomForm::GetPlayedCards(int32_t viewSeat) {
  if (viewSeat < 0 || viewSeat > 3) return nullptr;
  if (VHandCardSpriteEx* row = PlayedRows[viewSeat].Get()) return row;
  auto row = std::make_unique<VHandCardSpriteEx>(Game, ScaleSize(18), 0, ScaleSize(18), 0, ScaleSize(78),
                                                 ScaleSize(106), 0, 0, true);
  row->SetAutoSort(false);
  row->SetWidth(ScaleSize(328));
  row->SetHeight(ScaleSize(125));
  row->SetEnabled(false);
  row->SetPos(ScaleSize(kPlayedRowAt[viewSeat].X), ScaleSize(kPlayedRowAt[viewSeat].Y));
  PlayedRows[viewSeat].Set(Layer.Get()->AddChild(std::move(row)));
  return PlayedRows[viewSeat].Get();
}

// Stretching fits the clip's picture to the scaled size set here, whichever of the two classes is
// built.
std::unique_ptr<VCardSprite> TPaiRoomForm::NewCardSprite(TCardNo card, bool withShadow) {
  std::unique_ptr<VCardSprite> sprite;
  if (withShadow) {
    sprite = std::make_unique<VKRTCardSprite>(clip("CardShadow"), clip("Cards"), card);
  } else {
    sprite = std::make_unique<VCardSprite>(clip("Cards"), card);
  }
  sprite->SetStretched(true);
  sprite->SetWidth(ScaleSize(92));
  sprite->SetHeight(ScaleSize(125));
  return sprite;
}

std::unique_ptr<VHandCardSpriteEx> TPaiRoomForm::NewCardsRow() {
  auto row = std::make_unique<VHandCardSpriteEx>(Game, ScaleSize(24), 0, ScaleSize(24), 0, ScaleSize(92),
                                                 ScaleSize(125), 0, 0, true);
  row->SetAutoSort(false);
  row->SetPos(ScaleSize(512), ScaleSize(290));
  return row;
}

void TPaiRoomForm::SortCards(const TCardNoArray& cards, TCardNoArray& sorted) {
  if (VKRTHandCardSprite* hand = Hand.Get()) {
    hand->SortCards(cards, sorted);
    return;
  }
  // With no hand on the table, a temporary one with the same measures as CreateHand's lends its
  // ordering. It is never added to a parent and ends with this call.
  VKRTHandCardSprite order(ScaleSize(22), ScaleSize(32), ScaleSize(92), ScaleSize(125), ScaleSize(20));
  order.SortCards(cards, sorted);
}

// Both buttons are hidden before anything else, so they also disappear when there is no hand or
// its mode is none of the three below. Each mode then shows what it needs. Either button may be
// missing, hence the null checks.
void TPaiRoomForm::HandSelectionChanged() {
  VButtonSprite* bury = KouDiButton.Get();
  VButtonSprite* play = PlayButton.Get();
  if (bury) bury->SetVisible(false);
  if (play) play->SetVisible(false);
  VKRTHandCardSprite* hand = Hand.Get();
  if (hand == nullptr) return;
  const bool legal = hand->IsSelectionLegal();
  switch (hand->GetMode()) {
    case VMBNHandCardSprite::ModeBury: {
      if (bury == nullptr) return;
      // Only the banker who is really playing sees the button; it can be visible and still
      // disabled.
      bury->SetVisible(!Data.IsMeLookOn() && Data.GetMySeat() == Data.GetBankerSeat());
      TCardNoArray selected;
      hand->GetSelectedCards(selected);
      // Both conditions count: seven cards keep it disabled even if the hand calls them legal, and
      // so do eight that it doesn't.
      bury->SetButtonEnabled(selected.size() == kBuryCount && legal);
      return;
    }
    case VMBNHandCardSprite::ModeLead:
      if (play) {
        play->SetVisible(true);
        play->SetButtonEnabled(legal);
      }
      return;
    // Play is shown even for an illegal selection, but disabled, so the player sees that a play is
    // due.
    case VMBNHandCardSprite::ModeFollow:
      if (play) play->SetVisible(true);
      if (legal) {
        if (play) play->SetButtonEnabled(true);
      } else {
        if (bury) bury->SetButtonEnabled(false);
        if (play) play->SetButtonEnabled(false);
      }
      return;
    default:
      return;
  }
}

// Works on the list left by SetRejectedCards, which must be filled first. The list isn't emptied
// here, so a second call for the own seat would add the same cards to the hand again. Other seats
// only lose the cards from their row, which GetPlayedCards makes if it isn't there yet.
void TPaiRoomForm::ReturnRejectedCards(int32_t seat) {
  const int32_t view = Data.ToViewSeat(seat);
  VHandCardSpriteEx* row = GetPlayedCards(view);
  VKRTHandCardSprite* hand = view == 0 ? Hand.Get() : nullptr;
  for (TCardNo card : RejectedCards) {
    if (row) row->RemoveCardByNumber(card);
    if (hand == nullptr) continue;
    if (Data.IsMeLookOn()) {
      // An onlooker's hand grows by one sprite per card, but the real card number is not passed to
      // it.
      hand->AddCard(std::make_unique<VProjecCardSprite>(clip("Cards"), 0, 2));
    } else {
      hand->AddCard(std::make_unique<VCardSprite>(clip("Cards"), card));
    }
  }
}

// Ends a game while the form lives on: the layer, its decor and the seat cards stay, and seat
// cards only have their turn marker stopped. The freed buttons, hand and centre area are built
// again when next asked for.
void TPaiRoomForm::ClearTable() {
  ClearOpening();
  KouDiButton.Free();
  PlayButton.Free();
  for (TKeptSprite<VRandomFlash>& sparkle : RimSparkles) sparkle.Free();
  for (const TKeptSprite<VRoomPlayerInfoSprite>& card : SeatCards)
    if (VRoomPlayerInfoSprite* c = card.Get(); c && c->GetTurnMarker()) c->GetTurnMarker()->Stop();
  if (VKRTHandCardSprite* hand = Hand.Get()) {
    // Free only marks the hand, which lives until the next tick. Input and both events are cut
    // first so that it can't call back into the table in that time.
    hand->SetEnabled(false);
    hand->SetOnPlay(nullptr);
    hand->SetOnSelectionChanged(nullptr);
    Hand.Free();
  }
  HitHistory.Free();
  FirstHistoryButton.Free();
  NextHistoryButton.Free();
  GiveUpButton.Free();
  CenterArea.Free();
}
