/*
 * Checks opacity arithmetic, surface properties, frames, picture rotation and the views whose
 * canvas can report drawing instead of doing it. MemorySurface and LogCanvas supply plain pixel
 * memory and a log; PaintSurface and PaintCanvas build on them and draw with the library's real
 * operations. Recording ties a view to a list of reported rectangles, which fixed cases compare
 * with worked numbers. The last test sends the same random operation to a painting canvas and a
 * recording one, then checks that the pixels changed by the first lie inside the rectangles
 * reported by the second.
 */
#include "graphics/GraphicInter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <limits>
#include <vector>

#include "graphics/Y_Draw.h"
#include "graphics/Y_DrawText.h"
#include "graphics/Y_Graphic.h"
#include "platform/TextCodec.h"

namespace {

// Declared early because the two classes need each other: the canvas stores a pointer to the
// surface, and the surface holds a canvas by value. For the same reason the canvas's GetPixelsBuf
// is defined after both.
class MemorySurface;

// A canvas that draws nothing itself: it writes down the lines it is asked for, hands out
// its surface's memory and measures text at 6 x 12 pixels a byte.
class LogCanvas : public AbstractCanvas {
 public:
  explicit LogCanvas(MemorySurface* surface = nullptr) : surface_(surface) {}
  std::vector<TRect> lines;  // (X1, Y1, X2, Y2) of each DrawLine
  void TextOut(int32_t, int32_t, const std::string&, TARGBColor32) override {}
  void TextOutClipped(int32_t, int32_t, const TRect&, const std::string&, TARGBColor32) override {}
  void TextRect(const TRect&, uint32_t, const std::string&, TARGBColor32) override {}
  TYFont* GetFont() override { return nullptr; }
  void SetFont(const TYFont&) override {}
  void DrawSurface(AbstractSurface&, int32_t, int32_t, uint8_t) override {}
  void StretchDrawSurface(AbstractSurface&, const TRect&, const TRect&, uint8_t) override {}
  void Clear(TARGBColor32, bool) override {}
  void FillRect(const TRect&, TARGBColor32, bool) override {}
  // The ends are kept exactly as passed, neither sorted nor widened, so tests can see the order
  // and direction of the lines.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32) override {
    lines.push_back({x1, y1, x2, y2});
  }
  void DrawBevel(const TRect&, int32_t) override {}
  // Counts bytes, not characters: "abc" is 18 x 12 and a two-byte GBK character is 12 wide. Empty
  // text is 0 x 0 rather than 0 x 12.
  void TextExtent(const std::string& text, TSize& size) override {
    size = text.empty() ? TSize{} : TSize{6 * static_cast<int32_t>(text.size()), 12};
  }
  void GetPixelsBuf(TPixelsBuf& buf) override;

 private:
  // Borrowed, and null for a canvas without a surface, which then hands out an empty buffer.
  MemorySurface* surface_;
};

// A surface over its own pixel memory (top-down rows) that logs what is asked of it.
class MemorySurface : public AbstractSurface {
 public:
  // Rows follow each other without padding, width pixels apiece. The vector is empty whenever a
  // side is zero or negative.
  std::vector<TARGBColor32> pixels;
  int32_t width = 0, height = 0;
  // Filled by SetWidth, SetHeight and LoadFromFile. The plain resize leaves it alone, so tests can
  // prepare a surface without log entries.
  std::vector<std::string> log;
  // The canvas remembers this object's address, so a surface must stay where it was built: a
  // copy's canvas would still lead to the first surface.
  LogCanvas canvas{this};

  MemorySurface() = default;
  MemorySurface(int32_t w, int32_t h) { resize(w, h); }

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
  // The alpha must exceed the threshold, not just reach it. It is compared as a signed number, so
  // a threshold of -1 accepts even alpha 0 and leaves the bounds as the sole reason for a no.
  bool IsOpaqueAt(int32_t x, int32_t y, int32_t threshold) override {
    return x >= 0 && y >= 0 && x < width && y < height &&
           static_cast<int32_t>(AlphaOf(at(x, y))) > threshold;
  }
  void LoadFromFile(const std::string& name, int32_t rows, int32_t cols) override {
    log.push_back("load " + name + " " + std::to_string(rows) + "x" + std::to_string(cols));
  }
  void SaveToFile(const std::string&) override {}
  AbstractCanvas& GetCanvas() override { return canvas; }

