/*
 * Runs small modal boxes and turns the way each one closes into a result code or a bool. The free
 * routines pass a fill step to runBox, which builds the form, lets the step set up content and
 * timer, and then blocks in ShowModal. Buttons, Enter and the auto-close timer end the loop by way
 * of SetModalResult, directly or through the box's callbacks. Nested boxes form a chain through
 * Outer, with the innermost one in activeBox.
 */
#include "widgets/UnitfrmMessageBox.h"

#include <algorithm>
#include <stdexcept>

#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/ScreenInter.h"
#include "widgets/MessageBox.h"

namespace {

TfrmMessageBox*& activeBox() {
  static TfrmMessageBox* active = nullptr;
  return active;
}

// Empty until SetTimerFactory is called; StartAutoClose then makes a TWinTimer.
TfrmMessageBox::TimerFactory& timerFactory() {
  static TfrmMessageBox::TimerFactory factory;
  return factory;
}

constexpr uint16_t kKeyReturn = 13;

// Without a window system there is nothing to show a box in.
bool canShowBoxes() {
  std::string error;
  return StartWindowSystem(error);
}

// A box that cannot be made leaves its text in the debugger output and answers Cancel.
template <typename Fill>
int runBox(const std::string& text, Fill fill) {
  // Only construction is guarded; an exception from fill or ShowModal goes on to the caller, and
  // the form is freed on the way out.
  std::unique_ptr<TfrmMessageBox> form;
  try {
    form = std::make_unique<TfrmMessageBox>();
  } catch (const std::exception& e) {
    DebugOutput(std::string(e.what()) + ": " + text);
    return kModalResultCancel;
  }
  // Content and timer must be set before ShowModal, which returns only once the box has its
  // answer.
  fill(*form);
  return form->ShowModal();
}

}  // namespace

TfrmMessageBox::TfrmMessageBox() {
  std::string error;
  Window = PlatformWindow::CreateShaped("Korvath", 0, 0, 313, 144, error);
  if (!Window) throw std::runtime_error("MessageBox: no window: " + error);
  Box = std::make_unique<VMessageBox>(*this);
  Box->OnOk = [this] { SetModalResult(kModalResultOk); };
  Box->OnCancel = [this] { SetModalResult(kModalResultCancel); };
  VSpriteEngine& engine = Box->GetGameBase().GetEngine();
  engine.SetOnKeyDown([this](VSpriteEngine*, uint16_t& key, TShiftState) {
    // The edit field answers Enter itself.
    if (key != kKeyReturn || (Box->GetEdit() && Box->GetEdit()->GetFocused())) return;
    char ch = '\r';
    FormKeyPress(ch);
  });
  engine.SetOnMouseDown([this](VSpriteEngine* e, TMouseButton button, TShiftState, int x, int y) {
    // A press drags the window only if no sprite captured it, or if the background or the text
    // memo did; other sprites keep their clicks.
    AbstractSprite* taken = e->GetCaptureSprite();
    if (taken == nullptr || taken == Box->GetBackground() || taken == Box->GetMemo())
      FormMouseDown(button == TMouseButton::mbLeft, x, y);
  });
  engine.SetOnMouseMove([this](VSpriteEngine*, TShiftState, int x, int y) { FormMouseMove(x, y); });
  engine.SetOnMouseUp([this](VSpriteEngine*, TMouseButton, TShiftState, int, int) { FormMouseUp(); });
}

TfrmMessageBox::~TfrmMessageBox() {
  // The timer's callback holds this, so it is detached and stopped before anything it could reach
  // is freed. Box goes before Window because it was built on this form.
  if (Timer) {
    Timer->SetOnTimer(nullptr);
    Timer->StopTimer();
  }
  Timer.reset();
  Box.reset();
  Window.reset();
}

TfrmMessageBox* TfrmMessageBox::Active() { return activeBox(); }

void TfrmMessageBox::SetTimerFactory(TimerFactory factory) { timerFactory() = std::move(factory); }

int TfrmMessageBox::ShowModal() {
  int32_t deskW = 0, deskH = 0;
  // A 313 by 144 client area on a 1920 by 1080 desktop lands at 803, 468. A window larger than the
  // desktop starts at 0, so its top left corner stays visible.
  if (GetDesktopSize(deskW, deskH))
    Window->SetPosition(std::max(0, (deskW - Window->ClientWidth()) / 2),
                        std::max(0, (deskH - Window->ClientHeight()) / 2));
  Window->Show();
  Window->TakeFocus();
  // Cleared before the loop, or a result left from an earlier showing would end it at once.
  ModalResult = kModalResultNone;
  Outer = activeBox();
  activeBox() = this;
  // Done in a destructor so that the outer box becomes active again and the window is hidden even
  // when the loop throws.
  struct Restore {
    TfrmMessageBox& box;
    ~Restore() {
      activeBox() = box.Outer;
      box.Window->Hide();
    }
  } restore{*this};
  Box->GetScreen().Refresh();
  RunModalLoop(*Window, [this] { return ModalResult != kModalResultNone; });
  return ModalResult;
}

