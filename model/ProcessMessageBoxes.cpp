#include "model/ProcessMessageBoxes.h"

#include <string>

#include "net/ProcessCtrl.h"
#include "widgets/UnitfrmMessageBox.h"

void InstallProcessMessageBoxes() {
  SetProcessMessageBoxes({
      [](std::string_view text) { ShowMessageBoxDefault(std::string(text)); },
      [](std::string_view text) { return ShowOkCancelBox(std::string(text)); },
  });
}

void UninstallProcessMessageBoxes() { SetProcessMessageBoxes({}); }
