/*
 * Renders small random pictures through the rotating, mapping and zooming sprites and compares the
 * result pixel by pixel with the source or with a reference sampler. The sprites render on demand:
 * a changed input gives a new paint id, and asking for the picture, painting or hit testing brings
 * the rendering up to date. The rotating and mapping sprites surround the picture with a clear
 * border, so the tests shift coordinates by that border when they read a rendered surface, while
 * positions and hit tests count from the picture's own corner. Empty sources and extreme mappings
 * are covered for what they must leave undrawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "graphics/Y_Filter.h"
#include "sprites/MapSprite.h"
#include "sprites/RotarySprite.h"
#include "sprites/ZoomSprite.h"
#include "tests/widgets/WidgetTestKit.h"

namespace {

// Opaque random pixels, or random alphas too.
std::unique_ptr<AbstractSurface> randomPicture(int w, int h, uint32_t seed, bool randomAlpha = false) {
  auto s = MakeSurface(w, h, 0, true);
  // The generator's sequence is fixed by the standard, so a seed gives the same pixels on each run
  // and a failure can be repeated.
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = rng();
      SetPixel(*s, x, y, randomAlpha ? c : (c | 0xFF000000u));
    }
  return s;
}

// ---- VRotarySprite -----------------------------------------------------------------------

TEST(RotarySprite, RenderedSquareHoldsThePictureAtAnyAngle) {
  auto source = randomPicture(100, 50, 1);
  // The side is the diagonal of the zoomed picture plus 2, rounded. The offsets centre the
  // unzoomed picture in it: (114 - 100) / 2 = 7 and (114 - 50) / 2 = 32. They turn negative when
  // the square is smaller than the source, as in (2 - 100) / 2 = -49.
  const struct {
    double zoomX, zoomY, angle;
    int side, offsetX, offsetY;
  } cases[] = {
      {1.0, 1.0, 0.0, 114, 7, 32},     // sqrt(12500) = 111.80, + 2, rounded
      {1.0, 1.0, 0.7, 114, 7, 32},     // the angle never changes the square
      {2.0, 2.0, 0.0, 226, 63, 88},    // sqrt(50000) = 223.61
      {0.5, 1.0, 0.0, 73, -13, 11},    // sqrt(2500 + 2500) = 70.71; (73 - 100) / 2 truncated
      {0.0, 0.0, 0.0, 2, -49, -24},
  };
  for (const auto& c : cases) {
    VRotarySprite sprite(source.get(), 0);
    sprite.SetZoomX(c.zoomX);
    sprite.SetZoomY(c.zoomY);
    sprite.SetAngle(c.angle);
    // The surface is asked for before the offsets, since this call renders and leaves the sprite
    // clean.
    AbstractSurface& r = sprite.GetRotatedSurface();
    EXPECT_EQ(r.GetWidth(), c.side) << c.zoomX;
    EXPECT_EQ(r.GetHeight(), c.side) << c.zoomX;
    EXPECT_EQ(sprite.GetOffsetX(), c.offsetX) << c.zoomX;
    EXPECT_EQ(sprite.GetOffsetY(), c.offsetY) << c.zoomX;
    EXPECT_FALSE(sprite.IsDirty());
  }
}

TEST(RotarySprite, UnturnedPictureSitsAtTheOffsetsAndPaintsAtThePosition) {
  auto source = randomPicture(9, 5, 2);
  SetPixel(*source, 4, 2, 0x10FFFFFFu);  // nearly clear: no hit there
  VRotarySprite sprite(source.get(), 0);
  AbstractSurface& r = sprite.GetRotatedSurface();
  // For 9 by 5 the diagonal is 10.30, so the side is 12 and the offsets are (12 - 9) / 2 = 1 and
  // (12 - 5) / 2 = 3.
  const int ox = sprite.GetOffsetX(), oy = sprite.GetOffsetY();
  for (int y = 0; y < r.GetHeight(); ++y)
    for (int x = 0; x < r.GetWidth(); ++x) {
      const bool inside = x >= ox && x < ox + 9 && y >= oy && y < oy + 5;
      EXPECT_EQ(PixelAt(r, x, y), inside ? PixelAt(*source, x - ox, y - oy) : ClearColor32) << x << "," << y;
    }

  auto target = MakeSurface(20, 12, 0xFF000000u);
  // The position is that of the picture, not of the square: source pixel (8, 4) lands at (3 + 8, 4
  // + 4) = (11, 8), and the clear border leaves the pixels beside it as they were.
  sprite.SetPos(3, 4);
  sprite.Paint(*target);
  EXPECT_EQ(PixelAt(*target, 3, 4), PixelAt(*source, 0, 0));
  EXPECT_EQ(PixelAt(*target, 11, 8), PixelAt(*source, 8, 4));
  EXPECT_EQ(PixelAt(*target, 2, 4), 0xFF000000u);
  EXPECT_EQ(PixelAt(*target, 12, 8), 0xFF000000u);

  // Hit points count from the picture's corner too, so (-1, 0) reads the square at (0, 3), and
  // (100, 100) lies outside it altogether.
  EXPECT_TRUE(sprite.HitTest(0, 0));
  EXPECT_TRUE(sprite.HitTest(8, 4));
  EXPECT_FALSE(sprite.HitTest(4, 2)) << "alpha 0x10";
  EXPECT_FALSE(sprite.HitTest(-1, 0)) << "the spare border is clear";
  EXPECT_FALSE(sprite.HitTest(100, 100));

  // A tint other than white goes through the tinted blend; black makes the picture black.
  auto tinted = MakeSurface(20, 12, 0xFFFFFFFFu);
  // The mask drops the alpha, so only the colour is required to be black.
  sprite.DrawTo(*tinted, 3, 4, 0xFF000000u, true);
  EXPECT_EQ(PixelAt(*tinted, 3, 4) & 0x00FFFFFFu, 0u);
}

TEST(RotarySprite, InputsMarkDirtyOnlyOnAChangeAndCopiesKeepThePicture) {
  auto source = randomPicture(6, 4, 3);
  VRotarySprite sprite(source.get(), 1);
  sprite.GetRotatedSurface();
  // The id is taken after a render, when the sprite is clean. The three values set next are the
  // ones it started with, so neither the flag nor the id may move.
  TPaintId id = sprite.GetPaintId();
  sprite.SetZoomX(1.0);
  sprite.SetZoomY(1.0);
  sprite.SetAngle(0.0);
  EXPECT_FALSE(sprite.IsDirty());
  EXPECT_EQ(sprite.GetPaintId(), id);
  sprite.SetZoomY(1.5);
  EXPECT_TRUE(sprite.IsDirty());
  EXPECT_NE(sprite.GetPaintId(), id);
  id = sprite.GetPaintId();
  // The same pointer is given again on purpose: the pixels behind it may have changed, which
  // comparing pointers would not show.
  sprite.SetSource(source.get());
  EXPECT_NE(sprite.GetPaintId(), id) << "a source is always taken as new";

  // The sprite is still dirty from the new zoom and source here, so the copy can only start clean
  // if the original is rendered first.
  std::unique_ptr<VRotarySprite> copy = VRotarySprite::CreateCopy(sprite);
  EXPECT_FALSE(sprite.IsDirty()) << "the original was rendered for the copy";
  EXPECT_FALSE(copy->IsDirty());
  EXPECT_EQ(copy->GetZoomY(), 1.5);
  AbstractSurface& a = sprite.GetRotatedSurface();
  AbstractSurface& b = copy->GetRotatedSurface();
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) EXPECT_EQ(PixelAt(a, x, y), PixelAt(b, x, y));

  VRotarySprite empty(nullptr, 0);
  // Without a source the diagonal is 0, and the 2 spare pixels alone make the side.
  EXPECT_EQ(empty.GetRotatedSurface().GetWidth(), 2);
  EXPECT_FALSE(empty.HitTest(0, 0));
}

// ---- VMapSprite --------------------------------------------------------------------------

// A mapping that moves the picture by a fraction of a pixel and scales it, so that part of
// the target reads outside the source copy.
class ShiftedMapSprite : public VMapSprite {
 public:
  ShiftedMapSprite(AbstractSurface& s, uint8_t mode, int64_t dx, int64_t dy, int64_t scale)
      : VMapSprite(s, mode), dx_(dx), dy_(dy), scale_(scale) {}
  // Source coordinates are fixed point with 16 fraction bits, so a scale of 65536 steps one source
  // pixel per target pixel. With that scale and dx = 32768, x = 5 gives 360448, which is 5.5
  // pixels.
  void MapPoint(int32_t x, int32_t y, int64_t& sx, int64_t& sy) override {
    sx = x * scale_ + dx_;
    sy = y * scale_ + dy_;
  }

 private:
  int64_t dx_, dy_, scale_;
};

TEST(MapSprite, IdentityMappingPaintsTheSource) {
  auto source = randomPicture(10, 10, 4, true);
  // At whole source positions the filters must return the source pixel unchanged, so one
  // expectation serves all modes. Mode 7 lies outside the 0 to 2 used elsewhere and must still
  // give a picture.
  for (uint8_t mode : {0, 1, 2, 7}) {
    VMapSprite sprite(*source, mode);
    // A border of 3 on each side makes 10 + 2 * 3 = 16, and the picture fills 3 to 12 in both
    // directions.
    EXPECT_EQ(sprite.GetSourceCopy().GetWidth(), 16);
    EXPECT_EQ(sprite.GetSourceCopy().GetHeight(), 16);
    AbstractSurface& result = sprite.GetMappedSurface();
    EXPECT_EQ(result.GetWidth(), 16);
    EXPECT_EQ(result.GetHeight(), 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= 3 && x < 13 && y >= 3 && y < 13;
        const TARGBColor32 copy = PixelAt(sprite.GetSourceCopy(), x, y);
        EXPECT_EQ(copy, inside ? PixelAt(*source, x - 3, y - 3) : ClearColor32) << x << "," << y;
        EXPECT_EQ(PixelAt(result, x, y), inside ? PixelAt(*source, x - 3, y - 3) : ClearColor32)
            << int(mode) << ": " << x << "," << y;
      }
  }
  auto opaque = randomPicture(10, 10, 5);
  VMapSprite sprite(*opaque, 1);
  auto target = MakeSurface(20, 20, 0xFF000000u);
  sprite.SetPos(4, 6);
  // The border is left out of the position: columns 4 to 13 and rows 6 to 15 take the picture, and
  // the clear pixels around it leave the target black.
  sprite.Paint(*target);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 4 && x < 14 && y >= 6 && y < 16;
      EXPECT_EQ(PixelAt(*target, x, y), inside ? PixelAt(*opaque, x - 4, y - 6) : 0xFF000000u) << x << "," << y;
    }
}

// Every target pixel equals the edge sampler of its filter at the mapped position: the
// sampler that sees pixels outside the source copy as its nearest edge pixel with alpha 0,
// and equals the interior sampler inside.
TEST(MapSprite, MappedPixelsMatchTheReferenceSamplers) {
  auto source = randomPicture(7, 5, 6, true);
  // The offsets and the scale are in 1/65536 of a pixel, and the scale is the step through the
  // source per target pixel. A scale of 45000 steps about 0.69 pixel. The one of 143417 steps
  // about 2.19, so x = 9 reads near 19.7 in a copy only 13 wide.
  const struct {
    int64_t dx, dy, scale;
  } mappings[] = {
      {-2 * 65536 - 32768, 65536 + 16384, 65536},  // shifted past the left and bottom edges
      {3 * 65536 + 100, -4 * 65536 - 7, 65536},
      {-20000, -20000, 45000},                       // shrunk
      {0, 0, 2 * 65536 + 12345},                     // enlarged far past the right edge
      {INT64_C(1) << 50, -(INT64_C(1) << 50), 65536},  // nowhere near the picture
  };
  for (const auto& m : mappings) {
    for (uint8_t mode : {0, 1, 2}) {
      ShiftedMapSprite sprite(*source, mode, m.dx, m.dy, m.scale);
      AbstractSurface& result = sprite.GetMappedSurface();
      const TPixelsBuf copy = SurfacePixels(sprite.GetSourceCopy());
      for (int y = 0; y < result.GetHeight(); ++y)
        for (int x = 0; x < result.GetWidth(); ++x) {
          // The 7 by 5 picture sits at offset 3, and only its own rectangle is computed; the
          // border of the result stays clear whatever the mapping says.
          const bool computed = x >= 3 && x < 10 && y >= 3 && y < 8;
          TARGBColor32 expected = ClearColor32;
          if (computed) {
            int64_t sx = 0, sy = 0;
            sprite.MapPoint(x, y, sx, sy);
            // The mapping shifted by 2 to the 50th lands here. So far out only a clear alpha is
            // required: the colour is left open and the reference sampler is not asked.
            if (sx > (int64_t{1} << 40) || sx < -(int64_t{1} << 40) || sy > (int64_t{1} << 40) ||
                sy < -(int64_t{1} << 40)) {
              EXPECT_EQ(AlphaOf(PixelAt(result, x, y)), 0u) << x << "," << y;
              continue;
            }
            // The reference reads the source copy with its border, the same pixels the sprite maps
            // from.
            expected = SamplerRoutines.Edge(mode)(copy, sx, sy);
          }
          EXPECT_EQ(PixelAt(result, x, y), expected) << int(mode) << " " << m.dx << ": " << x << "," << y;
        }
    }
  }
}

// A subclass with a wider border lays the source out again by its own layout.
class WideBorderMapSprite : public VMapSprite {
 public:
  // While the base constructor runs, virtual calls reach the base versions, so its copy uses the
  // border of 3. Copying again from this body is what lets the override below take effect.
  explicit WideBorderMapSprite(AbstractSurface& s) : VMapSprite(s, 1) { CopySource(s); }
  void GetSourceLayout(int32_t& w, int32_t& h, int32_t& ox, int32_t& oy) override {
    w = GetSourceWidth() + 20;
    h = GetSourceHeight() + 20;
    ox = 10;
    oy = 10;
  }
};

TEST(MapSprite, SubclassLayoutsTakeEffect) {
  auto source = randomPicture(4, 3, 12);
  WideBorderMapSprite sprite(*source);
  AbstractSurface& copy = sprite.GetSourceCopy();
  EXPECT_EQ(copy.GetWidth(), 24);
  EXPECT_EQ(copy.GetHeight(), 23);
  // The 4 by 3 picture now starts at (10, 10) in a copy of 4 + 20 by 3 + 20. The pixels at (3, 3)
  // must be clear, which shows that nothing of the first copy is left.
  EXPECT_EQ(PixelAt(copy, 10, 10), PixelAt(*source, 0, 0));
  EXPECT_EQ(PixelAt(copy, 9, 10), ClearColor32);
  EXPECT_EQ(PixelAt(copy, 3, 3), ClearColor32) << "where the base layout put the picture";
  // Copying the source does not render, so the mapped surface is still to be made.
  EXPECT_TRUE(sprite.IsDirty());
}

TEST(MapSprite, HitTestCopiesAndInvalidate) {
  auto source = randomPicture(10, 10, 7);
  // An alpha of 0x20 is low enough for the hit test to treat the pixel as clear.
  SetPixel(*source, 2, 3, 0x20FFFFFFu);
  VMapSprite sprite(*source, 0);
  EXPECT_FALSE(sprite.HitTest(0, 0)) << "a sprite of zero width never hits";
  // The constructor does not take the size from the source; width and height must both be set
  // before a point can hit.
  sprite.SetWidth(10);
  EXPECT_FALSE(sprite.HitTest(0, 0)) << "nor one of zero height";
  sprite.SetHeight(10);
  EXPECT_TRUE(sprite.HitTest(0, 0));
  EXPECT_TRUE(sprite.HitTest(9, 9));
  EXPECT_FALSE(sprite.HitTest(2, 3));
  // With the border of 3, x = -3 reads column 0 of the result and x = -4 would read column -1. In
  // the same way 13 would read column 16 of a surface 16 wide, so both are rejected before a pixel
  // is read.
  EXPECT_FALSE(sprite.HitTest(-3, 0)) << "the clear border";
  EXPECT_FALSE(sprite.HitTest(-4, 0)) << "outside Result";
  EXPECT_FALSE(sprite.HitTest(13, 13));
  // Nothing above asked for the mapped surface, so it was the hit tests that rendered it.
  EXPECT_FALSE(sprite.IsDirty());

  const TPaintId id = sprite.GetPaintId();
  sprite.Invalidate();
  EXPECT_TRUE(sprite.IsDirty());
  EXPECT_NE(sprite.GetPaintId(), id);

  // Unlike a copy of the rotating sprite, this one starts dirty and renders its own surface when
  // first asked.
  std::unique_ptr<VMapSprite> copy = VMapSprite::CreateCopy(sprite);
  EXPECT_TRUE(copy->IsDirty());
  EXPECT_EQ(copy->GetSourceWidth(), 10);
  EXPECT_EQ(copy->GetSampleMode(), 0);
  AbstractSurface& r = copy->GetMappedSurface();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(r, x + 3, y + 3), PixelAt(*source, x, y));

  // An empty source leaves only the border, 0 + 2 * 3 = 6, and painting it changes nothing.
  auto none = MakeSurface(0, 0, 0);
  VMapSprite empty(*none, 1);
  EXPECT_EQ(empty.GetMappedSurface().GetWidth(), 6);
  auto target = MakeSurface(4, 4, 0xFF000000u);
  empty.Paint(*target);
  EXPECT_EQ(PixelAt(*target, 0, 0), 0xFF000000u);
}

// ---- VZoomSprite -------------------------------------------------------------------------

TEST(ZoomSprite, UnzoomedPaintsTheCopyWithoutSizingTheZoomed) {
  auto source = randomPicture(6, 4, 8);
  VZoomSprite sprite(*source, 2);
  auto target = MakeSurface(10, 10, 0xFF000000u);
  sprite.SetPos(2, 3);
  sprite.Paint(*target);
  // At zoom 1 the sprite paints straight from its copy of the source, so the zoomed surface keeps
  // width 0 even after a paint.
  EXPECT_EQ(sprite.GetZoomed().GetWidth(), 0);
  EXPECT_EQ(&sprite.GetPicture(), &sprite.GetCopy());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(*target, x + 2, y + 3), PixelAt(*source, x, y));
  EXPECT_EQ(PixelAt(*target, 1, 3), 0xFF000000u);
  EXPECT_EQ(PixelAt(*target, 8, 3), 0xFF000000u);
}

TEST(ZoomSprite, ZoomsFitAndAutoZoom) {
  auto two = MakeSurface(2, 1, 0, true);
  SetPixel(*two, 0, 0, 0xFF112233u);
  SetPixel(*two, 1, 0, 0x00445566u);
  VZoomSprite sprite(*two, 0);
  const TPaintId id = sprite.GetPaintId();
  // These are the starting values, so setting them must not give a new paint id, which would count
  // as a change of the picture.
  sprite.SetZoom(1.0);
  sprite.SetSampleMode(0);
  sprite.SetAutoZoom(false);
  EXPECT_EQ(sprite.GetPaintId(), id);
  sprite.SetZoom(2.0);
  EXPECT_NE(sprite.GetPaintId(), id);
  AbstractSurface& zoomed = sprite.GetPicture();
  EXPECT_EQ(&zoomed, &sprite.GetZoomed());
  // A picture of 2 by 1 at zoom 2 becomes 4 by 2. Mode 0 repeats whole source pixels without
  // blending, so even the colour of the fully clear pixel comes through exactly.
  ASSERT_EQ(zoomed.GetWidth(), 4);
  ASSERT_EQ(zoomed.GetHeight(), 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(PixelAt(zoomed, 0, y), 0xFF112233u);
    EXPECT_EQ(PixelAt(zoomed, 1, y), 0xFF112233u);
    EXPECT_EQ(PixelAt(zoomed, 2, y), 0x00445566u);
    EXPECT_EQ(PixelAt(zoomed, 3, y), 0x00445566u);
  }
  // The sprite takes the size of the zoomed picture, not of the source. Width 4 makes column 3 the
  // last one that can hit.
  sprite.FitToSurface();
  EXPECT_EQ(sprite.GetWidth(), 4);
  EXPECT_EQ(sprite.GetHeight(), 2);
  EXPECT_TRUE(sprite.HitTest(1, 1));
  EXPECT_FALSE(sprite.HitTest(2, 1)) << "clear pixel";
  EXPECT_FALSE(sprite.HitTest(4, 0)) << "outside the sprite";

  auto source = randomPicture(40, 20, 9);
  VZoomSprite autoSprite(*source, 1);
  autoSprite.SetAutoZoom(true);
  // With automatic zoom each side is divided by the source's: 80 / 40 = 2 and 30 / 20 = 1.5, so
  // the two zooms may differ.
  autoSprite.SetWidth(80);
  autoSprite.SetHeight(30);
  EXPECT_DOUBLE_EQ(autoSprite.GetZoomX(), 2.0);
  EXPECT_DOUBLE_EQ(autoSprite.GetZoomY(), 1.5);
  EXPECT_EQ(autoSprite.GetPicture().GetWidth(), 80);
  EXPECT_EQ(autoSprite.GetPicture().GetHeight(), 30);
}

TEST(ZoomSprite, EmptyPictureNeitherDividesNorDraws) {
  auto none = MakeSurface(0, 0, 0);
  VZoomSprite sprite(*none, 1);
  sprite.SetAutoZoom(true);
  sprite.SetWidth(50);
  sprite.SetHeight(20);
  // Dividing 50 by a source width of 0 has no usable result, so the zooms keep their starting
  // value.
  EXPECT_EQ(sprite.GetZoomX(), 1.0);
  EXPECT_EQ(sprite.GetZoomY(), 1.0);
  auto target = MakeSurface(60, 30, 0xFF000000u);
  sprite.Paint(*target);
  EXPECT_EQ(PixelAt(*target, 0, 0), 0xFF000000u);
  EXPECT_FALSE(sprite.HitTest(1, 1));

  // A picture that arrives later is followed at the next resize.
  auto source = randomPicture(10, 10, 10);
  sprite.SetSource(*source);
  // Only the width is set, yet both zooms follow: 20 / 10 for the width, and the height of 20 set
  // earlier over the new source's 10.
  sprite.SetWidth(20);
  EXPECT_DOUBLE_EQ(sprite.GetZoomX(), 2.0);
  EXPECT_DOUBLE_EQ(sprite.GetZoomY(), 2.0);

  // A zoom that is no number sizes nothing.
  VZoomSprite odd(*source, 0);
  // The source is 10 wide, so a width of 0 shows that this value neither passes for zoom 1, which
  // would give the copy, nor is turned into a size.
  odd.SetZoom(std::nan(""));
  odd.Paint(*target);
  EXPECT_EQ(odd.GetPicture().GetWidth(), 0);
}

}  // namespace
