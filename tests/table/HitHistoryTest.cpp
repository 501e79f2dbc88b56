#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/CardType.h"
#include "model/InRoomType.h"
#include "table/CardSprite.h"
#include "table/HitHistorySprite.h"
#include "table/KRTHandCard.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// Cards 1-13 are one suit's ace to king: 5, 10 and 13 are point cards.
TCardNoArray Cards(int32_t n, TCardNo from = 1) {
  TCardNoArray cards;
  for (int32_t i = 0; i < n; ++i) cards.push_back(static_cast<TCardNo>((from - 1 + i) % 52 + 1));
  return cards;
}

class HitHistoryTest : public TableKitTest {
 protected:
  void SetUp() override {
    TableKitTest::SetUp();
    LoadGame();
    const char* names[] = {"west", "me", "east", "north"};
    for (int32_t seat = 0; seat < 4; ++seat) {
      TtagUser user;
      user.Name = names[seat];
      data.SetPlayer(seat, user);
    }
    data.SetMyName("me");
    data.SetTrumpSuit(3);
  }

  // Every seat plays `count` cards in the trick; seat s starts at card 1 + 13 s.
  void Play(int32_t trick, int32_t plays, int32_t count = 1, bool points = false) {
    data.SetTrickNo(trick);
    for (int32_t seat = 0; seat < plays; ++seat) {
      THitPaiInfo hit;
      hit.Cards = Cards(count, static_cast<TCardNo>(1 + 13 * seat));
      hit.HasPoints = points ? 1 : 0;
      data.GetPlayer(seat)->GetPaiInfo().SetHit(trick, hit);
    }
    data.SetPlayCount(plays);
  }

  VHitHistorySprite& Open(int32_t trickCount = 1) {
    auto first = std::make_unique<VButtonSprite>(game->GetClips().GetClip("BtnFirstHitHistory"), 0, 1);
    first->FitToClip();
    first->SetPos(800, 700);
    auto next = std::make_unique<VButtonSprite>(game->GetClips().GetClip("BtnNextHitHistory"), 0, 1);
    next->FitToClip();
    next->SetPos(900, 700);
    firstButton = game->GetEngine().AddSprite(std::move(first));
    nextButton = game->GetEngine().AddSprite(std::move(next));
    auto panel = std::make_unique<VHitHistorySprite>(*game, data, firstButton, nextButton, trickCount);
    panel->SetOnClose([this](VHitHistorySprite*) { ++closed; });
    return *game->GetEngine().AddSprite(std::move(panel));
  }

  void ClickAt(int x, int y) {
    game->GetEngine().MouseDown(TMouseButton::mbLeft, 0, x, y);
    game->GetEngine().MouseUp(TMouseButton::mbLeft, 0, x, y);
  }

  // The tricks (numbers from 1) and view seats the document holds, in order.
  std::vector<std::pair<int32_t, int32_t>> Filled(int32_t count) {
    VCellDocument doc;
    FillHitHistory(data, doc, count);
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < doc.Count(); ++i) {
      auto* v = static_cast<VHitHistoryListCellValue*>(doc.Items(i));
      out.emplace_back(v->TrickNumber, v->ViewSeat);
      EXPECT_EQ(v->TrumpSuit, 3);
    }
    return out;
  }

  TPaiShiData data;
  VButtonSprite* firstButton = nullptr;
  VButtonSprite* nextButton = nullptr;
  int closed = 0;
};

using TFilled = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(HitHistoryTest, TheLastCompleteTrickIsShown) {
  // Before any trick: nothing.
  EXPECT_TRUE(Filled(1).empty());
  // Trick 0 started but incomplete: still nothing to show.
  Play(0, 3);
  EXPECT_TRUE(Filled(1).empty());
  // Trick 0 complete: its four plays, view seats from the own seat 1.
  Play(0, 4);
  EXPECT_EQ(Filled(1), (TFilled{{1, 3}, {1, 0}, {1, 1}, {1, 2}}));
  // The second trick half played: still the first.
  Play(1, 2);
  EXPECT_EQ(Filled(1), (TFilled{{1, 3}, {1, 0}, {1, 1}, {1, 2}}));
  // Several tricks newest first, never more than asked or below the first trick.
  Play(1, 4);
  Play(2, 4);
  const TFilled all = Filled(5);
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[0].first, 3);
  EXPECT_EQ(all[4].first, 2);
  EXPECT_EQ(all[8].first, 1);
  EXPECT_EQ(Filled(2).size(), 8u);
}

