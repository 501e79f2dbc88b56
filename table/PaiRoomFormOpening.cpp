// The table screen's sprites of a hand's opening: the deal case, the bid and trump boxes,
// the seat bubbles and bid marks, the phase banner and the information panels.
#include <algorithm>
#include <array>
#include <memory>

#include "graphics/ScreenScale.h"
#include "model/InRoomType.h"
#include "table/ButterFly.h"
#include "table/CardSprite.h"
#include "table/HandCard.h"
#include "table/JiaoFenSprite.h"
#include "table/MianBan.h"
#include "table/PaiRoomForm.h"
#include "table/PopupOperateSprite.h"
#include "widgets/ControlSprite.h"

namespace {

// Makes, finds and frees the sprites that accompany a hand from the deal to the bury. The Get
// methods for shared sprites return the one still alive or make and record a new one, while the
// per-seat ones only look up. The Create methods record a raw pointer but give ownership to the
// caller, and the New methods record nothing. Seat positions and picture names come from this
// table, indexed by view seat and unscaled until used. The deal case is special: the form owns it
// until TakeDealCase hands it over.
constexpr std::array<TPaiRoomForm::TOpeningSeat, 4> kOpeningSeats = {{
    {{446, 432}, {500, 525}, {68, 173}, {406, 180}, "BottomPaoBg", "BottomPaoLight"},
    {{830, 368}, {700, 72}, {138, 173}, {616, 280}, "RightPaoBg", "RightPaoLight"},
    {{300, 100}, {436, 136}, {68, 9}, {406, 130}, "TopPaoBg", "TopPaoLight"},
    {{70, 368}, {120, 72}, {68, 173}, {196, 280}, "BottomPaoBg", "BottomPaoLight"},
}};

// Callers test this before the cast to size_t, where a seat of -1 would turn into a huge index.
bool validSeat(int32_t viewSeat) { return viewSeat >= 0 && viewSeat < 4; }

// Takes advance and width unscaled and scales them here, while the height is the clip's cell
// height as it stands. The number starts at 0, so the caller sets the value. The clip must not be
// null.
std::unique_ptr<VBmpNumberSprite> numberOn(VBitmapClip* clip, int32_t advance, int32_t width) {
  auto n = std::make_unique<VBmpNumberSprite>(clip, 0);
  n->SetDigitSpacing(ScaleSize(advance));
  n->SetAlign(2);
  n->SetWidth(ScaleSize(width));
  n->SetHeight(clip->GetCellHeight());
  n->SetEnabled(false);
  return n;
}

}  // namespace

// Null for a seat outside 0 to 3, which newBubble relies on. The entry is static data, so the
// pointer stays valid and nobody frees it.
const TPaiRoomForm::TOpeningSeat* TPaiRoomForm::OpeningSeat(int32_t viewSeat) {
  return validSeat(viewSeat) ? &kOpeningSeats[static_cast<size_t>(viewSeat)] : nullptr;
}

// ---- Frees --------------------------------------------------------------------------------

void TPaiRoomForm::FreeDeckStack() { DeckStack.Free(); }
void TPaiRoomForm::FreeBidBox() { BidBox.Free(); }
void TPaiRoomForm::FreeTrumpBox() { TrumpBox.Free(); }
void TPaiRoomForm::FreeButterFly() { ButterFly.Free(); }
void TPaiRoomForm::FreeKouDiCounters() { KouDiCounters.Free(); }
void TPaiRoomForm::FreePopupA() { PopupA.Free(); }
void TPaiRoomForm::FreePopupB() { PopupB.Free(); }
void TPaiRoomForm::FreePopupC() { PopupC.Free(); }

// ---- Deal --------------------------------------------------------------------------------

VBitmapSprite* TPaiRoomForm::GetDealCase() {
  if (VBitmapSprite* found = DealCase.Get()) return found;
  auto made = std::make_unique<VBitmapSprite>(surface("DealCase"));
  made->SetPos(ScaleSize(200), ScaleSize(110));
  made->SetEnabled(false);
  // Not added here: the caller puts it on the layer; until then the form holds it.
  VBitmapSprite* raw = made.get();
  DealCase.Set(raw);
  // Two records of one sprite: DealCase is for finding it, PendingDealCase owns it. FreeDealCase
  // tells from the second whether the case has been taken yet.
  PendingDealCase = std::move(made);
  return raw;
}

