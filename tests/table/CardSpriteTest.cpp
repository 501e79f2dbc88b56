// Card sprites by their pixels: the cell each number shows against the kit's own clip,
// tint and stretch, the rotary card zoomed to half size, the projected card unchanged by
// its first quad and narrowed into a trapezoid, degenerate quads, and hit tests.

#include <gtest/gtest.h>

#include "table/CardSprite.h"
#include "table/ProjecSprite.h"
#include "tests/table/CardTestKit.h"

namespace {

// Every pixel of the two surfaces equal; the first difference is reported.
void ExpectSamePixels(AbstractSurface& a, AbstractSurface& b) {
  // The sizes must agree before the loops, which use a's bounds to read both surfaces. A failed
  // ASSERT leaves just this helper; the calling test goes on.
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  for (int32_t y = 0; y < a.GetHeight(); ++y)
    for (int32_t x = 0; x < a.GetWidth(); ++x)
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) {
        ADD_FAILURE() << "first difference at (" << x << ", " << y << "): " << std::hex << PixelAt(a, x, y)
                      << " against " << PixelAt(b, x, y);
        // Stopping here gives one message for a wrong picture instead of one for each differing
        // pixel.
        return;
      }
}

// Looks at the alpha byte alone, so colour bits left under zero alpha do not count as drawn.
bool AllTransparent(AbstractSurface& s) {
  for (int32_t y = 0; y < s.GetHeight(); ++y)
    for (int32_t x = 0; x < s.GetWidth(); ++x)
      if ((PixelAt(s, x, y) >> 24) != 0) return false;
  return true;
}

using CardPictureTest = CardKitTest;

TEST_F(CardPictureTest, EachNumberShowsItsCellOfTheKitsCardClip) {
  VBitmapClip* cards = Clip("Cards");
  // The mapping below relies on this count: cell 54, the back, has to be the last one.
  ASSERT_EQ(cards->CellCount(), 55);
  // 0 is the back (cell 54), 54 the big joker (cell 53).
  for (int card : {0, 1, 13, 14, 27, 40, 52, 53, 54}) {
    SCOPED_TRACE(testing::Message() << "card " << card);
    VCardSprite sprite(cards, static_cast<TCardNo>(card));
    EXPECT_EQ(sprite.GetWidth(), cards->GetCellWidth());
    EXPECT_EQ(sprite.GetHeight(), cards->GetCellHeight());
    // Faces are numbered from 1 and cells from 0, so card 14 shows cell 13. Card 0 would give -1
    // and is sent to cell 54 instead.
    const int32_t cell = card == 0 ? 54 : card - 1;
    EXPECT_EQ(sprite.PictureIndex(), cell);
    sprite.SetPos(5, 7);
    auto drawn = MakeTarget(110, 140);
    sprite.Paint(*drawn);
    auto expected = MakeTarget(110, 140);
    // Drawing the cell straight from the clip at the sprite's position gives a reference that does
    // not pass through the sprite's own code.
    cards->DrawCell(*expected, cell, 5, 7, 255);
    ExpectSamePixels(*drawn, *expected);
  }
  // The cells differ, so a wrong cell would show.
  auto back = MakeTarget(110, 140), ace = MakeTarget(110, 140);
  cards->DrawCell(*back, 54, 0, 0, 255);
  cards->DrawCell(*ace, 0, 0, 0, 255);
  // Guards the comparisons above: if the back and the first face looked alike, a mix-up between
  // them would go unnoticed. One differing pixel is enough, and both loops stop there.
  bool differ = false;
  for (int32_t y = 0; y < 125 && !differ; ++y)
    for (int32_t x = 0; x < 92 && !differ; ++x) differ = PixelAt(*back, x, y) != PixelAt(*ace, x, y);
  EXPECT_TRUE(differ);
}

