// The login dialog driven by posted window events in its own modal loop: typing, Tab,
// Enter only with both fields, Escape and the close button, the masked password that
// never reaches the clipboard and is wiped when the dialog closes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "graphics/Y_PixelsBuf.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"
#include "shell/LoginForm.h"
#include "shell/LoginProcess.h"
#include "sprites/ScreenInter.h"
#include "sprites/y_Impl.h"
#include "tests/support/LogFolder.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/support/WindowInput.h"
#include "widgets/EditSprite.h"
#include "widgets/FormControls.h"
#include "widgets/UndoRedo.h"

namespace {

// Tests queue their whole script of events first and then call ShowModal, whose loop works through
// it. A script therefore has to end in something that closes the dialog, or ShowModal does not
// return.
class LoginDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // If this fails, the test body is skipped but TearDown still runs, with form still null.
    ASSERT_TRUE(StartWindowSystem(error)) << error;
    form = std::make_unique<TfrmLogin>();
    id = SDL_GetWindowID(form->Window().Handle());
  }
  void TearDown() override {
    // The form goes before the window system that its window depends on. Flushing then discards
    // unread events, so they cannot reach the next test's dialog.
    form.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    StopWindowSystem();
  }

  void text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    // SDL's text field holds 32 bytes. At most 31 are copied and the zeroed event supplies the
    // terminator, so longer text would be cut, possibly inside a character.
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  // Sends a press and a release but no text event, so characters to be typed go through text()
  // instead.
  void key(SDL_Keycode k, uint16_t mod = 0) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = id;
      e.key.keysym.sym = k;
      e.key.keysym.mod = mod;
      SDL_PushEvent(&e);
    }
  }
  // Runs in the dialog's loop once the window events before it have been handled.
  void then(std::function<void()> call) { PostCallTo(0, std::move(call)); }

  TLogFolder logs;
  std::unique_ptr<TfrmLogin> form;
  Uint32 id = 0;
};

TEST_F(LoginDialog, LaidOutAsTheForm) {
  EXPECT_EQ(form->Window().ClientWidth(), kLoginFormWidth);
  EXPECT_EQ(form->Window().ClientHeight(), kLoginFormHeight);
  EXPECT_EQ(LoginFormCaption(), Gbk("Korvath 1.26 -- 登陆"));
  // SDL keeps window titles in UTF-8, while the form's own caption is GBK, hence the two forms of
  // the same string.
  EXPECT_EQ(SDL_GetWindowTitle(form->Window().Handle()), std::string("Korvath 1.26 -- 登陆"));
  const TRect ok = form->OkButton().GetBoundsRect();
  EXPECT_EQ(ok, (TRect{112, 80, 169, 105}));
  EXPECT_EQ(form->CancelButton().GetBoundsRect(), (TRect{184, 80, 241, 105}));
  EXPECT_EQ(form->RegistButton().GetBoundsRect(), (TRect{16, 80, 89, 105}));
  EXPECT_TRUE(form->OkButton().GetDefault());
  EXPECT_EQ(form->OkButton().GetCaption(), Gbk("确定"));
  EXPECT_EQ(form->NameEdit().GetFont().GetName(), Gbk("宋体"));
  EXPECT_EQ(form->PasswordEdit().GetPasswordChar(), '*');
}

TEST_F(LoginDialog, TypedNameTabPasswordAndEnterConfirm) {
  form->SetLoginName("old");
  // Three Backspaces for the three letters of "old". They only work if the dialog opens with the
  // name field focused and the caret at its end.
  key(SDLK_BACKSPACE);
  key(SDLK_BACKSPACE);
  key(SDLK_BACKSPACE);
  text("张三");  // through the input method
  key(SDLK_TAB);
  text("pw1");
  key(SDLK_RETURN);
  EXPECT_TRUE(form->ShowModal());
  EXPECT_EQ(form->GetLoginName(), Gbk("张三"));
  // The password is still returned although the field is empty by now, so the confirmed value is
  // held apart from the edit.
  EXPECT_EQ(form->GetLoginPassword(), "pw1");
  // Closing wiped the field and its undo history.
  EXPECT_EQ(form->PasswordEdit().GetText(), "");
  EXPECT_EQ(form->PasswordEdit().GetHistory().Count(), 0u);
  EXPECT_FALSE(form->Window().IsVisible());
}