  // Wipes the picture even when the size stays the same. A negative side is stored as given but
  // gets no pixels, and widening to size_t before multiplying keeps the product from overflowing
  // an int.
  void resize(int32_t w, int32_t h) {
    width = w;
    height = h;
    pixels.assign(w > 0 && h > 0 ? static_cast<size_t>(w) * h : 0, 0);
  }
  // Does no bounds check, so the caller must stay inside width and height.
  TARGBColor32& at(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
  // The pitch is in bytes, 4 for each pixel. The pointer is good until the next resize, so buffers
  // are fetched afresh rather than kept.
  TPixelsBuf buf() {
    if (pixels.empty()) return {};
    return {pixels.data(), width * 4, width, height};
  }
};

void LogCanvas::GetPixelsBuf(TPixelsBuf& buf) { buf = surface_ != nullptr ? surface_->buf() : TPixelsBuf{}; }

TEST(Opacity, AlphaTimesFactorRoundsHalvesToEven) {
  struct Case {
    uint32_t alpha;
    float opacity;
    uint8_t result;
  };
  // Ties show the rounding: 5 x 0.5 = 2.5 goes down to 2, while 3 x 0.5 = 1.5 goes up to 2 and 7 x
  // 0.5 = 3.5 up to 4. Results outside a byte are limited, 200 x 2 = 400 to 255 and -100 to 0, and
  // a factor that is not a number gives 0.
  const Case cases[] = {
      {255, 1.0f, 255}, {255, 0.5f, 128},  // 127.5 goes to the even neighbour
      {5, 0.5f, 2},     {3, 0.5f, 2},      {7, 0.5f, 4},   {200, 0.25f, 50},
      {255, 0.0f, 0},   {0, 1.0f, 0},      {200, 2.0f, 255},  // never past a byte
      {100, -1.0f, 0},  {100, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpacityAlpha(c.alpha, c.opacity), c.result) << c.alpha << " x " << c.opacity;
  }
  // Just the top byte is scaled, 0xFF to 0x80; the three colour channels pass through unchanged.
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
  // Setting the file name on a 4 x 3 surface has already logged a reload, which must go before the
  // calls made by Clear are compared.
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
  // With pixels present, a new name loads the file at once as a 1 x 1 grid. LoadForGrid then loads
  // the same name again with the grid it is given.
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
  // Property names are GBK bytes, so the tests convert their literals before comparing or looking
  // anything up.
  const std::string names[] = {Gbk("名称"), Gbk("是否透明"), Gbk("图片文件名"), Gbk("宽度"), Gbk("高度")};
  ASSERT_EQ(view.GetPropCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(view.GetPropName(i), names[i]) << i;
  // An index past the end answers with the first name instead of failing.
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
  // Lower case is accepted when writing, although reading the flag gives "True" or "False".
  view.SetPropValue(names[3], "7");
  // The property passes the negative number straight on to SetHeight and does not limit it.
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
  // These texts are invalid both as a flag and as a size. "Tru" shows that part of a word is not
  // enough, and 99999999999 is past the largest 32-bit integer, 2147483647.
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

TEST(AbstractSurface, SizesReadByTheSharedNumberRule) {
  MemorySurface surface;
  surface.resize(3, 2);
  // A leading "+" reads as it does for a sprite's size; blanks do not.
  surface.SetPropValue(Gbk("宽度"), "+5");
  EXPECT_EQ(surface.width, 5);
  surface.SetPropValue(Gbk("高度"), " 4");
  EXPECT_EQ(surface.height, 2);
  // The flag also reads numbers by the same rule, so "+1" turns on what was off in a new surface.
  surface.SetPropValue(Gbk("是否透明"), "+1");
  EXPECT_TRUE(surface.GetTransparent());
}

// Checking and setting follow different rules: "12" is refused as a width here, although
// SetPropValue takes plain numbers for the same property. The check treats sizes like names, and
// "2Card" shows that a name may not begin with a digit.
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
    // The table is const, so the check is given a writable copy.
    std::string value = c.value;
    EXPECT_EQ(surface.CheckPropValue(c.prop, value), c.ok) << c.value;
  }
}

TEST(DrawFrame, FourLinesAlongTheInsideOfTheRectangle) {
  LogCanvas canvas;
  DrawFrame(canvas, {2, 3, 10, 8}, WhiteColor32);
  // Right and Bottom lie just outside the rectangle, so the right side is drawn at x = 10 - 1 = 9
  // and the bottom at y = 8 - 1 = 7. The order is top, right, bottom, left.
  EXPECT_EQ(canvas.lines, (std::vector<TRect>{{2, 3, 10, 3}, {9, 3, 9, 8}, {2, 7, 10, 7}, {2, 3, 2, 8}}));
}

TEST(AbstractCanvas, DefaultsDrawNothingAndGiveNoPixels) {
  struct Bare : LogCanvas {
    // Names the base version explicitly, because LogCanvas has an override of its own that would
    // otherwise answer.
    void GetPixelsBuf(TPixelsBuf& buf) override { AbstractCanvas::GetPixelsBuf(buf); }
  } canvas;
  // Starts with a pointer that is not null, so the test fails if the default leaves the buffer
  // untouched. The pointer is never read through.
  TPixelsBuf buf{reinterpret_cast<void*>(1), 4, 1, 1};
  canvas.GetPixelsBuf(buf);
  EXPECT_EQ(buf.Bits, nullptr);
  EXPECT_EQ(buf.Width, 0);
  canvas.GetSubPixelsBuf({0, 0, 5, 5}, buf);
  EXPECT_EQ(buf.Width, 0);
  EXPECT_EQ(buf.Height, 0);
}

// ---- Views and the recording canvas ---------------------------------------------------

// A recording view of a source, with every report written down.
struct Recording {
  // Declared before the view, since members are built in this order and the view is given the
  // source's address.
  MemorySurface source{40, 30};
  VConstPixelsSurface view;
  std::vector<TRect> reports;

