/*
 * Draws pictures in memory for a user interface: playing cards, buttons, digits, glows, panels,
 * icons and cursors. Shapes are described as signed distances in pixels, which fillShape turns
 * into soft-edged coverage and blendPixel lays over the picture. Captions are normally rendered
 * into a layer of their own and composited through the same blend. Text parameters carry GBK
 * bytes, so literals in this source pass through Gbk() first. Sheets of cells are numbered row by
 * row from the top left, and each cell's rectangle excludes its right and bottom edges.
 */
#include "tools/kit/KitArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "graphics/Y_Draw.h"
#include "graphics/Y_DrawText.h"
#include "graphics/Y_DrawTextCache.h"
#include "graphics/Y_Graphic.h"
#include "model/CardType.h"
#include "platform/TextCodec.h"

namespace {

constexpr TARGBColor32 kInk = 0xFF202020;
constexpr TARGBColor32 kRed = 0xFFC81E1E;

// Takes a signed value because shading can leave the range: 250 + 40 becomes 255 and 20 - 50
// becomes 0. Converting before clamping would turn the negative sum into a huge number.
uint32_t clampChannel(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

// Straight-alpha "over" of colour onto one pixel, colour's alpha scaled by cover (0..255).
void blendPixel(uint32_t& dst, TARGBColor32 colour, uint32_t cover) {
  const uint32_t sa = AlphaOf(colour) * cover / 255;
  if (sa == 0) return;
  const uint32_t da = AlphaOf(dst);
  // Over an opaque pixel the result stays opaque: with sa = 128 and da = 255 it is 128 + 255 * 127
  // / 255 = 255.
  const uint32_t outA = sa + da * (255 - sa) / 255;
  if (outA == 0) return;
  // Colours are stored without alpha multiplied in, so the weighted sum is divided by the
  // resulting alpha. White at sa = 128 over opaque black gives 255 * 128 / 255 = 128.
  auto channel = [&](uint32_t s, uint32_t d) {
    return (s * sa + d * da * (255 - sa) / 255) / outA;
  };
  dst = MakeARGBColor32(channel(RedOf(colour), RedOf(dst)), channel(GreenOf(colour), GreenOf(dst)),
                        channel(BlueOf(colour), BlueOf(dst)), outA);
}

// Every pixel whose centre lies inside (the signed distance below 0) is covered, with a
// one-pixel soft edge.
void fillShape(TKitPicture& picture, const TRect& bounds, TARGBColor32 colour,
               const std::function<double(double, double)>& distance) {
  // Clipping to the picture lets callers pass boxes that reach past its edges; an empty overlap
  // draws nothing.
  const int32_t x1 = std::max(0, bounds.Left), y1 = std::max(0, bounds.Top);
  const int32_t x2 = std::min(picture.Width, bounds.Right), y2 = std::min(picture.Height, bounds.Bottom);
  for (int32_t y = y1; y < y2; ++y) {
    for (int32_t x = x1; x < x2; ++x) {
      const double d = distance(x + 0.5, y + 0.5);
      if (d >= 0.5) continue;
      // Coverage falls from 1 to 0 as the distance goes from -0.5 to 0.5. A pixel centre on the
      // outline gets 0.5, one 0.25 outside gets 0.25. The distance function must therefore work in
      // pixels, or the edge turns hard or blurred.
      const double cover = d <= -0.5 ? 1.0 : 0.5 - d;
      blendPixel(picture.Pixels[static_cast<size_t>(y) * picture.Width + x], colour,
                 static_cast<uint32_t>(std::lrint(cover * 255)));
    }
  }
}

double discDistance(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }

// A suit sign of size s (its height) centred at (cx, cy).
void drawSuit(TKitPicture& picture, uint8_t suit, double cx, double cy, double s) {
  // The box reaches s to each side of the centre, twice the sign's height in all, so that it does
  // not cut the soft edge. A suit outside the four cases draws nothing.
  const TARGBColor32 colour = suit == kSuitHearts || suit == kSuitDiamonds ? kRed : kInk;
  const TRect box{static_cast<int32_t>(cx - s), static_cast<int32_t>(cy - s), static_cast<int32_t>(cx + s) + 1,
                  static_cast<int32_t>(cy + s) + 1};
  const double r = s / 4;
  switch (suit) {
    case kSuitDiamonds:
      fillShape(picture, box, colour, [=](double x, double y) {
        // The sum is 1 on the outline, and s * 0.3 turns the remainder into pixels. For s = 40 the
        // half width is 15.2, the half height 20, and the centre lies at -12.
        return (std::abs(x - cx) / (s * 0.38) + std::abs(y - cy) / (s * 0.5) - 1) * s * 0.3;
      });
      break;
    case kSuitHearts:
    case kSuitSpades: {
      // Two lobes and a point; the spade is the heart upside down with a stem.
      const double dir = suit == kSuitHearts ? 1 : -1;
      fillShape(picture, box, colour, [=](double x, double y) {
        // For s = 40, r is 10 and a heart's lobes sit 6 above the centre. The point starts 20 wide
        // to each side and narrows to nothing 22 below the lobes. The value 1e9 takes the point
        // out of the union where it does not apply; the smaller distance wins, which joins the
        // parts.
        const double ly = cy - dir * r * 0.6;
        const double lobes = std::min(discDistance(x, y, cx - r, ly, r * 1.05), discDistance(x, y, cx + r, ly, r * 1.05));
        const double t = (y - ly) * dir;  // 0 at the lobes, growing toward the point
        const double half = 2 * r * (1 - t / (s * 0.55));
        const double point = t < 0 || half <= 0 ? 1e9 : std::abs(x - cx) - half;
        return std::min(lobes, point);
      });
      if (suit == kSuitSpades) {
        // The stem is a second shape laid over the first; the colour is opaque, so the overlap
        // does not show. For s = 40 it runs 18 pixels down and widens from 0.8 to 9.8 on each
        // side.
        fillShape(picture, box, colour, [=](double x, double y) {
          const double t = y - (cy + r * 0.2);
          if (t < 0 || t > s * 0.45) return 1e9;
          return std::abs(x - cx) - (0.8 + t * 0.5);
        });
      }
      break;
    }
    case kSuitClubs:
      fillShape(picture, box, colour, [=](double x, double y) {
        // Three discs of radius r and a widening stem are joined by taking the smallest distance.
        // Drawn in one pass, their soft edges do not blend twice where they meet.
        const double leaves = std::min({discDistance(x, y, cx, cy - r * 1.1, r), discDistance(x, y, cx - r * 1.1, cy + r * 0.3, r),
                                        discDistance(x, y, cx + r * 1.1, cy + r * 0.3, r)});
        const double t = y - cy;
        const double stem = t < 0 || t > s * 0.5 ? 1e9 : std::abs(x - cx) - (0.8 + t * 0.4);
        return std::min(leaves, stem);
      });
      break;
    default:
      break;
  }
}

// A rank outside 1 to 13 gives an empty string, which DrawCaption skips.
std::string rankText(int32_t rank) {
  static const char* const names[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  return rank >= 1 && rank <= 13 ? names[rank] : "";
}

// With kNoCard only the blank face is drawn, which DrawCardBack uses as its base. Jokers return
// before suit and rank are looked up.
void drawCard(TKitPicture& picture, const TRect& cell, TCardNo card) {
  const int32_t w = cell.Right - cell.Left, h = cell.Bottom - cell.Top;
  const double radius = std::max(2, w / 12);
  // The face: a white rounded rectangle with a thin grey border.
  auto rounded = [=](double x, double y, double inset) {
    const double hw = w / 2.0 - inset, hh = h / 2.0 - inset;
    // The absolute values fold the card into one quarter, and beyond the straight edges only the
    // corner circle is left. Deep inside both terms are 0 and the result is -radius; with a radius
    // of at least 2 that always means full coverage.
    const double dx = std::max(std::abs(x - cell.Left - w / 2.0) - (hw - radius), 0.0);
    const double dy = std::max(std::abs(y - cell.Top - h / 2.0) - (hh - radius), 0.0);
    return std::hypot(dx, dy) - radius;
  };
  // Grey goes first and white one pixel further in, so a ring one pixel wide remains as the
  // border.
  fillShape(picture, cell, 0xFF909090, [=](double x, double y) { return rounded(x, y, 0.5); });
  fillShape(picture, cell, 0xFFFFFFFF, [=](double x, double y) { return rounded(x, y, 1.5); });
  if (card == kNoCard) return;
  const int32_t points = std::max(6, h / 10);
  if (card == kSmallJoker || card == kBigJoker) {
    const TARGBColor32 colour = card == kBigJoker ? kRed : kInk;
    const TRect middle{cell.Left, cell.Top + h / 4, cell.Right, cell.Bottom - h / 4};
    // The disc is translucent and drawn before the caption, so the text stays on top. The middle
    // box also cuts the disc where it is taller than half the card.
    fillShape(picture, middle, card == kBigJoker ? 0x40C81E1E : 0x40202020, [=](double x, double y) {
      return discDistance(x, y, cell.Left + w / 2.0, cell.Top + h / 2.0, w / 3.0);
    });
    DrawCaption(picture, middle, Gbk(card == kBigJoker ? "大王" : "小王"), colour, points + 2, true);
    DrawTextAt(picture, cell.Left + 4, cell.Top + 3, "J", colour, points, true);
    return;
  }
  const uint8_t suit = CardSuitOf(card);
  const TARGBColor32 colour = suit == kSuitHearts || suit == kSuitDiamonds ? kRed : kInk;
  const std::string rank = rankText(CardRankOf(card));
  // Corner index: the rank and a small sign under it; the suit's big sign in the middle.
  DrawCaption(picture, TRect{cell.Left + 2, cell.Top + 3, cell.Left + 2 + w / 4 + 4, cell.Top + 3 + h / 6}, rank,
              colour, points, true);
  // The small sign is centred under the rank's box. On a 60 x 84 card that is 2 + 19 / 2 = 11.5
  // from the left and 3 + 14 + 6 = 23 from the top, 8.4 high.
  drawSuit(picture, suit, cell.Left + 2 + (w / 4 + 4) / 2.0, cell.Top + 3 + h / 6 + h / 14.0, h / 10.0);
  drawSuit(picture, suit, cell.Left + w / 2.0, cell.Top + h * 0.58, h / 3.2);
  // The suit value is the index, so the order of the names must match the suit constants and the
  // value must lie in 0 to 4.
  static const char* const suitNames[] = {"", "方块", "梅花", "红桃", "黑桃"};
  DrawCaption(picture, TRect{cell.Left + w / 2, cell.Top + 4, cell.Right - 4, cell.Top + 4 + h / 8}, Gbk(suitNames[suit]),
              colour, std::max(6, points - 3));
}

}  // namespace

// Negative sizes become 0, so a caller may pass the size of an inverted rectangle and get a
// picture without pixels. The pixel count uses the clamped members, which must be declared before
// Pixels to be set by then.
TKitPicture::TKitPicture(int32_t width, int32_t height, TARGBColor32 fill)
    : Width(std::max(0, width)),
      Height(std::max(0, height)),
      Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height), fill) {}

