#include "graphics/GraphicInter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/TextCodec.h"

namespace {

// A canvas that draws nothing and writes down the lines it is asked for.
class LineLog : public AbstractCanvas {
 public:
  std::vector<TRect> lines;  // (X1, Y1, X2, Y2) of each DrawLine
  void TextOut(int32_t, int32_t, const std::string&, TARGBColor32) override {}
  void TextOutClipped(int32_t, int32_t, const TRect&, const std::string&, TARGBColor32) override {}
  void TextRect(const TRect&, uint32_t, const std::string&, TARGBColor32) override {}
  TYFont* GetFont() override { return nullptr; }
  void SetFont(const TYFont&) override {}
  void DrawSurface(AbstractSurface&, int32_t, int32_t, uint8_t) override {}
  void StretchDrawSurface(AbstractSurface&, const TRect&, const TRect&, uint8_t) override {}
  void RotateCW(AbstractSurface&) override {}
  void Rotate180(AbstractSurface&) override {}
  void RotateCCW(AbstractSurface&) override {}
  void Clear(TARGBColor32, bool) override {}
  void FillRect(const TRect&, TARGBColor32, bool) override {}
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32) override {
    lines.push_back({x1, y1, x2, y2});
  }
  void DrawBevel(const TRect&, int32_t) override {}
  void TextExtent(const std::string&, TSize& size) override { size = {}; }
};

// A surface of a size only, which logs what is asked of it.
class MemorySurface : public AbstractSurface {
 public:
  int32_t width = 0, height = 0;
  std::vector<std::string> log;
  LineLog canvas;

  void Assign(AbstractSurface&) override {}
  int32_t GetWidth() override { return width; }
  int32_t GetHeight() override { return height; }
  void SetWidth(int32_t w) override {
    log.push_back("width " + std::to_string(w));
    resize(w, height);
  }
  void SetHeight(int32_t h) override {
    log.push_back("height " + std::to_string(h));
    resize(width, h);
  }
  bool IsOpaqueAt(int32_t, int32_t, int32_t) override { return false; }
  void LoadFromFile(const std::string& name, int32_t rows, int32_t cols) override {
    log.push_back("load " + name + " " + std::to_string(rows) + "x" + std::to_string(cols));
  }
  void SaveToFile(const std::string&) override {}
  AbstractCanvas& GetCanvas() override { return canvas; }

  void resize(int32_t w, int32_t h) {
    width = w;
    height = h;
  }
};

TEST(Opacity, AlphaTimesFactorRoundsHalvesToEven) {
  struct Case {
    uint32_t alpha;
    float opacity;
    uint8_t result;
  };
  const Case cases[] = {
      {255, 1.0f, 255}, {255, 0.5f, 128},  // 127.5 goes to the even neighbour
      {5, 0.5f, 2},     {3, 0.5f, 2},      {7, 0.5f, 4},   {200, 0.25f, 50},
      {255, 0.0f, 0},   {0, 1.0f, 0},      {200, 2.0f, 255},  // never past a byte
      {100, -1.0f, 0},  {100, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpacityAlpha(c.alpha, c.opacity), c.result) << c.alpha << " x " << c.opacity;
  }
  EXPECT_EQ(OpacityColor(0xFF123456, 0.5f), 0x80123456u);
  EXPECT_EQ(OpacityColor(0x00FFFFFF, 0.5f), 0x00FFFFFFu);
}

TEST(AbstractSurface, StartsOpaqueAutoScaledAtFullOpacity) {
  MemorySurface surface;
  EXPECT_FALSE(surface.GetTransparent());
  EXPECT_TRUE(surface.AutoScale);
  EXPECT_EQ(surface.Opacity, 1.0f);
  EXPECT_FALSE(surface.IsConstant());
  EXPECT_TRUE(surface.IsEmpty());
  EXPECT_EQ(surface.GetFileName(), "");
}

TEST(AbstractSurface, ClearDropsPixelsHeightFirstAndKeepsTheFileName) {
  MemorySurface surface;
  surface.resize(4, 3);
  surface.SetFileName("pic\\card.png");
  EXPECT_FALSE(surface.IsEmpty());
  surface.log.clear();
  surface.Clear();
  EXPECT_EQ(surface.log, (std::vector<std::string>{"height 0", "width 0"}));
  EXPECT_TRUE(surface.IsEmpty());
  EXPECT_EQ(surface.GetFileName(), "pic\\card.png");
}

