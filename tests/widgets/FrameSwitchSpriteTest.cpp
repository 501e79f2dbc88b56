/*
 * Runs animations built from text descriptions and checks the property they drive after each tick,
 * a frame index on one sprite and a font size on a label. The factory turns the text into an
 * animation, the sprite takes it over, and TickTree moves it on. Each tick here is exactly one
 * FrameTime of 60, so one tick uses up one entry of the list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sprites/AnimationFactory.h"
#include "tests/sprites/ClipTestKit.h"
#include "tests/widgets/WidgetTestKit.h"
#include "widgets/ControlSprite.h"
#include "widgets/FrameSwitchSprite.h"

namespace {

// The client's own description: frames 0 to 10 of a clip between blank frames.
TEST(FrameSwitchSprite, IndexingDescriptionDrivesTheCell) {
  ClipFixture f(1, 11, 2, 2);
  VFrameSwitchSprite sprite(&f.clip, -1);
  sprite.SetWidth(2);
  sprite.SetHeight(2);
  sprite.AddAnimation(
      VAnimationFactory::CreateAnimation("Indexing|FrameTime=60;TotalLoops=1:-1;0;1;2;3;4;5;6;7;8;9;10;-1;-1"));
  std::vector<int> frames;
  std::vector<TARGBColor32> pixels;
  for (int i = 0; i < 14; ++i) {
    sprite.TickTree(60);
    frames.push_back(sprite.GetFrameIndex());
    auto target = MakeSurface(2, 2, 0xFF000000u);
    sprite.Paint(*target);
    pixels.push_back(PixelAt(*target, 0, 0));
  }
  EXPECT_EQ(frames, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1}));
  for (int i = 0; i < 14; ++i) {
    // A negative index draws nothing, so the black of the new target stays; otherwise the pixel
    // has the colour of that cell.
    EXPECT_EQ(pixels[i], frames[i] < 0 ? 0xFF000000u : cellColour(frames[i])) << i;
  }
  // With TotalLoops=1 the animation is over after its 14 entries, and the sprite has let go of it.
  EXPECT_EQ(sprite.AnimationCount(), 0);

  // The index is already -1 from the last entry, so setting it again must leave the paint id
  // alone, while a new index changes it.
  const TPaintId id = sprite.GetPaintId();
  sprite.SetFrameIndex(-1);
  EXPECT_EQ(sprite.GetPaintId(), id);
  sprite.SetFrameIndex(3);
  EXPECT_NE(sprite.GetPaintId(), id);
}

// The label's font grows by 1, 1, 1, 2, 2 points and shrinks back by the same steps.
TEST(FrameSwitchSprite, FontSizeDescriptionsOnALabel) {
  VLabelSprite label;
  label.SetFontSize(12);
  std::vector<int> sizes;
  for (const char* text :
       {"PropertyChanging|FrameTime=60;TotalLoops=1;PropertyName=FontSize;IsAbsChange=True:1;1;1;2;2",
        "PropertyChanging|FrameTime=60;TotalLoops=1;PropertyName=FontSize;IsAbsChange=True:-1;-1;-1;-2;-2"}) {
    label.AddAnimation(VAnimationFactory::CreateAnimation(text));
    // The entries are added to the current size, 12 + 1 + 1 + 1 + 2 + 2 = 19. Five ticks finish
    // the first animation, so the second starts from 19.
    for (int i = 0; i < 5; ++i) {
      label.TickTree(60);
      sizes.push_back(label.GetFontSize());
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{13, 14, 15, 17, 19, 18, 17, 16, 14, 12}));
}

}  // namespace