// The view points into Pixels and copies nothing, so it is valid only while the picture lives and
// its vector is not resized. The row pitch is in bytes, four per pixel.
TPixelsBuf TKitPicture::Buf() { return TPixelsBuf{Pixels.data(), Width * 4, Width, Height}; }

// Step 0 gives a and step == steps gives b; 100 to 200 at step 1 of 4 gives (300 + 200) / 4 = 125.
// Callers keep step within 0 to steps. Zero steps return a, which is what a gradient one row high
// needs.
TARGBColor32 MixColour(TARGBColor32 a, TARGBColor32 b, int32_t step, int32_t steps) {
  if (steps <= 0) return a;
  auto mix = [&](uint32_t x, uint32_t y) {
    return static_cast<uint32_t>((static_cast<int64_t>(x) * (steps - step) + static_cast<int64_t>(y) * step) / steps);
  };
  return MakeARGBColor32(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)),
                         mix(AlphaOf(a), AlphaOf(b)));
}

TARGBColor32 ShadeColour(TARGBColor32 colour, int32_t delta) {
  return MakeARGBColor32(clampChannel(static_cast<int32_t>(RedOf(colour)) + delta),
                         clampChannel(static_cast<int32_t>(GreenOf(colour)) + delta),
                         clampChannel(static_cast<int32_t>(BlueOf(colour)) + delta), AlphaOf(colour));
}

