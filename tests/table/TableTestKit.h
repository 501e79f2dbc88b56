#pragma once
// The resource kit written into a fresh program folder with its package mounted, and a
// resource set loaded with the lists the table controller loads; a screenshot writer.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Y_PixelsBuf.h"
#include "sprites/GameBase.h"
#include "sprites/graphicFactoryInter.h"
#include "tests/support/KitGameTest.h"
#include "tests/support/NullScreen.h"
#include "tests/support/ScreenPictures.h"
#include "tools/kit/KitManifest.h"

inline const std::vector<std::string>& TableKitLists() {
  static const std::vector<std::string> lists = {"PaiRoom.xml",
                                                 "pic\\SystemTool\\SystemTool.xml",
                                                 "pic\\Player\\Player.xml",
                                                 "Pic\\PaiRoom\\AssistantTool\\AssistantTool.xml",
                                                 "pic\\TimeBank\\TimeBank.xml"};
  return lists;
}

class TableKitTest : public KitGameTest {
 protected:
  // One below the scratch folder: the per-user cookie file lies above the program folder.
  // The tests tick the engine themselves: the screen's own timer, which runs inside every
  // message pump, must add no frames of real time to theirs.
  TableKitTest() : KitGameTest("client") { screen.SetClock([] { return 0u; }); }

  // The table controller's lists by default.
  VGameBase& LoadGame(const std::vector<std::string>& lists = TableKitLists()) { return KitGameTest::LoadGame(lists); }

  // Ticks the engine in steps of ms, total ms in all.
  void Run(int total, int step = 10) {
    for (int t = 0; t < total; t += step) game->GetEngine().Tick(static_cast<uint32_t>(step));
  }
};

// A surface of the given size cleared to colour.
inline std::unique_ptr<AbstractSurface> TableSurface(int32_t width, int32_t height, TARGBColor32 colour) {
  std::unique_ptr<AbstractSurface> surface = GraphicFactory().CreateSurface();
  surface->SetWidth(width);
  surface->SetHeight(height);
  surface->GetCanvas().Clear(colour, false);
  return surface;
}

inline TARGBColor32 PixelAt(AbstractSurface& surface, int32_t x, int32_t y) {
  const TPixelsBuf buf = SurfacePixels(surface);
  const auto* row = static_cast<const uint8_t*>(buf.Bits) + static_cast<ptrdiff_t>(y) * buf.Pitch;
  return reinterpret_cast<const TARGBColor32*>(row)[x];
}

// The engine's whole tree painted over a dark floor, as "<build>/screens/<name>.png".
inline std::filesystem::path WriteTableScreenshot(VSpriteEngine& engine, const std::string& name,
                                                  int32_t width = 1024, int32_t height = 768) {
  return SaveEnginePicture(KORVATH_SCREENS_DIR, name, engine, width, height, 0xFF1A2434);
}
