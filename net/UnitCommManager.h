#pragma once
// What a document holds for one server: the connection, the framing of everything it
// sends, and the document's listener and cipher state passed on to the connection.

#include <cstdint>
#include <memory>
#include <string_view>

#include "net/DataPackage.h"
#include "net/unitIndyComm.h"

class VCommManager : public VObject {
 public:
  explicit VCommManager(const TCommLinkInfo& info);
  ~VCommManager() override;

  void SetListener(ICommListener* listener);
  void SetCipherKey(TCipherState* state);
  void SetTimeouts(const TCommTimeouts& timeouts);

  // With the stored address, or with another one (the stored copy stays as it is). The
  // packet id carries on across both.
  void Connect();
  void ConnectTo(const TCommLinkInfo& info);

  // Only while connected: logs the text as sent, frames it and queues the frame. In any
  // other state the text is dropped without notice; a text too long for the length field
  // is refused and logged. True when a frame was queued.
  bool Send(std::string_view text);

  uint8_t GetState() const;
  // The next packet id goes back to 1, then the connection closes.
  void Disconnect();

  IAbstractComm& Comm() { return *comm_; }

 private:
  std::unique_ptr<TDataPackCheck> packer_;
  TCommLinkInfo linkInfo_;
  std::unique_ptr<VIndyComm> comm_;
};
