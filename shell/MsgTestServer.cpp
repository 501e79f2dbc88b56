/*
 * Drives a modal form that replays a log held in a memo, handing its messages one by one to the
 * Feed callback. LoadLog fills the memo, btnRunClick starts StepTimer or makes a single step, and
 * TimerRunAStepTimer joins the lines of one message and feeds it. LineIndex carries the position
 * from step to step and goes back to 0 on a stop or at the end. Button clicks pass through
 * guarded, which reports what they throw. ShowMsgTestServer owns the form for as long as the modal
 * loop runs.
 */
#include "shell/MsgTestServer.h"

#include <filesystem>
#include <system_error>

#include "foundation/NumberText.h"
#include "net/ExceptionReport.h"
#include "net/MsgTestServerTool.h"
#include "platform/DebugOutput.h"
#include "platform/FileDialog.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/MMTimer.h"
#include "sprites/ScreenInter.h"
#include "widgets/ControlSprite.h"
#include "widgets/EditSprite.h"
#include "widgets/FormControls.h"
#include "widgets/FormMemo.h"
#include "widgets/FormMessageBox.h"
#include "widgets/MemoSprite.h"
#include "widgets/UnitfrmMessageBox.h"

namespace {

// The memo takes the rest of the form below the panel: 307 - 69 = 238 high.
constexpr int32_t kPanelHeight = 69;
constexpr std::string_view kOpenFilter = "(*.Log;*.Txt)|*.Log;*.Txt|*.Log|*.Log|*.Txt|*.Txt";
// SaveFileName depends on this order: filter 1 is the log type, and every other index is treated
// as text.
constexpr std::string_view kSaveFilter = "*.Log|*.Log|*.Txt|*.Txt";
// A free text box preset with sample log lines; nothing reads it.
constexpr std::string_view kSampleLines =
    "2026-12-19 20:00:00 Received:0000[sh_Init_Finish] 2026-12-19 20:00:01 Received:0000[s_Delay] "
    "2026-12-19 20:00:02 Received:0000[sh_Chat]{/#13/}0{/#13/}Server{/#13/}Welcome";

// A function-local static is built on first use, so the factory can be set before any form exists.
TfrmMsgTestServer::TimerFactory& timerFactory() {
  static TfrmMsgTestServer::TimerFactory f;
  return f;
}

TfrmMsgTestServer::ErrorReport& errorReport() {
  static TfrmMsgTestServer::ErrorReport r;
  return r;
}

TfrmMsgTestServer*& shownForm() {
  static TfrmMsgTestServer* form = nullptr;
  return form;
}

std::string caption() { return Gbk("消息调试服务器"); }

// The extension must be passed in upper case, because only the tail of name is folded: "run.log"
// gives ".LOG", which matches ".LOG" but not ".log". A name shorter than the extension is refused
// first, as the subtraction would wrap.
bool endsWithNoCase(const std::string& name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  return GbkUpperAscii(std::string_view(name).substr(name.size() - extension.size())) == extension;
}

// A failure of a file shows in the form's own box, its text passed as literal text.
void showFileError(const std::exception& error) {
  FormMessageBox(MemoLiteral(Utf8ToGbk(error.what())), caption(), kFormBoxOk | kFormBoxIconInformation);
}

}  // namespace

void TfrmMsgTestServer::SetTimerFactory(TimerFactory factory) { timerFactory() = std::move(factory); }

void TfrmMsgTestServer::SetErrorReport(ErrorReport report) { errorReport() = std::move(report); }

TfrmMsgTestServer::TfrmMsgTestServer()
    : Window(std::make_unique<TFormWindow>(caption(), kMsgTestServerWidth, kMsgTestServerHeight)) {
  // The factory is asked once per form, so replacing it affects only forms made later.
  StepTimer = timerFactory() ? timerFactory()() : std::make_unique<TWinTimer>();
  StepTimer->SetEnabled(false);
  Window->Window().SetOnCloseRequest([this] { FormClose(); });
  formCreate();
}

TfrmMsgTestServer::~TfrmMsgTestServer() {
  StepTimer->SetOnTimer(nullptr);
  StepTimer->SetEnabled(false);
  StepTimer.reset();
}