  // The default rectangle makes a view of 25 - 5 = 20 by 20 - 4 = 16 pixels, hence the {0, 0, 20,
  // 16} reported for whole-view operations. The handler captures this object's address, so a
  // Recording must not be copied or moved.
  explicit Recording(TRect rect = {5, 4, 25, 20}) : view(&source, rect) {
    view.GetConstCanvas().SetOnChange([this](AbstractSurface* surface, const TRect& r) {
      // Reports name the view as the changed surface, not the source behind it.
      EXPECT_EQ(surface, &view);
      reports.push_back(r);
    });
  }
  AbstractCanvas& canvas() { return view.GetCanvas(); }
};

// Reports use the view's own coordinates and are not cut to its edges: a surface drawn at x = -2
// is reported from -2. Plain and added surfaces at alpha 0 report nothing, but tinted ones still
// do, even with a clear colour.
TEST(ConstPixelsView, ReportsTheRectangleEachOperationWouldTouch) {
  MemorySurface src(7, 3);
  struct Case {
    const char* what;
    std::function<void(AbstractCanvas&)> draw;
    // A line includes its end pixel and its corners are sorted, so (5, 9) to (2, 3) gives {2, 3,
    // 6, 10}. That is why the frame reports four rectangles, some reaching one pixel past its own
    // edge. A fill is skipped when both sides are zero, not when just one is.
    std::vector<TRect> expected;
  };
  // Text sizes come from LogCanvas: "abc" at (2, 3) is 18 x 12 and ends at (20, 15). In a
  // rectangle 31 wide, "ab" takes 12 and is centred at (31 - 12) / 2 = 9; in a height of 20 it
  // starts at (20 - 12) / 2 = 4. Text larger than its rectangle is reported as the rectangle.
  const std::vector<Case> cases = {
      {"text", [](AbstractCanvas& c) { c.TextOut(2, 3, "abc", 0xFF000000); }, {{2, 3, 20, 15}}},
      {"invisible text", [](AbstractCanvas& c) { c.TextOut(2, 3, "abc", 0x00FFFFFF); }, {}},
      {"empty text", [](AbstractCanvas& c) { c.TextOut(2, 3, "", 0xFF000000); }, {}},
      {"clipped text",
       [](AbstractCanvas& c) { c.TextOutClipped(2, 3, {0, 0, 10, 9}, "abc", 0x01000000); },
       {{2, 3, 10, 9}}},
      {"text clipped away",
       [](AbstractCanvas& c) { c.TextOutClipped(2, 3, {30, 0, 40, 9}, "abc", 0xFF000000); }, {}},
      {"text in a rectangle",
       [](AbstractCanvas& c) { c.TextRect({0, 0, 30, 20}, 0, "ab", 0xFF000000); }, {{0, 4, 12, 16}}},
      {"centred text", [](AbstractCanvas& c) { c.TextRect({0, 0, 31, 20}, 1, "ab", 0xFF000000); },
       {{9, 4, 21, 16}}},
      {"right-aligned text",
       [](AbstractCanvas& c) { c.TextRect({0, 0, 30, 20}, 2, "ab", 0xFF000000); }, {{18, 4, 30, 16}}},
      {"text wider than its rectangle",
       [](AbstractCanvas& c) { c.TextRect({0, 0, 10, 6}, 1, "abcd", 0xFF000000); }, {{0, 0, 10, 6}}},
      {"surface", [&](AbstractCanvas& c) { c.DrawSurface(src, -2, 1, 1); }, {{-2, 1, 5, 4}}},
      {"surface at alpha 0", [&](AbstractCanvas& c) { c.DrawSurface(src, 0, 0, 0); }, {}},
      {"added surface", [&](AbstractCanvas& c) { c.AddDrawSurface(src, 3, 3, 255); }, {{3, 3, 10, 6}}},
      {"added surface at alpha 0", [&](AbstractCanvas& c) { c.AddDrawSurface(src, 3, 3, 0); }, {}},
      {"stretched",
       [&](AbstractCanvas& c) { c.StretchDrawSurface(src, {0, 0, 7, 3}, {1, 2, 30, 40}, 9); },
       {{1, 2, 30, 40}}},
      {"stretched at alpha 0",
       [&](AbstractCanvas& c) { c.StretchDrawSurface(src, {0, 0, 7, 3}, {1, 2, 30, 40}, 0); }, {}},
      {"stretched added",
       [&](AbstractCanvas& c) { c.StretchAddDrawSurface(src, {0, 0, 1, 1}, {0, 0, 2, 2}, 1); },
       {{0, 0, 2, 2}}},
      {"tinted at alpha 0",
       [&](AbstractCanvas& c) { c.DrawSurfaceTinted(src, 1, 1, ClearColor32, false); },
       {{1, 1, 8, 4}}},
      {"stretched tinted",
       [&](AbstractCanvas& c) { c.StretchDrawSurfaceTinted(src, {0, 0, 7, 3}, {4, 4, 5, 9}, 0, true); },
       {{4, 4, 5, 9}}},
      {"clear", [](AbstractCanvas& c) { c.Clear(0, false); }, {{0, 0, 20, 16}}},
      {"fill", [](AbstractCanvas& c) { c.FillRect({3, 4, 9, 8}, 0, true); }, {{3, 4, 9, 8}}},
      {"fill of zero width", [](AbstractCanvas& c) { c.FillRect({3, 4, 3, 8}, 0, true); },
       {{3, 4, 3, 8}}},
      {"empty fill", [](AbstractCanvas& c) { c.FillRect({3, 4, 3, 4}, 0, true); }, {}},
      {"blended fill", [](AbstractCanvas& c) { c.BlendFillRect({-1, -1, 2, 2}, 0); }, {{-1, -1, 2, 2}}},
      {"line", [](AbstractCanvas& c) { c.DrawLine(5, 9, 2, 3, 0); }, {{2, 3, 6, 10}}},
      {"point line", [](AbstractCanvas& c) { c.DrawLine(4, 4, 4, 4, 0); }, {{4, 4, 5, 5}}},
      // Coordinates at the ends of the integer range are kept within it, never wrapped.
      {"surface at the far edge", [&](AbstractCanvas& c) { c.DrawSurface(src, INT32_MAX - 2, 0, 1); },
       {{INT32_MAX - 2, 0, INT32_MAX, 3}}},
      {"line across everything", [](AbstractCanvas& c) { c.DrawLine(INT32_MAX, 0, INT32_MIN, 0, 0); },
       {{INT32_MIN, 0, INT32_MAX, 1}}},
      {"text layout across everything",
       [](AbstractCanvas& c) { c.TextRect({INT32_MIN, 0, INT32_MAX, 20}, 2, "ab", 0xFF000000); },
       {{INT32_MAX - 12, 4, INT32_MAX, 16}}},
      {"bevel, corners included", [](AbstractCanvas& c) { c.DrawBevel({2, 3, 8, 6}, 50); },
       {{2, 3, 9, 7}}},
      {"bevel, corners swapped", [](AbstractCanvas& c) { c.DrawBevel({8, 6, 2, 3}, -50); },
       {{2, 3, 9, 7}}},
      {"frame", [](AbstractCanvas& c) { DrawFrame(c, {2, 3, 10, 8}, WhiteColor32); },
       {{2, 3, 11, 4}, {9, 3, 10, 9}, {2, 7, 11, 8}, {2, 3, 3, 9}}},
      {"pixels asked for", [](AbstractCanvas& c) {
         TPixelsBuf buf;
         // While a handler is set, asking for pixels counts as touching them: the area is reported
         // and the caller gets an empty buffer, so it cannot write past the recording.
         c.GetSubPixelsBuf({1, 2, 3, 4}, buf);
         EXPECT_EQ(buf.Bits, nullptr);
         EXPECT_EQ(buf.Width, 0);
       },
       {{1, 2, 3, 4}}},
      {"all pixels asked for", [](AbstractCanvas& c) {
         TPixelsBuf buf;
         c.GetPixelsBuf(buf);
         EXPECT_EQ(buf.Bits, nullptr);
       },
       {{0, 0, 20, 16}}},
  };
  for (const Case& c : cases) {
    // A fresh recording for each case keeps earlier reports out of the comparison.
    Recording rec;
    c.draw(rec.canvas());
    EXPECT_EQ(rec.reports, c.expected) << c.what;
    // The source began as 40 x 30 zeros and must still be so, which shows that the operation was
    // recorded and not drawn.
    EXPECT_EQ(rec.source.pixels, std::vector<TARGBColor32>(40 * 30, 0)) << c.what;
  }
}

TEST(ConstPixelsView, AnEmptyViewReportsNothing) {
  // The rectangle lies within the source but has no area, so neither a clear nor a request for
  // pixels has anything to report.
  Recording rec({10, 10, 10, 10});
  EXPECT_EQ(rec.view.GetWidth(), 0);
  EXPECT_EQ(rec.view.GetHeight(), 0);
  EXPECT_TRUE(rec.view.IsEmpty());
  rec.canvas().Clear(WhiteColor32, false);
  TPixelsBuf buf;
  rec.canvas().GetPixelsBuf(buf);
  EXPECT_TRUE(rec.reports.empty());
}

TEST(ConstPixelsView, WithoutHandlerDrawsNothingAndSharesTheSourcePixels) {
  MemorySurface source(8, 6);
  // Each value tells its place in the source as y * 100 + x, so a wrong offset shows directly:
  // view pixel (3, 3) is source (5, 4) and reads 405.
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) source.at(x, y) = static_cast<TARGBColor32>(y * 100 + x);
  VConstPixelsSurface view(&source, {2, 1, 6, 5});
  AbstractCanvas& canvas = view.GetCanvas();
  canvas.FillRect({0, 0, 4, 4}, WhiteColor32, false);
  canvas.Clear(WhiteColor32, false);

