/*
 * Builds the logon dialog as a decorated window with its own screen and sprite engine, and runs it
 * modally. Button clicks and keys end in the same click methods, which set the result and hide the
 * form, and that lets the modal loop finish. InstallLoginDialog registers a runner that creates a
 * form for each logon and passes the name and password back through its reference parameters.
 */
#include "shell/LoginForm.h"

#include <stdexcept>

#include "foundation/GamePublic.h"
#include "foundation/LocalCfg.h"
#include "platform/DebugOutput.h"
#include "platform/PlatformWindow.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"
#include "shell/LoginProcess.h"
#include "sprites/ScreenInter.h"
#include "sprites/graphicFactoryInter.h"
#include "widgets/ControlSprite.h"
#include "widgets/EditSprite.h"
#include "widgets/FormControls.h"
#include "widgets/FormWindow.h"

namespace {

constexpr uint16_t kKeyReturn = 13;
constexpr uint16_t kKeyEscape = 27;

// Held inside a function so that it exists on first use, whatever the order in which static
// objects are set up.
TWebPageOpener& registerPageOpener() {
  static TWebPageOpener opener;
  return opener;
}

}  // namespace

void SetRegisterPageOpener(TWebPageOpener opener) { registerPageOpener() = std::move(opener); }

std::string LoginFormCaption() {
  std::string version;
  GetClientVersion(version);
  return "Korvath " + version + Gbk(" -- 登陆");
}

TfrmLogin::TfrmLogin() {
  std::string error;
  window_ = PlatformWindow::CreateDecorated(GbkToUtf8(LoginFormCaption()), kLoginFormWidth, kLoginFormHeight, false,
                                            error);
  // InstallLoginDialog catches this and reports the logon as not made.
  if (!window_) throw std::runtime_error("the login dialog has no window: " + error);
  // The window's close request takes the same path as the Cancel button.
  window_->SetOnCloseRequest([this] { btnCancelClick(); });
  screen_ = GraphicFactory().CreateScreen(*window_);
  screen_->SetFrameRate(GameFrameRate);
  engine_ = std::make_unique<VSpriteEngine>(0);
  screen_->SetEngine(engine_.get());
  FormCreate();
}

TfrmLogin::~TfrmLogin() {
  // The password may sit in two places, the edit field and password_, and both are wiped before
  // their memory is released.
  if (edtPassword_) edtPassword_->WipeText();
  WipeSecret(password_);
  // The screen was given a bare pointer to the engine, so it is detached before the engine is
  // freed. The screen was made on the window and goes before it.
  screen_->SetEngine(nullptr);
  engine_.reset();
  screen_.reset();
  window_.reset();
}

void TfrmLogin::FormCreate() {
  VSpriteEngine& e = *engine_;
  AddFormSprite(e, std::make_unique<VFormPanelSprite>(), 0, 0, kLoginFormWidth, kLoginFormHeight);
  label1_ = AddFormLabel(e, "用户名称：", 24, 24);
  label2_ = AddFormLabel(e, "密    码：", 24, 48);
  edtName_ = AddFormEdit(e, 88, 16, 137);
  edtPassword_ = AddFormEdit(e, 88, 40, 137);
  edtPassword_->SetPasswordChar('*');
  btnOK_ = AddFormButton(e, "确定", 112, 80, 57);
  btnOK_->SetDefault(true);
  btnCancel_ = AddFormButton(e, "取消", 184, 80, 57);
  btnRegist_ = AddFormButton(e, "注册新用户", 16, 80, 73);
  // The tab order of the form: the two fields, then OK, Cancel and the registration.
  for (AbstractSprite* s : {static_cast<AbstractSprite*>(edtName_), static_cast<AbstractSprite*>(edtPassword_),
                            static_cast<AbstractSprite*>(btnOK_), static_cast<AbstractSprite*>(btnCancel_),
                            static_cast<AbstractSprite*>(btnRegist_)})
    e.TabFocus().AddLast(s, 0);
  btnOK_->SetOnClick([this](AbstractSprite*) { btnOKClick(); });
  btnCancel_->SetOnClick([this](AbstractSprite*) { btnCancelClick(); });
  btnRegist_->SetOnClick([this](AbstractSprite*) { btnRegistClick(); });
  // Keys are watched at engine level, so Enter and Escape reach onKeyDown whichever field or
  // button has the focus.
  e.SetOnKeyDown([this](VSpriteEngine*, uint16_t& key, TShiftState) { onKeyDown(key); });
}

void TfrmLogin::onKeyDown(uint16_t key) {
  if (closed_) return;
  if (key == kKeyEscape) return btnCancelClick();
  if (key != kKeyReturn) return;
  // Enter presses the focused button, and the default button from anywhere else.
  AbstractSprite* focus = engine_->GetFocusSprite();
  // Only Cancel and the registration button are singled out. Focus on OK, on a field or on nothing
  // falls through to OK.
  if (focus == btnCancel_) return btnCancelClick();
  if (focus == btnRegist_) return btnRegistClick();
  btnOKClick();
}

void TfrmLogin::SetLoginName(const std::string& name) { edtName_->SetText(name); }

std::string TfrmLogin::GetLoginName() const { return edtName_->GetText(); }

bool TfrmLogin::ShowModal() {
  // Both flags are reset so the same form can be shown again without the last result leaking in.
  ok_ = false;
  closed_ = false;
  window_->Show();
  window_->Raise();
  window_->TakeFocus();
  edtName_->SetFocus();
  // The caret goes behind the name filled in earlier, so typing continues it.
  edtName_->SetCaret(static_cast<int32_t>(edtName_->GetText().size()), false);
  screen_->Refresh();
  // A request to end the program cancels the dialog.
  RunModalLoop(*window_, [this] {
    if (!closed_ && QuitRequested()) btnCancelClick();
    return closed_;
  });
  return ok_;
}

void TfrmLogin::btnOKClick() {
  // With either field empty the click does nothing and the dialog stays open.
  if (closed_ || edtName_->GetText().empty() || edtPassword_->GetText().empty()) return;
  WipeSecret(password_);
  // Has to be copied before FormClose, which wipes the edit field.
  password_ = edtPassword_->GetText();
  ok_ = true;
  FormClose();
}

void TfrmLogin::btnCancelClick() {
  if (closed_) return;
  ok_ = false;
  FormClose();
}

void TfrmLogin::btnRegistClick() {
  // Works on a copy, so replacing the opener during the call cannot destroy the function being
  // run. The dialog stays open afterwards.
  const TWebPageOpener opener = registerPageOpener();
  if (opener)
    opener(LocalCfg.RegularURL);
  else
    DebugOutput("login: no browser for the registration page " + LocalCfg.RegularURL);
}

void TfrmLogin::FormClose() {
  // The form is hidden, not freed; the field's copy of the password goes at once.
  closed_ = true;
  edtPassword_->WipeText();
  window_->Hide();
}

void InstallLoginDialog() {
  SetLoginDialogRunner([](std::string& name, std::string& password) {
    try {
      TfrmLogin form;
      form.SetLoginName(name);
      // On Cancel the caller's name and password are left as they were; they are written only
      // after OK.
      if (!form.ShowModal()) return false;
      name = form.GetLoginName();
      password = form.GetLoginPassword();
      return true;
    } catch (const std::exception& e) {
      // A failure is logged and reported just like Cancel, so no std::exception leaves the runner.
      DebugOutput(std::string("login: ") + e.what());
      return false;
    }
  });
}
