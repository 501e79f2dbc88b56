/*
 * Checks that a screen's host takes its frame-rate label and cursor from the registered makers,
 * and uses other sprites when no complete set is installed. The makers outlast a single test, so
 * each test settles them before it creates its screen, and TearDown clears them again.
 */
#include "widgets/HostOverlays.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/PlatformWindow.h"
#include "sprites/graphicFactoryInter.h"
#include "sprites/y_Impl.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/TempFolder.h"
#include "widgets/ControlSprite.h"

namespace {

class HostOverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A failed assertion here skips the test body, but TearDown still runs.
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    window = PlatformWindow::Create("overlays", 0, 0, 64, 48, false, error);
    ASSERT_NE(window, nullptr) << error;
  }
  void TearDown() override {
    SetHostOverlayMakers({});
    // The window goes before the window system it was created under; the screen, a local of the
    // test, is gone by then.
    window.reset();
    StopWindowSystem();
  }
  // The cast is unchecked and relies on the factory making screens of this type.
  VYPaintBox& hostOf(AbstractScreen& screen) { return static_cast<VYScreen&>(screen).GetHost(); }

  std::unique_ptr<PlatformWindow> window;
};

TEST_F(HostOverlaysTest, TheFrameRateLabelGlowsAndTheCursorIsABitmapSprite) {
  RegisterHostOverlayMakers();
  ASSERT_TRUE(HostOverlayMakersInstalled());
  std::unique_ptr<AbstractScreen> screen = GraphicFactory().CreateScreen(*window);
  VYPaintBox& host = hostOf(*screen);

  auto* label = dynamic_cast<VBlareLabelSprite*>(&host.GetFpsLabel());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetInnerAlpha(), 220);
  EXPECT_EQ(label->GetOuterAlpha(), 160);
  EXPECT_EQ(label->GetGlowColor(), 0xFFFFAAAAu);
  EXPECT_EQ(label->GetLabelAlpha(), 200);
  EXPECT_EQ(label->GetAlignment(), 0);
  EXPECT_EQ(label->GetFontSize(), 11);
  EXPECT_EQ(label->GetFont().GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(label->GetWidth(), 100);
  EXPECT_EQ(label->GetHeight(), 20);
  EXPECT_FALSE(label->GetEnabled());
  host.SetFpsText("33.0fps");
  EXPECT_EQ(label->GetCaption(), "33.0fps");

  auto* cursor = dynamic_cast<VBitmapSprite*>(&host.GetCursorSprite());
  ASSERT_NE(cursor, nullptr);
  EXPECT_FALSE(cursor->GetEnabled());
  EXPECT_TRUE(cursor->GetOwnsSurface());
  TTempFolder folder;
  const std::string picture = folder.Write("arrow.png", UniformRgbaPng(5, 7, 0x80)).string();
  host.SetCursorPicture(picture, 1, 2);
  // The sprite takes the size of the 5 x 7 picture.
  EXPECT_EQ(cursor->GetWidth(), 5);
  EXPECT_EQ(cursor->GetHeight(), 7);
  // Ownership must survive the change of picture, or the loaded surface would have no owner.
  EXPECT_TRUE(cursor->GetOwnsSurface());
}

TEST_F(HostOverlaysTest, WithoutTheMakersAHostDrawsItsPlainStandIns) {
  RegisterHostOverlayMakers();
  SetHostOverlayMakers({});
  EXPECT_FALSE(HostOverlayMakersInstalled());
  // Half a set is no set.
  THostOverlayMakers half;
  // Only the label maker is filled in. If makers were accepted one by one, the label cast below
  // would succeed.
  half.MakeFpsLabel = [] { return std::make_unique<VBlareLabelSprite>(); };
  SetHostOverlayMakers(half);
  EXPECT_FALSE(HostOverlayMakersInstalled());
  std::unique_ptr<AbstractScreen> screen = GraphicFactory().CreateScreen(*window);
  EXPECT_EQ(dynamic_cast<VBlareLabelSprite*>(&hostOf(*screen).GetFpsLabel()), nullptr);
  EXPECT_EQ(dynamic_cast<VBitmapSprite*>(&hostOf(*screen).GetCursorSprite()), nullptr);
}

}  // namespace