// The picture index is -1 and the surface null for each of the three card classes, so painting
// leaves the target clear and a point inside the card's usual area is not hit. The first bad
// number is 55, just past the big joker's 54.
TEST_F(CardPictureTest, ANumberOutsideTheDeckIsNeverDrawnNorIndexesTheClip) {
  for (int card : {55, 100, 255}) {
    SCOPED_TRACE(testing::Message() << "card " << card);
    for (int kind = 0; kind < 3; ++kind) {
      std::unique_ptr<VCardSprite> sprite;
      if (kind == 0) sprite = std::make_unique<VCardSprite>(Clip("Cards"), static_cast<TCardNo>(card));
      if (kind == 1) sprite = std::make_unique<VRotaryCardSprite>(Clip("Cards"), static_cast<TCardNo>(card), 2);
      if (kind == 2) sprite = std::make_unique<VProjecCardSprite>(Clip("Cards"), static_cast<TCardNo>(card), 2);
      EXPECT_EQ(sprite->PictureIndex(), -1);
      EXPECT_EQ(sprite->GetPictureSurface(), nullptr);
      auto drawn = MakeTarget(110, 140);
      sprite->Paint(*drawn);
      EXPECT_TRUE(AllTransparent(*drawn));
      EXPECT_FALSE(sprite->HitTest(40, 60));
    }
  }
  // A number turned invalid later stops drawing too.
  VCardSprite sprite(Clip("Cards"), 5);
  sprite.SetCardNumber(60);
  auto drawn = MakeTarget(110, 140);
  sprite.Paint(*drawn);
  EXPECT_TRUE(AllTransparent(*drawn));
}

TEST(CardSpriteTest, TintedAndStretchedPaintingUsesTheCanvasOperations) {
  auto clip = MakeCardClip();
  // Cell 9 is the picture of card 10, the number given to the sprites below.
  AbstractSurface* cell = clip->GetCellSurface(9);
  const TRect whole{0, 0, 20, 30};
  const TARGBColor32 tint = 0xFF80C040;
  struct TCase {
    bool Stretched;
    bool Tinted;
  };
  // The four cases cover each pairing of the two flags, and each matches exactly one of the canvas
  // calls below.
  for (TCase c : {TCase{false, false}, TCase{false, true}, TCase{true, false}, TCase{true, true}}) {
    SCOPED_TRACE(testing::Message() << "stretched " << c.Stretched << " tinted " << c.Tinted);
    VCardSprite sprite(clip.get(), 10);
    sprite.SetPos(3, 4);
    sprite.SetStretched(c.Stretched);
    if (c.Stretched) {
      sprite.SetWidth(37);
      sprite.SetHeight(45);
    }
    if (c.Tinted) sprite.SetTint(tint);
    auto drawn = MakeTarget(60, 60);
    sprite.Paint(*drawn);
    auto expected = MakeTarget(60, 60);
    AbstractCanvas& canvas = expected->GetCanvas();
    // Only the stretched cases use this rectangle; the others draw the cell at its own 20 x 30
    // size.
    const TRect dest = TRect::FromSize(3, 4, 37, 45);
    if (c.Stretched && c.Tinted) canvas.StretchDrawSurfaceTinted(*cell, whole, dest, tint, true);
    if (c.Stretched && !c.Tinted) canvas.StretchDrawSurface(*cell, whole, dest, 255);
    if (!c.Stretched && c.Tinted) canvas.DrawSurfaceTinted(*cell, 3, 4, tint, true);
    if (!c.Stretched && !c.Tinted) canvas.DrawSurface(*cell, 3, 4, 255);
    ExpectSamePixels(*drawn, *expected);
    // Equality with the reference alone would also hold if the tint changed nothing, so a tinted
    // pixel must differ from the flat cell colour. An untinted card at its own size must keep that
    // colour.
    if (c.Tinted) {
      EXPECT_NE(PixelAt(*drawn, 10, 10), CellColour(9));
    } else if (!c.Stretched) {
      EXPECT_EQ(PixelAt(*drawn, 10, 10), CellColour(9));
    }
  }
}