void DrawGradient(TKitPicture& picture, const TRect& rect, TARGBColor32 top, TARGBColor32 bottom) {
  // The last row is step rows - 1 of rows - 1, so it gets exactly the bottom colour.
  const int32_t rows = rect.Bottom - rect.Top;
  for (int32_t y = rect.Top; y < rect.Bottom; ++y)
    FillRectColor(picture.Buf(), rect.Left, y, rect.Right, y + 1, MixColour(top, bottom, y - rect.Top, rows - 1));
}

// The sign of depth chooses raised or sunken and its size the number of bevel rings. A raised
// panel is lit from the top, a sunken one is darker at the top and less contrasted. Depth 0 counts
// as raised and still gets one ring.
void DrawPanel(TKitPicture& picture, const TRect& rect, TARGBColor32 base, int32_t depth) {
  const int32_t lift = depth >= 0 ? 40 : -30;
  DrawGradient(picture, rect, ShadeColour(base, lift), ShadeColour(base, -lift));
  const int32_t rings = std::max(1, std::abs(depth));
  for (int32_t i = 0; i < rings; ++i) {
    // Inner rings fade so the edge reads as a bevel, not a frame.
    const int32_t alpha = 200 - 50 * i;
    // The strength goes 200, 150, 100, 50 and then stays at 40, so deep rings never reach zero or
    // change sign. The sign passed on tells raised from sunken.
    DrawBevelFrame(picture.Buf(), rect.Left + i, rect.Top + i, rect.Right - 1 - i, rect.Bottom - 1 - i,
                   depth >= 0 ? std::max(alpha, 40) : -std::max(alpha, 40));
  }
}

