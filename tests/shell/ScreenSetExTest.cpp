/*
 * Checks how the chooser turns a requested type and a desktop size into a form rectangle, a screen
 * rectangle and the global scale. The fixture feeds it the desktop size through a callback and
 * records what the two placing callbacks and the change handler receive. The screen scale and
 * LocalCfg are shared by the whole process, so each test sets the scale it needs and puts it back
 * to 1 at the end.
 */
#include "shell/ScreenSetEx.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/LocalCfg.h"
#include "graphics/ScreenScale.h"

namespace {

struct TPlaced {
  TRect Form, Screen;
};

// TRect keeps edges, not sizes: R(128, 128, 1024, 768) is {128, 128, 1152, 896}.
TRect R(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }

// The desktop callback reads the members on each call, so a test can resize the desktop after the
// chooser exists. The chooser comes last among the members because it already asks for the size
// while it is built.
struct ChooserFixture {
  ChooserFixture(int32_t w, int32_t h)
      : desktopW(w), desktopH(h),
        chooser({[this](int32_t& dw, int32_t& dh) {
                   dw = desktopW;
                   dh = desktopH;
                 },
                 [this](int32_t x, int32_t y, int32_t fw, int32_t fh) { placed.Form = R(x, y, fw, fh); },
                 [this](int32_t x, int32_t y, int32_t sw, int32_t sh) { placed.Screen = R(x, y, sw, sh); }}) {
    chooser.SetOnChange([this](uint8_t t) { changes.push_back(t); });
  }
  int32_t desktopW, desktopH;
  TPlaced placed;
  std::vector<uint8_t> changes;
  TScreenSetEx chooser;
};

TEST(ScreenSetEx, EveryTypeOnEveryDesktop) {
  struct Case {
    int32_t w, h;
    // The type asked for, followed by the one the chooser reports after replacing a type it
    // refuses.
    uint8_t type;
    uint8_t current;
    TRect form, screen;
    double scale;
  };
  // Type 0 fills the desktop and fits a 1024 x 768 picture into it. On 1280 x 1024 the scale is
  // the smaller of 1.25 and 1.333, so the picture is 960 high and starts at (1024 - 960) / 2 = 32.
  const TRect full1280 = R(0, 0, 1280, 1024), screen1280 = R(0, 32, 1280, 960);
  const TRect c1024on1280 = R(128, 128, 1024, 768), s1024 = R(0, 0, 1024, 768);
  const TRect c800on1280 = R(240, 212, 800, 600), s800 = R(0, 0, 800, 600);
  const TRect full1024 = R(0, 0, 1024, 768), c800on1024 = R(112, 84, 800, 600);
  const TRect full800 = R(0, 0, 800, 600), c640on800 = R(80, 60, 640, 480), s640 = R(0, 0, 640, 480);
  // Here the height decides: 500 / 768 gives a width of 667 and a left edge of 116. A form larger
  // than the desktop is still centred, so its top is (500 - 600) / 2 = -50.
  const TRect full900 = R(0, 0, 900, 500), s900 = R(116, 0, 667, 500), c800on900 = R(50, -50, 800, 600);
  const TRect full640 = R(0, 0, 640, 480), c512on640 = R(64, 48, 512, 384), s512 = R(0, 0, 512, 384);
  const Case cases[] = {
      {1280, 1024, 0, 0, full1280, screen1280, 1.25},
      {1280, 1024, 1, 3, c1024on1280, s1024, 1.0},
      {1280, 1024, 2, 2, c800on1280, s800, 0.78125},
      {1280, 1024, 3, 3, c1024on1280, s1024, 1.0},
      {1280, 1024, 4, 4, c1024on1280, s1024, 1.0},
      {1280, 1024, 5, 5, c800on1280, s800, 0.78125},
      {1280, 1024, 6, 3, c1024on1280, s1024, 1.0},
      {1280, 1024, 7, 3, c1024on1280, s1024, 1.0},
      {1024, 768, 0, 0, full1024, s1024, 1.0},
      {1024, 768, 1, 3, full1024, s1024, 1.0},
      {1024, 768, 2, 2, c800on1024, s800, 0.78125},
      {1024, 768, 3, 3, full1024, s1024, 1.0},
      {1024, 768, 4, 4, full1024, s1024, 1.0},
      {1024, 768, 5, 5, c800on1024, s800, 0.78125},
      {1024, 768, 7, 3, full1024, s1024, 1.0},
      {800, 600, 0, 0, full800, s800, 0.78125},
      {800, 600, 1, 1, c640on800, s640, 0.625},
      {800, 600, 2, 1, c640on800, s640, 0.625},
      {800, 600, 3, 1, c640on800, s640, 0.625},
      {800, 600, 4, 4, full800, s800, 0.78125},
      {800, 600, 5, 5, full800, s800, 0.78125},
      {800, 600, 6, 1, c640on800, s640, 0.625},
      {800, 600, 7, 1, c640on800, s640, 0.625},
      {900, 500, 0, 0, full900, s900, 500.0 / 768},
      {900, 500, 1, 1, c800on900, s800, 0.78125},
      {900, 500, 3, 1, c800on900, s800, 0.78125},
      {900, 500, 4, 4, full900, s900, 500.0 / 768},
      {900, 500, 5, 5, full900, s900, 500.0 / 768},
      {640, 480, 0, 0, full640, s640, 0.625},
      {640, 480, 1, 1, c512on640, s512, 0.5},
      {640, 480, 2, 1, c512on640, s512, 0.5},
      {640, 480, 4, 4, full640, s640, 0.625},
      {640, 480, 5, 5, full640, s640, 0.625},
  };
  for (const Case& c : cases) {
    // The scale outlives the chooser, so it is reset to keep one case from passing on the result
    // of the case before.
    SetScreenScale(1.0L);
    ChooserFixture f(c.w, c.h);
    // One bit per type: 51 allows 0, 1, 4 and 5, while 61 allows 0, 2, 3, 4 and 5. In the table a
    // refused type becomes 1 on the small desktops and 3 on the others.
    const uint8_t allowed = c.w < 1024 || c.h < 768 ? 51 : 61;
    EXPECT_EQ(f.chooser.GetScreenTypeSet(), allowed) << c.w << "x" << c.h;
    EXPECT_EQ(f.chooser.GetScreenType(), kScreenTypeNone);
    f.chooser.SetScreenType(c.type);
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " type " + std::to_string(c.type);
    EXPECT_EQ(f.chooser.GetScreenType(), c.current) << what;
    // Exactly one change is reported per call, and it carries the replaced type, not the requested
    // one.
    EXPECT_EQ(f.changes, std::vector<uint8_t>{c.current}) << what;
    EXPECT_EQ(f.placed.Form, c.form) << what;
    EXPECT_EQ(f.placed.Screen, c.screen) << what;
    EXPECT_NEAR(static_cast<double>(ScaleFloat(1.0L)), c.scale, 1e-12) << what;
  }
  SetScreenScale(1.0L);
}

TEST(ScreenSetEx, TheDesktopIsReadAgainBeforeEachUse) {
  SetScreenScale(1.0L);
  ChooserFixture f(1280, 1024);
  f.desktopW = 800;
  f.desktopH = 600;
  f.chooser.SetScreenType(0);
  EXPECT_EQ(f.placed.Form, R(0, 0, 800, 600));
  f.chooser.SetScreenType(2);  // allowed by the set read at creation; the desktop is smaller now
  EXPECT_EQ(f.chooser.GetScreenType(), 2);
  EXPECT_EQ(f.chooser.GetScreenTypeSet(), 61);
  // The type stays 2, but the size is taken from the present desktop: 640 x 480 centred on 800 x
  // 600.
  EXPECT_EQ(f.placed.Form, R(80, 60, 640, 480));
  f.chooser.SetScreenType(3);  // a refused type reads the allowed set again
  EXPECT_EQ(f.chooser.GetScreenType(), 3);
  // Type 7 is in neither set. Refusing it renews the set from 61 to 51, and the fallback is then
  // chosen for the small desktop, 1 instead of 3.
  f.chooser.SetScreenType(7);
  EXPECT_EQ(f.chooser.GetScreenTypeSet(), 51);
  EXPECT_EQ(f.chooser.GetScreenType(), 1);
  SetScreenScale(1.0L);
}

// A desktop of 0 x 0 would give a scale of 0, so the old scale has to survive. It is 0.5 here to
// differ from the usual 1, and that value is exact in binary, which allows the plain comparison.
TEST(ScreenSetEx, ADesktopWithoutSizeKeepsTheScaleAndWindowsOfAPixel) {
  SetScreenScale(0.5L);
  ChooserFixture f(0, 0);
  for (uint8_t type = 0; type < 8; ++type) {
    f.chooser.SetScreenType(type);
    EXPECT_EQ(ScaleFloat(1.0L), 0.5L) << int(type);
    EXPECT_GE(f.placed.Form.Right - f.placed.Form.Left, 1) << int(type);
    EXPECT_GE(f.placed.Form.Bottom - f.placed.Form.Top, 1) << int(type);
    EXPECT_GE(f.placed.Screen.Right - f.placed.Screen.Left, 1) << int(type);
  }
  SetScreenScale(1.0L);
}

TEST(ScreenSetEx, AStoredUnknownTypeIsWrittenBack) {
  const TLocalCfg saved = LocalCfg;
  SetScreenScale(1.0L);
  // The chooser is built with empty callbacks, so it must also work without a desktop or windows
  // to place.
  std::unique_ptr<IScreenTypeChooser> chooser = CreateScreenTypeChooser({});
  LocalCfg.ScreenType = "Nonsense";
  chooser->SetScreenType(StrToScreenType(LocalCfg.ScreenType));
  EXPECT_EQ(LocalCfg.ScreenType, ScreenTypeToStr(chooser->GetScreenType()));
  // Rules out that the two names above agree only because no type was chosen.
  EXPECT_NE(chooser->GetScreenType(), kScreenTypeNone);
  LocalCfg = saved;
  SetScreenScale(1.0L);
}

}  // namespace