TEST_F(LoginDialog, EnterNeedsBothFieldsAndEscapeCancels) {
  struct Case {
    std::string name, password;
  };
  // The same form is shown again for each row. The name is emptied by hand; the password field was
  // already wiped when the previous round closed.
  for (const Case& c : std::vector<Case>{{"", ""}, {"bob", ""}, {"", "pw"}}) {
    SCOPED_TRACE(c.name + "/" + c.password);
    form->SetLoginName("");
    if (!c.name.empty()) text(c.name);
    key(SDLK_TAB);
    if (!c.password.empty()) text(c.password);
    key(SDLK_RETURN);
    bool openAfterEnter = false;
    // Runs after Enter has been handled, so it sees whether Enter left the dialog open. Only then
    // is Escape queued, which ends the loop; queued earlier, it would hide a wrong answer to
    // Enter.
    then([&] {
      openAfterEnter = !form->Closed();
      key(SDLK_ESCAPE);
    });
    EXPECT_FALSE(form->ShowModal());
    EXPECT_TRUE(openAfterEnter);
  }
}

TEST_F(LoginDialog, TheCloseButtonAndTheCancelButtonCancel) {
  form->SetLoginName("bob");
  then([&] { QueueWindowClose(form->Window()); });
  EXPECT_FALSE(form->ShowModal());
  // Tab to the Cancel button and Enter there: cancelled although both fields are filled.
  text("x");
  key(SDLK_TAB);
  text("pw");
  // The first of these Tabs reaches a stop between the password and Cancel, the second reaches
  // Cancel. Enter then acts on the focused button and not on the default one.
  key(SDLK_TAB);
  key(SDLK_TAB);
  key(SDLK_RETURN);
  EXPECT_FALSE(form->ShowModal());
  EXPECT_EQ(form->GetLoginPassword(), "");
}

TEST_F(LoginDialog, ARequestToEndTheProgramCancels) {
  form->SetLoginName("bob");
  text("x");
  then([] {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  });
  EXPECT_FALSE(form->ShowModal());
  EXPECT_TRUE(QuitRequested());
  // The request outlives the dialog so that outer loops can see it too. It is cleared here to keep
  // it from ending the loops of later tests.
  ClearQuitRequest();
}

TEST_F(LoginDialog, TheRegistrationButtonOpensTheConfiguredPage) {
  LocalCfg.RegularURL = "https://example.invalid/register";
  std::vector<std::string> opened;
  SetRegisterPageOpener([&](const std::string& url) { opened.push_back(url); });
  form->RegistButton().Click();
  // The opener refers to the local list, so it is removed before that list goes out of scope.
  SetRegisterPageOpener(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/register"});
  EXPECT_FALSE(form->Closed());
}

// The pixels of a sprite's rectangle after a full repaint of the dialog.
std::vector<TARGBColor32> pixelsOf(TfrmLogin& form, const TRect& r) {
  // Without a full repaint, pixels left from the previous text could be read as the current ones.
  form.Screen().SetFullRepaint(true);
  form.Screen().Refresh();
  TPixelsBuf buf;
  form.Screen().GetHostControl()->GetBuffer().GetPixelsBuf(buf);
  std::vector<TARGBColor32> out;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) out.push_back(PixelsBufGetPixel(buf, x, y));
  return out;
}

TEST_F(LoginDialog, ThePasswordShowsOnlyMarksAndNeverReachesTheClipboard) {
  TMemoryClipboard clipboard;
  VEditSprite& password = form->PasswordEdit();
  VEditSprite& name = form->NameEdit();
  const auto shown = [&](VEditSprite& edit, const std::string& t) {
    edit.SetText(t);
    return pixelsOf(*form, edit.GetBoundsRect());
  };
  // Two passwords of one length look alike; two names do not.
  EXPECT_EQ(shown(password, "abc"), shown(password, "xyz"));
  // Guards the line above: a field that drew nothing at all would also make two passwords look
  // alike.
  EXPECT_NE(shown(password, "abc"), shown(password, ""));
  EXPECT_NE(shown(name, "abc"), shown(name, "xyz"));

  password.SetText("secret");
  password.SetCaret(0, false);
  // Passing true extends the selection from the caret set before, here from 0 to 6, the whole of
  // "secret". Copy and cut thus have something to take, and the refusal is not just an empty
  // selection.
  password.SetCaret(6, true);
  password.CopyToClipboard();
  password.CutToClipboard();
  EXPECT_FALSE(clipboard.text.has_value());
  EXPECT_EQ(password.GetText(), "secret");
  // The counter-check: the same steps on the name field do fill the clipboard, so the empty result
  // above comes from the password field.
  name.SetText("bob");
  name.SetCaret(0, false);
  name.SetCaret(3, true);
  name.CopyToClipboard();
  EXPECT_EQ(clipboard.text, std::optional<std::string>("bob"));
}

}  // namespace
