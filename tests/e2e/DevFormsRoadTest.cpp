// The developers' forms on the road: in the practice hall Ctrl+Shift+Alt+D opens the message
// test server over the hall (msg-test-server.png), the kit's sample log loaded and run
// feeds the hall as if the server had sent it (hall-fed.png), and Ctrl+Shift+Alt+R opens
// the replay data form, where a pasted share text and "添 加" bring the success box
// (replay-added.png) and the game into the replay file.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "hall/HallDoc.h"
#include "model/ReplayFile.h"
#include "platform/Clipboard.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/AddReplayData.h"
#include "shell/MainForm.h"
#include "shell/MsgTestServer.h"
#include "shell/ServerListSprite.h"
#include "sprites/ScreenInter.h"
#include "table/InRoomDoc.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/FakeFileDialogs.h"
#include "tests/support/LogFolder.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/support/ReplayFixtureHeader.h"
#include "tools/kit/KitSampleLog.h"
#include "sprites/MMTimer.h"
#include "widgets/EditSprite.h"
#include "widgets/FormControls.h"
#include "widgets/FormMemo.h"
#include "widgets/FormMessageBox.h"
#include "widgets/FormWindow.h"

namespace {

AbstractSprite* firstServerCell(VSpriteEngine& engine) {
  for (int i = 0; i < engine.GetSprites().Count(); ++i) {
    AbstractSprite* s = engine.GetSprites().GetItem(i);
    for (int j = 0; j < s->GetChildren().Count(); ++j)
      if (auto* list = dynamic_cast<VServerListSprite*>(s->GetChildren().GetItem(j)))
        return static_cast<VServerListCellSprite*>(list->Page().Line(0)->Cell(0))->Back();
  }
  return nullptr;
}

// The hot key with Ctrl, Shift and Alt, as the window reports it.
void pressHotKey(PlatformWindow& window, SDL_Keycode key) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window.Handle());
    e.key.keysym.sym = key;
    e.key.keysym.mod = KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT;
    window.HandleSdlEvent(e);
  }
}

void closeWindow(PlatformWindow& window) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(window.Handle());
  SDL_PushEvent(&e);
}

ReplayRecordFixture sharedGame() {
  ReplayRecordFixture r;
  r.RecorderName = "e2e";
  for (int i = 0; i < 40; ++i)
    r.GameText += "\r\n2026-12-19 10:01:" + std::to_string(10 + i) + " Received: 003D[sg_Chat]x\r" + std::to_string(i);
  return r;
}

TEST(DevFormsRoad, TheMessageTestServerFeedsTheHallAndTheReplayFormAddsASharedGame) {
  TLogFolder logs;
  TE2eOptions options;
  options.PracticeHall = true;
  options.Halls = {{Gbk("练习场"), 5, 100, 25, 10}};
  TE2eDriver driver(options);
  TFakeFileDialogs dialogs;
  TMemoryClipboard clipboard;
  ASSERT_TRUE(std::filesystem::exists(driver.Folder() / kKitSampleLogName));

  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  TKRTHallDoc* hall = nullptr;
  TSceneFactories& factories = SceneFactories();
  factories.Table = CreateTableScene;
  factories.Hall = [&](const TSceneHost& host, const TtagMainServerData& data, std::string_view version,
                       std::string_view code, std::string_view gameCode) {
    auto scene = CreateHallScene(host, data, version, code, gameCode);
    hall = HallDocOf(scene.get());
    return scene;
  };
  std::unique_ptr<TfrmMain> form = road.StartForm();
  driver.SetSceneProbe([&]() -> std::string {
    if (form->Hall() != nullptr && hall != nullptr && hall->InitFinished()) return "hall";
    if (form->Hall() == nullptr && form->ServerList() != nullptr) return "server list";
    return "";
  });
  ASSERT_TRUE(driver.WaitForScene("server list", 20000));
  AbstractScreen& screen = *form->GameScreen();
  PlatformWindow& window = *form->Window();
  AbstractSprite* cell = firstServerCell(*screen.GetEngine());
  ASSERT_NE(cell, nullptr);
  ClickSprite(window, screen, *cell);
  ASSERT_TRUE(driver.WaitForScene("hall"));

  // ---- The message test server, over the hall.
  const int chatBefore = hall->HallData().Chat().Count();
  dialogs.Choose(driver.Folder() / kKitSampleLogName);
  bool ranInside = false;
  PostCallTo(0, [&] {
    TfrmMsgTestServer* tester = MsgTestServerForm();
    ASSERT_NE(tester, nullptr);
    ranInside = ModalLoopDepth() == 1;
    tester->EditSleepTime().SetText("5");
    ClickSprite(tester->Form().Window(), tester->Form().Screen(), tester->BtnLoad());
    ASSERT_GT(tester->MemoMsg().LineCount(), 20);
    EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("msg-test-server", tester->Form().Screen())));
    ClickSprite(tester->Form().Window(), tester->Form().Screen(), tester->BtnRun());
    EXPECT_TRUE(driver.WaitFor("the whole sample fed", [&] { return !tester->Timer().GetEnabled(); }, 20000));
    // The hall's own link goes on meanwhile: its keep-alive and the fed chat lines alike.
    EXPECT_TRUE(driver.WaitFor("the fed chat lines in the hall",
                               [&] { return hall->HallData().Chat().Count() >= chatBefore + 3; }));
    screen.GetEngine()->Tick(16);
    EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("hall-fed", screen)));
    // The hall's hot keys do nothing while the form is up.
    pressHotKey(tester->Form().Window(), SDLK_r);
    EXPECT_EQ(AddReplayDataForm(), nullptr);
    closeWindow(tester->Form().Window());
  });
  pressHotKey(window, SDLK_d);
  EXPECT_TRUE(ranInside);
  EXPECT_EQ(MsgTestServerForm(), nullptr);
  ASSERT_TRUE(driver.WaitForScene("hall"));

  // ---- The replay data form: a share text pasted, added, the success box.
  const ReplayRecordFixture game = sharedGame();
  ASSERT_TRUE(SetClipboardText(EncodeReplayShareText(ReplayFixtureRecordHeader(game), game.GameText, false)));
  std::string boxText;
  SetFormMessageBoxShown([&](TFormWindow& box, const std::string& markup) {
    boxText = markup;
    PostCallTo(0, [&box] {
      EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("replay-added", box.Screen())));
      closeWindow(box.Window());
    });
  });
  PostCallTo(0, [&] {
    TfrmAddReplayData* adder = AddReplayDataForm();
    ASSERT_NE(adder, nullptr);
    adder->MemoReplayData().SetFocus();
    uint16_t v = 'V';
    adder->MemoReplayData().KeyDown(v, ssCtrl);
    ClickSprite(adder->Form().Window(), adder->Form().Screen(), adder->BtnAdd());
    PostCallTo(0, [adder] { closeWindow(adder->Form().Window()); });
  });
  pressHotKey(window, SDLK_r);
  SetFormMessageBoxShown(nullptr);
  EXPECT_EQ(boxText, Gbk("玩家录像数据加入成功！你可以从录像回放中回放最后一局来重现此牌局。"));
  EXPECT_EQ(AddReplayDataForm(), nullptr);
  TReplayReadFile replays("KRT", 200, 20, ReplayFilePath("KRT"));
  EXPECT_TRUE(replays.LoadGame(ReplayFixtureRecordHeader(game)));

  hall = nullptr;
  form.reset();
}

}  // namespace
