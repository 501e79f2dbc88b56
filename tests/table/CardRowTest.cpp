// The own hand's card shadows as cards are laid out and selected, and the card rows'
// shadow box and winner light.

#include <gtest/gtest.h>

#include "table/KRTHandCard.h"
#include "tests/table/CardTestKit.h"

namespace {

// Shadow cells of 8 x 8 on cards of 20 x 30, at scale 1: the right column at x 16, the
// bottom row at y 26.
class CardShadowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetScreenScale(1.0L); }

  // A hand of n shadowed plain spades (king down), selectable, with the step given.
  VKRTHandCardSprite& Hand(int32_t n, double step) {
    hand = std::make_unique<VKRTHandCardSprite>(step, step + 10, 20, 30, 5);
    hand->SetWidth(300);
    hand->SetHeight(60);
    for (int32_t i = 0; i < n; ++i)
      hand->AddCard(std::make_unique<VKRTCardSprite>(shadows.get(), cards.get(), static_cast<TCardNo>(52 - i)));
    return *hand;
  }
  VKRTCardSprite& Card(int32_t i) { return *static_cast<VKRTCardSprite*>(hand->GetCard(i)); }
  VBitmapSprite& Strip(int32_t i) { return *Card(i).GetShadowPiece(7); }

  std::unique_ptr<VBitmapClip> cards = MakeCardClip();
  std::unique_ptr<VBitmapClip> shadows = MakeFlatClip(3, 3, 8, 8);
  std::unique_ptr<VKRTHandCardSprite> hand;
};

TEST_F(CardShadowTest, TheShadowPiecesLieAlongTheRightAndBottomEdges) {
  VKRTCardSprite card(shadows.get(), cards.get(), 7);
  for (int32_t hidden : {0, 1, 3, 4}) EXPECT_FALSE(card.GetShadowPiece(hidden)->GetVisible());
  EXPECT_EQ(card.GetShadowPiece(2)->GetBoundsRect(), TRect::FromSize(16, 0, 8, 8));
  EXPECT_EQ(card.GetShadowPiece(5)->GetBoundsRect(), TRect::FromSize(16, 8, 8, 18));
  EXPECT_EQ(card.GetShadowPiece(6)->GetBoundsRect(), TRect::FromSize(0, 26, 8, 8));
  EXPECT_EQ(card.GetShadowPiece(8)->GetBoundsRect(), TRect::FromSize(16, 26, 8, 8));
  EXPECT_TRUE(card.GetShadowPiece(5)->GetStretch());
  EXPECT_FALSE(card.GetLeftCorner());
  EXPECT_FALSE(card.GetRightCorner());
  EXPECT_FALSE(card.GetShadowContainer()->GetEnabled());
}

TEST_F(CardShadowTest, ASingleCardShowsBothCornersAndTheWholeBottomStrip) {
  Hand(1, 10);
  EXPECT_TRUE(Card(0).GetLeftCorner());
  EXPECT_TRUE(Card(0).GetRightCorner());
  EXPECT_TRUE(Strip(0).GetVisible());
  // Between the two corners.
  EXPECT_EQ(Strip(0).GetX(), 8);
  EXPECT_EQ(Strip(0).GetWidth(), 8);
}

TEST_F(CardShadowTest, InAnUnselectedRowEachStripEndsAtTheNextCard) {
  Hand(3, 10);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "card " << i);
    EXPECT_EQ(Card(i).GetLeftCorner(), i == 0);
    EXPECT_EQ(Card(i).GetRightCorner(), i == 2);
    EXPECT_TRUE(Strip(i).GetVisible());
    EXPECT_EQ(Strip(i).GetX(), 8);
  }
  // The span (0, 10) runs on by the corner width; the last card's stops at its corner.
  EXPECT_EQ(Strip(0).GetWidth(), 10);
  EXPECT_EQ(Strip(1).GetWidth(), 10);
  EXPECT_EQ(Strip(2).GetWidth(), 8);
}

TEST_F(CardShadowTest, SelectingAMiddleCardEndsItsStripAtTheNextCard) {
  // Narrow step: the card left of the selected one still covers the one to its right.
  Hand(3, 10);
  hand->ToggleCard(hand->GetCard(1));
  EXPECT_TRUE(Card(0).GetRightCorner());  // nothing unselected covers it before card 2's x
  EXPECT_FALSE(Strip(1).GetVisible());    // from card 0's end (x 20) to card 2's x (20)
  EXPECT_FALSE(Card(2).GetLeftCorner());

  // Wide step: the strip runs from card 0's end to card 2, and card 2 gets a left corner.
  Hand(3, 15);
  hand->ToggleCard(hand->GetCard(1));
  EXPECT_TRUE(Card(0).GetRightCorner());
  EXPECT_FALSE(Card(1).GetRightCorner());
  EXPECT_TRUE(Strip(1).GetVisible());
  EXPECT_EQ(Strip(1).GetX(), 5);
  EXPECT_EQ(Strip(1).GetWidth(), 18);
  EXPECT_TRUE(Card(2).GetLeftCorner());
  // Unselected again: the plain row's shadows come back.
  hand->ToggleCard(hand->GetCard(1));
  EXPECT_FALSE(Card(2).GetLeftCorner());
  EXPECT_FALSE(Card(0).GetRightCorner());
}

