/*
 * Checks the way from a font name to a cached glyph mask. FontRaster selects a face,
 * TTool_CharToBuf renders a text with one key into a strip of coverage bytes, and TDrawTextCache
 * cuts such strips into glyphs that it finds again by key and character. Render counts show
 * whether a request was served from the cache. Time is passed in as millisecond ticks, so ageing
 * is tested without waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/FontRaster.h"
#include "graphics/ScreenScale.h"
#include "graphics/Y_DrawTextCache.h"
#include "platform/TextCodec.h"

// The faces come from fonts-arphic-uming and fonts-wqy-microhei, found through fontconfig.
namespace {

constexpr const char* microHei = "WenQuanYi Micro Hei";

// Face names in keys are GBK bytes, so the UTF-8 literal is converted first. The size is in
// points.
TCharKey keyOf(const char* utf8Name, int32_t size, uint8_t style = 0, uint8_t smooth = 0) {
  TCharKey key;
  MakeCharKey(Gbk(utf8Name), size, style, smooth, key);
  return key;
}

int inkOf(const TTextCacheBufBase& g) {
  return static_cast<int>(std::count_if(g.Bits.begin(), g.Bits.end(), [](uint8_t v) { return v != 0; }));
}

// Tells a two-level mask from a smoothed one. It is also true for an empty or blank mask, so the
// callers check the ink as well.
bool onlyFullOrEmpty(const std::vector<uint8_t>& bits) {
  return std::all_of(bits.begin(), bits.end(), [](uint8_t v) { return v == 0 || v == 255; });
}

TEST(FontRaster, FindsFacesByNameAndFallsBack) {
  FontRaster raster;
  // Line heights are win ascent + win descent of each face at 12 px.
  struct Case { std::vector<std::string> families; int32_t lineHeight; };
  // Families are tried in order and without regard to case. In the last case the lower-case name
  // must win, since falling through to the second family would give 14 instead of 13.
  const Case cases[] = {
      {{"AR PL UMing CN"}, 11 + 2},
      {{microHei}, 11 + 3},
      {{"No Such Face", microHei}, 11 + 3},
      {{"ar pl uming cn", microHei}, 11 + 2},
  };
  for (const Case& c : cases) {
    FontRasterRequest request;
    request.families = c.families;
    request.pixelSize = 12;
    ASSERT_TRUE(raster.Select(request)) << c.families.front();
    EXPECT_EQ(raster.LineHeight(), c.lineHeight) << c.families.front();
  }
}

TEST(TextRasterizer, PointsBecomePixelsAtNinetySixPerInch) {
  // 9 pt -> 12 px, 11 -> 15, 12 -> 16: the line heights of Micro Hei at those em sizes.
  struct Case { int32_t points, lineHeight; };
  // Points * 96 / 72 gives pixels: 11 pt is 14.67 and rounds to 15.
  for (const Case& c : {Case{9, 11 + 3}, Case{11, 14 + 4}, Case{12, 15 + 4}}) {
    TTool_CharToBuf tool;
    tool.SetKey(keyOf(microHei, c.points));
    tool.SetText("x");
    tool.Render();
    EXPECT_EQ(tool.TextHeight(), c.lineHeight) << c.points << " pt";
  }
}

TEST(TextRasterizer, MeasuresWholePixelsWithOneExtentPerByte) {
  TTool_CharToBuf tool;
  tool.SetKey(keyOf("宋体", 9));
  tool.SetText(Gbk("ab中文"));
  tool.Render();
  // Half-width Latin and full-width Han at 12 px; both bytes of a Han character report
  // the same extent.
  EXPECT_EQ(tool.TextWidth(), 36);
  EXPECT_EQ(tool.TextHeight(), 13);
  EXPECT_EQ(tool.Extents(), (std::vector<int32_t>{6, 12, 24, 24, 36, 36}));
  EXPECT_EQ(tool.Strip().Width, 36);
  EXPECT_EQ(tool.Strip().Height(), 13);

  const uint64_t renders = tool.RenderCount();
  tool.SetText(Gbk("ab中文"));
  tool.Render();
  // The render count is the only sign of the skipped work, as the strip would look the same either
  // way.
  EXPECT_EQ(tool.RenderCount(), renders) << "same key and text: no new render";
}

TEST(TextRasterizer, SmoothingGivesGreyOnlyWhenAsked) {
  for (uint8_t smooth : {0, 1}) {
    TTool_CharToBuf tool;
    tool.SetKey(keyOf(microHei, 12, 0, smooth));
    tool.SetText(Gbk("永w"));
    tool.Render();
    // A blank strip would pass the next check for smooth 0, so ink is asked for first.
    EXPECT_GT(inkOf(tool.Strip()), 20);
    EXPECT_EQ(onlyFullOrEmpty(tool.Strip().Bits), smooth == 0) << "smooth " << int(smooth);
  }
}

TEST(TextRasterizer, SynthesisedStyles) {
  // The tool lives only inside the lambda, so the width and the strip are returned by value.
  auto render = [](uint8_t style) {
    TTool_CharToBuf tool;
    tool.SetKey(keyOf(microHei, 12, style));
    tool.SetText("Hl");
    tool.Render();
    return std::make_pair(tool.TextWidth(), tool.Strip());
  };
  const auto [plainWidth, plain] = render(0);
  const auto [boldWidth, bold] = render(fsBold);
  const auto [italicWidth, italic] = render(fsItalic);
  // The text has two characters, hence 2 pixels in all.
  EXPECT_EQ(boldWidth, plainWidth + 2) << "one pixel more advance per character";
  EXPECT_GT(inkOf(bold), inkOf(plain));
  EXPECT_EQ(italicWidth, plainWidth);
  EXPECT_NE(italic.Bits, plain.Bits);

  // Underline and strike-out are full rows across the text, at different heights.
  auto fullRows = [](const TTextCacheBufBase& strip) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < strip.Height(); ++y) {
      const auto row = strip.Bits.begin() + static_cast<ptrdiff_t>(y) * strip.Width;
      if (std::all_of(row, row + strip.Width, [](uint8_t v) { return v == 255; })) rows.push_back(y);
    }
    return rows;
  };
  // No row of the plain letters is filled from edge to edge, so full rows found below come from
  // the lines alone.
  EXPECT_TRUE(fullRows(plain).empty());
  const auto underline = fullRows(render(fsUnderline).second);
  const auto strike = fullRows(render(fsStrikeOut).second);
  ASSERT_FALSE(underline.empty());
  ASSERT_FALSE(strike.empty());
  // Row numbers grow downwards, so the larger one is lower.
  EXPECT_GT(underline.front(), strike.back()) << "the underline lies below the strike-out";
  // The sum holds only if both lines are drawn together and share no row.
  EXPECT_EQ(fullRows(render(fsUnderline | fsStrikeOut).second).size(), underline.size() + strike.size());
}

TEST(GlyphCache, CutsBatchesIntoGlyphs) {
  TDrawTextCache cache(0);
  const TCharKey key = keyOf("宋体", 9);
  cache.RasterizeText(key, u"ab中");
  EXPECT_EQ(cache.Count(), 3u);
  // The three characters were rendered as one strip and then cut.
  EXPECT_EQ(cache.Rasterizer().RenderCount(), 1u);

  const TCharCacheBuf& a = cache.Lookup(key, u'a', 0);
  EXPECT_EQ(a.Width, 6);
  EXPECT_EQ(a.Height(), 13);
  EXPECT_GT(inkOf(a), 0);
  const TCharCacheBuf& han = cache.Lookup(key, u'中', 0);
  EXPECT_EQ(han.Width, 12);
  // One byte per pixel, and rows follow each other without padding.
  EXPECT_EQ(han.Bits.size(), 12u * 13u);
  EXPECT_GT(inkOf(han), 20);
  EXPECT_TRUE(onlyFullOrEmpty(han.Bits));

  // A batch cut apart gives the pixels each character has on its own.
  TDrawTextCache single(0);
  // This cache is empty, so it renders the character alone, while the mask it is compared with was
  // cut from the strip of three.
  EXPECT_EQ(single.Lookup(key, u'中', 0).Bits, han.Bits);
  // The lookups above were all hits, so the count is still that of the one batch.
  EXPECT_EQ(cache.Rasterizer().RenderCount(), 1u);
}

TEST(GlyphCache, HitReturnsTheSameMaskWithoutRasterising) {
  TDrawTextCache cache(0);
  const TCharKey key = keyOf(microHei, 12, 0, 1);
  const TCharCacheBuf& first = cache.Lookup(key, u'字', 0);
  const uint8_t* bits = first.Bits.data();
  // Copied before the second lookup, because first refers to the cache entry and its count changes
  // with it.
  const uint32_t hits = first.HitCount;
  const uint64_t renders = cache.Rasterizer().RenderCount();
  const TCharCacheBuf& again = cache.Lookup(key, u'字', 10);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.Bits.data(), bits);
  EXPECT_EQ(again.HitCount, hits + 1);
  // A hit also takes over the tick passed in, which the sweep later measures idleness from.
  EXPECT_EQ(again.LastUse, 10u);
  EXPECT_EQ(cache.Rasterizer().RenderCount(), renders);
}

TEST(GlyphCache, RepeatsAreRasterisedOnceAndLongTextsInBatches) {
  TDrawTextCache cache(0);
  const TCharKey key = keyOf("宋体", 9);
  cache.RasterizeText(key, u"aa");
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(cache.Rasterizer().RenderCount(), 1u);

  std::u16string forty;
  // Consecutive code points give 40 different characters, none of them cached yet.
  for (char16_t c = u'一'; forty.size() < 40; ++c) forty.push_back(c);
  cache.RasterizeText(key, forty);
  EXPECT_EQ(cache.Count(), 41u);
  EXPECT_EQ(cache.Rasterizer().RenderCount(), 3u) << "two batches of 20";
  // All 41 characters are known by now, so nothing is rendered.
  cache.RasterizeText(key, forty + u"a");
  EXPECT_EQ(cache.Rasterizer().RenderCount(), 3u);
}

TEST(GlyphCache, BatchesWiderThanTheExtentsReachGoPerCharacter) {
  // 20 Han characters at 60 pt (80 px) measure 1600 px: extents stop at 1000 px.
  TDrawTextCache cache(0);
  const TCharKey key = keyOf("宋体", 60);
  std::u16string twenty;
  for (char16_t c = u'丁'; twenty.size() < 20; ++c) twenty.push_back(c);
  cache.RasterizeText(key, twenty);
  EXPECT_EQ(cache.Count(), 20u);
  // The first render finds the strip too wide to cut by its extents, and 20 single renders follow:
  // 1 + 20 = 21.
  EXPECT_EQ(cache.Rasterizer().RenderCount(), 21u) << "the batch, then each character";
  // The strip left over is one character wide, so the last render was a single one.
  EXPECT_EQ(cache.Rasterizer().Strip().Width, 80);
  TDrawTextCache single(0);
  EXPECT_EQ(cache.Lookup(key, twenty[7], 0).Bits, single.Lookup(key, twenty[7], 0).Bits);
}

TEST(GlyphCache, DoubleByteGlyphsKeepEvenWidths) {
  // Latin letters with tones are double-byte in GBK; at some sizes their advance is odd.
  const std::u16string chars = u"àéīòǔüê";
  FontRaster raster;
  TDrawTextCache cache(0);
  int oddSeen = 0;
  for (int32_t points : {8, 9, 10, 11, 12, 14}) {
    FontRasterRequest request;
    request.families = {microHei};
    // Adding 36, half of 72, rounds to the nearest pixel: 11 pt gives 1092 / 72 = 15. The raster
    // must use the size the cache arrives at, or the advances could not be compared.
    request.pixelSize = (points * 96 + 36) / 72;
    request.style.smooth = false;
    raster.Select(request);
    for (char16_t c : chars) {
      const int32_t advance = raster.Advance(c);
      const TCharCacheBuf& g = cache.Lookup(keyOf(microHei, points), c, 0);
      // An odd advance is raised by one, so 7 becomes 8, and an even one stays.
      EXPECT_EQ(g.Width, advance + advance % 2) << points << " pt U+" << std::hex << int(c);
      if (advance % 2 == 1) {
        ++oddSeen;
        // The added column is the last of each row and must be blank.
        for (int32_t y = 0; y < g.Height(); ++y) EXPECT_EQ(g.Bits[static_cast<size_t>(y) * g.Width + g.Width - 1], 0);
      }
    }
  }
  // Without an odd advance among these sizes the check of the added column would never have run.
  EXPECT_GT(oddSeen, 0);
  // Single-byte characters keep their odd widths.
  EXPECT_EQ(cache.Lookup(keyOf(microHei, 9), u'a', 0).Width, 7);
}

TEST(GlyphCache, FaceNamesIgnoreAsciiCaseOnly) {
  TDrawTextCache cache(0);
  cache.RasterizeText(keyOf(microHei, 9), u"q");
  EXPECT_TRUE(cache.Contains(keyOf("WENQUANYI micro hei", 9), u'q'));
  // Size, style and smoothing are each part of the key: changing one of them misses.
  EXPECT_FALSE(cache.Contains(keyOf(microHei, 10), u'q'));
  EXPECT_FALSE(cache.Contains(keyOf(microHei, 9, fsBold), u'q'));
  EXPECT_FALSE(cache.Contains(keyOf(microHei, 9, 0, 1), u'q'));
  // A second byte that looks like a letter is part of its character, never folded.
  TCharKey upper, lower;
  // The second bytes are 0x41 and 0x61, which as ASCII would be A and a. Folding byte by byte
  // would make the two names equal.
  MakeCharKey("\x81\x41", 9, 0, 0, upper);
  MakeCharKey("\x81\x61", 9, 0, 0, lower);
  EXPECT_FALSE(upper == lower);
  cache.RasterizeText(upper, u"q");
  EXPECT_FALSE(cache.Contains(lower, u'q'));
  // Glyphs are found by the face's number: names equal by these rules share one.
  EXPECT_EQ(cache.FaceOf(keyOf(microHei, 9)).Face, cache.FaceOf(keyOf("WENQUANYI micro hei", 12)).Face);
  EXPECT_NE(cache.FaceOf(upper).Face, cache.FaceOf(lower).Face);
  EXPECT_NE(cache.FaceOf(keyOf(microHei, 9)).Face, cache.FaceOf(keyOf("宋体", 9)).Face);
}

TEST(GlyphCache, CharactersOutsideGbkDrawAsQuestionMarks) {
  TDrawTextCache cache(0);
  const TCharKey key = keyOf("宋体", 9);
  // Kept as a copy, so the comparison does not depend on the cache entry.
  const std::vector<uint8_t> question = cache.Lookup(key, u'?', 0).Bits;
  // The second character is outside the 16-bit range and arrives as two surrogates, which the
  // cache treats as separate characters; 0xD83D below is the first of them.
  cache.RasterizeText(key, u"\u0E01\U0001F600");
  EXPECT_TRUE(cache.Contains(key, u'\u0E01'));
  EXPECT_EQ(cache.Lookup(key, u'\u0E01', 0).Bits, question);
  EXPECT_EQ(cache.Lookup(key, u'\xD83D', 0).Bits, question);
}

TEST(GlyphCache, SweepFreesOnlyIdleGlyphsWhoseCountDecayed) {
  // 0xFFFFF000 is 4096 ms before the wrap, so all sweeps of the second round run with ticks that
  // have started again from 0.
  for (uint32_t start : {0u, 0xFFFFF000u}) {  // also across the wrap of the tick
    TDrawTextCache cache(start);
    const TCharKey key = keyOf(microHei, 9);
    cache.Lookup(key, u'x', start);  // rasterised with count 1, then used: 2
    ASSERT_EQ(cache.Count(), 1u);
    struct Step { uint32_t after; size_t count; };
    // 15 s apart: the count decays 2 -> 1 -> 0, and the glyph goes once it has also
    // been idle for more than 60 s.
    const Step steps[] = {{10000, 1}, {15001, 1}, {30002, 1}, {45003, 1}, {60000, 1}, {60004, 0}};
    // At 10000 no 15 s have passed and nothing decays. The sweeps at 15001 and 30002 bring the
    // count to 0, but at 45003 the glyph has not been idle long enough, and at 60000 it is idle
    // for exactly 60 s, not more. At 60004 it goes.
    for (const Step& s : steps) {
      cache.Sweep(start + s.after);
      EXPECT_EQ(cache.Count(), s.count) << "after " << s.after << " ms";
    }
  }
}

TEST(GlyphCache, UsedGlyphsSurviveTheSweep) {
  TDrawTextCache cache(0);
  const TCharKey key = keyOf(microHei, 9);
  cache.RasterizeText(key, u"xy");
  // No sweep is called here, yet the unused y disappears, so Lookup sweeps as time moves on. x is
  // used every 20 s and never idles past the 60 s limit.
  for (uint32_t t = 20000; t <= 200000; t += 20000) cache.Lookup(key, u'x', t);
  EXPECT_TRUE(cache.Contains(key, u'x'));
  EXPECT_FALSE(cache.Contains(key, u'y'));
}

class ScaleCharKeyTest : public ::testing::Test {
 protected:
  void TearDown() override { SetScreenScale(1.0L); }
};

TEST_F(ScaleCharKeyTest, ScalesRoundsAndLiftsSmallSizes) {
  struct Case { long double scale; int32_t size, scaled; };
  // At factor 1 sizes stay as they are, even below 9, except that anything under 1 becomes 1. The
  // lift to 9 applies once a scale is set. Halves go up here: 1.5 * 11 = 16.5 gives 17 and 1.25 *
  // 10 = 12.5 gives 13, where ScaleSize would round to even.
  const Case cases[] = {
      {1.0L, 7, 7},   {1.0L, 11, 11}, {1.0L, 0, 1},   {1.0L, -5, 1},
      {0.8L, 11, 9},  {0.8L, 5, 9},   {0.8L, 20, 16},  // 8.8 and 4 are lifted to 9
      {1.5L, 11, 17}, {1.25L, 10, 13}, {0.5L, 40, 20},
  };
  for (const Case& c : cases) {
    SetScreenScale(c.scale);
    TCharKey scaled;
    ScaleCharKey(keyOf("宋体", c.size, fsItalic, 1), scaled);
    EXPECT_EQ(scaled.Size, c.scaled) << double(c.scale) << " x " << c.size;
    // Scaling touches the size alone; name, style and smoothing pass through.
    EXPECT_EQ(scaled.Name, Gbk("宋体"));
    EXPECT_EQ(scaled.Style, fsItalic);
    EXPECT_EQ(scaled.Smooth, 1);
  }
}

}  // namespace
