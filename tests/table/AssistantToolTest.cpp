/*
 * Puts the assistant tool in a loaded game and checks its resting fade, its colour chooser and its
 * one-time save. Each test gets its sprite from MakeTool, acts through the buttons or the engine's
 * mouse calls, and uses Run where an animation needs time. The chooser is reached through the tool
 * but is a child of the engine's root, so its expected bounds are not relative to the tool.
 * HintText turns the hint's document back into one string, to compare with text converted by Gbk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/TextCodec.h"
#include "sprites/Animations.h"
#include "sprites/MotiveFrame.h"
#include "table/AssistantTool.h"
#include "tests/table/TableTestKit.h"
#include "widgets/ControlSprite.h"
#include "widgets/HintSprite.h"
#include "widgets/MemoSprite.h"

namespace {

class AssistantToolTest : public TableKitTest {
 protected:
  // LoadGame has to come first because the sprite is built from *game. The engine takes ownership
  // through the unique_ptr, so the returned reference must not be kept past the sprite's life
  // there.
  VPaiRoomAssistantToolSprite& MakeTool() {
    LoadGame();
    return *game->GetEngine().AddSprite(std::make_unique<VPaiRoomAssistantToolSprite>(*game));
  }
  // Sections are joined without separators, so a hint broken over several lines still compares
  // equal to the unbroken sentence. A null line adds nothing.
  std::string HintText(VHintSprite& hint) {
    std::string text;
    VDocument& document = hint.GetMemo()->GetDocument();
    for (int32_t i = 0; i < document.GetLineCount(); ++i)
      if (const VLine* line = document.LineAt(i))
        for (const auto& section : line->Sections) text += section->Text;
    return text;
  }
};

TEST_F(AssistantToolTest, RestsFadedAndComesUpOnHover) {
  VPaiRoomAssistantToolSprite& tool = MakeTool();
  EXPECT_EQ(tool.GetX(), 812);
  EXPECT_EQ(tool.GetY(), 692);
  Run(20);
  EXPECT_NEAR(tool.GetAlpha(), 0.4, 0.01);
  tool.GetColorButton()->DoMouseEnter();
  Run(250);
  EXPECT_NEAR(tool.GetAlpha(), 1.0, 0.01);
  // Leaving does not fade the tool at once: it is still fully opaque 1500 ms later and back at 0.4
  // by 3000 ms.
  tool.GetColorButton()->DoMouseLeave();
  Run(1500);
  EXPECT_NEAR(tool.GetAlpha(), 1.0, 0.01);
  Run(1500);
  EXPECT_NEAR(tool.GetAlpha(), 0.4, 0.01);
}

TEST_F(AssistantToolTest, ColourButtonTogglesTheChooserOnTop) {
  VPaiRoomAssistantToolSprite& tool = MakeTool();
  VColorSelectSprite& chooser = *tool.GetColorChooser();
  EXPECT_EQ(chooser.GetParent(), &game->GetEngine().GetRoot());
  EXPECT_FALSE(chooser.GetVisible());
  // The chooser spans y 42 to 768, as 42 + 726 = 768.
  EXPECT_EQ(chooser.GetY(), 42);
  EXPECT_EQ(chooser.GetWidth(), 1024);
  EXPECT_EQ(chooser.GetHeight(), 726);
  tool.GetColorButton()->Click();
  EXPECT_TRUE(chooser.GetVisible());
  tool.GetColorButton()->Click();
  EXPECT_FALSE(chooser.GetVisible());
}

TEST_F(AssistantToolTest, ChooserPicksOnceOrHidesOnItsEmptyArea) {
  VPaiRoomAssistantToolSprite& tool = MakeTool();
  VColorSelectSprite& chooser = *tool.GetColorChooser();
  std::vector<int32_t> chosen;
  chooser.SetOnColorSelected([&](int32_t i) { chosen.push_back(i); });
  EXPECT_TRUE(chooser.GetButton(0)->GetDown());
  chooser.SetVisible(true);
  chooser.GetButton(2)->Click();
  EXPECT_EQ(chosen, (std::vector<int32_t>{2}));
  EXPECT_FALSE(chooser.GetVisible());
  EXPECT_TRUE(chooser.GetButton(2)->GetDown());
  EXPECT_FALSE(chooser.GetButton(0)->GetDown());
  // Through the engine: a click on the empty area.
  chooser.BringToFront();
  chooser.SetVisible(true);
  game->GetEngine().MouseDown(TMouseButton::mbLeft, 0, 100, 300);
  game->GetEngine().MouseUp(TMouseButton::mbLeft, 0, 100, 300);
  EXPECT_FALSE(chooser.GetVisible());
  // Hiding through the empty area reports no colour, so the list still holds just the earlier 2.
  EXPECT_EQ(chosen.size(), 1u);
  // Index 7 lies beyond the four buttons checked below; the selection is kept as given and none of
  // them is down.
  chooser.SetSelected(7);
  EXPECT_EQ(chooser.GetSelected(), 7);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(chooser.GetButton(i)->GetDown());
}

TEST_F(AssistantToolTest, SaveOnlyWhenEnabledAndOnce) {
  VPaiRoomAssistantToolSprite& tool = MakeTool();
  EXPECT_EQ(HintText(*tool.GetHint()), Gbk("永久保存当前牌局"));
  // The button starts disabled, so this click must leave the record sign hidden.
  tool.GetSaveButton()->Click();
  EXPECT_FALSE(tool.GetRecordSign()->GetVisible());
  EXPECT_EQ(tool.GetSaveButton()->GetState(), bsDisabled);
  tool.SetSaveEnabled(true);
  tool.GetSaveButton()->Click();
  EXPECT_TRUE(tool.GetRecordSign()->GetVisible());
  EXPECT_FALSE(tool.GetSaveButton()->GetVisible());
  EXPECT_EQ(tool.GetSaveStrip()->GetState(), VMotiveFrame::StatePlaying);
  EXPECT_EQ(HintText(*tool.GetHint()), Gbk("正在录像中……"));
  Run(1000);
  EXPECT_EQ(tool.GetSaveStrip()->GetState(), VMotiveFrame::StateStopped);
}

}  // namespace