  TPixelsBuf buf;
  canvas.GetPixelsBuf(buf);
  ASSERT_EQ(buf.Width, 4);
  ASSERT_EQ(buf.Height, 4);
  EXPECT_EQ(buf.Bits, &source.at(2, 1));
  // The pitch is that of the source, 8 pixels x 4 bytes = 32, not the 16 bytes that a view 4
  // pixels wide would suggest.
  EXPECT_EQ(buf.Pitch, 32);
  EXPECT_EQ(PixelsBufGetPixel(buf, 3, 3), 405u);

  canvas.GetSubPixelsBuf({1, 1, 3, 2}, buf);
  EXPECT_EQ(buf.Bits, &source.at(3, 2));
  EXPECT_EQ(buf.Width, 2);
  EXPECT_EQ(buf.Height, 1);
  // {3, 3, 10, 10} is cut to {3, 3, 4, 4}, a single pixel at source (5, 4).
  canvas.GetSubPixelsBuf({3, 3, 10, 10}, buf);  // limited to the view
  EXPECT_EQ(buf.Bits, &source.at(5, 4));
  EXPECT_EQ(buf.Width, 1);
  EXPECT_EQ(buf.Height, 1);
  // Column 4 is the first one past the view. The source does have pixels there, but the view must
  // not give them out.
  canvas.GetSubPixelsBuf({4, 0, 6, 2}, buf);  // wholly outside the view
  EXPECT_EQ(buf.Width, 0);

  // A view reaching outside its source reads only the source's own pixels.
  view.SetSource(&source, {5, 4, 12, 9});
  canvas.GetPixelsBuf(buf);
  // From (5, 4) the 8 x 6 source has 8 - 5 = 3 columns and 6 - 4 = 2 rows left, though the view
  // asked for 7 x 5.
  EXPECT_EQ(buf.Bits, &source.at(5, 4));
  EXPECT_EQ(buf.Width, 3);
  EXPECT_EQ(buf.Height, 2);
  view.SetSource(&source, {-2, -1, 2, 1});
  canvas.GetSubPixelsBuf({2, 1, 4, 2}, buf);  // view (2, 1) is source (0, 0)
  EXPECT_EQ(buf.Bits, &source.at(0, 0));
  EXPECT_EQ(buf.Width, 2);