// Zoom is the set size over the cell size: 10 / 20 and 15 / 30 both give 0.5. The same factor then
// decides where pixels appear and which points are hit.
TEST(CardSpriteTest, AStretchedRotaryCardAtHalfSizeZoomsByOneHalf) {
  auto clip = MakeCardClip();  // cells of 20 x 30
  VRotaryCardSprite card(clip.get(), 4, 0);
  card.SetStretched(true);
  card.SetWidth(10);
  card.SetHeight(15);
  EXPECT_DOUBLE_EQ(card.GetZoomX(), 0.5);
  EXPECT_DOUBLE_EQ(card.GetZoomY(), 0.5);
  // Not stretched, a size change leaves the zoom alone.
  VRotaryCardSprite plain(clip.get(), 4, 0);
  plain.SetWidth(10);
  EXPECT_DOUBLE_EQ(plain.GetZoomX(), 1.0);

  // The half-size picture sits centred in the cell's box at the card's position.
  card.SetPos(10, 10);
  auto drawn = MakeTarget(50, 60);
  card.Paint(*drawn);
  // The 10 x 15 picture is centred in the 20 x 30 box, so it covers about x 5 to 15 and y 7.5 to
  // 22.5 from the card's position. The first three probes fall inside that area and the last two
  // near the box's corners, outside it.
  EXPECT_EQ(PixelAt(*drawn, 10 + 10, 10 + 15), CellColour(3));
  EXPECT_EQ(PixelAt(*drawn, 10 + 6, 10 + 9), CellColour(3));
  EXPECT_EQ(PixelAt(*drawn, 10 + 13, 10 + 21), CellColour(3));
  EXPECT_EQ(PixelAt(*drawn, 10 + 1, 10 + 1) >> 24, 0u);
  EXPECT_EQ(PixelAt(*drawn, 10 + 18, 10 + 28) >> 24, 0u);
  // Hit tests follow the drawn picture.
  EXPECT_TRUE(card.HitTest(10, 15));
  // Hit points are relative to the card, not to the target: the card lies at (10, 10), yet its
  // middle is asked for as (10, 15).
  EXPECT_FALSE(card.HitTest(1, 1));
  // With no width there is no picture to hit, even at the point that was inside a moment ago.
  card.SetWidth(0);
  EXPECT_FALSE(card.HitTest(10, 15));
}

// The first quad has the cell's own size, so projecting has to reproduce the cell pixel for pixel.
// This holds for all three sample modes, so none of them may blur or shift an unscaled picture.
TEST_F(CardPictureTest, AProjectedCardWithItsFirstQuadDrawsTheCardUnchanged) {
  VBitmapClip* cards = Clip("Cards");
  for (uint8_t mode : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "sample mode " << int{mode});
    VProjecCardSprite card(cards, 7, mode);
    TProjectionQuad quad;
    card.GetQuad(quad);
    EXPECT_EQ(quad, TProjectionQuad::OfSize(92, 125));
    card.SetPos(6, 9);
    auto drawn = MakeTarget(110, 140);
    card.Paint(*drawn);
    auto expected = MakeTarget(110, 140);
    // Card 7 shows cell 6, drawn where the card was placed.
    cards->DrawCell(*expected, 6, 6, 9, 255);
    ExpectSamePixels(*drawn, *expected);
  }
}

// Quad coordinates are in 1/256 pixel, hence the factors of 256, and are given as top left, top
// right, bottom left and bottom right x, then top and bottom y.
TEST(CardSpriteTest, ANarrowingTrapezoidDrawsTheCardNarrowingDownwardsAndTransparentOutside) {
  auto clip = MakeCardClip();  // 20 x 30 cells
  VProjecCardSprite card(clip.get(), 1, 0);
  // Top edge 0..20, bottom edge 5..15.
  card.SetQuad({0, 20 * 256, 5 * 256, 15 * 256, 0, 30 * 256});
  // The left edge moves in by 5 pixels over 30 rows and the right edge mirrors it. At y 20 they
  // are near 3.3 and 16.7, so x 1 and 19 are outside; at y 29 they are near 4.8 and 15.2, so x 5
  // is still inside.
  auto drawn = MakeTarget(40, 40);
  card.Paint(*drawn);
  const TARGBColor32 colour = CellColour(0);
  EXPECT_EQ(PixelAt(*drawn, 0, 0), colour);
  EXPECT_EQ(PixelAt(*drawn, 19, 0), colour);
  EXPECT_EQ(PixelAt(*drawn, 10, 29), colour);
  EXPECT_EQ(PixelAt(*drawn, 5, 29), colour);
  EXPECT_EQ(PixelAt(*drawn, 10, 15), colour);
  // Outside the trapezoid on both sides of the lower rows, and beyond the quad.
  for (TPoint p : {TPoint{1, 29}, TPoint{3, 28}, TPoint{18, 29}, TPoint{16, 28}, TPoint{1, 20}, TPoint{19, 20},
                   TPoint{25, 5}, TPoint{10, 33}}) {
    SCOPED_TRACE(testing::Message() << "(" << p.X << ", " << p.Y << ")");
    EXPECT_EQ(PixelAt(*drawn, p.X, p.Y) >> 24, 0u);
  }
  // The projection's hit test agrees with the pixels.
  EXPECT_TRUE(card.HitTest(10, 29));
  // The point (1, 29) is within the cell's 20 x 30 box but left of the slanted edge, so a plain
  // test of the box would wrongly accept it.
  EXPECT_FALSE(card.HitTest(1, 29));
}