void DrawDisc(TKitPicture& picture, double cx, double cy, double radius, TARGBColor32 colour) {
  // The casts cut toward zero, and the right and bottom edges are exclusive, hence the extra 1 and
  // 2 pixels that keep the soft rim inside the box.
  const TRect box{static_cast<int32_t>(cx - radius) - 1, static_cast<int32_t>(cy - radius) - 1,
                  static_cast<int32_t>(cx + radius) + 2, static_cast<int32_t>(cy + radius) + 2};
  fillShape(picture, box, colour, [=](double x, double y) { return discDistance(x, y, cx, cy, radius); });
}

// Fills a closed outline; the last point joins the first without being repeated. A positive inset
// shrinks the shape by that many pixels and a negative one grows it. Fewer than three points draw
// nothing.
void DrawPolygon(TKitPicture& picture, const std::vector<std::pair<double, double>>& points, TARGBColor32 colour,
                 double inset) {
  if (points.size() < 3) return;
  double minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
  for (const auto& [x, y] : points) {
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const TRect box{static_cast<int32_t>(minX) - 1, static_cast<int32_t>(minY) - 1, static_cast<int32_t>(maxX) + 2,
                  static_cast<int32_t>(maxY) + 2};
  fillShape(picture, box, colour, [&](double px, double py) {
    bool inside = false;
    double nearest = 1e9;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      // Each edge crossed to the right of the point flips inside. Comparing both ends with >
      // counts a corner shared by two edges once, and it skips level edges before the division by
      // yj - yi.
      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
      const double dx = xj - xi, dy = yj - yi, len2 = dx * dx + dy * dy;
      // The nearest place on the edge is found by projection and held between its ends. Two equal
      // points have length 0 and count as a single point.
      const double t = len2 > 0 ? std::clamp(((px - xi) * dx + (py - yi) * dy) / len2, 0.0, 1.0) : 0.0;
      nearest = std::min(nearest, std::hypot(px - (xi + t * dx), py - (yi + t * dy)));
    }
    // With inset 0.7, a point 2 inside gives -1.3; with inset -0.8, a point 0.5 outside gives -0.3
    // and is still mostly covered.
    return (inside ? -nearest : nearest) + inset;
  });
}

