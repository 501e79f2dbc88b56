#pragma once
// The message test server: a developer's form, captioned "消息调试服务器", that replays the
// received messages of a saved debug log into the hall's dispatcher, one message per timer
// step or one per click, as if the server had sent them. It never sends anything to a
// server. Modal: the hall's own messages keep arriving on the same dispatcher meanwhile.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "widgets/FormWindow.h"

class PlatformWindow;
class TAbstractTimer;
class VEditSprite;
class VFormButtonSprite;
class VFormCheckBoxSprite;
class VFormMemoSprite;
class VLabelSprite;
class VFormPanelSprite;

inline constexpr int32_t kMsgTestServerWidth = 567;
inline constexpr int32_t kMsgTestServerHeight = 307;

// Where a replayed message goes: the hall's dispatcher's AddMessage.
using TMsgTestServerFeed = std::function<void(const std::string& text)>;

class TfrmMsgTestServer {
 public:
  using TimerFactory = std::function<std::unique_ptr<TAbstractTimer>()>;
  // Where a handler's failure goes: the application's exception handler unless replaced.
  using ErrorReport = std::function<void(const std::exception& error)>;

  // Raises std::runtime_error when no window can be made.
  TfrmMsgTestServer();
  // The timer is stopped first, so no step feeds anything once the form is gone.
  ~TfrmMsgTestServer();
  TfrmMsgTestServer(const TfrmMsgTestServer&) = delete;
  TfrmMsgTestServer& operator=(const TfrmMsgTestServer&) = delete;

  void SetFeed(TMsgTestServerFeed feed) { Feed = std::move(feed); }
  // Calls the feed when it is set and text is not empty.
  void FeedMessage(const std::string& text);

  // Centred over owner (the main form), shown, and its modal loop run until it closes.
  int ShowModal(const PlatformWindow* owner);

  // The handlers. A failure inside a click (a non-number interval, a file that cannot be
  // read or written) is reported and leaves the form open, the timer off.
  void btnLoadClick();
  void btnSaveAsClick();
  void btnRunClick();
  void BitBtnStopClick();
  void TimerRunAStepTimer();
  void FormClose();

  // Loads a log as btnLoadClick does after its dialog.
  void LoadLog(const std::filesystem::path& fileName);
  // The save name for the dialog's answer: the extension of the filter (1: ".Log", else
  // ".txt") appended unless the name already ends in it, compared without case.
  static std::string SaveFileName(const std::string& chosen, int filterIndex);

  int32_t GetLineIndex() const { return LineIndex; }
  bool Closed() const { return Closed_; }
  TFormWindow& Form() { return *Window; }
  VFormMemoSprite& MemoMsg() { return *Memo; }
  VFormCheckBoxSprite& CheckBoxIsRunAll() { return *RunAll; }
  VEditSprite& EditSleepTime() { return *SleepTime; }
  VEditSprite& EdittmpPaiPu() { return *TmpPaiPu; }
  VFormButtonSprite& BtnLoad() { return *Load; }
  VFormButtonSprite& BtnSaveAs() { return *SaveAs; }
  VFormButtonSprite& BtnRun() { return *Run; }
  VFormButtonSprite& BtnStop() { return *Stop; }
  TAbstractTimer& Timer() { return *StepTimer; }

  // Tests hand out timers they tick themselves; empty puts the window timer back.
  static void SetTimerFactory(TimerFactory factory);
  static void SetErrorReport(ErrorReport report);

 private:
  void formCreate();
  // Runs a handler, reporting what it raises.
  void guarded(const std::function<void()>& handler);
  void onKeyDown(uint16_t key, uint16_t shift);

  std::unique_ptr<TFormWindow> Window;
  std::unique_ptr<TAbstractTimer> StepTimer;
  TMsgTestServerFeed Feed;
  int32_t LineIndex = 0;
  bool Closed_ = false;
  VFormPanelSprite* PanelTop = nullptr;
  VFormButtonSprite* Load = nullptr;
  VFormButtonSprite* SaveAs = nullptr;
  VFormButtonSprite* Run = nullptr;
  VFormButtonSprite* Stop = nullptr;
  VFormCheckBoxSprite* RunAll = nullptr;
  VLabelSprite* Label1 = nullptr;
  VEditSprite* SleepTime = nullptr;
  VEditSprite* TmpPaiPu = nullptr;
  VFormMemoSprite* Memo = nullptr;
};

// Makes the form, hands it the feed, shows it modally over owner and frees it; the modal
// result. A form that cannot be made is logged and 0 returned.
int ShowMsgTestServer(TMsgTestServerFeed feed, const PlatformWindow* owner);
// The form ShowMsgTestServer shows now, null when none.
TfrmMsgTestServer* MsgTestServerForm();
