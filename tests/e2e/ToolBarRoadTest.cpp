// The server list's tool bar on the road: the bar along the top, the sound switched off
// (the stop sign), the window-size chooser opened and 800 x 600 chosen, the list built
// again in a window of that size, and exit answered OK ending the client.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "graphics/ScreenScale.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "shell/LoginProcess.h"
#include "shell/Main.h"
#include "shell/MainForm.h"
#include "shell/ScreenSetEx.h"
#include "shell/ServerProcess.h"
#include "shell/SystemTool.h"
#include "sprites/ScreenInter.h"
#include "sprites/y_Impl.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"
#include "widgets/ControlSprite.h"
#include "widgets/HintSprite.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

// The bar among the screen's top-level sprites; null while there is none.
VSystemTool* findToolBar(AbstractScreen& screen) {
  VSpriteEngine* engine = screen.GetEngine();
  if (engine == nullptr) return nullptr;
  for (int i = 0; i < engine->GetSprites().Count(); ++i) {
    if (auto* bar = dynamic_cast<VSystemTool*>(engine->GetSprites().GetItem(i))) return bar;
  }
  return nullptr;
}

TEST(ToolBarRoad, SoundOffTheChooserAt800x600AndExitEndsTheClient) {
  TLogFolder logs;
  TE2eDriver driver;
  TE2eRoad road("e2e", "secret", false);
  ASSERT_TRUE(road.Started()) << road.Error();

  auto form = road.StartForm(driver);
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  AbstractScreen& screen = *form->GameScreen();
  PlatformWindow& window = *form->Window();
  VSystemTool* bar = findToolBar(screen);
  ASSERT_NE(bar, nullptr);
  const TRect barRect = bar->GetAbsoluteRect();
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("tool-bar", screen, &barRect)));

  // Sound off: the stop sign on the sound button.
  ASSERT_FALSE(bar->GetSoundOff()) << "a fresh program folder starts with the sound on";
  EXPECT_FALSE(bar->GetStopSign()->GetVisible());
  ClickSprite(window, screen, *bar->GetSoundButton());
  EXPECT_TRUE(bar->GetSoundOff());
  EXPECT_TRUE(bar->GetStopSign()->GetVisible());

  // The chooser, from the window-size button the desktop's size allows.
  ASSERT_TRUE(bar->GetSizeButton()->GetVisible())
      << "the display is smaller than 1024 x 768: set " << int(bar->GetScreenTypeSet());
  ClickSprite(window, screen, *bar->GetSizeButton());
  VScreenSelectSprite* chooser = bar->GetChooser();
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(chooser->GetVisible());
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("chooser", screen, nullptr)));

  ASSERT_NE(chooser->GetEntry(2), nullptr);
  ClickSprite(window, screen, *chooser->GetEntry(2));
  ASSERT_TRUE(driver.WaitFor("the server list at 800 x 600", [&] {
    VSystemTool* now = findToolBar(screen);
    return form->ServerList() != nullptr && now != nullptr && window.ClientWidth() == 800 &&
           window.ClientHeight() == 600 && now->GetWidth() <= 800;
  }));
  bar = findToolBar(screen);
  EXPECT_EQ(bar->GetCurrentScreenType(), 2);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("server-list-800x600", screen, nullptr)));

  // Exit, answered OK in the box's own loop, ends the client.
  std::function<void()> answer;
  int asked = 0;
  answer = [&answer, &asked] {
    TfrmMessageBox* box = TfrmMessageBox::Active();
    if (box == nullptr) {
      if (++asked < 1000) PostCallTo(0, answer);
      return;
    }
    box->SetModalResult(kModalResultOk);
  };
  PostCallTo(0, answer);
  ClickSprite(window, screen, *bar->GetExitButton());
  ASSERT_TRUE(driver.WaitForScene("closed"));
}

}  // namespace
