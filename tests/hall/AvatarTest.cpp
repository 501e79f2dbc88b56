// Avatars stacked from layer files the tests write: each layer a flat colour in its own
// region, so every pixel of the composite tells which layer won.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "graphics/ScreenScale.h"
#include "hall/PlayerVisualize.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/TempFolder.h"
#include "tools/writers/BmpWriter.h"
#include "tools/writers/FhEncoder.h"

namespace {

constexpr uint32_t kBlue = 0xFF2040E0, kRed = 0xFFE02020, kGreen = 0xFF20C040, kYellow = 0xFFE0E020,
                   kMagenta = 0xFFE020E0;

struct TLayerArt {
  int32_t Width, Height;
  TRect Fill;  // the coloured part; the rest is transparent
  uint32_t Colour;
};

std::vector<uint32_t> pixelsOf(const TLayerArt& art) {
  std::vector<uint32_t> pixels(static_cast<size_t>(art.Width) * art.Height, 0);
  for (int32_t y = art.Fill.Top; y < art.Fill.Bottom; ++y)
    for (int32_t x = art.Fill.Left; x < art.Fill.Right; ++x) pixels[static_cast<size_t>(y) * art.Width + x] = art.Colour;
  return pixels;
}

std::string fhFile(const TLayerArt& art) { return EncodeFh({art.Width, art.Height, pixelsOf(art)}); }

std::string pngFile(const TLayerArt& art) {
  TPngFixture f;
  f.Width = static_cast<uint32_t>(art.Width);
  f.Height = static_cast<uint32_t>(art.Height);
  f.ColorType = PNG_COLOR_TYPE_RGBA;
  for (uint32_t p : pixelsOf(art)) {
    f.Rows.push_back(static_cast<uint8_t>(p >> 16));
    f.Rows.push_back(static_cast<uint8_t>(p >> 8));
    f.Rows.push_back(static_cast<uint8_t>(p));
    f.Rows.push_back(static_cast<uint8_t>(p >> 24));
  }
  return WritePng(f);
}

// A 24-bit bitmap of the colour; its top-left pixel is black, the key colour a transparent
// bitmap leaves out.
std::string bmpFile(int32_t width, int32_t height, uint32_t colour) {
  TBmpLayout spec;
  spec.Width = width;
  spec.Height = height;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<uint32_t> row(width, colour & 0xFFFFFF);
    if (y == height - 1) row[0] = 0;  // rows are stored bottom-up
    spec.Rows.push_back(PackBgr24(row));
  }
  return BuildBmp(spec);
}

uint32_t pixelAt(AbstractSurface& s, int32_t x, int32_t y) { return *GetPixelPtr(SurfacePixels(s), x, y); }

// The layer folder is the avatar folder for the test's life.
class AvatarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenScale(1.0L);
    saved_ = LocalCfg.VisualizePath;
    LocalCfg.VisualizePath = folder.Path().string() + "/";
  }
  void TearDown() override { LocalCfg.VisualizePath = saved_; }

  TTempFolder folder;

 private:
  std::string saved_;
};

