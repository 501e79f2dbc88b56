#include "table/HitHistorySprite.h"

#include "graphics/ScreenScale.h"
#include "model/CardType.h"
#include "sprites/GameBase.h"
#include "table/CardSprite.h"
#include "table/ColorAdjust.h"
#include "table/KRTHandCard.h"
#include "widgets/ControlSprite.h"

namespace {

constexpr int32_t kSeats = 4;
constexpr TPoint kBoxAt[kSeats] = {{430, 480}, {772, 95}, {510, 33}, {62, 95}};

}  // namespace

void FillHitHistory(const TPaiShiData& table, VCellDocument& document, int32_t count) {
  document.Clear();
  const int32_t first = table.GetFirstTrickNo();
  if (first < 0) return;
  int32_t trick = table.GetTrickNo();
  if (table.GetPlayCount() < kSeats) --trick;
  for (int32_t shown = 0; trick >= first && shown < count; --trick, ++shown) {
    for (int32_t seat = 0; seat < kSeats; ++seat) {
      auto value = std::make_unique<VHitHistoryListCellValue>();
      if (TPlayer* player = table.GetPlayer(seat); player && player->HasPaiInfo())
        player->GetPaiInfo().GetHit(trick, value->Hit);
      value->ViewSeat = static_cast<uint8_t>(table.ToViewSeat(seat));
      value->TrickNumber = trick + 1;
      value->TrumpSuit = table.GetTrumpSuit();
      document.Add(std::move(value));
    }
  }
}

THitHistoryLayout HitHistoryLayout(int32_t n) {
  THitHistoryLayout l;
  if (n <= 5) {
    l = {60, 82, 15, std::max(n, 1), 1, 40, {0}};
  } else if (n <= 12) {
    l = {47, 64, 12, 6, (n + 5) / 6, 40, {}};
    l.RowY = l.Rows == 1 ? std::vector<int32_t>{0} : std::vector<int32_t>{-10, 12};
  } else {
    l = {39, 52, 10, 7, (n + 6) / 7, 50, {}};
    if (l.Rows == 2) l.RowY = {-8, 8};
    else if (l.Rows == 3) l.RowY = {-14, -1, 16};
    else
      // Beyond 21 cards: every further row continues the three-row spacing downwards.
      for (int32_t r = 0; r < l.Rows; ++r) l.RowY.push_back(-14 + 15 * r);
  }
  return l;
}

// ---- One seat's box ----------------------------------------------------------------------

VHitHistoryListCellSprite::VHitHistoryListCellSprite(VGameBase& game) : Game(game) {
  auto box = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("HitHistoryBack", 1, 1, true));
  box->SetVisible(false);
  Box = AddChild(std::move(box));
  auto light = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface("hithistoryLight", 1, 1, true));
  light->SetPos(ScaleSize(14), ScaleSize(14));
  Light = Box->AddChild(std::move(light));
}

void VHitHistoryListCellSprite::freeRows() {
  for (VHandCardSpriteEx* row : Rows) Box->DeleteChild(row);
  Rows.clear();
}

void VHitHistoryListCellSprite::SetData(VCellValue* value) {
  VCellSprite::SetData(value);
  freeRows();
  auto* play = dynamic_cast<VHitHistoryListCellValue*>(value);
  if (!play) {
    Box->SetVisible(false);
    return;
  }
  const TPoint at = kBoxAt[play->ViewSeat % kSeats];
  Box->SetPos(ScaleSize(at.X), ScaleSize(at.Y));
  Box->SetVisible(true);

  const TCardNoArray& cards = play->Hit.Cards;
  const int32_t n = static_cast<int32_t>(cards.size());
  const THitHistoryLayout l = HitHistoryLayout(n);
  VBitmapClip* clip = Game.GetClips().GetClip("Cards");
  for (int32_t r = 0; r < l.Rows; ++r) {
    auto row = std::make_unique<VHandCardSpriteEx>(Game, ScaleSize(l.Step), 0, ScaleSize(l.Step), 0,
                                                   ScaleSize(l.CardWidth), ScaleSize(l.CardHeight), 0, 0, true);
    row->SetAutoSort(false);
    row->SetWidth(Box->GetWidth() - ScaleSize(l.Margin));
    row->SetHeight(ScaleSize(l.CardHeight));
    row->SetPos(0, ScaleSize(l.RowY[static_cast<size_t>(r)]));
    Rows.push_back(Box->AddChild(std::move(row)));
  }
  for (int32_t k = 0; k < n; ++k) {
    const TCardNo card = cards[static_cast<size_t>(k)];
    auto sprite = std::make_unique<VRotaryCardSprite>(clip, card, 2);
    sprite->SetStretched(true);
    sprite->SetWidth(ScaleSize(l.CardWidth));
    sprite->SetHeight(ScaleSize(l.CardHeight));
    if (play->Hit.HasPoints && IsPointCard(card)) sprite->SetTint(kHistoryPointTint);
    Rows[static_cast<size_t>(k / l.PerRow)]->AddCard(std::move(sprite));
  }
  Light->BringToFront();
}

