/*
 * Routes a process's messages, questions and finish notice to callbacks set by the application.
 * The two box routines are shared by the whole program, while the message hook and finish event
 * belong to one TProcessCtrl. Without a box routine, the text goes to the debug output and a
 * question counts as Cancel.
 */
#include "net/ProcessCtrl.h"

#include <utility>

#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"

namespace {

TProcessMessageBoxes& boxes() {
  static TProcessMessageBoxes b;
  return b;
}

}  // namespace

void SetProcessMessageBoxes(TProcessMessageBoxes b) { boxes() = std::move(b); }

// Both routines must be set; one alone counts as not installed, though it is still used.
bool ProcessMessageBoxesInstalled() { return boxes().ShowMessageBoxDefault && boxes().ShowOkCancelBox; }

std::string ConfirmLeaveGameText() { return Gbk("   您真的想离开游戏吗？ "); }

TProcessCtrl::TProcessCtrl(VObject* owner) : owner_(owner) {}

TProcessCtrl::~TProcessCtrl() = default;

void TProcessCtrl::DoFinish() {
  if (!onFinish_) return;
  // A copy: the callback may free this object, and with it the member.
  TFinishEvent onFinish = onFinish_;
  // Nothing may touch a member after this call.
  onFinish(*this);
}

void ShowProcessMessageBox(std::string_view text) {
  // A copy: the box runs a nested loop in which the routine may be replaced.
  auto show = boxes().ShowMessageBoxDefault;
  if (show) show(text);
  else DebugOutput("MessageBox: " + std::string(text));
}

bool AskProcessOkCancel(std::string_view text) {
  auto ask = boxes().ShowOkCancelBox;
  if (ask) return ask(text);
  // Answering Cancel means that nothing is confirmed when nobody could be asked.
  DebugOutput("OkCancelBox (answered Cancel): " + std::string(text));
  return false;
}

int TProcessCtrl::DefaultMessageBox(std::string_view text, int) {
  ShowProcessMessageBox(text);
  return kMessageBoxResultOk;
}

// An installed hook replaces the default box entirely, and its result is returned unchanged. It is
// copied first so that it may replace itself while it runs.
int TProcessCtrl::ShowMessage(std::string_view text, int code) {
  if (messageBoxHook_) {
    TMessageBoxHook hook = messageBoxHook_;
    return hook(text, code);
  }
  return DefaultMessageBox(text, code);
}

bool TProcessCtrl::ConfirmLeaveGame() {
  return AskProcessOkCancel(ConfirmLeaveGameText());
}