TEST_F(HitHistoryTest, CardLayoutByPlayLength) {
  struct Case {
    int32_t n, width, height, step, perRow, rows, margin;
    std::vector<int32_t> rowY;
  } cases[] = {
      {1, 60, 82, 15, 1, 1, 40, {0}},
      {5, 60, 82, 15, 5, 1, 40, {0}},
      {6, 47, 64, 12, 6, 1, 40, {0}},
      {7, 47, 64, 12, 6, 2, 40, {-10, 12}},
      {12, 47, 64, 12, 6, 2, 40, {-10, 12}},
      {13, 39, 52, 10, 7, 2, 50, {-8, 8}},
      {21, 39, 52, 10, 7, 3, 50, {-14, -1, 16}},
      {22, 39, 52, 10, 7, 4, 50, {-14, 1, 16, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const THitHistoryLayout l = HitHistoryLayout(c.n);
    EXPECT_EQ(l.CardWidth, c.width);
    EXPECT_EQ(l.CardHeight, c.height);
    EXPECT_EQ(l.Step, c.step);
    EXPECT_EQ(l.PerRow, c.perRow);
    EXPECT_EQ(l.Rows, c.rows);
    EXPECT_EQ(l.Margin, c.margin);
    EXPECT_EQ(l.RowY, c.rowY);
  }
}

TEST_F(HitHistoryTest, BoxesAtTheSeatsWithTheirRows) {
  // Seat 0 (view 3) plays 7 cards, seat 1 (own) 13, seat 2 6, seat 3 22.
  data.SetTrickNo(0);
  const int32_t counts[] = {7, 13, 6, 22};
  for (int32_t seat = 0; seat < 4; ++seat) {
    THitPaiInfo hit;
    hit.Cards = Cards(counts[seat]);
    data.GetPlayer(seat)->GetPaiInfo().SetHit(0, hit);
  }
  data.SetPlayCount(4);
  VHitHistorySprite& panel = Open();
  const TPoint at[] = {{430, 480}, {772, 95}, {510, 33}, {62, 95}};
  const std::vector<int32_t> rowCards[] = {{7, 6}, {6}, {7, 7, 7, 1}, {6, 1}};
  for (int32_t seat = 0; seat < 4; ++seat) {
    SCOPED_TRACE(seat);
    VHitHistoryListCellSprite* cell = panel.GetList()->GetCell(seat);
    ASSERT_NE(cell, nullptr);
    auto* value = static_cast<VHitHistoryListCellValue*>(cell->Data());
    ASSERT_NE(value, nullptr);
    const int32_t view = value->ViewSeat;
    VBitmapSprite* box = cell->GetBox();
    EXPECT_TRUE(box->GetVisible());
    EXPECT_EQ(box->GetX(), at[view].X);
    EXPECT_EQ(box->GetY(), at[view].Y);
    ASSERT_EQ(cell->RowCount(), static_cast<int32_t>(rowCards[view].size()));
    for (int32_t r = 0; r < cell->RowCount(); ++r) {
      VHandCardSpriteEx* row = cell->GetRow(r);
      EXPECT_EQ(row->CardCount(), rowCards[view][static_cast<size_t>(r)]);
      EXPECT_FALSE(row->GetAutoSort());
      EXPECT_EQ(row->GetWidth(), box->GetWidth() - (counts[seat] >= 13 ? 50 : 40));
      // The play order is kept: the first card of each row continues the previous row.
      EXPECT_EQ(row->GetCard(0)->GetCardNumber(), 1 + r * HitHistoryLayout(counts[seat]).PerRow);
    }
    // The light stays over the cards.
    EXPECT_EQ(box->GetChildren().IndexOf(cell->GetLight()), box->GetChildren().Count() - 1);
  }
}

TEST_F(HitHistoryTest, PointCardsTintedOnlyInAWonTrick) {
  for (bool points : {true, false}) {
    SCOPED_TRACE(points);
    data.ResetRound();
    Play(0, 4, 13, points);
    VHitHistorySprite& panel = Open();
    for (int32_t i = 0; i < 4; ++i) {
      VHitHistoryListCellSprite* cell = panel.GetList()->GetCell(i);
      for (int32_t r = 0; r < cell->RowCount(); ++r)
        for (int32_t k = 0; k < cell->GetRow(r)->CardCount(); ++k) {
          VCardSprite* card = cell->GetRow(r)->GetCard(k);
          const bool tinted = points && IsPointCard(card->GetCardNumber());
          EXPECT_EQ(card->GetTint(), tinted ? kHistoryPointTint : kNoTint) << int(card->GetCardNumber());
          EXPECT_EQ(card->GetWidth(), 39);
        }
    }
    panel.Kill();
  }
}

TEST_F(HitHistoryTest, AnyClickClosesWithOneTrick) {
  // Before any trick: only the dimmed screen, every box hidden.
  VHitHistorySprite& empty = Open();
  for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(empty.GetList()->GetCell(i)->GetBox()->GetVisible());
  ClickAt(500, 400);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(empty.GetVisible());
  empty.Kill();

  // One trick: the page buttons never show, and a click where they lie closes too.
  Play(0, 4);
  VHitHistorySprite& panel = Open();
  EXPECT_FALSE(panel.GetOlderButton()->GetVisible());
  EXPECT_FALSE(panel.GetNewerButton()->GetVisible());
  ClickAt(910, 710);
  EXPECT_EQ(closed, 2);
}

TEST_F(HitHistoryTest, VisiblePageButtonsSwallowTheirClicks) {
  Play(0, 4);
  Play(1, 4);
  VHitHistorySprite& panel = Open(3);
  VHitHistoryListSprite* list = panel.GetList();
  EXPECT_EQ(list->PageCount(), 2);
  EXPECT_EQ(static_cast<VHitHistoryListCellValue*>(list->GetCell(0)->Data())->TrickNumber, 2);
  // The newer button is visible but disabled on the newest page: the click is swallowed.
  ClickAt(910, 710);
  EXPECT_EQ(closed, 0);
  // The older button pages back to the first trick.
  panel.GetOlderButton()->SetVisible(true);
  ClickAt(810, 710);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(list->PageIndex(), 1);
  EXPECT_EQ(static_cast<VHitHistoryListCellValue*>(list->GetCell(0)->Data())->TrickNumber, 1);
  // Elsewhere closes.
  ClickAt(300, 300);
  EXPECT_EQ(closed, 1);
}

}  // namespace