TEST_F(CardShadowTest, TheGameHandPlaysAtLevelSeven) {
  VKRTHandCardSprite own(22, 32, 92, 125, 20);
  EXPECT_EQ(own.GetLevelRank(), 7);
  EXPECT_TRUE(own.GetLevelFlag());
  EXPECT_TRUE(own.GetSelectable());
  EXPECT_EQ(own.GetRaiseY(), 20);
  EXPECT_EQ(own.GetAlign(), 2);
}

using CardRowTest = CardKitTest;

TEST_F(CardRowTest, TheShadowBoxLiesBehindTheCardsWhileTheRowHasCards) {
  VHandCardSpriteEx row(*game, 20, 0, 20, 0, 92, 125, 0, 0, false);
  row.SetWidth(300);
  row.SetHeight(140);
  ASSERT_NE(row.GetShadowBox(), nullptr);
  EXPECT_FALSE(row.GetShadowBox()->GetVisible());
  EXPECT_FALSE(row.GetShadowBox()->GetEnabled());
  row.ShowWinnerLight();
  EXPECT_EQ(row.GetWinnerLight(), nullptr);

  for (TCardNo card : {40, 41, 42}) row.AddCard(std::make_unique<VCardSprite>(Clip("Cards"), card));
  VGrid9BackBoxBitmapSprite* box = row.GetShadowBox();
  EXPECT_TRUE(box->GetVisible());
  EXPECT_EQ(box->GetBoundsRect(), TRect::FromSize(0, 0, 40 + 92 + 4, 125 + 4));
  EXPECT_EQ(row.GetChildren().IndexOf(box), 0);

  row.ShowWinnerLight();
  VBitmapSprite* light = row.GetWinnerLight();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(row.GetChildren().IndexOf(light), 0);
  EXPECT_FALSE(light->GetEnabled());
  EXPECT_EQ(light->GetX(), (136 - light->GetWidth()) / 2);
  EXPECT_EQ(light->GetY(), 125 / 3 + (129 - light->GetHeight()) / 2);
  // Shown 300 ms, hidden 200 ms, then left visible.
  row.TickTree(100);
  EXPECT_TRUE(light->GetVisible());
  row.TickTree(300);
  EXPECT_FALSE(light->GetVisible());
  row.TickTree(100);
  EXPECT_TRUE(light->GetVisible());
  EXPECT_EQ(light->AnimationCount(), 0);
  row.TickTree(1000);
  EXPECT_TRUE(light->GetVisible());
  row.FreeWinnerLight();
  EXPECT_EQ(row.GetWinnerLight(), nullptr);

  row.ClearCards();
  EXPECT_FALSE(box->GetVisible());
  row.ClearChildren();
  EXPECT_EQ(row.GetShadowBox(), nullptr);
  row.AddCard(std::make_unique<VCardSprite>(Clip("Cards"), 3));
  row.ShowWinnerLight();
  ASSERT_NE(row.GetWinnerLight(), nullptr);
  EXPECT_EQ(row.GetWinnerLight()->GetX(), (300 - row.GetWinnerLight()->GetWidth()) / 2);
}

TEST_F(CardRowTest, AZoomedRotaryFirstCardMovesTheShadowBoxToItsPicture) {
  VHandCardSpriteEx row(*game, 20, 0, 20, 0, 46, 62, 10, 5, false);
  for (TCardNo card : {27, 28}) {
    auto rotary = std::make_unique<VRotaryCardSprite>(Clip("Cards"), card, 2);
    rotary->SetStretched(true);
    row.AddCard(std::move(rotary));
  }
  auto* first = static_cast<VRotaryCardSprite*>(row.GetCard(0));
  EXPECT_DOUBLE_EQ(first->GetZoomX(), 0.5);
  // 46 x 0.5 x 0.5 / 0.5 = 23; 62 x 0.5 x (1 - 62/125) / (62/125) = 31.5, truncated.
  EXPECT_EQ(row.GetShadowBox()->GetBoundsRect(), TRect::FromSize(10 + 23, 5 + 31, 20 + 46 + 4, 62 + 4));
}

}  // namespace
