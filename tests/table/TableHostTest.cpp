/*
 * Puts the table form, its clocks and a coin-spitting pet on a screen in a real platform window
 * and compares two pictures after each step of time. frame() advances the engine and repaints the
 * host, and expectLikeAFullRepaint() paints the same sprite tree onto a fresh surface and compares
 * the pixels. A difference points to a change on the screen that was not repainted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/InRoomType.h"
#include "platform/PlatformWindow.h"
#include "sprites/y_Impl.h"
#include "table/ColorAdjust.h"
#include "table/PaiRoomForm.h"
#include "table/PetMotiveSprite.h"
#include "table/TimeBank.h"
#include "tests/table/TableTestKit.h"

namespace {

// The table on a real host screen: every frame's dirty-region repaint must give the pixels
// of a full repaint, with the dimming overlay and the clocks running.
class TableHostTest : public TableKitTest {
 protected:
  void SetUp() override {
    TableKitTest::SetUp();
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    window = PlatformWindow::Create("table", 0, 0, 1024, 768, false, error);
    ASSERT_NE(window, nullptr) << error;
    hostScreen = GraphicFactory().CreateScreen(*window);
    // With the screen's own timer off, engine time moves only through frame(), so each run sees
    // the same frames.
    hostScreen->GetTimer().SetEnabled(false);
    hostScreen->SetAlign(TAlign::alClient);
    host = &static_cast<VYScreen&>(*hostScreen).GetHost();
    game = std::make_unique<VGameBase>(GraphicFactory(), hostScreen.get(), 1);
    for (const std::string& list : TableKitLists()) game->LoadXml(list);
  }
  // Reverse order of SetUp: the game draws on the screen and the screen lives in the window, so
  // each goes before what it was built on.
  void TearDown() override {
    game.reset();
    hostScreen.reset();
    window.reset();
    StopWindowSystem();
    TableKitTest::TearDown();
  }

  // Time moves first, then the changes are painted, and the window's events are handled before the
  // caller compares.
  void frame(uint32_t ms) {
    game->GetEngine().Tick(ms);
    hostScreen->Repaint();
    ProcessWindowEvents();
  }

  // An ASSERT in a helper leaves only the helper: the first differing pixel ends this comparison,
  // but the test goes on to its next frame.
  void expectLikeAFullRepaint(const std::string& what) {
    TPixelsBuf buf;
    host->GetBuffer().GetPixelsBuf(buf);
    VYSurface reference;
    reference.SetWidth(buf.Width);
    reference.SetHeight(buf.Height);
    game->GetEngine().Paint(&reference, {0, 0, buf.Width, buf.Height}, {});
    TPixelsBuf ref;
    reference.GetCanvas().GetPixelsBuf(ref);
    // Buffer and paint box may differ in size, so only pixels that lie in both are compared.
    for (int y = 0; y < std::min(buf.Height, host->GetHeight()); ++y)
      for (int x = 0; x < std::min(buf.Width, host->GetWidth()); ++x)
        ASSERT_EQ(PixelsBufGetPixel(buf, x, y), PixelsBufGetPixel(ref, x, y)) << what << " at " << x << "," << y;
  }

  std::unique_ptr<PlatformWindow> window;
  std::unique_ptr<AbstractScreen> hostScreen;
  VYFastPaintBox* host = nullptr;
};

TEST_F(TableHostTest, DirtyRepaintsUnderTheOverlayEqualAFullRepaint) {
  TPaiShiData data;
  data.SetMyName("me");
  TRandomGenerator random(5);
  auto owned = std::make_unique<TPaiRoomForm>(*game, data, &random);
  TPaiRoomForm& form = *game->GetEngine().AddSprite(std::move(owned));
  // The clocks start at 20, 21, 22 and 23 s. The whole test runs under 6 s of engine time, so all
  // four are still counting at the last comparison.
  for (int32_t seat = 0; seat < 4; ++seat) form.GetTimeBank(seat)->Start(20 + seat, 3, 2, 1000);
  form.GetStartButton();
  frame(16);
  expectLikeAFullRepaint("table");
  for (int i = 0; i < 30; ++i) {
    // 97 ms does not divide a second evenly, so the frames fall at changing points within it.
    frame(97);
    expectLikeAFullRepaint("clocks, frame " + std::to_string(i));
  }
  // The trick history's overlay: what lies under it darkened once per paint.
  VColorAdjustSprite* overlay = game->GetEngine().AddSprite(MakeBrightnessOverlay(0.5, 1024, 768));
  frame(16);
  expectLikeAFullRepaint("overlay shown");
  for (int i = 0; i < 30; ++i) {
    frame(97);
    expectLikeAFullRepaint("overlay and clocks, frame " + std::to_string(i));
  }
  overlay->Kill();
  frame(16);
  frame(16);
  expectLikeAFullRepaint("overlay gone");
}

TEST_F(TableHostTest, DirtyRepaintsOfASpittingPetEqualAFullRepaint) {
  // The pet's list is not among those of TableKitLists(), so it is loaded here before the form
  // makes a pet.
  game->LoadXml("pic\\Pet\\Pet.xml");
  TPaiShiData data;
  data.SetMyName("me");
  TRandomGenerator random(5);
  auto owned = std::make_unique<TPaiRoomForm>(*game, data, &random);
  TPaiRoomForm& form = *game->GetEngine().AddSprite(std::move(owned));
  TPetMotiveSprite* pet = form.CreatePet(1);
  ASSERT_NE(pet, nullptr);
  pet->SetSoundOn(false);
  // A fixed seed makes the random part of the pet's motion the same in each run, so a failing
  // frame can be found again.
  pet->SetRandomGenerator(&random);
  TtagPetInfo info;
  info.OwnerName = "me";
  info.PetName = "rex";
  info.Kind = "none";
  info.State = kPetStateNormal;
  info.ExperienceMax = 100;
  info.Scale = 1;
  pet->SetData(info);
  // Coins fly out of the effect's own rectangle and bounce back: what they covered last
  // frame must be repainted as well.
  pet->SpitMoney(nullptr, 1, 400);
  frame(16);
  expectLikeAFullRepaint("pet");
  for (int i = 0; i < 60; ++i) {
    frame(47);
    expectLikeAFullRepaint("spitting, frame " + std::to_string(i));
  }
}

}  // namespace