void TfrmMsgTestServer::formCreate() {
  VSpriteEngine& e = Window->Engine();
  PanelTop = AddFormSprite(e, std::make_unique<VFormPanelSprite>(), 0, 0, kMsgTestServerWidth, kPanelHeight);
  Load = AddFormButton(e, "载入(O)...", 8, 8, 89);
  SaveAs = AddFormButton(e, "保存(S)...", 104, 8, 89);
  Run = AddFormButton(e, "执行(R)", 208, 8, 49);
  Stop = AddFormButton(e, "停止(T)", 264, 8, 49);
  RunAll = AddFormCheckBox(e, "全部执行", 336, 14, 73);
  RunAll->SetChecked(true);
  Label1 = AddFormLabel(e, "间隔(ms):", 416, 16, 56);
  SleepTime = AddFormEdit(e, 472, 12, 73);
  SleepTime->SetText("100");
  TmpPaiPu = AddFormEdit(e, 8, 40, 553, 22);
  TmpPaiPu->SetText(std::string(kSampleLines));
  auto memo = std::make_unique<VFormMemoSprite>(VFormMemoSprite::TScrollBars::Both);
  SetFormFont(memo->GetFont());
  Memo = AddFormSprite(e, std::move(memo), 0, kPanelHeight, kMsgTestServerWidth, kMsgTestServerHeight - kPanelHeight);

  Load->SetOnClick([this](AbstractSprite*) { guarded([this] { btnLoadClick(); }); });
  SaveAs->SetOnClick([this](AbstractSprite*) { guarded([this] { btnSaveAsClick(); }); });
  Run->SetOnClick([this](AbstractSprite*) { guarded([this] { btnRunClick(); }); });
  Stop->SetOnClick([this](AbstractSprite*) { guarded([this] { BitBtnStopClick(); }); });
  // Each control is added last, so the order of this list becomes the Tab order.
  for (AbstractSprite* s : std::initializer_list<AbstractSprite*>{Load, SaveAs, Run, Stop, RunAll, SleepTime, TmpPaiPu, Memo})
    e.TabFocus().AddLast(s, 0);
  e.SetOnKeyDown([this](VSpriteEngine*, uint16_t& key, TShiftState shift) { onKeyDown(key, shift); });
}

void TfrmMsgTestServer::onKeyDown(uint16_t key, uint16_t shift) {
  // The buttons' letters with Alt, as their captions show them.
  if ((shift & (ssAlt | ssCtrl)) != ssAlt) return;
  // Small letters are folded so that either case works: 'o' is 111, and 111 - 32 = 79 is 'O'.
  const auto letter = static_cast<char>(key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key);
  if (letter == 'O') Load->Click();
  else if (letter == 'S') SaveAs->Click();
  else if (letter == 'R') Run->Click();
  else if (letter == 'T') Stop->Click();
}

void TfrmMsgTestServer::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const EMessageLogError& e) {
    // This handler has to stand before the one for std::exception, its base, or log errors would
    // never reach the form's own box.
    showFileError(e);
  } catch (const std::exception& e) {
    if (errorReport()) errorReport()(e);
    else HandleApplicationException(e);
  }
}

void TfrmMsgTestServer::FeedMessage(const std::string& text) {
  if (Feed && !text.empty()) Feed(text);
}

int TfrmMsgTestServer::ShowModal(const PlatformWindow* owner) {
  // The modal loop ends once Closed_ is true, so a form that was closed before needs the flag
  // cleared to be shown again.
  Closed_ = false;
  Window->CenterOver(owner);
  Memo->SetFocus();
  Window->RunModal([this] { return Closed_; }, [this] { FormClose(); });
  return kModalResultCancel;
}

// Only stops the timer and sets the flag that ends the loop in ShowModal; the window itself lives
// until the form is destroyed.
void TfrmMsgTestServer::FormClose() {
  StepTimer->SetEnabled(false);
  Closed_ = true;
}

void TfrmMsgTestServer::btnLoadClick() {
  TFileDialogRequest request;
  request.Filter = std::string(kOpenFilter);
  request.Owner = &Window->Window();
  TFileDialogResult result;
  if (!FileDialogs().Run(request, result)) return;
  LoadLog(result.FileName);
}

void TfrmMsgTestServer::LoadLog(const std::filesystem::path& fileName) {
  // The file is read and parsed before the memo is touched, so a load that throws leaves the old
  // text in place.
  const std::vector<std::string> lines = TMsgTestServerTool::ReceivedLines(TMsgTestServerTool::LoadFromFile(fileName));
  Memo->BeginUpdate();
  // The destructor pairs EndUpdate with BeginUpdate even when Clear or AddLine throws.
  struct End {
    VFormMemoSprite& memo;
    ~End() { memo.EndUpdate(); }
  } end{*Memo};
  Memo->Clear();
  for (const std::string& line : lines) Memo->AddLine(line);
}

