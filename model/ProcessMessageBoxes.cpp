#include "model/ProcessMessageBoxes.h"

#include <string>

#include "net/ProcessCtrl.h"
#include "widgets/MemoSprite.h"
#include "widgets/UnitfrmMessageBox.h"

void InstallProcessMessageBoxes() {
  SetProcessMessageBoxes({
      // The documents' texts come from servers too: shown as they are, never read as markup.
      [](std::string_view text) { ShowMessageBoxDefault(MemoLiteral(text)); },
      [](std::string_view text) { return ShowOkCancelBox(MemoLiteral(text)); },
  });
}

void UninstallProcessMessageBoxes() { SetProcessMessageBoxes({}); }
