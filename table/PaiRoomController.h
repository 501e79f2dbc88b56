#pragma once
// The table controller as the table document holds it: the one object that shows the
// table, seen through the interfaces the document drives. The document makes it with
// CreatePaiRoomProcess at its start and again after every settled game, and frees it.

#include <functional>
#include <memory>
#include <utility>

#include "model/InPetType.h"
#include "model/InRoomType.h"
#include "net/ProcessCtrl.h"
#include "protocol/BusinessHelperInterface.h"

class AbstractScreen;
class TTestDelay;

// What a controller is made with: the main form that hosts the screen, the screen, the
// table data (the document's; the controller reads it) and the hall's delay tester.
struct TPaiRoomProcessArgs {
  VObject* Host = nullptr;
  AbstractScreen* Screen = nullptr;
  TPaiShiData* Data = nullptr;
  TTestDelay* DelayTester = nullptr;
};

// Process owns the controller (its start, finish callback and destruction); the other
// members are views of the same object. All null: no controller, and the document skips
// every controller call.
struct TPaiRoomController {
  std::unique_ptr<TProcessCtrl> Process;
  IPaiRoomProcess_Game* Game = nullptr;
  IRoomWaitProcess_Base* Wait = nullptr;
  IPetView* PetView = nullptr;
  IPaiRoomProcess_Public* Public = nullptr;
  IBusinessHandlerInterface* Business = nullptr;
};

// Fills every view from one object that implements them all.
template <typename Controller>
TPaiRoomController MakePaiRoomController(std::unique_ptr<Controller> controller) {
  TPaiRoomController result;
  result.Game = controller.get();
  result.Wait = controller.get();
  result.PetView = controller.get();
  result.Public = controller.get();
  result.Business = controller.get();
  result.Process = std::move(controller);
  return result;
}

using TPaiRoomProcessFactory = std::function<TPaiRoomController(const TPaiRoomProcessArgs& args)>;

// The table controller of this client on the args' screen; none (every member null) without a
// screen or table data.
TPaiRoomController CreatePaiRoomProcess(const TPaiRoomProcessArgs& args);
