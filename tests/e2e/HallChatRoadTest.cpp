// Chat on the road: in the practice hall a line typed into the chat bar and sent with Enter
// goes to the hall, comes back as the hall's echo into the history, and the other player's
// two lines follow, the hostile one shown as plain text with only its sender as a link;
// then the user list opens over the bar.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hall/ChatSprite.h"
#include "hall/ChatState.h"
#include "hall/HallDoc.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "platform/WebAddress.h"
#include "shell/MainForm.h"
#include "sprites/ScreenInter.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"

namespace {

struct TShownRun {
  std::string Text;
  std::string Name;
  std::string Anchor;
};

// The runs of one paragraph of the history, as the memo lays them out.
std::vector<TShownRun> runsOf(VChatMemoSprite& memo, size_t paragraph) {
  VDocument& document = memo.GetText()->GetDocument();
  std::vector<TShownRun> runs;
  for (const auto& run : VParseText::Parse(document.Paragraphs.at(paragraph)->Text, *document.DefaultAttribute))
    runs.push_back({run->Text, run->Attribute->GetPlayerName(), run->Attribute->GetAnchor()});
  return runs;
}

std::string shownText(const std::vector<TShownRun>& runs) {
  std::string text;
  for (const TShownRun& r : runs) text += r.Text;
  return text;
}

TEST(HallChatRoad, ALineTypedInTheHallComesBackAndTheHostileAnswerStaysPlainText) {
  TLogFolder logs;
  TE2eDriver driver(PracticeHallOptions());
  TE2eRoad road("e2e", "secret");
  ASSERT_TRUE(road.Started()) << road.Error();
  std::vector<std::string> opened;
  SetWebAddressOpener([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });

  road.MakeHallsAndTables();
  std::unique_ptr<TfrmMain> form = road.StartForm(driver);
  ASSERT_TRUE(road.EnterHall(driver, *form));
  AbstractScreen& screen = *form->GameScreen();
  PlatformWindow& window = *form->Window();
  TKRTHallDoc* hall = road.Hall();

  ASSERT_NE(hall->Process(), nullptr);
  VHallChatSprite* chat = FindSprite<VHallChatSprite>(*screen.GetEngine());
  ASSERT_NE(chat, nullptr);
  // Headless, the pointer is the test's: over the bar, so the history stays shown.
  chat->SetCursorSource([chat](TPoint& p) {
    p = {chat->GetX() + 20, chat->GetY() + 10};
    return true;
  });
  VChatMemoSprite& memo = *chat->GetMemo();
  const size_t before = memo.GetText()->GetDocument().Paragraphs.size();

  ClickSprite(window, screen, *chat->GetTextField());
  TypeText(window, "大家好");
  PressKey(window, SDLK_RETURN);
  ASSERT_TRUE(driver.WaitForSend("[ch_Chat]", "hall"));
  EXPECT_EQ(chat->GetTextField()->GetText(), "");
  ASSERT_TRUE(driver.WaitFor("the echo and the other player's two lines",
                             [&] { return memo.GetText()->GetDocument().Paragraphs.size() >= before + 3; }));

  EXPECT_EQ(shownText(runsOf(memo, before)), "e2e" + Gbk(" 说：大家好"));
  const std::string partner = PracticeChatPartner();
  EXPECT_EQ(shownText(runsOf(memo, before + 1)), partner + Gbk(" 说：你好，一起打一局吧！"));
  const std::vector<TShownRun> hostile = runsOf(memo, before + 2);
  const std::string said = shownText(hostile);
  EXPECT_EQ(said.rfind(partner + Gbk(" 说："), 0), 0u);
  EXPECT_NE(said.find("{\\\\anchor=" + Gbk("领奖") + ";file:///bin/sh}"), std::string::npos) << "shown literally";
  EXPECT_NE(said.find("{\\\\playername=" + Gbk("管理员") + "}"), std::string::npos);
  for (const TShownRun& run : hostile) {
    EXPECT_TRUE(run.Anchor.empty()) << run.Text;
    if (!run.Name.empty()) {
      EXPECT_EQ(run.Name, partner);
    }
  }
  // The hall keeps the lines in its history as well.
  EXPECT_GE(hall->HallData().Chat().Count(), 4);
  screen.GetEngine()->Tick(16);
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("hall-chat", screen)));

  // Every cell of the hostile line clicked: nothing is opened.
  VMemoSprite& text = *memo.GetText();
  VDocument& document = text.GetDocument();
  for (int32_t line = text.GetTopLine(); line < document.GetLineCount(); ++line) {
    const int32_t y = document.HeightOfLines(line) - document.HeightOfLines(text.GetTopLine()) + 1;
    for (int32_t x = 1; x < document.GetLayoutWidth(); x += document.GetCellWidth())
      text.DoMouseUp(TMouseButton::mbLeft, 0, x, y);
  }
  EXPECT_TRUE(opened.empty());

  ClickSprite(window, screen, *chat->GetUserListButton());
  ASSERT_TRUE(driver.WaitFor("the user list", [&] { return chat->GetUserList()->GetVisible(); }));
  EXPECT_TRUE(std::filesystem::exists(ScreenshotOf("hall-chat-users", screen)));

  form.reset();
  SetWebAddressOpener(nullptr);
  ChatSharedState() = TChatSharedState{};
}

}  // namespace
