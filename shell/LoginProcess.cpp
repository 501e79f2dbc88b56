/*
 * Runs the logon from the question to its end. The constructor and AskLogon read the launcher's
 * hand-over; without one the installed dialog supplies name and password. StartLogon then gives
 * them to a main-server document, whose callbacks only post messages back to this object.
 * logonFailed and logonEnded handle those posts, free the document outside its own callback, and
 * either ask again or report the finish. The number in generation_ ties each post to its logon, so
 * a late one changes nothing.
 */
#include "shell/LoginProcess.h"

#include "foundation/GamePublic.h"
#include "foundation/LoaderCfg.h"
#include "foundation/LocalCfg.h"
#include "model/UnitSystemFunc.h"
#include "model/UserLogonData.h"
#include "model/VemmoReplay.h"
#include "platform/CommandLine.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"

namespace {

TLoginDialogRunner& dialogRunner() {
  static TLoginDialogRunner runner;
  return runner;
}

bool handOverRead = false;

}  // namespace

void SetLoginDialogRunner(TLoginDialogRunner runner) { dialogRunner() = std::move(runner); }

void ReadHandOver() {
  if (handOverRead) return;
  handOverRead = true;
  ReadLauncherCommandLine(ProgramArguments());
  TUserLogonData& logon = GetUserLogonData();
  // The compare ignores ASCII case: a ticket "krt" stays, any other text is dropped before the
  // logon data is used.
  if (logon.HasTicket() && GbkUpperAscii(logon.TicketText) != "KRT") logon.ClearTicket();
}

void ResetHandOverRead() { handOverRead = false; }

TLoginProcess::TLoginProcess() {
  SetMessageHandler(WM_LOGON_FAILED, [this](WParam w, LParam) { logonFailed(w); });
  SetMessageHandler(WM_LOGON_ENDED, [this](WParam w, LParam) { logonEnded(w); });
  ReadHandOver();
}

TLoginProcess::~TLoginProcess() { freeDoc(); }

bool TLoginProcess::AskLogon() {
  ReadHandOver();
  TUserLogonData& logon = GetUserLogonData();
  bool yes = logon.StartedByLauncher;
  if (!yes) {
    std::string name = LocalCfg.UserName, password;
    // The copy keeps the callable alive if SetLoginDialogRunner replaces it while the modal dialog
    // is open.
    const TLoginDialogRunner runner = dialogRunner();
    if (runner && runner(name, password)) {
      logon.UserName = name;
      // The old password is wiped first, because assigning over it could leave its bytes in
      // memory.
      WipeSecret(logon.Password);
      logon.Password = password;
      logon.PasswordIsPlain = true;
      yes = true;
    } else if (!runner) {
      DebugOutput("login: no login dialog");
    }
    WipeSecret(password);
  }
  if (yes) SetUserName(logon.UserName);
  return yes;
}

void TLoginProcess::AskAndLogon() {
  succeeded_ = AskLogon();
  if (succeeded_)
    StartLogon();
  else
    DoFinish();
}

void TLoginProcess::StartLogon() {
  // A document that still exists means a logon is under way; a second start must not replace it.
  if (mainServerDoc_) return;
  const TUserLogonData& logon = GetUserLogonData();
  TServerInfo server;
  if (!logon.MainServer.Host.empty()) {
    server.Host = logon.MainServer.Host;
    server.Port = logon.MainServer.Port;
  } else {
    server.Host = LocalCfg.HostAddress;
    server.Port = LocalCfg.HostPort;
  }
  // Example: logon 1 posts 1; handling that post raises the number to 2, so another post of 1 is
  // ignored, and the next logon runs as 3.
  ++generation_;
  const WParam generation = generation_;
  if (HasSharedReplayParams()) {
    // A shared replay plays from the local file: no server is asked.
    succeeded_ = true;
    PostMessage(WM_LOGON_ENDED, generation);
    return;
  }
  try {
    mainServerDoc_ = std::make_unique<TMainServerDoc>(logon.UserName, logon.Password, kClientVersion, "KRT", server,
                                                      logon.MainServer, logon.PasswordIsPlain);
    mainServerDoc_->SetOnFinish([this, generation](TMainServerDoc&, const TtagMainServerData& data) {
      mainServerData_ = data;
      succeeded_ = true;
      PostMessage(WM_LOGON_ENDED, generation);
    });
    mainServerDoc_->SetOnError([this, generation](TMainServerDoc&, std::string_view text) {
      // The first report names the cause ("[s_Error]"); the dropped link that follows it
      // adds nothing.
      if (errorText_.empty()) errorText_ = text;
      PostMessage(WM_LOGON_FAILED, generation);
    });
    mainServerDoc_->Connect();
  } catch (const std::exception& e) {
    DebugOutput(std::string("login: ") + e.what());
    errorText_ = CannotConnectMainServerText();
    PostMessage(WM_LOGON_FAILED, generation);
  }
}

void TLoginProcess::freeDoc() {
  if (!mainServerDoc_) return;
  // Callbacks go first, so that the document cannot call back into this object while it is being
  // destroyed.
  mainServerDoc_->ClearCallbacks();
  mainServerDoc_.reset();
}

void TLoginProcess::logonFailed(WParam generation) {
  // "[s_Error]" and the dropped link both report one failed logon: only the first counts.
  if (generation != generation_) return;
  ++generation_;
  freeDoc();
  ++errorCount_;
  if (!errorText_.empty()) {
    // Emptied before the box opens: the next logon needs an empty text to record its own first
    // cause.
    const std::string text = std::move(errorText_);
    errorText_.clear();
    const MessageTargetHandle self = Handle();
    TProcessCtrl::DefaultMessageBox(text, 0);
    if (!IsMessageTargetAlive(self)) return;  // freed while the box was open
    WriteProgramUpdateSign(ClientPath("LoaderCfg.vol"), "1");
  }
  // A launcher logon is retried once with the same data and no dialog: the first failure falls
  // through to AskAndLogon, the second ends the scene.
  if (GetUserLogonData().StartedByLauncher && errorCount_ >= 2) {
    succeeded_ = false;
    // This is the number just raised above, so logonEnded accepts the post.
    PostMessage(WM_LOGON_ENDED, generation_);
    return;
  }
  AskAndLogon();
}

void TLoginProcess::logonEnded(WParam generation) {
  if (generation != generation_) return;
  ++generation_;
  freeDoc();
  DoFinish();
}