  const std::vector<TARGBColor32> before = source.pixels;
  canvas.DrawLine(0, 0, 3, 3, WhiteColor32);
  EXPECT_EQ(source.pixels, before);
}

TEST(ConstPixelsView, FollowsTheSourceForFlagsHitsAndText) {
  MemorySurface source(8, 6);
  // The two alphas sit on either side of the threshold used below: 0x21 is 33 and 0x20 is 32.
  source.at(3, 2) = 0x21000000;
  source.at(4, 2) = 0x20000000;
  VConstPixelsSurface view(&source, {2, 1, 6, 5});
  EXPECT_TRUE(view.IsConstant());
  EXPECT_FALSE(view.GetTransparent());
  source.SetTransparent(true);
  EXPECT_TRUE(view.GetTransparent());
  view.SetTransparent(false);  // a view changes nothing of its own
  EXPECT_TRUE(source.GetTransparent());

  EXPECT_TRUE(view.IsOpaqueAt(1, 1, 32));   // source (3, 2): alpha 33
  EXPECT_FALSE(view.IsOpaqueAt(2, 1, 32));  // alpha 32 does not exceed 32
  EXPECT_FALSE(view.IsOpaqueAt(-1, 0, 0));
  // A threshold of -1 accepts any alpha, so the refusal can come from nothing but the view's width
  // of 4.
  EXPECT_FALSE(view.IsOpaqueAt(4, 0, -1));  // outside the view, inside the source

  TSize size;
  view.GetCanvas().TextExtent("abcd", size);
  EXPECT_EQ(size, (TSize{24, 12}));

  // A view's size comes from its rectangle. The size setters and Clear do nothing to it, so it
  // stays 4 x 4.
  view.SetWidth(1);
  view.SetHeight(1);
  view.Clear();
  EXPECT_EQ(view.GetWidth(), 4);
  EXPECT_EQ(view.GetHeight(), 4);

  // Without a source the view still answers: an empty buffer, no hit and no font.
  VConstPixelsSurface orphan(nullptr, {0, 0, 3, 3});
  TPixelsBuf buf;
  orphan.GetCanvas().GetPixelsBuf(buf);
  EXPECT_EQ(buf.Bits, nullptr);
  EXPECT_FALSE(orphan.IsOpaqueAt(0, 0, 0));
  EXPECT_EQ(orphan.GetCanvas().GetFont(), nullptr);
}

TEST(ConstPixelsView, ClearingTheHandlerStopsReports) {
  Recording rec;
  rec.canvas().FillRect({0, 0, 2, 2}, 0, false);
  // Setting a null handler is allowed and ends the recording, so the second fill leaves the count
  // at 1.
  rec.view.GetConstCanvas().SetOnChange(nullptr);
  rec.canvas().FillRect({0, 0, 2, 2}, 0, false);
  EXPECT_EQ(rec.reports.size(), 1u);
}

// ---- Drawing for real -----------------------------------------------------------------

// A canvas that draws on its surface's memory with the library's operations, scaling
// alphas by the surface's opacity: what a concrete canvas does, enough to compare the
// recording canvas against.
class PaintSurface;
class PaintCanvas : public LogCanvas {
 public:
  explicit PaintCanvas(PaintSurface& surface);
  void DrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) override;
  void StretchDrawSurface(AbstractSurface& src, const TRect& s, const TRect& d, uint8_t alpha) override;
  void AddDrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) override;
  void StretchAddDrawSurface(AbstractSurface& src, const TRect& s, const TRect& d, uint8_t alpha) override;
  void DrawSurfaceTinted(AbstractSurface& src, int32_t x, int32_t y, TARGBColor32 colour,
                         bool withAlpha) override;
  void StretchDrawSurfaceTinted(AbstractSurface& src, const TRect& s, const TRect& d,
                                TARGBColor32 colour, bool withAlpha) override;
  void Clear(TARGBColor32 colour, bool blend) override;
  void FillRect(const TRect& r, TARGBColor32 colour, bool blend) override;
  void BlendFillRect(const TRect& r, TARGBColor32 colour) override;
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) override;
  void DrawBevel(const TRect& r, int32_t depth) override;
  // Text in the colour times opacity; a transparent surface takes the glyph boxes whole.
  void TextOut(int32_t x, int32_t y, const std::string& text, TARGBColor32 colour) override;
  void TextOutClipped(int32_t x, int32_t y, const TRect& clip, const std::string& text,
                      TARGBColor32 colour) override;
  void TextRect(const TRect& r, uint32_t flags, const std::string& text, TARGBColor32 colour) override;
  void TextExtent(const std::string& text, TSize& size) override;

 private:
  // Holds the font. Its colour is set again before each text call, so no colour carries over from
  // an earlier one.
  TDrawText text_;
  // Fetched for each operation, because resizing the surface replaces its memory.
  TPixelsBuf own();
  // Read at the time of drawing, so a test may change the surface's opacity between two calls.
  float opacity();
  PaintSurface& surface_;
};

class PaintSurface : public MemorySurface {
 public:
  // The canvas stores just a reference while it is being built, so handing it the unfinished
  // surface does no harm. GetCanvas returns this one in place of the logging canvas that the base
  // class still holds.
  PaintCanvas paint{*this};
  PaintSurface(int32_t w, int32_t h) : MemorySurface(w, h) {}
  AbstractCanvas& GetCanvas() override { return paint; }
};

