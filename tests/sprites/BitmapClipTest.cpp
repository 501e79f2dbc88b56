/*
 * Checks how a bitmap clip splits one picture into a grid of equal cells, measures, draws and
 * hands out single cells, and exposes its grid and picture as text properties. Tests that need a
 * file write a generated gradient PNG to the program folder and list it unloaded, so a later
 * measuring or drawing call has to load it; the others build their surfaces by hand. Pixels of
 * drawn or viewed cells are compared with GradientPixel at the matching place in the picture, so a
 * wrong cell offset shows up as a wrong colour.
 */
#include "sprites/BitmapClip.h"

#include <gtest/gtest.h>

#include "graphics/Y_Draw.h"
#include "platform/TextCodec.h"
#include "sprites/SurfaceList.h"
#include "sprites/y_Impl.h"
#include "tests/sprites/ResourceTestKit.h"

namespace {

TARGBColor32 pixelOf(AbstractSurface& s, int32_t x, int32_t y) {
  TPixelsBuf buf;
  s.GetCanvas().GetPixelsBuf(buf);
  return PixelsBufGetPixel(buf, x, y);
}

// The surface list is declared before the clip list because members are destroyed in reverse
// order: clips that refer to listed surfaces go first.
class BitmapClipTest : public ProgramFolderTest {
 protected:
  // A clip over a listed, not yet loaded picture, as the resource lists make them.
  VBitmapClip* clipOf(const std::string& file, int32_t rows, int32_t cols) {
    // The file name doubles as the surface's and the clip's name. A test may call this again for
    // the same file, and then expects the returned clip to have the new grid.
    surfaces.AddSurface(file, file, false, true);
    clips.AddClip(file, rows, cols, surfaces.GetSurface(file, rows, cols, false));
    return clips.GetClip(file);
  }

