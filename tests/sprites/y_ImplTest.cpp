/*
 * Checks a drawing surface pixel by pixel: opacity, alpha tests, shared sub-surfaces, loading,
 * turning, copying and saving, then the design frames that sprites and plain display objects draw
 * onto one. Most tests fill a small surface with known colours, act on it, and read the result
 * through a pixel buffer or IsOpaqueAt. The loading fixture points the program folder at a scratch
 * folder and restores it afterwards. The design frame fixture starts each test from opaque black,
 * so anything drawn shows up as a differing pixel.
 */
#include "sprites/y_Impl.h"

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "sprites/Sprites.h"
#include "tools/writers/FhEncoder.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr TARGBColor32 Red = 0xFFFF0000;

TEST(VYSurface, OpacityScalesEveryAlpha) {
  // Opacity 0.5 x 255 = 127.5: alpha 128, halves to even.
  VYSurface dst, src, reference;
  for (VYSurface* s : {&dst, &src, &reference}) {
    s->SetWidth(4);
    s->SetHeight(1);
  }
  // White over black makes the blended result depend directly on the alpha used, so a wrong
  // rounding shows in the pixel.
  dst.GetCanvas().Clear(0xFF000000, false);
  reference.GetCanvas().Clear(0xFF000000, false);
  src.GetCanvas().Clear(0xFFFFFFFF, false);
  dst.Opacity = 0.5f;
  dst.GetCanvas().DrawSurface(src, 0, 0, 255);
  reference.GetCanvas().DrawSurface(src, 0, 0, 128);
  TPixelsBuf got, want;
  dst.GetCanvas().GetPixelsBuf(got);
  reference.GetCanvas().GetPixelsBuf(want);
  EXPECT_EQ(PixelsBufGetPixel(got, 0, 0), PixelsBufGetPixel(want, 0, 0));

  // Colours keep their colour bytes; only the alpha byte is scaled.
  dst.GetCanvas().FillRect({0, 0, 4, 1}, 0xFF102030, false);
  // The buffer was taken before this fill, so the check also requires it to view the surface's
  // live pixels rather than a copy.
  EXPECT_EQ(PixelsBufGetPixel(got, 1, 0), 0x80102030u);
}

TEST(VYSurface, IsOpaqueAtComparesAboveTheThreshold) {
  VYSurface s;
  s.SetWidth(2);
  s.SetHeight(1);
  s.GetCanvas().FillRect({0, 0, 1, 1}, 0x20FFFFFF, false);
  s.GetCanvas().FillRect({1, 0, 2, 1}, 0x21FFFFFF, false);
  // Alpha 0x20 is exactly 32 and fails the strict comparison, while 0x21 is 33 and passes. Points
  // outside the surface count as not opaque even at threshold 0.
  EXPECT_FALSE(s.IsOpaqueAt(0, 0, 32));
  EXPECT_TRUE(s.IsOpaqueAt(1, 0, 32));
  EXPECT_FALSE(s.IsOpaqueAt(2, 0, 0));
  EXPECT_FALSE(s.IsOpaqueAt(-1, 0, 0));
}

TEST(VYSurface, SubSurfacesShareTheirParentsMemoryClipped) {
  VYSurface s;
  s.SetWidth(10);
  s.SetHeight(10);
  s.SetTransparent(true);
  s.GetCanvas().Clear(0, false);
  // The rectangle reaches past the 10 by 10 parent, so it is cut to 5..10 on both axes, leaving 5
  // by 5.
  std::unique_ptr<AbstractSurface> sub = GraphicFactory().CreateSubSurface(s, {5, 5, 20, 20});
  EXPECT_EQ(sub->GetWidth(), 5);
  EXPECT_EQ(sub->GetHeight(), 5);
  EXPECT_TRUE(sub->GetTransparent());
  // The sub-surface's own (0, 0) lies on the parent's (5, 5), which is where the red pixel must
  // appear.
  sub->GetCanvas().FillRect({0, 0, 1, 1}, Red, false);
  EXPECT_TRUE(s.IsOpaqueAt(5, 5, 0));
  EXPECT_FALSE(s.IsOpaqueAt(4, 4, 0));

  std::unique_ptr<AbstractSurface> outside = GraphicFactory().CreateSubSurface(s, {20, 20, 30, 30});
  EXPECT_EQ(outside->GetWidth(), 0);
  EXPECT_EQ(outside->GetHeight(), 0);
}

class VYSurfaceLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = ProgramFolder();
    SetProgramFolder(folder.Path());
  }
  void TearDown() override { SetProgramFolder(saved); }
  TARGBColor32 first(VYSurface& s) {
    TPixelsBuf buf;
    s.GetCanvas().GetPixelsBuf(buf);
    return PixelsBufGetPixel(buf, 0, 0);
  }

  TTempFolder folder;
  std::filesystem::path saved;
};

TEST_F(VYSurfaceLoad, TheClientsOwnCodedPictureStandsInForThePng) {
  TPngFixture png;
  png.Width = 4;
  png.Height = 1;
  png.Rows = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
  folder.Write("a.png", WritePng(png));
  VYSurface s;
  s.LoadFromFile("a.png", 1, 4);  // screen scale 1: loaded as it is, a grid or not
  EXPECT_EQ(s.GetWidth(), 4);
  EXPECT_EQ(s.GetHeight(), 1);
  // The mask drops the alpha byte, so only the colour is compared.
  EXPECT_EQ(first(s) & 0xFFFFFF, 0xFF0000u);

  TFhPicture green;
  green.Width = 8;
  green.Height = 8;
  green.Pixels.assign(64, 0xFF00FF00);
  // Both files now exist, and the size tells which was read: 8 by 8 for the coded picture, 4 by 1
  // for the PNG.
  folder.Write("a_png.fh", EncodeFh(green));
  s.LoadFromFile("a.png", 1, 1);
  EXPECT_EQ(s.GetWidth(), 8);
  EXPECT_EQ(first(s), 0xFF00FF00u);
}