TEST_F(AvatarTest, LayersStackBackHairBodyHeadFrontHairDecorationFromEveryFileKind) {
  folder.Write("houhair1_bmp.fh", fhFile({40, 50, {0, 0, 40, 20}, kBlue}));
  folder.Write("BigBody2.png", pngFile({40, 50, {0, 25, 40, 50}, kRed}));
  folder.Write("head3.png", pngFile({40, 50, {10, 10, 30, 30}, kGreen}));
  folder.Write("QianHair4_png.fh", fhFile({40, 50, {10, 0, 30, 15}, kYellow}));
  folder.Write("BigDecorate5.bmp", bmpFile(10, 5, kMagenta));
  const TVisualizeInfo record{3, 4, 1, 2, 5};

  AbstractSprite target;
  PlayerVisualizeFactory().Compose(target, record);
  ASSERT_EQ(target.GetChildren().Count(), 5);
  EXPECT_EQ(target.GetWidth(), 40);  // the body's size
  EXPECT_EQ(target.GetHeight(), 50);

  std::unique_ptr<AbstractSurface> flat = RenderVisualize(record);
  ASSERT_EQ(flat->GetWidth(), 40);
  ASSERT_EQ(flat->GetHeight(), 50);
  EXPECT_TRUE(flat->GetTransparent());
  struct {
    int32_t X, Y;
    uint32_t Colour;
  } const probes[] = {
      {35, 5, kBlue},      // back hair alone
      {35, 40, kRed},      // body
      {20, 20, kGreen},    // head over the back hair
      {20, 27, kGreen},    // head over the body
      {20, 12, kYellow},   // front hair over the head
      {2, 2, kMagenta},    // decoration over the back hair
      {35, 22, 0},         // no layer: transparent
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(testing::Message() << "(" << p.X << "," << p.Y << ")");
    if (p.Colour == 0)
      EXPECT_EQ(pixelAt(*flat, p.X, p.Y) >> 24, 0u);
    else
      EXPECT_EQ(pixelAt(*flat, p.X, p.Y), p.Colour);
  }
}

TEST_F(AvatarTest, TheTargetTakesTheSizeOfTheFirstFilledSlotBodyHeadHairDecoration) {
  folder.Write("BigBody1.png", pngFile({30, 60, {0, 0, 1, 1}, kRed}));
  folder.Write("head1.png", pngFile({50, 20, {0, 0, 1, 1}, kGreen}));
  folder.Write("houhair1.png", pngFile({70, 10, {0, 0, 1, 1}, kBlue}));
  folder.Write("QianHair1.png", pngFile({11, 13, {0, 0, 1, 1}, kYellow}));
  folder.Write("BigDecorate1.png", pngFile({17, 19, {0, 0, 1, 1}, kMagenta}));
  struct {
    TVisualizeInfo Record;
    int32_t Children, Width, Height;
  } const cases[] = {
      {{1, 1, 1, 1, 1}, 5, 30, 60},   // body first
      {{1, 1, 1, 0, 1}, 4, 50, 20},   // then the head
      {{0, 1, 1, 0, 1}, 3, 11, 13},   // then the hair slot, where the front hair replaced the back hair
      {{0, 0, 1, 0, 1}, 2, 70, 10},   // the back hair alone fills the slot
      {{0, 0, 0, 0, 1}, 1, 17, 19},   // only the decoration
      {{0, -1, 0, -7, 2}, 0, 7, 9},   // nothing found: the target keeps its size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
    AbstractSprite target;
    target.SetWidth(7);
    target.SetHeight(9);
    PlayerVisualizeFactory().Compose(target, c.Record);
    EXPECT_EQ(target.GetChildren().Count(), c.Children);
    EXPECT_EQ(target.GetWidth(), c.Width);
    EXPECT_EQ(target.GetHeight(), c.Height);
  }
  // No layer at all: the flat picture has a new empty sprite's size.
  std::unique_ptr<AbstractSurface> none = RenderVisualize({});
  EXPECT_EQ(none->GetWidth(), 0);
  EXPECT_EQ(none->GetHeight(), 0);
  EXPECT_EQ(RoundAvatar(*RenderAvatarFace({}, 85, 85), -1).GetWidth(), 0);
}

TEST_F(AvatarTest, FileKindsAreTriedInOrderOnDiskOnly) {
  folder.Write("head1_bmp.fh", fhFile({4, 4, {0, 0, 4, 4}, kGreen}));
  folder.Write("head1.png", pngFile({4, 4, {0, 0, 4, 4}, kRed}));
  folder.Write("head2_png.fh", fhFile({4, 4, {0, 0, 4, 4}, kGreen}));
  folder.Write("head2.bmp", bmpFile(4, 4, kRed));
  folder.Write("head3.png", pngFile({4, 4, {0, 0, 4, 4}, kGreen}));
  folder.Write("head3.bmp", bmpFile(4, 4, kRed));
  const std::string base = LocalCfg.VisualizePath;
  EXPECT_EQ(AvatarLayerFile(kVisualizeHeadName, 1), base + "head1_bmp.fh");
  EXPECT_EQ(AvatarLayerFile(kVisualizeHeadName, 2), base + "head2_png.fh");
  EXPECT_EQ(AvatarLayerFile(kVisualizeHeadName, 3), base + "head3.png");
  EXPECT_EQ(AvatarLayerFile(kVisualizeHeadName, 4), "");
  EXPECT_EQ(AvatarLayerFile(kVisualizeHeadName, 0), "");
  EXPECT_EQ(AvatarLayerFile(kVisualizeHeadName, -1), "");
  for (int32_t n = 1; n <= 3; ++n) {
    std::unique_ptr<AbstractSurface> flat = RenderVisualize({n, 0, 0, 0, 0});
    ASSERT_EQ(flat->GetWidth(), 4);
    EXPECT_EQ(pixelAt(*flat, 1, 1), kGreen) << n;
  }
}

