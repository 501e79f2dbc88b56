#pragma once
// The hall screen's controller for a road's hall document. The road's translation unit
// sees the document's headers; this one alone sees the controller's.

#include <memory>

class AbstractScreen;
class IHallProcess;
class TProcessCtrl;
class VObject;

struct TE2eHallScreen {
  std::unique_ptr<TProcessCtrl> Object;
  IHallProcess* Process = nullptr;
};

TE2eHallScreen MakeE2eHallScreen(VObject* owner, AbstractScreen* screen);
