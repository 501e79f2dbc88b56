/*
 * Supplies the hooks the base document calls to make and drop the hall screen's controller, and
 * wraps the finished document as the scene the main form drives. The base works through a plain
 * IHallProcess pointer while the owning reference sits in controller_, so the two are set and
 * cleared together. Business messages reach TKRTHallDoc::HandleBusiness, which picks the receiver
 * at the moment a name arrives. The scene owns its document and forwards to it.
 */
#include "hall/HallDoc.h"

#include <exception>
#include <string>
#include <vector>

#include "hall/HallProcess.h"
#include "platform/DebugOutput.h"
#include "protocol/ProtoDataContain.h"

const std::vector<std::string>& HallBusinessNames() {
  // Built on the first call; the returned reference stays good until the program ends.
  static const std::vector<std::string> names = {
      "[s_Match_State]",  "[s_Match_QueueNum]", "[s_Match_QueueFail]",       "[s_Match_Begin]",
      "[s_Match_Update]", "[s_Match_Finish]",   "[s_Match_LastRank]",        "[s_RegionMatch_Curr_Rank]",
      "[s_RegionMatch_Final_Rank]", "[s_Player_Money]"};
  return names;
}

THallDoc::THallDoc(VObject* owner, AbstractScreen* screen, const TtagMainServerData& serverData,
                   std::string_view version, std::string_view code, std::string_view gameCode,
                   THallDocServices services, THallProcessFactory makeProcess)
    : THallDocBase(owner, screen, serverData, version, code, gameCode, std::move(services)),
      makeProcess_(std::move(makeProcess)) {}

// The controller has to go here, because the base destructor can no longer reach this class's
// FreeProcess. An exception must not leave a destructor, so it ends in the debug output.
THallDoc::~THallDoc() {
  try {
    FreeProcess();
  } catch (const std::exception& e) {
    DebugOutput(std::string("THallDoc.Destroy: ") + e.what());
  }
}

void THallDoc::FreeProcess() {
  // Both plain pointers are cleared before the owning reference goes, so code that runs during the
  // controller's destruction finds null.
  process_ = nullptr;
  controller_.Process = nullptr;
  controller_.Object.reset();
}

void THallDoc::CreateProcess(VObject* owner, IHallProcess*& process) {
  controller_ = CreateHallProcess(owner);
  process = controller_.Process;
}

THallController THallDoc::CreateHallProcess(VObject* owner) {
  if (makeProcess_) return makeProcess_(owner, Screen());
  THallProcess* process = ::CreateHallProcess(owner, Screen()).release();
  THallController controller;
  controller.Process = process;
  controller.Object = std::shared_ptr<TProcessCtrl>(
      process, [](TProcessCtrl* p) { FreeHallProcess(static_cast<THallProcess*>(p)); });
  return controller;
}

TKRTHallDoc::TKRTHallDoc(VObject* owner, AbstractScreen* screen, const TtagMainServerData& serverData,
                         std::string_view version, std::string_view code, std::string_view gameCode,
                         THallDocServices services, THallProcessFactory makeProcess)
    : THallDoc(owner, screen, serverData, version, code, gameCode, std::move(services), std::move(makeProcess)) {
  // The base constructor has already made the dispatcher this disposer registers with.
  business_ = ::CreateDisposer<TBusinessDisposeDoc>(
      GetDispatcher(), [](std::vector<std::string>& names) { names = HallBusinessNames(); },
      static_cast<IBusinessHandlerInterface*>(this));
}

TKRTHallDoc::~TKRTHallDoc() {
  // The disposer was given the dispatcher and this object as its handler, so it goes while both
  // still exist.
  business_.reset();
  GetProtoDataContain().Clear();
}

bool TKRTHallDoc::HandleBusiness(std::string_view name) {
  IBusinessHandlerInterface* handler = businessHandler_;
  // The controller need not implement the handler interface, hence the cast across; a failed cast
  // leaves no receiver and the name is logged as unhandled.
  if (!handler && Controller()) handler = dynamic_cast<IBusinessHandlerInterface*>(Controller());
  const bool handled = handler ? handler->HandleBusiness(name) : false;
  if (!handled) DebugOutput(std::string(name) + ": is unHandled.");
  return handled;
}

namespace {

class THallScene final : public IHallScene {
 public:
  explicit THallScene(std::unique_ptr<TKRTHallDoc> doc) : doc_(std::move(doc)) {}
  void SetOnFinish(TSceneFinishEvent onFinish) override {
    // An empty function is passed on as null. Wrapped in the lambda below it would look set, and
    // calling it would throw.
    if (!onFinish) {
      doc_->SetOnFinish(nullptr);
      return;
    }
    doc_->SetOnFinish([onFinish = std::move(onFinish)](TProcessCtrl&) { onFinish(); });
  }
  void Start() override { doc_->Start(); }
  THallFinishCode FinishCode() const override { return doc_->FinishCode(); }
  void EnterHall(bool again) override { doc_->EnterHall(again); }
  void SetBusinessHandler(IBusinessHandlerInterface* handler) override { doc_->SetBusinessHandler(handler); }
  void ReleaseDispatcher() override { doc_->ReleaseDispatcher(); }
  IMsgRegister& GetDispatcher() override { return doc_->GetDispatcher(); }
  TSendEvent GetSendFunction() override { return doc_->GetSendFunction(); }
  IHallDisposerDoc& GetHallDisposerDoc() override { return *doc_; }
  const TtagJoinSelf& GetJoinRecord() const override { return doc_->GetJoinRecord(); }
  TKRTHallDoc& Doc() { return *doc_; }

 private:
  std::unique_ptr<TKRTHallDoc> doc_;
};

}  // namespace

std::unique_ptr<IHallScene> CreateHallScene(const TSceneHost& host, const TtagMainServerData& data,
                                            std::string_view version, std::string_view code,
                                            std::string_view gameCode, THallDocServices services,
                                            THallProcessFactory makeProcess) {
  return std::make_unique<THallScene>(std::make_unique<TKRTHallDoc>(
      host.Owner, host.GameScreen, data, version, code, gameCode, std::move(services), std::move(makeProcess)));
}

TKRTHallDoc* HallDocOf(IHallScene* scene) {
  // The cast gives null for a null scene as well as for one of another class.
  auto* hall = dynamic_cast<THallScene*>(scene);
  return hall ? &hall->Doc() : nullptr;
}