TEST(CardSpriteTest, AQuadWithoutHeightOrWidthGivesAnEmptyTransparentPicture) {
  auto clip = MakeCardClip();
  // The first three quads enclose no area and must draw nothing. The fourth encloses two triangles
  // that meet in a point, so it is checked separately in the loop.
  const TProjectionQuad quads[] = {
      {0, 20 * 256, 0, 20 * 256, 10 * 256, 10 * 256},          // top and bottom equal
      {0, 20 * 256, 0, 20 * 256, 30 * 256, 0},                 // upside down
      {5 * 256, 5 * 256, 5 * 256, 5 * 256, 0, 30 * 256},       // all edges meet
      {0, 20 * 256, 20 * 256, 0, 0, 30 * 256},                 // edges cross halfway
  };
  for (const TProjectionQuad& quad : quads) {
    SCOPED_TRACE(testing::Message() << quad.TopLeftX << " " << quad.TopRightX << " " << quad.BottomLeftX << " "
                                    << quad.BottomRightX << " " << quad.TopY << " " << quad.BottomY);
    for (uint8_t mode : {0, 1, 2}) {
      VProjecCardSprite card(clip.get(), 3, mode);
      card.SetQuad(quad);
      card.SetPos(5, 5);
      auto drawn = MakeTarget(40, 50);
      card.Paint(*drawn);
      // The second paint goes over the same target, so the checks below cover the untinted and the
      // tinted drawing together.
      card.SetTint(0xFF808080);
      card.Paint(*drawn);
      // The crossing quad still has rows of width above and below its waist.
      if (quad.TopLeftX == 0 && quad.BottomLeftX == 20 * 256) {
        // Both edges reach x 10 at row 15, halfway down, so the width there is zero. With the card
        // at (5, 5) that is target pixel (15, 20).
        EXPECT_EQ(PixelAt(*drawn, 5 + 10, 5 + 15) >> 24, 0u);
        // The crossing quad skips the remaining checks because it does draw above and below this
        // row.
        continue;
      }
      EXPECT_TRUE(AllTransparent(*drawn));
      EXPECT_FALSE(card.HitTest(5, 5));
    }
  }
}

// The projection is created by Rebuild, not by the constructor, so it is null until then. A new
// quad goes to the existing projection, which stays the same object.
TEST(CardSpriteTest, ChangingTheQuadRebuildsTheProjectionOnlyWhenDirty) {
  auto clip = MakeCardClip();
  VProjecCardSprite card(clip.get(), 2, 0);
  EXPECT_TRUE(card.IsDirty());
  EXPECT_EQ(card.GetProjection(), nullptr);
  card.Rebuild();
  VProjecSprite* projection = card.GetProjection();
  ASSERT_NE(projection, nullptr);
  // Both side edges are moved in by one pixel, to x 1 and 19, with the height unchanged.
  const TProjectionQuad narrower{256, 19 * 256, 256, 19 * 256, 0, 30 * 256};
  card.SetQuad(narrower);
  // Passed on, not rebuilt.
  EXPECT_EQ(card.GetProjection(), projection);
  TProjectionQuad passed;
  projection->GetQuad(passed);
  EXPECT_EQ(passed, narrower);
  card.SetCardNumber(9);
  // The earlier projection pointer is not used after this call, since a rebuild may replace the
  // object it points to.
  card.Rebuild();
  EXPECT_NE(card.GetProjection(), nullptr);
  EXPECT_FALSE(card.IsDirty());
}

