#pragma once
// The sprites of a modal box: background "MessageBG", a memo for the text, the edit field
// of the input box and its background "EditBG", OK (or Invite) and Cancel buttons, all
// from the resource list "MessageBox.xml" on the box's own screen.

#include <functional>
#include <memory>
#include <string>

#include "platform/Region.h"
#include "sprites/GameBase.h"
#include "widgets/ControlSprite.h"
#include "widgets/EditSprite.h"
#include "widgets/MemoSprite.h"

class AbstractScreen;
class TfrmMessageBox;

// The rows' runs of pixels with alpha at or above cutoff, as one region: the shape of a
// window drawn by the picture.
TRegion AlphaShapeRegion(AbstractSurface& picture, uint8_t cutoff = 128);

class VMessageBox {
 public:
  using NotifyEvent = std::function<void()>;

  // "MessageBox.xml" and its pictures; the resource list's name.
  static constexpr const char* kResourceList = "MessageBox.xml";

  // Makes the screen on the form's window, loads the list, and sizes the form to the
  // background (313 x 144 when the list or the picture is missing, logged).
  explicit VMessageBox(TfrmMessageBox& form);
  ~VMessageBox();
  VMessageBox(const VMessageBox&) = delete;
  VMessageBox& operator=(const VMessageBox&) = delete;

  // text is markup; outside text in it must have gone through MemoLiteral.
  void ShowOk(const std::string& text);
  // The same after setting the background and the window's shape again.
  void ShowOkRefreshed(const std::string& text);
  void ShowOkCancel(const std::string& text);
  // The first button is "BtnInvite" when invite is set, else "BtnOk".
  void ShowConfirm(const std::string& text, bool invite);
  // An edit field starting with text; on OK text receives what the field holds. text must
  // outlive the box.
  void ShowInput(const std::string& prompt, std::string& text);

  // The OK button's click, Enter in the edit field, and Enter anywhere in the box.
  void DoOk();
  void DoCancel();

  NotifyEvent OnOk;
  NotifyEvent OnCancel;

  VGameBase& GetGameBase() { return *GameBase; }
  AbstractScreen& GetScreen() { return *Screen; }
  VBitmapSprite* GetBackground() const { return Background; }
  VMemoSprite* GetMemo() const { return Memo; }
  VEditSprite* GetEdit() const { return Edit; }
  VBitmapSprite* GetEditBackground() const { return EditBackground; }
  VButtonSprite* GetOkButton() const { return OkButton; }
  VButtonSprite* GetCancelButton() const { return CancelButton; }
  VLabelSprite* GetPrompt() const { return Prompt; }

 private:
  AbstractSurface* picture(const std::string& name);
  VBitmapClip* clip(const std::string& name);
  void applyBackground();
  void addText(const std::string& text);
  VButtonSprite* addButton(const std::string& clipName, int32_t x, int32_t y);
  void okCancelButtons(const std::string& firstClip);

  std::unique_ptr<AbstractScreen> Screen;
  std::unique_ptr<VGameBase> GameBase;
  VBitmapSprite* Background = nullptr;
  VMemoSprite* Memo = nullptr;
  VEditSprite* Edit = nullptr;
  VBitmapSprite* EditBackground = nullptr;
  VButtonSprite* OkButton = nullptr;
  VButtonSprite* CancelButton = nullptr;
  std::string* ResultText = nullptr;
  VLabelSprite* Prompt = nullptr;
  TfrmMessageBox& Form;
};
