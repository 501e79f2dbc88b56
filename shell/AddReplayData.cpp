/*
 * Builds and runs a modal form that takes pasted replay text and hands it to a replay writer the
 * form owns. ShowAddReplayDataForm creates the form, registers it as the active one and blocks in
 * its modal loop. The buttons and the window's close request act through callbacks during that
 * loop, and leaving the function frees the form.
 */
#include "shell/AddReplayData.h"

#include "model/ReplayFile.h"
#include "model/ReplayServer.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "widgets/FormControls.h"
#include "widgets/FormMemo.h"
#include "widgets/FormMessageBox.h"

namespace {

constexpr int32_t kTitleHeight = 46;

TfrmAddReplayData*& activeForm() {
  static TfrmAddReplayData* form = nullptr;
  return form;
}

// The cast matters where char is signed: the high bytes of GBK text would be negative there, count
// as blanks and be trimmed away.
bool isBlank(char c) { return static_cast<uint8_t>(c) <= ' '; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

TfrmAddReplayData::TfrmAddReplayData()
    : Window(std::make_unique<TFormWindow>(Gbk("添加玩家录像数据"), kAddReplayDataWidth, kAddReplayDataHeight)) {
  // Closing only raises the flag. The form must outlive this callback, and ShowModal's loop ends
  // once it sees the flag.
  Window->Window().SetOnCloseRequest([this] { Closed_ = true; });
  VSpriteEngine& e = Window->Engine();
  AddFormSprite(e, std::make_unique<VFormPanelSprite>(), 0, 0, kAddReplayDataWidth, kTitleHeight);
  Add = AddFormButton(e, "添 加", 281, 10, 75);
  auto memo = std::make_unique<VFormMemoSprite>(VFormMemoSprite::TScrollBars::Vertical);
  SetFormFont(memo->GetFont());
  Memo = AddFormSprite(e, std::move(memo), 0, kTitleHeight, kAddReplayDataWidth, kAddReplayDataHeight - kTitleHeight);
  Add->SetOnClick([this](AbstractSprite*) { btnAddClick(); });
  e.TabFocus().AddLast(Memo, 0);
  e.TabFocus().AddLast(Add, 0);
  FormCreate();
}

TfrmAddReplayData::~TfrmAddReplayData() { FormDestroy(); }

void TfrmAddReplayData::FormCreate() {
  ReplayWriter = std::make_unique<TReplayWriteFile>(std::string(kReplayGameCode), kReplayMaxKept, kReplayMaxUnkept,
                                                    ReplayFilePath(kReplayGameCode));
}

void TfrmAddReplayData::FormDestroy() { ReplayWriter.reset(); }

void TfrmAddReplayData::ShowModal(const PlatformWindow* owner) {
  // Reset on each call, or a form that was closed once would end its next loop at once.
  Closed_ = false;
  Window->CenterOver(owner);
  Memo->SetFocus();
  Window->RunModal([this] { return Closed_; }, [this] { Closed_ = true; });
}

void TfrmAddReplayData::btnAddClick() {
  const std::string text = Memo->GetText();
  // A view into text, not a copy, so text has to live until AddSharedText returns.
  const std::string_view shared = trimmed(text);
  if (shared.empty() || !ReplayWriter) return;
  const bool added = ReplayWriter->AddSharedText(shared, true);
  FormMessageBox(added ? Gbk("玩家录像数据加入成功！你可以从录像回放中回放最后一局来重现此牌局。") : Gbk("玩家录像数据加入失败！"),
                 Gbk("提示信息"), kFormBoxOk | kFormBoxIconInformation);
}

TfrmAddReplayData* AddReplayDataForm() { return activeForm(); }

void ShowAddReplayDataForm(const PlatformWindow* owner) {
  // A second call while the modal loop runs, for example from a handler inside it, leaves the
  // shown form alone.
  if (activeForm()) {
    DebugOutput("replay data form: already shown");
    return;
  }
  std::unique_ptr<TfrmAddReplayData> form;
  // Covers only the making of the form: a failure is logged and the caller carries on. Exceptions
  // from the modal loop are not caught here.
  try {
    form = std::make_unique<TfrmAddReplayData>();
  } catch (const std::exception& e) {
    DebugOutput(std::string("replay data form: ") + e.what());
    return;
  }
  activeForm() = form.get();
  // Freed and forgotten however the loop ends.
  struct Forget {
    // Refers to the local pointer, which is declared earlier and therefore outlives this guard.
    // The active reference is cleared before the form is freed, so AddReplayDataForm cannot return
    // a form being destroyed.
    std::unique_ptr<TfrmAddReplayData>& form;
    ~Forget() {
      activeForm() = nullptr;
      form.reset();
    }
  } forget{form};
  form->ShowModal(owner);
}