// A point is hit when its alpha is above 32, so 0x20 misses and 0x21 hits.
TEST(CardSpriteTest, HitTestsUseAlpha32AndNeverAnEmptySize) {
  std::unique_ptr<AbstractSurface> picture = CreateTransparentSurface();
  picture->SetWidth(4);
  picture->SetHeight(1);
  const TPixelsBuf pixels = SurfacePixels(*picture);
  PixelsBufSetPixel(pixels, 0, 0, 0x20FFFFFF);  // alpha 32: not opaque enough
  PixelsBufSetPixel(pixels, 1, 0, 0x21FFFFFF);  // alpha 33
  PixelsBufSetPixel(pixels, 2, 0, 0xFFFFFFFF);
  std::unique_ptr<VCardSprite> card = VCardSprite::CreateOnSurface(picture.get(), 0);
  EXPECT_EQ(card->GetWidth(), 4);
  EXPECT_FALSE(card->HitTest(0, 0));
  EXPECT_TRUE(card->HitTest(1, 0));
  EXPECT_TRUE(card->HitTest(2, 0));
  // Column 3 was never written and is still transparent; the next check asks for a point left of
  // the picture.
  EXPECT_FALSE(card->HitTest(3, 0));
  EXPECT_FALSE(card->HitTest(-1, 0));
  // Column 2 is fully opaque, so the misses at zero height and then at zero width come from the
  // empty size alone.
  card->SetHeight(0);
  EXPECT_FALSE(card->HitTest(2, 0));
  card->SetHeight(1);
  card->SetWidth(0);
  EXPECT_FALSE(card->HitTest(2, 0));
  // Stretched, the point is read where it lies in the picture.
  card->SetStretched(true);
  // Four pixels over a width of 40 give 10 columns each: x 5 reads pixel 0, whose alpha of 32
  // misses, and x 25 reads pixel 2, which is opaque.
  card->SetWidth(40);
  EXPECT_FALSE(card->HitTest(5, 0));
  EXPECT_TRUE(card->HitTest(25, 0));
}

TEST(CardSpriteTest, ACloneKeepsNumberClipPositionAndSize) {
  auto clip = MakeCardClip();
  VRotaryCardSprite card(clip.get(), 12, 2);
  card.SetStretched(true);
  card.SetWidth(10);
  card.SetHeight(15);
  card.SetPos(7, 8);
  std::unique_ptr<VCardSprite> copy = card.Clone();
  // Clone returns the base type, so the cast shows that the copy is still a rotary card and not a
  // plain one.
  auto* rotary = dynamic_cast<VRotaryCardSprite*>(copy.get());
  ASSERT_NE(rotary, nullptr);
  EXPECT_EQ(copy->GetCardNumber(), 12);
  EXPECT_EQ(copy->GetClip(), clip.get());
  EXPECT_EQ(copy->GetBoundsRect(), card.GetBoundsRect());
  // The zoom has to come along with the size; without it the copy would have the right bounds but
  // a picture of the wrong scale.
  EXPECT_DOUBLE_EQ(rotary->GetZoomX(), 0.5);
  auto a = MakeTarget(40, 40), b = MakeTarget(40, 40);
  card.Paint(*a);
  copy->Paint(*b);
  ExpectSamePixels(*a, *b);

  // For a projected card the quad is part of what is copied. Comparing pixels shows this, because
  // a copy with the first quad would fill the whole cell.
  VProjecCardSprite projected(clip.get(), 3, 0);
  projected.SetQuad({0, 20 * 256, 5 * 256, 15 * 256, 0, 30 * 256});
  std::unique_ptr<VCardSprite> projectedCopy = projected.Clone();
  auto c = MakeTarget(40, 40), d = MakeTarget(40, 40);
  projected.Paint(*c);
  projectedCopy->Paint(*d);
  ExpectSamePixels(*c, *d);
}

}  // namespace

namespace {

// Neither transform changes the picture here, so both cards must match the same tinted drawing of
// cell 4 at (6, 9).
TEST(CardSpriteTest, TransformedCardsPaintTheirTint) {
  auto clip = MakeCardClip();
  AbstractSurface* cell = clip->GetCellSurface(4);
  const TARGBColor32 tint = 0xFF4080C0;
  auto expected = MakeTarget(40, 50);
  expected->GetCanvas().DrawSurfaceTinted(*cell, 6, 9, tint, true);

  // The projected card with its first quad: the tinted card where the card lies.
  VProjecCardSprite projected(clip.get(), 5, 0);
  projected.SetPos(6, 9);
  projected.SetTint(tint);
  auto drawnProjected = MakeTarget(40, 50);
  projected.Paint(*drawnProjected);
  ExpectSamePixels(*drawnProjected, *expected);

  // The rotary card unzoomed: the same.
  VRotaryCardSprite rotary(clip.get(), 5, 0);
  rotary.SetPos(6, 9);
  rotary.SetTint(tint);
  auto drawnRotary = MakeTarget(40, 50);
  rotary.Paint(*drawnRotary);
  ExpectSamePixels(*drawnRotary, *expected);
  // Shows that the tint really alters the cell; otherwise cards that ignored it would pass both
  // comparisons.
  EXPECT_NE(PixelAt(*expected, 10, 15), CellColour(4));
}

}  // namespace
