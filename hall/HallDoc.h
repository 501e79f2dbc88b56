#pragma once
// The game's hall documents: THallDoc makes the hall screen's controller; TKRTHallDoc,
// the one the main form opens, also routes the league and match messages of the hall
// link: to the open table while there is one, else to the hall screen's controller.

#include <functional>
#include <memory>
#include <string_view>

#include "hall/HallDocBase.h"
#include "protocol/BusinessHelperInterface.h"

// A controller and the interface the document drives it by (the same object). The
// owner's deleter is the controller's own: the hall screen's controller may outlive its
// release until its last box has returned.
struct THallController {
  std::shared_ptr<TProcessCtrl> Object;
  IHallProcess* Process = nullptr;
};
using THallProcessFactory = std::function<THallController(VObject* owner, AbstractScreen* screen)>;

// The business names the hall registers, in order.
const std::vector<std::string>& HallBusinessNames();

class THallDoc : public THallDocBase {
 public:
  // makeProcess: empty takes the hall screen's own controller.
  THallDoc(VObject* owner, AbstractScreen* screen, const TtagMainServerData& serverData, std::string_view version,
           std::string_view code, std::string_view gameCode, THallDocServices services = {},
           THallProcessFactory makeProcess = {});
  ~THallDoc() override;

  TProcessCtrl* Controller() const { return controller_.Object.get(); }

 protected:
  void FreeProcess() override;
  void CreateProcess(VObject* owner, IHallProcess*& process) override;
  virtual THallController CreateHallProcess(VObject* owner);

 private:
  THallProcessFactory makeProcess_;
  THallController controller_;
};

class TKRTHallDoc : public THallDoc, public IBusinessHandlerInterface {
 public:
  TKRTHallDoc(VObject* owner, AbstractScreen* screen, const TtagMainServerData& serverData, std::string_view version,
              std::string_view code, std::string_view gameCode, THallDocServices services = {},
              THallProcessFactory makeProcess = {});
  // The business disposer goes and every stored business message is dropped.
  ~TKRTHallDoc() override;

  // The open table's handler; nullptr while none is open.
  void SetBusinessHandler(IBusinessHandlerInterface* handler) { businessHandler_ = handler; }
  IBusinessHandlerInterface* BusinessHandler() const { return businessHandler_; }

  // IBusinessHandlerInterface
  bool HandleBusiness(std::string_view name) override;

 private:
  IBusinessHandlerInterface* businessHandler_ = nullptr;
  std::unique_ptr<TBusinessDisposeDoc> business_;
};

// The main form's hall scene over a TKRTHallDoc.
std::unique_ptr<IHallScene> CreateHallScene(const TSceneHost& host, const TtagMainServerData& data,
                                            std::string_view version, std::string_view code,
                                            std::string_view gameCode, THallDocServices services = {},
                                            THallProcessFactory makeProcess = {});
// The scene's document, for those who made the scene (tests, the start-up); nullptr for
// another scene.
TKRTHallDoc* HallDocOf(IHallScene* scene);
