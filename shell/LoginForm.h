#pragma once
// The login dialog: a decorated window of its own with the name and password fields and
// the three buttons, laid out as the form always was (client 256 x 125, "宋体" at 12 px).
// Enter confirms (only with both fields filled), Escape and the window's close button
// cancel, Tab walks the fields and buttons in their order. The password shows as "*",
// never reaches the clipboard, and is wiped from the field and its undo history as soon
// as the dialog closes.

#include <functional>
#include <memory>
#include <string>

class AbstractScreen;
class PlatformWindow;
class VEditSprite;
class VFormButtonSprite;
class VLabelSprite;
class VSpriteEngine;

inline constexpr int32_t kLoginFormWidth = 256;
inline constexpr int32_t kLoginFormHeight = 125;

// Opens a page of the platform's web site (the registration page); the embedded browser
// installs it. Without one the address goes to the debugger output.
using TWebPageOpener = std::function<void(const std::string& url)>;
void SetRegisterPageOpener(TWebPageOpener opener);

class TfrmLogin {
 public:
  // Throws when no window can be made.
  TfrmLogin();
  ~TfrmLogin();
  TfrmLogin(const TfrmLogin&) = delete;
  TfrmLogin& operator=(const TfrmLogin&) = delete;

  void SetLoginName(const std::string& name);
  std::string GetLoginName() const;
  // What the password field held when the dialog was confirmed.
  const std::string& GetLoginPassword() const { return password_; }
  bool OK() const { return ok_; }

  // Shows the dialog and runs its modal loop until it closes; the result is OK().
  bool ShowModal();

  void FormCreate();
  void FormClose();
  void btnOKClick();
  void btnCancelClick();
  void btnRegistClick();

  // The dialog's parts, for the tests that drive it.
  PlatformWindow& Window() { return *window_; }
  AbstractScreen& Screen() { return *screen_; }
  VSpriteEngine& Engine() { return *engine_; }
  VEditSprite& NameEdit() { return *edtName_; }
  VEditSprite& PasswordEdit() { return *edtPassword_; }
  VFormButtonSprite& OkButton() { return *btnOK_; }
  VFormButtonSprite& CancelButton() { return *btnCancel_; }
  VFormButtonSprite& RegistButton() { return *btnRegist_; }
  bool Closed() const { return closed_; }

 private:
  void onKeyDown(uint16_t key);

  std::unique_ptr<PlatformWindow> window_;
  std::unique_ptr<AbstractScreen> screen_;
  std::unique_ptr<VSpriteEngine> engine_;
  VLabelSprite* label1_ = nullptr;
  VLabelSprite* label2_ = nullptr;
  VEditSprite* edtName_ = nullptr;
  VEditSprite* edtPassword_ = nullptr;
  VFormButtonSprite* btnOK_ = nullptr;
  VFormButtonSprite* btnCancel_ = nullptr;
  VFormButtonSprite* btnRegist_ = nullptr;
  std::string password_;
  bool ok_ = false;
  bool closed_ = false;
};

// The caption: "Korvath " + the client version + " -- 登陆" (GBK).
std::string LoginFormCaption();

// Makes the login scene ask through this dialog.
void InstallLoginDialog();