TEST(VYSurface, TurnsAssignAndSaveKeepThePixels) {
  VYSurface s;
  s.SetWidth(2);
  s.SetHeight(1);
  s.SetTransparent(true);
  s.SetName("pic");
  TPixelsBuf buf;
  s.GetCanvas().GetPixelsBuf(buf);
  PixelsBufSetPixel(buf, 0, 0, 0xFF111111);
  PixelsBufSetPixel(buf, 1, 0, 0x80222222);

  VYSurface turned;
  s.GetCanvas().RotateCW(turned);
  ASSERT_EQ(turned.GetWidth(), 1);
  ASSERT_EQ(turned.GetHeight(), 2);
  TPixelsBuf t;
  turned.GetCanvas().GetPixelsBuf(t);
  EXPECT_EQ(PixelsBufGetPixel(t, 0, 0), 0xFF111111u);  // the left pixel goes to the top
  EXPECT_EQ(PixelsBufGetPixel(t, 0, 1), 0x80222222u);
  s.GetCanvas().Rotate180(turned);
  // The buffer is fetched again because the target went from 1 by 2 back to 2 by 1.
  turned.GetCanvas().GetPixelsBuf(t);
  EXPECT_EQ(turned.GetWidth(), 2);
  EXPECT_EQ(PixelsBufGetPixel(t, 0, 0), 0x80222222u);

  VYSurface copy;
  copy.Assign(s);
  EXPECT_EQ(copy.GetName(), "pic");
  EXPECT_TRUE(copy.GetTransparent());
  // Passing at 0x7F and failing at 0x80 pins the copied alpha to exactly 0x80.
  EXPECT_TRUE(copy.IsOpaqueAt(1, 0, 0x7F));
  EXPECT_FALSE(copy.IsOpaqueAt(1, 0, 0x80));

  TTempFolder folder;
  const std::string file = (folder.Path() / "out.png").string();
  s.SaveToFile(file);
  VYSurface back;
  back.SetTransparent(true);
  back.LoadFromFile(file, 1, 1);
  ASSERT_EQ(back.GetWidth(), 2);
  EXPECT_TRUE(back.IsOpaqueAt(0, 0, 0xFE));
  EXPECT_FALSE(back.IsOpaqueAt(1, 0, 0x80));
}

// ---- Design frames --------------------------------------------------------------------

class DesignFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface.SetWidth(200);
    surface.SetHeight(100);
    surface.GetCanvas().Clear(0xFF000000, false);
  }
  TARGBColor32 at(int x, int y) {
    TPixelsBuf buf;
    surface.GetCanvas().GetPixelsBuf(buf);
    return PixelsBufGetPixel(buf, x, y);
  }
  // Whether any pixel of the band differs from the background.
  bool drawnIn(const TRect& band) {
    for (int y = band.Top; y < band.Bottom; ++y) {
      for (int x = band.Left; x < band.Right; ++x) {
        // Right and Bottom are exclusive, and the scan stops at the first differing pixel.
        if (at(x, y) != 0xFF000000) return true;
      }
    }
    return false;
  }
  VYSurface surface;
};

TEST_F(DesignFrameTest, ASpriteIsFilledOutlinedAndLabelledBelow) {
  AbstractSprite s;
  s.SetName("card");
  s.SetPos(20, 10);
  s.SetWidth(100);
  s.SetHeight(40);
  const uint8_t style = surface.GetCanvas().GetFont()->GetStyle();
  s.DrawDesignFrame(surface);
  const TARGBColor32 frame = MakeARGBColor32(70, 20, 250, 75);
  EXPECT_EQ(at(20, 10), frame);   // the outline replaces
  // The far corner is inclusive: 20 + 100 - 1 = 119 and 10 + 40 - 1 = 49.
  EXPECT_EQ(at(119, 49), frame);
  EXPECT_NE(at(60, 30), 0xFF000000u);  // the fill blends
  EXPECT_NE(at(60, 30), frame);
  EXPECT_EQ(at(19, 10), 0xFF000000u);
  EXPECT_TRUE(drawnIn({0, 50, 200, 100}));  // the label under the rectangle
  // Drawing the label must leave the canvas font's style as it found it.
  EXPECT_EQ(surface.GetCanvas().GetFont()->GetStyle(), style);
}

TEST_F(DesignFrameTest, APlainDisplayObjectGetsABevelAndItsLabel) {
  struct Plain : AbstractDisplayPropertyObject {};
  Plain o;
  o.SetName("thing");
  o.SetLeft(10);
  o.SetTop(10);
  const uint8_t style = surface.GetCanvas().GetFont()->GetStyle();
  o.DrawDesignFrame(surface);
  EXPECT_NE(at(10, 10), 0xFF000000u);   // bevel corner (10, 10)-(41, 41)
  EXPECT_EQ(at(43, 60), 0xFF000000u);
  // This band lies within the bevel's corners, unlike a sprite's label, which goes below its
  // rectangle.
  EXPECT_TRUE(drawnIn({12, 12, 40, 30}));  // the label inside
  EXPECT_EQ(surface.GetCanvas().GetFont()->GetStyle(), style);
}

}  // namespace