namespace {

void setUpFont(TDrawText& text, TARGBColor32 colour, int32_t points, bool bold) {
  text.GetFont().SetName(Gbk("宋体"));
  text.GetFont().SetSize(points);
  text.GetFont().SetStyle(bold ? fsBold : 0);
  text.GetFont().SetColor(colour);
}

// The layer's pixels laid over the picture at (x, y) with straight-alpha "over", so text
// on an opaque picture keeps it opaque.
void composite(TKitPicture& picture, int32_t x, int32_t y, const TKitPicture& layer) {
  for (int32_t ly = 0; ly < layer.Height; ++ly) {
    const int32_t py = y + ly;
    // Text may hang over an edge of the picture, so rows and columns outside are skipped instead
    // of being treated as an error.
    if (py < 0 || py >= picture.Height) continue;
    for (int32_t lx = 0; lx < layer.Width; ++lx) {
      const int32_t px = x + lx;
      if (px < 0 || px >= picture.Width) continue;
      blendPixel(picture.Pixels[static_cast<size_t>(py) * picture.Width + px],
                 layer.Pixels[static_cast<size_t>(ly) * layer.Width + lx], 255);
    }
  }
}

}  // namespace

// Draws text within a rectangle. With replace the renderer writes straight into the picture,
// otherwise its output is blended over what is there. An inverted rectangle gives a layer of size
// 0 and leaves the picture alone.
void DrawCaption(TKitPicture& picture, const TRect& rect, const std::string& gbkText, TARGBColor32 colour,
                 int32_t points, bool bold, bool replace) {
  if (gbkText.empty()) return;
  TDrawText text;
  setUpFont(text, colour, points, bold);
  if (replace) {
    text.TextRect(picture.Buf(), rect.Left, rect.Top, rect.Right, rect.Bottom, 1, gbkText, true);
    return;
  }
  // The text renderer writes coverage as alpha into a clear layer; the layer is laid over.
  TKitPicture layer(rect.Right - rect.Left, rect.Bottom - rect.Top);
  // The layer has its own origin at 0, 0, and compositing moves it to the rectangle. Its size also
  // keeps glyphs from spilling outside.
  text.TextRect(layer.Buf(), 0, 0, layer.Width, layer.Height, 1, gbkText, true);
  composite(picture, rect.Left, rect.Top, layer);
}

void DrawTextAt(TKitPicture& picture, int32_t x, int32_t y, const std::string& gbkText, TARGBColor32 colour,
                int32_t points, bool bold) {
  if (gbkText.empty()) return;
  TDrawText text;
  setUpFont(text, colour, points, bold);
  int32_t width = 0, height = 0;
  // The font has to be set before measuring, because the extent decides how large the layer is;
  // two spare pixels are added each way.
  text.TextExtent(gbkText, width, height);
  TKitPicture layer(width + 2, height + 2);
  text.TextOut(layer.Buf(), 0, 0, gbkText, true);
  composite(picture, x, y, layer);
}

void PastePicture(TKitPicture& target, int32_t x, int32_t y, TKitPicture& picture) {
  CopyRect(target.Buf(), x, y, picture.Buf(), 0, 0, picture.Width, picture.Height);
}

