// The client's own start on the road: the main form with its login scene, the login dialog
// typed into through window events, a user the practice server refuses (the box, then the
// dialog again), a user it takes, and the main window shown logged on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginForm.h"
#include "shell/LoginProcess.h"
#include "shell/Main.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "sprites/y_Impl.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"
#include "widgets/EditSprite.h"
#include "widgets/MessageBox.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

TEST(Road, TheLoginDialogLogsOnAndTheMainWindowShows) {
  TLogFolder logs;
  TE2eDriver driver;
  std::string error;
  ASSERT_TRUE(StartWindowSystem(error)) << error;
  InstallStartUpServices();

  // Each question of the login scene: the name and password typed, Enter pressed.
  const std::vector<std::pair<std::string, std::string>> typed = {{"refused", "pw"}, {"e2e", "secret"}};
  size_t asked = 0;
  std::vector<std::string> namesShown;
  SetLoginDialogRunner([&](std::string& name, std::string& password) {
    TfrmLogin dialog;
    dialog.SetLoginName(name);
    namesShown.push_back(name);
    const auto [typedName, typedPassword] = typed.at(std::min(asked, typed.size() - 1));
    const bool first = asked++ == 0;
    PostCallTo(0, [&dialog, typedName, typedPassword, first] {
      PlatformWindow& w = dialog.Window();
      for (size_t i = dialog.GetLoginName().size(); i > 0; --i) PressKey(w, SDLK_BACKSPACE);
      TypeText(w, typedName);
      PressKey(w, SDLK_TAB);
      TypeText(w, typedPassword);
      if (first) ScreenshotOf("login", dialog.Screen());
      PressKey(w, SDLK_RETURN);
    });
    if (!dialog.ShowModal()) return false;
    name = dialog.GetLoginName();
    password = dialog.GetLoginPassword();
    return true;
  });

  // The refusal's box: its picture, then OK.
  bool boxSeen = false;
  std::string boxText;
  TE2eWatcher closeBoxes([&] {
    TfrmMessageBox* box = TfrmMessageBox::Active();
    if (box == nullptr || box->GetModalResult() != kModalResultNone) return;
    boxSeen = true;
    ScreenshotOf("login-error", box->GetBox().GetScreen());
    box->SetModalResult(kModalResultOk);
  });

  TMainFormServices services;
  services.ListenForOtherInstances = false;
  auto form = std::make_unique<TfrmMain>(services);
  driver.SetSceneProbe([&]() -> std::string {
    if (form->Closed()) return "closed";
    if (form->LoginScene() != nullptr) return "login";
    return form->Window()->IsVisible() ? "logged on" : "hidden";
  });
  ASSERT_TRUE(driver.WaitForScene("logged on", 20000));
  ScreenshotOf("logged-on", *form->GameScreen());

  EXPECT_TRUE(boxSeen);
  EXPECT_EQ(asked, 2u);
  // The dialog came back with the name typed before.
  EXPECT_EQ(namesShown.at(1), "refused");
  EXPECT_EQ(form->MainServerData().UserName, "e2e");
  EXPECT_EQ(LocalCfg.UserName, "e2e");
  EXPECT_EQ(form->Window()->ClientWidth(), kMainFormWidth);
  for (const char* png : {"login", "login-error", "logged-on"})
    EXPECT_TRUE(std::filesystem::exists(TE2eDriver::ScreensFolder() / (std::string(png) + ".png"))) << png;
  // Both users sent the plain logon; only the one taken sent the enciphered one.
  int plain = 0, enciphered = 0;
  for (const std::string& line : driver.Sent()) {
    plain += line.find("0000[ch_Logon]") != std::string::npos;
    enciphered += line.find("1111[ch_Logon]") != std::string::npos;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(enciphered, 1);

  form.reset();
  SetLoginDialogRunner(nullptr);
  RemoveStartUpServices();
  StopWindowSystem();
}

}  // namespace