PaintCanvas::PaintCanvas(PaintSurface& surface) : LogCanvas(&surface), surface_(surface) {}
TPixelsBuf PaintCanvas::own() { return surface_.buf(); }
float PaintCanvas::opacity() { return surface_.Opacity; }

// Goes through the virtual GetCanvas, so a view without a handler yields its part of the source.
TPixelsBuf pixelsOf(AbstractSurface& s) {
  TPixelsBuf buf;
  s.GetCanvas().GetPixelsBuf(buf);
  return buf;
}

// Two surfaces have a say: the source's transparent flag chooses between blending by pixel alpha
// and an even fade, while the destination's opacity scales the alpha passed in.
void PaintCanvas::DrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) {
  const TPixelsBuf b = pixelsOf(src);
  const uint8_t a = OpacityAlpha(alpha, opacity());
  if (src.GetTransparent()) {
    BlendDraw(own(), x, y, b, 0, 0, b.Width, b.Height, a);
  } else {
    FadeDraw(own(), x, y, b, 0, 0, b.Width, b.Height, a);
  }
}
void PaintCanvas::StretchDrawSurface(AbstractSurface& src, const TRect& s, const TRect& d, uint8_t alpha) {
  const uint8_t a = OpacityAlpha(alpha, opacity());
  // Both functions take the same arguments, so the choice can be made once and the long call
  // written once.
  auto draw = src.GetTransparent() ? StretchBlendDraw : StretchFadeDraw;
  draw(own(), d.Left, d.Top, d.Right, d.Bottom, pixelsOf(src), s.Left, s.Top, s.Right, s.Bottom, a);
}
void PaintCanvas::AddDrawSurface(AbstractSurface& src, int32_t x, int32_t y, uint8_t alpha) {
  const uint8_t a = OpacityAlpha(alpha, opacity());
  (src.GetTransparent() ? AddDrawByAlphaWhole : AddDrawWhole)(own(), x, y, pixelsOf(src), a);
}
void PaintCanvas::StretchAddDrawSurface(AbstractSurface& src, const TRect& s, const TRect& d, uint8_t alpha) {
  const uint8_t a = OpacityAlpha(alpha, opacity());
  auto draw = src.GetTransparent() ? StretchAddDrawByAlpha : StretchAddDraw;
  draw(own(), d.Left, d.Top, d.Right, d.Bottom, pixelsOf(src), s.Left, s.Top, s.Right, s.Bottom, a);
}
void PaintCanvas::DrawSurfaceTinted(AbstractSurface& src, int32_t x, int32_t y, TARGBColor32 colour,
                                    bool withAlpha) {
  // A tinted draw has no separate alpha argument, so the opacity goes into the alpha of the
  // colour.
  BlendDrawTintedWhole(own(), x, y, OpacityColor(colour, opacity()), pixelsOf(src), withAlpha);
}
void PaintCanvas::StretchDrawSurfaceTinted(AbstractSurface& src, const TRect& s, const TRect& d,
                                           TARGBColor32 colour, bool withAlpha) {
  StretchBlendDrawTinted(own(), d.Left, d.Top, d.Right, d.Bottom, OpacityColor(colour, opacity()),
                         pixelsOf(src), s.Left, s.Top, s.Right, s.Bottom, withAlpha);
}
void PaintCanvas::Clear(TARGBColor32 colour, bool blend) {
  // The colour is passed on unscaled because FillRect applies the opacity. Scaling here as well
  // would apply it twice, making 0.5 act as 0.25.
  FillRect({0, 0, surface_.width, surface_.height}, colour, blend);
}
void PaintCanvas::FillRect(const TRect& r, TARGBColor32 colour, bool blend) {
  const TARGBColor32 c = OpacityColor(colour, opacity());
  (blend ? ::BlendFillRect : FillRectColor)(own(), r.Left, r.Top, r.Right, r.Bottom, c);
}
void PaintCanvas::BlendFillRect(const TRect& r, TARGBColor32 colour) {
  ::BlendFillRect(own(), r.Left, r.Top, r.Right, r.Bottom, OpacityColor(colour, opacity()));
}
void PaintCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TARGBColor32 colour) {
  DrawLineOpaque(own(), x1, y1, x2, y2, OpacityColor(colour, opacity()));
}
void PaintCanvas::DrawBevel(const TRect& r, int32_t depth) {
  // The depth is passed as it is: opacity has no effect on a bevel.
  DrawBevelFrame(own(), r.Left, r.Top, r.Right, r.Bottom, depth);
}
void PaintCanvas::TextOut(int32_t x, int32_t y, const std::string& text, TARGBColor32 colour) {
  text_.GetFont().SetColor(OpacityColor(colour, opacity()));
  text_.TextOut(own(), x, y, text, surface_.GetTransparent());
}
void PaintCanvas::TextOutClipped(int32_t x, int32_t y, const TRect& clip, const std::string& text,
                                 TARGBColor32 colour) {
  text_.GetFont().SetColor(OpacityColor(colour, opacity()));
  text_.TextOutClipped(own(), x, y, clip.Left, clip.Top, clip.Right, clip.Bottom, text,
                       surface_.GetTransparent());
}
void PaintCanvas::TextRect(const TRect& r, uint32_t flags, const std::string& text, TARGBColor32 colour) {
  text_.GetFont().SetColor(OpacityColor(colour, opacity()));
  text_.TextRect(own(), r.Left, r.Top, r.Right, r.Bottom, flags, text, surface_.GetTransparent());
}
// Measures with the real font instead of the fixed 6 x 12 of LogCanvas, so that recorded text
// areas can be compared with drawn glyphs.
void PaintCanvas::TextExtent(const std::string& text, TSize& size) {
  text_.TextExtent(text, size.cx, size.cy);
}

