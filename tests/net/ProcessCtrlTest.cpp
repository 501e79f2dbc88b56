/*
 * Tests how a TProcessCtrl reports its end and shows its messages. A notice goes to the object's
 * own hook if one is set, otherwise to DefaultMessageBox, which a derived class may override and
 * which leads to the boxes installed for the process, or to the debugger output when there are
 * none. Those boxes are process-wide state, so the Boxes fixture installs recording ones before a
 * test and removes them after it.
 */
#include "net/ProcessCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "tests/support/FileFixtures.h"

namespace {

class Doc : public TProcessCtrl {
 public:
  using TProcessCtrl::TProcessCtrl;
  void Start() override { started = true; }
  bool started = false;
};

// Records what the installed boxes were asked; restores the headless forms afterwards.
class Boxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both boxes capture this and write into the fixture's members, so they must be gone before
    // the fixture is; TearDown sees to that by installing an empty set.
    SetProcessMessageBoxes({[this](std::string_view text) { shown.emplace_back(text); },
                            [this](std::string_view text) {
                              asked.emplace_back(text);
                              return answer;
                            }});
  }
  void TearDown() override { SetProcessMessageBoxes({}); }

  std::vector<std::string> shown, asked;
  bool answer = true;
};

TEST(ProcessCtrl, FinishCallback) {
  Doc doc;
  doc.DoFinish();  // none set: nothing happens
  EXPECT_FALSE(doc.GetOnFinish());

  std::vector<TProcessCtrl*> senders;
  doc.SetOnFinish([&](TProcessCtrl& sender) { senders.push_back(&sender); });
  doc.DoFinish();
  // The callback stays set after it has run, so a second call reports the same sender again.
  doc.DoFinish();
  EXPECT_EQ(senders, (std::vector<TProcessCtrl*>{&doc, &doc}));

  // The owner may free the finished object from inside its callback.
  auto owned = std::make_unique<Doc>();
  owned->SetOnFinish([&](TProcessCtrl& sender) {
    EXPECT_EQ(&sender, owned.get());
    // The Doc dies here while its DoFinish is still running, so DoFinish may not touch a member
    // once the callback has returned.
    owned.reset();
  });
  owned->DoFinish();
  EXPECT_EQ(owned, nullptr);
}

TEST(ProcessCtrl, OwnerAndStart) {
  Doc owner;
  Doc doc(&owner);
  EXPECT_EQ(doc.Owner(), &owner);
  EXPECT_EQ(Doc().Owner(), nullptr);
  doc.Start();
  EXPECT_TRUE(doc.started);
}

TEST_F(Boxes, ShowMessageGoesToTheHookWhenOneIsSet) {
  Doc doc;
  EXPECT_EQ(doc.ShowMessage("first", 7), kMessageBoxResultOk);
  EXPECT_EQ(shown, std::vector<std::string>{"first"});

  std::vector<std::pair<std::string, int>> hooked;
  doc.SetMessageBoxHook([&](std::string_view text, int code) {
    hooked.emplace_back(text, code);
    return 42;
  });
  // The hook's own result comes back unchanged: 42, not kMessageBoxResultOk.
  EXPECT_EQ(doc.ShowMessage("second", 3), 42);
  EXPECT_EQ(hooked, (std::vector<std::pair<std::string, int>>{{"second", 3}}));
  EXPECT_EQ(shown.size(), 1u);  // the default box never showed

  doc.SetMessageBoxHook({});
  doc.ShowMessage("third", 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"first", "third"}));
}

TEST_F(Boxes, AnOverriddenDefaultBoxReplacesTheStandardOne) {
  struct LoginDoc : Doc {
    std::vector<std::string> own;
    int DefaultMessageBox(std::string_view text, int code) override {
      own.emplace_back(text);
      // Adding one shows both that the code arrives and that the result returns: 4 goes in, 5
      // comes out.
      return code + 1;
    }
  } doc;
  EXPECT_EQ(doc.ShowMessage("no link", 4), 5);
  EXPECT_EQ(doc.own, std::vector<std::string>{"no link"});
  EXPECT_TRUE(shown.empty());
}

TEST_F(Boxes, ConfirmLeaveGame) {
  EXPECT_EQ(ConfirmLeaveGameText(), Gbk("   您真的想离开游戏吗？ "));
  Doc doc;
  for (bool a : {true, false}) {
    answer = a;
    EXPECT_EQ(doc.ConfirmLeaveGame(), a);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{ConfirmLeaveGameText(), ConfirmLeaveGameText()}));
}

// A plain TEST without the Boxes fixture, so no box is installed and the question has to be
// answered with false.
TEST(ProcessCtrl, WithoutBoxesNoticesGoToTheDebuggerOutputAndQuestionsAreDeclined) {
  DebugOutputCapture output;
  Doc doc;
  EXPECT_EQ(doc.ShowMessage("server gone", 0), kMessageBoxResultOk);
  EXPECT_TRUE(output.Contains("server gone"));
  EXPECT_FALSE(doc.ConfirmLeaveGame());
}

}  // namespace
