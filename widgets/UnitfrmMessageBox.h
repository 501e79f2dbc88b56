#pragma once
// The modal boxes of the client, each in a small borderless window of its own shaped by
// its background picture. Showing one runs a nested modal loop (platform/PlatformWindow.h):
// posted messages, paints and the screens and links behind keep running, input goes only
// to the box. When a routine returns, whatever its caller held may have been freed by
// something that ran meanwhile: re-check it.
//
// The texts are memo markup shown white unless their own markup says otherwise; outside
// text in them goes through MemoLiteral first.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sprites/MMTimer.h"

class PlatformWindow;
class VMessageBox;

inline constexpr int kModalResultNone = 0;
inline constexpr int kModalResultOk = 1;
inline constexpr int kModalResultCancel = 2;

class TfrmMessageBox {
 public:
  // The window (hidden until ShowModal) and its VMessageBox. Raises std::runtime_error
  // when no window can be made.
  TfrmMessageBox();
  ~TfrmMessageBox();
  TfrmMessageBox(const TfrmMessageBox&) = delete;
  TfrmMessageBox& operator=(const TfrmMessageBox&) = delete;

  PlatformWindow& GetWindow() { return *Window; }
  VMessageBox& GetBox() { return *Box; }

  // Centred on the desktop, shown, and the modal loop run until a result is set.
  int ShowModal();
  int GetModalResult() const { return ModalResult; }
  void SetModalResult(int result) { ModalResult = result; }
  // Closes the box after ms with OK, or with Cancel when answerOk is false. 0 never fires.
  void StartAutoClose(uint32_t ms, bool answerOk);
  bool IsAutoCloseRunning() const { return Timer != nullptr; }

  // The form's own input: Enter is OK; a left press outside the buttons drags the window.
  void FormKeyPress(char& key);
  void FormMouseDown(bool left, int32_t x, int32_t y);
  void FormMouseMove(int32_t x, int32_t y);
  void FormMouseUp();

  // The innermost box being shown, null when none.
  static TfrmMessageBox* Active();

  // Where the auto-close timers come from (a window timer unless replaced); tests hand
  // out timers they fire themselves. An empty factory puts the window timer back.
  using TimerFactory = std::function<std::unique_ptr<TAbstractTimer>()>;
  static void SetTimerFactory(TimerFactory factory);

 private:
  void timerFired();

  std::unique_ptr<PlatformWindow> Window;
  std::unique_ptr<TAbstractTimer> Timer;
  bool TimerAnswer = true;
  std::unique_ptr<VMessageBox> Box;
  bool Dragging = false;
  int32_t DragCursorX = 0, DragCursorY = 0, DragWindowX = 0, DragWindowY = 0;
  int ModalResult = kModalResultNone;
  TfrmMessageBox* Outer = nullptr;
};

// The free routines every part of the client calls. Each makes a box, shows it modally,
// frees it and returns. Without a window system (headless programs) a notice goes to the
// debugger output and a question is answered with Cancel.
void ShowMessageBoxDefault(const std::string& text, int32_t a = 0, int32_t b = 0, int32_t c = 0);
void ShowInfoBox(const std::string& text, uint32_t ms);
bool ShowTimedOkBox(const std::string& text, uint32_t ms, bool answerOk);
bool ShowOkCancelBox(const std::string& text);
bool ShowConfirmBoxEx(const std::string& text, uint32_t ms, bool answerOk);
bool ShowConfirmBox(const std::string& text, bool invite);
// On OK text receives what was typed; otherwise it stays as it was.
bool ShowInputBox(const std::string& prompt, std::string& text);
