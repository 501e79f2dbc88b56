// The road from the logon to the server list: the main form logs on at the practice server,
// shows its nine servers on two pages, pages on with Next and ends the list on a cell click
// with the chosen server, where the hall takes over.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/ScreenScale.h"
#include "graphics/Y_PixelsBuf.h"
#include "hall/ServerListCard.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "shell/LoginProcess.h"
#include "shell/Main.h"
#include "shell/MainForm.h"
#include "shell/ScreenSetEx.h"
#include "shell/ServerListSprite.h"
#include "shell/ServerProcess.h"
#include "sprites/ScreenInter.h"
#include "sprites/y_Impl.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"

namespace {



TEST(ServerListRoad, LogonShowsTheServersNextPagesAndACellEntersTheHall) {
  TLogFolder logs;
  TE2eDriver driver;
  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  std::optional<TtagMainServerData> entered;
  TSceneFactories& factories = SceneFactories();
  factories.Hall = [&](const TSceneHost&, const TtagMainServerData& data, std::string_view, std::string_view,
                       std::string_view) -> std::unique_ptr<IHallScene> {
    entered = data;
    return nullptr;
  };

  auto form = road.StartForm();
  driver.SetSceneProbe([&]() -> std::string {
    if (entered) return "hall";
    if (form->ServerList() != nullptr) return "server list";
    if (form->LoginScene() != nullptr) return "login";
    return "";
  });
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  AbstractScreen& screen = *form->GameScreen();
  VSpriteEngine* engine = screen.GetEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("server-list", screen)));
  // The own card, with the avatar the practice user's record names from the kit's layers.
  const VServerListPlayerCard* card = nullptr;
  std::vector<AbstractSprite*> pending = {&engine->GetRoot()};
  while (!pending.empty() && card == nullptr) {
    AbstractSprite* s = pending.back();
    pending.pop_back();
    card = dynamic_cast<const VServerListPlayerCard*>(s);
    for (int i = 0; i < s->GetChildren().Count(); ++i) pending.push_back(s->GetChildren().GetItem(i));
  }
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->GetPlayerName(), "e2e");
  ASSERT_NE(card->GetAvatarSprite()->GetSurface(), nullptr);
  EXPECT_GT(card->GetAvatarSprite()->GetWidth(), 0);

  // Nine servers: a full first page and the page buttons.
  const TtagMainServerData& data = form->MainServerData();
  ASSERT_EQ(data.Servers.size(), driver.Server().Halls().size());
  ASSERT_EQ(data.Servers.size(), 9u);
  EXPECT_FALSE(data.BankMoney.empty()) << "the bank text reaches the store hint";
  VSoundButtonSprite* next = nullptr;
  VServerListSprite* list = nullptr;
  for (int i = 0; i < engine->GetSprites().Count(); ++i) {
    AbstractSprite* s = engine->GetSprites().GetItem(i);
    // Prior is added before Next.
    if (auto* button = dynamic_cast<VSoundButtonSprite*>(s)) next = button;
    if (s->GetChildren().Count() > 0)
      for (int j = 0; j < s->GetChildren().Count(); ++j)
        if (auto* l = dynamic_cast<VServerListSprite*>(s->GetChildren().GetItem(j))) list = l;
  }
  ASSERT_NE(next, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->PageCount(), 2);
  ClickSprite(*form->Window(), screen, *next);
  EXPECT_EQ(list->PageIndex(), 1);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("server-list-page2", screen)));

  auto* cell = static_cast<VServerListCellSprite*>(list->Page().Line(0)->Cell(0));
  ASSERT_TRUE(cell->GetVisible());
  ClickSprite(*form->Window(), screen, *cell->Back());
  ASSERT_TRUE(driver.WaitForScene("hall"));
  EXPECT_EQ(form->ServerList(), nullptr) << "code 4 frees the list";
  EXPECT_EQ(entered->ChosenServerIndex, 8);
  EXPECT_EQ(entered->Servers[8].Name, driver.Server().Halls()[8].Name);
}

}  // namespace