TEST(AbstractSurface, FileNameReloadsOnlyALoadedSurfaceAsOneCell) {
  MemorySurface surface;
  surface.SetFileName("a.png");
  EXPECT_TRUE(surface.log.empty());
  surface.resize(0, 5);  // no width: still empty
  surface.SetFileName("b.png");
  EXPECT_TRUE(surface.log.empty());
  surface.resize(2, 2);
  surface.SetFileName("c.png");
  surface.LoadForGrid(4, 13);
  EXPECT_EQ(surface.log, (std::vector<std::string>{"load c.png 1x1", "load c.png 4x13"}));
  surface.SetAliasName("other");
  EXPECT_EQ(surface.GetAliasName(), "other");
}

TEST(AbstractSurface, PropertyFaceListsAndRoundTrips) {
  MemorySurface surface;
  surface.resize(3, 2);
  IPropertyObject& view = surface;
  const std::string names[] = {Gbk("名称"), Gbk("是否透明"), Gbk("图片文件名"), Gbk("宽度"), Gbk("高度")};
  ASSERT_EQ(view.GetPropCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(view.GetPropName(i), names[i]) << i;
  EXPECT_EQ(view.GetPropName(5), names[0]);
  EXPECT_EQ(view.GetPropKind(names[0]), TPropKind::Text);
  EXPECT_EQ(view.GetPropKind(names[1]), TPropKind::Text);
  EXPECT_EQ(view.GetPropKind(names[2]), TPropKind::FileName);
  EXPECT_EQ(view.GetPropKind(names[3]), TPropKind::Number);
  EXPECT_EQ(view.GetPropKind(names[4]), TPropKind::Number);

  EXPECT_EQ(view.GetPropValue(names[1]), "False");
  surface.SetTransparent(true);
  EXPECT_EQ(view.GetPropValue(names[1]), "True");
  EXPECT_EQ(view.GetPropValue(names[3]), "3");
  EXPECT_EQ(view.GetPropValue(names[4]), "2");

  view.SetPropValue(names[0], "Back[1]");
  view.SetPropValue(names[1], "false");
  view.SetPropValue(names[3], "7");
  view.SetPropValue(names[4], "-1");
  view.SetPropValue(names[2], "pic\\back.png");
  EXPECT_EQ(surface.GetName(), "Back[1]");
  EXPECT_FALSE(surface.GetTransparent());
  EXPECT_EQ(surface.width, 7);
  EXPECT_EQ(surface.height, -1);  // the surface decides what a size means
  EXPECT_EQ(surface.GetFileName(), "pic\\back.png");
  EXPECT_EQ(view.GetPropValue(names[2]), "pic\\back.png");
}

TEST(AbstractSurface, MalformedPropertyTextChangesNothing) {
  MemorySurface surface;
  surface.resize(3, 2);
  surface.SetTransparent(true);
  const std::string transparent = Gbk("是否透明"), width = Gbk("宽度");
  for (const char* text : {"", "yes", "Tru", "1.5", "99999999999"}) {
    surface.SetPropValue(transparent, text);
    surface.SetPropValue(width, text);
  }
  EXPECT_TRUE(surface.GetTransparent());
  EXPECT_EQ(surface.width, 3);
  surface.SetPropValue(transparent, "0");
  EXPECT_FALSE(surface.GetTransparent());
  surface.SetPropValue(transparent, "TRUE");
  EXPECT_TRUE(surface.GetTransparent());
}

TEST(AbstractSurface, ChecksAcceptFlagAndFileButLeaveSizesToTheNameRule) {
  MemorySurface surface;
  struct Case {
    std::string prop, value;
    bool ok;
  };
  const Case cases[] = {
      {Gbk("是否透明"), "anything", true}, {Gbk("图片文件名"), "", true},
      {Gbk("宽度"), "12", false},          {Gbk("高度"), "12", false},
      {Gbk("名称"), "Card[2]", true},      {Gbk("名称"), "2Card", false},
  };
  for (const Case& c : cases) {
    std::string value = c.value;
    EXPECT_EQ(surface.CheckPropValue(c.prop, value), c.ok) << c.value;
  }
}

TEST(DrawFrame, FourLinesAlongTheInsideOfTheRectangle) {
  LineLog canvas;
  DrawFrame(canvas, {2, 3, 10, 8}, WhiteColor32);
  EXPECT_EQ(canvas.lines, (std::vector<TRect>{{2, 3, 10, 3}, {9, 3, 9, 8}, {2, 7, 10, 7}, {2, 3, 2, 8}}));
}

TEST(AbstractCanvas, DefaultsDrawNothingAndGiveNoPixels) {
  LineLog canvas;
  TPixelsBuf buf{reinterpret_cast<void*>(1), 4, 1, 1};
  canvas.GetPixelsBuf(buf);
  EXPECT_EQ(buf.Bits, nullptr);
  EXPECT_EQ(buf.Width, 0);
  canvas.GetSubPixelsBuf({0, 0, 5, 5}, buf);
  EXPECT_EQ(buf.Width, 0);
  EXPECT_EQ(buf.Height, 0);
}

}  // namespace