// Opacity 0.5 on an opaque picture drawn at alpha 255: 255 x 0.5 = 127.5 goes to 128, and
// the fade mixes each channel as floor((Cd x 127 + Cs x 128) / 256):
//   A (255, 255) -> 254, R (0, 200) -> 100, G (0, 100) -> 50, B (255, 0) -> 126.
TEST(Opacity, HalfOpacityOnAFadeWorkedPixel) {
  PaintSurface dest(1, 1), src(1, 1);
  src.at(0, 0) = 0xFFC86400;
  struct Case {
    float opacity;
    TARGBColor32 result;
  };
  // At opacity 1 the source pixel replaces the blue one, and at 0 the blue pixel stays as it was.
  // The destination is set again each time because the draw before has overwritten it.
  for (const Case& c : {Case{1.0f, 0xFFC86400}, Case{0.5f, 0xFE64327E}, Case{0.0f, 0xFF0000FF}}) {
    dest.at(0, 0) = 0xFF0000FF;
    dest.Opacity = c.opacity;
    dest.GetCanvas().DrawSurface(src, 0, 0, 255);
    EXPECT_EQ(dest.at(0, 0), c.result) << c.opacity;
  }
}

TEST(AbstractCanvas, TurnsItsPictureIntoAnotherSurface) {
  PaintSurface src(3, 2);
  // The picture reads 0 1 2 over 10 11 12. Turned clockwise, the lower row becomes the left
  // column, giving rows 10 0, 11 1 and 12 2.
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) src.at(x, y) = static_cast<TARGBColor32>(10 * y + x);
  // Starts without pixels, so the rotation itself has to give it the new size, 2 x 3.
  PaintSurface dest(0, 0);
  src.GetCanvas().RotateCW(dest);
  ASSERT_EQ(dest.width, 2);
  ASSERT_EQ(dest.height, 3);
  EXPECT_EQ(dest.pixels, (std::vector<TARGBColor32>{10, 0, 11, 1, 12, 2}));
  src.GetCanvas().RotateCCW(dest);
  EXPECT_EQ(dest.pixels, (std::vector<TARGBColor32>{2, 12, 1, 11, 0, 10}));
  // Half a turn keeps the sides, so the destination must go back from 2 x 3 to 3 x 2.
  src.GetCanvas().Rotate180(dest);
  ASSERT_EQ(dest.width, 3);
  EXPECT_EQ(dest.pixels, (std::vector<TARGBColor32>{12, 11, 10, 2, 1, 0}));

  // A surface turned into itself reads its old pixels, not freed memory.
  src.GetCanvas().RotateCW(src);
  ASSERT_EQ(src.width, 2);
  EXPECT_EQ(src.pixels, (std::vector<TARGBColor32>{10, 0, 11, 1, 12, 2}));

  // A view turns the part of its source it shows.
  PaintSurface big(4, 4);
  for (int32_t i = 0; i < 16; ++i) big.pixels[i] = static_cast<TARGBColor32>(i);
  // The view shows one row, the pixels 5 and 6. Counter-clockwise the right end moves to the top,
  // which gives 6 above 5.
  VConstPixelsSurface view(&big, {1, 1, 3, 2});
  view.GetCanvas().RotateCCW(dest);
  ASSERT_EQ(dest.width, 1);
  ASSERT_EQ(dest.height, 2);
  EXPECT_EQ(dest.pixels, (std::vector<TARGBColor32>{6, 5}));
}