  VSurfaceList surfaces{GraphicFactory(), true};
  VBitmapClipList clips{GraphicFactory()};
};

TEST_F(BitmapClipTest, CellsAreEqualAndNumberedRowByRow) {
  folder.Write("strip.png", GradientPng(100, 30));
  folder.Write("grid.png", GradientPng(40, 20));
  struct Case {
    const char* file;
    int32_t rows, cols, cell;
    TRect rect;
  };
  const Case cases[] = {
      {"strip.png", 1, 3, 0, {0, 0, 33, 30}},
      {"strip.png", 1, 3, 2, {66, 0, 99, 30}},  // column 99 is never shown
      {"grid.png", 2, 4, 5, {10, 10, 20, 20}},  // row 1, column 1
      {"grid.png", 2, 4, 7, {30, 10, 40, 20}},
      {"grid.png", 2, 4, 8, {0, 0, 0, 0}},      // outside the grid
      {"grid.png", 2, 4, -1, {0, 0, 0, 0}},
  };
  surfaces.AddSurface("strip.png", "strip.png", false, true);
  surfaces.AddSurface("grid.png", "grid.png", false, true);
  for (const Case& c : cases) {
    // A new clip for each case, while the listed surface is shared; the last argument of
    // SetSurface makes the clip refer to it instead of copying.
    VBitmapClip clip;
    clip.SetSurface(c.rows, c.cols, surfaces.Get(c.file), false);
    TRect rect;
    // Cell sizes are whole-number quotients: 100 / 3 gives 33, so cell 2 starts at 66. In the 2 x
    // 4 grid cell 5 is row 5 / 4 = 1, column 5 % 4 = 1, hence (10, 10).
    clip.CellRect(c.cell, rect);
    EXPECT_EQ(rect, c.rect) << c.file << " cell " << c.cell;
    EXPECT_EQ(clip.CellCount(), c.rows * c.cols);
  }
}

TEST_F(BitmapClipTest, TheFirstQuestionAboutCellsLoadsThePictureForItsGrid) {
  folder.Write("strip.png", GradientPng(100, 30));
  // The scale must be set before the first measurement, because it is applied when the picture
  // loads.
  SetScreenScale(0.5L);
  VBitmapClip* clip = clipOf("strip.png", 1, 4);
  // Has to be asked before GetCellWidth, which triggers the load.
  EXPECT_TRUE(clip->GetSurface()->IsEmpty());
  // 25-pixel cells scale to 12 (halves go down), so four whole cells make 48, not the
  // 50 of the picture scaled as one.
  EXPECT_EQ(clip->GetCellWidth(), 12);
  EXPECT_EQ(clip->GetCellHeight(), 15);
  EXPECT_EQ(clip->GetSurface()->GetWidth(), 48);
}

TEST_F(BitmapClipTest, DrawsOneCellInItsSizeOrStretched) {
  folder.Write("strip.png", GradientPng(100, 30));
  VBitmapClip* clip = clipOf("strip.png", 1, 3);
  VYSurface target;
  target.SetWidth(40);
  target.SetHeight(30);
  target.GetCanvas().Clear(0xFF000000, false);
  // Cell 2 covers source columns 66 to 98; drawn at x = 1 it fills target columns 1 to 33, leaving
  // 0 and 34 in the background colour.
  clip->DrawCell(target, 2, 1, 0, 255);
  EXPECT_EQ(pixelOf(target, 0, 0), 0xFF000000u);
  EXPECT_EQ(pixelOf(target, 1, 0), GradientPixel(66, 0));
  EXPECT_EQ(pixelOf(target, 33, 29), GradientPixel(98, 29));
  EXPECT_EQ(pixelOf(target, 34, 0), 0xFF000000u);  // the cell ends before column 99

  target.GetCanvas().Clear(0xFF000000, false);
  // Cell 1 starts at source column 33 and is squeezed from 30 rows to 15, so row 15 is the first
  // one left untouched.
  clip->DrawCellInto(target, 1, {0, 0, 33, 15}, 255);
  // Stretching filters, so only the cell's column is checked: red carries x.
  EXPECT_NEAR(static_cast<int>(pixelOf(target, 0, 0) >> 16 & 0xFF), 33, 2);
  EXPECT_NE(pixelOf(target, 32, 14), 0xFF000000u);
  EXPECT_EQ(pixelOf(target, 0, 15), 0xFF000000u);

  target.GetCanvas().Clear(0xFF000000, false);
  clip->DrawCell(target, 3, 0, 0, 255);  // no such cell: nothing
  clip->DrawCell(target, -1, 0, 0, 255);
  EXPECT_EQ(pixelOf(target, 0, 0), 0xFF000000u);
}

TEST_F(BitmapClipTest, CellViewsAreCachedUntilTheGridChanges) {
  folder.Write("grid.png", GradientPng(40, 20));
  VBitmapClip* clip = clipOf("grid.png", 2, 4);
  // Cell 5 lies at row 1, column 1, so the view's own (0, 0) is the picture's (10, 10).
  AbstractSurface* view = clip->GetCellSurface(5);
  EXPECT_TRUE(view->IsConstant());
  EXPECT_EQ(view->GetWidth(), 10);
  EXPECT_EQ(view->GetHeight(), 10);
  EXPECT_EQ(pixelOf(*view, 0, 0), GradientPixel(10, 10));
  EXPECT_EQ(clip->GetCellSurface(5), view);
  EXPECT_NE(clip->GetCellSurface(6), view);

  // Regridding makes the cells 20 x 20, so cell 1 now begins at column 20. The earlier view
  // pointer is not used past this point.
  clip->SetGrid(1, 2);
  AbstractSurface* half = clip->GetCellSurface(1);
  EXPECT_EQ(half->GetWidth(), 20);
  EXPECT_EQ(pixelOf(*half, 0, 0), GradientPixel(20, 0));
  // Index 2 is the first past a 1 x 2 grid. Asking for a view throws, whereas CellRect and
  // DrawCell tolerate such an index.
  EXPECT_THROW(clip->GetCellSurface(2), std::out_of_range);
  EXPECT_THROW(clip->GetCellSurface(-1), std::out_of_range);
}

TEST_F(BitmapClipTest, GridsWithoutCellsRaiseInsteadOfDividing) {
  folder.Write("grid.png", GradientPng(40, 20));
  for (auto [rows, cols] : {std::pair{0, 4}, {2, 0}, {-1, 4}, {2, -3}}) {
    VBitmapClip* clip = clipOf("grid.png", rows, cols);
    EXPECT_EQ(clip->CellCount(), 0);
    // The width raises even when only the row count is unusable, as with 0 x 4.
    EXPECT_THROW(clip->GetCellWidth(), EDivByZero) << rows << " x " << cols;
    TRect rect;
    EXPECT_THROW(clip->CellRect(0, rect), EDivByZero);
  }
  // A huge grid counts its cells without overflow and allocates nothing for them.
  VBitmapClip* huge = clipOf("grid.png", 100000, 100000);
  // 100000 x 100000 is 10,000,000,000, beyond 32 bits, so the count stops at INT32_MAX. The cell
  // width is 40 / 100000 = 0, which is not an error.
  EXPECT_EQ(huge->CellCount(), INT32_MAX);
  EXPECT_EQ(huge->GetCellWidth(), 0);
}

TEST_F(BitmapClipTest, APictureNarrowerThanItsColumnsIsMeasuredAgainLater) {
  VBitmapClip clip;
  clip.GetSurface()->SetWidth(2);
  clip.GetSurface()->SetHeight(2);
  clip.SetGrid(1, 3);
  // 2 / 3 gives 0, and that zero must not be kept as a finished measurement: with no further
  // SetGrid call, the widened surface has to yield 9 / 3 = 3.
  EXPECT_EQ(clip.GetCellWidth(), 0);
  clip.GetSurface()->SetWidth(9);
  EXPECT_EQ(clip.GetCellWidth(), 3);
}

TEST_F(BitmapClipTest, ACopiedSurfaceIsTheClipsOwn) {
  VYSurface source;
  source.SetName("src");
  source.SetWidth(4);
  source.SetHeight(2);
  source.GetCanvas().Clear(0xFF112233, false);
  VBitmapClip clip;
  clip.SetSurface(1, 2, &source, true);
  EXPECT_NE(clip.GetSurface(), &source);
  EXPECT_EQ(clip.GetSurface()->GetName(), "src");
  // Repainting the source after the copy shows that the clip holds pixels of its own.
  source.GetCanvas().Clear(0xFF445566, false);
  EXPECT_EQ(pixelOf(*clip.GetSurface(), 0, 0), 0xFF112233u);
  EXPECT_EQ(clip.GetCellWidth(), 2);

  clip.SetSurface(1, 1, &source, false);
  EXPECT_EQ(clip.GetSurface(), &source);
  clip.SetSurface(1, 1, nullptr, true);  // no source: the surface stays
  EXPECT_EQ(clip.GetSurface(), &source);
  // The clip refers to the source itself at this point, so the copy needs a separate surface; it
  // takes the source's current colour, not the one copied earlier.
  clip.SetSurface(1, 1, &source, true);  // refers again to an own copy
  EXPECT_NE(clip.GetSurface(), &source);
  EXPECT_EQ(pixelOf(*clip.GetSurface(), 0, 0), 0xFF445566u);
}

TEST_F(BitmapClipTest, PropertyFace) {
  folder.Write("grid.png", GradientPng(40, 20));
  VBitmapClip* clip = clipOf("grid.png", 2, 4);
  ASSERT_EQ(clip->GetPropCount(), 6);
  const char* names[] = {"名称", "引用的表面", "分割行数", "分割列数", "宽度", "高度"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(clip->GetPropName(i), Gbk(names[i])) << i;
  EXPECT_EQ(clip->GetPropKind(Gbk("引用的表面")), TPropKind::ObjectRef);
  EXPECT_EQ(clip->GetPropClass(Gbk("引用的表面")), "AbstractSurface");
  EXPECT_EQ(clip->GetPropKind(Gbk("宽度")), TPropKind::Number);
  // Reading the reference gives the picture's name, while the checks below pass it as the text
  // made by SurfaceReferenceText.
  EXPECT_EQ(clip->GetPropValue(Gbk("引用的表面")), "grid.png");
  EXPECT_EQ(clip->GetPropValue(Gbk("分割行数")), "2");
  EXPECT_EQ(clip->GetPropValue(Gbk("宽度")), "10");
  EXPECT_EQ(clip->GetPropValue(Gbk("高度")), "10");

  struct Check {
    const char* prop;
    std::string value;
    bool accepted;
    std::string after;
  };
  const std::string listed = SurfaceReferenceText(surfaces.Get("grid.png"));
  VYSurface unlisted;
  const Check checks[] = {
      {"分割行数", "3", true, "3"},       {"分割行数", "0", false, "1"},
      {"分割列数", "-2", false, "1"},     {"分割列数", "x", false, "x"},
      {"引用的表面", listed, true, listed}, {"引用的表面", "", false, ""},
      {"引用的表面", "$0", false, "$0"},
      // A number that is no listed picture names nothing; it is never dereferenced.
      {"引用的表面", SurfaceReferenceText(&unlisted), false, SurfaceReferenceText(&unlisted)},
      {"引用的表面", "12345", false, "12345"},
  };
  for (const Check& c : checks) {
    // CheckPropValue may rewrite its argument, so it gets a copy: "0" and "-2" are refused and
    // become "1", while "x" is refused unchanged. It only judges and applies nothing: the row
    // count is still 2 after "3" was accepted.
    std::string value = c.value;
    EXPECT_EQ(clip->CheckPropValue(Gbk(c.prop), value), c.accepted) << c.prop << " " << c.value;
    EXPECT_EQ(value, c.after);
  }

  clip->SetPropValue(Gbk("分割列数"), "2");
  EXPECT_EQ(clip->GetCols(), 2);
  EXPECT_EQ(clip->GetCellWidth(), 20);
  // The "1" that CheckPropValue suggests for this text is not applied either.
  clip->SetPropValue(Gbk("分割行数"), "0");  // refused: the grid stays
  EXPECT_EQ(clip->GetRows(), 2);
  clip->SetPropValue(Gbk("宽度"), "99");  // read-only
  EXPECT_EQ(clip->GetCellWidth(), 20);

  VBitmapClip other;
  other.SetPropValue(Gbk("引用的表面"), SurfaceReferenceText(&unlisted));
  // Setting an unlisted reference is ignored; the same call with a listed one takes effect.
  EXPECT_NE(other.GetSurface(), &unlisted);
  other.SetPropValue(Gbk("引用的表面"), listed);
  EXPECT_EQ(other.GetSurface(), surfaces.Get("grid.png"));

  // The empty text drops the picture and its name; the list follows the rename.
  clip->SetPropValue(Gbk("引用的表面"), "");
  EXPECT_TRUE(clip->GetSurface()->IsEmpty());
  EXPECT_EQ(clip->GetSurface()->GetName(), "");
  // The list still holds the clip's surface object; only its content and name have changed.
  EXPECT_EQ(surfaces.TryGet(""), clip->GetSurface());
  EXPECT_FALSE(surfaces.Contains("grid.png"));
}

}  // namespace
