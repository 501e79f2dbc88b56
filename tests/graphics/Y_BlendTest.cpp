/*
 * Compares the pixel span routines, bit for bit, with slow formulas written out per channel.
 * entries() pairs a call through a TSpanRoutines table with the pixel it should give, forms()
 * lists the tables this processor can run, and the tests cross the two over many counts and start
 * offsets. Whole buffers are compared, so a write outside the span fails as well as a wrong pixel.
 * Where the vector tables round differently from the plain one, a second formula gives their
 * result. The Dispatch tests flip process-wide switches that refill the global SpanRoutines table,
 * which the mask test further down reads, so the switches have to be put back. The generators have
 * fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/CPUInf.h"
#include "graphics/Y_Blend.h"

namespace {

using Px = TARGBColor32;

// The formulas written out channel by channel, independent of the code under test.
uint32_t ch(Px c, int i) { return (c >> (8 * i)) & 0xFF; }

// Applies f to the lowest n channels, passing the destination channel, the source channel and the
// index. With n == 3 the destination's top byte is carried over; with n == 4 all four bytes come
// from f. The results are not masked, so f must stay within 0 to 255 or it spills into the next
// channel.
template <class F>
Px channels(int n, Px d, Px s, F f) {
  Px r = n == 3 ? (d & 0xFF000000) : 0;
  for (int i = 0; i < n; ++i) r |= Px(f(ch(d, i), ch(s, i), i)) << (8 * i);
  return r;
}

// Rounds each product down on its own, with weights that sum to 255. It therefore darkens: white
// over white at a = 128 gives 127 + 126 = 253, not 255.
Px split(Px d, Px s, uint32_t a) {
  return channels(4, d, s, [a](uint32_t cd, uint32_t cs, int) { return cs * a / 256 + cd * (255 - a) / 256; });
}
// The weights sum to 256, so blending a value with itself returns it unchanged: 255 over 255 at a
// = 128 is 65280 / 256 = 255. At a = 0 the destination survives exactly, which split and joint do
// not give.
Px lerp(Px d, Px s, uint32_t a) {
  return channels(4, d, s, [a](uint32_t cd, uint32_t cs, int) { return (cs * a + cd * (256 - a)) / 256; });
}
// The weights sum to 255 as in split, but the sum is divided once. White over white gives 65025 /
// 256 = 254 for any a, one more than split at a = 128.
Px joint(Px d, Px s, uint32_t a) {
  return channels(4, d, s, [a](uint32_t cd, uint32_t cs, int) { return (cd * (255 - a) + cs * a) / 256; });
}
uint32_t sat(uint32_t v) { return v > 255 ? 255 : v; }

// One table entry seen as "dst, src, count, parameter" and the expected pixel of each form.
struct Entry {
  const char* name;
  // All entries share one signature so that a single loop can drive them. Entries that draw one
  // colour ignore src, and entries without a parameter ignore param.
  std::function<void(const TSpanRoutines&, Px* dst, const Px* src, int count, uint32_t param)> run;
  std::function<Px(Px d, Px s, uint32_t param)> plain;
  std::function<Px(Px d, Px s, uint32_t param)> vector;  // empty: same as plain
};

// Lists the one-row entries of the table. ModulateSpan passes its colour as the first operand of
// channels, because the old destination has no part in its result; its division by 256 means that
// white times white gives 254. The fades and BlendSpan take the low byte of param as their alpha,
// while the colour entries use param as a whole pixel.
std::vector<Entry> entries() {
  return {
      {"BlendPixel",
       [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t) { for (int i = 0; i < n; ++i) t.BlendPixel(&d[i], s[i]); },
       [](Px d, Px s, uint32_t) { uint32_t a = s >> 24; return a == 0 ? d : a == 255 ? s : split(d, s, a); },
       [](Px d, Px s, uint32_t) { uint32_t a = s >> 24; return a == 0 ? d : a == 255 ? s : lerp(d, s, a); }},
      {"BlendPixelAlways",
       [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t) { for (int i = 0; i < n; ++i) t.BlendPixelAlways(&d[i], s[i]); },
       [](Px d, Px s, uint32_t) { return split(d, s, s >> 24); },
       [](Px d, Px s, uint32_t) { return lerp(d, s, s >> 24); }},
      {"MulAddPixel",
       [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t) { for (int i = 0; i < n; ++i) t.MulAddPixel(&d[i], s[i]); },
       [](Px d, Px s, uint32_t) {
         // The source is added in full and its alpha scales the destination, the reverse of the
         // usual weighting. The sum can pass 255, hence the clamp.
         const uint32_t a = s >> 24;
         return channels(4, d, s, [a](uint32_t cd, uint32_t cs, int) { return sat(cs + cd * a / 256); });
       },
       nullptr},
      {"FillSpan", [](const TSpanRoutines& t, Px* d, const Px*, int n, uint32_t p) { t.FillSpan(d, p, n); },
       [](Px, Px, uint32_t p) { return p; }, nullptr},
      {"BlendColorSpan", [](const TSpanRoutines& t, Px* d, const Px*, int n, uint32_t p) { t.BlendColorSpan(d, p, n); },
       [](Px d, Px, uint32_t p) { return joint(d, p, p >> 24); }, nullptr},
      {"ModulateSpan", [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t p) { t.ModulateSpan(d, s, p, n); },
       [](Px, Px s, uint32_t p) { return channels(4, p, s, [](uint32_t cc, uint32_t cs, int) { return cs * cc / 256; }); },
       nullptr},
      {"AddSpan", [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t) { t.AddSpan(d, s, n); },
       [](Px d, Px s, uint32_t) { return channels(3, d, s, [](uint32_t cd, uint32_t cs, int) { return sat(cd + cs); }); },
       [](Px d, Px s, uint32_t) { return channels(4, d, s, [](uint32_t cd, uint32_t cs, int) { return sat(cd + cs); }); }},
      {"AlphaBlendSpan", [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t) { t.AlphaBlendSpan(d, s, n); },
       [](Px d, Px s, uint32_t) { uint32_t a = s >> 24; return a == 0 ? d : a == 255 ? s : split(d, s, a); },
       [](Px d, Px s, uint32_t) { uint32_t a = s >> 24; return a == 0 ? d : a == 255 ? s : lerp(d, s, a); }},
      {"BlendSpan", [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t p) { t.BlendSpan(d, s, p & 0xFF, n); },
       [](Px d, Px s, uint32_t p) {
         // The product of both alphas, from 0 to 65025 (255 * 255), is kept whole, so small alphas
         // still have an effect before the division by 65536.
         const uint32_t k = (s >> 24) * (p & 0xFF);
         if (k == 0) return d;
         // Full alpha on both sides has to be a plain copy. The formula below would give 255 *
         // 65025 / 65536 = 253 for a white channel.
         if (k == 65025) return s;
         return channels(4, d, s, [k](uint32_t cd, uint32_t cs, int) { return (cd * (65025 - k) + cs * k) / 65536; });
       },
       [](Px d, Px s, uint32_t p) {
         // The vector forms first reduce the product to 8 bits. Products under 256 become weight 0
         // and leave the pixel alone, and full alpha on both sides gives 65025 / 256 = 254, so
         // even then the result is a blend and not a copy.
         const uint32_t w = (s >> 24) * (p & 0xFF) / 256;
         return w == 0 ? d : lerp(d, s, w);
       }},
      {"CopySpan", [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t) { t.CopySpan(d, s, n); },
       [](Px, Px s, uint32_t) { return s; }, nullptr},
      {"FadeSpan", [](const TSpanRoutines& t, Px* d, const Px* s, int n, uint32_t p) { t.FadeSpan(d, s, p & 0xFF, n); },
       [](Px d, Px s, uint32_t p) { return joint(d, s, p & 0xFF); }, nullptr},
  };
}

// A table under test, with the name that appears in failure messages.
struct Form {
  std::string name;
  const TSpanRoutines* table;
  // Chooses between the two roundings: lerp where true, split where false, for entries that have
  // both.
  bool vector;
};

// The plain table is tested on every machine. The vector tables join only when the processor
// reports the instructions, since calling them elsewhere would stop the run with an illegal
// instruction.
std::vector<Form> forms() {
  std::vector<Form> f{{"plain", &PlainSpanRoutines(), false}};
  if (CPUFeatures().HasSSE2) f.push_back({"sse2", &VectorSpanRoutines(false), true});
  if (CPUFeatures().HasAVX2) f.push_back({"avx2", &VectorSpanRoutines(true), true});
  return f;
}

// Alphas of 0 and 255 often, so the shortcuts and the mixed blocks are both reached.
Px randomPixel(std::mt19937& rng) {
  // The colour bits are random even when the alpha is 0, so a routine that lets the colour of a
  // clear pixel leak into the result is caught.
  const uint32_t rgb = rng() & 0xFFFFFF;
  const uint32_t pick = rng() % 8;
  const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
  return a << 24 | rgb;
}

TEST(SpanTable, EveryFormMatchesItsFormulaForEveryCountAndStart) {
  std::mt19937 rng(20261219);
  // Spare pixels in each buffer. The source starts up to 4 pixels in, so at least 16 remain behind
  // the span to take, and reveal, a write past its end.
  constexpr int kGuard = 20;
  for (const Form& form : forms()) {
    for (const Entry& e : entries()) {
      // An empty vector formula means that both kinds of table must agree on this entry, so the
      // plain formula serves for the vector forms too.
      const auto& expected = form.vector && e.vector ? e.vector : e.plain;
      for (int count = 0; count <= 70; ++count) {
        // Four starts of 4-byte pixels pass through every position within a 16-byte block, so
        // unaligned heads and tails are exercised at each count.
        for (int start = 0; start < 4; ++start) {
          std::vector<Px> dst(count + kGuard), src(count + kGuard);
          for (Px& p : dst) p = randomPixel(rng);
          for (Px& p : src) p = randomPixel(rng);
          const uint32_t param = randomPixel(rng);
          // Starting from a copy of the destination makes the pixels before and after the span
          // part of the expectation.
          std::vector<Px> want = dst;
          for (int i = 0; i < count; ++i) want[start + i] = expected(dst[start + i], src[start + 1 + i], param);
          // The source begins one pixel further in than the destination, so the two sit at
          // different offsets within their buffers, and code that assumed they share an alignment
          // would fail.
          e.run(*form.table, dst.data() + start, src.data() + start + 1, count, param);
          ASSERT_EQ(dst, want) << form.name << " " << e.name << " count " << count << " start " << start;
        }
      }
    }
  }
}

// Covers the entries whose arguments do not fit the common signature: the column blend, the 2x2
// reduction, the row average and the horizontal halving. Each is checked at counts 0 to 20.
TEST(SpanTable, ColumnAndHalvingEntries) {
  std::mt19937 rng(7);
  for (const Form& form : forms()) {
    const TSpanRoutines& t = *form.table;
    for (int count = 0; count <= 20; ++count) {
      // A column 3 pixels apart in a buffer; the pixels between stay.
      std::vector<Px> buf(count * 3 + 4);
      for (Px& p : buf) p = randomPixel(rng);
      const Px colour = randomPixel(rng);
      std::vector<Px> want = buf;
      // Every third pixel from index 1 on is blended; the last one touched is 1 + 3 * (count - 1),
      // inside the buffer of 3 * count + 4.
      for (int i = 0; i < count; ++i) want[1 + 3 * i] = joint(buf[1 + 3 * i], colour, colour >> 24);
      // The step is given in bytes: 12 bytes are 3 pixels.
      t.BlendColorColumn(&buf[1], colour, count, 12);
      ASSERT_EQ(buf, want) << form.name << " column " << count;

      // The outputs have one pixel more than is written, holding 0x12345678. The same out and
      // want2 serve all three reductions below, so that last pixel has to survive every one of
      // them.
      std::vector<Px> row0(2 * count + 1), row1(2 * count + 1), out(count + 1, 0x12345678), want2(count + 1, 0x12345678);
      for (Px& p : row0) p = rng();
      for (Px& p : row1) p = rng();
      // The four samples are summed before a single truncating division. Averaging in pairs would
      // lose more: 1, 0, 1, 2 sums to 4 and gives 1, while the truncated pairs 0 and 1 would give
      // 0.
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
          want2[i] = (want2[i] & ~(0xFFu << 8 * c)) |
                     ((ch(row0[2 * i], c) + ch(row0[2 * i + 1], c) + ch(row1[2 * i], c) + ch(row1[2 * i + 1], c)) / 4) << 8 * c;
      t.Downsample2x2Span(row0.data(), row1.data(), count, out.data());
      ASSERT_EQ(out, want2) << form.name << " downsample " << count;

      for (int i = 0; i < count; ++i)
        want2[i] = channels(4, row0[i], row1[i], [](uint32_t a, uint32_t b, int) { return (a + b) / 2; });
      // Here the rows are averaged vertically without narrowing, so only the first count pixels of
      // each row take part.
      t.AverageRowsSpan(row0.data(), row1.data(), count, out.data());
      ASSERT_EQ(out, want2) << form.name << " average " << count;

      for (int i = 0; i < count; ++i)
        want2[i] = channels(4, row0[2 * i], row0[2 * i + 1], [](uint32_t a, uint32_t b, int) { return (a + b) / 2; });
      // The argument order differs from the two calls above: the destination comes before the
      // count.
      t.HalveSpan(row0.data(), out.data(), count);
      ASSERT_EQ(out, want2) << form.name << " halve " << count;
    }
  }
}

// Reduces blocks of 4 by 4 pixels to 3 by 3 and checks them against weights written out for each
// output pixel. Both pictures have padding after each row, and the destination's padding must stay
// as it was.
TEST(SpanTable, FourByFourBlocksBecomeThreeByThree) {
  std::mt19937 rng(43);
  for (const Form& form : forms()) {
    for (int count = 0; count <= 9; ++count) {
      // Source rows padded by 5 pixels, destination rows by 2, so a pitch mix-up shows.
      const int srcStride = 4 * count + 5, dstStride = 3 * count + 2;
      std::vector<Px> src(4 * srcStride), dst(3 * dstStride);
      for (Px& p : src) p = rng();
      for (Px& p : dst) p = rng();
      std::vector<Px> want = dst;
      for (int b = 0; b < count; ++b) {
        const auto s = [&](int y, int x) { return src[y * srcStride + 4 * b + x]; };
        // The three colour channels are computed and the fourth is left alone: want began as a
        // copy of dst, so its top bytes are still the destination's.
        for (int c = 0; c < 3; ++c) {
          const auto v = [&](int y, int x) { return ch(s(y, x), c); };
          // Corners weigh their nearest sample 9, its two neighbours 3 each and the diagonal one
          // 1. Edges use 6, 6, 2, 2, and the centre is an even average of four. The sums are
          // divided once at the end, so each output truncates a single time.
          const uint32_t out[3][3] = {
              {(9 * v(0, 0) + 3 * v(0, 1) + 3 * v(1, 0) + v(1, 1)) / 16,
               (6 * (v(0, 1) + v(0, 2)) + 2 * (v(1, 1) + v(1, 2))) / 16,
               (9 * v(0, 3) + 3 * v(0, 2) + 3 * v(1, 3) + v(1, 2)) / 16},
              {(6 * (v(1, 0) + v(2, 0)) + 2 * (v(1, 1) + v(2, 1))) / 16,
               (v(1, 1) + v(1, 2) + v(2, 1) + v(2, 2)) / 4,
               (6 * (v(1, 3) + v(2, 3)) + 2 * (v(1, 2) + v(2, 2))) / 16},
              {(9 * v(3, 0) + 3 * v(3, 1) + 3 * v(2, 0) + v(2, 1)) / 16,
               (6 * (v(3, 1) + v(3, 2)) + 2 * (v(2, 1) + v(2, 2))) / 16,
               (9 * v(3, 3) + 3 * v(3, 2) + 3 * v(2, 3) + v(2, 2)) / 16}};
          for (int oy = 0; oy < 3; ++oy)
            for (int ox = 0; ox < 3; ++ox) {
              Px& w = want[oy * dstStride + 3 * b + ox];
              w = (w & ~(0xFFu << 8 * c)) | out[oy][ox] << 8 * c;
            }
        }
      }
      // Strides are passed in bytes, hence the factor 4 on the pixel counts.
      form.table->Downsample4To3Span(src.data(), dst.data(), count, srcStride * 4, dstStride * 4);
      ASSERT_EQ(dst, want) << form.name << " count " << count;
    }
  }
  // A flat block stays flat: every weight set sums to 16.
  std::vector<Px> flat(16, 0x12FFFFFF), out(9, 0xAB000000);
  // One block with no padding: 16 bytes are 4 source pixels and 12 bytes are 3 destination pixels.
  // The source alpha 0x12 must not reach the output, which keeps its own 0xAB.
  PlainSpanRoutines().Downsample4To3Span(flat.data(), out.data(), 1, 16, 12);
  EXPECT_EQ(out, std::vector<Px>(9, 0xABFFFFFF));
}

// Pins single pixels as literal numbers, so a mistake shared by the formulas above and the
// routines would still show. It also covers counts of zero and below, which must leave the pixel
// untouched even with a null source.
TEST(SpanTable, EdgeCases) {
  const TSpanRoutines& plain = PlainSpanRoutines();
  const TSpanRoutines& vec = VectorSpanRoutines(false);
  struct Case {
    const char* what;
    const TSpanRoutines* table;
    std::function<void(const TSpanRoutines&, Px&)> op;
    Px before, after;
  };
  // White shows the rounding best, because a loss in any channel moves it off 255. A clear colour
  // in BlendColorSpan still gives 255 * 255 / 256 = 254 in both forms, as that entry has no
  // shortcut for alpha 0. In the low k cases k is 15 * 16 = 240: the plain form gives 255 * 64785
  // / 65536 = 252, and the vector form rounds the weight to 0 and changes nothing.
  const Px white = 0xFFFFFFFF;
  const Case cases[] = {
      {"BlendPixel 128 plain", &plain, [](auto& t, Px& p) { t.BlendPixel(&p, 0x80FFFFFF); }, white, 0xBEFDFDFD},  // alpha: 64 + 126
      {"BlendPixel 128 vector", &vec, [](auto& t, Px& p) { t.BlendPixel(&p, 0x80FFFFFF); }, white, 0xBFFFFFFF},
      {"BlendPixel 0", &vec, [](auto& t, Px& p) { t.BlendPixel(&p, 0x00123456); }, 0x89ABCDEF, 0x89ABCDEF},
      {"BlendPixel 255 vector", &vec, [](auto& t, Px& p) { t.BlendPixel(&p, 0xFF00FF00); }, white, 0xFF00FF00},
      {"BlendColorSpan 0", &plain, [](auto& t, Px& p) { t.BlendColorSpan(&p, 0x00000000, 1); }, white, 0xFEFEFEFE},
      {"BlendColorSpan 0 vector", &vec, [](auto& t, Px& p) { t.BlendColorSpan(&p, 0x00000000, 1); }, white, 0xFEFEFEFE},
      {"BlendSpan copy", &plain, [](auto& t, Px& p) { const Px s = 0xFF102030; t.BlendSpan(&p, &s, 255, 1); }, white, 0xFF102030},
      {"BlendSpan low k plain", &plain, [](auto& t, Px& p) { const Px s = 0x0F000000; t.BlendSpan(&p, &s, 16, 1); }, white, 0xFCFCFCFC},
      {"BlendSpan low k vector", &vec, [](auto& t, Px& p) { const Px s = 0x0F000000; t.BlendSpan(&p, &s, 16, 1); }, white, white},
      {"AddSpan plain", &plain, [](auto& t, Px& p) { const Px s = 0x64646464; t.AddSpan(&p, &s, 1); }, 0x10C8C8C8, 0x10FFFFFF},
      {"AddSpan vector", &vec, [](auto& t, Px& p) { const Px s = 0x64646464; t.AddSpan(&p, &s, 1); }, 0x10C8C8C8, 0x74FFFFFF},
      {"count 0", &vec, [](auto& t, Px& p) { t.FillSpan(&p, 0, 0); t.CopySpan(&p, nullptr, 0); }, white, white},
      {"count -1", &vec, [](auto& t, Px& p) { t.AlphaBlendSpan(&p, nullptr, -1); t.BlendColorSpan(&p, 0, -1); }, white, white},
  };
  for (const Case& c : cases) {
    Px p = c.before;
    c.op(*c.table, p);
    EXPECT_EQ(p, c.after) << c.what;
  }
}

// CopySpan is not memmove: when the destination lies a few pixels after the source, the pixels
// already written are read again and a pattern repeats. Callers can rely on that, so the result
// has to be the same in every form.
TEST(SpanTable, CopyRunsFrontToBackOnOverlap) {
  for (const Form& form : forms()) {
    std::vector<Px> buf(40);
    for (int i = 0; i < 40; ++i) buf[i] = i;
    form.table->CopySpan(buf.data() + 3, buf.data(), 30);  // repeats the first three
    // Each pixel comes from the one three places back, so 0, 1, 2 runs through the span. A copy
    // that protected the overlap would give i - 3 instead.
    for (int i = 3; i < 33; ++i) ASSERT_EQ(buf[i], Px(i % 3)) << form.name;
    for (int i = 0; i < 40; ++i) buf[i] = i;
    // With the destination below the source, a forward copy reads each pixel before overwriting
    // it, so this overlap gives a true shift by five.
    form.table->CopySpan(buf.data(), buf.data() + 5, 30);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(buf[i], Px(i + 5)) << form.name;
  }
}

// Long spans take the vector forms' own loop or the processor's block move (from 64 bytes
// apart modulo 4096 on): every distance between destination and source, overlapping
// either way or apart by a 4096-byte multiple plus a few pixels, on both sides of that
// limit, and every alignment give what the plain front-to-back loop gives.
TEST(SpanTable, CopyAtEveryDistanceMatchesTheFrontToBackLoop) {
  std::mt19937 rng(5);
  std::vector<int> counts;
  for (int n = 0; n <= 70; ++n) counts.push_back(n);
  for (int n : {255, 256, 511, 512, 513, 600, 1023, 1024, 1031}) counts.push_back(n);
  const int far = 2048;  // pixels: 8192 bytes, a multiple of 4096
  std::vector<int> distances;
  // 15 and 16 pixels are 60 and 64 bytes, the two sides of the limit. Each distance is tried
  // forwards, backwards and added to the 8192-byte offset, where the regions are far apart but
  // close modulo 4096.
  for (int d : {1, 4, 15, 16}) {
    distances.push_back(d);
    distances.push_back(-d);
    distances.push_back(far + d);
  }
  distances.push_back(far);
  constexpr int kGuard = 8;
  for (const Form& form : forms()) {
    for (int count : counts) {
      for (int start = 0; start < 4; ++start) {
        for (int distance : distances) {
          // A negative distance moves the source up by the same amount, so the destination never
          // starts before the guard pixels.
          const int srcAt = kGuard + start + (distance < 0 ? -distance : 0);
          std::vector<Px> buf(size_t(srcAt + std::max(distance, 0) + count + far + kGuard));
          for (Px& p : buf) p = rng();
          std::vector<Px> want = buf;
          // Reads from want itself, not from buf, so overlapping pixels are read after they were
          // rewritten, exactly as in a front-to-back loop.
          for (int i = 0; i < count; ++i) want[size_t(srcAt + distance + i)] = want[size_t(srcAt + i)];
          form.table->CopySpan(buf.data() + srcAt + distance, buf.data() + srcAt, count);
          ASSERT_EQ(buf, want) << form.name << " count " << count << " start " << start << " distance "
                               << distance;
        }
      }
    }
  }
}

// Forcing the plain routines must take effect in the global table at once. The table's function
// pointers are compared, so this checks which form was chosen and not what it draws.
TEST(Dispatch, PlainSwitchRefillsTheTable) {
  const bool before = PlainRoutinesForced();
  ForcePlainRoutines(true);
  EXPECT_FALSE(PixelSwitches().UseMMX);
  EXPECT_EQ(SpanRoutines.AlphaBlendSpan, PlainSpanRoutines().AlphaBlendSpan);
  ForcePlainRoutines(false);
  // Without these features the plain table may stay in place even when nothing is forced, so there
  // is nothing to compare.
  if (CPUFeatures().HasMMX && CPUFeatures().HasSSE2) {
    EXPECT_TRUE(PixelSwitches().UseSSE2);
    EXPECT_EQ(SpanRoutines.AlphaBlendSpan, VectorSpanRoutines(CPUFeatures().HasAVX2).AlphaBlendSpan);
  }
  ForcePlainRoutines(before);
  const char* env = std::getenv(kPlainPixelsVariable);
  // With the earlier state restored, the switch should reflect the environment variable: on if it
  // is set, not empty and not "0". This holds as long as no earlier test left the switch changed.
  // The null check has to come before the string is built.
  EXPECT_EQ(PlainRoutinesForced(), env && *env && std::string(env) != "0");
}

TEST(Dispatch, TheAvx2SwitchLeavesTheSse2Forms) {
  ForceNoAVX2Routines(true);
  EXPECT_FALSE(PixelSwitches().UseAVX2);
  // Plain routines forced from outside outrank the AVX2 switch, so the expected table depends on
  // how the run was started.
  const TSpanRoutines& expected = PlainRoutinesForced() ? PlainSpanRoutines() : VectorSpanRoutines(false);
  EXPECT_EQ(SpanRoutines.AlphaBlendSpan, expected.AlphaBlendSpan);
  ForceNoAVX2Routines(false);
  if (!PlainRoutinesForced() && CPUFeatures().HasAVX2) {
    EXPECT_TRUE(PixelSwitches().UseAVX2);
    EXPECT_EQ(SpanRoutines.AlphaBlendSpan, VectorSpanRoutines(true).AlphaBlendSpan);
  }
}

// Feeds made-up feature sets to PixelSwitchesFor, so combinations the test machine does not have
// are covered as well.
TEST(Dispatch, SwitchesFollowTheFeatures) {
  auto features = [](bool mmx, bool sse, bool usable, bool sse2, bool avx2) {
    TCPUFeatures f;
    f.HasCPUID = true;
    f.HasMMX = mmx;
    f.HasSSE = sse;
    // Kept apart from HasSSE because a processor can offer the instructions while the system does
    // not preserve their registers. In the second case below, that turns streaming and SSE2 off
    // but leaves MMX on.
    f.SSEUsable = usable;
    f.HasSSE2 = sse2;
    f.HasAVX2 = avx2;
    return f;
  };
  struct Case { TCPUFeatures f; bool plain; bool mmx, streaming, sse2, avx2; };
  const Case cases[] = {
      {features(false, true, true, true, true), false, false, false, false, false},  // no MMX: plain everywhere
      {features(true, true, false, true, false), false, true, false, false, false},  // SSE state not saved
      {features(true, true, true, true, false), false, true, true, true, false},
      {features(true, true, true, true, true), false, true, true, true, true},
      {features(true, true, true, true, true), true, false, false, false, false},    // forced plain
  };
  for (const Case& c : cases) {
    const TPixelSwitches s = PixelSwitchesFor(c.f, c.plain);
    EXPECT_EQ(s.UseMMX, c.mmx);
    EXPECT_EQ(s.UseMMXSamplers, c.mmx);
    EXPECT_EQ(s.UseSSEStreaming, c.streaming);
    EXPECT_EQ(s.UseSSE2, c.sse2);
    EXPECT_EQ(s.UseAVX2, c.avx2);
  }
}

TEST(Dispatch, FeatureFlagsHangTogether) {
  const TCPUFeatures& f = CPUFeatures();
  if (!f.HasCPUID) {
    EXPECT_FALSE(f.HasMMX || f.HasSSE || f.HasSSE2 || f.HasAVX2);
  }
  // One direction only: usable state implies the instructions, while the instructions without
  // usable state are allowed.
  if (f.SSEUsable) {
    EXPECT_TRUE(f.HasSSE);
  }
#if defined(__x86_64__)
  EXPECT_TRUE(f.HasMMX && f.HasSSE2);  // the x86-64 baseline
#endif
}

// ---- Spans with one form ------------------------------------------------------------------

struct DirectCase {
  const char* name;
  std::function<void(Px* dst, const Px* src, int count, uint32_t param)> run;
  // One formula is enough here, as these functions are called directly and not through a table.
  std::function<Px(Px d, Px s, uint32_t param)> expected;
};

TEST(DirectSpans, MatchTheirFormulas) {
  // Static, so that the captureless lambdas below can name the tables. Each channel gets a
  // different curve, so swapped tables would show; the third wraps past 255, for example 37 * 7 =
  // 259 is stored as 3.
  static uint8_t tR[256], tG[256], tB[256];
  for (int i = 0; i < 256; ++i) {
    tR[i] = uint8_t(255 - i);
    tG[i] = uint8_t(i / 2);
    tB[i] = uint8_t(i * 7);
  }
  auto tint = [](Px d, Px s, uint32_t c, bool withAlpha) {
    // w is the alpha product cut to 8 bits and scales the tinted source, while inv uses the full
    // product. An opaque white source with an opaque white tint has k = 65025, w = 254 and inv =
    // 0, which gives 254 * 255 * 255 / 65536 = 252.
    const uint32_t k = (s >> 24) * (c >> 24), w = k / 256, inv = 65025 - k;
    Px r = channels(3, d, s, [&](uint32_t cd, uint32_t cs, int i) { return (w * cs * ch(c, i) + cd * inv) / 65536; });
    // The alpha channel blends k itself over the old alpha, with the same two weights; without
    // withAlpha the destination keeps its alpha.
    if (withAlpha) r = (r & 0xFFFFFF) | ((w * k + (d >> 24) * inv) / 65536) << 24;
    return r;
  };
  // The scaled functions run with start 0 and a step of 65536, one source pixel in 16.16 fixed
  // point, so they can be checked like plain spans. AlphaBlendScaledSpan follows joint and not
  // split, so it can differ by one from the unscaled blend: 0x80FFFFFF over white gives 254 in the
  // colour channels, against 253.
  const DirectCase cases[] = {
      {"SetAlphaSpan", [](Px* d, const Px*, int n, uint32_t p) { SetAlphaSpan(d, p & 0xFF, n); },
       [](Px d, Px, uint32_t p) { return (d & 0xFFFFFF) | (p & 0xFF) << 24; }},
      {"ColorKeySpan", [](Px* d, const Px*, int n, uint32_t) { ColorKeySpan(d, 0x77123456, n); },
       [](Px d, Px, uint32_t) { return (d & 0xFFFFFF) == 0x123456 ? (d & 0xFFFFFF) : (d | 0xFF000000); }},
      {"AddByAlphaSpan", [](Px* d, const Px* s, int n, uint32_t) { AddByAlphaSpan(d, s, n); },
       [](Px d, Px s, uint32_t) {
         const uint32_t a = s >> 24;
         if (a == 0) return d;
         // Full alpha adds the source unscaled. Scaling by 255 / 256 would turn a source channel
         // of 255 into 254.
         return channels(3, d, s, [a](uint32_t cd, uint32_t cs, int) { return sat(cd + (a == 255 ? cs : cs * a / 256)); });
       }},
      {"AddSpanWithAlpha", [](Px* d, const Px* s, int n, uint32_t p) { AddSpanWithAlpha(d, s, p & 0xFF, n); },
       [](Px d, Px s, uint32_t p) { return channels(3, d, s, [p](uint32_t cd, uint32_t cs, int) { return sat(cd + cs * (p & 0xFF) / 256); }); }},
      {"AddByAlphaSpanWithAlpha", [](Px* d, const Px* s, int n, uint32_t p) { AddByAlphaSpanWithAlpha(d, s, p & 0xFF, n); },
       [](Px d, Px s, uint32_t p) {
         if ((s >> 24) == 0) return d;
         const uint32_t k = (s >> 24) * (p & 0xFF);
         return channels(3, d, s, [k](uint32_t cd, uint32_t cs, int) { return sat(cd + cs * k / 65536); });
       }},
      {"FadeSpan", [](Px* d, const Px* s, int n, uint32_t p) { FadeSpan(d, s, p & 0xFF, n); },
       [](Px d, Px s, uint32_t p) { return joint(d, s, p & 0xFF); }},
      {"TintBlendSpan", [](Px* d, const Px* s, int n, uint32_t p) { TintBlendSpan(d, s, p, n, false); },
       [&](Px d, Px s, uint32_t p) { return tint(d, s, p, false); }},
      {"TintBlendSpan alpha", [](Px* d, const Px* s, int n, uint32_t p) { TintBlendSpan(d, s, p, n, true); },
       [&](Px d, Px s, uint32_t p) { return tint(d, s, p, true); }},
      {"MapChannelsSpan", [](Px* d, const Px*, int n, uint32_t) { MapChannelsSpan(d, n, tR, tG, tB); },
       [](Px d, Px, uint32_t) { return (d & 0xFF000000) | Px(tR[ch(d, 2)]) << 16 | Px(tG[ch(d, 1)]) << 8 | tB[ch(d, 0)]; }},
      {"FillColumn", [](Px* d, const Px*, int n, uint32_t p) { FillColumn(d, p, n, 4); },
       [](Px, Px, uint32_t p) { return p; }},
      // The scaled twins, with a step of one pixel.
      {"NearestScaledSpan", [](Px* d, const Px* s, int n, uint32_t) { NearestScaledSpan(d, s, n, 0, 65536); },
       [](Px, Px s, uint32_t) { return s; }},
      {"AlphaBlendScaledSpan", [](Px* d, const Px* s, int n, uint32_t) { AlphaBlendScaledSpan(d, s, n, 0, 65536); },
       [](Px d, Px s, uint32_t) { uint32_t a = s >> 24; return a == 0 ? d : a == 255 ? s : joint(d, s, a); }},
      {"BlendScaledSpan", [](Px* d, const Px* s, int n, uint32_t p) { BlendScaledSpan(d, s, p & 0xFF, n, 0, 65536); },
       [](Px d, Px s, uint32_t p) {
         const uint32_t k = (s >> 24) * (p & 0xFF);
         if (k == 0) return d;
         if (k == 65025) return s;
         return channels(4, d, s, [k](uint32_t cd, uint32_t cs, int) { return (cd * (65025 - k) + cs * k) / 65536; });
       }},
      {"AddScaledSpan", [](Px* d, const Px* s, int n, uint32_t p) { AddScaledSpan(d, s, p & 0xFF, n, 0, 65536); },
       [](Px d, Px s, uint32_t p) { return channels(3, d, s, [p](uint32_t cd, uint32_t cs, int) { return sat(cd + cs * (p & 0xFF) / 256); }); }},
      {"AddByAlphaScaledSpan", [](Px* d, const Px* s, int n, uint32_t p) { AddByAlphaScaledSpan(d, s, p & 0xFF, n, 0, 65536); },
       [](Px d, Px s, uint32_t p) {
         if ((s >> 24) == 0) return d;
         const uint32_t k = (s >> 24) * (p & 0xFF);
         return channels(3, d, s, [k](uint32_t cd, uint32_t cs, int) { return sat(cd + cs * k / 65536); });
       }},
      {"FadeScaledSpan", [](Px* d, const Px* s, int n, uint32_t p) { FadeScaledSpan(d, s, p & 0xFF, n, 0, 65536); },
       [](Px d, Px s, uint32_t p) { return joint(d, s, p & 0xFF); }},
      {"TintBlendScaledSpan", [](Px* d, const Px* s, int n, uint32_t p) { TintBlendScaledSpan(d, s, p, n, 0, 65536); },
       [&](Px d, Px s, uint32_t p) { return tint(d, s, p, true); }},
  };
  std::mt19937 rng(99);
  for (const DirectCase& c : cases) {
    for (int count = 0; count <= 70; count += 3) {
      std::vector<Px> dst(count + 4), src(count + 4);
      for (Px& p : dst) p = randomPixel(rng);
      for (Px& p : src) p = randomPixel(rng);
      // A random colour would match the 24-bit key about once in 16 million pixels, so a match is
      // planted. Index 1 is the first pixel of the span, as the destination starts one pixel in.
      if (count > 2) dst[1] = (dst[1] & 0xFF000000) | 0x123456;  // a key hit
      const uint32_t param = randomPixel(rng);
      std::vector<Px> want = dst;
      for (int i = 0; i < count; ++i) want[1 + i] = c.expected(dst[1 + i], src[i], param);
      c.run(dst.data() + 1, src.data(), count, param);
      ASSERT_EQ(dst, want) << c.name << " count " << count;
    }
  }
}

TEST(DirectSpans, ScaledSpansStepInFixedPoint) {
  const Px src[4] = {1, 2, 3, 4};
  Px dst[6] = {};
  // The positions are 0, 40000, 80000, 120000, 160000 and 200000; shifted right by 16 they pick
  // source pixels 0, 0, 1, 1, 2, 3.
  NearestScaledSpan(dst, src, 6, 0, 40000);  // 0.61 source pixels per step
  EXPECT_EQ(std::vector<Px>(dst, dst + 6), (std::vector<Px>{1, 1, 2, 2, 3, 4}));
  // A negative step walks backwards from pixel 3, which gives a mirrored row.
  NearestScaledSpan(dst, src, 3, 3 << 16, -65536);
  EXPECT_EQ(std::vector<Px>(dst, dst + 3), (std::vector<Px>{4, 3, 2}));
  // Every count and a spread of steps, shrinking, enlarging and backwards, against the
  // position stepped one sample at a time.
  std::mt19937 rng(3);
  // Large enough for the widest walk: 69 steps of just over 3 pixels from a start below 4 end near
  // pixel 211, and the backward walk from 399 ends near 325.
  std::vector<Px> wide(400);
  for (Px& p : wide) p = rng();
  for (int count = 0; count <= 70; ++count)
    for (int64_t step : {int64_t(1), int64_t(40000), int64_t(65536), int64_t(87382), int64_t(3 << 16) + 5, int64_t(-70000)}) {
      const int64_t start = step < 0 ? int64_t(399) << 16 : int64_t(rng() % 4) << 16 | (rng() & 0xFFFF);
      // Two pixels holding 7 stay behind the span to catch a write past its end.
      std::vector<Px> got(count + 2, 7), want(count + 2, 7);
      NearestScaledSpan(got.data(), wide.data(), count, start, step);
      int64_t x = start;
      for (int i = 0; i < count; ++i, x += step) want[i] = wide[size_t(x >> 16)];
      ASSERT_EQ(got, want) << count << " step " << step;
    }
}

TEST(DirectSpans, EdgeCases) {
  Px p = 0xFFFFFFFF;
  const Px clear = 0x00000000;
  TintBlendSpan(&p, &clear, 0xFFFFFFFF, 1, true);
  EXPECT_EQ(p, 0xFDFDFDFDu);  // k = 0 still scales by 65025 / 65536
  Px keyed[2] = {0x00ABCDEF, 0x80ABCDEE};
  ColorKeySpan(keyed, 0xFFABCDEF, 2);  // alphas ignored in the comparison
  EXPECT_EQ(keyed[0], 0x00ABCDEFu);
  EXPECT_EQ(keyed[1], 0xFFABCDEEu);
}

// Every form of the mask blend against its formula: coverage 0 and 255 often (and of
// only those two, as unsmoothed text has), colours clear, opaque and translucent, every
// count and start, over one to three rows.
TEST(MaskSpans, EveryBlendFormMatchesItsFormula) {
  std::mt19937 rng(31);
  for (const Form& form : forms()) {
    const auto blendAlways = form.vector ? lerp : split;
    for (int count = 0; count <= 70; ++count) {
      for (int start = 0; start < 4; ++start) {
        for (int kind = 0; kind < 4; ++kind) {
          const uint32_t rgb = rng() & 0xFFFFFF;
          // Kind 0 is a clear colour, 1 and 2 are opaque, and 3 is translucent with an alpha from
          // 1 to 254. Kind 2 also limits the mask to 0 and 255.
          const uint32_t ac = kind == 0 ? 0u : kind == 3 ? 1 + rng() % 254 : 255u;
          const Px colour = ac << 24 | rgb;
          const bool binary = kind == 2;
          const int rows = 1 + int(rng() % 3);
          // Both pitches leave room for a start of up to 3 and differ from each other, so mixing
          // them up would shift the later rows.
          const int pitch = count + 8, maskPitch = count + 5;
          std::vector<Px> dst(size_t(pitch) * rows);
          std::vector<uint8_t> mask(size_t(maskPitch) * rows);
          for (Px& p : dst) p = randomPixel(rng);
          for (uint8_t& m : mask) {
            const uint32_t pick = rng() % 4;
            // A binary mask splits evenly: picks 0 and 2 give 0, picks 1 and 3 give 255. Otherwise
            // a quarter is 0, a quarter 255, and the rest any value.
            m = static_cast<uint8_t>(pick == 0 || (binary && pick == 2) ? 0 : pick == 1 || binary ? 255 : rng() & 0xFF);
          }
          // Runs of clear and full coverage, as glyphs have.
          if (count > 12) {
            std::fill(mask.begin() + start, mask.begin() + start + 5, 0);
            std::fill(mask.begin() + start + 5, mask.begin() + start + 12, 255);
          }
          std::vector<Px> want = dst;
          for (int r = 0; r < rows; ++r)
            for (int i = start; i < start + count; ++i) {
              const uint32_t m = mask[size_t(r) * maskPitch + i];
              Px& w = want[size_t(r) * pitch + i];
              // A clear colour or zero coverage must leave the pixel exactly as it was. Blending
              // with weight 0 would not do in the plain form, where split turns 255 into 254.
              if (ac == 0 || m == 0) continue;
              if (ac < 255)
                w = blendAlways(w, rgb | (ac * m / 256) << 24, ac * m / 256);
              else
                w = m == 255 ? colour : blendAlways(w, rgb | m << 24, m);
            }
          // The destination pitch is in bytes, hence the factor 4; the mask has one byte per
          // pixel, so its pitch needs none.
          form.table->BlendMaskRows(dst.data() + start, pitch * 4, mask.data() + start, maskPitch, count, rows, colour);
          ASSERT_EQ(dst, want) << form.name << " count " << count << " start " << start << " rows " << rows
                               << " colour " << std::hex << colour;
        }
      }
    }
  }
}

// The rectangle forms against the one-row formula: every count and start, one to four
// rows, colours clear, opaque and translucent, pictures of random pixels with clear and
// opaque ones often and a pitch of their own; the pixels between the rows stay as they
// were.
TEST(RowSpans, RectangleFormsMatchTheirFormula) {
  std::mt19937 rng(47);
  enum Op { Fill, BlendColour, AlphaBlend };
  for (const Form& form : forms()) {
    for (int count = 0; count <= 70; ++count) {
      for (int start = 0; start < 4; ++start) {
        for (int kind = 0; kind < 4; ++kind) {
          const uint32_t a = kind == 0 ? 0u : kind == 1 ? 255u : rng() & 0xFF;
          const Px colour = a << 24 | (rng() & 0xFFFFFF);
          const int rows = 1 + int(rng() % 4);
          // The source pitch changes with kind and always differs from the destination's, so a
          // routine that stepped both by one pitch would read the wrong rows.
          const int pitch = count + 9, srcPitch = count + 3 + kind;
          std::vector<Px> dst(size_t(pitch) * rows + 8), src(size_t(srcPitch) * rows + 8);
          for (Px& p : dst) p = randomPixel(rng);
          for (Px& p : src) p = randomPixel(rng);
          for (const Op op : {Fill, BlendColour, AlphaBlend}) {
            // Each operation starts from the same untouched picture, so a failure in one does not
            // carry over to the next.
            std::vector<Px> got = dst, want = dst;
            for (int r = 0; r < rows; ++r)
              for (int i = start; i < start + count; ++i) {
                Px& w = want[size_t(r) * pitch + i];
                const Px s = src[size_t(r) * srcPitch + i];
                const uint32_t as = s >> 24;
                if (op == Fill)
                  w = colour;
                else if (op == BlendColour)
                  w = joint(w, colour, a);
                else if (as == 255)
                  w = s;
                else if (as != 0)
                  w = form.vector ? lerp(w, s, as) : split(w, s, as);
              }
            if (op == Fill)
              form.table->FillRows(got.data() + start, pitch * 4, colour, count, rows);
            else if (op == BlendColour)
              form.table->BlendColorRows(got.data() + start, pitch * 4, colour, count, rows);
            else
              form.table->AlphaBlendRows(got.data() + start, pitch * 4, src.data() + start, srcPitch * 4, count, rows);
            ASSERT_EQ(got, want) << form.name << " op " << op << " count " << count << " start " << start
                                 << " rows " << rows << " colour " << std::hex << colour;
          }
        }
      }
    }
  }
}

// Rows end to end (the pitch the row's width) are filled as one run, by the processor's
// block store from 8192 pixels on; rows with a gap between them keep the gap.
TEST(RowSpans, RowsEndToEndFillAsOneRun) {
  struct Shape {
    int count, rows;
  };
  // The totals lie around 8192 pixels: 8192, 8191, 8192, 8184, 8200, 8192 and 8190. Several rows
  // joined into one run therefore reach the limit as well as a single long row.
  const Shape shapes[] = {{8192, 1}, {8191, 1}, {1024, 8}, {1023, 8}, {100, 82}, {2048, 4}, {70, 117}};
  constexpr int kGuard = 16;
  const Px colour = 0xC0123456, background = 0x01020304;
  for (const Form& form : forms()) {
    for (const Shape& shape : shapes) {
      // A gap of one pixel keeps the rows apart, so the same shapes are also filled row by row.
      for (int gap = 0; gap < 2; ++gap) {
        for (int start = 0; start < 4; ++start) {
          const int pitch = shape.count + gap;
          std::vector<Px> buf(size_t(kGuard) * 2 + start + size_t(pitch) * shape.rows, background);
          Px* first = buf.data() + kGuard + start;
          form.table->FillRows(first, pitch * 4, colour, shape.count, shape.rows);
          for (size_t i = 0; i < buf.size(); ++i) {
            const ptrdiff_t at = ptrdiff_t(i) - (kGuard + start);
            // at is the pixel's offset from the first filled one. The test for a negative offset
            // comes first, so the remainder is taken only inside the rectangle, where it gives the
            // column; a column at or past count is the gap.
            const bool inside = at >= 0 && at < ptrdiff_t(pitch) * shape.rows && at % pitch < shape.count;
            ASSERT_EQ(buf[i], inside ? colour : background)
                << form.name << " " << shape.count << "x" << shape.rows << " gap " << gap << " start " << start
                << " at " << at;
          }
        }
      }
    }
  }
}

// Compares blending through a coverage mask with replacing through it. Blending keeps the
// destination where coverage is 0, while replacing overwrites every pixel.
TEST(MaskSpans, BlendAndReplace) {
  const uint8_t mask[5] = {0, 255, 128, 1, 64};
  auto blendAlways = [](Px d, Px c) {
    Px r = d;
    // Goes through the active global table, so the expected pixels follow the rounding of
    // whichever form is in use.
    SpanRoutines.BlendPixelAlways(&r, c);
    return r;
  };
  const Px base = 0x80406080;
  struct Case { Px colour; std::vector<Px> want; };
  // The alphas are the colour's alpha times the coverage over 256. For 0x80 the coverages 255,
  // 128, 1 and 64 give 0x7F, 0x40, 0x00 and 0x20; an opaque colour uses the coverage itself and is
  // copied at 255.
  const Case cases[] = {
      {0x00FF0000, {base, base, base, base, base}},
      {0xFF102030, {base, 0xFF102030, blendAlways(base, 0x80102030), blendAlways(base, 0x01102030), blendAlways(base, 0x40102030)}},
      {0x80102030, {base, blendAlways(base, 0x7F102030), blendAlways(base, 0x40102030), blendAlways(base, 0x00102030),
                    blendAlways(base, 0x20102030)}},
  };
  for (const Case& c : cases) {
    std::vector<Px> dst(5, base);
    BlendMaskSpan(dst.data(), mask, 5, c.colour);
    EXPECT_EQ(dst, c.want) << std::hex << c.colour;
  }
  std::vector<Px> dst(5, base);
  // Zero coverage writes a pixel of 0 and the other coverages write the colour with a scaled
  // alpha, so nothing of base remains.
  ReplaceMaskSpan(dst.data(), mask, 5, 0xFF102030);
  EXPECT_EQ(dst, (std::vector<Px>{0, 0xFF102030, 0x80102030, 0x01102030, 0x40102030}));
  // Runs over the previous result without a reset, which also shows that the old pixels have no
  // influence. Coverage 1 rounds the alpha to 0 but keeps the colour bits, 0x00102030.
  ReplaceMaskSpan(dst.data(), mask, 5, 0x80102030);
  EXPECT_EQ(dst, (std::vector<Px>{0, 0x7F102030, 0x40102030, 0x00102030, 0x20102030}));
  // A colour whose own alpha is 0 writes zero pixels throughout, without its colour bits, unlike
  // the rounded-down case above.
  ReplaceMaskSpan(dst.data(), mask, 5, 0x00102030);
  EXPECT_EQ(dst, std::vector<Px>(5, 0));
}

}  // namespace