// Every pixel a real draw changes lies in what the recording reported; where an operation
// covers its whole rectangle, the changed pixels span exactly the reported one.
TEST(ConstPixelsView, RecordsWhatARealDrawTouches) {
  constexpr int32_t W = 32, H = 24;
  // A fixed seed with this generator repeats the same numbers on each run, so the round named in a
  // failure can be reached again.
  std::mt19937 rng(1180);
  // Both ends are included, hence the + 1: coord(0, 3) can give 0, 1, 2 or 3.
  auto coord = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % (hi - lo + 1)); };
  // Corners may lie up to 8 pixels outside and may be in the wrong order, to exercise clipping and
  // reversed rectangles. Inside braces the four numbers are drawn from left to right, which keeps
  // the sequence fixed.
  auto rect = [&] {
    return TRect{coord(-8, W + 8), coord(-8, H + 8), coord(-8, W + 8), coord(-8, H + 8)};
  };
  PaintSurface src(7, 5);
  for (TARGBColor32& p : src.pixels) p = 0xFF000000 | (rng() & 0xFFFFFF);
  const std::string texts[] = {"Ag", "W", Gbk("出牌"), "7" + Gbk("张") + "j", ""};

  for (int round = 0; round < 2000; ++round) {
    PaintSurface real(W, H);
    // The product wraps at 32 bits, and the shift leaves 24 scattered colour bits under an alpha
    // of 1. An opaque draw therefore changes the pixel through its alpha alone, whatever its
    // colour.
    for (int32_t i = 0; i < W * H; ++i) real.pixels[i] = 0x01000000 | static_cast<TARGBColor32>(i * 2654435761u >> 8);
    const std::vector<TARGBColor32> before = real.pixels;
    // Never painted on; it lends the view its size and the same text measuring that the real
    // canvas uses.
    PaintSurface measure(W, H);  // the view's text extents come from its source's canvas
    VConstPixelsSurface view(&measure, {0, 0, W, H});
    std::vector<TRect> reports;
    view.GetConstCanvas().SetOnChange([&](AbstractSurface*, const TRect& t) { reports.push_back(t); });
    real.SetTransparent(rng() % 2);
    src.SetTransparent(rng() % 2);
    const int32_t x = coord(-10, W + 2), y = coord(-10, H + 2);
    const auto alpha = static_cast<uint8_t>(rng() % 4 == 0 ? 255 : rng() % 256);
    // One round in three uses an opaque colour, since the strict check on text needs alpha 255.
    const TARGBColor32 colour = rng() % 3 == 0 ? 0xFFABCDEF : static_cast<TARGBColor32>(rng());
    const TRect r = rect();
    const TRect s{coord(0, 3), coord(0, 2), coord(3, 7), coord(2, 5)};
    const bool flag = rng() % 2;
    // Half the rounds take 255, because the strict bevel check needs a depth whose low byte is
    // 255, and random depths seldom hit that.
    const int32_t depth = rng() % 2 ? 255 : coord(-300, 300);
    // True when the operation must fill its reported rectangle right to the edges; otherwise the
    // changed pixels need only lie inside the reports.
    bool covers = false;
    const int op = static_cast<int>(rng() % 14);
    const std::string text = texts[rng() % std::size(texts)];
    const auto layout = static_cast<uint32_t>(rng() % 4);
    // All arguments are drawn before this loop, so both canvases get the identical call. Drawing a
    // random number inside it would make them differ.
    for (AbstractCanvas* c : {&real.GetCanvas(), &view.GetCanvas()}) {
      switch (op) {
        // At alpha 255 an opaque source replaces each pixel it reaches, so the changed area must
        // equal the reported one. With transparency or a lower alpha some pixels may stay the
        // same.
        case 0: c->DrawSurface(src, x, y, alpha); covers = alpha == 255 && !src.GetTransparent(); break;
        case 1: c->StretchDrawSurface(src, s, r, alpha); break;
        case 2: c->AddDrawSurface(src, x, y, alpha); break;
        case 3: c->StretchAddDrawSurface(src, s, r, alpha); break;
        case 4: c->DrawSurfaceTinted(src, x, y, colour, flag); break;
        case 5: c->StretchDrawSurfaceTinted(src, s, r, colour, flag); break;
        case 6: c->Clear(colour, flag); covers = !flag; break;
        case 7: c->FillRect(r, colour, flag); covers = !flag; break;
        case 8: c->BlendFillRect(r, colour); break;
        case 9: c->DrawLine(r.Left, r.Top, r.Right, r.Bottom, colour); break;
        case 10:
          c->DrawBevel(r, depth);
          // An outline spans its rectangle only while all four sides are visible.
          covers = (std::abs(depth) & 0xFF) == 255 && std::min(r.Left, r.Right) >= 0 &&
                   std::min(r.Top, r.Bottom) >= 0 && std::max(r.Left, r.Right) < W &&
                   std::max(r.Top, r.Bottom) < H;
          break;
        case 11:
          c->TextOut(x, y, text, colour);
          // A transparent surface takes every glyph box whole: exactly the text's extent.
          covers = real.GetTransparent() && AlphaOf(colour) == 255;
          break;
        case 12: c->TextOutClipped(x, y, r, text, colour); break;
        case 13: c->TextRect(r, layout, text, colour); break;
      }
    }
    // Starts inside out, so the first changed pixel sets all four sides. If nothing changes, Left
    // stays at W and Right at 0, which the check for an invisible result relies on.
    TRect changed{W, H, 0, 0};
    for (int32_t py = 0; py < H; ++py) {
      for (int32_t px = 0; px < W; ++px) {
        if (real.pixels[py * W + px] == before[py * W + px]) continue;
        changed = {std::min(changed.Left, px), std::min(changed.Top, py),
                   std::max(changed.Right, px + 1), std::max(changed.Bottom, py + 1)};
        // Right and Bottom are exclusive, and it is enough for one of the reports to contain the
        // pixel.
        const bool inside = std::any_of(reports.begin(), reports.end(), [&](const TRect& t) {
          return px >= t.Left && px < t.Right && py >= t.Top && py < t.Bottom;
        });
        ASSERT_TRUE(inside) << "op " << op << " round " << round << " pixel " << px << "," << py;
      }
    }
    if (!covers) continue;
    // The covering operations report one rectangle at most, so looking at the first report is
    // enough. There may be none, as with empty text.
    ASSERT_LE(reports.size(), 1u) << "op " << op;
    const TRect reported = reports.empty() ? TRect{} : reports[0];
    // Reports can reach past the edge but pixels cannot, so the report is cut to the surface
    // first: {-2, 1, 5, 4} becomes {0, 1, 5, 4}.
    const TRect visible{std::max(reported.Left, 0), std::max(reported.Top, 0),
                        std::min(reported.Right, W), std::min(reported.Bottom, H)};
    if (visible.Right <= visible.Left || visible.Bottom <= visible.Top) {
      // Nothing of the report is visible, so no pixel may have changed and the starting box must
      // still be inside out.
      EXPECT_GE(changed.Left, changed.Right) << "op " << op << " round " << round;
    } else {
      EXPECT_EQ(changed, visible) << "op " << op << " round " << round;
    }
  }
}

}  // namespace