void TfrmMessageBox::StartAutoClose(uint32_t ms, bool answerOk) {
  // A second call replaces the running timer, and a call with 0 just cancels it.
  if (Timer) {
    Timer->SetOnTimer(nullptr);
    Timer->StopTimer();
    Timer.reset();
  }
  // An interval of 0 would otherwise become the timer's shortest and close at once.
  if (ms == 0) return;
  TimerAnswer = answerOk;
  Timer = timerFactory() ? timerFactory()() : std::make_unique<TWinTimer>();
  Timer->SetInterval(ms);
  Timer->SetOnTimer([this](TAbstractTimer*) { timerFired(); });
  Timer->SetEnabled(true);
}

void TfrmMessageBox::timerFired() {
  // The timer is disabled so that it answers once, but not freed, since this call comes from its
  // own callback.
  if (Timer) Timer->SetEnabled(false);
  SetModalResult(TimerAnswer ? kModalResultOk : kModalResultCancel);
}

void TfrmMessageBox::FormKeyPress(char& key) {
  // Enter is the OK button, so an input box hands its text over as well.
  if (key == '\r') Box->DoOk();
}

void TfrmMessageBox::FormMouseDown(bool left, int32_t x, int32_t y) {
  if (!left) {
    // Pressing another button ends a drag in progress.
    Dragging = false;
    return;
  }
  Window->GetPosition(DragWindowX, DragWindowY);
  // The press point is kept in desktop coordinates: window at 100, 50 and press at 20, 10 give
  // 120, 60.
  DragCursorX = DragWindowX + x;
  DragCursorY = DragWindowY + y;
  Dragging = true;
}

void TfrmMessageBox::FormMouseMove(int32_t x, int32_t y) {
  if (!Dragging) return;
  int32_t wx = 0, wy = 0;
  // Mouse coordinates are relative to a window that moves under the cursor, so its position is
  // read anew on each move. Continuing the example, a move to 25, 10 puts the cursor at 125, 60
  // and the window at 105, 50.
  Window->GetPosition(wx, wy);
  // The cursor on the desktop, from where the window is now.
  Window->SetPosition(DragWindowX + (wx + x - DragCursorX), DragWindowY + (wy + y - DragCursorY));
}

void TfrmMessageBox::FormMouseUp() { Dragging = false; }

// ---- The routines ------------------------------------------------------------------------

void ShowMessageBoxDefault(const std::string& text, int32_t, int32_t, int32_t) {
  if (!canShowBoxes()) {
    DebugOutput("MessageBox: " + text);
    return;
  }
  runBox(text, [&](TfrmMessageBox& f) { f.GetBox().ShowOk(text); });
}

void ShowInfoBox(const std::string& text, uint32_t ms) {
  if (!canShowBoxes()) {
    DebugOutput("MessageBox: " + text);
    return;
  }
  // With ms 0 no timer starts and the box waits for the user.
  runBox(text, [&](TfrmMessageBox& f) {
    f.GetBox().ShowOk(text);
    f.StartAutoClose(ms, true);
  });
}

bool ShowTimedOkBox(const std::string& text, uint32_t ms, bool answerOk) {
  // Without a window system the result is false even when answerOk is true, as no timer ever runs.
  if (!canShowBoxes()) return false;
  return runBox(text, [&](TfrmMessageBox& f) {
           f.GetBox().ShowOkRefreshed(text);
           f.StartAutoClose(ms, answerOk);
         }) == kModalResultOk;
}

bool ShowOkCancelBox(const std::string& text) {
  if (!canShowBoxes()) return false;
  return runBox(text, [&](TfrmMessageBox& f) { f.GetBox().ShowOkCancel(text); }) == kModalResultOk;
}

bool ShowConfirmBoxEx(const std::string& text, uint32_t ms, bool answerOk) {
  if (!canShowBoxes()) return false;
  return runBox(text, [&](TfrmMessageBox& f) {
           f.GetBox().ShowOkCancel(text);
           f.StartAutoClose(ms, answerOk);
         }) == kModalResultOk;
}

bool ShowConfirmBox(const std::string& text, bool invite) {
  if (!canShowBoxes()) return false;
  return runBox(text, [&](TfrmMessageBox& f) { f.GetBox().ShowConfirm(text, invite); }) == kModalResultOk;
}

bool ShowInputBox(const std::string& prompt, std::string& text) {
  if (!canShowBoxes()) return false;
  // If the box cannot be made, the prompt is what goes to the debugger output, not the contents of
  // text.
  return runBox(prompt, [&](TfrmMessageBox& f) { f.GetBox().ShowInput(prompt, text); }) == kModalResultOk;
}