// The lattice tests column and row in one condition, so a crossing is blended once and is no
// brighter than its lines. Lines start at 64, not at the picture's edge.
TKitPicture DrawBackdrop(int32_t width, int32_t height, TARGBColor32 base, const std::string& gbkCaption) {
  TKitPicture picture(width, height);
  DrawGradient(picture, TRect{0, 0, width, height}, ShadeColour(base, 30), ShadeColour(base, -50));
  // A lattice every 64 pixels gives the eye a scale when a layout is checked.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if ((x > 0 && x % 64 == 0) || (y > 0 && y % 64 == 0))
        blendPixel(picture.Pixels[static_cast<size_t>(y) * width + x], 0x18FFFFFF, 255);
  DrawTextAt(picture, 8, height - 22, gbkCaption, 0x80FFFFFF, 11);
  return picture;
}

TKitPicture DrawPanelPicture(int32_t width, int32_t height, TARGBColor32 base, const std::string& gbkCaption) {
  TKitPicture picture(width, height);
  // The bevel is a sixteenth of the shorter side, held to 1 to 3: a side of 40 gives 2 rings, 48
  // or more gives 3.
  DrawPanel(picture, TRect{0, 0, width, height}, base, std::min(3, std::max(1, std::min(width, height) / 16)));
  DrawCaption(picture, TRect{0, 0, width, height}, gbkCaption, 0xFFFFFFFF, std::clamp(height / 3, 6, 14));
  return picture;
}

// Draws the four button states as cells. With a positive frameStep the cells of several buttons
// interleave: at frameStep 2, cell 5 is button 5 % 2 = 1 in state 5 / 2 = 2, pressed. Without it
// there is one button and the states simply follow each other.
TKitPicture DrawButtonCells(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows, TARGBColor32 base,
                            const std::string& gbkCaptions, int32_t frameStep) {
  TKitPicture picture(cellWidth * cols, cellHeight * rows);
  const int32_t points = std::clamp(cellHeight / 3, 6, 14);
  // Starting with one empty caption keeps back() valid for the first byte and the later modulo
  // away from zero. "A|B" ends as two captions.
  std::vector<std::string> captions(1);
  for (char c : gbkCaptions) {
    // "|" is a single-byte character and never the second byte of a GBK character.
    if (c == '|') captions.emplace_back();
    else captions.back() += c;
  }
  for (int32_t i = 0; i < cols * rows; ++i) {
    const TRect cell{(i % cols) * cellWidth, (i / cols) * cellHeight, (i % cols + 1) * cellWidth,
                     (i / cols + 1) * cellHeight};
    const int32_t button = frameStep > 0 ? i % frameStep : 0;
    const int32_t state = (frameStep > 0 ? i / frameStep : i) % 4;  // normal, hover, pressed, disabled
    // Captions repeat when there are fewer than buttons: with two captions, button 2 takes the
    // first again.
    const std::string& gbkCaption = captions[static_cast<size_t>(button) % captions.size()];
    TARGBColor32 colour = base;
    if (state == 1) colour = ShadeColour(base, 40);
    if (state == 3) {
      // Disabled cells take the plain average of the three channels, so 30, 60, 90 becomes 60, and
      // are made opaque whatever the base's alpha.
      const uint32_t grey = (RedOf(base) + GreenOf(base) + BlueOf(base)) / 3;
      colour = MakeARGBColor32(grey, grey, grey, 0xFF);
    }
    DrawPanel(picture, cell, colour, state == 2 ? -2 : 2);
    TRect text = cell;
    // The caption moves one pixel right and down together with the sunken panel, so the face seems
    // to go in.
    if (state == 2) {
      text.Left += 1;
      text.Top += 1;
      text.Right += 1;
      text.Bottom += 1;
    }
    DrawCaption(picture, text, gbkCaption, state == 3 ? 0xFFB0B0B0 : 0xFFFFFFFF, points, true);
  }
  return picture;
}

