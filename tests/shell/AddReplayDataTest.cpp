// The replay data form: share texts made from the replay fixtures added to the program
// folder's replay file (then listed by the reader), refused ones, a blank memo, the same
// game twice, and the form's reference cleared however its modal loop ends.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/ReplayFile.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/AddReplayData.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/ReplayFixtureHeader.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowInput.h"
#include "widgets/FormControls.h"
#include "widgets/FormMemo.h"
#include "widgets/FormMessageBox.h"

namespace {

// A played game long enough for a share text (it is refused under 400 characters).
ReplayRecordFixture playedGame() {
  ReplayRecordFixture r;
  for (int i = 0; i < 40; ++i)
    r.GameText += "\r\n2026-12-19 10:01:" + std::to_string(10 + i) + " Received: 003D[sg_Da_Pai]" + std::to_string(i * 37);
  return r;
}

class AddReplayDataForm_ : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    saved = ProgramFolder();
    SetProgramFolder(folder.Path());
    SetFormMessageBoxRunner([this](const std::string& markup, const std::string& caption, uint32_t flags) {
      boxes.push_back(markup);
      EXPECT_EQ(caption, Gbk("提示信息"));
      EXPECT_EQ(flags, kFormBoxOk | kFormBoxIconInformation);
      if (onBox) onBox();
      return kFormBoxAnswerOk;
    });
  }
  void TearDown() override {
    SetFormMessageBoxRunner(nullptr);
    SetProgramFolder(saved);
    DispatchMessages();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    StopWindowSystem();
  }
  static std::string shareText(const ReplayRecordFixture& game) {
    return EncodeReplayShareText(ReplayFixtureRecordHeader(game), game.GameText, false);
  }
  std::vector<TReplayRecordHeader> listed() {
    TReplayReadFile reader("KRT", 200, 20, folder.Path() / "KRTReplay.rpy");
    reader.Refresh();
    std::vector<TReplayRecordHeader> out;
    for (int i = 0; i < reader.Count(); ++i) {
      TReplayDataEntry e;
      reader.GetEntry(i, e);
      out.push_back(e.Header);
    }
    return out;
  }

  TTempFolder folder;
  std::filesystem::path saved;
  std::vector<std::string> boxes;
  std::function<void()> onBox;
};

const std::string kAdded = Gbk("玩家录像数据加入成功！你可以从录像回放中回放最后一局来重现此牌局。");
const std::string kRefused = Gbk("玩家录像数据加入失败！");

TEST_F(AddReplayDataForm_, LaidOutAsTheFormWithItsWriter) {
  TfrmAddReplayData form;
  EXPECT_EQ(SDL_GetWindowTitle(form.Form().Window().Handle()), std::string("添加玩家录像数据"));
  EXPECT_EQ(form.BtnAdd().GetBoundsRect(), (TRect{281, 10, 356, 35}));
  EXPECT_EQ(form.BtnAdd().GetCaption(), Gbk("添 加"));
  EXPECT_EQ(form.MemoReplayData().GetY(), 46);
  EXPECT_EQ(form.MemoReplayData().GetHorizontalBar(), nullptr);
  ASSERT_NE(form.Writer(), nullptr);
  EXPECT_EQ(form.Writer()->FileName(), folder.Path() / "KRTReplay.rpy");
  // Nothing is opened or made yet.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "KRTReplay.rpy"));
}

TEST_F(AddReplayDataForm_, SharedTextsAddedOrRefused) {
  ReplayRecordFixture good = playedGame();
  ReplayRecordFixture other = good;
  other.GameCode = "ABC";
  std::string damaged = shareText(good);
  // A header field changed under its digest: the version "1.26" read as "1.27".
  ASSERT_EQ(damaged.substr(0, 9), "KRT|1.26|");
  damaged[7] = '7';
  struct Case {
    const char* what;
    std::string memo;
    std::vector<std::string> boxes;
    size_t listed;
  };
  const std::vector<Case> cases = {
      {"blank memo", " \r\n\t ", {}, 0},
      {"damaged digest", damaged, {kRefused}, 0},
      {"another game's code", shareText(other), {kRefused}, 0},
      {"good, with blank lines around", "\r\n  " + shareText(good) + "\r\n\r\n", {kAdded}, 1},
      {"the same game again: the store has it", shareText(good), {kAdded}, 1},
  };
  TfrmAddReplayData form;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    form.MemoReplayData().SetText(c.memo);
    form.BtnAdd().Click();
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(listed().size(), c.listed);
  }
  const std::vector<TReplayRecordHeader> games = listed();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_TRUE(SameReplayRecord(games[0], ReplayFixtureRecordHeader(good)));
  TReplayReadFile reader("KRT", 200, 20, folder.Path() / "KRTReplay.rpy");
  ASSERT_TRUE(reader.LoadGame(ReplayFixtureRecordHeader(good)));
  EXPECT_EQ(reader.GameText(), good.GameText);
}

TEST_F(AddReplayDataForm_, ShownModallyUntilClosedThenFreedAndForgotten) {
  ReplayRecordFixture good = playedGame();
  std::vector<bool> seenDuring;
  // The memo's Ctrl+V and the button, through the form's own loop.
  PostCallTo(0, [&] {
    TfrmAddReplayData* form = AddReplayDataForm();
    seenDuring.push_back(form != nullptr && ModalLoopDepth() == 1);
    if (!form) return;
    form->MemoReplayData().InsertText(shareText(good));
    form->BtnAdd().Click();
    QueueWindowClose(form->Form().Window());
  });
  ShowAddReplayDataForm(nullptr);
  EXPECT_EQ(seenDuring, std::vector<bool>{true});
  EXPECT_EQ(boxes, std::vector<std::string>{kAdded});
  EXPECT_EQ(AddReplayDataForm(), nullptr);
  EXPECT_EQ(listed().size(), 1u);

  // A loop that ends by an exception (out of the box shown by the button) still frees the
  // form and clears its reference; the exception goes on to the caller.
  onBox = [] { throw std::runtime_error("out of the box"); };
  PostCallTo(0, [&] {
    if (TfrmAddReplayData* form = AddReplayDataForm()) {
      form->MemoReplayData().SetText(shareText(good));
      form->BtnAdd().Click();
    }
  });
  EXPECT_THROW(ShowAddReplayDataForm(nullptr), std::runtime_error);
  EXPECT_EQ(AddReplayDataForm(), nullptr);
}

}  // namespace
