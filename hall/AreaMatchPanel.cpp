/*
 * Builds the area-match board and fills it from stored league messages. The outer panel sizes
 * itself to its background picture and lays one board of the same size over it. A business name
 * reaches the outer panel first, which lets only the RegionMatch kind through to the board; the
 * board looks up the stored message and writes its fields into the labels and the rank number. The
 * widget pointers are borrowed: AddChild takes over the sprite and hands back the pointer used
 * later.
 */
#include "hall/AreaMatchPanel.h"

#include <memory>
#include <optional>

#include "graphics/ScreenScale.h"
#include "hall/ChallengeMatchPanel.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "protocol/MatchProto.h"
#include "protocol/ProtoDataContain.h"

namespace {

std::unique_ptr<VBitmapSprite> picture(VGameBase& game, const std::string& name) {
  auto sprite = std::make_unique<VBitmapSprite>(game.GetSurfaces().GetSurface(name, 1, 1, true));
  sprite->FitToSurface();
  return sprite;
}

std::unique_ptr<VLabelSprite> label(TARGBColor32 colour, uint8_t alignment) {
  auto sprite = std::make_unique<VLabelSprite>();
  sprite->SetFontColor(colour);
  sprite->SetFontSize(9);
  sprite->SetFontStyle(1);
  sprite->SetAlignment(alignment);
  sprite->SetEnabled(false);
  return sprite;
}

constexpr TARGBColor32 kGreen = 0xFF58D390;

}  // namespace

std::string PeriodText(const std::string& period) {
  static const std::string head = Gbk("第 "), tail = Gbk(" 期");
  return head + period + tail;
}

// Only x and y are scaled here; width and height must already be in screen pixels, as the outer
// panel passes its background's measured size.
VAreaMatchPanel_RankIndex::VAreaMatchPanel_RankIndex(VGameBase& game, int32_t x, int32_t y, int32_t width,
                                                     int32_t height) {
  SetPos(ScaleSize(x), ScaleSize(y));
  SetWidth(width);
  SetHeight(height);
  BoardBack = AddChild(picture(game, "RankIndexsBack"));
  BoardBack->SetPos((width - BoardBack->GetWidth()) / 2, (height - BoardBack->GetHeight()) / 2 + ScaleSize(14));

  NameBack = AddChild(picture(game, "RankIndexsMatchNameBack"));
  NameBack->SetPos(ScaleSize(7), ScaleSize(34));
  NameBack->SetWidth(ScaleSize(150));
  NameBack->SetHeight(ScaleSize(21));
  NameBack->SetStretch(true);

  MatchName = NameBack->AddChild(label(0xFFFFEC8D, 0));
  MatchName->SetX(ScaleSize(2));
  MatchName->SetWidth(NameBack->GetWidth());
  MatchName->SetHeight(NameBack->GetHeight());

  Period = AddChild(label(kGreen, 1));
  // At scale 1 this gives x = 2 + 150 + 5 = 157, the right edge of NameBack (7 + 150).
  Period->SetPos(MatchName->GetX() + MatchName->GetWidth() + ScaleSize(5), NameBack->GetY());
  Period->SetWidth(width - Period->GetX() - ScaleSize(10));
  Period->SetHeight(NameBack->GetHeight());

  auto rank = std::make_unique<VBmpNumberSprite>(game.GetClips().GetClip("RankIndexsSelfIndex"), 0);
  rank->SetAlign(2);
  rank->SetScale(1.0);
  rank->SetWidth(ScaleSize(120));
  rank->SetHeight(ScaleSize(77));
  // The position counts from BoardBack, the number's parent, so it is centred on that picture and
  // then shifted.
  rank->SetPos((BoardBack->GetWidth() - rank->GetWidth()) / 2 - ScaleSize(5),
               (BoardBack->GetHeight() - rank->GetHeight()) / 2 + ScaleSize(12));
  RankNumber = BoardBack->AddChild(std::move(rank));

  Games = AddChild(label(kGreen, 1));
  Games->SetPos(ScaleSize(20), height - MatchName->GetHeight() - ScaleSize(6));
  Games->SetWidth(width - ScaleSize(30));
  Games->SetHeight(MatchName->GetHeight());
}

// Answers true once the stored message is found, even if fields are absent; a missing part keeps
// what it showed before.
bool VAreaMatchPanel_RankIndex::HandleBusiness(std::string_view name) {
  const bool current = name == "[s_RegionMatch_Curr_Rank]";
  if (!current && name != "[s_RegionMatch_Final_Rank]") return false;
  VProtocolData* data = GetProtoDataContain().Find(name);
  if (data == nullptr) return false;
  if (const std::string* match = BusinessField(*data, 0)) MatchName->SetCaption(*match);
  if (const std::string* period = BusinessField(*data, 2)) Period->SetCaption(PeriodText(*period));
  if (const std::optional<int64_t> rank = BusinessNumber(*data, name, current ? 4 : 3)) RankNumber->SetValue(*rank);
  if (current) {
    const std::string* done = BusinessField(*data, 5);
    const std::string* total = BusinessField(*data, 3);
    if (done && total) Games->SetCaption(GamesDoneText(*done, *total));
    else DebugOutput(std::string(name) + ": the games fields are missing");
  }
  // The final standing hides the games line, so a count from an earlier current message does not
  // stay on view.
  Games->SetVisible(current);
  return true;
}

VAreaMatchPanel::VAreaMatchPanel(VGameBase& game) {
  Background = AddChild(picture(game, "AreaMatchPanel"));
  SetWidth(Background->GetWidth());
  SetHeight(Background->GetHeight());
  Board = Background->AddChild(
      std::make_unique<VAreaMatchPanel_RankIndex>(game, 0, 0, Background->GetWidth(), Background->GetHeight()));
}

bool VAreaMatchPanel::HandleBusiness(std::string_view name) {
  std::string kind;
  if (!GetBusinessKind(name, kind) || kind != "RegionMatch") return false;
  return Board->HandleBusiness(name);
}
