/*
 * Answers real modal boxes with synthetic mouse clicks. A click is queued before the blocking
 * call, so the box's own modal loop runs it. Between install and uninstall the user's click
 * decides; afterwards the same question returns at once.
 */
#include "model/ProcessMessageBoxes.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "net/ProcessCtrl.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "widgets/MessageBox.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

class Doc : public TProcessCtrl {
 public:
  void Start() override {}
};

// Must be called before the call that opens the box, since that call returns only after the click.
// The press and the release go to the centre of the button, as a pair on one window.
void pressInNextBox(bool ok) {
  PostCallTo(0, [ok] {
    TfrmMessageBox* box = TfrmMessageBox::Active();
    ASSERT_NE(box, nullptr);
    const TRect r = (ok ? box->GetBox().GetOkButton() : box->GetBox().GetCancelButton())->GetAbsoluteRect();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(box->GetWindow().Handle());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = (r.Left + r.Right) / 2;
    e.button.y = (r.Top + r.Bottom) / 2;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
  });
}

TEST(ProcessMessageBoxes, DocumentsShowTheirNoticesAndQuestionsInModalBoxes) {
  std::string error;
  ASSERT_TRUE(StartWindowSystem(error)) << error;
  InstallProcessMessageBoxes();
  Doc doc;
  pressInNextBox(true);
  EXPECT_EQ(doc.ShowMessage("the server has gone", 0), kMessageBoxResultOk);
  pressInNextBox(false);
  EXPECT_FALSE(doc.ConfirmLeaveGame());
  pressInNextBox(true);
  EXPECT_TRUE(doc.ConfirmLeaveGame());
  EXPECT_EQ(ModalLoopDepth(), 0);
  UninstallProcessMessageBoxes();
  EXPECT_FALSE(doc.ConfirmLeaveGame());  // headless again: Cancel without a box
  StopWindowSystem();
}

}  // namespace