TEST_F(AvatarTest, AnEmptyAvatarFolderMeansTheProgramFolder) {
  LocalCfg.VisualizePath.clear();
  const std::filesystem::path saved = ProgramFolder();
  SetProgramFolder(folder.Path());
  folder.Write("BigBody9.png", pngFile({4, 4, {0, 0, 4, 4}, kRed}));
  EXPECT_EQ(AvatarLayerFile(kVisualizeBodyName, 9), (folder.Path() / "BigBody9.png").string());
  SetProgramFolder(saved);
}

TEST_F(AvatarTest, ALayerThatCannotBeReadIsLeftOutAndLoggedOnce) {
  folder.Write("head7_bmp.fh", "this is no picture at all");
  folder.Write("BigBody7.png", pngFile({6, 8, {0, 0, 6, 8}, kRed}));
  std::vector<std::string> lines;
  SetDebugOutputHook([&](std::string_view line) { lines.emplace_back(line); });
  for (int round = 0; round < 3; ++round) {
    AbstractSprite target;
    ASSERT_NO_THROW(PlayerVisualizeFactory().Compose(target, {7, 0, 0, 7, 0}));
    EXPECT_EQ(target.GetChildren().Count(), 1);  // the body alone
    EXPECT_EQ(target.GetWidth(), 6);
  }
  SetDebugOutputHook({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("head7_bmp.fh"), std::string::npos);
}

// 120 x 155 to 85 x 85: L = 14, R = 106, half = 46, T = 4, B = 96. The picture is green
// exactly there and red around it, so a crop one pixel off brings red into the edge.
TEST_F(AvatarTest, TheFaceCropReadsItsRectangleOfThePicture) {
  std::unique_ptr<AbstractSurface> source = GraphicFactory().CreateSurface();
  source->SetWidth(120);
  source->SetHeight(155);
  source->GetCanvas().Clear(kRed, false);
  source->GetCanvas().FillRect({14, 4, 106, 96}, kGreen, false);
  std::unique_ptr<AbstractSurface> face = CropAvatarFace(*source, 85, 85);
  ASSERT_EQ(face->GetWidth(), 85);
  ASSERT_EQ(face->GetHeight(), 85);
  // The same crop of an all-green picture: any red read from beside the rectangle differs.
  std::unique_ptr<AbstractSurface> green = GraphicFactory().CreateSurface();
  green->SetWidth(120);
  green->SetHeight(155);
  green->GetCanvas().Clear(kGreen, false);
  std::unique_ptr<AbstractSurface> greenFace = CropAvatarFace(*green, 85, 85);
  for (int32_t y = 0; y < 85; ++y)
    for (int32_t x = 0; x < 85; ++x) {
      ASSERT_EQ(pixelAt(*face, x, y), pixelAt(*greenFace, x, y)) << x << "," << y;
      ASSERT_LT((pixelAt(*face, x, y) >> 16) & 0xFF, 0x30u) << x << "," << y;
    }
  // One row more above would bring red in: the rectangle is exact.
  source->GetCanvas().FillRect({14, 4, 106, 5}, kRed, false);
  std::unique_ptr<AbstractSurface> redTop = CropAvatarFace(*source, 85, 85);
  EXPECT_GT((pixelAt(*redTop, 40, 0) >> 16) & 0xFF, 0x80u);

  // Without a width or height there is nothing to divide by: an empty face.
  for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{0, 85}, {85, 0}, {-3, 10}, {10, -1}}) {
    std::unique_ptr<AbstractSurface> none = CropAvatarFace(*source, w, h);
    EXPECT_EQ(none->GetWidth(), 0) << w << "x" << h;
    EXPECT_EQ(none->GetHeight(), 0) << w << "x" << h;
  }
  // An empty picture gives an empty face.
  std::unique_ptr<AbstractSurface> empty = GraphicFactory().CreateSurface();
  EXPECT_EQ(CropAvatarFace(*empty, 85, 85)->GetWidth(), 0);
  // Far taller than wide asks for rows beyond the picture; only its own rows are read.
  std::unique_ptr<AbstractSurface> tall = CropAvatarFace(*source, 10, 400);
  EXPECT_EQ(tall->GetHeight(), 400);
}

