#pragma once
// The login scene: the logon handed over by the launcher, or the one the login dialog asks
// for, then a main-server document that logs on and gathers the main-server data. Its
// finish callback reports the end; Succeeded tells how it went.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/ProcessCtrl.h"
#include "protocol/ServerRecords.h"
#include "shell/MainServerDoc.h"

inline constexpr uint32_t WM_LOGON_FAILED = 0xA019;
inline constexpr uint32_t WM_LOGON_ENDED = 0xA01B;

// The modal login dialog: name holds the name to show first; true (name and password set)
// when the user confirmed. The login form installs the real one; tests install theirs.
using TLoginDialogRunner = std::function<bool(std::string& name, std::string& password)>;
void SetLoginDialogRunner(TLoginDialogRunner runner);

// What the scene reads of the launcher's command line, once per process; tests reset it.
void ReadHandOver();
void ResetHandOverRead();

class TLoginProcess : public TProcessCtrl {
 public:
  TLoginProcess();
  ~TLoginProcess() override;

  void Start() override { AskAndLogon(); }
  bool Succeeded() const { return succeeded_; }
  const TtagMainServerData& MainServerData() const { return mainServerData_; }
  int ErrorCount() const { return errorCount_; }
  TMainServerDoc* MainServerDoc() { return mainServerDoc_.get(); }

 private:
  bool AskLogon();
  void AskAndLogon();
  void StartLogon();
  void logonFailed(WParam generation);
  void logonEnded(WParam generation);
  void freeDoc();

  bool succeeded_ = false;
  std::string errorText_;
  std::unique_ptr<TMainServerDoc> mainServerDoc_;
  TtagMainServerData mainServerData_;
  int errorCount_ = 0;
  // Each logon's posts carry its number; a second post of one logon is stale.
  WParam generation_ = 0;
};