std::string TfrmMsgTestServer::SaveFileName(const std::string& chosen, int filterIndex) {
  // With filter 1, "run.LOG" stays as it is and "run.txt" becomes "run.txt.Log"; an extension
  // already there is never replaced.
  const std::string_view wanted = filterIndex == 1 ? ".LOG" : ".TXT";
  if (endsWithNoCase(chosen, wanted)) return chosen;
  return chosen + (filterIndex == 1 ? ".Log" : ".txt");
}

void TfrmMsgTestServer::btnSaveAsClick() {
  TFileDialogRequest request;
  request.Save = true;
  request.Filter = std::string(kSaveFilter);
  request.Owner = &Window->Window();
  TFileDialogResult result;
  if (!FileDialogs().Run(request, result)) return;
  // The existence check below needs the completed name, since the added extension may make it a
  // different file from the one chosen.
  const std::filesystem::path name(SaveFileName(result.FileName.string(), result.FilterIndex));
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) {
    const std::string question =
        Gbk("文件\"") + MemoLiteral(Utf8ToGbk(name.string())) + Gbk("\"已经存在,要覆盖吗?");
    if (FormMessageBox(question, Gbk("文件覆盖:"), kFormBoxOkCancel | kFormBoxIconQuestion) != kFormBoxAnswerOk) return;
  }
  // Reached when the file was not found or the user agreed to overwrite it; a failure to write
  // ends up in guarded when the button was clicked.
  TMsgTestServerTool::SaveToFile(Memo->GetText(), name);
}

void TfrmMsgTestServer::btnRunClick() {
  // Stopping first means a second click during a replay restarts it or changes to single steps.
  StepTimer->SetEnabled(false);
  if (!RunAll->GetChecked()) {
    TimerRunAStepTimer();
    return;
  }
  LineIndex = 0;
  // A non-number raises the conversion error with the timer off; 0 or below would never
  // fire (or would spin), so it counts as the shortest interval.
  const int32_t interval = StrToInt(SleepTime->GetText());
  StepTimer->SetInterval(interval > 0 ? static_cast<uint32_t>(interval) : 1u);
  StepTimer->SetOnTimer([this](TAbstractTimer*) { TimerRunAStepTimer(); });
  StepTimer->SetEnabled(true);
}

void TfrmMsgTestServer::BitBtnStopClick() {
  StepTimer->SetEnabled(false);
  LineIndex = 0;
}

// Feeds at most one message per call. With a start line A, a continuation B and a start line C,
// the first step feeds A and B joined and leaves LineIndex at 2; the second feeds C, reaches 3 and
// stops, which rewinds to 0. A line that is no start, met at the beginning of a step, is passed
// over without feeding anything.
void TfrmMsgTestServer::TimerRunAStepTimer() {
  const int32_t count = Memo->LineCount();
  if (LineIndex < count) {
    bool isStart = false;
    std::string message;
    TMsgTestServerTool::ParseLogLine(Memo->Line(LineIndex), isStart, message);
    ++LineIndex;
    if (isStart) {
      bool nextIsStart = false;
      std::string more;
      while (LineIndex < count) {
        TMsgTestServerTool::ParseLogLine(Memo->Line(LineIndex), nextIsStart, more);
        // The next message's start line is not consumed, so the following step begins with it.
        if (nextIsStart) break;
        message += more;
        ++LineIndex;
      }
      FeedMessage(message);
    }
  }
  // The feed may have run a whole drain of the hall: the memo's count is taken again.
  if (LineIndex >= Memo->LineCount()) BitBtnStopClick();
}

int ShowMsgTestServer(TMsgTestServerFeed feed, const PlatformWindow* owner) {
  std::unique_ptr<TfrmMsgTestServer> form;
  try {
    form = std::make_unique<TfrmMsgTestServer>();
  } catch (const std::exception& e) {
    DebugOutput(std::string("message test server: ") + e.what());
    return 0;
  }
  form->SetFeed(std::move(feed));
  shownForm() = form.get();
  // Declared after form and so destroyed before it: the shared pointer is null by the time the
  // form is freed, also when ShowModal throws.
  struct Forget {
    ~Forget() { shownForm() = nullptr; }
  } forget;
  return form->ShowModal(owner);
}

TfrmMsgTestServer* MsgTestServerForm() { return shownForm(); }
