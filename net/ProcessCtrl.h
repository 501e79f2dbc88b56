#pragma once
// The base of every document, scene controller and the message dispatcher: a message
// object that reports its end through a finish callback and shows messages through an
// overridable message box.

#include <functional>
#include <string>
#include <string_view>

#include "foundation/unitInter.h"

// The modal result of a box closed with its OK button.
inline constexpr int kMessageBoxResultOk = 1;

// The two modal boxes this unit shows. The message-box widgets install theirs at start-up;
// until then (and in tests) a notice goes to the debugger output and a question is
// answered with Cancel. Either routine may run a nested message loop.
struct TProcessMessageBoxes {
  std::function<void(std::string_view text)> ShowMessageBoxDefault;
  std::function<bool(std::string_view text)> ShowOkCancelBox;
};
// Empty members fall back to the headless forms above.
void SetProcessMessageBoxes(TProcessMessageBoxes boxes);
// Both boxes are installed (not the headless forms).
bool ProcessMessageBoxesInstalled();
// The installed one-button box, for code that is no document.
void ShowProcessMessageBox(std::string_view text);
// The installed OK/Cancel question; true for OK.
bool AskProcessOkCancel(std::string_view text);

// "   您真的想离开游戏吗？ " (GBK).
std::string ConfirmLeaveGameText();

class TProcessCtrl : public VMsgObject {
 public:
  using TFinishEvent = std::function<void(TProcessCtrl& sender)>;
  using TMessageBoxHook = std::function<int(std::string_view text, int code)>;

  // owner: the component the object was created for, borrowed; may be none.
  explicit TProcessCtrl(VObject* owner = nullptr);
  ~TProcessCtrl() override;

  // Calls the finish callback, when one is set, with the object as sender. The callback
  // may free the object: nothing of it is touched afterwards.
  virtual void DoFinish();
  virtual void Start() = 0;
  // The modal box with one OK button; code is not used. Returns kMessageBoxResultOk.
  virtual int DefaultMessageBox(std::string_view text, int code);

  // The hook's result when one is set; otherwise DefaultMessageBox's.
  int ShowMessage(std::string_view text, int code);

  void SetOnFinish(TFinishEvent onFinish) { onFinish_ = std::move(onFinish); }
  const TFinishEvent& GetOnFinish() const { return onFinish_; }
  // Owners set the hook; an empty one restores the default box.
  void SetMessageBoxHook(TMessageBoxHook hook) { messageBoxHook_ = std::move(hook); }

  // The OK/Cancel question ConfirmLeaveGameText(); true when the user confirms.
  bool ConfirmLeaveGame();

  VObject* Owner() const { return owner_; }

 private:
  TFinishEvent onFinish_;
  TMessageBoxHook messageBoxHook_;
  VObject* owner_;
};