TKitPicture DrawDigitCells(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows, TARGBColor32 colour,
                           const std::string& gbkSeparator) {
  static const char* const signs[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-"};
  TKitPicture picture(cellWidth * cols, cellHeight * rows);
  const int32_t points = std::max(6, cellHeight * 3 / 4);
  // There are twelve signs; cells beyond them stay as the new picture was filled, and a smaller
  // sheet cuts the list short.
  for (int32_t i = 0; i < cols * rows && i < 12; ++i) {
    const TRect cell{(i % cols) * cellWidth, (i / cols) * cellHeight, (i % cols + 1) * cellWidth,
                     (i / cols + 1) * cellHeight};
    // A non-empty separator takes the place of "+" in cell 10. The digits are written directly
    // instead of blended.
    DrawCaption(picture, cell, i == 10 && !gbkSeparator.empty() ? gbkSeparator : std::string(signs[i]), colour,
                points, true, true);
  }
  return picture;
}

TKitPicture DrawStripCells(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows, TARGBColor32 colour,
                           const std::string& gbkCaption) {
  TKitPicture picture(cellWidth * cols, cellHeight * rows);
  const int32_t frames = cols * rows;
  for (int32_t i = 0; i < frames; ++i) {
    const int32_t x = (i % cols) * cellWidth, y = (i / cols) * cellHeight;
    const TRect cell{x, y, x + cellWidth, y + cellHeight};
    const double cx = x + cellWidth / 2.0, cy = y + cellHeight / 2.0;
    if (!gbkCaption.empty()) {
      // A captioned strip is a button face with a glint sweeping across it.
      DrawPanel(picture, TRect{x + 4, y + 4, x + cellWidth - 4, y + cellHeight - 4}, colour, 2);
      // The glint runs from 8 pixels inside the left edge to 8 inside the right. In a cell 80 wide
      // with 5 frames it stands at 8, 24, 40, 56 and 72; a single frame puts it in the middle and
      // avoids dividing by 0.
      const double gx = x + 8 + (cellWidth - 16) * (frames > 1 ? double(i) / (frames - 1) : 0.5);
      DrawDisc(picture, gx, cy, std::min(cellWidth, cellHeight) * 0.3, 0x50FFFFFF);
      DrawCaption(picture, cell, gbkCaption, 0xFFFFFFFF, std::clamp(cellHeight / 4, 6, 16), true);
      continue;
    }
    // Otherwise a glow that swells to the middle frame and shrinks again, so a loop pulses.
    const double phase = frames > 1 ? 1 - std::abs(2.0 * i / (frames - 1) - 1) : 1;
    // Five frames have phases 0, 0.5, 1, 0.5, 0. In a 40 pixel cell the radius goes from 8 to 18
    // and back, while alpha goes from 90 to 210.
    const double radius = std::min(cellWidth, cellHeight) * (0.2 + 0.25 * phase);
    const uint32_t alpha = static_cast<uint32_t>(std::lrint(90 + 120 * phase));
    // The caller's alpha is dropped in favour of the frame's own, then a smaller white core goes
    // on top.
    DrawDisc(picture, cx, cy, radius, (colour & 0x00FFFFFF) | (alpha << 24));
    DrawDisc(picture, cx, cy, radius * 0.4, 0xC0FFFFFF);
  }
  return picture;
}

// Cell i holds card i + 1, so a card's picture index is its number minus one. The last of the
// kCardPicCount pictures is the back, and cells after it stay unpainted.
TKitPicture DrawCardCells(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows) {
  TKitPicture picture(cellWidth * cols, cellHeight * rows);
  for (int32_t i = 0; i < cols * rows && i < kCardPicCount; ++i) {
    const TRect cell{(i % cols) * cellWidth, (i / cols) * cellHeight, (i % cols + 1) * cellWidth,
                     (i / cols + 1) * cellHeight};
    if (i == kCardPicCount - 1) {
      TKitPicture back = DrawCardBack(cellWidth, cellHeight);
      PastePicture(picture, cell.Left, cell.Top, back);
    } else {
      drawCard(picture, cell, static_cast<TCardNo>(i + 1));
    }
  }
  return picture;
}

TKitPicture DrawCardBack(int32_t width, int32_t height) {
  TKitPicture picture(width, height);
  // Starting from the blank face gives the back the same outline and border as the fronts.
  drawCard(picture, TRect{0, 0, width, height}, kNoCard);
  const TRect inner{5, 5, width - 5, height - 5};
  DrawPanel(picture, inner, 0xFF2050A0, 1);
  // Every second row of dots is shifted by 5: y = 11 starts at x = 16 and y = 21 at x = 11.
  // Stopping 3 pixels early keeps dots of radius 2.2 on the panel.
  for (int32_t y = inner.Top + 6; y < inner.Bottom - 3; y += 10)
    for (int32_t x = inner.Left + 6 + (y / 10 % 2) * 5; x < inner.Right - 3; x += 10)
      DrawDisc(picture, x, y, 2.2, 0x60FFFFFF);
  return picture;
}

TKitPicture DrawBar(int32_t width, int32_t height, TARGBColor32 colour) {
  TKitPicture picture(width, height);
  DrawGradient(picture, TRect{0, 0, width, height}, ShadeColour(colour, 60), ShadeColour(colour, -40));
  return picture;
}

TKitPicture DrawShade(int32_t width, int32_t height) {
  TKitPicture picture(width, height);
  const double cx = width / 2.0, cy = height / 2.0, rx = width / 2.0 - 1, ry = height / 2.0 - 1;
  // The normalised ellipse is 1 on its outline, and the shorter radius scales the rest to pixels.
  // That is exact across the short side; along the long side the edge gets softer. At 60 x 20 each
  // pixel there counts only 9 / 29. The minimum of 1.0 avoids dividing by zero in tiny pictures.
  fillShape(picture, TRect{0, 0, width, height}, 0x60000000, [=](double x, double y) {
    return (std::hypot((x - cx) / std::max(rx, 1.0), (y - cy) / std::max(ry, 1.0)) - 1) * std::min(rx, ry);
  });
  return picture;
}

TKitPicture DrawArrowCursor() {
  TKitPicture picture(32, 32);
  const std::vector<std::pair<double, double>> arrow = {{1, 2}, {1, 23}, {6, 18}, {10, 27}, {13.5, 25.5}, {9.5, 17}, {16.5, 17}};
  // Black is drawn 0.8 larger than the outline and white 0.7 smaller on top, which leaves a dark
  // rim about 1.5 pixels wide. The order matters, since black last would hide the white.
  DrawPolygon(picture, arrow, 0xFF000000, -0.8);
  DrawPolygon(picture, arrow, 0xFFFFFFFF, 0.7);
  return picture;
}

TKitPicture DrawHandCursor() {
  TKitPicture picture(32, 32);
  // The raised index finger, then the fist below it.
  const std::vector<std::pair<double, double>> hand = {{4.5, 1},  {7.5, 1},   {8.5, 3},   {8.5, 10}, {12, 10},
                                                       {15, 11},  {18, 12},   {20, 14},   {20, 21},  {17.5, 27},
                                                       {8, 27},   {2, 19},    {1.5, 16},  {3.5, 15}, {4.5, 16.5},
                                                       {4.5, 3}};
  DrawPolygon(picture, hand, 0xFF000000, -0.8);
  DrawPolygon(picture, hand, 0xFFFFFFFF, 0.7);
  // Two dark lines part the curled fingers. Being 0.8 wide, they never reach full coverage and
  // look softer than the rim.
  for (double x : {11.5, 15.0}) DrawPolygon(picture, {{x, 11}, {x + 0.8, 11}, {x + 0.8, 17}, {x, 17}}, 0xFF000000);
  return picture;
}

TKitPicture DrawIcon(int32_t width, int32_t height, TARGBColor32 colour, const std::string& gbkCaption) {
  TKitPicture picture(width, height);
  const double r = std::min(width, height) / 2.0 - 1;
  DrawDisc(picture, width / 2.0, height / 2.0, r, ShadeColour(colour, -40));
  // The lighter disc is 1.5 smaller and one pixel higher, so the dark rim is 0.5 wide at the top
  // and 2.5 at the bottom, like a shadow.
  DrawDisc(picture, width / 2.0, height / 2.0 - 1, r - 1.5, colour);
  DrawCaption(picture, TRect{0, 0, width, height}, gbkCaption, 0xFFFFFFFF, std::clamp(height / 2, 6, 14), true);
  return picture;
}