// ---- The list ------------------------------------------------------------------------------

VHitHistoryListSprite::VHitHistoryListSprite(VGameBase& game, const TPaiShiData& table, int32_t trickCount)
    : VPageListViewSprite(OwnedDocument.get(), [this](int32_t) { return CreateCell(); }), Game(game) {
  SetTrickCount(trickCount);
  FillHitHistory(table, *OwnedDocument, trickCount);
}

void VHitHistoryListSprite::SetTrickCount(int32_t count) {
  TrickCount = count;
  if (count <= 1) SetAutoHidePageButtons(true);
}

std::unique_ptr<VCellSprite> VHitHistoryListSprite::CreateCell() {
  return std::make_unique<VHitHistoryListCellSprite>(Game);
}

VHitHistoryListCellSprite* VHitHistoryListSprite::GetCell(int32_t index) const {
  VGridPageSprite& page = const_cast<VHitHistoryListSprite*>(this)->Page();
  if (page.LineCount() == 0 || index < 0 || index >= page.Line(0)->CellCount()) return nullptr;
  return static_cast<VHitHistoryListCellSprite*>(page.Line(0)->Cell(index));
}

// ---- The panel -----------------------------------------------------------------------------

VHitHistorySprite::VHitHistorySprite(VGameBase& game, const TPaiShiData& table, VButtonSprite* firstButton,
                                     VButtonSprite* nextButton, int32_t trickCount) {
  SetWidth(ScaleSize(1024));
  SetHeight(ScaleSize(768));
  AddChild(MakeBrightnessOverlay(0.5, GetWidth(), GetHeight()));

  auto list = std::make_unique<VHitHistoryListSprite>(game, table, trickCount);
  list->SetWidth(GetWidth());
  list->SetHeight(GetHeight());
  // One line of four cells at the list's origin: each cell places its own box.
  list->Page().SetGrid(1, kSeats, 0, {0});
  list->Refresh();
  List = AddChild(std::move(list));

  auto area = std::make_unique<AbstractSprite>();
  area->SetWidth(GetWidth());
  area->SetHeight(GetHeight());
  area->SetOnClick([this](AbstractSprite*) { Close(); });
  ClickArea = AddChild(std::move(area));

  OlderButton = addPageButton(firstButton, false, &VHitHistorySprite::OlderAreaClick);
  NewerButton = addPageButton(nextButton, true, &VHitHistorySprite::NewerAreaClick);
  // Next page: older tricks; prior page: newer ones.
  List->SetNextButton(OlderButton);
  List->SetPriorButton(NewerButton);
}

VButtonSprite* VHitHistorySprite::addPageButton(VButtonSprite* source, bool visible,
                                                void (VHitHistorySprite::*areaClick)()) {
  if (!source) return nullptr;
  std::unique_ptr<VButtonSprite> clone = source->Clone();
  clone->SetVisible(visible);
  auto under = std::make_unique<AbstractSprite>();
  under->SetPos(source->GetX(), source->GetY());
  under->SetWidth(source->GetWidth());
  under->SetHeight(source->GetHeight());
  under->SetOnClick([this, areaClick](AbstractSprite*) { (this->*areaClick)(); });
  ClickArea->AddChild(std::move(under));
  return ClickArea->AddChild(std::move(clone));
}

void VHitHistorySprite::Close() {
  SetVisible(false);
  if (OnClose) OnClose(this);
}

void VHitHistorySprite::OlderAreaClick() {
  if (!OlderButton || !OlderButton->GetVisible()) Close();
}

void VHitHistorySprite::NewerAreaClick() {
  if (!NewerButton || !NewerButton->GetVisible()) Close();
}