void TPaiRoomForm::FreeDealCase() {
  // The stack is a child of the case and goes with it, so only its handle is emptied here, before
  // the parent is freed.
  DeckStack.Set(nullptr);
  // While the case is pending, the unique_ptr is its owner: the handle is emptied first and the
  // reset deletes the sprite. Once taken, PendingDealCase is empty and the handle's Free does the
  // work.
  if (PendingDealCase) {
    DealCase.Set(nullptr);
    PendingDealCase.reset();
    return;
  }
  DealCase.Free();
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::TakeDealCase() {
  // Makes the case if there is none. If an earlier case was already taken and is still alive,
  // nothing is pending and the result is null, so a caller must be ready for that.
  GetDealCase();
  return std::move(PendingDealCase);
}

VHandCardSprite* TPaiRoomForm::GetDeckStack() {
  if (VHandCardSprite* found = DeckStack.Get()) return found;
  auto stack = std::make_unique<VHandCardSprite>(0, 0, ScaleSize(-2), 0, 0, 0, 0, 0, false);
  stack->SetAutoSort(false);
  stack->SetAlign(0);
  stack->SetPos(ScaleSize(32), ScaleSize(17));
  stack->SetEnabled(false);
  // Makes the deal case too when it is missing. The stack can be added while the case is still
  // pending; it then reaches the layer together with its parent.
  VHandCardSprite* raw = GetDealCase()->AddChild(std::move(stack));
  DeckStack.Set(raw);
  return raw;
}

std::unique_ptr<VCardSprite> TPaiRoomForm::NewDealCard() {
  return VCardSprite::CreateOnSurface(surface("DealCard"), 0);
}

// ---- Boxes, banner and panels ---------------------------------------------------------------

VJiaoFenSprite* TPaiRoomForm::GetBidBox() {
  if (VJiaoFenSprite* found = BidBox.Get()) return found;
  // Added to the engine itself, not to the layer, as is the trump box; FreeOpeningTopLevel
  // therefore names both.
  VJiaoFenSprite* raw = Game.GetEngine().AddSprite(std::make_unique<VJiaoFenSprite>(Game));
  BidBox.Set(raw);
  return raw;
}

VJiaoZhuSprite* TPaiRoomForm::GetTrumpBox() {
  if (VJiaoZhuSprite* found = TrumpBox.Get()) return found;
  VJiaoZhuSprite* raw = Game.GetEngine().AddSprite(std::make_unique<VJiaoZhuSprite>(Game));
  TrumpBox.Set(raw);
  return raw;
}

VButterFly* TPaiRoomForm::GetButterFly() {
  if (VButterFly* found = ButterFly.Get()) return found;
  // The layer must exist by now, since its pointer is used untested; the same holds for the panels
  // and the counters below.
  VButterFly* raw = Layer.Get()->AddChild(std::make_unique<VButterFly>(Game));
  ButterFly.Set(raw);
  return raw;
}

// Only the phase is set here; unlike the trump and bury banners, no seat position is applied.
void TPaiRoomForm::ShowBidBanner() { GetButterFly()->SetPhase(0); }

void TPaiRoomForm::ShowTrumpBanner() {
  VButterFly* banner = GetButterFly();
  // Needs the banker to be known already: the seat is turned into a view seat and indexes the
  // table directly, so it must come out as 0 to 3.
  const TOpeningSeat& seat = kOpeningSeats[static_cast<size_t>(Data.ToViewSeat(Data.GetBankerSeat()))];
  banner->SetPos(ScaleSize(seat.Banner.X), ScaleSize(seat.Banner.Y));
  banner->SetPhase(1);
}

// Moves the same banner sprite to the banker's place again, so it is right even if the trump
// banner was never shown.
void TPaiRoomForm::ShowBuryBanner() {
  VButterFly* banner = GetButterFly();
  const TOpeningSeat& seat = kOpeningSeats[static_cast<size_t>(Data.ToViewSeat(Data.GetBankerSeat()))];
  banner->SetPos(ScaleSize(seat.Banner.X), ScaleSize(seat.Banner.Y));
  banner->SetPhase(2);
}

// ClearOpening does not free this panel or the one from GetDeFenPanel, so both outlast the
// opening.
VJiaoFenMianBan* TPaiRoomForm::GetJiaoFenPanel() {
  if (VJiaoFenMianBan* found = JiaoFenPanel.Get()) return found;
  VJiaoFenMianBan* raw = Layer.Get()->AddChild(std::make_unique<VJiaoFenMianBan>(Game));
  JiaoFenPanel.Set(raw);
  return raw;
}

VDeFenMianBan* TPaiRoomForm::GetDeFenPanel() {
  if (VDeFenMianBan* found = DeFenPanel.Get()) return found;
  VDeFenMianBan* raw = Layer.Get()->AddChild(std::make_unique<VDeFenMianBan>(Game));
  DeFenPanel.Set(raw);
  return raw;
}

VKouDiSprite* TPaiRoomForm::GetKouDiCounters() {
  if (VKouDiSprite* found = KouDiCounters.Get()) return found;
  auto made = std::make_unique<VKouDiSprite>(Game);
  made->SetPos(ScaleSize(446), ScaleSize(370));
  VKouDiSprite* raw = Layer.Get()->AddChild(std::move(made));
  KouDiCounters.Set(raw);
  return raw;
}

// ---- Per seat ---------------------------------------------------------------------------------

std::unique_ptr<VBmpNumberSprite> TPaiRoomForm::CreateBidNumber(int32_t viewSeat) {
  if (!validSeat(viewSeat)) return nullptr;
  const TOpeningSeat& seat = kOpeningSeats[static_cast<size_t>(viewSeat)];
  VBitmapClip* digits = clip("JiaoFenNum1");
  auto n = std::make_unique<VBmpNumberSprite>(digits, 0);
  n->SetDigitSpacing(ScaleSize(28));
  n->SetAlign(2);
  n->SetHeight(digits->GetCellHeight());
  // Shares the seat's Bid point with the pass mark, set 48 to the right and 2 down: a mark at x
  // 300 puts the number at 348, and the sum is scaled afterwards.
  n->SetPos(ScaleSize(seat.Bid.X + 48), ScaleSize(seat.Bid.Y + 2));
  n->SetEnabled(false);
  // The handle sees the sprite while the caller owns it. A second call for the same seat points
  // the handle at the newer number, and the older one can no longer be reached through it.
  BidNumbers[static_cast<size_t>(viewSeat)].Set(n.get());
  return n;
}

VBmpNumberSprite* TPaiRoomForm::GetBidNumber(int32_t viewSeat) const {
  return validSeat(viewSeat) ? BidNumbers[static_cast<size_t>(viewSeat)].Get() : nullptr;
}

void TPaiRoomForm::FreeBidNumber(int32_t viewSeat) {
  if (validSeat(viewSeat)) BidNumbers[static_cast<size_t>(viewSeat)].Free();
}

// Works like CreateBidNumber: the caller adds the mark, and GetPassMark and FreePassMark reach it
// later through the seat's handle. A bad seat gives null and leaves the handles alone.
std::unique_ptr<VBitmapSprite> TPaiRoomForm::CreatePassMark(int32_t viewSeat) {
  if (!validSeat(viewSeat)) return nullptr;
  const TOpeningSeat& seat = kOpeningSeats[static_cast<size_t>(viewSeat)];
  auto mark = std::make_unique<VBitmapSprite>(surface("BuJiaoFen"));
  mark->SetPos(ScaleSize(seat.Bid.X), ScaleSize(seat.Bid.Y));
  mark->SetEnabled(false);
  PassMarks[static_cast<size_t>(viewSeat)].Set(mark.get());
  return mark;
}

VBitmapSprite* TPaiRoomForm::GetPassMark(int32_t viewSeat) const {
  return validSeat(viewSeat) ? PassMarks[static_cast<size_t>(viewSeat)].Get() : nullptr;
}

void TPaiRoomForm::FreePassMark(int32_t viewSeat) {
  if (validSeat(viewSeat)) PassMarks[static_cast<size_t>(viewSeat)].Free();
}

namespace {

std::unique_ptr<VPopupOperateSprite> newBubble(VGameBase& game, int32_t viewSeat) {
  const TPaiRoomForm::TOpeningSeat* seat = TPaiRoomForm::OpeningSeat(viewSeat);
  if (!seat) return nullptr;
  // PopOut is passed on unscaled, whereas the bubble's own position is scaled below.
  auto bubble = std::make_unique<VPopupOperateSprite>(game.GetSurfaces().GetSurface(seat->BubblePicture, 1, 1, true),
                                                      seat->PopOut.X, seat->PopOut.Y, 150, 1000, 150);
  bubble->SetPos(ScaleSize(seat->Bubble.X), ScaleSize(seat->Bubble.Y));
  bubble->SetEnabled(false);
  return bubble;
}

}  // namespace

// Each of the three popup slots tracks one bubble, so up to three can be followed at once. A bad
// seat gives a null bubble, which also empties the slot.
std::unique_ptr<VPopupOperateSprite> TPaiRoomForm::CreatePopupA(int32_t viewSeat) {
  std::unique_ptr<VPopupOperateSprite> bubble = newBubble(Game, viewSeat);
  PopupA.Set(bubble.get());
  return bubble;
}

std::unique_ptr<VPopupOperateSprite> TPaiRoomForm::CreatePopupB(int32_t viewSeat) {
  std::unique_ptr<VPopupOperateSprite> bubble = newBubble(Game, viewSeat);
  PopupB.Set(bubble.get());
  return bubble;
}

std::unique_ptr<VPopupOperateSprite> TPaiRoomForm::CreatePopupC(int32_t viewSeat) {
  std::unique_ptr<VPopupOperateSprite> bubble = newBubble(Game, viewSeat);
  PopupC.Set(bubble.get());
  return bubble;
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewBubbleLight(int32_t viewSeat) {
  if (!validSeat(viewSeat)) return nullptr;
  auto light = std::make_unique<VBitmapSprite>(surface(kOpeningSeats[static_cast<size_t>(viewSeat)].BubbleLight));
  light->SetStretch(true);
  light->SetEnabled(false);
  return light;
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewPassBubbleItem() {
  auto item = std::make_unique<VBitmapSprite>(surface("PopupBuJiao"));
  item->SetStretch(true);
  item->SetEnabled(false);
  return item;
}

std::unique_ptr<VBmpNumberSprite> TPaiRoomForm::NewBigBidNumber() {
  return numberOn(clip("JiaoFenBigNumber"), 70, 270);
}

std::unique_ptr<VBmpNumberSprite> TPaiRoomForm::NewBidPopNumber() { return numberOn(clip("JiaoFenPopNum"), 34, 160); }

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewBigSuitPicture(int32_t suit) {
  // The clip's cells run opposite to the suits: suit 1 takes cell 3, suit 2 cell 2 and suit 3 cell
  // 1. Every other value, 0 and out of range alike, takes cell 0.
  const int32_t cell = suit == 1 ? 3 : suit == 2 ? 2 : suit == 3 ? 1 : 0;
  auto picture = std::make_unique<VBitmapSprite>(clip("BigHuaSe")->GetCellSurface(cell));
  picture->SetPos(ScaleSize(390), ScaleSize(180));
  // Starts fully transparent, so it stays unseen until its alpha is raised.
  picture->SetAlpha(uint8_t{0});
  picture->SetStretch(true);
  picture->SetEnabled(false);
  return picture;
}

std::unique_ptr<VBitmapSprite> TPaiRoomForm::NewHiddenBitmap(std::unique_ptr<AbstractSurface> picture) {
  auto sprite = std::make_unique<VBitmapSprite>(picture.release());
  // The surface was released from its unique_ptr just above; this flag makes the sprite its owner,
  // and without it nobody would free the picture.
  sprite->SetOwnsSurface(true);
  // Kept visible: the bubble it goes into is what shows and hides it.
  sprite->SetStretch(true);
  sprite->SetEnabled(false);
  return sprite;
}

std::unique_ptr<AbstractSurface> TPaiRoomForm::DrawNumberSurface(VBmpNumberSprite& number, bool withSign) {
  std::unique_ptr<AbstractSurface> picture = Game.GetFactory().CreateSurface();
  // At least one pixel each way, so a number without a size still gives a usable surface.
  picture->SetWidth(std::max(number.GetWidth(), 1));
  picture->SetHeight(std::max(number.GetHeight(), 1));
  picture->GetCanvas().Clear(0, false);
  // Centres the digits: two digits with an advance of 70 use 140, so on a width of 270 they start
  // at 65. withSign must agree with what the number draws, or the result sits off centre.
  const int64_t used = int64_t{DigitCount(number.GetValue(), withSign)} * number.GetDigitAdvance();
  const int32_t x = static_cast<int32_t>((int64_t{picture->GetWidth()} - used) / 2);
  number.DrawTo(*picture, x, 0);
  return picture;
}

void TPaiRoomForm::FreeOpeningTopLevel() {
  FreeBidBox();
  FreeTrumpBox();
  FreePopupA();
  FreePopupB();
  FreePopupC();
}

// Leaves the bid box and the popups to FreeOpeningTopLevel. FreeDealCase also drops the deck
// stack's handle, so a later GetDeckStack builds case and stack anew.
void TPaiRoomForm::ClearOpening() {
  FreeButterFly();
  FreeTrumpBox();
  FreeDealCase();
  FreeKouDiCounters();
}
