/*
 * Checks how a TGameProcess binds its engine to a host screen and how its picture lists replace or
 * extend each other. The fixture writes two pictures and two XML lists into a temporary program
 * folder, and the scenes load the lists by bare file name. The screen test needs a host to
 * observe; the picture test passes a null screen, as it reads only surfaces, clips and sprites.
 */
#include "model/GameProcess.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/GamePublic.h"
#include "platform/Paths.h"
#include "tests/support/NullScreen.h"
#include "tests/support/PictureWriters.h"
#include "tests/support/TempFolder.h"

namespace {

std::string Png(uint32_t width, uint32_t height) {
  TPngFixture png;
  png.Width = width;
  png.Height = height;
  // Three bytes per pixel; starting from size_t keeps the product out of 32-bit arithmetic.
  png.Rows.assign(size_t{width} * height * 3, 0x80);
  return WritePng(png);
}

// Two columns in one row make a cell half the picture's width: 8 gives 4, 6 gives 3.
std::string List(std::string_view picture, std::string_view clip) {
  return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<r><surfacelist><surface name=\"" + std::string(picture) +
         "\" filename=\"" + std::string(picture) + ".png\" transparent=\"1\"/></surfacelist><bitmapcliplist><c name=\"" +
         std::string(clip) + "\" rows=\"1\" cols=\"2\" surface=\"" + std::string(picture) + "\"/></bitmapcliplist></r>";
}

class RecordingScreen : public NullScreen {};

class TScene : public TGameProcess {
 public:
  using TGameProcess::TGameProcess;
  void Start() override {}
};

struct GameProcessFixture : ::testing::Test {
  // The old folder is read before the body replaces it, so the destructor can restore it.
  GameProcessFixture() : saved(ProgramFolder()) {
    SetProgramFolder(folder.Path());
    folder.Write("a.png", Png(8, 4));
    folder.Write("b.png", Png(6, 2));
    folder.Write("A.xml", List("a", "clipA"));
    folder.Write("B.xml", List("b", "clipB"));
  }
  ~GameProcessFixture() override { SetProgramFolder(saved); }
  TTempFolder folder;
  std::filesystem::path saved;
};

TEST_F(GameProcessFixture, RunsItsEngineOnTheHostAtTheClientsFrameRate) {
  RecordingScreen screen;
  // Set to true first, so the later false can only come from the scene.
  screen.SetFullRepaint(true);
  {
    TScene scene(nullptr, &screen);
    EXPECT_EQ(screen.GetEngine(), &scene.Engine());
    EXPECT_FALSE(screen.GetFullRepaint());
    EXPECT_EQ(screen.GetFrameRate(), GameFrameRate);
    EXPECT_EQ(scene.Engine().GetDefaultCursor(), 1);
  }
  EXPECT_EQ(screen.GetEngine(), nullptr) << "the screen lets go of a freed scene's engine";
}

TEST_F(GameProcessFixture, LoadPicResTwiceLeavesOnlyTheSecondList) {
  TScene scene(nullptr, nullptr);
  scene.LoadPicRes("A.xml");
  scene.AddSprite(std::make_unique<AbstractSprite>());
  ASSERT_EQ(scene.FindClip("clipA")->GetCellWidth(), 4);
  ASSERT_EQ(scene.Engine().GetSprites().Count(), 1);

  scene.LoadPicRes("B.xml");
  EXPECT_EQ(scene.Engine().GetSprites().Count(), 0);
  // An unknown name throws; it does not return null.
  EXPECT_THROW(scene.FindClip("clipA"), std::out_of_range);
  EXPECT_THROW(scene.GetSurface("a"), std::out_of_range);
  EXPECT_EQ(scene.FindClip("clipB")->GetCellWidth(), 3);
  EXPECT_EQ(scene.GetSurface("b")->GetWidth(), 6);

  scene.AddPicRes("A.xml");
  EXPECT_EQ(scene.GetSurface("a")->GetWidth(), 8) << "an added list keeps what was loaded";
  EXPECT_EQ(scene.GetSurface("b")->GetWidth(), 6);
  scene.AddSprite(std::make_unique<AbstractSprite>());
  scene.ClearSprites();
  EXPECT_EQ(scene.Engine().GetSprites().Count(), 0);
}

}  // namespace
