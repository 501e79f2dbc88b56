/*
 * Checks where a hint bubble sits, how large it grows around its text and when the mouse shows or
 * hides it. The button tests send mouse events through an engine and read the result off the
 * button's own hint, while the others build a hint directly, give it text and compare the box with
 * the memo inside it. The expected numbers come from a default padding of 3 pixels on each side
 * and a gap of 3 between bubble and button or origin.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ScreenScale.h"
#include "platform/DebugOutput.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/sprites/ClipTestKit.h"
#include "widgets/HintSprite.h"

namespace {

// A resource set holding "HintBC" (3 x 3 cells of 4 x 4) and a button clip of 40 x 20
// cells; the button stands at (100, 100) of the set's engine.
struct HintFixture {
  HintFixture() {
    // The scale is set outside the fixture's own members, and the pixel figures in the tests hold
    // only for 1.
    SetScreenScale(1.0L);
    // The bubble looks its background up by this name, so the clip is registered before any widget
    // that may ask for it.
    base.GetClips().AddClip("HintBC", 3, 3, box.picture.get());
    button = base.GetEngine().AddSprite(
        std::make_unique<VButtonHintSprite>(base, &buttonCells.clip, 0, 1));
    // Takes the size of one cell, so at (100, 100) the button spans x 100 to 140 and y 100 to 120.
    button->FitToClip();
    button->SetPos(100, 100);
  }
  // The bubble's box in screen coordinates.
  TRect boxRect() { return button->GetHint()->GetBox()->GetAbsoluteRect(); }
  void moveTo(int x, int y) { base.GetEngine().MouseMove(0, x, y); }

  // The pictures outlive the set that refers to them.
  ClipFixture box{3, 3, 4, 4, true};
  ClipFixture buttonCells{1, 4, 40, 20};
  // Declared after both pictures because members are destroyed in reverse order.
  VGameBase base{GraphicFactory(), nullptr, 0};
  // Borrowed: the engine received the owning pointer in the constructor.
  VButtonHintSprite* button = nullptr;
};

TEST(ButtonHintSprite, BubbleFloatsThreePixelsAboveOrBelowItsButton) {
  for (bool above : {true, false}) {
    HintFixture f;
    f.button->SetHintAbove(above);
    f.button->SetHintText("OK");
    VHintSprite* hint = f.button->GetHint();
    EXPECT_FALSE(hint->GetVisible());
    EXPECT_FALSE(hint->GetEnabled()) << "the bubble takes no input";
    EXPECT_EQ(hint->GetX(), 20) << "the middle of the button's cell";

    f.moveTo(110, 110);
    ASSERT_TRUE(hint->GetVisible());
    const TRect r = f.boxRect();
    // The button's edges at y 100 and 120 put the bubble's near edge at 97 when above and at 123
    // when below.
    if (above) {
      EXPECT_EQ(r.Bottom, 100 - 3);
    } else {
      EXPECT_EQ(r.Top, 120 + 3);
    }
    // Centred on the middle of the cell (an odd width leans left by one).
    EXPECT_LE(std::abs(r.Left + r.Right - 2 * 120), 1) << r.Left << ".." << r.Right;

    f.moveTo(10, 10);
    EXPECT_FALSE(hint->GetVisible());
  }
}

TEST(ButtonHintSprite, AClickHidesTheBubbleOnlyWhenAsked) {
  for (bool hideOnClick : {false, true}) {
    HintFixture f;
    int clicks = 0;
    f.button->SetOnClick([&](AbstractSprite*) { ++clicks; });
    f.button->SetHideHintOnClick(hideOnClick);
    f.button->SetHintText("OK");
    // The bubble has to be showing before the click, or the check after it would prove nothing
    // about hiding.
    f.moveTo(110, 110);
    f.base.GetEngine().MouseDown(TMouseButton::mbLeft, 0, 110, 110);
    f.base.GetEngine().MouseUp(TMouseButton::mbLeft, 0, 110, 110);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.button->GetHint()->GetVisible(), !hideOnClick) << "the mouse is still over it";
  }
}

TEST(HintSprite, AOneLineHintShrinksToItsText) {
  HintFixture f;
  VHintSprite hint(f.base, 239, 59, true, 0);
  const std::string word = "Word";
  // The style tag must add nothing to the width, since the measurement below uses the bare word.
  hint.ShowText("{\\\\style=\\c$FFFFFF}" + word + "{//}");
  VMemoSprite* memo = hint.GetMemo();
  EXPECT_EQ(memo->GetDocument().GetLineCount(), 1);
  const int32_t textWidth = VMemoSprite::MeasureText(memo->GetTextAttribute().GetFont(), word).cx;
  EXPECT_GE(memo->GetWidth(), textWidth);
  // Four single-byte characters take at most four cells, so the memo has given up its limit of
  // 239.
  EXPECT_LE(memo->GetWidth(), 4 * memo->GetDocument().GetCellWidth());
  EXPECT_EQ(hint.GetBox()->GetWidth(), memo->GetWidth() + 2 * 3);
  // The text area counts as at least 13 high: a memo of 10 gives a box of 19, one of 16 gives 22.
  EXPECT_EQ(hint.GetBox()->GetHeight(), std::max(memo->GetHeight(), 13) + 2 * 3);
  EXPECT_EQ(hint.GetWidth(), hint.GetBox()->GetWidth());
  EXPECT_EQ(hint.GetHeight(), hint.GetBoxHeight());
  // Centred in the box, the box centred above the hint's origin.
  EXPECT_EQ(memo->GetX(), 3);
  EXPECT_EQ(memo->GetY(), (hint.GetBoxHeight() - memo->GetHeight()) / 2);
  EXPECT_EQ(hint.GetBox()->GetX(), -hint.GetBox()->GetWidth() / 2);
  EXPECT_EQ(hint.GetBox()->GetY(), -hint.GetBoxHeight() - 3);
  // Still one line once shrunk.
  EXPECT_EQ(memo->GetDocument().GetLineCount(), 1);
}

TEST(HintSprite, ParagraphsAndLongTextsKeepTheWidthLimit) {
  HintFixture f;
  VHintSprite hint(f.base, 120, 59, false, 0);
  // The carriage return starts a second paragraph, and with two of them the memo keeps its full
  // width however short they are.
  hint.ShowText("first\rsecond");
  VMemoSprite* memo = hint.GetMemo();
  EXPECT_EQ(memo->GetDocument().Paragraphs.size(), 2u);
  EXPECT_EQ(memo->GetWidth(), 120);
  EXPECT_EQ(hint.GetBox()->GetWidth(), 126);
  EXPECT_EQ(memo->GetHeight(), memo->GetTextHeight());
  EXPECT_EQ(hint.GetBox()->GetX(), 0) << "not above: the box stays at the origin";

  // A new text starts afresh; a long one wraps at the limit.
  hint.ShowText(std::string(200, 'x'));
  EXPECT_EQ(memo->GetDocument().Paragraphs.size(), 1u);
  EXPECT_GT(memo->GetDocument().GetLineCount(), 1);
  EXPECT_EQ(memo->GetWidth(), 120);
  EXPECT_EQ(hint.GetBoxHeight(), memo->GetTextHeight() + 6);

  hint.SetPadding(5);
  hint.ShowText("x");
  // The padding counts on both sides, 2 * 5, once ShowText has laid the box out again.
  EXPECT_EQ(hint.GetBox()->GetWidth(), memo->GetWidth() + 10);
  hint.SetLineHeight(11);
  // A height of 11 is not taken and the value stays 0, whereas 16 below is.
  EXPECT_EQ(hint.GetLineHeight(), 0);
  hint.SetLineHeight(16);
  EXPECT_EQ(hint.GetLineHeight(), 16);
}

TEST(HintSprite, WithoutItsClipTheBubbleStillLaysOut) {
  std::vector<std::string> lines;
  SetDebugOutputHook([&](std::string_view line) { lines.emplace_back(line); });
  VGameBase bare(GraphicFactory(), nullptr, 0);
  VHintSprite hint(bare, 100, 40, true, 0);
  hint.ShowText("abc");
  // The hook holds a reference to the local list, so it is removed before the test ends.
  SetDebugOutputHook(nullptr);
  EXPECT_EQ(hint.GetBox()->GetClip(), nullptr);
  // More than the padding of 2 * 3 means that the text itself still got room.
  EXPECT_GT(hint.GetBox()->GetWidth(), 6);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("HintBC"), std::string::npos);
  auto target = GraphicFactory().CreateSurface();
  target->SetWidth(50);
  target->SetHeight(50);
  hint.SetPos(25, 45);
  hint.PaintTo(*target, {}, 0, 0);
}

}  // namespace
