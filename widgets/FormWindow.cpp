/*
 * Gives a form its native window, screen and sprite engine, runs it modally, and supplies helpers
 * that put controls in the common form font onto an engine. The constructor builds window, screen
 * and engine in that order and joins the last two; the destructor undoes it in reverse.
 */
#include "widgets/FormWindow.h"

#include <stdexcept>

#include "foundation/GamePublic.h"
#include "graphics/Y_DrawText.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "sprites/ScreenInter.h"
#include "sprites/graphicFactoryInter.h"
#include "widgets/ControlSprite.h"
#include "widgets/EditSprite.h"
#include "widgets/FormControls.h"

namespace {
// "宋体" at 12 pixels: 9 points at 96 pixels per inch.
constexpr int32_t kFormFontPoints = 9;
}  // namespace

TFormWindow::TFormWindow(const std::string& captionGbk, int32_t width, int32_t height) {
  std::string error;
  window_ = PlatformWindow::CreateDecorated(GbkToUtf8(captionGbk), width, height, false, error);
  // A failed window leaves as an exception, so a constructed form always has one; the message box
  // catches this and answers Cancel.
  if (!window_) throw std::runtime_error("the form has no window: " + error);
  screen_ = GraphicFactory().CreateScreen(*window_);
  screen_->SetFrameRate(GameFrameRate);
  engine_ = std::make_unique<VSpriteEngine>(0);
  screen_->SetEngine(engine_.get());
}

TFormWindow::~TFormWindow() {
  // The screen lets go of the engine before the engine is destroyed, and the window goes last
  // because the screen was created on it.
  screen_->SetEngine(nullptr);
  engine_.reset();
  screen_.reset();
  window_.reset();
}

void TFormWindow::CenterOver(const PlatformWindow* owner) {
  if (!owner) {
    window_->CenterOnDesktop();
    return;
  }
  int32_t x = 0, y = 0;
  owner->GetPosition(x, y);
  // Half the difference in client size is added to the owner's position: an owner at 100 with
  // width 800 puts a 360 wide form at 320. A form wider than its owner gets a negative offset.
  window_->SetPosition(x + (owner->ClientWidth() - window_->ClientWidth()) / 2,
                       y + (owner->ClientHeight() - window_->ClientHeight()) / 2);
}

void TFormWindow::RunModal(const std::function<bool()>& done, const std::function<void()>& onQuit) {
  window_->Show();
  window_->Raise();
  window_->TakeFocus();
  screen_->Refresh();
  // The destructor hides the window however the loop is left, by an exception too.
  struct Hide {
    PlatformWindow& window;
    ~Hide() { window.Hide(); }
  } hide{*window_};
  // onQuit is called once at most, and it does not end the loop by itself: it has to make done()
  // return true, as the message box does by setting its answer.
  bool quitting = false;
  RunModalLoop(*window_, [&] {
    if (!quitting && QuitRequested()) {
      quitting = true;
      if (onQuit) onQuit();
    }
    return done();
  });
}

void SetFormFont(TYFont& font) {
  font.SetName(Gbk("宋体"));
  font.SetSize(kFormFontPoints);
  font.SetColor(kFormTextColor);
}


// The frame is a separate panel sprite; the returned edit is 2 pixels smaller on each side, so
// moving or hiding it later leaves the frame where it was.
VEditSprite* AddFormEdit(VSpriteEngine& engine, int32_t x, int32_t y, int32_t w, int32_t h) {
  AddFormSprite(engine, std::make_unique<VFormPanelSprite>(true), x, y, w, h);
  auto edit = std::make_unique<VEditSprite>();
  SetFormFont(edit->GetFont());
  edit->CaretColor = kFormTextColor;
  edit->SelectionColor = 0xFF000080u;
  // Inside the sunken frame.
  return AddFormSprite(engine, std::move(edit), x + 2, y + 2, w - 4, h - 4);
}

namespace {

// Works for any control with GetFont and SetCaption. The caption comes in as UTF-8 and is
// converted to GBK here, unlike the form's own caption, which is already GBK.
template <typename T>
T* addCaptioned(VSpriteEngine& engine, std::string_view utf8, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto control = std::make_unique<T>();
  SetFormFont(control->GetFont());
  control->SetCaption(Gbk(utf8));
  return AddFormSprite(engine, std::move(control), x, y, w, h);
}

}  // namespace

VFormButtonSprite* AddFormButton(VSpriteEngine& engine, std::string_view utf8, int32_t x, int32_t y, int32_t w,
                                 int32_t h) {
  return addCaptioned<VFormButtonSprite>(engine, utf8, x, y, w, h);
}

VFormCheckBoxSprite* AddFormCheckBox(VSpriteEngine& engine, std::string_view utf8, int32_t x, int32_t y, int32_t w,
                                     int32_t h) {
  return addCaptioned<VFormCheckBoxSprite>(engine, utf8, x, y, w, h);
}

// The fixed height of 12 matches the form font: 9 points at 96 pixels per inch are 12 pixels.
VLabelSprite* AddFormLabel(VSpriteEngine& engine, std::string_view utf8, int32_t x, int32_t y, int32_t w) {
  return addCaptioned<VLabelSprite>(engine, utf8, x, y, w, 12);
}
