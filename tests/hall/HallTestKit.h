#pragma once
// The resource kit written into a fresh program folder, its package mounted, and a screen's
// resource set loaded with the lists the player cards and pet panels use; helpers that read
// what a hint shows and write a screenshot.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "graphics/Y_PixelsBuf.h"
#include "sprites/GameBase.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/support/KitGameTest.h"
#include "tests/support/NullScreen.h"
#include "tests/support/ScreenPictures.h"
#include "tools/kit/KitManifest.h"
#include "widgets/HintSprite.h"

inline const std::vector<std::string>& HallKitLists() {
  static const std::vector<std::string> lists = {"pic\\SystemTool\\SystemTool.xml", "pic\\Player\\Player.xml",
                                                 "Pic\\Associator\\Associator.xml", "pic\\Pet\\Pet.xml"};
  return lists;
}

class HallKitTest : public KitGameTest {
 protected:
  void SetUp() override { LocalCfg.VisualizePath = kKitVisualizePath; }

  // The hall's lists by default.
  VGameBase& LoadGame(const std::vector<std::string>& lists = HallKitLists()) { return KitGameTest::LoadGame(lists); }
};

// The plain text a memo shows, its lines joined.
inline std::string MemoShownText(VMemoSprite& memo) {
  std::string text;
  VDocument& document = memo.GetDocument();
  for (int32_t i = 0; i < document.GetLineCount(); ++i)
    if (const VLine* line = document.LineAt(i))
      for (const auto& section : line->Sections) text += section->Text;
  return text;
}

// The plain text a hint shows.
inline std::string HintShownText(VHintSprite& hint) { return MemoShownText(*hint.GetMemo()); }

// The engine's whole tree painted over a dark desk, as "<build>/screens/<name>.png".
inline std::filesystem::path WriteScreenshot(VSpriteEngine& engine, const std::string& name, int32_t width,
                                             int32_t height) {
  return SaveEnginePicture(KORVATH_SCREENS_DIR, name, engine, width, height, 0xFF1A2434);
}
