/*
 * Shows a small modal question window and turns a click, a key press or the closing of the window
 * into one integer answer. Callers enter through FormMessageBox, which hands over to an installed
 * runner if there is one and otherwise builds the form, icon, markup text and buttons afresh. All
 * the callbacks write to one local answer that starts at 0, and the modal loop runs until it is
 * something else.
 */
#include "widgets/FormMessageBox.h"

#include <memory>

#include "graphics/Y_DrawTextCache.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/ScreenInter.h"
#include "widgets/FormControls.h"
#include "widgets/FormWindow.h"
#include "widgets/MemoSprite.h"

namespace {

constexpr uint16_t kKeyReturn = 13;
constexpr uint16_t kKeyEscape = 27;
constexpr int32_t kIconSize = 32;

// A function-local static is built on first use, so the runner can be set even while other globals
// are still being initialised.
TFormMessageBoxRunner& runner() {
  static TFormMessageBoxRunner r;
  return r;
}

TFormMessageBoxShown& shownHook() {
  static TFormMessageBoxShown h;
  return h;
}

// The round icon with its sign: "i" for information, "?" for a question.
class VFormBoxIconSprite : public AbstractSprite {
 public:
  explicit VFormBoxIconSprite(bool question) : Question(question) {
    Font.SetName(Gbk("宋体"));
    Font.SetSize(16);
    Font.SetStyle(fsBold);
  }
  void Paint(AbstractSurface& surface) override {
    AbstractCanvas& canvas = surface.GetCanvas();
    const TRect r = GetAbsoluteRect();
    const int32_t radius = kIconSize / 2;
    const int32_t cx = r.Left + radius, cy = r.Top + radius;
    // One strip per pixel row: dx grows while its corner stays within the radius. At radius 16 and
    // dy = -16 the test is (dx + 1)² + 225 <= 256, which gives dx = 5, a strip from cx - 5 to cx +
    // 5.
    for (int32_t dy = -radius; dy < radius; ++dy) {
      int32_t dx = 0;
      while ((dx + 1) * (dx + 1) + (dy + 1) * (dy + 1) <= radius * radius) ++dx;
      if (dx > 0) canvas.FillRect({cx - dx, cy + dy, cx + dx, cy + dy + 1}, kBlue, false);
    }
    const std::string sign = Question ? "?" : "i";
    canvas.SetFont(Font);
    TSize extent;
    canvas.TextExtent(sign, extent);
    canvas.TextOut(cx - extent.cx / 2, cy - extent.cy / 2, sign, kFormHighlightColor);
  }

 private:
  static constexpr TARGBColor32 kBlue = 0xFF0050C8u;
  bool Question;
  TYFont Font;
};

int showBox(const std::string& markup, const std::string& caption, uint32_t flags) {
  std::string error;
  if (!StartWindowSystem(error)) {
    DebugOutput(caption + ": " + markup);
    return kFormBoxAnswerCancel;
  }
  std::unique_ptr<TFormWindow> form;
  try {
    form = std::make_unique<TFormWindow>(caption, kFormBoxWidth, kFormBoxHeight);
  } catch (const std::exception& e) {
    DebugOutput(caption + ": " + markup + " (" + Utf8ToGbk(e.what()) + ")");
    return kFormBoxAnswerCancel;
  }
  // The button choice sits in the low four bits and the icons above them: 0x21 gives OK and Cancel
  // with the question icon.
  const bool withCancel = (flags & 0x0F) == kFormBoxOkCancel;
  // Zero means undecided, so no button may use it as its result.
  int answer = 0;
  const int closeAnswer = withCancel ? kFormBoxAnswerCancel : kFormBoxAnswerOk;
  form->Window().SetOnCloseRequest([&] { answer = closeAnswer; });
  VSpriteEngine* engine = &form->Engine();

  AddFormSprite(*engine, std::make_unique<VFormPanelSprite>(), 0, 0, kFormBoxWidth, kFormBoxHeight);
  const bool question = (flags & kFormBoxIconQuestion) != 0;
  if (question || (flags & kFormBoxIconInformation) != 0)
    AddFormSprite(*engine, std::make_unique<VFormBoxIconSprite>(question), 16, 16, kIconSize, kIconSize);
  auto memo = std::make_unique<VMemoSprite>(0, 0);
  SetFormFont(memo->GetTextAttribute().GetFont());
  VMemoSprite* text = AddFormSprite(*engine, std::move(memo), 60, 20, kFormBoxWidth - 76, 56);
  text->AddText(markup);

  const auto addButton = [&](std::string_view utf8, int32_t x, int result) {
    VFormButtonSprite* button = AddFormButton(*engine, utf8, x, kFormBoxHeight - 33, 75);
    // The result is captured by value because it is a parameter that is gone once addButton
    // returns; answer outlives the loop and is taken by reference.
    button->SetOnClick([&answer, result](AbstractSprite*) { answer = result; });
    return button;
  };
  VFormButtonSprite* ok = nullptr;
  if (withCancel) {
    // The pair is centred: OK spans 97 to 172 and Cancel 188 to 263, leaving 97 on either side of
    // the 360.
    ok = addButton("确定", kFormBoxWidth / 2 - 83, kFormBoxAnswerOk);
    addButton("取消", kFormBoxWidth / 2 + 8, kFormBoxAnswerCancel);
  } else {
    ok = addButton("确定", (kFormBoxWidth - 75) / 2, kFormBoxAnswerOk);
  }
  ok->SetDefault(true);
  engine->SetOnKeyDown([&](VSpriteEngine*, uint16_t& key, TShiftState) {
    if (key == kKeyReturn) answer = kFormBoxAnswerOk;
    else if (key == kKeyEscape) answer = closeAnswer;
  });

  form->CenterOver(nullptr);
  // The window is shown and painted before the hook runs; an answer given there already satisfies
  // the loop's end condition.
  if (shownHook()) {
    form->Window().Show();
    form->Screen().Refresh();
    shownHook()(*form, markup);
  }
  form->RunModal([&] { return answer != 0; }, [&] { answer = closeAnswer; });
  return answer;
}

}  // namespace

int FormMessageBox(const std::string& markup, const std::string& caption, uint32_t flags) {
  if (runner()) return runner()(markup, caption, flags);
  return showBox(markup, caption, flags);
}

void SetFormMessageBoxRunner(TFormMessageBoxRunner r) { runner() = std::move(r); }

void SetFormMessageBoxShown(TFormMessageBoxShown shown) { shownHook() = std::move(shown); }
