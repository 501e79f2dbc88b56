#include "table/PaiRoomController.h"

#include "table/PaiRoomProcess.h"

TPaiRoomController CreatePaiRoomProcess(const TPaiRoomProcessArgs& args) {
  // Without a screen there is nothing to show the table on (headless documents in tests).
  if (args.Screen == nullptr || args.Data == nullptr) return {};
  return MakePaiRoomController(std::make_unique<TPaiRoomProcess>(args));
}