// The rounding rule written out: d = 768 r + 576, pixels within r of two edges fade by how
// far they lie outside the corner circle.
uint32_t expectedAlpha(int32_t w, int32_t h, int32_t r, int32_t i, int32_t j, uint32_t a) {
  if (!(i <= r || i + r >= h) || !(j <= r || j + r >= w)) return a;
  const int64_t g = std::min(i, h - 1 - i), e = std::min(j, w - 1 - j);
  const int64_t k = int64_t{r} * r - (r - g) * (r - g);
  const int64_t q = (r - e) * (r - e) - k;
  const int64_t d = 768 * int64_t{r} + 576;
  if (q <= 0) return a;
  if (q * 256 >= d) return 0;
  return static_cast<uint32_t>(a - ((q * a * ((int64_t{1} << 28) / d)) >> 20));
}

TEST_F(AvatarTest, RoundCornersFadesEachPixelByTheFormula) {
  for (const auto& [size, radius] : std::vector<std::pair<int32_t, int32_t>>{{9, 4}, {9, 2}, {85, 42}, {85, 10}}) {
    SCOPED_TRACE(testing::Message() << size << " r " << radius);
    std::unique_ptr<AbstractSurface> s = GraphicFactory().CreateSurface();
    s->SetWidth(size);
    s->SetHeight(size);
    const TPixelsBuf buf = SurfacePixels(*s);
    auto original = [](int32_t x, int32_t y) {
      return (static_cast<uint32_t>(255 - (x * 7 + y * 3) % 97) << 24) | 0x00336699u;
    };
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) *GetPixelPtr(buf, x, y) = original(x, y);
    RoundCorners(*s, radius, 0, size);
    EXPECT_TRUE(s->GetTransparent());
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        const uint32_t p = *GetPixelPtr(buf, x, y);
        ASSERT_EQ(p >> 24, expectedAlpha(size, size, radius, y, x, original(x, y) >> 24)) << x << "," << y;
        ASSERT_EQ(p & 0xFFFFFF, 0x336699u);
      }
  }
  // The whole square becomes a disc with RoundAvatar's default radius: corners clear, centre kept.
  std::unique_ptr<AbstractSurface> s = GraphicFactory().CreateSurface();
  s->SetWidth(85);
  s->SetHeight(85);
  s->GetCanvas().Clear(0xFF102030, false);
  RoundAvatar(*s, -1);
  EXPECT_EQ(pixelAt(*s, 0, 0) >> 24, 0u);
  EXPECT_EQ(pixelAt(*s, 84, 84) >> 24, 0u);
  EXPECT_EQ(pixelAt(*s, 42, 42), 0xFF102030u);
  EXPECT_EQ(pixelAt(*s, 42, 0), 0xFF102030u);
  // Rows outside [first, end) stay as they were.
  s->GetCanvas().Clear(0xFF102030, false);
  RoundCorners(*s, 42, 10, 20);
  EXPECT_EQ(pixelAt(*s, 0, 0), 0xFF102030u);
  EXPECT_EQ(pixelAt(*s, 0, 15) >> 24, 0u);
}

}  // namespace
