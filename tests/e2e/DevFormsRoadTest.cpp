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
#include "sprites/ScreenInter.h"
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

// The developers' hot keys go with Ctrl, Shift and Alt.
constexpr uint16_t kHotKeyMods = KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT;

ReplayRecordFixture sharedGame() {
  ReplayRecordFixture r;
  r.RecorderName = "e2e";
  for (int i = 0; i < 40; ++i)
    r.GameText += "\r\n2026-12-19 10:01:" + std::to_string(10 + i) + " Received: 003D[sg_Chat]x\r" + std::to_string(i);
  return r;
}

TEST(DevFormsRoad, TheMessageTestServerFeedsTheHallAndTheReplayFormAddsASharedGame) {
  TLogFolder logs;
  TE2eDriver driver(PracticeHallOptions());
  TFakeFileDialogs dialogs;
  TMemoryClipboard clipboard;
  ASSERT_TRUE(std::filesystem::exists(driver.Folder() / kKitSampleLogName));

  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  road.MakeHallsAndTables();
  std::unique_ptr<TfrmMain> form = road.StartForm(driver);
  ASSERT_TRUE(road.EnterHall(driver, *form));
  AbstractScreen& screen = *form->GameScreen();
  PlatformWindow& window = *form->Window();
  TKRTHallDoc* hall = road.Hall();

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
    PressKey(tester->Form().Window(), SDLK_r, kHotKeyMods);
    EXPECT_EQ(AddReplayDataForm(), nullptr);
    QueueWindowClose(tester->Form().Window());
  });
  PressKey(window, SDLK_d, kHotKeyMods);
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
      QueueWindowClose(box.Window());
    });
  });
  PostCallTo(0, [&] {
    TfrmAddReplayData* adder = AddReplayDataForm();
    ASSERT_NE(adder, nullptr);
    adder->MemoReplayData().SetFocus();
    uint16_t v = 'V';
    adder->MemoReplayData().KeyDown(v, ssCtrl);
    ClickSprite(adder->Form().Window(), adder->Form().Screen(), adder->BtnAdd());
    PostCallTo(0, [adder] { QueueWindowClose(adder->Form().Window()); });
  });
  PressKey(window, SDLK_r, kHotKeyMods);
  SetFormMessageBoxShown(nullptr);
  EXPECT_EQ(boxText, Gbk("玩家录像数据加入成功！你可以从录像回放中回放最后一局来重现此牌局。"));
  EXPECT_EQ(AddReplayDataForm(), nullptr);
  TReplayReadFile replays("KRT", 200, 20, ReplayFilePath("KRT"));
  EXPECT_TRUE(replays.LoadGame(ReplayFixtureRecordHeader(game)));

  form.reset();
}

}  // namespace
