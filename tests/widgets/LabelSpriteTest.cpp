/*
 * Checks how a label turns its settings into a cached picture and when it makes a new one. Render
 * hands back the text flags and clears the dirty mark, the setters tested here raise it again on a
 * real change, and Paint draws the cached rendering, which the tests read pixel by pixel. The glow
 * label adds a margin around the text and grows coloured rings into it in AfterRender, which one
 * test calls directly on a surface it has prepared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/ControlSprite.h"

namespace {

// Edges are inclusive. They start inverted, so the first pixel sets all four (a lone pixel at (3,
// 5) gives 3, 5, 3, 5) and a box that met no pixel stays empty.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool empty() const { return left > right; }
};

// The box of every pixel with any alpha.
Box inkBox(AbstractSurface& s) {
  Box b;
  for (int y = 0; y < s.GetHeight(); ++y) {
    for (int x = 0; x < s.GetWidth(); ++x) {
      if (AlphaOf(PixelAt(s, x, y)) == 0) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

TEST(LabelSprite, DefaultsAndTextFlagsByAlignment) {
  VLabelSprite label;
  EXPECT_TRUE(label.IsDirty());
  EXPECT_EQ(label.GetFont().GetColor(), MakeARGBColor32(176, 165, 0, 255));
  EXPECT_EQ(label.GetMargin(), 0);
  auto target = MakeSurface(4, 4, 0);
  // The cases share 0x24; alignment 1 adds 0x02 and 2 adds 0x01. The values 3 and 200 come out
  // like 1, so anything above 2 is treated as right-aligned.
  const struct {
    uint8_t alignment;
    uint32_t flags;
  } cases[] = {{0, 0x24}, {1, 0x26}, {2, 0x25}, {3, 0x26}, {200, 0x26}};
  for (const auto& c : cases) {
    label.SetAlignment(c.alignment);
    // Reset for each case, so that flags left over from the one before cannot satisfy the check.
    uint32_t flags = 0;
    label.Render(*target, flags);
    EXPECT_EQ(flags, c.flags) << int(c.alignment);
  }
}

TEST(LabelSprite, SettersRenewThePaintIdAndDirtyOnlyOnAChange) {
  VLabelSprite label;
  auto target = MakeSurface(4, 4, 0);
  // The setters run in this order on one label, and each value has to differ from the one the
  // label holds, or the first call would not be a change.
  const std::vector<std::pair<std::string, std::function<void()>>> setters = {
      {"caption", [&] { label.SetCaption("ab"); }},
      {"alignment", [&] { label.SetAlignment(2); }},
      {"alpha", [&] { label.SetAlpha(uint8_t{100}); }},
      {"colour", [&] { label.SetFontColor(0xFF102030u); }},
      {"size", [&] { label.SetFontSize(15); }},
      {"style", [&] { label.SetFontStyle(1); }},
  };
  for (const auto& [name, set] : setters) {
    uint32_t flags;
    label.Render(*target, flags);
    // The label must start clean, otherwise the dirty check after the setter would pass without
    // it.
    ASSERT_FALSE(label.IsDirty());
    const TPaintId before = label.GetPaintId();
    set();
    EXPECT_TRUE(label.IsDirty()) << name;
    EXPECT_NE(label.GetPaintId(), before) << name;
    label.Render(*target, flags);
    // Read after the render, so that only the repeated call can be blamed for a new id.
    const TPaintId after = label.GetPaintId();
    set();  // the same value again
    EXPECT_FALSE(label.IsDirty()) << name;
    EXPECT_EQ(label.GetPaintId(), after) << name;
  }
  EXPECT_EQ(label.GetFontSize(), 15);
  EXPECT_EQ(label.GetFontStyle(), 1);
}

TEST(LabelSprite, FloatAlphaIsTheSpriteOpacityAndByteAlphaTheLabels) {
  // Each widget's byte SetAlpha leaves the sprite's float one reachable: 0.5f is half
  // opacity, not a byte alpha of 0.
  VLabelSprite label;
  VBlareLabelSprite blare;
  label.SetAlpha(0.5f);
  blare.SetAlpha(0.25f);
  EXPECT_FLOAT_EQ(label.GetAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(blare.GetAlpha(), 0.25f);
  // Compared with a fresh label, which keeps the test independent of the default's value.
  EXPECT_EQ(label.GetLabelAlpha(), VLabelSprite().GetLabelAlpha());
  // The explicit uint8_t selects the label's own overload; a float argument reaches the sprite's
  // opacity instead.
  label.SetAlpha(uint8_t{100});
  EXPECT_EQ(label.GetLabelAlpha(), 100);
  EXPECT_FLOAT_EQ(label.GetAlpha(), 0.5f);
}

TEST(LabelSprite, ResizingAloneKeepsTheRendering) {
  VLabelSprite label;
  label.SetWidth(30);
  label.SetHeight(12);
  label.SetCaption("x");
  auto target = MakeSurface(40, 20, 0);
  label.Paint(*target);
  AbstractSurface* first = label.GetRendering();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 30);
  // A new width does not make the label dirty, so the next paint reuses the same surface, still 30
  // wide.
  label.SetWidth(50);
  label.Paint(*target);
  EXPECT_EQ(label.GetRendering(), first);
  EXPECT_EQ(label.GetRendering()->GetWidth(), 30);
  // The caption does make it dirty, and the rendering that follows picks up the width of 50 set
  // earlier.
  label.SetCaption("y");
  label.Paint(*target);
  EXPECT_EQ(label.GetRendering()->GetWidth(), 50);
}

TEST(LabelSprite, FontSizeProperty) {
  VLabelSprite label;
  EXPECT_EQ(label.GetPropValue("FontSize"), "11");
  // The cases build on each other: text that is not a whole number leaves the last size alone, so
  // "abc", "" and "9x" all keep the 14 from the first case. "9x" must not be read as 9.
  const struct {
    const char* text;
    int32_t size;
  } cases[] = {{"14", 14}, {"abc", 14}, {"", 14}, {"9x", 14}, {"20", 20}};
  for (const auto& c : cases) {
    label.SetPropValue("FontSize", c.text);
    EXPECT_EQ(label.GetFontSize(), c.size) << c.text;
  }
  label.SetPropValue("FontSize", "8");
  EXPECT_EQ(label.GetPropValue("FontSize"), "8");
}

TEST(LabelSprite, TextIsPlacedByAlignmentAndDrawnAtTheLabel) {
  // Wide enough for the text to sit clearly on one side.
  const int w = 120, h = 20;
  struct Placed {
    Box ink;
  };
  // Uses a new label per alignment and returns the ink in the coordinates of its rendering, not of
  // the target.
  auto placedFor = [&](uint8_t alignment) {
    VLabelSprite label;
    label.SetWidth(w);
    label.SetHeight(h);
    label.SetAlignment(alignment);
    label.SetFontColor(0xFFFFFFFFu);
    label.SetCaption("ab");
    auto target = MakeSurface(w, h, 0, true);
    label.Paint(*target);
    return inkBox(*label.GetRendering());
  };
  // Alignment 0 is left, 1 is right and 2 is centred.
  const Box left = placedFor(0), right = placedFor(1), centre = placedFor(2);
  ASSERT_FALSE(left.empty());
  EXPECT_LT(left.left, 4);
  EXPECT_GT(right.right, w - 5);
  const int centreMid = (centre.left + centre.right) / 2;
  EXPECT_NEAR(centreMid, w / 2, 3);
  // Vertically centred in every case.
  EXPECT_NEAR((left.top + left.bottom) / 2, h / 2, 3);

  // Painting puts the rendering at the label's absolute position, with the label's alpha.
  VLabelSprite label;
  label.SetPos(7, 5);
  label.SetWidth(w);
  label.SetHeight(h);
  label.SetFontColor(0xFFFFFFFFu);
  label.SetCaption("ab");
  auto target = MakeSurface(w + 20, h + 20, 0xFF000000u);
  label.Paint(*target);
  const Box r = inkBox(*label.GetRendering());
  int lit = 0, outside = 0;
  for (int y = 0; y < target->GetHeight(); ++y) {
    for (int x = 0; x < target->GetWidth(); ++x) {
      // The background is opaque black, so the alpha is masked off and any colour left is drawn
      // text.
      if ((PixelAt(*target, x, y) & 0xFFFFFF) == 0) continue;
      ++lit;
      // Without a margin, rendering pixel (x, y) lands at (x + 7, y + 5), the label's position;
      // ink outside the shifted box was misplaced.
      if (x < r.left + 7 || x > r.right + 7 || y < r.top + 5 || y > r.bottom + 5) ++outside;
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(outside, 0);
}

// The glow rings are grown on a hand-made rendering: one letter pixel in the middle.
TEST(BlareLabelSprite, RingsFadeFromInnerToOuterAlpha) {
  // Alpha runs evenly from inner to outer: four rings from 10 to 250 step by 240 / 3 = 80. The
  // middle of three rings from 255 to 0 would be 127.5 and is expected as 128.
  const struct {
    int rings;
    uint8_t inner, outer;
    std::vector<int> alphaByDistance;  // distance 1, 2, ...; -1: left empty
  } cases[] = {
      {1, 224, 224, {224, -1}},            // the defaults
      {1, 100, 51, {75, -1}},              // one ring: the mean, truncated
      {1, 0, 0, {-1, -1}},                 // one ring of alpha 0 draws nothing
      {2, 255, 0, {255, 0, -1}},           // even: starts into the work surface
      {3, 255, 0, {255, 128, 0, -1}},      // odd
      {4, 10, 250, {10, 90, 170, 250, -1}},
  };
  for (const auto& c : cases) {
    VBlareLabelSprite label;
    label.SetGlowColor(0xFF112233u);
    label.SetGlowWidth(c.rings);
    label.SetInnerAlpha(c.inner);
    label.SetOuterAlpha(c.outer);
    ASSERT_EQ(label.GetMargin(), c.rings + 1);
    // Leaves room for one distance beyond the last ring: a single ring gives a 9 x 9 surface with
    // its middle at 4.
    const int size = 2 * (c.rings + 3) + 1, mid = size / 2;
    auto s = MakeSurface(size, size, 0, true);
    SetPixel(*s, mid, mid, 0xFFABCDEFu);
    label.AfterRender(*s);
    EXPECT_EQ(PixelAt(*s, mid, mid), 0xFFABCDEFu);
    for (size_t d = 0; d < c.alphaByDistance.size(); ++d) {
      const int dist = static_cast<int>(d) + 1;
      const int want = c.alphaByDistance[d];
      // Every pixel of the square ring at this distance (8-neighbour growth).
      for (int y = mid - dist; y <= mid + dist; ++y) {
        for (int x = mid - dist; x <= mid + dist; ++x) {
          // Keeps only the outline of the square, 8 pixels at distance 1 and 16 at distance 2.
          if (std::max(std::abs(x - mid), std::abs(y - mid)) != dist) continue;
          const TARGBColor32 p = PixelAt(*s, x, y);
          // A wanted alpha of 0 differs from -1: such a ring still carries the glow colour, while
          // an empty pixel is zero throughout.
          if (want < 0) {
            EXPECT_EQ(p, 0u) << c.rings << " d" << dist;
          } else {
            EXPECT_EQ(p, (uint32_t(want) << 24) | 0x112233u) << c.rings << " d" << dist;
          }
        }
      }
    }
  }
}

TEST(BlareLabelSprite, DefaultsAndGlowAroundRenderedLetters) {
  VBlareLabelSprite label;
  EXPECT_EQ(label.GetGlowWidth(), 1);
  EXPECT_EQ(label.GetMargin(), 2);
  EXPECT_EQ(label.GetFont().GetSmooth(), 0);
  EXPECT_EQ(label.GetInnerAlpha(), 224);
  EXPECT_EQ(label.GetOuterAlpha(), 224);
  label.SetWidth(40);
  label.SetHeight(16);
  label.SetFontColor(0xFF000000u | 0x00FF00u);
  label.SetCaption(Gbk("中"));
  auto target = MakeSurface(60, 30, 0, true);
  label.Paint(*target);
  AbstractSurface& r = *label.GetRendering();
  // The margin of 2 is added on both sides: 40 + 4 wide and 16 + 4 high.
  ASSERT_EQ(r.GetWidth(), 44);
  ASSERT_EQ(r.GetHeight(), 20);
  // Letters are pure masks; every other set pixel is a glow pixel touching a letter.
  int letters = 0, glow = 0;
  for (int y = 0; y < r.GetHeight(); ++y) {
    for (int x = 0; x < r.GetWidth(); ++x) {
      const TARGBColor32 p = PixelAt(r, x, y);
      if (p == 0) continue;
      // Font smoothing is 0 for this label, so a letter pixel has exactly the font colour and no
      // blended shades.
      if (p == 0xFF00FF00u) {
        ++letters;
        continue;
      }
      // 0xE0 is 224, the default inner and outer alpha, on a white glow.
      ASSERT_EQ(p, 0xE0FFFFFFu) << x << "," << y;
      ++glow;
      bool touches = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (PixelAt(r, x + dx, y + dy) == 0xFF00FF00u) touches = true;
      EXPECT_TRUE(touches) << x << "," << y;
    }
  }
  EXPECT_GT(letters, 0);
  EXPECT_GT(glow, 0);
  // A changed glow setting renders again.
  label.SetGlowColor(0xFF0000FFu);
  EXPECT_TRUE(label.IsDirty());
}

}  // namespace
